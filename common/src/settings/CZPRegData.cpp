/*
 * Keeps the program's settings in memory and moves them between there and the current user's
 * registry hive. The table kRegValues drives this: each row names a section, a kind, flags, a
 * default and an event, and has a slot holding its current value and a changed mark. Load fills
 * the slots section by section, setters update a slot and may raise its event, and Save writes the
 * slots marked as changed. Bookmarks and the login password take their own paths: SaveBookmarks
 * must be called separately, and SetLoginPassword stores at once.
 */
#include "common/settings/CZPRegData.h"

#include "common/registry/CRegValue.h"
#include "common/registry/CRegistry.h"
#include "common/system/CVeloraAdminApi.h"
#include "common/settings/ProtectedValue.h"

#include "secretstore.h"
#include "stringapiset.h"
#include "winutf.h"
#include "winreg.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace common {

namespace {

// Later passed on through data() as a NUL-terminated string, which works because the view covers a
// whole literal; a view of part of a string would not end where it should.
constexpr std::u16string_view kLoginPasswordName = u"LoginPassword";
// Handed to the protected-value hooks with the password; the keyring behind them keeps the
// text encrypted, so the phrase only has to stay the same for writing and reading.
constexpr std::u16string_view kLoginPassPhrase = u"Gl1mm0ra/Login:Phrase#Kept+Same=34";
static_assert(kLoginPassPhrase.size() == 34);

constexpr int kFitModeCount = 4;
constexpr DWORD kContextMenuClassIdLength = 38;

constexpr const char16_t* SectionName(RegSection section)
{
    switch (section) {
    case RegSection::Environ: return u"Environ";
    case RegSection::Etc: return u"Etc";
    case RegSection::Import: return u"Import";
    case RegSection::Event: return u"Event";
    }
    return u"";
}

// Item sizes must chain to a zero terminator inside the buffer; a terminator cut short by
// the end of the buffer counts when the bytes left are zero (the list is kept with one zero
// byte more than it had).
bool IsItemIdList(const BYTE* data, size_t size)
{
    // Each item begins with its own total size in two bytes, low byte first. For 04 00 AA BB 00 00
    // the first item gives 4, the offset moves to 4, and the size 0 found there ends the list.
    size_t offset = 0;
    while (offset + sizeof(USHORT) <= size) {
        const USHORT cb = static_cast<USHORT>(data[offset] | (data[offset + 1] << 8));
        if (cb == 0)
            return true;
        // A size of 1 could not even cover its own size field, and one larger than the bytes left
        // would run past the buffer.
        if (cb < sizeof(USHORT) || cb > size - offset)
            return false;
        offset += cb;
    }
    // At most one byte is left here. With none left the test also passes, so 04 00 AA BB alone is
    // accepted.
    return std::all_of(data + offset, data + size, [](BYTE b) { return b == 0; });
}

bool IsFitMode(int mode)
{
    return mode >= 0 && mode < kFitModeCount;
}

std::u16string ThreadAnsiToWide(const char* text)
{
    // With -1 as the input length the count includes the terminator, so 1 means an empty text and
    // 0 a failed conversion; both give an empty string.
    int length = MultiByteToWideChar(CP_THREAD_ACP, 0, text, -1, nullptr, 0);
    if (length <= 1)
        return {};
    std::u16string wide(static_cast<size_t>(length), u'\0');
    MultiByteToWideChar(CP_THREAD_ACP, 0, text, -1, wide.data(), length);
    // Drops the terminator that the conversion wrote, which would otherwise count as a character
    // of the string.
    wide.resize(static_cast<size_t>(length) - 1);
    return wide;
}

// One hook shared by all CZPRegData objects; null means that SetShellContext has nobody to tell.
CZPRegData::ShellContextMirror g_shellContextMirror = nullptr;

} // namespace

void CZPRegData::SetShellContextMirror(ShellContextMirror mirror)
{
    g_shellContextMirror = mirror;
}

CZPRegData::CZPRegData(ISecretStore* secrets)
    : m_secrets(secrets)
{
}

CZPRegData::~CZPRegData() = default;

