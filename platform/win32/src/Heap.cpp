/*
 * Implements the Win32 heap calls over malloc, with a record of the blocks each heap has handed
 * out. A heap handle is the address of its Heap, but it is looked up in a registry before it is
 * dereferenced, so an unknown value fails with ERROR_INVALID_HANDLE. The registry lock covers only
 * the set of heaps, while each heap's own mutex guards its blocks and running total. A block
 * pointer is likewise accepted only if its heap has it on record.
 */
#include "winmem.h"

#include <cstdlib>
#include <malloc.h>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

// A heap is a set of malloc() blocks with their requested sizes, so HeapSize answers what
// was asked for and HeapDestroy can release whatever the owner left behind.

namespace {

struct Heap {
    std::mutex mutex;
    std::unordered_map<void*, size_t> blocks;
    size_t maximum { 0 }; // 0: grows as needed
    // Sum of the sizes in blocks, so each change to the map must be matched here or the limit
    // check drifts.
    size_t total { 0 };
    bool processHeap { false };
};

class HeapRegistry {
public:
    static HeapRegistry& instance()
    {
        static HeapRegistry* registry = new HeapRegistry; // lives to the end of the process
        return *registry;
    }

    Heap* processHeap() { return m_processHeap; }

    // Compares the address only; the handle isn't dereferenced, so any value may be passed.
    Heap* find(HANDLE handle)
    {
        std::lock_guard lock(m_mutex);
        auto* heap = static_cast<Heap*>(handle);
        return m_heaps.count(heap) ? heap : nullptr;
    }

    Heap* add()
    {
        auto* heap = new Heap;
        std::lock_guard lock(m_mutex);
        m_heaps.insert(heap);
        return heap;
    }

    bool remove(Heap* heap)
    {
        std::lock_guard lock(m_mutex);
        return m_heaps.erase(heap) != 0;
    }

private:
    HeapRegistry()
    {
        m_processHeap = new Heap;
        m_processHeap->processHeap = true;
        m_heaps.insert(m_processHeap);
    }

    std::mutex m_mutex;
    std::unordered_set<Heap*> m_heaps;
    Heap* m_processHeap;
};

Heap* FindHeap(HANDLE handle)
{
    Heap* heap = HeapRegistry::instance().find(handle);
    if (!heap)
        SetLastError(ERROR_INVALID_HANDLE);
    return heap;
}

// Tests the limit as if oldSize had already been given back. With a maximum of 100 and a total of
// 90, growing a block from 30 to 40 gives 90 - 30 + 40 = 100 and still fits.
bool Fits(const Heap& heap, size_t oldSize, size_t newSize)
{
    return heap.maximum == 0 || heap.total - oldSize + newSize <= heap.maximum;
}

} // namespace

HANDLE HeapCreate(DWORD, SIZE_T, SIZE_T maximumSize)
{
    Heap* heap = HeapRegistry::instance().add();
    // The options and the initial size are ignored; a maximum of 0 leaves the heap without a
    // limit.
    heap->maximum = maximumSize;
    return heap;
}

BOOL HeapDestroy(HANDLE handle)
{
    Heap* heap = FindHeap(handle);
    if (!heap)
        return FALSE;
    // The process heap is shared by the whole program and has to outlast every user.
    if (heap->processHeap)
        return win32::FailWith(ERROR_INVALID_PARAMETER);
    // Leaves the registry before its memory goes, so later lookups of this handle fail.
    if (!HeapRegistry::instance().remove(heap))
        return win32::FailWith(ERROR_INVALID_HANDLE);
    for (auto& [block, size] : heap->blocks)
        std::free(block);
    delete heap;
    return TRUE;
}

HANDLE GetProcessHeap()
{
    return HeapRegistry::instance().processHeap();
}

LPVOID HeapAlloc(HANDLE handle, DWORD flags, SIZE_T bytes)
{
    Heap* heap = FindHeap(handle);
    if (!heap)
        return nullptr;
    std::lock_guard lock(heap->mutex);
    if (!Fits(*heap, 0, bytes)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // malloc(0) may return null, which would look like a failure. One real byte is taken, while
    // the recorded size stays 0 and HeapSize reports that.
    const size_t real = bytes ? bytes : 1;
    void* block = (flags & HEAP_ZERO_MEMORY) ? std::calloc(1, real) : std::malloc(real);
    if (!block) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    heap->blocks[block] = bytes;
    heap->total += bytes;
    return block;
}

LPVOID HeapReAlloc(HANDLE handle, DWORD flags, LPVOID mem, SIZE_T bytes)
{
    Heap* heap = FindHeap(handle);
    if (!heap)
        return nullptr;
    std::lock_guard lock(heap->mutex);
    auto it = heap->blocks.find(mem);
    if (it == heap->blocks.end()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const size_t oldSize = it->second;
    if (!Fits(*heap, oldSize, bytes)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    void* result = mem;
    // Shrinking, or growing into slack malloc already gave, keeps the address. A new size of 0
    // also stays here and never reaches realloc, which might free the block.
    if (bytes > malloc_usable_size(mem)) {
        if (flags & HEAP_REALLOC_IN_PLACE_ONLY) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        // When realloc fails the old block is still valid, and its record hasn't been touched yet.
        result = std::realloc(mem, bytes);
        if (!result) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
    }
    // Only the added part is cleared: going from 10 to 16 bytes zeroes bytes 10 to 15.
    if ((flags & HEAP_ZERO_MEMORY) && bytes > oldSize)
        std::memset(static_cast<char*>(result) + oldSize, 0, bytes - oldSize);
    // A moved block needs a new key, since the map is indexed by address.
    if (result != mem) {
        heap->blocks.erase(it);
        heap->blocks[result] = bytes;
    } else {
        it->second = bytes;
    }
    heap->total = heap->total - oldSize + bytes;
    return result;
}

BOOL HeapFree(HANDLE handle, DWORD, LPVOID mem)
{
    Heap* heap = FindHeap(handle);
    if (!heap)
        return FALSE;
    if (!mem)
        return TRUE;
    std::lock_guard lock(heap->mutex);
    auto it = heap->blocks.find(mem);
    // A block freed twice is no longer on record and stops here, before free() sees it.
    if (it == heap->blocks.end())
        return win32::FailWith(ERROR_INVALID_PARAMETER);
    heap->total -= it->second;
    heap->blocks.erase(it);
    std::free(mem);
    return TRUE;
}

SIZE_T HeapSize(HANDLE handle, DWORD, LPCVOID mem)
{
    // 0 is a valid size, so failure needs a value of its own.
    constexpr SIZE_T kFailed = static_cast<SIZE_T>(-1);
    Heap* heap = FindHeap(handle);
    if (!heap)
        return kFailed;
    std::lock_guard lock(heap->mutex);
    auto it = heap->blocks.find(const_cast<void*>(mem));
    if (it == heap->blocks.end()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return kFailed;
    }
    return it->second;
}

BOOL HeapValidate(HANDLE handle, DWORD, LPCVOID mem)
{
    Heap* heap = FindHeap(handle);
    if (!heap)
        return FALSE;
    if (!mem)
        return TRUE;
    std::lock_guard lock(heap->mutex);
    return heap->blocks.count(const_cast<void*>(mem)) ? TRUE : FALSE;
}
