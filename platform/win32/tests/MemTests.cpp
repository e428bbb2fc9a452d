/*
 * Exercises the Win32 memory calls: Global and Local blocks, private and process heaps, the
 * bad-pointer probes and the memory macros. The block tests write a known pattern, resize, discard
 * or free the block, then read back its bytes, size, flags and last error. Handles and pointers
 * are kept apart: a moveable block has to be locked before its bytes can be reached, while a fixed
 * block's handle is its address. The last error belongs to the calling thread and any later call
 * may change it, so it is read straight after the call it judges.
 */
#include "winmem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// Compares as unsigned char, so a value above 0x7F is not upset by the sign of plain char. With n
// of 0 it returns true and never touches p.
bool AllBytesAre(const void* p, size_t n, unsigned char value)
{
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) {
        if (b[i] != value)
            return false;
    }
    return true;
}

TEST(GlobalMemory, AllocatesEveryKindWithItsRequestedSize)
{
    struct Case {
        UINT flags;
        bool moveable;
        bool zeroed;
    } cases[] = {
        { GMEM_FIXED, false, false },
        { GPTR, false, true },
        { GMEM_MOVEABLE, true, false },
        { GHND, true, true },
        { GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_DDESHARE, true, true },
    };
    for (const auto& c : cases) {
        constexpr SIZE_T kBytes = 13; // not a multiple of any allocator granule
        HGLOBAL h = GlobalAlloc(c.flags, kBytes);
        ASSERT_NE(h, nullptr) << c.flags;
        // The size must come back as the 13 bytes asked for, not rounded up to what the allocator
        // may have set aside.
        EXPECT_EQ(GlobalSize(h), kBytes) << c.flags;
        void* p = GlobalLock(h);
        ASSERT_NE(p, nullptr);
        // For a fixed block the lock hands back the handle itself, while a moveable block has a
        // handle that differs from its address. One comparison covers both.
        EXPECT_EQ(p == h, !c.moveable) << c.flags;
        if (c.zeroed) {
            EXPECT_TRUE(AllBytesAre(p, kBytes, 0)) << c.flags;
        }
        std::memset(p, 0xAB, kBytes);
        // Asked while the lock is held, because the address of a moveable block is only dependable
        // while it is locked.
        EXPECT_EQ(GlobalHandle(p), h);
        GlobalUnlock(h);
        // GlobalFree returns null on success and the handle itself on failure.
        EXPECT_EQ(GlobalFree(h), nullptr);
    }
}

TEST(GlobalMemory, MoveableBlocksCountLocks)
{
    HGLOBAL h = GlobalAlloc(GHND, 8);
    void* first = GlobalLock(h);
    void* second = GlobalLock(h);
    EXPECT_EQ(first, second);
    // GlobalFlags packs the lock count together with the flag bits, so it is masked out before
    // comparing.
    EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 2u);

    EXPECT_TRUE(GlobalUnlock(h)); // still locked once
    // Plants an unrelated error, so the NO_ERROR below can only have been written by GlobalUnlock.
    SetLastError(ERROR_ACCESS_DENIED);
    // FALSE has two meanings that only the last error separates. Going from one lock to none gives
    // FALSE with NO_ERROR; unlocking a block with no locks gives FALSE with ERROR_NOT_LOCKED, and
    // the count stays at 0 instead of wrapping.
    EXPECT_FALSE(GlobalUnlock(h));
    EXPECT_EQ(GetLastError(), NO_ERROR);
    EXPECT_FALSE(GlobalUnlock(h));
    EXPECT_EQ(GetLastError(), ERROR_NOT_LOCKED);
    EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 0u);
    GlobalFree(h);
}

TEST(GlobalMemory, ReAllocKeepsContentAndZeroesGrowth)
{
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 4);
    std::memcpy(GlobalLock(h), "abcd", 4);
    GlobalUnlock(h);

    HGLOBAL grown = GlobalReAlloc(h, 4096, GMEM_MOVEABLE | GMEM_ZEROINIT);
    ASSERT_EQ(grown, h); // a moveable block keeps its handle
    EXPECT_EQ(GlobalSize(h), 4096u);
    auto* p = static_cast<char*>(GlobalLock(h));
    EXPECT_EQ(std::memcmp(p, "abcd", 4), 0);
    // GMEM_ZEROINIT clears only the added part: growing from 4 to 4096 bytes leaves 4092 to be
    // zero, starting right after the old content.
    EXPECT_TRUE(AllBytesAre(p + 4, 4092, 0));
    GlobalUnlock(h);

    HGLOBAL shrunk = GlobalReAlloc(h, 2, 0);
    EXPECT_EQ(shrunk, h);
    EXPECT_EQ(GlobalSize(h), 2u);
    // The block is now exactly two bytes with no terminator, so it is compared by length and not
    // as a string.
    EXPECT_EQ(std::memcmp(GlobalLock(h), "ab", 2), 0);
    GlobalUnlock(h);
    GlobalFree(h);
}

