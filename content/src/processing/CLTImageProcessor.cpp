/*
 * Runs the imaging kit's operations on one bitmap record, which is either borrowed from an owning
 * bitmap or passed in directly. The in-memory operations check that the record holds pixels, make
 * the kit call and turn its status into a BOOL. Effects with arithmetic of their own go through
 * ReadDib and WriteDib, which copy the record out to a packed DIB and replace it from one. Turning
 * or flipping a file goes through ChangeFile, which tries a lossless JPEG transform first, then
 * the multi-page route, then a decode and save, all under the imaging lock. A progress callback
 * displaces the kit's current status callback and must be cleared to bring that one back.
 */
#include "content/processing/CLTImageProcessor.h"

#include "content/bitmap/CZPLeadBitmap.h"
#include "bitmap/ImagingLock.h"

#include "common/sync/CZPCriticalSection.h"
#include "common/sync/CZPLock.h"

#include "ltefx.h"
#include "ltfil.h"
#include "wingdi.h"
#include "winmem.h"

#include <algorithm>
#include <cstring>

using namespace common;

namespace content {

namespace {

constexpr COLORREF kWhite = 0xFFFFFF;

// A range test on the kit's constants, so it relies on the side-first orientations lying together
// between LEFT_TOP and LEFT_BOTTOM. In those, the stored width is the shown height.
bool IsTransposing(int orientation)
{
    return orientation >= LEFT_TOP && orientation <= LEFT_BOTTOM;
}

// Only the three quarter turns have a code. Any other angle, such as 0, 45 or -90, gives 0, which
// callers read as no lossless transform.
uint32_t TurnCode(int angle)
{
    switch (angle) {
    case 90: return FILE_TRANSFORM_ROTATE90;
    case 180: return FILE_TRANSFORM_ROTATE180;
    case 270: return FILE_TRANSFORM_ROTATE270;
    default: return 0;
    }
}

// A JPEG whose blocks all are whole can be turned without decoding.
bool LosslessEligible(const LTFILEINFO& info)
{
    if (!LtIsJpegFormat(info.Format) || (info.Flags & FILEINFO_NOT_TRANSFORMABLE))
        return false;
    // The division below needs real block sizes, so a failed query or a zero size counts as not
    // eligible.
    int32_t bw = 0, bh = 0;
    if (!LtJpegBlockSize(info.Format, &bw, &bh) || bw <= 0 || bh <= 0)
        return false;
    // With 16 x 16 blocks, 1600 x 1200 passes (100 by 75 blocks), while 1600 x 1080 fails because
    // 1080 / 16 leaves half a block at the edge.
    return info.Width % bw == 0 && info.Height % bh == 0;
}

int QualityFor(const LTFILEINFO& info)
{
    return LtIsJpegFormat(info.Format) ? 2 : 0;
}

} // namespace

// The record pointer is fetched once, here. The owner is kept as well because GetImageDC needs it.
CLTImageProcessor::CLTImageProcessor(CZPLeadBitmap* owner)
    : m_bitmap(owner ? owner->GetBitmap() : nullptr)
    , m_owner(owner)
{
}

CLTImageProcessor::CLTImageProcessor(LTBITMAP* record)
    : m_bitmap(record)
{
}

CLTImageProcessor::~CLTImageProcessor()
{
    // The kit must not keep calling into a processor that is gone.
    if (m_progressActive)
        ClearProgressCallback();
}

BOOL CLTImageProcessor::IsAllocated()
{
    return LtIsAllocated(m_bitmap) ? 1 : 0;
}

// The device context comes from the owning bitmap, so a processor without an owner returns null
// even when its record holds pixels.
HDC CLTImageProcessor::GetImageDC()
{
    if (!IsAllocated() || !m_owner)
        return nullptr;
    return m_owner->GetImageDC();
}

BOOL CLTImageProcessor::Rotate(int degrees, int flags, COLORREF fill)
{
    if (!IsAllocated())
        return 0;
    // The kit is given hundredths of a degree: 90 is passed as 9000.
    return LtRotateBitmap(m_bitmap, degrees * 100, uint32_t(flags), fill) == LT_SUCCESS;
}

BOOL CLTImageProcessor::ApplyKernelValueOp(int value)
{
    return IsAllocated() && LtGammaCorrect(m_bitmap, value) == LT_SUCCESS;
}

BOOL CLTImageProcessor::FlipVertical()
{
    return IsAllocated() && LtFlipBitmap(m_bitmap) == LT_SUCCESS;
}

BOOL CLTImageProcessor::Mirror()
{
    return IsAllocated() && LtReverseBitmap(m_bitmap) == LT_SUCCESS;
}

// Sizes any record, not just the processor's own, yet the processor's own bitmap must be allocated
// too. The result is built in a separate record and moved in at the end, so a failure leaves the
// picture as it was.
BOOL CLTImageProcessor::ResizeRecord(LTBITMAP* record, int width, int height, UINT flags)
{
    if (!IsAllocated() || !LtIsAllocated(record) || width <= 0 || height <= 0)
        return 0;
    // Nothing to do when the shown size already matches, which also spares the picture a needless
    // resampling.
    if (LtDisplayWidth(record) == width && LtDisplayHeight(record) == height)
        return 1;
    // The size asked for is the picture's as shown; the kit sizes stored pixels.
    if (IsTransposing(record->ViewPerspective))
        std::swap(width, height);
    LTBITMAP sized;
    if (LtCreateBitmap(&sized, TYPE_CONV, width, height, record->BitsPerPixel, record->Order,
            record->Palette.empty() ? nullptr : record->Palette.data(), record->ViewPerspective)
        != LT_SUCCESS)
        return 0;
    sized.Palette = record->Palette;
    if (LtResizeBitmap(record, &sized, flags) != LT_SUCCESS)
        return 0;
    *record = std::move(sized);
    return 1;
}

BOOL CLTImageProcessor::Resize(int width, int height, UINT flags)
{
    return ResizeRecord(m_bitmap, width, height, flags);
}

BOOL CLTImageProcessor::Crop(const RECT& rect)
{
    if (!IsAllocated())
        return 0;
    // The rectangle is given as the picture is seen from its top left. It is converted on a copy,
    // since the stored rows may run in another orientation and the crop works in stored
    // coordinates.
    RECT stored = rect;
    if (LtRectToBitmap(m_bitmap, TOP_LEFT, &stored) != LT_SUCCESS)
        return 0;
    return LtCropBitmap(m_bitmap, stored.left, stored.top, stored.right - stored.left, stored.bottom - stored.top)
        == LT_SUCCESS;
}

BOOL CLTImageProcessor::ApplyColourValueOp(int value)
{
    return IsAllocated() && LtChangeHue(m_bitmap, value, 0) == LT_SUCCESS;
}

BOOL CLTImageProcessor::ApplyKernelEightOp()
{
    return IsAllocated() && LtGrayScaleBitmap(m_bitmap, 8) == LT_SUCCESS;
}

BOOL CLTImageProcessor::ApplyColourFixedOp()
{
    return IsAllocated() && LtAutoLevels(m_bitmap, 0, 50, 50, AUTOLEVEL_LINKED) == LT_SUCCESS;
}

BOOL CLTImageProcessor::Sharpen(int strength)
{
    return IsAllocated() && LtSharpenBitmap(m_bitmap, strength) == LT_SUCCESS;
}

BOOL CLTImageProcessor::ApplyEffectValueOp(int value)
{
    return IsAllocated() && LtMedianFilter(m_bitmap, value, 0) == LT_SUCCESS;
}

BOOL CLTImageProcessor::OldPhotoTone()
{
    // The first three numbers add up to 1000, as do the 333, 333 and 334 in TintedGrey.
    return IsAllocated() && LtTintedGray(m_bitmap, 250, 625, 125, 300, 200, 100) == LT_SUCCESS;
}

BOOL CLTImageProcessor::Saturation(int amount)
{
    return IsAllocated() && LtChangeSaturation(m_bitmap, amount) == LT_SUCCESS;
}

BOOL CLTImageProcessor::GreyScale(int redWeight, int greenWeight, int blueWeight)
{
    return IsAllocated() && LtGrayScaleWeighted(m_bitmap, redWeight, greenWeight, blueWeight) == LT_SUCCESS;
}

BOOL CLTImageProcessor::TintedGrey(int red, int green, int blue)
{
    return IsAllocated() && LtTintedGray(m_bitmap, 333, 333, 334, red, green, blue) == LT_SUCCESS;
}

int CLTImageProcessor::GetCommentSize(const WCHAR* path, int id)
{
    if (!IsUsableBitmapPath(path))
        return 0;
    // Passing no buffer asks only for the length. Negative results are error codes and become 0,
    // so callers see a failure as no comment.
    return std::max(LtReadFileComment(path, id, nullptr, 0), 0);
}

// The caller's buffer must hold at least GetCommentSize bytes for the same path and id. Its real
// length is not passed in, so it cannot be checked here.
int CLTImageProcessor::ReadComment(const WCHAR* path, int id, BYTE* buffer)
{
    const int size = GetCommentSize(path, id);
    if (size <= 0 || !buffer)
        return 0;
    return std::max(LtReadFileComment(path, id, buffer, uint32_t(size)), 0);
}

namespace {

int StatusTrampoline(int32_t percent, void* user)
{
    // The kit hands back the user pointer given at registration, which is the callback itself. Its
    // return value goes back to the kit as the status.
    auto callback = reinterpret_cast<ZPProgressCallback>(user);
    return callback ? callback(percent, 0) : LT_SUCCESS;
}

} // namespace

BOOL CLTImageProcessor::SetProgressCallback(ZPProgressCallback callback)
{
    // An earlier callback is removed first. Otherwise the trampoline would be saved as the
    // previous status callback, and the one that was there before it would be lost.
    if (m_progressActive)
        ClearProgressCallback();
    m_progressActive = 1;
    m_progress = callback;
    LtSetStatusCallback(callback ? StatusTrampoline : nullptr, reinterpret_cast<void*>(callback), &m_previousStatus,
        &m_previousStatusUser);
    return 1;
}

BOOL CLTImageProcessor::ClearProgressCallback()
{
    // The flag is read before it is reset, because only a set callback has a saved predecessor to
    // restore. Without this check a second call would install null over whatever the kit uses by
    // then.
    const bool wasSet = m_progressActive != 0;
    m_progressActive = 0;
    m_progress = nullptr;
    if (wasSet)
        LtSetStatusCallback(m_previousStatus, m_previousStatusUser, nullptr, nullptr);
    m_previousStatus = nullptr;
    m_previousStatusUser = nullptr;
    return 1;
}

void CLTImageProcessor::Progress(int value)
{
    if (m_progressActive && m_progress)
        m_progress(value, 0);
}

// Ends one run: the callback is told 100 and then removed, in that order, because Progress is
// silent once the callback is cleared. A caller wanting progress for another effect must set it
// again.
void CLTImageProcessor::EndProgress()
{
    if (!m_progressActive)
        return;
    Progress(100);
    ClearProgressCallback();
}

// Returns a movable global block holding a packed DIB, or null on failure. The block belongs to
// the caller.
HGLOBAL CLTImageProcessor::ToDib(const LTBITMAP* record)
{
    if (!LtIsAllocated(record))
        return nullptr;
    std::vector<uint8_t> dib;
    if (LtConvertToDIB(record, dib) != LT_SUCCESS || dib.empty())
        return nullptr;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, dib.size());
    if (!block)
        return nullptr;
    void* p = GlobalLock(block);
    // The block has no other holder yet, so it must be freed here or it would leak.
    if (!p) {
        GlobalFree(block);
        return nullptr;
    }
    std::memcpy(p, dib.data(), dib.size());
    GlobalUnlock(block);
    return block;
}

