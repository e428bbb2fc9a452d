/*
 * Lends a paint routine a memory bitmap and copies the result to the window in a single blit, with
 * all GDI objects made and released within the one call.
 */
#include "lists/framework/BufferedPaint.h"

#include "wingdi.h"
#include "winuser.h"

#include <algorithm>

namespace editorlists {

void PaintBuffered(HWND window, const std::function<void(HDC dc, const RECT& client)>& draw)
{
    PAINTSTRUCT paint {};
    HDC target = BeginPaint(window, &paint);
    RECT client {};
    GetClientRect(window, &client);
    HDC memory = CreateCompatibleDC(target);
    // An empty client area still gets a one-pixel bitmap.
    HBITMAP bitmap = CreateCompatibleBitmap(target, std::max<LONG>(1, client.right), std::max<LONG>(1, client.bottom));
    const HGDIOBJ old = SelectObject(memory, bitmap);
    draw(memory, client);
    BitBlt(target, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
    // A bitmap must be out of the DC before it is deleted.
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    EndPaint(window, &paint);
}

} // namespace editorlists
