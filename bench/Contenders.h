// What the paint and page benchmarks share: the programs they compare, how each is launched,
// and rounds in which the programs alternate.
#pragma once

#include <glib.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bench/Figures.h"

inline constexpr char kVeltrisk[] = "Veltrisk";
inline constexpr char kBare[] = "bare window";
inline constexpr char kMiniBrowser[] = "MiniBrowser";
inline constexpr char kSurf[] = "surf";

struct Contender {
    const char* name;
    const char* program;
    std::vector<std::string> beforeAddress;
};

// Those of the names that the benchmarks know, in the order given.
std::vector<Contender> Named(const std::vector<const char*>& names);
bool Installed(const Contender& contender);
std::vector<std::string> Command(const Contender& contender,
                                 const std::vector<std::string>& addresses);

// Runs the default main context for that long.
void RunFor(int milliseconds);
double MsSince(gint64 start, gint64 end);
// Unique to the scenario, the round, the program and the step.
std::string Token(const char* scenario, int round, const Contender& contender, const char* step);

// One round of a scenario for one program: a sample, or why there is none.
using Step = std::function<std::optional<Sample>(const Contender&, int round, std::string* why)>;
// Warm-up round 0, then counted rounds 1..counted, the programs alternating in each.
Figures RunRounds(const char* title, const std::vector<Contender>& programs, int counted,
                  const Step& step);
