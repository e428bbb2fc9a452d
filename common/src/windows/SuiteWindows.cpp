/*
 * Finds the top-level windows of the viewer and the editor by class name and passes change
 * notices, queries and the login between them. Every walk goes through ForEachTopLevel, which
 * hands each window and its Kind to a callable. Plain notices are posted on the class name alone.
 * The login, and a request for it, go only to a window whose process also has an expected program
 * name and folder. A received login passes the same sender check and then the text check before it
 * is returned.
 */
#include "common/windows/SuiteWindows.h"

#include "processthreadsapi.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace common {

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

// The walk over every top-level window, in the system's order, with a callable per window.
template <typename Visit> BOOL ForEachTopLevel(Visit visit)
{
    // The callable travels by address through LPARAM, which works because EnumWindows finishes
    // before this function returns. The callback returns TRUE for every window, so a visitor that
    // wants only one match must keep its own flag.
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
    // readlink writes no terminating zero, so the string is built from the returned length; a
    // failed read gives an empty path.
    const ssize_t length = readlink(link.c_str(), buffer, sizeof buffer - 1);
    return length > 0 ? std::string(buffer, static_cast<size_t>(length)) : std::string();
}

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

bool IsTokenChar(char16_t c)
{
    if (c <= 0x20 || c >= 0x7F)
        return false;
    return std::u16string_view(u"()<>@,;:\\\"/[]?={}").find(c) == std::u16string_view::npos;
}

// The login in the 4096-unit buffer every receiver expects (8192 bytes), wiped when done.
class LoginBuffer {
public:
    // The copy has no bounds check of its own: the login must fit in kSuiteLoginChars units.
    // Callers run IsSuiteLoginText first, which also leaves at least one zero after the text.
    explicit LoginBuffer(std::u16string_view login)
        : m_units(kSuiteLoginChars, u'\0')
    {
        std::copy(login.begin(), login.end(), m_units.begin());
    }
    ~LoginBuffer() { std::fill(m_units.begin(), m_units.end(), u'\0'); }
    void SendTo(HWND window, HWND own)
    {
        // The size is that of the whole buffer, not of the login, so the zero padding goes along.
        COPYDATASTRUCT data { kSuiteLoginCopyKind, static_cast<DWORD>(m_units.size() * sizeof(char16_t)),
            m_units.data() };
        // Sent rather than posted, because m_units must stay alive while the receiver reads it.
        // The result is dropped, so a timeout goes unnoticed by the caller.
        SendMessageTimeoutW(window, WM_COPYDATA, reinterpret_cast<WPARAM>(own), reinterpret_cast<LPARAM>(&data),
            SMTO_ABORTIFHUNG, kSuiteSendTimeoutMs, nullptr);
    }

private:
    std::vector<char16_t> m_units;
};

} // namespace

