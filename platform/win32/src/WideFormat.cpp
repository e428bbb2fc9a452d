/*
 * Implements the Windows printf family for UTF-16 and narrow text, with Windows rules for argument
 * sizes and string widths on top of the C library's number formatting. Format is the single
 * engine: it parses each conversion into a Spec, takes the argument from the va_list and appends
 * the result to a growing string. The bounded functions then copy that string into the caller's
 * buffer through BoundedFormat, and the counting functions return only its length. The variadic
 * functions open a va_list and pass it on.
 */
#include "wformat.h"

#include "stringapiset.h"
#include "winstring.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <type_traits>

namespace {

// swprintf_s and sprintf_s: no count of their own, only the buffer bounds the text.
constexpr size_t kNoCount = static_cast<size_t>(-2);

// The size prefix of a conversion. It decides how wide an argument is taken from the va_list, so a
// wrong mapping would also shift the arguments after it.
enum class Size { Default, Char, Short, Long, LongLong, Int32, Int64, Pointer, LongDouble, Wide };

// One parsed conversion. A precision of -1 means none was given, which differs from 0: for
// strings, 0 prints nothing and -1 prints everything.
struct Spec {
    bool left = false;
    bool plus = false;
    bool space = false;
    bool alt = false;
    bool zero = false;
    int width = 0;
    int precision = -1;
    Size size = Size::Default;
    char conversion = 0;
};

// Counts up to the terminator or the precision, whichever comes first. The limit is tested before
// the character is read, so text with a precision need not be terminated.
template <class C> size_t Length(const C* text, int precision)
{
    size_t n = 0;
    size_t limit = precision < 0 ? static_cast<size_t>(-1) : static_cast<size_t>(precision);
    while (n < limit && text[n])
        ++n;
    return n;
}

// Fills up to the field width and never shortens the body: ab with width 5 gets three fill
// characters, abcdef gets none. Left alignment wins over the zero flag, because zeros on the right
// would change how the text reads.
template <class C> void AppendPadded(std::basic_string<C>& out, std::basic_string_view<C> body, const Spec& conv)
{
    size_t width = conv.width > 0 ? static_cast<size_t>(conv.width) : 0;
    size_t pad = body.size() < width ? width - body.size() : 0;
    if (conv.left) {
        out += body;
        out.append(pad, C(' '));
    } else {
        // The Windows runtime pads strings with zeros too when asked.
        out.append(pad, conv.zero ? C('0') : C(' '));
        out += body;
    }
}

template <class C> void AppendAscii(std::basic_string<C>& out, const char* text, size_t length)
{
    // The step through unsigned char keeps bytes from 0x80 up from being sign-extended into 0xFFxx
    // units.
    for (size_t i = 0; i < length; ++i)
        out += static_cast<C>(static_cast<unsigned char>(text[i]));
}

// Numbers go through the C library with a conversion of our own making, so the flags, width and
// precision rules are the standard ones.
template <class C, class Value>
void AppendNumber(std::basic_string<C>& out, const Spec& conv, const char* length, Value value)
{
    // Width and precision are plain numbers by now, even if the caller wrote a star, so the value
    // is the only argument passed on. For example, %+6d is rebuilt as %+6lld and prints 42 as
    // three spaces and +42.
    std::string format = "%";
    if (conv.left)
        format += '-';
    if (conv.plus)
        format += '+';
    if (conv.space)
        format += ' ';
    if (conv.alt)
        format += '#';
    if (conv.zero)
        format += '0';
    if (conv.width > 0)
        format += std::to_string(conv.width);
    if (conv.precision >= 0)
        format += '.' + std::to_string(conv.precision);
    // Must match the type of Value: ll for the 64-bit integers, empty for double.
    format += length;
    format += conv.conversion;
    char small[128];
    int n = std::snprintf(small, sizeof(small), format.c_str(), value);
    if (n < 0)
        return;
    // snprintf returns the full length without the terminator, so n equal to the buffer size
    // already means the text was cut. The second pass then gets a buffer of exactly n + 1.
    if (static_cast<size_t>(n) < sizeof(small)) {
        AppendAscii(out, small, static_cast<size_t>(n));
        return;
    }
    std::string large(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(large.data(), large.size(), format.c_str(), value);
    AppendAscii(out, large.data(), static_cast<size_t>(n));
}

// Wide text into a format of either width.
void AppendText(std::u16string& out, std::u16string_view text)
{
    out += text;
}

void AppendText(std::string& out, std::u16string_view text)
{
    out += win32::WideToAnsi(text);
}

// Narrow text into a format of either width; only a change of width needs a conversion.
void AppendText(std::u16string& out, std::string_view text)
{
    out += win32::AnsiToWide(text);
}

void AppendText(std::string& out, std::string_view text)
{
    out += text;
}

// Prints a string argument of either width into output of either width. The precision limits how
// much is read and also how much is written.
template <class C, class Arg> void AppendString(std::basic_string<C>& out, const Arg* arg, const Spec& conv)
{
    // A null pointer prints as (null), and the precision applies to it as well: %.3s gives (nu.
    static constexpr Arg kNull[] = { '(', 'n', 'u', 'l', 'l', ')', 0 };
    if (!arg)
        arg = kNull;
    std::basic_string<C> body;
    AppendText(body, std::basic_string_view<Arg>(arg, Length(arg, conv.precision)));
    // Conversion can produce more units than it read, so the limit is applied again to the result.
    if (conv.precision >= 0 && body.size() > static_cast<size_t>(conv.precision))
        body.resize(static_cast<size_t>(conv.precision));
    AppendPadded(out, std::basic_string_view<C>(body), conv);
}

// Appends the formatted text to `out`, keeps what was there and returns the number of units added.
// The va_list is used up by the call.
template <class C> size_t Format(std::basic_string<C>& out, const C* format, va_list args)
{
    constexpr bool wideFormat = std::is_same_v<C, char16_t>;
    size_t start = out.size();
    if (!format)
        return 0;
    const C* p = format;
    while (*p) {
        if (*p != C('%')) {
            const C* run = p;
            while (*p && *p != C('%'))
                ++p;
            out.append(run, static_cast<size_t>(p - run));
            continue;
        }
        // Remembers the percent sign so that an incomplete or unknown conversion can be copied out
        // as it was written.
        const C* specStart = p++;
        Spec conv;
        // Flags may come in any order and may repeat. A leading 0 is taken here as a flag, so in
        // %08d the width is read as 8.
        for (;; ++p) {
            if (*p == C('-'))
                conv.left = true;
            else if (*p == C('+'))
                conv.plus = true;
            else if (*p == C(' '))
                conv.space = true;
            else if (*p == C('#'))
                conv.alt = true;
            else if (*p == C('0'))
                conv.zero = true;
            else
                break;
        }
        if (*p == C('*')) {
            conv.width = va_arg(args, int);
            if (conv.width < 0) {
                conv.left = true;
                // A negative width from the argument means left alignment, so -6 acts like %-6.
                // The smallest int has no positive counterpart and is treated as no width.
                conv.width = conv.width == INT32_MIN ? 0 : -conv.width;
            }
            ++p;
        } else {
            while (*p >= C('0') && *p <= C('9')) {
                // Once the number exceeds 100000000 further digits are skipped. The largest
                // possible result is 1000000009, which still fits an int.
                conv.width = conv.width > 100000000 ? conv.width : conv.width * 10 + (*p - C('0'));
                ++p;
            }
        }
        if (*p == C('.')) {
            ++p;
            // A dot with no digits means precision 0, while a negative star argument counts as no
            // precision at all.
            conv.precision = 0;
            if (*p == C('*')) {
                conv.precision = va_arg(args, int);
                if (conv.precision < 0)
                    conv.precision = -1;
                ++p;
            } else {
                while (*p >= C('0') && *p <= C('9')) {
                    conv.precision = conv.precision > 100000000 ? conv.precision : conv.precision * 10 + (*p - C('0'));
                    ++p;
                }
            }
        }
        switch (*p) {
        case C('h'):
            ++p;
            conv.size = Size::Short;
            if (*p == C('h')) {
                ++p;
                conv.size = Size::Char;
            }
            break;
        case C('l'):
            ++p;
            conv.size = Size::Long;
            if (*p == C('l')) {
                ++p;
                conv.size = Size::LongLong;
            }
            break;
        case C('L'):
            ++p;
            conv.size = Size::LongDouble;
            break;
        case C('w'):
            ++p;
            conv.size = Size::Wide;
            break;
        case C('z'):
        case C('t'):
        case C('j'):
            ++p;
            conv.size = Size::Pointer;
            break;
        case C('I'):
            ++p;
            if (p[0] == C('6') && p[1] == C('4')) {
                p += 2;
                conv.size = Size::Int64;
            } else if (p[0] == C('3') && p[1] == C('2')) {
                p += 2;
                conv.size = Size::Int32;
            } else {
                conv.size = Size::Pointer;
            }
            break;
        default: break;
        }
        C conversion = *p;
        // The format ended inside a conversion. The raw text is kept, so 50% prints as 50%.
        if (!conversion) {
            out.append(specStart, static_cast<size_t>(p - specStart));
            break;
        }
        ++p;
        // A wide character may not fit a char. The question mark never reaches snprintf, since
        // only the ASCII letters handled below lead to AppendNumber.
        conv.conversion = conversion < 0x80 ? static_cast<char>(conversion) : '?';
        switch (conversion) {
        case C('%'): out += C('%'); break;
        case C('d'):
        case C('i'): {
            long long value;
            // Small types arrive as int and are cut to size after reading: %hhd with 300 prints
            // 44. Everything is then widened to long long, so one AppendNumber call serves all
            // sizes.
            switch (conv.size) {
            case Size::Char: value = static_cast<signed char>(va_arg(args, int)); break;
            case Size::Short: value = static_cast<short>(va_arg(args, int)); break;
            case Size::LongLong:
            case Size::Int64:
            case Size::LongDouble: value = va_arg(args, long long); break;
            case Size::Pointer: value = va_arg(args, ptrdiff_t); break;
            default:
                // long is 32-bit on Windows, so %ld takes an int
                value = va_arg(args, int);
                break;
            }
            AppendNumber(out, conv, "ll", value);
            break;
        }
        case C('u'):
        case C('o'):
        case C('x'):
        case C('X'): {
            unsigned long long value;
            switch (conv.size) {
            case Size::Char: value = static_cast<unsigned char>(va_arg(args, unsigned)); break;
            case Size::Short: value = static_cast<unsigned short>(va_arg(args, unsigned)); break;
            case Size::LongLong:
            case Size::Int64:
            case Size::LongDouble: value = va_arg(args, unsigned long long); break;
            case Size::Pointer: value = va_arg(args, size_t); break;
            // Reading 32 bits as unsigned before widening keeps the upper half zero, so -1 with %x
            // prints ffffffff and not sixteen digits.
            default: value = va_arg(args, unsigned); break;
            }
            AppendNumber(out, conv, "ll", value);
            break;
        }
        case C('e'):
        case C('E'):
        case C('f'):
        case C('F'):
        case C('g'):
        case C('G'):
        case C('a'):
        case C('A'):
            // long double is double on Windows, so %Lf takes a double as well
            AppendNumber(out, conv, "", va_arg(args, double));
            break;
        // Prints uppercase hex without a prefix, filled with zeros to the full pointer size: 16
        // digits for 8-byte pointers.
        case C('p'): {
            auto value = reinterpret_cast<uintptr_t>(va_arg(args, void*));
            char digits[2 * sizeof(void*) + 1];
            std::snprintf(digits, sizeof(digits), "%0*llX", static_cast<int>(2 * sizeof(void*)),
                static_cast<unsigned long long>(value));
            std::basic_string<C> body;
            AppendAscii(body, digits, std::strlen(digits));
            Spec padding = conv;
            // The digits are already zero-filled, so a larger field width is padded with spaces
            // only.
            padding.zero = false;
            AppendPadded(out, std::basic_string_view<C>(body), padding);
            break;
        }
        // The pointer is still taken from the list, so that later conversions read their own
        // arguments.
        case C('n'):
            // Writing through %n is refused, as the Windows runtime does by default.
            static_cast<void>(va_arg(args, void*));
            break;
        case C('s'):
        case C('S'):
        case C('c'):
        case C('C'): {
            // Lowercase s and c expect text of the format's own width, uppercase ones the opposite
            // width. An h prefix forces narrow and l or w forces wide, whatever the letter. In a
            // narrow format, %S has natural false and wideFormat false, which are equal, so the
            // argument is wide.
            bool natural = conversion == C('s') || conversion == C('c');
            bool wideArg;
            if (conv.size == Size::Short)
                wideArg = false;
            else if (conv.size == Size::Long || conv.size == Size::Wide)
                wideArg = true;
            else
                wideArg = natural == wideFormat;
            if (conversion == C('s') || conversion == C('S')) {
                if (wideArg)
                    AppendString(out, va_arg(args, const char16_t*), conv);
                else
                    AppendString(out, va_arg(args, const char*), conv);
            } else {
                int value = va_arg(args, int);
                Spec charSpec = conv;
                charSpec.precision = -1;
                if (wideArg) {
                    // The view below has an explicit length of 1, so a zero character is passed on
                    // as one character and not as an empty string.
                    const char16_t text[2] = { static_cast<char16_t>(value), 0 };
                    std::basic_string<C> body;
                    AppendText(body, std::u16string_view(text, 1));
                    AppendPadded(out, std::basic_string_view<C>(body), charSpec);
                } else {
                    const char text[2] = { static_cast<char>(value), 0 };
                    std::basic_string<C> body;
                    AppendText(body, std::string_view(text, 1));
                    AppendPadded(out, std::basic_string_view<C>(body), charSpec);
                }
            }
            break;
        }
        // An unknown conversion is copied out with its flags and width, and no value is taken for
        // it.
        default: out.append(specStart, static_cast<size_t>(p - specStart)); break;
        }
    }
    return out.size() - start;
}

// Formats in full first, then copies what fits. `size` is the buffer's capacity in units,
// including the terminator; `count` is the most text wanted. Returns the length written, or -1 if
// anything was lost or the arguments were unusable. A usable buffer is terminated on every path.
template <class C> int BoundedFormat(C* buffer, size_t size, size_t count, const C* format, va_list args)
{
    if (!buffer || size == 0)
        return -1;
    if (!format) {
        buffer[0] = 0;
        return -1;
    }
    std::basic_string<C> text;
    Format(text, format, args);
    // In this mode the text is cut to the buffer: abcdef into size 4 leaves abc and returns -1.
    if (count == _TRUNCATE) {
        size_t take = std::min(text.size(), size - 1);
        std::memcpy(buffer, text.data(), take * sizeof(C));
        buffer[take] = 0;
        return take == text.size() ? static_cast<int>(take) : -1;
    }
    // An explicit count may cut the text, but the cut text and its terminator must still fit. With
    // abcdef and count 3, size 10 gives abc and -1, while size 3 gives an empty buffer and -1.
    // With kNoCount nothing is cut, so text that is too long empties the buffer.
    size_t take = std::min(text.size(), count);
    if (take + 1 > size) {
        buffer[0] = 0;
        return -1;
    }
    std::memcpy(buffer, text.data(), take * sizeof(C));
    buffer[take] = 0;
    return take == text.size() ? static_cast<int>(take) : -1;
}

// The result leaves out the terminator, so a buffer for the text needs one unit more.
template <class C> int FormattedLength(const C* format, va_list args)
{
    if (!format)
        return -1;
    std::basic_string<C> text;
    Format(text, format, args);
    return static_cast<int>(text.size());
}

} // namespace

namespace win32 {

// Appends to existing text and returns only the length of the added part.
size_t AppendFormatV(std::u16string& out, const char16_t* format, va_list args)
{
    return Format(out, format, args);
}

size_t AppendFormatV(std::string& out, const char* format, va_list args)
{
    return Format(out, format, args);
}

std::u16string FormatW(const char16_t* format, ...)
{
    std::u16string out;
    va_list args;
    va_start(args, format);
    Format(out, format, args);
    va_end(args);
    return out;
}

std::string FormatA(const char* format, ...)
{
    std::string out;
    va_list args;
    va_start(args, format);
    Format(out, format, args);
    va_end(args);
    return out;
}

} // namespace win32

// Text that does not fit leaves an empty string, not a shortened one.
int vswprintf_s(char16_t* buffer, size_t size, const char16_t* format, va_list args)
{
    return BoundedFormat(buffer, size, kNoCount, format, args);
}

int swprintf_s(char16_t* buffer, size_t size, const char16_t* format, ...)
{
    va_list args;
    va_start(args, format);
    int result = vswprintf_s(buffer, size, format, args);
    va_end(args);
    return result;
}

// Accepts _TRUNCATE as `count` to keep as much text as the buffer holds.
int _vsnwprintf_s(char16_t* buffer, size_t size, size_t count, const char16_t* format, va_list args)
{
    return BoundedFormat(buffer, size, count, format, args);
}

int _snwprintf_s(char16_t* buffer, size_t size, size_t count, const char16_t* format, ...)
{
    va_list args;
    va_start(args, format);
    int result = _vsnwprintf_s(buffer, size, count, format, args);
    va_end(args);
    return result;
}

// Narrow counterpart of vswprintf_s: here %s takes narrow text and %S wide text.
int vsprintf_s(char* buffer, size_t size, const char* format, va_list args)
{
    return BoundedFormat(buffer, size, kNoCount, format, args);
}

int sprintf_s(char* buffer, size_t size, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int result = vsprintf_s(buffer, size, format, args);
    va_end(args);
    return result;
}

int _vsnprintf_s(char* buffer, size_t size, size_t count, const char* format, va_list args)
{
    return BoundedFormat(buffer, size, count, format, args);
}

int _snprintf_s(char* buffer, size_t size, size_t count, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int result = _vsnprintf_s(buffer, size, count, format, args);
    va_end(args);
    return result;
}

// Measuring reads the arguments, so a caller who then formats with the same list must make a
// va_copy first.
int _vscwprintf(const char16_t* format, va_list args)
{
    return FormattedLength(format, args);
}

int _scwprintf(const char16_t* format, ...)
{
    va_list args;
    va_start(args, format);
    int result = _vscwprintf(format, args);
    va_end(args);
    return result;
}

// Counts chars of the converted output, so wide arguments are measured after conversion to narrow
// text.
int _vscprintf(const char* format, va_list args)
{
    return FormattedLength(format, args);
}

int _scprintf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int result = _vscprintf(format, args);
    va_end(args);
    return result;
}
