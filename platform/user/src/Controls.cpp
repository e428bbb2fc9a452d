/*
 * Shared helpers for the built-in controls: class registration, messages to the parent, colours,
 * fonts and small drawing tasks. Notifications, colour requests and owner drawing go through
 * NotifyTarget, so one place decides which window hears from a control. The parent answers first
 * where it can, and system defaults fill in when it does not. Nothing is stored here between
 * calls.
 */
#include "Controls.h"

namespace user::ctl {

ATOM RegisterControlClass(LPCWSTR name, WNDPROC proc, UINT style, int cursorId, HBRUSH background)
{
    WNDCLASSEXW wc {};
    wc.cbSize = sizeof wc;
    // CS_GLOBALCLASS lets every module in the process create windows of the class, not just the
    // one that registered it.
    wc.style = style | CS_GLOBALCLASS;
    wc.lpfnWndProc = proc;
    wc.cbWndExtra = kStateBytes;
    wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(cursorId));
    wc.hbrBackground = background;
    wc.lpszClassName = name;
    return RegisterClassExW(&wc);
}

DWORD StyleOf(HWND hwnd)
{
    return static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE));
}

HWND NotifyTarget(HWND hwnd)
{
    return GetParent(hwnd);
}

void NotifyCommand(HWND hwnd, WORD code)
{
    if (HWND parent = NotifyTarget(hwnd))
        SendMessageW(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(hwnd)), code),
            reinterpret_cast<LPARAM>(hwnd));
}

HBRUSH DefaultControlColor(HDC hdc, UINT message)
{
    if (message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX) {
        SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(hdc, GetSysColor(COLOR_WINDOW));
        return GetSysColorBrush(COLOR_WINDOW);
    }
    if (message == WM_CTLCOLORSCROLLBAR) {
        SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(hdc, GetSysColor(COLOR_SCROLLBAR));
        return GetSysColorBrush(COLOR_SCROLLBAR);
    }
    SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(hdc, GetSysColor(COLOR_3DFACE));
    return GetSysColorBrush(COLOR_3DFACE);
}

HBRUSH ControlColor(HWND hwnd, HDC hdc, UINT message)
{
    HWND parent = NotifyTarget(hwnd);
    HBRUSH brush = nullptr;
    if (parent)
        brush = reinterpret_cast<HBRUSH>(
            SendMessageW(parent, message, reinterpret_cast<WPARAM>(hdc), reinterpret_cast<LPARAM>(hwnd)));
    // A null result means that there is no parent or that it chose no brush. The default then sets
    // the text and background colours as well.
    if (!brush)
        brush = DefaultControlColor(hdc, message);
    return brush;
}

HFONT DrawingFont(HFONT set)
{
    return set ? set : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

RECT ClientRect(HWND hwnd)
{
    RECT r {};
    GetClientRect(hwnd, &r);
    return r;
}

POINT RearmRepeat(HWND hwnd, UINT_PTR timer, UINT ms)
{
    // Setting a timer with an id already in use replaces it, so the caller can change from a long
    // first delay to a shorter repeat.
    SetTimer(hwnd, timer, ms, nullptr);
    POINT pt;
    GetCursorPos(&pt);
    ScreenToClient(hwnd, &pt);
    return pt;
}

std::u16string WindowText(HWND hwnd)
{
    int n = GetWindowTextLengthW(hwnd);
    std::u16string s(static_cast<size_t>(n) + 1, u'\0');
    // The count includes the terminating zero. The string is cut to what was really copied, and is
    // empty on failure.
    int got = GetWindowTextW(hwnd, s.data(), n + 1);
    s.resize(static_cast<size_t>(got > 0 ? got : 0));
    return s;
}

int TextHeight(HDC hdc)
{
    TEXTMETRICW tm {};
    GetTextMetricsW(hdc, &tm);
    return tm.tmHeight;
}

void SendDrawItem(HWND hwnd, UINT type, UINT itemId, UINT action, UINT state, HDC hdc, const RECT& rect, ULONG_PTR data)
{
    HWND parent = NotifyTarget(hwnd);
    if (!parent)
        return;
    DRAWITEMSTRUCT dis {};
    dis.CtlType = type;
    dis.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
    dis.itemID = itemId;
    dis.itemAction = action;
    dis.itemState = state;
    dis.hwndItem = hwnd;
    dis.hDC = hdc;
    dis.rcItem = rect;
    dis.itemData = data;
    SendMessageW(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
}

void DrawBitmapCentred(HDC hdc, HBITMAP bitmap, const RECT& area)
{
    BITMAP bm {};
    if (!bitmap || GetObjectW(bitmap, sizeof bm, &bm) == 0)
        return;
    HDC mem = CreateCompatibleDC(hdc);
    HGDIOBJ old = SelectObject(mem, bitmap);
    // A 40 pixel bitmap in a 100 pixel area starts 30 pixels in; a 120 pixel one starts at -10 and
    // sticks out equally on both sides.
    int x = area.left + ((area.right - area.left) - bm.bmWidth) / 2;
    int y = area.top + ((area.bottom - area.top) - bm.bmHeight) / 2;
    BitBlt(hdc, x, y, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
    // A bitmap can be selected into only one DC at a time, so it is released here for its next
    // use.
    SelectObject(mem, old);
    DeleteDC(mem);
}

} // namespace user::ctl
