#include "winmem.h"

#include <algorithm>
#include <cstdlib>
#include <malloc.h>
#include <mutex>
#include <sys/mman.h>
#include <unordered_map>

// Global and local memory are one allocator, as on Windows.
//
// Fixed blocks are malloc() pointers with their requested size recorded, because callers
// (clipboard data, streams over memory) rely on GlobalSize giving the size they asked for,
// not the allocator's rounded size. Moveable blocks live behind handle values of our own.

namespace {

constexpr UINT kMaxLocks = 0xFF;
constexpr UINT kDiscardableBits = 0x0F00;

struct MoveableBlock {
    void* data { nullptr };
    size_t size { 0 };
    UINT locks { 0 };
    UINT flags { 0 };
};

class MemoryTable {
public:
    static MemoryTable& instance()
    {
        static MemoryTable* table = new MemoryTable; // lives to the end of the process
        return *table;
    }

    std::mutex mutex;
    std::unordered_map<uintptr_t, MoveableBlock> moveable;
    std::unordered_map<const void*, uintptr_t> handleOfData;
    std::unordered_map<const void*, size_t> fixedSize;

    // Handle values lie in an address range we reserve and never map, so no malloc()
    // pointer can ever equal one, whatever its alignment. They are not reused within a run.
    uintptr_t newHandleValue()
    {
        // After 134 million handles the values come round again, skipping live ones.
        uintptr_t value;
        do {
            if (++m_count >= kHandleSpace / kHandleStride)
                m_count = 1;
            value = m_base + kHandleStride * m_count;
        } while (moveable.count(value));
        return value;
    }

    bool isHandleValue(const void* p) const
    {
        const auto v = reinterpret_cast<uintptr_t>(p);
        return v >= m_base && v < m_base + kHandleSpace && (v - m_base) % kHandleStride == 0;
    }

    MoveableBlock* findMoveable(HGLOBAL mem)
    {
        auto it = moveable.find(reinterpret_cast<uintptr_t>(mem));
        return it == moveable.end() ? nullptr : &it->second;
    }

    size_t* findFixed(HGLOBAL mem)
    {
        auto it = fixedSize.find(mem);
        return it == fixedSize.end() ? nullptr : &it->second;
    }

private:
    static constexpr size_t kHandleSpace = size_t(1) << 30;
    static constexpr uintptr_t kHandleStride = 8;
    // Above the 47-bit user address space: never handed out by malloc() either.
    static constexpr uintptr_t kFallbackBase = uintptr_t(1) << 48;

