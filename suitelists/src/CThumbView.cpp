/*
 * Draws the cells of a thumbnail list into a device context and answers clicks on the small
 * buttons inside them. A cell's Draw picks a thumbnail or a file type icon, places it in the cell
 * and records the result in m_picture; the selection frame, dim veil, star, badge and name are
 * then positioned from that rectangle, so the picture has to be drawn first. Rectangles are kept
 * in the coordinates of the target context and turned cell-relative only for drawn parts and draw
 * keys, which lets a finished drawing be reused at another place. Photo pixels go through an
 * off-screen buffer or a shared cache of scaled bitmaps before they reach the target. A factory at
 * the end maps a view type to its cell class.
 */
#include "suitelists/CThumbView.h"

#include "suitelists/CScaledThumbCache.h"

#include "suitelists/CBaseNameView.h"
#include "suitelists/CFolderThumbViews.h"
#include "cells/CThumbCellLayout.h"
#include "suitelists/CThumbImageCache.h"
#include "suitelists/CThumbShadowDrawer.h"
#include "suitelists/ThumbCellServices.h"

#include "common/windows/WindowGeometry.h"
#include "content/archive/CZPZipFolder.h"
#include "content/folders/CZPContentBase.h"
#include "gdiplus.h"
#include "winuser.h"

#include <algorithm>
#include <string_view>
#include <vector>

using namespace common;

using namespace skin;

using namespace content;

namespace suitelists {

namespace {

constexpr COLORREF kPhotoNameColour = RGB(129, 130, 134);
constexpr COLORREF kSelectedNameColour = RGB(35, 147, 250);
constexpr COLORREF kEditNameColour = RGB(0, 0, 0);
// The label's text is cut here.
constexpr size_t kMaxNameLength = 519;
constexpr int kStatisticKindList = 1;
constexpr int kStatisticStar = 6;
constexpr DWORD kPartHighQuality = 512;

int Width(const RECT& r)
{
    return r.right - r.left;
}
int Height(const RECT& r)
{
    return r.bottom - r.top;
}

// A cell button's rectangle before its first drawing.
bool IsUnplaced(const RECT& r)
{
    return r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0;
}

RECT SizeCentredIn(const RECT& outer, int width, int height)
{
    const int left = outer.left + (Width(outer) - width) / 2;
    const int top = outer.top + (Height(outer) - height) / 2;
    return { left, top, left + width, top + height };
}

// A memory bitmap of a box holding a copy of what lies under it on `dc`.
class BoxBuffer {
public:
    // The ground is copied in first, so a picture with transparent parts, or one smaller than the
    // box, shows what was there before once the buffer is copied back.
    BoxBuffer(HDC dc, const RECT& box)
        : m_box(box)
    {
        m_dc = CreateCompatibleDC(dc);
        // The bitmap is made from `dc`, not from m_dc: a new memory DC holds a 1 × 1 monochrome
        // bitmap, and a bitmap compatible with it would be monochrome too. A side of zero is
        // raised to 1 for the same reason, as GDI answers a zero size with a monochrome bitmap.
        m_bitmap = CreateCompatibleBitmap(dc, std::max(1, Width(box)), std::max(1, Height(box)));
        m_old = SelectObject(m_dc, m_bitmap);
        BitBlt(m_dc, 0, 0, Width(box), Height(box), dc, box.left, box.top, SRCCOPY);
    }
    ~BoxBuffer()
    {
        // GDI does not delete a bitmap that is still selected into a DC, so the old one goes back
        // first. After Release this merely selects the old bitmap again, which does no harm.
        SelectObject(m_dc, m_old);
        DeleteObject(m_bitmap);
        DeleteDC(m_dc);
    }
    // The buffer owns its DC and bitmap; a copy would delete the same handles twice.
    BoxBuffer(const BoxBuffer&) = delete;
    BoxBuffer& operator=(const BoxBuffer&) = delete;

