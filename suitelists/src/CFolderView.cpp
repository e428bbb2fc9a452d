/*
 * Keeps the cells of a thumbnail list, lays them out in a grid, paints them and turns mouse and
 * keyboard input into a selection; derived views fill it from a folder. Rebuild appends cells,
 * then Layout has to run: it places the cells in view and sets the range from m_firstVisible up to
 * m_endVisible, on which painting, hit tests, the rubber band and thumbnail requests rely.
 * Selection is stored in the cells, while m_focus and m_anchor are positions in m_items. The
 * window learns of a changed selection by a posted message.
 */
#include "suitelists/CFolderView.h"

#include "suitelists/CCellSnapshotCache.h"
#include "suitelists/CScaledThumbCache.h"
#include "suitelists/CThumbImageCache.h"
#include "suitelists/ThumbCellServices.h"

#include "suitelists/CZPCacheManager.h"
#include "common/sync/CZPLock.h"
#include "content/archive/CZPZipFolder.h"
#include "content/folders/CZPFolder.h"
#include "gdiplus.h"

#include <algorithm>

using namespace common;

using namespace content;

namespace suitelists {

using namespace cloud;

namespace {

int Width(const RECT& r)
{
    return r.right - r.left;
}
int Height(const RECT& r)
{
    return r.bottom - r.top;
}

// Touching edges do not overlap.
bool Overlap(const RECT& a, const RECT& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool Holds(const RECT& r, int x, int y)
{
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// The layout's meeting test: one holds the other's top-left or bottom-left corner.
bool Meet(const RECT& a, const RECT& b)
{
    // Unlike in Overlap, a shared edge can count: rows from 0 to 100 and from 100 to 200 with the
    // same left meet, as the second holds the first's bottom corner. Layout may therefore take in
    // a row that only touches the view.
    return Holds(a, b.left, b.top) || Holds(a, b.left, b.bottom) || Holds(b, a.left, a.top)
        || Holds(b, a.left, a.bottom);
}

RECT Normalised(POINT a, POINT b)
{
    return { std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y) };
}

int CeilDiv(int a, int b)
{
    return b > 0 ? (a + b - 1) / b : 0;
}

} // namespace

CFolderView::CFolderView()
    : m_scaled(std::make_unique<CScaledThumbCache>())
    , m_snapshots(std::make_unique<CCellSnapshotCache>())
{
}

CFolderView::~CFolderView()
{
    // Layout gives the cells a raw pointer to m_scaled, so they are let go while that cache still
    // exists.
    RemoveAllItems();
}

void CFolderView::SetItemSize(int width, int pictureHeight)
{
    m_cellWidth = width;
    m_pictureHeight = pictureHeight;
}

void CFolderView::SetGaps(int horizontal, int vertical)
{
    m_hgap = horizontal;
    m_vgap = vertical;
}

RECT CFolderView::GetContentRect() const
{
    return { m_clientRect.left + m_margins.left, m_clientRect.top, m_clientRect.right - m_margins.right,
        m_clientRect.bottom };
}

int CFolderView::GetColumnCount() const
{
    const int step = m_cellWidth + m_hgap;
    if (step <= 0)
        return 1;
    // N columns have N - 1 gaps, so one gap is added to the width before dividing. A client 500
    // wide with side margins of 10, cells of 100 and gaps of 20 gives 500 / 120 = 4 columns.
    const int columns = (m_hgap + Width(m_clientRect) - m_margins.left - m_margins.right) / step;
    return std::max(columns, 1);
}

int CFolderView::GetRowCount(int count) const
{
    return CeilDiv(count, GetColumnCount());
}

int CFolderView::GetTotalRowCount() const
{
    const int count = GetItemCount();
    return count == 0 ? 0 : std::max(GetRowCount(count), 1);
}

int CFolderView::GetTotalHeight() const
{
    // Each row brings a gap, and the one after the last row is taken off again.
    return GetTotalRowCount() * (GetRowHeight() + m_vgap) + m_margins.bottom + m_margins.top - m_vgap;
}

// Works from the index alone, so it serves cells outside the visible range too. It leaves out the
// spare width that Layout spreads over the gaps, so left and right can differ from the cell's own
// rectangle. Index 7 in three columns is column 1, row 2.
RECT CFolderView::GetItemRect(int index) const
{
    const int columns = GetColumnCount();
    RECT r;
    r.left = (index % columns) * (m_cellWidth + m_hgap) + m_margins.left;
    r.top = m_viewRect.top + (index / columns) * (GetRowHeight() + m_vgap) + m_margins.top;
    r.right = r.left + m_cellWidth;
    r.bottom = r.top + GetRowHeight();
    return r;
}

POINT CFolderView::ClampToViewRect(POINT point) const
{
    // The inner max keeps the upper bound from falling below the lower one in an empty view, which
    // std::clamp doesn't allow.
    point.x = std::clamp<LONG>(point.x, m_viewRect.left, std::max(m_viewRect.left, m_viewRect.right - 1));
    point.y = std::clamp<LONG>(point.y, m_viewRect.top, std::max(m_viewRect.top, m_viewRect.bottom - 1));
    return point;
}

// Places the cells of the rows in view and returns the first one's index. If the content rectangle
// and the view don't meet, it returns 0 and leaves the cells and the visible range as they were.
int CFolderView::Layout()
{
    const RECT R = GetContentRect();
    if (!Meet(R, m_viewRect))
        return 0;
    const int columns = GetColumnCount();
    const int rowStep = GetRowHeight() + m_vgap;
    const int rows = GetTotalRowCount();
    int meeting = 0;
    int lastMeeting = -1;
    for (int j = 0; j < rows; ++j) {
        const int top = m_viewRect.top + j * rowStep;
        const RECT row { m_margins.left, top, m_margins.left + m_cellWidth, top + GetRowHeight() };
        if (Meet(row, R)) {
            ++meeting;
            lastMeeting = j;
        }
    }
    // The rows in view are consecutive, so the last one and their number give the first: rows 2, 3
    // and 4 make 4 + 1 - 3 = 2. With 4 columns and 18 cells the range is then 8 up to 18. No row
    // in view gives an empty range.
    const int firstRow = lastMeeting + 1 - meeting;
    const int count = GetItemCount();
    const int first = std::max(columns * firstRow, 0);
    const int end = std::min(first + meeting * columns, count);

    int extra = 0;
    int remainder = 0;
    // A single row or column keeps its plain gaps. Otherwise, with 482 pixels, four cells of 100
    // and gaps of 20, the spare 482 + 20 - 480 = 22 gives 5 more per gap and a remainder of 2, so
    // the gaps become 26, 26 and 25.
    if (count > columns && Width(R) > 0 && columns > 1) {
        const int spare = Width(R) + m_hgap - columns * (m_cellWidth + m_hgap);
        extra = spare / columns;
        remainder = spare % columns;
    }
    RECT cell;
    cell.left = m_margins.left;
    cell.top = m_viewRect.top + firstRow * rowStep + m_margins.top;
    cell.right = cell.left + m_cellWidth;
    cell.bottom = cell.top + GetRowHeight();
    int running = remainder;
    for (int i = first; i < end; ++i) {
        CBaseLocalView* item = m_items[static_cast<size_t>(i)].get();
        if (item) {
            item->SetRect(cell);
            item->SetIndex(i);
            item->SetNameHeight(m_nameHeight);
            item->SetShowName(m_showName);
            item->SetScaledCache(m_scaled.get());
        }
        // Spare width goes into the gaps, one more pixel into the first gaps while it lasts.
        int left = cell.right + m_hgap + extra;
        if (running > 0) {
            ++left;
            --running;
        }
        // The row breaks where the next cell would pass the right edge. The remainder starts
        // afresh so that the columns line up from row to row.
        if (left + m_cellWidth > R.right) {
            left = R.left;
            cell.top += rowStep;
            running = remainder;
        }
        cell.left = left;
        cell.right = left + m_cellWidth;
        cell.bottom = cell.top + GetRowHeight();
    }
    m_firstVisible = first;
    m_endVisible = end;
    return first;
}

void CFolderView::Draw(HDC dc, const RECT& update)
{
    if (update.right == update.left && update.bottom == update.top)
        return;
    bool anyItem = false;
    const int count = GetItemCount();
    for (int i = m_firstVisible; i < m_endVisible && i < count; ++i) {
        CBaseLocalView* item = m_items[static_cast<size_t>(i)].get();
        if (!item)
            continue;
        // Set before the update test: a cell that needs no repaint still keeps the empty picture
        // away.
        anyItem = true;
        if (!Overlap(item->GetRect(), update))
            continue;
        item->SetShowName(m_showName);
        item->SetDrawShadow(m_drawShadow);
        item->SetIsLast(count == i + 1 ? 1 : 0);
        if (!m_snapshots->Draw(dc, *item))
            item->Draw(dc);
    }
    if (!anyItem)
        RefreshEmptyImage();
    if (m_emptyImage && !anyItem) {
        const int w = static_cast<int>(m_emptyImage->GetWidth());
        const int h = static_cast<int>(m_emptyImage->GetHeight());
        const int x = m_viewRect.left + Width(m_viewRect) / 2 - w / 2;
        const int y = m_viewRect.top + Height(m_viewRect) / 2 - h / 2;
        Gdiplus::Graphics graphics(dc);
        graphics.DrawImage(m_emptyImage.get(), x, y, w, h);
    }
}

// The list owns a clone, so it doesn't depend on the caller's image. Index -1 stops
// RefreshEmptyImage from replacing it with a skin picture.
void CFolderView::SetEmptyImage(const Gdiplus::Image* image)
{
    m_emptyIndex = -1;
    m_emptyImage.reset(image ? image->Clone() : nullptr);
}

void CFolderView::SetEmptyImageIndex(int index)
{
    if (index != m_emptyIndex || index < 0) {
        m_emptyImage.reset();
        m_emptyIndex = index;
    }
    RefreshEmptyImage();
}

// Fetches the picture again when none is held or the skin has changed since it was cloned. A
// failed lookup leaves it null, so the next call tries again.
void CFolderView::RefreshEmptyImage()
{
    if (m_emptyIndex < 0)
        return;
    CThumbImageCache& cache = CThumbImageCache::GetInstance();
    if (m_emptyImage && cache.GetSkinGeneration() == m_emptyGeneration)
        return;
    cache.Load();
    const Gdiplus::Image* source = cache.GetImage(m_emptyIndex);
    m_emptyImage.reset(source ? source->Clone() : nullptr);
    m_emptyGeneration = cache.GetSkinGeneration();
}

CBaseLocalView* CFolderView::GetItem(int index) const
{
    if (index < 0 || index >= GetItemCount())
        return nullptr;
    return m_items[static_cast<size_t>(index)].get();
}

void CFolderView::Rebuild()
{
    // The old cells aren't removed here, and the derived versions append to m_items; without
    // RemoveAllItems beforehand the list would hold both sets.
    m_focus = 0;
    m_anchor = 0;
}

bool CFolderView::ShiftHeld() const
{
    return GetAsyncKeyState(VK_SHIFT) < 0;
}
bool CFolderView::CtrlHeld() const
{
    return GetAsyncKeyState(VK_CONTROL) < 0;
}

void CFolderView::Notify(UINT message, WPARAM wParam, LPARAM lParam) const
{
    // Posted, not sent: on the window's own thread the handler runs after the current change is
    // complete, so SelectIndex can notify before it moves m_focus.
    if (m_window)
        PostMessageW(m_window, message, wParam, lParam);
}

// Adds to the selection without clearing or notifying, which is left to the caller. The ends may
// come in either order and are cut to the list.
void CFolderView::SelectRange(int from, int to)
{
    if (from > to)
        std::swap(from, to);
    for (int i = std::max(from, 0); i <= to && i < GetItemCount(); ++i)
        if (CBaseLocalView* item = GetItem(i))
            item->SetSelected(1);
}

void CFolderView::SelectIndex(int index, int state)
{
    const int item = m_hasUpItem ? index - 1 : index;
    if (CBaseLocalView* view = GetItem(item))
        view->SetSelected(state);
    Notify(kSelectionChangedMessage);
    m_focus = item;
    m_anchor = item;
}

void CFolderView::SelectAll()
{
    for (auto& item : m_items)
        if (item)
            item->SetSelected(1);
    Notify(kSelectionChangedMessage);
}

// Returns how many cells were selected. Callers that select something straight after pass 0 and
// post one message for the whole change.
int CFolderView::ClearSelection(int notify)
{
    const int count = GetSelectedCount(1);
    if (count == 0)
        return 0;
    for (auto& item : m_items)
        if (item)
            item->SetSelected(0);
    if (notify)
        Notify(kSelectionChangedMessage);
    return count;
}

// Gives the cell whose name was pressed while it was the only selected one, with neither Ctrl nor
// Shift down; otherwise null.
CBaseLocalView* CFolderView::SlowClickTarget(POINT point, int pressState, WPARAM keys) const
{
    if (pressState != 1 || (keys & (MK_CONTROL | MK_SHIFT)) || GetSelectedCount(1) != 1)
        return nullptr;
    CBaseLocalView* item = HitTest(point);
    if (!item || !item->IsSelected() || !item->IsNameShown())
        return nullptr;
    const RECT name = item->GetNameRect();
    return PtInRect(&name, point) ? item : nullptr;
}

int CFolderView::GetSelectedCount(int countUp) const
{
    int count = 0;
    for (const auto& item : m_items) {
        if (!item || !item->IsSelected())
            continue;
        if (!countUp && item->GetViewType() == kViewUpFolder)
            continue;
        ++count;
    }
    return count;
}

int CFolderView::GetFirstSelected() const
{
    return GetNextSelected(-1);
}

// Starts after the given index, so passing each result back in walks the selection until -1;
// passing -1 starts at the top.
int CFolderView::GetNextSelected(int index) const
{
    for (int i = index + 1; i >= 0 && i < GetItemCount(); ++i)
        if (GetItem(i) && GetItem(i)->IsSelected())
            return i;
    return -1;
}

// Tests the picture and name of each visible cell rather than its whole rectangle, so a click
// between the two counts as background.
CBaseLocalView* CFolderView::HitTest(POINT point) const
{
    for (int i = m_firstVisible; i < m_endVisible && i < GetItemCount(); ++i) {
        CBaseLocalView* item = GetItem(i);
        if (!item)
            continue;
        const RECT picture = item->GetPictureRect();
        if (PtInRect(&picture, point))
            return item;
        if (m_showName) {
            const RECT name = item->GetNameRect();
            if (PtInRect(&name, point))
                return item;
        }
    }
    return nullptr;
}

int CFolderView::IndexOfView(const CBaseLocalView* view) const
{
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].get() == view)
            return static_cast<int>(i);
    return -1;
}

