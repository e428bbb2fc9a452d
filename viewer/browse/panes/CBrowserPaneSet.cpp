#include "browse/panes/CBrowserPaneSet.h"

#include "browse/panes/CBrowsePanes.h"
#include "browse/panes/CPaneHub.h"

#include "content/folders/CZPFolder.h"
#include "content/folders/ContentManager.h"
#include "winuser.h"
#include "winutf.h"

#include <algorithm>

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

void CBrowserPaneSet::Create(HWND browser)
{
    if (!browser || m_myPC.m_hWnd)
        return;
    CBrowsePanes::GetInstance().Install(m_manager, m_control);
    m_installed = true;
    m_notifier.Create(HWND_MESSAGE, nullptr, nullptr, 0);

    m_myPC.SetModelParts(m_manager, m_control, m_settings);
    RECT left { 0, 0, m_leftWidth, 400 };
    m_myPC.Create(browser, left, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_TABSTOP);

    m_header.SetHistory(&CBrowsePanes::GetInstance().History());
    m_header.SetControl(m_control);
    m_header.SetNotifyWindow(m_notifier.m_hWnd);
    RECT top { m_leftWidth, 0, m_leftWidth + 400, CDirInfoView::kHeight };
    m_header.Create(browser, top, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN);

    if (m_header.m_hWnd)
        CPaneHub::GetInstance().SetDirInfoView(&m_header);
    if (m_myPC.m_hWnd && m_header.m_hWnd) {
        Tree().AddFolderChangedForDirInfoView(
            [this](CZPFolder* folder, int hasParent, void* value) { m_header.OnFolderChanged(folder, hasParent, value); });
    }
    ShowCurrentFolder();
}

// The program opened its start folder before the browser existed: the tree and the header
// catch up with it.
void CBrowserPaneSet::ShowCurrentFolder()
{
    if (!m_manager || !m_myPC.m_hWnd)
        return;
    ContentManager::FolderHolder current = m_manager->GetCurrentFolder();
    if (current && current->GetPath())
        Tree().SelectPathText(win32::FromUtf8(win32::NativePath(current->GetPath())), 1);
}

RECT CBrowserPaneSet::Layout(const RECT& client)
{
    if (!m_myPC.m_hWnd)
        return client;
    const int width = client.right - client.left;
    const int left = std::clamp(m_leftWidth, 0, std::max(0, width));
    const int headerBottom = std::min<int>(client.top + CDirInfoView::kHeight, client.bottom);
    m_myPC.MoveWindow(client.left, client.top, left, client.bottom - client.top, TRUE);
    if (m_header.m_hWnd)
        m_header.MoveWindow(client.left + left, client.top, width - left, headerBottom - client.top, TRUE);
    return { client.left + left, headerBottom, client.right, client.bottom };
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
    CFolderTreeCtrl* tree = CPaneHub::GetInstance().GetCurrentTree();
    if (!folder || !folder->GetPath() || !tree || !m_myPC.m_hWnd)
        return false;
    tree->SelectPathText(win32::FromUtf8(win32::NativePath(folder->GetPath())), 1);
    return true;
}

LRESULT CBrowserPaneSet::Notifier::OnPathChosen(UINT, WPARAM, LPARAM, BOOL&)
{
    // A typed or listed path is a local folder: the local tree becomes the current one.
    const std::u16string path = m_owner.m_header.GetSelectedPath();
    if (!path.empty() && m_owner.m_myPC.m_hWnd) {
        CPaneHub::GetInstance().SetCurrentTree(&m_owner.Tree());
        m_owner.Tree().SelectPathText(path, 1);
    }
    return 0;
}
