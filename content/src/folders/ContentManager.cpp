/*
 * Turns paths and item lists into folder objects, keeps the one currently open and tells listeners
 * when it changes. A path that is or lies in an archive goes to the single archive reader the
 * manager owns, and other folders go to the shell. The constructor sets up the shared desktop
 * globals and the operator builder, which the destructor takes down again. Archives found inside
 * archives are extracted to private folders that last as long as the manager.
 */
#include "content/folders/ContentManager.h"

#include "content/folders/CSupportFileFormat.h"
#include "content/archive/CZPArkLib.h"
#include "content/archive/CZPZipFolder.h"
#include "content/folders/ContentId.h"
#include "content/folders/PidlUtil.h"

#include "fileapi.h"
#include "processthreadsapi.h"
#include "winstring.h"
#include "winutf.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include <sys/stat.h>

namespace content {

namespace {

// "C:\a\b.zip" gives "C:\a" and "b.zip"; "C:\a\" gives "C:\a" and an empty name; a path without a
// separator is all name.
void SplitFolderAndName(std::u16string_view path, std::u16string& folder, std::u16string& name)
{
    const size_t slash = path.find_last_of(u"\\/");
    if (slash == std::u16string_view::npos) {
        folder.clear();
        name = path;
        return;
    }
    folder = path.substr(0, slash);
    name = path.substr(slash + 1);
}

} // namespace

ContentManager::ContentManager()
    : m_builder(std::make_unique<CZPShellOperatorBuilder>())
    , m_unzipper(std::make_unique<CZPArkLib>())
    , m_openExtracted([](LPCWSTR file) { ShellExecuteW(nullptr, u"open", file, nullptr, nullptr, SW_SHOWNORMAL); })
{
    InitDesktopGlobals();
    SetGlobalOperatorBuilder(m_builder.get());
    AcquireShellAllocator();
}

ContentManager::~ContentManager()
{
    for (const std::u16string& folder : m_extracted) {
        std::error_code ignored;
        std::filesystem::remove_all(win32::NativePath(folder), ignored);
    }
    // The current folder goes before the reader is closed, because an archive folder is built on
    // an entry that belongs to the reader.
    m_current.Release();
    // Another manager may have installed its own builder meanwhile, and that one must stay.
    if (GetGlobalOperatorBuilder() == m_builder.get())
        SetGlobalOperatorBuilder(nullptr);
    m_builder.reset();
    if (m_unzipper->IsOpen())
        m_unzipper->Close();
    m_unzipper.reset();
    FreeDesktopGlobals();
    ReleaseShellAllocator();
}

// On failure the current folder stays as it was, and the caller gets it back only if it is an
// archive; otherwise the holder is empty. So opening an archive nested in the current one, which
// creates no folder here, returns the archive the user is in. Listeners are told only when notify
// is exactly 1.
ContentManager::FolderHolder ContentManager::OpenFolder(LPCWSTR path, int32_t flags, int32_t notify)
{
    FolderHolder previous = m_current;
    CZPFolder* folder = CreateFolderForPath(path);
    if (!folder)
        return previous && previous->GetKind() == kKindArchive ? previous : FolderHolder();
    m_current = FolderHolder::Adopt(folder);
    if (notify == 1)
        NotifyFolderChanged(m_current, flags);
    return m_current;
}

ContentManager::FolderHolder ContentManager::OpenFolderFromPidl(
    LPCITEMIDLIST absolute, LPCITEMIDLIST last, LPCWSTR path)
{
    CZPFolder* folder = CreateFolderForPidl(absolute, last, path);
    if (!folder)
        return {};
    // Holds the former folder until the listeners have run, so that one still using it does not
    // see it destroyed in the middle of the round.
    FolderHolder previous = m_current;
    m_current = FolderHolder::Adopt(folder);
    NotifyFolderChanged(m_current, 0);
    return m_current;
}

// Tests the path itself, then its parents from the nearest upwards. For "C:\a\b.zip\in\c.jpg" it
// tries "C:\a\b.zip\in" and then returns "C:\a\b.zip". Each round makes the path shorter, so the
// loop ends; the result is empty when no archive is met.
std::u16string ContentManager::FindArchivePath(LPCWSTR path)
{
    CSupportFileFormat& formats = GetSupportFileFormat();
    if (formats.IsArchiveFile(path, TRUE))
        return path;
    std::u16string current = path;
    while (!current.empty()) {
        std::u16string folder, name;
        SplitFolderAndName(current, folder, name);
        if (name.empty())
            return {};
        if (!folder.empty() && formats.IsArchiveFile(folder.c_str(), TRUE))
            return folder;
        current = folder;
    }
    return {};
}

// The reader must be open. A path that matches no entry yields the root, so the result alone does
// not tell whether the path was found.
CZPZIPBaseItem* ContentManager::FindArchiveItem(LPCWSTR path)
{
    CZPZIPBaseItem* item = m_unzipper->FindItem(path);
    return item ? item : m_unzipper->GetRootItem();
}

IZPUnzipper* ContentManager::GetOpenUnzipper()
{
    return m_unzipper->IsOpen() ? m_unzipper.get() : nullptr;
}

std::u16string ContentManager::ExtractNestedArchive(const CZPZIPBaseItem& entry)
{
    WCHAR temp[MAX_PATH];
    if (GetTempPathW(MAX_PATH, temp) == 0)
        return {};
    const std::u16string folder = win32::CreatePrivateFolder(temp, u"kelvo-");
    if (folder.empty())
        return {};
    // The reader places the item at its path inside the archive below the folder.
    std::u16string inside;
    // Names are put in front while climbing, and the root, which has no parent, is left out:
    // in.zip below docs gives "/docs/in.zip".
    for (const CZPZIPBaseItem* item = &entry; item && item->GetParent(); item = item->GetParent())
        inside = u"/" + item->Name() + inside;
    const std::u16string file = folder + inside;
    // Success of the reader is not enough: the file must exist at the expected place and be a
    // regular one. Unlike stat, lstat does not follow a symbolic link, so a link is refused here.
    struct stat st { };
    if (!m_unzipper->ExtractToFile(entry.GetKey(), folder.c_str()) || ::lstat(win32::NativePath(file).c_str(), &st) != 0
        || !S_ISREG(st.st_mode)) {
        std::error_code ignored;
        std::filesystem::remove_all(win32::NativePath(folder), ignored);
        return {};
    }
    // Recorded only on success, for the destructor to remove; a failed extraction has already
    // deleted its folder above.
    m_extracted.push_back(folder);
    return file;
}

// Returns null when there is nothing to show, which includes the case of a nested archive that was
// passed on to the shell. The caller owns the folder.
CZPFolder* ContentManager::CreateFolderForPath(LPCWSTR path)
{
    if (!path || !*path)
        return nullptr;
    std::u16string folderPart, name;
    SplitFolderAndName(path, folderPart, name);
    const std::u16string archive = FindArchivePath(path);
    if (!archive.empty()) {
        // The reader holds one archive at a time. It stays open while the paths asked for lie in
        // the same archive, compared without regard to case.
        if (m_unzipper->IsOpen() && lstrcmpiW(m_unzipper->GetArchivePath(), archive.c_str()) != 0)
            m_unzipper->Close();
        // Going to the archive itself, rather than to something inside it, closes and reopens one
        // with encrypted entries; moving about within it does not.
        if (m_unzipper->IsOpen() && m_unzipper->HasEncryptedEntries() && lstrcmpiW(path, archive.c_str()) == 0)
            m_unzipper->Close();
        if (!m_unzipper->IsOpen() && !m_unzipper->Open(nullptr, archive.c_str(), FALSE))
            return nullptr;
        CZPZIPBaseItem* entry = FindArchiveItem(path);
        if (entry && entry->GetKind() == kZipItemArchive) {
            // An archive inside the archive: extracted into a folder of its own and given to
            // the shell, so no other viewer or thread can swap the file under it.
            const std::u16string file = ExtractNestedArchive(*entry);
            if (!file.empty() && m_openExtracted)
                m_openExtracted(file.c_str());
            return nullptr;
        }
        int32_t id = NextContentId();
        return new CZPZipFolder(id, nullptr, nullptr, folderPart.c_str(), name.c_str(), entry, 0);
    }
    const DWORD attributes = GetFileAttributesW(path);
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return nullptr;
    // A plain file gets an archive folder only if the archive attribute is the sole one set;
    // combined with read-only, for instance, the result is null.
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        // A file that is no archive we can read: an empty archive folder, loaded from the start.
        if (attributes == FILE_ATTRIBUTE_ARCHIVE) {
            int32_t id = NextContentId();
            return new CZPZipFolder(id, nullptr, nullptr, folderPart.c_str(), name.c_str(), nullptr, 0);
        }
        return nullptr;
    }
    LPITEMIDLIST absolute = nullptr;
    if (!ParsePathFromDesktop(path, &absolute))
        return nullptr;
    int32_t id = NextContentId();
    // PidlFindLast points into the absolute list, so that list may be freed only after the
    // constructor has run.
    auto* folder = new CZPFolder(id, absolute, PidlFindLast(absolute), folderPart.c_str(), name.c_str());
    PidlFree(absolute);
    return folder;
}