RECT CFolderView::GetItemRectOfContent(IZPContentBase* content)
{
    if (!content)
        return {};
    CZPLock lock(&m_lock);
    CZPFolder* parent = content->GetParentFolder();
    for (int i = m_firstVisible; i < m_endVisible && i < GetItemCount(); ++i) {
        CBaseLocalView* item = GetItem(i);
        IZPContentBase* shown = item ? item->GetContent() : nullptr;
        if (!shown)
            continue;
        // A content that lies in a folder shown here is matched by its parent's id, so a photo
        // inside a subfolder gives that subfolder's cell.
        if (shown == content || (parent && shown->GetId() == parent->GetId()))
            return item->GetRect();
    }
    return {};
}

void CFolderView::StartRubberBand(POINT point, int scroll)
{
    m_drag.press = m_drag.current = m_drag.origin = point;
    m_drag.active = 1;
    m_drag.scrollAtPress = scroll;
}

int CFolderView::OnLButtonDown(POINT point, int scroll, const RECT& listClient)
{
    CBaseLocalView* hit = HitTest(point);
    if (!hit) {
        if (!PtInRect(&listClient, point))
            return 0;
        ClearSelection(1);
        StartRubberBand(point, scroll);
        return 1;
    }
    return PressOnCell(hit);
}

