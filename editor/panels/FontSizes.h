#pragma once

// The font size menu of the signature and the text and shape panels: entries 600 … 615, each
// label read as a decimal number is the size.

#include <string>

namespace editor::panels {

constexpr int kFirstFontSizeEntry = 600;
constexpr int kLastFontSizeEntry = 615;

// Empty outside 600 … 615.
std::u16string FontSizeLabel(int id);

} // namespace editor::panels
