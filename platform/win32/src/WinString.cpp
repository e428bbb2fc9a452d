/*
 * Implements wide-string functions of the C runtime and the Win32 string API over 16-bit char16_t
 * text: bounded copies, searching, tokenising, case mapping, number conversion and sorting. Many
 * public functions are thin wrappers around shared helpers: case goes through one CaseTable,
 * integers through ParseInteger and NumberToText, and bounded copies through CopyBounded.
 * Comparison comes in two kinds: wcscmp and _wcsicmp compare unit by unit, while the lstrcmp
 * functions use CollateText, which runs several weighted passes over both texts. The case table is
 * built on first use and does not change afterwards.
 */
#include "winstring.h"

#include "stringapiset.h"
#include "winutf.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale.h>
#include <memory>
#include <string>
#include <wctype.h>

namespace {

// Simple case mapping and letter classes over the BMP, taken once from the C library's
// Unicode locale so that every function of the layer maps case the same way.
class CaseTable {
public:
    // The function-local static is built on the first call, and the language makes that
    // construction thread-safe. Later calls only read the table.
    static const CaseTable& Get()
    {
        static const CaseTable table;
        return table;
    }

    // A char16_t is at most 0xFFFF and the arrays hold 0x10000 entries, so the index needs no
    // range check.
    char16_t Lower(char16_t ch) const { return m_lower[ch]; }
    char16_t Upper(char16_t ch) const { return m_upper[ch]; }
    bool IsAlpha(char16_t ch) const { return m_flags[ch] & Alpha; }

private:
    enum : uint8_t { Alpha = 1 };

    // ASCII is mapped by hand and only the rest asks the locale. If none of the locales can be
    // opened, ASCII letters still work, and other characters map to themselves and count as
    // non-alphabetic.
    CaseTable()
    {
        locale_t loc = nullptr;
        for (const char* name : { "C.UTF-8", "C.utf8", "en_US.UTF-8" }) {
            loc = newlocale(LC_CTYPE_MASK, name, nullptr);
            if (loc)
                break;
        }
        for (uint32_t c = 0; c < 0x10000; ++c) {
            char16_t lower = static_cast<char16_t>(c);
            char16_t upper = static_cast<char16_t>(c);
            bool alpha = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
            if (c >= 'A' && c <= 'Z')
                lower = static_cast<char16_t>(c + 32);
            if (c >= 'a' && c <= 'z')
                upper = static_cast<char16_t>(c - 32);
            // Half of a surrogate pair has no case of its own. It maps to itself, so mapping a
            // text unit by unit leaves pairs intact.
            bool surrogate = c >= 0xD800 && c <= 0xDFFF;
            if (loc && c >= 0x80 && !surrogate) {
                wint_t l = towlower_l(c, loc);
                wint_t u = towupper_l(c, loc);
                // The tables hold single units, so a mapping that lands outside the BMP or on a
                // surrogate is dropped and the character keeps its own value.
                if (l < 0x10000 && !(l >= 0xD800 && l <= 0xDFFF))
                    lower = static_cast<char16_t>(l);
                if (u < 0x10000 && !(u >= 0xD800 && u <= 0xDFFF))
                    upper = static_cast<char16_t>(u);
                alpha = iswalpha_l(c, loc) != 0;
            }
            m_lower[c] = lower;
            m_upper[c] = upper;
            m_flags[c] = alpha ? Alpha : 0;
        }
        if (loc)
            freelocale(loc);
    }

