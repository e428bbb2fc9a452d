/*
 * Shows one folder of the cloud drive's local mirror, or nothing when no drive is signed in or the
 * folder lies outside the mirror. OpenFolder checks the path, brings the mirror directory in line
 * with the drive's listing and then hands over to the base class, which loads the folder and ends
 * by calling Sort. That call is virtual, so the Sort defined here makes and lays out the cells.
 * KeyFor tells the base class's key handler which keys do something.
 */
#include "thumbs/lists/CStoviaThumbList.h"

#include "core/control/CViewerControl.h"
#include "core/model/CViewerModel.h"
#include "core/commands/ViewerCommandIds.h"
#include "browse/cloud/IStoviaPaneDrive.h"
#include "browse/cloud/StoviaCache.h"
#include "common/controls/CZPControlBase.h"
#include "content/folders/CZPFolder.h"
#include "suitelists/CThumbView.h"
#include "thumbs/lists/ListPaths.h"
#include "suitelists/CFolderView.h"

#include <filesystem>

namespace viewer {

using namespace common;

using namespace content;

using namespace suitelists;

CStoviaThumbList::CStoviaThumbList()
{
    // The base constructor has already made and set up a view for local folders. This one replaces
    // it, so size, gaps, margins and name settings have to be given again.
    m_view = std::make_unique<CStoviaFolderView>();
    m_view->SetItemSize(m_cellWidth, m_pictureHeight);
    m_view->SetGaps(10, 10);
    m_view->SetMargins(30, 10, 10, 20);
    m_view->SetNameHeight(kNameHeight);
    m_view->SetShowName(m_showName);
    SetListId(kListCloud);
    SetSortOrder(kUploadOrderKey, 0);
    SetDropTargetEnabled(0);
}

bool CStoviaThumbList::IsInDriveMirror(const std::u16string& path)
{
    IStoviaPaneDrive* drive = GetStoviaDrive();
    if (!drive || !drive->IsSignedIn() || path.empty())
        return false;
    const std::u16string rootText = drive->GetDriveRootPath();
    if (rootText.empty())
        return false;
    // Normalising works on the text alone: "/drive/../x" becomes "/x" and so does not count as
    // inside "/drive".
    const std::filesystem::path root = std::filesystem::path(rootText).lexically_normal();
    const std::filesystem::path inside = std::filesystem::path(path).lexically_normal();
    // Component by component: /drive/a is not inside /drive/ab.
    auto r = root.begin();
    auto p = inside.begin();
    for (; r != root.end(); ++r) {
        // A root written with a slash at its end has an empty last component, which the path need
        // not have; passing over it lets "/drive/" match "/drive/a". The root itself also counts
        // as inside.
        if (r->empty())
            continue;
        if (p == inside.end() || *r != *p)
            return false;
        ++p;
    }
    return true;
}

namespace {

struct CloudKey {
    int key;
    bool control;
    CThumbList::ListKey signedIn;
    CThumbList::ListKey signedOut;
};

using Key = CThumbList::ListKey;
// The first fitting row decides. Ctrl is asked for only where the row says so: Ctrl+Enter still
// opens, while A without Ctrl fits no row and is left to navigation.
constexpr CloudKey kCloudKeys[] = {
    { VK_RETURN, false, Key::Open, Key::Refused },
    { VK_BACK, false, Key::UpFolder, Key::Refused },
    { 'A', true, Key::SelectAll, Key::SelectAll },
    { VK_F2, false, Key::Refused, Key::Refused },
};

} // namespace

CThumbList::ListKey CStoviaThumbList::KeyFor(int key, bool control) const
{
    IStoviaPaneDrive* drive = GetStoviaDrive();
    const bool signedIn = drive && drive->IsSignedIn();
    for (const CloudKey& row : kCloudKeys)
        if (row.key == key && (!row.control || control))
            return signedIn ? row.signedIn : row.signedOut;
    return ListKey::Navigate;
}

void CStoviaThumbList::OpenFolder(CZPFolder* folder)
{
    const std::u16string path = folder ? win32::FromUtf8(ContentPathUtf8(folder)) : std::u16string();
    // With a null folder the base class still runs to its end, which empties the list.
    if (folder && !IsInDriveMirror(path))
        folder = nullptr;
    // The mirror folder follows the drive before it is shown.
    std::vector<StoviaRemoteEntry> entries;
    // If the drive gives no listing, the mirror stays as it is and is opened with what it already
    // holds.
    if (IStoviaPaneDrive* drive = folder ? GetStoviaDrive() : nullptr; drive && drive->RequestList(path, entries))
        stovia::ApplyListing(drive->GetDriveRootPath(), path, entries);
    CThumbList::OpenFolder(folder);
}

void CStoviaThumbList::Sort(int key, int order)
{
    SetSortOrder(key, order);
    // A null folder passes this test on purpose of the code below: the rebuild then clears the
    // cells.
    if (m_folder && !IsInDriveMirror(win32::FromUtf8(ContentPathUtf8(m_folder.Get()))))
        return;
    RebuildItems();
    if (m_loader)
        m_loader->ResetRequests();
    UpdateLayout();
    if (m_hWnd)
        Invalidate(TRUE);
}

void CStoviaThumbList::OpenSelectedItem()
{
    ContentRef content;
    CBaseLocalView* item = ItemToOpen(content);
    if (!item)
        return;
    switch (item->GetViewType()) {
    case kViewUpFolder: ControlBaseBroadcast(m_control, kMoveUpDir); break;
    case kViewCloudFolder:
        if (content)
            OnCurrentFolderChanged.Raise(static_cast<CZPFolder*>(content.Get()), 0);
        break;
    case kViewCloudPhoto: OpenPhoto(std::u16string()); break;
    default: break;
    }
}

} // namespace viewer
