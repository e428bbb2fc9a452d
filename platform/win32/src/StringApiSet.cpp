/*
 * Converts text between UTF-16 and code pages, and compares UTF-16 strings. Both conversion
 * functions check arguments, resolve the code page, build the full result in a string and pass it
 * to Deliver, which applies the caller's buffer size. UTF-8 goes through the win32 helpers; other
 * code pages go through iconv descriptors cached per thread by ConvertersFor. Failures return 0
 * with the reason in the last error, so valid results are nonzero. The two helpers at the end
 * convert with the Korean code page and fall back to ASCII when iconv lacks it.
 */
#include "stringapiset.h"

#include "winstring.h"
#include "winutf.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iconv.h>
#include <memory>
#include <string>

namespace {

constexpr UINT kKoreanCodePage = 949;

// The system-default identifiers all become 949, whatever the host's locale. Other values, CP_UTF8
// among them, pass through. Callers resolve before the UTF-8 test and the cache lookup, so the
// aliases share one cache entry.
UINT ResolveCodePage(UINT codePage)
{
    switch (codePage) {
    case CP_ACP:
    case CP_OEMCP:
    case CP_MACCP:
    case CP_THREAD_ACP: return kKoreanCodePage;
    default: return codePage;
    }
}

// One converter per thread and direction: iconv descriptors keep state and are not shared.
class Iconv {
public:
    Iconv(const char* to, const char* from)
        : m_cd(iconv_open(to, from))
    {
    }
    ~Iconv()
    {
        if (Valid())
            iconv_close(m_cd);
    }
    // A copy would close the same descriptor twice.
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;