    std::array<char16_t, 0x10000> m_lower {};
    std::array<char16_t, 0x10000> m_upper {};
    std::array<uint8_t, 0x10000> m_flags {};
};

// Sort weights of the word sort. Classes in order: punctuation and symbols, digits, letters.
constexpr uint32_t kPunctuationClass = 0x10000;
// The classes lie 0x10000 apart, so adding a 16-bit character value stays inside the class: the
// largest symbol weight is 0x2FFFF, just below the digit '0' at 0x30000.
constexpr uint32_t kOtherSymbolClass = 0x20000;
constexpr uint32_t kDigitClass = 0x30000;
constexpr uint32_t kLetterClass = 0x40000;

// ASCII punctuation in the locale's order; hyphen and apostrophe lead (they only count in
// the string sort, the word sort sets them aside).
constexpr std::u16string_view kPunctuationOrder = u"'- !\"#$%&()*,./:;?@[\\]^_`{|}~+<=>";

// Base letters of the accented Latin letters U+00C0..U+017F ('.' where a letter sorts on its
// own), so that "é" sorts with "e" and the accent only breaks ties.
constexpr char16_t kLatinFoldFirst = 0x00C0;
// Indexed by distance from kLatinFoldFirst, so one character too many or too few shifts everything
// after it. "é" is U+00E9, index 41, which holds 'e'.
constexpr std::u16string_view kLatinFold = u"aaaaaa.ceeeeiiii.nooooo.ouuuuy.."
                                           u"aaaaaa.ceeeeiiii.nooooo.ouuuuy.y"
                                           u"aaaaaaccccccccdd"
                                           u"ddeeeeeeeeeegggg"
                                           u"gggghhhhiiiiiiii"
                                           u"ii..jjkk.lllllll"
                                           u"lllnnnnnn...oooo"
                                           u"oo..rrrrrrssssss"
                                           u"ssttttttuuuuuuuu"
                                           u"uuuuwwyyyzzzzzz.";

// Expects a character that is already lowercase. One outside the table, or with a '.' entry, is
// its own base.
char16_t BaseLetter(char16_t lower)
{
    if (lower < kLatinFoldFirst || lower >= kLatinFoldFirst + kLatinFold.size())
        return lower;
    char16_t base = kLatinFold[lower - kLatinFoldFirst];
    return base == u'.' ? lower : base;
}

bool IsWordSortIgnorable(char16_t ch)
{
    return ch == u'-' || ch == u'\'';
}

// The primary weight is compared first. The diacritic is 0 for a plain letter and the accented
// lowercase letter otherwise, and caseWeight is 1 when lowercasing changes the character. With a
// Unicode locale "É" gives 0x40065, 0xE9 and 1.
struct Weights {
    uint32_t primary = 0;
    char16_t diacritic = 0;
    uint8_t caseWeight = 0;
};

// The weights of one character; false when the character does not take part in the weighted
// passes (set aside by the word sort, or a symbol under NORM_IGNORESYMBOLS).
bool Weigh(char16_t ch, DWORD flags, Weights& w)
{
    if (!(flags & SORT_STRINGSORT) && IsWordSortIgnorable(ch))
        return false;
    // The caller reuses w from character to character, so a digit or symbol must clear what an
    // earlier letter left in it.
    w.diacritic = 0;
    w.caseWeight = 0;
    if (ch >= u'0' && ch <= u'9') {
        w.primary = kDigitClass + (ch - u'0');
        return true;
    }
    const CaseTable& table = CaseTable::Get();
    if (table.IsAlpha(ch)) {
        char16_t lower = table.Lower(ch);
        char16_t base = BaseLetter(lower);
        w.primary = kLetterClass + base;
        w.diacritic = base != lower ? lower : 0;
        w.caseWeight = lower != ch ? 1 : 0;
        return true;
    }
    if (flags & NORM_IGNORESYMBOLS)
        return false;
    size_t rank = kPunctuationOrder.find(ch);
    // '!' stands at index 3 of the order and weighs 0x10003. A symbol that is not listed goes to
    // the next class, ordered by its code.
    w.primary
        = rank != std::u16string_view::npos ? kPunctuationClass + static_cast<uint32_t>(rank) : kOtherSymbolClass + ch;
    return true;
}

// Moves pos past the skipped characters and the one it weighs, so the next call continues from
// there. False means that the text is used up.
bool NextWeighted(std::u16string_view text, size_t& pos, DWORD flags, Weights& w)
{
    while (pos < text.size()) {
        if (Weigh(text[pos++], flags, w))
            return true;
    }
    return false;
}

// One pass over both texts comparing one kind of weight; a text that runs out first is less.
template <class Get> int ComparePass(std::u16string_view a, std::u16string_view b, DWORD flags, Get get)
{
    // Each text has its own index because skipped characters hold no place: in the word sort
    // "co-op" and "coop" are both read as c, o, o, p.
    size_t i = 0;
    size_t j = 0;
    Weights wa;
    Weights wb;
    for (;;) {
        bool moreA = NextWeighted(a, i, flags, wa);
        bool moreB = NextWeighted(b, j, flags, wb);
        if (!moreA || !moreB)
            return moreA == moreB ? 0 : (moreA ? 1 : -1);
        auto x = get(wa);
        auto y = get(wb);
        if (x != y)
            return x < y ? -1 : 1;
    }
}

// A hyphen or apostrophe together with its place among the weighted characters. In "co-op" the
// hyphen has position 2.
struct Special {
    size_t position; // weighted characters before it
    char16_t ch;
};

bool NextSpecial(std::u16string_view text, size_t& pos, size_t& weighted, DWORD flags, Special& out)
{
    Weights w;
    while (pos < text.size()) {
        char16_t ch = text[pos++];
        if (IsWordSortIgnorable(ch)) {
            out = { weighted, ch };
            return true;
        }
        // Only characters that take part in the weighted passes advance the count, so positions
        // can be compared between texts that those passes found equal.
        if (Weigh(ch, flags, w))
            ++weighted;
    }
    return false;
}

// The word sort's last pass: the hyphens and apostrophes set aside. Fewer of them sorts
// first; otherwise the text that stays like the unmarked text for longer.
int CompareSpecials(std::u16string_view a, std::u16string_view b, DWORD flags)
{
    size_t i = 0;
    size_t j = 0;
    size_t weightedA = 0;
    size_t weightedB = 0;
    Special x {};
    Special y {};
    for (;;) {
        bool moreA = NextSpecial(a, i, weightedA, flags, x);
        bool moreB = NextSpecial(b, j, weightedB, flags, y);
        if (!moreA || !moreB)
            return moreA == moreB ? 0 : (moreA ? 1 : -1);
        // The later mark sorts first: "coo-p" (position 3) comes before "co-op" (position 2).
        if (x.position != y.position)
            return x.position > y.position ? -1 : 1;
        // At equal positions the character code decides, so an apostrophe (0x27) comes before a
        // hyphen (0x2D).
        if (x.ch != y.ch)
            return x.ch < y.ch ? -1 : 1;
    }
}

// The sign is kept apart from the magnitude so that ToSigned and ToUnsigned can each apply their
// own range rule. When no digit was read, end stays at the start of the text, before any white
// space or sign.
template <class Unsigned> struct ParsedNumber {
    Unsigned magnitude = 0;
    bool negative = false;
    bool overflow = false;
    const char16_t* end = nullptr;
};

int DigitValue(char16_t ch)
{
    if (ch >= u'0' && ch <= u'9')
        return ch - u'0';
    if (ch >= u'a' && ch <= u'z')
        return ch - u'a' + 10;
    if (ch >= u'A' && ch <= u'Z')
        return ch - u'A' + 10;
    // Larger than the highest base, 36, so a character that is no digit fails every comparison
    // with the base and ends the number.
    return 99;
}

// The common part of the wcsto* family: white space, sign, "0x" prefix, digits.
template <class Unsigned> ParsedNumber<Unsigned> ParseInteger(const char16_t* text, int base)
{
    ParsedNumber<Unsigned> result;
    result.end = text;
    // A null text or an unusable base yields 0 without the overflow flag, so the callers leave
    // errno alone.
    if (!text || base < 0 || base == 1 || base > 36)
        return result;
    const char16_t* p = text;
    while (iswspace(*p))
        ++p;
    if (*p == u'+' || *p == u'-') {
        result.negative = *p == u'-';
        ++p;
    }
    // The prefix counts only when a hex digit follows it. In "0xg" the '0' alone is the number and
    // end points at the 'x'.
    if ((base == 0 || base == 16) && p[0] == u'0' && (p[1] == u'x' || p[1] == u'X') && DigitValue(p[2]) < 16) {
        p += 2;
        base = 16;
    } else if (base == 0) {
        base = p[0] == u'0' ? 8 : 10;
    }
    const char16_t* digits = p;
    Unsigned limit = std::numeric_limits<Unsigned>::max();
    while (DigitValue(*p) < base) {
        Unsigned d = static_cast<Unsigned>(DigitValue(*p));
        // The test comes before the multiplication, so the product cannot wrap. With 32 bits and
        // base 10, 429496729 followed by 5 fits, since (4294967295 - 5) / 10 is 429496729;
        // followed by 6 the quotient is 429496728 and the number overflows. The remaining digits
        // are still consumed, so end lies behind the whole number.
        if (result.magnitude > (limit - d) / static_cast<Unsigned>(base))
            result.overflow = true;
        else
            result.magnitude = result.magnitude * static_cast<Unsigned>(base) + d;
        ++p;
    }
    if (p != digits)
        result.end = p;
    return result;
}

template <class Signed> Signed ToSigned(const char16_t* text, char16_t** end, int base)
{
    using Unsigned = std::make_unsigned_t<Signed>;
    auto parsed = ParseInteger<Unsigned>(text, base);
    // Set before the range checks, so the caller also learns where the number ended when it is out
    // of range.
    if (end)
        *end = const_cast<char16_t*>(parsed.end);
    Unsigned maxPositive = static_cast<Unsigned>(std::numeric_limits<Signed>::max());
    if (!parsed.negative) {
        if (parsed.overflow || parsed.magnitude > maxPositive) {
            errno = ERANGE;
            return std::numeric_limits<Signed>::max();
        }
        return static_cast<Signed>(parsed.magnitude);
    }
    // The negative range reaches one further than the positive. With 32 bits a magnitude of
    // 2147483648 is accepted here, and the unsigned subtraction below produces the minimum without
    // a signed overflow.
    if (parsed.overflow || parsed.magnitude > maxPositive + 1) {
        errno = ERANGE;
        return std::numeric_limits<Signed>::min();
    }
    return static_cast<Signed>(Unsigned(0) - parsed.magnitude);
}

template <class Unsigned> Unsigned ToUnsigned(const char16_t* text, char16_t** end, int base)
{
    auto parsed = ParseInteger<Unsigned>(text, base);
    if (end)
        *end = const_cast<char16_t*>(parsed.end);
    if (parsed.overflow) {
        errno = ERANGE;
        return std::numeric_limits<Unsigned>::max();
    }
    // A minus sign is not an error for unsigned results: "-1" wraps to the largest value and errno
    // stays as it was.
    return parsed.negative ? Unsigned(0) - parsed.magnitude : parsed.magnitude;
}

// Digits are produced lowest first and then reversed into the buffer. The result is never cut: -42
// needs a size of 4, and with 3 the buffer is emptied and ERANGE returned.
errno_t NumberToText(ULONGLONG magnitude, bool negative, char16_t* buffer, size_t size, int radix)
{
    if (!buffer || size == 0)
        return EINVAL;
    if (radix < 2 || radix > 36) {
        buffer[0] = 0;
        return EINVAL;
    }
    // The longest case is 64 binary digits; a sign takes one more place.
    char16_t digits[72];
    size_t n = 0;
    // The body runs at least once, so zero is written as "0" rather than as an empty text.
    do {
        int d = static_cast<int>(magnitude % static_cast<unsigned>(radix));
        digits[n++] = static_cast<char16_t>(d < 10 ? u'0' + d : u'a' + d - 10);
        magnitude /= static_cast<unsigned>(radix);
    } while (magnitude);
    if (negative)
        digits[n++] = u'-';
    if (n + 1 > size) {
        buffer[0] = 0;
        return ERANGE;
    }
    for (size_t i = 0; i < n; ++i)
        buffer[i] = digits[n - 1 - i];
    buffer[n] = 0;
    return 0;
}

template <class Signed> errno_t SignedToText(Signed value, char16_t* buffer, size_t size, int radix)
{
    using Unsigned = std::make_unsigned_t<Signed>;
    // Only base 10 writes a minus sign. Other bases show the bits at the width of the type, so a
    // 32-bit -1 in base 16 becomes "ffffffff". Negating in the unsigned type also handles the
    // minimum, which has no positive counterpart.
    bool negative = radix == 10 && value < 0;
    Unsigned bits = static_cast<Unsigned>(value);
    ULONGLONG magnitude = negative ? static_cast<ULONGLONG>(Unsigned(0) - bits) : static_cast<ULONGLONG>(bits);
    return NumberToText(magnitude, negative, buffer, size, radix);
}

// Callers must have checked both pointers and that offset is below destSize, and the two ranges
// must not overlap. With destSize 4, offset 0 and "hello", a count of 5 empties dest and returns
// ERANGE, while _TRUNCATE stores "hel" and returns STRUNCATE.
errno_t CopyBounded(char16_t* dest, size_t destSize, size_t offset, const char16_t* src, size_t count)
{
    // count == _TRUNCATE means "as much as fits, and say so"
    bool truncate = count == _TRUNCATE;
    // When truncating, destSize units are enough to see that the source does not fit, so a long
    // source is not scanned to its end.
    size_t srcLength = wcsnlen(src, truncate ? destSize : count);
    if (!truncate)
        srcLength = std::min(srcLength, count);
    if (offset + srcLength + 1 > destSize) {
        if (!truncate) {
            // When appending, this also discards the text that dest held before the call.
            dest[0] = 0;
            return ERANGE;
        }
        size_t fits = destSize - offset - 1;
        std::memcpy(dest + offset, src, fits * sizeof(char16_t));
        dest[offset + fits] = 0;
        return STRUNCATE;
    }
    std::memcpy(dest + offset, src, srcLength * sizeof(char16_t));
    dest[offset + srcLength] = 0;
    return 0;
}

template <class Map> errno_t MapInPlace(char16_t* text, size_t size, Map map)
{
    if (!text)
        return EINVAL;
    size_t length = wcsnlen(text, size);
    // There is no terminator within size, so the text is rejected before a character is mapped. A
    // size of 0 ends up here too, and then there is no element to clear.
    if (length == size) {
        if (size)
            text[0] = 0;
        return EINVAL;
    }
    for (size_t i = 0; i < length; ++i)
        text[i] = map(text[i]);
    return 0;
}

bool IsCharacterInPointer(const void* p)
{
    // CharLowerW/CharUpperW take a single character when the high word of the value is zero.
    return (reinterpret_cast<uintptr_t>(p) >> 16) == 0;
}

} // namespace

