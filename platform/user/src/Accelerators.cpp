/*
 * Keeps accelerator tables in one process-wide map and turns matching key messages into
 * WM_COMMAND. Creating a table copies the caller's rows under a new handle; translating looks that
 * handle up, samples the modifier keys and tries the rows in order until one matches. A single
 * mutex guards both the map and the handle counter, and translation releases it before sending the
 * command.
 */
#include "WindowManager.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace {

struct AccelTables {
    std::mutex lock;
    std::unordered_map<HACCEL, std::vector<ACCEL>> tables;
    // Handles are plain numbers, not pointers: 0x50010, then 0x50014 and so on. The counter only
    // moves up, so a destroyed table's handle does not come back for a new one.
    uintptr_t next { 0x50010 };
};

AccelTables& Tables()
{
    static AccelTables t;
    return t;
}

// Virtual-key rows need the exact modifier state: a row with only FCONTROL does not fire while
// Shift is also held.
bool Matches(const ACCEL& a, const MSG& msg, bool shift, bool ctrl, bool alt)
{
    bool keyMessage = msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN;
    bool charMessage = msg.message == WM_CHAR || msg.message == WM_SYSCHAR;
    if (a.fVirt & FVIRTKEY) {
        return keyMessage && a.key == static_cast<WORD>(msg.wParam) && ((a.fVirt & FSHIFT) != 0) == shift
            && ((a.fVirt & FCONTROL) != 0) == ctrl && ((a.fVirt & FALT) != 0) == alt;
    }
    // Character entries: the character itself carries Shift and Ctrl.
    return charMessage && a.key == static_cast<WORD>(msg.wParam) && ((a.fVirt & FALT) != 0) == alt;
}

} // namespace

HACCEL CreateAcceleratorTableW(LPACCEL accel, int count)
{
    if (!accel || count <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto& t = Tables();
    std::lock_guard g(t.lock);
    HACCEL h = reinterpret_cast<HACCEL>(t.next);
    t.next += 4;
    t.tables.emplace(h, std::vector<ACCEL>(accel, accel + count));
    return h;
}

BOOL DestroyAcceleratorTable(HACCEL accel)
{
    auto& t = Tables();
    std::lock_guard g(t.lock);
    if (!t.tables.erase(accel)) {
        SetLastError(ERROR_INVALID_ACCEL_HANDLE);
        return FALSE;
    }
    return TRUE;
}

int CopyAcceleratorTableW(HACCEL source, LPACCEL destination, int count)
{
    auto& t = Tables();
    std::lock_guard g(t.lock);
    auto it = t.tables.find(source);
    if (it == t.tables.end()) {
        SetLastError(ERROR_INVALID_ACCEL_HANDLE);
        return 0;
    }
    const auto& rows = it->second;
    // A null destination asks for the row count, so callers can size their buffer first.
    if (!destination)
        return static_cast<int>(rows.size());
    int n = std::min(count, static_cast<int>(rows.size()));
    std::copy_n(rows.begin(), std::max(n, 0), destination);
    return std::max(n, 0);
}

int TranslateAcceleratorW(HWND hwnd, HACCEL accel, LPMSG msg)
{
    if (!msg || !IsWindow(hwnd))
        return 0;
    if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN && msg->message != WM_CHAR
        && msg->message != WM_SYSCHAR)
        return 0;
    // The rows are copied out because the WM_COMMAND handler may create or destroy tables, even
    // this one; holding the non-recursive mutex across the send would deadlock there.
    std::vector<ACCEL> rows;
    {
        auto& t = Tables();
        std::lock_guard g(t.lock);
        auto it = t.tables.find(accel);
        if (it == t.tables.end()) {
            SetLastError(ERROR_INVALID_ACCEL_HANDLE);
            return 0;
        }
        rows = it->second;
    }
    bool shift = GetKeyState(VK_SHIFT) < 0;
    bool ctrl = GetKeyState(VK_CONTROL) < 0;
    // Bit 29 of lParam is the context code, set when Alt was down as the key message was
    // generated.
    bool alt = GetKeyState(VK_MENU) < 0
        || ((msg->message == WM_SYSKEYDOWN || msg->message == WM_SYSCHAR) && (msg->lParam & (1 << 29)));
    for (const ACCEL& a : rows) {
        if (!Matches(a, *msg, shift, ctrl, alt))
            continue;
        // The high word 1 marks the command as coming from an accelerator: cmd 100 gives wParam
        // 0x10064. The handler's result is dropped, and 1 tells the caller the message is used up.
        SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(a.cmd, 1), 0);
        return 1;
    }
    return 0;
}
