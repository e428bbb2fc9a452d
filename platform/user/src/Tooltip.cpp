// The tooltip control ("tooltips_class32"): tools, relayed mouse input, the initial, auto-pop
// and reshow delays on the window manager's clock, tracking tips and WM_NOTIFY to the tools'
// windows.

#include "commctrl.h"
#include "Controls.h"

#include <algorithm>
#include <map>
#include <vector>

using namespace user::ctl;

namespace {

constexpr UINT_PTR kShowTimer = 1;
constexpr UINT_PTR kPopTimer = 2;
constexpr UINT_PTR kLeaveTimer = 3;
// While a tip shows, the pointer is polled at this interval, since leaving the window may send no
// message that gets relayed.
constexpr UINT kLeaveCheckMs = 100;
// Space between the one-pixel frame and the text; Measure and Paint both rely on it.
constexpr int kMargin = 3;
constexpr int kCursorGap = 20; // below the pointer, where the cursor image ends

// A tool is identified by `hwnd` and `id` together. With TTF_IDISHWND the id is itself a window
// handle and the whole window is the tool; otherwise `rect` marks an area in client coordinates of
// `hwnd`. With `callback` set, the text is requested when the tip is about to show.
struct Tool {
    UINT flags { 0 };
    HWND hwnd { nullptr };
    UINT_PTR id { 0 };
    RECT rect {};
    bool callback { false };
    std::u16string text;
    LPARAM lParam { 0 };
};

// `hot` and `shown` are positions in `tools`, with -1 for none, so removing a tool has to adjust
// both.
struct TipState {
    std::vector<Tool> tools;
    bool active { true };
    int hot { -1 }; // the tool under the pointer
    int shown { -1 }; // the tool whose tip shows
    bool tracking { false };
    POINT trackPos {};
    UINT initial { 0 }, autopop { 0 }, reshow { 0 }; // 0: from the double-click time
    // Negative means one unbroken line; zero or more wraps the text at that width.
    int maxWidth { -1 };
    COLORREF bk { CLR_DEFAULT };
    COLORREF fg { CLR_DEFAULT };
    std::u16string showing; // text of the shown tip
    HFONT font { nullptr };
};

// The three delays fall back to the double-click time when unset. At 500 ms that gives 500 here,
// 5000 before the tip pops and 100 for reshowing.
UINT Initial(const TipState& s)
{
    return s.initial ? s.initial : GetDoubleClickTime();
}

UINT AutoPop(const TipState& s)
{
    return s.autopop ? s.autopop : GetDoubleClickTime() * 10;
}

UINT Reshow(const TipState& s)
{
    return s.reshow ? s.reshow : GetDoubleClickTime() / 5;
}

// Windows whose messages are relayed to tooltips (TTF_SUBCLASS).
struct Relay {
    // The window procedure that was in place before RelayProc, to which each message is passed on.
    WNDPROC previous { nullptr };
    std::vector<HWND> tips;
};

// One table for all tooltips, keyed by the watched window, so several tips can share a single
// hook.
std::map<HWND, Relay>& Relays()
{
    static std::map<HWND, Relay> relays;
    return relays;
}

void RelayToTips(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto it = Relays().find(hwnd);
    if (it == Relays().end())
        return;
    // A copy, because a tip handling the message may add or remove relays while the loop runs. A
    // tip may also destroy another, hence the check before each send.
    std::vector<HWND> tips = it->second.tips;
    MSG msg { hwnd, message, wParam, lParam, static_cast<DWORD>(GetMessageTime()), {} };
    GetCursorPos(&msg.pt);
    for (HWND tip : tips)
        if (IsWindow(tip))
            SendMessageW(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
}

// Passes mouse messages to the tips first, then lets the original procedure handle everything as
// before.
LRESULT CALLBACK RelayProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto it = Relays().find(hwnd);
    if (it == Relays().end())
        return DefWindowProcW(hwnd, message, wParam, lParam);
    // Read before relaying, since the handlers may change the table and invalidate the iterator.
    WNDPROC previous = it->second.previous;
    if ((message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) || message == WM_MOUSELEAVE)
        RelayToTips(hwnd, message, wParam, lParam);
    // This is the last message a window receives. The entry has to go, or a new window given the
    // same handle would appear to be hooked already.
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
        Relays().erase(hwnd);
    }
    return CallWindowProcW(previous, hwnd, message, wParam, lParam);
}

