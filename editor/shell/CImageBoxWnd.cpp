#include "CImageBoxWnd.h"

#include "PaintHelpers.h"

namespace editor {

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
