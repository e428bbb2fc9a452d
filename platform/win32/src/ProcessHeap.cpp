#include "win32/ProcessHeap.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace win32 {

namespace {

constexpr uintptr_t kHugePage = uintptr_t(2) << 20;
// What a start uses of the heap, with room to spare: grown in one step, it is one stretch to mark
// for huge pages.
constexpr size_t kReserve = size_t(64) << 20;
// Blocks small enough to come from the heap rather than from mappings of their own.
constexpr size_t kProbeBlock = size_t(60) << 10;
constexpr int kMostProbes = 128;
// Free memory kept at the heap's top before it is trimmed.
constexpr size_t kKeptFree = 2 * kReserve;
// Blocks below this come from the heap, not from mappings of their own.
constexpr size_t kLargestHeapBlock = size_t(32) << 20;

uintptr_t HeapEnd()
{
    return reinterpret_cast<uintptr_t>(sbrk(0));
}

} // namespace

void BackHeapWithHugePages()
{
    // Trimming would give the huge pages back a little at a time, and take them again later.
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(kKeptFree));
    mallopt(M_TOP_PAD, static_cast<int>(kReserve));
    const uintptr_t before = HeapEnd();
    // Allocating until the heap has to grow makes it grow by the whole reserve now.
    void* probes[kMostProbes];
    int count = 0;
    while (count < kMostProbes && HeapEnd() == before) {
        probes[count] = std::malloc(kProbeBlock);
        if (!probes[count])
            break;
        ++count;
    }
    while (count > 0)
        std::free(probes[--count]);
    const uintptr_t after = HeapEnd();
    const uintptr_t from = (before + kHugePage - 1) & ~(kHugePage - 1);
    const uintptr_t to = after & ~(kHugePage - 1);
    if (after > before && to > from)
        madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

void KeepLargeBlocksInHeap()
{
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(kLargestHeapBlock));
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(kKeptFree));
}

} // namespace win32
