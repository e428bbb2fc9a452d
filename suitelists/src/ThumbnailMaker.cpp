/*
 * Turns decoded bitmaps and cached image bytes into the large and small thumbnails of an item.
 * SetFromCache decodes a usable record; MakeAndStore makes both sizes from a decoded bitmap and
 * adds the records that are lacking; MakeDirect makes one size and stores no record. SetFromCache,
 * and MakeAndStore for a visible item, go through SetLarge, which cuts or resizes the bitmap to
 * the list cell as PlanCellFit decides and then puts it on the item. The lock is taken here for
 * record lookups and for setting thumbnails, not around decoding, encoding or resizing.
 */
#include "suitelists/ThumbnailMaker.h"

#include "CacheContent.h"

#include "common/sync/CZPCriticalSection.h"
#include "common/sync/CZPLock.h"
#include "content/bitmap/BitmapThumbnailOps.h"
#include "content/bitmap/CZPLeadBitmap.h"
#include "content/bitmap/IZPBitmap.h"
#include "content/processing/CLTImageProcessor.h"
#include "content/thumbcache/ThumbCacheFolder.h"
#include "content/thumbcache/ThumbCacheRecords.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <string_view>
#include <vector>

using namespace common;

using namespace content;

namespace suitelists {

using namespace cache;

namespace {

constexpr UINT kResizeThumbnail = 2;
constexpr UINT kResizeCell = 4;

} // namespace

ThumbnailMaker::ThumbnailMaker(CZPCriticalSection& lock, FolderInView folderInView)
    : m_lock(lock)
    , m_folderInView(std::move(folderInView))
{
}

// A source is kept at its own size when both its sides are below the fitted ones. A zero or
// negative side gives 1 × 1, so an unknown size still yields a box with pixels.
SIZE ThumbnailMaker::Fit(int width, int height, int boxWidth, int boxHeight)
{
    if (width < 1 || height < 1)
        return { 1, 1 };
    const SIZE fitted = CZPLeadBitmap::FitInto(width, height, boxWidth, boxHeight);
    // Thumbnails never grow: a smaller source keeps its size.
    if (width < fitted.cx && height < fitted.cy)
        return { width, height };
    return fitted;
}

// Sizes the output buffer before encoding. The product is formed in 64 bits, as large sides would
// overflow an int, and is then capped at INT_MAX. For 10 × 10 the sides round up to 16, giving 16
// * 16 * 6 + 2048 = 3584 bytes.
int ThumbnailMaker::EncodeCapacity(int width, int height)
{
    const int64_t w = std::max(width, 1);
    const int64_t h = std::max(height, 1);
    // JPEG at 4:4:4: at most 6 bytes a pixel over whole 8 × 8 blocks, plus 2048 for the headers.
    // It also bounds PNG of four 8-bit channels (a filter byte a row, deflate's stored blocks
    // adding under a seventh, 12 bytes an IDAT chunk, under 1 KB of other chunks): under 5 bytes
    // a pixel plus a row's filter byte.
    const int64_t jpeg = (w + 7) / 8 * 8 * ((h + 7) / 8 * 8) * 6 + 2048;
    return static_cast<int>(std::min<int64_t>(jpeg, INT_MAX));
}

// The picture area runs from the inset top of the centred box down to three quarters of the cell's
// height. With a cell 200 high, a 160 × 120 box and insets of 5 and 4, boxTop is 40, the width 150
// and the height 200 - 50 - 44 = 106. A low cell can make the height zero or negative, which is
// why the resampling branches test for it.
ThumbnailMaker::CellArea ThumbnailMaker::AreaOf(int cellHeight, const CellLayout& layout)
{
    const int boxTop = cellHeight / 2 - layout.boxHeight / 2;
    CellArea area;
    area.inCells = true;
    area.width = layout.boxWidth - 2 * layout.insetX;
    area.height = cellHeight - cellHeight / 4 - (boxTop + layout.insetY);
    return area;
}

// Works on sizes alone and touches no bitmap; SetLarge carries the plan out. The crop is in pixels
// of the bitmap at hand, while the file's size only decides which branch is taken.
ThumbnailMaker::CellFit ThumbnailMaker::PlanCellFit(SIZE bitmap, SIZE stored, SIZE file, SIZE cell, const CellArea& area)
{
    CellFit plan;
    // Whether the thumbnail is smaller than the cell is a question about it as stored, even
    // when it was decoded reduced.
    if (stored.cx < 1 || stored.cy < 1)
        stored = bitmap;
    const SIZE fitted = Fit(stored.cx, stored.cy, cell.cx, cell.cy);
    if (stored.cx < fitted.cx && stored.cy < fitted.cy)
        return plan;
    if (area.inCells) {
        const int areaWidth = area.width;
        const int areaHeight = area.height;
        // Compared with the file, not the thumbnail: both sides larger than the area means cut and
        // resample, just one means cut only, and neither leaves the plan as it was constructed.
        const bool narrower = areaWidth < file.cx;
        const bool lower = areaHeight < file.cy;
        if (narrower && lower && areaWidth > 0 && areaHeight > 0) {
            const SIZE shown = Fit(bitmap.cx, bitmap.cy, kCellSize, kCellSize);
            const double areaAspect = static_cast<double>(areaWidth) / areaHeight;
            const double shownAspect = static_cast<double>(shown.cx) / shown.cy;
            // A wide picture loses its left and right edges until it has the area's proportions.
            // Shown at 300 × 150 for a 100 × 100 area, w is 150 and the cut runs from x = 75 to
            // 225 over the full height.
            if (shown.cx > shown.cy && (areaWidth <= areaHeight || shownAspect > areaAspect)) {
                const int w = static_cast<int>(shown.cy * areaAspect);
                plan.crop = { (shown.cx - w) / 2, 0, (shown.cx - w) / 2 + w, shown.cy };
            } else {
                // Here the full width stays and rows go from top and bottom: 150 × 300 for a 100 ×
                // 100 area gives h = 150, rows 75 to 225.
                const int h = static_cast<int>(shown.cx / areaAspect);
                plan.crop = { 0, (shown.cy - h) / 2, shown.cx, (shown.cy - h) / 2 + h };
            }
            plan.step = CellFit::Step::CropAndResize;
            plan.size = { areaWidth, areaHeight };
        } else if (narrower != lower) {
            // The cut is centred on the thumbnail as it is here, not on the file: a rectangle
            // in file pixels lies off a 340-pixel thumbnail.
            RECT crop { (bitmap.cx - areaWidth) / 2, (bitmap.cy - areaHeight) / 2, 0, 0 };
            crop.right = crop.left + areaWidth;
            crop.bottom = crop.top + areaHeight;
            // A side of the cut that does not fit in the bitmap falls back to the bitmap's whole
            // extent. A 340 × 100 bitmap with a 200 × 150 area starts as x 70 to 270 and y -25 to
            // 125, and ends as x 70 to 270 and y 0 to 100.
            if (crop.left < 0 || crop.right > bitmap.cx) {
                crop.left = 0;
                crop.right = bitmap.cx;
            }
            if (crop.top < 0 || crop.bottom > bitmap.cy) {
                crop.top = 0;
                crop.bottom = bitmap.cy;
            }
            plan.step = CellFit::Step::Crop;
            plan.crop = crop;
        }
        return plan;
    }
    const SIZE plain = Fit(bitmap.cx, bitmap.cy, cell.cx, cell.cy);
    const int innerWidth = std::max<int>(cell.cx - 8, 1);
    const int innerHeight = std::max<int>(cell.cy - 8, 1);
    const double byHeight = static_cast<double>(innerHeight) / plain.cy;
    const double byWidth = static_cast<double>(innerWidth) / plain.cx;
    // The smaller ratio keeps both sides within the cell less 8 pixels. A plain size of 256 × 128
    // in a 256 × 256 cell has ratios 1.9375 and 0.96875, so the result is 248 × 124.
    const double scale = std::min(byHeight, byWidth);
    plan.step = CellFit::Step::Resize;
    plan.size = { std::max(1, static_cast<int>(plain.cx * scale)), std::max(1, static_cast<int>(plain.cy * scale)) };
    return plan;
}

// Returns true just when the size differs from the one held, so a caller can tell a real change
// from a repeat.
bool ThumbnailMaker::SetCellSize(int width, int height)
{
    if (width == m_cellWidth && height == m_cellHeight)
        return false;
    m_cellWidth = width;
    m_cellHeight = height;
    return true;
}

bool ThumbnailMaker::SetListShown(int shown)
{
    if (shown == m_listShown)
        return false;
    m_listShown = shown;
    return true;
}

// Returns null for a missing record folder, a missing record or a stale one; a stale one is also
// removed, along with the item's thumbnail of that size. The pointer belongs to the record folder,
// so a caller that reads through it must hold m_lock for as long as it does. SetFromCache calls
// this with the lock already held, so the lock must be re-entrant.
CThumbnailDataObj* ThumbnailMaker::FindValidRecord(ThumbCacheFolder* record, IZPContentBase* item, bool small)
{
    if (!record)
        return nullptr;
    CZPLock lock(&m_lock);
    CThumbnailDataObj* found = small ? record->FindSmall(item->GetName()) : record->FindLarge(item->GetName());
    if (!found)
        return nullptr;
    if (ThumbCacheFolder::IsUsable(*found, item->GetLastWriteTime(), m_autoRotate != 0))
        return found;
    // Stale: the file changed since, or it was made for the other orientation choice.
    ReleaseThumbnailOf(item, small ? 0 : 1);
    if (small)
        record->RemoveSmall(item->GetName());
    else
        record->RemoveLarge(item->GetName());
    return nullptr;
}

// NoRecord means nothing usable was found, Unreadable that the bytes of a usable record did not
// decode. In both cases no thumbnail is set here.
ThumbnailMaker::FromCache ThumbnailMaker::SetFromCache(
    ThumbCacheFolder* record, IZPContentBase* item, bool small, int state)
{
    // Bytes viewed in a loaded data file are decoded where they are, kept alive by their
    // keeper after the lock is let go; a record's own bytes are copied, as the record may go.
    std::shared_ptr<const void> keeper;
    std::vector<BYTE> owned;
    const BYTE* image = nullptr;
    int count = 0;
    int width = 0, height = 0, bits = 0, value = 0;
    {
        CZPLock lock(&m_lock);
        CThumbnailDataObj* found = FindValidRecord(record, item, small);
        if (!found)
            return FromCache::NoRecord;
        keeper = found->GetImageKeeper();
        if (keeper) {
            image = found->GetImageBytes();
            count = found->GetImageByteCount();
        } else {
            owned.assign(found->GetImageBytes(), found->GetImageBytes() + found->GetImageByteCount());
            image = owned.data();
            count = static_cast<int>(owned.size());
        }
        // Copied while the lock is held, since found may be removed once it is let go.
        width = found->GetInfo1();
        height = found->GetInfo2();
        bits = found->GetSourceBits();
        value = found->GetUserValue();
    }
    // A large thumbnail the list shows smaller decodes reduced: fewer pixels to decode and to
    // resample for the cell.
    auto lead = std::make_shared<CZPLeadBitmap>();
    // Zero asks for a full decode. Then stored stays 0 × 0 and PlanCellFit uses the bitmap's own
    // size instead.
    const int minSide = small ? 0 : CellFitMinSide(item, width, height);
    SIZE stored {};
    const BOOL loaded = minSide > 0 ? lead->LoadFromMemoryAtLeast(image, count, minSide, &stored)
                                    : lead->LoadFromMemory(image, count, 0, 0);
    if (!loaded)
        return FromCache::Unreadable;
    BitmapPtr bitmap = lead;
    // Must come before SetLarge, which reads the value back from the bitmap to record it on the
    // item.
    bitmap->SetUserValue(value);
    SetLarge(bitmap, item, width, height, bits, small ? 0 : 1, state, stored);
    return FromCache::Set;
}

void ThumbnailMaker::MakeAndStore(ThumbCacheFolder* record, IZPContentBase* item, const BitmapPtr& bitmap, bool visible)
{
    // Read before the decoded bitmap may become the large thumbnail itself.
    const FILETIME time = item->GetLastWriteTime();
    // Read once, so the large thumbnail and the orientation flag follow the same choice.
    const int autoRotate = m_autoRotate;
    // Orientation 1 gives flag 0 whatever the choice; any other gives 1 with auto-rotation on and
    // 2 with it off. FindValidRecord later has the record checked against the current choice.
    const int orientation = bitmap->GetOrientation() == 1 ? 0 : (autoRotate ? 1 : 2);
    const int fileWidth = bitmap->GetFileWidth();
    const int fileHeight = bitmap->GetFileHeight();
    const int fileBits = bitmap->GetFileBits();
    const int userValue = bitmap->GetUserValue();
    std::vector<BYTE> largeBytes;
    const SIZE large = Fit(bitmap->GetWidth(), bitmap->GetHeight(), kCellSize, kCellSize);
    BitmapPtr largeThumb = MakeCacheThumbnail(
        bitmap, large.cx, large.cy, kResizeThumbnail, autoRotate, EncodeCapacity(large.cx, large.cy), true, largeBytes);
    // The small thumbnail is made from the large one, so without it neither size is set or stored.
    if (!largeThumb)
        return;
    auto makeRecord = [&](const std::vector<BYTE>& bytes) {
        auto data = std::make_unique<CThumbnailDataObj>(item->GetName(), bytes.data(), static_cast<int>(bytes.size()));
        data->SetSourceBits(fileBits);
        data->SetInfo1(fileWidth);
        data->SetInfo2(fileHeight);
        data->SetSourceTime(time.dwLowDateTime, time.dwHighDateTime);
        data->SetOrientationFlag(orientation);
        data->SetUserValue(userValue);
        return data;
    };
    // Stays empty when a usable large record exists already, and is then handed to AddLarge empty.
    std::unique_ptr<CThumbnailDataObj> largeRecord;
    if (!FindValidRecord(record, item, false))
        largeRecord = makeRecord(largeBytes);

    std::vector<BYTE> smallBytes;
    const SIZE smallFit = Fit(largeThumb->GetWidth(), largeThumb->GetHeight(), kSmallBox, kSmallBox);
    // Auto-rotation is off here because the source is the large thumbnail, which was made with the
    // choice applied; passing it again could turn the picture twice.
    BitmapPtr smallThumb = MakeCacheThumbnail(largeThumb, smallFit.cx, smallFit.cy, kResizeThumbnail, 0,
        EncodeCapacity(smallFit.cx, smallFit.cy), false, smallBytes);
    if (smallThumb) {
        CZPLock lock(&m_lock);
        SetThumbnailOn(item, smallThumb, 0, 1);
    }
    // Has to follow the small thumbnail: SetLarge crops and resizes largeThumb in place, and a
    // small one made afterwards would show just the cut.
    if (visible)
        SetLarge(largeThumb, item, fileWidth, fileHeight, fileBits, 1, 1);
    std::unique_ptr<CThumbnailDataObj> smallRecord;
    if (smallThumb && !FindValidRecord(record, item, true))
        smallRecord = makeRecord(smallBytes);
    // Without a record folder the thumbnails are still set on the item; only the storing is
    // skipped.
    if (!record)
        return;
    CZPLock lock(&m_lock);
    record->AddLarge(largeRecord);
    record->AddSmall(smallRecord);
}

// Unlike SetLarge, this does not fit the result to the list cell, and the encoded bytes go no
// further than the local buffer.
void ThumbnailMaker::MakeDirect(IZPContentBase* item, const BitmapPtr& bitmap, bool large)
{
    RecordImageInfo(
        item, bitmap->GetFileWidth(), bitmap->GetFileHeight(), bitmap->GetFileBits(), bitmap->GetUserValue());
    const int box = large ? kCellSize : kSmallBox;
    const SIZE fit = Fit(bitmap->GetWidth(), bitmap->GetHeight(), box, box);
    // Passed by address as the buffer's capacity, so it must match the vector's size at the call.
    int size = EncodeCapacity(fit.cx, fit.cy);
    std::vector<BYTE> buffer(static_cast<size_t>(size));
    BitmapPtr thumb = bitmap->MakeThumbnail(fit.cx, fit.cy, buffer.data(), &size, kResizeThumbnail, m_autoRotate);
    if (!thumb)
        return;
    CZPLock lock(&m_lock);
    SetThumbnailOn(item, thumb, large ? 1 : 0, 1);
}

ThumbnailMaker::CellArea ThumbnailMaker::CellAreaFor(IZPContentBase* item)
{
    CZPFolder* parent = item->GetParentFolder();
    const ContentRefPtr<CZPFolder> current = m_folderInView ? m_folderInView() : ContentRefPtr<CZPFolder>();
    // Folders are matched by path text, not by pointer, so two objects for the same path count as
    // one. A null path matches nothing.
    const bool inCurrent = parent && current && parent->GetPath() && current->GetPath()
        && std::u16string_view(parent->GetPath()) == std::u16string_view(current->GetPath());
    if (!inCurrent || !m_cellLayout)
        return {};
    return AreaOf(m_cellHeight, m_cellLayout(m_cellWidth));
}

// Gives the smallest side a reduced decode may have, or 0 when the whole picture is needed. A 200
// × 160 cell without a picture area gives max(192, 152, 1) = 192; a 150 × 106 area for a 4000 ×
// 3000 file gives 150.
int ThumbnailMaker::CellFitMinSide(IZPContentBase* item, int width, int height)
{
    if (m_listShown != 1)
        return 0;
    const CellArea area = CellAreaFor(item);
    if (!area.inCells)
        return std::max({ m_cellWidth - 8, m_cellHeight - 8, 1 });
    // Only a thumbnail cut and resampled to the cell's picture area may come smaller.
    const bool resampled = area.width < width && area.height < height && area.width > 0 && area.height > 0;
    return resampled ? std::max(area.width, area.height) : 0;
}

void ThumbnailMaker::SetLarge(
    const BitmapPtr& bitmap, IZPContentBase* item, int width, int height, int bits, int size, int state, SIZE stored)
{
    // The bitmap is still the caller's alone: it is fitted to the cell before the lock is
    // taken, so threads setting other thumbnails do not wait for this resize.
    if (m_listShown == 1) {
        if (CLTImageProcessor* processor = bitmap->GetProcessor()) {
            const SIZE shown { bitmap->GetWidth(), bitmap->GetHeight() };
            const CellFit plan = PlanCellFit(
                shown, stored, { width, height }, { m_cellWidth, m_cellHeight }, CellAreaFor(item));
            switch (plan.step) {
            case CellFit::Step::Keep: break;
            case CellFit::Step::CropAndResize:
                // The crop comes first because its rectangle is in pixels of the bitmap before
                // resizing.
                processor->Crop(plan.crop);
                processor->Resize(plan.size.cx, plan.size.cy, kResizeCell);
                break;
            case CellFit::Step::Crop: processor->Crop(plan.crop); break;
            case CellFit::Step::Resize: processor->Resize(plan.size.cx, plan.size.cy, kResizeCell); break;
            }
        }
    }
    CZPLock lock(&m_lock);
    // For an item that is not a picture, neither the image information nor the thumbnail is set.
    if (IsPictureContent(item)) {
        RecordImageInfo(item, width, height, bits, bitmap->GetUserValue());
        SetThumbnailOn(item, bitmap, size, state);
    }
}

} // namespace suitelists
