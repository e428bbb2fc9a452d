#pragma once

// The RTF subset a text box is stored in: fonts, sizes, bold, italic, underline, strike-out,
// colours and paragraph alignment. Written as 7-bit text (every other character as a \u
// escape), so the stored form is also valid UTF-8. The reader is bounded: input over 1 MiB,
// groups nested deeper than 64 or text over 1 MiB characters are refused; unknown
// destinations, pictures and embedded objects are skipped.

#include "tools/text/RichText.h"

#include <optional>
#include <string>
#include <string_view>

namespace editor::tools {

constexpr size_t kMaxRtfBytes = 1 << 20;
constexpr int kMaxRtfDepth = 64;

std::string WriteRtf(const RichText& text);
// Nothing when the input is not RTF or breaks a bound.
std::optional<RichText> ReadRtf(std::string_view rtf, const CharStyle& defaults = {});

} // namespace editor::tools
