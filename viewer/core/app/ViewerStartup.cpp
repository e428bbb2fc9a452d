/*
 * Carries out separate steps of the program's start: loading format settings, deciding on an
 * update, handing it to an external updater and reading the import switch. The update decision
 * asks the installed check, then the registry, then possibly the user, and returns 1 only when the
 * viewer should end. The check, the argument text and the application module live in
 * function-local statics, made on first use and shared by all callers.
 */
#include "core/app/ViewerStartup.h"

#include "content/folders/CSupportFileFormat.h"
#include "core/app/EnvironKey.h"
#include "core/app/UiTextTable.h"
#include "atlapp.h"
#include "fileapi.h"
#include "processthreadsapi.h"
#include "winmem.h"
#include "winprofile.h"
#include "winreg.h"
#include "winstring.h"
#include "winuser.h"
#include "winuserdlg.h"

#include <algorithm>

namespace viewer {

using namespace content;

namespace {

constexpr char16_t kUpdaterKey[] = u"SOFTWARE\\Tessaly Corporation\\VeloraCommonUpdater";
// The textual GUID form has 32 hex digits and 4 hyphens.
constexpr size_t kGuidLength = 36;
constexpr int kAutomaticMode = 2;

// No update part: never due.
class NoUpdateCheck : public IUpdateCheck {
public:
    // Anything but 1 makes CheckForUpdateAtStart return before it calls the other two methods.
    int IsCheckDue() override { return 0; }
    int QueryUpdateRemoteInfo(int& available, int& kind) override
    {
        available = 0;
        kind = 0;
        return 2001;
    }
    int StartUpgrade(int) override { return 1006; }
};

std::unique_ptr<IUpdateCheck>& Check()
{
    static std::unique_ptr<IUpdateCheck> check = std::make_unique<NoUpdateCheck>();
    return check;
}

std::u16string Trimmed(std::u16string text)
{
    const auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
    while (!text.empty() && blank(text.front()))
        text.erase(text.begin());
    while (!text.empty() && blank(text.back()))
        text.pop_back();
    return text;
}

DWORD ReadEnvironDword(LPCWSTR name)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kEnvironKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return 0;
    DWORD value = 0;
    DWORD size = sizeof value;
    DWORD type = 0;
    // A value of another type is treated like a missing one and reads as 0.
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS
        || type != REG_DWORD)
        value = 0;
    RegCloseKey(key);
    return value;
}

// An upgrade asked for that does not start is told; the viewer then goes on.
int Started(int result, const StartupPrompts& prompts)
{
    // Turns the upgrader's 0 for success into the 1 that tells the caller to end the viewer; a
    // failure becomes 0.
    if (result == 0)
        return 1;
    if (prompts.tellUpdateFailed)
        prompts.tellUpdateFailed(result);
    return 0;
}

bool IsFolder(const std::u16string& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

} // namespace

void LoadFormatSettings()
{
    LoadFormatTable(HKEY_CURRENT_USER, u"SOFTWARE\\Tessaly Corporation\\Glimmora\\Format", TRUE);
}

void SetUpdateCheck(std::unique_ptr<IUpdateCheck> check)
{
    // Null puts the default check back, so GetUpdateCheck can dereference without a test.
    // References obtained earlier die with the replaced check.
    Check() = check ? std::move(check) : std::make_unique<NoUpdateCheck>();
}

IUpdateCheck& GetUpdateCheck()
{
    return *Check();
}

int CheckForUpdateAtStart(const std::u16string& commandLine, const StartupPrompts& prompts)
{
    std::u16string path = commandLine;
    // Quotes go first, so blanks just inside them are trimmed too. The whole command line is then
    // tested as one path.
    path.erase(std::remove(path.begin(), path.end(), u'"'), path.end());
    path = Trimmed(path);
    if (!path.empty() && GetSupportFileFormat().IsSupportedImage(path.c_str()))
        return 0;
    IUpdateCheck& check = GetUpdateCheck();
    if (check.IsCheckDue() != 1)
        return 0;
    int available = 0;
    int kind = 0;
    // A failed query ends the check quietly, just like no update being available.
    if (check.QueryUpdateRemoteInfo(available, kind) != 0 || !available)
        return 0;
    // A nonzero setting skips the question and overrides the kind: the upgrade starts in automatic
    // mode.
    if (ReadEnvironDword(u"AutoUpdate") != 0)
        return Started(check.StartUpgrade(kAutomaticMode), prompts);
    // Kinds 0 and 1 start without asking, with the kind passed on as the mode; other kinds need
    // the user's consent.
    if (kind == 0 || kind == 1)
        return Started(check.StartUpgrade(kind), prompts);
    const UiTextTable* texts = UiTextTable::GetInstance();
    // Without a prompt function the offer counts as declined.
    const int answer = prompts.askUpdate
        ? prompts.askUpdate(texts->GetText(u"UPDATE_ALERT_TEXT"), texts->GetText(u"UPDATE_ALERT_TITLE"))
        : IDCANCEL;
    if (answer != IDOK)
        return 0;
    // The common updater gets the first chance; only when it cannot take the request does the
    // check's own upgrader start.
    if (RequestCommonUpdate() == 1)
        return 1;
    return Started(check.StartUpgrade(kind), prompts);
}