    // iconv_open reports failure as (iconv_t)-1, not as null.
    bool Valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    iconv_t Get() const { return m_cd; }
    // Null buffers put the descriptor back in its initial state. Cached descriptors are reused, so
    // leftovers of an earlier conversion must not reach the next one.
    void Reset() const { iconv(m_cd, nullptr, nullptr, nullptr, nullptr); }

private:
    iconv_t m_cd;
};

// A cache slot. Both converters are set together, and a null toWide marks a slot not yet used.
struct CodePageConverters {
    UINT codePage = 0;
    std::unique_ptr<Iconv> toWide;
    std::unique_ptr<Iconv> fromWide;
};

// The converters for a numbered code page, or null when iconv does not know it.
CodePageConverters* ConvertersFor(UINT codePage)
{
    // Being thread_local, the cache needs no lock. A returned pointer belongs to the calling
    // thread and holds until later misses reuse its slot, so use it at once and don't store it.
    thread_local CodePageConverters cache[4];
    thread_local size_t next = 0;
    for (auto& entry : cache) {
        // The toWide test keeps an unused slot, whose codePage is 0, from matching a request for
        // page 0.
        if (entry.codePage == codePage && entry.toWide)
            return &entry;
    }
    // Naming the byte order explicitly keeps byte order marks out of the output; the data is read
    // and written directly as char16_t units.
    std::string name = "CP" + std::to_string(codePage);
    auto toWide = std::make_unique<Iconv>("UTF-16LE", name.c_str());
    auto fromWide = std::make_unique<Iconv>(name.c_str(), "UTF-16LE");
    // Both directions must open. A failure is not cached, so the next request for that page tries
    // again.
    if (!toWide->Valid() || !fromWide->Valid())
        return nullptr;
    // Slots are replaced in turn: a fifth code page on a thread takes the slot of the first, even
    // if that one was used recently.
    CodePageConverters& slot = cache[next++ % 4];
    slot.codePage = codePage;
    slot.toWide = std::move(toWide);
    slot.fromWide = std::move(fromWide);
    return &slot;
}

enum class Outcome { Ok, Invalid };

// Code page bytes to UTF-16. Invalid or unmappable bytes become '?' (one per byte), or stop
// the conversion when strict.
Outcome DecodeCodePage(const Iconv& cd, std::string_view in, bool strict, std::u16string& out)
{
    cd.Reset();
    const char* src = in.data();
    size_t srcLeft = in.size();
    char16_t buffer[256];
    while (srcLeft > 0) {
        char* dst = reinterpret_cast<char*>(buffer);
        size_t dstLeft = sizeof(buffer);
        size_t r = iconv(cd.Get(), const_cast<char**>(&src), &srcLeft, &dst, &dstLeft);
        // Append before looking at r: iconv may have stored output before it stopped with an
        // error.
        out.append(buffer, (sizeof(buffer) - dstLeft) / sizeof(char16_t));
        if (r != static_cast<size_t>(-1))
            continue;
        // The buffer is full, but src and srcLeft have already moved on, so the loop resumes where
        // iconv stopped.
        if (errno == E2BIG)
            continue;
        // EILSEQ or EINVAL (a lead byte at the end)
        if (strict)
            return Outcome::Invalid;
        // Skips a single byte, so the byte after a bad lead byte is decoded again on its own: 0x81
        // 0x20 in page 949 gives '?' and a space.
        out += u'?';
        ++src;
        --srcLeft;
        cd.Reset();
    }
    return Outcome::Ok;
}

// UTF-16 to code page bytes. Characters without a form in the code page become the default
// character (a surrogate pair counts as one character).
void EncodeCodePage(const Iconv& cd, std::u16string_view in, char defaultChar, bool& usedDefault, std::string& out)
{
    cd.Reset();
    const char* src = reinterpret_cast<const char*>(in.data());
    size_t srcLeft = in.size() * sizeof(char16_t);
    char buffer[512];
    while (srcLeft > 0) {
        char* dst = buffer;
        size_t dstLeft = sizeof(buffer);
        size_t r = iconv(cd.Get(), const_cast<char**>(&src), &srcLeft, &dst, &dstLeft);
        // As in decoding, output made before an error is kept.
        out.append(buffer, sizeof(buffer) - dstLeft);
        if (r != static_cast<size_t>(-1)) {
            if (r > 0)
                usedDefault = true; // iconv substituted something irreversibly
            continue;
        }
        if (errno == E2BIG)
            continue;
        out += defaultChar;
        usedDefault = true;
        auto unit = [&](size_t i) {
            char16_t c;
            // src is a byte pointer, so memcpy reads the unit without alignment or aliasing
            // trouble.
            std::memcpy(&c, src + i * 2, 2);
            return c;
        };
        size_t skip = 2;
        // D83D DE00 is skipped as 4 bytes for one default character. For D83D followed by 'A' just
        // 2 bytes go, and 'A' is converted next.
        if (srcLeft >= 4 && unit(0) >= 0xD800 && unit(0) <= 0xDBFF && unit(1) >= 0xDC00 && unit(1) <= 0xDFFF)
            skip = 4;
        skip = std::min(skip, srcLeft);
        src += skip;
        srcLeft -= skip;
        cd.Reset();
    }
}

bool HasLoneSurrogate(std::u16string_view text)
{
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
                // Steps over the low half of a pair, which the next pass would otherwise report as
                // lone.
                ++i;
                continue;
            }
            return true;
        }
        if (c >= 0xDC00 && c <= 0xDFFF)
            return true;
    }
    return false;
}

int Fail(DWORD error)
{
    SetLastError(error);
    return 0;
}

