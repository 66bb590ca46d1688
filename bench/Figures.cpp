/*
 * Collects each program's samples and failures, prints each program's medians and spread, and
 * compares one program to another by pairing their samples from the same round and taking the
 * median of the per-round ratios. Add and Fail both place a program in m_order the first time it
 * appears, so printing follows first appearance, successes and failures alike. PrintGoal checks
 * one such ratio against a limit.
 */
#include "bench/Figures.h"

#include <algorithm>
#include <cstdio>

namespace {

// Reads the figure a measure takes from a sample; PSS and CPU dereference optionals unchecked, so
// callers ask Has first.
double Value(const Sample& sample, Measure measure) {
    switch (measure) {
        case Measure::Time:
            return sample.ms;
        case Measure::Pss:
            return sample.memory->pssMb;
        case Measure::Cpu:
            return *sample.cpuMs;
    }
    return 0;
}

// Time is in every sample; PSS needs the memory read, CPU needs cpuMs.
bool Has(const Sample& sample, Measure measure) {
    switch (measure) {
        case Measure::Time:
            return true;
        case Measure::Pss:
            return sample.memory.has_value();
        case Measure::Cpu:
            return sample.cpuMs.has_value();
    }
    return false;
}

const char* Name(Measure measure) {
    switch (measure) {
        case Measure::Time:
            return "time";
        case Measure::Pss:
            return "PSS";
        case Measure::Cpu:
            return "CPU";
    }
    return "";
}

}  // namespace

// Takes its copy by value so sorting leaves the caller's vector alone; {3,1,2} gives 2, {4,1,3,2}
// gives (2+3)/2 = 2.5, and an empty vector gives 0.
double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void Figures::Add(const std::string& program, Sample sample) {
    // The first mention of a program, by sample or by failure, fixes its place in the printed
    // order.
    if (!m_samples.contains(program) && !m_failures.contains(program)) m_order.push_back(program);
    m_samples[program].push_back(sample);
}

void Figures::Fail(const std::string& program, const std::string& why) {
    if (!m_samples.contains(program) && !m_failures.contains(program)) m_order.push_back(program);
    m_failures[program].push_back(why);
}

std::optional<double> Figures::Ratio(const std::string& subject, const std::string& other,
                                     Measure measure) const {
    const auto mine = m_samples.find(subject);
    const auto theirs = m_samples.find(other);
    if (mine == m_samples.end() || theirs == m_samples.end()) return std::nullopt;
    std::vector<double> ratios;
    for (const Sample& a : mine->second) {
        for (const Sample& b : theirs->second) {
            // Samples pair only within one round, and every pairing within it counts; subject 110
            // against 100 in round 1 and 90 against 100 in round 2 give ratios 1.1 and 0.9, median
            // 1.0.
            if (a.round != b.round || !Has(a, measure) || !Has(b, measure)) continue;
            // A zero or negative divisor drops that pair rather than dividing by it.
            if (Value(b, measure) > 0) ratios.push_back(Value(a, measure) / Value(b, measure));
        }
    }
    if (ratios.empty()) return std::nullopt;
    return Median(ratios);
}

void Figures::Print(const std::string& subject) const {
    std::printf("\n%s\n", m_title.c_str());
    std::printf("  %-12s %5s %9s %15s %9s %9s %9s %6s\n", "program", "runs", "median ms",
                "(min - max)", "asked ms", "PSS MB", "RSS MB", "procs");
    for (const std::string& program : m_order) {
        const auto found = m_samples.find(program);
        // A program in m_order without samples must have a failure, so at() finds it and its first
        // reason is shown.
        if (found == m_samples.end()) {
            std::printf("  %-12s failed: %s\n", program.c_str(),
                        m_failures.at(program).front().c_str());
            continue;
        }
        std::vector<double> ms, asked, pss, rss, procs, cpu, treeCpu;
        for (const Sample& s : found->second) {
            ms.push_back(s.ms);
            if (s.askedMs) asked.push_back(*s.askedMs);
            if (s.cpuMs) cpu.push_back(*s.cpuMs);
            if (s.treeCpuMs) treeCpu.push_back(*s.treeCpuMs);
            // The three memory figures are gathered together, so their medians come from the same
            // samples.
            if (!s.memory) continue;
            pss.push_back(s.memory->pssMb);
            rss.push_back(s.memory->rssMb);
            procs.push_back(s.memory->processes);
        }
        // ms is never empty here: a program has a samples entry only after Add pushed one.
        const auto [low, high] = std::minmax_element(ms.begin(), ms.end());
        std::printf("  %-12s %5zu %9.0f %7.0f - %5.0f", program.c_str(), ms.size(), Median(ms),
                    *low, *high);
        if (!asked.empty()) std::printf(" %9.0f", Median(asked));
        if (!pss.empty()) {
            std::printf(" %9.0f %9.0f %6.0f", Median(pss), Median(rss), Median(procs));
        }
        if (!cpu.empty()) std::printf("  CPU ms %.2f", Median(cpu));
        if (!treeCpu.empty()) std::printf(", all processes %.2f", Median(treeCpu));
        if (const auto failed = m_failures.find(program); failed != m_failures.end())
            std::printf("  (%zu failed: %s)", failed->second.size(),
                        failed->second.front().c_str());
        std::printf("\n");
    }
    for (const std::string& other : m_order) {
        if (other == subject) continue;
        const auto time = Ratio(subject, other, Measure::Time);
        // Only programs paired with the subject in some round get a line; PSS and CPU are added
        // when their own ratio exists.
        if (!time) continue;
        std::printf("  %s / %s, median of per-round ratios: time %.2f", subject.c_str(),
                    other.c_str(), *time);
        if (const auto pss = Ratio(subject, other, Measure::Pss)) std::printf(", PSS %.2f", *pss);
        if (const auto cpu = Ratio(subject, other, Measure::Cpu)) std::printf(", CPU %.2f", *cpu);
        std::printf("\n");
    }
}

void Figures::PrintGoal(const std::string& subject, const std::string& other, Measure measure,
                        double limit) const {
    const auto ratio = Ratio(subject, other, measure);
    // No figure when either program has no samples or no round has both with the measure.
    if (!ratio) {
        std::printf("  goal %s <= %.2f x %s: no figure\n", Name(measure), limit, other.c_str());
        return;
    }
    std::printf("  goal %s <= %.2f x %s: %.3f, %s\n", Name(measure), limit, other.c_str(), *ratio,
                *ratio <= limit ? "met" : "missed");
}
