/*
 * Ties a row list's window life to its cells and tooltip: placeholder sizes at the start, real
 * ones from the client area later.
 */
#include "lists/rows/RowListParts.h"

#include "lists/rows/RowTips.h"

#include "winuser.h"

namespace editorlists {

HWND StartRowList(CThumbList& list, suitelists::CBaseLocalFolderView& rows)
{
    list.SetFolderView(&rows);
    list.SetItemSize(100, 100);
    return CreateRowTip(list.m_hWnd);
}

void EndRowTip(HWND& tip)
{
    if (tip)
        ::DestroyWindow(tip);
    // Cleared through the reference, so a second call finds null and destroys nothing.
    tip = nullptr;
}

SIZE RowSizeIn(const RECT& client, int height)
{
    if (client.right <= client.left || client.bottom <= client.top)
        return {};
    return { client.right - client.left, height };
}

void SizeRowsToList(HWND list, suitelists::CBaseLocalFolderView& rows, int height)
{
    RECT client {};
    if (!list || !::GetClientRect(list, &client))
        return;
    // A 200 × 300 client area with height 27 gives 200 × 27.
    const SIZE row = RowSizeIn(client, height);
    if (row.cx > 0)
        rows.SetItemSize(row.cx, row.cy);
}

} // namespace editorlists
