// The last error: each thread's own, and errno's meaning in Windows' terms.
#include <gtest/gtest.h>

#include <cerrno>
#include <thread>

#include "platform/win/window/LastError.h"

namespace {

// A new thread starts at ERROR_SUCCESS, and its SetLastError does not reach the main thread's
// value.
TEST(LastError, IsPerThread) {
    SetLastError(42);
    std::thread([] {
        EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
        SetLastError(7);
        EXPECT_EQ(GetLastError(), 7u);
    }).join();
    EXPECT_EQ(GetLastError(), 42u);
}

// EACCES and EPERM both map to access denied, ENOTDIR to path not found, and EIO to
// ERROR_GEN_FAILURE.
TEST(LastError, FromErrno) {
    EXPECT_EQ(ErrorFromErrno(0), ERROR_SUCCESS);
    EXPECT_EQ(ErrorFromErrno(ENOENT), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(ErrorFromErrno(ENOTDIR), ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(ErrorFromErrno(EACCES), ERROR_ACCESS_DENIED);
    EXPECT_EQ(ErrorFromErrno(EPERM), ERROR_ACCESS_DENIED);
    EXPECT_EQ(ErrorFromErrno(EEXIST), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(ErrorFromErrno(EIO), ERROR_GEN_FAILURE);
}

}  // namespace
