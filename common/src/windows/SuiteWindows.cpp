#include "common/windows/SuiteWindows.h"

#include "processthreadsapi.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <unistd.h>

namespace {

enum class Kind { Other, Viewer, Editor };

Kind KindOf(HWND hwnd)
{
    WCHAR name[260] {};
    if (GetClassNameW(hwnd, name, 260) <= 0)
        return Kind::Other;
    std::u16string_view cls(name);
    if (cls == kViewerWindowClass) // exact, case and all
        return Kind::Viewer;
    if (cls == kEditorWindowClass)
        return Kind::Editor;
    return Kind::Other;
}

bool InTarget(Kind kind, int target)
{
    switch (kind) {
    case Kind::Viewer: return target == SuiteTargetViewer || target == SuiteTargetBoth;
    case Kind::Editor: return target == SuiteTargetEditor || target == SuiteTargetBoth;
    default: return false;
    }
}

bool InThisProcess(HWND hwnd)
{
    DWORD pid = 0;
    return GetWindowThreadProcessId(hwnd, &pid) && pid == GetCurrentProcessId();
}

// The walk over every top-level window, in the system's order, with a callable per window.
template <typename Visit> BOOL ForEachTopLevel(Visit visit)
{
    return EnumWindows(
        [](HWND hwnd, LPARAM param) -> BOOL {
            (*reinterpret_cast<Visit*>(param))(hwnd, KindOf(hwnd));
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&visit));
}

constexpr const char* kSuitePrograms[] = { "KelvoViewer", "KelvoEditor" };

std::string ProgramPathOfProcess(DWORD pid)
{
    char buffer[4096];
    const std::string link = "/proc/" + std::to_string(pid) + "/exe";
    const ssize_t length = readlink(link.c_str(), buffer, sizeof buffer - 1);
    return length > 0 ? std::string(buffer, static_cast<size_t>(length)) : std::string();
}

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

} // namespace

bool IsVerifiedSuiteWindow(HWND window, bool editorOnly, const std::string& suiteFolder)
{
    const Kind kind = window ? KindOf(window) : Kind::Other;
    if (kind == Kind::Other || (editorOnly && kind != Kind::Editor))
        return false;
    return IsSuiteProgramWindow(window, suiteFolder);
}

bool IsSuiteProgramWindow(HWND window, const std::string& suiteFolder)
{
    if (!window)
        return false;
    // The window channel only reaches processes of the same user; the program is checked here.
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (pid == 0)
        return false;
    const std::string program = ProgramPathOfProcess(pid);
    const std::string folder = suiteFolder.empty() ? FolderOf(ProgramPathOfProcess(GetCurrentProcessId())) : suiteFolder;
    if (program.empty() || FolderOf(program) != folder)
        return false;
    const std::string name = program.substr(program.find_last_of('/') + 1);
    for (const char* suite : kSuitePrograms) {
        if (name == suite)
            return true;
    }
    return false;
}

BOOL BroadcastToSuiteWindows(int, int target, HWND own, int includeSelf)
{
    return ForEachTopLevel([&](HWND hwnd, Kind kind) {
        if (InTarget(kind, target) && (includeSelf || hwnd != own))
            PostMessageW(hwnd, WM_SUITE_EDITLIST_CHANGED, 0, 0);
    });
}

void BroadcastLoginChange(int kind, int target, LPCWSTR login, HWND own, int includeSelf)
{
    // One buffer per process, as the receivers of this process may read it by address.
    static WCHAR buffer[kSuiteLoginChars];
    std::fill(std::begin(buffer), std::end(buffer), u'\0');
    if (login) {
        size_t n = 0;
        while (n < kSuiteLoginChars - 1 && login[n])
            ++n;
        std::copy_n(login, n, buffer);
    }
    if (kind == 0) {
        COPYDATASTRUCT cds { kSuiteLoginCopyKind, sizeof buffer, buffer };
        ForEachTopLevel([&](HWND hwnd, Kind k) {
            if (k != Kind::Other && hwnd != own)
                SendMessageW(hwnd, WM_COPYDATA, reinterpret_cast<WPARAM>(own), reinterpret_cast<LPARAM>(&cds));
        });
    }
    ForEachTopLevel([&](HWND hwnd, Kind k) {
        if (!InTarget(k, target) || (!includeSelf && hwnd == own))
            return;
        // An address means nothing in another program.
        LPARAM address = InThisProcess(hwnd) ? reinterpret_cast<LPARAM>(buffer) : 0;
        PostMessageW(hwnd, WM_SUITE_LOGIN_CHANGED, static_cast<WPARAM>(kind), address);
    });
}

void PostEditorQuery(HWND asker)
{
    ForEachTopLevel([&](HWND hwnd, Kind kind) {
        if (kind == Kind::Editor)
            PostMessageW(hwnd, WM_SUITE_EDITOR_QUERY, 0, reinterpret_cast<LPARAM>(asker));
    });
}

void RequestLoginFromSuite(HWND own, int mode)
{
    bool found = false;
    ForEachTopLevel([&](HWND hwnd, Kind kind) {
        if (found || kind == Kind::Other || hwnd == own)
            return;
        found = true;
        if (mode == 1)
            PostMessageW(hwnd, WM_SUITE_LOGIN_REQUEST, 0, reinterpret_cast<LPARAM>(own));
        else
            SendMessageW(hwnd, WM_SUITE_LOGIN_REQUEST, 0, reinterpret_cast<LPARAM>(own));
    });
}

BOOL HasOtherSuiteWindows()
{
    int viewers = 0, editors = 0;
    ForEachTopLevel([&](HWND, Kind kind) {
        viewers += kind == Kind::Viewer;
        editors += kind == Kind::Editor;
    });
    return viewers + editors > 1;
}

BOOL IsEditorWindowPresent()
{
    bool any = false;
    ForEachTopLevel([&](HWND, Kind kind) { any = any || kind == Kind::Editor; });
    return any;
}
