/*
 * Paints the folder-like cells of a thumbnail list: folders showing one of their photos, namespace
 * folders with a shell icon, the up folder and archives. A Draw first gives the shared layout its
 * cell width, then paints the picture, then whatever badge, selection and name the cell has. The
 * picture step leaves its rectangle in m_picture and the badges are placed from it, so that order
 * can't be swapped. Free functions do the geometry: which photo the mouse points at and how it
 * sits in the folder's window.
 */
#include "suitelists/CFolderThumbViews.h"

#include "suitelists/CBaseNameView.h"
#include "cells/CThumbCellLayout.h"
#include "suitelists/CThumbImageCache.h"

#include "common/windows/WindowGeometry.h"
#include "content/archive/CZPZipFolder.h"
#include "content/folders/CZPFolder.h"
#include "gdiplus.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace common;

using namespace skin;

using namespace content;

namespace suitelists {

namespace {

// The photos' label colour: white names would vanish on the list's light background.
constexpr COLORREF kFolderNameColour = RGB(129, 130, 134);
constexpr COLORREF kSelectedNameColour = RGB(35, 147, 250);
// A folder shows its first photos as the mouse moves over it.
constexpr int kScrubbedContents = 4;

int Width(const RECT& r)
{
    return r.right - r.left;
}
int Height(const RECT& r)
{
    return r.bottom - r.top;
}
int ImageWidth(Gdiplus::Image* image)
{
    return image ? static_cast<int>(image->GetWidth()) : 0;
}
int ImageHeight(Gdiplus::Image* image)
{
    return image ? static_cast<int>(image->GetHeight()) : 0;
}

// A size larger than the outer rectangle hangs over on both sides. Width 40 in a rectangle from 10
// to 110 gives left 10 + 60 / 2 = 40 and right 80.
RECT SizeCentredIn(const RECT& outer, int width, int height)
{
    const int left = outer.left + (Width(outer) - width) / 2;
    const int top = outer.top + (Height(outer) - height) / 2;
    return { left, top, left + width, top + height };
}

void DrawImageAt(HDC dc, Gdiplus::Image* image, int x, int y)
{
    if (!image)
        return;
    Gdiplus::Graphics graphics(dc);
    // Width and height are given in pixels because GDI+ would otherwise scale the image by its
    // stored resolution against that of the device.
    graphics.DrawImage(image, x, y, ImageWidth(image), ImageHeight(image));
}

std::unique_ptr<CBaseNameView> FolderLabel()
{
    auto label = std::make_unique<CPhotoNameView>();
    label->SetColor(kFolderNameColour);
    label->SetSelectedColor(kSelectedNameColour);
    return label;
}

// Gives -1 by -1 for a null content or one of neither photo type; PlaceFolderPhoto reads a
// negative side as an unknown size.
SIZE RecordedSourceSize(IZPContentBase* content)
{
    if (auto* photo = dynamic_cast<CZPPhotoContent*>(content))
        return { photo->GetImageWidth(), photo->GetImageHeight() };
    if (auto* zipPhoto = dynamic_cast<CZPZipPhotoContent*>(content))
        return { zipPhoto->GetImageWidth(), zipPhoto->GetImageHeight() };
    return { -1, -1 };
}

// Archives pass as folders here, so a caller that wants plain folders alone, such as
// DrawCountBadge, tests the kind itself. Null covers a null content, another kind and a failed
// cast.
CZPFolder* FolderOf(IZPContentBase* content)
{
    if (!content)
        return nullptr;
    const int kind = content->GetKind();
    if (kind != kKindFolder && kind != kKindArchive)
        return nullptr;
    return dynamic_cast<CZPFolder*>(content);
}

} // namespace

// Takes the text after the last dot in capitals: "Trip.zip" gives "ZIP" and "a.tar.gz" gives "GZ".
// A dot before the last slash belongs to a directory and gives an empty result, as does a name
// with no dot.
std::u16string ArchiveTypeOfName(const std::u16string& name)
{
    const size_t dot = name.find_last_of(u'.');
    const size_t slash = name.find_last_of(u"\\/");
    if (dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash))
        return {};
    std::u16string type;
    for (char16_t c : name.substr(dot)) {
        if (c == u'.')
            continue;
        type += (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - u'a' + u'A') : c;
    }
    return type;
}