    HDC dc() const { return m_dc; }
    // The bitmap, taken out of the DC for a caller that selects it elsewhere.
    HBITMAP Release()
    {
        // GDI lets a bitmap be selected into one DC at a time, hence the swap. Ownership stays
        // with the buffer: the caller must not delete the handle or use it after the buffer is
        // gone, and CopyTo has nothing to copy until Reselect is called.
        SelectObject(m_dc, m_old);
        m_selected = false;
        return m_bitmap;
    }
    void CopyTo(HDC dc) const { BitBlt(dc, m_box.left, m_box.top, Width(m_box), Height(m_box), m_dc, 0, 0, SRCCOPY); }
    void Reselect()
    {
        // The flag guards m_old. Selecting a bitmap that is already selected would return that
        // same bitmap as the old one, and the destructor could then no longer free it from the DC.
        if (!m_selected)
            m_old = SelectObject(m_dc, m_bitmap);
        m_selected = true;
    }

private:
    // In the coordinates of the DC the buffer was made from; inside the buffer the box starts at
    // 0, 0.
    RECT m_box;
    HDC m_dc { nullptr };
    HBITMAP m_bitmap { nullptr };
    HGDIOBJ m_old { nullptr };
    bool m_selected { true };
};

// The largest part of a w × h picture with the box's proportions, centred; it never reaches
// past the picture (the shared helper overshoots a portrait picture in a narrower box).
RECT SourcePartFor(int w, int h, const RECT& box)
{
    // The box sides are 64-bit so that the products below cannot overflow an int.
    const long long bw = Width(box), bh = Height(box);
    // Guards the divisions below; the caller gets an empty rectangle when either size has a side
    // under 1.
    if (w < 1 || h < 1 || bw < 1 || bh < 1)
        return {};
    // Starts from the whole picture and shortens one side. For 4000 × 3000 in a 100 × 100 box,
    // 4000 * 100 > 3000 * 100, so the width is cut to 3000 * 100 / 100 = 3000 and the part is
    // 500..3500 by 0..3000. Comparing products instead of quotients avoids rounding in the choice.
    int partW = w, partH = h;
    if (static_cast<long long>(w) * bh > static_cast<long long>(h) * bw)
        partW = static_cast<int>(h * bw / bh);
    else
        partH = static_cast<int>(w * bh / bw);
    const int left = (w - partW) / 2, top = (h - partH) / 2;
    return { left, top, left + partW, top + partH };
}

// Draws a thumbnail placed by `PlaceThumbnailInBox` into `box` of `dc`, over what lies there.
void DrawThumbnailInBox(IZPContentBase& content, HDC dc, const RECT& box, int32_t large, SIZE thumbnail,
    SIZE source, int32_t highQuality)
{
    BoxBuffer buffer(dc, box);
    // The box is passed with its corner at 0, 0 because the drawing goes into the buffer, not into
    // `dc`. Whatever reaches past the box is clipped by the buffer's bitmap.
    const BoxedThumbnailPlace place = PlaceThumbnailInBox(thumbnail, source, { 0, 0, Width(box), Height(box) });
    if (place.whole)
        content.DrawThumbnailAt(place.target, buffer.dc(), large, highQuality);
    else
        content.DrawThumbnailPart(place.target, place.part, buffer.dc(), large, kPartHighQuality);
    buffer.CopyTo(dc);
}

int ImageWidth(Gdiplus::Image* image)
{
    // A missing image counts as 0 wide, so sums over several images still work when one could not
    // be loaded.
    return image ? static_cast<int>(image->GetWidth()) : 0;
}
int ImageHeight(Gdiplus::Image* image)
{
    return image ? static_cast<int>(image->GetHeight()) : 0;
}

void DrawImageAt(HDC dc, Gdiplus::Image* image, int x, int y)
{
    if (!image)
        return;
    Gdiplus::Graphics graphics(dc);
    // The size is given in pixels because GDI+ otherwise scales an image by its own resolution
    // against that of the device.
    graphics.DrawImage(image, x, y, ImageWidth(image), ImageHeight(image));
}

} // namespace

// ---- CThumbView ----

CThumbView::~CThumbView() = default;

RECT CThumbView::DrawDragImage(HDC, const RECT&, int, int)
{
    // An empty rectangle tells the caller that nothing was drawn; the overrides return the painted
    // area instead.
    return {};
}

RECT CentreCrop(int width, int height, int areaWidth, int areaHeight)
{
    // The area is given as a size only; the result is in the picture's own coordinates and is
    // empty when a side is under 1.
    return SourcePartFor(width, height, { 0, 0, areaWidth, areaHeight });
}

BoxedThumbnailPlace PlaceThumbnailInBox(SIZE thumbnail, SIZE source, const RECT& box)
{
    BoxedThumbnailPlace place;
    // A negative side means the photo's size is not known. The thumbnail is then treated like that
    // of a large photo and fills the box.
    const bool unknown = source.cx < 0 || source.cy < 0;
    // A photo smaller than its thumbnail is not enlarged.
    if (!unknown && source.cx < thumbnail.cx && source.cy < thumbnail.cy) {
        // A 100 × 80 photo with a 256 × 256 thumbnail in a box of 0..200 each way lands at 50..150
        // by 60..140. `part` is left unset here, so a caller must test `whole` before reading it.
        place.target = SizeCentredIn(box, source.cx, source.cy);
        place.whole = true;
        return place;
    }
    // Otherwise the box is filled completely and the thumbnail is cropped about its centre rather
    // than distorted.
    place.target = box;
    place.part = SourcePartFor(thumbnail.cx, thumbnail.cy, box);
    return place;
}

// ---- CBaseLocalView ----

CBaseLocalView::~CBaseLocalView() = default;

std::u16string CBaseLocalView::GetPath() const
{
    if (!m_content)
        return {};
    // Composed as the content composes it, without a fixed-size buffer to cut it.
    std::u16string path = m_content->GetParentPath();
    const std::u16string_view name = m_content->GetName() ? m_content->GetName() : u"";
    // Without a parent the bare name is the path; adding a separator would turn it into a path
    // from the root.
    if (path.empty())
        return std::u16string(name);
    // A parent such as a drive root already ends in a separator and must not get a second one.
    if (path.back() != u'\\' && path.back() != u'/')
        path += u'\\';
    return path + std::u16string(name);
}

bool CBaseLocalView::HasLargeThumbnail() const
{
    if (!m_content)
        return false;
    int32_t large = 1;
    return m_content->HasThumbnail(large);
}

RECT CBaseLocalView::GetPictureArea() const
{
    RECT area = m_rect;
    // The label's row is kept free at the bottom of the cell, whether or not a name is shown.
    area.bottom -= m_nameHeight;
    return area;
}

RECT CBaseLocalView::GetNameRect() const
{
    // The label hangs from the picture's bottom edge, not from the cell's, so it sits right under
    // a low picture. This is only right once the current drawing has set m_picture.
    return { m_rect.left, m_picture.bottom, m_rect.right, m_picture.bottom + m_nameHeight };
}

void CBaseLocalView::DrawSelection(HDC dc, int withCorners)
{
    // The frame follows m_picture, so it must come after the picture has been placed.
    CThumbShadowDrawer::GetInstance().DrawStrokeFrame(dc, m_picture, withCorners != 0);
}

void CBaseLocalView::DrawName(HDC dc)
{
    if (!m_showName || !m_nameView || !m_content)
        return;
    // Works on a copy, as the text may be cut below and the content's own name must stay whole.
    std::u16string name = m_content->GetName() ? m_content->GetName() : u"";
    if (name.size() > kMaxNameLength)
        name.resize(kMaxNameLength);
    const RECT r = GetNameRect();
    m_nameView->Draw(dc, r.left, r.top, r.right, r.bottom, name.c_str(), m_selected);
}

RECT CBaseLocalView::GetPaintBounds() const
{
    // The area a repaint has to cover, which is larger than the cell because frames and the label
    // reach past m_rect.
    RECT bounds = m_rect;
    InflateRect(&bounds, kPaintMargin, kPaintMargin);
    if (m_showName && m_nameView) {
        // The picture ends above the label's row; the row reaches one font line below its
        // offset, which may be more than the row's height.
        const int below = CBaseNameView::kTopOffset + m_nameView->GetLineHeight() - m_nameHeight;
        // The lowest label starts at m_rect.bottom - m_nameHeight. With an offset of 4, a line of
        // 22 and a row of 20, for example, the text ends 4 + 22 - 20 = 6 below the cell, and the
        // bounds must reach 7. The maximum keeps the ordinary margin when the row is high enough.
        bounds.bottom = std::max<LONG>(bounds.bottom, m_rect.bottom + below + 1);
    }
    return bounds;
}

void CBaseLocalView::Translate(int dx, int dy)
{
    // The cell, its picture and the mouse point move together, so hit tests and the cell-relative
    // mouse position in the draw key stay the same without a new drawing.
    OffsetRect(&m_rect, dx, dy);
    OffsetRect(&m_picture, dx, dy);
    m_mouse.x += dx;
    m_mouse.y += dy;
}

CellDrawnParts CBaseLocalView::GetDrawnParts() const
{
    CellDrawnParts parts;
    parts.picture = m_picture;
    // Stored relative to the cell's corner: a picture at 210 in a cell at 200 is kept as 10 and
    // can be restored in a cell standing anywhere.
    OffsetRect(&parts.picture, -m_rect.left, -m_rect.top);
    return parts;
}

void CBaseLocalView::SetDrawnParts(const CellDrawnParts& parts)
{
    // The reverse of GetDrawnParts. m_rect must already hold the cell's present place, since the
    // offsets are added to it.
    m_picture = parts.picture;
    OffsetRect(&m_picture, m_rect.left, m_rect.top);
}

bool CBaseLocalView::DrawCentredPicture(HDC dc, Gdiplus::Image* image)
{
    if (!image)
        return false;
    // The image keeps its own size, and one larger than the area hangs over it. Without an image
    // m_picture is left as it was.
    m_picture = SizeCentredIn(GetPictureArea(), ImageWidth(image), ImageHeight(image));
    DrawImageAt(dc, image, m_picture.left, m_picture.top);
    return true;
}

// ---- CBaseLocalThumbView ----

CBaseLocalThumbView::CBaseLocalThumbView()
{
    m_star.SetCommandId(kStarCommand);
}

CBaseLocalThumbView::~CBaseLocalThumbView() = default;

void CBaseLocalThumbView::SetWindow(HWND window)
{
    CBaseLocalView::SetWindow(window);
    m_star.SetWindow(window);
}

void CBaseLocalThumbView::RefreshState()
{
    // The favourite is not read here; the flag makes the next UpdateFavorite ask the store. The
    // label is left out of the repaint because a favourite changes nothing in it.
    m_refreshFavorite = 1;
    if (m_window) {
        const RECT area = GetPictureArea();
        InvalidateRect(m_window, &area, FALSE);
    }
}

void CBaseLocalThumbView::Translate(int dx, int dy)
{
    CBaseLocalView::Translate(dx, dy);
    RECT star = m_star.GetRect();
    OffsetRect(&star, dx, dy);
    m_star.SetRect(star);
}

CellDrawnParts CBaseLocalThumbView::GetDrawnParts() const
{
    CellDrawnParts parts = CBaseLocalView::GetDrawnParts();
    // A star never placed stays unplaced wherever the cell goes.
    parts.star = m_star.GetRect();
    if (!IsUnplaced(parts.star))
        OffsetRect(&parts.star, -m_rect.left, -m_rect.top);
    parts.starState = m_star.GetState();
    return parts;
}

void CBaseLocalThumbView::SetDrawnParts(const CellDrawnParts& parts)
{
    // Like the base part, this needs m_rect to be set first; the star's offsets count from the
    // same corner.
    CBaseLocalView::SetDrawnParts(parts);
    RECT star = parts.star;
    if (!IsUnplaced(star))
        OffsetRect(&star, m_rect.left, m_rect.top);
    m_star.SetRect(star);
    m_star.SetState(parts.starState);
}

int CBaseLocalThumbView::ChooseThumbnail() const
{
    // The answer is 1 for the large thumbnail, 0 for the small one and -1 when neither can be
    // used, which makes callers fall back to the type icon. A large one is asked for only if it
    // exists and m_useSmall is clear.
    if (!m_content)
        return -1;
    int32_t large = HasLargeThumbnail() && !m_useSmall ? 1 : 0;
    if (m_content->HasThumbnail(large))
        return large;
    int32_t small = 0;
    return m_content->HasThumbnail(small) ? 0 : -1;
}

SIZE CBaseLocalThumbView::SourceSize() const
{
    // A null content fails both casts and ends at -1, -1, the same answer as for a content that is
    // no photo. Callers read a negative side as "not measured".
    IZPContentBase* content = m_content.Get();
    if (auto* photo = dynamic_cast<CZPPhotoContent*>(content))
        return { photo->GetImageWidth(), photo->GetImageHeight() };
    if (auto* zipPhoto = dynamic_cast<CZPZipPhotoContent*>(content))
        return { zipPhoto->GetImageWidth(), zipPhoto->GetImageHeight() };
    return { -1, -1 };
}

bool CBaseLocalThumbView::LayoutPicture(SIZE shown, SIZE source, const RECT& area, RECT& box, RECT& image)
{
    // `box` is what gets framed, `image` is where the pixels go inside it; they differ only when
    // the picture is smaller than the smallest box. On false neither has been written.
    const RECT fitted = FitSizeIntoRect(shown.cx, shown.cy, area);
    if (Width(fitted) < 1)
        return false;
    box = fitted;
    // A photo smaller than the box is not enlarged.
    if (source.cx < Width(fitted) && source.cy < Height(fitted))
        box = SizeCentredIn(fitted, source.cx, source.cy);
    image = box;
    // A photo tiny both ways gets a square box of the smallest size and stands in its middle at
    // its own size.
    if (source.cx < kMinBox && source.cy < kMinBox) {
        box = SizeCentredIn(box, kMinBox, kMinBox);
        image = SizeCentredIn(box, source.cx, source.cy);
        return true;
    }
    const RECT before = box;
    // Only the short side grows. With a kMinBox of 40, a strip fitted to 200 × 10 gets a box of
    // 200 × 40, and its image keeps 200 × 10 with 15 free pixels above and below.
    if (Width(box) < kMinBox || Height(box) < kMinBox) {
        box = SizeCentredIn(before, std::max(Width(before), kMinBox), std::max(Height(before), kMinBox));
        image = SizeCentredIn(box, Width(image), Height(image));
    }
    // Growing the box can make room for the photo's own size. With a kMinBox of 40, a fit of 30 ×
    // 100 for a 35 × 90 photo grows to 40 × 100, and the image then becomes 35 × 90.
    if (source.cx < Width(box) && source.cy < Height(box))
        image = SizeCentredIn(box, source.cx, source.cy);
    return true;
}

RECT CBaseLocalThumbView::DrawTypeIcon(HDC dc, const RECT& box)
{
    // m_picture is not touched here: each caller decides from the returned rectangle, empty when
    // nothing was drawn, whether the icon counts as the cell's picture.
    const CThumbImageCache::IconList& icons = CThumbImageCache::GetInstance().GetSystemImageList(0);
    IZPFileTypeInfo* type = m_content ? m_content->GetFileTypeInfo() : nullptr;
    if (!icons || !type)
        return {};
    const RECT icon = SizeCentredIn(box, icons.size, icons.size);
    icons.draw(dc, type->GetLargeIconIndex(), icon.left, icon.top, icons.size);
    return icon;
}

void CBaseLocalThumbView::Draw(HDC dc)
{
    // m_picture is written only on the paths that place something, and keeps its former value on
    // the other returns. Overrides call this first and add their frames and marks afterwards.
    if (!m_content)
        return;
    const RECT inner = [&] {
        RECT r = GetPictureArea();
        InflateRect(&r, -4, -4);
        return r;
    }();
    const int choice = ChooseThumbnail();
    if (choice < 0) {
        const RECT icon = DrawTypeIcon(dc, inner);
        // The icon becomes the picture so that the label is placed under it.
        if (!IsRectEmpty(&icon))
            m_picture = icon;
        return;
    }
    int32_t large = choice;
    int32_t w = 0, h = 0;
    m_content->GetThumbnailSize(large, w, h);
    const SIZE source = SourceSize();
    RECT box {}, image {};
    if (!LayoutPicture({ w, h }, source, inner, box, image))
        return;
    // LayoutPicture does not reject a size of -1, so its rectangles mean nothing in this case and
    // are dropped.
    if (source.cx < 0 || source.cy < 0) {
        // Not measured yet: the file's icon, or nothing when its type is unknown.
        const RECT icon = DrawTypeIcon(dc, inner);
        if (m_iconIsPicture && !IsRectEmpty(&icon))
            m_picture = icon;
        return;
    }
    if (m_scaledCache && EqualRect(&image, &box)) {
        // The thumbnail covers its box: its scaled copy is the box, nothing under it shows.
        HBITMAP scaled = ScaledThumbnail(dc, { Width(image), Height(image) }, large, { w, h });
        if (!scaled)
            return;
        // Set only after the scaled copy is there, so a failed drawing does not move the label or
        // the marks.
        m_picture = box;
        // A selected cell is copied plainly and gets no shadow or shadow frame; its override draws
        // the selection frame instead.
        if (m_selected || !m_drawShadow) {
            HDC memory = CreateCompatibleDC(dc);
            const HGDIOBJ old = SelectObject(memory, scaled);
            BitBlt(dc, box.left, box.top, Width(box), Height(box), memory, 0, 0, SRCCOPY);
            // The cached bitmap must leave this DC, or a later drawing could not select it. It is
            // not deleted, because the cache still holds it.
            SelectObject(memory, old);
            DeleteDC(memory);
            if (m_selected)
                return;
        } else {
            CThumbShadowDrawer::GetInstance().DrawRounded(dc, scaled, { box.left, box.top },
                { Width(box), Height(box) }, { Width(box), Height(box) }, { 0, 0 }, GetShadowStyle());
        }
        CThumbShadowDrawer::GetInstance().DrawShadowFrame(dc, box, GetFrameStyle());
        return;
    }
    // Reached without a cache, or when the image is smaller than its box and the ground shows
    // round it. The buffer already holds that ground.
    BoxBuffer buffer(dc, box);
    // The image's place is made relative to the box, since the buffer starts at 0, 0.
    if (!DrawScaledThumbnail(buffer.dc(), { image.left - box.left, image.top - box.top },
            { Width(image), Height(image) }, large, { w, h }))
        return;
    m_picture = box;
    if (m_selected) {
        buffer.CopyTo(dc);
        return;
    }
    if (m_drawShadow) {
        // The drawer takes a bitmap rather than a DC, so the bitmap must not stay selected in the
        // buffer.
        HBITMAP bitmap = buffer.Release();
        CThumbShadowDrawer::GetInstance().DrawRounded(dc, bitmap, { box.left, box.top }, { Width(box), Height(box) },
            { Width(box), Height(box) }, { 0, 0 }, GetShadowStyle());
        buffer.Reselect();
    } else {
        buffer.CopyTo(dc);
    }
    CThumbShadowDrawer::GetInstance().DrawShadowFrame(dc, box, GetFrameStyle());
}

HBITMAP CBaseLocalThumbView::ScaledThumbnail(HDC dc, SIZE size, int32_t large, SIZE thumbnail)
{
    // The key carries both sizes and the quality, so a cell resized or a thumbnail replaced by one
    // of another size does not get an outdated copy. Needs m_scaledCache and m_content to be set.
    const CScaledThumbCache::Key key { large, thumbnail, size, m_highQuality };
    const int id = m_content->GetId();
    if (HBITMAP scaled = m_scaledCache->Find(id, key))
        return scaled;
    int32_t highQuality = m_highQuality;
    int32_t noCentring = 0;
    RECT drawn {};
    // A thumbnail with transparent parts (a PNG, a GIF) is blended: the list's ground lies under
    // the copy, as it lies under the cell.
    HBITMAP scaled = CreateCompatibleBitmap(dc, std::max<LONG>(size.cx, 1), std::max<LONG>(size.cy, 1));
    HDC memory = CreateCompatibleDC(dc);
    const HGDIOBJ old = SelectObject(memory, scaled);
    const RECT whole { 0, 0, size.cx, size.cy };
    HBRUSH ground = CreateSolidBrush(m_scaledCache->Ground());
    FillRect(memory, &whole, ground);
    DeleteObject(ground);
    const bool ok
        = m_content->DrawThumbnailFit(drawn, memory, 0, 0, size.cx, size.cy, large, highQuality, noCentring) != FALSE;
    // Deselected before it is either deleted or cached; neither works with a bitmap still held by
    // this DC.
    SelectObject(memory, old);
    DeleteDC(memory);
    if (!ok) {
        // A failure is not cached, so the next drawing tries again.
        DeleteObject(scaled);
        return nullptr;
    }
    m_scaledCache->Put(id, key, scaled);
    return scaled;
}

bool CBaseLocalThumbView::DrawScaledThumbnail(HDC dc, POINT at, SIZE size, int32_t large, SIZE thumbnail)
{
    // Without a cache the content draws straight into `dc` and blends with what lies there. With
    // one, the copy below is opaque and brings the cache's ground colour along.
    if (!m_scaledCache) {
        int32_t highQuality = m_highQuality;
        int32_t noCentring = 0;
        RECT drawn {};
        return m_content->DrawThumbnailFit(drawn, dc, at.x, at.y, size.cx, size.cy, large, highQuality, noCentring)
            != FALSE;
    }
    HBITMAP scaled = ScaledThumbnail(dc, size, large, thumbnail);
    if (!scaled)
        return false;
    HDC memory = CreateCompatibleDC(dc);
    const HGDIOBJ old = SelectObject(memory, scaled);
    BitBlt(dc, at.x, at.y, size.cx, size.cy, memory, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
    return true;
}

void CBaseLocalThumbView::UpdateFavorite()
{
    // The store is asked once per RefreshState, not on each paint.
    if (!m_refreshFavorite)
        return;
    IFavoriteStore* store = GetThumbFavoriteStore();
    const std::u16string path = GetPath();
    if (store && store->Contains(path))
        m_notFavorite = store->Get(path).important <= 0 ? 1 : 0;
    m_refreshFavorite = 0;
}

void CBaseLocalThumbView::DrawFavoriteButton(HDC dc)
{
    UpdateFavorite();
    // A favourite keeps its star in view; for other photos it appears only while the mouse is over
    // the cell.
    if (!m_hover && m_notFavorite)
        return;
    Gdiplus::Image* image = CThumbImageCache::GetInstance().GetImage(
        m_notFavorite ? CThumbImageCache::kStarOff : CThumbImageCache::kStarOn);
    m_star.SetImage(image);
    // The star hangs from the picture's upper right corner: for a picture ending at 200 with its
    // top at 10, a star 16 wide stands at 182..198 with its top at 13.
    const int right = m_picture.right - 2;
    const int top = m_picture.top + 3;
    m_star.SetRect({ right - m_star.GetWidth(), top, right, top + m_star.GetHeight() });
    // Tracking follows the placing, so the mouse is compared with the star's place in this
    // drawing.
    m_star.Track(m_mouse);
    m_star.Draw(dc);
}

int CBaseLocalThumbView::HandleClick(POINT point)
{
    // Tests the rectangle left by the last drawing; 0 means the click was not used up by the star.
    if (!m_star.HitTest(point))
        return 0;
    FavoriteRow row;
    row.path = GetPath();
    // The row records the state the click turns to.
    row.important = m_notFavorite;
    IFavoriteStore* store = GetThumbFavoriteStore();
    const int saved = store ? store->Save(row) : 0;
    // The star turns only after the store has taken the row, so the cell does not show a state
    // that was not saved. A failed save returns 0, yet the click is still counted below.
    if (saved == 1) {
        m_notFavorite = m_notFavorite ? 0 : 1;
        m_star.Click(point);
    }
    SendThumbClickStatistic(kStatisticKindList, kStatisticStar);
    return saved == 1 ? 1 : 0;
}

void CBaseLocalThumbView::DrawDimVeil(HDC dc)
{
    Gdiplus::Graphics graphics(dc);
    Gdiplus::SolidBrush veil(Gdiplus::Color(kDimAlpha, 255, 255, 255));
    // Covers the picture alone, so the label stays at full strength.
    graphics.FillRectangle(&veil, m_picture.left, m_picture.top, Width(m_picture), Height(m_picture));
}

void CBaseLocalThumbView::DrawPageBadge(HDC dc, const std::u16string& text)
{
    CThumbCellLayout& layout = CThumbCellLayout::GetInstance();
    // This changes the layout object that other cells share, not just this badge.
    layout.SetCellWidth(CThumbCellLayout::kTifBadgeWidth);
    const CThumbImageCache& cache = CThumbImageCache::GetInstance();
    Gdiplus::Image* right = cache.GetImage(CThumbImageCache::kTifBoxRight);
    Gdiplus::Image* centre = cache.GetImage(CThumbImageCache::kTifBoxCentre);
    Gdiplus::Image* left = cache.GetImage(CThumbImageCache::kTifBoxLeft);
    if (!right || !centre)
        return;
    std::vector<Gdiplus::Image*> digits;
    int digitWidth = 0;
    for (char16_t c : text) {
        // Characters other than digits are passed over, so a caller may hand in a file name: "page
        // 12.tif" shows 12.
        if (c < u'0' || c > u'9')
            continue;
        Gdiplus::Image* digit = layout.GetDigitImage(c - u'0', CThumbCellLayout::kSlotTifDigits);
        // A digit without an image may be null here; it adds no width and `put` skips it.
        digits.push_back(digit);
        digitWidth += ImageWidth(digit);
    }
    const RECT& p = m_picture;
    const int y = p.bottom - ImageHeight(right) - 3;
    // Judged by the length of the whole text, not by the number of digits found.
    const bool single = text.size() == 1;
    // With digits 6 wide, "12" gives 12 + 1 = 13 with an inset of 1, and "5" gives 6 + 7 = 13 with
    // an inset of 4: one digit sits in the middle of a plate as wide as that for two.
    const int inner = digitWidth + (single ? 7 : 1);
    const int inset = single ? 4 : 1;
    // The plate is laid out from the right. For a picture ending at 200, a right cap 5 wide and an
    // inner width of 13, the middle starts at 200 - (5 + 13 + 4) = 178 and meets the cap at 191.
    const int c = p.right - (ImageWidth(right) + inner + 4);
    Gdiplus::Graphics graphics(dc);
    auto put = [&](Gdiplus::Image* image, int x, int top) {
        if (image)
            graphics.DrawImage(image, x, top, ImageWidth(image), ImageHeight(image));
    };
    put(right, p.right - ImageWidth(right) - 4, y);
    // The centre piece is repeated at each pixel, so the plate fits any digit width without
    // stretching an image.
    for (int i = 0; i < inner; ++i)
        put(centre, c + i, y);
    if (!left)
        return;
    put(left, c - ImageWidth(left), y);
    int x = c + inset;
    // Four pixels below the plate's top, which is at p.bottom - height - 3.
    const int digitTop = p.bottom - ImageHeight(right) + 1;
    for (Gdiplus::Image* digit : digits) {
        put(digit, x, digitTop);
        x += ImageWidth(digit);
    }
}

// ---- CLocalThumbView ----

CLocalThumbView::CLocalThumbView()
{
    m_nameView = std::make_unique<CPhotoNameView>();
    m_nameView->SetColor(kPhotoNameColour);
    m_nameView->SetSelectedColor(kSelectedNameColour);
}

bool CLocalThumbView::IsMultiPageTif() const
{
    // The type test also covers a null content. CLocalThumbView::Draw casts without a test of its
    // own because this has returned true.
    auto* photo = dynamic_cast<CZPPhotoContent*>(m_content.Get());
    if (!photo || photo->GetImageValue() <= 1 || !photo->GetName())
        return false;
    std::u16string extension = ExtensionOf(photo->GetName());
    for (char16_t& c : extension)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    return extension == u"tif" || extension == u"tiff";
}

bool CLocalThumbView::GetDrawKey(CellDrawKey& key) const
{
    // A favourite still to be looked up, or a page badge (which sets the shared layout's width),
    // needs the drawing itself.
    if (!m_content || (m_refreshFavorite && GetViewType() != kViewArchivePhoto) || IsMultiPageTif())
        return false;
    const int choice = ChooseThumbnail();
    int32_t large = choice, w = 0, h = 0;
    // The key describes a measured photo with a usable thumbnail; an icon or an empty picture has
    // to be drawn afresh.
    if (choice < 0 || !m_content->GetThumbnailSize(large, w, h) || w < 1 || h < 1)
        return false;
    const SIZE source = SourceSize();
    if (source.cx < 0 || source.cy < 0)
        return false;
    // The mouse matters where the star may stand; elsewhere only that it is not there.
    const RECT bounds = GetPaintBounds();
    // Positions are relative to the cell, so cells at different places can share a key: a mouse at
    // 310 over a cell at 300 counts as 10. Away from the cell it is -1, so distant movement does
    // not change the key.
    const bool mouseNear = PtInRect(&bounds, m_mouse) != FALSE;
    const int mouseX = mouseNear ? m_mouse.x - m_rect.left : -1;
    const int mouseY = mouseNear ? m_mouse.y - m_rect.top : -1;
    // A drawn star's tracking sets a normal or hover state from the mouse alone.
    const bool starTracked = GetViewType() != kViewArchivePhoto && (m_hover || !m_notFavorite);
    // A hover left from the last drawing is entered as normal, because tracking works it out again
    // from the mouse position already in the key. Otherwise equal drawings would get different
    // keys.
    const int starState
        = starTracked && m_star.GetState() == CThumbCellButton::kHover ? CThumbCellButton::kNormal : m_star.GetState();
    key.content = m_content.Get();
    key.name = m_content->GetName() ? m_content->GetName() : u"";
    // Whatever changes the cell's look must be listed here, or an outdated drawing could be
    // reused. The order matters: the four zeros stand at indexes 24 to 27 and are filled in below
    // by number.
    key.values = { GetViewType(), m_rect.right - m_rect.left, m_rect.bottom - m_rect.top, m_selected, m_hover, m_dimmed,
        m_showName, m_nameHeight, m_drawShadow, m_useSmall, m_highQuality, m_content->GetId(), choice, w, h, source.cx,
        source.cy, m_notFavorite, starState, m_star.IsChecked(), mouseNear ? 1 : 0, mouseX, mouseY,
        m_content->GetThumbnailState(), 0, 0, 0, 0, CThumbImageCache::GetInstance().GetSkinGeneration() };
    const RECT star = m_star.GetRect();
    if (!starTracked && !IsUnplaced(star)) {
        // An undrawn star keeps its place: a copy must leave it where a drawing would.
        key.values[24] = star.left - m_rect.left;
        key.values[25] = star.top - m_rect.top;
        key.values[26] = star.right - m_rect.left;
        key.values[27] = star.bottom - m_rect.top;
    }
    return true;
}

void CLocalThumbView::PrepareDraw()
{
    // The star's state: the photo's drawing looks it up when it shows the star.
    if (m_content && GetViewType() != kViewArchivePhoto && ChooseThumbnail() >= 0)
        UpdateFavorite();
}

void CLocalThumbView::Draw(HDC dc)
{
    // The base drawing sets m_picture, on which the steps below depend. The veil comes before the
    // star and the badge so that these stay clear, and the name is drawn even when there is no
    // picture.
    CBaseLocalThumbView::Draw(dc);
    if (ChooseThumbnail() >= 0 && !IsRectEmpty(&m_picture)) {
        if (m_selected)
            DrawSelection(dc, m_drawShadow);
        if (m_dimmed)
            DrawDimVeil(dc);
        // Archive photos carry no star, which is also why GetDrawKey does not wait for their
        // favourite state.
        if (GetViewType() != kViewArchivePhoto)
            DrawFavoriteButton(dc);
        if (IsMultiPageTif()) {
            auto* photo = static_cast<CZPPhotoContent*>(m_content.Get());
            const std::string count = std::to_string(photo->GetImageValue());
            DrawPageBadge(dc, std::u16string(count.begin(), count.end()));
        }
    }
    DrawName(dc);
}

RECT CLocalThumbView::DrawDragImage(HDC dc, const RECT& drag, int x, int y)
{
    // Only the small thumbnail is used; without one nothing is drawn and the result is empty.
    int32_t small = 0;
    if (!m_content || !m_content->HasThumbnail(small))
        return {};
    int32_t w = 0, h = 0;
    m_content->GetThumbnailSize(small, w, h);
    RECT fitted = FitSizeIntoRect(w, h, drag);
    const SIZE source = SourceSize();
    // A photo no larger than the fitted size either way is shown at its own size.
    if (source.cx > 0 && source.cy > 0 && source.cx <= Width(fitted) && source.cy <= Height(fitted))
        fitted = SizeCentredIn(fitted, source.cx, source.cy);
    const int width = Width(fitted), height = Height(fitted);
    if (width < 1 || height < 1)
        return {};
    // `x` counts from the left edge and `y` upwards from the bottom. In a 100 × 100 area an 80 ×
    // 60 picture with x = 5 and y = 10 covers 5..85 by 30..90.
    const RECT target { drag.left + x, drag.bottom - y - height, drag.left + x + width, drag.bottom - y };
    BoxBuffer buffer(dc, target);
    RECT drawn {};
    int32_t highQuality = m_highQuality;
    int32_t noCentring = 0;
    if (!m_content->DrawThumbnailFit(drawn, buffer.dc(), 0, 0, width, height, small, highQuality, noCentring))
        return {};
    // Taken out of the buffer because DrawRounded works on the bitmap itself; the buffer still
    // frees it at the end.
    HBITMAP bitmap = buffer.Release();
    CThumbShadowDrawer::GetInstance().DrawRounded(
        dc, bitmap, { target.left, target.top }, { width, height }, { width, height }, { 0, 0 }, 1);
    buffer.Reselect();
    return target;
}

// ---- CStoviaThumbView ----

void CStoviaThumbView::Draw(HDC dc)
{
    // The same order as in CLocalThumbView::Draw, but without star and page badge.
    CBaseLocalThumbView::Draw(dc);
    if (ChooseThumbnail() >= 0 && !IsRectEmpty(&m_picture)) {
        if (m_selected)
            DrawSelection(dc, m_drawShadow);
        if (m_dimmed)
            DrawDimVeil(dc);
    }
    DrawName(dc);
}

// ---- CTifThumbView ----

RECT CTifThumbView::GetTifPictureRect() const
{
    RECT r = GetPictureArea();
    InflateRect(&r, -2, -2);
    return r;
}

void DrawPenSelection(HDC dc, const RECT& rect)
{
    HPEN pen = CreatePen(PS_SOLID, 2, CTifThumbView::kSelectionColour);
    const HGDIOBJ oldPen = SelectObject(dc, pen);
    // With the null brush only the outline is painted and the picture inside stays visible. Stock
    // objects need no deletion.
    const HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    // The outline is moved out by one pixel on each side, so the 2-pixel pen straddles the
    // picture's edge.
    Rectangle(dc, rect.left - 1, rect.top - 1, rect.right + 1, rect.bottom + 1);
    SelectObject(dc, oldBrush);
    // The pen must leave the DC before it can be deleted.
    SelectObject(dc, oldPen);
    DeleteObject(pen);
}

void CTifThumbView::DrawSelection(HDC dc, int)
{
    // The corner argument is ignored; this frame is always a plain rectangle.
    DrawPenSelection(dc, m_picture);
}

void CTifThumbView::Draw(HDC dc)
{
    if (!m_content)
        return;
    const RECT box = GetTifPictureRect();
    RECT white = box;
    InflateRect(&white, 1, 1);
    const COLORREF oldBack = SetBkColor(dc, RGB(255, 255, 255));
    // An empty text with ETO_OPAQUE fills the rectangle in the background colour, so no brush is
    // needed; the former colour is put back afterwards.
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &white, nullptr, 0, nullptr);
    SetBkColor(dc, oldBack);

    const int choice = ChooseThumbnail();
    const SIZE source = SourceSize();
    if (choice < 0 || source.cx < 0 || source.cy < 0) {
        DrawTypeIcon(dc, box);
    } else {
        int32_t large = choice;
        int32_t w = 0, h = 0;
        m_content->GetThumbnailSize(large, w, h);
        // Unlike the base drawing, the page fills a fixed box: a large thumbnail is cropped to it
        // instead of being fitted whole.
        DrawThumbnailInBox(*m_content, dc, box, large, { w, h }, source, m_highQuality);
        CThumbShadowDrawer::GetInstance().DrawOpenShadowFrame(dc, box, 2);
        m_picture = box;
    }
    if (m_selected)
        DrawSelection(dc, 0);
    // Called ahead of the badge, which takes its images from this cache.
    CThumbImageCache::GetInstance().Load();
    DrawPageBadge(dc, m_content->GetName() ? m_content->GetName() : u"");
}

// ---- editing cells ----

CBaseEditThumbView::CBaseEditThumbView()
{
    // The editor frames and hit-tests the icon of a photo not measured yet like a picture.
    m_iconIsPicture = true;
}

CEditThumbView::CEditThumbView()
{
    // Must stay a CEditNameView: SetEditMark and SetCloudMark cast m_nameView to it without a
    // test.
    m_nameView = std::make_unique<CEditNameView>();
    m_nameView->SetColor(kEditNameColour);
    m_nameView->SetSelectedColor(kSelectedNameColour);
}

void CEditThumbView::Draw(HDC dc)
{
    CBaseLocalThumbView::Draw(dc);
    // No thumbnail is required here, so a cell showing only its type icon can be framed as well.
    if (m_selected && !IsRectEmpty(&m_picture))
        DrawSelection(dc, m_drawShadow);
    DrawName(dc);
}

void CEditThumbView::SetEditMark(int value)
{
    CBaseEditThumbView::SetEditMark(value);
    // The base class and the label are both told, since the mark is shown beside the name.
    static_cast<CEditNameView*>(m_nameView.get())->SetEditIcon(value);
}

void CEditThumbView::SetCloudMark(int value)
{
    CBaseEditThumbView::SetCloudMark(value);
    static_cast<CEditNameView*>(m_nameView.get())->SetCloudIcon(value);
}

void CEditToolThumbView::SetWindow(HWND window)
{
    CBaseEditThumbView::SetWindow(window);
    m_close.SetWindow(window);
}

RECT CEditToolThumbView::GetInnerRect() const
{
    RECT r = GetPictureArea();
    InflateRect(&r, -kInnerInset, -kInnerInset);
    return r;
}

bool CEditToolThumbView::DrawThumbnailInto(HDC dc, const RECT& box, int32_t large)
{
    // m_content must not be null; both callers test it first. An unmeasured photo is accepted and
    // fills the box.
    int32_t w = 0, h = 0;
    if (!m_content->GetThumbnailSize(large, w, h) || w < 1 || h < 1)
        return false;
    DrawThumbnailInBox(*m_content, dc, box, large, { w, h }, SourceSize(), m_highQuality);
    return true;
}

void CEditToolThumbView::Draw(HDC dc)
{
    if (!m_content)
        return;
    const RECT inner = GetInnerRect();
    RECT white = inner;
    InflateRect(&white, 1, 1);
    const COLORREF oldBack = SetBkColor(dc, RGB(255, 255, 255));
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &white, nullptr, 0, nullptr);
    SetBkColor(dc, oldBack);

