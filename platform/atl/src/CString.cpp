/*
 * Implements a string class template for narrow and UTF-16 text on top of a standard string held
 * in m_text. Members are written once for both widths; where the widths differ, overloads in the
 * unnamed namespace are picked by character type and hand the harder work to the win32 layer.
 * Positions and counts are int at the interface, with -1 for not found, and become size_t only
 * after a range check or clamp. Two protocols need a set order of calls: GetBuffer, write,
 * ReleaseBuffer; and repeated Tokenize calls sharing one start variable until it becomes -1.
 */
#include "atlstr.h"

#include <algorithm>
#include <cstring>

namespace {

// Per-width pieces: wide text uses the layer's case table and collation; narrow text is in
// the ANSI code page, where only ASCII letters have case and a double-byte character's
// second byte must not be touched.

bool IsLeadByte(char ch)
{
    auto b = static_cast<unsigned char>(ch);
    return b >= 0x81 && b <= 0xFE;
}

char AsciiLower(char ch)
{
    // Upper and lower case ASCII letters lie 32 apart: 'A' is 65 and 'a' is 97.
    return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch + 32) : ch;
}

char AsciiUpper(char ch)
{
    return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 32) : ch;
}

void MapCase(std::u16string& text, bool lower)
{
    for (auto& ch : text)
        ch = lower ? win32::ToLowerChar(ch) : win32::ToUpperChar(ch);
}

void MapCase(std::string& text, bool lower)
{
    for (size_t i = 0; i < text.size(); ++i) {
        // Steps over both bytes of a pair, since the second can have the value of an ASCII letter.
        // In the bytes 0x83 0x41, the 0x41 would otherwise be lowered to 0x61 and make a different
        // character. A lead byte at the very end just ends the loop.
        if (IsLeadByte(text[i])) {
            ++i;
            continue;
        }
        text[i] = lower ? AsciiLower(text[i]) : AsciiUpper(text[i]);
    }
}

bool IsSpace(char16_t ch)
{
    return win32::IsSpaceChar(ch);
}

bool IsSpace(char ch)
{
    // The range '\t' to '\r' is 9 to 13, so it also takes in line feed, vertical tab and form
    // feed.
    return ch == ' ' || (ch >= '\t' && ch <= '\r');
}

int CompareNoCase(const char16_t* a, const char16_t* b)
{
    return _wcsicmp(a, b);
}

int CompareNoCase(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        // Compared as unsigned, so bytes from 0x80 up sort after ASCII even where char is signed.
        // The terminator is 0, so a string that is a prefix of the other sorts first.
        auto x = static_cast<unsigned char>(AsciiLower(*a));
        auto y = static_cast<unsigned char>(AsciiLower(*b));
        if (x != y)
            return x < y ? -1 : 1;
        if (!x)
            return 0;
    }
}

int Collate(const char16_t* a, const char16_t* b, DWORD flags)
{
    return win32::CollateText(a, b, flags);
}

int Collate(const char* a, const char* b, DWORD flags)
{
    // Both sides are widened so that narrow text is ordered by the same collation as wide text.
    return win32::CollateText(win32::AnsiToWide(a), win32::AnsiToWide(b), flags);
}

std::u16string ConvertText(std::string_view text)
{
    return win32::AnsiToWide(text);
}

std::string ConvertText(std::u16string_view text)
{
    return win32::WideToAnsi(text);
}

// Lets null text be handled as an empty string. The array is static, so the returned pointer stays
// valid after the call.
template <class CharT> const CharT* OrEmpty(const CharT* text)
{
    static constexpr CharT kEmpty[1] = { 0 };
    return text ? text : kEmpty;
}

int Sign(int v)
{
    return v < 0 ? -1 : (v > 0 ? 1 : 0);
}

} // namespace

