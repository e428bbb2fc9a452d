/*
 * Pure arithmetic behind the colour popup, with no window or drawing. LayOutColorPicker stacks an
 * optional text row, the colour grid and a second optional text row from the origin, and
 * OffsetLayout moves all three together. Hit testing, key steps and the start cell share one index
 * scheme: 0 to count - 1 for grid cells, counted row by row, and the negative kCell values for the
 * text rows and for no cell.
 */
#include "color/ColorPickerModel.h"

#include <algorithm>

namespace skin {

const std::array<ColorTableEntry, kColorCount> kColorTable { {
    { RGB(0, 0, 0), u"Black" },
    { RGB(165, 42, 0), u"Brown" },
    { RGB(0, 64, 64), u"Dark Olive Green" },
    { RGB(0, 85, 0), u"Dark Green" },
    { RGB(0, 0, 94), u"Dark Teal" },
    { RGB(0, 0, 139), u"Dark blue" },
    { RGB(75, 0, 130), u"Indigo" },
    { RGB(40, 40, 40), u"Dark grey" },
    { RGB(139, 0, 0), u"Dark red" },
    { RGB(255, 104, 32), u"Orange" },
    { RGB(139, 139, 0), u"Dark yellow" },
    { RGB(0, 147, 0), u"Green" },
    { RGB(56, 142, 142), u"Teal" },
    { RGB(0, 0, 255), u"Blue" },
    { RGB(123, 123, 192), u"Blue-grey" },
    { RGB(102, 102, 102), u"Grey - 40" },
    { RGB(255, 0, 0), u"Red" },
    { RGB(255, 173, 91), u"Light orange" },
    { RGB(50, 205, 50), u"Lime" },
    { RGB(60, 179, 113), u"Sea green" },
    { RGB(127, 255, 212), u"Aqua" },
    { RGB(125, 158, 192), u"Light blue" },
    { RGB(128, 0, 128), u"Violet" },
    { RGB(127, 127, 127), u"Grey - 50" },
    { RGB(255, 192, 203), u"Pink" },
    { RGB(255, 215, 0), u"Gold" },
    { RGB(255, 255, 0), u"Yellow" },
    { RGB(0, 255, 0), u"Bright green" },
    { RGB(64, 224, 208), u"Turquoise" },
    { RGB(192, 255, 255), u"Skyblue" },
    { RGB(72, 0, 72), u"Plum" },
    { RGB(192, 192, 192), u"Light grey" },
    { RGB(255, 228, 225), u"Rose" },
    { RGB(210, 180, 140), u"Tan" },
    { RGB(255, 255, 224), u"Light yellow" },
    { RGB(152, 251, 152), u"Pale green " },
    { RGB(175, 238, 238), u"Pale turquoise" },
    { RGB(104, 131, 139), u"Pale blue" },
    { RGB(230, 230, 250), u"Lavender" },
    { RGB(255, 255, 255), u"White" },
} };

ColorPickerLayout LayOutColorPicker(SIZE textSize, bool hasDefault, bool hasCustom, int count)
{
    ColorPickerLayout l;
    l.hasDefault = hasDefault;
    l.hasCustom = hasCustom;
    // Rounds up, so a partly filled last row still gets its height: 40 colours give 47 / 8 = 5
    // rows, 41 give 6.
    l.rows = (count + kColorColumns - 1) / kColorColumns;
    const int gridWidth = kColorColumns * kColorCell;
    const int width = std::max<int>(gridWidth, textSize.cx);
    l.defaultRow = { 0, 0, width, hasDefault ? textSize.cy : 0 };
    // The grid is centred under a wider text: with a text 200 wide and a grid of 8 * 18 = 144,
    // left is 28 and the grid ends at 172.
    const int left = (width - gridWidth) / 2;
    l.grid = { left, l.defaultRow.bottom, left + gridWidth, l.defaultRow.bottom + l.rows * kColorCell };
    l.customRow = { 0, l.grid.bottom, width, l.grid.bottom + (hasCustom ? textSize.cy : 0) };
    return l;
}

void OffsetLayout(ColorPickerLayout& layout, int dx, int dy)
{
    for (RECT* r : { &layout.defaultRow, &layout.grid, &layout.customRow })
        OffsetRect(r, dx, dy);
}

int HitTestColorPicker(const ColorPickerLayout& l, POINT p, int count)
{
    if (l.hasCustom && PtInRect(&l.customRow, p))
        return kCellCustom;
    if (l.hasDefault && PtInRect(&l.defaultRow, p))
        return kCellDefault;
    if (!PtInRect(&l.grid, p))
        return kCellNone;
    const int row = (p.y - l.grid.top) / kColorCell;
    const int column = (p.x - l.grid.left) / kColorCell;
    const int index = row * kColorColumns + column;
    // A last row that is not full leaves places inside the grid rectangle that count as no cell.
    return row < l.rows && column < kColorColumns && index < count ? index : kCellNone;
}

int StepColorPicker(int hot, int step, bool hasDefault, bool hasCustom, int count)
{
    const bool forward = step > 0;
    int target;
    if (hot == kCellNone)
        target = forward ? kCellDefault : kCellCustom;
    else if (hot == kCellDefault)
        target = forward ? 0 : kCellCustom;
    else if (hot == kCellCustom)
        target = forward ? kCellDefault : count - 1;
    else {
        target = hot + step;
        if (target < 0)
            target = kCellDefault;
        else if (target >= count)
            target = kCellCustom;
    }
    // A row that is not there is passed over in the direction of travel.
    for (int guard = 0; guard < 3; ++guard) {
        // With neither text row, +1 from cell 39 goes to the custom row, then the default row,
        // then cell 0, so the selection wraps round.
        if (target == kCellDefault && !hasDefault)
            target = forward ? 0 : kCellCustom;
        else if (target == kCellCustom && !hasCustom)
            target = forward ? kCellDefault : count - 1;
        else
            break;
    }
    return target;
}

int StartCellOf(COLORREF current, bool hasDefault, bool hasCustom, int count)
{
    // Automatic has its high byte set, so it equals no RGB entry, not even black; without its row
    // the search below finds nothing and the custom row or no cell is marked.
    if (current == kColorAutomatic && hasDefault)
        return kCellDefault;
    for (int i = 0; i < count; ++i)
        if (kColorTable[size_t(i)].colour == current)
            return i;
    return hasCustom ? kCellCustom : kCellNone;
}

RECT FitOnWorkArea(RECT popup, const RECT& work, int buttonHeight)
{
    const int w = popup.right - popup.left, h = popup.bottom - popup.top;
    if (popup.right > work.right)
        OffsetRect(&popup, work.right - popup.right, 0);
    // The left edge is settled last, so a popup wider than the work area lines up on the left.
    if (popup.left < work.left)
        OffsetRect(&popup, work.left - popup.left, 0);
    // This expects the popup right under the button: one 120 high at 1000, below a button 20 high,
    // moves up 140 and ends at 980, the button's top edge.
    if (popup.bottom > work.bottom)
        OffsetRect(&popup, 0, -(h + buttonHeight));
    (void)w;
    return popup;
}

} // namespace skin
