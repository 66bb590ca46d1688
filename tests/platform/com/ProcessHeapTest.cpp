#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdlib>
#include <cstring>

#include "platform/com/ProcessHeap.h"

namespace {

constexpr std::size_t kTableSize = 8 << 20;

// A bookmarks table's worth of memory, once freed, is still the process's: the next one is
// not faulted in page by page again.
TEST(ProcessHeapTest, ALargeFreedBlockStaysWithTheProcess) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator replaces the heap";
#endif
    ConfigureProcessHeap();
    const struct mallinfo2 before = mallinfo2();
    void* block = std::malloc(kTableSize);
    ASSERT_NE(block, nullptr);
    std::memset(block, 1, kTableSize);
    EXPECT_EQ(mallinfo2().hblkhd, before.hblkhd) << "the block was mapped on its own";
    std::free(block);
    EXPECT_GE(mallinfo2().fordblks, kTableSize) << "the freed block went back to the system";
}

}  // namespace
