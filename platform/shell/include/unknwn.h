#pragma once

// The COM basics the shell namespace hands out: IUnknown, interface ids and the task
// allocator. Objects are reference counted; the last Release deletes them.

#include "wintypes.h"

#define IsEqualIID(a, b) ((a) == (b))

class IUnknown {
public:
    virtual HRESULT QueryInterface(REFIID iid, void** object) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    virtual ~IUnknown() = default;
};

inline constexpr IID IID_IUnknown { 0x00000000, 0x0000, 0x0000, { 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46 } };

// Memory the shell hands to callers (item id lists, display-name texts).
LPVOID CoTaskMemAlloc(SIZE_T size);
LPVOID CoTaskMemRealloc(LPVOID block, SIZE_T size);
void CoTaskMemFree(LPVOID block);

// Nothing to set up on Linux; kept so callers pair them as they do on Windows.
HRESULT CoInitialize(LPVOID reserved);
void CoUninitialize();
