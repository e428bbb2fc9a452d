// Pixel memory: the shared chunks of mid-size blocks, and which way each size goes.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include <sys/mman.h>

#include "../src/PixelPool.h"
#include "win32/PixelMemory.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace {

constexpr size_t kMB = size_t(1) << 20;
constexpr size_t kPage = 4096;

struct Block {
    uint8_t* data;
    size_t size;
    uint8_t tag;
};

bool Holds(const Block& block)
{
    return std::all_of(block.data, block.data + block.size, [&](uint8_t b) { return b == block.tag; });
}

Block Take(win32::PixelPool& pool, size_t size, uint8_t tag)
{
    auto* data = static_cast<uint8_t*>(pool.Allocate(size));
    EXPECT_NE(data, nullptr);
    if (data)
        std::memset(data, tag, size);
    return { data, size, tag };
}

TEST(PixelPoolTest, BlocksAreAlignedApartAndKeepTheirBytes)
{
    win32::PixelPool pool(4 * kMB);
    // Around a page, around the chunk, and larger than a chunk.
    const size_t sizes[] = { 1, kPage - 1, kPage, kPage + 1, 300 * 1024, 4 * kMB - kPage, 4 * kMB, 4 * kMB + 1, 5 * kMB,
        347 * 1024, 2 * kMB };
    std::vector<Block> blocks;
    uint8_t tag = 1;
    for (size_t size : sizes)
        blocks.push_back(Take(pool, size, tag++));
    for (const Block& block : blocks) {
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block.data) % kPage, 0u);
        EXPECT_TRUE(Holds(block)) << "block of " << block.size << " bytes was overwritten";
    }
    // Free every other one, fill the holes again, and nothing else moves.
    for (size_t i = 0; i < blocks.size(); i += 2)
        pool.Free(blocks[i].data, blocks[i].size);
    for (size_t i = 0; i < blocks.size(); i += 2)
        blocks[i] = Take(pool, blocks[i].size, static_cast<uint8_t>(100 + i));
    for (const Block& block : blocks)
        EXPECT_TRUE(Holds(block)) << "block of " << block.size << " bytes was overwritten";
    for (const Block& block : blocks)
        pool.Free(block.data, block.size);
}

TEST(PixelPoolTest, FreedNeighboursJoinIntoOneSpan)
{
    // Four 1 MB blocks fill one 4 MB chunk exactly. Whichever order the middle two are freed
    // in, together they must take a 2 MB block without a new chunk; all four, a 4 MB one.
    for (const bool leftFirst : { true, false }) {
        win32::PixelPool pool(4 * kMB);
        std::vector<Block> quarter;
        for (uint8_t i = 0; i < 4; ++i)
            quarter.push_back(Take(pool, kMB, i + 1));
        ASSERT_EQ(pool.ChunkCount(), 1u);
        pool.Free(quarter[leftFirst ? 1 : 2].data, kMB);
        pool.Free(quarter[leftFirst ? 2 : 1].data, kMB);
        Block middle = Take(pool, 2 * kMB, 9);
        EXPECT_EQ(middle.data, quarter[1].data);
        EXPECT_EQ(pool.ChunkCount(), 1u);
        EXPECT_TRUE(Holds(quarter[0]));
        EXPECT_TRUE(Holds(quarter[3]));
        pool.Free(middle.data, middle.size);
        pool.Free(quarter[0].data, kMB);
        pool.Free(quarter[3].data, kMB);
        Block whole = Take(pool, 4 * kMB, 7);
        EXPECT_EQ(whole.data, quarter[0].data);
        EXPECT_EQ(pool.ChunkCount(), 1u);
        pool.Free(whole.data, whole.size);
    }
}

