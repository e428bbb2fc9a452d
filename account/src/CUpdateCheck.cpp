/*
 * Decides whether a newer build is on offer, launches the separate upgrader program and limits how
 * often the question is asked. A description and its signature come from the update server, and
 * only a description that verifies and parses is compared with the installed version. Starting the
 * upgrader is a separate call that first probes two named mutexes. The time of the last due check
 * lives in the current user's registry, so the interval carries over between program runs.
 * Whatever the caller's environment leaves unset among server, folder, version lookup and busy
 * message is filled in at construction.
 */
#include "account/CUpdateCheck.h"

#include "account/SimpleHttp.h"

#include "common/files/AppFolders.h"
#include "common/files/FileVersion.h"
#include "common/registry/CRegistry.h"
#include "upgrader/UpgraderProgram.h"
#include "win32/ProgramStart.h"
#include "handleapi.h"
#include "synchapi.h"
#include "winerror.h"
#include "winreg.h"
#include "winuser.h"
#include "winutf.h"

#include <cstdio>
#include <ctime>

using namespace common;

namespace account {

namespace {

constexpr const char16_t* kProductKey = u"Software\\Tessaly Corporation\\Glimmora";
constexpr const char16_t* kUpdateDateValue = u"UpdateDate";
constexpr const char16_t* kInstallMutex = u"GLIMMORA_INSTALL";
constexpr const char16_t* kUninstallMutex = u"GLIMMORA_UNINSTALL";
constexpr const char16_t* kBusyCaption = u"Velora Glimmora";
constexpr const char16_t* kInstallingText = u"설치 중에는 업데이트 할 수 없습니다.";
constexpr const char16_t* kUninstallingText = u"삭제 중에는 업데이트 할 수 없습니다.";
constexpr int kAskKind = 3;
constexpr long kSecondsPerHour = 3600;

bool FetchHttps(const std::string& url, std::string& text)
{
    SimpleHttp http;
    http.SetMaxBody(CUpdateCheck::kMaxDescriptionBytes);
    if (!http.Request(url))
        return false;
    text = http.GetBody();
    return true;
}

// True when the named mutex is held by someone (it existed before this probe).
bool MutexExists(const char16_t* name)
{
    HANDLE mutex = CreateMutexW(nullptr, FALSE, name);
    // The error code has to be read before CloseHandle, which may replace it. A mutex that could
    // not be opened or created counts as not existing.
    const bool existed = mutex && GetLastError() == ERROR_ALREADY_EXISTS;
    if (mutex)
        CloseHandle(mutex);
    return existed;
}

} // namespace

CUpdateCheck::CUpdateCheck()
    : CUpdateCheck(Environment {})
{
}

CUpdateCheck::CUpdateCheck(Environment environment)
    : m_environment(std::move(environment))
{
    if (!m_environment.serverBase)
        m_environment.serverBase = upgrader::UpdateServerBase;
    if (m_environment.programFolder.empty())
        m_environment.programFolder = GetAppFolder();
    // The folder must be settled before this point because the lambda keeps its own copy of it.
    // Capturing the string rather than this keeps the lambda valid if the object is copied or
    // moved.
    if (!m_environment.installedVersion) {
        const std::u16string folder = m_environment.programFolder;
        m_environment.installedVersion = [folder](std::u16string& version) {
            return GetViewerProductVersion(folder, version) != FALSE;
        };
    }
    if (!m_environment.tellBusy)
        m_environment.tellBusy = [](const std::u16string& text) {
            MessageBoxW(nullptr, text.c_str(), kBusyCaption, MB_ICONERROR);
        };
}

// The caller's info is replaced only on kOk; every failure leaves it as it was.
int CUpdateCheck::FetchUpdateInfo(upgrader::UpdateInfo& info)
{
    const std::string url = m_environment.serverBase() + upgrader::kUpdateInfoPath;
    std::string description;
    std::string signature;
    if (!FetchHttps(url, description) || !FetchHttps(url + kSignatureSuffix, signature))
        return kNoUpdateInfo;
    // A signature file may end in a line break or blanks that are not part of the signature. The
    // description is left byte for byte as received, since the signature covers exactly those
    // bytes.
    while (!signature.empty() && (signature.back() == '\n' || signature.back() == '\r' || signature.back() == ' '))
        signature.pop_back();
    // Verification comes before parsing, so the parser never sees a description whose signature
    // did not match.
    if (!upgrader::VerifySignature(description, signature, m_environment.key))
        return kBadUpdateInfo;
    upgrader::UpdateInfo read;
    if (upgrader::ParseUpdateInfo(description, read) != upgrader::kCheckOk)
        return kBadUpdateInfo;
    info = std::move(read);
    return kOk;
}

// Any fetch failure, a bad signature included, is reported as kNoUpdateInfo and leaves needed and
// kind untouched. On kOk, kind is 2 or 3: a server value of 2 stays 2, while 0, 1 or 7 becomes 3.
int CUpdateCheck::CheckForUpdate(bool& needed, int& kind, bool checkModules)
{
    upgrader::UpdateInfo info;
    if (FetchUpdateInfo(info) != kOk)
        return kNoUpdateInfo;
    needed = false;
    std::u16string installed;
    if (!m_environment.installedVersion(installed) || installed.empty())
        return kNoProductVersion;
    const auto order = upgrader::CompareVersions(info.version, win32::ToUtf8(installed));
    if (!order)
        return kNoUpdateInfo;
    // The server may offer the notes (3) or a download with the window (2); running without
    // asking is the user's choice, never the server's.
    kind = info.silent == 2 || info.silent == kAskKind ? info.silent : kAskKind;
    // An older version on the server never asks for an update. With equal versions the module
    // check decides, and it runs only when the caller wanted it.
    needed = *order > 0
        || (*order == 0 && checkModules
            && !upgrader::CheckModules(info, win32::ToUtf8(m_environment.programFolder)));
    return kOk;
}

// The kinds CheckForUpdate yields map to -downview for 2 and -updateinfo for 3. Any number outside
// 1 to 4 runs silently.
const char16_t* CUpdateCheck::UpgraderSwitch(int type)
{
    switch (type) {
    case 1:
    case 2:
        return u"-downview";
    case 3:
        return u"-updateinfo";
    case 4:
        return u"-install";
    default:
        return u"-silent";
    }
}

// kOk means the upgrader was started, not that it has finished or succeeded.
int CUpdateCheck::StartUpgrade(int type)
{
    if (MutexExists(kInstallMutex)) {
        m_environment.tellBusy(kInstallingText);
        return kInstallerRunning;
    }
    if (MutexExists(kUninstallMutex)) {
        m_environment.tellBusy(kUninstallingText);
        return kInstallerRunning;
    }
    win32::ProgramStart start;
    start.program = m_environment.programFolder + u"/" + kUpgraderName;
    start.arguments = { UpgraderSwitch(type) };
    start.detached = true;
    HANDLE process = win32::StartProgram(start);
    if (!process)
        return kStartFailed;
    // Closing the handle only gives up this process's reference; the upgrader keeps running.
    CloseHandle(process);
    return kOk;
}

namespace {

// Six hyphen-separated runs of decimal digits (no sign, no blanks), or nothing.
bool ParseUpdateDate(const std::u16string& text, std::tm& date)
{
    long numbers[6] {};
    size_t count = 0;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(u'-', start);
        const std::u16string piece
            = text.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start);
        // Nine digits at most keep the number within a 32-bit long. The count test stops a seventh
        // piece before it is written past the array, and an empty piece covers empty text as well
        // as doubled or trailing hyphens.
        if (piece.empty() || piece.size() > 9 || count == 6)
            return false;
        long number = 0;
        for (char16_t c : piece) {
            if (c < u'0' || c > u'9')
                return false;
            number = number * 10 + (c - u'0');
        }
        numbers[count++] = number;
        if (end == std::u16string::npos)
            break;
        start = end + 1;
    }
    if (count != 6)
        return false;
    date = {};
    // The tm fields count years from 1900 and months from 0, so 2025-03-09-14-05-07 gives tm_year
    // 125 and tm_mon 2.
    date.tm_year = static_cast<int>(numbers[0]) - 1900;
    date.tm_mon = static_cast<int>(numbers[1]) - 1;
    date.tm_mday = static_cast<int>(numbers[2]);
    date.tm_hour = static_cast<int>(numbers[3]);
    date.tm_min = static_cast<int>(numbers[4]);
    date.tm_sec = static_cast<int>(numbers[5]);
    // A negative value lets mktime work out whether daylight saving time applied at that local
    // time.
    date.tm_isdst = -1;
    return true;
}

} // namespace

