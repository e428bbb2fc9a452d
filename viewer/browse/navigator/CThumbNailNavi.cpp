/*
 * Lays out, paints and operates a horizontal strip of photo thumbnails with page arrows and a
 * slider. The photo-changed message sets the current index and calls Refresh, which takes over the
 * page view's folder, rebuilds an outdated item list and has Layout derive the offset, slider
 * thumb and arrow states. Paging and dragging change that same offset and thumb directly, without
 * Layout, using the arithmetic in navi. Painting and hit testing both read this shared state, so
 * whoever moves m_offset must also set m_thumb.left and call UpdateArrows. Until the first Refresh
 * only the background is painted.
 */
#include "browse/navigator/CThumbNailNavi.h"
#include "browse/panes/PaneHelpers.h"

#include "SkinPaint.h"
#include "core/input/ViewerInputHandlers.h"
#include "atlimage.h"
#include "common/windows/WindowGeometry.h"
#include "content/folders/IZPContentBase.h"
#include "wingdi.h"
#include "winuser.h"

#include <algorithm>

namespace viewer {

using namespace common;

using namespace skin;

using namespace content;

using namespace navi;

namespace {

constexpr COLORREF kBack = RGB(44, 46, 52);
// Drawing flag of a thumbnail: resampled, not sampled.
constexpr DWORD kDrawHighQuality = 512;
constexpr COLORREF kCurrentFrame = RGB(27, 143, 255);
constexpr COLORREF kNoImage = RGB(90, 92, 98);
constexpr COLORREF kTrack = RGB(70, 72, 78);
constexpr COLORREF kGrip = RGB(150, 152, 158);
// Client coordinates, bottom exclusive. With the slider shown the cells start at 9 and the
// highlight ends at 43, so the track at 47 stays clear of them.
constexpr int kTrackTop = 47;
constexpr int kTrackBottom = 55;

// The strip's pictures in the asset package.
constexpr const char16_t* kTrackLeft = u"/Assets/Images/Main/NaviView/bg_sliderbar_l_01.png";
constexpr const char16_t* kTrackMiddle = u"/Assets/Images/Main/NaviView/bg_sliderbar_m_01.png";
constexpr const char16_t* kTrackRight = u"/Assets/Images/Main/NaviView/bg_sliderbar_r_01.png";
constexpr const char16_t* kGripLeft[3] = {
    u"/Assets/Images/Main/NaviView/img_btm_sliderbar_l_05_normal.png",
    u"/Assets/Images/Main/NaviView/img_btm_sliderbar_l_05_over.png",
    u"/Assets/Images/Main/NaviView/img_btm_sliderbar_l_05_pressed.png",
};
constexpr const char16_t* kGripRight[3] = {
    u"/Assets/Images/Main/NaviView/img_btm_sliderbar_r_05_normal.png",
    u"/Assets/Images/Main/NaviView/img_btm_sliderbar_r_05_over.png",
    u"/Assets/Images/Main/NaviView/img_btm_sliderbar_r_05_pressed.png",
};
// Unlike the caps, which have a picture per state, the middle is one picture from which DrawGrip
// picks a frame by state.
constexpr const char16_t* kGripMiddle = u"/Assets/Images/Main/NaviView/img_btm_sliderbar_m_05.png";
constexpr const char16_t* kArrowLeft = u"/Assets/Images/Main/NaviView/btn_btm_image_l_01.png";
constexpr const char16_t* kArrowRight = u"/Assets/Images/Main/NaviView/btn_btm_image_r_01.png";
constexpr const char16_t* kNoImagePicture = u"/Assets/Images/Main/NaviView/img_btm_noimage_01.png";

// The grip over `r` in state `state` (0 normal, 1 over, 2 pressed): its caps at their own
// width, its middle stretched between them. False without the pictures.
bool DrawGrip(HDC dc, const RECT& r, int state)
{
    ATL::CImage* left = PanePicture(kGripLeft[state]);
    ATL::CImage* right = PanePicture(kGripRight[state]);
    // All three pictures are checked before anything is drawn, so a false answer leaves the
    // surface untouched for the caller's plain fill.
    if (!left || !right || !PanePicture(kGripMiddle))
        return false;
    const int lw = left->GetWidth();
    const int rw = right->GetWidth();
    // A grip no wider than its two caps together has no middle to stretch.
    if (r.right - rw > r.left + lw)
        DrawPictureFrame(dc, kGripMiddle, state, 4, { r.left + lw, r.top, r.right - rw, r.bottom });
    left->Draw(dc, RECT { r.left, r.top, r.left + lw, r.bottom });
    right->Draw(dc, RECT { r.right - rw, r.top, r.right, r.bottom });
    return true;
}

// The click statistics' entries of the strip by window kind: image view (5), full screen (7).
struct ClickEntries {
    int kind, previous, next, select;
};
constexpr ClickEntries kClickEntries[] = { { 5, 13, 14, 6 }, { 7, 12, 13, 6 } };

// Null for a kind without entries, which the callers take as nothing to count.
const ClickEntries* EntriesOf(int kind)
{
    for (const ClickEntries& entries : kClickEntries)
        if (entries.kind == kind)
            return &entries;
    return nullptr;
}

// The border lies inside the rectangle, whose right and bottom are exclusive; hence the 1 taken
// off on those two sides.
void Frame(HDC dc, const RECT& r, COLORREF colour)
{
    FillSolid(dc, { r.left, r.top, r.right, r.top + 1 }, colour);
    FillSolid(dc, { r.left, r.bottom - 1, r.right, r.bottom }, colour);
    FillSolid(dc, { r.left, r.top, r.left + 1, r.bottom }, colour);
    FillSolid(dc, { r.right - 1, r.top, r.right, r.bottom }, colour);
}

// Builds a triangle from five one-pixel columns of heights 1, 3, 5, 7 and 9 about the middle. For
// a left arrow the tip is at cx - 2 and the tallest column at cx + 2; a right arrow mirrors this.
void Arrow(HDC dc, const RECT& r, bool left, COLORREF colour)
{
    const int cx = (r.left + r.right) / 2;
    const int cy = (r.top + r.bottom) / 2;
    for (int i = 0; i < 5; ++i) {
        const int x = left ? cx - 2 + i : cx + 2 - i;
        FillSolid(dc, { x, cy - i, x + 1, cy + i + 1 }, colour);
    }
}

} // namespace

// Turns a folder index into a place in m_items. The two differ as soon as the folder holds
// anything but photos; -1 means the index is not in the strip.
int CThumbNailNavi::PositionOfIndex(int index) const
{
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].index == index)
            return static_cast<int>(i);
    return -1;
}

