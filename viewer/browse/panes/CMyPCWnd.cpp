/*
 * Builds the left pane as a stack of foldable sections and keeps their places, fold states and
 * saved bookmarks in step. OnCreate makes the children with empty rectangles; Layout then gathers
 * fold flags and wanted heights, lets LayoutMyPC compute the rectangles and moves the windows
 * there. The children report back through window messages, whose handlers change what is shown and
 * lay out again or broadcast to the viewer. The manager, control and settings must be set before
 * the window is created, because OnCreate passes them on.
 */
#include "browse/panes/CMyPCWnd.h"
#include "browse/panes/PaneHelpers.h"
#include "core/input/ViewerInputHandlers.h"

#include "browse/cloud/IStoviaPaneDrive.h"
#include "browse/panes/CPaneHub.h"
#include "browse/panes/CBrowsePanes.h"
#include "core/login/LoginSharing.h"

#include "SkinPaint.h"
#include "core/commands/ViewerCommandIds.h"
#include "common/controls/CZPControlBase.h"
#include "common/settings/CZPRegData.h"
#include "wingdi.h"
#include "winuser.h"

namespace viewer {

using namespace common;

using namespace skin;

namespace {

// The clip styles keep a section from painting over its own children and its neighbours.
constexpr DWORD kChildStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;

// Layout takes a rectangle without area to mean that the section gets no place at present.
bool IsEmpty(const RECT& r)
{
    return r.right <= r.left || r.bottom <= r.top;
}

} // namespace

// An id other than the first three yields the drive section's button, so the reference is valid
// for any argument.
CSkinFoldButton& CMyPCWnd::Fold(int command)
{
    switch (command) {
    case kCmdFoldBookmarks: return m_foldBookmarks;
    case kCmdFoldMyPC: return m_foldMyPC;
    case kCmdFoldTools: return m_foldTools;
    default: return m_foldStovia;
    }
}

void CMyPCWnd::MakeFoldImages()
{
    // Four states side by side: normal, hover, pressed, disabled.
    constexpr COLORREF kStates[4] = { RGB(222, 221, 221), RGB(208, 207, 207), RGB(196, 195, 195), RGB(222, 221, 221) };
    constexpr int kBackWidth = 8;
    constexpr int kArrow = 9;
    m_foldBack = std::make_unique<CImage>();
    m_foldBack->Create(kBackWidth * 4, kFoldHeight, 32);
    // State f fills eight columns from f * 8, so hover (1) takes columns 8 to 15.
    for (int f = 0; f < 4; ++f)
        for (int y = 0; y < kFoldHeight; ++y)
            for (int x = 0; x < kBackWidth; ++x)
                m_foldBack->SetPixel(f * kBackWidth + x, y, kStates[f]);
    // The pixels around the triangle take the colour of the same state in the background strip, so
    // the arrow blends in without transparency.
    auto arrow = [&](bool open) {
        auto image = std::make_unique<CImage>();
        image->Create(kArrow * 4, kArrow, 32);
        for (int f = 0; f < 4; ++f)
            for (int y = 0; y < kArrow; ++y)
                for (int x = 0; x < kArrow; ++x) {
                    // A small triangle: pointing down when open, right when folded.
                    const int u = open ? y - 2 : x - 2;
                    const int v = open ? x : y;
                    // Row or column u of the triangle spans v from u to 8 - u. When open, y = 2
                    // gives u = 0 and x from 0 to 8, while y = 6 gives u = 4 and only x = 4, the
                    // tip at the bottom. When folded, x and y change roles and the tip lies at the
                    // right.
                    const bool on = u >= 0 && u <= 4 && v >= u && v <= 8 - u;
                    image->SetPixel(f * kArrow + x, y, on ? RGB(90, 92, 98) : kStates[f]);
                }
        return image;
    };
    m_arrowFolded = arrow(false);
    m_arrowOpen = arrow(true);
}

LRESULT CMyPCWnd::OnCreate(UINT, WPARAM, LPARAM, BOOL&)
{
    MakeFoldImages();
    // The children start without size; the Layout call at the end of OnCreate and later WM_SIZE
    // messages give them their places.
    RECT none {};
    m_bookmarks.SetOwnerWindow(m_hWnd);
    m_bookmarks.Create(m_hWnd, none, u"BookMark", kChildStyle | WS_TABSTOP);
    CPaneHub::GetInstance().SetBookmarkList(&m_bookmarks);
    if (m_settings) {
        std::vector<BookmarkEntry> saved;
        for (const RegBookmark& b : m_settings->GetBookmarks())
            saved.push_back({ b.name, b.path });
        m_bookmarks.Model().Load(saved);
    }
    m_bookmarks.Relayout(false);

    // The manager is passed before Create, so the child already has it while its window is being
    // made.
    m_folderTree.SetContext(m_manager);
    m_folderTree.Create(m_hWnd, none, nullptr, kChildStyle | WS_TABSTOP);
    m_folderTree.Tree().SetControl(m_control);
    m_stovia.SetContext(m_manager, true);
    m_stovia.SetControl(m_control);
    m_stovia.Create(m_hWnd, none, nullptr, kChildStyle | WS_TABSTOP);
    m_stovia.ShowLoginPane(true);

    struct FoldRow {
        CSkinFoldButton* button;
        int command;
        std::u16string text;
        int folded;
    };
    // Without settings the sections start unfolded. The drive section does so in either case,
    // since its fold state is neither read here nor saved in OnDestroy.
    const FoldRow folds[] = {
        { &m_foldBookmarks, kCmdFoldBookmarks, PaneText(u"MYPCWND_BOOKMARK_TEXT", u"즐겨찾기"),
            m_settings ? m_settings->GetTreeFoldBookmark() : 0 },
        { &m_foldMyPC, kCmdFoldMyPC, PaneText(u"MYPCWND_MYCOMPUTER_TEXT", u"내 컴퓨터"),
            m_settings ? m_settings->GetTreeFoldMyPC() : 0 },
        { &m_foldStovia, kCmdFoldStovia, u"Stovia", 0 },
        { &m_foldTools, kCmdFoldTools, u"", m_settings ? m_settings->GetTreeFoldBtnTools() : 0 },
    };
    for (const FoldRow& row : folds) {
        // The tools section has pictures of its own; drawn ones stand in without the package.
        const bool tools = row.command == kCmdFoldTools;
        CImage* back = PanePicture(tools ? u"/Assets/Images/Main/Tree/btn_left_title_02.png"
                                         : u"/Assets/Images/Main/Tree/btn_left_title_01.png");
        CImage* folded = PanePicture(tools ? u"/Assets/Images/Main/Tree/btn_left_arrow_02.png"
                                           : u"/Assets/Images/Main/Tree/img_left_arrow_02.png");
        CImage* open = PanePicture(tools ? u"/Assets/Images/Main/Tree/btn_left_arrow_01.png"
                                         : u"/Assets/Images/Main/Tree/img_left_arrow_01.png");
        // The pictures are used as a full set or not at all: one missing picture switches the row
        // to the drawn set, so a header never mixes the two.
        if (back && folded && open)
            row.button->SetImages(back, folded, open);
        else
            row.button->SetImages(m_foldBack.get(), m_arrowFolded.get(), m_arrowOpen.get());
        // The command given here is the id by which OnCommand recognises the section.
        row.button->SetNotify(m_hWnd, static_cast<WORD>(row.command));
        row.button->SetTopLineColor(row.command == kCmdFoldBookmarks ? RGB(83, 83, 83) : RGB(163, 162, 162));
        row.button->SetTopLine(1, 0);
        if (row.command == kCmdFoldTools)
            row.button->SetDropTarget(0);
        row.button->Create(m_hWnd, none, row.text.c_str(), kChildStyle);
        row.button->SetFolded(row.folded);
    }
    // Sign-in events, also those handed over by another suite window, reach the listeners
    // through this pane.
    GetLoginManager().SetOwnerWindow(m_hWnd);
    // This follows the loop because the count is written into the bookmark header, which has no
    // window before that.
    UpdateBookmarkCount();

    m_treeButtons.Create(m_hWnd, none, u"TreeButtonsWnd", kChildStyle | WS_TABSTOP);
    m_treeButtons.SetOwnerWindow(m_hWnd);
    m_treeButtons.SetMargins(0, 5, 0, 5);
    m_treeButtons.SetRowHeight(23);
    m_treeButtons.AddItem({ PaneText(u"DIRINFOVIEW_RECENT_TEXT", u"최근 사진"), kCmdRecent, kCmdDeleteRecent,
                              u"/Assets/Images/Main/Tree/icon_left_clock_01.png" },
        false);
    m_treeButtons.AddItem({ PaneText(u"DIRINFOVIEW_IMPORTANT_TEXT", u"중요 사진"), kCmdImportant, 0,
                              u"/Assets/Images/Main/Tree/icon_left_star_01.png" },
        false);
    m_treeButtons.Layout(false);

    m_basket.SetContentManager(m_manager);
    m_basket.SetControl(m_control);
    m_basket.Create(m_hWnd, none, u"BasketWnd", kChildStyle | WS_TABSTOP);
    // The present sign-in state is treated as an event, which sets the login pane and runs the
    // first Layout. It stands last because Layout reads and moves the children created above.
    OnLoginEvent(CurrentStoviaState() == IStoviaPaneDrive::kOpen ? 1 : 0);
    return 0;
}

// WM_DESTROY reaches the parent before its children, so the fold buttons still have their windows
// when their states are saved.
LRESULT CMyPCWnd::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled)
{
    if (m_settings) {
        m_settings->SetTreeFoldBookmark(0, m_foldBookmarks.GetFolded());
        m_settings->SetTreeFoldMyPC(0, m_foldMyPC.GetFolded());
        m_settings->SetTreeFoldBtnTools(0, m_foldTools.GetFolded());
        // The bookmarks shown, then those kept aside beyond the six: none is lost.
        RegBookmarkList list;
        for (const BookmarkEntry& e : m_bookmarks.Model().ToSave())
            list.push_back({ e.name, e.path });
        m_settings->SetBookmarks(0, list);
        m_settings->SaveBookmarks();
    }
    CPaneHub& hub = CPaneHub::GetInstance();
    // The hub holds a plain pointer to this pane's member, so it must be cleared here, unless
    // another bookmark list has been registered since.
    if (hub.GetBookmarkList() == &m_bookmarks)
        hub.SetBookmarkList(nullptr);
    // The message is left unhandled so that the default processing still sees it.
    handled = FALSE;
    return 0;
}