template <class CharT> typename CStringT<CharT>::StringType CStringT<CharT>::Convert(std::basic_string_view<YCHAR> text)
{
    // Overload choice does the work: the view has the other width's character type, so the
    // char16_t class narrows nothing here but widens from char, and the char class does the
    // reverse.
    return ConvertText(text);
}

template <class CharT> int CStringT<CharT>::Compare(PCXSTR text) const
{
    // The standard compare promises only a sign, so Sign reduces the result to -1, 0 or 1.
    return Sign(m_text.compare(OrEmpty(text)));
}

template <class CharT> int CStringT<CharT>::CompareNoCase(PCXSTR text) const
{
    // The leading :: is needed because the member of the same name hides the free overloads.
    return ::CompareNoCase(m_text.c_str(), OrEmpty(text));
}

template <class CharT> int CStringT<CharT>::Collate(PCXSTR text) const
{
    return Sign(::Collate(m_text.c_str(), OrEmpty(text), 0));
}

template <class CharT> int CStringT<CharT>::CollateNoCase(PCXSTR text) const
{
    return Sign(::Collate(m_text.c_str(), OrEmpty(text), NORM_IGNORECASE));
}

template <class CharT> CStringT<CharT> CStringT<CharT>::Mid(int first, int count) const
{
    int length = GetLength();
    first = std::clamp(first, 0, length);
    // Limiting count by length - first avoids adding first and count, which could overflow. On
    // "abc", Mid(2, 5) has count cut to 1 and gives "c".
    count = std::clamp(count, 0, length - first);
    return CStringT(
        std::basic_string_view<CharT>(m_text).substr(static_cast<size_t>(first), static_cast<size_t>(count)));
}

template <class CharT> CStringT<CharT> CStringT<CharT>::Left(int count) const
{
    return Mid(0, count);
}

template <class CharT> CStringT<CharT> CStringT<CharT>::Right(int count) const
{
    count = std::clamp(count, 0, GetLength());
    return Mid(GetLength() - count, count);
}

template <class CharT> int CStringT<CharT>::Find(CharT ch, int start) const
{
    if (start < 0 || start >= GetLength())
        return -1;
    size_t pos = m_text.find(ch, static_cast<size_t>(start));
    return pos == StringType::npos ? -1 : static_cast<int>(pos);
}

template <class CharT> int CStringT<CharT>::Find(PCXSTR text, int start) const
{
    // Unlike the single character search, start may equal the length, because empty text matches
    // there: searching "abc" for "" from 3 gives 3.
    if (!text || start < 0 || start > GetLength())
        return -1;
    size_t pos = m_text.find(text, static_cast<size_t>(start));
    return pos == StringType::npos ? -1 : static_cast<int>(pos);
}

template <class CharT> int CStringT<CharT>::ReverseFind(CharT ch) const
{
    size_t pos = m_text.rfind(ch);
    return pos == StringType::npos ? -1 : static_cast<int>(pos);
}

template <class CharT> int CStringT<CharT>::FindOneOf(PCXSTR chars) const
{
    if (!chars || !*chars)
        return -1;
    size_t pos = m_text.find_first_of(chars);
    return pos == StringType::npos ? -1 : static_cast<int>(pos);
}

template <class CharT> int CStringT<CharT>::Replace(CharT oldChar, CharT newChar)
{
    if (oldChar == newChar)
        return 0;
    int count = 0;
    for (auto& ch : m_text) {
        if (ch == oldChar) {
            ch = newChar;
            ++count;
        }
    }
    return count;
}

template <class CharT> int CStringT<CharT>::Replace(PCXSTR oldText, PCXSTR newText)
{
    if (!oldText || !*oldText)
        return 0;
    std::basic_string_view<CharT> from(oldText);
    std::basic_string_view<CharT> to(OrEmpty(newText));
    // Build anew, so that replacement text containing the search text is never searched again
    // and either argument may point into this string.
    StringType result;
    int count = 0;
    size_t pos = 0;
    for (;;) {
        size_t hit = m_text.find(from, pos);
        if (hit == StringType::npos)
            break;
        result.append(m_text, pos, hit - pos);
        result += to;
        // Resumes after the match, so matches never overlap; from is not empty, so pos always
        // advances. Replacing "aa" by "b" in "aaa" matches once at 0, then copies the last "a",
        // giving "ba" and a count of 1.
        pos = hit + from.size();
        ++count;
    }
    if (count) {
        result.append(m_text, pos);
        m_text = std::move(result);
    }
    return count;
}