int CFolderView::PressOnCell(CBaseLocalView* hit)
{
    const int index = IndexOfView(hit);
    m_focus = index;
    if (ShiftHeld()) {
        // The anchor stays and nothing is cleared: with anchor 2, a press on 5 and then on 3
        // leaves 2 to 5 selected.
        SelectRange(m_anchor, index);
        Notify(kSelectionChangedMessage);
        return 1;
    }
    // Ctrl toggles on release.
    if (CtrlHeld())
        return 0;
    ClearSelection(0);
    hit->SetSelected(1);
    m_anchor = index;
    Notify(kSelectionChangedMessage);
    return 1;
}

// Finishes what the press left open, unless a band was active. Without keys, a selected cell among
// several becomes the only one, as happens when Shift is let go before the button.
int CFolderView::OnLButtonUp(POINT point)
{
    CBaseLocalView* hit = HitTest(point);
    if (hit && !m_drag.active) {
        const int index = IndexOfView(hit);
        if (CtrlHeld()) {
            hit->SetSelected(hit->IsSelected() ? 0 : 1);
            m_anchor = index;
            Notify(kSelectionChangedMessage);
        } else if (!ShiftHeld() && hit->IsSelected() && GetSelectedCount(1) > 1) {
            ClearSelection(0);
            hit->SetSelected(1);
            m_anchor = index;
            Notify(kSelectionChangedMessage);
        }
    }
    // multiSelect is a setting that outlasts one drag, so it is carried over the reset.
    const int multiSelect = m_drag.multiSelect;
    m_drag = {};
    m_drag.multiSelect = multiSelect;
    return 0;
}

