#include "PixelPool.h"

#include <algorithm>

#include <sys/mman.h>

namespace {

constexpr size_t kHugePage = size_t(2) << 20;
constexpr size_t kPage = 4096;
// Free stretches of at least this much inside a chunk in use are given back to the system.
constexpr size_t kReleaseBytes = size_t(8) << 20;

size_t WholePages(size_t bytes)
{
    return (bytes + kPage - 1) & ~(kPage - 1);
}

} // namespace

namespace win32 {

void* MapHugeAligned(size_t bytes) noexcept
{
    const size_t size = WholePages(bytes);
    // Map one huge page more and cut the ends off so the block starts on a boundary. The end is
    // not rounded up to a huge page: that would add up to 2 MB to what the block keeps resident.
    const size_t span = size + kHugePage;
    void* raw = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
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

PixelPool::PixelPool(size_t chunkBytes)
    : m_chunkBytes((chunkBytes + kHugePage - 1) & ~(kHugePage - 1))
{
}

PixelPool::~PixelPool()
{
    for (const auto& [start, chunk] : m_chunks) {
        POOL_UNPOISON(reinterpret_cast<void*>(start), chunk.size);
        munmap(reinterpret_cast<void*>(start), chunk.size);
    }
}

size_t PixelPool::ChunkCount() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_chunks.size();
}

void PixelPool::AddSpan(uintptr_t start, size_t size)
{
    m_freeByStart.emplace(start, size);
    m_freeBySize.emplace(size, start);
}

void PixelPool::RemoveSpan(uintptr_t start, size_t size)
{
    m_freeByStart.erase(start);
    m_freeBySize.erase({ size, start });
}

std::map<uintptr_t, PixelPool::Chunk>::iterator PixelPool::ChunkOf(uintptr_t address)
{
    auto chunk = m_chunks.upper_bound(address);
    if (chunk == m_chunks.begin())
        return m_chunks.end();
    --chunk;
    return address < chunk->first + chunk->second.size ? chunk : m_chunks.end();
}

void PixelPool::UnmapChunk(std::map<uintptr_t, Chunk>::iterator chunk)
{
    // An empty chunk is one free span.
    RemoveSpan(chunk->first, chunk->second.size);
    // The sanitizer's marks outlive the mapping: whatever is mapped here next starts clean.
    POOL_UNPOISON(reinterpret_cast<void*>(chunk->first), chunk->second.size);
    munmap(reinterpret_cast<void*>(chunk->first), chunk->second.size);
    m_chunks.erase(chunk);
}

void* PixelPool::Allocate(size_t bytes) noexcept
{
    const size_t size = WholePages(bytes == 0 ? 1 : bytes);
    std::lock_guard<std::mutex> lock(m_lock);
    // The smallest span that fits, the lowest of equal ones: keeps the large spans whole.
    auto fit = m_freeBySize.lower_bound({ size, 0 });
    if (fit == m_freeBySize.end()) {
        const size_t chunkSize = std::max(m_chunkBytes, (size + kHugePage - 1) & ~(kHugePage - 1));
        void* mapped = MapHugeAligned(chunkSize);
        if (!mapped)
            return nullptr;
        const uintptr_t start = reinterpret_cast<uintptr_t>(mapped);
        m_chunks.emplace(start, Chunk { chunkSize, 0 });
        POOL_POISON(mapped, chunkSize);
        AddSpan(start, chunkSize);
        fit = m_freeBySize.lower_bound({ size, 0 });
    }
    const auto [spanSize, start] = *fit;
    RemoveSpan(start, spanSize);
    if (spanSize > size)
        AddSpan(start + size, spanSize - size);
    auto chunk = ChunkOf(start);
    if (chunk->first == m_spare)
        m_spare = 0;
    chunk->second.used += size;
    void* block = reinterpret_cast<void*>(start);
    POOL_UNPOISON(block, size);
    return block;
}

void PixelPool::Free(void* block, size_t bytes) noexcept
{
    if (!block)
        return;
    const size_t size = WholePages(bytes == 0 ? 1 : bytes);
    uintptr_t start = reinterpret_cast<uintptr_t>(block);
    std::lock_guard<std::mutex> lock(m_lock);
    auto chunk = ChunkOf(start);
    if (chunk == m_chunks.end())
        return;
    POOL_POISON(block, size);
    chunk->second.used -= size;
    const uintptr_t chunkStart = chunk->first, chunkEnd = chunk->first + chunk->second.size;
    size_t merged = size;
    // Join the free neighbours, within this chunk only: another chunk may be mapped right
    // behind it.
    if (start + size < chunkEnd) {
        auto next = m_freeByStart.find(start + size);
        if (next != m_freeByStart.end()) {
            merged += next->second;
            RemoveSpan(next->first, next->second);
        }
    }
    if (start > chunkStart) {
        auto previous = m_freeByStart.lower_bound(start);
        if (previous != m_freeByStart.begin()) {
            --previous;
            if (previous->first >= chunkStart && previous->first + previous->second == start) {
                start = previous->first;
                merged += previous->second;
                RemoveSpan(previous->first, previous->second);
            }
        }
    }
    AddSpan(start, merged);
    if (chunk->second.used != 0) {
        // A large hole in a chunk that some block keeps: its whole huge pages go back to the
        // system, so a folder's thumbnails do not stay resident after the list lets them go.
        // Small holes stay: they are refilled at once while a list loads.
        const uintptr_t from = (start + kHugePage - 1) & ~uintptr_t(kHugePage - 1);
        const uintptr_t to = (start + merged) & ~uintptr_t(kHugePage - 1);
        if (to > from && to - from >= kReleaseBytes)
            madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
        return;
    }
    // Keep one empty chunk for the next blocks, so that a list that empties and fills again
    // does not map and fault its memory anew each time.
    if (m_spare != 0 && m_spare != chunkStart) {
        auto spare = m_chunks.find(m_spare);
        if (spare != m_chunks.end())
            UnmapChunk(spare);
    }
    m_spare = chunkStart;
}

PixelBlockCache::~PixelBlockCache()
{
    for (int i = 0; i < m_count; ++i)
        m_pool.Free(m_kept[i].block, m_kept[i].size);
}

void* PixelBlockCache::Allocate(size_t bytes) noexcept
{
    const size_t size = WholePages(bytes == 0 ? 1 : bytes);
    // The newest first: its pages are the likeliest to be in the processor's caches.
    for (int i = m_count - 1; i >= 0; --i) {
        if (m_kept[i].size != size)
            continue;
        void* block = m_kept[i].block;
        std::copy(m_kept + i + 1, m_kept + m_count, m_kept + i);
        --m_count;
        m_keptBytes -= size;
        POOL_UNPOISON(block, size);
        return block;
    }
    return m_pool.Allocate(size);
}

void PixelBlockCache::Free(void* block, size_t bytes) noexcept
{
    if (!block)
        return;
    const size_t size = WholePages(bytes == 0 ? 1 : bytes);
    if (size > kMostBlockBytes) {
        m_pool.Free(block, size);
        return;
    }
    while (m_count > 0 && (m_count == kMostBlocks || m_keptBytes + size > kMostBytes)) {
        m_pool.Free(m_kept[0].block, m_kept[0].size);
        m_keptBytes -= m_kept[0].size;
        std::copy(m_kept + 1, m_kept + m_count, m_kept);
        --m_count;
    }
    POOL_POISON(block, size);
    m_kept[m_count++] = { block, size };
    m_keptBytes += size;
}

} // namespace win32
