#pragma once

// Case folding of protocol texts (scheme, host and header names are ASCII).

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

namespace account {

inline std::string AsciiLower(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

} // namespace account
