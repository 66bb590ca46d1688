/*
 * Checks that deferred calls run on GLib's default main context only after the posting code
 * returns, in the order posted. Also checks that a deferred delete destroys its object exactly
 * once when the loop runs.
 */
#include <glib.h>
#include <gtest/gtest.h>

#include <vector>

#include "platform/win/loop/DeferredCall.h"

namespace {

// Turns the loop until nothing is left to run, with a bound.
void RunPending() {
    // The 1000-turn limit keeps the test from hanging if a call keeps posting more work.
    for (int turns = 0; turns < 1000 && g_main_context_pending(nullptr); ++turns)
        g_main_context_iteration(nullptr, FALSE);
}

struct Recorder {
    std::vector<int> calls;
};

struct Counted {
    static inline int deleted = 0;
    ~Counted() { ++deleted; }
};

}  // namespace

TEST(DeferredCallTest, RunsOnceTheCallerHasReturnedInTheOrderPosted) {
    Recorder recorder;
    PostDeferredCall([](void* r) { static_cast<Recorder*>(r)->calls.push_back(1); }, &recorder);
    PostDeferredCall(
        [](void* r) {
            auto* rec = static_cast<Recorder*>(r);
            rec->calls.push_back(2);
            // Posted from a deferred call: runs after it, not inside it.
            PostDeferredCall([](void* r2) { static_cast<Recorder*>(r2)->calls.push_back(4); }, rec);
            rec->calls.push_back(3);
        },
        &recorder);
    // Nothing runs until the main loop turns.
    EXPECT_TRUE(recorder.calls.empty());
    RunPending();
    EXPECT_EQ(recorder.calls, (std::vector<int>{1, 2, 3, 4}));
}

TEST(DeferredCallTest, DeferredDeleteDeletesOnceAfterTheCall) {
    Counted::deleted = 0;
    // Counted's destructor is the only thing that raises deleted, so the count shows exactly when
    // and how often the delete ran.
    PostDeferredDelete(new Counted);
    EXPECT_EQ(Counted::deleted, 0);
    RunPending();
    EXPECT_EQ(Counted::deleted, 1);
}
