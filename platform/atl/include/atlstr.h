/*
 * A string class over std::basic_string, with one template serving both character widths.
 * Pointers, single characters and strings of the other width are brought to the own width, the
 * last through Convert, and then handled by the standard string. A null pointer counts as empty
 * text in the constructors, assignments and appends defined here. Formatting checks its arguments
 * at compile time, turns strings into pointers, and hands them to a C variadic function. Pointers
 * obtained from a string stay good only until it is next changed or destroyed.
 */
#pragma once

// ATL's CString over the layer's text functions: CStringW holds UTF-16 (WCHAR), CStringA
// bytes in the ANSI code page (949), CString is CStringW. Text of the other width converts
// through the ANSI code page, as ATL does. Indexes and lengths are int, in code units.
//
// Format takes printf arguments with the Windows rules (wformat.h); a CString argument is
// passed as its text, so "%s" with a CString works with or without an (LPCWSTR) cast.

#include "stringapiset.h"
#include "wformat.h"
#include "winstring.h"
#include "wintypes.h"

#include <compare>
#include <cstdarg>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

template <class CharT> class CStringT;

namespace atl_detail {

// Has no general definition, so CStringT for a type other than char16_t or char does not compile.
template <class CharT> struct OtherChar;
template <> struct OtherChar<char16_t> {
    using type = char;
};
template <> struct OtherChar<char> {
    using type = char16_t;
};

// Format arguments: a CString goes as its text pointer, everything else as it is.
template <class T> std::decay_t<const T> PassArg(const T& value)
{
    // The decayed return type turns an array, such as a string literal, into a pointer.
    return value;
}

// Preferred over the general overload for strings. The pointer belongs to the caller's argument,
// which outlives the formatting call.
template <class C> const C* PassArg(const CStringT<C>& value)
{
    return value.GetString();
}

} // namespace atl_detail