void CFolderView::OnMouseMove(int x, int y, int buttonDown)
{
    if (m_drag.multiSelect && m_drag.active && buttonDown) {
        RECT old = Normalised(m_drag.origin, m_drag.current);
        // The edges are drawn on the right and bottom coordinates, just outside what the rectangle
        // covers, so the old band is widened to have them repainted.
        InflateRect(&old, 2, 2);
        m_drag.current = { x, y };
        const RECT now = Normalised(m_drag.origin, m_drag.current);
        RECT both;
        UnionRect(&both, &old, &now);
        if (m_window)
            InvalidateRect(m_window, &both, FALSE);
        UpdateRubberBandSelection(1);
    }
    m_drag.current = { x, y };
}

// Makes the selection of the visible cells equal to the band: a cell whose picture the band leaves
// is deselected again. Cells outside the visible range keep their state.
void CFolderView::UpdateRubberBandSelection(int invalidate)
{
    if (!m_drag.active)
        return;
    const RECT band = Normalised(m_drag.origin, m_drag.current);
    int changed = 0;
    for (int i = m_firstVisible; i < m_endVisible && i < GetItemCount(); ++i) {
        CBaseLocalView* item = GetItem(i);
        if (!item)
            continue;
        const bool inside = Overlap(item->GetPictureRect(), band);
        if (inside == (item->IsSelected() != 0))
            continue;
        item->SetSelected(inside ? 1 : 0);
        ++changed;
        if (invalidate && m_window) {
            const RECT r = item->GetRect();
            InvalidateRect(m_window, &r, FALSE);
        }
    }
    // Told whenever a cell joined or left the selection.
    if (changed)
        Notify(kSelectionChangedMessage);
}

