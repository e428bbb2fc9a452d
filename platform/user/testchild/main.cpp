// A program of the suite for the window manager's tests: it joins the channel, shows one
// window of the class and title given on the command line, writes "ready" and serves
// messages until its window is closed.

#include "userchannel.h"
#include "winuser.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr UINT kTriple = WM_APP + 1; // -> wParam * 3 + lParam
constexpr UINT kEchoPost = WM_APP + 2; // posts kEchoed (wParam) back to the window in lParam
constexpr UINT kEchoed = WM_APP + 3;
constexpr UINT kBlock = WM_APP + 4; // waits for a byte on standard input
constexpr UINT kAskBack = WM_APP + 5; // sends kAnswer to the window in lParam, returns its answer + 1
constexpr UINT kAnswer = WM_APP + 6;
constexpr UINT kState = WM_APP + 8; // -> 1 foreground, 2 minimised, 4 visible
constexpr UINT kMinimise = WM_APP + 9;
constexpr UINT kFind = WM_APP + 10; // -> FindWindowW("UserLinkTest", "부모")
constexpr ULONG_PTR kCopyKind = 6025;
constexpr ULONG_PTR kCopyBackKind = 6026;

uint64_t Fnv(const void* data, size_t size)
{
    uint64_t h = 1469598103934665603ull;
    auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i)
        h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case kTriple: return static_cast<LRESULT>(wParam * 3) + lParam;
    case kEchoPost: PostMessageW(reinterpret_cast<HWND>(lParam), kEchoed, wParam, 0); return 0;
    case kBlock: {
        char c;
        return read(STDIN_FILENO, &c, 1) == 1 ? 1 : 0;
    }
    case kAskBack: return SendMessageW(reinterpret_cast<HWND>(lParam), kAnswer, 0, 0) + 1;
    case kState:
        return (GetForegroundWindow() == hwnd ? 1 : 0) | (IsIconic(hwnd) ? 2 : 0) | (IsWindowVisible(hwnd) ? 4 : 0);
    case kMinimise: ShowWindow(hwnd, SW_MINIMIZE); return 0;
    case kFind: return reinterpret_cast<LRESULT>(FindWindowW(u"UserLinkTest", u"부모"));
    case WM_COPYDATA: {
        auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        if (cds->dwData != kCopyKind)
            return 0;
        // Hand the same bytes back to the sender while it still waits for this answer.
        COPYDATASTRUCT back { kCopyBackKind, cds->cbData, cds->lpData };
        if (!SendMessageW(reinterpret_cast<HWND>(wParam), WM_COPYDATA, reinterpret_cast<WPARAM>(hwnd),
                reinterpret_cast<LPARAM>(&back)))
            return 0;
        return static_cast<LRESULT>(Fnv(cds->lpData, cds->cbData) & 0x7FFFFFFFFFFFFFFFull);
    }
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

std::u16string Wide(const char* s)
{
    std::u16string out;
    // ASCII and UTF-8 Hangul are enough for the tests' names.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(s); *p;) {
        if (*p < 0x80) {
            out += static_cast<char16_t>(*p++);
        } else if ((*p & 0xF0) == 0xE0 && p[1] && p[2]) {
            out += static_cast<char16_t>(((p[0] & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F));
            p += 3;
        } else {
            ++p;
        }
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s class title\n", argv[0]);
        return 2;
    }
    if (!user::JoinChannel()) {
        std::printf("no channel\n");
        return 1;
    }
    std::u16string cls = Wide(argv[1]), title = Wide(argv[2]);
    WNDCLASSEXW wc {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = cls.c_str();
    RegisterClassExW(&wc);
    HWND hwnd = CreateWindowExW(0, cls.c_str(), title.c_str(), WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200,
        nullptr, nullptr, nullptr, nullptr);
    if (!hwnd)
        return 1;
    std::printf("ready %lu\n", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(hwnd)));
    std::fflush(stdout);
    MSG m;
    while (GetMessageW(&m, nullptr, 0, 0) > 0) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
    return 0;
}
