/*
 * Reads version resources from program files, as four numbers or as the product version text. The
 * GetFileVersion variants and GetModuleVersion all end in GetFileVersionW, which takes the numbers
 * from the fixed record; GetViewerProductVersion looks up a string instead. Both load the whole
 * resource through ReadVersionBlock and then query pointers into it, so the block has to outlive
 * the reading of its values.
 */
#include "common/files/FileVersion.h"

#include "common/system/InstallInfo.h"

#include "libloaderapi.h"
#include "shlwapi.h"
#include "stringapiset.h"
#include "winver.h"
#include "wformat.h"

#include <cstring>
#include <vector>

namespace common {

namespace {

constexpr int kWindows9xCode = 1;
constexpr char16_t kViewerProgram[] = u"KelvoViewer.exe";

std::vector<BYTE> ReadVersionBlock(LPCWSTR path)
{
    DWORD size = GetFileVersionInfoSizeW(path, nullptr);
    // No version resource and a failed read both come back as an empty block, which callers take
    // as failure.
    if (size == 0)
        return {};
    std::vector<BYTE> block(size);
    if (!GetFileVersionInfoW(path, 0, size, block.data()))
        return {};
    return block;
}

} // namespace

BOOL GetFileVersion(LPCWSTR path, FileVersion& version)
{
    if (GetWindowsVersionCode() == kWindows9xCode) {
        std::string narrow = path ? win32::WideToAnsi(path) : std::string();
        // A null path is passed on as null, so that it fails with ERROR_INVALID_PARAMETER on this
        // route as on the wide one.
        return GetFileVersionA(path ? narrow.c_str() : nullptr, &version);
    }
    return GetFileVersionW(path, &version);
}

BOOL GetFileVersionW(LPCWSTR path, FileVersion* version)
{
    if (!path || !version)
        return win32::FailWith(ERROR_INVALID_PARAMETER);
    std::vector<BYTE> block = ReadVersionBlock(path);
    if (block.empty())
        return FALSE;
    void* root = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(block.data(), u"\\", &root, &length))
        return FALSE;
    // A root block of another size is not a fixed file information record.
    if (length != sizeof(VS_FIXEDFILEINFO))
        return FALSE;
    VS_FIXEDFILEINFO fixed {};
    // Copying avoids reading the record through a pointer that may not be aligned for it inside
    // the byte block.
    std::memcpy(&fixed, root, sizeof fixed);
    // Each DWORD packs two numbers, high word first: 0x00050002 gives major 5 and minor 2. On
    // failure the caller's version is left untouched.
    version->major = HIWORD(fixed.dwFileVersionMS);
    version->minor = LOWORD(fixed.dwFileVersionMS);
    version->build = HIWORD(fixed.dwFileVersionLS);
    version->revision = LOWORD(fixed.dwFileVersionLS);
    return TRUE;
}

BOOL GetFileVersionA(LPCSTR path, FileVersion* version)
{
    if (!path || !version)
        return win32::FailWith(ERROR_INVALID_PARAMETER);
    return GetFileVersionW(win32::AnsiToWide(path).c_str(), version);
}

BOOL GetModuleVersion(HMODULE module, FileVersion& version)
{
    WCHAR path[MAX_PATH] {};
    // A null module stands for the running program's own file.
    if (GetModuleFileNameW(module, path, MAX_PATH) == 0)
        return FALSE;
    return GetFileVersion(path, version);
}

BOOL GetViewerProductVersion(const std::u16string& folder, std::u16string& productVersion)
{
    productVersion.clear();
    std::u16string path = folder;
    if (path.empty() || path.back() != u'/')
        path += u'/';
    path += kViewerProgram;
    // The Linux build of the viewer has no ".exe".
    if (!PathFileExistsW(path.c_str()))
        path.resize(path.size() - 4);

    std::vector<BYTE> block = ReadVersionBlock(path.c_str());
    if (block.empty())
        return FALSE;
    void* data = nullptr;
    UINT length = 0;
    // The value is a list of language and code page pairs of WORDs. The first pair is used, and
    // the length test guarantees its four bytes.
    if (!VerQueryValueW(block.data(), u"\\VarFileInfo\\Translation", &data, &length) || length < 4)
        return FALSE;
    WORD pair[2];
    std::memcpy(pair, data, sizeof pair);
    // The pair names the string table: 0x0409 and 0x04B0 give "040904b0".
    std::u16string query = win32::FormatW(u"\\StringFileInfo\\%04x%04x\\ProductVersion", pair[0], pair[1]);
    if (!VerQueryValueW(block.data(), query.c_str(), &data, &length) || length == 0)
        return FALSE;
    std::u16string text(static_cast<const char16_t*>(data), length);
    // The text is cut at the first NUL, so a counted terminator does not end up in the result.
    productVersion = text.substr(0, text.find(u'\0'));
    return TRUE;
}

} // namespace common
