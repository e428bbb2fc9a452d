/*
 * Connects a native window to the canvas it shows. Clicks, drags and key presses go to the tool
 * manager first and reach the canvas only if the tools decline them; the wheel and the scroll bars
 * act on the canvas directly. OnPaint takes a composed frame from the canvas or the comparison,
 * adds tools, close button, progress box or captions on a buffered copy, and puts that on screen.
 * SetWorkspace and SetComparison switch the content and rebuild what hangs on it. While comparing,
 * m_workspace is null, which is what stops the input handlers.
 */
#include "CanvasWindow.h"

#include "UIInterfaceMgr.h"

#include "CanvasProgress.h"
#include "PaintHelpers.h"
#include "tools/canvas/ToolManager.h"
#include "atlimage.h"
#include "menu/CSkinMenu.h"
#include "wingdi.h"
#include "xamlui/ZipManager.h"

#include <algorithm>
#include "workspace/CSurface.h"
#include "workspace/CWorkspace.h"

namespace editor {
namespace {

// The box's colour where there is no canvas: the canvas's own background.
constexpr COLORREF kEmptyColour = RGB(0x2B, 0x2B, 0x2B);

// The sticker's close button: the package's picture (four states side by side, the first is the
// button at rest), else a dark square with a white cross.
constexpr char16_t kCloseImage[] = u"/Assets/Images/editor/sidebar/sticker/btn_sticker_close.png";
constexpr int kCloseStates = 4;
constexpr COLORREF kCloseFace = RGB(0x44, 0x44, 0x44);
constexpr COLORREF kCloseCross = RGB(0xFF, 0xFF, 0xFF);

// The comparison's captions: 8 points, bold, black, in the 12 pixels above each picture.
constexpr int kCaptionPoints = 8;
// Both distances are measured up from the picture's top edge: for a picture starting at y = 50 the
// caption band runs from 28 to 40.
constexpr int kCaptionAbove = 22;
constexpr int kCaptionBelow = 10;

// The casts to short keep the sign. During a captured drag the mouse can be left of or above the
// client area, and a low word of 0xFFFB must become -5, not 65531.
POINT PointOf(LPARAM lParam)
{
    return { static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)) };
}

// Key messages pack two values in lParam: 0x001E0001 gives the flags 0x1E here and a repeat count
// of 1 below.
UINT KeyFlags(LPARAM lParam) { return static_cast<UINT>(HIWORD(lParam)); }
UINT RepeatCount(LPARAM lParam) { return static_cast<UINT>(LOWORD(lParam)); }

void DrawCloseButton(HDC dc, const RECT& rect)
{
    if (IsRectEmpty(&rect))
        return;
    const ATL::CImage* image = XamlUi::ZipManager::GetInstance()->GetCImage(kCloseImage);
    // A picture less than four pixels wide would give a source width of 0, so it is treated like a
    // missing one and the cross is drawn instead.
    if (image && !image->IsNull() && image->GetWidth() >= kCloseStates) {
        const int width = image->GetWidth() / kCloseStates;
        image->Draw(dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, 0, 0, width, image->GetHeight());
        return;
    }
    HBRUSH face = CreateSolidBrush(kCloseFace);
    FillRect(dc, &rect, face);
    DeleteObject(face);
    HPEN pen = CreatePen(PS_SOLID, 2, kCloseCross);
    HGDIOBJ old = SelectObject(dc, pen);
    // The cross keeps a quarter of the button's width free on each side, but at least 3 pixels: 20
    // wide gives 5, 8 wide gives 3.
    const int inset = std::max(3, int(rect.right - rect.left) / 4);
    MoveToEx(dc, rect.left + inset, rect.top + inset, nullptr);
    LineTo(dc, rect.right - inset, rect.bottom - inset);
    MoveToEx(dc, rect.right - inset, rect.top + inset, nullptr);
    LineTo(dc, rect.left + inset, rect.bottom - inset);
    // The pen has to leave the device context before it is deleted, as GDI does not delete a
    // selected pen.
    SelectObject(dc, old);
    DeleteObject(pen);
}

} // namespace

CanvasWindow::CanvasWindow() = default;

// Defined here because the header only forward-declares CSurface and ToolManager, and the
// unique_ptr members need the complete types to destroy them.
CanvasWindow::~CanvasWindow() = default;

// Drops the old manager before building the next, so two never exist for this window at the same
// time. Without a canvas or a window handle, or while comparing, m_tools stays null, and callers
// test for that.
void CanvasWindow::MakeToolManager()
{
    m_tools.reset();
    if (m_workspace && m_hWnd && !m_compare)
        m_tools = std::make_unique<tools::ToolManager>(*m_workspace, m_hWnd);
}

