#include "platform/win/settings/AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace {

constexpr off_t kMaxReadSize = off_t{64} << 20;
// A temporary file is the target's name, this mark and mkostemp's six letters and digits.
constexpr std::string_view kTempMark = ".partial-";
constexpr std::size_t kTempRandomLength = 6;
constexpr time_t kStaleSeconds = 60 * 60;

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}

std::string NameOf(const std::string& path) {
    return path.substr(path.rfind('/') + 1);
}

bool IsTemporaryName(std::string_view entry, std::string_view prefix) {
    return entry.size() == prefix.size() + kTempRandomLength && entry.starts_with(prefix) &&
           std::all_of(entry.begin() + prefix.size(), entry.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
           });
}

// A writer killed between creating its temporary file and renaming it leaves the file behind.
// Only our own regular files of that name, older than any write takes, are removed; one that
// cannot be removed waits for a later write.
void RemoveStaleTemporaries(const std::string& target) {
    DIR* folder = opendir(FolderOf(target).c_str());
    if (!folder) return;
    const std::string prefix = NameOf(target) + std::string(kTempMark);
    const time_t now = std::time(nullptr);
    while (const dirent* entry = readdir(folder)) {
        if (!IsTemporaryName(entry->d_name, prefix)) continue;
        struct stat st;
        if (fstatat(dirfd(folder), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(st.st_mode) && st.st_uid == geteuid() && now - st.st_mtime > kStaleSeconds)
            unlinkat(dirfd(folder), entry->d_name, 0);
    }
    closedir(folder);
}

// Makes the rename itself durable; failure here does not undo a completed replace.
void SyncFolderOf(const std::string& path) {
    const int fd = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

}  // namespace

bool ReadWholeFile(const std::string& path, std::string& out, bool& missing) {
    out.clear();
    missing = false;
    if (path.empty()) return false;
    int fd;
    do {
        // O_NONBLOCK so that a pipe at path cannot block us; it is rejected below.
        fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        missing = errno == ENOENT;
        return false;
    }
    struct stat st;
    const int unreadable = fstat(fd, &st) != 0         ? errno
                           : !S_ISREG(st.st_mode)      ? EISDIR
                           : st.st_size > kMaxReadSize ? EFBIG
                                                       : 0;
    if (unreadable != 0) {
        close(fd);
        errno = unreadable;
        return false;
    }
    std::string data;
    data.reserve(static_cast<std::size_t>(st.st_size));
    std::vector<char> buffer(64 * 1024);
    for (;;) {
        const ssize_t n = read(fd, buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            const int error = errno;
            close(fd);
            errno = error;
            return false;
        }
        if (n == 0) break;
        if (data.size() + static_cast<std::size_t>(n) > static_cast<std::size_t>(kMaxReadSize)) {
            close(fd);
            errno = EFBIG;
            return false;
        }
        data.append(buffer.data(), static_cast<std::size_t>(n));
    }
    close(fd);
    out = std::move(data);
    return true;
}

bool WriteFileAtomically(const std::string& path, std::string_view bytes) {
    if (path.empty() || path.back() == '/') {
        errno = EINVAL;
        return false;
    }
    if (bytes.size() > static_cast<std::size_t>(kMaxReadSize)) {
        errno = EFBIG;
        return false;
    }

    // Replace the file a symbolic link names, not the link (settings files are often linked).
    std::string target = path;
    struct stat st;
    if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        if (char* real = realpath(path.c_str(), nullptr)) {
            target = real;
            std::free(real);
        }
    }

    mode_t mode = 0600;
    if (stat(target.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) {
            errno = EISDIR;
            return false;
        }
        // rename() ignores the file's own permissions; keep the meaning of a read-only file.
        if (access(target.c_str(), W_OK) != 0) return false;
        mode = st.st_mode & 0777;
    }

    RemoveStaleTemporaries(target);
    std::vector<char> temp(target.begin(), target.end());
    temp.insert(temp.end(), kTempMark.begin(), kTempMark.end());
    temp.insert(temp.end(), kTempRandomLength, 'X');
    temp.push_back('\0');
    const int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return false;

    bool ok = WriteAll(fd, bytes) && fchmod(fd, mode) == 0 && fsync(fd) == 0;
    int error = errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && rename(temp.data(), target.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        unlink(temp.data());
        errno = error;
        return false;
    }
    SyncFolderOf(target);
    return true;
}
