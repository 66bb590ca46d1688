// Veltrisk side by side with the bare engine and its peers, each launched afresh under an X
// server of the benchmark's own, programs alternating run by run after one warm-up round:
//   first-paint    launch to the first paint of a loopback page, and the memory of the whole
//                  process tree (the program, WebKit's web and network processes) at that moment
//   typed-address  Enter in the address box to the next page's first paint, against the bare
//                  window loading the same page on Enter
//   popup          window.open to the pop-up's first paint, against MiniBrowser
//   storm          without a window manager, then under openbox, one script opening 200
//                  pop-ups placed in a grid: until all their pages have painted and all are on
//                  screen, and a close of one asked as its close box asks meanwhile, against
//                  MiniBrowser allowed to do the same
//   ab             first paint of two builds of Veltrisk (or scripts that run one), to weigh a
//                  change: bench_paint ab <program A> <program B> [counted runs]
// Usage: bench_paint [first-paint|typed-address|popup|storm|all] [counted runs]
#include <glib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bench/Contenders.h"
#include "bench/Figures.h"
#include "bench/PaintServer.h"
#include "bench/ProcessTree.h"
#include "bench/ProgramRun.h"
#include "bench/StormScreen.h"
#include "bench/XvfbDisplay.h"
#include "support/SessionBus.h"

namespace {

constexpr int kPaintTimeoutMs = 30000;
constexpr int kPopupTimeoutMs = 10000;
constexpr int kStormPopups = 200;
constexpr int kStormTimeoutMs = 180000;
// The close is asked once this many pop-ups are on screen, while the rest still come.
constexpr int kStormCloseAfter = 20;
constexpr int kStormPollMs = 100;
constexpr int kStormClosePollMs = 10;
// A storm pop-up's title: this, then its token.
const std::string kStormTitlePrefix = std::string(PaintServer::kStormTitle) + " ";
// Lets a program finish what follows its first paint before the next step, and the machine
// settle between storms.
constexpr int kSettleMs = 500;
constexpr int kPointerSettleMs = 200;
// In Veltrisk's window: under the menu bar, in the address box.
constexpr int kAddressBoxX = 400;
constexpr int kAddressBoxY = 37;
// In any program's window: inside the page, below every program's own bars.
constexpr int kPageX = 400;
constexpr int kPageY = 400;

struct Goal {
    const char* scenario;
    Measure measure;
    const char* other;
    double limit;
};

const Goal kGoals[] = {
    {"first-paint", Measure::Time, kBare, 1.03},
    {"first-paint", Measure::Time, kMiniBrowser, 0.85},
    {"first-paint", Measure::Time, kSurf, 0.85},
    {"first-paint", Measure::Pss, kBare, 1.03},
    {"first-paint", Measure::Pss, kMiniBrowser, 0.90},
    {"typed-address", Measure::Time, kBare, 1.02},
    {"popup", Measure::Time, kMiniBrowser, 1.00},
    {"storm-painted", Measure::Time, kMiniBrowser, 1.00},
    {"storm-shown", Measure::Time, kMiniBrowser, 1.00},
};

class Bench {
public:
    std::optional<Sample> FirstPaint(const Contender& contender, int round, std::string* why) {
        const std::string token = Token("fp", round, contender, "page");
        const ProgramRun run(Command(contender, {m_server.PageUrl(token)}), m_display.Name());
        const auto report = m_server.WaitFor(token, kPaintTimeoutMs);
        if (!report) {
            *why = "no first paint";
            return std::nullopt;
        }
        const TreeMemory memory = ProcessTree::Memory(run.Pid());
        const auto asked = m_server.Requested(token);
        return Sample{round, MsSince(run.Started(), report->arrived), memory,
                      asked ? std::optional(MsSince(run.Started(), *asked)) : std::nullopt};
    }

    // Veltrisk gets the address typed into its address box; the bare window has it on its
    // command line. Both get the same real Enter.
    std::optional<Sample> TypedAddress(const Contender& contender, int round, std::string* why) {
        const std::string first = Token("ta", round, contender, "first");
        const std::string typed = Token("ta", round, contender, "typed");
        const bool isVeltrisk = contender.name == std::string(kVeltrisk);
        std::vector<std::string> addresses{m_server.PageUrl(first)};
        if (!isVeltrisk) addresses.push_back(m_server.PageUrl(typed));
        const ProgramRun run(Command(contender, addresses), m_display.Name());
        if (!m_server.WaitFor(first, kPaintTimeoutMs)) {
            *why = "no first paint";
            return std::nullopt;
        }
        RunFor(kSettleMs);
        const bool ready = isVeltrisk ? run.PointAt(kAddressBoxX, kAddressBoxY) &&
                                            run.Xdo({"click", "1", "key", "--clearmodifiers",
                                                     "ctrl+a", "type", m_server.PageUrl(typed)})
                                      : run.PointAt(kPageX, kPageY);
        if (!ready) {
            *why = "xdotool found no window";
            return std::nullopt;
        }
        RunFor(kPointerSettleMs);
        const gint64 enter = g_get_monotonic_time();
        run.Xdo({"key", "Return"});
        const auto report = m_server.WaitFor(typed, kPaintTimeoutMs);
        if (!report) {
            *why = "the typed address was never painted";
            return std::nullopt;
        }
        const auto asked = m_server.Requested(typed);
        return Sample{round, MsSince(enter, report->arrived), std::nullopt,
                      asked ? std::optional(MsSince(enter, *asked)) : std::nullopt};
    }

