/*
 * Keeps two thumbnail lists in one column and shows one of them at a time. The list objects exist
 * from window creation, while their windows are made later through MakeListWindow. That happens
 * when the shown list is placed in a visible box, when the box is painted, or when outside code
 * uses a ListHandle. Handles forward to the real list after trying to make its window, so callers
 * need not know whether the list has been seen yet. Sizing and switching both end in
 * PlaceShownList.
 */
#include "CImageBoxWnd.h"

#include "PaintHelpers.h"
#include "UIInterfaceMgr.h"
#include "lists/edit/ThumbListInterfaces.h"

namespace editor {

LRESULT CImageBoxWnd::OnCreate(UINT, WPARAM, LPARAM, BOOL&)
{
    // The lists listen to the edit set at once; their windows wait until they are seen.
    if (const ImageBoxListFactory& factory = UIInterfaceMgr::GetImageBoxListFactory())
        for (int kind : { IImageBoxList::kEditToolList, IImageBoxList::kLayoutList })
            m_lists[kind] = factory(kind);
    ShowList(0);
    return 0;
}

// Safe to repeat: a list that already has its window returns true before anything is touched.
bool CImageBoxWnd::MakeListWindow(int kind)
{
    IImageBoxList* list = m_lists[kind].get();
    if (!list || !m_hWnd)
        return false;
    if (list->GetHwnd())
        return true;
    // Making the window reads the edit set again, which drops the selection the list kept
    // meanwhile: it is given back.
    IBaseThumbList* items = list->GetBaseThumbList();
    std::vector<std::u16string> selected;
    if (items)
        items->GetSelectedPaths(selected);
    RECT client {};
    GetClientRect(&client);
    // The window is created without WS_VISIBLE, so a handle can make the list that is not shown
    // without it covering the other; PlaceShownList does the showing.
    if (!list->Create(m_hWnd, client, WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_TABSTOP))
        return false;
    if (items && !selected.empty())
        items->SelectPaths(selected, 1);
    return true;
}

// The result of MakeListWindow is ignored on purpose here: a list whose window could not be made
// is still returned, and null means there is no list of that kind.
IImageBoxList* CImageBoxWnd::MadeList(int kind)
{
    MakeListWindow(kind);
    return m_lists[kind].get();
}

IImageBoxList* CImageBoxWnd::Handle(int kind)
{
    return m_lists[kind] ? &m_handles[kind] : nullptr;
}

HWND CImageBoxWnd::ListHandle::GetHwnd() const
{
    IImageBoxList* list = m_box.MadeList(m_kind);
    return list ? list->GetHwnd() : nullptr;
}

void CImageBoxWnd::ListHandle::Relayout()
{
    if (IImageBoxList* list = m_box.MadeList(m_kind))
        list->Relayout();
}

std::vector<std::u16string> CImageBoxWnd::ListHandle::GetPaths() const
{
    IImageBoxList* list = m_box.MadeList(m_kind);
    return list ? list->GetPaths() : std::vector<std::u16string> {};
}

IBaseThumbList* CImageBoxWnd::ListHandle::GetBaseThumbList()
{
    IImageBoxList* list = m_box.MadeList(m_kind);
    return list ? list->GetBaseThumbList() : nullptr;
}

IToolThumbList* CImageBoxWnd::ListHandle::GetToolThumbList()
{
    IImageBoxList* list = m_box.MadeList(m_kind);
    return list ? list->GetToolThumbList() : nullptr;
}

ILayoutThumbList* CImageBoxWnd::ListHandle::GetLayoutThumbList()
{
    IImageBoxList* list = m_box.MadeList(m_kind);
    return list ? list->GetLayoutThumbList() : nullptr;
}

void CImageBoxWnd::ShowList(int layout)
{
    m_shown = layout ? IImageBoxList::kLayoutList : IImageBoxList::kEditToolList;
    for (auto& list : m_lists)
        if (list && list->GetHwnd())
            ::ShowWindow(list->GetHwnd(), SW_HIDE);
    PlaceShownList();
}

// Once the list has its window this returns at once, so calling it on each paint is cheap.
void CImageBoxWnd::ShowCurrentList(bool aboutToBeSeen)
{
    IImageBoxList* list = m_lists[m_shown].get();
    if (!list || list->GetHwnd() || !m_hWnd || !(aboutToBeSeen || IsWindowVisible()))
        return;
    if (MakeListWindow(m_shown))
        PlaceShownList();
}

void CImageBoxWnd::PlaceShownList()
{
    IImageBoxList* list = m_lists[m_shown].get();
    if (!list || !m_hWnd)
        return;
    // A window that exists is placed even while the box is hidden; a missing one is made here only
    // when the box is visible.
    if (!list->GetHwnd() && !(IsWindowVisible() && MakeListWindow(m_shown)))
        return;
    RECT client {};
    GetClientRect(&client);
    // The edge line stays visible.
    client.right = client.right > 0 ? client.right - 1 : 0;
    ::MoveWindow(list->GetHwnd(), client.left, client.top, client.right - client.left, client.bottom - client.top, TRUE);
    ::ShowWindow(list->GetHwnd(), SW_SHOW);
    list->Relayout();
}

LRESULT CImageBoxWnd::OnSize(UINT, WPARAM, LPARAM, BOOL&)
{
    PlaceShownList();
    return 0;
}

LRESULT CImageBoxWnd::OnPaint(UINT, WPARAM, LPARAM, BOOL&)
{
    PAINTSTRUCT paint {};
    HDC dc = BeginPaint(&paint);
    RECT client {};
    GetClientRect(&client);
    FillSolid(dc, client, kBackground);
    // With a client 120 wide the edge is the column at x 119, which the list, placed 119 wide,
    // leaves uncovered.
    FillSolid(dc, { client.right - 1, 0, client.right, client.bottom }, kEdge);
    EndPaint(&paint);
    // Painted, the box is seen: a list still without its window makes it now.
    ShowCurrentList(true);
    return 0;
}

} // namespace editor
