/*
 * Passes file monitor events on to the folder the viewer shows. Attach subscribes the handlers;
 * each handler first checks through FolderHolding or IsFolder that the path concerns the current
 * folder and otherwise does nothing. Handlers that change the folder hold a reference to it while
 * they rename, remove or refresh. The folder is looked up anew for each event, so the object
 * follows the viewer from folder to folder without attaching again.
 */
#include "imageview/listeners/CZPFileChangeImageEvent.h"

#include "core/commands/ViewerCommandIds.h"
#include "common/controls/CZPControlBase.h"
#include "content/folders/CZPFolder.h"
#include "content/folders/ContentManager.h"
#include "content/folders/PidlUtil.h"
#include "core/control/CViewerControl.h"
#include "core/model/CViewerModel.h"

namespace viewer {

using namespace common;

using namespace content;

CZPFileChangeImageEvent::CZPFileChangeImageEvent(CViewerControl* control)
    : m_control(control)
{
}

CZPFileChangeImageEvent::~CZPFileChangeImageEvent()
{
    Detach();
}

void CZPFileChangeImageEvent::Attach()
{
    // A second call does nothing; subscribing twice would run each handler twice per event.
    if (!m_cookies.empty())
        return;
    auto& observer = CZPFileMonitorObserver::Instance();
    using P = const std::u16string&;
    // The callbacks hold this object's pointer, so the cookies must be detached before it is
    // destroyed. For the two renames the first path is the new one and the second the old one.
    m_cookies = {
        observer.Attach(FileEvent::FileRename, [this](P first, P second) { OnFileRename(first, second); }),
        observer.Attach(FileEvent::FileCreate, [this](P first, P) { OnFileCreate(first); }),
        observer.Attach(FileEvent::FileDelete, [this](P first, P) { OnFileDelete(first); }),
        observer.Attach(FileEvent::FileUpdated, [this](P first, P) { OnFileUpdated(first); }),
        observer.Attach(FileEvent::DirRename, [this](P first, P second) { OnDirRename(first, second); }),
        observer.Attach(FileEvent::DirDelete, [this](P first, P) { OnDirDelete(first); }),
        observer.Attach(FileEvent::DirUpdated, [this](P first, P) { OnDirUpdated(first); }),
    };
}

void CZPFileChangeImageEvent::Detach()
{
    for (auto cookie : m_cookies)
        CZPFileMonitorObserver::Instance().Detach(cookie);
    // Emptying the list makes a repeated Detach harmless and lets Attach subscribe again.
    m_cookies.clear();
}

void CZPFileChangeImageEvent::SplitPath(const std::u16string& path, std::u16string* parent, std::u16string* name)
{
    // "/pics/a.jpg" gives "/pics" and "a.jpg". A bare name has an empty parent, and a path ending
    // in a separator has an empty name.
    const size_t slash = path.find_last_of(u"/\\");
    *parent = slash == std::u16string::npos ? std::u16string() : path.substr(0, slash);
    *name = slash == std::u16string::npos ? path : path.substr(slash + 1);
}

bool CZPFileChangeImageEvent::SamePath(const std::u16string& a, const std::u16string& b)
{
    // Both separators are one character long, so equal paths have equal lengths. A trailing
    // separator makes two paths differ.
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const char16_t x = a[i] == u'\\' ? u'/' : a[i];
        const char16_t y = b[i] == u'\\' ? u'/' : b[i];
        if (x != y)
            return false;
    }
    return true;
}

CZPFolder* CZPFileChangeImageEvent::CurrentFolder() const
{
    if (!m_control || !m_control->GetViewerModel())
        return nullptr;
    // A bare pointer is returned; handlers that change the folder take their own ContentRefPtr.
    return m_control->GetViewerModel()->GetContentManager().GetCurrentFolder().Get();
}

CZPFolder* CZPFileChangeImageEvent::FolderHolding(const std::u16string& path, std::u16string* name) const
{
    CZPFolder* folder = CurrentFolder();
    if (!folder || !folder->GetPath())
        return nullptr;
    std::u16string parent;
    SplitPath(path, &parent, name);
    // Only direct children match: a file in a subfolder has another parent and gives null.
    return SamePath(parent, folder->GetPath()) ? folder : nullptr;
}

