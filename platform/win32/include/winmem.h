#pragma once

// Global, local and heap memory.
//
// Fixed global/local blocks are plain malloc() pointers, so memory that other parts of the
// layer hand out with malloc() (CommandLineToArgvW, for one) may be released with LocalFree.
// Moveable blocks are handles into a table of our own; handle values come from an address
// range that is reserved and never mapped, so they can never be mistaken for a pointer.

#include "winerror.h"
#include "wintypes.h"

#include <cstring>

// GetLastError codes of this area that the base list lacks.

constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_NOCOMPACT = 0x0010;
constexpr UINT GMEM_NODISCARD = 0x0020;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GMEM_MODIFY = 0x0080;
constexpr UINT GMEM_DISCARDABLE = 0x0100;
constexpr UINT GMEM_NOT_BANKED = 0x1000;
constexpr UINT GMEM_SHARE = 0x2000;
constexpr UINT GMEM_DDESHARE = 0x2000;
constexpr UINT GMEM_NOTIFY = 0x4000;
constexpr UINT GMEM_LOWER = GMEM_NOT_BANKED;
constexpr UINT GMEM_VALID_FLAGS = 0x7F72;
constexpr UINT GMEM_INVALID_HANDLE = 0x8000;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
constexpr UINT GPTR = GMEM_FIXED | GMEM_ZEROINIT;
// Answers of GlobalFlags.
constexpr UINT GMEM_DISCARDED = 0x4000;
constexpr UINT GMEM_LOCKCOUNT = 0x00FF;

constexpr UINT LMEM_FIXED = 0x0000;
constexpr UINT LMEM_MOVEABLE = 0x0002;
constexpr UINT LMEM_NOCOMPACT = 0x0010;
constexpr UINT LMEM_NODISCARD = 0x0020;
constexpr UINT LMEM_ZEROINIT = 0x0040;
constexpr UINT LMEM_MODIFY = 0x0080;
constexpr UINT LMEM_DISCARDABLE = 0x0F00;
constexpr UINT LMEM_VALID_FLAGS = 0x0F72;
constexpr UINT LMEM_INVALID_HANDLE = 0x8000;
constexpr UINT LHND = LMEM_MOVEABLE | LMEM_ZEROINIT;
constexpr UINT LPTR = LMEM_FIXED | LMEM_ZEROINIT;
constexpr UINT NONZEROLHND = LMEM_MOVEABLE;
constexpr UINT NONZEROLPTR = LMEM_FIXED;
constexpr UINT LMEM_DISCARDED = 0x4000;
constexpr UINT LMEM_LOCKCOUNT = 0x00FF;

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
HGLOBAL GlobalReAlloc(HGLOBAL mem, SIZE_T bytes, UINT flags);
LPVOID GlobalLock(HGLOBAL mem);
BOOL GlobalUnlock(HGLOBAL mem);
SIZE_T GlobalSize(HGLOBAL mem);
UINT GlobalFlags(HGLOBAL mem);
HGLOBAL GlobalFree(HGLOBAL mem);
HGLOBAL GlobalHandle(LPCVOID pointer);
#define GlobalDiscard(h) GlobalReAlloc((h), 0, GMEM_MOVEABLE)

HLOCAL LocalAlloc(UINT flags, SIZE_T bytes);
HLOCAL LocalReAlloc(HLOCAL mem, SIZE_T bytes, UINT flags);
LPVOID LocalLock(HLOCAL mem);
BOOL LocalUnlock(HLOCAL mem);
SIZE_T LocalSize(HLOCAL mem);
UINT LocalFlags(HLOCAL mem);
HLOCAL LocalFree(HLOCAL mem);
HLOCAL LocalHandle(LPCVOID pointer);
#define LocalDiscard(h) LocalReAlloc((h), 0, LMEM_MOVEABLE)

// Heaps. Every block of a heap is tracked, so HeapDestroy releases what is left.
constexpr DWORD HEAP_NO_SERIALIZE = 0x00000001;
constexpr DWORD HEAP_GROWABLE = 0x00000002;
constexpr DWORD HEAP_GENERATE_EXCEPTIONS = 0x00000004;
constexpr DWORD HEAP_ZERO_MEMORY = 0x00000008;
constexpr DWORD HEAP_REALLOC_IN_PLACE_ONLY = 0x00000010;
constexpr DWORD HEAP_CREATE_ENABLE_EXECUTE = 0x00040000;

HANDLE HeapCreate(DWORD options, SIZE_T initialSize, SIZE_T maximumSize);
BOOL HeapDestroy(HANDLE heap);
HANDLE GetProcessHeap();
LPVOID HeapAlloc(HANDLE heap, DWORD flags, SIZE_T bytes);
LPVOID HeapReAlloc(HANDLE heap, DWORD flags, LPVOID mem, SIZE_T bytes);
BOOL HeapFree(HANDLE heap, DWORD flags, LPVOID mem);
SIZE_T HeapSize(HANDLE heap, DWORD flags, LPCVOID mem);
BOOL HeapValidate(HANDLE heap, DWORD flags, LPCVOID mem);

// These never probe memory: only a null pointer, a pointer into the first 64 KB (where
// Windows keeps nothing either) or a range that wraps around the address space is bad.
BOOL IsBadReadPtr(const void* pointer, UINT_PTR bytes);
BOOL IsBadWritePtr(LPVOID pointer, UINT_PTR bytes);
BOOL IsBadStringPtrW(LPCWSTR text, UINT_PTR maxChars);
BOOL IsBadStringPtrA(LPCSTR text, UINT_PTR maxChars);

inline void ZeroMemory(void* destination, SIZE_T length)
{
    if (length)
        std::memset(destination, 0, length);
}

inline void SecureZeroMemory(void* destination, SIZE_T length)
{
    volatile unsigned char* p = static_cast<volatile unsigned char*>(destination);
    while (length--)
        *p++ = 0;
}

inline void CopyMemory(void* destination, const void* source, SIZE_T length)
{
    if (length)
        std::memcpy(destination, source, length);
}

inline void MoveMemory(void* destination, const void* source, SIZE_T length)
{
    if (length)
        std::memmove(destination, source, length);
}

inline void FillMemory(void* destination, SIZE_T length, BYTE fill)
{
    if (length)
        std::memset(destination, fill, length);
}

#define RtlZeroMemory ZeroMemory
#define RtlCopyMemory CopyMemory
#define RtlMoveMemory MoveMemory
#define RtlFillMemory FillMemory
#define RtlSecureZeroMemory SecureZeroMemory