TEST(PixelPoolTest, OnlyOneEmptyChunkStaysMapped)
{
    win32::PixelPool pool(2 * kMB);
    std::vector<Block> blocks;
    for (uint8_t i = 0; i < 3; ++i)
        blocks.push_back(Take(pool, 2 * kMB, i + 1));
    EXPECT_EQ(pool.ChunkCount(), 3u);
    for (const Block& block : blocks)
        pool.Free(block.data, block.size);
    EXPECT_EQ(pool.ChunkCount(), 1u);
    // The spare serves the next block; a block larger than a chunk gets one of its own size.
    Block again = Take(pool, kMB, 5);
    EXPECT_EQ(pool.ChunkCount(), 1u);
    Block large = Take(pool, 3 * kMB, 6);
    EXPECT_EQ(pool.ChunkCount(), 2u);
    // What the large block's chunk has left over serves a small one.
    Block rest = Take(pool, kMB, 8);
    EXPECT_EQ(pool.ChunkCount(), 2u);
    for (const Block& block : { again, large, rest }) {
        EXPECT_TRUE(Holds(block));
        pool.Free(block.data, block.size);
    }
    EXPECT_EQ(pool.ChunkCount(), 1u);
}

// Pages of [from, from + bytes) that are in memory.
size_t ResidentPages(const uint8_t* from, size_t bytes)
{
    std::vector<unsigned char> pages((bytes + kPage - 1) / kPage);
    if (mincore(const_cast<uint8_t*>(from), bytes, pages.data()) != 0)
        return SIZE_MAX;
    return static_cast<size_t>(std::count_if(pages.begin(), pages.end(), [](unsigned char p) { return p & 1; }));
}

TEST(PixelPoolTest, LargeHolesInAChunkInUseGoBackToTheSystem)
{
    // A chunk of 1 MB blocks, all written; the first stays in use and blocks 1 to n are freed,
    // leaving the stretch [1 MB, n + 1 MB), whose whole huge pages start at 2 MB. They go back
    // from 8 MB of them on.
    struct Case {
        int freed;
        bool released;
    };
    for (const Case c : { Case { 8, false }, Case { 9, true }, Case { 14, true } }) {
        SCOPED_TRACE(c.freed);
        win32::PixelPool pool(32 * kMB);
        std::vector<Block> blocks;
        for (uint8_t i = 0; i < 32; ++i)
            blocks.push_back(Take(pool, kMB, i + 1));
        ASSERT_EQ(pool.ChunkCount(), 1u);
        for (int i = 1; i <= c.freed; ++i)
            pool.Free(blocks[size_t(i)].data, kMB);
        // The whole huge pages of the stretch: from 2 MB to its end rounded down to 2 MB.
        const uint8_t* hugePages = blocks[2].data;
        const size_t bytes = (size_t(c.freed + 1) / 2 * 2 - 2) * kMB;
        EXPECT_EQ(ResidentPages(hugePages, bytes), c.released ? 0 : bytes / kPage);
        EXPECT_TRUE(Holds(blocks[0]));
        EXPECT_TRUE(Holds(blocks[size_t(c.freed) + 1]));
        // What went back serves new blocks as any free memory does.
        Block again = Take(pool, 4 * kMB, 77);
        EXPECT_TRUE(Holds(again));
        EXPECT_EQ(pool.ChunkCount(), 1u);
        pool.Free(again.data, again.size);
        for (size_t i = size_t(c.freed) + 1; i < blocks.size(); ++i)
            pool.Free(blocks[i].data, kMB);
        pool.Free(blocks[0].data, kMB);
    }
}

