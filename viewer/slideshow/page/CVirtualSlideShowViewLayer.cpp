#include "slideshow/page/CVirtualSlideShowViewLayer.h"

#include "imageview/page/CZPVImageObj.h"
#include "imageview/window/PhotoMenuHost.h"
#include "winuser.h"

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
    CVirtualViewLayer::OnDraw(dc);
}

} // namespace slideshow
