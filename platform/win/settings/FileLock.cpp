#include "platform/win/settings/FileLock.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace {

// How often the lock is tried again when no release is seen (a holder on another machine).
constexpr std::chrono::milliseconds kRetryInterval{10};

// The lock file, created 0600 if missing; -1 when it cannot be had or is not a regular file.
int OpenLockFile(const std::string& lockPath) {
    int fd;
    do {
        fd = open(lockPath.c_str(),
                  O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK, 0600);
    } while (fd < 0 && errno == EINTR);
    struct stat st;
    if (fd >= 0 && (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        close(fd);
        fd = -1;
    }
    return fd;
}

// 1 when locked, 0 when another holds the lock, -1 when it cannot be locked at all.
int TryLock(int fd) {
    while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) return 0;
        if (errno != EINTR) return -1;
    }
    return 1;
}

// Until a holder closes the lock file (releases, an inotify descriptor, or -1) or timeout ends.
void WaitForRelease(int releases, std::chrono::milliseconds timeout) {
    pollfd released{releases, POLLIN, 0};
    poll(&released, releases >= 0 ? 1 : 0, static_cast<int>(timeout.count()));
    char events[4096];
    while (releases >= 0 && read(releases, events, sizeof events) > 0) {
    }
}

// Tries again each time a holder closes the lock file, and at least every kRetryInterval, until
// the wait ends. Waking at the release gives a waiter a fair chance against a holder that locks
// again at once; a holder which never lets go (a stopped process) costs at most the wait.
bool Lock(int fd, const std::string& lockPath, std::chrono::milliseconds wait) {
    int state = TryLock(fd);
    if (state != 0) return state > 0;
    const auto deadline = std::chrono::steady_clock::now() + wait;
    // Watched before the next try, so that a release in between is not missed.
    const int releases = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (releases >= 0) inotify_add_watch(releases, lockPath.c_str(), IN_CLOSE_WRITE);
    while ((state = TryLock(fd)) == 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        WaitForRelease(releases, std::min(left, kRetryInterval));
    }
    if (releases >= 0) close(releases);
    return state > 0;
}

}  // namespace

CFileLock::CFileLock(const std::string& path, std::chrono::milliseconds wait) {
    if (path.empty()) return;
    const std::string lockPath = path + ".lock";
    const int fd = OpenLockFile(lockPath);
    if (fd < 0) return;
    if (Lock(fd, lockPath, wait)) {
        m_fd = fd;
    } else {
        close(fd);
    }
}

// Closing the only descriptor of the open lock file releases the lock.
CFileLock::~CFileLock() {
    if (m_fd >= 0) close(m_fd);
}
