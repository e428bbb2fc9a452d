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
constexpr UINT kLeaveCheckMs = 100;
constexpr int kMargin = 3;
constexpr int kCursorGap = 20; // below the pointer, where the cursor image ends

struct Tool {
    UINT flags { 0 };
    HWND hwnd { nullptr };
    UINT_PTR id { 0 };
    RECT rect {};
    bool callback { false };
    std::u16string text;
    LPARAM lParam { 0 };
};

struct TipState {
    std::vector<Tool> tools;
    bool active { true };
    int hot { -1 }; // the tool under the pointer
    int shown { -1 }; // the tool whose tip shows
    bool tracking { false };
    POINT trackPos {};
    UINT initial { 0 }, autopop { 0 }, reshow { 0 }; // 0: from the double-click time
    int maxWidth { -1 };
    COLORREF bk { CLR_DEFAULT };
    COLORREF fg { CLR_DEFAULT };
    std::u16string showing; // text of the shown tip
    HFONT font { nullptr };
};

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
    WNDPROC previous { nullptr };
    std::vector<HWND> tips;
};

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
    std::vector<HWND> tips = it->second.tips;
    MSG msg { hwnd, message, wParam, lParam, static_cast<DWORD>(GetMessageTime()), {} };
    GetCursorPos(&msg.pt);
    for (HWND tip : tips)
        if (IsWindow(tip))
            SendMessageW(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
}

LRESULT CALLBACK RelayProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto it = Relays().find(hwnd);
    if (it == Relays().end())
        return DefWindowProcW(hwnd, message, wParam, lParam);
    WNDPROC previous = it->second.previous;
    if ((message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) || message == WM_MOUSELEAVE)
        RelayToTips(hwnd, message, wParam, lParam);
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
    if (it == Relays().end()) {
        Relay r;
        r.previous
            = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(target, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(RelayProc)));
        it = Relays().emplace(target, r).first;
    }
    if (std::find(it->second.tips.begin(), it->second.tips.end(), tip) == it->second.tips.end())
        it->second.tips.push_back(tip);
}

void Unsubclass(HWND target, HWND tip)
{
    auto it = Relays().find(target);
    if (it == Relays().end())
        return;
    auto& tips = it->second.tips;
    tips.erase(std::remove(tips.begin(), tips.end(), tip), tips.end());
}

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

bool ValidInfo(const TTTOOLINFOW* ti)
{
    return ti && ti->cbSize >= TTTOOLINFOW_V2_SIZE;
}

void ReadText(Tool& t, const TTTOOLINFOW& ti)
{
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
    if (di.lpszText && di.lpszText != LPSTR_TEXTCALLBACKW && !IS_INTRESOURCE(di.lpszText))
        text = di.lpszText;
    else
        text = di.szText;
    if (di.uFlags & TTF_DI_SETITEM) {
        t.text = text;
        t.callback = false;
    }
    return text;
}

UINT DrawFormat(HWND tip, const TipState& s)
{
    UINT f = (StyleOf(tip) & TTS_NOPREFIX) ? DT_NOPREFIX : 0;
    return f | (s.maxWidth >= 0 ? DT_WORDBREAK : DT_SINGLELINE);
}

SIZE Measure(HWND tip, const TipState& s, const std::u16string& text)
{
    HDC hdc = GetDC(tip);
    HGDIOBJ old = SelectObject(hdc, DrawingFont(s.font));
    RECT r { 0, 0, s.maxWidth >= 0 ? s.maxWidth : 4096, 0 };
    DrawTextW(hdc, text.c_str(), static_cast<int>(text.size()), &r, DrawFormat(tip, s) | DT_CALCRECT);
    SelectObject(hdc, old);
    ReleaseDC(tip, hdc);
    return { r.right - r.left + 2 * kMargin + 2, r.bottom - r.top + 2 * kMargin + 2 };
}

