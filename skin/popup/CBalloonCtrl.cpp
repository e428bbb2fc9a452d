/*
 * Places a popup above its anchor, paints it in layers and polls the cursor to decide when to hide
 * it. CreateBalloon has to run before Show, which positions the window, copies the pixels beneath
 * it and can start the timer. Each tick asks the virtual KeepShown, so the edit variant can stay
 * open while it has the focus. Painting lays the copied background, the box, the tail and then
 * DrawContent, which the text variant overrides for its label. The edit variant hosts a child
 * control and posts the typed number to the anchor.
 */
#include "popup/CBalloonCtrl.h"

#include "SkinFont.h"
#include "common/windows/WindowGeometry.h"
#include "wformat.h"
#include "winstring.h"

#include <cstdlib>
#include <memory>
#include <vector>

using namespace common;

namespace skin {

namespace {

constexpr int kTailLift = 3;
constexpr int kLabelRaise = 5;
constexpr int kTailModeOffset = 5;

RECT WindowRectOf(HWND hwnd)
{
    RECT r {};
    ::GetWindowRect(hwnd, &r);
    return r;
}

bool CursorIn(const RECT& r)
{
    POINT p {};
    GetCursorPos(&p);
    return PtInRect(&r, p) != FALSE;
}

} // namespace

CBalloonCtrl::~CBalloonCtrl()
{
    if (m_font)
        DeleteObject(m_font);
}

// The font is replaced only when the metrics can be read, so a failure keeps the previous one.
// m_anchor is stored before Create because window creation sends messages synchronously, and
// handlers may already need it.
void CBalloonCtrl::CreateBalloon(HWND anchor)
{
    NONCLIENTMETRICSW metrics {};
    metrics.cbSize = sizeof metrics;
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
        if (m_font)
            DeleteObject(m_font);
        m_font = CreateFontIndirectW(&metrics.lfMenuFont);
    }
    m_anchor = anchor;
    Create(anchor, nullptr, nullptr, WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0);
}

// The images are borrowed: the destructor frees only the font, so the caller must keep both alive
// while the balloon can paint.
void CBalloonCtrl::SetImages(Gdiplus::Image* box, Gdiplus::Image* tail)
{
    m_box = box;
    m_tail = tail;
}

void CBalloonCtrl::SetBoxSize(int width, int height)
{
    m_width = width;
    m_height = height;
}

