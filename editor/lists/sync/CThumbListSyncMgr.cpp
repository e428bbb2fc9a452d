/*
 * Keeps the photos gathered for editing as a vector of paths and states, mirrored by a database
 * table. Adding, removing, renaming and emptying change both sides, then tell the registered
 * listeners (adding does so only on request) and last the viewer. The states live in memory alone:
 * SyncWithDb keeps them for paths still in the table, while Reload sets them all back to normal.
 * Both removals ask the user before touching anything, so a refusal leaves set and table as they
 * were. A new manager holds no entries until Reload, SyncWithDb or AddFiles fills it.
 */
#include "lists/sync/CThumbListSyncMgr.h"

#include "lists/edit/ThumbListInterfaces.h"

#include "IImageEditWindow.h"
#include "UIInterfaceMgr.h"
#include "common/text/CStringResourceMgr.h"
#include "common/windows/SuiteWindows.h"
#include "content/folders/CSupportFileFormat.h"
#include "suite/db/EditorDb.h"
#include "winuserdlg.h"

#include <algorithm>
#include <mutex>
#include <utility>

using namespace suite;

using namespace common;

using namespace content;

namespace editorlists {

namespace {

constexpr const char16_t* kRemoveCaption = u"사진 비우기";
constexpr const char16_t* kRemoveOneEdited = u"편집 중인 사진입니다.\r\n\r\n지금까지 적용된 편집 내용이 저장되지 않고\r\n"
                                             u"사진 바구니에서 제외됩니다\r\n그래도 제외하시겠습니까?";
constexpr const char16_t* kRemoveSomeEdited = u"편집 중인 사진이 있습니다.\r\n\r\n지금까지 적용된 편집 내용이 저장되지 "
                                              u"않고\r\n사진 바구니에서 제외됩니다\r\n그래도 제외하시겠습니까?";

// Owned here so that a program that never calls DestroyInstance still frees it at exit.
std::unique_ptr<CThumbListSyncMgr>& Instance()
{
    static std::unique_ptr<CThumbListSyncMgr> instance;
    return instance;
}

// The editor reads the suite's format table the first time it needs it, as the viewer does at
// start; a table someone already filled is kept.
const CSupportFileFormat& FormatTable()
{
    // The load is tried once per process, even if it leaves the table empty; a second thread
    // arriving meanwhile waits for it to finish.
    static std::once_flag loaded;
    std::call_once(loaded, [] {
        if (GetSupportFileFormat().Formats().empty())
            LoadFormatTable(HKEY_CURRENT_USER, FormatTableKey().c_str(), TRUE);
    });
    return GetSupportFileFormat();
}

} // namespace

bool IsSupportedPhoto(const std::u16string& path)
{
    return FormatTable().IsSupportedImage(path.c_str()) != FALSE;
}

bool IsUneditableFile(const std::u16string& path)
{
    return IsUneditableImage(FormatTable(), path.c_str()) != FALSE;
}

CThumbListSyncMgr::CThumbListSyncMgr()
    : m_db(std::make_unique<EditorDb>())
{
}

// Defaulted here because the header only forward-declares EditorDb, and unique_ptr needs the
// complete type to delete it.
CThumbListSyncMgr::~CThumbListSyncMgr() = default;

CThumbListSyncMgr* CThumbListSyncMgr::GetInstance()
{
    if (!Instance())
        Instance() = std::make_unique<CThumbListSyncMgr>();
    return Instance().get();
}

// Empties the entries but not the table, and tells no listener. Registrations go with the
// instance, so a later GetInstance gives a manager without listeners that has to read the table
// again.
void CThumbListSyncMgr::DestroyInstance()
{
    if (Instance()) {
        Instance()->Clear();
        Instance().reset();
    }
}

// Stores the bare pointer without owning it: the listener must not be null and has to be removed
// before it is destroyed. One added twice is told twice.
void CThumbListSyncMgr::AddListener(IThumbListSyncListener* listener)
{
    std::lock_guard lock(m_listenerLock);
    m_listeners.push_back(listener);
}

void CThumbListSyncMgr::RemoveListener(IThumbListSyncListener* listener)
{
    std::lock_guard lock(m_listenerLock);
    m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), listener), m_listeners.end());
}

// Listeners may add or remove listeners while they are told: the call goes to those present
// when the notification started and still registered when their turn comes.
template <typename Call> void CThumbListSyncMgr::Notify(Call call)
{
    // Held through the calls, so the mutex has to be recursive: a listener that adds or removes
    // one locks it again on the same thread.
    std::lock_guard lock(m_listenerLock);
    // Iterating over a copy, since a push_back or erase during a call would invalidate iterators
    // into m_listeners.
    const std::vector<IThumbListSyncListener*> present = m_listeners;
    for (IThumbListSyncListener* listener : present)
        if (std::find(m_listeners.begin(), m_listeners.end(), listener) != m_listeners.end())
            call(*listener);
}

