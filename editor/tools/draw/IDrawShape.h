#pragma once

// Drawers: the outline of one geometry, filled and stroked with a figure's ShapeProperty. The
// figure and speech-bubble tools hand them their rectangle in whatever space they draw in
// (client pixels on the canvas, image pixels into the photo). Drawers with adjustable parts
// make the yellow option handles (OptionData) that slide along a guide.

#include "wintypes.h"

#include <memory>

namespace Gdiplus {
class Graphics;
class GraphicsPath;
} // namespace Gdiplus

namespace editor {
class ShapeProperty;
class TextProperty;
} // namespace editor

namespace editor::tools {

// An option handle: how far it sits along its guide, in pixels and as a percentage.
class OptionData {
public:
    OptionData(const RECT& guide, float percent);

    void SetGuide(const RECT& guide);
    bool HitTest(POINT point) const;
    bool OnLButtonDown(POINT point);
    void OnMouseMove(POINT point);
    void OnLButtonUp(POINT point);
    void MoveTo(POINT point);
    int GetValue() const { return m_value; }
    int GetLength() const { return m_length; }
    float GetPercent() const { return m_percent; }
    bool IsHorizontal() const { return m_horizontal; }
    bool IsDragging() const { return m_dragging; }
    RECT GetHandleRect() const { return m_handleRect; }
    // A yellow dot with a black edge.
    void Draw(HDC dc) const;

private:
    void PlaceHandle(LONG x, LONG y);

    int m_value { 0 };
    int m_length { 0 };
    float m_percent { 0 };
    RECT m_handleRect {};
    RECT m_guide {};
    bool m_horizontal { true };
    bool m_dragging { false };
    POINT m_pressPoint {};
};

using OptionPtr = std::shared_ptr<OptionData>;

// Fills, then outlines, a path with the property's brush and pen (anti-aliased); either may be
// missing.
void FillAndOutline(Gdiplus::Graphics* graphics, const Gdiplus::GraphicsPath& path, const ShapeProperty* property);

class IDrawShape {
public:
    IDrawShape(std::shared_ptr<TextProperty> text, std::shared_ptr<ShapeProperty> shape);
    virtual ~IDrawShape();

    // Option 0 or 1 for the rectangle; empty when the drawer has none.
    virtual OptionPtr CreateOption(int /*which*/, const RECT& /*rect*/) { return nullptr; }
    // Re-aims the option at a new rectangle, keeping its percentage.
    virtual void UpdateOption(int /*which*/, const RECT& /*rect*/, OptionPtr /*option*/) { }
    // value0 and value1 are the options' values in pixels, -1 for none.
    virtual void Draw(Gdiplus::Graphics* graphics, RECT rect, int value0, int value1, bool toImage) = 0;

    void DrawPath(Gdiplus::Graphics* graphics, const Gdiplus::GraphicsPath& path) const;
    void SetProperties(std::shared_ptr<TextProperty> text, std::shared_ptr<ShapeProperty> shape);
    void SetFillEnabled(bool on);
    void SetLineEnabled(bool on);
    void SetFillColor(COLORREF colour);
    void SetLineColor(COLORREF colour);
    void SetLineWidth(float width);
    void SetTransparency(int percent);
    const std::shared_ptr<ShapeProperty>& GetShapeProperty() const { return m_shape; }

protected:
    std::shared_ptr<ShapeProperty> m_shape;
    std::shared_ptr<TextProperty> m_text;
};

} // namespace editor::tools
