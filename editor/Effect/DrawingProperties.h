#pragma once

// The drawing settings of the shape and text tools: fill and outline of figures, font and colour
// of text. Plain values, not effect properties.

#include "wingdi.h"
#include "wintypes.h"

#include <memory>

namespace Gdiplus {
class Pen;
class SolidBrush;
} // namespace Gdiplus

namespace editor {

class ShapeProperty {
public:
    void SetFillEnabled(bool on) { m_fill = on; }
    void SetFillColor(COLORREF colour) { m_fillColour = colour; }
    void SetLineEnabled(bool on) { m_line = on; }
    void SetLineColor(COLORREF colour) { m_lineColour = colour; }
    void SetLineWidth(float width) { m_lineWidth = width; }
    // 0 % opaque .. 100 % clear (more counts as 100).
    void SetTransparency(unsigned percent);
    int GetAlpha() const { return m_alpha; }
    // Empty when the fill is off.
    std::shared_ptr<Gdiplus::SolidBrush> MakeFillBrush() const;
    // Empty when the outline is off or not wider than 0; the outline is always opaque.
    std::shared_ptr<Gdiplus::Pen> MakeLinePen() const;

private:
    bool m_fill { true };
    COLORREF m_fillColour { 0xFFFFFF };
    bool m_line { true };
    COLORREF m_lineColour { 0 };
    float m_lineWidth { 1.0f };
    int m_alpha { 255 };
};

class TextProperty {
public:
    TextProperty() { Reset(); }
    void Reset();
    const LOGFONTW& GetLogFont() const { return m_font; }
    COLORREF GetColor() const { return m_colour; }
    // At most 31 characters are kept.
    void SetFaceName(const WCHAR* name);
    void SetHeight(int height) { m_font.lfHeight = height; }
    void SetBold(bool bold) { m_font.lfWeight = bold ? FW_BOLD : FW_NORMAL; }
    void SetItalic(bool on) { m_font.lfItalic = on ? 1 : 0; }
    void SetUnderline(bool on) { m_font.lfUnderline = on ? 1 : 0; }
    void SetStrikeOut(bool on) { m_font.lfStrikeOut = on ? 1 : 0; }
    void SetColor(COLORREF colour) { m_colour = colour; }

private:
    LOGFONTW m_font {};
    COLORREF m_colour { 0 };
};

} // namespace editor