void Subclass(HWND target, HWND tip)
{
    if (!IsWindow(target))
        return;
    auto it = Relays().find(target);
    // The procedure is swapped only for the first tip. Doing it again would store RelayProc as its
    // own predecessor and recurse without end.
    if (it == Relays().end()) {
        Relay r;
        r.previous
            = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(target, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(RelayProc)));
        it = Relays().emplace(target, r).first;
    }
    // A tip is listed once per window, however many of its tools live there, so that it gets each
    // message once.
    if (std::find(it->second.tips.begin(), it->second.tips.end(), tip) == it->second.tips.end())
        it->second.tips.push_back(tip);
}

// Only the tip is taken off the list. The hook stays, relaying to nobody if the list is empty,
// until the window is destroyed.
void Unsubclass(HWND target, HWND tip)
{
    auto it = Relays().find(target);
    if (it == Relays().end())
        return;
    auto& tips = it->second.tips;
    tips.erase(std::remove(tips.begin(), tips.end(), tip), tips.end());
}

// The window whose mouse messages concern this tool: the tool itself when its id is a handle,
// otherwise its owner.
HWND SubclassTarget(const Tool& t)
{
    return (t.flags & TTF_IDISHWND) ? reinterpret_cast<HWND>(t.id) : t.hwnd;
}

int FindTool(const TipState& s, const TTTOOLINFOW* ti)
{
    if (!ti)
        return -1;
    for (size_t i = 0; i < s.tools.size(); ++i)
        if (s.tools[i].hwnd == ti->hwnd && s.tools[i].id == ti->uId)
            return static_cast<int>(i);
    return -1;
}

// Accepts the older, shorter structure as well as longer ones.
bool ValidInfo(const TTTOOLINFOW* ti)
{
    return ti && ti->cbSize >= TTTOOLINFOW_V2_SIZE;
}

void ReadText(Tool& t, const TTTOOLINFOW& ti)
{
    // The callback marker is not a real address, so it is tested before the pointer is read as a
    // string. Resource ids are not loaded and leave the text empty, and a tool with empty text
    // shows no tip.
    t.callback = ti.lpszText == LPSTR_TEXTCALLBACKW;
    if (t.callback || !ti.lpszText || IS_INTRESOURCE(ti.lpszText))
        t.text.clear();
    else
        t.text = ti.lpszText;
}

NMHDR Header(HWND tip, const Tool& t, UINT code)
{
    return { tip, t.id, code };
}

// The text to show: the tool's own or what its window answers to TTN_GETDISPINFOW.
std::u16string TextOf(HWND tip, Tool& t)
{
    if (!t.callback)
        return t.text;
    NMTTDISPINFOW di {};
    di.hdr = Header(tip, t, TTN_GETDISPINFOW);
    di.uFlags = t.flags;
    di.lParam = t.lParam;
    SendMessageW(t.hwnd, WM_NOTIFY, t.id, reinterpret_cast<LPARAM>(&di));
    std::u16string text;
    // The window may answer with a pointer to its own string or fill the buffer inside the
    // structure; the pointer takes precedence when it is usable.
    if (di.lpszText && di.lpszText != LPSTR_TEXTCALLBACKW && !IS_INTRESOURCE(di.lpszText))
        text = di.lpszText;
    else
        text = di.szText;
    // The window asks for its answer to be kept, so later tips use the stored text without another
    // request.
    if (di.uFlags & TTF_DI_SETITEM) {
        t.text = text;
        t.callback = false;
    }
    return text;
}

// Shared by measuring and painting. If they used different flags, the text would wrap differently
// from the size computed for it.
UINT DrawFormat(HWND tip, const TipState& s)
{
    UINT f = (StyleOf(tip) & TTS_NOPREFIX) ? DT_NOPREFIX : 0;
    return f | (s.maxWidth >= 0 ? DT_WORDBREAK : DT_SINGLELINE);
}