namespace win32 {

char16_t ToLowerChar(char16_t ch)
{
    return CaseTable::Get().Lower(ch);
}

char16_t ToUpperChar(char16_t ch)
{
    return CaseTable::Get().Upper(ch);
}

bool IsAlphaChar(char16_t ch)
{
    return CaseTable::Get().IsAlpha(ch);
}

bool IsSpaceChar(char16_t ch)
{
    switch (ch) {
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x20:
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000: return true;
    default: return ch >= 0x2000 && ch <= 0x200A;
    }
}

// A later pass counts only if the earlier ones found no difference anywhere in the texts. A base
// letter near the end therefore outweighs case and accents near the start: "Côte" sorts before
// "cotf" because 'e' is less than 'f'. The ignore flags leave out single passes.
int CollateText(std::u16string_view a, std::u16string_view b, DWORD flags)
{
    if (int r = ComparePass(a, b, flags, [](const Weights& w) { return w.primary; }))
        return r;
    if (!(flags & (NORM_IGNORENONSPACE | LINGUISTIC_IGNOREDIACRITIC))) {
        if (int r = ComparePass(a, b, flags, [](const Weights& w) { return w.diacritic; }))
            return r;
    }
    if (!(flags & (NORM_IGNORECASE | LINGUISTIC_IGNORECASE))) {
        if (int r = ComparePass(a, b, flags, [](const Weights& w) { return w.caseWeight; }))
            return r;
    }
    // The string sort has already weighed hyphens and apostrophes as punctuation, so nothing was
    // set aside.
    if (flags & SORT_STRINGSORT)
        return 0;
    return CompareSpecials(a, b, flags);
}

} // namespace win32

