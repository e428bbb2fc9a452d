/*
 * Keeps a table from file extension to a flag value and uses it, with some fixed extension lists,
 * to tell what kind of file a path names. The table is filled from the user's registry key, from
 * the machine's key or from built-in defaults, and is saved to the user's key, where a non-zero
 * unnamed value marks it as set up. AddFormat keeps the first value for an extension, so the order
 * of these sources decides which one wins. The overloads without a table argument work on one
 * shared instance.
 */
#include "content/folders/CSupportFileFormat.h"

#include "ArkLib.h"
#include "archive/ArkLoader.h"
#include "fileapi.h"
#include "handleapi.h"

#include <cstring>

namespace content {

namespace {

constexpr DWORD kValueNameCapacity = 260;
constexpr DWORD kValueDataCapacity = 1024;
constexpr DWORD kFormatTableMarker = 1;
constexpr int32_t kFlagBit0 = 1;

// Changes only A to Z, so the result does not depend on the locale.
std::u16string LowerAscii(std::u16string text)
{
    for (auto& c : text)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    return text;
}

// Owns one key handle and closes it on each way out. Use one Open or Create per object, as the
// destructor closes only the handle held last.
class RegKey {
public:
    RegKey() = default;
    ~RegKey()
    {
        if (m_key)
            RegCloseKey(m_key);
    }
    RegKey(const RegKey&) = delete;
    RegKey& operator=(const RegKey&) = delete;

