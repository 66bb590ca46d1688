// A second program on the bookmark store, for the tests of instances that share a settings
// file and of writers killed at any moment.
//
//   test_bookmark_writer add <settings file> <prefix> <count>
//     adds "<prefix> <i>" for i below count; exits 0 when every addition was written.
//   test_bookmark_writer churn <settings file>
//     for each line "<step> <microseconds>" on its input: forks a writer that makes the churn
//     steps from step on, writing "done <k>" after each completed change ("fail <k>" and exit
//     when one is refused), kills it with SIGKILL after that many microseconds, reaps it and
//     writes "end killed" (or "end exited <status>"). Being the writer's parent, it cannot kill
//     another process that happened to get the writer's id.
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

#include "bookmarks/CorvaneAppConfig.h"
#include "platform/afx/app/WinApp.h"
#include "platform/com/TextConv.h"
#include "tests/bookmarks/helper/ChurnSchedule.h"

namespace {

// One write per line, so that lines of the server and of its writer never interleave.
void Say(const std::string& line) {
    const std::string text = line + "\n";
    if (write(STDOUT_FILENO, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        _exit(3);
}

int AddMany(const std::string& prefix, int count) {
    CCorvaneAppConfig store;
    const std::u16string p = Utf8ToWide(prefix);
    for (int i = 0; i < count; ++i) {
        const std::u16string n = Utf8ToWide(std::to_string(i));
        if (!store.AddBookmark(p + u" " + n, u"https://example.org/" + p + u"/" + n)) {
            std::fprintf(stderr, "%s %d was not stored\n", prefix.c_str(), i);
            return 1;
        }
    }
    return 0;
}

[[noreturn]] void Churn(long first) {
    CCorvaneAppConfig store;
    for (long k = first;; ++k) {
        const ChurnStep step = ChurnStepAt(k);
        const int done = step.add ? store.AddBookmark(step.name, step.url)
                                  : store.RemoveBookmark(step.name, step.url);
        Say((done ? "done " : "fail ") + std::to_string(k));
        if (!done) _exit(1);
    }
}

int Serve() {
    std::string line;
    while (std::getline(std::cin, line)) {
        long first = 0;
        long delay = 0;
        if (!(std::istringstream(line) >> first >> delay)) return 2;
        const pid_t server = getpid();
        const pid_t writer = fork();
        if (writer < 0) return 1;
        if (writer == 0) {
            // Not left behind when the server is killed, even before this line.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != server) _exit(1);
            Churn(first);
        }
        usleep(static_cast<useconds_t>(delay));
        kill(writer, SIGKILL);
        int status = 0;
        if (waitpid(writer, &status, 0) != writer) return 1;
        Say(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL
                ? "end killed"
                : "end exited " + std::to_string(WEXITSTATUS(status)));
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 2 ? argv[1] : "";
    CWinApp app(u"Veltrisk");
    std::free(const_cast<LPWSTR>(app.m_pszProfileName));
    app.m_pszProfileName = _wcsdup(Utf8ToWide(argc > 2 ? argv[2] : "").c_str());
    if (mode == "add" && argc == 5) return AddMany(argv[3], std::atoi(argv[4]));
    if (mode == "churn" && argc == 3) return Serve();
    std::fprintf(stderr, "usage: %s add <settings> <prefix> <count> | churn <settings>\n", argv[0]);
    return 2;
}
