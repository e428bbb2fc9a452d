/*
 * Answers questions about the installation and the system around it: install folder and language,
 * program and data folders, Windows and browser version codes, COM registration. The answers come
 * from the registry, folder helpers, system calls or a text file, and a missing one often becomes
 * a default or zero. Version codes and the data folder are remembered for the whole process, so a
 * later change in the system may go unseen until restart.
 */
#include "common/system/InstallInfo.h"

#include "common/files/AppFolders.h"
#include "common/files/FileVersion.h"
#include "common/files/FolderTree.h"
#include "common/text/StringUtil.h"

#include "fileapi.h"
#include "libloaderapi.h"
#include "processthreadsapi.h"
#include "shlwapi.h"
#include "strsafe.h"
#include "stringapiset.h"
#include "sysinfoapi.h"
#include "winreg.h"
#include "winstring.h"
#include "wformat.h"

#include <atomic>
#include <fstream>
#include <mutex>
#include <string>

namespace common {

namespace {

constexpr char16_t kProductKey[] = u"SOFTWARE\\Tessaly Corporation\\Glimmora";
constexpr char16_t kInstallDirValue[] = u"InstallDir";
constexpr char16_t kInstallLanguageValue[] = u"Install Language";
constexpr char16_t kDefaultLanguage[] = u"1042";
constexpr DWORD kLanguageCapacity = 128;
constexpr char16_t kCurrentVersionKey[] = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
constexpr char16_t kBrowserKey[] = u"SOFTWARE\\Microsoft\\Internet Explorer";
constexpr char16_t kBrowserVectorKey[] = u"SOFTWARE\\Microsoft\\Internet Explorer\\Version Vector";
constexpr char16_t kComServerClass[] = u"{23CD56EA-EF2A-4888-9E4F-7E0E812294F2}";
constexpr size_t kVersionLineCapacity = 255;

constexpr int kDefaultBrowserCode = 600;
constexpr HRESULT kAccessDenied = static_cast<HRESULT>(0x80070005);

// Zero means not looked up yet. No lock spans the test and the store, so two threads may both do
// the first lookup and each store a result.
std::atomic<int> g_windowsCode { 0 };
std::atomic<int> g_browserCode { 0 };
std::atomic<int> g_browserVectorCode { 0 };

// Guards the string below, which must not be read while another thread fills it.
std::mutex g_folderLock;
std::u16string g_lowDataFolder;

// A terminated REG_SZ read into the buffer; the buffer is emptied first.
bool ReadString(HKEY root, LPCWSTR subKey, LPCWSTR valueName, LPWSTR buffer, DWORD capacity)
{
    if (!buffer || capacity == 0)
        return false;
    buffer[0] = 0;
    // The capacity counts characters but the registry call wants bytes: 260 characters become 520
    // bytes.
    DWORD size = capacity * sizeof(WCHAR);
    if (RegGetValueW(root, subKey, valueName, RRF_RT_REG_SZ, nullptr, buffer, &size) != ERROR_SUCCESS) {
        // A failed read may have touched the buffer, so it is emptied again; callers can then use
        // the text without checking the result.
        buffer[0] = 0;
        return false;
    }
    return true;
}

// The browser code of a "Version" text, by its start.
int BrowserCodeOfVersion(const std::u16string& version)
{
    struct Prefix {
        const char16_t* text;
        int code;
    };
    static constexpr Prefix kPrefixes[] = {
        { u"4", 400 },
        { u"5.0", 500 },
        { u"5.5", 550 },
        { u"6", 600 },
        { u"7", 700 },
        { u"8", 800 },
    };
    for (const Prefix& p : kPrefixes) {
        if (version.starts_with(p.text))
            return p.code;
    }
    if (version.empty() || version[0] < u'9')
        return kDefaultBrowserCode;
    return 900;
}

// Tells 5.00 and 5.01 apart, where BrowserCodeOfVersion gives 500 for both.
int BrowserCodeOfVector(const std::u16string& vector)
{
    struct Prefix {
        const char16_t* text;
        int code;
    };
    static constexpr Prefix kPrefixes[] = {
        { u"4", 400 },
        { u"5.00", 500 },
        { u"5.01", 501 },
        { u"5.50", 550 },
        { u"6.00", 600 },
        { u"7.00", 700 },
    };
    for (const Prefix& p : kPrefixes) {
        size_t length = wcslen(p.text);
        if (vector.size() >= length && _wcsnicmp(vector.c_str(), p.text, length) == 0)
            return p.code;
    }
    if (!vector.empty() && vector[0] == u'8')
        return 800;
    if (vector.empty() || vector[0] < u'9')
        return kDefaultBrowserCode;
    return 900;
}

} // namespace

} // namespace common

namespace glimmora::detail {
using namespace common;

// Puts the values back to the states that make the next call look them up again. The answer in
// IsWow64ProcessCached is a function static and stays.
void ResetRememberedValuesForTests()
{
    ResetUserDataFolderForTests();
    g_windowsCode = 0;
    g_browserCode = 0;
    g_browserVectorCode = 0;
    std::lock_guard guard(g_folderLock);
    g_lowDataFolder.clear();
}

} // namespace glimmora::detail