template <class CharT> int CStringT<CharT>::Remove(CharT ch)
{
    size_t before = m_text.size();
    m_text.erase(std::remove(m_text.begin(), m_text.end(), ch), m_text.end());
    return static_cast<int>(before - m_text.size());
}

template <class CharT> int CStringT<CharT>::Insert(int index, CharT ch)
{
    index = std::clamp(index, 0, GetLength());
    m_text.insert(static_cast<size_t>(index), 1, ch);
    return GetLength();
}

template <class CharT> int CStringT<CharT>::Insert(int index, PCXSTR text)
{
    index = std::clamp(index, 0, GetLength());
    StringType copy(OrEmpty(text)); // text may point into this string
    m_text.insert(static_cast<size_t>(index), copy);
    return GetLength();
}

template <class CharT> int CStringT<CharT>::Delete(int index, int count)
{
    int length = GetLength();
    // A negative index becomes 0 without shortening count, so Delete(-2, 3) removes the first
    // three characters.
    index = std::max(index, 0);
    if (count > 0 && index < length)
        m_text.erase(static_cast<size_t>(index), static_cast<size_t>(std::min(count, length - index)));
    return GetLength();
}

template <class CharT> CStringT<CharT>& CStringT<CharT>::MakeLower()
{
    MapCase(m_text, true);
    return *this;
}

template <class CharT> CStringT<CharT>& CStringT<CharT>::MakeUpper()
{
    MapCase(m_text, false);
    return *this;
}

template <class CharT> CStringT<CharT>& CStringT<CharT>::MakeReverse()
{
    std::reverse(m_text.begin(), m_text.end());
    return *this;
}

template <class CharT> CStringT<CharT>& CStringT<CharT>::TrimLeft()
{
    auto it = std::find_if(m_text.begin(), m_text.end(), [](CharT ch) { return !IsSpace(ch); });
    m_text.erase(m_text.begin(), it);
    return *this;
}

template <class CharT> CStringT<CharT>& CStringT<CharT>::TrimLeft(CharT ch)
{
    // With nothing but ch in the string the search gives npos, the largest size_t, and min turns
    // that into the full size, emptying the string.
    m_text.erase(0, std::min(m_text.find_first_not_of(ch), m_text.size()));
    return *this;
}

template <class CharT> CStringT<CharT>& CStringT<CharT>::TrimLeft(PCXSTR chars)
{
    if (chars && *chars)
        m_text.erase(0, std::min(m_text.find_first_not_of(chars), m_text.size()));
    return *this;
}

template <class CharT> CStringT<CharT>& CStringT<CharT>::TrimRight()
{
    while (!m_text.empty() && IsSpace(m_text.back()))
        m_text.pop_back();
    return *this;
}

template <class CharT> CStringT<CharT>& CStringT<CharT>::TrimRight(CharT ch)
{
    size_t last = m_text.find_last_not_of(ch);
    m_text.resize(last == StringType::npos ? 0 : last + 1);
    return *this;
}

template <class CharT> CStringT<CharT>& CStringT<CharT>::TrimRight(PCXSTR chars)
{
    if (chars && *chars) {
        size_t last = m_text.find_last_not_of(chars);
        m_text.resize(last == StringType::npos ? 0 : last + 1);
    }
    return *this;
}