RECT CThumbNailNavi::GripRect() const
{
    const RECT track = TrackRect();
    // A long folder makes the computed thumb very narrow, so the grip gets a least width. Near the
    // end of the track the wider grip would stick out, and the left edge is pulled back to prevent
    // that.
    const int width = std::max(m_thumb.width, kMinGripWidth);
    const int left = std::min<int>(track.left + m_thumb.left, track.right - width);
    return { left, track.top, left + width, track.bottom - 1 };
}

RECT CThumbNailNavi::TrackRect() const
{
    RECT client {};
    GetClientRect(&client);
    return { client.left + kSideWidth, kTrackTop, client.right - kSideWidth, kTrackBottom };
}

void CThumbNailNavi::OnFolderChanged(CZPFolder* folder)
{
    if (folder == m_folder.Get())
        return;
    // The reference added here is the one the holder adopts. The items still belong to the
    // previous folder afterwards, so m_stale keeps OnPaint from drawing them until Refresh has
    // rebuilt the list.
    folder->AddRef();
    m_folder = ContentManager::FolderHolder::Adopt(folder);
    m_stale = true;
}

void CThumbNailNavi::OnThumbNailUpdated()
{
    if (m_hWnd)
        Invalidate();
}

// Keeps photos only, each with its index in the folder. A folder of subfolder, photo, document,
// photo gives two items at positions 0 and 1 with indexes 1 and 3.
void CThumbNailNavi::RebuildItems()
{
    m_items.clear();
    if (!m_folder)
        return;
    const int count = m_folder->GetCount();
    for (int i = 0; i < count; ++i) {
        CZPFolder::Holder content = m_folder->GetAt(i);
        if (!content)
            continue;
        const int kind = content->GetKind();
        if (kind == kKindPhoto || kind == kKindArchivePhoto)
            m_items.push_back({ content, i });
    }
}