std::u16string CommonUpdaterPostrunArgument(const std::u16string& postrun, const std::u16string& extra)
{
    if (postrun.empty() || lstrcmpiW(postrun.c_str(), u"norun") == 0)
        return u"/postrun=norun";
    if (lstrcmpiW(postrun.c_str(), u"default") == 0)
        return u"/postrun=default";
    // The inner quotes are escaped so that everything stays one argument: postrun a.exe with extra
    // -x gives "/postrun=\"a.exe\" -x", outer quotes included.
    return u"\"/postrun=\\\"" + postrun + u"\\\" " + extra + u"\"";
}

std::u16string CommonUpdaterParameters(
    const std::u16string& guid, const std::u16string& postrun, const std::u16string& extra)
{
    return u"/cmd=update /guid=" + guid + u" " + CommonUpdaterPostrunArgument(postrun, extra);
}

std::u16string GetCommonUpdaterFolder()
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kUpdaterKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return {};
    WCHAR folder[260] {};
    // One character is held back, 518 of 520 bytes, because registry strings may be stored without
    // a terminator; the zeroed last element then ends the text.
    DWORD size = sizeof folder - sizeof(WCHAR);
    DWORD type = 0;
    const LONG result = RegQueryValueExW(key, u"InstallDir", nullptr, &type, reinterpret_cast<BYTE*>(folder), &size);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ) || !IsFolder(folder))
        return {};
    return folder;
}

int RequestCommonUpdate()
{
    const std::u16string title = std::u16string(u"updater_") + kViewerUpdaterGuid;
    // A running updater is recognised by the title of its message-only window. SendMessageW
    // returns only after that window has handled the request, and no second process is started.
    if (const HWND window = FindWindowExW(HWND_MESSAGE, nullptr, nullptr, title.c_str())) {
        SendMessageW(window, WM_USER, 0, 0);
        return 1;
    }
    const std::u16string guid = Trimmed(kViewerUpdaterGuid);
    if (guid.size() != kGuidLength)
        return 0;
    std::u16string folder = GetCommonUpdaterFolder();
    if (folder.empty())
        return 0;
    if (folder.back() != u'/' && folder.back() != u'\\')
        folder += u'/';
    WCHAR name[260] {};
    const std::u16string ini = folder + u"VeloraCommonUpdater.ini";
    if (GetFileAttributesW(ini.c_str()) == INVALID_FILE_ATTRIBUTES)
        return 0;
    GetPrivateProfileStringW(u"main", u"filename", u"", name, 260, ini.c_str());
    const std::u16string program = folder + name;
    // The empty name needs its own test: without it, program would be just the folder, whose
    // attributes can be read, and the folder itself would be opened.
    if (!name[0] || GetFileAttributesW(program.c_str()) == INVALID_FILE_ATTRIBUTES)
        return 0;
    const std::u16string parameters = CommonUpdaterParameters(guid, u"", u"");
    SHELLEXECUTEINFOW info {};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.lpVerb = u"open";
    info.lpFile = program.c_str();
    info.lpParameters = parameters.c_str();
    info.lpDirectory = folder.c_str();
    info.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExW(&info))
        return 0;
    // The mask above asks for the process handle, which the caller must close; closing it does not
    // end the updater.
    if (info.hProcess)
        CloseHandle(info.hProcess);
    return 1;
}

std::u16string ImportSourceOf(const std::u16string& commandLine)
{
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(commandLine.c_str(), &count);
    if (!arguments)
        return {};
    std::u16string source;
    // The switch must be the second argument in exactly this lower-case spelling: "photo.jpg
    // -import" gives "photo.jpg", while "-import photo.jpg" gives an empty text.
    if (count >= 2 && std::u16string_view(arguments[1]) == u"-import")
        source = arguments[0];
    // The argument strings lie in the same block as the array, so source has to be copied before
    // this call.
    LocalFree(arguments);
    return source;
}

namespace {

std::u16string& Arguments()
{
    static std::u16string arguments;
    return arguments;
}

} // namespace

void SetViewerArguments(const std::u16string& arguments)
{
    Arguments() = arguments;
}

const std::u16string& GetViewerArguments()
{
    return Arguments();
}

CAppModule& GetViewerModule()
{
    static CAppModule module;
    return module;
}

} // namespace viewer