    bool Open(HKEY root, LPCWSTR subkey, REGSAM access)
    {
        return RegOpenKeyExW(root, subkey, 0, access, &m_key) == ERROR_SUCCESS;
    }
    bool Create(HKEY root, LPCWSTR subkey)
    {
        return RegCreateKeyExW(root, subkey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &m_key, nullptr)
            == ERROR_SUCCESS;
    }
    HKEY get() const { return m_key; }

private:
    HKEY m_key { nullptr };
};

// The unnamed value's first four bytes, whatever its type.
bool ReadMarker(HKEY key)
{
    BYTE data[4] {};
    DWORD size = sizeof(data);
    DWORD type = 0;
    // A missing value and a value of 0 both mean that the key is not set up.
    if (RegQueryValueExW(key, nullptr, nullptr, &type, data, &size) != ERROR_SUCCESS)
        return false;
    DWORD marker = 0;
    std::memcpy(&marker, data, sizeof(marker));
    return marker != 0;
}

} // namespace

CSupportFileFormat::CSupportFileFormat() = default;

// Out of line: CArkLib is complete here.
CSupportFileFormat::~CSupportFileFormat() = default;

void CSupportFileFormat::AddFormat(std::u16string_view extension, int32_t value)
{
    // emplace leaves an existing entry alone, so loading again does not overwrite a value already
    // in memory.
    m_formats.emplace(std::u16string(extension), value);
}

std::u16string CSupportFileFormat::GetExtension(LPCWSTR path)
{
    if (!path)
        return {};
    std::u16string_view text(path);
    size_t dot = text.rfind(u'.');
    if (dot == std::u16string_view::npos)
        return {};
    return std::u16string(text.substr(dot + 1));
}

BOOL CSupportFileFormat::FindFormat(std::u16string_view extension, int32_t* value) const
{
    // The lookup is case-sensitive. IsSupportedImage lowers the case first; direct callers must
    // pass the extension as it is stored.
    auto it = m_formats.find(std::u16string(extension));
    if (it == m_formats.end())
        return FALSE;
    if (value)
        *value = it->second;
    return TRUE;
}

BOOL CSupportFileFormat::IsSupportedImage(LPCWSTR path, int32_t* value) const
{
    return FindFormat(LowerAscii(GetExtension(path)), value);
}

bool CSupportFileFormat::IsArchiveExtension(std::u16string_view lowerExtension)
{
    for (auto name : kArchiveExtensions)
        if (name == lowerExtension)
            return true;
    return false;
}

BOOL CSupportFileFormat::IsArchiveFile(LPCWSTR path, BOOL useLibrary)
{
    if (useLibrary) {
        // The library is loaded on the first such test and then kept; m_ark is set only after a
        // successful load. The lock also covers CheckFormat, so these tests run one at a time.
        std::lock_guard guard(m_arkLock);
        if (!m_ark) {
            auto ark = std::make_unique<CArkLib>();
            if (!LoadArkLibrary(*ark))
                return FALSE; // the next test tries again
            m_ark = std::move(ark);
        }
        return m_ark->CheckFormat(path) < kArkFormatUnknown;
    }
    std::u16string extension = GetExtension(path);
    if (extension.empty())
        return FALSE;
    return IsArchiveExtension(LowerAscii(std::move(extension)));
}

BOOL CSupportFileFormat::IsAnnotationFile(LPCWSTR path)
{
    return LowerAscii(GetExtension(path)) == u"ann";
}

// The bit is checked before the shift, since shifting by a negative count is undefined. A value of
// 2 gives FALSE for bit 0, and so does an unsupported extension.
BOOL CSupportFileFormat::TestFormatFlag(LPCWSTR path, int bit) const
{
    int32_t value = 0;
    if (bit < 0 || bit >= kFormatFlagBits || !IsSupportedImage(path, &value))
        return FALSE;
    return (value & (1 << bit)) != 0;
}

BOOL CSupportFileFormat::TestExtensionFlag(std::u16string_view extension) const
{
    int32_t value = 0;
    return FindFormat(extension, &value) && (value & kFlagBit0) != 0;
}

// TRUE means that the value changed: turning the flag on takes 4 to 5, and a second such call
// gives FALSE, as does an unknown extension.
BOOL CSupportFileFormat::SetFormatFlag(std::u16string_view extension, BOOL on)
{
    auto it = m_formats.find(std::u16string(extension));
    if (it == m_formats.end())
        return FALSE;
    int32_t value = on ? (it->second | kFlagBit0) : (it->second & ~kFlagBit0);
    if (value == it->second)
        return FALSE;
    it->second = value;
    m_changed = 1;
    return TRUE;
}

BOOL CSupportFileFormat::FolderHasSupportedFiles(LPCWSTR folderPath) const
{
    if (!folderPath || !*folderPath)
        return FALSE;
    WCHAR shortPath[MAX_PATH] {};
    // The search runs over the short form of the path; a length of MAX_PATH or more means that it
    // did not fit the buffer.
    DWORD length = GetShortPathNameW(folderPath, shortPath, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return FALSE;
    std::u16string pattern = std::u16string(shortPath) + u"\\*.*";
    WIN32_FIND_DATAW found {};
    HANDLE search = FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return FALSE;
    BOOL result = FALSE;
    do {
        // Folders, hidden files and empty files do not count. The rest are judged by extension
        // alone, without being opened, and the first one with bit 0 set ends the search.
        if (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN))
            continue;
        if (found.nFileSizeLow == 0 && found.nFileSizeHigh == 0)
            continue;
        std::u16string path = std::u16string(folderPath) + u"\\" + found.cFileName;
        if (TestFormatFlag(path.c_str(), 0)) {
            result = TRUE;
            break;
        }
    } while (FindNextFileW(search, &found));
    // The loop is left by break and not by return, so that the search handle is closed on a match
    // too.
    FindClose(search);
    return result;
}

CSupportFileFormat& GetSupportFileFormat()
{
    static CSupportFileFormat table;
    return table;
}

// Keeps a pointer to the table, which must outlive the iterator. CurrentExtension and CurrentValue
// dereference the position, so call them only while AtEnd is false.
void SupportFormatIter::Begin(const CSupportFileFormat& table)
{
    m_table = &table;
    m_position = table.Formats().begin();
}

bool SupportFormatIter::AtEnd() const
{
    return !m_table || m_position == m_table->Formats().end();
}

const std::u16string& SupportFormatIter::CurrentExtension() const
{
    return m_position->first;
}

int32_t SupportFormatIter::CurrentValue() const
{
    return m_position->second;
}

void SupportFormatIter::Next()
{
    if (!AtEnd())
        ++m_position;
}

BOOL LoadFormatTable(CSupportFileFormat& table, HKEY root, LPCWSTR subkey, BOOL ensure)
{
    // Has to come first, as it may create the key opened below. Values it puts in the table stay,
    // because the load adds only extensions that are still missing.
    if (ensure == 1)
        EnsureFormatTable(table, subkey);
    RegKey key;
    if (!key.Open(root, subkey, KEY_READ))
        return FALSE;
    DWORD count = 0;
    if (RegQueryInfoKeyW(
            key.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr, nullptr)
        != ERROR_SUCCESS)
        return FALSE;
    for (DWORD i = 0; i < count; ++i) {
        WCHAR name[kValueNameCapacity] {};
        // Both sizes are overwritten by the call, so they are set afresh on each pass.
        DWORD nameLength = kValueNameCapacity;
        BYTE data[kValueDataCapacity] {};
        DWORD dataSize = kValueDataCapacity;
        DWORD type = 0;
        if (RegEnumValueW(key.get(), i, name, &nameLength, nullptr, &type, data, &dataSize) != ERROR_SUCCESS)
            continue;
        // The unnamed value is the marker and not an extension.
        if (type != REG_DWORD || name[0] == u'\0')
            continue;
        int32_t value = 0;
        std::memcpy(&value, data, sizeof(value)); // a short value reads as zero-padded
        table.AddFormat(name, value);
    }
    return TRUE;
}

// A user key with its marker set is left as it is. With no user key, the machine's values are
// copied to one and marked. If neither key opens, or the user key has no marker, the defaults go
// in.
void EnsureFormatTable(CSupportFileFormat& table, LPCWSTR subkey)
{
    bool marker = false;
    RegKey user;
    if (user.Open(HKEY_CURRENT_USER, subkey, KEY_READ)) {
        marker = ReadMarker(user.get());
    } else {
        RegKey machine;
        if (machine.Open(HKEY_LOCAL_MACHINE, subkey, KEY_READ)) {
            // ensure must be FALSE here, or the two functions would call each other without end.
            LoadFormatTable(table, HKEY_LOCAL_MACHINE, subkey, FALSE);
            SaveFormatTable(table, subkey, TRUE);
            marker = true;
        }
    }
    if (!marker)
        SupportedImageExtensions(table, subkey);
}

BOOL SupportedImageExtensions(CSupportFileFormat& table, LPCWSTR subkey)
{
    // Extensions already in the table keep their values.
    for (const auto& format : kDefaultFormats)
        table.AddFormat(format.extension, format.value);
    return SaveFormatTable(table, subkey, TRUE);
}

BOOL SaveFormatTable(const CSupportFileFormat& table, LPCWSTR subkey, BOOL force)
{
    if (!table.IsChanged() && !force)
        return TRUE;
    RegKey key;
    if (!key.Create(HKEY_CURRENT_USER, subkey))
        return FALSE;
    SupportFormatIter it;
    for (it.Begin(table); !it.AtEnd(); it.Next()) {
        DWORD value = static_cast<DWORD>(it.CurrentValue());
        RegSetValueExW(key.get(), it.CurrentExtension().c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
            sizeof(value));
    }
    // A forced save also sets the marker, after the values, so that the next EnsureFormatTable
    // accepts the key.
    if (force) {
        DWORD marker = kFormatTableMarker;
        RegSetValueExW(key.get(), nullptr, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&marker), sizeof(marker));
    }
    return TRUE;
}

