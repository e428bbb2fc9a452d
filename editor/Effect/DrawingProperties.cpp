/*
 * Turns the shape settings into GDI+ brushes and pens and fills in the LOGFONTW of the text
 * settings.
 */
#include "Effect/DrawingProperties.h"

#include "gdiplus.h"

#include <algorithm>

namespace editor {

namespace {

constexpr unsigned kMaxTransparency = 100;
constexpr double kAlphaPerPercent = double(2.55f);
constexpr int kFaceChars = 31;
constexpr int kDefaultHeight = 20;
constexpr BYTE kOutPrecision = 2;
constexpr BYTE kClipPrecision = 1;

Gdiplus::Color ToColor(BYTE alpha, COLORREF c)
{
    return Gdiplus::Color(alpha, GetRValue(c), GetGValue(c), GetBValue(c));
}

} // namespace

void ShapeProperty::SetTransparency(unsigned percent)
{
    // Without the cap, 101 would give -2, which the BYTE cast in MakeFillBrush turns into 254,
    // almost opaque. 50 gives 127.
    percent = std::min(percent, kMaxTransparency);
    m_alpha = int(255.0 - percent * kAlphaPerPercent);
}

std::shared_ptr<Gdiplus::SolidBrush> ShapeProperty::MakeFillBrush() const
{
    if (!m_fill)
        return nullptr;
    return std::make_shared<Gdiplus::SolidBrush>(ToColor(BYTE(m_alpha), m_fillColour));
}

std::shared_ptr<Gdiplus::Pen> ShapeProperty::MakeLinePen() const
{
    // The negated comparison also refuses a NaN width.
    if (!m_line || !(m_lineWidth > 0))
        return nullptr;
    auto pen = std::make_shared<Gdiplus::Pen>(ToColor(255, m_lineColour), 1.0f);
    pen->SetWidth(m_lineWidth);
    return pen;
}

void TextProperty::Reset()
{
    // Zeroes the whole structure, so it must come before the assignments below.
    m_font = {};
    m_font.lfHeight = kDefaultHeight;
    m_font.lfWeight = FW_NORMAL;
    m_font.lfOutPrecision = kOutPrecision;
    m_font.lfClipPrecision = kClipPrecision;
    SetFaceName(u"굴림체");
    m_colour = 0;
}

void TextProperty::SetFaceName(const WCHAR* name)
{
    int i = 0;
    // A null name leaves an empty face name; stopping at 31 keeps the last of the 32 elements for
    // the terminator.
    for (; name && name[i] && i < kFaceChars; ++i)
        m_font.lfFaceName[i] = name[i];
    m_font.lfFaceName[i] = 0;
}

} // namespace editor
