#include "browse/panes/CBrowserPaneSet.h"

#include "browse/panes/CBrowsePanes.h"
#include "browse/panes/CPaneHub.h"

#include "common/controls/CZPControlBase.h"
#include "content/folders/CSupportFileFormat.h"
#include "content/folders/CZPFolder.h"
#include "core/commands/ViewerCommandIds.h"
#include "fileapi.h"
#include "content/folders/ContentManager.h"
#include "winuser.h"
#include "winutf.h"

namespace viewer {

using namespace common;

using namespace content;

CBrowserPaneSet::CBrowserPaneSet(ContentManager* manager, IZPControlBase* control, CZPRegData* settings)
    : m_manager(manager)
    , m_control(control)
    , m_settings(settings)
{
}

CBrowserPaneSet::~CBrowserPaneSet()
{
    Destroy();
}

void CBrowserPaneSet::Install()
{
    if (m_installed)
        return;
    CBrowsePanes::GetInstance().Install(m_manager, m_control);
    m_installed = true;
    m_notifier.Create(HWND_MESSAGE, nullptr, nullptr, 0);
}

HWND CBrowserPaneSet::CreateLeftPane(HWND parent)
{
    if (!parent || m_myPC.m_hWnd)
        return m_myPC.m_hWnd;
    Install();
    m_myPC.SetModelParts(m_manager, m_control, m_settings);
    RECT area { 0, 0, 222, 400 };
    m_myPC.Create(parent, area, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_TABSTOP);
    Connect();
    return m_myPC.m_hWnd;
}

HWND CBrowserPaneSet::CreateHeader(HWND parent)
{
    if (!parent || m_header.m_hWnd)
        return m_header.m_hWnd;
    Install();
    m_header.SetHistory(&CBrowsePanes::GetInstance().History());
    m_header.SetControl(m_control);
    // The header's "path chosen" notice is for the tree, which the pane set holds.
    m_header.SetNotifyWindow(m_notifier.m_hWnd);
    RECT area { 0, 0, 400, CDirInfoView::kHeight };
    m_header.Create(parent, area, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN);
    if (m_header.m_hWnd)
        CPaneHub::GetInstance().SetDirInfoView(&m_header);
    Connect();
    return m_header.m_hWnd;
}

// The program opened its start folder before the browser existed: the tree and the header
// catch up with it.
void CBrowserPaneSet::Connect()
{
    if (m_connected || !m_myPC.m_hWnd || !m_header.m_hWnd)
        return;
    m_connected = true;
    Tree().AddFolderChangedForDirInfoView(
        [this](CZPFolder* folder, int hasParent, void* value) { m_header.OnFolderChanged(folder, hasParent, value); });
    Tree().AddFolderLeaving([this] { m_header.RememberListSelection(); });
    if (!m_manager)
        return;
    ContentManager::FolderHolder current = m_manager->GetCurrentFolder();
    if (current && current->GetPath())
        Tree().SelectPathText(win32::FromUtf8(win32::NativePath(current->GetPath())), 1);
}

void CBrowserPaneSet::Destroy()
{
    if (CPaneHub::GetInstance().GetDirInfoView() == &m_header)
        CPaneHub::GetInstance().SetDirInfoView(nullptr);
    if (m_header.m_hWnd)
        m_header.DestroyWindow();
    if (m_myPC.m_hWnd)
        m_myPC.DestroyWindow();
    if (m_notifier.m_hWnd)
        m_notifier.DestroyWindow();
    if (m_installed) {
        CBrowsePanes::GetInstance().Uninstall();
        m_installed = false;
    }
}

bool CBrowserPaneSet::OpenFolder(CZPFolder* folder)
{
    if (!folder || !folder->GetPath() || !m_myPC.m_hWnd)
        return false;
    // A folder of the drive's mirror is the drive tree's; the local tree would walk to the
    // nearest folder it lists (the mirror lies in a hidden folder) and open that instead.
    const std::u16string path = win32::FromUtf8(win32::NativePath(folder->GetPath()));
    CBrowsePanes::GetInstance().MakeTreeCurrentFor(path);
    CFolderTreeCtrl* tree = CPaneHub::GetInstance().GetCurrentTree();
    if (!tree)
        return false;
    tree->SelectPathText(path, 1);
    return true;
}

LRESULT CBrowserPaneSet::Notifier::OnPathChosen(UINT, WPARAM, LPARAM, BOOL&)
{
    // A typed or listed path goes to the tree that shows it: the drive's for its mirror, else
    // the local tree.
    const std::u16string path = m_owner.m_header.GetSelectedPath();
    if (path.empty())
        return 0;
    // A photo's own path opens it in the image view; folders and archives are the tree's.
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)
        && !GetSupportFileFormat().IsArchiveFile(path.c_str(), FALSE)) {
        if (m_owner.m_control)
            ControlBaseBroadcast(m_owner.m_control, kImageView, path);
        return 0;
    }
    if (m_owner.m_myPC.m_hWnd) {
        CPaneHub& hub = CPaneHub::GetInstance();
        hub.SetCurrentTree(&m_owner.Tree());
        CBrowsePanes::GetInstance().MakeTreeCurrentFor(path);
        hub.GetCurrentTree()->SelectPathText(path, 1);
    }
    return 0;
}

} // namespace viewer