void CanvasWindow::SetComparison(CWorkspace* edited, CWorkspace* original)
{
    // Has to come first: it detaches the previous canvas and also clears m_compare and m_original,
    // which are set below. If either argument is null, the window is left showing the empty box.
    SetWorkspace(nullptr);
    if (!edited || !original)
        return;
    m_compare = std::make_unique<CWorkspaceCompare>();
    m_compare->SetImages(edited->CreateCanvasSurface(), original->GetFirstLayerSurface());
    m_original = original;
    if (m_hWnd)
        Invalidate(FALSE);
}

void CanvasWindow::SetWorkspace(CWorkspace* workspace)
{
    m_compare.reset();
    m_original = nullptr;
    m_tools.reset();
    // The handler captures this window, so the outgoing canvas must lose it before the pointer is
    // replaced; otherwise its later changes would still repaint this window.
    if (m_workspace)
        m_workspace->SetInvalidateHandler(nullptr);
    m_workspace = workspace;
    if (m_workspace && m_hWnd) {
        // The canvas asks for a repaint that shows at once: a step that runs on this thread
        // (a replayed edit, a frame) shows its progress box while it works.
        m_workspace->SetInvalidateHandler([this] {
            // The bars are brought up to date before the repaint, since showing or hiding one
            // changes the client area that is about to be painted.
            SyncScrollBars();
            ::InvalidateRect(m_hWnd, nullptr, FALSE);
            ::UpdateWindow(m_hWnd);
        });
        RECT client {};
        GetClientRect(&client);
        m_workspace->SetClientSize(client.right, client.bottom);
    }
    MakeToolManager();
    SyncScrollBars();
    if (m_hWnd)
        Invalidate(FALSE);
}

void CanvasWindow::SyncScrollBars()
{
    if (!m_hWnd || m_syncing)
        return;
    // Showing or hiding a bar resizes the client area, which comes back here through WM_SIZE.
    m_syncing = true;
    // Lets the canvas recompute its bars before they are read in the loop.
    if (m_workspace && !m_compare)
        m_workspace->UpdateScrollBars();
    for (const bool vertical : { false, true }) {
        // A range of 0 to 0 with a page of 1 leaves nothing to scroll, so Windows hides the bar.
        // This is what an empty or comparing window gets.
        CWorkspace::ScrollBar bar { 0, 0, 1, 0 };
        if (m_workspace && !m_compare)
            bar = m_workspace->GetScrollBar(vertical);
        int* last = m_bars[vertical ? 1 : 0];
        const int now[4] { bar.nMin, bar.nMax, bar.nPage, bar.nPos };
        // Only a bar whose four values differ from those last set is touched, which avoids
        // needless redraws and size changes. Row 0 of m_bars is the horizontal bar, row 1 the
        // vertical one.
        if (std::equal(now, now + 4, last))
            continue;
        std::copy(now, now + 4, last);
        SCROLLINFO info {};
        info.cbSize = sizeof info;
        info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        info.nMin = bar.nMin;
        info.nMax = bar.nMax;
        // nPage is unsigned in SCROLLINFO, so a negative page would turn into a huge one and hide
        // the bar.
        info.nPage = static_cast<UINT>(std::max(bar.nPage, 0));
        info.nPos = bar.nPos;
        ::SetScrollInfo(m_hWnd, vertical ? SB_VERT : SB_HORZ, &info, TRUE);
    }
    m_syncing = false;
}

LRESULT CanvasWindow::OnScroll(UINT message, WPARAM wParam, LPARAM, BOOL&)
{
    if (!m_workspace || m_compare)
        return 0;
    m_workspace->OnScroll(message == WM_VSCROLL, LOWORD(wParam), HIWORD(wParam));
    SyncScrollBars();
    Invalidate(FALSE);
    return 0;
}

LRESULT CanvasWindow::OnCreate(UINT, WPARAM, LPARAM, BOOL& handled)
{
    // The canvas's context menus are drawn in the skin.
    skin::CSkinMenu_AttachWindow(m_hWnd, 1, nullptr, nullptr);
    // ATL presets handled to TRUE; clearing it lets the message continue to the default handling.
    handled = FALSE;
    return 0;
}

LRESULT CanvasWindow::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled)
{
    skin::CSkinMenu_DetachWindow(m_hWnd);
    // The tools were built with this window's handle, so they are destroyed while it is still
    // valid. The canvas may live on, and its handler must not reach a destroyed window.
    m_tools.reset();
    if (m_workspace)
        m_workspace->SetInvalidateHandler(nullptr);
    handled = FALSE;
    return 0;
}