void CThumbNailNavi::Refresh(bool)
{
    if (!m_pageView || !m_hWnd)
        return;
    // Registered before the check below, because the page view needs this window to post the
    // message that makes the current photo known.
    m_pageView->SetNaviWindow(m_hWnd);
    if (!m_currentKnown)
        return;
    ContentManager::FolderHolder folder = m_pageView->GetFolder();
    // A new sort order renumbers the folder's entries, so it invalidates the stored indexes just
    // as another folder does.
    if (folder
        && (folder.Get() != m_folder.Get() || folder->GetSortKey() != m_sortKey
            || folder->IsSortAscending() != m_sortAscending)) {
        m_folder = folder;
        m_sortKey = folder->GetSortKey();
        m_sortAscending = folder->IsSortAscending();
        m_itemsValid = false;
    }
    if (!m_itemsValid || m_stale) {
        RebuildItems();
        m_itemsValid = true;
        m_stale = false;
    }
    Layout();
    m_ready = true;
    Invalidate();
}

void CThumbNailNavi::Layout()
{
    RECT client {};
    GetClientRect(&client);
    m_viewWidth = std::max<int>(0, client.right - client.left - 2 * kSideWidth);
    const int count = GetCount();
    // A current photo missing from the strip has position -1. That scrolls to the start, or gives
    // a negative offset when the position is kept, which the clamp below turns into 0. The clamp
    // also pulls back a kept offset that lies past the end of a shorter list or a wider view.
    m_offset = ComputeScrollOffset(PositionOfIndex(m_current), count, m_viewWidth, m_offset, m_keepPosition);
    m_offset = std::clamp(m_offset, 0, std::max(0, TotalWidth(count) - m_viewWidth));
    // Keeping the position holds for one layout only; the next one centres the current photo
    // again.
    m_keepPosition = false;
    const RECT track = TrackRect();
    m_thumb = LayoutThumb(count, m_viewWidth, track.right - track.left, m_offset);
    UpdateArrows();
}

void CThumbNailNavi::UpdateArrows()
{
    const int total = TotalWidth(GetCount());
    // Only the disabled state is decided here. An arrow that becomes usable starts as normal,
    // while one already hovered or pressed keeps its look during paging.
    m_leftArrow = m_offset == 0 ? kDisabled : (m_leftArrow == kDisabled ? kNormal : m_leftArrow);
    const bool atEnd = total < m_viewWidth || m_offset == total - m_viewWidth;
    m_rightArrow = atEnd ? kDisabled : (m_rightArrow == kDisabled ? kNormal : m_rightArrow);
}

void CThumbNailNavi::PagePrev()
{
    if (const ClickEntries* entries = EntriesOf(m_clickKind))
        SendClickCode(entries->kind, entries->previous);
    // The qualifier is needed: inside the class the plain name finds this method, not the free
    // function.
    const Page page = navi::PagePrev(m_offset, m_viewWidth, m_thumb.left, m_thumb.width);
    m_offset = page.offset;
    m_thumb.left = page.thumbLeft;
    UpdateArrows();
    Invalidate();
}