template <class CharT> class CStringT {
public:
    using XCHAR = CharT;
    using PXSTR = CharT*;
    using PCXSTR = const CharT*;
    using YCHAR = typename atl_detail::OtherChar<CharT>::type;
    using PYSTR = YCHAR*;
    using PCYSTR = const YCHAR*;
    using StringType = std::basic_string<CharT>;

    CStringT() = default;
    CStringT(const CStringT&) = default;
    CStringT(CStringT&&) noexcept = default;
    CStringT& operator=(const CStringT&) = default;
    CStringT& operator=(CStringT&&) noexcept = default;

    CStringT(PCXSTR text)
    {
        if (text)
            m_text = text;
    }
    // The length is taken on trust: text must have that many units, and zeros among them are kept.
    // Zero or a negative length gives an empty string.
    CStringT(PCXSTR text, int length)
    {
        if (text && length > 0)
            m_text.assign(text, static_cast<size_t>(length));
    }
    CStringT(PCYSTR text)
    {
        if (text)
            m_text = Convert(std::basic_string_view<YCHAR>(text));
    }
    CStringT(PCYSTR text, int length)
    {
        if (text && length > 0)
            m_text = Convert(std::basic_string_view<YCHAR>(text, static_cast<size_t>(length)));
    }
    // Passes the length along, so the conversion is given the whole text, not just the part before
    // an embedded zero.
    CStringT(const CStringT<YCHAR>& other)
        : m_text(Convert(std::basic_string_view<YCHAR>(other.GetString(), static_cast<size_t>(other.GetLength()))))
    {
    }
    // Explicit, so that a character does not silently become a string. A repeat of zero or less
    // gives an empty string.
    explicit CStringT(CharT ch, int repeat = 1)
    {
        if (repeat > 0)
            m_text.assign(static_cast<size_t>(repeat), ch);
    }
    explicit CStringT(std::basic_string_view<CharT> text)
        : m_text(text)
    {
    }
    CStringT(const StringType& text)
        : m_text(text)
    {
    }

    CStringT& operator=(PCXSTR text)
    {
        SetString(text);
        return *this;
    }
    // Converts into a temporary and then moves it in. Null gives an empty string.
    CStringT& operator=(PCYSTR text) { return *this = CStringT(text); }
    CStringT& operator=(CharT ch)
    {
        m_text.assign(1, ch);
        return *this;
    }
    CStringT& operator=(const CStringT<YCHAR>& other) { return *this = CStringT(other); }

    CStringT& operator+=(const CStringT& other)
    {
        m_text += other.m_text;
        return *this;
    }
    CStringT& operator+=(PCXSTR text)
    {
        if (text)
            m_text += text;
        return *this;
    }
    CStringT& operator+=(PCYSTR text) { return *this += CStringT(text); }
    CStringT& operator+=(CharT ch)
    {
        m_text += ch;
        return *this;
    }

    operator PCXSTR() const { return m_text.c_str(); }
    PCXSTR GetString() const { return m_text.c_str(); }
    // Counts units, not characters: in CStringW a character outside the basic plane, stored as a
    // surrogate pair, counts as 2.
    int GetLength() const { return static_cast<int>(m_text.size()); }
    bool IsEmpty() const { return m_text.empty(); }
    void Empty() { m_text.clear(); }
    const StringType& Std() const { return m_text; }

    // at() throws std::out_of_range for a bad index. A negative one becomes a huge size_t and
    // throws too, and so does an index equal to the length.
    CharT GetAt(int index) const { return m_text.at(static_cast<size_t>(index)); }
    void SetAt(int index, CharT ch) { m_text.at(static_cast<size_t>(index)) = ch; }
    // Any integer index, so that s[i] never competes with the pointer conversion.
    template <class I>
    requires std::is_integral_v<I> CharT operator[](I index) const { return m_text.at(static_cast<size_t>(index)); }

    void SetString(PCXSTR text)
    {
        if (text)
            m_text = text; // also right when text points into this string
        else
            m_text.clear();
    }
    void SetString(PCXSTR text, int length)
    {
        // The temporary is complete before the old text is dropped, so text may point into this
        // string.
        if (text && length > 0)
            m_text = StringType(text, static_cast<size_t>(length));
        else
            m_text.clear();
    }
    void Append(PCXSTR text) { *this += text; }
    void Append(PCXSTR text, int length)
    {
        if (text && length > 0)
            m_text.append(text, static_cast<size_t>(length));
    }
    void Append(const CStringT& other) { m_text += other.m_text; }
    void AppendChar(CharT ch) { m_text += ch; }
    // Only shortens: with length 5, Truncate(3) keeps three units, while Truncate(9) and
    // Truncate(-1) change nothing.
    void Truncate(int length)
    {
        if (length >= 0 && length < GetLength())
            m_text.resize(static_cast<size_t>(length));
    }

    // Code unit order, as wcscmp; Collate is the locale's order.
    int Compare(PCXSTR text) const;
    int CompareNoCase(PCXSTR text) const;
    int Collate(PCXSTR text) const;
    int CollateNoCase(PCXSTR text) const;

    // The count is deliberately generous, so the two-argument form has to cut it to what is left
    // after first.
    CStringT Mid(int first) const { return Mid(first, GetLength()); }
    CStringT Mid(int first, int count) const;
    CStringT Left(int count) const;
    CStringT Right(int count) const;

    int Find(CharT ch, int start = 0) const;
    int Find(PCXSTR text, int start = 0) const;
    int ReverseFind(CharT ch) const;
    int FindOneOf(PCXSTR chars) const;

    int Replace(CharT oldChar, CharT newChar);
    int Replace(PCXSTR oldText, PCXSTR newText);
    int Remove(CharT ch);
    int Insert(int index, CharT ch);
    int Insert(int index, PCXSTR text);
    int Delete(int index, int count = 1);

    CStringT& MakeLower();
    CStringT& MakeUpper();
    CStringT& MakeReverse();

    CStringT& Trim() { return TrimRight().TrimLeft(); }
    CStringT& Trim(CharT ch) { return TrimRight(ch).TrimLeft(ch); }
    CStringT& Trim(PCXSTR chars) { return TrimRight(chars).TrimLeft(chars); }
    CStringT& TrimLeft();
    CStringT& TrimLeft(CharT ch);
    CStringT& TrimLeft(PCXSTR chars);
    CStringT& TrimRight();
    CStringT& TrimRight(CharT ch);
    CStringT& TrimRight(PCXSTR chars);

    // The next token after start, skipping leading delimiters; start moves past it, or
    // becomes -1 (with an empty result) when no token is left.
    CStringT Tokenize(PCXSTR delimiters, int& start) const;
    CStringT SpanIncluding(PCXSTR chars) const;
    CStringT SpanExcluding(PCXSTR chars) const;

    // Direct writing: GetBuffer(n) gives room for n characters plus a terminator;
    // ReleaseBuffer(-1) takes the length up to the first terminator, ReleaseBuffer(n) n.
    PXSTR GetBuffer() { return m_text.data(); }
    // Writing through the pointer doesn't change the length stored in m_text. Call ReleaseBuffer
    // afterwards, before using GetLength or other methods.
    PXSTR GetBuffer(int minLength);
    PXSTR GetBufferSetLength(int length);
    void ReleaseBuffer(int newLength = -1);
    void ReleaseBufferSetLength(int newLength) { ReleaseBuffer(newLength); }
    void Preallocate(int length)
    {
        if (length > 0)
            m_text.reserve(static_cast<size_t>(length));
    }
    void FreeExtra() { m_text.shrink_to_fit(); }

    template <class... Args> void Format(PCXSTR format, const Args&... args)
    {
        // A class object can't go safely through "...", so a std::string argument stops the build
        // here, while a CStringT passes because PassArg has made it a pointer.
        static_assert((std::is_trivially_copyable_v<decltype(atl_detail::PassArg(args))> && ...),
            "Format takes printf arguments: pass text as a pointer (.c_str(), GetString())");
        // Built apart from this string, so an argument may be the string itself: s.Format(u"%s!",
        // s) with "ab" gives "ab!". Writing in place would destroy the argument while it was being
        // read.
        CStringT result;
        result.AppendFormatArgs(format, atl_detail::PassArg(args)...);
        *this = std::move(result);
    }
    template <class... Args> void AppendFormat(PCXSTR format, const Args&... args)
    {
        static_assert((std::is_trivially_copyable_v<decltype(atl_detail::PassArg(args))> && ...),
            "AppendFormat takes printf arguments: pass text as a pointer (.c_str(), GetString())");
        AppendFormatArgs(format, atl_detail::PassArg(args)...);
    }
    void FormatV(PCXSTR format, va_list args);
    void AppendFormatV(PCXSTR format, va_list args);

    friend CStringT operator+(const CStringT& a, const CStringT& b)
    {
        CStringT r(a);
        r += b;
        return r;
    }
    friend CStringT operator+(const CStringT& a, PCXSTR b)
    {
        CStringT r(a);
        r += b;
        return r;
    }
    // This overload and the next ones for pointers and characters let one side be plain text; a
    // null pointer adds nothing.
    friend CStringT operator+(PCXSTR a, const CStringT& b)
    {
        CStringT r(a);
        r += b;
        return r;
    }
    friend CStringT operator+(const CStringT& a, CharT b)
    {
        CStringT r(a);
        r += b;
        return r;
    }
    friend CStringT operator+(CharT a, const CStringT& b)
    {
        // Uses the explicit character constructor with its default repeat of 1.
        CStringT r(a);
        r += b;
        return r;
    }

    // Compares the stored strings with their lengths, so embedded zeros count; a pointer operand
    // ends at its terminator.
    friend bool operator==(const CStringT& a, const CStringT& b) { return a.m_text == b.m_text; }
    friend bool operator==(const CStringT& a, PCXSTR b) { return a.Compare(b) == 0; }
    // Turns the sign of Compare into an ordering: a negative result <=> 0 is less. The compiler
    // derives <, <=, > and >= from it.
    friend auto operator<=>(const CStringT& a, const CStringT& b) { return a.Compare(b.GetString()) <=> 0; }
    friend auto operator<=>(const CStringT& a, PCXSTR b) { return a.Compare(b) <=> 0; }

private:
    static StringType Convert(std::basic_string_view<YCHAR> text);
    // C variadic, so it sees no argument types; arguments must pass through PassArg and the check
    // in Format or AppendFormat first.
    void AppendFormatArgs(PCXSTR format, ...);

    StringType m_text;
};

using CStringW = CStringT<char16_t>;
using CStringA = CStringT<char>;
using CString = CStringW;
using CAtlStringW = CStringW;
using CAtlStringA = CStringA;
using CAtlString = CString;

// Stops each including source from instantiating the class itself; the members declared without a
// body must be instantiated in one source. Member templates such as Format are still instantiated
// where they are used.
extern template class CStringT<char16_t>;
extern template class CStringT<char>;

// Hashes the full length, embedded zeros included, to agree with ==: equal strings must have equal
// hashes in unordered containers.
template <class CharT> struct std::hash<CStringT<CharT>> {
    size_t operator()(const CStringT<CharT>& s) const noexcept
    {
        return std::hash<std::basic_string_view<CharT>>()(
            std::basic_string_view<CharT>(s.GetString(), static_cast<size_t>(s.GetLength())));
    }
};
