/*
 * Bounded copy, append, format and length functions for wide and narrow strings, written as thin
 * wrappers over shared templates. Copying, appending and formatting all end in Put, which cuts the
 * text and writes the terminator; the templates before it check the arguments that Put relies on.
 * Capacities count characters including the terminator, so the byte-sized variants divide by the
 * character size first. Text that does not fit is stored cut, and the returned HRESULT reports it.
 */
#include "strsafe.h"

#include "wformat.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// Tests the limit before reading, so text[limit] is not touched. A result equal to limit means no
// terminator was found within it, which CatN and Length treat as an error.
template <class C> size_t BoundedLength(const C* text, size_t limit)
{
    size_t n = 0;
    while (n < limit && text[n])
        ++n;
    return n;
}

bool ValidCapacity(size_t cch)
{
    return cch > 0 && cch <= STRSAFE_MAX_CCH;
}

// Writes src[0..count) at dest + offset, cutting at the capacity; always terminates.
template <class C> HRESULT Put(C* dest, size_t cchDest, size_t offset, const C* src, size_t count)
{
    // Needs offset < cchDest, or the unsigned subtraction wraps. With cchDest 5, offset 3 and
    // count 4, room is 1: one character is stored, the terminator lands at index 4 and the call
    // reports the cut.
    size_t room = cchDest - offset - 1;
    size_t take = std::min(count, room);
    // memmove allows src to overlap dest, as when a buffer is copied from its own middle.
    std::memmove(dest + offset, src, take * sizeof(C));
    dest[offset + take] = 0;
    return take < count ? STRSAFE_E_INSUFFICIENT_BUFFER : S_OK;
}

template <class C> HRESULT CopyN(C* dest, size_t cchDest, const C* src, size_t maxCount)
{
    if (!dest || !ValidCapacity(cchDest) || maxCount > STRSAFE_MAX_CCH) {
        // The capacity can be valid here when maxCount alone was too large; dest then becomes an
        // empty string. With a bad capacity nothing is written.
        if (dest && cchDest > 0 && cchDest <= STRSAFE_MAX_CCH)
            dest[0] = 0;
        return STRSAFE_E_INVALID_PARAMETER;
    }
    // A null source counts as empty text, so the call succeeds and stores just a terminator.
    static constexpr C kEmpty[1] = { 0 };
    if (!src)
        src = kEmpty;
    return Put(dest, cchDest, 0, src, BoundedLength(src, maxCount));
}

template <class C> HRESULT CatN(C* dest, size_t cchDest, const C* src, size_t maxCount)
{
    // Unlike CopyN, a rejected append leaves the existing text as it was.
    if (!dest || !ValidCapacity(cchDest) || maxCount > STRSAFE_MAX_CCH)
        return STRSAFE_E_INVALID_PARAMETER;
    size_t offset = BoundedLength(dest, cchDest);
    if (offset == cchDest)
        return STRSAFE_E_INVALID_PARAMETER; // the destination is not terminated within its capacity
    if (!src)
        return S_OK;
    // The check above guarantees offset < cchDest. A full buffer has offset cchDest - 1, so room
    // is 0 and appending anything reports a cut.
    return Put(dest, cchDest, offset, src, BoundedLength(src, maxCount));
}

template <class C> HRESULT VPrintf(C* dest, size_t cchDest, const C* format, va_list args)
{
    if (!dest || !ValidCapacity(cchDest)) {
        if (dest && cchDest > 0 && cchDest <= STRSAFE_MAX_CCH)
            dest[0] = 0;
        return STRSAFE_E_INVALID_PARAMETER;
    }
    if (!format) {
        dest[0] = 0;
        return STRSAFE_E_INVALID_PARAMETER;
    }
    // The whole output is built in memory before it is cut, so a small dest does not limit the
    // formatting work.
    std::basic_string<C> text;
    win32::AppendFormatV(text, format, args);
    return Put(dest, cchDest, 0, text.data(), text.size());
}

// The terminator must lie within the first cchMax characters: "abc" fails with cchMax 3 and gives
// 3 with cchMax 4.
template <class C> HRESULT Length(const C* text, size_t cchMax, size_t* length)
{
    HRESULT hr = STRSAFE_E_INVALID_PARAMETER;
    size_t n = 0;
    if (text && cchMax <= STRSAFE_MAX_CCH) {
        n = BoundedLength(text, cchMax);
        if (n < cchMax)
            hr = S_OK;
        else
            n = 0;
    }
    // Written on failure too, as 0.
    if (length)
        *length = n;
    return hr;
}

} // namespace

