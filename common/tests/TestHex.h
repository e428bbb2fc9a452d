/*
 * Converts test data between byte vectors, hex text and plain strings, and draws random bytes from
 * a generator the caller owns, so a fixed seed repeats the same bytes.
 */
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace commontest {

using Bytes = std::vector<uint8_t>;

inline Bytes FromHex(const std::string& hex)
{
    Bytes out;
    // The bound drops an odd last digit: "abc" gives the single byte 0xab. A pair that holds no
    // hex number makes std::stoul throw.
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return out;
}

inline std::string ToHex(const uint8_t* data, size_t length)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < length; ++i) {
        out += kDigits[data[i] >> 4];
        out += kDigits[data[i] & 15];
    }
    return out;
}

inline std::string ToHex(const Bytes& data)
{
    return ToHex(data.data(), data.size());
}

inline Bytes AsBytes(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

inline Bytes RandomBytes(std::mt19937& rng, size_t length)
{
    Bytes out(length);
    for (auto& b : out)
        b = static_cast<uint8_t>(rng());
    return out;
}

} // namespace commontest
