/*
 * Shows the photo set held by the sync manager as a one-column strip, keeps one photo selected,
 * and opens or removes photos on mouse and key input. Reload rebuilds the cells and fills the
 * path, state and cloud lists from one gathering, so a cell's index addresses all of them and is
 * stale after the next Reload. Removals go through the sync manager, and the edit window is asked
 * to close photos only when that succeeded. Cells are drawn from thumbnails cached by path, which
 * outlive a rebuild.
 */
#include "lists/edit/CEditToolThumbList.h"

#include "lists/basket/BasketRules.h"
#include "lists/edit/EditFolderContents.h"
#include "lists/edit/EditListRules.h"

#include "UIInterfaceMgr.h"
#include "content/bitmap/BitmapThumbnailOps.h"
#include "content/bitmap/CZPLeadBitmap.h"
#include "content/folders/CZPFolder.h"
#include "gdiplus.h"
#include "scroll/ListScroll.h"
#include "wingdi.h"
#include "winuser.h"
#include "xamlui/ZipManager.h"

#include <algorithm>

using namespace content;

using namespace suitelists;

namespace editorlists {

namespace {

// Package pictures of the strip's greyed scroll bar.
constexpr const char16_t* kDimUpArrow = u"/Assets/Images/Main/SkinScroll/Edit/ThumbList/btn_body_scroll_arrow_05_dim.png";
constexpr const char16_t* kDimDownArrow = u"/Assets/Images/Main/SkinScroll/Edit/ThumbList/btn_body_scroll_arrow_06_dim.png";
constexpr const char16_t* kDimTrack = u"/Assets/Images/Main/SkinScroll/Edit/ThumbList/bg_left_scroll_01.png";

// The picture is borrowed: the callers here draw it and never delete it.
Gdiplus::Image* PackageImage(const char16_t* path)
{
    XamlUi::ZipManager* zip = XamlUi::ZipManager::GetInstance();
    return zip ? zip->GetImage(path) : nullptr;
}

// A strip that does not scroll still shows its scroll bar, greyed, along its right edge: the two
// arrows at their size at the top and the bottom, the track stretched between them, all from
// the top arrow's left edge. A missing picture leaves its part out.
void DrawDisabledScrollBar(HDC dc, const RECT& client)
{
    // The top arrow's width and height place the other two parts, so without it nothing is drawn.
    Gdiplus::Image* up = PackageImage(kDimUpArrow);
    if (!up)
        return;
    Gdiplus::Image* down = PackageImage(kDimDownArrow);
    Gdiplus::Image* track = PackageImage(kDimTrack);
    const int left = client.right - static_cast<int>(up->GetWidth());
    const int trackTop = client.top + static_cast<int>(up->GetHeight());
    // A missing bottom arrow counts as height 0 and the track runs to the bottom edge. With a
    // client 300 high and both arrows 17 high, the track covers 17 to 283.
    const int trackBottom = client.bottom - (down ? static_cast<int>(down->GetHeight()) : 0);
    Gdiplus::Graphics graphics(dc);
    const auto put = [&](Gdiplus::Image* image, int top, int height) {
        // The whole source picture is stretched in height only; its width stays as it is.
        graphics.DrawImage(image, Gdiplus::Rect(left, top, static_cast<int>(image->GetWidth()), height), 0, 0,
            static_cast<int>(image->GetWidth()), static_cast<int>(image->GetHeight()), Gdiplus::UnitPixel);
    };
    // In a strip too short for both arrows the track's height would be zero or negative, so it is
    // left out.
    if (track && trackBottom > trackTop)
        put(track, trackTop, trackBottom - trackTop);
    put(up, client.top, static_cast<int>(up->GetHeight()));
    if (down)
        put(down, trackBottom, static_cast<int>(down->GetHeight()));
}

bool IsEditToolShown()
{
    editor::IEditToolWnd* tools = editor::UIInterfaceMgr::GetEditToolWnd();
    // Without a tool window the answer is yes, so a removal or an addition still loads a photo
    // into the edit window.
    return !tools || tools->GetToolMode() == editor::IEditToolWnd::kEditMode;
}

} // namespace

int StripLayout::ItemSize() const
{
    // The floor of 1 keeps the size positive when the window is narrower than its two margins, for
    // example while its width is still 0.
    return std::max(1, clientWidth - 2 * kMargin);
}

CEditToolThumbList::CEditToolThumbList(CThumbListSyncMgr& sync)
    : m_sync(sync)
{
    m_background = kBackground;
    // The cells follow the set before the window is made (the image box makes it when first
    // shown), so what was selected meanwhile is still selected then.
    SetFolderView(&m_toolView);
    SetMargins(StripLayout::kMargin, StripLayout::kMargin, StripLayout::kMargin, StripLayout::kMargin);
    SetItemSpacing(0, StripLayout::kGap);
    SetViewValue(0);
    m_toolView.SetGround(m_background);
    m_toolView.SetDrawShadow(0);
    // Registered last, so a report from the set finds the view already configured.
    m_sync.AddListener(this);
}

CEditToolThumbList::~CEditToolThumbList()
{
    // The listener goes first, so no change of the set reaches the strip while its window is being
    // torn down.
    m_sync.RemoveListener(this);
    if (m_hWnd)
        DestroyWindow();
}

HWND CEditToolThumbList::Create(HWND parent, const RECT& rect, DWORD style)
{
    RECT r = rect;
    if (!CreateAs(GetWndClassInfo(), parent, r, nullptr, style, 0, 0U))
        return nullptr;
    // Hands the new window to the view and lays the cells out in it; a selection made before the
    // window existed is carried over by path.
    Reload(true);
    return m_hWnd;
}

LRESULT CEditToolThumbList::OnCreate(UINT, WPARAM, LPARAM, BOOL&)
{
    // The cells draw their photos' thumbnails through the content model.
    InstallBitmapThumbnailOps();
    // The view learns the window.
    SetFolderView(&m_toolView);
    // Without a scroll bar of its own the strip draws a greyed one and never gets the system's.
    SetKeepsScrollInfo((GetStyle() & WS_VSCROLL) != 0);
    return 0;
}

LRESULT CEditToolThumbList::OnSizeStrip(UINT, WPARAM, LPARAM, BOOL&)
{
    RECT client {};
    GetClientRect(&client);
    const int size = StripLayout { client.right - client.left }.ItemSize();
    // The cells are square: the strip's width decides both sides, so a wider strip also shows
    // fewer photos.
    SetItemSize(size, size);
    return 0;
}

void CEditToolThumbList::Relayout()
{
    CThumbList::Relayout();
    if (!m_hWnd)
        return;
    // A cell is hit over its white box, also before it is drawn again.
    for (int i = m_toolView.GetFirstVisible(); i < m_toolView.GetLastVisible(); ++i)
        if (CEditToolThumbView* cell = CellAt(i))
            cell->SetPictureRect(cell->GetInnerRect());
    Invalidate(FALSE);
}

void CEditToolThumbList::Reload(bool keepSelection)
{
    // The selection is remembered by path because indexes shift with the set: with a, b and c
    // listed and c selected, removing a moves c from index 2 to 1.
    std::vector<std::u16string> selected;
    if (keepSelection)
        GetSelectedPaths(selected);
    // Also before the window is made.
    EnsureEditFolder();
    EditFolderContents gathered = GatherEditFolder(ListedEntries(m_sync.GetEntries(), m_sync.IsEditedOnly()));
    m_folder = gathered.folder;
    m_itemPaths = std::move(gathered.paths);
    m_states = std::move(gathered.states);
    m_cloud = std::move(gathered.cloud);
    // Thumbnails of photos that stay listed are kept, so a rebuild does not decode them again; the
    // others are dropped to free their bitmaps.
    std::erase_if(m_thumbnails, [&](const auto& cached) {
        return std::find(m_itemPaths.begin(), m_itemPaths.end(), cached.first) == m_itemPaths.end();
    });
    ClearViews();
    m_toolView.SetWindow(m_hWnd);
    m_toolView.SetFolder(m_folder.Get());
    // The window and folder must be set before this call, and the marks after it, since they are
    // put on the new cells.
    m_toolView.RebuildAs(CellViewType());
    for (int i = 0; i < m_toolView.GetItemCount(); ++i)
        if (CEditToolThumbView* cell = CellAt(i)) {
            cell->SetEditMark(m_states[static_cast<size_t>(i)]);
            cell->SetCloudMark(m_cloud[static_cast<size_t>(i)]);
        }
    std::vector<int> indexes;
    for (const std::u16string& path : selected)
        if (const int index = IndexOfPath(path); index >= 0)
            indexes.push_back(index);
    // Selected photos that are no longer listed were skipped above, so this may clear the
    // selection and leave none; OnEditedOnlyChanged picks a photo itself in that case.
    SelectIndexes(indexes, 1);
    Relayout();
    if (!indexes.empty())
        EnsureVisible(indexes.front());
}

CEditToolThumbView* CEditToolThumbList::CellAt(int index) const
{
    // Null for a missing item as well as for a cell of another type, so callers test the result
    // before using it.
    return dynamic_cast<CEditToolThumbView*>(m_toolView.GetItem(index));
}

std::u16string CEditToolThumbList::PathAt(int index) const
{
    // The index must be valid in both the path list and the view; anything else, -1 included,
    // gives an empty path.
    if (index < 0 || index >= static_cast<int>(m_itemPaths.size()) || !m_toolView.GetItem(index))
        return {};
    return m_itemPaths[static_cast<size_t>(index)];
}

int CEditToolThumbList::IndexOfPath(const std::u16string& path) const
{
    // The comparison is exact, so a path that differs only in letter case is not found and gives
    // -1.
    const auto at = std::find(m_itemPaths.begin(), m_itemPaths.end(), path);
    return at == m_itemPaths.end() ? -1 : static_cast<int>(at - m_itemPaths.begin());
}

int CEditToolThumbList::GetHoverIndex() const
{
    for (int i = 0; i < m_toolView.GetItemCount(); ++i)
        if (const CBaseLocalView* cell = m_toolView.GetItem(i); cell && cell->IsHover())
            return i;
    return -1;
}

const BitmapPtr& CEditToolThumbList::Thumbnail(const std::u16string& path)
{
    // The empty entry is made before loading, so a file that fails to load stays cached as null
    // and is not tried again at each request. It gets another try only after Reload has dropped
    // its entry.
    auto [at, inserted] = m_thumbnails.try_emplace(path);
    if (inserted) {
        auto bitmap = std::make_shared<CZPLeadBitmap>();
        int embedded = 1;
        if (bitmap->LoadFileAsThumbnail(path.c_str(), &embedded, 0, kThumbBox, kThumbBox, RGB(255, 255, 255), 0, 0, 1))
            at->second = std::move(bitmap);
    }
    return at->second;
}

void CEditToolThumbList::RequestVisibleThumbnails(int)
{
    // Only visible cells are served, the last index being exclusive; cells whose content already
    // has a thumbnail are passed over.
    for (int i = m_toolView.GetFirstVisible(); i < m_toolView.GetLastVisible(); ++i) {
        CBaseLocalView* cell = m_toolView.GetItem(i);
        IZPContentBase* content = cell ? cell->GetContent() : nullptr;
        int32_t small = 0;
        if (!content || content->HasThumbnail(small))
            continue;
        if (const BitmapPtr& bitmap = Thumbnail(PathAt(i))) {
            int32_t ignored = 0, state = 0;
            content->SetThumbnail(bitmap, small, ignored, state);
        }
    }
}

void CEditToolThumbList::DrawContent(HDC dc, const RECT& paint)
{
    // The greyed bar is painted first, so the list's own content goes on top of it.
    if (!(GetStyle() & WS_VSCROLL)) {
        RECT client {};
        GetClientRect(&client);
        DrawDisabledScrollBar(dc, client);
    }
    CThumbList::DrawContent(dc, paint);
}

void CEditToolThumbList::GetSelectedPaths(std::vector<std::u16string>& paths)
{
    // Paths are appended; whatever the caller already has in the vector stays.
    for (int i = GetFirstSelectedIndex(); i >= 0; i = GetNextSelectedIndex(i))
        paths.push_back(PathAt(i));
}

void CEditToolThumbList::GetSelectedIndexes(std::vector<int>& indexes)
{
    for (int i = GetFirstSelectedIndex(); i >= 0; i = GetNextSelectedIndex(i))
        indexes.push_back(i);
}

// The strip keeps one photo selected: the last valid one asked for.
int CEditToolThumbList::SelectIndexes(const std::vector<int>& indexes, int clearFirst)
{
    // Invalid indexes are skipped: with ten photos, asking for 2, 99 and 5 selects 5.
    int chosen = -1;
    for (int index : indexes)
        if (m_toolView.GetItem(index))
            chosen = index;
    // Without clearFirst, a request that holds no valid index leaves the present selection alone.
    if (clearFirst || chosen >= 0)
        ClearSelectionQuietly();
    if (chosen >= 0)
        SelectIndex(chosen);
    if (m_hWnd)
        Invalidate(FALSE);
    // The result counts what was asked for, not what was selected: 3 in the example above.
    return static_cast<int>(indexes.size());
}

int CEditToolThumbList::SelectPaths(const std::vector<std::u16string>& paths, int clearFirst)
{
    // Paths that are not listed are passed over here but still count in the result.
    std::vector<int> indexes;
    for (const std::u16string& path : paths)
        if (const int index = IndexOfPath(path); index >= 0)
            indexes.push_back(index);
    SelectIndexes(indexes, clearFirst);
    if (!indexes.empty())
        EnsureVisible(indexes.front());
    return static_cast<int>(paths.size());
}

int CEditToolThumbList::GetSelectedCount()
{
    return CThumbList::GetSelectedCount();
}

int CEditToolThumbList::GetSelectedModifiedCount()
{
    int count = 0;
    for (int i = GetFirstSelectedIndex(); i >= 0; i = GetNextSelectedIndex(i))
        count += m_states[static_cast<size_t>(i)] == kStateModified ? 1 : 0;
    return count;
}

int CEditToolThumbList::GetModifiedCloudCount()
{
    // The state first: only edited photos need the cache folder resolved.
    return static_cast<int>(std::count_if(m_itemPaths.begin(), m_itemPaths.end(), [this](const std::u16string& path) {
        return m_sync.GetState(path) == kStateModified && IsInCloudDriveCache(path);
    }));
}

// With the last photo gone there is nothing to edit: the main area shows the photo basket.
void CEditToolThumbList::RemoveLast(const std::vector<std::u16string>& paths)
{
    // The screen changes only if the set really gave up the photo; otherwise the strip stays as it
    // was.
    if (m_sync.RemoveFiles(paths))
        editor::UIInterfaceMgr::ShowMainArea(editor::UIInterfaceMgr::kBasketWindowId);
}

void CEditToolThumbList::RemovePhoto(const std::u16string& pathToRemove)
{
    // A copy: the caller's string may be one of the listed paths, which the removal reloads.
    const std::u16string path = pathToRemove;
    editor::IImageEditWindow* window = editor::UIInterfaceMgr::GetImageEditWindow();
    if (!window)
        return;
    // Taken before the removal, since the neighbour is worked out on the list as it is now.
    const int count = GetItemCount();
    if (count <= 1) {
        RemoveLast({ path });
        return;
    }
    const int index = IndexOfPath(path);
    if (index < 0)
        return;
    // Two photos at least, so the neighbour is always there.
    const Neighbour neighbour = NeighbourOfRemoved(index, count);
    // The path is read before RemoveFiles shifts the list. The neighbour's index belongs to the
    // old list and selectAfter to the new one: if the photo below takes over when index 1 goes,
    // its old index 2 becomes 1.
    const std::u16string next = PathAt(neighbour.index);
    if (!m_sync.RemoveFiles({ path }))
        return;
    // The next photo is loaded before the removed one is closed, so the window already has another
    // photo to show.
    if (IsEditToolShown())
        window->LoadPhoto(next);
    window->ClosePhotos({ path });
    SelectIndexes({ neighbour.selectAfter }, 1);
}

void CEditToolThumbList::RemovePhotos(const std::vector<std::u16string>& paths)
{
    editor::IImageEditWindow* window = editor::UIInterfaceMgr::GetImageEditWindow();
    if (!window)
        return;
    if (GetItemCount() <= 1) {
        RemoveLast(paths);
        return;
    }
    // The whole group is closed in one call, and the photo to show is chosen afterwards from what
    // is left.
    if (m_sync.RemoveFiles(paths))
        window->ClosePhotos(paths);
    // The paths may have covered the whole list, and then there is no first photo to load or
    // select.
    if (GetItemCount() == 0)
        return;
    if (IsEditToolShown())
        window->LoadPhoto(PathAt(0));
    SelectIndexes({ 0 }, 1);
}

void CEditToolThumbList::RemoveSelectedLater()
{
    // Removing rebuilds the cells, so it is put off until the caller's own message handling has
    // returned. Without a window there is no queue to post to.
    if (m_hWnd)
        PostMessage(kRemoveSelectedMessage, 0, 0);
}

LRESULT CEditToolThumbList::OnRemoveSelected(UINT, WPARAM, LPARAM, BOOL&)
{
    // The selection is read when the message arrives, so a change made after posting decides which
    // photo goes.
    std::vector<std::u16string> selected;
    GetSelectedPaths(selected);
    if (!selected.empty() && editor::UIInterfaceMgr::GetImageEditWindow())
        RemovePhoto(selected.front());
    return 0;
}

void CEditToolThumbList::OnFilesAdded(const std::vector<std::u16string>& paths)
{
    // Relies on added photos standing at the head of the set: cell 0 is selected while the first
    // added path is opened, and the two must be the same photo.
    SelectIndexes({ 0 }, 1);
    EnsureVisible(0);
    if (!paths.empty() && IsEditToolShown())
        if (editor::IImageEditWindow* window = editor::UIInterfaceMgr::GetImageEditWindow())
            window->LoadPhoto(paths.front());
    Relayout();
}

void CEditToolThumbList::OnEditedOnlyChanged(int)
{
    Reload(true);
    // The selected photo may have been filtered out by the switch; the first one left is then
    // selected and opened, so the strip does not stay without a selection.
    if (GetFirstSelectedIndex() < 0 && GetItemCount() > 0)
        Select(0, true);
}

void CEditToolThumbList::OnStateChanged(const std::u16string& path, int state)
{
    // With only edited photos listed, a new state can bring the photo in or take it out, so the
    // cells are rebuilt; otherwise repainting one cell is enough.
    if (m_sync.IsEditedOnly()) {
        Reload(true);
        return;
    }
    const int index = IndexOfPath(path);
    CEditToolThumbView* cell = CellAt(index);
    // An unlisted path has index -1 and no cell; leaving here also keeps -1 from being used on
    // m_states below.
    if (!cell)
        return;
    m_states[static_cast<size_t>(index)] = state;
    cell->SetEditMark(state);
    if (m_hWnd) {
        const RECT rect = cell->GetRect();
        InvalidateRect(&rect, FALSE);
    }
}

void CEditToolThumbList::Select(int index, bool open)
{
    SelectIndexes({ index }, 1);
    EnsureVisible(index);
    // Asks for the selection again instead of trusting the index: an index without a cell leaves
    // nothing selected, and then nothing is opened.
    if (open && GetFirstSelectedIndex() >= 0)
        OpenInEditWindow(PathAt(GetFirstSelectedIndex()));
}

void CEditToolThumbList::OpenInEditWindow(const std::u16string& path)
{
    if (editor::IImageEditWindow* window = editor::UIInterfaceMgr::GetImageEditWindow())
        window->LoadPhoto(path);
}

int CEditToolThumbList::IndexAt(POINT client) const
{
    const CBaseLocalView* hit = m_view ? m_view->HitTest(client) : nullptr;
    return hit ? hit->GetIndex() : -1;
}

// The list's press: a press on a cell's remove button is the framework's; on a cell it selects
// the cell, unless it is selected already.
LRESULT CEditToolThumbList::OnPress(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled)
{
    if (!m_view)
        return 0;
    const POINT point { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) };
    CBaseLocalView* hit = m_view->HitTest(point);
    // The other visible cells hear of the press too, and those that report a change are repainted
    // at once.
    for (int i = m_view->GetFirstVisible(); i < m_view->GetLastVisible(); ++i)
        if (CBaseLocalView* cell = m_view->GetItem(i); cell && cell != hit && cell->HandlePressElsewhere(point)) {
            const RECT rect = cell->GetRect();
            InvalidateRect(&rect, FALSE);
        }
    // Off the cells nothing changes: the strip keeps the photo being edited selected.
    if (!hit) {
        SetFocus();
        return 0;
    }
    // A press on the remove button leaves before the press point and state are recorded; the
    // removal itself waits for OnRelease.
    if (hit->HandleClick(point)) {
        CThumbList::OnLButtonDown(message, wParam, lParam, handled);
        return 0;
    }
    m_pressPoint = point;
    if (!hit->IsSelected())
        CThumbList::OnLButtonDown(message, wParam, lParam, handled);
    else
        SetFocus();
    // Set after the framework's press handling, so this value stands whatever that call left in
    // it. OnRelease opens the photo unless the state has become 2 by then.
    m_mouseState = 1;
    return 0;
}

