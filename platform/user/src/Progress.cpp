// The progress bar ("msctls_progress32").

#include "commctrl.h"
#include "Controls.h"

#include <algorithm>

using namespace user::ctl;

namespace {

struct ProgressState {
    int low { 0 };
    int high { 100 };
    int pos { 0 };
    int step { 10 };
    // CLR_DEFAULT is kept as it is and looked up when painting, so the bar follows the system
    // colours.
    COLORREF bar { CLR_DEFAULT };
    COLORREF bk { CLR_DEFAULT };
};

// The range may be given reversed, and std::clamp needs its bounds in order: with low 100 and high
// 0, a value of 120 becomes 100.
int Clamp(const ProgressState& s, int v)
{
    return std::clamp(v, std::min(s.low, s.high), std::max(s.low, s.high));
}

// Sets the position; returns the old one.
LRESULT Move(HWND hwnd, ProgressState& s, int pos)
{
    int old = s.pos;
    pos = Clamp(s, pos);
    if (pos != s.pos) {
        s.pos = pos;
        InvalidateRect(hwnd, nullptr, FALSE);
    }
    return old;
}

void Paint(HWND hwnd, HDC hdc, const ProgressState& s)
{
    RECT r = ClientRect(hwnd);
    HBRUSH bk = CreateSolidBrush(s.bk == CLR_DEFAULT ? GetSysColor(COLOR_3DFACE) : s.bk);
    FillRect(hdc, &r, bk);
    DeleteObject(bk);
    RECT frame = r;
    DrawEdge(hdc, &frame, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
    // Widened before subtracting, since the distance between two ints may not fit in an int. An
    // empty or reversed range shows only the background and edge.
    long long span = static_cast<long long>(s.high) - s.low;
    if (span <= 0)
        return;
    bool vertical = StyleOf(hwnd) & PBS_VERTICAL;
    long long length = vertical ? frame.bottom - frame.top : frame.right - frame.left;
    // Multiplied before dividing to keep precision: 200 pixels at position 30 of 0 to 100 fill 60.
    int filled = static_cast<int>(length * (s.pos - s.low) / span);
    RECT bar = frame;
    if (vertical)
        bar.top = bar.bottom - filled;
    else
        bar.right = bar.left + filled;
    HBRUSH fill = CreateSolidBrush(s.bar == CLR_DEFAULT ? GetSysColor(COLOR_HIGHLIGHT) : s.bar);
    FillRect(hdc, &bar, fill);
    DeleteObject(fill);
}

// Sets the range from PBM_SETRANGE's packed words or PBM_SETRANGE32's pair; returns the old
// range packed.
LRESULT SetRange(HWND hwnd, ProgressState& s, int low, int high)
{
    // Each end keeps only its low 16 bits here, so an old high of 70000 comes back as 4464.
    // PBM_GETRANGE returns full values.
    LRESULT old = MAKELRESULT(static_cast<WORD>(s.low), static_cast<WORD>(s.high));
    s.low = low;
    s.high = high;
    // The position must stay inside the range, or Paint would fill past the frame.
    s.pos = Clamp(s, s.pos);
    InvalidateRect(hwnd, nullptr, FALSE);
    return old;
}

LRESULT GetRange(const ProgressState& s, bool wantLow, LPARAM range)
{
    if (auto* r = reinterpret_cast<PPBRANGE>(range))
        *r = { s.low, s.high };
    return wantLow ? s.low : s.high;
}

// Past the end the bar starts again from the bottom of the range; returns the old position.
LRESULT StepIt(HWND hwnd, ProgressState& s)
{
    // In 0 to 100 with step 10, 95 goes to 105 and wraps to 5. A negative step from 5 gives -5 and
    // lands on 100. A step longer than the range can still overshoot after wrapping, which the
    // clamp below catches: 50 plus 250 wraps to 200 and ends at 100.
    int next = s.pos + s.step;
    if (next > std::max(s.low, s.high))
        next = std::min(s.low, s.high) + (next - std::max(s.low, s.high));
    if (next < std::min(s.low, s.high))
        next = std::max(s.low, s.high);
    int old = s.pos;
    s.pos = Clamp(s, next);
    InvalidateRect(hwnd, nullptr, FALSE);
    return old;
}

LRESULT SetStep(ProgressState& s, int step)
{
    int old = s.step;
    s.step = step;
    return old;
}

// Sets the bar or background colour; returns the old one.
LRESULT SetColor(HWND hwnd, COLORREF& slot, LPARAM color)
{
    COLORREF old = slot;
    slot = static_cast<COLORREF>(color);
    InvalidateRect(hwnd, nullptr, FALSE);
    return old;
}

LRESULT CALLBACK ProgressProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        CreateState<ProgressState>(hwnd);
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    ProgressState* s = StateOf<ProgressState>(hwnd);
    // Messages can arrive before WM_NCCREATE has made the state, and they get default handling.
    if (!s)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    switch (message) {
    // `s` is gone after DestroyState, so this case returns without touching it.
    case WM_NCDESTROY: DestroyState<ProgressState>(hwnd); return DefWindowProcW(hwnd, message, wParam, lParam);
    // Paint fills the whole client area itself, so erasing first would only flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT: return PaintClient(hwnd, wParam, [&](HDC hdc) { Paint(hwnd, hdc, *s); });
    // The packed words are unsigned, so this form reaches 0 to 65535; PBM_SETRANGE32 takes
    // negative ends as well.
    case PBM_SETRANGE: return SetRange(hwnd, *s, LOWORD(lParam), HIWORD(lParam));
    case PBM_SETRANGE32: return SetRange(hwnd, *s, static_cast<int>(wParam), static_cast<int>(lParam));
    case PBM_GETRANGE: return GetRange(*s, wParam != 0, lParam);
    case PBM_SETPOS: return Move(hwnd, *s, static_cast<int>(wParam));
    case PBM_DELTAPOS: return Move(hwnd, *s, s->pos + static_cast<int>(wParam));
    case PBM_GETPOS: return s->pos;
    case PBM_SETSTEP: return SetStep(*s, static_cast<int>(wParam));
    case PBM_STEPIT: return StepIt(hwnd, *s);
    case PBM_SETBARCOLOR: return SetColor(hwnd, s->bar, lParam);
    case PBM_SETBKCOLOR: return SetColor(hwnd, s->bk, lParam);
    case PBM_SETMARQUEE: return TRUE;
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

} // namespace

namespace user::detail {

void RegisterProgressClass()
{
    // The filled length depends on the window's size, so a change in either direction repaints it
    // all.
    RegisterControlClass(PROGRESS_CLASSW, ProgressProc, CS_HREDRAW | CS_VREDRAW, 32512);
}

} // namespace user::detail
