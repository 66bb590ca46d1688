// Test programs that open windows: GTK needs the display before any test runs, and a watchdog
// turns a test that hangs into a failure with its name, in seconds rather than at the runner's
// timeout.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace {

constexpr int kDefaultTestSeconds = 60;

// The longest one test may take: VELTRISK_TEST_SECONDS, else a minute.
std::chrono::seconds TestBudget() {
    const char* text = std::getenv("VELTRISK_TEST_SECONDS");
    const int seconds = text ? std::atoi(text) : 0;
    return std::chrono::seconds(seconds > 0 ? seconds : kDefaultTestSeconds);
}

class Watchdog : public testing::EmptyTestEventListener {
public:
    explicit Watchdog(std::chrono::seconds budget)
        : m_budget(budget), m_thread([this] { Watch(); }) {}

    ~Watchdog() override {
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_changed.notify_one();
        m_thread.join();
    }

    void OnTestStart(const testing::TestInfo& test) override {
        const std::lock_guard lock(m_mutex);
        m_test = std::string(test.test_suite_name()) + "." + test.name();
        m_deadline = std::chrono::steady_clock::now() + m_budget;
        m_changed.notify_one();
    }

    void OnTestEnd(const testing::TestInfo&) override {
        const std::lock_guard lock(m_mutex);
        m_test.clear();
        m_changed.notify_one();
    }

private:
    // The main thread may be stuck in a main loop, so the verdict is given from here.
    void Watch() {
        std::unique_lock lock(m_mutex);
        while (!m_stopping) {
            if (m_test.empty()) {
                m_changed.wait(lock);
                continue;
            }
            const std::string test = m_test;
            if (m_changed.wait_until(lock, m_deadline) == std::cv_status::timeout &&
                m_test == test) {
                std::fprintf(stderr, "\nwatchdog: %s still running after %lld s; failing it\n",
                             test.c_str(), static_cast<long long>(m_budget.count()));
                std::fflush(stderr);
                std::_Exit(1);
            }
        }
    }

    const std::chrono::seconds m_budget;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::string m_test;
    std::chrono::steady_clock::time_point m_deadline;
    bool m_stopping = false;
    std::thread m_thread;
};

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (!gtk_init_check(&argc, &argv)) {
        std::fprintf(stderr, "no display: run the GUI tests under xvfb-run\n");
        return 1;
    }
    // The listener list owns the watchdog and deletes it, joining its thread, at exit.
    testing::UnitTest::GetInstance()->listeners().Append(new Watchdog(TestBudget()));
    return RUN_ALL_TESTS();
}
