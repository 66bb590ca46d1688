/*
 * Runs the writer helper as a child process whose standard input and output are both one end of a
 * socket pair, and keeps the other end. Send writes one line with a newline. ReadLine collects
 * bytes in pending_ and hands them back a line at a time under a deadline. Wait polls for the exit
 * and reaps it. The destructor kills and reaps any child that Wait has not already reaped.
 */
#include "tests/bookmarks/WriterProcess.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

extern char** environ;

WriterProcess::WriterProcess(const std::vector<std::string>& args) {
    int ends[2];
    // On failure both pid_ and socket_ stay -1, so Started is false and Send fails.
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return;
    // words owns the strings that argv points into, so it must outlive posix_spawn.
    std::vector<std::string> words{BOOKMARK_WRITER};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // SOCK_CLOEXEC closes the original descriptor in the child at exec. The dup2 copies on
    // descriptors 0 and 1 stay open, because dup2 does not carry the close-on-exec flag.
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    pid_t pid;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) pid_ = pid;
    posix_spawn_file_actions_destroy(&actions);
    // Without this close the parent would keep the child's end open, and read would never see end
    // of file after the child exits.
    close(ends[1]);
    socket_ = ends[0];
}

WriterProcess::~WriterProcess() {
    if (socket_ >= 0) close(socket_);
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

bool WriterProcess::Send(const std::string& line) {
    const std::string text = line + "\n";
    // MSG_NOSIGNAL makes a gone child give an error instead of a SIGPIPE that would end the test.
    // A partial send counts as failure.
    return send(socket_, text.data(), text.size(), MSG_NOSIGNAL) ==
           static_cast<ssize_t>(text.size());
}

std::optional<std::string> WriterProcess::ReadLine(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // A whole line already buffered is returned without polling. Any bytes after it stay in
        // pending_ for the next call.
        if (const std::size_t end = pending_.find('\n'); end != std::string::npos) {
            std::string line = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            return line;
        }
        // The time left is recomputed each round, so several partial reads cannot stretch the
        // total wait past timeout.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return std::nullopt;
        pollfd readable{socket_, POLLIN, 0};
        const int ready = poll(&readable, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return std::nullopt;
        char buffer[4096];
        const ssize_t n = read(socket_, buffer, sizeof buffer);
        // Zero means the child closed its end. A last line without a newline is never returned.
        if (n <= 0) return std::nullopt;
        pending_.append(buffer, static_cast<std::size_t>(n));
    }
}

int WriterProcess::Wait(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (pid_ > 0) {
        int status = 0;
        // Polls without blocking every 10 ms. Setting pid_ to -1 stops the destructor from killing
        // or waiting on it again.
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            // A child ended by SIGKILL, for example, gives 128 + 9 = 137.
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        if (std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
}
