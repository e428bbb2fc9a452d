#pragma once

// Makes the thumbnails of the thumbnail loader: from the on-disk cache records when they are
// still good, else from a decoded picture (small and large, stored back into the records),
// and fits the large ones to the list's cells. Shares the loader's lock, which guards the
// thumbnails set on contents and the records.

#include "content/bitmap/BitmapPtr.h"
#include "content/folders/ContentRefPtr.h"
#include "wintypes.h"

#include <atomic>
#include <functional>

namespace content { class CThumbnailDataObj; }
namespace common { class CZPCriticalSection; }
namespace content { class CZPFolder; }
namespace content { class IZPContentBase; }
namespace content { class ThumbCacheFolder; }

namespace suitelists {

class ThumbnailMaker {
public:
    static constexpr int kCellSize = 340;
    static constexpr int kSmallBox = 100;

    // The four layout values of a thumbnail cell of the given width: horizontal inset,
    // vertical inset, box width, box height. Provided by the thumbnail lists.
    struct CellLayout {
        int insetX;
        int insetY;
        int boxWidth;
        int boxHeight;
    };
    using CellLayoutSource = std::function<CellLayout(int cellWidth)>;
    // The folder the list shows: only its items are fitted to the cells' picture area.
    using FolderInView = std::function<content::ContentRefPtr<content::CZPFolder>()>;

    // The picture area of a cell.
    struct CellArea {
        bool inCells { false };
        int width { 0 };
        int height { 0 };
    };

    // What fitting a large thumbnail to the cells does to it.
    struct CellFit {
        enum class Step {
            Keep,
            CropAndResize, // cut to the area's aspect about the middle, then resized to it
            Crop, // cut to the area about the middle
            Resize, // the whole picture into the cell less its frame
        };
        Step step { Step::Keep };
        RECT crop {};
        SIZE size {};
    };

    ThumbnailMaker(common::CZPCriticalSection& lock, FolderInView folderInView);
    ThumbnailMaker(const ThumbnailMaker&) = delete;
    ThumbnailMaker& operator=(const ThumbnailMaker&) = delete;

    // Thumbnail fit rule: a size of w × h's aspect inside the box, a smaller source kept.
    static SIZE Fit(int width, int height, int boxWidth, int boxHeight);
    // Bytes a thumbnail of width × height may take when encoded, JPEG or PNG.
    static int EncodeCapacity(int width, int height);
    // The picture area of a cell `cellHeight` high laid out as `layout`.
    static CellArea AreaOf(int cellHeight, const CellLayout& layout);
    // How a large thumbnail `bitmap` big, of a file `file` big and stored `stored` big, is
    // fitted to cells of `cell` size with the picture area `area`.
    static CellFit PlanCellFit(SIZE bitmap, SIZE stored, SIZE file, SIZE cell, const CellArea& area);

    int AutoRotate() const { return m_autoRotate; }
    void SetAutoRotate(int value) { m_autoRotate = value; }
    // False when the size is the one set.
    bool SetCellSize(int width, int height);
    bool SetListShown(int shown);
    void SetCellLayoutSource(CellLayoutSource source) { m_cellLayout = std::move(source); }

    // The item's record of the given size when it is still good for the file and the
    // orientation choice; a stale one is dropped with the thumbnail made from it.
    content::CThumbnailDataObj* FindValidRecord(content::ThumbCacheFolder* record, content::IZPContentBase* item, bool small);

    enum class FromCache {
        NoRecord,
        Set,
        Unreadable, // the record's bytes did not decode; the item stays without
    };
    // Sets the item's small or large thumbnail from the folder's records.
    FromCache SetFromCache(content::ThumbCacheFolder* record, content::IZPContentBase* item, bool small, int state);
    // Both thumbnails of a decoded picture, set on the item (the large one when `visible`) and
    // added to the records when they lack them.
    void MakeAndStore(content::ThumbCacheFolder* record, content::IZPContentBase* item, const content::BitmapPtr& bitmap, bool visible);
    // One thumbnail of a decoded embedded picture, set on the item and not stored.
    void MakeDirect(content::IZPContentBase* item, const content::BitmapPtr& bitmap, bool large);
    // The fewest pixels on each side a large thumbnail of a `width` x `height` file needs to be
    // fitted to the list's cells; 0 when it is kept as large as it is.
    int CellFitMinSide(content::IZPContentBase* item, int width, int height);

private:
    CellArea CellAreaFor(content::IZPContentBase* item);
    // `stored`: the thumbnail's size as stored when it was decoded reduced (else empty).
    void SetLarge(const content::BitmapPtr& bitmap, content::IZPContentBase* item, int width, int height, int bits, int size, int state,
        SIZE stored = {});

    common::CZPCriticalSection& m_lock;
    FolderInView m_folderInView;
    CellLayoutSource m_cellLayout;
    std::atomic<int> m_autoRotate { 1 };
    std::atomic<int> m_cellWidth { kCellSize };
    std::atomic<int> m_cellHeight { kCellSize };
    std::atomic<int> m_listShown { 0 };
};

} // namespace suitelists