HRESULT StringCchCopyW(LPWSTR dest, size_t cchDest, LPCWSTR src)
{
    return CopyN(dest, cchDest, src, STRSAFE_MAX_CCH);
}

HRESULT StringCchCopyNW(LPWSTR dest, size_t cchDest, LPCWSTR src, size_t cchToCopy)
{
    return CopyN(dest, cchDest, src, cchToCopy);
}

HRESULT StringCchCatW(LPWSTR dest, size_t cchDest, LPCWSTR src)
{
    return CatN(dest, cchDest, src, STRSAFE_MAX_CCH);
}

HRESULT StringCchCatNW(LPWSTR dest, size_t cchDest, LPCWSTR src, size_t cchToAppend)
{
    return CatN(dest, cchDest, src, cchToAppend);
}

HRESULT StringCchVPrintfW(LPWSTR dest, size_t cchDest, LPCWSTR format, va_list args)
{
    return VPrintf(dest, cchDest, format, args);
}

HRESULT StringCchPrintfW(LPWSTR dest, size_t cchDest, LPCWSTR format, ...)
{
    va_list args;
    va_start(args, format);
    HRESULT hr = VPrintf(dest, cchDest, format, args);
    va_end(args);
    return hr;
}

HRESULT StringCchLengthW(LPCWSTR text, size_t cchMax, size_t* length)
{
    return Length(text, cchMax, length);
}

HRESULT StringCchCopyA(LPSTR dest, size_t cchDest, LPCSTR src)
{
    return CopyN(dest, cchDest, src, STRSAFE_MAX_CCH);
}

HRESULT StringCchCopyNA(LPSTR dest, size_t cchDest, LPCSTR src, size_t cchToCopy)
{
    return CopyN(dest, cchDest, src, cchToCopy);
}

HRESULT StringCchCatA(LPSTR dest, size_t cchDest, LPCSTR src)
{
    return CatN(dest, cchDest, src, STRSAFE_MAX_CCH);
}

HRESULT StringCchCatNA(LPSTR dest, size_t cchDest, LPCSTR src, size_t cchToAppend)
{
    return CatN(dest, cchDest, src, cchToAppend);
}

HRESULT StringCchVPrintfA(LPSTR dest, size_t cchDest, LPCSTR format, va_list args)
{
    return VPrintf(dest, cchDest, format, args);
}

HRESULT StringCchPrintfA(LPSTR dest, size_t cchDest, LPCSTR format, ...)
{
    va_list args;
    va_start(args, format);
    HRESULT hr = VPrintf(dest, cchDest, format, args);
    va_end(args);
    return hr;
}

HRESULT StringCchLengthA(LPCSTR text, size_t cchMax, size_t* length)
{
    return Length(text, cchMax, length);
}

HRESULT StringCbCopyW(LPWSTR dest, size_t cbDest, LPCWSTR src)
{
    // Division drops an odd byte: 7 bytes hold 3 characters. A size of 1 becomes capacity 0, which
    // is rejected.
    return StringCchCopyW(dest, cbDest / sizeof(WCHAR), src);
}

HRESULT StringCbCatW(LPWSTR dest, size_t cbDest, LPCWSTR src)
{
    return StringCchCatW(dest, cbDest / sizeof(WCHAR), src);
}

HRESULT StringCbPrintfW(LPWSTR dest, size_t cbDest, LPCWSTR format, ...)
{
    va_list args;
    va_start(args, format);
    HRESULT hr = VPrintf(dest, cbDest / sizeof(WCHAR), format, args);
    va_end(args);
    return hr;
}

HRESULT StringCbLengthW(LPCWSTR text, size_t cbMax, size_t* lengthInBytes)
{
    size_t length = 0;
    HRESULT hr = Length(text, cbMax / sizeof(WCHAR), &length);
    // On failure length is 0, so the caller gets 0 bytes. The terminator is not counted.
    if (lengthInBytes)
        *lengthInBytes = length * sizeof(WCHAR);
    return hr;
}