// Returns 1 when a check is due and 0 when not. A missing, malformed or unconvertible date counts
// as due. The new time is stored as soon as the check is due, before its outcome is known, so a
// failed check waits out the interval too.
int CUpdateCheck::UpdateCheckDue(std::time_t now)
{
    CRegistry registry(HKEY_CURRENT_USER);
    std::u16string stored;
    std::tm date {};
    if (registry.ReadString(kProductKey, kUpdateDateValue, stored) && ParseUpdateDate(stored, date)) {
        const std::time_t last = std::mktime(&date);
        if (last != static_cast<std::time_t>(-1)) {
            // Truncated towards zero: a date in the future gives a negative count and holds
            // the check off until it has come and six hours more have passed.
            const long long wholeHours = static_cast<long long>(now - last) / kSecondsPerHour;
            // Part hours are dropped: 5 hours 59 minutes is 21540 seconds, which counts as 5.
            if (wholeHours < kDueAfterHours)
                return 0;
        }
    }
    // The product key is the installation's; the check does not create it.
    if (registry.KeyExists(kProductKey)) {
        std::tm local {};
        localtime_r(&now, &local);
        char text[64] {};
        // The format must stay in step with ParseUpdateDate, and the time must be local because
        // mktime reads it back as local.
        std::strftime(text, sizeof text, "%Y-%m-%d-%H-%M-%S", &local);
        registry.WriteString(kProductKey, kUpdateDateValue, win32::FromUtf8(text).c_str());
    }
    return 1;
}

int CUpdateCheck::UpdateCheckDue()
{
    return UpdateCheckDue(std::time(nullptr));
}

} // namespace account
