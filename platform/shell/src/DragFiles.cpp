/*
 * Reads the file names and drop point out of a dropped-files memory block, whose HDROP is treated
 * as its global memory handle. The names are parsed anew on each query, and DragFinish frees the
 * block, so it has to come last.
 */
#include "shellapi.h"

#include "winmem.h"

#include <algorithm>
#include <cstring>

UINT DragQueryFileW(HDROP drop, UINT index, LPWSTR buffer, UINT size)
{
    const auto names = user::ReadDropFiles(reinterpret_cast<HGLOBAL>(drop));
    if (index == 0xFFFFFFFF)
        return static_cast<UINT>(names.size());
    if (index >= names.size())
        return 0;
    const std::u16string& name = names[index];
    if (!buffer)
        return static_cast<UINT>(name.size());
    if (size == 0)
        return 0;
    // size counts the terminator: "abcde" with a size of 4 copies "abc" and returns 3.
    const size_t n = std::min<size_t>(name.size(), size - 1);
    std::memcpy(buffer, name.data(), n * sizeof(WCHAR));
    buffer[n] = 0;
    return static_cast<UINT>(n);
}

BOOL DragQueryPoint(HDROP drop, POINT* pt)
{
    auto block = reinterpret_cast<HGLOBAL>(drop);
    if (!block || !pt || GlobalSize(block) < sizeof(DROPFILES))
        return FALSE;
    DROPFILES header;
    std::memcpy(&header, GlobalLock(block), sizeof header);
    GlobalUnlock(block);
    *pt = header.pt;
    // FALSE here still leaves the point filled in; it means the drop fell outside the client area.
    return header.fNC ? FALSE : TRUE;
}

void DragFinish(HDROP drop)
{
    if (drop)
        GlobalFree(reinterpret_cast<HGLOBAL>(drop));
}

void DragAcceptFiles(HWND hwnd, BOOL accept)
{
    LONG_PTR ex = GetWindowLongPtrW(hwnd, GWL_EXSTYLE);
    SetWindowLongPtrW(hwnd, GWL_EXSTYLE, accept ? (ex | WS_EX_ACCEPTFILES) : (ex & ~LONG_PTR(WS_EX_ACCEPTFILES)));
}