LRESULT CanvasWindow::OnPaint(UINT, WPARAM, LPARAM, BOOL&)
{
    PAINTSTRUCT paint {};
    HDC dc = BeginPaint(&paint);
    RECT client {};
    GetClientRect(&client);
    CSurface* frame = nullptr;
    if (m_compare) {
        // The picture positions are worked out for the current client size before composing; the
        // captions drawn later use the same rectangles.
        m_compare->Relayout({ client.right, client.bottom });
        frame = m_compare->Compose();
    } else if (m_workspace) {
        frame = m_workspace->Compose();
    }
    // A negative progress means that nothing is running, so 0 already shows the box, with an empty
    // bar.
    const bool progress = m_workspace && !m_compare && m_workspace->GetProgress() >= 0;
    if (frame && (m_tools || progress || m_compare)) {
        // The tools, the close button and the progress box go over a copy: the canvas keeps its
        // composed frame, so moving a tool does not compose the layers again.
        if (!m_buffer || m_buffer->GetWidth() != frame->GetWidth() || m_buffer->GetHeight() != frame->GetHeight())
            m_buffer = std::make_unique<CSurface>(frame->GetWidth(), frame->GetHeight());
        // If the buffer could not be created, the frame is shown plain, without anything over it.
        if (!m_buffer->IsEmpty()) {
            m_buffer->CopyFrom(*frame);
            if (HDC buffer = m_buffer->GetDC()) {
                if (m_tools)
                    m_tools->Paint(buffer);
                // A tool manager exists only together with a canvas, so m_workspace needs no check
                // of its own here.
                if (m_tools && m_workspace->IsCloseButtonShown())
                    DrawCloseButton(buffer, m_workspace->GetCloseButtonRect());
                if (progress)
                    DrawProgress(buffer, client, m_workspace->GetProgressStyle(), m_workspace->GetProgress());
                if (m_compare)
                    DrawCompareCaptions(buffer);
            }
            frame = m_buffer.get();
        }
    }
    if (frame) {
        frame->Draw(dc, client);
    } else {
        // OnEraseBkgnd erases nothing, so the whole client area has to be filled here when there
        // is no frame.
        HBRUSH brush = CreateSolidBrush(kEmptyColour);
        FillRect(dc, &client, brush);
        DeleteObject(brush);
    }
    EndPaint(&paint);
    return 0;
}

LRESULT CanvasWindow::OnSize(UINT, WPARAM, LPARAM lParam, BOOL&)
{
    if (m_workspace)
        m_workspace->SetClientSize(LOWORD(lParam), HIWORD(lParam));
    SyncScrollBars();
    Invalidate(FALSE);
    return 0;
}

LRESULT CanvasWindow::OnMouseWheel(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    if (m_workspace) {
        // The wheel delta is signed: a high word of 0xFF88 is -120, one notch towards the user.
        m_workspace->OnMouseWheel(static_cast<short>(HIWORD(wParam)), (LOWORD(wParam) & MK_CONTROL) != 0);
        Invalidate(FALSE);
    }
    return 0;
}

LRESULT CanvasWindow::OnLButtonDown(UINT, WPARAM wParam, LPARAM lParam, BOOL&)
{
    SetFocus();
    if (!m_workspace)
        return 0;
    const POINT point = PointOf(lParam);
    // The close button is tested before the capture is taken and before the tools see the click,
    // so a press on it never starts a drag.
    if (m_tools && m_workspace->IsCloseButtonShown()) {
        const RECT close = m_workspace->GetCloseButtonRect();
        if (PtInRect(&close, point)) {
            m_tools->OnCloseButton();
            Invalidate(FALSE);
            return 0;
        }
    }
    // With the capture, moves and the button release keep arriving when the drag leaves the
    // window. OnLButtonUp gives it back.
    SetCapture();
    if (m_tools && m_tools->OnLButtonDown(static_cast<UINT>(wParam), point)) {
        Invalidate(FALSE);
        return 0;
    }
    m_workspace->OnLButtonDown(point);
    return 0;
}

void CanvasWindow::DrawCompareCaptions(HDC dc) const
{
    // Converts points to pixels at the device's resolution: 8 points at 96 dpi are 10.67, which
    // MulDiv rounds to 11.
    const int height = MulDiv(kCaptionPoints, GetDeviceCaps(dc, LOGPIXELSY), 72);
    const auto caption = [&](const RECT& image, const char16_t* text) {
        if (image.right <= image.left)
            return;
        const RECT band { image.left, image.top - kCaptionAbove, image.right, image.top - kCaptionBelow };
        DrawLabel(dc, text, band, DT_VCENTER | DT_CENTER, RGB(0, 0, 0), height, FW_BOLD);
    };
    caption(m_compare->GetLeftRect(), CWorkspaceCompare::kOriginalCaption);
    caption(m_compare->GetRightRect(), CWorkspaceCompare::kEditedCaption);
}