void CFolderView::DrawRubberBand(HDC dc)
{
    if (!dc || !m_drag.multiSelect || !m_drag.active)
        return;
    // Only the drawn corner is kept inside the view; the stored point isn't changed, so the
    // selection follows the real mouse position.
    const POINT end = ClampToViewRect(m_drag.current);
    const RECT band = Normalised(m_drag.origin, end);
    const int w = Width(band), h = Height(band);
    if (w > 0 && h > 0) {
        HDC memory = CreateCompatibleDC(dc);
        HBITMAP bitmap = CreateCompatibleBitmap(dc, w, h);
        const HGDIOBJ old = SelectObject(memory, bitmap);
        HBRUSH fill = CreateSolidBrush(kBandFill);
        const RECT all { 0, 0, w, h };
        FillRect(memory, &all, fill);
        DeleteObject(fill);
        BLENDFUNCTION blend { AC_SRC_OVER, 0, kBandAlpha, 0 };
        AlphaBlend(dc, band.left, band.top, w, h, memory, 0, 0, w, h, blend);
        SelectObject(memory, old);
        DeleteObject(bitmap);
        DeleteDC(memory);
    }
    HPEN pen = CreatePen(PS_SOLID, 1, kBandEdge);
    const HGDIOBJ oldPen = SelectObject(dc, pen);
    auto line = [&](int x1, int y1, int x2, int y2) {
        MoveToEx(dc, x1, y1, nullptr);
        LineTo(dc, x2, y2);
    };
    line(band.left, band.top, band.right, band.top);
    // LineTo leaves out its end point, so the extra pixel fills the lower right corner.
    line(band.left, band.bottom, band.right + 1, band.bottom);
    line(band.left, band.top, band.left, band.bottom);
    line(band.right, band.top, band.right, band.bottom);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
}

