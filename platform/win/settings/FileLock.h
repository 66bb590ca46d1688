// An advisory lock that instances of the program take around a read-modify-write of a file they
// share. Every write replaces that file by rename, so the lock is on a file of its own beside
// it, "<file>.lock", which is never removed: removing it would let two holders lock two files.
#pragma once

#include <chrono>
#include <string>

class CFileLock {
public:
    // Locks path's lock file, waiting at most wait for another holder to let go. When the lock
    // file cannot be opened (a read-only folder, a link or a folder in its place) or the wait
    // runs out, the lock is not held and the caller goes on unguarded: a change made without
    // the lock is better than one lost or a program that hangs. An empty path locks nothing.
    CFileLock(const std::string& path, std::chrono::milliseconds wait);
    ~CFileLock();
    CFileLock(const CFileLock&) = delete;
    CFileLock& operator=(const CFileLock&) = delete;

    bool Held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};