bool CZPFileChangeImageEvent::IsFolder(const std::u16string& path) const
{
    CZPFolder* folder = CurrentFolder();
    return folder && folder->GetPath() && SamePath(path, folder->GetPath());
}

void CZPFileChangeImageEvent::BackToList() const
{
    if (m_control)
        ControlBaseBroadcast(m_control, kListView);
}

void CZPFileChangeImageEvent::OnFileRename(const std::u16string& newPath, const std::u16string& oldPath)
{
    std::u16string oldName;
    CZPFolder* folder = FolderHolding(oldPath, &oldName);
    if (!folder)
        return;
    ContentRefPtr<CZPFolder> hold(folder);
    // The folder still lists the file under its old name, so the lookup goes by oldPath; the
    // rename itself goes by the content's id.
    auto content = folder->FindByNameRef(oldName.c_str());
    if (!content)
        return;
    std::u16string parent, newName;
    SplitPath(newPath, &parent, &newName);
    int32_t useOperator = 0;
    folder->RenameContent(content->GetId(), newName.c_str(), useOperator);
}

void CZPFileChangeImageEvent::OnFileCreate(const std::u16string& path)
{
    std::u16string name;
    if (CZPFolder* folder = FolderHolding(path, &name)) {
        ContentRefPtr<CZPFolder> hold(folder);
        int32_t removeMissing = 1, resort = 0;
        // The new file is picked up by rereading the folder; its name is not needed.
        folder->Refresh(removeMissing, resort);
    }
}

void CZPFileChangeImageEvent::OnFileDelete(const std::u16string& path)
{
    std::u16string name;
    CZPFolder* folder = FolderHolding(path, &name);
    if (!folder)
        return;
    ContentRefPtr<CZPFolder> hold(folder);
    auto content = folder->FindByNameRef(name.c_str());
    // A name the folder doesn't list ends here, without a refresh.
    if (!content)
        return;
    // The file is already gone from the disk, so only its entry has to be removed.
    int32_t deleteFile = 0;
    folder->RemoveById(content->GetId(), deleteFile);
    int32_t removeMissing = 1, resort = 0;
    folder->Refresh(removeMissing, resort);
    if (folder->GetCount() == 0)
        BackToList();
}

void CZPFileChangeImageEvent::OnFileUpdated(const std::u16string& path)
{
    std::u16string name;
    CZPFolder* folder = FolderHolding(path, &name);
    if (!folder)
        return;
    ContentRefPtr<CZPFolder> hold(folder);
    int32_t removeMissing = 1, resort = 0;
    folder->Refresh(removeMissing, resort);
    // Counted after the refresh, which can itself drop entries.
    if (folder->GetCount() == 0) {
        BackToList();
        return;
    }
    // Looked up only now, because the refresh may have removed the content.
    if (auto content = folder->FindByNameRef(name.c_str())) {
        int32_t notify = 1;
        content->RefreshFileInfo(notify);
    }
}

void CZPFileChangeImageEvent::OnDirRename(const std::u16string& newPath, const std::u16string& oldPath)
{
    // The folder still carries its old path at this point, so that is the one to compare.
    if (!IsFolder(oldPath))
        return;
    CZPFolder* folder = CurrentFolder();
    ContentRefPtr<CZPFolder> hold(folder);
    LPITEMIDLIST list = nullptr;
    // The list made from the path is freed here once ChangePidl has returned. If the path can't be
    // converted, the folder stays as it was.
    if (SUCCEEDED(PidlFromPath(newPath.c_str(), &list)) && list) {
        folder->ChangePidl(list);
        PidlFree(list);
    }
}

void CZPFileChangeImageEvent::OnDirDelete(const std::u16string& path)
{
    // Nothing is refreshed, as there is no folder left to read.
    if (IsFolder(path))
        BackToList();
}

void CZPFileChangeImageEvent::OnDirUpdated(const std::u16string& path)
{
    if (!IsFolder(path))
        return;
    CZPFolder* folder = CurrentFolder();
    ContentRefPtr<CZPFolder> hold(folder);
    int32_t removeMissing = 1, resort = 0;
    folder->Refresh(removeMissing, resort);
    // The folder still exists but may have lost its last photo.
    if (folder->GetCount() == 0)
        BackToList();
}

} // namespace viewer
