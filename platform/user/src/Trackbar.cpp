// The track bar ("msctls_trackbar32"): a thumb on a channel that the user drags, pages and
// steps; unlike a scroll bar it moves itself and then tells its parent.

#include "commctrl.h"
#include "Controls.h"

#include <algorithm>

using namespace user::ctl;

namespace {

constexpr UINT_PTR kRepeatTimer = 1;
// The longer first wait lets a short click page once; steps follow faster only after the button
// has been held this long.
constexpr UINT kFirstRepeatMs = 400;
constexpr UINT kRepeatMs = 100;
// Odd, so the thumb has a true centre pixel: 11 / 2 = 5 pixels lie on either side of it.
constexpr int kThumbThickness = 11; // along the channel
constexpr int kThumbLength = 21; // across it
constexpr int kChannelWidth = 4;

// Zero could not mark "nothing held", because it is a real notification code, TB_LINEUP.
constexpr WORD kNotHeld = 0xFFFF;

// Per-window state, living from WM_NCCREATE to WM_NCDESTROY. A press sets either dragging or held,
// and EndTrack clears both. The code that changes pos, min or max ends by clamping pos, so
// painting can rely on it being in range.
struct TrackState {
    int min { 0 };
    int max { 100 };
    int pos { 0 };
    int line { 1 };
    int page { 20 };
    bool dragging { false };
    // Distance along the channel from the thumb's centre to the pointer at the press; it keeps the
    // thumb from jumping when a drag starts off centre.
    int grabOffset { 0 };
    WORD held { kNotHeld }; // TB_PAGEUP/TB_PAGEDOWN while the channel is held
    bool focus { false };
};

bool Vertical(HWND hwnd)
{
    return StyleOf(hwnd) & TBS_VERT;
}

// The channel in client coordinates; its ends are where the thumb's centre can go.
RECT Channel(HWND hwnd)
{
    RECT c = ClientRect(hwnd);
    // Half a thumb plus a 2-pixel margin, so the thumb stays inside the client at both ends. A
    // client 114 wide gives a channel from 7 to 107, and at the far end the thumb covers 102 to
    // 113.
    int half = kThumbThickness / 2 + 2;
    if (Vertical(hwnd)) {
        int x = (c.left + c.right) / 2 - kChannelWidth / 2;
        return { x, c.top + half, x + kChannelWidth, c.bottom - half };
    }
    int y = (c.top + c.bottom) / 2 - kChannelWidth / 2;
    return { c.left + half, y, c.right - half, y + kChannelWidth };
}

// At least 1, because PosAt divides by it and a tiny window would make the difference zero or
// negative.
int ChannelLength(HWND hwnd)
{
    RECT ch = Channel(hwnd);
    return std::max(Vertical(hwnd) ? ch.bottom - ch.top : ch.right - ch.left, 1);
}

// Pixels from the channel's start to the centre of a thumb at pos: with range 0 to 100 and a
// 200-pixel channel, 25 gives 50. The 64-bit arithmetic keeps wide ranges from overflowing, and an
// empty or reversed range puts everything at 0.
int Offset(HWND hwnd, const TrackState& s, int pos)
{
    long long span = static_cast<long long>(s.max) - s.min;
    if (span <= 0)
        return 0;
    return static_cast<int>((static_cast<long long>(pos) - s.min) * ChannelLength(hwnd) / span);
}

// The inverse of Offset, rounded to the nearest position. With range 0 to 10 over 100 pixels,
// offset 47 gives (470 + 50) / 100 = 5 and offset 44 gives 4. A pointer beyond an end counts as
// being at that end.
int PosAt(HWND hwnd, const TrackState& s, int offset)
{
    long long span = static_cast<long long>(s.max) - s.min;
    int length = ChannelLength(hwnd);
    offset = std::clamp(offset, 0, length);
    return s.min + static_cast<int>((span * offset + length / 2) / length);
}

// Worked out afresh from pos and the client size, so there is no stored rectangle to keep in step;
// a change of pos needs just a repaint.
RECT Thumb(HWND hwnd, const TrackState& s)
{
    RECT ch = Channel(hwnd);
    int at = Offset(hwnd, s, s.pos);
    int half = kThumbThickness / 2;
    if (Vertical(hwnd)) {
        int cx = (ch.left + ch.right) / 2;
        return { cx - kThumbLength / 2, ch.top + at - half, cx - kThumbLength / 2 + kThumbLength,
            ch.top + at - half + kThumbThickness };
    }
    int cy = (ch.top + ch.bottom) / 2;
    return { ch.left + at - half, cy - kThumbLength / 2, ch.left + at - half + kThumbThickness,
        cy - kThumbLength / 2 + kThumbLength };
}

// May be negative or longer than the channel while the mouse is captured; PosAt does the clamping.
int Along(HWND hwnd, POINT pt)
{
    RECT ch = Channel(hwnd);
    return Vertical(hwnd) ? pt.y - ch.top : pt.x - ch.left;
}

// The position travels in a 16-bit word, so 70000 arrives as 4464; a parent with a wide range has
// to ask with TBM_GETPOS. Callers update the state first, since the parent runs before this
// returns.
void Notify(HWND hwnd, const TrackState& s, WORD code)
{
    SendMessageW(GetParent(hwnd), Vertical(hwnd) ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, static_cast<WORD>(s.pos)),
        reinterpret_cast<LPARAM>(hwnd));
}

