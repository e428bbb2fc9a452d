#include "PixelPool.h"
#include "win32/PixelMemory.h"

#include <new>

#include <sys/mman.h>

namespace {

// Below this, the ordinary heap (which reuses freed memory in place) is cheaper.
constexpr size_t kPoolThreshold = size_t(16) << 10;
// From this size on, a block is a mapping of its own, returned whole when freed.
constexpr size_t kMapThreshold = size_t(4) << 20;

constexpr size_t kPage = 4096;

win32::PixelPool& Pool()
{
    // Never destroyed: blocks may still be freed by other objects' destructors at exit.
    static auto* pool = new win32::PixelPool(size_t(32) << 20);
    return *pool;
}

} // namespace

namespace win32 {

void* AllocatePixels(size_t bytes)
{
    void* block = nullptr;
    if (bytes < kPoolThreshold)
        return ::operator new(bytes);
    if (bytes < kMapThreshold)
        block = Pool().Allocate(bytes);
    else
        block = MapHugeAligned(bytes);
    if (!block)
        throw std::bad_alloc();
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
    if (bytes < kPoolThreshold)
        ::operator delete(block);
    else if (bytes < kMapThreshold)
        Pool().Free(block, bytes);
    else
        munmap(block, (bytes + kPage - 1) & ~(kPage - 1));
}

} // namespace win32