void CBalloonCtrl::Show(bool show, bool autoHide)
{
    if (!m_hWnd)
        return;
    if (!show) {
        m_shown = 0;
        ::ShowWindow(m_hWnd, SW_HIDE);
        return;
    }
    // A repeated Show(true) neither moves the balloon, copies the background again nor restarts
    // the timer; it must be hidden first.
    if (m_shown)
        return;
    const RECT anchor = WindowRectOf(m_anchor);
    const RECT box = CenterRectInRect(anchor, RECT { 0, 0, m_width, m_height });
    // m_adjust counts in both the top and the height. With anchor.top 200, m_lift 0, m_height 30
    // and m_adjust -1, top is 169 and bottom 198, giving a height of 29.
    const int top = anchor.top - (m_lift + m_height) + m_adjust;
    const int bottom = top + m_height + m_adjust;
    ::SetWindowPos(m_hWnd, HWND_TOPMOST, box.left, top, m_width, bottom - top, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    m_shown = 1;
    CaptureBackground();
    if (autoHide)
        ::SetTimer(m_hWnd, kAutoHideTimer, kAutoHideMs, nullptr);
}

// Before the window exists only the position is stored. Show centres the balloon on the anchor, so
// in tail mode 0 this must be called after Show to line it up with the value.
void CBalloonCtrl::SetPosition(int position)
{
    m_position = position;
    if (!m_hWnd)
        return;
    if (m_tailMode == 0) {
        const RECT anchor = WindowRectOf(m_anchor);
        const RECT me = WindowRectOf(m_hWnd);
        // With anchor.left 100, position 40 and width 30, left is 100 + 40 - 15 + 5 = 130.
        const int left = anchor.left + position - m_width / 2 + kTailModeOffset;
        ::MoveWindow(m_hWnd, left, me.top, m_width, me.bottom - me.top, TRUE);
    }
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

bool CBalloonCtrl::KeepShown()
{
    if (!m_hWnd || !::IsWindow(m_hWnd))
        return true;
    // Mouse capture counts as well, so dragging the slider keeps the balloon open even when the
    // cursor strays off both windows.
    if (CursorIn(WindowRectOf(m_anchor)) || CursorIn(WindowRectOf(m_hWnd)) || GetCapture() == m_anchor)
        return true;
    Show(false, true);
    return false;
}

int CBalloonCtrl::GetTailX() const
{
    // Converts the value's screen x to balloon coordinates: anchor left 100, position 40 and
    // balloon left 90 give 50.
    if (m_tailMode == 1)
        return WindowRectOf(m_anchor).left + m_position - WindowRectOf(m_hWnd).left;
    RECT client {};
    ::GetClientRect(m_hWnd, &client);
    return (client.left + client.right) / 2;
}

void CBalloonCtrl::CaptureBackground()
{
    // The pixels under the balloon come from the anchor's own top-level window, never from the
    // screen: other programs' windows are not ours to copy. What lies outside that window keeps
    // the background colour.
    m_backgroundCopy.Reset();
    HWND top = m_anchor ? GetAncestor(m_anchor, GA_ROOT) : nullptr;
    if (!top)
        return;
    RECT client {};
    ::GetClientRect(m_hWnd, &client);
    const RECT me = WindowRectOf(m_hWnd);
    const RECT owner = WindowRectOf(top);
    HDC source = ::GetWindowDC(top);
    HDC scratch = CreateCompatibleDC(source);
    // The bitmap is made compatible with the window DC, since a new memory DC holds a monochrome
    // bitmap and would yield one without colour.
    HBITMAP bitmap = CreateCompatibleBitmap(source, client.right, client.bottom);
    HGDIOBJ old = SelectObject(scratch, bitmap);
    HBRUSH brush = CreateSolidBrush(m_background);
    FillRect(scratch, &client, brush);
    DeleteObject(brush);
    RECT overlap {};
    // Both offsets are relative to their own window. If the balloon starts at x 90 and the owner
    // at 100, the copy reads from source x 0 and lands at x 10, leaving ten columns in the
    // background colour.
    if (IntersectRect(&overlap, &me, &owner))
        BitBlt(scratch, overlap.left - me.left, overlap.top - me.top, overlap.right - overlap.left,
            overlap.bottom - overlap.top, source, overlap.left - owner.left, overlap.top - owner.top, SRCCOPY);
    m_backgroundCopy.Capture(scratch, 0, 0, client.right, client.bottom);
    // The bitmap must be deselected before it can be deleted, and only after Capture has read it
    // through the DC.
    SelectObject(scratch, old);
    DeleteObject(bitmap);
    DeleteDC(scratch);
    ::ReleaseDC(top, source);
}

void CBalloonCtrl::DrawImages(HDC dc, const RECT& client) const
{
    Gdiplus::Graphics g(dc);
    int boxBottom = client.bottom;
    if (m_box) {
        g.DrawImage(m_box, int(client.left), int(client.top), int(m_box->GetWidth()), int(m_box->GetHeight()));
        // The tail hangs from the image's real height, not m_height: a 30 pixel box at top 0 puts
        // the tail at y 27, overlapping by kTailLift.
        boxBottom = client.top + int(m_box->GetHeight());
    }
    if (m_tail)
        g.DrawImage(m_tail, GetTailX(), boxBottom - kTailLift, int(m_tail->GetWidth()), int(m_tail->GetHeight()));
}

LRESULT CBalloonCtrl::OnPaint(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    CSkinPaint paint(m_hWnd, reinterpret_cast<HDC>(wParam));
    HDC dc = paint.dc();
    RECT client = paint.client();
    SetBkMode(dc, TRANSPARENT);
    HBRUSH brush = CreateSolidBrush(m_background);
    FillRect(dc, &client, brush);
    DeleteObject(brush);
    m_backgroundCopy.Draw(dc, client.right, client.bottom);
    DrawImages(dc, client);
    DrawContent(dc);
    return 0;
}

LRESULT CBalloonCtrl::OnMouseMove(UINT, WPARAM, LPARAM, BOOL&)
{
    TRACKMOUSEEVENT track { sizeof track, TME_LEAVE, m_hWnd, 0 };
    TrackMouseEvent(&track);
    return 0;
}

LRESULT CBalloonCtrl::OnTimer(UINT, WPARAM, LPARAM, BOOL&)
{
    // The timer stops only once KeepShown has hidden the balloon.
    if (!KeepShown())
        ::KillTimer(m_hWnd, kAutoHideTimer);
    return 0;
}

LRESULT CBalloonCtrl::OnSetFont(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    if (m_font)
        DeleteObject(m_font);
    m_font = nullptr;
    LOGFONTW lf {};
    // Makes a private copy of the caller's font, so the balloon can delete its own handle freely.
    // A null wParam leaves no font.
    if (wParam && GetObjectW(reinterpret_cast<HFONT>(wParam), sizeof lf, &lf))
        m_font = CreateFontIndirectW(&lf);
    return 0;
}

// ---- text balloon -------------------------------------------------------------------------

void CTextBalloonCtrl::FormatValue(int value)
{
    WCHAR text[32] {};
    // Format 1 treats the value as half steps: 5 becomes "2.5".
    if (m_format == 1)
        swprintf_s(text, 32, u"%.1f", value / 2.0);
    else
        swprintf_s(text, 32, u"%d", value);
    m_label = text;
}

void CTextBalloonCtrl::SetValue(int value)
{
    m_value = value;
    // A locked label keeps its text while m_value still changes; unlocking shows the new value
    // only after the next SetValue or FormatValue.
    if (!m_locked)
        FormatValue(value);
}

void CTextBalloonCtrl::DrawContent(HDC dc)
{
    HFONT font = m_font ? m_font : reinterpret_cast<HFONT>(::SendMessageW(m_hWnd, WM_GETFONT, 0, 0));
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    RECT r {};
    ::GetClientRect(m_hWnd, &r);
    // Shortening the rectangle by 5 lifts the vertically centred label by about half that.
    r.bottom -= kLabelRaise;
    DrawTextW(dc, m_label.c_str(), int(m_label.size()), &r, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    if (old)
        SelectObject(dc, old);
}

// ---- edit balloon -------------------------------------------------------------------------

namespace {

constexpr int kEditId = 1;
constexpr int kEditLimit = 4;
constexpr WPARAM kEnter = 13;

} // namespace

CEditBalloonCtrl::~CEditBalloonCtrl() = default;

void CEditBalloonCtrl::SetValue(int value)
{
    m_value = value;
    WCHAR text[16] {};
    swprintf_s(text, 16, u"%d", value);
    if (m_edit.m_hWnd)
        ::SetWindowTextW(m_edit.m_hWnd, text);
}

bool CEditBalloonCtrl::KeepShown()
{
    if (m_edit.m_hWnd && GetFocus() == m_edit.m_hWnd)
        return true;
    return CBalloonCtrl::KeepShown();
}

LRESULT CEditBalloonCtrl::OnCreate(UINT, WPARAM, LPARAM, BOOL&)
{
    HFONT font = m_editFont.Acquire(8, FW_NORMAL, 0);
    m_edit.Create(m_hWnd, nullptr, u"",
        WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_TABSTOP | ES_AUTOHSCROLL, 0, kEditId);
    ::SendMessageW(m_edit.m_hWnd, EM_LIMITTEXT, kEditLimit, 0);
    if (font)
        ::SendMessageW(m_edit.m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    m_edit.SetBkColor(RGB(247, 247, 247));
    m_edit.SetTextColor(0);
    return 0;
}

LRESULT CEditBalloonCtrl::OnSize(UINT, WPARAM, LPARAM, BOOL&)
{
    if (m_edit.m_hWnd)
        ::MoveWindow(m_edit.m_hWnd, 3, 4, 32, 14, TRUE);
    return 0;
}

void CEditBalloonCtrl::Commit()
{
    WCHAR text[16] {};
    ::GetWindowTextW(m_edit.m_hWnd, text, 16);
    // _wtoi gives 0 for empty or non-numeric text, so those, zero and negatives post nothing, yet
    // the balloon still closes. "12ab" posts 12.
    const int number = _wtoi(text);
    if (number > 0) {
        ::PostMessageW(m_anchor, WM_BALLOON_VALUE, static_cast<WPARAM>(number), reinterpret_cast<LPARAM>(m_hWnd));
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
    }
    Show(false, false);
}

LRESULT CEditBalloonCtrl::OnEditKey(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    if (wParam == kEnter)
        Commit();
    return 0;
}

} // namespace skin
