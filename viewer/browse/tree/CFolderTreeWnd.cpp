/*
 * Fills its window with a folder tree and ties that tree to the other panes while the window
 * lives. Creation makes the tree, hooks its companion to the content manager and puts the tree
 * under a skin scroll window; destruction takes the hook and the registry entries back. SetContext
 * has to come before the window is created, because the manager is read in OnCreate.
 */
#include "browse/tree/CFolderTreeWnd.h"
#include "browse/panes/PaneHelpers.h"

#include "browse/bookmarks/CBookMarkView.h"
#include "browse/panes/CPaneHub.h"

#include "SkinPaint.h"
#include "winuser.h"

namespace viewer {

using namespace skin;

CFolderTreeWnd::~CFolderTreeWnd() = default;

LRESULT CFolderTreeWnd::OnCreate(UINT, WPARAM, LPARAM, BOOL&)
{
    CPaneHub& hub = CPaneHub::GetInstance();
    hub.SetCurrentTree(&m_tree);
    // A passing size: OnSize lays the tree out to the client area.
    RECT area { 0, 0, 100, 20 };
    m_tree.Create(
        m_hWnd, area, u"FolderTreeCtrl", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, kTreeId);
    m_tree.Init(m_manager);
    if (m_uiFont.Acquire(kFontPoints, FW_NORMAL, 0))
        m_tree.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_uiFont.Get()), TRUE);
    m_tree.SendMessage(kTreeSetItemHeight, kTreeRowHeight, 0);
    m_companion = std::make_unique<CZPFolderTreeCtrlEvent>(&m_tree);
    if (m_manager)
        m_companion->Hook(*m_manager);
    hub.SetFolderTree(&m_tree);
    hub.SetFolderTreeCompanion(m_companion.get());
    // The bookmark list is looked up at each call, so it may be made after this tree or be absent.
    m_tree.SetBookmarkDragQuery([] {
        CBookMarkView* bookmarks = CPaneHub::GetInstance().GetBookmarkList();
        return bookmarks && bookmarks->IsDraggingBookmark();
    });
    // The tree keeps its own scroll state; the skin host draws its bar and sends it the moves.
    WrapInSkinScroll(m_scroll, m_tree.m_hWnd, TreeScrollImages());
    return 0;
}

LRESULT CFolderTreeWnd::OnPaint(UINT, WPARAM, LPARAM, BOOL&)
{
    // OnEraseBackground reports the background as done, so this fill is what covers the area
    // around the child windows.
    CSkinPaint paint(m_hWnd);
    FillSolid(paint.dc(), paint.client(), RGB(255, 255, 255));
    return 0;
}

LRESULT CFolderTreeWnd::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled)
{
    if (m_companion)
        m_companion->Unhook();
    CPaneHub& hub = CPaneHub::GetInstance();
    // Another tree may have been registered since, so an entry is cleared only while it still
    // points at this one.
    if (hub.GetFolderTree() == &m_tree) {
        hub.SetFolderTree(nullptr);
        hub.SetFolderTreeCompanion(nullptr);
    }
    if (hub.GetCurrentTree() == &m_tree)
        hub.SetCurrentTree(nullptr);
    handled = FALSE;
    return 0;
}

LRESULT CFolderTreeWnd::OnSize(UINT, WPARAM, LPARAM lParam, BOOL&)
{
    if (m_scroll.m_hWnd)
        m_scroll.MoveWindow(0, 0, LOWORD(lParam), HIWORD(lParam));
    else if (m_tree.m_hWnd)
        m_tree.MoveWindow(0, 0, LOWORD(lParam), HIWORD(lParam));
    return 0;
}

void CFolderTreeWnd::AddBookmark()
{
    CBookMarkView* bookmarks = CPaneHub::GetInstance().GetBookmarkList();
    FolderTreeItem* selected = m_tree.GetSelectedItem();
    // The computer root has an empty path, so it cannot become a bookmark.
    if (bookmarks && selected && !selected->path.empty()) {
        const std::u16string text = PaneText(u"ADD_BOOKMARK", u"선택한 폴더를 즐겨찾기에 추가할까요?");
        const std::u16string caption = PaneText(u"ADD_BOOKMARK_TITLE", u"즐겨찾기 추가");
        const int answer
            = m_ask ? m_ask(text, caption, MB_YESNO) : MessageBoxW(m_hWnd, text.c_str(), caption.c_str(), MB_YESNO);
        if (answer == IDYES)
            bookmarks->AddBookmarkPath(selected->path);
    }
    m_tree.Invalidate();
}

LRESULT CFolderTreeWnd::OnCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled)
{
    // A high word of 0 marks a menu command; control notifications with the same id are passed on.
    if (LOWORD(wParam) == kCmdAddBookmark && HIWORD(wParam) == 0) {
        AddBookmark();
        return 0;
    }
    handled = FALSE;
    return 0;
}

} // namespace viewer