    // The opener's click handler notes the time and calls window.open; the pop-up reports how
    // long that was ago on the opener's clock once it has painted.
    std::optional<Sample> Popup(const Contender& contender, int round, std::string* why) {
        const std::string opener = Token("pp", round, contender, "opener");
        const std::string popup = Token("pp", round, contender, "popup");
        const ProgramRun run(Command(contender, {m_server.OpenerUrl(opener, popup)}),
                             m_display.Name());
        if (!m_server.WaitFor(opener, kPaintTimeoutMs)) {
            *why = "no first paint of the opener";
            return std::nullopt;
        }
        RunFor(kSettleMs);
        if (!run.PointAt(kPageX, kPageY)) {
            *why = "xdotool found no window";
            return std::nullopt;
        }
        RunFor(kPointerSettleMs);
        run.Xdo({"click", "1"});
        const auto report = m_server.WaitFor(popup, kPopupTimeoutMs);
        if (!report) {
            *why = m_server.WaitFor(popup + PaintServer::kAskedSuffix, 0)
                       ? "window.open was called and no pop-up painted"
                       : "the click never reached the page";
            return std::nullopt;
        }
        if (!report->sinceOpen) {
            *why = "the pop-up page had no opener";
            return std::nullopt;
        }
        return Sample{round, *report->sinceOpen, std::nullopt, std::nullopt};
    }

    struct StormFigures {
        explicit StormFigures(const std::string& where)
            : painted("Storm " + where + ": the storm page asked for to all 200 pop-ups painted"),
              shown("Storm " + where + ": the storm page asked for to all 200 pop-ups on screen"),
              close("Storm " + where + ": a close asked as the close box asks to the window gone") {
        }
        Figures painted;
        Figures shown;
        Figures close;
    };

    // What the screen showed of one storm.
    struct StormWatch {
        int shown = 0;
        std::optional<gint64> shownAt;
        // The token of the pop-up closed, and how long its close took.
        std::string closedToken;
        std::optional<double> closeMs;
    };

    // Until every pop-up is on screen and the close has taken effect, or the deadline. Once
    // kStormCloseAfter are on screen, one is closed; from then on it is watched closely.
    static StormWatch WatchStorm(StormScreen& screen, gint64 deadline) {
        StormWatch watch;
        ::Window closing = 0;
        gint64 closeAsked = 0;
        gint64 nextLook = 0;
        while (g_get_monotonic_time() < deadline && !(watch.shownAt && watch.closeMs)) {
            RunFor(closing && !watch.closeMs ? kStormClosePollMs : kStormPollMs);
            const gint64 now = g_get_monotonic_time();
            if (closing && !watch.closeMs && !screen.IsShown(closing))
                watch.closeMs = MsSince(closeAsked, now);
            if (now < nextLook) continue;
            nextLook = now + kStormPollMs * G_GINT64_CONSTANT(1000);
            screen.Refresh();
            watch.shown = screen.CountShown(PaintServer::kStormTitle);
            if (!closing && watch.shown >= kStormCloseAfter) {
                closing = screen.FirstShown(PaintServer::kStormTitle);
                const std::string title = screen.Title(closing);
                watch.closedToken = title.substr(std::min(title.size(), kStormTitlePrefix.size()));
                closeAsked = g_get_monotonic_time();
                screen.Close(closing);
            }
            // The closed one is never on screen again.
            if (!watch.shownAt && watch.shown >= kStormPopups - (closing ? 1 : 0))
                watch.shownAt = g_get_monotonic_time();
        }
        return watch;
    }

    // One round: the three samples go to figures, or the reason to all of them. The closed
    // pop-up may go before it paints: the others count.
    void Storm(const Contender& contender, int round, StormScreen& screen, StormFigures& figures) {
        const std::string token = Token("st", round, contender, "storm");
        const std::string popups = token + "-";
        const ProgramRun run(Command(contender, {m_server.StormUrl(token, kStormPopups, true)}),
                             m_display.Name());
        const gint64 deadline = g_get_monotonic_time() + kStormTimeoutMs * G_GINT64_CONSTANT(1000);
        const StormWatch watch = WatchStorm(screen, deadline);
        const auto asked = m_server.Requested(token);
        const int left = static_cast<int>((deadline - g_get_monotonic_time()) / 1000);
        const auto painted =
            m_server.WaitForAll(popups, kStormPopups, watch.closedToken, std::max(left, 0));
        std::string why;
        if (!asked) {
            why = "the storm page was never asked for";
        } else if (!painted) {
            why = std::to_string(m_server.CountReported(popups)) + " of " +
                  std::to_string(kStormPopups) + " pop-ups painted";
        } else if (!watch.shownAt) {
            why = std::to_string(watch.shown) + " pop-ups came on screen";
        } else if (!watch.closeMs) {
            why = "the closed pop-up stayed";
        }
        if (!why.empty()) {
            for (Figures* f : {&figures.painted, &figures.shown, &figures.close})
                f->Fail(contender.name, why);
            return;
        }
        if (round == 0) return;
        figures.painted.Add(contender.name,
                            {round, MsSince(*asked, *painted), std::nullopt, std::nullopt});
        figures.shown.Add(contender.name,
                          {round, MsSince(*asked, *watch.shownAt), std::nullopt, std::nullopt});
        figures.close.Add(contender.name, {round, *watch.closeMs, std::nullopt, std::nullopt});
    }