namespace common {

// The capacity is in bytes. The install folder, its name compared without regard to case, is
// answered by GetAppFolder and not by the registry; other names are read from the product key.
LONG ReadProductRegistryValue(LPWSTR buffer, LPCWSTR valueName, DWORD capacityBytes)
{
    if (!buffer || capacityBytes < sizeof(WCHAR))
        return ERROR_INVALID_PARAMETER;
    buffer[0] = 0;
    if (valueName && _wcsicmp(valueName, kInstallDirValue) == 0) {
        std::u16string folder = GetAppFolder();
        if (folder.empty())
            return ERROR_FILE_NOT_FOUND;
        // The terminator counts too: a folder of 10 characters needs 11 * 2 = 22 bytes.
        if ((folder.size() + 1) * sizeof(WCHAR) > capacityBytes)
            return ERROR_MORE_DATA;
        wcscpy_s(buffer, capacityBytes / sizeof(WCHAR), folder.c_str());
        return ERROR_SUCCESS;
    }
    HKEY key = nullptr;
    LONG result = RegOpenKeyExW(HKEY_LOCAL_MACHINE, kProductKey, 0, KEY_READ, &key);
    if (result != ERROR_SUCCESS)
        return result;
    DWORD size = capacityBytes;
    // This call neither checks the value's type nor guarantees a terminator, so callers that
    // expect text must leave room for one, as ReadInstallLanguage does.
    result = RegQueryValueExW(key, valueName, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(key);
    return result;
}

BOOL ReadInstallDir(LPWSTR buffer, DWORD capacityBytes)
{
    if (!buffer)
        return FALSE;
    return ReadProductRegistryValue(buffer, kInstallDirValue, capacityBytes) == ERROR_SUCCESS;
}

void ReadInstallLanguage(std::u16string& language)
{
    WCHAR buffer[kLanguageCapacity] {};
    // Leave room for a terminator the stored value may lack.
    if (ReadProductRegistryValue(buffer, kInstallLanguageValue, (kLanguageCapacity - 1) * sizeof(WCHAR))
            == ERROR_SUCCESS
        && buffer[0])
        language = buffer;
    else
        language = kDefaultLanguage;
}

// The capacity is in characters, and the returned length leaves out the terminator, unlike that of
// GetProgramFilesDir. That folder is only the fallback when no install folder can be read.
DWORD GetViewerInstallDir(LPWSTR buffer, DWORD capacity)
{
    if (!buffer || capacity == 0)
        return 0;
    buffer[0] = 0;
    if (ReadInstallDir(buffer, capacity * sizeof(WCHAR)))
        return static_cast<DWORD>(wcslen(buffer));
    if (GetProgramFilesDir(buffer, capacity) == 0)
        return 0;
    if (!PathAppendW(buffer, u"Velora/Glimmora")) {
        buffer[0] = 0;
        return 0;
    }
    return static_cast<DWORD>(wcslen(buffer));
}

DWORD GetProgramFilesDir(LPWSTR buffer, DWORD capacity)
{
    if (!ReadString(HKEY_LOCAL_MACHINE, kCurrentVersionKey, u"ProgramFilesDir", buffer, capacity))
        return 0;
    // The terminator is counted, so a folder of 11 characters returns 12, and 0 is left to mean
    // failure.
    return static_cast<DWORD>(wcslen(buffer)) + 1;
}

DWORD GetLocalLowDataFolder(LPWSTR buffer, DWORD capacity)
{
    std::u16string folder;
    {
        // The lock covers only filling and copying the string; the slower folder check and
        // creation work on the copy.
        std::lock_guard guard(g_folderLock);
        if (g_lowDataFolder.empty()) {
            g_lowDataFolder = GetUserDataFolder();
            // Turns "/data/" into "/data"; the size test keeps a lone "/" from becoming empty.
            while (g_lowDataFolder.size() > 1 && (g_lowDataFolder.back() == u'/' || g_lowDataFolder.back() == u'\\'))
                g_lowDataFolder.pop_back();
        }
        folder = g_lowDataFolder;
    }
    // Checked on each call, so a folder deleted in the meantime is created again.
    if (!folder.empty() && !PathIsDirectoryW(folder.c_str()))
        CreateFolderTree(folder.c_str());
    if (buffer && capacity)
        StringCchCopyW(buffer, capacity, folder.c_str());
    return 1;
}

BOOL IsWow64ProcessCached()
{
    // The answer cannot change while the process runs, so it is asked for once; a failed query
    // counts as FALSE and is kept too.
    static const BOOL wow64 = [] {
        BOOL value = FALSE;
        return IsWow64Process(GetCurrentProcess(), &value) ? value : FALSE;
    }();
    return wow64;
}

int GetWindowsVersionCode()
{
    if (int code = g_windowsCode.load())
        return code;
    OSVERSIONINFOEXW info {};
    info.dwOSVersionInfoSize = sizeof info;
    if (!GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&info))) {
        // The larger structure begins with the fields of the smaller one, so the query can be
        // repeated with the smaller size where the larger is refused.
        info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOW);
        if (!GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&info))) {
            g_windowsCode = 51;
            return 51;
        }
    }
    int code = 0;
    if (info.dwPlatformId == 1) {
        code = 1;
    } else if (info.dwPlatformId == 2) {
        DWORD major = info.dwMajorVersion;
        DWORD minor = info.dwMinorVersion;
        // Major and minor form the code: 6.1 gives 61 and 5.2 gives 52, while 4.0 and below give
        // 40.
        if (major == 6 && minor <= 1)
            code = 60 + static_cast<int>(minor);
        else if (major == 5 && minor <= 2)
            code = 50 + static_cast<int>(minor);
        else if (major <= 4)
            code = 40;
    }
    // An unlisted version leaves 0, which cannot be remembered because 0 means not looked up.
    if (code)
        g_windowsCode = code;
    return code;
}