    // The white box is the cell's picture whatever it shows, so a photo without a thumbnail
    // is still framed, marked and removable.
    m_picture = inner;
    // The fixed white box carries no shadow, and clearing the member keeps later uses of it in
    // line.
    m_drawShadow = 0;
    int32_t small = 0;
    const int32_t large = HasLargeThumbnail() ? 1 : 0;
    const SIZE source = SourceSize();
    bool drawn = false;
    if (!m_content->HasThumbnail(small)) {
        DrawTypeIcon(dc, inner);
        // Set even if no icon was found, as there is no thumbnail to fall back on.
        drawn = true;
    } else if (source.cx < 0 || source.cy < 0) {
        // Not measured yet: the file's icon; without a known type, the thumbnail.
        const RECT icon = DrawTypeIcon(dc, inner);
        drawn = !IsRectEmpty(&icon);
    }
    // No shadow frame round the box: its sides would reach past the strip's margin over the
    // greyed scroll bar.
    if (!drawn)
        DrawThumbnailInto(dc, inner, large);

    // The frame and marks come after the picture, or it would cover them.
    if (IsFramed())
        DrawSelection(dc, 0);
    CThumbImageCache& images = CThumbImageCache::GetInstance();
    images.Load();
    if (m_editMark)
        DrawImageAt(dc, images.GetImage(kEditMarkImage), inner.left + 3, inner.top + 3);
    if (m_hover) {
        if (Gdiplus::Image* button = images.GetImage(kCloseButtonImage)) {
            // The image is set before the rectangle is worked out from the button's width and
            // height.
            m_close.SetImage(button);
            const int right = m_picture.right - 2;
            const int top = m_picture.top + 3;
            m_close.SetRect({ right - m_close.GetWidth(), top, right, top + m_close.GetHeight() });
            m_close.Track(m_mouse);
            m_close.Draw(dc);
        }
    }
    if (m_cloudMark)
        if (Gdiplus::Image* cloud = images.GetImage(kCloudMarkImage))
            DrawImageAt(dc, cloud, m_picture.left + 5, m_picture.bottom - ImageHeight(cloud) - 5);
}