// The record is emptied before anything is read, so its old picture is gone even when the
// conversion fails. A null block counts as success and leaves an empty record. The block itself is
// not freed.
BOOL CLTImageProcessor::FromDib(HGLOBAL dib, LTBITMAP* record)
{
    if (!record)
        return 0;
    LtFreeBitmap(record);
    *record = LTBITMAP();
    LtInitBitmap(record, 0, 0, 0);
    if (!dib)
        return 1;
    // GlobalSize may report more than was asked for when the block was allocated, so this is an
    // upper bound for the data, not its exact length.
    const SIZE_T size = GlobalSize(dib);
    auto* p = static_cast<const uint8_t*>(GlobalLock(dib));
    if (!p)
        return 0;
    LTBITMAP made;
    const int r = LtConvertFromDIB(&made, p, size);
    GlobalUnlock(dib);
    if (r != LT_SUCCESS)
        return 0;
    *record = std::move(made);
    return 1;
}

namespace {

// Bytes of the 40-byte header and the colour table in front of a packed DIB's pixels.
size_t DibHeaderBytes(const uint8_t* dib)
{
    // Copied out rather than cast, since the bytes need not be aligned for the structure.
    BITMAPINFOHEADER h;
    std::memcpy(&h, dib, sizeof(h));
    size_t colours = h.biClrUsed;
    // A zero count means a full table for pictures of up to 8 bits: 256 entries of 4 bytes, so the
    // pixels start at 40 + 1024 = 1064. A 24-bit picture with a zero count starts at 40.
    if (colours == 0 && h.biBitCount <= 8)
        colours = size_t(1) << h.biBitCount;
    return h.biSize + colours * sizeof(RGBQUAD);
}

} // namespace