// Returns whether the thumb moved, and leaves telling the parent to the caller. The inner max
// keeps the clamp's bounds in order when max is below min; the position then rests at min.
bool SetPos(HWND hwnd, TrackState& s, int pos)
{
    pos = std::clamp(pos, s.min, std::max(s.min, s.max));
    if (pos == s.pos)
        return false;
    s.pos = pos;
    InvalidateRect(hwnd, nullptr, TRUE);
    return true;
}

// One step of a held page area, toward the pointer.
void PageStep(HWND hwnd, TrackState& s, POINT pt)
{
    // The pointer's position limits the step: from 50 with a page of 20 and the pointer at 60, the
    // thumb stops at 60, not 70. Once it is there, further repeats neither move it nor notify.
    int target = PosAt(hwnd, s, Along(hwnd, pt));
    if (s.held == TB_PAGEUP && target < s.pos)
        SetPos(hwnd, s, std::max(s.pos - s.page, target));
    else if (s.held == TB_PAGEDOWN && target > s.pos)
        SetPos(hwnd, s, std::min(s.pos + s.page, target));
    else
        return;
    Notify(hwnd, s, s.held);
}

void Paint(HWND hwnd, HDC hdc, const TrackState& s)
{
    RECT c = ClientRect(hwnd);
    // The whole client is filled here because WM_ERASEBKGND does nothing but claim success.
    FillRect(hdc, &c, ControlColor(hwnd, hdc, WM_CTLCOLORSTATIC));
    RECT ch = Channel(hwnd);
    DrawEdge(hdc, &ch, EDGE_SUNKEN, BF_RECT | BF_MIDDLE);
    if (!(StyleOf(hwnd) & TBS_NOTICKS)) {
        // Ticks at the ends, below (or right of) the thumb.
        RECT t = Thumb(hwnd, s);
        // Only the thumb's side edge is used across the channel, and that does not depend on pos,
        // so the ticks stay put while the thumb moves.
        for (int pos : { s.min, s.max }) {
            int at = Offset(hwnd, s, pos);
            RECT tick = Vertical(hwnd) ? RECT { t.right + 2, ch.top + at, t.right + 5, ch.top + at + 1 }
                                       : RECT { ch.left + at, t.bottom + 2, ch.left + at + 1, t.bottom + 5 };
            FillRect(hdc, &tick, GetSysColorBrush(COLOR_BTNTEXT));
        }
    }
    if (StyleOf(hwnd) & TBS_NOTHUMB)
        return;
    RECT thumb = Thumb(hwnd, s);
    DrawEdge(hdc, &thumb, EDGE_RAISED, BF_RECT | BF_MIDDLE);
    if (s.focus) {
        RECT f = c;
        DrawFocusRect(hdc, &f);
    }
}

