#pragma once

// Mid-size pixel blocks (a thumbnail is a few hundred KB) carved out of large chunks that are
// marked for huge pages. A thumbnail list holds hundreds of them at once: as separate mappings
// each would cost dozens of page faults to fill and an unmap to free.

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define POOL_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define POOL_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define POOL_POISON(p, n) ((void)(p), (void)(n))
#define POOL_UNPOISON(p, n) ((void)(p), (void)(n))
#endif
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <utility>

namespace win32 {

// Maps `bytes` (whole pages) starting on a 2 MB boundary and marks it for huge pages; nullptr
// when the system refuses.
void* MapHugeAligned(size_t bytes) noexcept;

class PixelPool {
public:
    // Chunks are `chunkBytes` large (a multiple of 2 MB), or larger for a block that needs it.
    explicit PixelPool(size_t chunkBytes);
    // Unmaps every chunk, so every block must have been freed.
    ~PixelPool();
    PixelPool(const PixelPool&) = delete;
    PixelPool& operator=(const PixelPool&) = delete;

    // A page-aligned block of at least `bytes`; nullptr when no chunk could be mapped.
    void* Allocate(size_t bytes) noexcept;
    // `bytes` is the size the block was allocated with. The whole huge pages of a free stretch
    // of 8 MB or more in a chunk still in use go back to the system.
    void Free(void* block, size_t bytes) noexcept;

    // Chunks mapped now; one that has emptied stays mapped as a spare until another empties.
    size_t ChunkCount() const;

private:
    struct Chunk {
        size_t size;
        size_t used;
    };

    void AddSpan(uintptr_t start, size_t size);
    void RemoveSpan(uintptr_t start, size_t size);
    std::map<uintptr_t, Chunk>::iterator ChunkOf(uintptr_t address);
    void UnmapChunk(std::map<uintptr_t, Chunk>::iterator chunk);

    const size_t m_chunkBytes;
    mutable std::mutex m_lock;
    std::map<uintptr_t, Chunk> m_chunks; // by start
    std::map<uintptr_t, size_t> m_freeByStart; // free spans, never across two chunks
    std::set<std::pair<size_t, uintptr_t>> m_freeBySize; // the same spans, smallest first
    uintptr_t m_spare { 0 }; // an empty chunk kept for the next block, or 0
};

// Blocks a thread freed, kept for its next blocks of the same size: decoding a folder's
// thumbnails, each thread frees and takes blocks of a few sizes over and over, and through the
// pool alone every one of those would wait for its lock. Kept blocks are small and few, and go
// back to the pool when the cache ends (with its thread).
class PixelBlockCache {
public:
    static constexpr size_t kMostBlockBytes = size_t(512) << 10;
    static constexpr size_t kMostBytes = size_t(2) << 20;
    static constexpr int kMostBlocks = 16;

    explicit PixelBlockCache(PixelPool& pool) noexcept
        : m_pool(pool)
    {
    }
    ~PixelBlockCache();
    PixelBlockCache(const PixelBlockCache&) = delete;
    PixelBlockCache& operator=(const PixelBlockCache&) = delete;

    // A kept block of the same whole pages as `bytes`, or one from the pool.
    void* Allocate(size_t bytes) noexcept;
    // Keeps the block when it is small enough and there is room, the oldest going back to the
    // pool to make room; larger blocks go back at once.
    void Free(void* block, size_t bytes) noexcept;
    size_t KeptBytes() const noexcept { return m_keptBytes; }

private:
    struct Kept {
        void* block;
        size_t size; // whole pages
    };

    PixelPool& m_pool;
    Kept m_kept[kMostBlocks] {};
    int m_count { 0 };
    size_t m_keptBytes { 0 };
};

} // namespace win32