TEST(GlobalMemory, LockedBlockMovesOnlyWhenAllowed)
{
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 16);
    void* p = GlobalLock(h);
    // Seven bytes are the six letters and the terminator that EXPECT_STREQ needs later.
    std::memcpy(p, "locked", 7);

    // Without GMEM_MOVEABLE a locked block has to stay where it is, since p is in use. Growth from
    // 16 bytes to 1 MB is therefore refused.
    EXPECT_EQ(GlobalReAlloc(h, 1 << 20, 0), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
    EXPECT_EQ(GlobalSize(h), 16u);
    EXPECT_STREQ(static_cast<char*>(p), "locked"); // the failed call left the block alone

    // GMEM_MOVEABLE permits the move despite the lock. The handle stays the same but p may now be
    // stale, so the address is fetched again with a new lock.
    ASSERT_EQ(GlobalReAlloc(h, 1 << 20, GMEM_MOVEABLE), h);
    EXPECT_STREQ(static_cast<char*>(GlobalLock(h)), "locked");
    // Two locks were taken, one before the move and one after it, so two unlocks balance them.
    GlobalUnlock(h);
    GlobalUnlock(h);
    GlobalFree(h);
}

TEST(GlobalMemory, FixedBlockGrowsInPlaceOrMovesWhenAllowed)
{
    void* p = GlobalAlloc(GMEM_FIXED, 16);
    std::memcpy(p, "fixed", 6);
    EXPECT_EQ(GlobalReAlloc(p, 1 << 20, 0), nullptr);
    EXPECT_EQ(GlobalSize(p), 16u);

    // For a fixed block the address is the handle, so a move yields a new handle. From here on
    // only moved may be used, and it is read directly without a lock.
    void* moved = GlobalReAlloc(p, 1 << 20, GMEM_MOVEABLE | GMEM_ZEROINIT);
    ASSERT_NE(moved, nullptr);
    EXPECT_STREQ(static_cast<char*>(moved), "fixed");
    // The check starts at the old size, 16, and not after the text: bytes 6 to 15 belonged to the
    // old block and were never given a value.
    EXPECT_TRUE(AllBytesAre(static_cast<char*>(moved) + 16, (1 << 20) - 16, 0));
    EXPECT_EQ(GlobalSize(moved), SIZE_T(1) << 20);
    GlobalFree(moved);
}

TEST(GlobalMemory, DiscardedBlockKeepsItsHandle)
{
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 32);
    // Discarding drops the memory but keeps the handle, which reports size 0 and cannot be locked
    // until a reallocation gives it memory again.
    EXPECT_EQ(GlobalDiscard(h), h);
    EXPECT_EQ(GlobalSize(h), 0u);
    EXPECT_TRUE(GlobalFlags(h) & GMEM_DISCARDED);
    EXPECT_EQ(GlobalLock(h), nullptr);

    // The old size is 0, so all 8 bytes count as growth and must be zero.
    EXPECT_EQ(GlobalReAlloc(h, 8, GMEM_MOVEABLE | GMEM_ZEROINIT), h);
    void* p = GlobalLock(h);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(AllBytesAre(p, 8, 0));
    GlobalUnlock(h);
    GlobalFree(h);

    // A moveable block of zero bytes still gets a valid handle that has to be freed, though there
    // is nothing to lock.
    HGLOBAL empty = GlobalAlloc(GMEM_MOVEABLE, 0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(GlobalLock(empty), nullptr);
    GlobalFree(empty);
}

TEST(GlobalMemory, ModifyTurnsFixedBlockMoveable)
{
    void* p = GlobalAlloc(GMEM_FIXED, 4);
    std::memcpy(p, "abc", 4);
    // GMEM_MODIFY changes only the attributes and ignores the size argument, so the 0 does not
    // shrink the block. The bytes stay at p while a separate handle now stands for them, and that
    // handle is the one to free.
    HGLOBAL h = GlobalReAlloc(p, 0, GMEM_MODIFY | GMEM_MOVEABLE);
    ASSERT_NE(h, nullptr);
    EXPECT_NE(h, p);
    EXPECT_EQ(GlobalLock(h), p);
    EXPECT_EQ(GlobalSize(h), 4u);
    GlobalUnlock(h);
    EXPECT_EQ(GlobalFree(h), nullptr);
}

