#include "CImageBoxWnd.h"

#include "PaintHelpers.h"
#include "UIInterfaceMgr.h"

namespace editor {

LRESULT CImageBoxWnd::OnCreate(UINT, WPARAM, LPARAM, BOOL&)
{
    const ImageBoxListFactory& factory = UIInterfaceMgr::GetImageBoxListFactory();
    RECT client {};
    GetClientRect(&client);
    for (int kind : { IImageBoxList::kEditToolList, IImageBoxList::kLayoutList }) {
        if (!factory)
            break;
        std::unique_ptr<IImageBoxList> list = factory(kind);
        if (list && list->Create(m_hWnd, client, WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_TABSTOP))
            m_lists[kind] = std::move(list);
    }
    ShowList(0);
    return 0;
}

void CImageBoxWnd::ShowList(int layout)
{
    m_shown = layout ? IImageBoxList::kLayoutList : IImageBoxList::kEditToolList;
    for (auto& list : m_lists)
        if (list && list->GetHwnd())
            ::ShowWindow(list->GetHwnd(), SW_HIDE);
    PlaceShownList();
}

void CImageBoxWnd::PlaceShownList()
{
    IImageBoxList* list = m_lists[m_shown].get();
    if (!list || !list->GetHwnd() || !m_hWnd)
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
    FillSolid(dc, { client.right - 1, 0, client.right, client.bottom }, kEdge);
    EndPaint(&paint);
    return 0;
}

} // namespace editor
