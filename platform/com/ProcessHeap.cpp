#include "platform/com/ProcessHeap.h"

#include <malloc.h>

namespace {

// Blocks up to this size come from the heap rather than mappings of their own; a bookmarks
// table of 10,000 rows is about 7 MB.
constexpr int kMapThreshold = 16 << 20;
// Free memory at the heap's top beyond this goes back to the system.
constexpr int kTrimThreshold = 32 << 20;

}  // namespace

void ConfigureProcessHeap() {
    mallopt(M_MMAP_THRESHOLD, kMapThreshold);
    mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
}
