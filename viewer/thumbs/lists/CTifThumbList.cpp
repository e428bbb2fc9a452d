#include "thumbs/lists/CTifThumbList.h"

#include "ViewerCommandIds.h"
#include "common/controls/CZPControlBase.h"
#include "thumbs/cells/CThumbView.h"
#include "thumbs/views/CFolderView.h"
#include "CViewerControl.h"
#include "winuser.h"

CTifThumbList::CTifThumbList()
{
    m_view = std::make_unique<CTifFolderView>();
    m_view->SetGaps(0, 2);
    m_view->SetMargins(8, 10, 8, 10);
    m_view->SetMultiSelect(0);
    m_showName = 0;
    m_view->SetShowName(0);
    m_view->SetNameHeight(kNameHeight);
    m_cellWidth = kCellWidth;
    m_pictureHeight = kCellHeight;
    m_view->SetItemSize(kCellWidth, kCellHeight);
    m_background = kStripBackground;
}

LRESULT CTifThumbList::OnPagePress(UINT message, WPARAM wParam, LPARAM lParam, BOOL&)
{
    BOOL handled = TRUE;
    CThumbList::OnLButtonDown(message, wParam, lParam, handled);
    const POINT point { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) };
    CBaseLocalView* item = m_view->HitTest(point);
    if (item && m_owner)
        ::SendMessageW(m_owner, kPageChosenMessage, static_cast<WPARAM>(item->GetIndex()), 0);
    SetFocus();
    return 0;
}

LRESULT CTifThumbList::OnPageKey(UINT, WPARAM wParam, LPARAM lParam, BOOL&)
{
    switch (wParam) {
    case VK_PRIOR:
    case VK_LEFT:
        if (m_control)
            ControlBaseBroadcast(m_control, kPrevImage);
        break;
    case VK_NEXT:
    case VK_RIGHT:
        if (m_control)
            ControlBaseBroadcast(m_control, kNextImage);
        break;
    default:
        if (m_owner)
            ::SendMessageW(m_owner, kPageChosenMessage, static_cast<WPARAM>(lParam), 0);
        break;
    }
    return 0;
}
