#include "ltkrn.h"

#include <new>

#include <sys/mman.h>

namespace {

constexpr size_t kHugePage = size_t(2) << 20;
// Below this, the ordinary heap (which reuses freed memory) is cheaper.
constexpr size_t kMapThreshold = size_t(4) << 20;

constexpr size_t kPage = 4096;

// Whole pages only: the block starts on a huge-page boundary so its whole 2 MB stretches can be
// huge pages, but its end is not rounded up to one (that would add up to 2 MB to the
// resident size of every picture).
size_t Rounded(size_t bytes)
{
    return (bytes + kPage - 1) & ~(kPage - 1);
}

} // namespace

namespace imaging {

void* AllocatePixels(size_t bytes)
{
    if (bytes < kMapThreshold)
        return ::operator new(bytes);
    const size_t size = Rounded(bytes);
    // Map one huge page more and cut the ends off so the block starts on a boundary.
    const size_t span = size + kHugePage;
    void* raw = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        throw std::bad_alloc();
    const uintptr_t start = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t aligned = (start + kHugePage - 1) & ~uintptr_t(kHugePage - 1);
    if (aligned > start)
        munmap(raw, aligned - start);
    const uintptr_t end = start + span, used = aligned + size;
    if (end > used)
        munmap(reinterpret_cast<void*>(used), end - used);
    void* block = reinterpret_cast<void*>(aligned);
    madvise(block, size, MADV_HUGEPAGE);
    return block;
}

bool PixelsComeCleared(size_t bytes) noexcept
{
    return bytes >= kMapThreshold;
}

void FreePixels(void* block, size_t bytes) noexcept
{
    if (!block)
        return;
    if (bytes < kMapThreshold)
        ::operator delete(block);
    else
        munmap(block, Rounded(bytes));
}

} // namespace imaging
