/*
 * Shows a collection of separate photo paths as if it were one folder. OpenFolder asks the
 * installed source for the paths, turns each usable one into a photo content inside a newly made
 * folder object, sorts that folder and puts it in place of the shown one only if the two differ.
 * The folder passed in is not listed; it is merely remembered as the announced folder.
 * ReloadCollection takes the same road with a null folder and then restores the selection and the
 * scroll offset.
 */
#include "thumbs/lists/CLocalSearchThumbList.h"

#include "suitelists/CThumbView.h"
#include "suitelists/ContentPath.h"

#include "content/folders/CSupportFileFormat.h"
#include "content/folders/CZPContentBase.h"
#include "content/folders/ContentManager.h"
#include "content/folders/PidlUtil.h"
#include "shlobj.h"
#include "suitelists/CThumbImageCache.h"
#include "thumbs/lists/ListPaths.h"
#include "suitelists/CFolderView.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <mutex>

namespace viewer {

using namespace content;

using namespace suitelists;

namespace {

// Lock and map are both built on first use, so a source can be installed before any list has been
// made.
std::mutex& SourceLock()
{
    static std::mutex lock;
    return lock;
}

std::map<int, CollectionSource>& Sources()
{
    static std::map<int, CollectionSource> sources;
    return sources;
}

// The folders of collected photos. A photo points at its folder without a reference, and the
// loader's thread may still hold a photo of a collection the list has dropped: the folders
// are kept for the process (one empty folder object per directory ever collected).
FolderRef KeptParentFolder(ContentManager& contents, const std::u16string& directory)
{
    static std::mutex lock;
    static std::map<std::u16string, FolderRef> kept;
    // The lock covers lookup and creation together, so two calls for one directory get the same
    // object. A creation that failed leaves an empty entry, and the next call tries again.
    std::lock_guard guard(lock);
    FolderRef& folder = kept[directory];
    if (!folder)
        folder = FolderRef::Adopt(contents.CreateFolderForPath(directory.c_str()));
    return folder;
}

// One process-wide running number for the collections' contents.
int32_t NextSearchId()
{
    // Each photo content built gets a fresh number, so the same photo has another id after a
    // rebuild. That is why ReloadCollection compares paths and not ids.
    static std::atomic<int32_t> next { 1 };
    return next++;
}

} // namespace

void SetCollectionSource(int listId, CollectionSource source)
{
    std::lock_guard guard(SourceLock());
    Sources()[listId] = std::move(source);
}

CLocalSearchThumbList::CLocalSearchThumbList(int listId, std::u16string collectionName, int emptyImage)
    : m_name(std::move(collectionName))
    , m_emptyImage(emptyImage)
{
    SetListId(listId);
}

std::u16string CLocalSearchThumbList::GetCollectionFolderPath() const
{
    LPWSTR data = nullptr;
    const HRESULT found = SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &data);
    const std::u16string base = SUCCEEDED(found) && data ? data : u"";
    CoTaskMemFree(data);
    // Without a local data folder the result is empty, and OpenFolder then stops before it builds
    // anything.
    if (base.empty())
        return {};
    const std::u16string path = base + u"/Velora/Glimmora/SearchFolders/" + m_name;
    std::error_code error;
    std::filesystem::create_directories(NativePathUtf8(path), error);
    return path;
}

std::vector<std::u16string> CLocalSearchThumbList::CollectPaths()
{
    // The source is copied under the lock and called after the lock is released, so a slow source
    // holds up nobody and may itself install another source without a deadlock.
    CollectionSource source;
    {
        std::lock_guard guard(SourceLock());
        if (auto it = Sources().find(GetListId()); it != Sources().end())
            source = it->second;
    }
    return source ? source() : std::vector<std::u16string> {};
}

