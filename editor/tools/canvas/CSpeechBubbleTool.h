/*
 * Extends the shape tool with a second draggable part, the tail, and passes drawing to a shared
 * drawer object. The overridden mouse methods try the tail's handle first and otherwise use the
 * base class; the drag fields hold values taken at the press.
 */
#pragma once

// A speech bubble: a figure with a tail whose point the user drags anywhere on the photo. The
// tail moves with the bubble and keeps its relative place when the bubble is resized.

#include "tools/canvas/CShapeTool.h"

#include <memory>

namespace editor::tools {

class IDrawSpeechBubble;

class CSpeechBubbleTool : public CShapeTool, public IFigureTool {
public:
    static constexpr SIZE kBaseSize { 110, 110 };
    static constexpr SIZE kInitialSize { 200, 200 };
    // Client pixels between the bubble's bottom edge and the tail's first position.
    static constexpr int kTailDrop = 20;

    CSpeechBubbleTool(CWorkspace* workspace, std::shared_ptr<IDrawSpeechBubble> drawer);

    POINT GetTailPoint() const;
    POINT GetTailImagePoint() const { return m_tailImage; }
    RECT GetTailHandle() const { return m_tailHandle; }

    bool HitTest(const POINT& point) override;
    bool OnSetCursor(POINT point) override;
    bool OnLButtonDown(UINT flags, POINT point) override;
    bool OnMouseMove(UINT flags, POINT point) override;
    bool OnLButtonUp(UINT flags, POINT point) override;
    void PaintSelection(HDC dc, bool toImage) override;
    void SetOrigin(POINT origin) override;
    bool IsDeletedByKey() const override { return true; }

    void SetAttributes(std::shared_ptr<TextProperty> text, std::shared_ptr<ShapeProperty> shape) override;
    void SetFillOn(bool on) override;
    void SetFillColor(COLORREF colour) override;
    void SetOutlineOn(bool on) override;
    void SetOutlineColor(COLORREF colour) override;
    void SetLineWidth(float width) override;
    void SetOpacity(int percent) override;

protected:
    void DrawShape(Gdiplus::Graphics* graphics, bool toImage, const RECT& rect) override;

private:
    void PlaceTail(POINT point);
    void UpdateTailImagePoint(POINT point);
    template <typename Change> void ChangeShape(Change change);

    RECT m_tailHandle {};
    // Image pixels; it must be updated whenever m_tailHandle changes, because rendering into the
    // image reads this one.
    POINT m_tailImage {};
    bool m_tailDragging { false };
    std::shared_ptr<IDrawSpeechBubble> m_drawer;
    POINT m_lastPoint {};
    // Client area the pointer is clamped to, rebuilt at each left button press.
    RECT m_allowed {};
    // Set when a resize starts, so successive mouse moves do not add up rounding errors.
    POINT m_tailPercent {};
};

} // namespace editor::tools