RECT CEditToolThumbView::DrawDragImage(HDC dc, const RECT& area, int, int)
{
    if (!m_content)
        return {};
    int32_t small = 0;
    // The thumbnail is cropped to fill the whole area, so the area itself is the painted
    // rectangle; the two offsets are not used.
    if (!m_content->HasThumbnail(small) || !DrawThumbnailInto(dc, area, small))
        return {};
    return area;
}

int CEditToolThumbView::HandleClick(POINT point)
{
    // The button shows only under the pointer, and only there it takes a click.
    return m_hover && m_close.HitTest(point) ? 1 : 0;
}

void CEditToolThumbView::DrawSelection(HDC dc, int)
{
    DrawPenSelection(dc, m_picture);
}

// ---- factory ----

CThumbViewFactory& CThumbViewFactory::GetInstance()
{
    // Built on the first call; C++ makes this initialisation safe when several threads arrive at
    // once.
    static CThumbViewFactory instance;
    return instance;
}

std::unique_ptr<CBaseLocalView> CThumbViewFactory::CreateView(int type) const
{
    // The caller owns the new view. A type not listed gives null, which must be tested before use,
    // and a new view type needs a case here.
    switch (type) {
    case kViewLocalPhoto: return std::make_unique<CLocalThumbView>();
    case kViewFolder: return std::make_unique<CLocalFolderThumbView>();
    case kViewArchive: return std::make_unique<CLocalZipFolderThumbView>();
    case kViewArchivePhoto: return std::make_unique<CLocalZipThumbView>();
    case kViewUpFolder: return std::make_unique<CLocalUpFolderView>();
    case kViewNamespaceFolder: return std::make_unique<CLocalIconThumbView>();
    case kViewEditPhoto: return std::make_unique<CEditThumbView>();
    case kViewEditTool: return std::make_unique<CEditToolThumbView>();
    case kViewLayout: return std::make_unique<CLayoutThumbView>();
    case kViewTifPage: return std::make_unique<CTifThumbView>();
    case kViewCloudPhoto: return std::make_unique<CStoviaThumbView>();
    case kViewCloudFolder: return std::make_unique<CStoviaFolderThumbView>();
    default: return nullptr;
    }
}

} // namespace suitelists