// Without a path the item list decides, with the desktop standing in for a missing one. With both,
// it is a shell folder and an open archive is closed. With a path alone it is an archive folder,
// placed at the matching entry if the reader is open.
CZPFolder* ContentManager::CreateFolderForPidl(LPCITEMIDLIST absolute, LPCITEMIDLIST last, LPCWSTR path)
{
    int32_t id = NextContentId();
    if (!path || !*path)
        return new CZPFolder(id, absolute ? absolute : DesktopPidl(), last, u"", u"");
    std::u16string folderPart, name;
    SplitFolderAndName(path, folderPart, name);
    if (absolute) {
        if (m_unzipper->IsOpen())
            m_unzipper->Close();
        return new CZPFolder(id, absolute, last, folderPart.c_str(), name.c_str());
    }
    return new CZPZipFolder(id, nullptr, nullptr, folderPart.c_str(), name.c_str(),
        m_unzipper->IsOpen() ? FindArchiveItem(path) : nullptr, 0);
}

// Looks among the current folder's children for the item's own path, or for its parent's path if
// wholePath is zero. When nothing matches it returns the current folder, not an empty holder.
ContentManager::FolderHolder ContentManager::FindChildFolder(LPCITEMIDLIST item, int32_t wholePath)
{
    WCHAR text[MAX_PATH];
    if (!m_current || !PidlGetDisplayNameToBuffer(item, SHGDN_FORPARSING, text))
        return m_current;
    std::u16string path = text;
    if (!wholePath) {
        const size_t slash = path.find_last_of(u"\\/");
        path = slash == std::u16string::npos ? std::u16string() : path.substr(0, slash);
    }
    const std::string wanted = win32::NativePath(path);
    for (int32_t i = 0; i < m_current->GetCount(); ++i) {
        auto content = m_current->GetAt(i);
        if (!content || content->GetKind() != kKindFolder)
            continue;
        // The cast relies on the kind check just before it.
        auto* folder = static_cast<CZPFolder*>(content.Get());
        if (lstrcmpiW(win32::FromUtf8(win32::NativePath(folder->GetPath())).c_str(), win32::FromUtf8(wanted).c_str())
            == 0)
            return FolderHolder(folder);
    }
    return m_current;
}

// Ids count upwards and are not handed out again after a removal. The function is held by a shared
// pointer, so copying the list for a round shares it instead of duplicating it.
ContentManager::ListenerId ContentManager::AddListener(FolderChanged listener)
{
    const ListenerId id = m_nextListener++;
    m_listeners.push_back({ id, std::make_shared<FolderChanged>(std::move(listener)) });
    return id;
}

void ContentManager::RemoveListener(ListenerId id)
{
    std::erase_if(m_listeners, [id](const Listener& l) { return l.id == id; });
}

void ContentManager::NotifyFolderChanged(const FolderHolder& folder, int32_t flags)
{
    // A listener may add or remove listeners (its own window going away): walk a copy of the
    // list and skip those removed meanwhile; the copy keeps the one running alive.
    const std::vector<Listener> round = m_listeners;
    // A listener added during the round is not in the copy and hears of the next change first.
    for (const Listener& listener : round) {
        auto still = std::find_if(
            m_listeners.begin(), m_listeners.end(), [&](const Listener& l) { return l.id == listener.id; });
        if (still != m_listeners.end())
            (*listener.call)(folder, flags);
    }
}

} // namespace content
