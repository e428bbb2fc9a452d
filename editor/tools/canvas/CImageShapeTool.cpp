/*
 * Shows a picture as a shape that can be moved and resized, and keeps the canvas's close button
 * beside it. SetImage stores the picture and, the first time, sizes and centres the rectangle;
 * DrawShape then stretches the picture into whatever rectangle CShapeTool holds. The button
 * appears on Activate, is placed again by each canvas paint while the sticker is selected, and
 * goes on Deactivate.
 */
#include "tools/canvas/CImageShapeTool.h"

#include "tools/canvas/CanvasMapping.h"
#include "workspace/CSurface.h"
#include "workspace/CWorkspace.h"

#include "gdiplus.h"

namespace editor::tools {

namespace {

// A sticker's picture sits one pixel inside its frame on each side.
constexpr int kFrameMargin = 2;

} // namespace

CImageShapeTool::CImageShapeTool(CWorkspace* workspace)
    : CShapeTool(workspace, kInitialSize)
{
    ClearAspectRatio();
}

CImageShapeTool::~CImageShapeTool() = default;

void CImageShapeTool::SetImage(const CSurface& image)
{
    if (image.IsEmpty())
        return;
    // A later picture keeps the rectangle the user has set and is stretched into it.
    const bool first = m_image == nullptr;
    m_image = image.Clone();
    m_picture = m_image ? ToGdiplusBitmap(*m_image) : nullptr;
    if (first && m_image) {
        SIZE size = m_image->GetSize();
        bool fitted = false;
        if (m_workspace)
            size = FitSizeToImage(*m_workspace, size, fitted);
        size = { size.cx + kFrameMargin, size.cy + kFrameMargin };
        if (fitted)
            SetSizeKeepCenter(size);
        else
            InitCentered(size);
    }
    RequestRepaint();
}

RECT CImageShapeTool::GetCloseButtonRect() const
{
    LONG left = m_rect.right + kCloseButtonGap;
    if (m_workspace) {
        const RECT image = GetImageScreenRect(*m_workspace);
        // Too close to the image's right edge: the button goes to the left of the sticker.
        if (image.right - m_rect.right < kCloseButtonSize.cx + kCloseButtonGap)
            left = m_rect.left - (kCloseButtonSize.cx + kCloseButtonGap);
    }
    return { left, m_rect.top, left + kCloseButtonSize.cx, m_rect.top + kCloseButtonSize.cy };
}

void CImageShapeTool::ShowCloseButton(bool shown)
{
    if (!m_workspace)
        return;
    // Moved before it is shown, so that it does not appear at its last place first.
    if (shown)
        m_workspace->MoveCloseButton(GetCloseButtonRect());
    m_workspace->ShowCloseButton(shown);
}

void CImageShapeTool::Activate()
{
    CShapeTool::Activate();
    ShowCloseButton(true);
}

void CImageShapeTool::Deactivate()
{
    CShapeTool::Deactivate();
    ShowCloseButton(false);
}

void CImageShapeTool::DrawShape(Gdiplus::Graphics* graphics, bool toImage, const RECT& rect)
{
    if (!graphics || !m_picture || (rect.left == 0 && rect.top == 0 && rect.right == 0 && rect.bottom == 0))
        return;
    const Gdiplus::Rect target(INT(rect.left + 1), INT(rect.top + 1), INT(rect.right - rect.left - 1),
        INT(rect.bottom - rect.top - 1));
    graphics->DrawImage(m_picture.get(), target, 0, 0, INT(m_picture->GetWidth()), INT(m_picture->GetHeight()),
        Gdiplus::UnitPixel);
    // Dragging and zooming change the rectangle without a call to Activate, so the paint is where
    // the button catches up.
    if (!toImage && m_selected)
        ShowCloseButton(true);
}

} // namespace editor::tools