std::vector<std::u16string> CThumbListSyncMgr::TablePaths()
{
    // Rows of files missing at the moment stay entries: the drive may come back.
    std::vector<std::u16string> paths;
    for (StoredPath& stored : m_db->GetEditablePaths())
        paths.push_back(std::move(stored.path));
    return paths;
}

void CThumbListSyncMgr::Reload()
{
    Clear();
    for (std::u16string& path : TablePaths())
        m_entries.push_back({ std::move(path), kStateNormal });
}

void CThumbListSyncMgr::SyncWithDb(int notify)
{
    const std::vector<std::u16string> paths = TablePaths();
    // Surviving entries are not rebuilt, so their states and relative order last through a sync.
    std::erase_if(m_entries,
        [&](const EditEntry& entry) { return std::find(paths.begin(), paths.end(), entry.path) == paths.end(); });
    // The table lists the newest first and each new path goes to the front, so a batch ends up in
    // the order it was added. With red, blue, green added to an empty set, the table reads green,
    // blue, red, and inserting these in turn gives red, blue, green. Reload would give green,
    // blue, red.
    for (const std::u16string& path : paths)
        if (!Find(path))
            m_entries.insert(m_entries.begin(), EditEntry { path, kStateNormal });
    if (notify)
        Notify([](IThumbListSyncListener& listener) { listener.OnListReloaded(); });
}

// With notify 0 no listener is told; 1 sends OnListReloaded and then, if a row was added,
// OnFilesAdded; another value sends OnListReloaded only. The viewer is told even when every path
// was passed over.
void CThumbListSyncMgr::AddFiles(const std::vector<std::u16string>& paths, int notify)
{
    if (paths.empty())
        return;
    std::vector<std::u16string> added;
    for (const std::u16string& path : paths)
        if (!m_db->HasEditable(path) && !IsUneditableFile(path) && m_db->AddEditable(path))
            added.push_back(path);
    // Runs before OnFilesAdded so that listeners already find the new photos among the entries.
    SyncWithDb(notify);
    if (!added.empty() && notify == 1)
        Notify([&](IThumbListSyncListener& listener) { listener.OnFilesAdded(added); });
    NoticeToViewer();
}

// Paths outside the set are no error: their rows are removed too, and OnFilesRemoved reports the
// whole input.
int CThumbListSyncMgr::RemoveFiles(const std::vector<std::u16string>& paths)
{
    std::vector<std::u16string> modified;
    CollectModified(paths, modified);
    if (!modified.empty() && !ConfirmRemoveEdited(modified.size(), paths.size()))
        return 0;
    for (const std::u16string& path : paths) {
        m_db->RemoveEditable(path);
        auto it = std::find_if(
            m_entries.begin(), m_entries.end(), [&](const EditEntry& entry) { return entry.path == path; });
        if (it != m_entries.end())
            m_entries.erase(it);
    }
    Notify([&](IThumbListSyncListener& listener) { listener.OnFilesRemoved(paths); });
    NoticeToViewer();
    return 1;
}

// Does nothing when oldPath has no entry or newPath already has one, which keeps paths unique in
// the set.
void CThumbListSyncMgr::RenamePath(const std::u16string& oldPath, const std::u16string& newPath)
{
    EditEntry* entry = Find(oldPath);
    if (!entry || oldPath == newPath || Find(newPath))
        return;
    // Changed in place to keep position and state; SyncWithDb would drop the old entry and put the
    // new path in front as unedited.
    entry->path = newPath;
    m_db->RemoveEditable(oldPath);
    m_db->AddEditable(newPath);
    Notify([](IThumbListSyncListener& listener) { listener.OnListReloaded(); });
    NoticeToViewer();
}

void CThumbListSyncMgr::RemoveAll()
{
    std::vector<std::u16string> modified;
    GetModifiedPaths(modified);
    if (modified.empty()) {
        const CStringResourceMgr* texts = CStringResourceLoader::GetInstance();
        if (Ask(texts->LoadLocalizedString(u"EDIT_REMOVE_ALL_THUMB"),
                texts->LoadLocalizedString(u"EDIT_REMOVE_THUMB_TITLE"))
            != IDYES)
            return;
    } else if (!ConfirmRemoveEdited(modified.size(), m_entries.size())) {
        return;
    }
    // Collected before Clear, while the entries still hold the paths that ClosePhotos needs.
    std::vector<std::u16string> all;
    GetAllPaths(all);
    // The open documents go with the basket, their edits discarded: the user agreed above.
    if (editor::IImageEditWindow* window = editor::UIInterfaceMgr::GetImageEditWindow())
        window->ClosePhotos(all);
    m_db->ClearEditable();
    Clear();
    Notify([](IThumbListSyncListener& listener) { listener.OnAllRemoved(); });
    NoticeToViewer();
}

