// The track bar ("msctls_trackbar32"): a thumb on a channel that the user drags, pages and
// steps; unlike a scroll bar it moves itself and then tells its parent.

#include "commctrl.h"
#include "Controls.h"

#include <algorithm>

using namespace user::ctl;

namespace {

constexpr UINT_PTR kRepeatTimer = 1;
constexpr UINT kFirstRepeatMs = 400;
constexpr UINT kRepeatMs = 100;
constexpr int kThumbThickness = 11; // along the channel
constexpr int kThumbLength = 21; // across it
constexpr int kChannelWidth = 4;

struct TrackState {
    int min { 0 };
    int max { 100 };
    int pos { 0 };
    int line { 1 };
    int page { 20 };
    bool dragging { false };
    int grabOffset { 0 };
    WORD held { 0xFFFF }; // TB_PAGEUP/TB_PAGEDOWN while the channel is held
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
    int half = kThumbThickness / 2 + 2;
    if (Vertical(hwnd)) {
        int x = (c.left + c.right) / 2 - kChannelWidth / 2;
        return { x, c.top + half, x + kChannelWidth, c.bottom - half };
    }
    int y = (c.top + c.bottom) / 2 - kChannelWidth / 2;
    return { c.left + half, y, c.right - half, y + kChannelWidth };
}

int ChannelLength(HWND hwnd)
{
    RECT ch = Channel(hwnd);
    return std::max(Vertical(hwnd) ? ch.bottom - ch.top : ch.right - ch.left, 1);
}

int Offset(HWND hwnd, const TrackState& s, int pos)
{
    long long span = static_cast<long long>(s.max) - s.min;
    if (span <= 0)
        return 0;
    return static_cast<int>((static_cast<long long>(pos) - s.min) * ChannelLength(hwnd) / span);
}

int PosAt(HWND hwnd, const TrackState& s, int offset)
{
    long long span = static_cast<long long>(s.max) - s.min;
    int length = ChannelLength(hwnd);
    offset = std::clamp(offset, 0, length);
    return s.min + static_cast<int>((span * offset + length / 2) / length);
}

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

int Along(HWND hwnd, POINT pt)
{
    RECT ch = Channel(hwnd);
    return Vertical(hwnd) ? pt.y - ch.top : pt.x - ch.left;
}

void Notify(HWND hwnd, const TrackState& s, WORD code)
{
    SendMessageW(GetParent(hwnd), Vertical(hwnd) ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, static_cast<WORD>(s.pos)),
        reinterpret_cast<LPARAM>(hwnd));
}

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
    FillRect(hdc, &c, ControlColor(hwnd, hdc, WM_CTLCOLORSTATIC));
    RECT ch = Channel(hwnd);
    DrawEdge(hdc, &ch, EDGE_SUNKEN, BF_RECT | BF_MIDDLE);
    if (!(StyleOf(hwnd) & TBS_NOTICKS)) {
        // Ticks at the ends, below (or right of) the thumb.
        RECT t = Thumb(hwnd, s);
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

LRESULT CALLBACK TrackbarProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        CreateState<TrackState>(hwnd);
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    TrackState* s = StateOf<TrackState>(hwnd);
    if (!s)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    auto redraw = [&](bool yes) {
        if (yes)
            InvalidateRect(hwnd, nullptr, TRUE);
    };
    switch (message) {
    case WM_NCDESTROY: DestroyState<TrackState>(hwnd); return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: return PaintClient(hwnd, wParam, [&](HDC hdc) { Paint(hwnd, hdc, *s); });
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        s->focus = message == WM_SETFOCUS;
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_LBUTTONDOWN: {
        POINT pt { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) };
        SetFocus(hwnd);
        SetCapture(hwnd);
        RECT thumb = Thumb(hwnd, *s);
        if (PtInRect(&thumb, pt)) {
            s->dragging = true;
            s->grabOffset = Along(hwnd, pt) - Offset(hwnd, *s, s->pos);
        } else {
            s->held = PosAt(hwnd, *s, Along(hwnd, pt)) < s->pos ? TB_PAGEUP : TB_PAGEDOWN;
            PageStep(hwnd, *s, pt);
            SetTimer(hwnd, kRepeatTimer, kFirstRepeatMs, nullptr);
        }
        return 0;
    }
    case WM_MOUSEMOVE:
        if (s->dragging) {
            POINT pt { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) };
            if (SetPos(hwnd, *s, PosAt(hwnd, *s, Along(hwnd, pt) - s->grabOffset)))
                Notify(hwnd, *s, TB_THUMBTRACK);
        }
        return 0;
    case WM_TIMER:
        if (wParam == kRepeatTimer && s->held != 0xFFFF) {
            SetTimer(hwnd, kRepeatTimer, kRepeatMs, nullptr);
            POINT pt;
            GetCursorPos(&pt);
            ScreenToClient(hwnd, &pt);
            PageStep(hwnd, *s, pt);
        }
        return 0;
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED: {
        bool dragged = s->dragging;
        bool paged = s->held != 0xFFFF;
        if (!dragged && !paged)
            return 0;
        s->dragging = false;
        s->held = 0xFFFF;
        KillTimer(hwnd, kRepeatTimer);
        if (message == WM_LBUTTONUP && GetCapture() == hwnd)
            ReleaseCapture();
        if (dragged)
            Notify(hwnd, *s, TB_THUMBPOSITION);
        Notify(hwnd, *s, TB_ENDTRACK);
        return 0;
    }
    case WM_KEYDOWN: {
        WORD code = 0xFFFF;
        int to = s->pos;
        switch (wParam) {
        case VK_LEFT:
        case VK_UP:
            code = TB_LINEUP;
            to = s->pos - s->line;
            break;
        case VK_RIGHT:
        case VK_DOWN:
            code = TB_LINEDOWN;
            to = s->pos + s->line;
            break;
        case VK_PRIOR:
            code = TB_PAGEUP;
            to = s->pos - s->page;
            break;
        case VK_NEXT:
            code = TB_PAGEDOWN;
            to = s->pos + s->page;
            break;
        case VK_HOME:
            code = TB_TOP;
            to = s->min;
            break;
        case VK_END:
            code = TB_BOTTOM;
            to = s->max;
            break;
        default: return 0;
        }
        SetPos(hwnd, *s, to);
        Notify(hwnd, *s, code);
        return 0;
    }
    case WM_KEYUP:
        switch (wParam) {
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN:
        case VK_PRIOR:
        case VK_NEXT:
        case VK_HOME:
        case VK_END: Notify(hwnd, *s, TB_ENDTRACK); break;
        default: break;
        }
        return 0;
    case TBM_GETPOS: return s->pos;
    case TBM_GETRANGEMIN: return s->min;
    case TBM_GETRANGEMAX: return s->max;
    case TBM_SETPOS:
        s->pos = std::clamp(static_cast<int>(lParam), s->min, std::max(s->min, s->max));
        redraw(wParam != 0);
        return 0;
    case TBM_SETRANGE:
        s->min = static_cast<short>(LOWORD(lParam));
        s->max = static_cast<short>(HIWORD(lParam));
        s->pos = std::clamp(s->pos, s->min, std::max(s->min, s->max));
        redraw(wParam != 0);
        return 0;
    case TBM_SETRANGEMIN:
    case TBM_SETRANGEMAX:
        (message == TBM_SETRANGEMIN ? s->min : s->max) = static_cast<int>(lParam);
        s->pos = std::clamp(s->pos, s->min, std::max(s->min, s->max));
        redraw(wParam != 0);
        return 0;
    case TBM_SETPAGESIZE: {
        int old = s->page;
        s->page = static_cast<int>(lParam);
        return old;
    }
    case TBM_GETPAGESIZE: return s->page;
    case TBM_SETLINESIZE: {
        int old = s->line;
        s->line = static_cast<int>(lParam);
        return old;
    }
    case TBM_GETLINESIZE: return s->line;
    case TBM_SETTICFREQ: return 0;
    case TBM_GETTHUMBRECT:
        if (auto* r = reinterpret_cast<RECT*>(lParam))
            *r = Thumb(hwnd, *s);
        return 0;
    case TBM_GETCHANNELRECT:
        if (auto* r = reinterpret_cast<RECT*>(lParam))
            *r = Channel(hwnd);
        return 0;
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

} // namespace

namespace user::detail {

void RegisterTrackbarClass()
{
    RegisterControlClass(TRACKBAR_CLASSW, TrackbarProc, CS_HREDRAW | CS_VREDRAW, 32512);
}

} // namespace user::detail