// Runs the text layout without drawing. An unwrapped line is measured in a rectangle 4096 wide.
SIZE Measure(HWND tip, const TipState& s, const std::u16string& text)
{
    HDC hdc = GetDC(tip);
    HGDIOBJ old = SelectObject(hdc, DrawingFont(s.font));
    RECT r { 0, 0, s.maxWidth >= 0 ? s.maxWidth : 4096, 0 };
    DrawTextW(hdc, text.c_str(), static_cast<int>(text.size()), &r, DrawFormat(tip, s) | DT_CALCRECT);
    SelectObject(hdc, old);
    ReleaseDC(tip, hdc);
    // Adds the margin and a one-pixel frame on both sides, 8 in each direction: text of 60 by 15
    // gives a window of 68 by 23.
    return { r.right - r.left + 2 * kMargin + 2, r.bottom - r.top + 2 * kMargin + 2 };
}

// Does not cancel a pending show; callers wanting that use Pop or stop the show timer themselves.
void Hide(HWND tip, TipState& s)
{
    KillTimer(tip, kPopTimer);
    KillTimer(tip, kLeaveTimer);
    if (s.shown < 0)
        return;
    // The tool is copied and `shown` cleared before the notification, so a handler may change the
    // tool list, and a nested call returns early.
    Tool t = s.tools[static_cast<size_t>(s.shown)];
    s.shown = -1;
    ShowWindow(tip, SW_HIDE);
    NMHDR h = Header(tip, t, TTN_POP);
    SendMessageW(t.hwnd, WM_NOTIFY, t.id, reinterpret_cast<LPARAM>(&h));
}