// After the framework's release: a release on a cell's remove button removes its photo, on a
// cell elsewhere opens it.
LRESULT CEditToolThumbList::OnRelease(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled)
{
    // Copied and reset before the framework's handler runs, so the early returns below cannot
    // leave an old press behind.
    const int pressState = m_mouseState;
    m_mouseState = 0;
    CThumbList::OnLButtonUp(message, wParam, lParam, handled);
    const POINT point { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) };
    // The release point decides, not the press point: the photo under the button when it comes up
    // is the one opened or removed.
    CBaseLocalView* hit = m_view ? m_view->HitTest(point) : nullptr;
    if (!hit || pressState == 2)
        return 0;
    const int index = hit->GetIndex();
    if (hit->HandleClick(point)) {
        // RemovePhoto rebuilds the cells, so hit must not be used after this call; the path is
        // passed by the index read before.
        if (editor::UIInterfaceMgr::GetImageEditWindow())
            RemovePhoto(PathAt(index));
        return 0;
    }
    OnCellReleased(index);
    Relayout();
    return 0;
}

void CEditToolThumbList::OnCellReleased(int index)
{
    OpenInEditWindow(PathAt(index));
}

LRESULT CEditToolThumbList::OnMouseMoveStrip(UINT, WPARAM, LPARAM, BOOL& handled)
{
    // Marked unhandled so that the message map goes on looking for a handler after this one.
    handled = FALSE;
    return 0;
}