int CThumbListSyncMgr::ConfirmRemoveEdited(size_t modified, size_t total)
{
    if (modified == 0)
        return 1;
    // The singular text needs both counts to be 1: one edited photo among three removed gets the
    // plural one.
    const char16_t* text = modified == 1 && total == 1 ? kRemoveOneEdited : kRemoveSomeEdited;
    return Ask(text, kRemoveCaption) == IDYES ? 1 : 0;
}

// Callers go on only with IDYES, so any other result, such as the 0 of a failed message box,
// counts as a refusal.
int CThumbListSyncMgr::Ask(const std::u16string& text, const std::u16string& caption)
{
    if (m_ask)
        return m_ask(m_owner, text, caption, MB_YESNO);
    return MessageBoxW(m_owner, text.c_str(), caption.c_str(), MB_YESNO);
}

void CThumbListSyncMgr::NoticeToViewer()
{
    if (m_notice)
        m_notice();
    else
        BroadcastToSuiteWindows(0, SuiteTargetViewer, nullptr, 1);
}

// Compares paths exactly, case included. The pointer is valid only until m_entries gains or loses
// an element.
const EditEntry* CThumbListSyncMgr::Find(const std::u16string& path) const
{
    auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](const EditEntry& entry) { return entry.path == path; });
    return it == m_entries.end() ? nullptr : &*it;
}

EditEntry* CThumbListSyncMgr::Find(const std::u16string& path)
{
    // Without as_const this overload would call itself endlessly. Casting const away is sound
    // because this object is not const here.
    return const_cast<EditEntry*>(std::as_const(*this).Find(path));
}

// Setting the state an entry already has is silent, but a path outside the set is still announced,
// though nothing is stored for it.
void CThumbListSyncMgr::SetState(const std::u16string& path, int state)
{
    if (EditEntry* entry = Find(path)) {
        if (entry->state == state)
            return;
        entry->state = state;
    }
    Notify([&](IThumbListSyncListener& listener) { listener.OnStateChanged(path, state); });
}

int CThumbListSyncMgr::GetState(const std::u16string& path) const
{
    const EditEntry* entry = Find(path);
    return entry ? entry->state : kStateNormal;
}

bool CThumbListSyncMgr::AnyModified() const
{
    return std::any_of(
        m_entries.begin(), m_entries.end(), [](const EditEntry& entry) { return entry.state == kStateModified; });
}

// Appends to out without clearing it, as GetAllPaths and CollectModified do.
void CThumbListSyncMgr::GetModifiedPaths(std::vector<std::u16string>& out) const
{
    for (const EditEntry& entry : m_entries)
        if (entry.state == kStateModified)
            out.push_back(entry.path);
}

void CThumbListSyncMgr::GetAllPaths(std::vector<std::u16string>& out) const
{
    for (const EditEntry& entry : m_entries)
        out.push_back(entry.path);
}

// GetState reports a path outside the set as normal, so such paths are left out here.
void CThumbListSyncMgr::CollectModified(const std::vector<std::u16string>& paths, std::vector<std::u16string>& out) const
{
    for (const std::u16string& path : paths)
        if (GetState(path) == kStateModified)
            out.push_back(path);
}

void CThumbListSyncMgr::SetEditedOnly(int flag)
{
    m_editedOnly = flag;
    Notify([&](IThumbListSyncListener& listener) { listener.OnEditedOnlyChanged(flag); });
}

void CThumbListSyncMgr::SetMode(int mode)
{
    // Any mode but kModeAllPhotos turns the filter on. This runs before m_mode changes, so a
    // listener in OnEditedOnlyChanged still gets the old mode from GetMode.
    SetEditedOnly(mode != kModeAllPhotos ? 1 : 0);
    m_mode = mode;
    Notify([&](IThumbListSyncListener& listener) { listener.OnModeChanged(mode); });
}

bool CThumbListSyncMgr::HasModifiedCloudPhotos() const
{
    if (m_modifiedCloudCount)
        return m_modifiedCloudCount() >= 1;
    editor::IBaseThumbList* list = editor::UIInterfaceMgr::GetBaseThumbList();
    // Without a current list the answer is false.
    return list && list->GetModifiedCloudCount() >= 1;
}

} // namespace editorlists
