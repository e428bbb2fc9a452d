/*
 * Turns numbers, file times and raw bytes into the texts the services and cache use, reads time
 * texts back, and picks the last name out of a path. The two time functions mirror each other to
 * the whole second through the machine's local time zone, so a text written in one zone reads as
 * another instant in a different one. Input that the number and time functions refuse gives an
 * empty text or 0.
 */
#include "api/util/CloudStrings.h"

#include <cstdio>
#include <ctime>

namespace cloud {

namespace {

constexpr int kMaxDigits = 30;
constexpr char kDigits[] = "0123456789abcdef";
constexpr std::string_view kReserved = "$&+,/:;=?@";
// "#" ends the query: a value holding one would cut the address there.
constexpr std::string_view kUnsafe = "%<>{}|\\\"^`#";
// 100-ns ticks between 1601-01-01 and 1970-01-01.
constexpr uint64_t kUnixEpochTicks = 116444736000000000ull;
constexpr uint64_t kTicksPerSecond = 10000000ull;

} // namespace

std::string IntToString(int32_t value, int base)
{
    if (base <= 0 || base > 16)
        return {};
    if (value == 0)
        return "0";
    const bool negative = value < 0;
    // Negating as unsigned also covers the smallest value: -2147483648 has the magnitude
    // 2147483648, which an int32_t cannot hold.
    uint32_t magnitude = negative ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    std::string digits;
    // Base 1 never shrinks the value: the digit limit ends the loop.
    for (int count = 0; magnitude != 0 && count < kMaxDigits; ++count) {
        // Digits come out lowest first, so each goes to the front: 26 in base 16 gives "a", then
        // "1a".
        digits.insert(digits.begin(), kDigits[magnitude % static_cast<uint32_t>(base)]);
        magnitude /= static_cast<uint32_t>(base);
    }
    return negative ? "-" + digits : digits;
}

std::u16string FileTimeToText(uint64_t fileTime)
{
    if (fileTime == 0)
        return {};
    // The subtraction is signed so that a time before 1970 becomes negative instead of wrapping.
    // The fraction of a second is dropped.
    const auto seconds
        = static_cast<int64_t>(fileTime / kTicksPerSecond) - static_cast<int64_t>(kUnixEpochTicks / kTicksPerSecond);
    const time_t when = static_cast<time_t>(seconds);
    tm local {};
    if (!localtime_r(&when, &local))
        return {};
    char text[32];
    std::snprintf(text, sizeof text, "%04u%02u%02u%02u%02u%02u", unsigned(local.tm_year + 1900),
        unsigned(local.tm_mon + 1), unsigned(local.tm_mday), unsigned(local.tm_hour), unsigned(local.tm_min),
        unsigned(local.tm_sec));
    return std::u16string(text, text + std::char_traits<char>::length(text));
}

uint64_t FileTimeFromText(std::u16string_view text)
{
    if (text.size() < 14)
        return 0;
    int parts[6] {};
    const int widths[6] { 4, 2, 2, 2, 2, 2 };
    size_t at = 0;
    for (int i = 0; i < 6; ++i) {
        for (int k = 0; k < widths[i]; ++k, ++at) {
            const char16_t c = text[at];
            if (c < u'0' || c > u'9')
                return 0;
            parts[i] = parts[i] * 10 + (c - u'0');
        }
    }
    tm local {};
    local.tm_year = parts[0] - 1900;
    local.tm_mon = parts[1] - 1;
    local.tm_mday = parts[2];
    local.tm_hour = parts[3];
    local.tm_min = parts[4];
    local.tm_sec = parts[5];
    // -1 makes mktime work out whether daylight saving applied on that date; a fixed 0 could shift
    // summer times by an hour.
    local.tm_isdst = -1;
    const time_t when = mktime(&local);
    if (when == static_cast<time_t>(-1))
        return 0;
    // For a time before 1970 the product wraps and the addition wraps it back: -10 seconds gives
    // the epoch ticks less 100000000.
    return static_cast<uint64_t>(when) * kTicksPerSecond + kUnixEpochTicks;
}

void LastPathComponent(const std::u16string& path, std::u16string& output)
{
    size_t at = 0;
    while (at < path.size()) {
        while (at < path.size() && path[at] == u'/')
            ++at;
        const size_t end = path.find(u'/', at);
        const size_t stop = end == std::u16string::npos ? path.size() : end;
        // Each non-empty element overwrites the one before, so "/a/b//" leaves "b". The path and
        // output must be different strings, since the path is still being read.
        if (stop > at)
            output = path.substr(at, stop - at);
        at = stop;
    }
}

std::string UrlEncode(std::string_view bytes)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 3);
    for (char ch : bytes) {
        // Without the unsigned cast a byte above 0x7F could be negative and index outside kHex.
        // UTF-8 text is escaped byte by byte: "é" becomes %C3%A9, and a space becomes %20, not
        // "+".
        const auto c = static_cast<unsigned char>(ch);
        const bool escape = c <= 0x20 || c >= 0x7F || kUnsafe.find(ch) != std::string_view::npos
            || kReserved.find(ch) != std::string_view::npos;
        if (escape) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += ch;
        }
    }
    return out;
}

} // namespace cloud