void CLocalSearchThumbList::OpenFolder(CZPFolder* folder)
{
    FolderRef given(folder);
    // Collections never show the up-folder cell.
    SetUpItemFlag(0);
    m_view->SetEmptyImageIndex(m_emptyImage);
    const std::u16string folderPath = GetCollectionFolderPath();
    if (!m_contents || folderPath.empty() || !std::filesystem::is_directory(NativePathUtf8(folderPath)))
        return;
    FolderRef collection = FolderRef::Adopt(m_contents->CreateFolderForPath(folderPath.c_str()));
    if (!collection)
        return;
    CSupportFileFormat& formats = GetSupportFileFormat();
    for (const std::u16string& path : CollectPaths()) {
        // Paths of unsupported formats, and those no item list can be made for, are passed over
        // silently, so the list can show fewer photos than the source named.
        if (!formats.IsSupportedImage(path.c_str()))
            continue;
        LPITEMIDLIST item = nullptr;
        if (FAILED(PidlFromPath(path.c_str(), &item)) || !item)
            continue;
        // "/a/b/c.jpg" gives the directory "/a/b" and the name "c.jpg"; a path without a slash
        // gives an empty directory and is a name as a whole.
        const size_t slash = path.find_last_of(u"/\\");
        const std::u16string directory = slash == std::u16string::npos ? std::u16string() : path.substr(0, slash);
        const std::u16string name = slash == std::u16string::npos ? path : path.substr(slash + 1);
        FolderRef parent = KeptParentFolder(*m_contents, directory);
        // The last id lies inside the block of the full item list, so it is cloned before that
        // block is freed.
        LPITEMIDLIST last = PidlClone(PidlFindLast(item));
        PidlFree(item);
        if (!parent || !last) {
            PidlFree(last);
            continue;
        }
        int32_t id = NextSearchId();
        auto* content = new CZPSearchPhotoContent(id, last, parent.Get(), directory.c_str(), name.c_str());
        PidlFree(last);
        int32_t notify = 1;
        // The collection folder takes the content's first reference.
        if (!collection->AddContent(content, notify))
            content->Release();
    }
    // The contents were added by hand, so the folder counts as loaded without its directory being
    // read.
    collection->SetLoaded(1);
    collection->Sort(m_sortKey, m_sortAscending);
    // A null folder, as ReloadCollection passes, leaves the announced folder as it was.
    if (given) {
        given->Sort(m_sortKey, m_sortAscending);
        m_announced = given;
    }
    // The same photos in the same order keep their cells: no flicker, no thumbnail reloaded.
    if (SameContents(m_folder.Get(), collection.Get()))
        return;
    m_folder = collection;
    RebuildItems();
    m_offset = 0;
    UpdateLayout();
    if (m_hWnd)
        Invalidate(FALSE);
}

void CLocalSearchThumbList::OnCellButtonClicked(int command)
{
    // Passing the announced folder back in rebuilds the collection without changing the current
    // folder.
    if (GetListId() == kListImportant && command == static_cast<int>(CBaseLocalThumbView::kStarCommand))
        OpenFolder(m_announced.Get());
}

bool CLocalSearchThumbList::SameContents(CZPFolder* shown, CZPFolder* built)
{
    // Order counts as well: the same photos sorted another way are a difference, and so is a
    // missing folder on either side.
    if (!shown || !built || shown->GetCount() != built->GetCount())
        return false;
    for (int i = 0; i < built->GetCount(); ++i) {
        ContentRef a = shown->GetAt(i);
        ContentRef b = built->GetAt(i);
        if (!a || !b || ContentFullPath(a.Get()) != ContentFullPath(b.Get()))
            return false;
    }
    return true;
}

void CLocalSearchThumbList::ReloadCollection()
{
    // A list never opened has no rows to read again; it reads them when it is shown.
    if (!m_folder)
        return;
    // The rows are made anew, so the selection is kept by path.
    std::vector<std::u16string> selected;
    for (int i = m_view->GetFirstSelected(); i >= 0; i = m_view->GetNextSelected(i))
        if (ContentRef content = GetContentAt(i))
            selected.push_back(ContentFullPath(content.Get()));
    // Saved because OpenFolder goes back to 0 when the collection has changed. SetScrollOffset
    // below clamps the saved value if there are fewer rows now.
    const int offset = m_offset;
    OpenFolder(nullptr);
    for (int i = 0; i < m_view->GetItemCount(); ++i) {
        CBaseLocalView* item = m_view->GetItem(i);
        IZPContentBase* content = item ? item->GetContent() : nullptr;
        if (content && std::find(selected.begin(), selected.end(), ContentFullPath(content)) != selected.end())
            item->SetSelected(1);
    }
    SetScrollOffset(offset);
    PostSelectionChanged();
}

} // namespace viewer
