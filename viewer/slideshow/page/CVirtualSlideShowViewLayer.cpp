#include "slideshow/page/CVirtualSlideShowViewLayer.h"

#include "imageview/page/CZPVImageObj.h"
#include "imageview/page/CZPVPageView.h"
#include "imageview/window/PhotoMenuHost.h"
#include "winuser.h"

namespace viewer {

namespace slideshow {

int CVirtualSlideShowViewLayer::OnRButtonUp(UINT, int x, int y)
{
    const HWND host = GetHostWindow();
    if (!host)
        return 0;
    POINT at { x, y };
    ::ClientToScreen(host, &at);
    PopupPhotoMenu(host, at.x, at.y);
    return 1;
}

void CVirtualSlideShowViewLayer::OnDraw(HDC dc)
{
    // Still loading: what the page shows stays.
    if (!m_image || (!m_image->HasPhoto() && !IsLoadFailed()))
        return;
    // The show has one photo a page: a page left showing two goes back to one before drawing.
    if (m_image->HasPhoto() && m_pageView && m_pageView->GetMode() != 0)
        m_pageView->SetMode(0);
    CVirtualViewLayer::OnDraw(dc);
}

} // namespace slideshow

} // namespace viewer