TEST(PixelPoolTest, ThreadsShareThePoolWithoutTouchingEachOthersBlocks)
{
    win32::PixelPool pool(8 * kMB);
    std::vector<std::thread> threads;
    std::vector<int> damaged(8, 0);
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            std::mt19937 random(t);
            std::vector<Block> held;
            for (int step = 0; step < 400; ++step) {
                if (held.size() < 6 && random() % 3 != 0) {
                    held.push_back(
                        Take(pool, 64 * 1024 + random() % (900 * 1024), static_cast<uint8_t>(t * 16 + step % 16)));
                } else if (!held.empty()) {
                    const size_t pick = random() % held.size();
                    if (!Holds(held[pick]))
                        ++damaged[t];
                    pool.Free(held[pick].data, held[pick].size);
                    held.erase(held.begin() + static_cast<std::ptrdiff_t>(pick));
                }
            }
            for (const Block& block : held) {
                if (!Holds(block))
                    ++damaged[t];
                pool.Free(block.data, block.size);
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(damaged, std::vector<int>(8, 0));
    EXPECT_EQ(pool.ChunkCount(), 1u);
}

TEST(PixelBlockCacheTest, KeepsSmallBlocksOfASizeAndGivesThemAllBackWhenItEnds)
{
    using Cache = win32::PixelBlockCache;
    win32::PixelPool pool(4 * kMB);
    {
        Cache cache(pool);
        void* block = cache.Allocate(100 * 1024);
        cache.Free(block, 100 * 1024);
        EXPECT_EQ(cache.KeptBytes(), 100 * 1024u);
        void* other = cache.Allocate(104 * 1024);
        EXPECT_NE(other, block) << "another size comes from the pool";
        cache.Free(other, 104 * 1024);
        EXPECT_EQ(cache.Allocate(100 * 1024 - 1), block) << "the same whole pages come back";
        EXPECT_EQ(cache.KeptBytes(), 104 * 1024u);
        // Blocks up to the largest kept one are kept; one page more goes back at once.
        void* largest = cache.Allocate(Cache::kMostBlockBytes);
        void* larger = cache.Allocate(Cache::kMostBlockBytes + 1);
        cache.Free(larger, Cache::kMostBlockBytes + 1);
        EXPECT_EQ(cache.KeptBytes(), 104 * 1024u);
        cache.Free(largest, Cache::kMostBlockBytes);
        EXPECT_EQ(cache.KeptBytes(), 104 * 1024 + Cache::kMostBlockBytes);
        cache.Free(block, 100 * 1024);
    }
    // Everything went back: the chunk is empty, so a block of the whole chunk fits in it.
    void* whole = pool.Allocate(4 * kMB);
    EXPECT_EQ(pool.ChunkCount(), 1u);
    pool.Free(whole, 4 * kMB);
}

TEST(PixelBlockCacheTest, TheOldestBlocksGoBackWhenItIsFull)
{
    using Cache = win32::PixelBlockCache;
    struct Case {
        size_t blockBytes;
        int freed;
        size_t kept; // bytes
        int firstKept; // index of the oldest block still kept
    };
    const Case cases[] = {
        { 24 * 1024, Cache::kMostBlocks, Cache::kMostBlocks * 24 * 1024u, 0 },
        { 24 * 1024, Cache::kMostBlocks + 1, Cache::kMostBlocks * 24 * 1024u, 1 },
        { Cache::kMostBlockBytes, int(Cache::kMostBytes / Cache::kMostBlockBytes), Cache::kMostBytes, 0 },
        { Cache::kMostBlockBytes, int(Cache::kMostBytes / Cache::kMostBlockBytes) + 1, Cache::kMostBytes, 1 },
    };
    for (const Case& c : cases) {
        win32::PixelPool pool(32 * kMB);
        Cache cache(pool);
        std::vector<void*> blocks;
        for (int i = 0; i < c.freed; ++i)
            blocks.push_back(cache.Allocate(c.blockBytes));
        for (void* block : blocks)
            cache.Free(block, c.blockBytes);
        EXPECT_EQ(cache.KeptBytes(), c.kept) << c.blockBytes << " x " << c.freed;
        // The newest comes back first; the ones that went back to the pool never do.
        std::vector<void*> again;
        for (size_t taken = 0; taken < c.kept; taken += c.blockBytes)
            again.push_back(cache.Allocate(c.blockBytes));
        ASSERT_EQ(again.size(), blocks.size() - size_t(c.firstKept));
        EXPECT_TRUE(std::equal(again.begin(), again.end(), blocks.rbegin())) << c.blockBytes << " x " << c.freed;
        for (void* block : again)
            cache.Free(block, c.blockBytes);
    }
}

TEST(PixelMemoryTest, ThreadsPassingBlocksAroundNeverShareOne)
{
    // Blocks are taken on one thread and freed on another, as a decoded thumbnail is: each
    // thread's kept blocks must still never be handed out twice.
    constexpr int kThreads = 8;
    std::vector<std::vector<Block>> handedOver(kThreads), next(kThreads);
    std::vector<int> damaged(kThreads, 0);
    for (int round = 0; round < 3; ++round) {
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                std::mt19937 random(t * 7 + round);
                // Free what the previous thread of the last round made.
                for (const Block& block : handedOver[size_t((t + 1) % kThreads)]) {
                    if (!Holds(block))
                        ++damaged[size_t(t)];
                    win32::FreePixels(block.data, block.size);
                }
                std::vector<Block> held;
                for (int step = 0; step < 300; ++step) {
                    if (held.size() < 10 && random() % 3 != 0) {
                        const size_t sizes[] = { 20 * 1024, 60 * 1024, 240 * 1024, 700 * 1024 };
                        const size_t size = sizes[random() % 4];
                        auto* data = static_cast<uint8_t*>(win32::AllocatePixels(size));
                        const auto tag = static_cast<uint8_t>(t * 16 + step % 16 + 1);
                        std::memset(data, tag, size);
                        held.push_back({ data, size, tag });
                    } else if (!held.empty()) {
                        const size_t pick = random() % held.size();
                        if (!Holds(held[pick]))
                            ++damaged[size_t(t)];
                        win32::FreePixels(held[pick].data, held[pick].size);
                        held.erase(held.begin() + static_cast<std::ptrdiff_t>(pick));
                    }
                }
                for (const Block& block : held)
                    if (!Holds(block))
                        ++damaged[size_t(t)];
                // Kept for the next round's neighbour to check and free.
                next[size_t(t)].swap(held);
            });
        for (std::thread& thread : threads)
            thread.join();
        handedOver.swap(next);
        for (std::vector<Block>& blocks : next)
            blocks.clear();
    }
    for (std::vector<Block>& blocks : handedOver)
        for (const Block& block : blocks) {
            EXPECT_TRUE(Holds(block));
            win32::FreePixels(block.data, block.size);
        }
    EXPECT_EQ(damaged, std::vector<int>(kThreads, 0));
}