BYTE* CLTImageProcessor::DibBits(BYTE* dib)
{
    return dib ? dib + DibHeaderBytes(dib) : nullptr;
}

int CLTImageProcessor::Lightness(int red, int green, int blue)
{
    const int hi = std::max({ red, green, blue });
    const int lo = std::min({ red, green, blue });
    // Half the sum of the strongest and weakest channel, with halves rounded up: 200, 50, 20 gives
    // 110, and 255, 0, 0 gives 128.
    return int((hi + lo) / 2.0 + 0.5);
}

// Fills the Dib with a copy of the picture and the measures needed to address its pixels.
// Converting a palette picture changes the processor's own bitmap, and that stays so even if a
// later step fails.
BOOL CLTImageProcessor::ReadDib(Dib* out)
{
    if (!IsAllocated())
        return 0;
    // The effects work on colour bytes: palette pictures become 24 bits first.
    if (m_bitmap->BitsPerPixel < 24 && LtColorResBitmap(m_bitmap, 24, ORDER_BGR) != LT_SUCCESS)
        return 0;
    if (LtConvertToDIB(m_bitmap, out->bytes) != LT_SUCCESS || out->bytes.size() < sizeof(BITMAPINFOHEADER))
        return 0;
    BITMAPINFOHEADER h;
    std::memcpy(&h, out->bytes.data(), sizeof(h));
    const size_t offset = DibHeaderBytes(out->bytes.data());
    out->width = h.biWidth;
    // A negative height marks a top-down DIB, so only its size is taken here.
    out->height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    out->stride = LtBytesPerLine(h.biWidth, h.biBitCount);
    // The pixel loops do no bounds checks, so the header's measures must fit the buffer here. The
    // product is taken in size_t so that a large picture does not overflow an int.
    if (out->width <= 0 || out->height <= 0 || h.biBitCount < 24
        || offset + size_t(out->stride) * out->height > out->bytes.size())
        return 0;
    out->step = h.biBitCount / 8;
    // Points into the vector held by the same Dib, so bytes must not be resized while bits is in
    // use.
    out->bits = out->bytes.data() + offset;
    return 1;
}

