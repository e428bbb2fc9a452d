#pragma once

// The colour picker popup's table, layout, hit test and keyboard moves: pure data and rules.

#include "windows.h"

#include <array>

namespace skin {

struct ColorTableEntry {
    COLORREF colour;
    const char16_t* name;
};

inline constexpr int kColorColumns = 8;
inline constexpr int kColorCount = 40;
inline constexpr int kColorCell = 18; // 14 core + 2 × 2 border
inline constexpr int kCellDefault = -3;
inline constexpr int kCellCustom = -2;
inline constexpr int kCellNone = -1;
inline constexpr COLORREF kColorAutomatic = 0xFF000000; // CLR_DEFAULT
inline constexpr COLORREF kColorNone = 0xFFFFFFFF; // CLR_NONE

extern const std::array<ColorTableEntry, kColorCount> kColorTable;

struct ColorPickerLayout {
    RECT defaultRow {};
    RECT grid {};
    RECT customRow {};
    int rows { 5 };
    bool hasDefault { false };
    bool hasCustom { false };
};

// Rows (popup client coordinates, before the margins) from the larger text extent; `textSize`
// is 0 × 0 when neither text exists.
ColorPickerLayout LayOutColorPicker(SIZE textSize, bool hasDefault, bool hasCustom, int count = kColorCount);
void OffsetLayout(ColorPickerLayout& layout, int dx, int dy);
int HitTestColorPicker(const ColorPickerLayout& layout, POINT p, int count = kColorCount);
// The cell an arrow key moves to: step -1, +1, -8 or +8.
int StepColorPicker(int hot, int step, bool hasDefault, bool hasCustom, int count = kColorCount);
// The cell marked when the popup opens for the current colour.
int StartCellOf(COLORREF current, bool hasDefault, bool hasCustom, int count = kColorCount);
// Keeps the popup on the work area: shifted left at the right edge, right at the left edge, and
// above the button when it would leave the bottom.
RECT FitOnWorkArea(RECT popup, const RECT& work, int buttonHeight);

} // namespace skin