TEST(PixelMemoryTest, EachSizeGoesItsWay)
{
    struct Case {
        size_t bytes;
        bool cleared;
    };
    // The heap below 16 KB, the shared chunks up to 4 MB, a mapping of its own from 4 MB on.
    const Case cases[] = { { 16 * 1024 - 1, false }, { 16 * 1024, false }, { 4 * kMB - 1, false }, { 4 * kMB, true } };
    for (const Case& c : cases) {
        EXPECT_EQ(win32::PixelsComeCleared(c.bytes), c.cleared) << c.bytes;
        auto* block = static_cast<uint8_t*>(win32::AllocatePixels(c.bytes));
        ASSERT_NE(block, nullptr);
        if (c.cleared) {
            EXPECT_TRUE(std::all_of(block, block + c.bytes, [](uint8_t b) { return b == 0; }));
        }
        block[0] = 1;
        block[c.bytes - 1] = 2;
        win32::FreePixels(block, c.bytes);
    }
}

#if defined(__SANITIZE_ADDRESS__)
TEST(PixelPoolTest, FreedBlocksAreOutOfBoundsForTheSanitizer)
{
    win32::PixelPool pool(4 * kMB);
    Block block = Take(pool, 300 * 1024, 3);
    EXPECT_FALSE(__asan_region_is_poisoned(block.data, block.size));
    pool.Free(block.data, block.size);
    EXPECT_TRUE(__asan_address_is_poisoned(block.data));
    EXPECT_TRUE(__asan_address_is_poisoned(block.data + block.size - 1));
}

TEST(PixelBlockCacheTest, KeptBlocksAreOutOfBoundsForTheSanitizer)
{
    win32::PixelPool pool(4 * kMB);
    win32::PixelBlockCache cache(pool);
    auto* block = static_cast<uint8_t*>(cache.Allocate(60 * 1024));
    cache.Free(block, 60 * 1024);
    EXPECT_TRUE(__asan_address_is_poisoned(block));
    EXPECT_TRUE(__asan_address_is_poisoned(block + 60 * 1024 - 1));
    EXPECT_EQ(cache.Allocate(60 * 1024), block);
    EXPECT_FALSE(__asan_region_is_poisoned(block, 60 * 1024));
    cache.Free(block, 60 * 1024);
}
#endif

} // namespace