size_t wcslen(const char16_t* text)
{
    return win32::WideLength(text);
}

// Reads at most maxCount units. A result equal to maxCount tells the caller that no terminator was
// found in that range.
size_t wcsnlen(const char16_t* text, size_t maxCount)
{
    if (!text)
        return 0;
    size_t n = 0;
    while (n < maxCount && text[n])
        ++n;
    return n;
}

errno_t wcscpy_s(char16_t* dest, size_t destSize, const char16_t* src)
{
    if (!dest || destSize == 0)
        return EINVAL;
    if (!src) {
        dest[0] = 0;
        return EINVAL;
    }
    // Passing the exact length makes a source that does not fit an ERANGE error instead of a
    // truncation.
    return CopyBounded(dest, destSize, 0, src, wcslen(src));
}

errno_t wcsncpy_s(char16_t* dest, size_t destSize, const char16_t* src, size_t count)
{
    if (!dest || destSize == 0)
        return EINVAL;
    // A null source is accepted only with a count of 0; dest becomes empty in both cases.
    if (!src) {
        dest[0] = 0;
        return count == 0 ? 0 : EINVAL;
    }
    return CopyBounded(dest, destSize, 0, src, count);
}

errno_t wcscat_s(char16_t* dest, size_t destSize, const char16_t* src)
{
    return wcsncat_s(dest, destSize, src, src ? wcslen(src) : 0);
}