void CMyPCWnd::UpdateBookmarkCount()
{
    const int count = m_bookmarks.GetCount();
    std::u16string text;
    // Decimal digits are ASCII, so each char widens directly to UTF-16: 12 becomes "12". A count
    // of 0 is shown as no text at all.
    for (char c : std::to_string(count))
        text += static_cast<char16_t>(c);
    if (m_foldBookmarks.m_hWnd)
        m_foldBookmarks.SetSubText(count ? text.c_str() : u"");
}

// A null handle, such as that of a child whose creation failed, is skipped. MoveWindow wants a
// size, so edges 10 and 210 become a width of 200.
void CMyPCWnd::Place(HWND window, const RECT& r)
{
    if (window)
        ::MoveWindow(window, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
}

// Layout shows a section that gets a rectangle but never hides one: an empty rectangle only leaves
// the window as it was. Whoever folds a section must therefore hide its content, as OnCommand
// does.
void CMyPCWnd::Layout()
{
    MyPCLayoutInput in;
    GetClientRect(&in.client);
    in.bookmarksFolded = m_foldBookmarks.GetFolded() != 0;
    in.myPCFolded = m_foldMyPC.GetFolded() != 0;
    in.toolsFolded = m_foldTools.GetFolded() != 0;
    in.stoviaFolded = m_foldStovia.GetFolded() != 0;
    in.bookmarkContentHeight = m_bookmarks.GetContentHeight();
    in.toolsWantedHeight = m_treeButtons.GetWantedHeight();
    // The login pane counts in the computation, so a change of its visibility has to be followed
    // by another Layout.
    in.loginShown = m_stovia.IsLoginPaneShown();
    m_layout = LayoutMyPC(in);
    // If the layout placed nothing, its rectangles are not applied and the windows stay where they
    // are.
    if (!m_layout.placed)
        return;
    Place(m_foldBookmarks, m_layout.bookmarkFold);
    if (!IsEmpty(m_layout.bookmarks)) {
        Place(m_bookmarks, m_layout.bookmarks);
        m_bookmarks.ShowWindow(SW_SHOW);
    }
    Place(m_foldMyPC, m_layout.myPCFold);
    m_foldMyPC.SetTopLine(m_layout.myPCTopLine ? 1 : 0, 0);
    Place(m_basket, m_layout.basket);
    if (!IsEmpty(m_layout.toolButtons)) {
        Place(m_treeButtons, m_layout.toolButtons);
        m_treeButtons.ShowWindow(SW_SHOW);
    }
    Place(m_foldTools, m_layout.toolsFold);
    if (!IsEmpty(m_layout.folderTree)) {
        Place(m_folderTree, m_layout.folderTree);
        m_folderTree.ShowWindow(SW_SHOW);
    }
    Place(m_foldStovia, m_layout.stoviaFold);
    m_foldStovia.SetTopLine(m_layout.stoviaTopLine ? 1 : 0, 1);
    if (!IsEmpty(m_layout.stoviaPane)) {
        Place(m_stovia, m_layout.stoviaPane);
        m_stovia.ShowWindow(SW_SHOW);
    }
}

LRESULT CMyPCWnd::OnSize(UINT, WPARAM, LPARAM, BOOL&)
{
    Layout();
    // The one-pixel line at the right and bottom moves with the size, so the whole pane is painted
    // again.
    Invalidate();
    return 0;
}

LRESULT CMyPCWnd::OnPaint(UINT, WPARAM, LPARAM, BOOL&)
{
    CSkinPaint paint(m_hWnd);
    HDC dc = paint.dc();
    RECT r = paint.client();
    HBRUSH edge = CreateSolidBrush(RGB(76, 76, 76));
    FillRect(dc, &r, edge);
    DeleteObject(edge);
    // The first fill covers everything in the edge colour, the second all but the last column and
    // row. In a pane of 222 by 400 the background reaches x = 220 and y = 398, which leaves a line
    // at the right and bottom.
    r.right -= 1;
    r.bottom -= 1;
    HBRUSH back = CreateSolidBrush(RGB(234, 233, 233));
    FillRect(dc, &r, back);
    DeleteObject(back);
    return 0;
}

LRESULT CMyPCWnd::OnCommand(UINT, WPARAM wParam, LPARAM lParam, BOOL& handled)
{
    const int id = LOWORD(wParam);
    switch (id) {
    case kCmdFoldBookmarks:
        // By the WM_COMMAND convention a zero lParam means that no control sent the command, so
        // the section is unfolded here. After a click the button already holds its new state,
        // which is only read.
        if (lParam == 0 && m_foldBookmarks.GetFolded())
            m_foldBookmarks.SetFolded(0); // a bookmark was added while folded
        m_bookmarks.ShowWindow(m_foldBookmarks.GetFolded() ? SW_HIDE : SW_SHOW);
        Layout();
        m_foldMyPC.Invalidate();
        return 0;
    case kCmdFoldMyPC:
        // Only hiding is needed here; Layout shows the tree again once the unfolded section gets a
        // rectangle.
        if (m_foldMyPC.GetFolded())
            m_folderTree.ShowWindow(SW_HIDE);
        Layout();
        return 0;
    case kCmdFoldTools:
        if (m_foldTools.GetFolded())
            m_treeButtons.ShowWindow(SW_HIDE);
        Layout();
        return 0;
    case kCmdFoldStovia:
        SendClickCode(23, 3);
        m_stovia.ShowWindow(m_foldStovia.GetFolded() ? SW_HIDE : SW_SHOW);
        Layout();
        return 0;
    case kCmdRecent:
    case kCmdImportant:
        // The command id itself is broadcast as the view style, which is why OnViewStyleChanged
        // can compare a style with the same ids.
        if (m_control)
            ControlBaseBroadcast(m_control, kSetViewStyle, id);
        return 0;
    default: handled = FALSE; return 0;
    }
}

// Keeps the style for OnLoginEvent, which needs to know whether the drive's list is showing. The
// collection lists belong to no bookmark, so they clear the bookmark selection; other styles leave
// it alone.
void CMyPCWnd::OnViewStyleChanged(int style)
{
    m_viewStyle = style;
    if (style == kCmdRecent || style == kCmdImportant)
        m_bookmarks.SetSelectedPath(nullptr);
    if (m_treeButtons.m_hWnd)
        m_treeButtons.MarkCommand(style);
}

// The login pane follows the drive's state as it is now, not the code. The code goes on to the
// cloud pane, and 0 stands for signed out in the check below.
void CMyPCWnd::OnLoginEvent(int code)
{
    m_stovia.ShowLoginPane(CurrentStoviaState() != IStoviaPaneDrive::kOpen);
    m_stovia.OnLoginEvent(code);
    Layout();
    // Signed out while the drive's list shows: back to the folder list and the local tree, which
    // opens its folder again; the history of drive folders is of no use any more.
    CPaneHub& hub = CPaneHub::GetInstance();
    CFolderTreeCtrl* local = hub.GetFolderTree();
    if (code != 0 || m_viewStyle != kListStovia || !local)
        return;
    if (m_control)
        ControlBaseBroadcast(m_control, kSetViewStyle, kListLocal);
    hub.SetCurrentTree(local);
    // Cleared before the local folder is opened again, so an entry added by that opening is not
    // wiped.
    CBrowsePanes::GetInstance().History().Clear();
    if (local->IsWindow())
        local->OnItemSelected(local->GetSelectedItem(), 0);
}

// The state is read afresh instead of being taken from the message, and becomes 1 for an open
// drive and 0 for any other state.
LRESULT CMyPCWnd::OnRefreshStovia(UINT, WPARAM, LPARAM, BOOL&)
{
    OnLoginEvent(CurrentStoviaState() == IStoviaPaneDrive::kOpen ? 1 : 0);
    return 0;
}

LRESULT CMyPCWnd::OnDeleteAllRecent(UINT, WPARAM, LPARAM, BOOL&)
{
    if (!m_control)
        return 0;
    const std::u16string text = PaneText(u"RECENT_DELETE_ALL_THUMB", u"최근 사진 목록을 모두 지울까요?");
    const std::u16string caption = PaneText(u"TITLE", u"Kelvo Viewer");
    // When m_ask is set it replaces the message box and must answer with the same codes. Anything
    // but IDYES, including the 0 of a box that failed to open, keeps the list.
    const int answer
        = m_ask ? m_ask(text, caption, MB_YESNO) : MessageBoxW(m_hWnd, text.c_str(), caption.c_str(), MB_YESNO);
    if (answer == IDYES)
        ControlBaseBroadcast(m_control, kDeleteAllRecentThumb);
    SendClickCode(0, 11);
    return 0;
}

LRESULT CMyPCWnd::OnBookmarksChanged(UINT, WPARAM, LPARAM, BOOL&)
{
    UpdateBookmarkCount();
    // Adding or removing bookmarks changes the height of their section, so the sections have to be
    // placed again.
    Layout();
    return 0;
}

// One message serves two steps: with lParam 0 it brings a path pointer in wParam, and with lParam
// 1 it is the follow-up this window posted to itself.
LRESULT CMyPCWnd::OnOpenBookmark(UINT, WPARAM wParam, LPARAM lParam, BOOL&)
{
    if (!m_control)
        return 0;
    if (lParam == 0) {
        // Opened after the bookmark list's click has finished.
        m_pendingBookmark.clear();
        if (auto* path = reinterpret_cast<LPCWSTR>(wParam); path && *path) {
            // The text is copied because the sender's pointer need not be valid when the posted
            // message arrives. A second request before that replaces the path, and both follow-ups
            // then open the newer one.
            m_pendingBookmark = path;
            PostMessage(CBookMarkView::kMsgOpenBookmark, 0, 1);
        }
        return 0;
    }
    CFolderTreeCtrl* tree = CPaneHub::GetInstance().GetFolderTree();
    if (m_pendingBookmark.empty() || !tree)
        return 0;
    // The local tree is made current before the selection, so code that asks the hub meanwhile
    // does not get the drive's tree.
    CPaneHub::GetInstance().SetCurrentTree(tree);
    tree->SelectPathText(m_pendingBookmark, 1);
    ControlBaseBroadcast(m_control, kSetViewStyle, CFolderTreeCtrl::kListStyleLocal);
    return 0;
}

} // namespace viewer
