/*
 * Works out a collage canvas size from a preset length, a ratio and an orientation, and swaps the
 * current layer for a blank one of that size. Setters copy the stored choices into slots through
 * Mirror. Execute asks GetSize for the result, checks its limits, and only then touches the
 * workspace.
 */
#include "Effect/Composition/ResizeLayoutEffect.h"

#include "workspace/CWorkspace.h"

#include <json/json.h>

#include <algorithm>

namespace editor {

namespace {

// Indexed by preset minus 701: 702 gives 600 and 714 gives 2560. The first entry belongs to the
// free size, for which GetSize returns before looking here.
constexpr int kPresetLengths[] = { 1, 600, 500, 550, 740, 800, 1024, 1280, 1366, 1440, 1680, 1920, 2048, 2560 };
constexpr int kFirstRatioPreset = 801;
// Indexed by preset minus 801; the 0:0 entry stands for no ratio and keeps GetRatioForPreset from
// dividing by zero.
constexpr struct {
    int width, height;
} kRatios[] = { { 0, 0 }, { 1, 1 }, { 3, 2 }, { 4, 3 }, { 16, 9 }, { 16, 10 } };

} // namespace

// An unknown preset gives 0, which leads to a size below the minimum that Execute refuses.
int CResizeLayoutProperty::GetPresetLength(int preset)
{
    const int i = preset - kFreeSize;
    return i >= 0 && i < int(std::size(kPresetLengths)) ? kPresetLengths[i] : 0;
}

// Height divided by width, the reverse of CCutProperty::GetRatio: 804 is 4:3 and gives 0.75.
double CResizeLayoutProperty::GetRatioForPreset(int preset)
{
    const int i = preset - kFirstRatioPreset;
    if (i < 0 || i >= int(std::size(kRatios)) || kRatios[i].width == 0)
        return 0.0;
    return double(kRatios[i].height) / kRatios[i].width;
}

// Slot order must match Restore and WriteValue. The reference size and orientation have no slot,
// so a restore leaves them unchanged.
void CResizeLayoutProperty::Mirror()
{
    Slot(1).uintValue = uint32_t(m_preset);
    Slot(2).sizeValue = m_canvas;
    Slot(3).doubleValue = m_ratio;
    Slot(4).boolValue = m_horizontal;
}

void CResizeLayoutProperty::SetPreset(int preset)
{
    m_preset = preset;
    Mirror();
}

void CResizeLayoutProperty::SetPresetAndSize(int preset, SIZE size)
{
    m_preset = preset;
    m_reference = m_canvas = size;
    Mirror();
}

void CResizeLayoutProperty::SetPresetAndSizes(int preset, SIZE reference, SIZE canvas, int orientation)
{
    m_preset = preset;
    m_reference = reference;
    m_canvas = canvas;
    m_orientation = orientation;
    Mirror();
}

void CResizeLayoutProperty::SetReference(SIZE reference, int orientation)
{
    m_reference = reference;
    m_orientation = orientation;
    Mirror();
}

void CResizeLayoutProperty::SetRatio(double ratio, SIZE reference)
{
    m_ratio = ratio;
    m_reference = reference;
    Mirror();
}

void CResizeLayoutProperty::SetHorizontal(bool horizontal)
{
    m_horizontal = horizontal;
    Mirror();
}

SIZE CResizeLayoutProperty::GetSize()
{
    if (m_preset == kFreeSize)
        return m_canvas;
    const int length = GetPresetLength(m_preset);
    SIZE s { length, 1 };
    if (!m_horizontal || m_orientation == 1)
        s = { 1, length };
    // Derives the second side from the preset length, cutting fractions but never going below 1.
    // Preset 706 with ratio 0.75, horizontal and orientation 0, gives 800 x 600; orientation 1
    // gives 600 x 800.
    auto apply = [&] {
        if (m_orientation == 0)
            s.cy = LONG(std::max(1.0, s.cx * m_ratio));
        else
            s.cx = LONG(std::max(1.0, s.cy * m_ratio));
    };
    // Without a ratio the preset sets only the width and the height comes from the reference: 740
    // with a reference height of 500 gives 740 x 500.
    if (m_ratio == 0.0) {
        s = { length, m_reference.cy };
    } else if (m_ratio == 1.0) {
        apply();
        s.cy = s.cx;
    } else {
        apply();
    }
    m_canvas = s;
    return s;
}

int CResizeLayoutProperty::Restore()
{
    m_preset = int(Slot(1).uintValue);
    m_canvas = Slot(2).sizeValue;
    m_ratio = Slot(3).doubleValue;
    m_horizontal = Slot(4).boolValue;
    return 1;
}

int CResizeLayoutProperty::WriteValue(Json::Value& array) const
{
    AppendTyped(array, "uint", Json::Value(Json::UInt(m_preset)));
    Json::Value size(Json::objectValue);
    size["cx"] = Json::Int(m_canvas.cx);
    size["cy"] = Json::Int(m_canvas.cy);
    AppendTyped(array, "size", size);
    AppendTyped(array, "double", Json::Value(m_ratio));
    AppendTyped(array, "bool", Json::Value(m_horizontal));
    return 1;
}

std::u16string CResizeLayoutProperty::ToText() const
{
    return DecimalText(m_preset) + DecimalText(m_canvas.cx) + u" x " + DecimalText(m_canvas.cy) + RealText(m_ratio)
        + u" %" + (m_horizontal ? u"1" : u"0");
}

// Returns null on success too, so a caller cannot tell from the result whether the canvas changed.
// Both flags are ignored.
HistoryPtr CResizeLayoutEffect::Execute(CWorkspace* workspace, const bool*, const bool*)
{
    auto* property = Property<CResizeLayoutProperty>();
    if (!workspace || !property)
        return nullptr;
    const SIZE size = property->GetSize();
    const SIZE low = CResizeLayoutProperty::GetMinSize(), high = CResizeLayoutProperty::GetMaxSize();
    // Both limits are inclusive: each side may be 120 to 5120.
    if (size.cx < low.cx || size.cy < low.cy || size.cx > high.cx || size.cy > high.cy)
        return nullptr;
    // Built before the workspace is touched, so a surface that cannot be made leaves the collage
    // as it was.
    auto layer = std::make_unique<CBitmapLayer>(std::make_unique<CSurface>(size.cx, size.cy));
    if (!layer->GetSurface())
        return nullptr;
    const int index = workspace->GetCurrentLayer().first;
    const bool refresh = true;
    // Nothing may return between freeze and thaw, or painting would stay frozen.
    workspace->FreezePainting();
    workspace->ReplaceLayer(index, std::move(layer), &refresh);
    workspace->ThawPainting();
    workspace->ResizeLayout(size);
    return nullptr;
}

} // namespace editor
