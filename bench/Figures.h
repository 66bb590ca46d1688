// The figures of one comparison: each program's samples by round, their medians, and the
// ratios of one program to each other, taken round by round.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "bench/ProcessTree.h"

struct Sample {
    int round;
    double ms;
    std::optional<TreeMemory> memory;
    // Of the time, how long until the page was asked for: the program's and the engine's
    // start-up before any loading.
    std::optional<double> askedMs;
    // CPU time in the span timed: of the program's own process, and of every process it started.
    std::optional<double> cpuMs = std::nullopt;
    std::optional<double> treeCpuMs = std::nullopt;
};

enum class Measure { Time, Pss, Cpu };

class Figures {
public:
    explicit Figures(std::string title) : m_title(std::move(title)) {}

    void Add(const std::string& program, Sample sample);
    void Fail(const std::string& program, const std::string& why);
    // The median over the rounds both programs completed of subject / other.
    std::optional<double> Ratio(const std::string& subject, const std::string& other,
                                Measure measure) const;
    // Medians and spread of each program, then subject's ratios to every other.
    void Print(const std::string& subject) const;
    // subject / other against its limit: met or missed.
    void PrintGoal(const std::string& subject, const std::string& other, Measure measure,
                   double limit) const;

private:
    std::string m_title;
    std::vector<std::string> m_order;
    std::map<std::string, std::vector<Sample>> m_samples;
    std::map<std::string, std::vector<std::string>> m_failures;
};

double Median(std::vector<double> values);