errno_t wcsncat_s(char16_t* dest, size_t destSize, const char16_t* src, size_t count)
{
    if (!dest || destSize == 0)
        return EINVAL;
    size_t offset = wcsnlen(dest, destSize);
    // An offset equal to destSize means that dest has no terminator inside its size, so there is
    // no end to append to.
    if (offset == destSize || (!src && count)) {
        dest[0] = 0;
        return EINVAL;
    }
    if (!src)
        return 0;
    return CopyBounded(dest, destSize, offset, src, count);
}

// Writes exactly count units, padding with zeros. If src has count or more characters, dest gets
// no terminator.
char16_t* wcsncpy(char16_t* dest, const char16_t* src, size_t count)
{
    size_t n = wcsnlen(src, count);
    std::memmove(dest, src, n * sizeof(char16_t));
    std::fill(dest + n, dest + count, u'\0');
    return dest;
}

const char16_t* wcschr(const char16_t* text, char16_t ch)
{
    for (;; ++text) {
        // Tested before the end of the text, so a search for 0 finds the terminator itself.
        if (*text == ch)
            return text;
        if (!*text)
            return nullptr;
    }
}

char16_t* wcschr(char16_t* text, char16_t ch)
{
    return const_cast<char16_t*>(wcschr(static_cast<const char16_t*>(text), ch));
}

const char16_t* wcsrchr(const char16_t* text, char16_t ch)
{
    const char16_t* found = nullptr;
    for (;; ++text) {
        if (*text == ch)
            found = text;
        if (!*text)
            return found;
    }
}

