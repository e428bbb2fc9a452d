/*
 * Serves task memory from the C heap, both through plain functions and through one shared
 * allocator object that forwards to them. A block obtained by either route can therefore be
 * resized or freed by the other.
 */
#include "shlobj.h"

#include <atomic>
#include <cstdlib>

LPVOID CoTaskMemAlloc(SIZE_T size)
{
    // A zero-byte request takes one byte, so a null result means failure and not an empty block.
    return std::malloc(size ? size : 1);
}

LPVOID CoTaskMemRealloc(LPVOID block, SIZE_T size)
{
    // Passing zero to realloc may free the block; one byte keeps the result a live block.
    return std::realloc(block, size ? size : 1);
}

void CoTaskMemFree(LPVOID block)
{
    std::free(block);
}

HRESULT CoInitialize(LPVOID)
{
    return S_OK;
}

void CoUninitialize()
{
}

namespace {

// The task allocator: one process-wide object that lives until exit.
class TaskAllocator final : public IMalloc {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IMalloc) {
            *object = this;
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    LPVOID Alloc(SIZE_T size) override { return CoTaskMemAlloc(size); }
    LPVOID Realloc(LPVOID block, SIZE_T size) override { return CoTaskMemRealloc(block, size); }
    void Free(LPVOID block) override { CoTaskMemFree(block); }
};

} // namespace

HRESULT SHGetMalloc(IMalloc** allocator)
{
    // Never destroyed: objects destroyed at exit still give their item lists back to it.
    static TaskAllocator* const instance = new TaskAllocator;
    if (!allocator)
        return E_INVALIDARG;
    *allocator = instance;
    return S_OK;
}