    MemoryTable()
    {
        void* base = mmap(nullptr, kHandleSpace, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        m_base = base == MAP_FAILED ? kFallbackBase : reinterpret_cast<uintptr_t>(base);
    }

    uintptr_t m_base { 0 };
    uintptr_t m_count { 0 };
};

void* AllocateBytes(size_t bytes, bool zero)
{
    // A zero-byte block is still a distinct, freeable pointer.
    size_t real = std::max<size_t>(bytes, 1);
    return zero ? std::calloc(1, real) : std::malloc(real);
}

// Grows or shrinks a malloc() block; new bytes are zeroed when asked. With moveAllowed false
// the block must stay where it is, which only works while it fits the allocation it has.
void* ResizeBytes(void* data, size_t oldSize, size_t newSize, bool zero, bool moveAllowed)
{
    void* result = data;
    if (newSize > malloc_usable_size(data)) {
        if (!moveAllowed)
            return nullptr;
        result = std::realloc(data, newSize);
        if (!result)
            return nullptr;
    }
    if (zero && newSize > oldSize)
        std::memset(static_cast<char*>(result) + oldSize, 0, newSize - oldSize);
    return result;
}

HGLOBAL AllocBlock(UINT flags, SIZE_T bytes)
{
    const bool zero = flags & GMEM_ZEROINIT;
    auto& table = MemoryTable::instance();
    if (!(flags & GMEM_MOVEABLE)) {
        void* p = AllocateBytes(bytes, zero);
        if (!p) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        std::lock_guard lock(table.mutex);
        table.fixedSize[p] = bytes;
        return p;
    }

    MoveableBlock block;
    block.flags = flags;
    block.size = bytes;
    if (bytes) {
        block.data = AllocateBytes(bytes, zero);
        if (!block.data) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
    }
    std::lock_guard lock(table.mutex);
    uintptr_t handle = table.newHandleValue();
    if (block.data)
        table.handleOfData[block.data] = handle;
    table.moveable[handle] = block;
    return reinterpret_cast<HGLOBAL>(handle);
}

HGLOBAL ReAllocMoveable(MemoryTable& table, HGLOBAL mem, MoveableBlock& block, SIZE_T bytes, UINT flags)
{
    const bool zero = flags & GMEM_ZEROINIT;
    if (bytes == 0) {
        // Discarding: the handle stays valid, the memory goes.
        if (block.locks) {
            SetLastError(ERROR_INVALID_HANDLE);
            return nullptr;
        }
        if (block.data) {
            table.handleOfData.erase(block.data);
            std::free(block.data);
        }
        block.data = nullptr;
        block.size = 0;
        return mem;
    }
    if (!block.data) {
        block.data = AllocateBytes(bytes, zero);
        if (!block.data) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        block.size = bytes;
        table.handleOfData[block.data] = reinterpret_cast<uintptr_t>(mem);
        return mem;
    }
    // A locked block keeps its address unless the caller allows it to move.
    const bool moveAllowed = block.locks == 0 || (flags & GMEM_MOVEABLE);
    void* old = block.data;
    void* result = ResizeBytes(old, block.size, bytes, zero, moveAllowed);
    if (!result) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (result != old) {
        table.handleOfData.erase(old);
        table.handleOfData[result] = reinterpret_cast<uintptr_t>(mem);
    }
    block.data = result;
    block.size = bytes;
    return mem;
}

HGLOBAL ReAllocBlock(HGLOBAL mem, SIZE_T bytes, UINT flags)
{
    auto& table = MemoryTable::instance();
    std::lock_guard lock(table.mutex);
    if (MoveableBlock* block = table.findMoveable(mem)) {
        if (flags & GMEM_MODIFY) {
            block->flags = (block->flags & ~kDiscardableBits) | (flags & kDiscardableBits);
            return mem;
        }
        return ReAllocMoveable(table, mem, *block, bytes, flags);
    }
    size_t* size = table.findFixed(mem);
    if (!size) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (flags & GMEM_MODIFY) {
        if (!(flags & GMEM_MOVEABLE))
            return mem;
        // A fixed block turned moveable: same memory, now behind a handle.
        MoveableBlock block;
        block.data = mem;
        block.size = *size;
        block.flags = flags & ~GMEM_MODIFY;
        table.fixedSize.erase(mem);
        uintptr_t handle = table.newHandleValue();
        table.handleOfData[mem] = handle;
        table.moveable[handle] = block;
        return reinterpret_cast<HGLOBAL>(handle);
    }
    // A fixed block only moves when the caller says it may.
    void* result = ResizeBytes(mem, *size, bytes, flags & GMEM_ZEROINIT, flags & GMEM_MOVEABLE);
    if (!result) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (result != mem) {
        table.fixedSize.erase(mem);
        table.fixedSize[result] = bytes;
    } else {
        *size = bytes;
    }
    return result;
}

LPVOID LockBlock(HGLOBAL mem)
{
    auto& table = MemoryTable::instance();
    std::lock_guard lock(table.mutex);
    if (MoveableBlock* block = table.findMoveable(mem)) {
        if (!block->data) {
            SetLastError(ERROR_DISCARDED);
            return nullptr;
        }
        if (block->locks < kMaxLocks)
            ++block->locks;
        return block->data;
    }
    if (table.findFixed(mem))
        return mem;
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
}

BOOL UnlockBlock(HGLOBAL mem)
{
    auto& table = MemoryTable::instance();
    std::lock_guard lock(table.mutex);
    if (MoveableBlock* block = table.findMoveable(mem)) {
        if (block->locks == 0) {
            SetLastError(ERROR_NOT_LOCKED);
            return FALSE;
        }
        if (block->locks < kMaxLocks)
            --block->locks;
        if (block->locks)
            return TRUE;
        SetLastError(NO_ERROR);
        return FALSE;
    }
    if (table.findFixed(mem)) {
        SetLastError(NO_ERROR);
        return FALSE;
    }
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
}

SIZE_T SizeOfBlock(HGLOBAL mem)
{
    auto& table = MemoryTable::instance();
    std::lock_guard lock(table.mutex);
    if (MoveableBlock* block = table.findMoveable(mem))
        return block->size;
    if (size_t* size = table.findFixed(mem))
        return *size;
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
}

UINT FlagsOfBlock(HGLOBAL mem)
{
    auto& table = MemoryTable::instance();
    std::lock_guard lock(table.mutex);
    if (MoveableBlock* block = table.findMoveable(mem))
        return block->locks | (block->data ? 0 : GMEM_DISCARDED) | (block->flags & kDiscardableBits);
    if (table.findFixed(mem))
        return 0;
    SetLastError(ERROR_INVALID_HANDLE);
    return GMEM_INVALID_HANDLE;
}

HGLOBAL FreeBlock(HGLOBAL mem)
{
    if (!mem)
        return nullptr;
    auto& table = MemoryTable::instance();
    std::unique_lock lock(table.mutex);
    auto it = table.moveable.find(reinterpret_cast<uintptr_t>(mem));
    if (it != table.moveable.end()) {
        void* data = it->second.data;
        if (data)
            table.handleOfData.erase(data);
        table.moveable.erase(it);
        lock.unlock();
        std::free(data);
        return nullptr;
    }
    if (table.isHandleValue(mem)) {
        // One of our handles, no longer live: a double free.
        SetLastError(ERROR_INVALID_HANDLE);
        return mem;
    }
    // Fixed blocks, ours or malloc()'d elsewhere in the layer, go back to the C heap.
    table.fixedSize.erase(mem);
    lock.unlock();
    std::free(mem);
    return nullptr;
}

HGLOBAL HandleOfPointer(LPCVOID pointer)
{
    auto& table = MemoryTable::instance();
    std::lock_guard lock(table.mutex);
    auto it = table.handleOfData.find(pointer);
    if (it != table.handleOfData.end())
        return reinterpret_cast<HGLOBAL>(it->second);
    if (table.fixedSize.count(pointer))
        return const_cast<void*>(pointer);
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
}

bool IsBadRange(const void* pointer, UINT_PTR bytes)
{
    if (bytes == 0)
        return false;
    const uintptr_t start = reinterpret_cast<uintptr_t>(pointer);
    constexpr uintptr_t kNoAccessBelow = 0x10000;
    return start < kNoAccessBelow || start + (bytes - 1) < start;
}

} // namespace

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes)
{
    return AllocBlock(flags, bytes);
}

