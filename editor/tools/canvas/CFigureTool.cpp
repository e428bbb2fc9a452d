/*
 * Places a figure over the photo and passes its rectangle, attributes and option values to a
 * drawer, which does the drawing. Mouse events are offered to the option handles first and then to
 * CShapeTool, which moves and resizes the rectangle. Each change of the rectangle updates the
 * options through SetRectAndHandles, so DrawShape can read their current values.
 */
#include "tools/canvas/CFigureTool.h"

#include "tools/canvas/CanvasMapping.h"
#include "workspace/CWorkspace.h"

#include "winuser.h"

namespace editor::tools {

CFigureTool::CFigureTool(CWorkspace* workspace, std::shared_ptr<IDrawShape> drawer)
    : CShapeTool(workspace, kBaseSize)
    , m_drawer(std::move(drawer))
{
    Init();
}

void CFigureTool::Init()
{
    SIZE size = kInitialSize;
    bool fitted = false;
    if (m_workspace)
        size = FitSizeToImage(*m_workspace, size, fitted);
    if (fitted)
        SetSizeKeepCenter(size);
    else
        InitCentered(size);
    // Created after the rectangle is final, since CreateOption needs it. Until then both options
    // are null, and SetRectAndHandles skips them.
    if (m_drawer) {
        m_option0 = m_drawer->CreateOption(0, m_rect);
        m_option1 = m_drawer->CreateOption(1, m_rect);
    }
}

int CFigureTool::GetOptionValue(const OptionPtr& option)
{
    return option ? option->GetValue() : -1;
}

OptionData* CFigureTool::DraggedOption() const
{
    if (m_option0 && m_option0->IsDragging())
        return m_option0.get();
    if (m_option1 && m_option1->IsDragging())
        return m_option1.get();
    return nullptr;
}

void CFigureTool::SetRectAndHandles(LONG left, LONG top, LONG right, LONG bottom)
{
    CShapeTool::SetRectAndHandles(left, top, right, bottom);
    // The handles follow every change of the rectangle, keeping their percentages.
    if (m_drawer) {
        if (m_option0)
            m_drawer->UpdateOption(0, m_rect, m_option0);
        if (m_option1)
            m_drawer->UpdateOption(1, m_rect, m_option1);
    }
}

bool CFigureTool::OnLButtonDown(UINT flags, POINT point)
{
    // The options are asked before the base class because they can lie inside the rectangle, where
    // the press would otherwise start a move of the whole figure.
    for (const OptionPtr& option : { m_option0, m_option1 }) {
        if (option && option->OnLButtonDown(point)) {
            m_dragging = true;
            if (m_window)
                SetCapture(m_window);
            return true;
        }
    }
    return CShapeTool::OnLButtonDown(flags, point);
}

bool CFigureTool::OnMouseMove(UINT flags, POINT point)
{
    if (!m_dragging)
        return false;
    // An option drag must be caught here: the press on it left m_zone and m_anchor from an earlier
    // drag, and the base class would act on those.
    if (OptionData* option = DraggedOption()) {
        option->OnMouseMove(point);
        RequestRepaint();
        return true;
    }
    // The base class asks for a repaint whenever it applies a rectangle. That one is held back and
    // a single request is made below, after the options have followed.
    SuspendRepaint();
    const bool handled = CShapeTool::OnMouseMove(flags, point);
    ResumeRepaint();
    if (m_dragging)
        RequestRepaint();
    return handled;
}

bool CFigureTool::OnLButtonUp(UINT flags, POINT point)
{
    // The option gets the release before the base class, which then frees the mouse capture and
    // clears m_dragging for both kinds of drag.
    if (OptionData* option = DraggedOption())
        option->OnLButtonUp(point);
    return CShapeTool::OnLButtonUp(flags, point);
}

bool CFigureTool::OnSetCursor(POINT point)
{
    if ((m_option0 && m_option0->HitTest(point)) || (m_option1 && m_option1->HitTest(point))) {
        SetCursor(LoadCursorW(nullptr, IDC_HAND));
        return true;
    }
    return CShapeTool::OnSetCursor(point);
}

void CFigureTool::DrawShape(Gdiplus::Graphics* graphics, bool toImage, const RECT& rect)
{
    if (!m_drawer || (rect.left == 0 && rect.top == 0 && rect.right == 0 && rect.bottom == 0))
        return;
    int value0 = GetOptionValue(m_option0);
    int value1 = GetOptionValue(m_option1);
    // Option values are in canvas pixels, so for the image they are scaled like the rectangle.
    // Zero and the -1 of a missing option are passed on as they are.
    if (toImage && m_workspace) {
        if (value0 > 0)
            value0 = m_workspace->ScreenToImageSize({ value0, value0 }).cx;
        if (value1 > 0)
            value1 = m_workspace->ScreenToImageSize({ value1, value1 }).cx;
    }
    // Insets the figure within its frame: a rectangle from 10 to 110 is drawn from 11 to 108.
    const RECT inner { rect.left + 1, rect.top + 1, rect.right - 2, rect.bottom - 2 };
    m_drawer->Draw(graphics, inner, value0, value1, toImage);
}

void CFigureTool::DrawFrame(HDC dc, bool toImage, const RECT& rect)
{
    CShapeTool::DrawFrame(dc, toImage, rect);
    if (toImage)
        return;
    if (m_option0)
        m_option0->Draw(dc);
    if (m_option1)
        m_option1->Draw(dc);
}

void CFigureTool::SetAttributes(std::shared_ptr<TextProperty> text, std::shared_ptr<ShapeProperty> shape)
{
    // The tool keeps no copy of the attributes. They go straight to the drawer and show at the
    // next paint; without a drawer nothing changes.
    if (m_drawer)
        m_drawer->SetProperties(std::move(text), std::move(shape));
    RequestRepaint();
}

void CFigureTool::SetFillOn(bool on)
{
    if (m_drawer)
        m_drawer->SetFillEnabled(on);
    RequestRepaint();
}

void CFigureTool::SetFillColor(COLORREF colour)
{
    if (m_drawer)
        m_drawer->SetFillColor(colour);
    RequestRepaint();
}

void CFigureTool::SetOutlineOn(bool on)
{
    if (m_drawer)
        m_drawer->SetLineEnabled(on);
    RequestRepaint();
}

void CFigureTool::SetOutlineColor(COLORREF colour)
{
    if (m_drawer)
        m_drawer->SetLineColor(colour);
    RequestRepaint();
}

void CFigureTool::SetLineWidth(float width)
{
    if (m_drawer)
        m_drawer->SetLineWidth(width);
    RequestRepaint();
}

void CFigureTool::SetOpacity(int percent)
{
    if (m_drawer)
        m_drawer->SetTransparency(percent);
    RequestRepaint();
}

} // namespace editor::tools