TEST(GlobalMemory, StaleHandlesFail)
{
    HGLOBAL h = GlobalAlloc(GHND, 4);
    ASSERT_EQ(GlobalFree(h), nullptr);
    // The returned handle is the failure sign here; null would mean the block was freed.
    EXPECT_EQ(GlobalFree(h), h);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(GlobalLock(h), nullptr);
    EXPECT_EQ(GlobalSize(h), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(GlobalFlags(h), GMEM_INVALID_HANDLE);
    EXPECT_EQ(GlobalReAlloc(h, 8, GMEM_MOVEABLE), nullptr);
    EXPECT_EQ(GlobalFree(nullptr), nullptr);
}

TEST(LocalMemory, FreesMallocBlocksFromElsewhereInTheLayer)
{
    // Blocks such as CommandLineToArgvW's come from malloc and are released with LocalFree.
    void* fromMalloc = std::malloc(64);
    EXPECT_EQ(LocalFree(fromMalloc), nullptr); // LeakSanitizer checks that it was really freed

    HLOCAL fixed = LocalAlloc(LPTR, 10);
    EXPECT_EQ(LocalLock(fixed), fixed);
    EXPECT_EQ(LocalSize(fixed), 10u);
    EXPECT_EQ(LocalFree(fixed), nullptr);

    HLOCAL moveable = LocalAlloc(LHND, 10);
    void* p = LocalLock(moveable);
    EXPECT_NE(p, moveable);
    EXPECT_EQ(LocalHandle(p), moveable);
    // A single lock was taken, so this unlock reaches zero and returns FALSE although it
    // succeeded.
    EXPECT_FALSE(LocalUnlock(moveable));
    HLOCAL grown = LocalReAlloc(moveable, 20, LMEM_MOVEABLE);
    EXPECT_EQ(LocalSize(grown), 20u);
    EXPECT_EQ(LocalFree(grown), nullptr);
}

TEST(GlobalMemory, ConcurrentUseKeepsBlocksApart)
{
    std::vector<std::thread> threads;
    // Each thread writes only its own element and the main thread reads them after the joins, so
    // no lock is needed.
    std::vector<int> failures(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &failures] {
            for (int i = 0; i < 500; ++i) {
                HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 8);
                auto* p = static_cast<unsigned char*>(GlobalLock(h));
                // The fill value is the thread's number, so a block handed to two threads at once
                // would show the wrong bytes.
                std::memset(p, t, 8);
                GlobalUnlock(h);
                h = GlobalReAlloc(h, 64 + i, GMEM_MOVEABLE);
                p = static_cast<unsigned char*>(GlobalLock(h));
                // Only the first 8 bytes are compared, because the growth to between 64 and 563
                // bytes was not asked to be zeroed.
                if (!AllBytesAre(p, 8, static_cast<unsigned char>(t)) || GlobalSize(h) != SIZE_T(64 + i))
                    ++failures[t];
                GlobalUnlock(h);
                GlobalFree(h);
            }
        });
    }
    for (auto& th : threads)
        th.join();
    for (int f : failures)
        EXPECT_EQ(f, 0);
}