std::u16string CZPRegData::SectionKey(RegSection section)
{
    return std::u16string(kProductKey) + u"\\" + SectionName(section);
}

std::u16string CZPRegData::BookmarkKey()
{
    return std::u16string(kProductKey) + u"\\Bookmark\\PC";
}

// Uses the store given to the constructor, or the default one when that was null. The pointer is
// only borrowed, so the store must outlive this object.
ISecretStore& CZPRegData::Secrets() const
{
    return m_secrets ? *m_secrets : secret::DefaultStore();
}

void CZPRegData::Raise(int id)
{
    if (id != kRegEventNone)
        OnRegDataChanged.Raise(id);
}

// Marks the slot as changed even when the new value equals the old one, so the next Save writes
// it. Passing 0 for notify lets a caller set several values and raise one event at the end.
void CZPRegData::SetNumber(int notify, RegValueId id, int value)
{
    Slot& slot = m_slots[Index(id)];
    // Must run before the new value is stored: going from 1 to 3 leaves 1 in previous.
    if (RegValueRow(id).flags & RegValueFlag::Previous)
        slot.previous = slot.number;
    slot.number = value;
    slot.changed = true;
    if (notify)
        Raise(RegValueRow(id).event);
}

// A null value is stored as an empty string.
void CZPRegData::SetText(int notify, RegValueId id, LPCWSTR value)
{
    Slot& slot = m_slots[Index(id)];
    slot.text = value ? value : u"";
    slot.changed = true;
    if (notify)
        Raise(RegValueRow(id).event);
}

void CZPRegData::Load()
{
    LoadSection(RegSection::Environ);
    LoadSection(RegSection::Etc);
    LoadBookmarks();
    LoadSection(RegSection::Import);
    LoadSection(RegSection::Event);
    // Set before the event is raised, so that handlers already find the data marked as loaded.
    m_loaded = 1;
    Raise(kRegEventLoaded);
}

// Depends on the row order of kRegValues, because some rows use values loaded before them:
// HowToFitShowingPhoto must precede LastHowToFitShowingPhoto, UseAutoLogin the rows flagged
// AutoLoginOnly, and LastDirIDSize the LastDirID row.
void CZPRegData::LoadSection(RegSection section)
{
    CRegistry registry(HKEY_CURRENT_USER);
    const std::u16string key = SectionKey(section);
    for (const RegValueInfo& row : kRegValues) {
        if (row.section != section)
            continue;
        Slot& slot = m_slots[Index(row.id)];
        slot.changed = false;
        switch (row.kind) {
        case RegValueKind::Dword: {
            DWORD value = static_cast<DWORD>(row.defaultValue);
            // The fallback for this row is the current fit mode instead of the table's default: a
            // current mode of 2 gives 2, while 7 is out of range and gives 0.
            if (row.id == RegValueId::LastHowToFitShowingPhoto) {
                int fit = Number(RegValueId::HowToFitShowingPhoto);
                value = static_cast<DWORD>(IsFitMode(fit) ? fit : 0);
            }
            // The result can be ignored because a failed read leaves the default in value.
            registry.ReadDword(key.c_str(), row.name, value);
            slot.number = static_cast<int>(value);
            // A freshly loaded value has no history, so previous starts out equal to it.
            slot.previous = slot.number;
            break;
        }
        case RegValueKind::String:
            slot.text.clear();
            if (row.flags & RegValueFlag::Secret) {
                Secrets().Get(key, row.name, slot.text);
            } else if (!(row.flags & RegValueFlag::AutoLoginOnly) || Number(RegValueId::UseAutoLogin)) {
                if (!registry.ReadString(key.c_str(), row.name, slot.text))
                    slot.text.clear();
            }
            break;
        case RegValueKind::Binary:
            if (row.id == RegValueId::LastDirID)
                LoadLastDir();
            break;
        }
    }
}

