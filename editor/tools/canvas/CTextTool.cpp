/*
 * Edits text in a box on the canvas, with a RichEditPanel holding the content. The box and the
 * panel's text rectangle differ by an inset, and changes run both ways: OnRectChanged passes the
 * box to the panel, while the panel's size requests come back through OnRichEditNotify and may
 * enlarge the box. Whether the panel is active decides if mouse moves and releases go to the text
 * or to the shape tool's dragging.
 */
#include "tools/canvas/CTextTool.h"

#include "Effect/DrawingProperties.h"
#include "tools/canvas/CanvasMapping.h"
#include "workspace/CWorkspace.h"

#include "gdiplus.h"
#include "winuser.h"

#include <algorithm>

namespace editor::tools {

CTextTool::CTextTool(CWorkspace* workspace, std::shared_ptr<ShapeProperty> shape, std::shared_ptr<TextProperty> text)
    : CShapeTool(workspace, kBaseSize)
    , m_shape(std::move(shape))
    , m_text(text ? std::move(text) : std::make_shared<TextProperty>())
{
    m_panel = std::make_shared<RichEditPanel>(m_window, TextRectFromBox(m_rect, false), &m_text->GetLogFont(),
        m_text->GetColor(), nullptr);
    m_panel->SetRect(TextRectFromBox(m_rect, false), ZoomPercent());
    m_panel->SetText(kSampleText);
    SIZE size = kInitialSize;
    if (!ResizeFitted(size))
        InitCentered(size);
    // The box hears of the content's size once it has its own.
    m_panel->SetNotify(this);
    m_panel->SetActive(true);
    // The notify target must be set by now, since the answer to this request arrives through
    // OnRichEditNotify.
    m_panel->RequestResize();
    m_panel->SelectAll();
}

CTextTool::~CTextTool()
{
    // The panel is held by a shared pointer and may outlive the tool, so it must drop its pointer
    // to this object.
    if (m_panel)
        m_panel->DetachNotify(this);
}

int CTextTool::ZoomPercent() const
{
    return m_workspace ? m_workspace->GetZoomPercent() : 100;
}

SIZE CTextTool::InsetOnCanvas() const
{
    return m_workspace ? m_workspace->ImageToScreenSize({ kInset, kInset }) : SIZE { kInset, kInset };
}

// The inset is defined in image pixels. For the final image the box is in image pixels too and the
// inset is used as it is; on the canvas it is scaled by the zoom first.
RECT CTextTool::TextRectFromBox(const RECT& box, bool final) const
{
    const SIZE inset = final ? SIZE { kInset, kInset } : InsetOnCanvas();
    return { box.left + inset.cx, box.top + inset.cy, box.right - inset.cx, box.bottom - inset.cy };
}

RECT CTextTool::BoxRectFromText(const RECT& text) const
{
    const SIZE inset = InsetOnCanvas();
    return { text.left - inset.cx, text.top - inset.cy, text.right + inset.cx, text.bottom + inset.cy };
}

void CTextTool::SetWindow(HWND window)
{
    // This must be read before the base class call stores the new window.
    const bool first = !m_window && window;
    CShapeTool::SetWindow(window);
    if (!m_panel)
        return;
    m_panel->SetHost(window);
    if (first && m_panel->IsActive()) {
        // A new box takes the keyboard at once: the first key replaces the sample.
        m_panel->SetActive(false);
        m_panel->SetActive(true);
        m_panel->SelectAll();
        TakeKeyboard();
    }
}

void CTextTool::Activate()
{
    m_panel->SetActive(true);
    CShapeTool::Activate();
}

void CTextTool::Deactivate()
{
    m_panel->SetActive(false);
    CShapeTool::Deactivate();
}

bool CTextTool::OnMouseMove(UINT flags, POINT point)
{
    // An active panel gets every move, even outside its rectangle, so a selection can be dragged
    // past the edge. The box can be dragged only after a press outside the text has made the panel
    // inactive.
    if (m_panel->IsActive()) {
        m_panel->OnMouseMove(flags, point);
        return true;
    }
    return CShapeTool::OnMouseMove(flags, point);
}

bool CTextTool::OnLButtonDown(UINT flags, POINT point)
{
    if (m_panel->ContainsPoint(point)) {
        m_panel->SetActive(true);
        m_panel->OnLButtonDown(flags, point, true);
        RequestRepaint();
        return true;
    }
    m_panel->SetActive(false);
    return CShapeTool::OnLButtonDown(flags, point);
}

bool CTextTool::OnLButtonUp(UINT flags, POINT point)
{
    if (m_panel->IsActive()) {
        m_panel->OnLButtonUp(flags, point);
        return true;
    }
    // Dragging a corner or a side handle changes the width; from then on OnRequestResize keeps
    // that width and only adds height. The test comes before the base class call, which ends the
    // drag.
    if (m_dragging
        && (m_zone == kZoneBottomRight || m_zone == kZoneBottomLeft || m_zone == kZoneTopLeft || m_zone == kZoneTopRight
            || m_zone == kZoneLeft || m_zone == kZoneRight))
        m_widthSetByUser = true;
    return CShapeTool::OnLButtonUp(flags, point);
}

bool CTextTool::OnLButtonDblClk(UINT flags, POINT point)
{
    if (!m_panel->ContainsPoint(point))
        return false;
    m_panel->OnLButtonDblClk(flags, point, true);
    RequestRepaint();
    return true;
}

bool CTextTool::OnSetCursor(POINT point)
{
    if (m_panel->ContainsPoint(point)) {
        SetCursor(LoadCursorW(nullptr, IDC_IBEAM));
        return true;
    }
    // Outside the text, a running drag keeps the cursor of its own zone even when the pointer
    // slips off the handle.
    const int zone = m_dragging ? m_zone : HitZone(point);
    LPCWSTR cursor = nullptr;
    switch (zone) {
    case kZoneBottomRight:
    case kZoneTopLeft:
        cursor = IDC_SIZENWSE;
        break;
    case kZoneBottomLeft:
    case kZoneTopRight:
        cursor = IDC_SIZENESW;
        break;
    case kZoneBottom:
    case kZoneTop:
        cursor = IDC_SIZENS;
        break;
    case kZoneRight:
    case kZoneLeft:
        cursor = IDC_SIZEWE;
        break;
    case kZoneBody:
        cursor = IDC_SIZEALL;
        break;
    default:
        return false;
    }
    SetCursor(LoadCursorW(nullptr, cursor));
    return true;
}

bool CTextTool::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    // Typing goes back to the text even after the box was dragged, so arrow keys move the caret
    // and not the box as in the base class.
    if (!m_panel->IsActive())
        m_panel->SetActive(true);
    m_panel->OnKeyDown(key, repeat, flags);
    RequestRepaint();
    return true;
}