char16_t* wcsrchr(char16_t* text, char16_t ch)
{
    return const_cast<char16_t*>(wcsrchr(static_cast<const char16_t*>(text), ch));
}

const char16_t* wcsstr(const char16_t* text, const char16_t* search)
{
    std::u16string_view haystack(text);
    size_t pos = haystack.find(std::u16string_view(search));
    return pos == std::u16string_view::npos ? nullptr : text + pos;
}

char16_t* wcsstr(char16_t* text, const char16_t* search)
{
    return const_cast<char16_t*>(wcsstr(static_cast<const char16_t*>(text), search));
}

const char16_t* wcspbrk(const char16_t* text, const char16_t* set)
{
    size_t n = wcscspn(text, set);
    // Without a match wcscspn returns the full length, where the terminator stands.
    return text[n] ? text + n : nullptr;
}

char16_t* wcspbrk(char16_t* text, const char16_t* set)
{
    return const_cast<char16_t*>(wcspbrk(static_cast<const char16_t*>(text), set));
}

size_t wcsspn(const char16_t* text, const char16_t* set)
{
    std::u16string_view s(text);
    size_t n = s.find_first_not_of(std::u16string_view(set));
    return n == std::u16string_view::npos ? s.size() : n;
}

size_t wcscspn(const char16_t* text, const char16_t* set)
{
    std::u16string_view s(text);
    size_t n = s.find_first_of(std::u16string_view(set));
    return n == std::u16string_view::npos ? s.size() : n;
}

// Cuts tokens in place by overwriting delimiters in text, and keeps the position in *context. The
// first call passes the text and later ones null. On "a,,b" with "," it returns "a" and then "b",
// since a run of delimiters counts as one.
char16_t* wcstok_s(char16_t* text, const char16_t* delimiters, char16_t** context)
{
    if (!context || !delimiters)
        return nullptr;
    char16_t* p = text ? text : *context;
    if (!p)
        return nullptr;
    p += wcsspn(p, delimiters);
    // The context stays on the terminator, so another call with a null text finds no token again.
    if (!*p) {
        *context = p;
        return nullptr;
    }
    char16_t* token = p;
    p += wcscspn(p, delimiters);
    if (*p)
        *p++ = 0;
    *context = p;
    return token;
}

// The copy comes from malloc and belongs to the caller, who releases it with free. The result is
// null for a null text or when the allocation fails.
char16_t* _wcsdup(const char16_t* text)
{
    if (!text)
        return nullptr;
    size_t bytes = (wcslen(text) + 1) * sizeof(char16_t);
    auto* copy = static_cast<char16_t*>(std::malloc(bytes));
    if (copy)
        std::memcpy(copy, text, bytes);
    return copy;
}

int wcscmp(const char16_t* a, const char16_t* b)
{
    // The largest possible count leaves the terminator to end the comparison.
    return wcsncmp(a, b, static_cast<size_t>(-1));
}

int wcsncmp(const char16_t* a, const char16_t* b, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
        if (!a[i])
            return 0;
    }
    return 0;
}

int _wcsicmp(const char16_t* a, const char16_t* b)
{
    return _wcsnicmp(a, b, static_cast<size_t>(-1));
}

