#pragma once

// Number, path, time-stamp and form-value texts in the shapes the cloud services and the
// local cache expect. Stateless; any thread. (Slashes and replacements: common/text/StringUtil.h.)

#include <cstdint>
#include <string>
#include <string_view>

namespace cloud {

// Digits "0123456789abcdef", a "-" for negative values, at most 30 digits; base 0 or above 16
// gives "".
std::string IntToString(int32_t value, int base);

// A Windows file time (100-ns units since 1601, UTC) as local "yyyyMMddHHmmss"; "" for 0.
std::u16string FileTimeToText(uint64_t fileTime);
// The reverse: a 14-digit local time text as a file time; 0 when the text is not one.
uint64_t FileTimeFromText(std::u16string_view text);

// The last non-empty '/'-separated element; `output` is left alone when there is none.
void LastPathComponent(const std::u16string& path, std::u16string& output);

// Percent-encoding of form values and query parts: letters, digits and "-_.~" stay, as does
// any other printable character outside "%<>{}|\\\"^`#" and the reserved set "$&+,/:;=?@";
// every other byte becomes %XX (upper-case hexadecimal).
std::string UrlEncode(std::string_view bytes);

} // namespace cloud
