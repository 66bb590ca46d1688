// Veltrisk over many pages in one run, side by side with the bare engine or a peer, each
// launched afresh under an X server of the benchmark's own, programs alternating run by run:
//   chain          a chain of 301 small pages, each going on to the next 30 ms after its load:
//                  time, and CPU of the program's process and of all its processes, per
//                  navigation, against the bare window (after one warm-up round)
//   popup-memory   a page opening 350 pop-ups one after another, each closed by its own page
//                  once painted: the program's process's memory after 50 and after 350, and
//                  the growth per pop-up, against MiniBrowser doing the same
// Usage: bench_pages [chain|popup-memory|all] [counted runs]
#include <glib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "bench/Contenders.h"
#include "bench/Figures.h"
#include "bench/PaintServer.h"
#include "bench/ProcessTree.h"
#include "bench/ProgramRun.h"
#include "bench/XvfbDisplay.h"
#include "support/SessionBus.h"

namespace {

constexpr int kStartTimeoutMs = 30000;
constexpr int kChainPages = 301;
constexpr int kChainTimeoutMs = 300000;
constexpr double kChainGoal = 1.03;

constexpr int kCycleFirst = 50;
constexpr int kCyclePopups = 350;
constexpr int kCycleTimeoutMs = 900000;
// Lets the last pop-up's window and records go before the memory is read.
constexpr int kCycleSettleMs = 1000;
constexpr double kCycleGoalKb = 2.0;
constexpr double kKbPerMb = 1024.0;

struct MemoryGrowth {
    TreeMemory first;
    TreeMemory last;
    double RssKbPerPopup() const {
        return (last.rssMb - first.rssMb) * kKbPerMb / (kCyclePopups - kCycleFirst);
    }
    double PssKbPerPopup() const {
        return (last.pssMb - first.pssMb) * kKbPerMb / (kCyclePopups - kCycleFirst);
    }
};

class PageBench {
public:
    // The start report comes at the first page's load; from then on 300 navigations, to the
    // last page's first paint.
    std::optional<Sample> Chain(const Contender& contender, int round, std::string* why) {
        const std::string token = Token("ch", round, contender, "chain");
        const ProgramRun run(Command(contender, {m_server.ChainUrl(token, 0, kChainPages)}),
                             m_display.Name());
        const auto start =
            m_server.WaitFor(token + PaintServer::kChainStartSuffix, kStartTimeoutMs);
        if (!start) {
            *why = "the chain's first page never loaded";
            return std::nullopt;
        }
        const double cpu = ProcessTree::CpuMs(run.Pid());
        const double treeCpu = ProcessTree::TreeCpuMs(run.Pid());
        const auto end = m_server.WaitFor(token, kChainTimeoutMs);
        if (!end) {
            *why = "the chain's last page never painted";
            return std::nullopt;
        }
        const double navigations = kChainPages - 1;
        return Sample{round,
                      MsSince(start->arrived, end->arrived) / navigations,
                      std::nullopt,
                      std::nullopt,
                      (ProcessTree::CpuMs(run.Pid()) - cpu) / navigations,
                      (ProcessTree::TreeCpuMs(run.Pid()) - treeCpu) / navigations};
    }

    std::optional<MemoryGrowth> Cycle(const Contender& contender, int round, std::string* why) {
        const std::string token = Token("cy", round, contender, "cycle");
        const ProgramRun run(
            Command(contender, {m_server.CycleUrl(token, kCyclePopups, kCycleFirst)}),
            m_display.Name());
        MemoryGrowth growth;
        for (const int popups : {kCycleFirst, kCyclePopups}) {
            const std::string held = PaintServer::HeldToken(token, popups);
            if (!m_server.WaitFor(held, kCycleTimeoutMs)) {
                *why = "never reached " + std::to_string(popups) + " pop-ups";
                return std::nullopt;
            }
            RunFor(kCycleSettleMs);
            (popups == kCycleFirst ? growth.first : growth.last) =
                ProcessTree::OwnMemory(run.Pid());
            m_server.Release(held);
        }
        return growth;
    }

private:
    XvfbDisplay m_display;
    SessionBus m_bus;
    PaintServer m_server;
};

void RunChain(PageBench& bench, int counted) {
    using namespace std::placeholders;
    const Figures figures = RunRounds(
        "Page to page: ms per navigation over a chain of 301 pages, each going on 30 ms after "
        "its load; CPU ms per navigation",
        Named({kVeltrisk, kBare}), counted, std::bind(&PageBench::Chain, &bench, _1, _2, _3));
    figures.Print(kVeltrisk);
    figures.PrintGoal(kVeltrisk, kBare, Measure::Time, kChainGoal);
    std::fflush(stdout);
}

// No warm-up round: the first 50 pop-ups are the warm-up of each run.
void RunPopupMemory(PageBench& bench, int counted) {
    std::vector<Contender> programs = Named({kVeltrisk, kMiniBrowser});
    // MiniBrowser asks before a script opens a window; Veltrisk grants them all.
    programs.back().beforeAddress.push_back("--javascript-can-open-windows-automatically=true");
    std::map<std::string, std::vector<MemoryGrowth>> runs;
    std::printf(
        "\nPop-up memory: the program's process after %d and after %d pop-ups opened and "
        "closed one after another\n",
        kCycleFirst, kCyclePopups);
    for (int round = 1; round <= counted; ++round) {
        for (const Contender& contender : programs) {
            if (!Installed(contender)) continue;
            std::string why;
            const auto growth = bench.Cycle(contender, round, &why);
            RunFor(kCycleSettleMs);
            if (!growth) {
                std::printf("  %-12s round %d failed: %s\n", contender.name, round, why.c_str());
                continue;
            }
            std::printf(
                "  %-12s round %d: RSS %.1f -> %.1f MB, PSS %.1f -> %.1f MB: "
                "%.2f KB (RSS), %.2f KB (PSS) per pop-up\n",
                contender.name, round, growth->first.rssMb, growth->last.rssMb, growth->first.pssMb,
                growth->last.pssMb, growth->RssKbPerPopup(), growth->PssKbPerPopup());
            std::fflush(stdout);
            runs[contender.name].push_back(*growth);
        }
    }
    for (const auto& [name, growths] : runs) {
        std::vector<double> rss, pss;
        for (const MemoryGrowth& growth : growths) {
            rss.push_back(growth.RssKbPerPopup());
            pss.push_back(growth.PssKbPerPopup());
        }
        std::printf("  %-12s median growth per pop-up: %.2f KB RSS, %.2f KB PSS\n", name.c_str(),
                    Median(rss), Median(pss));
        if (name == kVeltrisk)
            std::printf("  goal <= %.0f KB per pop-up (RSS): %s\n", kCycleGoalKb,
                        Median(rss) <= kCycleGoalKb ? "met" : "missed");
    }
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string which = argc > 1 ? argv[1] : "all";
    if (which != "all" && which != "chain" && which != "popup-memory") {
        std::fprintf(stderr, "usage: %s [chain|popup-memory|all] [counted runs]\n", argv[0]);
        return 2;
    }
    const int counted = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    ProcessTree::AdoptOrphans();
    try {
        PageBench bench;
        if (which == "all" || which == "chain") RunChain(bench, counted);
        if (which == "all" || which == "popup-memory") RunPopupMemory(bench, counted);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench_pages: %s\n", error.what());
        return 1;
    }
    return 0;
}
