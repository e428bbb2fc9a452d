// A stand-in for another program of the suite in the login-sharing tests. Copied into a test
// folder as "KelvoViewer" or "KelvoEditor" it passes the suite's peer check; under another name
// or in another folder it does not. It joins the window channel, shows one main window of the
// class given on the command line and reports on standard output, one line each, what reaches
// that window. With a second argument it holds that text as its login.
//
//   ready <window>             the window is published
//   copy <sender> <kind> <text> a WM_COPYDATA arrived (text up to its NUL, UTF-8)
//   state <wParam> <lParam>    37769 arrived
//   asked <lParam>             37771 arrived (answered with the login when it has one)
//   list <wParam> <lParam>     37768 arrived (the photo basket changed)
//   items <wParam>             37770 arrived (the editor's answer whether its photo list has items)
//   handed <result>            the login was handed over (below); the receiver has handled it
//   posted                     a message below was posted; it is in the receiver's queue
//
// Messages it takes from the test (lParam a window of the test):
//   WM_APP + 20  hand the login to that window by WM_COPYDATA (kind 0, 8192 bytes)
//   WM_APP + 21  post 37771 to it, asking for its login
//   WM_APP + 22  post 37769 with wParam 1 (signed out here) to it

#include "userchannel.h"
#include "winuser.h"
#include "winutf.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr UINT kHandLogin = WM_APP + 20;
constexpr UINT kAskLogin = WM_APP + 21;
constexpr UINT kSignedOut = WM_APP + 22;
constexpr UINT kLoginChanged = 37769;
constexpr UINT kLoginRequest = 37771;
constexpr UINT kEditorItems = 37770;
constexpr UINT kListChanged = 37768;

std::u16string g_login;

void Report(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

std::string Number(uintptr_t value)
{
    return std::to_string(static_cast<unsigned long long>(value));
}

LRESULT SendLogin(HWND own, HWND target)
{
    std::vector<char16_t> units(4096, u'\0');
    std::copy(g_login.begin(), g_login.begin() + std::min<size_t>(g_login.size(), 4095), units.begin());
    COPYDATASTRUCT data { 0, static_cast<DWORD>(units.size() * sizeof(char16_t)), units.data() };
    return SendMessageW(target, WM_COPYDATA, reinterpret_cast<WPARAM>(own), reinterpret_cast<LPARAM>(&data));
}

LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COPYDATA: {
        const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        const auto* chars = static_cast<const char16_t*>(data->lpData);
        const size_t units = data->cbData / sizeof(char16_t);
        std::u16string text(chars, std::find(chars, chars + units, u'\0'));
        Report("copy " + Number(wParam) + " " + Number(data->dwData) + " " + win32::ToUtf8(text));
        return 1;
    }
    case kLoginChanged: Report("state " + Number(wParam) + " " + Number(static_cast<uintptr_t>(lParam))); return 0;
    case kLoginRequest:
        Report("asked " + Number(static_cast<uintptr_t>(lParam)));
        if (!g_login.empty())
            SendLogin(hwnd, reinterpret_cast<HWND>(lParam));
        return 0;
    case kEditorItems: Report("items " + Number(wParam)); return 0;
    case kListChanged: Report("list " + Number(wParam) + " " + Number(static_cast<uintptr_t>(lParam))); return 0;
    case kHandLogin:
        Report("handed " + Number(static_cast<uintptr_t>(SendLogin(hwnd, reinterpret_cast<HWND>(lParam)))));
        return 0;
    case kAskLogin:
        PostMessageW(reinterpret_cast<HWND>(lParam), kLoginRequest, 0, reinterpret_cast<LPARAM>(hwnd));
        Report("posted");
        return 0;
    case kSignedOut:
        PostMessageW(reinterpret_cast<HWND>(lParam), kLoginChanged, 1, 0);
        Report("posted");
        return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s class [login]\n", argv[0]);
        return 2;
    }
    if (!user::JoinChannel()) {
        Report("no channel");
        return 1;
    }
    const std::u16string cls = win32::FromUtf8(argv[1]);
    if (argc > 2)
        g_login = win32::FromUtf8(argv[2]);
    WNDCLASSEXW wc {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = cls.c_str();
    RegisterClassExW(&wc);
    HWND hwnd = CreateWindowExW(0, cls.c_str(), u"peer", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 100, nullptr,
        nullptr, nullptr, nullptr);
    if (!hwnd)
        return 1;
    Report("ready " + Number(reinterpret_cast<uintptr_t>(hwnd)));
    MSG m;
    while (GetMessageW(&m, nullptr, 0, 0) > 0) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
    return 0;
}