int _wcsnicmp(const char16_t* a, const char16_t* b, size_t count)
{
    const CaseTable& table = CaseTable::Get();
    for (size_t i = 0; i < count; ++i) {
        // Folding to lower case also settles where symbols fall: '_' (0x5F) comes before 'Z',
        // which is compared as 'z' (0x7A).
        char16_t x = table.Lower(a[i]);
        char16_t y = table.Lower(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
        if (!x)
            return 0;
    }
    return 0;
}

errno_t _wcslwr_s(char16_t* text, size_t size)
{
    return MapInPlace(text, size, win32::ToLowerChar);
}

errno_t _wcsupr_s(char16_t* text, size_t size)
{
    return MapInPlace(text, size, win32::ToUpperChar);
}

char16_t* _wcslwr(char16_t* text)
{
    if (text)
        for (char16_t* p = text; *p; ++p)
            *p = win32::ToLowerChar(*p);
    return text;
}

char16_t* _wcsupr(char16_t* text)
{
    if (text)
        for (char16_t* p = text; *p; ++p)
            *p = win32::ToUpperChar(*p);
    return text;
}

char16_t towlower(char16_t ch)
{
    return win32::ToLowerChar(ch);
}

char16_t towupper(char16_t ch)
{
    return win32::ToUpperChar(ch);
}

int iswspace(char16_t ch)
{
    return win32::IsSpaceChar(ch);
}

int iswdigit(char16_t ch)
{
    return ch >= u'0' && ch <= u'9';
}

int iswxdigit(char16_t ch)
{
    return DigitValue(ch) < 16;
}

int iswalpha(char16_t ch)
{
    return win32::IsAlphaChar(ch);
}

int iswalnum(char16_t ch)
{
    return iswdigit(ch) || iswalpha(ch);
}

int iswupper(char16_t ch)
{
    // A character is upper case if lowercasing changes it, so a letter without a case pair is
    // neither upper nor lower.
    return win32::ToLowerChar(ch) != ch;
}

int iswlower(char16_t ch)
{
    return win32::ToUpperChar(ch) != ch;
}

int _wtoi(const char16_t* text)
{
    // A number outside the range is clamped to the nearest limit of int and errno becomes ERANGE.
    return ToSigned<int>(text, nullptr, 10);
}

LONG _wtol(const char16_t* text)
{
    return ToSigned<LONG>(text, nullptr, 10);
}

LONGLONG _wtoi64(const char16_t* text)
{
    return ToSigned<LONGLONG>(text, nullptr, 10);
}

double _wtof(const char16_t* text)
{
    return wcstod(text, nullptr);
}

LONG wcstol(const char16_t* text, char16_t** end, int base)
{
    return ToSigned<LONG>(text, end, base);
}

ULONG wcstoul(const char16_t* text, char16_t** end, int base)
{
    return ToUnsigned<ULONG>(text, end, base);
}

LONGLONG _wcstoi64(const char16_t* text, char16_t** end, int base)
{
    return ToSigned<LONGLONG>(text, end, base);
}

ULONGLONG _wcstoui64(const char16_t* text, char16_t** end, int base)
{
    return ToUnsigned<ULONGLONG>(text, end, base);
}

LONGLONG wcstoll(const char16_t* text, char16_t** end, int base)
{
    return ToSigned<LONGLONG>(text, end, base);
}

ULONGLONG wcstoull(const char16_t* text, char16_t** end, int base)
{
    return ToUnsigned<ULONGLONG>(text, end, base);
}

double wcstod(const char16_t* text, char16_t** end)
{
    // Set before the null check, so end is defined on that path too.
    if (end)
        *end = const_cast<char16_t*>(text);
    if (!text)
        return 0.0;
    // Numbers are ASCII: take the ASCII prefix and let the C library parse it in the "C"
    // locale, whatever the process locale's decimal point is.
    std::string ascii;
    for (const char16_t* p = text; *p && *p < 0x80; ++p)
        ascii += static_cast<char>(*p);
    static locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", nullptr);
    char* asciiEnd = nullptr;
    double value = strtod_l(ascii.c_str(), &asciiEnd, cLocale);
    // Each byte of the ASCII copy stands for one char16_t, so the byte offset is also the offset
    // in text. If nothing was parsed it is 0 and end is the start.
    if (end)
        *end = const_cast<char16_t*>(text) + (asciiEnd - ascii.c_str());
    return value;
}

errno_t _itow_s(int value, char16_t* buffer, size_t size, int radix)
{
    return SignedToText(value, buffer, size, radix);
}

errno_t _ltow_s(LONG value, char16_t* buffer, size_t size, int radix)
{
    return SignedToText(value, buffer, size, radix);
}

errno_t _ultow_s(ULONG value, char16_t* buffer, size_t size, int radix)
{
    return NumberToText(value, false, buffer, size, radix);
}

errno_t _i64tow_s(LONGLONG value, char16_t* buffer, size_t size, int radix)
{
    return SignedToText(value, buffer, size, radix);
}

errno_t _ui64tow_s(ULONGLONG value, char16_t* buffer, size_t size, int radix)
{
    return NumberToText(value, false, buffer, size, radix);
}

int lstrlenW(LPCWSTR text)
{
    return static_cast<int>(win32::WideLength(text));
}

int lstrlenA(LPCSTR text)
{
    return text ? static_cast<int>(std::strlen(text)) : 0;
}

LPWSTR lstrcpyW(LPWSTR dest, LPCWSTR src)
{
    if (!dest || !src)
        return nullptr;
    // The extra unit carries the terminator. No size is known here, so the caller must provide
    // enough room in dest.
    std::memmove(dest, src, (wcslen(src) + 1) * sizeof(WCHAR));
    return dest;
}

LPWSTR lstrcpynW(LPWSTR dest, LPCWSTR src, int maxLength)
{
    // maxLength includes the terminator, so 1 stores just an empty string. With 0, dest is
    // returned without being written.
    if (!dest || !src || maxLength <= 0)
        return maxLength == 0 ? dest : nullptr;
    size_t n = wcsnlen(src, static_cast<size_t>(maxLength - 1));
    std::memmove(dest, src, n * sizeof(WCHAR));
    dest[n] = 0;
    return dest;
}

LPWSTR lstrcatW(LPWSTR dest, LPCWSTR src)
{
    if (!dest || !src)
        return nullptr;
    lstrcpyW(dest + wcslen(dest), src);
    return dest;
}

int lstrcmpW(LPCWSTR a, LPCWSTR b)
{
    // Null sorts before any string, and two nulls are equal.
    if (!a || !b)
        return (a ? 1 : 0) - (b ? 1 : 0);
    // No flags means the word sort, with accents, case and then hyphens as tie-breakers, unlike
    // the plain unit order of wcscmp.
    int r = win32::CollateText(a, b, 0);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int lstrcmpiW(LPCWSTR a, LPCWSTR b)
{
    if (!a || !b)
        return (a ? 1 : 0) - (b ? 1 : 0);
    int r = win32::CollateText(a, b, NORM_IGNORECASE);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int lstrcmpA(LPCSTR a, LPCSTR b)
{
    if (!a || !b)
        return (a ? 1 : 0) - (b ? 1 : 0);
    // The converted strings are temporaries that live until the whole expression ends, so both
    // pointers stay valid during the call.
    return lstrcmpW(win32::AnsiToWide(a).c_str(), win32::AnsiToWide(b).c_str());
}

int lstrcmpiA(LPCSTR a, LPCSTR b)
{
    if (!a || !b)
        return (a ? 1 : 0) - (b ? 1 : 0);
    return lstrcmpiW(win32::AnsiToWide(a).c_str(), win32::AnsiToWide(b).c_str());
}

LPWSTR CharLowerW(LPWSTR text)
{
    // The argument may be a character in the low 16 bits instead of a pointer, and the result is
    // returned the same way. A null pointer also takes this branch and comes back as null, because
    // character 0 maps to itself.
    if (IsCharacterInPointer(text))
        return reinterpret_cast<LPWSTR>(
            static_cast<uintptr_t>(win32::ToLowerChar(static_cast<char16_t>(reinterpret_cast<uintptr_t>(text)))));
    return _wcslwr(text);
}

LPWSTR CharUpperW(LPWSTR text)
{
    if (IsCharacterInPointer(text))
        return reinterpret_cast<LPWSTR>(
            static_cast<uintptr_t>(win32::ToUpperChar(static_cast<char16_t>(reinterpret_cast<uintptr_t>(text)))));
    return _wcsupr(text);
}

// Maps exactly length units and does not stop at a terminator.
DWORD CharLowerBuffW(LPWSTR text, DWORD length)
{
    if (!text)
        return 0;
    for (DWORD i = 0; i < length; ++i)
        text[i] = win32::ToLowerChar(text[i]);
    return length;
}

DWORD CharUpperBuffW(LPWSTR text, DWORD length)
{
    if (!text)
        return 0;
    for (DWORD i = 0; i < length; ++i)
        text[i] = win32::ToUpperChar(text[i]);
    return length;
}

BOOL IsCharAlphaW(WCHAR ch)
{
    return win32::IsAlphaChar(ch) ? TRUE : FALSE;
}

BOOL IsCharAlphaNumericW(WCHAR ch)
{
    return iswalnum(ch) ? TRUE : FALSE;
}

BOOL IsCharUpperW(WCHAR ch)
{
    return iswupper(ch) ? TRUE : FALSE;
}

BOOL IsCharLowerW(WCHAR ch)
{
    return iswlower(ch) ? TRUE : FALSE;
}

LPWSTR CharNextW(LPCWSTR text)
{
    if (!text)
        return nullptr;
    // At the terminator the position does not move, so repeated calls do not run past the end.
    if (!*text)
        return const_cast<LPWSTR>(text);
    // A surrogate pair is one character.
    if (text[0] >= 0xD800 && text[0] <= 0xDBFF && text[1] >= 0xDC00 && text[1] <= 0xDFFF)
        return const_cast<LPWSTR>(text + 2);
    return const_cast<LPWSTR>(text + 1);
}

LPWSTR CharPrevW(LPCWSTR start, LPCWSTR current)
{
    if (!start || !current || current <= start)
        return const_cast<LPWSTR>(start);
    LPCWSTR p = current - 1;
    // The comparison with start comes first so that p[-1] is not read in front of the text. A low
    // surrogate without its partner counts as one character.
    if (p > start && p[0] >= 0xDC00 && p[0] <= 0xDFFF && p[-1] >= 0xD800 && p[-1] <= 0xDBFF)
        --p;
    return const_cast<LPWSTR>(p);
}