// Runs once LastDirIDSize is known, at the LastDirID row.
void CZPRegData::LoadLastDir()
{
    CRegistry registry(HKEY_CURRENT_USER);
    const std::u16string key = SectionKey(RegSection::Etc);
    m_lastDir.fill(0);
    // ReadBinary demands exactly kLastDirBytes, so a stored path of another size counts as not
    // loaded.
    m_lastDirLoaded = registry.ReadBinary(key.c_str(), u"LastDir", m_lastDir.data(), kLastDirBytes) ? 1 : 0;
    if (!m_lastDirLoaded)
        m_lastDir.fill(0);

    m_lastDirID.reset();
    m_lastDirIDLoaded = 0;
    // The size is stored as a value of its own and must agree with the data. Out-of-range sizes
    // end here, before the list is read.
    const int size = Number(RegValueId::LastDirIDSize);
    if (size <= 0 || static_cast<UINT>(size) > kMaxLastDirIDBytes)
        return;
    // The stored size is checked before anything of the claimed size is allocated.
    CRegValue value;
    if (!registry.ReadValue(key.c_str(), u"LastDirID", value) || value.GetSize() != static_cast<DWORD>(size))
        return;
    auto list = std::make_unique<BYTE[]>(static_cast<size_t>(size));
    // The bytes come from the registry, so the item chain is checked before the list is kept; a
    // broken chain leaves m_lastDirID null.
    if (!value.GetBinary(list.get(), static_cast<DWORD>(size)) || !IsItemIdList(list.get(), static_cast<size_t>(size)))
        return;
    m_lastDirID = std::move(list);
    m_lastDirIDLoaded = 1;
}

// Replaces the list in memory, which ends up empty when Count is missing. Entries are numbered
// from 1, as name#1 with path#1. One lacking either half is skipped, so the list may be shorter
// than Count.
void CZPRegData::LoadBookmarks()
{
    CRegistry registry(HKEY_CURRENT_USER);
    const std::u16string key = BookmarkKey();
    m_bookmarks.clear();
    DWORD count = 0;
    if (!registry.ReadDword(key.c_str(), u"Count", count))
        return;
    // The test for 0 catches wrap-around: with Count at the largest DWORD, n <= count would always
    // hold and the loop would start over.
    for (DWORD n = 1; n <= count && n != 0; ++n) {
        const std::u16string number = win32::FromUtf8(std::to_string(n));
        RegBookmark entry;
        if (!registry.ReadString(key.c_str(), (u"name#" + number).c_str(), entry.name)
            || !registry.ReadString(key.c_str(), (u"path#" + number).c_str(), entry.path))
            continue;
        if (entry.name.empty() || entry.path.empty())
            continue;
        m_bookmarks.push_back(std::move(entry));
    }
}

void CZPRegData::Save(int notify)
{
    // Read before SaveSection, which clears the mark once the value is written.
    const bool autoLoginChanged = m_slots[Index(RegValueId::UseAutoLogin)].changed;
    SaveSection(RegSection::Environ);
    // Turning auto login off also removes the stored password, so it does not outlast the setting
    // that used it.
    if (autoLoginChanged && !GetUseAutoLogin())
        ErasePassword();
    SaveSection(RegSection::Etc);
    SaveSection(RegSection::Import);
    SaveSection(RegSection::Event);
    if (notify == 1)
        Raise(kRegEventSaved);
}

// Writes the changed rows of one section. A row for which no write is attempted counts as written,
// so its mark is cleared as well.
void CZPRegData::SaveSection(RegSection section)
{
    CRegistry registry(HKEY_CURRENT_USER);
    const std::u16string key = SectionKey(section);
    for (const RegValueInfo& row : kRegValues) {
        if (row.section != section)
            continue;
        Slot& slot = m_slots[Index(row.id)];
        if (row.flags & RegValueFlag::Secret) {
            // A copy in the clear left by an older version goes, changed or not.
            registry.Delete(key.c_str(), row.name);
        }
        if (!slot.changed)
            continue;
        BOOL written = TRUE;
        switch (row.kind) {
        case RegValueKind::Dword:
            written = registry.WriteDword(key.c_str(), row.name, static_cast<DWORD>(slot.number));
            break;
        case RegValueKind::String:
            if (row.flags & RegValueFlag::Secret) {
                // An empty secret is removed from the store instead of being kept as an empty
                // entry.
                if (slot.text.empty())
                    Secrets().Remove(key, row.name);
                else
                    Secrets().Set(key, row.name, slot.text);
            } else if (!(row.flags & RegValueFlag::AutoLoginOnly) || GetUseAutoLogin()) {
                // Reached for ordinary strings, and for rows flagged AutoLoginOnly while auto
                // login is on.
                written = registry.WriteString(key.c_str(), row.name, slot.text.c_str());
            }
            break;
        case RegValueKind::Binary:
            if (row.id == RegValueId::LastDir) {
                written = registry.WriteBinary(key.c_str(), row.name, m_lastDir.data(), kLastDirBytes);
            } else if (row.id == RegValueId::LastDirID && m_lastDirID) {
                written = registry.WriteBinary(
                    key.c_str(), row.name, m_lastDirID.get(), static_cast<DWORD>(GetLastDirIDSize()));
            }
            break;
        }
        // A value whose write failed stays changed, so that the next Save writes it again.
        slot.changed = written != TRUE;
    }
}

