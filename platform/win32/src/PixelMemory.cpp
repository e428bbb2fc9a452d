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

// Each thread's cache, made on its first block and given back to the pool when the thread
// ends. Blocks freed after that (by destructors that run later at exit) go to the pool itself.
thread_local win32::PixelBlockCache* t_cache = nullptr;
thread_local bool t_cacheEnded = false;

struct ThreadCacheOwner {
    // Set on a thread's first block: that use is what has the thread run the destructor.
    bool made { false };
    ~ThreadCacheOwner()
    {
        delete t_cache;
        t_cache = nullptr;
        t_cacheEnded = true;
    }
};
thread_local ThreadCacheOwner t_cacheOwner;

void* TakeBlock(size_t bytes) noexcept
{
    if (!t_cache && !t_cacheEnded) {
        t_cache = new (std::nothrow) win32::PixelBlockCache(Pool());
        t_cacheOwner.made = t_cache != nullptr;
    }
    return t_cache ? t_cache->Allocate(bytes) : Pool().Allocate(bytes);
}

void GiveBlock(void* block, size_t bytes) noexcept
{
    if (t_cache)
        t_cache->Free(block, bytes);
    else
        Pool().Free(block, bytes);
}

} // namespace

namespace win32 {

void* AllocatePixels(size_t bytes)
{
    void* block = nullptr;
    if (bytes < kPoolThreshold)
        return ::operator new(bytes);
    if (bytes < kMapThreshold)
        block = TakeBlock(bytes);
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
        GiveBlock(block, bytes);
    else
        munmap(block, (bytes + kPage - 1) & ~(kPage - 1));
}

} // namespace win32
