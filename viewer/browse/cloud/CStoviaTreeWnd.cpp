/*
 * Switches between two child windows, the sign-in pane and the drive's folder tree, and creates
 * each the first time it is shown. CreateTree reads m_manager and m_control once, so SetContext
 * and SetControl have to come before the first ShowLoginPane(false). The tree starts with a root
 * that has no path; OnLoginEvent with code 1 gives it the mirror's root through BuildRoot. Folder
 * contents come from ListDriveFolder, which copies a drive listing into the mirror.
 */
#include "browse/cloud/CStoviaTreeWnd.h"

#include "browse/cloud/IStoviaPaneDrive.h"
#include "browse/cloud/StoviaCache.h"
#include "browse/panes/CPaneHub.h"

#include "browse/panes/PaneHelpers.h"

#include "SkinPaint.h"
#include "fileapi.h"

#include <filesystem>

namespace viewer {

using namespace skin;

void CStoviaTreeWnd::ShowLoginPane(bool show)
{
    // Set first because Layout, called at the end, reads it to decide which child gets the client
    // area.
    m_loginPane = show;
    if (m_tree.m_hWnd)
        m_tree.ShowWindow(SW_HIDE);
    if (m_login.m_hWnd)
        m_login.ShowWindow(SW_HIDE);
    if (show) {
        if (!m_login.m_hWnd) {
            RECT none {};
            // Created with an empty rectangle; Layout below gives it its size.
            m_login.Create(
                m_hWnd, none, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_TABSTOP);
        }
        m_login.ShowWindow(SW_SHOW);
    } else {
        if (!m_tree.m_hWnd)
            CreateTree();
        m_tree.ShowWindow(SW_SHOW);
    }
    Layout();
}

void CStoviaTreeWnd::CreateTree()
{
    RECT none {};
    m_tree.SetListStyle(kListStyleStovia);
    m_tree.Create(
        m_hWnd, none, u"StoviaTreeCtrl", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, kTreeId);
    m_tree.SendMessage(kTreeSetItemHeight, kRowHeight, 0);
    m_tree.SetRootIcons(kDriveIcon, kDriveIconSelected);
    // The drive changes its folders itself: the tree takes no drops and has no menu or command
    // keys (a folder dragged out of it still goes).
    m_tree.SetDragDropEnabled(false);
    m_tree.SetMenuEnabled(false);
    m_tree.SetCountsClicks(false);
    m_tree.Init(m_manager);
    // Its folders are the drive's: each is listed into the mirror as the user reaches it.
    m_tree.SetFolderLister([](const std::u16string& folder) { ListDriveFolder(folder); });
    // A placeholder with an empty path, until BuildRoot inserts the root with the mirror's path.
    m_tree.InsertSingleRoot(u"Stovia", u"");
    // Drive folders that other panes make current are listed and selected here.
    m_companion = std::make_unique<CStoviaTreeCtrlEvent>(&m_tree);
    if (m_manager)
        m_companion->Hook(*m_manager);
    m_tree.SetControl(m_control);
    CPaneHub& hub = CPaneHub::GetInstance();
    // The hub gets plain pointers to members of this window; OnDestroy takes them back.
    hub.SetStoviaTree(&m_tree);
    hub.SetStoviaTreeCompanion(m_companion.get());
    // One of the two trees has the keyboard: the other shows its selection as inactive.
    if (CFolderTreeCtrl* local = hub.GetFolderTree())
        m_tree.AddPeer(local);
    WrapInSkinScroll(m_scroll, m_tree.m_hWnd, TreeScrollImages());
}

LRESULT CStoviaTreeWnd::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled)
{
    if (m_companion)
        m_companion->Unhook();
    CPaneHub& hub = CPaneHub::GetInstance();
    // Compared with this window's own tree, so that a tree registered by someone else since then
    // stays registered.
    if (hub.GetStoviaTree() == &m_tree) {
        hub.SetStoviaTree(nullptr);
        hub.SetStoviaTreeCompanion(nullptr);
    }
    if (hub.GetCurrentTree() == &m_tree)
        hub.SetCurrentTree(nullptr);
    handled = FALSE;
    return 0;
}

LRESULT CStoviaTreeWnd::OnPaint(UINT, WPARAM, LPARAM, BOOL&)
{
    CSkinPaint paint(m_hWnd);
    FillSolid(paint.dc(), paint.client(), RGB(255, 255, 255));
    return 0;
}

// The client is looked up at every call, so one installed or replaced later is used without
// setting the lister again.
void CStoviaTreeWnd::ListDriveFolder(const std::u16string& folder)
{
    IStoviaPaneDrive* drive = GetStoviaDrive();
    const std::u16string root = drive ? drive->GetDriveRootPath() : std::u16string();
    std::vector<StoviaRemoteEntry> entries;
    // An empty root also covers a null drive, so the pointer is not used then. A failed request
    // must not reach ApplyListing: an empty listing there would clear the mirror folder.
    if (!root.empty() && drive->RequestList(folder, entries))
        stovia::ApplyListing(root, folder, entries);
}

void CStoviaTreeWnd::BuildRoot(bool select)
{
    IStoviaPaneDrive* drive = GetStoviaDrive();
    if (!drive || !m_tree.m_hWnd)
        return;
    const std::u16string root = drive->GetDriveRootPath();
    std::error_code error;
    // create_directories returns false for a folder that already exists, hence the is_directory
    // test before it.
    if (root.empty()
        || !(std::filesystem::is_directory(root, error) || std::filesystem::create_directories(root, error)))
        return;
    m_tree.InsertSingleRoot(std::filesystem::path(root).filename().u16string(), root);
    CPaneHub::GetInstance().SetCurrentTree(&m_tree);
    // Fills the mirror folder on disk before the root is selected and expanded below.
    ListDriveFolder(root);
    if (select) {
        m_tree.SelectPath(root, 1);
        m_tree.Expand(m_tree.GetSelectedItem());
    }
}

void CStoviaTreeWnd::OnLoginEvent(int code)
{
    // A hidden tree gets its root too, but nothing in it is selected or expanded. Without a tree
    // window the event is ignored.
    if (code == 1 && m_tree.m_hWnd)
        BuildRoot(m_tree.IsWindowVisible() != FALSE);
}

void CStoviaTreeWnd::Layout()
{
    RECT client {};
    GetClientRect(&client);
    // A window without area is not laid out; the next WM_SIZE does it.
    if (client.right <= client.left || client.bottom <= client.top)
        return;
    // The host carries the tree; a tree without one is placed itself.
    HWND treeFrame = m_scroll.m_hWnd ? m_scroll.m_hWnd : m_tree.m_hWnd;
    if (m_loginPane) {
        // ShowLoginPane hides the tree but not its scroll host, so the host is shrunk to nothing
        // to leave the area to the sign-in pane.
        if (treeFrame)
            ::MoveWindow(treeFrame, 0, 0, 0, 0, TRUE);
        if (m_login.m_hWnd)
            m_login.MoveWindow(&client);
    } else if (treeFrame) {
        ::MoveWindow(treeFrame, client.left, client.top, client.right - client.left, client.bottom - client.top, TRUE);
    }
}

LRESULT CStoviaTreeWnd::OnSize(UINT, WPARAM, LPARAM, BOOL&)
{
    Layout();
    return 0;
}

} // namespace viewer