// Hands a finished conversion to the caller under the API's size rules.
template <class Char> int Deliver(const std::basic_string<Char>& result, Char* target, int targetLength)
{
    // The API returns an int, so a longer result could not be reported.
    if (result.size() > static_cast<size_t>(INT32_MAX))
        return Fail(ERROR_INVALID_PARAMETER);
    int needed = static_cast<int>(result.size());
    // A target length of 0 asks for the needed size; target is not touched and may be null.
    if (targetLength == 0)
        return needed;
    // Nothing is written when the buffer is too small; there is no partial result.
    if (needed > targetLength)
        return Fail(ERROR_INSUFFICIENT_BUFFER);
    std::memcpy(target, result.data(), result.size() * sizeof(Char));
    return needed;
}

} // namespace

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR source, int sourceLength, LPWSTR target, int targetLength)
{
    // -1 is the one negative length accepted and means null-terminated. An empty source is an
    // error, as a result of 0 would look like failure.
    if (!source || sourceLength == 0 || sourceLength < -1 || targetLength < 0 || (targetLength > 0 && !target))
        return Fail(ERROR_INVALID_PARAMETER);
    codePage = ResolveCodePage(codePage);
    bool strict = flags & MB_ERR_INVALID_CHARS;
    // With -1 the terminator is part of the input, so it is converted and counted: "abc" gives 4,
    // but 3 with an explicit length of 3, and then no terminator is stored.
    std::string_view in(source, sourceLength == -1 ? std::strlen(source) + 1 : static_cast<size_t>(sourceLength));
    std::u16string result;
    if (codePage == CP_UTF8) {
        if (flags & ~MB_ERR_INVALID_CHARS)
            return Fail(ERROR_INVALID_FLAGS);
        if (strict && !win32::IsValidUtf8(in))
            return Fail(ERROR_NO_UNICODE_TRANSLATION);
        result = win32::FromUtf8(in);
    } else {
        if (flags & ~(MB_PRECOMPOSED | MB_COMPOSITE | MB_USEGLYPHCHARS | MB_ERR_INVALID_CHARS))
            return Fail(ERROR_INVALID_FLAGS);
        CodePageConverters* converters = ConvertersFor(codePage);
        if (!converters)
            return Fail(ERROR_INVALID_PARAMETER);
        if (DecodeCodePage(*converters->toWide, in, strict, result) != Outcome::Ok)
            return Fail(ERROR_NO_UNICODE_TRANSLATION);
    }
    return Deliver(result, target, targetLength);
}

int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR source, int sourceLength, LPSTR target, int targetLength,
    LPCSTR defaultChar, LPBOOL usedDefaultChar)
{
    if (!source || sourceLength == 0 || sourceLength < -1 || targetLength < 0 || (targetLength > 0 && !target))
        return Fail(ERROR_INVALID_PARAMETER);
    codePage = ResolveCodePage(codePage);
    std::u16string_view in(
        source, sourceLength == -1 ? win32::WideLength(source) + 1 : static_cast<size_t>(sourceLength));
    std::string result;
    if (codePage == CP_UTF8) {
        // Default-character arguments belong to the code page branch; with UTF-8 even a non-null
        // usedDefaultChar is rejected.
        if (defaultChar || usedDefaultChar)
            return Fail(ERROR_INVALID_PARAMETER);
        if (flags & ~WC_ERR_INVALID_CHARS)
            return Fail(ERROR_INVALID_FLAGS);
        if ((flags & WC_ERR_INVALID_CHARS) && HasLoneSurrogate(in))
            return Fail(ERROR_NO_UNICODE_TRANSLATION);
        result = win32::ToUtf8(in);
    } else {
        if (flags & ~(WC_COMPOSITECHECK | WC_DISCARDNS | WC_SEPCHARS | WC_DEFAULTCHAR | WC_NO_BEST_FIT_CHARS))
            return Fail(ERROR_INVALID_FLAGS);
        CodePageConverters* converters = ConvertersFor(codePage);
        if (!converters)
            return Fail(ERROR_INVALID_PARAMETER);
        bool used = false;
        // Just the first byte of defaultChar is used; null or an empty string means '?'.
        EncodeCodePage(*converters->fromWide, in, defaultChar && *defaultChar ? *defaultChar : '?', used, result);
        // Set before Deliver runs, so it is filled in for a size query and for a buffer that
        // proves too small.
        if (usedDefaultChar)
            *usedDefaultChar = used ? TRUE : FALSE;
    }
    return Deliver(result, target, targetLength);
}

