/*
 * Finds out at start whether another editor already runs and, if so, passes the start on to it.
 * EditorInstanceLock settles the question with a named mutex; HandOverToRunningEditor then looks
 * up the other main window by its class, brings it forward and, when asked, sends it the command
 * line as one WM_COPYDATA record of fixed size.
 */
#include "EditorInstance.h"

#include "StartParameters.h"
#include "common/windows/SuiteWindows.h"
#include "synchapi.h"
#include "userchannel.h"
#include "winuser.h"

#include <algorithm>

using namespace common;

namespace editor {
namespace {

constexpr LPCWSTR kForwarderClass = u"VeloraBrushwellForwarder";
constexpr UINT kForwardTimeoutMs = 10000;

LRESULT CALLBACK ForwarderProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(window, message, wParam, lParam);
}

// A hidden top-level window the running editor sees as the sender.
class ForwarderWindow {
public:
    ForwarderWindow()
    {
        WNDCLASSEXW wc {};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = ForwarderProc;
        wc.lpszClassName = kForwarderClass;
        RegisterClassExW(&wc);
        m_window = CreateWindowExW(0, kForwarderClass, u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    }
    ~ForwarderWindow()
    {
        if (m_window)
            DestroyWindow(m_window);
    }
    HWND Get() const { return m_window; }

private:
    HWND m_window { nullptr };
};

} // namespace

std::vector<char16_t> BuildForwardedCommandLine(std::u16string_view commandLine)
{
    std::vector<char16_t> record(kForwardedCommandLineUnits, u'\0');
    // One unit is held back so that the record ends in a zero: of 3000 units 2047 are copied, of
    // 10 all 10, with 2038 zeros after them.
    const size_t units = std::min(commandLine.size(), kForwardedCommandLineUnits - 1);
    std::copy_n(commandLine.begin(), units, record.begin());
    return record;
}

EditorInstanceLock::EditorInstanceLock()
{
    m_handle = CreateMutexW(nullptr, FALSE, kEditorMutexName);
    // CreateMutexW also returns a handle when the name exists, so the last error decides, and it
    // must be read before another call replaces it.
    m_first = m_handle && GetLastError() != ERROR_ALREADY_EXISTS;
}

EditorInstanceLock::~EditorInstanceLock()
{
    if (m_handle)
        CloseHandle(m_handle);
}

HWND HandOverToRunningEditor(int kind, const std::u16string& commandLine, bool forward)
{
    user::JoinChannel();
    // Comes before the search, so the lists are told even when no editor window turns up.
    if (kind == kStartAdd || kind == kStartToolbar)
        BroadcastToSuiteWindows(0, SuiteTargetBoth, nullptr, 1);
    HWND running = FindWindowW(kEditorWindowClass, nullptr);
    if (!running)
        return nullptr;
    if (IsIconic(running))
        ShowWindow(running, SW_RESTORE);
    else
        SetForegroundWindow(running);
    if (!forward)
        return running;
    ForwarderWindow sender;
    if (!sender.Get())
        return running;
    std::vector<char16_t> record = BuildForwardedCommandLine(commandLine);
    COPYDATASTRUCT data { kForwardedCommandLineKind, DWORD(record.size() * sizeof(char16_t)), record.data() };
    DWORD_PTR result = 0;
    // Waits for the receiver, up to ten seconds, which keeps `record` and `sender` alive while it
    // reads; a timeout does not change the return value.
    SendMessageTimeoutW(running, WM_COPYDATA, reinterpret_cast<WPARAM>(sender.Get()), reinterpret_cast<LPARAM>(&data),
        SMTO_NORMAL, kForwardTimeoutMs, &result);
    return running;
}

} // namespace editor
