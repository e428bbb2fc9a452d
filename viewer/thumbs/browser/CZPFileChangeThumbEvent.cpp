/*
 * Turns file system events into updates of the folder the thumbnail browser shows. An event's path
 * is split into parent and name, and the parent is compared with the shown folder's path, so
 * events from unrelated folders end without effect. A match leads either to RefreshFolder, which
 * updates folder and list as a whole, or to a narrower change of one entry, when a picture was
 * rewritten or an entry renamed in place. File events also need the browser to be the current
 * window; directory events do not. The hooks last from constructor to destructor.
 */
#include "thumbs/browser/CZPFileChangeThumbEvent.h"

#include "core/model/CViewerModel.h"
#include "core/view/CViewerView.h"
#include "core/view/ViewerWindowTypes.h"
#include "content/folders/CSupportFileFormat.h"
#include "content/folders/CZPFolder.h"
#include "thumbs/browser/CThumbnailWnd.h"
#include "thumbs/lists/CThumbList.h"
#include "thumbs/lists/ListPaths.h"

#include <algorithm>

namespace viewer {

using namespace content;

namespace {

// Brings a path to its comparing form: backslashes become slashes, A to Z become small and
// trailing separators go, so "C:\Pics\" turns into "c:/pics". Other letters stay untouched, so
// names that differ in the case of an accented letter count as different.
std::u16string Folded(std::u16string text)
{
    for (char16_t& ch : text) {
        if (ch == u'\\')
            ch = u'/';
        else if (ch >= u'A' && ch <= u'Z')
            ch = static_cast<char16_t>(ch - u'A' + u'a');
    }
    // The length test keeps the root: "/" stays "/" and does not shrink to the empty string, which
    // is what SplitPath gives as the parent of a bare name.
    while (text.size() > 1 && text.back() == u'/')
        text.pop_back();
    return text;
}

} // namespace

CZPFileChangeThumbEvent::CZPFileChangeThumbEvent(CThumbnailWnd& browser)
    : m_browser(browser)
{
    auto& observer = CZPFileMonitorObserver::Instance();
    // Callbacks take two strings, so this wraps a handler that wants one path and drops the
    // second. The returned lambda copies the member pointer and this, so it may outlive the
    // wrapper but not the object.
    const auto one = [this](void (CZPFileChangeThumbEvent::*handler)(const std::u16string&)) {
        return [this, handler](const std::u16string& first, const std::u16string&) { (this->*handler)(first); };
    };
    m_cookies.push_back(observer.Attach(
        FileEvent::FileRename, [this](const std::u16string& a, const std::u16string& b) { OnFileRename(a, b); }));
    m_cookies.push_back(observer.Attach(FileEvent::FileCreate, one(&CZPFileChangeThumbEvent::OnFileCreate)));
    m_cookies.push_back(observer.Attach(FileEvent::FileDelete, one(&CZPFileChangeThumbEvent::OnFileDelete)));
    m_cookies.push_back(observer.Attach(FileEvent::FileUpdated, one(&CZPFileChangeThumbEvent::OnFileUpdated)));
    m_cookies.push_back(observer.Attach(
        FileEvent::DirRename, [this](const std::u16string& a, const std::u16string& b) { OnDirRename(a, b); }));
    m_cookies.push_back(observer.Attach(FileEvent::DirCreate, one(&CZPFileChangeThumbEvent::OnDirCreate)));
    m_cookies.push_back(observer.Attach(FileEvent::DirDelete, one(&CZPFileChangeThumbEvent::OnDirDelete)));
    m_cookies.push_back(observer.Attach(FileEvent::DirUpdated, one(&CZPFileChangeThumbEvent::OnDirUpdated)));
    // Drives come and go as folders of the tree.
    m_cookies.push_back(observer.Attach(FileEvent::DriveAdded, one(&CZPFileChangeThumbEvent::OnDirCreate)));
    m_cookies.push_back(observer.Attach(FileEvent::DriveRemoved, one(&CZPFileChangeThumbEvent::OnDirDelete)));
}

CZPFileChangeThumbEvent::~CZPFileChangeThumbEvent()
{
    // The hooked lambdas hold this, so they must be detached before the object is gone; a later
    // event would otherwise call into freed memory.
    for (CZPFileMonitorObserver::Cookie cookie : m_cookies)
        CZPFileMonitorObserver::Instance().Detach(cookie);
}

bool CZPFileChangeThumbEvent::IsSupportedName(const std::u16string& name)
{
    CSupportFileFormat& formats = GetSupportFileFormat();
    return formats.IsSupportedImage(name.c_str()) || formats.IsArchiveFile(name.c_str(), FALSE);
}

void CZPFileChangeThumbEvent::SplitPath(const std::u16string& path, std::u16string& parent, std::u16string& name)
{
    const size_t slash = path.find_last_of(u"/\\");
    if (slash == std::u16string::npos) {
        parent.clear();
        name = path;
        return;
    }
    // A separator at position 0 is itself the parent: "/a.jpg" gives "/" and "a.jpg", while
    // "/p/a.jpg" gives "/p" and "a.jpg". A path that ends in a separator gives an empty name.
    parent = slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
    name = path.substr(slash + 1);
}

bool CZPFileChangeThumbEvent::SamePath(const std::u16string& a, const std::u16string& b)
{
    return Folded(a) == Folded(b);
}

// Empty when there is no list. Callers rely on that: a non-empty ref proves that the list pointer
// was set, so they use the list without a check of its own.
FolderRef CZPFileChangeThumbEvent::ShownFolder() const
{
    CThumbList* list = m_browser.GetList();
    return list ? list->GetCurrentFolder() : FolderRef {};
}

bool CZPFileChangeThumbEvent::BrowserInFront() const
{
    CViewerView* view = m_browser.GetView();
    return view && view->GetCurrentWndType() == kWndBrowser;
}

void CZPFileChangeThumbEvent::RefreshFolder()
{
    CThumbList* list = m_browser.GetList();
    FolderRef folder = ShownFolder();
    if (!folder)
        return;
    int32_t removeMissing = 1;
    int32_t resort = 0;
    folder->Refresh(removeMissing, resort);
    // The folder is refreshed before the list is rebuilt, and listeners are told last, because the
    // event reads selection and item count at the moment it is raised.
    list->RebuildKeepingSelection();
    list->FireSelectContentChanged();
}

// Serves deletions too, as OnFileDelete forwards here. The name test spares the refresh for files
// the lists do not show.
void CZPFileChangeThumbEvent::OnFileCreate(const std::u16string& path)
{
    FolderRef folder = ShownFolder();
    if (!BrowserInFront() || !folder)
        return;
    std::u16string parent;
    std::u16string name;
    SplitPath(path, parent, name);
    if (SamePath(parent, folder->GetPath()) && IsSupportedName(name))
        RefreshFolder();
}

void CZPFileChangeThumbEvent::OnFileUpdated(const std::u16string& path)
{
    CThumbList* list = m_browser.GetList();
    FolderRef folder = ShownFolder();
    if (!BrowserInFront() || !folder)
        return;
    std::u16string parent;
    std::u16string name;
    SplitPath(path, parent, name);
    if (!SamePath(parent, folder->GetPath()))
        return;
    if (ContentRef content = folder->FindByNameRef(name.c_str())) {
        // The picture changed: its thumbnails are made again.
        int32_t large = 1;
        // Both old thumbnails go and the file info is renewed before loading restarts, so that the
        // restart works from the changed picture.
        content->ReleaseThumbnail(large);
        int32_t small = 0;
        content->ReleaseThumbnail(small);
        int32_t notify = 1;
        content->RefreshFileInfo(notify);
        list->RestartThumbnailLoading();
        list->Invalidate(FALSE);
    }
}

void CZPFileChangeThumbEvent::OnFileRename(const std::u16string& newPath, const std::u16string& oldPath)
{
    FolderRef folder = ShownFolder();
    if (!BrowserInFront() || !folder)
        return;
    std::u16string newParent;
    std::u16string newName;
    std::u16string oldParent;
    std::u16string oldName;
    SplitPath(newPath, newParent, newName);
    SplitPath(oldPath, oldParent, oldName);
    if (!SamePath(newParent, folder->GetPath()))
        return;
    if (!SamePath(oldParent, newParent)) {
        // Moved into the folder.
        if (IsSupportedName(newName))
            RefreshFolder();
        return;
    }
    // A file renamed to a photo name appears, a photo renamed to another name goes; a photo
    // renamed in place keeps its cell.
    ContentRef content = folder->FindByNameRef(oldName.c_str());
    // Renaming "a.tmp" to "a.jpg" finds no old entry but a supported new name, and "a.jpg" to
    // "a.bak" finds an entry but an unsupported name; both refresh. With neither, as in "a.tmp" to
    // "a.bak", nothing happens.
    if (!content || !IsSupportedName(newName)) {
        // Only a photo name has a cell: the refresh adds the new one or drops the old one.
        if (IsSupportedName(newName) || content)
            RefreshFolder();
        return;
    }
    if (folder->FindByNameRef(newName.c_str()))
        return;
    int32_t useOperator = 0;
    folder->RenameContent(content->GetId(), newName.c_str(), useOperator);
}

// A new directory counts as a change of its parent: with "/p" shown, "/p/new" becomes
// OnDirUpdated("/p") and causes a refresh.
void CZPFileChangeThumbEvent::OnDirCreate(const std::u16string& path)
{
    std::u16string parent;
    std::u16string name;
    SplitPath(path, parent, name);
    OnDirUpdated(parent);
}

void CZPFileChangeThumbEvent::OnDirUpdated(const std::u16string& path)
{
    FolderRef folder = ShownFolder();
    if (folder && SamePath(path, folder->GetPath()))
        RefreshFolder();
}

void CZPFileChangeThumbEvent::OnDirDelete(const std::u16string& path)
{
    FolderRef folder = ShownFolder();
    if (!folder)
        return;
    std::u16string parent;
    std::u16string name;
    SplitPath(path, parent, name);
    // The second test covers the loss of the shown folder itself, whose parent is another folder
    // and so fails the first.
    if (SamePath(parent, folder->GetPath()) || SamePath(path, folder->GetPath()))
        RefreshFolder();
}

void CZPFileChangeThumbEvent::OnDirRename(const std::u16string& newPath, const std::u16string& oldPath)
{
    FolderRef folder = ShownFolder();
    if (!folder)
        return;
    std::u16string newParent;
    std::u16string newName;
    std::u16string oldParent;
    std::u16string oldName;
    SplitPath(newPath, newParent, newName);
    SplitPath(oldPath, oldParent, oldName);
    // This must come before the parent comparisons: a move of the shown folder would otherwise
    // reach OnDirDelete and refresh the old path instead of following the new one.
    if (SamePath(oldPath, folder->GetPath())) {
        // The shown folder itself was renamed or moved: the browser follows it.
        m_browser.FollowRenamedFolder(newPath);
        return;
    }
    // A move between directories is a removal in one and an addition in the other. As the parents
    // differ, at most one of the two calls finds its parent shown and refreshes.
    if (!SamePath(oldParent, newParent)) {
        OnDirDelete(oldPath);
        OnDirCreate(newPath);
        return;
    }
    if (!SamePath(oldParent, folder->GetPath()))
        return;
    ContentRef content = folder->FindByNameRef(oldName.c_str());
    if (content && !folder->FindByNameRef(newName.c_str())) {
        int32_t useOperator = 0;
        folder->RenameContent(content->GetId(), newName.c_str(), useOperator);
    } else if (!content) {
        RefreshFolder();
    }
}

} // namespace viewer