bool IsVerifiedSuiteWindow(HWND window, bool editorOnly, const std::string& suiteFolder)
{
    // The class name is looked at first, which spares the process lookup for unrelated windows.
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
    // An empty suiteFolder stands for the folder of the running program, so both programs are then
    // expected side by side.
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

// Accepts "name=value" parts separated by semicolons. "a=1; b=2" and "a=1; " pass, while "a", "=1"
// and "a=1;;b=2" fail. Values are checked only for control characters, names against the stricter
// token set.
bool IsSuiteLoginText(std::u16string_view text)
{
    if (text.empty() || text.size() >= static_cast<size_t>(kSuiteLoginChars))
        return false;
    for (char16_t c : text) {
        if (c < 0x20 || c == 0x7F)
            return false;
    }
    size_t start = 0;
    // With "a=1;" the second round starts at 4, equal to the size, and sees the empty last part.
    // Without a trailing semicolon, end is the size and start moves one past it, which ends the
    // loop.
    while (start <= text.size()) {
        size_t end = text.find(u';', start);
        if (end == std::u16string_view::npos)
            end = text.size();
        std::u16string_view part = text.substr(start, end - start);
        // Only the name is checked, so blanks matter only in front of it.
        while (!part.empty() && part.front() == u' ')
            part.remove_prefix(1);
        // A trailing "; " leaves an empty last part, which is allowed.
        if (!part.empty() || end != text.size()) {
            const size_t equals = part.find(u'=');
            if (equals == std::u16string_view::npos || equals == 0)
                return false;
            for (char16_t c : part.substr(0, equals)) {
                if (!IsTokenChar(c))
                    return false;
            }
        }
        start = end + 1;
    }
    return true;
}

void BroadcastLoginChange(int kind, int target, std::u16string_view login, HWND own, int includeSelf,
    const std::string& suiteFolder)
{
    // The login goes out only for kind 0, to both kinds of window whatever the target says, and
    // never to own even with includeSelf. It is sent before the notices below are posted. A login
    // that fails the text check is skipped, but the notices still go out.
    if (kind == 0 && IsSuiteLoginText(login)) {
        LoginBuffer buffer(login);
        ForEachTopLevel([&](HWND hwnd, Kind k) {
            if (k != Kind::Other && hwnd != own && IsVerifiedSuiteWindow(hwnd, false, suiteFolder))
                buffer.SendTo(hwnd, own);
        });
    }
    ForEachTopLevel([&](HWND hwnd, Kind k) {
        if (InTarget(k, target) && (includeSelf || hwnd != own))
            PostMessageW(hwnd, WM_SUITE_LOGIN_CHANGED, static_cast<WPARAM>(kind), 0);
    });
}

// True means that the login was sent to a window that passed the checks, not that the window took
// it.
bool SendLoginToSuiteWindow(HWND asker, HWND own, std::u16string_view login, const std::string& suiteFolder)
{
    if (!asker || asker == own || !IsSuiteLoginText(login) || !IsVerifiedSuiteWindow(asker, false, suiteFolder))
        return false;
    LoginBuffer(login).SendTo(asker, own);
    return true;
}

std::u16string ReceiveSuiteLogin(WPARAM sender, const COPYDATASTRUCT* data, const std::string& suiteFolder)
{
    if (!data || data->dwData != kSuiteLoginCopyKind || !data->lpData
        || !IsVerifiedSuiteWindow(reinterpret_cast<HWND>(sender), false, suiteFolder))
        return {};
    const auto* chars = static_cast<const char16_t*>(data->lpData);
    // Bytes are rounded down to whole units and capped one below the buffer size: 11 bytes give 5
    // units. The search for the zero stays within that length, so unterminated data is not read
    // past its end.
    const size_t available = std::min<size_t>(data->cbData / sizeof(char16_t), kSuiteLoginChars - 1);
    const std::u16string_view text(chars, std::find(chars, chars + available, u'\0') - chars);
    return IsSuiteLoginText(text) ? std::u16string(text) : std::u16string();
}

void PostEditorQuery(HWND asker)
{
    ForEachTopLevel([&](HWND hwnd, Kind kind) {
        if (kind == Kind::Editor)
            PostMessageW(hwnd, WM_SUITE_EDITOR_QUERY, 0, reinterpret_cast<LPARAM>(asker));
    });
}

bool RequestLoginFromSuite(HWND own, int mode, const std::string& suiteFolder)
{
    bool found = false;
    ForEachTopLevel([&](HWND hwnd, Kind kind) {
        if (found || kind == Kind::Other || hwnd == own || !IsVerifiedSuiteWindow(hwnd, false, suiteFolder))
            return;
        // Set before the request goes out, so the rest of the walk does nothing and only the first
        // matching window is asked. Mode 1 posts and returns at once; other modes wait for the
        // window up to the timeout. The result tells that a window was asked, not that a login
        // came back.
        found = true;
        if (mode == 1)
            PostMessageW(hwnd, WM_SUITE_LOGIN_REQUEST, 0, reinterpret_cast<LPARAM>(own));
        else
            SendMessageTimeoutW(hwnd, WM_SUITE_LOGIN_REQUEST, 0, reinterpret_cast<LPARAM>(own), SMTO_ABORTIFHUNG,
                kSuiteSendTimeoutMs, nullptr);
    });
    return found;
}

BOOL HasOtherSuiteWindows()
{
    int viewers = 0, editors = 0;
    ForEachTopLevel([&](HWND, Kind kind) {
        viewers += kind == Kind::Viewer;
        editors += kind == Kind::Editor;
    });
    // The caller's own window is counted too if it is a suite window, hence more than one.
    return viewers + editors > 1;
}

BOOL IsEditorWindowPresent()
{
    bool any = false;
    ForEachTopLevel([&](HWND, Kind kind) { any = any || kind == Kind::Editor; });
    return any;
}

} // namespace common
