// Scroll bars: the "ScrollBar" control and the bars of windows with WS_HSCROLL/WS_VSCROLL in
// their non-client area, sharing one geometry, painting and mouse tracking.

#include "Controls.h"
#include "WindowManager.h"

#include <algorithm>
#include <map>
#include <mutex>

using namespace user::ctl;

namespace {

// A held arrow or page area waits this long before its second step; after that the timer is set
// again with kRepeatMs.
constexpr UINT kFirstRepeatMs = 200;
constexpr UINT kRepeatMs = 50;
constexpr UINT_PTR kRepeatTimer = 0xFFFA;
constexpr int kMinThumb = 8;
// Parts are SB_* codes, so a pressed arrow or page area is sent as its own scroll code without a
// lookup.
constexpr int kPartThumb = SB_THUMBTRACK;
// Negative because 0 is already a part, SB_LINEUP.
constexpr int kPartNone = -1;

struct ScrollData {
    int min { 0 };
    int max { 100 };
    UINT page { 0 };
    int pos { 0 };
    UINT disabled { ESB_ENABLE_BOTH }; // ESB_* arrows switched off
};

// The last position at which a full page still fits: max 100 with page 10 gives 91. Pages 0 and 1
// both give max itself.
int MaxPos(const ScrollData& d)
{
    return d.max - std::max<int>(static_cast<int>(d.page) - 1, 0);
}

// False when the page covers the whole range: 0..9 with page 10 has MaxPos 0, which is not above
// min.
bool CanScroll(const ScrollData& d)
{
    return d.min < MaxPos(d);
}

// Applies a SCROLLINFO as SetScrollInfo does; returns the position afterwards.
int Apply(ScrollData& d, const SCROLLINFO& si)
{
    if (si.fMask & SIF_RANGE) {
        d.min = si.nMin;
        d.max = si.nMax;
    }
    if (si.fMask & SIF_PAGE)
        d.page = si.nPage;
    if (si.fMask & SIF_POS)
        d.pos = si.nPos;
    // Counted in 64 bits because max - min + 1 can exceed an int. 0..100 spans 101 positions; an
    // inverted range counts as none, which forces the page to 0.
    long long span = static_cast<long long>(d.max) - d.min + 1;
    if (span < 0)
        span = 0;
    if (static_cast<long long>(d.page) > span)
        d.page = static_cast<UINT>(span);
    // Clamped last, since a new range or page can move the end: position 95 in 0..100 becomes 91
    // once the page is 10. The inner max keeps the upper bound from falling below min, which
    // std::clamp requires.
    d.pos = std::clamp(d.pos, d.min, std::max(d.min, MaxPos(d)));
    return d.pos;
}

// Writes just the fields named in fMask and leaves the others as the caller had them. The caller
// picks trackPos, because it differs from the position during a drag.
void Fill(const ScrollData& d, SCROLLINFO& si, int trackPos)
{
    if (si.fMask & SIF_RANGE) {
        si.nMin = d.min;
        si.nMax = d.max;
    }
    if (si.fMask & SIF_PAGE)
        si.nPage = d.page;
    if (si.fMask & SIF_POS)
        si.nPos = d.pos;
    if (si.fMask & SIF_TRACKPOS)
        si.nTrackPos = trackPos;
}

// Geometry along the bar, in the coordinates of `bar`.
struct Layout {
    RECT arrow1 {};
    RECT arrow2 {};
    RECT track {};
    RECT thumb {}; // empty when there is no thumb
    bool hasThumb { false };
};

// Offsets run along the bar and the full thickness is kept, so the layout is computed once for
// both directions.
RECT Span(const RECT& bar, bool vertical, int from, int to)
{
    return vertical ? RECT { bar.left, bar.top + from, bar.right, bar.top + to }
                    : RECT { bar.left + from, bar.top, bar.left + to, bar.bottom };
}

// Example: a vertical bar 16 wide and 200 tall, range 0..100, page 10, position 45. The arrows
// take 16 each, the track is 168, the thumb 168 * 10 / 101 = 16, and its offset (168 - 16) * 45 /
// 91 = 75, so it lies from 91 to 107.
Layout LayoutOf(const ScrollData& d, const RECT& bar, bool vertical, int shownPos)
{
    Layout l;
    int length = vertical ? bar.bottom - bar.top : bar.right - bar.left;
    int thickness = vertical ? bar.right - bar.left : bar.bottom - bar.top;
    // On a short bar the arrows share the length instead of overlapping: thickness 16 and length
    // 20 give 10 each and no track.
    int arrow = std::min(thickness, length / 2);
    l.arrow1 = Span(bar, vertical, 0, arrow);
    l.arrow2 = Span(bar, vertical, length - arrow, length);
    l.track = Span(bar, vertical, arrow, length - arrow);
    int track = length - 2 * arrow;
    // The arrows and track are already filled in here, so a bar that cannot scroll is still drawn,
    // just without a thumb.
    if (!CanScroll(d) || d.disabled == ESB_DISABLE_BOTH || track <= 0)
        return l;
    long long span = static_cast<long long>(d.max) - d.min + 1;
    // Without a page there is no proportion to show, and the thumb is as long as the bar is thick.
    int thumb = d.page ? static_cast<int>(track * static_cast<long long>(d.page) / span) : thickness;
    // A huge range would shrink the thumb to nothing; it keeps kMinThumb pixels, or the whole
    // track if that is shorter.
    thumb = std::max(thumb, std::min(kMinThumb, track));
    if (thumb > track)
        return l;
    long long scrollable = MaxPos(d) - d.min;
    int offset = scrollable > 0
        ? static_cast<int>((track - thumb) * (static_cast<long long>(shownPos) - d.min) / scrollable)
        : 0;
    // The shown position can lie outside the range, for instance when the range changes during a
    // drag; the thumb still stays inside the track.
    offset = std::clamp(offset, 0, track - thumb);
    l.thumb = Span(bar, vertical, arrow + offset, arrow + offset + thumb);
    l.hasThumb = true;
    return l;
}

// Names the part under a point by its SB_* code. A track without a thumb gives kPartNone, as there
// is no before or after to page towards.
int PartAt(const Layout& l, POINT pt)
{
    if (PtInRect(&l.arrow1, pt))
        return SB_LINEUP;
    if (PtInRect(&l.arrow2, pt))
        return SB_LINEDOWN;
    if (!PtInRect(&l.track, pt))
        return kPartNone;
    if (!l.hasThumb)
        return kPartNone;
    if (PtInRect(&l.thumb, pt))
        return kPartThumb;
    bool before
        = (l.track.bottom - l.track.top > l.track.right - l.track.left) ? pt.y < l.thumb.top : pt.x < l.thumb.left;
    return before ? SB_PAGEUP : SB_PAGEDOWN;
}

// heldPart is the pressed part and heldOver tells whether the pointer is still on it, so the
// pressed look goes away when the pointer slides off. shownPos places the thumb and may differ
// from d.pos during a drag.
void PaintBar(HDC hdc, const ScrollData& d, const RECT& bar, bool vertical, HBRUSH background, int heldPart,
    bool heldOver, int shownPos)
{
    Layout l = LayoutOf(d, bar, vertical, shownPos);
    FillRect(hdc, &l.track, background);
    bool off = d.disabled == ESB_DISABLE_BOTH || !CanScroll(d);
    UINT a1 = vertical ? DFCS_SCROLLUP : DFCS_SCROLLLEFT;
    UINT a2 = vertical ? DFCS_SCROLLDOWN : DFCS_SCROLLRIGHT;
    if (off || (d.disabled & ESB_DISABLE_LTUP))
        a1 |= DFCS_INACTIVE;
    if (off || (d.disabled & ESB_DISABLE_RTDN))
        a2 |= DFCS_INACTIVE;
    if (heldOver && heldPart == SB_LINEUP)
        a1 |= DFCS_PUSHED | DFCS_FLAT;
    if (heldOver && heldPart == SB_LINEDOWN)
        a2 |= DFCS_PUSHED | DFCS_FLAT;
    RECT r1 = l.arrow1, r2 = l.arrow2;
    DrawFrameControl(hdc, &r1, DFC_SCROLL, a1);
    DrawFrameControl(hdc, &r2, DFC_SCROLL, a2);
    if (!l.hasThumb)
        return;
    // The darkened page area runs from its end of the track to the near edge of the thumb, and
    // shrinks as the thumb approaches.
    if (heldOver && (heldPart == SB_PAGEUP || heldPart == SB_PAGEDOWN)) {
        RECT page = l.track;
        if (heldPart == SB_PAGEUP)
            (vertical ? page.bottom : page.right) = vertical ? l.thumb.top : l.thumb.left;
        else
            (vertical ? page.top : page.left) = vertical ? l.thumb.bottom : l.thumb.right;
        FillRect(hdc, &page, GetSysColorBrush(COLOR_3DDKSHADOW));
    }
    RECT thumb = l.thumb;
    DrawEdge(hdc, &thumb, EDGE_RAISED, BF_RECT | BF_MIDDLE);
}

// One press on a bar: arrows and page areas repeat, the thumb drags.
struct BarTracking {
    HWND hwnd { nullptr }; // the window that holds the capture
    int bar { SB_CTL };
    int part { kPartNone };
    // Whether the pointer is on the pressed part; it controls both the pressed look and the
    // repeating.
    bool over { false };
    POINT grab {}; // where the thumb was taken, bar coordinates
    int grabPos { 0 }; // position when the thumb was taken
    int trackPos { 0 }; // shown position while dragging
};

// ---- The bars of windows -----------------------------------------------------------------

struct WindowBars {
    // Indexed directly by SB_HORZ (0) and SB_VERT (1). SB_CTL and SB_BOTH lie past the end and
    // must be handled before getting here.
    ScrollData bars[2]; // SB_HORZ, SB_VERT
    BarTracking tracking;
};

// Guards AllBars(). It is not recursive and must not be held while a message is sent, because a
// scroll handler usually calls SetScrollInfo, which locks it again.
std::mutex& BarsMutex()
{
    static std::mutex m;
    return m;
}

// Entries appear on first use through WithWindowBars and go away in ForgetWindowScrollBars.
std::map<HWND, WindowBars>& AllBars()
{
    static std::map<HWND, WindowBars> bars;
    return bars;
}

// A copy of a window's bar (defaults for a window that never set one).
ScrollData WindowBar(HWND hwnd, int bar)
{
    std::lock_guard lock(BarsMutex());
    auto it = AllBars().find(hwnd);
    return it == AllBars().end() ? ScrollData {} : it->second.bars[bar];
}

// Creates a default entry for a window that has none. `f` runs under the mutex, so it must neither
// send messages nor call another function that locks it.
template <class F> auto WithWindowBars(HWND hwnd, F&& f)
{
    std::lock_guard lock(BarsMutex());
    return f(AllBars()[hwnd]);
}

// The bar's rectangle in screen coordinates.
RECT WindowBarRect(HWND hwnd, int bar)
{
    RECT client {};
    GetClientRect(hwnd, &client);
    POINT o { 0, 0 };
    ClientToScreen(hwnd, &o);
    // The bars lie just outside the client area, so their rectangles are built outwards from the
    // client edges in screen coordinates.
    OffsetRect(&client, o.x, o.y);
    if (bar == SB_VERT) {
        const int cx = GetSystemMetrics(SM_CXVSCROLL);
        if (GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_LEFTSCROLLBAR)
            return { client.left - cx, client.top, client.left, client.bottom };
        return { client.right, client.top, client.right + cx, client.bottom };
    }
    return { client.left, client.bottom, client.right, client.bottom + GetSystemMetrics(SM_CYHSCROLL) };
}

DWORD BarStyle(int bar)
{
    return bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
}

void SetBarShown(HWND hwnd, int bar, bool show)
{
    DWORD style = StyleOf(hwnd);
    DWORD want = BarStyle(bar);
    DWORD next = show ? (style | want) : (style & ~want);
    // An unchanged style returns early, which spares a frame recalculation on each SetScrollInfo
    // call.
    if (next == style)
        return;
    SetWindowLongPtrW(hwnd, GWL_STYLE, static_cast<LONG_PTR>(next));
    // SWP_FRAMECHANGED makes the window recompute its non-client area; the style bit alone would
    // leave the client size as it was.
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void RedrawWindowBars(HWND hwnd)
{
    RedrawWindow(hwnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_NOCHILDREN);
}

void SendScroll(HWND target, bool vertical, WORD code, int pos, HWND from)
{
    // The message carries just the low 16 bits of the position: 70000 arrives as 4464. A handler
    // with a larger range reads the full value through GetScrollInfo with SIF_TRACKPOS.
    WPARAM wParam = MAKEWPARAM(code, static_cast<WORD>(pos));
    SendMessageW(target, vertical ? WM_VSCROLL : WM_HSCROLL, wParam, reinterpret_cast<LPARAM>(from));
}

// Either kind of bar, seen through the same few operations.
struct BarAccess {
    HWND hwnd;
    int bar;
    bool vertical;
    // A copy from when the access was built; a position that a scroll handler sets afterwards does
    // not show up in it.
    ScrollData data;
    RECT rect; // in the coordinates of the points handed in
    HWND target; // where WM_xSCROLL goes
    HWND from; // its lParam
};

// Maps the pointer to a position from where the drag began, not from the last move, so rounding
// errors do not add up. With the bar of the LayoutOf example and a move of 20 pixels, the offset
// is 75 + 20 = 95 of 152 free pixels, giving (91 * 95 + 76) / 152 = 57.
int TrackPosFromPoint(const BarAccess& a, const BarTracking& t, POINT pt)
{
    Layout l = LayoutOf(a.data, a.rect, a.vertical, t.grabPos);
    if (!l.hasThumb)
        return t.grabPos;
    int trackLen = a.vertical ? l.track.bottom - l.track.top : l.track.right - l.track.left;
    int thumbLen = a.vertical ? l.thumb.bottom - l.thumb.top : l.thumb.right - l.thumb.left;
    int free = trackLen - thumbLen;
    // A thumb that fills the track has no room to move, and dividing by `free` would fail.
    if (free <= 0)
        return t.grabPos;
    int delta = a.vertical ? pt.y - t.grab.y : pt.x - t.grab.x;
    int start = a.vertical ? l.thumb.top - l.track.top : l.thumb.left - l.track.left;
    int offset = std::clamp(start + delta, 0, free);
    long long scrollable = MaxPos(a.data) - a.data.min;
    // Adding half of `free` rounds to the nearest position, so a press without movement gives back
    // the grab position: (91 * 75 + 76) / 152 = 45.
    return a.data.min + static_cast<int>((scrollable * offset + free / 2) / free);
}

bool ArrowDisabled(const ScrollData& d, int part)
{
    return (part == SB_LINEUP && (d.disabled & ESB_DISABLE_LTUP))
        || (part == SB_LINEDOWN && (d.disabled & ESB_DISABLE_RTDN));
}

// Starts tracking a press at `pt`; false when the point hits nothing that reacts.
bool Press(const BarAccess& a, BarTracking& t, POINT pt)
{
    // On a false return `t` is left unchanged, so the caller can drop the press without undoing
    // anything.
    if (a.data.disabled == ESB_DISABLE_BOTH || !CanScroll(a.data))
        return false;
    Layout l = LayoutOf(a.data, a.rect, a.vertical, a.data.pos);
    int part = PartAt(l, pt);
    if (part == kPartNone || ArrowDisabled(a.data, part))
        return false;
    t.part = part;
    t.over = true;
    t.grab = pt;
    t.grabPos = a.data.pos;
    t.trackPos = a.data.pos;
    // An arrow or page area scrolls at once, before the caller takes the capture or starts the
    // timer. A thumb press sends nothing until the pointer moves it.
    if (part != kPartThumb)
        SendScroll(a.target, a.vertical, static_cast<WORD>(part), 0, a.from);
    return true;
}

// A mouse move while tracking; true when the bar needs repainting.
bool Move(const BarAccess& a, BarTracking& t, POINT pt)
{
    if (t.part == kPartThumb) {
        int pos = TrackPosFromPoint(a, t, pt);
        // Several pixels can map to one position; the owner hears about a drag only when the
        // position changes.
        if (pos == t.trackPos)
            return false;
        t.trackPos = pos;
        SendScroll(a.target, a.vertical, SB_THUMBTRACK, pos, a.from);
        return true;
    }
    Layout l = LayoutOf(a.data, a.rect, a.vertical, a.data.pos);
    // For arrows and page areas a move just updates the pressed look; the scrolling comes from the
    // timer through Repeat.
    bool over = PartAt(l, pt) == t.part;
    if (over == t.over)
        return false;
    t.over = over;
    return true;
}

void Repeat(const BarAccess& a, BarTracking& t, POINT pt)
{
    if (t.part == kPartThumb || t.part == kPartNone)
        return;
    // Laid out afresh from the current position, because the owner may have moved the thumb in
    // reply to the previous step.
    Layout l = LayoutOf(a.data, a.rect, a.vertical, a.data.pos);
    // A held page area stops once the thumb has reached the pointer.
    t.over = PartAt(l, pt) == t.part;
    if (t.over)
        SendScroll(a.target, a.vertical, static_cast<WORD>(t.part), 0, a.from);
}

// A drag ends with SB_THUMBPOSITION and the last tracked position, then SB_ENDSCROLL closes any
// kind of press. Callers clear the stored tracking first and pass their own copy, so a handler
// asking for scroll info no longer sees a drag.
void Release(const BarAccess& a, BarTracking& t)
{
    int part = t.part;
    t.part = kPartNone;
    t.over = false;
    if (part == kPartThumb)
        SendScroll(a.target, a.vertical, SB_THUMBPOSITION, t.trackPos, a.from);
    SendScroll(a.target, a.vertical, SB_ENDSCROLL, 0, a.from);
}

BarAccess WindowBarAccess(HWND hwnd, int bar)
{
    // The rectangle is in screen coordinates, so points given with this access must be too. The
    // window is its own target, and the null sender marks a window bar as opposed to a control.
    return { hwnd, bar, bar == SB_VERT, WindowBar(hwnd, bar), WindowBarRect(hwnd, bar), hwnd, nullptr };
}

BarTracking WindowTracking(HWND hwnd)
{
    return WithWindowBars(hwnd, [](WindowBars& b) { return b.tracking; });
}

// Tracking is changed in a copy and stored back, which keeps the mutex free while Press, Move or
// Repeat send messages.
void StoreWindowTracking(HWND hwnd, const BarTracking& t)
{
    WithWindowBars(hwnd, [&](WindowBars& b) {
        b.tracking = t;
        return 0;
    });
}

void CALLBACK WindowRepeatTimer(HWND hwnd, UINT, UINT_PTR id, DWORD)
{
    BarTracking t = WindowTracking(hwnd);
    // The press is over or another window took the capture, so the timer removes itself instead of
    // scrolling on.
    if (t.hwnd != hwnd || GetCapture() != hwnd) {
        KillTimer(hwnd, id);
        return;
    }
    // Setting the same id again replaces the timer, which turns the long first delay into the
    // short repeat interval.
    SetTimer(hwnd, kRepeatTimer, kRepeatMs, WindowRepeatTimer);
    POINT pt;
    GetCursorPos(&pt);
    Repeat(WindowBarAccess(hwnd, t.bar), t, pt);
    StoreWindowTracking(hwnd, t);
    RedrawWindowBars(hwnd);
}

// ---- The control -------------------------------------------------------------------------

struct ControlState {
    ScrollData data { 0, 0, 0, 0, ESB_ENABLE_BOTH }; // a control starts with an empty range
    BarTracking tracking;
};

bool IsVertical(HWND hwnd)
{
    // SBS_HORZ is 0 and cannot be tested for; a control without SBS_VERT is horizontal.
    return (StyleOf(hwnd) & SBS_VERT) != 0;
}

BarAccess ControlAccess(HWND hwnd, const ControlState& s)
{
    // Points are client coordinates here. The parent gets the scroll messages, with the control's
    // handle as lParam.
    return { hwnd, SB_CTL, IsVertical(hwnd), s.data, ClientRect(hwnd), GetParent(hwnd), hwnd };
}

void PaintControl(HWND hwnd, HDC hdc, const ControlState& s)
{
    RECT r = ClientRect(hwnd);
    HBRUSH bg = ControlColor(hwnd, hdc, WM_CTLCOLORSCROLLBAR);
    DWORD style = StyleOf(hwnd);
    if (style & (SBS_SIZEBOX | SBS_SIZEGRIP)) {
        FillRect(hdc, &r, GetSysColorBrush(COLOR_3DFACE));
        return;
    }
    // The thumb follows the pointer during a drag even if the owner does not set the position
    // until the button comes up.
    bool dragging = s.tracking.part == kPartThumb;
    PaintBar(hdc, s.data, r, IsVertical(hwnd), bg, s.tracking.part, s.tracking.over,
        dragging ? s.tracking.trackPos : s.data.pos);
}

int SetControlInfo(HWND hwnd, ControlState& s, const SCROLLINFO& si, bool redraw)
{
    int pos = Apply(s.data, si);
    if (redraw)
        InvalidateRect(hwnd, nullptr, FALSE);
    return pos;
}

// A press takes the focus of a tab-stop bar, then tracks what it hit until the button comes up.
void OnButtonDown(HWND hwnd, ControlState& s, POINT pt)
{
    if (StyleOf(hwnd) & WS_TABSTOP)
        SetFocus(hwnd);
    if (!Press(ControlAccess(hwnd, s), s.tracking, pt))
        return;
    s.tracking.hwnd = hwnd;
    SetCapture(hwnd);
    // A drag is driven by mouse moves and needs no timer. Without a callback the timer arrives as
    // WM_TIMER and ends up in OnRepeat.
    if (s.tracking.part != kPartThumb)
        SetTimer(hwnd, kRepeatTimer, kFirstRepeatMs, nullptr);
    InvalidateRect(hwnd, nullptr, FALSE);
}

void OnMouseMove(HWND hwnd, ControlState& s, POINT pt)
{
    if (s.tracking.part != kPartNone && Move(ControlAccess(hwnd, s), s.tracking, pt))
        InvalidateRect(hwnd, nullptr, FALSE);
}

void OnRepeat(HWND hwnd, ControlState& s, UINT_PTR timer)
{
    if (timer != kRepeatTimer || s.tracking.part == kPartNone)
        return;
    Repeat(ControlAccess(hwnd, s), s.tracking, RearmRepeat(hwnd, kRepeatTimer, kRepeatMs));
    InvalidateRect(hwnd, nullptr, FALSE);
}

// Ends a press on button-up, or when something else took the capture.
void EndTrack(HWND hwnd, ControlState& s, bool buttonUp)
{
    if (s.tracking.part == kPartNone)
        return;
    KillTimer(hwnd, kRepeatTimer);
    // Tracking is copied and cleared before the capture is released: ReleaseCapture sends
    // WM_CAPTURECHANGED straight back to this window, and that nested call must return at the
    // check above, or the scroll would end twice.
    BarTracking t = s.tracking;
    s.tracking.part = kPartNone;
    if (buttonUp && GetCapture() == hwnd)
        ReleaseCapture();
    Release(ControlAccess(hwnd, s), t);
    InvalidateRect(hwnd, nullptr, FALSE);
}

// Keys only notify the parent; the control does not move by itself and waits for a new position to
// be set. Up and Left mean the same in either direction, as do Down and Right.
void OnKey(HWND hwnd, const ControlState& s, WPARAM key)
{
    static constexpr struct {
        int vk;
        WORD code;
    } kKeys[] = {
        { VK_UP, SB_LINEUP },
        { VK_LEFT, SB_LINEUP },
        { VK_DOWN, SB_LINEDOWN },
        { VK_RIGHT, SB_LINEDOWN },
        { VK_PRIOR, SB_PAGEUP },
        { VK_NEXT, SB_PAGEDOWN },
        { VK_HOME, SB_TOP },
        { VK_END, SB_BOTTOM },
    };
    for (auto& k : kKeys) {
        if (static_cast<int>(key) == k.vk) {
            BarAccess a = ControlAccess(hwnd, s);
            SendScroll(a.target, a.vertical, k.code, 0, hwnd);
            SendScroll(a.target, a.vertical, SB_ENDSCROLL, 0, hwnd);
        }
    }
}

// SBM_SETPOS and SBM_SETRANGE answer the old position, not the new one.
LRESULT SetKeepingOld(HWND hwnd, ControlState& s, const SCROLLINFO& si, bool redraw)
{
    int old = s.data.pos;
    SetControlInfo(hwnd, s, si, redraw);
    return old;
}

LRESULT SetPos(HWND hwnd, ControlState& s, int pos, bool redraw)
{
    return SetKeepingOld(hwnd, s, SCROLLINFO { sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, pos, 0 }, redraw);
}

LRESULT SetRange(HWND hwnd, ControlState& s, int min, int max, bool redraw)
{
    // Only the range is given, but Apply may then also shrink the page and pull the position into
    // the new range.
    return SetKeepingOld(hwnd, s, SCROLLINFO { sizeof(SCROLLINFO), SIF_RANGE, min, max, 0, 0, 0 }, redraw);
}

LRESULT GetRange(const ControlState& s, WPARAM min, LPARAM max)
{
    if (min)
        *reinterpret_cast<LPINT>(min) = s.data.min;
    if (max)
        *reinterpret_cast<LPINT>(max) = s.data.max;
    return 0;
}

LRESULT EnableArrows(HWND hwnd, ControlState& s, UINT flags)
{
    // Just the two arrow bits are kept. With both set the thumb disappears too and Press refuses
    // the whole bar.
    s.data.disabled = flags & ESB_DISABLE_BOTH;
    InvalidateRect(hwnd, nullptr, FALSE);
    return TRUE;
}

LRESULT SetInfo(HWND hwnd, ControlState& s, LPARAM info, bool redraw)
{
    auto* si = reinterpret_cast<LPCSCROLLINFO>(info);
    // A null pointer changes nothing and answers the current position.
    return si ? SetControlInfo(hwnd, s, *si, redraw) : s.data.pos;
}

// While the thumb is dragged the shown position is the tracked one.
LRESULT GetInfo(const ControlState& s, LPARAM info)
{
    auto* si = reinterpret_cast<LPSCROLLINFO>(info);
    if (!si)
        return FALSE;
    Fill(s.data, *si, s.tracking.part == kPartThumb ? s.tracking.trackPos : s.data.pos);
    return TRUE;
}

LRESULT CALLBACK ScrollBarProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The state must exist before the rest of the creation messages; a message that finds none
    // goes to DefWindowProcW below.
    if (message == WM_NCCREATE) {
        CreateState<ControlState>(hwnd);
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    ControlState* s = StateOf<ControlState>(hwnd);
    if (!s)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    const POINT at { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) };
    switch (message) {
    case WM_NCDESTROY: DestroyState<ControlState>(hwnd); return DefWindowProcW(hwnd, message, wParam, lParam);
    // Claims the background as erased, since painting covers the bar itself and a separate erase
    // would flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT: return PaintClient(hwnd, wParam, [&](HDC hdc) { PaintControl(hwnd, hdc, *s); });
    // The class has CS_DBLCLKS, so the second of two quick clicks arrives as a double click; it
    // must count as a press or fast clicking would lose steps.
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONDOWN: OnButtonDown(hwnd, *s, at); return 0;
    case WM_MOUSEMOVE: OnMouseMove(hwnd, *s, at); return 0;
    case WM_TIMER: OnRepeat(hwnd, *s, wParam); return 0;
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED: EndTrack(hwnd, *s, message == WM_LBUTTONUP); return 0;
    case WM_KEYDOWN: OnKey(hwnd, *s, wParam); return 0;
    // Without this a dialog would use the arrow keys to move the focus instead of passing them to
    // OnKey.
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, FALSE); return 0;
    case SBM_SETPOS: return SetPos(hwnd, *s, static_cast<int>(wParam), lParam != 0);
    case SBM_GETPOS: return s->data.pos;
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW:
        return SetRange(hwnd, *s, static_cast<int>(wParam), static_cast<int>(lParam), message == SBM_SETRANGEREDRAW);
    case SBM_GETRANGE: return GetRange(*s, wParam, lParam);
    case SBM_ENABLE_ARROWS: return EnableArrows(hwnd, *s, static_cast<UINT>(wParam));
    case SBM_SETSCROLLINFO: return SetInfo(hwnd, *s, lParam, wParam != 0);
    case SBM_GETSCROLLINFO: return GetInfo(*s, lParam);
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

bool ValidBar(int bar)
{
    return bar == SB_HORZ || bar == SB_VERT;
}

} // namespace

namespace user::detail {

void RegisterScrollBarClass()
{
    // The redraw styles repaint the whole control on a size change, because the arrows, track and
    // thumb all depend on its length.
    RegisterControlClass(WC_SCROLLBARW, ScrollBarProc, CS_DBLCLKS | CS_PARENTDC | CS_HREDRAW | CS_VREDRAW, 32512);
}

void PaintWindowScrollBars(HWND hwnd, HDC windowDC)
{
    DWORD style = StyleOf(hwnd);
    if (!(style & (WS_HSCROLL | WS_VSCROLL)))
        return;
    RECT window {};
    GetWindowRect(hwnd, &window);
    BarTracking t = WindowTracking(hwnd);
    for (int bar : { SB_HORZ, SB_VERT }) {
        if (!(style & BarStyle(bar)))
            continue;
        RECT r = WindowBarRect(hwnd, bar);
        // The window DC starts at the window's top left corner, so the screen rectangle is shifted
        // by the window's position.
        OffsetRect(&r, -window.left, -window.top);
        // A window has one tracking record for its two bars; the other bar must be drawn as not
        // held.
        bool held = t.hwnd == hwnd && t.bar == bar;
        ScrollData d = WindowBar(hwnd, bar);
        PaintBar(windowDC, d, r, bar == SB_VERT, GetSysColorBrush(COLOR_SCROLLBAR), held ? t.part : kPartNone,
            held && t.over, held && t.part == kPartThumb ? t.trackPos : d.pos);
    }
    // Where both bars show, the square between their ends belongs to neither and is filled here.
    if ((style & WS_HSCROLL) && (style & WS_VSCROLL)) {
        RECT v = WindowBarRect(hwnd, SB_VERT), h = WindowBarRect(hwnd, SB_HORZ);
        RECT corner { v.left, h.top, v.right, h.bottom };
        OffsetRect(&corner, -window.left, -window.top);
        FillRect(windowDC, &corner, GetSysColorBrush(COLOR_3DFACE));
    }
}

// `screen` is in screen coordinates, and a hit other than HTVSCROLL is taken as the horizontal
// bar. When nothing reacts it returns false with no tracking stored and no capture taken.
bool WindowScrollBarMouseDown(HWND hwnd, LRESULT hit, POINT screen)
{
    int bar = hit == HTVSCROLL ? SB_VERT : SB_HORZ;
    BarTracking t = WindowTracking(hwnd);
    t.hwnd = hwnd;
    t.bar = bar;
    if (!Press(WindowBarAccess(hwnd, bar), t, screen))
        return false;
    StoreWindowTracking(hwnd, t);
    SetCapture(hwnd);
    if (t.part != kPartThumb)
        SetTimer(hwnd, kRepeatTimer, kFirstRepeatMs, WindowRepeatTimer);
    RedrawWindowBars(hwnd);
    return true;
}

// Looks at a mouse message before the window gets it; true means it was used up by a press on one
// of the window's bars.
bool FilterWindowScrollTracking(const MSG& msg)
{
    if (msg.message < WM_MOUSEFIRST || msg.message > WM_MOUSELAST || !msg.hwnd)
        return false;
    BarTracking t;
    {
        std::lock_guard lock(BarsMutex());
        // Uses find so that a mouse message does not create an entry for a window without bars.
        auto it = AllBars().find(msg.hwnd);
        if (it == AllBars().end() || it->second.tracking.part == kPartNone)
            return false;
        t = it->second.tracking;
    }
    POINT pt { GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam) };
    ClientToScreen(msg.hwnd, &pt);
    BarAccess a = WindowBarAccess(msg.hwnd, t.bar);
    if (msg.message == WM_MOUSEMOVE) {
        // Something else took the capture, so the press ends here. The part is cleared before
        // Release, which therefore sends SB_ENDSCROLL without SB_THUMBPOSITION, and the move goes
        // on to the window.
        if (GetCapture() != msg.hwnd) {
            t.part = kPartNone;
            StoreWindowTracking(msg.hwnd, t);
            Release(a, t);
            return false;
        }
        if (Move(a, t, pt)) {
            StoreWindowTracking(msg.hwnd, t);
            RedrawWindowBars(msg.hwnd);
        }
        return true;
    }
    if (msg.message == WM_LBUTTONUP) {
        KillTimer(msg.hwnd, kRepeatTimer);
        // `done` keeps the part and tracked position for Release, while the stored record is
        // cleared first, so code run by the capture change or the scroll handlers finds no press
        // in progress.
        BarTracking done = t;
        t.part = kPartNone;
        t.over = false;
        StoreWindowTracking(msg.hwnd, t);
        if (GetCapture() == msg.hwnd)
            ReleaseCapture();
        Release(a, done);
        RedrawWindowBars(msg.hwnd);
        return true;
    }
    return true; // other buttons and the wheel wait until the bar is let go
}

// To be called when a window goes away; otherwise a later window with the same handle value would
// inherit its ranges and tracking.
void ForgetWindowScrollBars(HWND hwnd)
{
    std::lock_guard lock(BarsMutex());
    AllBars().erase(hwnd);
}

} // namespace user::detail

