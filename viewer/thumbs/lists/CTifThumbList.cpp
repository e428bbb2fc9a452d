/*
 * Draws a narrow strip of pages and passes page choices to an owner window, leaving general list
 * behaviour to CThumbList. The constructor installs its own folder view, which the press handler
 * later asks for the cell under the mouse. A press goes through the base handling first and then
 * reaches the owner as a page index, while the previous and next keys are broadcast through the
 * viewer control. Owner and control may each be null, and then their notification is skipped.
 */
#include "thumbs/lists/CTifThumbList.h"

#include "core/commands/ViewerCommandIds.h"
#include "common/controls/CZPControlBase.h"
#include "suitelists/CThumbView.h"
#include "suitelists/CFolderView.h"
#include "core/control/CViewerControl.h"
#include "gdiplus.h"
#include "winuser.h"
#include "xamlui/ZipManager.h"

namespace viewer {

using namespace common;

using namespace suitelists;

CTifThumbList::CTifThumbList()
{
    m_view = std::make_unique<CTifFolderView>();
    m_view->SetGaps(0, 2);
    m_view->SetMargins(8, 10, 8, 10);
    m_view->SetMultiSelect(0);
    // The name flag and the cell size are held by both the list and its view, so each pair is set
    // to equal values here; changing one alone would make them disagree.
    m_showName = 0;
    m_view->SetShowName(0);
    m_view->SetNameHeight(kNameHeight);
    m_cellWidth = kCellWidth;
    m_pictureHeight = kCellHeight;
    m_view->SetItemSize(kCellWidth, kCellHeight);
    m_background = kStripBackground;
    m_edgeShadows = false;
    m_groundPicture = false;
}

void CTifThumbList::DrawList(HDC dc, const RECT& client)
{
    // The base paints first, so the edge line and the scroll bar picture end up on top of the
    // cells.
    CThumbList::DrawList(dc, client);
    HBRUSH edge = CreateSolidBrush(kEdgeColour);
    const RECT line { client.right - 1, client.top, client.right, client.bottom };
    FillRect(dc, &line, edge);
    DeleteObject(edge);
    if (!(GetStyle() & WS_VSCROLL))
        DrawDisabledScrollBar(dc, client);
}

void CTifThumbList::DrawDisabledScrollBar(HDC dc, const RECT& client)
{
    XamlUi::ZipManager* package = XamlUi::ZipManager::GetInstance();
    Gdiplus::Image* up = package->GetImage(u"/Assets/Images/Main/Tif/DisableScroll/btn_tiff_scroll_arrow_dim_01.png");
    Gdiplus::Image* down = package->GetImage(u"/Assets/Images/Main/Tif/DisableScroll/btn_tiff_scroll_arrow_dim_02.png");
    Gdiplus::Image* track = package->GetImage(u"/Assets/Images/Main/Tif/DisableScroll/bg_right_scroll_01.png");
    if (!up || !down || !track)
        return;
    const int upWidth = static_cast<int>(up->GetWidth()), upHeight = static_cast<int>(up->GetHeight());
    const int downWidth = static_cast<int>(down->GetWidth()), downHeight = static_cast<int>(down->GetHeight());
    const int x0 = client.right - upWidth;
    Gdiplus::Graphics graphics(dc);
    graphics.DrawImage(up, x0, client.top, client.right - x0, upHeight - client.top);
    graphics.DrawImage(down, x0, client.bottom - downHeight, downWidth, downHeight);
    // The track fills what the two arrows leave: with a client height of 400 and arrows 17 high,
    // it starts at 17 and is 366 high.
    graphics.DrawImage(track, x0, upHeight, static_cast<int>(track->GetWidth()), client.bottom - downHeight - upHeight);
}

LRESULT CTifThumbList::OnPagePress(UINT message, WPARAM wParam, LPARAM lParam, BOOL&)
{
    BOOL handled = TRUE;
    // This class's message map takes the press before the chained base map, so the base handler
    // has to be called explicitly.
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
    // For other keys the page comes from lParam, already worked out by the sender; wParam only
    // rules out the four stepping keys.
    default:
        if (m_owner)
            ::SendMessageW(m_owner, kPageChosenMessage, static_cast<WPARAM>(lParam), 0);
        break;
    }
    return 0;
}

} // namespace viewer