HGLOBAL GlobalReAlloc(HGLOBAL mem, SIZE_T bytes, UINT flags)
{
    return ReAllocBlock(mem, bytes, flags);
}

LPVOID GlobalLock(HGLOBAL mem)
{
    return LockBlock(mem);
}

BOOL GlobalUnlock(HGLOBAL mem)
{
    return UnlockBlock(mem);
}

SIZE_T GlobalSize(HGLOBAL mem)
{
    return SizeOfBlock(mem);
}

UINT GlobalFlags(HGLOBAL mem)
{
    return FlagsOfBlock(mem);
}

HGLOBAL GlobalFree(HGLOBAL mem)
{
    return FreeBlock(mem);
}

HGLOBAL GlobalHandle(LPCVOID pointer)
{
    return HandleOfPointer(pointer);
}

HLOCAL LocalAlloc(UINT flags, SIZE_T bytes)
{
    return AllocBlock(flags, bytes);
}

HLOCAL LocalReAlloc(HLOCAL mem, SIZE_T bytes, UINT flags)
{
    return ReAllocBlock(mem, bytes, flags);
}

LPVOID LocalLock(HLOCAL mem)
{
    return LockBlock(mem);
}

BOOL LocalUnlock(HLOCAL mem)
{
    return UnlockBlock(mem);
}

SIZE_T LocalSize(HLOCAL mem)
{
    return SizeOfBlock(mem);
}

UINT LocalFlags(HLOCAL mem)
{
    return FlagsOfBlock(mem);
}

HLOCAL LocalFree(HLOCAL mem)
{
    return FreeBlock(mem);
}

HLOCAL LocalHandle(LPCVOID pointer)
{
    return HandleOfPointer(pointer);
}

BOOL IsBadReadPtr(const void* pointer, UINT_PTR bytes)
{
    return IsBadRange(pointer, bytes) ? TRUE : FALSE;
}

BOOL IsBadWritePtr(LPVOID pointer, UINT_PTR bytes)
{
    return IsBadRange(pointer, bytes) ? TRUE : FALSE;
}

BOOL IsBadStringPtrW(LPCWSTR text, UINT_PTR maxChars)
{
    return maxChars && IsBadRange(text, 1) ? TRUE : FALSE;
}

BOOL IsBadStringPtrA(LPCSTR text, UINT_PTR maxChars)
{
    return maxChars && IsBadRange(text, 1) ? TRUE : FALSE;
}