// Cuts the picture into vertical strips, one per photo up to kScrubbedContents, and returns the
// strip under the mouse. A mouse outside the picture gives 0, so the first photo shows at rest.
int ScrubbedContentIndex(const RECT& picture, POINT mouse, int contentCount)
{
    const int slices = std::min(contentCount, kScrubbedContents);
    if (slices < 1 || !PtInRect(&picture, mouse))
        return 0;
    // Rounded up so that the strips cover the full width: 100 pixels and 3 photos make strips of
    // 34, and offset 70 gives 70 / 34 = 2. With strips of 33, offset 99 would give 3, past the
    // last photo.
    const int slice = (Width(picture) + slices - 1) / slices;
    if (slice < 1)
        return 0;
    return std::min((mouse.x - picture.left) / slice, slices - 1);
}

// Chooses between filling the window with a crop, fitting the whole photo and keeping its own
// size. In a window of 100 by 80 a source of 4000 by 3000 is cropped, while one of 4000 by 50
// isn't larger both ways and is fitted.
FolderPhotoPlace PlaceFolderPhoto(SIZE thumbnail, SIZE source, const RECT& window)
{
    FolderPhotoPlace place;
    place.part = { 0, 0, thumbnail.cx, thumbnail.cy };
    // Without this test a size of -1 would count as smaller than the fitted target and give a
    // rectangle of negative width.
    const bool unknown = source.cx < 0 || source.cy < 0;
    // Stretched to the window, a photo larger than it both ways lost its shape: its middle
    // fills the window instead.
    if (!unknown && source.cx > Width(window) && source.cy > Height(window)) {
        place.target = window;
        place.part = ComputeCenteredAspectRect(thumbnail.cx, thumbnail.cy, window);
        place.cropped = true;
        return place;
    }
    place.target = FitSizeIntoRect(thumbnail.cx, thumbnail.cy, window);
    // Enlarged to the window, a small photo showed as a mosaic: it keeps its own size.
    if (!unknown && source.cx < Width(place.target) && source.cy < Height(place.target))
        place.target = SizeCentredIn(window, source.cx, source.cy);
    return place;
}

// ---- shared folder pictures ----

Gdiplus::Image* CBaseLocalView::GetFolderImage() const
{
    return CThumbCellLayout::GetInstance().GetImage(
        SelectedOrHovered() ? CThumbCellLayout::kSlotFolderSelected : CThumbCellLayout::kSlotFolder);
}

Gdiplus::Image* CBaseLocalView::GetFolderOverlayImage() const
{
    return CThumbCellLayout::GetInstance().GetImage(
        SelectedOrHovered() ? CThumbCellLayout::kSlotFolderOverlaySelected : CThumbCellLayout::kSlotFolderOverlay);
}

// With drag at 1 the area already is the picture's rectangle; otherwise the plain image is centred
// in it. When a photo is shown, the plain image only lends its size and the overlay is painted
// over the photo.
void CBaseLocalView::DrawFolderPicture(HDC dc, const RECT& area, int drag)
{
    CZPFolder* folder = FolderOf(m_content.Get());
    if (!folder)
        return;
    Gdiplus::Image* plain = GetFolderImage();
    if (!plain)
        return;
    const RECT P = drag == 1 ? area : SizeCentredIn(area, ImageWidth(plain), ImageHeight(plain));
    // Stored before the exits for an empty folder or a missing thumbnail, since the count badge is
    // placed from it afterwards.
    m_picture = P;
    const int count = folder->GetCount();
    if (count <= 0) {
        DrawImageAt(dc, plain, P.left, P.top);
        return;
    }
    const ThumbCellMetrics M = CThumbCellLayout::GetInstance().GetMetrics();
    if (Height(area) == 0)
        return;
    // The photo window ends a quarter of the area's height above its bottom, unless the picture
    // ends higher. In an area from 0 to 200 the limit is 150, but a picture 80 high ends at 140,
    // so 140 less the inset is used.
    RECT W { P.left + M.innerSideInset, P.top + M.innerTopInset, P.right - M.innerSideInset,
        area.bottom - Height(area) / 4 };
    if (P.bottom < W.bottom)
        W.bottom = P.bottom - M.badgeBottomInset;

    const int index = ScrubbedContentIndex(P, m_mouse, count);
    CZPFolder::Holder content = folder->GetAt(index);
    // The large thumbnail is preferred, then the other size. With neither, w and h stay 0 and the
    // plain folder image is drawn.
    int32_t large = 1;
    if (content && !content->HasThumbnail(large))
        large = 0;
    int32_t w = 0, h = 0;
    if (content && content->HasThumbnail(large))
        content->GetThumbnailSize(large, w, h);
    if (!content || w < 1 || h < 1) {
        DrawImageAt(dc, plain, P.left, P.top);
        return;
    }
    const HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    FillRect(dc, &W, white);
    const FolderPhotoPlace place = PlaceFolderPhoto({ w, h }, RecordedSourceSize(content.Get()), W);
    if (place.cropped) {
        content->DrawThumbnailPart(place.target, place.part, dc, large, 0);
    } else {
        int32_t normal = 0;
        content->DrawThumbnailAt(place.target, dc, large, normal);
    }
    DrawImageAt(dc, GetFolderOverlayImage(), P.left, P.top);
}

