/*
 * Starts folder drags, draws the picture that goes with them and registers pane windows as drop
 * targets. PaneDropTarget pairs each successful OleInitialize with one OleUninitialize, either
 * when registration fails or in Revoke.
 */
#include "browse/panes/FolderDrag.h"
#include "browse/panes/DropRecord.h"
#include "browse/panes/PaneHelpers.h"

#include "common/dragdrop/CIDropTarget.h"
#include "ole2.h"
#include "suitelists/DragOut.h"
#include "winuser.h"
#include "winuserclip.h"

#include <cstddef>

namespace viewer {

using namespace common;

using namespace suitelists;

// The drop target hands its event record to the window; the panes read it as a DropRecord.
static_assert(kMsgDragEnter == WM_DROPTARGET_DRAGENTER && kMsgDrop == WM_DROPTARGET_DROP);
// The panes read the event's memory through the other type, so size and field offsets must agree;
// a mismatch stops the build.
static_assert(sizeof(DropRecord) == sizeof(DropTargetEvent));
static_assert(offsetof(DropRecord, keyState) == offsetof(DropTargetEvent, grfKeyState));
static_assert(offsetof(DropRecord, x) == offsetof(DropTargetEvent, pt));
static_assert(offsetof(DropRecord, effect) == offsetof(DropTargetEvent, pdwEffect));

DWORD DragFolderOut(const std::u16string& path, HBITMAP image, POINT offset)
{
    return suitelists::DragFilesOut({ path }, DROPEFFECT_MOVE | DROPEFFECT_COPY, image, offset, GetSysColor(COLOR_WINDOW));
}

GdiObject<HBITMAP> MakeFolderDragImage(HFONT font, const RECT& box, const RECT& text, const std::u16string& name)
{
    // The bitmap starts at the window's origin, so a box with a negative left or top cannot be
    // drawn in it.
    if (box.right <= box.left || box.bottom <= box.top || box.left < 0 || box.top < 0)
        return {};
    // Leaves room from the origin to the box, so row coordinates work unchanged: a box of 10, 20,
    // 150, 43 gives a bitmap 150 wide and 45 high.
    const int width = box.right;
    const int height = box.bottom + 2;
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    ReleaseDC(nullptr, screen);
    if (!bitmap) {
        DeleteDC(dc);
        return {};
    }
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
    FillSolid(dc, { 0, 0, width, height }, RGB(255, 255, 255));
    FillSolid(dc, box, RGB(68, 149, 230));
    // Filling one pixel inside the blue box leaves a one-pixel frame.
    FillSolid(dc, { box.left + 1, box.top + 1, box.right - 1, box.bottom - 1 }, RGB(236, 244, 252));
    DrawFolderMark(dc, box.left + 5, (box.top + box.bottom) / 2 - 6);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(46, 48, 54));
    RECT r = text;
    DrawTextW(dc, name.c_str(), -1, &r, DT_END_ELLIPSIS | DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER);
    if (oldFont)
        SelectObject(dc, oldFont);
    // The bitmap is taken out of the context before the context goes, then passes to the caller as
    // the owner.
    SelectObject(dc, oldBitmap);
    DeleteDC(dc);
    return GdiObject<HBITMAP>(bitmap);
}

bool PaneDropTarget::Register(HWND window)
{
    // Drops an earlier registration first, so its window and OLE count are not lost when m_window
    // is overwritten.
    Revoke();
    if (!window || FAILED(OleInitialize(nullptr)))
        return false;
    auto* target = new CIDropTarget(window);
    target->AddRef();
    target->AddFormat(FORMATETC { CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL });
    // The registration keeps the only reference once ours goes.
    const bool registered = RegisterDragDrop(window, target) == S_OK;
    target->Release();
    if (!registered) {
        // Balances the OleInitialize above, because Revoke does nothing while m_window is null.
        OleUninitialize();
        return false;
    }
    m_window = window;
    return true;
}

void PaneDropTarget::Revoke()
{
    if (!m_window)
        return;
    // The registration goes before OLE is shut down; clearing m_window makes a second call, such
    // as the destructor's, harmless.
    RevokeDragDrop(m_window);
    m_window = nullptr;
    OleUninitialize();
}

} // namespace viewer
