/*
 * Paints a print preview off screen and copies the finished frame to the window in one step, so no
 * half-drawn page shows. The print object, when there is one, renders into the inset page area,
 * and the dotted frame is drawn after it so that it stays on top.
 */
#include "suite/print/CPrintPreviewCtrl.h"

#include "suite/print/CPrintObject.h"

#include "wingdi.h"

namespace suite {

RECT CPrintPreviewCtrl::PageArea(const RECT& client)
{
    RECT q = client;
    InflateRect(&q, -8, -10);
    return q;
}

LRESULT CPrintPreviewCtrl::OnPaint(UINT, WPARAM, LPARAM, BOOL&)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(&ps);
    RECT client;
    GetClientRect(&client);
    HDC memory = CreateCompatibleDC(dc);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, client.right, client.bottom);
    HGDIOBJ oldBitmap = SelectObject(memory, bitmap);

    HPEN black = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    HGDIOBJ oldPen = SelectObject(memory, black);
    HGDIOBJ oldBrush = SelectObject(memory, GetStockObject(WHITE_BRUSH));
    Rectangle(memory, client.left, client.top, client.right, client.bottom);
    const RECT q = PageArea(client);
    if (m_object)
        m_object->Render(memory, q, FALSE);

    HPEN dotted = CreatePen(PS_DOT, 1, RGB(0, 0, 0));
    SelectObject(memory, dotted);
    // The hollow brush keeps the frame from filling over the content just rendered.
    SelectObject(memory, GetStockObject(NULL_BRUSH));
    Rectangle(memory, q.left, q.top, q.right, q.bottom);
    SelectObject(memory, oldPen);
    SelectObject(memory, oldBrush);
    // Both pens are out of the DC by now, as a GDI object must not be deleted while selected.
    DeleteObject(black);
    DeleteObject(dotted);

    BitBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
    SelectObject(memory, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(memory);
    EndPaint(&ps);
    return 0;
}

} // namespace suite