LRESULT CanvasWindow::OnMouseLeave(UINT, WPARAM, LPARAM, BOOL&)
{
    // Windows ends the tracking once it has sent this message, so clearing the flag makes the next
    // mouse move ask for it again.
    m_trackingLeave = false;
    if (IWorkspaceToolInfo* info = UIInterfaceMgr::GetCanvasSizeListener(); info && m_workspace && !m_compare)
        info->SetCursorPos({ 0, 0 });
    return 0;
}

LRESULT CanvasWindow::OnMouseMove(UINT, WPARAM wParam, LPARAM lParam, BOOL&)
{
    if (!m_workspace || m_compare)
        return 0;
    if (!m_trackingLeave) {
        TRACKMOUSEEVENT track { sizeof track, TME_LEAVE, m_hWnd, 1 };
        m_trackingLeave = TrackMouseEvent(&track) != FALSE;
    }
    if (IWorkspaceToolInfo* info = UIInterfaceMgr::GetCanvasSizeListener())
        info->SetCursorPos(m_workspace->CursorImagePoint(PointOf(lParam)));
    // The tools see each move even with no button down; the canvas is told separately whether the
    // left button is held.
    if (m_tools && m_tools->OnMouseMove(static_cast<UINT>(wParam), PointOf(lParam))) {
        Invalidate(FALSE);
        return 0;
    }
    m_workspace->OnMouseMove(PointOf(lParam), (wParam & MK_LBUTTON) != 0);
    return 0;
}

LRESULT CanvasWindow::OnLButtonUp(UINT, WPARAM wParam, LPARAM lParam, BOOL&)
{
    // Done before the canvas is checked, so the capture is released even if the canvas was taken
    // away during the drag.
    if (GetCapture() == m_hWnd)
        ReleaseCapture();
    if (!m_workspace)
        return 0;
    if (m_tools && m_tools->OnLButtonUp(static_cast<UINT>(wParam), PointOf(lParam))) {
        Invalidate(FALSE);
        return 0;
    }
    m_workspace->OnLButtonUp();
    return 0;
}

LRESULT CanvasWindow::OnLButtonDblClk(UINT, WPARAM wParam, LPARAM lParam, BOOL&)
{
    if (!m_workspace)
        return 0;
    if (m_tools && m_tools->OnLButtonDblClk(static_cast<UINT>(wParam), PointOf(lParam))) {
        Invalidate(FALSE);
        return 0;
    }
    m_workspace->OnLButtonDblClk((wParam & MK_CONTROL) != 0);
    Invalidate(FALSE);
    return 0;
}

LRESULT CanvasWindow::OnSetCursor(UINT, WPARAM, LPARAM, BOOL& handled)
{
    POINT point {};
    GetCursorPos(&point);
    ScreenToClient(&point);
    // Unhandled, the message goes on to the default handling, which sets the ordinary cursor.
    handled = m_tools && m_tools->OnSetCursor(point);
    return handled ? TRUE : FALSE;
}

LRESULT CanvasWindow::OnKeyDown(UINT, WPARAM wParam, LPARAM lParam, BOOL&)
{
    if (!m_workspace)
        return 0;
    if (m_tools && m_tools->OnKeyDown(static_cast<UINT>(wParam), RepeatCount(lParam), KeyFlags(lParam))) {
        Invalidate(FALSE);
        return 0;
    }
    // Repaints only if the canvas reports that it used the key.
    if (m_workspace->OnKeyDown(static_cast<UINT>(wParam)))
        Invalidate(FALSE);
    return 0;
}

LRESULT CanvasWindow::OnKeyUp(UINT, WPARAM wParam, LPARAM lParam, BOOL& handled)
{
    handled = m_tools && m_tools->OnKeyUp(static_cast<UINT>(wParam), RepeatCount(lParam), KeyFlags(lParam));
    return 0;
}

LRESULT CanvasWindow::OnChar(UINT, WPARAM wParam, LPARAM lParam, BOOL& handled)
{
    handled = m_tools && m_tools->OnChar(static_cast<UINT>(wParam), RepeatCount(lParam), KeyFlags(lParam));
    return 0;
}

LRESULT CanvasWindow::OnIme(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled)
{
    // What the current tool (a text box while composing) does not take goes to the default.
    BOOL taken = FALSE;
    handled = m_tools && m_tools->OnImeMessage(message, wParam, lParam, &taken) ? TRUE : FALSE;
    return 0;
}

LRESULT CanvasWindow::OnRButtonDown(UINT, WPARAM, LPARAM lParam, BOOL&)
{
    SetFocus();
    POINT point = PointOf(lParam);
    // The menu handler expects screen coordinates, while the message carries client ones.
    ClientToScreen(&point);
    if (m_contextMenu && m_workspace && !m_compare)
        m_contextMenu(point);
    return 0;
}

} // namespace editor