TEST(Heaps, AllocateResizeAndFree)
{
    // A maximum size of 0 makes a heap that can grow, unlike the limited heap in the next test.
    HANDLE heap = HeapCreate(0, 0, 0);
    ASSERT_NE(heap, nullptr);
    auto* p = static_cast<char*>(HeapAlloc(heap, HEAP_ZERO_MEMORY, 10));
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(AllBytesAre(p, 10, 0));
    EXPECT_EQ(HeapSize(heap, 0, p), 10u);
    std::memcpy(p, "heap", 5);

    auto* q = static_cast<char*>(HeapReAlloc(heap, HEAP_ZERO_MEMORY, p, 100000));
    ASSERT_NE(q, nullptr);
    EXPECT_STREQ(q, "heap");
    // Clearing starts at the old size of 10. Bytes 5 to 9 are zero too, but from the first
    // allocation.
    EXPECT_TRUE(AllBytesAre(q + 10, 100000 - 10, 0));
    EXPECT_EQ(HeapSize(heap, 0, q), 100000u);
    // Growing in place to 4 MB is refused, and the refusal must leave q valid with its old size.
    EXPECT_EQ(HeapReAlloc(heap, HEAP_REALLOC_IN_PLACE_ONLY, q, 1 << 22), nullptr);
    EXPECT_EQ(HeapSize(heap, 0, q), 100000u);

    EXPECT_TRUE(HeapFree(heap, 0, q));
    EXPECT_FALSE(HeapFree(heap, 0, q)); // not a block of this heap any more
    EXPECT_TRUE(HeapFree(heap, 0, nullptr));
    // HeapSize reports failure as the largest SIZE_T, since 0 could be a real size.
    EXPECT_EQ(HeapSize(heap, 0, q), static_cast<SIZE_T>(-1));

    // Whatever is left goes with the heap; LeakSanitizer would report it otherwise.
    HeapAlloc(heap, 0, 100);
    HeapAlloc(heap, 0, 200);
    EXPECT_TRUE(HeapDestroy(heap));
    EXPECT_EQ(HeapAlloc(heap, 0, 1), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(Heaps, FixedSizeHeapRefusesMoreThanItsMaximum)
{
    HANDLE heap = HeapCreate(0, 0, 1000);
    void* a = HeapAlloc(heap, 0, 600);
    ASSERT_NE(a, nullptr);
    // 600 + 600 exceeds the limit of 1000, so the second request fails. Freeing the first gives
    // its share back and the same request then fits.
    EXPECT_EQ(HeapAlloc(heap, 0, 600), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
    EXPECT_TRUE(HeapFree(heap, 0, a));
    void* b = HeapAlloc(heap, 0, 600);
    EXPECT_NE(b, nullptr);
    HeapDestroy(heap);
}

TEST(Heaps, ProcessHeapStaysAlive)
{
    HANDLE heap = GetProcessHeap();
    ASSERT_EQ(heap, GetProcessHeap());
    void* p = HeapAlloc(heap, 0, 32);
    ASSERT_NE(p, nullptr);
    // The process heap cannot be destroyed, and the attempt must leave p valid so that it can
    // still be freed.
    EXPECT_FALSE(HeapDestroy(heap));
    EXPECT_TRUE(HeapFree(heap, 0, p));
    EXPECT_FALSE(HeapFree(reinterpret_cast<HANDLE>(0x1234), 0, p));
}

TEST(BadPointers, OnlyObviouslyInvalidRangesAreBad)
{
    int local = 0;
    // A null pointer with a length of 0 is not bad, because no byte would be touched. The last
    // case starts 3 bytes below the top of the address space, so adding 16 overflows.
    struct Case {
        const void* pointer;
        UINT_PTR bytes;
        BOOL bad;
    } cases[] = {
        { nullptr, 0, FALSE }, { nullptr, 1, TRUE }, { reinterpret_cast<const void*>(0x100), 4, TRUE },
        { &local, sizeof(local), FALSE },
        { reinterpret_cast<const void*>(~uintptr_t(0) - 3), 16, TRUE }, // wraps around
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsBadReadPtr(c.pointer, c.bytes), c.bad) << c.pointer;
        EXPECT_EQ(IsBadWritePtr(const_cast<void*>(c.pointer), c.bytes), c.bad) << c.pointer;
    }
    EXPECT_TRUE(IsBadStringPtrW(nullptr, 10));
    // The 10 is an upper limit: the probe may stop at the terminator, so a shorter string is not
    // bad.
    EXPECT_FALSE(IsBadStringPtrW(u"x", 10));
}

TEST(MemoryMacros, BehaveLikeTheCLibrary)
{
    char buffer[8] = "abcdefg";
    // Source bytes 0 to 4 overlap target bytes 1 to 5. A plain forward copy would smear the first
    // letter, while a correct move gives "a", "abcde" and the untouched "g".
    MoveMemory(buffer + 1, buffer, 5);
    EXPECT_STREQ(buffer, "aabcdeg");
    // The length comes before the value here, the reverse of memset.
    FillMemory(buffer, 3, 'x');
    EXPECT_STREQ(buffer, "xxxcdeg");
    CopyMemory(buffer, "12", 2);
    EXPECT_STREQ(buffer, "12xcdeg");
    ZeroMemory(buffer, sizeof(buffer));
    EXPECT_TRUE(AllBytesAre(buffer, sizeof(buffer), 0));
}

} // namespace