// A press on the thumb starts a drag; elsewhere it pages toward the press and keeps paging.
void OnButtonDown(HWND hwnd, TrackState& s, POINT pt)
{
    SetFocus(hwnd);
    // Capture keeps moves and the release coming here when the pointer leaves the window.
    SetCapture(hwnd);
    RECT thumb = Thumb(hwnd, s);
    if (PtInRect(&thumb, pt)) {
        s.dragging = true;
        s.grabOffset = Along(hwnd, pt) - Offset(hwnd, s, s.pos);
    } else {
        // The direction is fixed for the whole hold. If the pointer crosses to the other side of
        // the thumb, PageStep stops instead of turning back.
        s.held = PosAt(hwnd, s, Along(hwnd, pt)) < s.pos ? TB_PAGEUP : TB_PAGEDOWN;
        PageStep(hwnd, s, pt);
        SetTimer(hwnd, kRepeatTimer, kFirstRepeatMs, nullptr);
    }
}

void OnMouseMove(HWND hwnd, TrackState& s, POINT pt)
{
    // Several pixels can map to one position, so the parent hears only of moves that changed it.
    if (s.dragging && SetPos(hwnd, s, PosAt(hwnd, s, Along(hwnd, pt) - s.grabOffset)))
        Notify(hwnd, s, TB_THUMBTRACK);
}

void OnRepeat(HWND hwnd, TrackState& s, WPARAM timer)
{
    // A WM_TIMER already queued when the timer is killed can still arrive; held is clear by then
    // and it is dropped.
    if (timer != kRepeatTimer || s.held == kNotHeld)
        return;
    PageStep(hwnd, s, RearmRepeat(hwnd, kRepeatTimer, kRepeatMs));
}

void EndTrack(HWND hwnd, TrackState& s, bool buttonUp)
{
    bool dragged = s.dragging;
    bool paged = s.held != kNotHeld;
    if (!dragged && !paged)
        return;
    // The flags must be cleared before ReleaseCapture, which sends WM_CAPTURECHANGED straight back
    // into this function. The nested call then finds nothing to end, and the parent is told once.
    s.dragging = false;
    s.held = kNotHeld;
    KillTimer(hwnd, kRepeatTimer);
    if (buttonUp && GetCapture() == hwnd)
        ReleaseCapture();
    // A drag ends with TB_THUMBPOSITION and then TB_ENDTRACK, paging with TB_ENDTRACK alone.
    // Losing the capture keeps the position reached.
    if (dragged)
        Notify(hwnd, s, TB_THUMBPOSITION);
    Notify(hwnd, s, TB_ENDTRACK);
}

// The notification and target position of a key; false for keys the trackbar ignores.
bool KeyMove(const TrackState& s, WPARAM key, WORD& code, int& to)
{
    // Targets may lie outside the range, such as 95 + 20 = 115 with a maximum of 100; SetPos
    // brings them back.
    switch (key) {
    case VK_LEFT:
    case VK_UP:
        code = TB_LINEUP;
        to = s.pos - s.line;
        return true;
    case VK_RIGHT:
    case VK_DOWN:
        code = TB_LINEDOWN;
        to = s.pos + s.line;
        return true;
    case VK_PRIOR:
        code = TB_PAGEUP;
        to = s.pos - s.page;
        return true;
    case VK_NEXT:
        code = TB_PAGEDOWN;
        to = s.pos + s.page;
        return true;
    case VK_HOME:
        code = TB_TOP;
        to = s.min;
        return true;
    case VK_END:
        code = TB_BOTTOM;
        to = s.max;
        return true;
    default: return false;
    }
}