int CFolderView::OnKeyDown(UINT key, int& scroll)
{
    const int count = GetItemCount();
    if (!m_window || count < 1)
        return 0;
    const int columns = GetColumnCount();
    const int visibleRows = GetRowCount(m_endVisible - m_firstVisible);
    // A page is one row less than is visible, so one row stays in sight: 12 cells in 4 columns are
    // 3 rows and move the focus by 8.
    const int pageRows = visibleRows < 2 ? 1 : visibleRows - 1;
    int focus = m_focus;
    switch (key) {
    case VK_PRIOR: focus -= pageRows * columns; break;
    case VK_NEXT: focus += pageRows * columns; break;
    case VK_END: focus = count - 1; break;
    case VK_HOME: focus = 0; break;
    case VK_LEFT: focus -= 1; break;
    case VK_UP: focus -= columns; break;
    case VK_RIGHT: focus += 1; break;
    case VK_DOWN: focus += columns; break;
    default: return 0;
    }
    m_focus = std::clamp(focus, 0, count - 1);
    ClearSelection(0);
    // As the selection was cleared just before, a Shift range can shrink too: with anchor 2, going
    // to 5 and back to 4 leaves 2 to 4.
    if (ShiftHeld() && m_drag.multiSelect) {
        SelectRange(m_anchor, m_focus);
    } else {
        GetItem(m_focus)->SetSelected(1);
        m_anchor = m_focus;
    }
    Notify(kSelectionChangedMessage);
    EnsureVisible(m_focus, scroll);
    return 0;
}

void CFolderView::EnsureVisible(int index, int& scroll)
{
    CBaseLocalView* item = GetItem(index);
    if (!m_window || !item || item->GetIndex() != index)
        return;
    const RECT C = item->GetRect();
    RECT K {};
    GetClientRect(m_window, &K);
    // The cell's own rectangle comes from the last Layout, which places visible cells only, so it
    // can be out of date for a cell off screen; this one is worked out afresh and decides there.
    const RECT G = GetItemRect(index);
    // A cell across the top edge is brought down by its hidden part: G.top of -30 turns a scroll
    // of 200 into 170. For one across the bottom, G.bottom 650 in a client 600 high adds 50.
    if (C.top <= 0 && C.bottom >= 0)
        scroll += G.top;
    else if ((C.top < K.bottom && K.bottom < C.bottom) || !Overlap(G, K))
        scroll += K.top + G.bottom - K.bottom;
}

void CFolderView::AddItem(std::unique_ptr<CBaseLocalView> item)
{
    m_items.push_back(std::move(item));
}

void CFolderView::ForgetScaledThumbnail(int contentId)
{
    // Both caches are told, since a snapshot of the cell could go on showing the old thumbnail.
    m_scaled->Forget(contentId);
    m_snapshots->Forget(contentId);
}

void CFolderView::SetGround(COLORREF ground)
{
    m_scaled->SetGround(ground);
    m_snapshots->Clear();
}

void CFolderView::RemoveAllItems()
{
    // The range is emptied along with the cells, so painting and hit tests find nothing until the
    // next Layout.
    m_firstVisible = 0;
    m_endVisible = 0;
    CZPLock lock(&m_lock);
    m_snapshots->Clear();
    m_items.clear();
    m_scaled->Clear();
}

// Sorts by name for key 0, photo date for 6 and upload date for 7, and ignores other keys. Every
// slot must hold a cell. The visible cells get their new indexes from the next Layout.
void CFolderView::SortItems(int key, int ascending)
{
    if (key != 0 && key != 6 && key != 7)
        return;
    // Up-folder first, then cloud folders, then cloud photos.
    auto rank = [](const CBaseLocalView& v) {
        switch (v.GetViewType()) {
        case kViewUpFolder: return 0;
        case kViewCloudFolder: return 1;
        case kViewCloudPhoto: return 2;
        default: return 3;
        }
    };
    auto text = [key](const StoviaItemInfo& info) -> const std::u16string& {
        return key == 0 ? info.name : key == 6 ? info.photoDate : info.uploadDate;
    };
    std::sort(m_items.begin(), m_items.end(), [&](const auto& a, const auto& b) {
        const int ra = rank(*a), rb = rank(*b);
        // The rank is compared before the direction comes in, so folders stay ahead of photos in
        // descending order too.
        if (ra != rb)
            return ra < rb;
        const StoviaItemInfo* ia = a->GetCloudItem();
        const StoviaItemInfo* ib = b->GetCloudItem();
        if (ra == 0 || ra == 3 || !ia || !ib)
            return false;
        const int order = text(*ia).compare(text(*ib));
        if (order != 0)
            return ascending ? order < 0 : order > 0;
        if (key == 0)
            return false;
        // Equal dates put the higher fileKey first in both directions.
        return ia->fileKey > ib->fileKey;
    });
}