bool CTextTool::OnKeyUp(UINT key, UINT repeat, UINT flags)
{
    m_panel->OnKeyUp(key, repeat, flags);
    return true;
}

bool CTextTool::OnChar(UINT code, UINT repeat, UINT flags)
{
    m_panel->OnChar(code, repeat, flags);
    RequestRepaint();
    return true;
}

// The return value is true in both cases; the panel's answer is reported only through handled,
// which may be null.
bool CTextTool::ForwardIme(UINT message, WPARAM wParam, LPARAM lParam, BOOL* handled)
{
    const LRESULT result = m_panel->ForwardImeMessage(message, wParam, lParam);
    // What the panel did not take goes on to the window's default handling.
    if (handled)
        *handled = result ? TRUE : FALSE;
    RequestRepaint();
    return true;
}

bool CTextTool::OnImeSetContext(UINT message, WPARAM wParam, LPARAM lParam, BOOL* handled)
{
    return ForwardIme(message, wParam, lParam, handled);
}

bool CTextTool::OnImeKeyUp(UINT message, WPARAM wParam, LPARAM lParam, BOOL* handled)
{
    return ForwardIme(message, wParam, lParam, handled);
}

bool CTextTool::OnImeStartComposition(UINT message, WPARAM wParam, LPARAM lParam, BOOL* handled)
{
    return ForwardIme(message, wParam, lParam, handled);
}

bool CTextTool::OnImeEndComposition(UINT message, WPARAM wParam, LPARAM lParam, BOOL* handled)
{
    return ForwardIme(message, wParam, lParam, handled);
}

bool CTextTool::OnImeComposition(UINT message, WPARAM wParam, LPARAM lParam, BOOL* handled)
{
    return ForwardIme(message, wParam, lParam, handled);
}

void CTextTool::DrawShape(Gdiplus::Graphics* graphics, bool toImage, const RECT& rect)
{
    if (!graphics || rect.right <= rect.left || rect.bottom <= rect.top)
        return;
    // The text is drawn with cairo's OVER, which keeps the photo's alpha as it was under
    // opaque pixels: no copy of the target's alpha bytes is needed.
    HDC dc = graphics->GetHDC();
    if (!dc)
        return;
    // Until ReleaseHDC the Graphics object is locked, so no GDI+ call may be made on it here.
    m_panel->Draw(dc, TextRectFromBox(rect, toImage), toImage);
    graphics->ReleaseHDC(dc);
}

void CTextTool::SetRectAndHandles(LONG left, LONG top, LONG right, LONG bottom)
{
    CShapeTool::SetRectAndHandles(left, top, right, bottom);
    const RECT& r = m_rect;
    const LONG mx = r.left + (r.right - r.left) / 2;
    const LONG my = r.top + (r.bottom - r.top) / 2;
    // These replace the base class's edge handles; the corners stay. With left 100 the handle
    // covers columns 97 to 103, centred on 100. With right 300 it covers 296 to 302, centred on
    // 299, the last column inside the box.
    m_handles[kZoneLeft] = { r.left - 3, my - 2, r.left + 4, my + 2 };
    m_handles[kZoneTop] = { mx - 2, r.top - 3, mx + 2, r.top + 4 };
    m_handles[kZoneRight] = { r.right - 4, my - 2, r.right + 3, my + 2 };
    m_handles[kZoneBottom] = { mx - 2, r.bottom - 4, mx + 2, r.bottom + 3 };
}

