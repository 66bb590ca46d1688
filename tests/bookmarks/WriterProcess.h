// The bookmark writer helper program (tests/bookmarks/helper), run as a child of the test and
// talked to over a socket that is its standard input and output.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

class WriterProcess {
public:
    explicit WriterProcess(const std::vector<std::string>& args);
    // Kills it if it still runs, and reaps it.
    ~WriterProcess();
    WriterProcess(const WriterProcess&) = delete;
    WriterProcess& operator=(const WriterProcess&) = delete;

    bool Started() const { return pid_ > 0; }
    bool Send(const std::string& line);
    // The next line it writes, without the line ending; nullopt at its end or when none comes
    // within timeout.
    std::optional<std::string> ReadLine(std::chrono::milliseconds timeout);
    // Its exit status (128 + the signal when one ended it), or -1 when it has not ended within
    // timeout.
    int Wait(std::chrono::milliseconds timeout);

private:
    pid_t pid_ = -1;
    int socket_ = -1;
    std::string pending_;  // read, not yet returned
};