// Needs m_picture set for the place being painted, as the badge is measured back from its lower
// right corner. A type without an icon leaves the box unmarked.
void CBaseLocalView::DrawArchiveIcon(HDC dc)
{
    if (!m_content || !m_content->GetName())
        return;
    CThumbCellLayout& layout = CThumbCellLayout::GetInstance();
    Gdiplus::Image* icon = layout.GetArchiveIcon(ArchiveTypeOfName(m_content->GetName()));
    if (!icon)
        return;
    const ThumbCellMetrics M = layout.GetMetrics();
    DrawImageAt(dc, icon, m_picture.right - M.archiveBadgeRightInset - ImageWidth(icon),
        m_picture.bottom - M.archiveBadgeBottomInset - ImageHeight(icon));
}

// ---- folder ----

CLocalFolderThumbView::CLocalFolderThumbView()
{
    m_nameView = FolderLabel();
}

void CLocalFolderThumbView::Draw(HDC dc)
{
    const RECT area = GetPictureArea();
    CThumbCellLayout::GetInstance().SetCellWidth(Width(area));
    DrawFolderPicture(dc, area, 0);
    DrawCountBadge(dc);
    if (m_selected)
        DrawSelection(dc, 1);
    DrawName(dc);
}

void CLocalFolderThumbView::DrawCountBadge(HDC dc)
{
    if (!m_content || m_content->GetKind() != kKindFolder)
        return;
    CZPFolder* folder = FolderOf(m_content.Get());
    const int count = folder ? folder->GetCount() : 0;
    if (count <= 0)
        return;
    CThumbCellLayout& layout = CThumbCellLayout::GetInstance();
    const ThumbCellMetrics M = layout.GetMetrics();
    int right = m_picture.right - M.badgeRightInset;
    const int bottom = m_picture.bottom - M.badgeBottomInset;
    // Digits are set from right to left: 305 paints 5, then 0, then 3, each moving the right edge
    // by its own width. A digit without an image takes no room.
    for (int rest = count; rest > 0; rest /= 10) {
        Gdiplus::Image* digit = layout.GetDigitImage(rest % 10, CThumbCellLayout::kSlotCountDigits);
        if (!digit)
            continue;
        right -= ImageWidth(digit);
        DrawImageAt(dc, digit, right, bottom - ImageHeight(digit));
    }
}

// x and y count from the drag rectangle's lower left corner, y upwards: bottom 200, y 10 and an
// image 90 high give a target from 100 to 190. Returns the painted rectangle, empty without an
// image.
RECT CLocalFolderThumbView::DrawDragImage(HDC dc, const RECT& drag, int x, int y)
{
    CThumbCellLayout& layout = CThumbCellLayout::GetInstance();
    layout.SetCellWidth(Width(drag));
    Gdiplus::Image* plain = layout.GetImage(CThumbCellLayout::kSlotFolder);
    if (!plain)
        return {};
    const RECT target { drag.left + x, drag.bottom - y - ImageHeight(plain), drag.left + x + ImageWidth(plain),
        drag.bottom - y };
    DrawFolderPicture(dc, target, 1);
    return target;
}

// ---- namespace folder (drives and the like) ----

CLocalIconThumbView::CLocalIconThumbView()
{
    m_nameView = FolderLabel();
}