void CTextTool::OnRectChanged(const RECT& rect)
{
    if (m_panel)
        m_panel->SetRect(TextRectFromBox(rect, false), ZoomPercent());
}

void CTextTool::OnRichEditNotify(UINT code, void* data, const RichEditCaretState& caret)
{
    if (code == RichEditPanel::kRequestResize && data)
        OnRequestResize(static_cast<RichEditResizeRequest*>(data)->rect, caret);
}

// Moves the box up first and cuts it only if it is still too tall. In an image from 0 to 400, a
// box at 300 to 450 becomes 250 to 400, while one at 100 to 600 becomes -100 to 400 and is then
// cut to 0 to 400.
void CTextTool::KeepInsideImageVertically(RECT& rect) const
{
    if (!m_workspace)
        return;
    const RECT image = GetImageScreenRect(*m_workspace);
    if (rect.bottom > image.bottom) {
        const LONG shift = rect.bottom - image.bottom;
        rect.top -= shift;
        rect.bottom -= shift;
    }
    if (rect.top < image.top)
        rect.top = image.top;
}

// Takes only the height from grown; position and width come from the current m_rect.
void CTextTool::GrowDown(const RECT& grown)
{
    RECT box = m_rect;
    box.bottom = box.top + (grown.bottom - grown.top);
    KeepInsideImageVertically(box);
    SetRect(box);
}

// Fits the box to the size the panel asks for. The first request sets the height in either
// direction; later ones act only when the text needs more height than it has. After Enter, or once
// the user has set the width, the box grows down. Otherwise it widens while the caret is near the
// right edge, and grows down when the caret is not or the image's edge is reached.
void CTextTool::OnRequestResize(const RECT& requested, const RichEditCaretState& caret)
{
    if (requested.right <= requested.left && requested.bottom <= requested.top)
        return;
    if (requested.bottom - requested.top <= 0)
        return;
    const RECT text = TextRectFromBox(m_rect, false);
    const RECT grown = BoxRectFromText(requested);
    const LONG textHeight = text.bottom - text.top;
    const LONG wanted = requested.bottom - requested.top;
    if (!m_sizedOnce) {
        // Set before the box changes, because the new rectangle goes back to the panel and a
        // request raised by that must not count as the first.
        m_sizedOnce = true;
        GrowDown(grown);
    } else if (caret.lastKeyEnter || m_widthSetByUser) {
        if (textHeight < wanted)
            GrowDown(grown);
    } else if (textHeight < wanted) {
        const LONG gap = m_rect.right - kInset - caret.caretX;
        if (gap <= kWiden && m_workspace) {
            // The step is added in image pixels, so it is the same on the photo at any zoom. At 50
            // % a box 300 wide is 600 in the image, and the canvas width grows by half of kWiden.
            const SIZE imageSize = m_workspace->ScreenToImageSize({ m_rect.right - m_rect.left, 0 });
            const SIZE wider = m_workspace->ImageToScreenSize({ imageSize.cx + kWiden, 0 });
            RECT box = m_rect;
            box.right = box.left + wider.cx;
            const RECT image = GetImageScreenRect(*m_workspace);
            if (box.right > image.right) {
                box.right = image.right;
                // The width must be stored first, since GrowDown starts from m_rect.
                SetRect(box);
                GrowDown(grown);
            } else {
                SetRect(box);
            }
        } else {
            GrowDown(grown);
        }
    }
    RequestRepaint();
}

void CTextTool::SetAttributes(std::shared_ptr<TextProperty> text, std::shared_ptr<ShapeProperty> shape)
{
    // A null text keeps the current property, while a null shape replaces the old one.
    if (text)
        m_text = std::move(text);
    m_shape = std::move(shape);
    m_panel->SetRangeFont(0, 0, &m_text->GetLogFont(), m_text->GetColor());
    RequestRepaint();
}

// This and the setters below format the panel's content from 0 to RangeEnd() and do not write to
// m_text, so a later SetAttributes applies the font and colour that m_text holds.
void CTextTool::SetFontFace(const std::u16string& face)
{
    m_panel->SetFontName(0, RangeEnd(), face);
    RequestRepaint();
}

void CTextTool::SetFontSize(int size)
{
    // The size must not be negative, as the cast would turn it into a huge value.
    m_panel->SetFontSize(0, RangeEnd(), static_cast<unsigned>(size));
    RequestRepaint();
}

void CTextTool::SetBold(bool on)
{
    m_panel->SetBold(0, RangeEnd(), on);
    RequestRepaint();
}

void CTextTool::SetUnderline(bool on)
{
    m_panel->SetUnderline(0, RangeEnd(), on);
    RequestRepaint();
}

void CTextTool::SetItalic(bool on)
{
    m_panel->SetItalic(0, RangeEnd(), on);
    RequestRepaint();
}

void CTextTool::SetStrikeout(bool on)
{
    m_panel->SetStrikeOut(0, RangeEnd(), on);
    RequestRepaint();
}

void CTextTool::SetTextColor(COLORREF colour)
{
    m_panel->SetTextColor(0, RangeEnd(), colour);
    RequestRepaint();
}

} // namespace editor::tools
