/*
 * Keeps one picture as kit pixels in m_bitmap next to m_info, the description of the file it came
 * from, and loads, copies, shrinks and measures it. The decoding loaders check their input, read
 * the header, drop the old image with ResetBitmap, decode into a local bitmap and hand that to
 * LoadDecoded, which sets pixels, information, orientation and alpha together. A header that
 * cannot be read therefore leaves the current image alone, while a decode that fails leaves the
 * object empty. Blank pictures, HBITMAPs and plain pixel copies replace m_bitmap and leave m_info
 * as it was. Orientation is held twice: m_bitmap has the one in use, m_info the one the file
 * states.
 */
#include "content/bitmap/CZPLeadBitmap.h"

#include "content/processing/CLTImageProcessor.h"
#include "bitmap/ImagingLock.h"
#include "content/bitmap/ZPImageEvents.h"

#include "common/sync/CZPCriticalSection.h"
#include "common/sync/CZPLock.h"

#include "handleapi.h"
#include "ltefx.h"
#include "wingdi.h"

#include <algorithm>
#include <cstring>

using namespace common;

namespace content {

namespace {

// For these orientations the stored width is the shown height and the other way round, so sizes
// have to be swapped between the two views. The range test relies on the kit's constants being
// consecutive.
bool IsTransposing(int orientation)
{
    return orientation >= LEFT_TOP && orientation <= LEFT_BOTTOM;
}

// A value outside the range makes LoadDecoded and MakeThumbnail fall back to TOP_LEFT.
bool IsValidOrientation(int orientation)
{
    return orientation >= TOP_LEFT && orientation <= LEFT_BOTTOM;
}

// Formats 91 and 92 at 32 bits are files the programs can read but not show.
bool IsUndisplayable(const LTFILEINFO& info)
{
    return (info.Format == 91 || info.Format == 92) && info.BitsPerPixel == 32;
}

// Bits the image is held at in memory: the kit holds 8, 24 or 32.
int32_t LoadBits(const LTFILEINFO& info)
{
    // The result is 24 or 32 whatever the file holds: a 1-bit or 16-bit file is loaded at 24, a
    // 48-bit one at 32. NoteAlpha uses the same limit of 24, so a file tested for alpha was asked
    // for at 32 bits.
    return info.BitsPerPixel > 24 ? 32 : 24;
}

LTLOADOPTIONS LoadOptions(int page, int applyOrientation)
{
    LTLOADOPTIONS options;
    LtGetDefaultLoadOptions(&options);
    // Pages count from 1; zero or a negative page means the first.
    options.PageNumber = std::max(page, 1);
    if (!applyOrientation)
        options.Flags |= ELO_IGNORE_ORIENTATION;
    return options;
}

// A file opened once for the information and the decode that follows.
class FileReader {
public:
    // Closing here covers the early returns of the loaders. The object has to stay in scope until
    // the last decode through get() is done.
    ~FileReader() { LtCloseFileReader(m_reader); }
    bool Open(const WCHAR* path, LTFILEINFO* info, uint32_t flags, const LTLOADOPTIONS* options)
    {
        return LtOpenFileReader(path, &m_reader, info, flags, options) == LT_SUCCESS;
    }
    LTFILEREADER* get() const { return m_reader; }

private:
    LTFILEREADER* m_reader { nullptr };
};

// Resizes to a size of the picture as shown; the kit sizes stored pixels.
int SizeDisplay(LTBITMAP* bitmap, int width, int height, UINT flags)
{
    // With a turned picture, a wanted 300 by 200 as shown is asked of the kit as 200 by 300.
    if (IsTransposing(bitmap->ViewPerspective))
        std::swap(width, height);
    return LtSizeBitmap(bitmap, width, height, flags);
}

} // namespace

// The scan stops after index kZPMaxBitmapPath, so a text without a terminator is not read further
// than that. A path of exactly kZPMaxBitmapPath characters passes, and so does an empty one; null
// does not.
bool IsUsableBitmapPath(const WCHAR* path)
{
    if (!path)
        return false;
    for (size_t i = 0; i <= kZPMaxBitmapPath; ++i) {
        if (path[i] == 0)
            return true;
    }
    return false;
}

// An unknown kind gives an empty pointer, which the caller has to test.
BitmapPtr CreateBitmapObject(int kind)
{
    if (kind != kZPBitmapLead)
        return {};
    return std::make_shared<CZPLeadBitmap>();
}

CZPLeadBitmap::CZPLeadBitmap()
{
    ResetBitmap();
}

CZPLeadBitmap::~CZPLeadBitmap()
{
    if (m_palette)
        DeleteObject(m_palette);
    // The animation is released while the pixels still exist; Free comes after it.
    ReleaseAnimation();
    Free();
}

// Brings the bitmap back to an initialised, empty state. The path, m_info, the alpha and animation
// flags and the encoded bytes stay as they are, so a loader has to set or clear those itself.
void CZPLeadBitmap::ResetBitmap()
{
    LtFreeBitmap(&m_bitmap);
    m_bitmap = LTBITMAP();
    LtInitBitmap(&m_bitmap, 0, 0, 0);
    // Cleared after the bitmap is freed, because a bitmap made by LoadFileToOwnBuffer points into
    // this buffer.
    m_ownBuffer.clear();
    m_partial = 0;
}

// Made on the first call and owned by this object, so the pointer must not be deleted or kept
// longer than the bitmap.
CLTImageProcessor* CZPLeadBitmap::GetProcessor()
{
    if (!m_processor)
        m_processor = std::make_unique<CLTImageProcessor>(this);
    return m_processor.get();
}

// Returns 0 when there was nothing to free, and then the path is left too. m_info survives in both
// cases, so the getters that read it go on answering for the last file.
BOOL CZPLeadBitmap::Free()
{
    if (!LtIsAllocated(&m_bitmap))
        return 0;
    ResetBitmap();
    m_path.clear();
    m_orientationApplied = 0;
    return 1;
}

BOOL CZPLeadBitmap::IsAllocated()
{
    return LtIsAllocated(&m_bitmap) ? 1 : 0;
}

BOOL CZPLeadBitmap::IsLoadableFile(const WCHAR* path)
{
    if (!IsUsableBitmapPath(path))
        return 0;
    LTFILEINFO info;
    if (LtFileInfo(path, &info, 0, nullptr) != LT_SUCCESS)
        return 0;
    // A readable header is not enough: the files IsUndisplayable picks out are refused here as
    // well.
    return IsUndisplayable(info) ? 0 : 1;
}

BOOL CZPLeadBitmap::IsDisplayable()
{
    return IsAllocated() && !IsUndisplayable(m_info);
}

// Comes from the file information, not from m_path, so SetFilePath does not change it.
std::u16string CZPLeadBitmap::GetRecordedFileName()
{
    return std::u16string(m_info.Name);
}

std::u16string CZPLeadBitmap::GetFilePath()
{
    return m_path;
}

void CZPLeadBitmap::SetFilePath(const WCHAR* path)
{
    // An unusable path is ignored and the earlier one stays.
    if (IsUsableBitmapPath(path))
        m_path = path;
}

// Needs m_bitmap and m_info to be set already, since it tests the pixels of one by the bit depth
// of the other. When the test is skipped m_hasAlpha is not written, which is why LoadDecoded
// clears it first.
void CZPLeadBitmap::NoteAlpha()
{
    if (m_info.BitsPerPixel > 24 && m_info.NoAlphaTest == 0)
        m_hasAlpha = HasAlphaContent();
}

// Common last step of the decoding loaders; it takes over the pixels and turns none of them, as
// orientation is just a value beside them. For a file with orientation 6 loaded with
// applyOrientation 0, m_bitmap gets TOP_LEFT and m_info gets 6, so GetOrientation still reports
// what the file says.
BOOL CZPLeadBitmap::LoadDecoded(LTBITMAP&& bitmap, const LTFILEINFO& info, int fileOrientation, int applyOrientation)
{
    m_bitmap = std::move(bitmap);
    m_info = info;
    m_orientationApplied = applyOrientation ? 1 : 0;
    // The bitmap keeps the orientation in use; the information keeps what the file says.
    m_bitmap.ViewPerspective = applyOrientation && IsValidOrientation(fileOrientation) ? fileOrientation : TOP_LEFT;
    m_info.ViewPerspective = IsValidOrientation(fileOrientation) ? fileOrientation : TOP_LEFT;
    m_hasAlpha = 0;
    NoteAlpha();
    return 1;
}

BOOL CZPLeadBitmap::LoadFile(const WCHAR* path, int applyOrientation)
{
    return LoadFileWithCallback(path, nullptr, nullptr, applyOrientation, 1);
}

namespace {

// Lives on the stack of LoadFileWithCallback for the length of the decode. RowProgress writes
// sharpen, and the loader reads it afterwards.
struct CallbackState {
    ZPLoadCallback callback { nullptr };
    void* user { nullptr };
    int sharpen { 0 };
};

// The caller sees each group of rows; anything but 1 stops the load. A sharpen request made
// with the last group is carried out once the decode has finished.
int RowProgress(
    LTFILEINFO* info, LTBITMAP* bitmap, uint8_t* rows, uint32_t flags, int32_t firstRow, int32_t rowCount, void* user)
{
    auto* state = static_cast<CallbackState*>(user);
    CFileReadCBData data(info, bitmap, rows, flags, firstRow, rowCount, state->user);
    if (!state->callback)
        return LT_SUCCESS;
    int answer;
    {
        // The lock is held for the callback alone, so callbacks of loads on different threads run
        // one at a time.
        CZPLock lock(&ImagingLock());
        answer = state->callback(&data);
    }
    // The whole value of flags is compared, not a single bit, so a request that comes with any
    // other value has no effect.
    if (flags == 11 && data.GetSharpenRequest() == 1)
        state->sharpen = 1;
    return answer == 1 ? LT_SUCCESS : LTERR_USER_ABORT;
}

} // namespace

BOOL CZPLeadBitmap::LoadFileWithCallback(
    const WCHAR* path, ZPLoadCallback callback, void* user, int applyOrientation, int page)
{
    if (!IsUsableBitmapPath(path))
        return 0;
    // Decoding runs outside the imaging lock: the lock guards the caller's callback (see
    // RowProgress), not the pixel work, so loads on several threads run side by side.
    LTLOADOPTIONS options = LoadOptions(page, applyOrientation);
    if (m_allowPartial)
        options.Flags |= ELO_ALLOW_PARTIAL;
    LTFILEINFO info;
    FileReader reader;
    // A file whose information cannot be read leaves the current image in place.
    if (!reader.Open(path, &info, FILEINFO_TOTALPAGES, &options))
        return 0;
    // Kept from the opening read, because the decode fills a separate information block.
    const int fileOrientation = info.ViewPerspective;
    const int animated = info.Format == FILE_GIF && info.TotalPages > 1 ? 1 : 0;
    // From here on the old image is gone: a failed or stopped decode returns 0 with no pixels and
    // no path.
    ResetBitmap();
    m_path.clear();
    m_orientationApplied = 0;
    LTBITMAP decoded;
    LTFILEINFO read;
    CallbackState state { callback, user, 0 };
    const int r = LtReaderLoad(
        reader.get(), &decoded, LoadBits(info), ORDER_BGR, callback ? RowProgress : nullptr, &state, &options, &read);
    if (r != LT_SUCCESS || !LtIsAllocated(&decoded))
        return 0;
    // Sharpening waits until the decode is over so that it works on the complete picture. If it
    // fails the whole load fails.
    if (state.sharpen && LtSharpenBitmap(&decoded, 900) != LT_SUCCESS)
        return 0;
    // The page count was asked for when the file was opened, so that count replaces whatever the
    // decode reported.
    read.TotalPages = info.TotalPages;
    // Read before the bitmap is moved away on the next line.
    const int partial = (decoded.Flags & BITMAP_PARTIAL) ? 1 : 0;
    LoadDecoded(std::move(decoded), read, fileOrientation, applyOrientation);
    m_partial = partial;
    m_animated = animated;
    // CopyTo decodes these bytes again for an animated image, so those of an earlier memory load
    // must not outlive it.
    m_encoded.clear();
    m_path = path;
    return 1;
}

// Loads the first page reduced to a box that is measured on the picture as shown. A stored 4000 by
// 3000 picture with orientation 6 is shown as 3000 by 4000, so a box of 1000 by 1000 gives 750 by
// 1000.
BOOL CZPLeadBitmap::LoadFileFitted(
    const WCHAR* path, int applyOrientation, int boxWidth, int boxHeight, UINT resizeFlags)
{
    if (!IsUsableBitmapPath(path) || boxWidth <= 0 || boxHeight <= 0)
        return 0;
    LTLOADOPTIONS options = LoadOptions(1, applyOrientation);
    if (m_allowPartial)
        options.Flags |= ELO_ALLOW_PARTIAL;
    LTFILEINFO info;
    FileReader reader;
    if (!reader.Open(path, &info, FILEINFO_TOTALPAGES, &options))
        return 0;
    const int fileOrientation = info.ViewPerspective;
    const bool turned = applyOrientation && IsTransposing(fileOrientation);
    const int shownW = turned ? info.Height : info.Width;
    const int shownH = turned ? info.Width : info.Height;
    // FitInto would also enlarge, so a picture that already fits keeps its own size.
    const SIZE fitted = shownW <= boxWidth && shownH <= boxHeight ? SIZE { shownW, shownH }
                                                                  : FitInto(shownW, shownH, boxWidth, boxHeight);
    ResetBitmap();
    m_path.clear();
    m_orientationApplied = 0;
    LTBITMAP decoded;
    LTFILEINFO read;
    const int r = LtReaderLoadResize(
        reader.get(), &decoded, fitted.cx, fitted.cy, LoadBits(info), resizeFlags, ORDER_BGR, &options, &read);
    if (r != LT_SUCCESS || !LtIsAllocated(&decoded))
        return 0;
    read.TotalPages = info.TotalPages;
    const int partial = (decoded.Flags & BITMAP_PARTIAL) ? 1 : 0;
    LoadDecoded(std::move(decoded), read, fileOrientation, applyOrientation);
    m_partial = partial;
    m_animated = info.Format == FILE_GIF && info.TotalPages > 1 ? 1 : 0;
    m_encoded.clear();
    m_path = path;
    return 1;
}

BOOL CZPLeadBitmap::LoadFromMemory(const BYTE* buffer, int size, int applyOrientation, int readExifTexts)
{
    return LoadMemory(buffer, size, applyOrientation, readExifTexts, 0);
}

BOOL CZPLeadBitmap::LoadFromMemoryAtLeast(const BYTE* buffer, int size, int minSide, SIZE* stored)
{
    // At least 1, because LoadMemory takes 0 as a request for a full decode.
    return LoadMemory(buffer, size, 0, 0, std::max(minSide, 1), stored);
}

// Shared by both memory loads: a minSide above 0 selects the reduced decode, 0 the full one. An
// unreadable header returns before anything changes, a failed decode leaves the bitmap empty.
BOOL CZPLeadBitmap::LoadMemory(
    const BYTE* buffer, int size, int applyOrientation, int readExifTexts, int minSide, SIZE* stored)
{
    if (!buffer || size <= 0)
        return 0;
    LTLOADOPTIONS options = LoadOptions(1, applyOrientation);
    LTFILEINFO info;
    if (LtFileInfoMemory(buffer, &info, size_t(size), FILEINFO_TOTALPAGES, &options) != LT_SUCCESS)
        return 0;
    const int fileOrientation = info.ViewPerspective;
    const int animated = info.Format == FILE_GIF && info.TotalPages > 1 ? 1 : 0;
    // Written before the decode, so the caller has the size from the header even when the decode
    // fails.
    if (stored)
        *stored = { info.Width, info.Height };
    ResetBitmap();
    m_orientationApplied = 0;
    LTBITMAP decoded;
    LTFILEINFO read;
    const int r = minSide > 0
        ? LtLoadMemoryAtLeast(
            buffer, size_t(size), &decoded, minSide, minSide, LoadBits(info), ORDER_BGR, &options, &read)
        : LtLoadMemory(buffer, &decoded, LoadBits(info), ORDER_BGR, 0, nullptr, nullptr, size_t(size), &options, &read);
    if (r != LT_SUCCESS || !LtIsAllocated(&decoded))
        return 0;
    read.TotalPages = info.TotalPages;
    LoadDecoded(std::move(decoded), read, fileOrientation, applyOrientation);
    m_animated = animated;
    // An animated picture keeps a copy of its encoded bytes, so the caller's buffer may go away
    // and CopyTo can still decode them for the copy.
    if (animated)
        m_encoded.assign(buffer, buffer + size);
    else
        m_encoded.clear();
    if (readExifTexts == 1)
        BuildExifTexts(buffer, size);
    return 1;
}

BOOL CZPLeadBitmap::LoadFileToOwnBuffer(const WCHAR* path)
{
    if (!IsUsableBitmapPath(path))
        return 0;
    LTFILEINFO info;
    if (LtFileInfo(path, &info, 0, nullptr) != LT_SUCCESS)
        return 0;
    LTLOADOPTIONS options = LoadOptions(1, 1);
    LTBITMAP decoded;
    LTFILEINFO read;
    ResetBitmap();
    m_path.clear();
    m_orientationApplied = 0;
    if (LtLoadFile(path, &decoded, LoadBits(info), ORDER_BGR, &options, &read) != LT_SUCCESS)
        return 0;
    // The new bitmap is laid over a plain copy of the pixels, so the decoded size must be exactly
    // what the kit works out for these dimensions. Any difference ends the load.
    const int64_t bytes = GetImageByteSize(decoded.Width, decoded.Height, decoded.BitsPerPixel);
    if (bytes <= 0 || size_t(bytes) != decoded.Size)
        return 0;
    // The pixels live in a buffer this object owns for the image's whole life.
    std::vector<uint8_t> own(decoded.Data, decoded.Data + decoded.Size);
    LTBITMAP made;
    if (LtCreateBitmap(&made, TYPE_USER, decoded.Width, decoded.Height, decoded.BitsPerPixel, decoded.Order,
            decoded.Palette.empty() ? nullptr : decoded.Palette.data(), decoded.ViewPerspective, own.data(), own.size())
        != LT_SUCCESS)
        return 0;
    made.Palette = decoded.Palette;
    // Has to come before m_ownBuffer is filled but after ResetBitmap, which would empty that
    // buffer again.
    LoadDecoded(std::move(made), read, read.ViewPerspective, 1);
    m_ownBuffer = std::move(own); // the vector's storage moves with it, so Data stays valid
    m_path = path;
    return 1;
}

BOOL CZPLeadBitmap::CreateBlank(int width, int height, int bitsPerPixel)
{
    if (width <= 0 || height <= 0)
        return 0;
    // Built aside first, so a size or depth the kit refuses leaves the current image untouched.
    LTBITMAP made;
    if (LtCreateBitmap(&made, TYPE_CONV, width, height, bitsPerPixel, ORDER_BGR, nullptr, TOP_LEFT) != LT_SUCCESS)
        return 0;
    ResetBitmap();
    m_bitmap = std::move(made);
    return 1;
}

// Lets the kit work out the size by initialising a scratch bitmap, so row padding follows the
// kit's own rule. 0 means the kit refused the dimensions.
int64_t CZPLeadBitmap::GetImageByteSize(int width, int height, int bitsPerPixel)
{
    LTBITMAP scratch;
    if (LtInitBitmap(&scratch, width, height, bitsPerPixel) != LT_SUCCESS)
        return 0;
    return int64_t(scratch.Size);
}

// The copy is complete before the old pixels go, so a failure keeps the current image. Pixels
// alone are taken over; CopyTo adds the information and flags.
BOOL CZPLeadBitmap::CopyBitmapFrom(const LTBITMAP& source)
{
    LTBITMAP copy;
    if (LtCopyBitmap(&copy, &source) != LT_SUCCESS)
        return 0;
    ResetBitmap();
    m_bitmap = std::move(copy);
    return 1;
}

BOOL CZPLeadBitmap::LoadFromBitmapObject(IZPBitmap* other)
{
    // The cast gives null for a null pointer and for another kind of bitmap, so one test rejects
    // both. Copying an object onto itself returns 0 here, while CopyTo answers 1.
    auto* lead = dynamic_cast<CZPLeadBitmap*>(other);
    if (!lead || lead == this || !lead->IsAllocated())
        return 0;
    return CopyBitmapFrom(lead->m_bitmap);
}

BOOL CZPLeadBitmap::LoadFromHBITMAP(HBITMAP bitmap)
{
    DIBSECTION section {};
    // GetObjectW fills a whole DIBSECTION just for DIB sections. For a device-dependent bitmap it
    // returns the smaller size of a BITMAP, and the load is refused.
    if (!bitmap || GetObjectW(bitmap, sizeof(section), &section) != int(sizeof(section)))
        return 0;
    // Sections of 8 bits or fewer need a colour table, and the packed copy below carries none.
    if (!section.dsBm.bmBits || section.dsBmih.biBitCount <= 8)
        return 0;
    const BITMAPINFOHEADER& header = section.dsBmih;
    const int32_t width = header.biWidth;
    // A negative height marks rows stored from the top down. The absolute value is for sizes; the
    // packed header keeps the sign, so the kit can tell the row order.
    const int32_t height = header.biHeight < 0 ? -header.biHeight : header.biHeight;
    const int32_t stride = LtBytesPerLine(width, header.biBitCount);
    // Equal strides allow all rows to be copied in one block. A 24-bit section 101 pixels wide has
    // 303 bytes of pixels per row, padded to 304.
    if (width <= 0 || height <= 0 || stride <= 0 || section.dsBm.bmWidthBytes != stride)
        return 0;
    // Packed DIB: header, then the rows as the section stores them.
    std::vector<uint8_t> dib(sizeof(BITMAPINFOHEADER) + size_t(stride) * height);
    BITMAPINFOHEADER packed = header;
    packed.biSize = sizeof(BITMAPINFOHEADER);
    // With BI_RGB and no colours declared the rows start right after the header, which is where
    // the second copy puts them.
    packed.biCompression = BI_RGB;
    packed.biClrUsed = 0;
    std::memcpy(dib.data(), &packed, sizeof(packed));
    std::memcpy(dib.data() + sizeof(packed), section.dsBm.bmBits, size_t(stride) * height);
    LTBITMAP made;
    if (LtConvertFromDIB(&made, dib.data(), dib.size()) != LT_SUCCESS)
        return 0;
    ResetBitmap();
    m_bitmap = std::move(made);
    return 1;
}

BOOL CZPLeadBitmap::LoadFromStorage(IStorage*, const WCHAR*)
{
    return 0;
}

BOOL CZPLeadBitmap::LoadFromResource(HMODULE, int)
{
    return 0;
}

// The target must already hold a bitmap of this class; none is created, and an empty or different
// target returns 0. The path is not copied.
BOOL CZPLeadBitmap::CopyTo(BitmapPtr& target)
{
    auto* other = dynamic_cast<CZPLeadBitmap*>(target.get());
    if (!other)
        return 0;
    if (other == this)
        return 1;
    // No imaging lock: copying pixels touches no state the lock guards, and taking it here
    // would line thumbnail loops up behind every save.
    other->m_orientationApplied = m_orientationApplied;
    if (!other->CopyBitmapFrom(m_bitmap))
        return 0;
    if (m_animated && !m_encoded.empty()) {
        // The copy plays too: it decodes the kept encoded file over the copied pixels.
        other->LoadFromMemory(m_encoded.data(), int(m_encoded.size()), 1, 1);
        // The decode above chose its orientation from the encoded file, so the one in use here is
        // put back.
        other->m_bitmap.ViewPerspective = m_bitmap.ViewPerspective;
    }
    // Set last, because the decode for an animated picture overwrites these members of the copy.
    other->m_info = m_info;
    other->m_animated = m_animated;
    other->m_hasAlpha = m_hasAlpha;
    return 1;
}

// Scales by the smaller of the two ratios so both sides stay inside the box, and rounds down. For
// 400 by 200 in 100 by 100 the ratios are 0.5 by height and 0.25 by width, which gives 100 by 50.
// A small picture is enlarged, so callers that do not want that test first. Sizes that are not
// positive return the box itself, with sides of at least 1.
SIZE CZPLeadBitmap::FitInto(int width, int height, int boxWidth, int boxHeight)
{
    SIZE out { std::max(boxWidth, 1), std::max(boxHeight, 1) };
    if (width <= 0 || height <= 0 || boxWidth <= 0 || boxHeight <= 0)
        return out;
    const float byHeight = float(boxHeight) / float(height);
    const float byWidth = float(boxWidth) / float(width);
    if (byHeight < byWidth)
        out = SIZE { LONG(byHeight * float(width)), boxHeight };
    else
        out = SIZE { boxWidth, LONG(float(height) * byWidth) };
    // A very flat picture can round to nothing: 1000 by 2 in 100 by 100 gives a height of 0.2, cut
    // to 0 and raised to 1.
    out.cx = std::max<LONG>(out.cx, 1);
    out.cy = std::max<LONG>(out.cy, 1);
    return out;
}

// Tries the kit's thumbnail load first and decodes at the reduced size if there is no thumbnail.
// useEmbedded may be null; otherwise it says on entry whether the embedded one is wanted, and it
// is set to 0 when none was found.
BOOL CZPLeadBitmap::LoadFileAsThumbnail(const WCHAR* path, int* useEmbedded, int page, int boxWidth, int boxHeight,
    COLORREF background, int resample, UINT resizeFlags, int applyOrientation)
{
    if (!IsUsableBitmapPath(path) || boxWidth <= 0 || boxHeight <= 0)
        return 0;
    // Opened with orientation on, because whether it applies depends on the format, which is known
    // after the open. The flag is added below if it does not.
    LTLOADOPTIONS options = LoadOptions(page, 1);
    if (m_allowPartial)
        options.Flags |= ELO_ALLOW_PARTIAL;
    LTFILEINFO info;
    // One open: the file is read once and its header parsed once for the information, the
    // embedded thumbnail and the reduced decode alike.
    FileReader reader;
    if (!reader.Open(path, &info, FILEINFO_TOTALPAGES, &options))
        return 0;
    const int fileOrientation = info.ViewPerspective;
    // BMP thumbnails are never turned.
    const bool apply = applyOrientation && info.Format != FILE_BMP;
    if (!apply)
        options.Flags |= ELO_IGNORE_ORIENTATION;
    const bool turned = apply && IsTransposing(fileOrientation);
    // The box is for the picture as shown; sizes of stored pixels swap for orientations 5 to 8.
    const int shownW = turned ? info.Height : info.Width;
    const int shownH = turned ? info.Width : info.Height;
    const bool fits = shownW <= boxWidth && shownH <= boxHeight;
    const SIZE fitted = fits ? SIZE { shownW, shownH } : FitInto(shownW, shownH, boxWidth, boxHeight);

    LTTHUMBOPTIONS thumb;
    // These fields are in stored pixels, so a fitted size of 750 by 1000 for a turned picture is
    // passed as 1000 by 750.
    thumb.Width = turned ? fitted.cy : fitted.cx;
    thumb.Height = turned ? fitted.cx : fitted.cy;
    thumb.BitsPerPixel = info.Format == FILE_GIF && info.BitsPerPixel < 24 ? 24 : LoadBits(info);
    thumb.CRFlags = 0;
    thumb.MaintainAspect = 1;
    thumb.ForceSize = 0;
    thumb.BackColor = background;
    thumb.LoadStamp = useEmbedded && *useEmbedded ? 1 : 0;
    thumb.Resample = resample;

    ResetBitmap();
    m_path.clear();
    m_orientationApplied = 0;
    LTBITMAP decoded;
    LTFILEINFO read;
    int r = LtReaderLoadThumbnail(reader.get(), &decoded, &thumb, &options, &read);
    // Just this one result leads to the second decode; other errors fall through to the failure
    // return.
    if (r == LTERR_NO_THUMBNAIL) {
        if (useEmbedded)
            *useEmbedded = 0;
        // No embedded thumbnail: decode straight at the reduced size.
        const int32_t bits = info.BitsPerPixel < 8 ? 24 : LoadBits(info);
        r = LtReaderLoadResize(
            reader.get(), &decoded, fitted.cx, fitted.cy, bits, resizeFlags, ORDER_BGR, &options, &read);
    }
    if (r != LT_SUCCESS || !LtIsAllocated(&decoded))
        return 0;
    read.TotalPages = info.TotalPages;
    LoadDecoded(std::move(decoded), read, fileOrientation, apply ? 1 : 0);
    // Records what the caller asked for, replacing what LoadDecoded noted: a BMP requested with
    // orientation reports it as applied although nothing was turned.
    m_orientationApplied = applyOrientation ? 1 : 0;
    m_path = path;
    return 1;
}

// Works on a copy, so this image keeps its size. On entry *size is the capacity of buffer, on
// success the number of bytes written. If the encoded picture does not fit, the result is empty
// and neither buffer nor *size is changed.
BitmapPtr CZPLeadBitmap::MakeThumbnail(
    int width, int height, BYTE* buffer, int* size, UINT resizeFlags, int applyOrientation)
{
    if (width < 1 || height < 1 || !buffer || !size || *size < 0 || !IsAllocated())
        return {};
    auto copy = std::make_shared<CZPLeadBitmap>();
    BitmapPtr held = copy;
    if (!CopyTo(held))
        return {};
    copy->m_orientationApplied = applyOrientation ? 1 : 0;
    // Taken from m_info, since m_bitmap may have been loaded without the file's orientation.
    copy->m_bitmap.ViewPerspective
        = applyOrientation && IsValidOrientation(m_info.ViewPerspective) ? m_info.ViewPerspective : TOP_LEFT;
    if (SizeDisplay(&copy->m_bitmap, width, height, resizeFlags) != LT_SUCCESS)
        return {};
    std::vector<uint8_t> encoded;
    // JPEG has no alpha channel, so pictures that have or may have one are written as PNG.
    const bool png = m_info.BitsPerPixel > 24 || m_hasAlpha;
    const int r = png ? LtSaveMemory(&copy->m_bitmap, encoded, FILE_PNG, LoadBits(m_info), 1, nullptr)
                      : LtSaveMemory(&copy->m_bitmap, encoded, FILE_JPEG, 24, 30, nullptr);
    if (r != LT_SUCCESS || encoded.size() > size_t(*size))
        return {};
    std::memcpy(buffer, encoded.data(), encoded.size());
    *size = int(encoded.size());
    return held;
}

namespace {

// The user pointer must be an int64_t that starts at 0. Returning success lets the compressor go
// on.
int CountBytes(const uint8_t*, size_t size, void* user)
{
    *static_cast<int64_t*>(user) += int64_t(size);
    return LT_SUCCESS;
}

} // namespace

// Replaces this object's image with the resized one and returns how many bytes it takes when
// compressed, or -1 on failure. *size is written on success alone.
int CZPLeadBitmap::LoadMemoryAsThumbnail(int width, int height, const BYTE* source, int sourceSize, int qualityFactor,
    int* size, UINT resizeFlags, int applyOrientation)
{
    if (width <= 0 || height <= 0 || !source || qualityFactor == 0 || sourceSize <= 0 || !size)
        return -1;
    Free();
    // The compressed bytes are counted per call, so no process-wide count needs the lock.
    if (!LoadFromMemory(source, sourceSize, applyOrientation, 0))
        return -1;
    if (SizeDisplay(&m_bitmap, width, height, resizeFlags) != LT_SUCCESS)
        return -1;
    // Only the size of the compressed picture is wanted; the bytes are counted, not kept.
    LTBITMAP upright;
    // The rows go to the compressor in stored order, so the orientation has to be worked into the
    // pixels first. That is done on a copy, and m_bitmap keeps its own layout.
    if (LtCopyBitmap(&upright, &m_bitmap) != LT_SUCCESS || LtApplyOrientation(&upright) != LT_SUCCESS)
        return -1;
    if (upright.BitsPerPixel == 32 && LtColorResBitmap(&upright, 24, ORDER_BGR) != LT_SUCCESS)
        return -1;
    int64_t produced = 0;
    LTCOMPRESSOR* compressor = nullptr;
    if (LtStartCompressBuffer(&compressor, &upright, qualityFactor, CountBytes, &produced) != LT_SUCCESS)
        return -1;
    int r = LT_SUCCESS;
    constexpr int32_t kStrip = 16;
    for (int32_t row = 0; row < upright.Height && r == LT_SUCCESS; row += kStrip) {
        // The last strip may be shorter: a height of 100 gives six strips of 16 rows and one of 4.
        const int32_t rows = std::min(kStrip, upright.Height - row);
        r = LtCompressBuffer(compressor, upright.Data + size_t(upright.BytesPerLine) * row, rows);
    }
    // Called even after a failed strip, so the compressor is always ended. The count is tested
    // after this, as ending may still deliver bytes.
    const int ended = LtEndCompressBuffer(&compressor);
    if (r != LT_SUCCESS || ended != LT_SUCCESS || produced > INT32_MAX)
        return -1;
    *size = int(produced);
    return int(produced);
}

BOOL CZPLeadBitmap::HasAlphaContent()
{
    if (!IsAllocated() || m_bitmap.BitsPerPixel != 32)
        return 0;
    // An error code below zero counts as no transparency.
    return LtBitmapHasTransparency(&m_bitmap) > 0 ? 1 : 0;
}

// Overrides the detected value until the next decode sets it again; MakeThumbnail chooses its
// format by it.
void CZPLeadBitmap::SetHasAlpha(int hasAlpha)
{
    m_hasAlpha = hasAlpha;
}

// Each output may be null. Depth, width and height are set to 0 before the file is read, so they
// are defined when that fails; pageCount is written on success alone.
BOOL CZPLeadBitmap::GetFileInfo(const WCHAR* path, int* bitsPerPixel, int* width, int* height, int* pageCount)
{
    if (!IsUsableBitmapPath(path))
        return 0;
    if (bitsPerPixel)
        *bitsPerPixel = 0;
    if (width)
        *width = 0;
    if (height)
        *height = 0;
    LTFILEINFO info;
    if (LtFileInfo(path, &info, FILEINFO_TOTALPAGES, nullptr) != LT_SUCCESS)
        return 0;
    if (bitsPerPixel)
        *bitsPerPixel = info.BitsPerPixel;
    if (width)
        *width = info.Width;
    if (height)
        *height = info.Height;
    if (pageCount)
        *pageCount = info.TotalPages;
    return 1;
}

// Gives the value as the kit reports it, with no range check, and 0 when the path or the file
// cannot be used.
int CZPLeadBitmap::GetFileOrientation(const WCHAR* path)
{
    if (!IsUsableBitmapPath(path))
        return 0;
    LTFILEINFO info;
    if (LtFileInfo(path, &info, 0, nullptr) != LT_SUCCESS)
        return 0;
    return info.ViewPerspective;
}

namespace {

// Tells whether the right or bottom edge cuts through a JPEG block, which matters because lossless
// turns move whole blocks. With blocks of 16 by 16, 1000 by 768 is partial since 1000 leaves 8,
// and 1024 by 768 is not. Other formats and files marked as not transformable also give 0.
BOOL PartialBlocks(const LTFILEINFO& info)
{
    if (!LtIsJpegFormat(info.Format) || (info.Flags & FILEINFO_NOT_TRANSFORMABLE))
        return 0;
    int32_t blockW = 0, blockH = 0;
    if (!LtJpegBlockSize(info.Format, &blockW, &blockH) || blockW <= 0 || blockH <= 0)
        return 0;
    return (info.Width % blockW) != 0 || (info.Height % blockH) != 0;
}

} // namespace

BOOL CZPLeadBitmap::HasPartialJpegBlocksFile(const WCHAR* path)
{
    if (!IsUsableBitmapPath(path))
        return 0;
    LTFILEINFO info;
    if (LtFileInfo(path, &info, 0, nullptr) != LT_SUCCESS)
        return 0;
    return PartialBlocks(info);
}

BOOL CZPLeadBitmap::HasPartialJpegBlocks()
{
    return PartialBlocks(m_info);
}

// Answers from m_info, so it does not follow a later resize of m_bitmap; GetWidth does.
int CZPLeadBitmap::GetFileWidth()
{
    return m_info.Width;
}
int CZPLeadBitmap::GetFileHeight()
{
    return m_info.Height;
}
int CZPLeadBitmap::GetFileBits()
{
    return m_info.BitsPerPixel;
}
int CZPLeadBitmap::GetWidth()
{
    return LtDisplayWidth(&m_bitmap);
}
int CZPLeadBitmap::GetHeight()
{
    return LtDisplayHeight(&m_bitmap);
}
int CZPLeadBitmap::GetBitsPerPixel()
{
    return m_bitmap.BitsPerPixel;
}
int CZPLeadBitmap::GetFileFormat()
{
    return m_info.Format;
}
BOOL CZPLeadBitmap::IsOrientationApplied()
{
    return m_orientationApplied;
}
// The orientation the file states, whether or not it is in use; 0 without an image.
int CZPLeadBitmap::GetOrientation()
{
    return IsAllocated() ? m_info.ViewPerspective : 0;
}

// Changes the recorded value and not m_bitmap, so the current picture is displayed as before.
// MakeThumbnail picks the new value up and checks its range.
void CZPLeadBitmap::SetOrientation(int orientation)
{
    if (IsAllocated())
        m_info.ViewPerspective = orientation;
}

// Shares its place with the page count: after a decode it holds the number of pages, and the next
// decode overwrites a value set by hand.
int CZPLeadBitmap::GetUserValue()
{
    return m_info.TotalPages;
}
void CZPLeadBitmap::SetUserValue(int value)
{
    m_info.TotalPages = value;
}
BOOL CZPLeadBitmap::IsAnimated()
{
    return IsAllocated() && m_animated;
}
BOOL CZPLeadBitmap::IsAnimationRunning()
{
    return m_thread != nullptr;
}

// Takes coordinates of the picture as shown and returns 0 outside it. colour may be null; alpha is
// handed on to the kit as given.
BOOL CZPLeadBitmap::GetDisplayPixel(int x, int y, COLORREF* colour, BYTE* alpha)
{
    if (!IsAllocated() || x < 0 || y < 0 || x >= GetWidth() || y >= GetHeight())
        return 0;
    // The kit maps a rectangle of the picture as shown to stored coordinates.
    RECT spot { x, y, x + 1, y + 1 };
    if (LtRectToBitmap(&m_bitmap, TOP_LEFT, &spot) != LT_SUCCESS)
        return 0;
    if (spot.left < 0 || spot.top < 0 || spot.left >= m_bitmap.Width || spot.top >= m_bitmap.Height)
        return 0;
    // The kit takes the row first, then the column.
    const COLORREF c = LtGetPixelColor(&m_bitmap, spot.top, spot.left, alpha);
    if (colour)
        *colour = c;
    return 1;
}

} // namespace content
