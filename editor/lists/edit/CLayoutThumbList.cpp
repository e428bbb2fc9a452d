/*
 * Keeps a "used" mark on each photo cell and passes clicks, drags and fill requests between the
 * photo list and the collage. The mark is the cell's current flag, so the queries read the cells
 * directly and no second list has to be kept in step. Clicks only ask the layout to put or remove
 * a photo; the frame changes when SetPhotoUsed is called. Fill requests hand the layout a list of
 * paths. Because the marks live in the cells, a reload saves them by path and sets them again
 * afterwards.
 */
#include "lists/edit/CLayoutThumbList.h"

#include "UIInterfaceMgr.h"
#include "content/folders/IZPContentBase.h"
#include "oleidl.h"
#include "winuser.h"

#include <cstdlib>

using namespace suitelists;

namespace editorlists {

CLayoutThumbList::CLayoutThumbList(CThumbListSyncMgr& sync)
    : CEditToolThumbList(sync)
{
}

// Null when there is no item at the index or its cell is of another type, so callers test the
// result instead of checking the range first.
CLayoutThumbView* CLayoutThumbList::LayoutCellAt(int index) const
{
    return dynamic_cast<CLayoutThumbView*>(m_toolView.GetItem(index));
}

// Marks can change while the list has no window; then there is nothing to invalidate.
void CLayoutThumbList::Repaint()
{
    if (m_hWnd)
        Invalidate(FALSE);
}

// Changes the marks only; callers repaint once when they are done.
void CLayoutThumbList::MarkAll(bool used)
{
    for (int i = 0; i < GetItemCount(); ++i)
        if (CLayoutThumbView* cell = LayoutCellAt(i))
            cell->SetCurrent(used ? 1 : 0);
}

void CLayoutThumbList::SetPhotoUsed(const std::u16string& path, bool used)
{
    CLayoutThumbView* cell = LayoutCellAt(IndexOfPath(path));
    if (!cell)
        return;
    cell->SetCurrent(used ? 1 : 0);
    Repaint();
}

void CLayoutThumbList::SetAllPhotosUsed(bool used)
{
    MarkAll(used);
    Repaint();
}

// Appends in list order and does not clear `paths` first, so a caller that reuses a vector keeps
// its old entries.
void CLayoutThumbList::GetUsedPaths(std::vector<std::u16string>& paths) const
{
    for (int i = 0; i < GetItemCount(); ++i)
        if (const CLayoutThumbView* cell = LayoutCellAt(i); cell && cell->IsCurrent())
            paths.push_back(PathAt(i));
}

void CLayoutThumbList::GetUsedIndexes(std::vector<int>& indexes) const
{
    for (int i = 0; i < GetItemCount(); ++i)
        if (const CLayoutThumbView* cell = LayoutCellAt(i); cell && cell->IsCurrent())
            indexes.push_back(i);
}

// `limit` bounds the cells looked at, not the paths returned: with a limit of 3 and cells used,
// unused, unused, unused, two paths are added and the fourth cell is not examined.
void CLayoutThumbList::GetUnusedPaths(std::vector<std::u16string>& paths, int limit) const
{
    for (int i = 0; i < GetItemCount() && i < limit; ++i)
        if (const CLayoutThumbView* cell = LayoutCellAt(i); cell && !cell->IsCurrent())
            paths.push_back(PathAt(i));
}

void CLayoutThumbList::FillLayoutFromIndexes(const std::vector<int>& indexes, int)
{
    editor::ILayout* layout = editor::UIInterfaceMgr::GetLayout();
    if (!layout)
        return;
    // Marks go before FillCells runs, because the collage sets new ones during that call; clearing
    // them afterwards would wipe those.
    MarkAll(false);
    std::vector<std::u16string> paths;
    // The order of `indexes` is kept: in a list of six, {4, 99, 1} gives the paths of 4 and then
    // 1.
    for (int index : indexes)
        if (LayoutCellAt(index))
            paths.push_back(PathAt(index));
    Repaint();
    // The collage marks each photo it takes through SetPhotoUsed.
    layout->FillCells(paths);
}

void CLayoutThumbList::FillLayoutWithPaths(std::vector<std::u16string> paths, int clearFirst)
{
    editor::ILayout* layout = editor::UIInterfaceMgr::GetLayout();
    if (!layout)
        return;
    if (clearFirst)
        MarkAll(false);
    // A path that has no cell gets no mark here but is still handed to FillCells.
    for (const std::u16string& path : paths)
        SetPhotoUsed(path, true);
    layout->FillCells(paths);
    Repaint();
}

int CLayoutThumbList::SelectIndexes(const std::vector<int>& indexes, int clearFirst)
{
    if (clearFirst)
        MarkAll(false);
    for (int index : indexes)
        if (CLayoutThumbView* cell = LayoutCellAt(index))
            cell->SetCurrent(1);
    Repaint();
    return static_cast<int>(indexes.size());
}

int CLayoutThumbList::GetSelectedCount()
{
    std::vector<int> used;
    GetUsedIndexes(used);
    return static_cast<int>(used.size());
}

void CLayoutThumbList::OnListReloaded()
{
    // Also while the edit tools are shown: the list made at start lives on hidden, and a list
    // left behind would show removed photos and mark the wrong ones when the collage opens.
    std::vector<std::u16string> used;
    // Paths are saved rather than indexes because positions shift: in A, B, C with C used,
    // removing A moves C from 2 to 1, and only its path still finds it. A saved path that is no
    // longer listed is skipped by SetPhotoUsed.
    GetUsedPaths(used);
    Reload(false);
    for (const std::u16string& path : used)
        SetPhotoUsed(path, true);
}

void CLayoutThumbList::OnCellReleased(int index)
{
    editor::ILayout* layout = editor::UIInterfaceMgr::GetLayout();
    const CLayoutThumbView* cell = LayoutCellAt(index);
    if (!layout || !cell || !editor::UIInterfaceMgr::GetImageEditWindow())
        return;
    // The frame changes only when the collage calls back.
    if (cell->IsCurrent())
        layout->RemovePhoto(PathAt(index));
    else
        layout->PutPhoto(PathAt(index));
}

GdiObject<HBITMAP> CLayoutThumbList::DragImageOf(int index)
{
    const CLayoutThumbView* cell = LayoutCellAt(index);
    content::IZPContentBase* content = cell ? cell->GetContent() : nullptr;
    int32_t small = 0;
    if (!content || !content->HasThumbnail(small))
        return {};
    // The drag picture is the selection's: the photo alone.
    ClearSelectionQuietly();
    SelectIndex(index);
    return CreateDragImage();
}

// Replaces the list selection with this one photo before the drag starts; an index without a
// layout cell gives DROPEFFECT_NONE and leaves the selection as it was.
DWORD CLayoutThumbList::DragPhoto(int index)
{
    if (!LayoutCellAt(index))
        return DROPEFFECT_NONE;
    m_mouseState = 2;
    ClearSelectionQuietly();
    SelectIndex(index);
    return StartDrag();
}

LRESULT CLayoutThumbList::OnMouseMoveStrip(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled)
{
    CThumbList::OnMouseMove(message, wParam, lParam, handled);
    if (!m_view || m_view->IsRubberBandActive() || m_mouseState != 1 || !(wParam & MK_LBUTTON))
        return 0;
    const POINT point { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) };
    // Both axes must stay within the distance for the move to count as a click: 10 px across is
    // still a click, 11 px across or down goes on to the drag.
    if (std::abs(point.x - m_pressPoint.x) <= kDragDistance && std::abs(point.y - m_pressPoint.y) <= kDragDistance)
        return 0;
    const CBaseLocalView* hit = m_view->HitTest(point);
    if (!hit)
        return 0;
    const RECT picture = hit->GetPictureRect();
    if (!PtInRect(&picture, point) || hit->GetViewType() == kViewNamespaceFolder)
        return 0;
    // Leaving state 1 before StartDrag makes later moves of the same press fail the test above, so
    // one press starts one drag.
    m_mouseState = 2;
    StartDrag();
    return 0;
}

} // namespace editorlists