    // Under openbox, or on the bare X server, where no window manager frames or focuses.
    StormFigures RunStorm(int counted, bool managed) {
        StormScreen screen(m_display.Name(), managed);
        std::vector<Contender> programs = Named({kVeltrisk, kMiniBrowser});
        // MiniBrowser asks before a script opens a window; Veltrisk grants them all.
        programs.back().beforeAddress.push_back("--javascript-can-open-windows-automatically=true");
        StormFigures figures(managed ? "under openbox" : "without a window manager");
        for (int round = 0; round <= counted; ++round) {
            for (const Contender& contender : programs) {
                if (Installed(contender)) Storm(contender, round, screen, figures);
                RunFor(kSettleMs);
            }
        }
        return figures;
    }

private:
    XvfbDisplay m_display;
    SessionBus m_bus;
    PaintServer m_server;
};

void PrintGoals(const char* scenario, const Figures& figures) {
    for (const Goal& goal : kGoals) {
        if (std::string(goal.scenario) == scenario)
            figures.PrintGoal(kVeltrisk, goal.other, goal.measure, goal.limit);
    }
}

void Report(const char* scenario, const Figures& figures) {
    figures.Print(kVeltrisk);
    PrintGoals(scenario, figures);
    std::fflush(stdout);
}

int Usage(const char* program) {
    std::fprintf(stderr,
                 "usage: %s [first-paint|typed-address|popup|storm|all] [counted runs]\n"
                 "       %s ab <program A> <program B> [counted runs]\n",
                 program, program);
    return 2;
}

int Counted(int argc, char** argv, int at) {
    return argc > at ? std::max(1, std::atoi(argv[at])) : 5;
}

void RunNamed(Bench& bench, const std::string& which, int counted) {
    using namespace std::placeholders;
    if (which == "all" || which == "first-paint") {
        Report("first-paint",
               RunRounds("First paint: launch to the page's first paint; memory of the process "
                         "tree then",
                         Named({kVeltrisk, kBare, kMiniBrowser, kSurf}), counted,
                         std::bind(&Bench::FirstPaint, &bench, _1, _2, _3)));
    }
    if (which == "all" || which == "typed-address") {
        Report("typed-address", RunRounds("Typed address: Enter to the next page's first paint",
                                          Named({kVeltrisk, kBare}), counted,
                                          std::bind(&Bench::TypedAddress, &bench, _1, _2, _3)));
    }
    if (which == "all" || which == "storm") {
        for (const bool managed : {false, true}) {
            const Bench::StormFigures storm = bench.RunStorm(counted, managed);
            Report("storm-painted", storm.painted);
            Report("storm-shown", storm.shown);
            storm.close.Print(kVeltrisk);
            std::printf("  goal: a close takes effect within 500 ms\n");
        }
    }
    if (which == "all" || which == "popup") {
        Report("popup", RunRounds("Pop-up: window.open to the pop-up's first paint",
                                  Named({kVeltrisk, kMiniBrowser}), counted,
                                  std::bind(&Bench::Popup, &bench, _1, _2, _3)));
    }
}

// Both take Veltrisk's command line.
void RunAb(Bench& bench, const char* a, const char* b, int counted) {
    using namespace std::placeholders;
    const std::vector<Contender> programs{{"A", a, {"/URL"}}, {"B", b, {"/URL"}}};
    RunRounds("First paint, A against B", programs, counted,
              std::bind(&Bench::FirstPaint, &bench, _1, _2, _3))
        .Print("A");
}

}  // namespace

int main(int argc, char** argv) {
    const std::string which = argc > 1 ? argv[1] : "all";
    const bool ab = which == "ab";
    if (ab ? argc < 4
           : which != "all" && which != "first-paint" && which != "typed-address" &&
                 which != "popup" && which != "storm") {
        return Usage(argv[0]);
    }
    ProcessTree::AdoptOrphans();
    try {
        Bench bench;
        if (ab) {
            RunAb(bench, argv[2], argv[3], Counted(argc, argv, 4));
        } else {
            RunNamed(bench, which, Counted(argc, argv, 2));
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench_paint: %s\n", error.what());
        return 1;
    }
    return 0;
}