// Keys move the thumb on the way down and end the move on the way up.
void OnKey(HWND hwnd, TrackState& s, WPARAM key, bool down)
{
    WORD code = kNotHeld;
    int to = s.pos;
    if (!KeyMove(s, key, code, to))
        return;
    if (down) {
        SetPos(hwnd, s, to);
        // Sent even when the thumb is already at the end and did not move.
        Notify(hwnd, s, code);
    } else {
        Notify(hwnd, s, TB_ENDTRACK);
    }
}

// After the range or position changed: the position back inside the range.
void ClampPos(HWND hwnd, TrackState& s, bool redraw)
{
    // Changes made by message are not reported to the parent; only user input is.
    s.pos = std::clamp(s.pos, s.min, std::max(s.min, s.max));
    if (redraw)
        InvalidateRect(hwnd, nullptr, TRUE);
}

int Exchange(int& field, LPARAM value)
{
    int old = field;
    field = static_cast<int>(value);
    return old;
}

LRESULT GiveRect(LPARAM lParam, const RECT& rect)
{
    if (auto* r = reinterpret_cast<RECT*>(lParam))
        *r = rect;
    return 0;
}

LRESULT CALLBACK TrackbarProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        CreateState<TrackState>(hwnd);
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    TrackState* s = StateOf<TrackState>(hwnd);
    // Some messages, such as WM_GETMINMAXINFO, can arrive before WM_NCCREATE, when there is no
    // state yet.
    if (!s)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    const POINT at { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) };
    switch (message) {
    case WM_NCDESTROY: DestroyState<TrackState>(hwnd); return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: return PaintClient(hwnd, wParam, [&](HDC hdc) { Paint(hwnd, hdc, *s); });
    // Without this a dialog would take the arrow keys to move between its controls.
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        s->focus = message == WM_SETFOCUS;
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_LBUTTONDOWN: OnButtonDown(hwnd, *s, at); return 0;
    case WM_MOUSEMOVE: OnMouseMove(hwnd, *s, at); return 0;
    case WM_TIMER: OnRepeat(hwnd, *s, wParam); return 0;
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED: EndTrack(hwnd, *s, message == WM_LBUTTONUP); return 0;
    case WM_KEYDOWN:
    case WM_KEYUP: OnKey(hwnd, *s, wParam, message == WM_KEYDOWN); return 0;
    case TBM_GETPOS: return s->pos;
    case TBM_GETRANGEMIN: return s->min;
    case TBM_GETRANGEMAX: return s->max;
    case TBM_SETPOS:
        s->pos = static_cast<int>(lParam);
        ClampPos(hwnd, *s, wParam != 0);
        return 0;
    case TBM_SETRANGE:
        // The cast to short restores the sign, so a low word of 0xFFF6 means -10.
        s->min = static_cast<short>(LOWORD(lParam));
        s->max = static_cast<short>(HIWORD(lParam));
        ClampPos(hwnd, *s, wParam != 0);
        return 0;
    case TBM_SETRANGEMIN:
    case TBM_SETRANGEMAX:
        (message == TBM_SETRANGEMIN ? s->min : s->max) = static_cast<int>(lParam);
        ClampPos(hwnd, *s, wParam != 0);
        return 0;
    case TBM_SETPAGESIZE: return Exchange(s->page, lParam);
    case TBM_GETPAGESIZE: return s->page;
    case TBM_SETLINESIZE: return Exchange(s->line, lParam);
    case TBM_GETLINESIZE: return s->line;
    case TBM_SETTICFREQ: return 0;
    case TBM_GETTHUMBRECT: return GiveRect(lParam, Thumb(hwnd, *s));
    case TBM_GETCHANNELRECT: return GiveRect(lParam, Channel(hwnd));
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

} // namespace

namespace user::detail {

void RegisterTrackbarClass()
{
    // The redraw styles repaint the whole control on a resize, which the geometry needs because it
    // derives from the client size.
    RegisterControlClass(TRACKBAR_CLASSW, TrackbarProc, CS_HREDRAW | CS_VREDRAW, 32512);
}

} // namespace user::detail