RECT ToolScreenRect(const Tool& t)
{
    RECT r {};
    if (t.flags & TTF_IDISHWND) {
        GetWindowRect(reinterpret_cast<HWND>(t.id), &r);
        return r;
    }
    r = t.rect;
    // A rectangle is converted as two points, its top left and bottom right corners.
    MapWindowPoints(t.hwnd, nullptr, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// Fetches the text, sizes and places the window, notifies the tool's window and only then makes
// the tip visible. It serves equally for refreshing a tip already on screen.
void Show(HWND tip, TipState& s, int index)
{
    Tool& t = s.tools[static_cast<size_t>(index)];
    std::u16string text = TextOf(tip, t);
    // Asking for the text ran foreign code. If that destroyed the tip, its state is gone and `s`
    // must not be touched.
    if (!IsWindow(tip))
        return;
    if (text.empty()) {
        Hide(tip, s);
        return;
    }
    // Paint draws this string, so it must be the same one that was measured.
    s.showing = text;
    SIZE size = Measure(tip, s, text);
    POINT at {};
    if (s.tracking) {
        at = s.trackPos;
        if (!(t.flags & TTF_ABSOLUTE)) {
            at.x += 0;
            at.y += 0;
        }
        if (t.flags & TTF_CENTERTIP)
            at.x -= size.cx / 2;
    } else if (t.flags & TTF_CENTERTIP) {
        RECT r = ToolScreenRect(t);
        // Centred under the tool: for a tool from x = 100 to 200 and a tip 60 wide, the left edge
        // is 150 - 30 = 120.
        at = { (r.left + r.right) / 2 - size.cx / 2, r.bottom + 2 };
    } else {
        GetCursorPos(&at);
        at.y += kCursorGap;
    }
    // Keeps the tip on its monitor, except for tracking tips with an absolute position. On a
    // monitor ending at 1920, a tip 200 wide wanted at 1850 moves to 1720. The inner std::max
    // covers a tip larger than the monitor, where std::clamp would otherwise get an upper bound
    // below its lower one.
    if (!s.tracking || !(t.flags & TTF_ABSOLUTE)) {
        MONITORINFO mi { sizeof mi, {}, {}, 0 };
        if (GetMonitorInfoW(MonitorFromPoint(at, MONITOR_DEFAULTTONEAREST), &mi)) {
            at.x = std::clamp(at.x, mi.rcMonitor.left, std::max(mi.rcMonitor.left, mi.rcMonitor.right - size.cx));
            at.y = std::clamp(at.y, mi.rcMonitor.top, std::max(mi.rcMonitor.top, mi.rcMonitor.bottom - size.cy));
        }
    }
    s.shown = index;
    // Positioned while not yet made visible, so a TTN_SHOW handler finds the final size and can
    // move the tip. The later call keeps position and size, preserving that move.
    SetWindowPos(tip, nullptr, at.x, at.y, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    NMHDR h = Header(tip, t, TTN_SHOW);
    bool placed = SendMessageW(t.hwnd, WM_NOTIFY, t.id, reinterpret_cast<LPARAM>(&h)) != 0;
    (void)placed; // a handler that placed the tip itself has already moved it
    if (!IsWindow(tip))
        return;
    SetWindowPos(tip, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    InvalidateRect(tip, nullptr, TRUE);
    // Tracking tips get no timers and stay until tracking is switched off.
    if (!s.tracking) {
        SetTimer(tip, kPopTimer, AutoPop(s), nullptr);
        SetTimer(tip, kLeaveTimer, kLeaveCheckMs, nullptr);
    }
}

// The tool under a point of `hwnd`'s client area.
int HitTool(const TipState& s, HWND hwnd, POINT client)
{
    // Where tools overlap, the one added first wins. Tracking tools are passed over because the
    // program shows them itself, and for a tool that is a window the point does not matter.
    for (size_t i = 0; i < s.tools.size(); ++i) {
        const Tool& t = s.tools[i];
        if (t.flags & TTF_TRACK)
            continue;
        if (t.flags & TTF_IDISHWND) {
            if (reinterpret_cast<HWND>(t.id) == hwnd)
                return static_cast<int>(i);
        } else if (t.hwnd == hwnd && PtInRect(&t.rect, client)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Without TTS_ALWAYSTIP tips show only while the program is active (a window of this
// thread is the active one).
bool MayShow(HWND tip)
{
    return (StyleOf(tip) & TTS_ALWAYSTIP) || GetActiveWindow() != nullptr;
}

// Decides from relayed mouse messages when a tip should appear or vanish. It only starts the
// delay; OnTimer does the showing.
void OnRelay(HWND tip, TipState& s, const MSG& m)
{
    if (!s.active || s.tracking)
        return;
    switch (m.message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
    case WM_MOUSEWHEEL:
        // `hot` is left alone, so after a click the tip does not return until the pointer has left
        // the tool and come back.
        KillTimer(tip, kShowTimer);
        Hide(tip, s);
        return;
    case WM_MOUSEMOVE:
    case WM_NCMOUSEMOVE: {
        POINT pt { GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam) };
        // Non-client moves carry screen coordinates, while tool rectangles are in client
        // coordinates.
        if (m.message == WM_NCMOUSEMOVE)
            ScreenToClient(m.hwnd, &pt);
        int hit = HitTool(s, m.hwnd, pt);
        if (hit >= 0 && !MayShow(tip))
            hit = -1;
        // Moves within the same tool must not restart the delay, or the tip would never show while
        // the pointer keeps moving.
        if (hit == s.hot)
            return;
        s.hot = hit;
        if (hit < 0) {
            KillTimer(tip, kShowTimer);
            Hide(tip, s);
            return;
        }
        // Moving from one shown tip to another tool waits only the reshow delay.
        UINT delay = s.shown >= 0 ? Reshow(s) : Initial(s);
        // The delay is chosen before this call because Hide clears `shown`, on which the choice
        // depends.
        Hide(tip, s);
        SetTimer(tip, kShowTimer, delay, nullptr);
        return;
    }
    default: return;
    }
}

void OnTimer(HWND tip, TipState& s, UINT_PTR id)
{
    if (id == kShowTimer) {
        // Windows timers repeat, so each one-time delay has to be stopped when it fires.
        KillTimer(tip, kShowTimer);
        // Checked again, since the tip may have been deactivated, switched to tracking or lost its
        // tool during the delay.
        if (s.hot >= 0 && s.active && !s.tracking)
            Show(tip, s, s.hot);
    } else if (id == kPopTimer) {
        // `hot` stays set, so a tip that timed out does not come back while the pointer rests on
        // the same tool.
        KillTimer(tip, kPopTimer);
        Hide(tip, s);
    } else if (id == kLeaveTimer && s.shown >= 0 && !s.tracking) {
        // The pointer left the tool without a relayed move (left the window): pop.
        const Tool& t = s.tools[static_cast<size_t>(s.shown)];
        POINT pt;
        GetCursorPos(&pt);
        RECT r = ToolScreenRect(t);
        // The second test catches another window covering the tool although the pointer is still
        // within its rectangle.
        if (!PtInRect(&r, pt) || WindowFromPoint(pt) != SubclassTarget(t)) {
            // Forgetting the tool lets a return to it start a new delay.
            s.hot = -1;
            Hide(tip, s);
        }
    }
}

// Fills the whole client area itself, as WM_ERASEBKGND is answered without erasing. The frame
// takes the text colour.
void Paint(HWND tip, HDC hdc, const TipState& s)
{
    RECT r = ClientRect(tip);
    COLORREF bk = s.bk == CLR_DEFAULT ? GetSysColor(COLOR_INFOBK) : s.bk;
    COLORREF fg = s.fg == CLR_DEFAULT ? GetSysColor(COLOR_INFOTEXT) : s.fg;
    HBRUSH brush = CreateSolidBrush(bk);
    FillRect(hdc, &r, brush);
    DeleteObject(brush);
    HBRUSH frame = CreateSolidBrush(fg);
    FrameRect(hdc, &r, frame);
    DeleteObject(frame);
    // One pixel of frame plus the margin, 4 on each side, matching the 8 that Measure added.
    InflateRect(&r, -(kMargin + 1), -(kMargin + 1));
    HGDIOBJ old = SelectObject(hdc, DrawingFont(s.font));
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, fg);
    DrawTextW(hdc, s.showing.c_str(), static_cast<int>(s.showing.size()), &r, DrawFormat(tip, s));
    SelectObject(hdc, old);
}

void CopyOut(const Tool& t, TTTOOLINFOW* ti)
{
    ti->uFlags = t.flags;
    ti->hwnd = t.hwnd;
    ti->uId = t.id;
    ti->rect = t.rect;
    ti->lParam = t.lParam;
    // A callback tool reports the marker instead of text. Otherwise the text is copied with its
    // terminator, and no length is passed in, so the caller's buffer must be large enough.
    if (t.callback)
        ti->lpszText = LPSTR_TEXTCALLBACKW;
    else if (ti->lpszText && ti->lpszText != LPSTR_TEXTCALLBACKW && !IS_INTRESOURCE(ti->lpszText))
        std::copy(t.text.c_str(), t.text.c_str() + t.text.size() + 1, ti->lpszText);
}

void OnNcCreate(HWND tip)
{
    CreateState<TipState>(tip);
    // A tooltip is always a borderless popup, whatever the caller gave.
    DWORD style = StyleOf(tip);
    // The low 16 bits hold the control's own styles and are kept, along with WS_DISABLED. A
    // visible, captioned 0x10C00003 thus becomes 0x80000003.
    SetWindowLongPtrW(tip, GWL_STYLE, static_cast<LONG_PTR>((style & (0xFFFF | WS_DISABLED)) | WS_POPUP));
    SetWindowLongPtrW(tip, GWL_EXSTYLE, GetWindowLongPtrW(tip, GWL_EXSTYLE) | WS_EX_TOOLWINDOW | WS_EX_TOPMOST);
}

// Takes the tip off the relay lists of the windows it watched, which may well outlive it.
void OnDestroy(HWND tip, TipState& s)
{
    for (auto& t : s.tools)
        if (t.flags & TTF_SUBCLASS)
            Unsubclass(SubclassTarget(t), tip);
}

void OnPaint(HWND tip, TipState& s)
{
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(tip, &ps);
    Paint(tip, hdc, s);
    EndPaint(tip, &ps);
}

BOOL AddTool(HWND tip, TipState& s, const TTTOOLINFOW* ti)
{
    if (!ValidInfo(ti))
        return FALSE;
    Tool t;
    t.flags = ti->uFlags;
    t.hwnd = ti->hwnd;
    t.id = ti->uId;
    t.rect = ti->rect;
    t.lParam = ti->lParam;
    ReadText(t, *ti);
    // Adding a tool with a known window and id replaces it in place, so its position, and with it
    // `hot` and `shown`, stays valid.
    int existing = FindTool(s, ti);
    if (existing >= 0)
        s.tools[static_cast<size_t>(existing)] = t;
    else
        s.tools.push_back(t);
    if (t.flags & TTF_SUBCLASS)
        Subclass(SubclassTarget(t), tip);
    return TRUE;
}

void DeleteTool(HWND tip, TipState& s, const TTTOOLINFOW* ti)
{
    int i = FindTool(s, ti);
    if (i < 0)
        return;
    // Hidden while the position still refers to this tool, so that TTN_POP names the right one.
    if (i == s.shown)
        Hide(tip, s);
    if (s.tools[static_cast<size_t>(i)].flags & TTF_SUBCLASS)
        Unsubclass(SubclassTarget(s.tools[static_cast<size_t>(i)]), tip);
    s.tools.erase(s.tools.begin() + i);
    // Positions after the removed tool move down by one. Removing 1 turns 3 into 2 and 1 into -1,
    // and leaves 0 as it is.
    auto fix = [i](int& v) { v = v == i ? -1 : (v > i ? v - 1 : v); };
    fix(s.hot);
    fix(s.shown);
}

void SetToolRect(TipState& s, const TTTOOLINFOW* ti)
{
    int i = FindTool(s, ti);
    if (i >= 0)
        s.tools[static_cast<size_t>(i)].rect = ti->rect;
}

// TTM_SETTOOLINFOW takes the flags, rectangle and data too; both take the text.
void UpdateTool(HWND tip, TipState& s, const TTTOOLINFOW* ti, bool wholeInfo)
{
    int i = FindTool(s, ti);
    if (i < 0)
        return;
    Tool& t = s.tools[static_cast<size_t>(i)];
    if (wholeInfo) {
        t.flags = ti->uFlags;
        t.rect = ti->rect;
        t.lParam = ti->lParam;
    }
    ReadText(t, *ti);
    // A visible tip is shown anew, since the new text may need another size.
    if (i == s.shown)
        Show(tip, s, i);
}

BOOL GetToolInfo(const TipState& s, TTTOOLINFOW* ti)
{
    int i = FindTool(s, ti);
    if (i < 0)
        return FALSE;
    CopyOut(s.tools[static_cast<size_t>(i)], ti);
    return TRUE;
}

BOOL EnumTools(const TipState& s, WPARAM index, TTTOOLINFOW* ti)
{
    if (!ti || index >= s.tools.size())
        return FALSE;
    CopyOut(s.tools[index], ti);
    return TRUE;
}

// A null `ti` is allowed and merely asks whether a tip is showing.
BOOL GetCurrentTool(const TipState& s, TTTOOLINFOW* ti)
{
    if (s.shown < 0)
        return FALSE;
    if (ti)
        CopyOut(s.tools[static_cast<size_t>(s.shown)], ti);
    return TRUE;
}

// Copies at most capacity - 1 characters (all when capacity is 0) and a terminator.
LRESULT GetToolText(const TipState& s, WPARAM capacity, TTTOOLINFOW* ti)
{
    int i = FindTool(s, ti);
    if (i < 0 || !ti->lpszText)
        return 0;
    const std::u16string& text = s.tools[static_cast<size_t>(i)].text;
    // With a capacity of 5, "tooltip" is cut to "tool" and 4 is returned. A callback tool has no
    // stored text until its window asks for the answer to be kept, so it gives 0.
    size_t n = capacity ? std::min(text.size(), static_cast<size_t>(capacity) - 1) : text.size();
    std::copy_n(text.data(), n, ti->lpszText);
    ti->lpszText[n] = 0;
    return static_cast<LRESULT>(n);
}

BOOL HitTest(const TipState& s, TTHITTESTINFOW* hi)
{
    if (!hi)
        return FALSE;
    int i = HitTool(s, hi->hwnd, hi->pt);
    if (i < 0)
        return FALSE;
    CopyOut(s.tools[static_cast<size_t>(i)], &hi->ti);
    return TRUE;
}

// Unlike Hide, this also cancels a tip still waiting for its delay.
void Pop(HWND tip, TipState& s)
{
    KillTimer(tip, kShowTimer);
    Hide(tip, s);
}

void Activate(HWND tip, TipState& s, bool active)
{
    s.active = active;
    if (!s.active) {
        Pop(tip, s);
        // With `hot` cleared, the first move after reactivation counts as entering the tool, even
        // if the pointer never left it.
        s.hot = -1;
    }
}

// Accepts -1 for no tool and does nothing then, so callers can pass `hot` or `shown` unchecked.
void ShowAgain(HWND tip, TipState& s, int tool)
{
    if (tool >= 0)
        Show(tip, s, tool);
}

// Switching on needs a known tool and otherwise changes nothing; switching off ignores `ti`.
void TrackActivate(HWND tip, TipState& s, bool on, const TTTOOLINFOW* ti)
{
    int i = FindTool(s, ti);
    if (on && i >= 0) {
        // Ends an ordinary tip and its timers first, since a leftover pop timer would close the
        // tracking tip.
        Pop(tip, s);
        s.tracking = true;
        Show(tip, s, i);
    } else if (!on) {
        s.tracking = false;
        Hide(tip, s);
    }
}

void TrackPosition(HWND tip, TipState& s, POINT at)
{
    // Stored even when not tracking, so a position given before activation is used once the tip
    // shows.
    s.trackPos = at;
    if (s.tracking)
        ShowAgain(tip, s, s.shown);
}

void SetDelayTime(TipState& s, WPARAM which, LPARAM lParam)
{
    // The low word is read as signed, so 0xFFFF means -1. Negative values become 0, which restores
    // the default based on the double-click time.
    int ms = static_cast<short>(LOWORD(lParam));
    UINT v = ms < 0 ? 0 : static_cast<UINT>(ms);
    switch (which) {
    // Sets all three in the proportions of the defaults: 400 gives 400, 4000 and 80.
    case TTDT_AUTOMATIC:
        s.initial = v;
        s.autopop = v * 10;
        s.reshow = v / 5;
        break;
    case TTDT_INITIAL: s.initial = v; break;
    case TTDT_AUTOPOP: s.autopop = v; break;
    case TTDT_RESHOW: s.reshow = v; break;
    default: break;
    }
}

// Reports the delay in effect, so an unset one yields its computed default rather than 0.
LRESULT GetDelayTime(const TipState& s, WPARAM which)
{
    switch (which) {
    case TTDT_INITIAL: return Initial(s);
    case TTDT_AUTOPOP: return AutoPop(s);
    case TTDT_RESHOW: return Reshow(s);
    default: return 0;
    }
}

int SetMaxWidth(TipState& s, int width)
{
    int old = s.maxWidth;
    s.maxWidth = width;
    return old;
}

void SetColour(HWND tip, COLORREF& colour, WPARAM value)
{
    colour = static_cast<COLORREF>(value);
    InvalidateRect(tip, nullptr, TRUE);
}

COLORREF ColourOr(COLORREF colour, int system)
{
    return colour == CLR_DEFAULT ? GetSysColor(system) : colour;
}

LRESULT CALLBACK TooltipProc(HWND tip, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The state is created here, before the lookup below, which finds nothing for messages
    // arriving earlier or after WM_NCDESTROY has destroyed it.
    if (message == WM_NCCREATE) {
        OnNcCreate(tip);
        return DefWindowProcW(tip, message, wParam, lParam);
    }
    TipState* s = StateOf<TipState>(tip);
    if (!s)
        return DefWindowProcW(tip, message, wParam, lParam);
    // Only the tool messages carry such a pointer. For the others this is a mere cast that must
    // not be dereferenced.
    auto* ti = reinterpret_cast<TTTOOLINFOW*>(lParam);
    switch (message) {
    case WM_DESTROY: OnDestroy(tip, *s); return 0;
    case WM_NCDESTROY: DestroyState<TipState>(tip); return DefWindowProcW(tip, message, wParam, lParam);
    // Lets the mouse reach the window beneath, so a tip lying over its tool does not intercept the
    // pointer.
    case WM_NCHITTEST: return HTTRANSPARENT;
    // Clicking must not take activation away from the program's window.
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: OnPaint(tip, *s); return 0;
    case WM_SETFONT: s->font = reinterpret_cast<HFONT>(wParam); return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s->font);
    case WM_TIMER: OnTimer(tip, *s, wParam); return 0;
    case TTM_ADDTOOLW: return AddTool(tip, *s, ti);
    case TTM_DELTOOLW: DeleteTool(tip, *s, ti); return 0;
    case TTM_NEWTOOLRECTW: SetToolRect(*s, ti); return 0;
    case TTM_UPDATETIPTEXTW:
    case TTM_SETTOOLINFOW: UpdateTool(tip, *s, ti, message == TTM_SETTOOLINFOW); return 0;
    case TTM_GETTOOLINFOW: return GetToolInfo(*s, ti);
    case TTM_ENUMTOOLSW: return EnumTools(*s, wParam, ti);
    case TTM_GETCURRENTTOOLW: return GetCurrentTool(*s, ti);
    case TTM_GETTEXTW: return GetToolText(*s, wParam, ti);
    case TTM_GETTOOLCOUNT: return static_cast<LRESULT>(s->tools.size());
    case TTM_HITTESTW: return HitTest(*s, reinterpret_cast<TTHITTESTINFOW*>(lParam));
    case TTM_RELAYEVENT:
        if (auto* m = reinterpret_cast<const MSG*>(lParam))
            OnRelay(tip, *s, *m);
        return 0;
    case TTM_ACTIVATE: Activate(tip, *s, wParam != 0); return 0;
    case TTM_POP: Pop(tip, *s); return 0;
    // TTM_POPUP shows the tool under the pointer at once, skipping the delay, whereas TTM_UPDATE
    // refreshes only a tip already showing.
    case TTM_POPUP: ShowAgain(tip, *s, s->hot); return 0;
    case TTM_UPDATE: ShowAgain(tip, *s, s->shown); return 0;
    case TTM_TRACKACTIVATE: TrackActivate(tip, *s, wParam != 0, ti); return 0;
    case TTM_TRACKPOSITION: TrackPosition(tip, *s, { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) }); return 0;
    case TTM_SETDELAYTIME: SetDelayTime(*s, wParam, lParam); return 0;
    case TTM_GETDELAYTIME: return GetDelayTime(*s, wParam);
    case TTM_SETMAXTIPWIDTH: return SetMaxWidth(*s, static_cast<int>(lParam));
    case TTM_GETMAXTIPWIDTH: return s->maxWidth;
    case TTM_SETTIPBKCOLOR: SetColour(tip, s->bk, wParam); return 0;
    case TTM_SETTIPTEXTCOLOR: SetColour(tip, s->fg, wParam); return 0;
    case TTM_GETTIPBKCOLOR: return ColourOr(s->bk, COLOR_INFOBK);
    case TTM_GETTIPTEXTCOLOR: return ColourOr(s->fg, COLOR_INFOTEXT);
    default: return DefWindowProcW(tip, message, wParam, lParam);
    }
}

} // namespace

namespace user::detail {

void RegisterTooltipClass()
{
    // CS_SAVEBITS asks for the covered pixels to be saved, which suits a small popup that soon
    // disappears.
    RegisterControlClass(TOOLTIPS_CLASSW, TooltipProc, CS_SAVEBITS | CS_DBLCLKS, 32512);
}

} // namespace user::detail