int CompareStringW(LCID, DWORD flags, LPCWSTR a, int lengthA, LPCWSTR b, int lengthB)
{
    constexpr DWORD known = NORM_IGNORECASE | NORM_IGNORENONSPACE | NORM_IGNORESYMBOLS | LINGUISTIC_IGNORECASE
        | LINGUISTIC_IGNOREDIACRITIC | NORM_IGNOREKANATYPE | NORM_IGNOREWIDTH | NORM_LINGUISTIC_CASING
        | SORT_STRINGSORT;
    // Length 0 is allowed here, unlike in the conversions, and -1 leaves the terminator out of the
    // comparison.
    if (!a || !b || lengthA < -1 || lengthB < -1)
        return Fail(ERROR_INVALID_PARAMETER);
    if (flags & ~known)
        return Fail(ERROR_INVALID_FLAGS);
    std::u16string_view x(a, lengthA == -1 ? win32::WideLength(a) : static_cast<size_t>(lengthA));
    std::u16string_view y(b, lengthB == -1 ? win32::WideLength(b) : static_cast<size_t>(lengthB));
    int r = win32::CollateText(x, y, flags);
    // The CSTR_ values are nonzero, so even "equal" differs from the 0 of an error; callers must
    // not test the result like that of strcmp.
    return r < 0 ? CSTR_LESS_THAN : (r > 0 ? CSTR_GREATER_THAN : CSTR_EQUAL);
}

int CompareStringOrdinal(LPCWSTR a, int lengthA, LPCWSTR b, int lengthB, BOOL ignoreCase)
{
    if (!a || !b || lengthA < -1 || lengthB < -1)
        return Fail(ERROR_INVALID_PARAMETER);
    std::u16string_view x(a, lengthA == -1 ? win32::WideLength(a) : static_cast<size_t>(lengthA));
    std::u16string_view y(b, lengthB == -1 ? win32::WideLength(b) : static_cast<size_t>(lengthB));
    size_t n = std::min(x.size(), y.size());
    for (size_t i = 0; i < n; ++i) {
        // Compares single UTF-16 units by number, without linguistic rules. Surrogates (D800 to
        // DFFF) therefore sort before units from E000 up.
        char16_t c = ignoreCase ? win32::ToUpperChar(x[i]) : x[i];
        char16_t d = ignoreCase ? win32::ToUpperChar(y[i]) : y[i];
        if (c != d)
            return c < d ? CSTR_LESS_THAN : CSTR_GREATER_THAN;
    }
    // Equal up to the shorter length, so the shorter string comes first: "ab" before "abc".
    if (x.size() != y.size())
        return x.size() < y.size() ? CSTR_LESS_THAN : CSTR_GREATER_THAN;
    return CSTR_EQUAL;
}

namespace win32 {

std::u16string AnsiToWide(std::string_view text)
{
    std::u16string result;
    // The outcome can be ignored, since a non-strict decode turns bad bytes into '?' and returns
    // Ok. Without a converter, each byte from 0x80 up becomes '?'.
    if (CodePageConverters* converters = ConvertersFor(kKoreanCodePage))
        DecodeCodePage(*converters->toWide, text, false, result);
    else
        for (char c : text)
            result += static_cast<unsigned char>(c) < 0x80 ? static_cast<char16_t>(c) : u'?';
    return result;
}

std::string WideToAnsi(std::u16string_view text)
{
    std::string result;
    bool used = false;
    if (CodePageConverters* converters = ConvertersFor(kKoreanCodePage))
        EncodeCodePage(*converters->fromWide, text, '?', used, result);
    else
        for (char16_t c : text)
            result += c < 0x80 ? static_cast<char>(c) : '?';
    return result;
}

} // namespace win32