// ---- Functions ---------------------------------------------------------------------------

using namespace user::detail;

int SetScrollInfo(HWND hwnd, int bar, LPCSCROLLINFO info, BOOL redraw)
{
    if (!info || !IsWindow(hwnd))
        return 0;
    if (bar == SB_CTL)
        return static_cast<int>(SendMessageW(hwnd, SBM_SETSCROLLINFO, redraw, reinterpret_cast<LPARAM>(info)));
    if (!ValidBar(bar))
        return 0;
    // The bar is copied out under the mutex, because showing or hiding it below sends messages and
    // must happen unlocked.
    ScrollData d;
    int pos = WithWindowBars(hwnd, [&](WindowBars& b) {
        int p = Apply(b.bars[bar], *info);
        d = b.bars[bar];
        return p;
    });
    // Range and page decide whether a window's own bar shows: hidden when everything fits,
    // or kept and disabled with SIF_DISABLENOSCROLL.
    if (info->fMask & (SIF_RANGE | SIF_PAGE)) {
        // For example 0..9 with page 10 needs no bar, while page 5 leaves positions 0 to 5 and
        // shows it.
        bool need = CanScroll(d);
        if (info->fMask & SIF_DISABLENOSCROLL) {
            SetBarShown(hwnd, bar, true);
            WithWindowBars(hwnd, [&](WindowBars& b) {
                // This replaces arrow states set through EnableScrollBar; without
                // SIF_DISABLENOSCROLL they are left alone.
                b.bars[bar].disabled = need ? ESB_ENABLE_BOTH : ESB_DISABLE_BOTH;
                return 0;
            });
        } else {
            SetBarShown(hwnd, bar, need);
        }
    }
    if (redraw)
        RedrawWindowBars(hwnd);
    return pos;
}