void CLocalIconThumbView::Draw(HDC dc)
{
    const RECT area = GetPictureArea();
    CThumbCellLayout& layout = CThumbCellLayout::GetInstance();
    layout.SetCellWidth(Width(area));
    Gdiplus::Image* plain = layout.GetImage(CThumbCellLayout::kSlotFolder);
    IZPFileTypeInfo* type = m_content ? m_content->GetFileTypeInfo() : nullptr;
    if (!plain || !type)
        return;
    const RECT target = SizeCentredIn(area, ImageWidth(plain), ImageHeight(plain));
    const CThumbImageCache& cache = CThumbImageCache::GetInstance();
    if (const auto& shell = cache.GetShellImageList()) {
        // The icon at its full size over the background, then halftone-scaled to the picture.
        const int size = shell.size;
        HDC memory = CreateCompatibleDC(dc);
        HBITMAP bitmap = CreateCompatibleBitmap(dc, size, size);
        const HGDIOBJ old = SelectObject(memory, bitmap);
        SetStretchBltMode(memory, HALFTONE);
        // The list's background is copied in first so that the icon's transparent parts show it
        // once the bitmap is scaled back.
        StretchBlt(memory, 0, 0, size, size, dc, target.left, target.top, Width(target), Height(target), SRCCOPY);
        shell.draw(memory, type->GetLargeIconIndex(), 0, 0, size);
        const int oldMode = SetStretchBltMode(dc, HALFTONE);
        StretchBlt(dc, target.left, target.top, Width(target), Height(target), memory, 0, 0, size, size, SRCCOPY);
        SetStretchBltMode(dc, oldMode);
        SelectObject(memory, old);
        DeleteObject(bitmap);
        DeleteDC(memory);
        m_picture = target;
    } else if (const auto& large = cache.GetSystemImageList(0)) {
        // This icon keeps its own size, but m_picture still takes the folder image's rectangle, as
        // in the other two branches.
        const RECT icon = SizeCentredIn(area, large.size, large.size);
        large.draw(dc, type->GetLargeIconIndex(), icon.left, icon.top, large.size);
        m_picture = target;
    } else {
        m_picture = target;
    }
    if (m_selected)
        DrawSelection(dc, 1);
    DrawName(dc);
}

// ---- up folder ----

void CLocalUpFolderView::Draw(HDC dc)
{
    // CFolderView sets this flag again in Layout and Draw from the list's own setting, so it has
    // to be cleared at each paint.
    m_showName = 0;
    CThumbCellLayout& layout = CThumbCellLayout::GetInstance();
    layout.SetCellWidth(Width(GetPictureArea()));
    if (!DrawCentredPicture(dc,
            layout.GetImage(
                SelectedOrHovered() ? CThumbCellLayout::kSlotUpFolderSelected : CThumbCellLayout::kSlotUpFolder)))
        return;
    if (m_selected)
        DrawSelection(dc, 1);
}

// ---- archive ----

CLocalZipFolderThumbView::CLocalZipFolderThumbView()
{
    m_nameView = FolderLabel();
}

void CLocalZipFolderThumbView::Draw(HDC dc)
{
    CThumbCellLayout& layout = CThumbCellLayout::GetInstance();
    layout.SetCellWidth(Width(GetPictureArea()));
    if (!DrawCentredPicture(dc,
            layout.GetImage(
                SelectedOrHovered() ? CThumbCellLayout::kSlotArchiveBoxSelected : CThumbCellLayout::kSlotArchiveBox)))
        return;
    DrawArchiveIcon(dc);
    if (m_selected)
        DrawSelection(dc, 1);
    DrawName(dc);
}

RECT CLocalZipFolderThumbView::DrawDragImage(HDC dc, const RECT& drag, int x, int y)
{
    CThumbCellLayout& layout = CThumbCellLayout::GetInstance();
    layout.SetCellWidth(Width(drag));
    Gdiplus::Image* box = layout.GetImage(CThumbCellLayout::kSlotArchiveBox);
    if (!box)
        return {};
    const RECT target { drag.left + x, drag.bottom - y - ImageHeight(box), drag.left + x + ImageWidth(box),
        drag.bottom - y };
    DrawImageAt(dc, box, target.left, target.top);
    // DrawArchiveIcon reads m_picture, so it points at the drag image for that one call; left
    // there, the cell in the list would keep the drag position.
    const RECT kept = m_picture;
    m_picture = target;
    DrawArchiveIcon(dc);
    m_picture = kept;
    return target;
}

} // namespace suitelists
