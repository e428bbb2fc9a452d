#include "lists/edit/CLayoutThumbList.h"

#include "lists/framework/CThumbList.h"

#include "UIInterfaceMgr.h"
#include "oleidl.h"
#include "suitelists/DragOut.h"
#include "wingdi.h"
#include "winuser.h"

#include <cstdlib>

using namespace suitelists;

namespace editorlists {

CLayoutThumbList::CLayoutThumbList(CThumbListSyncMgr& sync)
    : CEditToolThumbList(sync)
{
}

void CLayoutThumbList::SetPhotoUsed(const std::u16string& path, bool used)
{
    bool listed = false;
    for (const EditEntry& entry : m_listed)
        listed = listed || entry.path == path;
    if (!listed)
        return;
    if (used)
        m_used.insert(path);
    else
        m_used.erase(path);
    if (m_hWnd)
        Invalidate(FALSE);
}

void CLayoutThumbList::SetAllPhotosUsed(bool used)
{
    m_used.clear();
    if (used)
        for (const EditEntry& entry : m_listed)
            m_used.insert(entry.path);
    if (m_hWnd)
        Invalidate(FALSE);
}

void CLayoutThumbList::GetUsedPaths(std::vector<std::u16string>& paths) const
{
    for (const EditEntry& entry : m_listed)
        if (m_used.count(entry.path))
            paths.push_back(entry.path);
}

void CLayoutThumbList::GetUsedIndexes(std::vector<int>& indexes) const
{
    for (size_t i = 0; i < m_listed.size(); ++i)
        if (m_used.count(m_listed[i].path))
            indexes.push_back(static_cast<int>(i));
}

void CLayoutThumbList::GetUnusedPaths(std::vector<std::u16string>& paths, int limit) const
{
    for (size_t i = 0; i < m_listed.size() && static_cast<int>(i) < limit; ++i)
        if (!m_used.count(m_listed[i].path))
            paths.push_back(m_listed[i].path);
}

void CLayoutThumbList::FillLayoutFromIndexes(const std::vector<int>& indexes, int)
{
    editor::ILayout* layout = editor::UIInterfaceMgr::GetLayout();
    if (!layout)
        return;
    m_used.clear();
    std::vector<std::u16string> paths;
    for (int index : indexes)
        if (index >= 0 && index < static_cast<int>(m_listed.size()))
            paths.push_back(m_listed[static_cast<size_t>(index)].path);
    if (m_hWnd)
        Invalidate(FALSE);
    // The collage marks each photo it takes through SetPhotoUsed.
    layout->FillCells(paths);
}

void CLayoutThumbList::FillLayoutWithPaths(std::vector<std::u16string> paths, int clearFirst)
{
    editor::ILayout* layout = editor::UIInterfaceMgr::GetLayout();
    if (!layout)
        return;
    if (clearFirst)
        m_used.clear();
    for (const std::u16string& path : paths)
        SetPhotoUsed(path, true);
    layout->FillCells(paths);
    if (m_hWnd)
        Invalidate(FALSE);
}

int CLayoutThumbList::SelectIndexes(const std::vector<int>& indexes, int clearFirst)
{
    if (clearFirst)
        m_used.clear();
    for (int index : indexes)
        if (index >= 0 && index < static_cast<int>(m_listed.size()))
            m_used.insert(m_listed[static_cast<size_t>(index)].path);
    if (m_hWnd)
        Invalidate(FALSE);
    return static_cast<int>(indexes.size());
}

int CLayoutThumbList::GetSelectedCount()
{
    std::vector<int> used;
    GetUsedIndexes(used);
    return static_cast<int>(used.size());
}

bool CLayoutThumbList::IsFramed(int index) const
{
    return index >= 0 && index < static_cast<int>(m_listed.size()) && m_used.count(m_listed[static_cast<size_t>(index)].path);
}

void CLayoutThumbList::OnListReloaded()
{
    // Also while the edit tools are shown: the list made at start lives on hidden, and a list
    // left behind would show removed photos and mark the wrong ones when the collage opens.
    std::vector<std::u16string> used;
    GetUsedPaths(used);
    Reload(false);
    m_used.clear();
    for (const std::u16string& path : used)
        SetPhotoUsed(path, true);
}

void CLayoutThumbList::OnCellReleased(int index)
{
    editor::ILayout* layout = editor::UIInterfaceMgr::GetLayout();
    if (!layout || !editor::UIInterfaceMgr::GetImageEditWindow())
        return;
    const std::u16string& path = m_listed[static_cast<size_t>(index)].path;
    // The frame changes only when the collage calls back.
    if (m_used.count(path))
        layout->RemovePhoto(path);
    else
        layout->PutPhoto(path);
}

DWORD CLayoutThumbList::DragPhoto(int index)
{
    if (index < 0 || index >= static_cast<int>(m_listed.size()))
        return DROPEFFECT_NONE;
    m_pressed = -1;
    if (::GetCapture() == m_hWnd)
        ReleaseCapture();
    HBITMAP image = DragImageOf(index);
    const DWORD effect = suitelists::DragFilesOut(
        { m_listed[static_cast<size_t>(index)].path }, DragOutEffects(false), image, suitelists::kDragHotSpot);
    if (image)
        DeleteObject(image);
    return effect;
}

LRESULT CLayoutThumbList::OnMouseMove(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled)
{
    CEditToolThumbList::OnMouseMove(message, wParam, lParam, handled);
    const POINT point { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) };
    if (m_pressed < 0 || !(wParam & MK_LBUTTON))
        return 0;
    if (std::abs(point.x - m_pressPoint.x) <= kDragDistance && std::abs(point.y - m_pressPoint.y) <= kDragDistance)
        return 0;
    // Only from the photo's own cell.
    if (CellAt(point) != m_pressed)
        return 0;
    DragPhoto(m_pressed);
    return 0;
}

} // namespace editorlists
