// Stands in for a running KelvoViewer in the upgrader's tests: joins the suite's channel with
// one top-level window, writes "ready" once it is published, and ends on WM_CLOSE, unless
// started with "stubborn", which ignores it.

#include "userchannel.h"
#include "winuser.h"

#include <cstdio>
#include <cstring>

namespace {

bool g_stubborn = false;

LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_CLOSE) {
        if (!g_stubborn)
            DestroyWindow(hwnd);
        return 0;
    }
    if (msg == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

} // namespace

int main(int argc, char** argv)
{
    g_stubborn = argc > 1 && std::strcmp(argv[1], "stubborn") == 0;
    if (!user::JoinChannel())
        return 3;
    WNDCLASSW wc {};
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = u"VeloraGlimmora";
    RegisterClassW(&wc);
    HWND hwnd = CreateWindowExW(0, u"VeloraGlimmora", u"KelvoViewer", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100,
        nullptr, nullptr, nullptr, nullptr);
    if (!hwnd)
        return 4;
    std::puts("ready");
    std::fflush(stdout);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}