void Hide(HWND tip, TipState& s)
{
    KillTimer(tip, kPopTimer);
    KillTimer(tip, kLeaveTimer);
    if (s.shown < 0)
        return;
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
    MapWindowPoints(t.hwnd, nullptr, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

void Show(HWND tip, TipState& s, int index)
{
    Tool& t = s.tools[static_cast<size_t>(index)];
    std::u16string text = TextOf(tip, t);
    if (!IsWindow(tip))
        return;
    if (text.empty()) {
        Hide(tip, s);
        return;
    }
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
        at = { (r.left + r.right) / 2 - size.cx / 2, r.bottom + 2 };
    } else {
        GetCursorPos(&at);
        at.y += kCursorGap;
    }
    if (!s.tracking || !(t.flags & TTF_ABSOLUTE)) {
        MONITORINFO mi { sizeof mi, {}, {}, 0 };
        if (GetMonitorInfoW(MonitorFromPoint(at, MONITOR_DEFAULTTONEAREST), &mi)) {
            at.x = std::clamp(at.x, mi.rcMonitor.left, std::max(mi.rcMonitor.left, mi.rcMonitor.right - size.cx));
            at.y = std::clamp(at.y, mi.rcMonitor.top, std::max(mi.rcMonitor.top, mi.rcMonitor.bottom - size.cy));
        }
    }
    bool wasShown = s.shown >= 0;
    s.shown = index;
    SetWindowPos(tip, nullptr, at.x, at.y, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    NMHDR h = Header(tip, t, TTN_SHOW);
    bool placed = SendMessageW(t.hwnd, WM_NOTIFY, t.id, reinterpret_cast<LPARAM>(&h)) != 0;
    (void)placed; // a handler that placed the tip itself has already moved it
    if (!IsWindow(tip))
        return;
    SetWindowPos(tip, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    InvalidateRect(tip, nullptr, TRUE);
    if (!s.tracking) {
        SetTimer(tip, kPopTimer, AutoPop(s), nullptr);
        SetTimer(tip, kLeaveTimer, kLeaveCheckMs, nullptr);
    }
    (void)wasShown;
}

// The tool under a point of `hwnd`'s client area.
int HitTool(const TipState& s, HWND hwnd, POINT client)
{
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
        KillTimer(tip, kShowTimer);
        Hide(tip, s);
        return;
    case WM_MOUSEMOVE:
    case WM_NCMOUSEMOVE: {
        POINT pt { GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam) };
        if (m.message == WM_NCMOUSEMOVE)
            ScreenToClient(m.hwnd, &pt);
        int hit = HitTool(s, m.hwnd, pt);
        if (hit >= 0 && !MayShow(tip))
            hit = -1;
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
        KillTimer(tip, kShowTimer);
        if (s.hot >= 0 && s.active && !s.tracking)
            Show(tip, s, s.hot);
    } else if (id == kPopTimer) {
        KillTimer(tip, kPopTimer);
        Hide(tip, s);
    } else if (id == kLeaveTimer && s.shown >= 0 && !s.tracking) {
        // The pointer left the tool without a relayed move (left the window): pop.
        const Tool& t = s.tools[static_cast<size_t>(s.shown)];
        POINT pt;
        GetCursorPos(&pt);
        RECT r = ToolScreenRect(t);
        if (!PtInRect(&r, pt) || WindowFromPoint(pt) != SubclassTarget(t)) {
            s.hot = -1;
            Hide(tip, s);
        }
    }
}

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
    if (t.callback)
        ti->lpszText = LPSTR_TEXTCALLBACKW;
    else if (ti->lpszText && ti->lpszText != LPSTR_TEXTCALLBACKW && !IS_INTRESOURCE(ti->lpszText))
        std::copy(t.text.c_str(), t.text.c_str() + t.text.size() + 1, ti->lpszText);
}

LRESULT CALLBACK TooltipProc(HWND tip, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        CreateState<TipState>(tip);
        // A tooltip is always a borderless popup, whatever the caller gave.
        DWORD style = StyleOf(tip);
        SetWindowLongPtrW(tip, GWL_STYLE, static_cast<LONG_PTR>((style & (0xFFFF | WS_DISABLED)) | WS_POPUP));
        SetWindowLongPtrW(tip, GWL_EXSTYLE, GetWindowLongPtrW(tip, GWL_EXSTYLE) | WS_EX_TOOLWINDOW | WS_EX_TOPMOST);
        return DefWindowProcW(tip, message, wParam, lParam);
    }
    TipState* s = StateOf<TipState>(tip);
    if (!s)
        return DefWindowProcW(tip, message, wParam, lParam);
    switch (message) {
    case WM_DESTROY:
        for (auto& t : s->tools)
            if (t.flags & TTF_SUBCLASS)
                Unsubclass(SubclassTarget(t), tip);
        return 0;
    case WM_NCDESTROY: DestroyState<TipState>(tip); return DefWindowProcW(tip, message, wParam, lParam);
    case WM_NCHITTEST: return HTTRANSPARENT;
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(tip, &ps);
        Paint(tip, hdc, *s);
        EndPaint(tip, &ps);
        return 0;
    }
    case WM_SETFONT: s->font = reinterpret_cast<HFONT>(wParam); return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s->font);
    case WM_TIMER: OnTimer(tip, *s, wParam); return 0;
    case TTM_ADDTOOLW: {
        auto* ti = reinterpret_cast<TTTOOLINFOW*>(lParam);
        if (!ValidInfo(ti))
            return FALSE;
        Tool t;
        t.flags = ti->uFlags;
        t.hwnd = ti->hwnd;
        t.id = ti->uId;
        t.rect = ti->rect;
        t.lParam = ti->lParam;
        ReadText(t, *ti);
        int existing = FindTool(*s, ti);
        if (existing >= 0)
            s->tools[static_cast<size_t>(existing)] = t;
        else
            s->tools.push_back(t);
        if (t.flags & TTF_SUBCLASS)
            Subclass(SubclassTarget(t), tip);
        return TRUE;
    }
    case TTM_DELTOOLW: {
        int i = FindTool(*s, reinterpret_cast<TTTOOLINFOW*>(lParam));
        if (i < 0)
            return 0;
        if (i == s->shown)
            Hide(tip, *s);
        if (s->tools[static_cast<size_t>(i)].flags & TTF_SUBCLASS)
            Unsubclass(SubclassTarget(s->tools[static_cast<size_t>(i)]), tip);
        s->tools.erase(s->tools.begin() + i);
        auto fix = [i](int& v) { v = v == i ? -1 : (v > i ? v - 1 : v); };
        fix(s->hot);
        fix(s->shown);
        return 0;
    }
    case TTM_NEWTOOLRECTW: {
        auto* ti = reinterpret_cast<TTTOOLINFOW*>(lParam);
        int i = FindTool(*s, ti);
        if (i >= 0)
            s->tools[static_cast<size_t>(i)].rect = ti->rect;
        return 0;
    }
    case TTM_UPDATETIPTEXTW:
    case TTM_SETTOOLINFOW: {
        auto* ti = reinterpret_cast<TTTOOLINFOW*>(lParam);
        int i = FindTool(*s, ti);
        if (i < 0)
            return 0;
        Tool& t = s->tools[static_cast<size_t>(i)];
        if (message == TTM_SETTOOLINFOW) {
            t.flags = ti->uFlags;
            t.rect = ti->rect;
            t.lParam = ti->lParam;
        }
        ReadText(t, *ti);
        if (i == s->shown)
            Show(tip, *s, i);
        return 0;
    }
    case TTM_GETTOOLINFOW: {
        auto* ti = reinterpret_cast<TTTOOLINFOW*>(lParam);
        int i = FindTool(*s, ti);
        if (i < 0)
            return FALSE;
        CopyOut(s->tools[static_cast<size_t>(i)], ti);
        return TRUE;
    }
    case TTM_ENUMTOOLSW: {
        auto* ti = reinterpret_cast<TTTOOLINFOW*>(lParam);
        if (!ti || wParam >= s->tools.size())
            return FALSE;
        CopyOut(s->tools[wParam], ti);
        return TRUE;
    }
    case TTM_GETCURRENTTOOLW: {
        if (s->shown < 0)
            return FALSE;
        if (auto* ti = reinterpret_cast<TTTOOLINFOW*>(lParam))
            CopyOut(s->tools[static_cast<size_t>(s->shown)], ti);
        return TRUE;
    }
    case TTM_GETTEXTW: {
        auto* ti = reinterpret_cast<TTTOOLINFOW*>(lParam);
        int i = FindTool(*s, ti);
        if (i < 0 || !ti->lpszText)
            return 0;
        const std::u16string& text = s->tools[static_cast<size_t>(i)].text;
        size_t n = wParam ? std::min(text.size(), static_cast<size_t>(wParam) - 1) : text.size();
        std::copy_n(text.data(), n, ti->lpszText);
        ti->lpszText[n] = 0;
        return static_cast<LRESULT>(n);
    }
    case TTM_GETTOOLCOUNT: return static_cast<LRESULT>(s->tools.size());
    case TTM_HITTESTW: {
        auto* hi = reinterpret_cast<TTHITTESTINFOW*>(lParam);
        if (!hi)
            return FALSE;
        int i = HitTool(*s, hi->hwnd, hi->pt);
        if (i < 0)
            return FALSE;
        CopyOut(s->tools[static_cast<size_t>(i)], &hi->ti);
        return TRUE;
    }
    case TTM_RELAYEVENT:
        if (auto* m = reinterpret_cast<const MSG*>(lParam))
            OnRelay(tip, *s, *m);
        return 0;
    case TTM_ACTIVATE:
        s->active = wParam != 0;
        if (!s->active) {
            KillTimer(tip, kShowTimer);
            Hide(tip, *s);
            s->hot = -1;
        }
        return 0;
    case TTM_POP:
        KillTimer(tip, kShowTimer);
        Hide(tip, *s);
        return 0;
    case TTM_POPUP:
        if (s->hot >= 0)
            Show(tip, *s, s->hot);
        return 0;
    case TTM_UPDATE:
        if (s->shown >= 0)
            Show(tip, *s, s->shown);
        return 0;
    case TTM_TRACKACTIVATE: {
        int i = FindTool(*s, reinterpret_cast<TTTOOLINFOW*>(lParam));
        if (wParam && i >= 0) {
            KillTimer(tip, kShowTimer);
            Hide(tip, *s);
            s->tracking = true;
            Show(tip, *s, i);
        } else if (!wParam) {
            s->tracking = false;
            Hide(tip, *s);
        }
        return 0;
    }
    case TTM_TRACKPOSITION:
        s->trackPos = { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) };
        if (s->tracking && s->shown >= 0)
            Show(tip, *s, s->shown);
        return 0;
    case TTM_SETDELAYTIME: {
        int ms = static_cast<short>(LOWORD(lParam));
        UINT v = ms < 0 ? 0 : static_cast<UINT>(ms);
        switch (wParam) {
        case TTDT_AUTOMATIC:
            s->initial = v;
            s->autopop = v * 10;
            s->reshow = v / 5;
            break;
        case TTDT_INITIAL: s->initial = v; break;
        case TTDT_AUTOPOP: s->autopop = v; break;
        case TTDT_RESHOW: s->reshow = v; break;
        default: break;
        }
        return 0;
    }
    case TTM_GETDELAYTIME:
        switch (wParam) {
        case TTDT_INITIAL: return Initial(*s);
        case TTDT_AUTOPOP: return AutoPop(*s);
        case TTDT_RESHOW: return Reshow(*s);
        default: return 0;
        }
    case TTM_SETMAXTIPWIDTH: {
        int old = s->maxWidth;
        s->maxWidth = static_cast<int>(lParam);
        return old;
    }
    case TTM_GETMAXTIPWIDTH: return s->maxWidth;
    case TTM_SETTIPBKCOLOR:
        s->bk = static_cast<COLORREF>(wParam);
        InvalidateRect(tip, nullptr, TRUE);
        return 0;
    case TTM_SETTIPTEXTCOLOR:
        s->fg = static_cast<COLORREF>(wParam);
        InvalidateRect(tip, nullptr, TRUE);
        return 0;
    case TTM_GETTIPBKCOLOR: return s->bk == CLR_DEFAULT ? GetSysColor(COLOR_INFOBK) : s->bk;
    case TTM_GETTIPTEXTCOLOR: return s->fg == CLR_DEFAULT ? GetSysColor(COLOR_INFOTEXT) : s->fg;
    default: return DefWindowProcW(tip, message, wParam, lParam);
    }
}

} // namespace

namespace user::detail {

void RegisterTooltipClass()
{
    RegisterControlClass(TOOLTIPS_CLASSW, TooltipProc, CS_SAVEBITS | CS_DBLCLKS, 32512);
}

} // namespace user::detail