// ---- CBaseLocalFolderView ----

CBaseLocalFolderView::~CBaseLocalFolderView()
{
    m_folder = nullptr;
}

void CBaseLocalFolderView::SetLoader(CZPCacheManager* loader)
{
    if (!loader) {
        m_requester = nullptr;
        return;
    }
    // The loader is held as a bare pointer, so it has to outlive this view or be taken out with
    // SetLoader(nullptr), after which no thumbnails are requested.
    m_requester = [loader](CZPFolder* folder, int first, int last, int visibleFirst, int visibleLast, int queue,
                      int wake, int enable) {
        loader->RequestContent(folder, first, last, visibleFirst, visibleLast, queue, wake, enable);
    };
}

void CBaseLocalFolderView::SetFolder(CZPFolder* folder)
{
    m_folder = folder;
}

std::u16string CBaseLocalFolderView::GetFolderPath() const
{
    return m_folder && m_folder->GetPath() ? std::u16string(m_folder->GetPath()) : std::u16string();
}

ContentRefPtr<IZPContentBase> CBaseLocalFolderView::GetContentAt(int index) const
{
    CBaseLocalView* item = GetItem(index);
    return item ? ContentRefPtr<IZPContentBase>(item->GetContent()) : nullptr;
}

// Searches the whole list, where GetItemRectOfContent keeps to the visible range; the result
// counts the up item.
int CBaseLocalFolderView::IndexOfContent(IZPContentBase* content) const
{
    if (!content)
        return -1;
    CZPFolder* parent = content->GetParentFolder();
    for (int i = 0; i < GetItemCount(); ++i) {
        IZPContentBase* shown = GetItem(i) ? GetItem(i)->GetContent() : nullptr;
        if (shown && (shown == content || (parent && shown->GetId() == parent->GetId())))
            return i;
    }
    return -1;
}

int CBaseLocalFolderView::ViewTypeFor(IZPContentBase* content) const
{
    // Null stands for the up folder, and -1 below for a content that gets no cell.
    if (!content)
        return kViewUpFolder;
    switch (content->GetKind()) {
    case kKindPhoto: return kViewLocalPhoto;
    case kKindTifPage: return kViewTifPage;
    case kKindArchivePhoto: return kViewArchivePhoto;
    case kKindFolder: {
        auto* folder = dynamic_cast<CZPFolder*>(content);
        return folder && folder->IsVirtualFolder() ? kViewNamespaceFolder : kViewFolder;
    }
    case kKindArchive: {
        auto* zip = dynamic_cast<CZPZipFolder*>(content);
        if (!zip)
            return -1;
        return zip->GetCreateFlag() == 1 ? kViewFolder : kViewArchive;
    }
    default: return -1;
    }
}

int CStoviaFolderView::ViewTypeFor(IZPContentBase* content) const
{
    if (!content)
        return kViewUpFolder;
    switch (content->GetKind()) {
    case kKindPhoto: return kViewCloudPhoto;
    case kKindFolder: return kViewCloudFolder;
    default: return -1;
    }
}

// Adds nothing and returns false if the type is negative or the factory gives no view. The up item
// is given no content, so the lookups have to allow for null.
bool CBaseLocalFolderView::CreateItemView(IZPContentBase* content, int itemIndex, int up)
{
    const int type = up ? kViewUpFolder : ViewTypeFor(content);
    std::unique_ptr<CBaseLocalView> view = type < 0 ? nullptr : CThumbViewFactory::GetInstance().CreateView(type);
    if (!view)
        return false;
    view->SetWindow(m_window);
    view->SetIndex(itemIndex);
    if (!up)
        view->SetContent(content);
    AddItem(std::move(view));
    return true;
}

void CBaseLocalFolderView::Rebuild()
{
    CFolderView::Rebuild();
    // Comes before the folder test so that a list without a folder still offers the way up. It
    // takes place 0, so content 4 then gets index 5.
    if (m_hasUpItem)
        CreateItemView(nullptr, 0, 1);
    if (!m_folder)
        return;
    CZPLock lock(&m_lock);
    const int count = m_folder->GetCount();
    for (int i = 0; i < count; ++i) {
        CZPFolder::Holder content = m_folder->GetAt(i);
        if (content)
            CreateItemView(content.Get(), m_hasUpItem ? i + 1 : i, 0);
    }
}

