/*
 * Keeps one on/off flag for each row of kImageFormatRows and moves those flags between memory, the
 * registry and the desktop. RefreshStates fills the flags from the class keys and the per-user
 * choices, callers change them in memory, and ApplyAll writes them out. The flags are a working
 * copy, so a change that is not applied is lost at the next RefreshStates. Mirror builds its MIME
 * list from the flags, so they must be current before it runs.
 */
#include "core/formats/CImageFormatList.h"

#include "core/formats/DesktopAssociations.h"

#include "common/registry/CRegistry.h"
#include "common/system/CVeloraAdminApi.h"

#include "winreg.h"
#include "winstring.h"

#include <set>

namespace viewer {

using namespace common;

namespace {

// The key ends in the dot of the extension, so FileExtsKey appends the bare extension: JPG gives a
// key ending in "FileExts\.JPG".
constexpr char16_t kFileExtsKey[] = u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\.";
constexpr char16_t kPerceivedType[] = u"PerceivedType";
constexpr char16_t kOpenWithProgids[] = u"\\OpenWithProgids";

bool SameNoCase(const std::u16string& a, const std::u16string& b)
{
    return lstrcmpiW(a.c_str(), b.c_str()) == 0;
}

std::u16string DotExtension(const std::u16string& extension)
{
    return u"." + extension;
}

} // namespace

CImageFormatList& CImageFormatList::GetInstance()
{
    // The list keeps a plain pointer to this object. Declared first, it is built before the list
    // and destroyed after it.
    static DesktopAssociations desktop;
    static CImageFormatList list(&desktop);
    return list;
}

CImageFormatList::CImageFormatList(IDesktopAssociations* desktop)
    : m_desktop(desktop)
{
    // The list index equals the row index. The flags start at 0 here, because the registry is not
    // read until RefreshStates runs.
    for (const ImageFormatRow& row : kImageFormatRows)
        m_formats.push_back(std::make_unique<CImageFormat>(row));
}

CImageFormatList::~CImageFormatList() = default;

const CImageFormat* CImageFormatList::GetAt(int index) const
{
    // The pointer is borrowed: the list owns the format. An index outside the list gives null,
    // which IsEnabledAt turns into 0.
    return index >= 0 && index < GetCount() ? m_formats[static_cast<size_t>(index)].get() : nullptr;
}

std::u16string CImageFormatList::OwnProgId(const std::u16string& extension)
{
    return kOwnProgIdPrefix + extension;
}

std::u16string CImageFormatList::FileExtsKey(const std::u16string& extension)
{
    return kFileExtsKey + extension;
}

// The system's version test that once made a PerceivedType count against us is never true
// here, so the class key's default alone decides.
int CImageFormatList::IsOwnProgId(const std::u16string& extension)
{
    std::u16string value;
    if (!CRegistry(HKEY_CLASSES_ROOT).ReadString(DotExtension(extension).c_str(), nullptr, value))
        return 0;
    return SameNoCase(value, OwnProgId(extension)) ? 1 : 0;
}

int CImageFormatList::IsUserChoiceOwn(const std::u16string& extension)
{
    CRegistry registry(HKEY_CURRENT_USER);
    const std::u16string key = FileExtsKey(extension);
    const std::u16string own = OwnProgId(extension);
    const std::u16string userChoice = key + u"\\UserChoice";
    // A place that holds no value does not count against the viewer; one value naming another
    // program does. With no per-user values for JPG the answer is 1, with a UserChoice Progid of
    // "jpegfile" it is 0.
    const struct {
        const std::u16string& key;
        const char16_t* name;
    } places[] = { { key, u"Application" }, { key, u"Progid" }, { key, nullptr }, { userChoice, u"Progid" } };
    for (const auto& place : places) {
        std::u16string value;
        if (registry.ReadString(place.key.c_str(), place.name, value) && !SameNoCase(value, own))
            return 0;
    }
    return 1;
}

void CImageFormatList::RefreshStates()
{
    for (auto& format : m_formats) {
        const std::u16string extension = format->GetExtension();
        format->SetEnabled(IsOwnProgId(extension) && IsUserChoiceOwn(extension) ? 1 : 0);
    }
}

int CImageFormatList::AreAllEnabled() const
{
    // The flags are combined bit by bit, so they have to be 0 or 1: a flag of 2 would give 1 & 2 =
    // 0.
    int all = 1;
    for (const auto& format : m_formats)
        all &= format->IsEnabled();
    return all;
}

void CImageFormatList::SetAllEnabled(int flag)
{
    for (auto& format : m_formats)
        format->SetEnabled(flag);
}

int CImageFormatList::IsEnabledAt(int index) const
{
    const CImageFormat* format = GetAt(index);
    return format ? format->IsEnabled() : 0;
}

void CImageFormatList::SetEnabledAt(int index, int flag)
{
    if (index >= 0 && index < GetCount())
        m_formats[static_cast<size_t>(index)]->SetEnabled(flag);
}

int CImageFormatList::ApplyAll()
{
    if (!CVeloraAdminApi::GetInstance().Initialize()) {
        RefreshStates();
        return 0;
    }
    int written = 0;
    for (const auto& format : m_formats)
        written |= ApplyFormat(*format);
    if (written == 1)
        Mirror();
    return written;
}

void CImageFormatList::ReclaimUserChoices()
{
    // This works from the class keys, not from the flags in memory. If no class key names the
    // viewer, flags and desktop stay as they are; otherwise the flags are re-read first, because
    // Mirror depends on them.
    bool changed = false;
    for (const auto& format : m_formats) {
        const std::u16string extension = format->GetExtension();
        if (IsOwnProgId(extension)) {
            ClaimUserChoice(extension, OwnProgId(extension));
            changed = true;
        }
    }
    if (changed) {
        RefreshStates();
        Mirror();
    }
}

// A MIME type shared by several extensions (JPG, JPE, JPEG) is the viewer's while any of them is.
void CImageFormatList::Mirror()
{
    if (!m_desktop)
        return;
    // An empty set is handed over too, since that is how the desktop learns to give back the types
    // the viewer held.
    std::set<std::string> types;
    for (const auto& format : m_formats) {
        if (format->IsEnabled() && *format->GetMimeType())
            types.insert(format->GetMimeType());
    }
    m_desktop->Apply(types);
}

int CImageFormatList::ApplyFormat(const CImageFormat& format)
{
    const std::u16string extension = format.GetExtension();
    const std::u16string dotExtension = DotExtension(extension);
    const std::u16string own = OwnProgId(extension);
    if (!CVeloraAdminApi::GetInstance().Initialize())
        return 0;
    CRegistry classes(HKEY_CLASSES_ROOT);
    std::u16string perceived;
    const std::u16string progId = format.IsEnabled() ? own : format.GetWindowsProgID();
    if (format.IsEnabled()) {
        SetValueVerified(HKEY_CLASSES_ROOT, dotExtension, REG_SZ, u"", own);
        // The PerceivedType is moved to a name of our own so that turning the type off can put it
        // back. When a type is applied twice, the second pass finds no PerceivedType and leaves
        // the saved one alone.
        if (classes.ReadString(dotExtension.c_str(), kPerceivedType, perceived)) {
            DeleteValueVerified(HKEY_CLASSES_ROOT, dotExtension, kPerceivedType);
            SetValueVerified(HKEY_CLASSES_ROOT, dotExtension, REG_SZ, kSavedPerceivedType, perceived);
        }
        SetValueVerified(HKEY_CLASSES_ROOT, dotExtension + kOpenWithProgids, REG_SZ, own, u"");
    } else {
        // Turning off writes the system's identifier as the default: JPG goes back to "jpegfile".
        SetValueVerified(HKEY_CLASSES_ROOT, dotExtension, REG_SZ, u"", progId);
        if (classes.ReadString(dotExtension.c_str(), kSavedPerceivedType, perceived)) {
            DeleteValueVerified(HKEY_CLASSES_ROOT, dotExtension, kSavedPerceivedType);
            SetValueVerified(HKEY_CLASSES_ROOT, dotExtension, REG_SZ, kPerceivedType, perceived);
        }
    }
    ClaimUserChoice(extension, progId);
    return 1;
}

int CImageFormatList::ClaimUserChoice(const std::u16string& extension, const std::u16string& progId)
{
    CRegistry registry(HKEY_CURRENT_USER);
    const std::u16string key = FileExtsKey(extension);
    // Earlier choices are cleared before the new identifier is written, since IsUserChoiceOwn
    // reads these places and one foreign value there is enough to make it answer 0.
    registry.Delete(key.c_str(), u"ProgID");
    registry.Delete(key.c_str(), u"Application");
    registry.Delete((key + u"\\UserChoice").c_str(), nullptr);
    if (!registry.WriteString(key.c_str(), nullptr, progId.c_str()))
        return 0;
    return registry.WriteString((key + kOpenWithProgids).c_str(), nullptr, progId.c_str()) ? 1 : 0;
}

// The elevated write takes a character count; the text is handed whole.
int CImageFormatList::SetValueVerified(
    HKEY root, const std::u16string& subKey, DWORD type, const std::u16string& name, const std::u16string& text)
{
    // The elevated write is checked by reading the value back. If another text is found, a direct
    // write is tried; if nothing can be read, the answer is 0 without a second attempt.
    CVeloraAdminApi::GetInstance().RegSetValue(
        root, subKey.c_str(), type, name.c_str(), text.c_str(), static_cast<DWORD>(text.size()));
    CRegistry registry(root);
    std::u16string stored;
    if (!registry.ReadString(subKey.c_str(), name.c_str(), stored))
        return 0;
    if (stored == text)
        return 1;
    return registry.WriteString(subKey.c_str(), name.c_str(), text.c_str()) ? 1 : 0;
}

void CImageFormatList::DeleteValueVerified(HKEY root, const std::u16string& subKey, const std::u16string& name)
{
    CVeloraAdminApi::GetInstance().RegDelValue(root, subKey.c_str(), name.c_str());
    CRegistry registry(root);
    std::u16string stored;
    // The direct delete is the fallback for a value that outlived the elevated one; a value left
    // empty counts as deleted.
    if (registry.ReadString(subKey.c_str(), name.c_str(), stored) && !stored.empty())
        registry.Delete(subKey.c_str(), name.c_str());
}

} // namespace viewer
