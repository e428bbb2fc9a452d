#include "common/windows/WindowUtil.h"

#include "processthreadsapi.h"

namespace common {

namespace {

// Leaves WM_QUIT for the loop that owns the thread: a pump inside a handler must not eat it.
void Requeue(const MSG& quit)
{
    PostQuitMessage(static_cast<int>(quit.wParam));
}

} // namespace

bool PumpMessagesUpTo(int count)
{
    MSG msg;
    for (int done = 0; count <= 0 || done < count; ++done) {
        if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            return true;
        if (msg.message == WM_QUIT) {
            Requeue(msg);
            return false;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return true;
}

void PumpMessages()
{
    try {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                Requeue(msg);
                return;
            }
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    } catch (...) {
        // A failing handler must not end the long work that pumps.
    }
}

void ForceForegroundWindow(HWND hwnd)
{
    if (!hwnd || GetForegroundWindow() == hwnd)
        return;
    BringWindowToTop(hwnd);
    BOOL asked = SetForegroundWindow(hwnd);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    // Another program's window comes forward in its own program, not as ours.
    if (GetForegroundWindow() == hwnd || !IsWindow(hwnd) || (asked && pid != GetCurrentProcessId()))
        return;
    // Retry once without the foreground lock.
    DWORD timeout = 0;
    SystemParametersInfoW(SPI_GETFOREGROUNDLOCKTIMEOUT, 0, &timeout, 0);
    SystemParametersInfoW(SPI_SETFOREGROUNDLOCKTIMEOUT, 0, nullptr, SPIF_SENDCHANGE);
    BringWindowToTop(hwnd);
    SetForegroundWindow(hwnd);
    SystemParametersInfoW(
        SPI_SETFOREGROUNDLOCKTIMEOUT, 0, reinterpret_cast<PVOID>(static_cast<ULONG_PTR>(timeout)), SPIF_SENDCHANGE);
}

HWND FindTrayToolbar()
{
    HWND tray = FindWindowW(u"Shell_TrayWnd", u"");
    HWND notify = tray ? FindWindowExW(tray, nullptr, u"TrayNotifyWnd", u"") : nullptr;
    HWND pager = notify ? FindWindowExW(notify, nullptr, u"SysPager", u"") : nullptr;
    return pager ? FindWindowExW(pager, nullptr, u"ToolbarWindow32", nullptr) : nullptr;
}

void RefreshTrayIcons()
{
    HWND toolbar = FindTrayToolbar();
    if (!toolbar)
        return;
    RECT rc {};
    GetClientRect(toolbar, &rc);
    for (LONG x = 0; x < rc.right - rc.left; x += 5)
        for (LONG y = 0; y < rc.bottom - rc.top; y += 5)
            SendMessageW(toolbar, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
}

} // namespace common