void CThumbNailNavi::PageNext()
{
    if (const ClickEntries* entries = EntriesOf(m_clickKind))
        SendClickCode(entries->kind, entries->next);
    const RECT track = TrackRect();
    const Page page = navi::PageNext(
        m_offset, m_viewWidth, TotalWidth(GetCount()), m_thumb.left, m_thumb.width, track.right - track.left);
    m_offset = page.offset;
    m_thumb.left = page.thumbLeft;
    UpdateArrows();
    Invalidate();
}

void CThumbNailNavi::SelectAt(int x)
{
    const int p = ItemAt(m_offset, x, GetCount());
    if (p < 0 || !m_pageView)
        return;
    // Counted before the comparison below, so a click on the photo already shown counts too,
    // though it changes nothing.
    if (const ClickEntries* entries = EntriesOf(m_clickKind))
        SendClickCode(entries->kind, entries->select);
    const int index = m_items[static_cast<size_t>(p)].index;
    if (index == m_current)
        return;
    // Set before the page view is told, so that the layout following its photo-changed message
    // leaves the clicked cell where it is instead of centring it.
    m_keepPosition = true;
    m_pageView->ShowPhotoAt(index);
    Invalidate();
}

LRESULT CThumbNailNavi::OnPhotoChanged(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    m_current = static_cast<int>(wParam);
    // From here on Refresh goes past its early return; before the first such message there is no
    // photo to lay the strip out around.
    m_currentKnown = true;
    Refresh(true);
    return 0;
}

LRESULT CThumbNailNavi::OnSize(UINT, WPARAM, LPARAM, BOOL&)
{
    if (m_ready)
        Layout();
    return 0;
}

LRESULT CThumbNailNavi::OnMouseMove(UINT, WPARAM, LPARAM lParam, BOOL&)
{
    const POINT p { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) };
    // Any movement turns the press into state 2, which OnLButtonUp does not treat as a click.
    if (m_mouseState == 1 && (p.x != m_press.x || p.y != m_press.y))
        m_mouseState = 2;
    if (m_mouseState == 4) {
        const RECT track = TrackRect();
        const Page page = DragGrip(p.x - m_press.x, m_offset, m_viewWidth, TotalWidth(GetCount()), m_thumb.left,
            m_thumb.width, track.right - track.left);
        // The press point moves along, so the next distance counts from this event and is added to
        // the offset and thumb already updated here.
        m_press = p;
        m_offset = page.offset;
        m_thumb.left = page.thumbLeft;
        UpdateArrows();
        Invalidate();
        return 0;
    }
    // The arrows and the grip light under the pointer.
    RECT client {};
    GetClientRect(&client);
    bool changed = false;
    auto light = [&changed](int& state, bool over) {
        // Disabled and pressed arrows ignore the pointer; a pressed one has to stay so until the
        // button is released or the pointer leaves.
        const int next = state == kDisabled || state == kPressed ? state : (over ? kHover : kNormal);
        changed |= next != state;
        state = next;
    };
    light(m_leftArrow, p.x < kSideWidth && p.y >= 9 && p.y < 41);
    light(m_rightArrow, p.x >= client.right - kSideWidth && p.y >= 9 && p.y < 41);
    const RECT grip = GripRect();
    const bool overGrip = m_thumb.sliderShown && PtInRect(&grip, p);
    changed |= overGrip != m_gripHover;
    m_gripHover = overGrip;
    if (changed)
        Invalidate();
    // Windows sends one WM_MOUSELEAVE per request, so it is asked for again when the lighting
    // changes.
    if (changed && m_mouseState == 0) {
        TRACKMOUSEEVENT track { sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hWnd, 0 };
        TrackMouseEvent(&track);
    }
    const int item = ItemAt(m_offset, p.x, GetCount());
    // Stored as a folder index, like m_current, so that OnPaint can compare both with an item
    // directly.
    const int hovered = item >= 0 && p.y >= CellTop() && p.y < CellTop() + kCellHeight
        ? m_items[static_cast<size_t>(item)].index
        : -1;
    if (hovered != m_hovered) {
        m_hovered = hovered;
        Invalidate();
    }
    return 0;
}