BOOL GetScrollInfo(HWND hwnd, int bar, LPSCROLLINFO info)
{
    if (!info || !IsWindow(hwnd))
        return FALSE;
    if (bar == SB_CTL)
        return static_cast<BOOL>(SendMessageW(hwnd, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(info)));
    if (!ValidBar(bar))
        return FALSE;
    ScrollData d = WindowBar(hwnd, bar);
    BarTracking t = WindowTracking(hwnd);
    // The tracked position is reported just for the bar being dragged; the window's other bar
    // answers its own position.
    bool dragging = t.part == kPartThumb && t.bar == bar;
    Fill(d, *info, dragging ? t.trackPos : d.pos);
    return TRUE;
}

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw)
{
    if (bar == SB_CTL)
        return static_cast<int>(SendMessageW(hwnd, SBM_SETPOS, static_cast<WPARAM>(pos), redraw));
    // Read before the change, since SetScrollInfo returns the new position. If the read fails, the
    // old position stays 0.
    SCROLLINFO old { sizeof old, SIF_POS, 0, 0, 0, 0, 0 };
    GetScrollInfo(hwnd, bar, &old);
    SCROLLINFO si { sizeof si, SIF_POS, 0, 0, 0, pos, 0 };
    SetScrollInfo(hwnd, bar, &si, redraw);
    return old.nPos;
}