BOOL CLTImageProcessor::WriteDib(const Dib& dib)
{
    // Converted into a separate record first, so a failure leaves the current picture in place. On
    // success the whole record is replaced, not only its pixels.
    LTBITMAP made;
    if (LtConvertFromDIB(&made, dib.bytes.data(), dib.bytes.size()) != LT_SUCCESS)
        return 0;
    *m_bitmap = std::move(made);
    return 1;
}

// Turns by 90, 180 or 270 only and never falls back to decoding. The block sizes are not tested
// here; the kit's own result decides.
BOOL CLTImageProcessor::RotateJpegLossless(const WCHAR* source, const WCHAR* destination, int degrees)
{
    CZPLock lock(&ImagingLock());
    if (!IsUsableBitmapPath(source) || !IsUsableBitmapPath(destination))
        return 0;
    const uint32_t code = TurnCode(degrees);
    if (degrees == 0 || code == 0)
        return 0;
    return LtTransformJpeg(source, destination, code) == LT_SUCCESS;
}

int CLTImageProcessor::RotateFile(const WCHAR* source, const WCHAR* destination, int degrees)
{
    return ChangeFile(source, destination, degrees, 0);
}

int CLTImageProcessor::FlipFile(const WCHAR* source, const WCHAR* destination, int mode)
{
    // Any mode other than 1 becomes 2, because 0 would tell ChangeFile to turn instead of flip.
    return ChangeFile(source, destination, 0, mode == 1 ? 1 : 2);
}