LRESULT CThumbNailNavi::OnMouseLeave(UINT, WPARAM, LPARAM, BOOL&)
{
    m_press = {};
    // A pressed arrow is reset as well, so releasing the button after the pointer has left pages
    // nothing.
    for (int* state : { &m_leftArrow, &m_rightArrow })
        if (*state != kDisabled)
            *state = kNormal;
    m_gripHover = false;
    Invalidate();
    return 0;
}

LRESULT CThumbNailNavi::OnLButtonDown(UINT, WPARAM, LPARAM lParam, BOOL&)
{
    const POINT p { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) };
    RECT client {};
    GetClientRect(&client);
    if (p.x < kSideWidth) {
        if (m_leftArrow != kDisabled)
            m_leftArrow = kPressed;
        return 0;
    }
    if (p.x >= client.right - kSideWidth) {
        if (m_rightArrow != kDisabled)
            m_rightArrow = kPressed;
        return 0;
    }
    const RECT track = TrackRect();
    // Beside the grip a click pages towards the pointer; on the grip it starts a drag, with the
    // mouse captured so that moves outside the window still arrive.
    if (m_thumb.sliderShown && p.y >= track.top && p.y < track.bottom) {
        const int gripLeft = track.left + m_thumb.left;
        if (p.x < gripLeft)
            PagePrev();
        else if (p.x >= gripLeft + std::max(m_thumb.width, kMinGripWidth))
            PageNext();
        else {
            m_mouseState = 4;
            m_press = p;
            SetCapture();
        }
        return 0;
    }
    m_mouseState = 1;
    m_press = p;
    return 0;
}

LRESULT CThumbNailNavi::OnLButtonUp(UINT, WPARAM, LPARAM lParam, BOOL&)
{
    const POINT p { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) };
    ReleaseCapture();
    RECT client {};
    GetClientRect(&client);
    if (m_leftArrow == kPressed) {
        // Set to hover before paging, since UpdateArrows may then disable the arrow when the strip
        // reaches its end. Releasing outside the arrow's column cancels the page.
        m_leftArrow = kHover;
        if (p.x < kSideWidth)
            PagePrev();
    } else if (m_rightArrow == kPressed) {
        m_rightArrow = kHover;
        if (p.x >= client.right - kSideWidth)
            PageNext();
    }
    if (m_mouseState == 1 && p.y >= CellTop() && p.y < CellTop() + kCellHeight)
        SelectAt(p.x);
    m_mouseState = 0;
    return 0;
}

// The large thumbnail (the small one while the large has no size), cut about its middle to the
// cell's shape: a stretched picture would make a circle an ellipse.
void CThumbNailNavi::DrawCellThumbnail(HDC dc, IZPContentBase& content, const RECT& cell)
{
    int32_t large = 1, width = 0, height = 0;
    content.GetThumbnailSize(large, width, height);
    if (width <= 0 || height <= 0) {
        large = 0;
        content.GetThumbnailSize(large, width, height);
    }
    const RECT source = ComputeCenteredAspectRect(width, height, RECT { 0, 0, kCellWidth, kCellHeight });
    // An empty part, as when neither thumbnail has a size, is not drawn.
    if (source.right > source.left && source.bottom > source.top)
        content.DrawThumbnailPart(cell, source, dc, large, kDrawHighQuality);
}

