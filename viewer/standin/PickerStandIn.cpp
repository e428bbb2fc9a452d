// Stands in for the colour picker program: one dialog-class window with the caption given as
// the first argument, published to the other processes of the session. It ends with code 2
// when closed; message WM_USER + 1 renames it "done" (a marker that the messages before it
// were handled).
#include "userchannel.h"
#include "winuser.h"
#include "winutf.h"

#include <string>


namespace {

WNDPROC g_dialogProc = nullptr;

LRESULT CALLBACK StandInProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CLOSE) {
        DestroyWindow(hwnd);
        PostQuitMessage(2);
        return 0;
    }
    if (message == WM_USER + 1) {
        SetWindowTextW(hwnd, u"done");
        return 0;
    }
    return CallWindowProcW(g_dialogProc, hwnd, message, wParam, lParam);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 1;
    user::JoinChannel();
    const std::u16string caption = win32::FromUtf8(argv[1]);
    HWND window = CreateWindowExW(0, u"#32770", caption.c_str(), WS_POPUP, 0, 0, 120, 80, nullptr, nullptr,
        nullptr, nullptr);
    if (!window)
        return 1;
    g_dialogProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&StandInProc)));
    MSG message {};
    while (GetMessageW(&message, nullptr, 0, 0) > 0)
        DispatchMessageW(&message);
    return static_cast<int>(message.wParam);
}
