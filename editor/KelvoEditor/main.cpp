#include "CAppMain.h"
#include "EditorProgram.h"
#include "fileapi.h"
#include "workspace/CWorkspace.h"
#include "winuser.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

bool g_photoGiven = false;

BOOL CALLBACK FindMainWindow(HWND window, LPARAM found)
{
    char16_t name[32] = {};
    if (::IsWindowVisible(window) && ::GetClassNameW(window, name, 32) > 0
        && std::u16string_view(name) == u"VeloraBrushwell") {
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }
    return TRUE;
}

// Start-up timing (GLIMMORA_FIRST_FRAME=exit): once the main window is shown and, when a photo
// was given, the canvas holds it and no progress box covers it, pending messages are handled,
// the window is painted, "first frame" goes to stdout and the program closes. The timer comes
// only when no message is pending.
void CALLBACK WatchFirstFrame(HWND, UINT, UINT_PTR timer, DWORD)
{
    HWND frame = nullptr;
    ::EnumThreadWindows(::GetCurrentThreadId(), &FindMainWindow, reinterpret_cast<LPARAM>(&frame));
    auto* main = frame ? static_cast<editor::CAppMain*>(editor::CAppMain::FromHandle(frame)) : nullptr;
    if (!main)
        return;
    const editor::CWorkspace* canvas = main->EditWindow().GetWorkspace();
    if (g_photoGiven && (!canvas || canvas->GetLayers().empty() || canvas->GetProgress() != -1))
        return;
    ::KillTimer(nullptr, timer);
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            ::PostQuitMessage(static_cast<int>(message.wParam));
            break;
        }
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    ::RedrawWindow(frame, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    std::fputs("first frame\n", stdout);
    std::fflush(stdout);
    ::PostMessageW(frame, WM_CLOSE, 0, 0);
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::u16string> arguments;
    for (int i = 0; i < argc; ++i)
        arguments.push_back(win32::WidePath(argv[i]));
    if (const char* watch = std::getenv("GLIMMORA_FIRST_FRAME"); watch && std::strcmp(watch, "exit") == 0) {
        g_photoGiven = argc > 1;
        ::SetTimer(nullptr, 0, 1, WatchFirstFrame);
    }
    return editor::RunKelvoEditor(arguments, SW_SHOWNORMAL);
}