LRESULT CThumbNailNavi::OnPaint(UINT, WPARAM, LPARAM, BOOL&)
{
    CSkinPaint paint(m_hWnd);
    HDC dc = paint.dc();
    const RECT client = paint.client();
    FillSolid(dc, client, kBack);
    if (!m_ready || m_stale)
        return 0;
    const int top = CellTop();
    const int count = GetCount();
    if (count > 0) {
        HRGN clip = CreateRectRgn(kSideWidth, 0, client.right - kSideWidth, client.bottom);
        SelectClipRgn(dc, clip);
        const int last = LastVisible(m_offset, m_viewWidth, count);
        // Begins at the first visible item, shifted left by the part already scrolled away. The 4
        // pixels leave room for the highlight around the cell.
        int x = kSideWidth + 4 - (m_offset % kPitch);
        for (int p = FirstVisible(m_offset); p <= last; ++p, x += kPitch) {
            const Item& item = m_items[static_cast<size_t>(p)];
            const RECT cell { x, top, x + kCellWidth, top + kCellHeight };
            // Filled before the thumbnail, which covers the middle and leaves a 4-pixel band to
            // the left and above.
            if (item.index == m_current)
                FillSolid(dc, { x - 4, top - 4, x + 44, top + 34 }, kCurrentFrame);
            int32_t small = 0;
            if (item.content->HasThumbnail(small)) {
                DrawCellThumbnail(dc, *item.content, cell);
            } else if (!DrawPicture(dc, kNoImagePicture, cell)) {
                FillSolid(dc, cell, kNoImage);
            }
            Frame(dc, cell, RGB(255, 255, 255));
            if (item.index != m_current && item.index != m_hovered) {
                // The others are dimmed so that the photo shown stands out.
                BLENDFUNCTION blend { AC_SRC_OVER, 0, 51, 0 };
                HDC black = CreateCompatibleDC(dc);
                HBITMAP bitmap = CreateCompatibleBitmap(dc, 1, 1);
                HGDIOBJ old = SelectObject(black, bitmap);
                SetPixel(black, 0, 0, RGB(0, 0, 0));
                // One black pixel is stretched over the cell at alpha 51 of 255, a fifth: a
                // channel of 200 becomes 160. The inset of 1 keeps the white frame at full
                // brightness.
                AlphaBlend(dc, x + 1, top + 1, kCellWidth - 2, kCellHeight - 2, black, 0, 0, 1, 1, blend);
                // The bitmap must be out of the device context before it can be deleted.
                SelectObject(black, old);
                DeleteObject(bitmap);
                DeleteDC(black);
            }
        }
        // The arrows lie in the side columns outside the clip, so it has to be lifted before they
        // are drawn.
        SelectClipRgn(dc, nullptr);
        DeleteObject(clip);
    }
    if (m_thumb.sliderShown) {
        const RECT track = TrackRect();
        if (!DrawThreePart(dc, kTrackLeft, kTrackMiddle, kTrackRight, track))
            FillSolid(dc, track, kTrack);
        const RECT grip = GripRect();
        const int state = m_mouseState == 4 ? 2 : (m_gripHover ? 1 : 0);
        if (!DrawGrip(dc, grip, state))
            FillSolid(dc, grip, kGrip);
    }
    const RECT leftArrow { 0, 9, kSideWidth, 41 };
    const RECT rightArrow { client.right - kSideWidth, 9, client.right, 41 };
    // The arrow state doubles as the frame number in the picture; without the picture, hover and
    // pressed look alike.
    if (m_leftArrow != kDisabled && !DrawPictureFrame(dc, kArrowLeft, m_leftArrow, 4, leftArrow))
        Arrow(dc, leftArrow, true, m_leftArrow == kNormal ? RGB(160, 160, 160) : RGB(255, 255, 255));
    if (m_rightArrow != kDisabled && !DrawPictureFrame(dc, kArrowRight, m_rightArrow, 4, rightArrow))
        Arrow(dc, rightArrow, false, m_rightArrow == kNormal ? RGB(160, 160, 160) : RGB(255, 255, 255));
    return 0;
}

} // namespace viewer