// Turns (flipMode 0) or flips (1 top to bottom, 2 left to right) a file into another.
int CLTImageProcessor::ChangeFile(const WCHAR* source, const WCHAR* destination, int angle, int flipMode)
{
    // The result is -1 when the paths or the file information cannot be used, 1 after a lossless
    // change and 0 when loading or changing fails. Otherwise it is what the page route or the save
    // returns.
    if (!IsUsableBitmapPath(source) || !IsUsableBitmapPath(destination))
        return -1;
    // ChangePages takes this lock again on the same thread, so the lock has to allow re-entry.
    CZPLock lock(&ImagingLock());
    LTFILEINFO info;
    if (LtFileInfo(source, &info, FILEINFO_TOTALPAGES, nullptr) != LT_SUCCESS)
        return -1;
    const uint32_t code = flipMode ? (flipMode == 1 ? FILE_TRANSFORM_FLIP : FILE_TRANSFORM_REVERSE) : TurnCode(angle);
    // A failed lossless transform is not final: control falls through to the decoding routes. So
    // does an angle without a code, such as 45.
    if (code != 0 && LosslessEligible(info) && LtTransformJpeg(source, destination, code) == LT_SUCCESS)
        return 1;
    // The route below loads page 1 only and would drop the other pages.
    if (info.TotalPages >= 2)
        return ChangePages(source, destination, angle, flipMode, 0);
    CZPLeadBitmap scratch;
    CLTImageProcessor* processor = scratch.GetProcessor();
    if (!processor)
        return -1;
    int result = 0;
    if (scratch.LoadFile(source, 1)) {
        const BOOL changed = flipMode == 0 ? processor->Rotate(angle, ROTATE_RESIZE, kWhite)
            : flipMode == 1                ? processor->FlipVertical()
                                           : processor->Mirror();
        // Saved in the source's own format and depth, so turning a file does not change its type.
        if (changed)
            result = scratch.SaveFileWithResult(destination, info.Format, info.BitsPerPixel, QualityFor(info));
    }
    scratch.Free();
    return result;
}

int CLTImageProcessor::ChangePages(const WCHAR* source, const WCHAR* destination, int angle, int flipMode, int quality)
{
    CZPLock lock(&ImagingLock());
    LTFILEINFO info;
    if (LtFileInfo(source, &info, FILEINFO_TOTALPAGES, nullptr) != LT_SUCCESS)
        return 0;
    LTPAGELIST list;
    if (LtLoadFilePages(source, &list, 0, ORDER_BGR) != LT_SUCCESS || list.Pages.empty())
        return 0;
    LTSAVEOPTIONS options;
    LtGetDefaultSaveOptions(&options);
    int32_t largestW = 0, largestH = 0;
    for (size_t i = 0; i < list.Pages.size(); ++i) {
        LTBITMAP& page = list.Pages[i];
        // The offsets are kept because the change may alter them, and the new position is worked
        // out from the old one below.
        const int32_t oldLeft = page.Left, oldTop = page.Top;
        // Position and timing belong to the page, not to its pixels: keep them across the change.
        const int32_t delay = page.DelayMs, disposal = page.Disposal, transparency = page.Transparency;
        const int r = flipMode == 0 ? LtRotateBitmap(&page, angle * 100, ROTATE_RESIZE, kWhite)
            : flipMode == 1         ? LtFlipBitmap(&page)
                                    : LtReverseBitmap(&page);
        // Stopping here leaves the destination untouched, since it is written only after the last
        // page.
        if (r != LT_SUCCESS)
            return 0;
        page.DelayMs = delay;
        page.Disposal = disposal;
        page.Transparency = transparency;
        if (i == 0 && info.BitsPerPixel == 8 && !page.Palette.empty())
            options.Palette = page.Palette;
        // Sizes are taken after the change, because a quarter turn swaps width and height. The
        // first page equals the maxima at this point, so it keeps its offsets.
        const int32_t w = LtDisplayWidth(&page), h = LtDisplayHeight(&page);
        largestW = std::max(largestW, w);
        largestH = std::max(largestH, h);
        page.Left = oldLeft;
        page.Top = oldTop;
        if (w < largestW || h < largestH) {
            if (flipMode == 1) {
                page.Top = largestH - h - oldTop;
            } else if (flipMode == 2) {
                page.Left = largestW - w - oldLeft;
            } else if (angle == 90) {
                page.Top = oldLeft;
                // The old distance from the top becomes the distance from the right edge. A 30 x
                // 20 page at left 10, top 5 on a 100 x 80 picture becomes 20 x 30 on 80 x 100,
                // with Top 10 and Left 80 - 20 - 5 = 55.
                page.Left = largestW - w - oldTop;
            } else if (angle == 180) {
                page.Top = largestH - h - oldTop;
                // A half turn mirrors both offsets: the same page at 10, 5 on 100 x 80 lands at
                // Left 100 - 30 - 10 = 60 and Top 80 - 20 - 5 = 55.
                page.Left = largestW - w - oldLeft;
            } else if (angle == 270) {
                page.Top = largestH - h - oldLeft;
                page.Left = oldTop;
            }
        }
    }
    options.AnimationLoop = info.AnimationLoop;
    options.AnimationBackground = info.BackgroundColor;
    // The overall size must follow the changed pages, as the loaded one is out of date after a
    // quarter turn.
    list.Width = largestW;
    list.Height = largestH;
    return LtSaveFilePages(destination, &list, info.Format, info.BitsPerPixel, quality, &options) == LT_SUCCESS ? 1 : 0;
}

} // namespace content
