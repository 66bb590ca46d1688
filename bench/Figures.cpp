#include "bench/Figures.h"

#include <algorithm>
#include <cstdio>

namespace {

double Value(const Sample& sample, Measure measure) {
    return measure == Measure::Time ? sample.ms : sample.memory->pssMb;
}

bool Has(const Sample& sample, Measure measure) {
    return measure == Measure::Time || sample.memory.has_value();
}

}  // namespace

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void Figures::Add(const std::string& program, Sample sample) {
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
            if (a.round != b.round || !Has(a, measure) || !Has(b, measure)) continue;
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
        if (found == m_samples.end()) {
            std::printf("  %-12s failed: %s\n", program.c_str(),
                        m_failures.at(program).front().c_str());
            continue;
        }
        std::vector<double> ms, asked, pss, rss, procs;
        for (const Sample& s : found->second) {
            ms.push_back(s.ms);
            if (s.askedMs) asked.push_back(*s.askedMs);
            if (!s.memory) continue;
            pss.push_back(s.memory->pssMb);
            rss.push_back(s.memory->rssMb);
            procs.push_back(s.memory->processes);
        }
        const auto [low, high] = std::minmax_element(ms.begin(), ms.end());
        std::printf("  %-12s %5zu %9.0f %7.0f - %5.0f", program.c_str(), ms.size(), Median(ms),
                    *low, *high);
        if (!asked.empty()) std::printf(" %9.0f", Median(asked));
        if (!pss.empty()) {
            std::printf(" %9.0f %9.0f %6.0f", Median(pss), Median(rss), Median(procs));
        }
        if (const auto failed = m_failures.find(program); failed != m_failures.end())
            std::printf("  (%zu failed: %s)", failed->second.size(),
                        failed->second.front().c_str());
        std::printf("\n");
    }
    for (const std::string& other : m_order) {
        if (other == subject) continue;
        const auto time = Ratio(subject, other, Measure::Time);
        if (!time) continue;
        std::printf("  %s / %s, median of per-round ratios: time %.2f", subject.c_str(),
                    other.c_str(), *time);
        if (const auto pss = Ratio(subject, other, Measure::Pss)) std::printf(", PSS %.2f", *pss);
        std::printf("\n");
    }
}