// Does nothing at all when the admin interface cannot be initialised, so the setting does not
// claim a context menu entry that was never registered. Otherwise it sets the slot, adds or
// removes the class key, informs the mirror and raises the event last.
void CZPRegData::SetShellContext(int notify, int on)
{
    CVeloraAdminApi& admin = CVeloraAdminApi::GetInstance();
    if (!admin.Initialize())
        return;
    SetNumber(0, RegValueId::ShellContext, on);
    if (on) {
        admin.RegSetValue(
            HKEY_CLASSES_ROOT, kContextMenuKey, REG_SZ, u"", kContextMenuClassId, kContextMenuClassIdLength);
    } else {
        admin.RegDelKey(HKEY_CLASSES_ROOT, kContextMenuKey);
    }
    if (g_shellContextMirror)
        g_shellContextMirror(on);
    if (notify)
        Raise(RegValueRow(RegValueId::ShellContext).event);
}

// Remembers the last valid mode separately: 2 is stored in both values, while 7 goes only into
// HowToFitShowingPhoto and leaves the last mode alone. Both are set silently so that one event
// covers them.
void CZPRegData::SetHowToFitShowingPhoto(int notify, int mode)
{
    SetNumber(0, RegValueId::HowToFitShowingPhoto, mode);
    if (IsFitMode(mode))
        SetNumber(0, RegValueId::LastHowToFitShowingPhoto, mode);
    if (notify)
        Raise(RegValueRow(RegValueId::HowToFitShowingPhoto).event);
}

void CZPRegData::SetLastLocation(
    int notify, const BYTE* list, UINT listSize, const BYTE* path, UINT pathSize, int pathType)
{
    constexpr UINT kShortest = 2;
    // Cleared first, so a shorter path is followed by zeros and no bytes of the earlier one
    // remain. A null or too short path is saved as all zeros.
    m_lastDir.fill(0);
    m_slots[Index(RegValueId::LastDir)].changed = true;
    // The list is kept with one zero byte more, the terminator of an item-id list.
    if (list && listSize > kShortest && listSize < kMaxLastDirIDBytes) {
        // make_unique zeroes the block, so the extra byte needs no assignment: a list of 10 bytes
        // is kept as 11, and 11 is what LastDirIDSize records. The strict upper bound on listSize
        // leaves room for that byte.
        auto copy = std::make_unique<BYTE[]>(static_cast<size_t>(listSize) + 1);
        std::memcpy(copy.get(), list, listSize);
        m_lastDirID = std::move(copy);
        SetNumber(0, RegValueId::LastDirIDSize, static_cast<int>(listSize + 1));
        m_slots[Index(RegValueId::LastDirID)].changed = true;
    }
    // A path longer than kLastDirBytes is cut to fit the fixed array.
    if (path && pathSize > kShortest)
        std::memcpy(m_lastDir.data(), path, std::min<UINT>(pathSize, kLastDirBytes));
    SetNumber(0, RegValueId::LastPathType, pathType);
    if (notify)
        Raise(kRegEventLastDir);
}

// Null until a load has found LastDir. The pointer leads into this object's own array, whose
// contents change with the next load or SetLastLocation.
const BYTE* CZPRegData::GetLastDir() const
{
    return m_lastDirLoaded ? m_lastDir.data() : nullptr;
}

