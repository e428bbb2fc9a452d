#include "content/bitmap/CZPLeadBitmap.h"

#include "bitmap/ImagingLock.h"

#include "common/sync/CZPCriticalSection.h"
#include "common/sync/CZPLock.h"

#include "winuser.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

using namespace common;

// Saving. Every save goes through the kit, which writes the whole file beside the target
// and renames it over the target only when it is complete: a failed save leaves the old
// file as it was.

namespace content {

namespace {

constexpr int kLimit24Formats[] = { zpformat::kLimit24, zpformat::kPcx, zpformat::kJpeg, zpformat::kJpeg411,
    zpformat::kJpeg422, zpformat::kExifJpeg422, zpformat::kExifJpeg411 };
constexpr int kMaxPngLevel = 9;
// A comment larger than this is not a comment; it is not carried over.
constexpr size_t kMaxCommentBytes = size_t(64) << 20;
// Largest picture a region may be scaled to.
constexpr double kMaxRegionPixels = double(1 << 29);

class WaitCursor {
public:
    WaitCursor()
        : m_old(SetCursor(LoadCursorW(nullptr, IDC_WAIT)))
    {
    }
    ~WaitCursor() { SetCursor(m_old); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    HCURSOR m_old;
};

// Save options, bits and quality as every adjusted save hands them to the kit.
void AdjustForFormat(int format, int* bits, int* quality, LTSAVEOPTIONS* options)
{
    LtGetDefaultSaveOptions(options);
    if (std::find(std::begin(kLimit24Formats), std::end(kLimit24Formats), format) != std::end(kLimit24Formats))
        *bits = std::min(*bits, 24);
    if (format == zpformat::kGif) {
        *bits = std::min(*bits, 8);
        options->Flags |= ESO_INTERLACED;
    }
    if (format == zpformat::kPng) {
        options->Flags2 |= ESO2_PNG_LEVEL;
        *quality = std::clamp(*quality, 0, kMaxPngLevel);
    }
    if (format != zpformat::kLimit24)
        options->Flags |= ESO_WRITE_COMMENTS;
}

struct ProgressSave {
    HWND window { nullptr };
};

// Rows of the progress save: the window's queue is kept moving, then the rows are read from
// the picture being saved. A short read stops the save.
int SaveRows(const LTBITMAP* bitmap, uint8_t* rows, int32_t firstRow, int32_t rowCount, void* user)
{
    const auto* save = static_cast<const ProgressSave*>(user);
    if (save->window) {
        MSG msg;
        while (PeekMessageW(&msg, save->window, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
    }
    CZPLock lock(&ImagingLock());
    const uint32_t line = uint32_t(bitmap->BytesPerLine);
    for (int32_t row = firstRow; row < firstRow + rowCount; ++row) {
        if (LtGetBitmapRow(bitmap, rows, row, line) != int(line))
            return 0;
        rows += line;
    }
    return LT_SUCCESS;
}

int SizeShown(LTBITMAP* bitmap, int width, int height)
{
    if (bitmap->ViewPerspective >= LEFT_TOP)
        std::swap(width, height);
    return LtSizeBitmap(bitmap, width, height, SIZE_NORMAL);
}

} // namespace

void CZPLeadBitmap::LoadFileComments(const WCHAR* path, int firstId, int endId)
{
    if (!IsUsableBitmapPath(path))
        return;
    CZPLock lock(&ImagingLock());
    firstId = std::max(firstId, 0);
    endId = std::min(endId, CMNT_LAST);
    // The whole range is cleared first, so no comment of an earlier file stays pending even
    // when this file's are not read to the end.
    for (int id = firstId; id < endId; ++id)
        LtSetComment(id, nullptr, 0);
    std::vector<LTCOMMENT> comments;
    if (LtReadFileComments(path, firstId, endId, comments) <= 0)
        return;
    for (const LTCOMMENT& comment : comments) {
        if (comment.Data.empty() || comment.Data.size() > kMaxCommentBytes)
            break;
        const uint32_t size = uint32_t(comment.Data.size());
        if (LtSetComment(comment.Id, comment.Data.data(), size) != int(size))
            break;
    }
}

int CZPLeadBitmap::SaveAdjusted(const LTBITMAP& bitmap, const WCHAR* path, int format, int bitsPerPixel, int quality,
    HWND progressWindow, bool withProgress)
{
    CZPLock lock(&ImagingLock());
    WaitCursor wait;
    LTSAVEOPTIONS options;
    AdjustForFormat(format, &bitsPerPixel, &quality, &options);
    // The comments of the file about to be replaced become those of the new file.
    LoadFileComments(path, 0, CMNT_LAST);
    int r;
    if (withProgress) {
        ProgressSave progress { progressWindow };
        r = LtSaveFileCallback(path, &bitmap, format, bitsPerPixel, quality, 0, SaveRows, &progress, &options);
    } else {
        r = LtSaveFile(path, &bitmap, format, bitsPerPixel, quality, &options);
    }
    // They belong to this file only: a later save of anything else must not carry them.
    LtClearComments();
    return r;
}

int CZPLeadBitmap::SaveUnadjusted(const WCHAR* path, int format, int bitsPerPixel, int quality)
{
    if (!IsUsableBitmapPath(path) || !path[0])
        return LTERR_INV_PARAMETER;
    // Default options without the comment flag: whatever is pending belongs to another save.
    LTSAVEOPTIONS options;
    LtGetDefaultSaveOptions(&options);
    return LtSaveFile(path, &m_bitmap, format, bitsPerPixel, quality, &options);
}

int CZPLeadBitmap::SaveFileWithResult(const WCHAR* path, int format, int bitsPerPixel, int quality)
{
    if (!IsUsableBitmapPath(path) || !IsAllocated())
        return -1;
    const int r = SaveAdjusted(m_bitmap, path, format, bitsPerPixel, quality, nullptr, false);
    if (r == LT_SUCCESS)
        return 1;
    return r < 0 ? r : LTERR_FAILURE;
}

BOOL CZPLeadBitmap::SaveFile(const WCHAR* path, int format, int bitsPerPixel, int quality)
{
    if (!IsUsableBitmapPath(path) || !IsAllocated())
        return 0;
    return SaveAdjusted(m_bitmap, path, format, bitsPerPixel, quality, nullptr, false) == LT_SUCCESS;
}

BOOL CZPLeadBitmap::SaveFileWithProgress(HWND window, const WCHAR* path, int format, int bitsPerPixel, int quality)
{
    if (!IsUsableBitmapPath(path) || !IsAllocated())
        return 0;
    return SaveAdjusted(m_bitmap, path, format, bitsPerPixel, quality, window, true) == LT_SUCCESS;
}

int CZPLeadBitmap::CutRegion(const RECT* rect, int keepScale, double zoom, LTBITMAP* out)
{
    const int shownW = GetWidth(), shownH = GetHeight();
    RECT part = rect ? *rect : RECT { 0, 0, shownW, shownH };
    // Only what lies on the picture can be cut.
    part.left = std::max<LONG>(part.left, 0);
    part.top = std::max<LONG>(part.top, 0);
    part.right = std::min<LONG>(part.right, shownW);
    part.bottom = std::min<LONG>(part.bottom, shownH);
    if (part.right <= part.left || part.bottom <= part.top)
        return LTERR_INV_PARAMETER;
    const int partW = part.right - part.left, partH = part.bottom - part.top;
    int outW = partW, outH = partH;
    if (!keepScale) {
        const double w = std::trunc(partW * zoom), h = std::trunc(partH * zoom);
        if (!std::isfinite(w) || !std::isfinite(h) || w < 1 || h < 1 || w * h > kMaxRegionPixels)
            return LTERR_INV_PARAMETER;
        outW = int(w);
        outH = int(h);
    }
    RECT stored = part;
    int r = LtRectToBitmap(&m_bitmap, TOP_LEFT, &stored);
    if (r != LT_SUCCESS)
        return r;
    LTBITMAP scratch;
    r = LtCopyBitmapRect(
        &scratch, &m_bitmap, stored.left, stored.top, stored.right - stored.left, stored.bottom - stored.top);
    if (r == LT_SUCCESS && !keepScale)
        r = SizeShown(&scratch, outW, outH);
    if (r != LT_SUCCESS)
        return r;
    *out = std::move(scratch);
    return LT_SUCCESS;
}

BOOL CZPLeadBitmap::SaveRegion(
    const WCHAR* path, int format, int bitsPerPixel, int quality, const RECT* rect, int keepScale, double zoom)
{
    if (!IsUsableBitmapPath(path) || !IsAllocated())
        return 0;
    CZPLock lock(&ImagingLock());
    LTBITMAP scratch;
    if (CutRegion(rect, keepScale, zoom, &scratch) != LT_SUCCESS)
        return 0;
    return SaveAdjusted(scratch, path, format, bitsPerPixel, quality, nullptr, false) == LT_SUCCESS;
}

BOOL CZPLeadBitmap::SaveToMemory(BYTE** buffer, int* size, int format, int bitsPerPixel, int quality)
{
    if (buffer)
        *buffer = nullptr;
    if (size)
        *size = 0;
    if (!buffer || !size || !IsAllocated())
        return 0;
    CZPLock lock(&ImagingLock());
    LTSAVEOPTIONS options;
    LtGetDefaultSaveOptions(&options);
    std::vector<uint8_t> encoded;
    if (LtSaveMemory(&m_bitmap, encoded, format, bitsPerPixel, quality, &options) != LT_SUCCESS || encoded.empty()
        || encoded.size() > size_t(std::numeric_limits<int>::max()))
        return 0;
    auto* block = new BYTE[encoded.size()];
    std::memcpy(block, encoded.data(), encoded.size());
    *buffer = block;
    *size = int(encoded.size());
    return 1;
}

BOOL CZPLeadBitmap::SaveToRecordedFile(int format, int bitsPerPixel, int quality)
{
    if (!IsAllocated())
        return 0;
    CZPLock lock(&ImagingLock());
    const std::u16string name = GetRecordedFileName();
    return SaveUnadjusted(name.c_str(), format, bitsPerPixel, quality) == LT_SUCCESS;
}

BOOL CZPLeadBitmap::ResaveInPlace(int quality)
{
    if (!IsAllocated())
        return 0;
    CZPLock lock(&ImagingLock());
    const std::u16string name = GetRecordedFileName();
    return SaveUnadjusted(name.c_str(), m_info.Format, m_info.BitsPerPixel, quality) == LT_SUCCESS;
}

} // namespace content