// The strip scrolls with the wheel also while it has no scroll bar of its own.
LRESULT CEditToolThumbList::OnMouseWheelStrip(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    RECT client {};
    GetClientRect(&client);
    // The offset is worked out from the height of the client and of the content; the cells move
    // only with the Relayout that follows.
    m_position = ListScroll::WheelOffset(m_position, GET_WHEEL_DELTA_WPARAM(wParam), client.top, client.bottom, m_contentHeight);
    Relayout();
    return 0;
}

// Up, Down, Home and End move the selection and open the photo it lands on.
LRESULT CEditToolThumbList::OnKeyDownStrip(UINT, WPARAM wParam, LPARAM, BOOL& handled)
{
    const int count = GetItemCount();
    // Other keys, and every key in an empty strip, are left to the handlers that follow.
    if (count == 0 || (wParam != VK_UP && wParam != VK_DOWN && wParam != VK_HOME && wParam != VK_END)) {
        handled = FALSE;
        return 0;
    }
    const int selected = GetFirstSelectedIndex();
    // With nothing selected this is -1, and both arrows land on the first photo: Up gives max(0,
    // -2) = 0, Down gives min(count - 1, 0) = 0.
    int index = selected;
    if (wParam == VK_UP)
        index = std::max(0, index - 1);
    else if (wParam == VK_DOWN)
        index = std::min(count - 1, index + 1);
    else
        index = wParam == VK_HOME ? 0 : count - 1;
    // At either end the index does not change, so a held key does not load the same photo again:
    // with five photos, Down on index 4 stays at 4.
    if (index != selected)
        Select(index, true);
    return 0;
}

} // namespace editorlists