int GetIEVersion()
{
    if (int code = g_browserCode.load())
        return code;
    WCHAR version[MAX_PATH] {};
    ReadString(HKEY_LOCAL_MACHINE, kBrowserKey, u"Version", version, MAX_PATH);
    std::u16string text = version;
    if (text.empty()) {
        // Ask the browser program itself.
        g_browserCode = kDefaultBrowserCode;
        WCHAR program[MAX_PATH] {};
        // The default was stored just before, so both early returns leave it remembered and later
        // calls do not search again.
        if (GetProgramFilesDir(program, MAX_PATH) == 0 || !PathAppendW(program, u"Internet Explorer\\iexplore.exe"))
            return kDefaultBrowserCode;
        FileVersion file;
        if (!GetFileVersion(program, file))
            return kDefaultBrowserCode;
        // Written as dotted text so that it passes through the same prefix test: major 8 starts
        // with "8" and gives 800.
        text = win32::FormatW(u"%d.%d.%d.%d", file.major, file.minor, file.build, file.revision);
    }
    int code = BrowserCodeOfVersion(text);
    g_browserCode = code;
    return code;
}

int GetIEVersionFromVector()
{
    if (int code = g_browserVectorCode.load())
        return code;
    WCHAR vector[MAX_PATH] {};
    // The result can be ignored: a failed read leaves an empty text, which maps to the default
    // 600.
    ReadString(HKEY_LOCAL_MACHINE, kBrowserVectorKey, u"IE", vector, MAX_PATH);
    int code = BrowserCodeOfVector(vector);
    g_browserVectorCode = code;
    return code;
}

BOOL IsIEProtectedModeProcess()
{
    HMODULE library = LoadLibraryW(u"ieframe.dll");
    if (!library)
        return FALSE;
    using Query = HRESULT (*)(BOOL*);
    auto query = reinterpret_cast<Query>(GetProcAddress(library, "IEIsProtectedModeProcess"));
    BOOL isProtected = FALSE;
    // A library without this function leaves the answer at FALSE.
    if (query) {
        HRESULT result = query(&isProtected);
        // A negative HRESULT is a failure. Being denied access counts as running protected, other
        // failures as not.
        if (result < 0)
            isProtected = result == kAccessDenied;
    }
    // The function lives in the library, so it may be freed only after the call.
    FreeLibrary(library);
    return isProtected;
}

// Looks for the first line whose first character after blanks is '!' and parses the rest of it: "
// !1,2,3,4" hands on "1,2,3,4". Earlier lines are skipped, and 0 comes back when the file cannot
// be opened or has no such line.
DWORD ReadVersionFromTextFile(LPCWSTR path)
{
    if (!path)
        return 0;
    std::ifstream file(win32::NativePath(path), std::ios::binary);
    if (!file)
        return 0;
    std::string line;
    while (std::getline(file, line)) {
        // Lines are cut to 255 bytes before conversion, so text beyond that plays no part.
        if (line.size() > kVersionLineCapacity)
            line.resize(kVersionLineCapacity);
        std::u16string text = win32::AnsiToWide(line);
        size_t first = text.find_first_not_of(u" \t");
        if (first == std::u16string::npos || text[first] != u'!')
            continue;
        DWORD value = 0;
        return ParseCommaBytes(value, text.c_str() + first + 1);
    }
    return 0;
}

BOOL IsComServerRegistered(LPWSTR buffer, DWORD capacity)
{
    std::u16string key = win32::FormatW(u"%s\\%s\\%s", u"CLSID", kComServerClass, u"InprocServer32");
    // The null name reads the key's default value, which holds the path of the server library. A
    // null buffer or zero capacity gives FALSE even if the class is registered.
    return ReadString(HKEY_CLASSES_ROOT, key.c_str(), nullptr, buffer, capacity);
}

} // namespace common
