#pragma once

// File sizes as the drive reports them: 0 … 2^62 bytes. Anything else (negative, larger, not a
// plain number, or no size at all for a file) is unknown, and sums of sizes never overflow.

#include <cstdint>
#include <limits>

namespace webdav {

constexpr int64_t kMaxFileBytes = int64_t(1) << 62;
constexpr int64_t kUnknownSize = -1;

inline bool IsKnownSize(int64_t size)
{
    return size >= 0 && size <= kMaxFileBytes;
}

// a + b, held at the limits of int64 instead of overflowing.
inline int64_t AddSizes(int64_t a, int64_t b)
{
    int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    return sum;
}

// a - b, held the same way.
inline int64_t SubtractSizes(int64_t a, int64_t b)
{
    int64_t difference = 0;
    if (__builtin_sub_overflow(a, b, &difference))
        return b < 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    return difference;
}

// A size text: decimal digits (white space around them allowed) up to kMaxFileBytes, else
// kUnknownSize.
inline int64_t ParseSize(const char* text)
{
    if (!text)
        return kUnknownSize;
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (space(*text))
        ++text;
    int64_t value = 0;
    const char* start = text;
    for (; *text >= '0' && *text <= '9'; ++text) {
        const int digit = *text - '0';
        if (value > (kMaxFileBytes - digit) / 10)
            return kUnknownSize;
        value = value * 10 + digit;
    }
    if (text == start)
        return kUnknownSize;
    while (space(*text))
        ++text;
    return *text ? kUnknownSize : value;
}

} // namespace webdav