// Skips leading delimiters, returns the next token and leaves start just past the delimiter that
// ended it. With "a,b" and ",", start goes 0, 2, 4 while "a" and "b" are returned; the third call
// finds 4 beyond the length, sets -1 and returns empty. Runs of delimiters yield no empty tokens,
// so callers should test start to detect the end.
template <class CharT> CStringT<CharT> CStringT<CharT>::Tokenize(PCXSTR delimiters, int& start) const
{
    int length = GetLength();
    if (start < 0 || start >= length) {
        start = -1;
        return CStringT();
    }
    if (!delimiters || !*delimiters) {
        // The rest is one token; move start to the end so a loop over tokens finishes.
        CStringT rest = Mid(start);
        start = length;
        return rest;
    }
    size_t from = m_text.find_first_not_of(delimiters, static_cast<size_t>(start));
    if (from == StringType::npos) {
        start = -1;
        return CStringT();
    }
    size_t to = m_text.find_first_of(delimiters, from);
    if (to == StringType::npos)
        to = m_text.size();
    start = static_cast<int>(to) + 1;
    return Mid(static_cast<int>(from), static_cast<int>(to - from));
}

template <class CharT> CStringT<CharT> CStringT<CharT>::SpanIncluding(PCXSTR chars) const
{
    // An empty or null set spans nothing here, whereas SpanExcluding then returns the whole
    // string.
    size_t n = chars && *chars ? m_text.find_first_not_of(chars) : 0;
    return Left(n == StringType::npos ? GetLength() : static_cast<int>(n));
}

template <class CharT> CStringT<CharT> CStringT<CharT>::SpanExcluding(PCXSTR chars) const
{
    size_t n = chars && *chars ? m_text.find_first_of(chars) : StringType::npos;
    return Left(n == StringType::npos ? GetLength() : static_cast<int>(n));
}

template <class CharT> typename CStringT<CharT>::PXSTR CStringT<CharT>::GetBuffer(int minLength)
{
    // Growing changes the string's real length, with zeros as filler, until ReleaseBuffer trims
    // it. GetBuffer(10) on "abc" leaves length 10; after the caller writes "hello" and its
    // terminator, ReleaseBuffer(-1) cuts it to 5. The pointer must not be used after a later
    // change that reallocates the text.
    if (minLength > GetLength())
        m_text.resize(static_cast<size_t>(minLength), CharT(0));
    return m_text.data();
}

template <class CharT> typename CStringT<CharT>::PXSTR CStringT<CharT>::GetBufferSetLength(int length)
{
    m_text.resize(static_cast<size_t>(std::max(length, 0)), CharT(0));
    return m_text.data();
}

template <class CharT> void CStringT<CharT>::ReleaseBuffer(int newLength)
{
    size_t size = m_text.size();
    if (newLength < 0) {
        // Up to the first terminator the caller wrote, never past the buffer.
        size_t n = 0;
        while (n < size && m_text[n])
            ++n;
        m_text.resize(n);
    } else {
        // An explicit length can only shorten the text; a larger one is capped at the current
        // size.
        m_text.resize(std::min(static_cast<size_t>(newLength), size));
    }
}

template <class CharT> void CStringT<CharT>::FormatV(PCXSTR format, va_list args)
{
    // Formatting goes into a separate string, so arguments that point into this string's own text
    // stay valid until the result replaces it.
    StringType result;
    win32::AppendFormatV(result, format, args);
    m_text = std::move(result);
}

template <class CharT> void CStringT<CharT>::AppendFormatV(PCXSTR format, va_list args)
{
    StringType result;
    win32::AppendFormatV(result, format, args);
    m_text += result;
}

template <class CharT> void CStringT<CharT>::AppendFormatArgs(PCXSTR format, ...)
{
    va_list args;
    va_start(args, format);
    AppendFormatV(format, args);
    va_end(args);
}

// The member bodies are visible only in this source file, so other sources link against these two
// instantiations. Another character type would need its own line here and its own helper
// overloads.
template class CStringT<char16_t>;
template class CStringT<char>;
