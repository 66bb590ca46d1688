/*
 * Holds the fixed table of programs the benchmarks compare, and the run loop they share. Named
 * picks entries by name, Installed checks that a program exists, and Command builds its argument
 * vector. RunRounds calls a step for each installed program in every round and pauses after each
 * run. It records results only from the rounds after warm-up round 0.
 */
#include "bench/Contenders.h"

#include <filesystem>

#include "engine/process/WebProcessSandbox.h"

namespace {

// Lets a program finish what follows its last step, and the machine settle between runs.
constexpr int kSettleMs = 500;

// The bare window runs as Veltrisk does: in WebKit's sandbox wherever Veltrisk would, with
// WebKit's drawing choice and the same window size. The peers run as they come.
const std::vector<Contender>& Contenders() {
    // Built once on the first call, so the sandbox check runs once per process.
    static const std::vector<Contender> contenders{
        {kVeltrisk, BENCH_VELTRISK, {"/URL"}},
        {kBare, BENCH_BARE_WINDOW,
         CanSandboxWebProcesses() ? std::vector<std::string>{"--sandbox"}
                                  : std::vector<std::string>{}},
        {kMiniBrowser, BENCH_MINIBROWSER, {}},
        {kSurf, "surf", {}},
    };
    return contenders;
}

}  // namespace

std::vector<Contender> Named(const std::vector<const char*>& names) {
    std::vector<Contender> named;
    for (const char* name : names) {
        // Names keep the caller's order; an unknown name is dropped and a repeated one is added
        // twice.
        for (const Contender& contender : Contenders())
            if (std::string(contender.name) == name) named.push_back(contender);
    }
    return named;
}

bool Installed(const Contender& contender) {
    // A bare name such as "surf" fails this check and is then searched for in PATH.
    if (std::filesystem::exists(contender.program)) return true;
    g_autofree char* found = g_find_program_in_path(contender.program);
    return found != nullptr;
}

std::vector<std::string> Command(const Contender& contender,
                                 const std::vector<std::string>& addresses) {
    std::vector<std::string> argv{contender.program};
    // Fixed arguments come before the addresses, so Veltrisk gets its program, then "/URL", then
    // the address.
    argv.insert(argv.end(), contender.beforeAddress.begin(), contender.beforeAddress.end());
    argv.insert(argv.end(), addresses.begin(), addresses.end());
    return argv;
}

void RunFor(int milliseconds) {
    bool done = false;
    g_timeout_add(
        milliseconds,
        [](gpointer flag) {
            *static_cast<bool*>(flag) = true;
            return G_SOURCE_REMOVE;
        },
        &done);
    while (!done) g_main_context_iteration(nullptr, TRUE);
}

double MsSince(gint64 start, gint64 end) {
    return (end - start) / 1000.0;
}

std::string Token(const char* scenario, int round, const Contender& contender, const char* step) {
    std::string token =
        std::string(scenario) + "-" + std::to_string(round) + "-" + contender.name + "-" + step;
    for (char& c : token)
        if (c == ' ') c = '_';
    return token;
}

Figures RunRounds(const char* title, const std::vector<Contender>& programs, int counted,
                  const Step& step) {
    Figures figures(title);
    for (int round = 0; round <= counted; ++round) {
        for (const Contender& contender : programs) {
            const char* name = contender.name;
            std::string why;
            if (!Installed(contender)) {
                // A missing program is reported once, in the warm-up round, and skipped in every
                // round.
                if (round == 0) figures.Fail(name, std::string(contender.program) + " missing");
                continue;
            }
            std::optional<Sample> sample = step(contender, round, &why);
            // The pause follows every step, failed ones too.
            RunFor(kSettleMs);
            if (!sample) {
                // Failures are reported in every round, the warm-up included.
                figures.Fail(name, why);
            } else if (round > 0) {
                figures.Add(name, *sample);
            }
        }
    }
    return figures;
}
