/*
 * Supplies the draggable option handle and the common base of the figure drawers. A handle turns a
 * percentage into a pixel offset along its guide in SetGuide, and a drag turns the pointer
 * position back into a percentage in MoveTo, so the setting survives a change of guide. Drawers
 * hand a finished path to FillAndOutline, which takes brush and pen from a ShapeProperty; the
 * setters write through to that shared object, so its other holders see the change too.
 */
#include "tools/draw/IDrawShape.h"

#include "Effect/DrawingProperties.h"

#include "gdiplus.h"
#include "wingdi.h"

#include <algorithm>

namespace editor::tools {

namespace {

// A COLORREF is laid out as 0x00BBGGRR, so this is red 255, green 242, blue 0.
constexpr COLORREF kHandleColour = 0x00F2FF;

} // namespace

OptionData::OptionData(const RECT& guide, float percent)
    : m_percent(percent)
{
    SetGuide(guide);
}

void OptionData::PlaceHandle(LONG x, LONG y)
{
    // A RECT leaves out its right and bottom edge, so +4 gives a 7 by 7 square centred on the
    // point.
    m_handleRect = { x - 3, y - 3, x + 4, y + 4 };
}

void OptionData::SetGuide(const RECT& guide)
{
    m_guide = guide;
    // Width decides first; a guide with neither width nor height keeps the previous axis and
    // length.
    if (guide.right - guide.left > 0) {
        m_horizontal = true;
        m_length = guide.right - guide.left;
    } else if (guide.bottom - guide.top > 0) {
        m_horizontal = false;
        m_length = guide.bottom - guide.top;
    }
    m_value = int(m_length * m_percent / 100.0f);
    if (m_horizontal)
        PlaceHandle(guide.left + m_value, guide.top);
    else
        PlaceHandle(guide.left, guide.top + m_value);
}

bool OptionData::HitTest(POINT point) const
{
    return PtInRect(&m_handleRect, point) != FALSE;
}

bool OptionData::OnLButtonDown(POINT point)
{
    if (!HitTest(point))
        return false;
    m_dragging = true;
    m_pressPoint = point;
    return true;
}

void OptionData::OnMouseMove(POINT point)
{
    if (m_dragging)
        MoveTo(point);
}

void OptionData::OnLButtonUp(POINT point)
{
    if (!m_dragging)
        return;
    m_dragging = false;
    MoveTo(point);
}

// Slides the handle to the nearest place on the guide, ignoring the pointer's other coordinate.
// The percentage comes from an integer division: 67 pixels of 200 is stored as 33, and the next
// SetGuide of that length gives 66.
void OptionData::MoveTo(POINT point)
{
    if (m_horizontal) {
        // std::clamp needs low <= high; the max keeps that true for a reversed guide.
        const LONG x = std::clamp(point.x, m_guide.left, std::max(m_guide.left, m_guide.right));
        PlaceHandle(x, m_guide.top);
        m_value = x - m_guide.left;
    } else {
        const LONG y = std::clamp(point.y, m_guide.top, std::max(m_guide.top, m_guide.bottom));
        PlaceHandle(m_guide.left, y);
        m_value = y - m_guide.top;
    }
    // A guide that never had a length keeps its percentage (nothing to divide by).
    if (m_length > 0)
        m_percent = float(m_value * 100 / m_length);
}

void OptionData::Draw(HDC dc) const
{
    if (!dc)
        return;
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    HBRUSH brush = CreateSolidBrush(kHandleColour);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    Ellipse(dc, m_handleRect.left, m_handleRect.top, m_handleRect.right, m_handleRect.bottom);
    // GDI objects must not be deleted while selected into a DC, so the old ones go back first.
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
}

void FillAndOutline(Gdiplus::Graphics* graphics, const Gdiplus::GraphicsPath& path, const ShapeProperty* property)
{
    if (!graphics || !property)
        return;
    graphics->SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    // The fill goes first so that it cannot cover the inner half of the outline.
    if (auto brush = property->MakeFillBrush())
        graphics->FillPath(brush.get(), &path);
    if (auto pen = property->MakeLinePen())
        graphics->DrawPath(pen.get(), &path);
}

IDrawShape::IDrawShape(std::shared_ptr<TextProperty> text, std::shared_ptr<ShapeProperty> shape)
    : m_shape(std::move(shape))
    , m_text(std::move(text))
{
}

IDrawShape::~IDrawShape() = default;

void IDrawShape::DrawPath(Gdiplus::Graphics* graphics, const Gdiplus::GraphicsPath& path) const
{
    FillAndOutline(graphics, path, m_shape.get());
}

void IDrawShape::SetProperties(std::shared_ptr<TextProperty> text, std::shared_ptr<ShapeProperty> shape)
{
    m_text = std::move(text);
    m_shape = std::move(shape);
}

void IDrawShape::SetFillEnabled(bool on)
{
    if (m_shape)
        m_shape->SetFillEnabled(on);
}

void IDrawShape::SetLineEnabled(bool on)
{
    if (m_shape)
        m_shape->SetLineEnabled(on);
}

void IDrawShape::SetFillColor(COLORREF colour)
{
    if (m_shape)
        m_shape->SetFillColor(colour);
}

void IDrawShape::SetLineColor(COLORREF colour)
{
    if (m_shape)
        m_shape->SetLineColor(colour);
}

void IDrawShape::SetLineWidth(float width)
{
    if (m_shape)
        m_shape->SetLineWidth(width);
}

void IDrawShape::SetTransparency(int percent)
{
    // Without the max a negative value would wrap to a huge unsigned one; there is no upper limit
    // here.
    if (m_shape)
        m_shape->SetTransparency(unsigned(std::max(percent, 0)));
}

} // namespace editor::tools