// Gives every content the same view type and adds no up item, whatever m_hasUpItem says.
void CBaseLocalFolderView::RebuildAs(int viewType)
{
    CFolderView::Rebuild();
    if (!m_folder)
        return;
    CZPLock lock(&m_lock);
    const int count = m_folder->GetCount();
    for (int i = 0; i < count; ++i) {
        CZPFolder::Holder content = m_folder->GetAt(i);
        std::unique_ptr<CBaseLocalView> view = CThumbViewFactory::GetInstance().CreateView(viewType);
        if (!content || !view)
            continue;
        view->SetWindow(m_window);
        view->SetIndex(i);
        view->SetContent(content.Get());
        AddItem(std::move(view));
    }
}

// Puts the folder's contents into the existing cells by position and creates or removes none.
// Cells past the end of the folder keep their old content.
void CBaseLocalFolderView::RebindContents()
{
    if (!m_folder)
        return;
    const int count = m_folder->GetCount();
    for (int i = 0; i < count; ++i) {
        const int index = m_hasUpItem ? i + 1 : i;
        CBaseLocalView* item = GetItem(index);
        CZPFolder::Holder content = m_folder->GetAt(i);
        if (!item || !content)
            continue;
        item->SetContent(content.Get());
        item->SetIndex(index);
    }
}

void CLocalFolderView::RequestThumbnails(int wake)
{
    if (GetItemCount() == 0 || !m_folder || !m_requester)
        return;
    int first = m_firstVisible;
    int end = m_endVisible;
    // The visible range counts cells, the request counts folder contents. With an up item, 0 to 12
    // becomes -1 to 11, and the negative start is raised to 0.
    if (m_hasUpItem) {
        --first;
        --end;
    }
    RequestLocalListThumbnails(m_requester, m_folder.Get(), std::max(first, 0), std::max(end, 0), wake);
}

// ---- TIFF page strip ----

int CTifFolderView::OnLButtonDown(POINT point, int scroll, const RECT& listClient)
{
    CBaseLocalView* hit = HitTest(point);
    if (!hit) {
        if (!PtInRect(&listClient, point))
            return 0;
        // A press on the background keeps the selected page here, unlike in CFolderView.
        StartRubberBand(point, scroll);
        return 1;
    }
    return PressOnCell(hit);
}

int CTifFolderView::OnKeyDown(UINT key, int& scroll)
{
    const int count = GetItemCount();
    if (!m_window || count < 1)
        return 0;
    int focus = m_focus;
    switch (key) {
    case VK_END: focus = count - 1; break;
    case VK_HOME: focus = 0; break;
    case VK_UP: focus -= GetColumnCount(); break;
    case VK_DOWN: focus += GetColumnCount(); break;
    // These keys leave the focus alone but still run on, so the window is sent them along with the
    // current focus.
    case VK_PRIOR:
    case VK_NEXT:
    case VK_LEFT:
    case VK_RIGHT: break;
    default: return 0;
    }
    m_focus = std::clamp(focus, 0, count - 1);
    Notify(kTifPageKeyMessage, key, m_focus);
    ClearSelection(0);
    GetItem(m_focus)->SetSelected(1);
    m_anchor = m_focus;
    Notify(kSelectionChangedMessage);
    EnsureVisible(m_focus, scroll);
    return 0;
}

void CTifFolderView::RequestThumbnails(int wake)
{
    if (GetItemCount() == 0 || !m_folder || !m_requester)
        return;
    const int first = std::max(m_firstVisible, 0);
    const int end = std::max(m_endVisible, 0);
    const int count = m_folder->GetCount();
    const auto [from, to] = LargeThumbnailSpan(first, end, count);
    // Small thumbnails are requested for the whole strip, large ones only for the span that
    // LargeThumbnailSpan gives; both requests pass the visible range along.
    m_requester(m_folder.Get(), 0, count - 1, first, end, CZPCacheManager::kQueueSmallThumbs, wake, 1);
    m_requester(m_folder.Get(), from, to, first, end, CZPCacheManager::kQueueLargeThumbs, wake, 1);
}

} // namespace suitelists