int GetScrollPos(HWND hwnd, int bar)
{
    if (bar == SB_CTL)
        return static_cast<int>(SendMessageW(hwnd, SBM_GETPOS, 0, 0));
    SCROLLINFO si { sizeof si, SIF_POS, 0, 0, 0, 0, 0 };
    // A failure also gives 0, so callers cannot tell it from a bar at position 0.
    return GetScrollInfo(hwnd, bar, &si) ? si.nPos : 0;
}

BOOL SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw)
{
    if (bar == SB_CTL) {
        SendMessageW(hwnd, redraw ? SBM_SETRANGEREDRAW : SBM_SETRANGE, static_cast<WPARAM>(minPos), maxPos);
        // The control's reply is its old position, which may well be 0, so it is not used as a
        // success value.
        return TRUE;
    }
    SCROLLINFO si { sizeof si, SIF_RANGE, minPos, maxPos, 0, 0, 0 };
    SetScrollInfo(hwnd, bar, &si, redraw);
    // SetScrollInfo returns a position, not a success flag, so the result tells only whether the
    // window exists.
    return IsWindow(hwnd);
}

BOOL GetScrollRange(HWND hwnd, int bar, LPINT minPos, LPINT maxPos)
{
    if (bar == SB_CTL) {
        SendMessageW(hwnd, SBM_GETRANGE, reinterpret_cast<WPARAM>(minPos), reinterpret_cast<LPARAM>(maxPos));
        return TRUE;
    }
    SCROLLINFO si { sizeof si, SIF_RANGE, 0, 0, 0, 0, 0 };
    // On failure the caller's variables stay untouched; either pointer may be null to skip that
    // value.
    if (!GetScrollInfo(hwnd, bar, &si))
        return FALSE;
    if (minPos)
        *minPos = si.nMin;
    if (maxPos)
        *maxPos = si.nMax;
    return TRUE;
}

BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show)
{
    if (!IsWindow(hwnd))
        return FALSE;
    if (bar == SB_CTL) {
        ShowWindow(hwnd, show ? SW_SHOW : SW_HIDE);
        return TRUE;
    }
    if (bar == SB_BOTH) {
        SetBarShown(hwnd, SB_HORZ, show);
        SetBarShown(hwnd, SB_VERT, show);
        return TRUE;
    }
    if (!ValidBar(bar))
        return FALSE;
    // Changes the style but not the range, so the next SetScrollInfo call with a range or page
    // decides again whether the bar shows.
    SetBarShown(hwnd, bar, show);
    return TRUE;
}

BOOL EnableScrollBar(HWND hwnd, UINT bar, UINT arrows)
{
    if (!IsWindow(hwnd))
        return FALSE;
    if (bar == SB_CTL)
        return static_cast<BOOL>(SendMessageW(hwnd, SBM_ENABLE_ARROWS, arrows, 0));
    for (int b : { SB_HORZ, SB_VERT }) {
        // SB_BOTH passes this test in both rounds, so one call can set the arrows of both bars.
        if (static_cast<int>(bar) != b && bar != SB_BOTH)
            continue;
        WithWindowBars(hwnd, [&](WindowBars& w) {
            w.bars[b].disabled = arrows & ESB_DISABLE_BOTH;
            return 0;
        });
    }
    RedrawWindowBars(hwnd);
    return TRUE;
}