BOOL LoadFormatTable(HKEY root, LPCWSTR subkey, BOOL ensure)
{
    return LoadFormatTable(GetSupportFileFormat(), root, subkey, ensure);
}

void EnsureFormatTable(LPCWSTR subkey)
{
    EnsureFormatTable(GetSupportFileFormat(), subkey);
}

BOOL SupportedImageExtensions(LPCWSTR subkey)
{
    return SupportedImageExtensions(GetSupportFileFormat(), subkey);
}

BOOL SaveFormatTable(LPCWSTR subkey, BOOL force)
{
    return SaveFormatTable(GetSupportFileFormat(), subkey, force);
}

std::u16string FormatTableKey()
{
    return std::u16string(kProductKey) + u"\\" + kFormatSubkey;
}

namespace {

// Formats the editor opens only to show them.
constexpr std::array<std::u16string_view, 3> kUneditableExtensions { u"psd", u"tiff", u"tif" };

} // namespace

bool IsLayeredImagePath(const std::u16string& path)
{
    const std::u16string extension = LowerAscii(CSupportFileFormat::GetExtension(path.c_str()));
    for (std::u16string_view uneditable : kUneditableExtensions)
        if (extension == uneditable)
            return true;
    return false;
}

// A null path or an unsupported image counts as uneditable too; a supported one is judged by
// IsLayeredImagePath.
BOOL IsUneditableImage(const CSupportFileFormat& table, LPCWSTR path)
{
    if (!path || !table.IsSupportedImage(path))
        return TRUE;
    return IsLayeredImagePath(path) ? TRUE : FALSE;
}

BOOL IsUneditableImage(LPCWSTR path)
{
    return IsUneditableImage(GetSupportFileFormat(), path);
}

} // namespace content