const BYTE* CZPRegData::GetLastDirID() const
{
    return m_lastDirLoaded ? m_lastDirID.get() : nullptr;
}

// Changes only the list in memory; the registry keeps the old one until SaveBookmarks runs.
void CZPRegData::SetBookmarks(int notify, const RegBookmarkList& bookmarks)
{
    m_bookmarks = bookmarks;
    if (notify)
        Raise(kRegEventBookmarks);
}

// Numbers the entries from 1, as LoadBookmarks expects. After going from 5 bookmarks to 3, name#4
// and name#5 are still in the registry, but Count is 3 and loading stops there.
void CZPRegData::SaveBookmarks()
{
    CRegistry registry(HKEY_CURRENT_USER);
    const std::u16string key = BookmarkKey();
    DWORD n = 0;
    for (const RegBookmark& entry : m_bookmarks) {
        const std::u16string number = win32::FromUtf8(std::to_string(++n));
        registry.WriteString(key.c_str(), (u"name#" + number).c_str(), entry.name.c_str());
        registry.WriteString(key.c_str(), (u"path#" + number).c_str(), entry.path.c_str());
    }
    registry.WriteDword(key.c_str(), u"Count", n);
}

// Stores the password at once, without a slot or a later Save. Auto login must be switched on
// beforehand, because while it is off this call erases the stored password. The first argument is
// not used, and no event is raised here.
void CZPRegData::SetLoginPassword(int, LPCWSTR password)
{
    if (!GetUseAutoLogin()) {
        ErasePassword();
        return;
    }
    const std::u16string text = password ? password : u"";
    char buffer[kProtectedValueCapacity] = {};
    if (!text.empty()) {
        // The first conversion only measures; the second fills a string of that size. A failed
        // measurement yields an empty string.
        int length = WideCharToMultiByte(
            CP_THREAD_ACP, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
        std::string narrow(static_cast<size_t>(std::max(length, 0)), '\0');
        WideCharToMultiByte(
            CP_THREAD_ACP, 0, text.c_str(), static_cast<int>(text.size()), narrow.data(), length, nullptr, nullptr);
        // Copies at most one byte less than the capacity into a zeroed buffer, so the text stays
        // terminated even when it is cut.
        narrow.copy(buffer, kProtectedValueCapacity - 1);
    }
    const std::u16string key = SectionKey(RegSection::Environ);
    WriteProtectedValue(HKEY_CURRENT_USER, key.c_str(), kLoginPasswordName.data(), kLoginPassPhrase.data(), buffer);
}

// Returns an empty string when auto login is off or nothing can be read, so a caller cannot tell
// those cases from an empty password.
std::u16string CZPRegData::GetLoginPassword()
{
    if (!GetUseAutoLogin())
        return {};
    char buffer[kProtectedValueCapacity] = {};
    DWORD outputCount = kProtectedValueCapacity;
    DWORD textCount = kProtectedValueCapacity;
    const std::u16string key = SectionKey(RegSection::Environ);
    if (!ReadProtectedValue(HKEY_CURRENT_USER, key.c_str(), kLoginPasswordName.data(), kLoginPassPhrase.data(), buffer,
            &outputCount, &textCount))
        return {};
    // Guarantees a terminator even if the hook filled the whole buffer, since ThreadAnsiToWide
    // reads up to the first NUL.
    buffer[kProtectedValueCapacity - 1] = '\0';
    return ThreadAnsiToWide(buffer);
}

// An empty "LoginPassword" also overwrites a password an older version kept in the registry.
void CZPRegData::ErasePassword()
{
    const std::u16string key = SectionKey(RegSection::Environ);
    CRegistry(HKEY_CURRENT_USER).WriteString(key.c_str(), kLoginPasswordName.data(), u"");
    // Overwrites the protected copy with an empty text too, using the same key, name and phrase as
    // SetLoginPassword.
    WriteProtectedValue(HKEY_CURRENT_USER, key.c_str(), kLoginPasswordName.data(), kLoginPassPhrase.data(), "");
}

} // namespace common
