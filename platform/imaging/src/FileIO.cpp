// File information, decoding and saving: reading whole files, choosing codecs, converting
// to the bits the caller asks for, and writing through a temporary file.

#include "ltfil.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Codec.h"
#include "fileapi.h"
#include "winmem.h"
#include "winutf.h"

using namespace imaging;

namespace {

// 2 GiB, the limit for whole-file reads and for files opened through OpenReader.
constexpr size_t kMaxFileBytes = size_t(1) << 31;

// A failed read comes back as LTERR_FILE_OPEN whatever its cause; LTERR_INV_PARAMETER is kept for
// a null or empty path.
int ReadWholeFile(const char16_t* path, std::vector<uint8_t>* bytes)
{
    if (!path || !*path)
        return LTERR_INV_PARAMETER;
    return win32::ReadRegularFile(path, *bytes, kMaxFileBytes) ? LT_SUCCESS : LTERR_FILE_OPEN;
}

// Writes the bytes to a temporary file in the target's folder, syncs it, then renames it over
// the target: the old file stays whole until the new one is complete.
int WriteFileAtomically(const char16_t* path, const std::vector<uint8_t>& bytes)
{
    if (!path || !*path)
        return LTERR_INV_PARAMETER;
    const std::string target = win32::NativePath(path);
    // The temporary file sits beside the target because rename cannot cross file systems. mkstemp
    // replaces the X's in tmp itself, so tmp then holds the real name for the rename or unlink.
    std::string tmp = target + ".XXXXXX";
    const int fd = ::mkstemp(tmp.data());
    if (fd < 0)
        return LTERR_FILE_WRITE;
    size_t done = 0;
    bool ok = true;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        // A signal arrived before anything was written, so the same range is tried again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        // write may take fewer bytes than offered; the loop goes on from where it stopped.
        done += size_t(n);
    }
    // Keep the mode of the file being replaced; new files get the usual 0666 & ~umask.
    struct stat st { };
    // mkstemp creates the file readable and writable by its owner alone, so without this step a
    // replaced file would lose its group and other permissions.
    if (::stat(target.c_str(), &st) == 0) {
        ::fchmod(fd, st.st_mode & 07777);
    } else {
        // umask can be read only by setting it, so it is set to 0 and put back at once. With a
        // mask of 022 a new file gets 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
    }
    // The data must reach the disk before the rename; otherwise a crash could leave the target's
    // name on an incomplete file.
    ok = ok && ::fsync(fd) == 0;
    // close stands first in the condition so that the descriptor is released even when an earlier
    // step failed.
    ok = (::close(fd) == 0) && ok;
    if (!ok || ::rename(tmp.c_str(), target.c_str()) != 0) {
        ::unlink(tmp.c_str());
        return LTERR_FILE_WRITE;
    }
    return LT_SUCCESS;
}

// Clears the whole name before copying, so a shorter path leaves nothing of an older one and is
// followed by zeros. At most 259 units are copied, and a null path leaves the name empty.
void SetName(LTFILEINFO* info, const char16_t* path)
{
    std::fill(std::begin(info->Name), std::end(info->Name), u'\0');
    if (!path)
        return;
    const size_t n = std::min<size_t>(win32::WideLength(path), 259);
    std::copy(path, path + n, info->Name);
}

// Fields every codec's answer gets the same way.
int FinishInfo(LTFILEINFO* fresh, uint32_t flags)
{
    if (fresh->Width <= 0 || fresh->Height <= 0)
        return LTERR_BAD_DATA;
    // An orientation outside the known range falls back to TOP_LEFT, because StoredSize later
    // decides by comparing the value's order.
    if (fresh->ViewPerspective < TOP_LEFT || fresh->ViewPerspective > LEFT_BOTTOM)
        fresh->ViewPerspective = TOP_LEFT;
    // The bits reported are those needed to keep what the picture holds: callers load "at the
    // file's bits", so a transparent colour or index, or an alpha channel, must say 32.
    if ((fresh->Flags & FILEINFO_HAS_ALPHA) && fresh->BitsPerPixel < 32)
        fresh->BitsPerPixel = 32;
    // The memory estimate rounds the depth up to 8, 24 or 32 bits: a 1-bit picture counts as 8 and
    // a 16-bit one as 24. The product is formed in 64 bits so that large pictures do not overflow
    // it.
    const int32_t memBits = fresh->BitsPerPixel <= 8 ? 8 : fresh->BitsPerPixel <= 24 ? 24 : 32;
    fresh->SizeMem = int64_t(LtBytesPerLine(fresh->Width, memBits)) * fresh->Height;
    // Zero tells the caller that pages were not counted, even if the codec filled in a number.
    if (!(flags & FILEINFO_TOTALPAGES))
        fresh->TotalPages = 0;
    return LT_SUCCESS;
}

// Starts the record that a codec's info call then completes. Missing options or a page number
// below 1 mean page 1.
LTFILEINFO FreshInfo(int format, int64_t size, const char16_t* path, const LTLOADOPTIONS* options)
{
    LTFILEINFO fresh;
    fresh.Format = format;
    fresh.SizeDisk = size;
    fresh.PageNumber = options ? std::max(options->PageNumber, 1) : 1;
    SetName(&fresh, path);
    return fresh;
}

// Needs just three bytes, which lets OpenReader recognise a JPEG before reading any more of the
// file.
bool IsJpegData(const uint8_t* data, size_t size)
{
    return size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

// Picks a codec from the data, lets it fill a local record and normalises that with FinishInfo.
// The caller's record is assigned last, so a failure leaves it as it was.
int InfoOf(const uint8_t* data, size_t size, const char16_t* path, LTFILEINFO* info, uint32_t flags,
    const LTLOADOPTIONS* options)
{
    if (!info || !data)
        return LTERR_INV_PARAMETER;
    int format = 0;
    const Codec* codec = CodecForData(data, size, path, &format);
    if (!codec)
        return LTERR_FILE_FORMAT;
    LTFILEINFO fresh = FreshInfo(format, int64_t(size), path, options);
    int r = codec->info(data, size, &fresh, (flags & FILEINFO_TOTALPAGES) != 0, fresh.PageNumber);
    if (r == LT_SUCCESS)
        r = FinishInfo(&fresh, flags);
    if (r != LT_SUCCESS)
        return r;
    *info = fresh;
    return LT_SUCCESS;
}

// Orientation to give the decoded bitmap: the caller may have cleared it to TOP_LEFT in the
// record it passes in, or asked to ignore it.
int ChosenOrientation(const LTFILEINFO& read, const LTFILEINFO* callerInfo, const LTLOADOPTIONS* options)
{
    if (options && (options->Flags & ELO_IGNORE_ORIENTATION))
        return TOP_LEFT;
    // A record with Format 0 is taken as not yet filled in, so its orientation is not read as the
    // caller's wish.
    if (callerInfo && callerInfo->Format != 0 && callerInfo->ViewPerspective == TOP_LEFT)
        return TOP_LEFT;
    return read.ViewPerspective;
}

// Hands the rows to the callback in groups; a refusal aborts the load.
int DeliverRows(LTBITMAP* bitmap, LTFILEINFO* info, LTROWCALLBACK callback, void* user)
{
    // A picture of 40 rows arrives as rows 0 to 15, 16 to 31 and 32 to 39, the last group with a
    // count of 8.
    constexpr int32_t kGroup = 16;
    for (int32_t first = 0; first < bitmap->Height; first += kGroup) {
        const int32_t count = std::min(kGroup, bitmap->Height - first);
        uint32_t flags = FILEREAD_FIRSTPASS | FILEREAD_LASTPASS;
        const bool last = first + count >= bitmap->Height;
        // A picture that fits in one group gets FILEREAD_LASTROW without FILEREAD_FIRSTROW, so a
        // callback can't rely on seeing the first-row flag.
        if (first == 0 && !last)
            flags |= FILEREAD_FIRSTROW;
        if (last)
            flags |= FILEREAD_LASTROW;
        uint8_t* rows = bitmap->Data + size_t(bitmap->BytesPerLine) * first;
        if (callback(info, bitmap, rows, flags, first, count, user) != LT_SUCCESS)
            return LTERR_USER_ABORT;
    }
    return LT_SUCCESS;
}

// Decodes a JPEG whose header the reader has read: straight into the bitmap at the DCT scale
// not below minWidth x minHeight (stored sizes), or at that size where `fitFlags` resample.
// LTERR_NOT_SUPPORTED: nothing was decoded, the general path must be taken.
int DecodeJpeg(JpegReader& jpeg, const LTFILEINFO& read, LTBITMAP* bitmap, int32_t bits, int order,
    LTROWCALLBACK callback, void* user, const LTLOADOPTIONS* options, LTFILEINFO* info, int32_t minWidth,
    int32_t minHeight, uint32_t fitFlags = 0)
{
    LTFILEINFO delivered = read;
    // The caller's record is an input here and an output further down, so the orientation must be
    // chosen before it is overwritten.
    delivered.ViewPerspective = ChosenOrientation(read, info, options);
    delivered.NoAlphaTest = 1;
    // With bits 0 the depth follows the file: 8 for pictures of up to 8 bits, 24 for the others.
    if (bits == 0)
        bits = read.BitsPerPixel <= 8 ? 8 : 24;
    // Decoding goes to a local bitmap, so when LTERR_NOT_SUPPORTED comes back the caller's bitmap
    // and record are unchanged for the general path.
    LTBITMAP direct;
    jpeg.AllowPartial(options && (options->Flags & ELO_ALLOW_PARTIAL));
    const int r = jpeg.Decode(
        bits, order, minWidth, minHeight, delivered.ViewPerspective, callback, user, &delivered, &direct, 0, fitFlags);
    if (r != LT_SUCCESS)
        return r;
    *bitmap = std::move(direct);
    if (info)
        *info = delivered;
    return LT_SUCCESS;
}

// Shared by the memory loads and by ReaderDecode's fallback. The first page of a JPEG goes to
// JpegReader; other data, and JPEGs it declines, are decoded to a Raster and converted by
// RasterToBitmap. A minWidth of 0 asks for full size.
int DecodeBytes(const uint8_t* data, size_t size, const char16_t* path, LTBITMAP* bitmap, int32_t bits, int order,
    LTROWCALLBACK callback, void* user, const LTLOADOPTIONS* options, LTFILEINFO* info, int32_t minWidth,
    int32_t minHeight, uint32_t fitFlags = 0)
{
    if (!bitmap)
        return LTERR_INV_PARAMETER;
    // A later page number skips the shortcut, so that the page check of the general path can
    // answer it.
    if (data && IsJpegData(data, size) && (!options || options->PageNumber <= 1)) {
        // One header parse serves the information and the decode.
        JpegReader jpeg;
        LTFILEINFO read = FreshInfo(FILE_JPEG, int64_t(size), path, options);
        int r = jpeg.OpenMemory(data, size, &read, true);
        if (r == LT_SUCCESS)
            r = FinishInfo(&read, FILEINFO_TOTALPAGES);
        if (r != LT_SUCCESS) {
            LtFreeBitmap(bitmap);
            return r;
        }
        r = DecodeJpeg(jpeg, read, bitmap, bits, order, callback, user, options, info, minWidth, minHeight, fitFlags);
        // LTERR_NOT_SUPPORTED alone falls through to the general path; any other result, good or
        // bad, is final.
        if (r != LTERR_NOT_SUPPORTED) {
            if (r != LT_SUCCESS)
                LtFreeBitmap(bitmap);
            return r;
        }
    }
    LTFILEINFO read;
    // The page count is requested so that the check below can refuse a page past the end. A count
    // of 0 means unknown and lets the page through to the codec.
    int r = InfoOf(data, size, path, &read, FILEINFO_TOTALPAGES, options);
    if (r != LT_SUCCESS)
        return r;
    if (read.TotalPages > 0 && read.PageNumber > read.TotalPages)
        return LTERR_PAGE_NOT_FOUND;
    // Worked out before the caller's record is replaced at the end, since that record may carry
    // the wish for TOP_LEFT.
    const int vp = ChosenOrientation(read, info, options);
    int format = 0;
    const Codec* codec = CodecForData(data, size, path, &format);
    // Only JPEG shrinks while decoding; every other type is decoded whole first.
    if ((minWidth == 0 || codec != &JpegCodec()) && TooManyPixels(read.Width, read.Height))
        return LTERR_IMAGE_TOO_LARGE;
    if (read.BitsPerPixel <= 24 && !(read.Flags & FILEINFO_HAS_ALPHA))
        read.NoAlphaTest = 1;
    DecodeOptions decodeOptions;
    decodeOptions.format = format;
    decodeOptions.page = read.PageNumber;
    decodeOptions.minWidth = minWidth;
    decodeOptions.minHeight = minHeight;
    Raster raster;
    r = codec->decode(data, size, decodeOptions, &raster);
    if (r != LT_SUCCESS) {
        LtFreeBitmap(bitmap);
        return r;
    }
    LTBITMAP out;
    // With bits 0 the reported depth is used, which FinishInfo has already raised to 32 where the
    // picture has alpha.
    r = RasterToBitmap(std::move(raster), bits == 0 ? read.BitsPerPixel : bits, order, &out);
    if (r != LT_SUCCESS) {
        LtFreeBitmap(bitmap);
        return r;
    }
    // The bitmap and the record carry the same orientation, because the callback is handed both.
    out.ViewPerspective = vp;
    read.ViewPerspective = vp;
    // On this path the rows are delivered after the whole picture is decoded, so a refusal
    // discards the result but saves no decoding.
    if (callback) {
        r = DeliverRows(&out, &read, callback, user);
        if (r != LT_SUCCESS) {
            LtFreeBitmap(bitmap);
            return r;
        }
    }
    *bitmap = std::move(out);
    if (info)
        *info = read;
    return LT_SUCCESS;
}

// Stored sizes for a size of the picture as shown.
void StoredSize(int viewPerspective, int32_t width, int32_t height, int32_t* storedW, int32_t* storedH)
{
    // Orientations from LEFT_TOP on lie on their side, so width and height trade places: 600 by
    // 800 as shown is 800 by 600 as stored.
    const bool swap = viewPerspective >= LEFT_TOP;
    *storedW = swap ? height : width;
    *storedH = swap ? width : height;
}

// Blocks for reading files, one kept per thread for the next file: reading a folder costs
// neither a fresh allocation nor page faults per photo. Never cleared: every byte is read in.
struct ReadBlock {
    std::unique_ptr<uint8_t[]> data;
    // The usable size of data. It can exceed what TakeBlock was asked for, since a larger spare is
    // handed out as it is.
    size_t capacity { 0 };
};

// Blocks above 64 MiB are freed instead of kept, so one huge file does not hold memory for the
// rest of the thread's life.
constexpr size_t kKeptBlockBytes = size_t(64) << 20;
// 256 KiB, the most asked for to stream a JPEG from disk.
constexpr size_t kJpegChunk = size_t(256) << 10;
thread_local ReadBlock t_spareBlock;

// Hands out the thread's spare block if it is large enough, otherwise a new one. The contents are
// uninitialised or left from an earlier file, and data is null when memory runs out, so callers
// must test it.
ReadBlock TakeBlock(size_t bytes)
{
    ReadBlock block = std::move(t_spareBlock);
    // Moving empties the pointer but leaves the old capacity behind. Without this reset the spare
    // would claim bytes it no longer owns, and GiveBack would turn smaller blocks away.
    t_spareBlock = ReadBlock();
    if (block.capacity < bytes) {
        block.data.reset(new (std::nothrow) uint8_t[std::max<size_t>(bytes, 1)]);
        block.capacity = block.data ? bytes : 0;
    }
    return block;
}

// Keeps the larger of the returned block and the present spare. With a 256 KiB spare, a 4 MiB
// block replaces it, while a 100 MiB block is over the limit. A refused block is not moved from,
// so its owner still frees it.
void GiveBack(ReadBlock&& block)
{
    if (block.data && block.capacity <= kKeptBlockBytes && block.capacity >= t_spareBlock.capacity)
        t_spareBlock = std::move(block);
}

} // namespace

namespace imaging {

// Reads exactly the bytes asked for or fails; reaching the end of the file early is an error too.
// pread leaves the descriptor's position alone, so reads at different places do not disturb one
// another.
int ReadAt(int fd, uint8_t* out, size_t bytes, uint64_t offset)
{
    size_t done = 0;
    while (done < bytes) {
        const ssize_t n = ::pread(fd, out + done, bytes - done, off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return LTERR_FILE_READ;
        done += size_t(n);
    }
    return LT_SUCCESS;
}

} // namespace imaging

// A picture file open for one decode (see ltfil.h).
struct LTFILEREADER {
    // Kept for the whole-file fallback, which passes it on when choosing a codec, and for the name
    // reported after a load.
    std::u16string path;
    int fd { -1 };
    size_t size { 0 };
    LTFILEINFO info;
    // Used whenever a later load passes no options of its own.
    LTLOADOPTIONS options;
    std::unique_ptr<JpegReader> jpeg; // a JPEG streamed from the file
    ReadBlock block; // the JPEG's read chunk, or the whole file
    // Set once block holds the complete file. ReaderDecode then stops decoding through jpeg,
    // because the chunk that jpeg was opened with has been given away.
    bool whole { false };

    ~LTFILEREADER()
    {
        if (fd >= 0)
            ::close(fd);
        // The spare belongs to the thread that destroys the reader, which may differ from the one
        // that opened it.
        GiveBack(std::move(block));
    }

    // The whole file in memory, for the codecs that decode from a buffer.
    int ReadWhole()
    {
        if (whole)
            return LT_SUCCESS;
        // Returned before asking for a new one, so that TakeBlock can hand the same memory back if
        // it is large enough.
        GiveBack(std::move(block));
        block = TakeBlock(size);
        if (!block.data)
            return LTERR_NO_MEMORY;
        const int r = ReadAt(fd, block.data.get(), size, 0);
        // A failed read leaves the flag false, so the next call reads the file again instead of
        // using partial data.
        whole = r == LT_SUCCESS;
        return r;
    }
};

namespace {

// Opens the file and fills in its information. The first page of a JPEG is read in chunks through
// JpegReader; anything else is loaded whole, as its codec works from a buffer. Early returns
// destroy the reader, whose destructor closes the descriptor, and out is set on success alone.
int OpenReader(const char16_t* path, std::unique_ptr<LTFILEREADER>* out, uint32_t flags, const LTLOADOPTIONS* options)
{
    if (!path || !*path)
        return LTERR_INV_PARAMETER;
    auto reader = std::make_unique<LTFILEREADER>();
    reader->path = path;
    if (options)
        reader->options = *options;
    const std::string native = win32::NativePath(path);
    reader->fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK); // a pipe must not hang the load
    if (reader->fd < 0)
        return LTERR_FILE_OPEN;
    struct stat st { };
    // The check is made on the open descriptor, not on the path, so it applies to the very file
    // that is read afterwards.
    if (::fstat(reader->fd, &st) != 0 || !S_ISREG(st.st_mode) || size_t(st.st_size) > kMaxFileBytes)
        return LTERR_FILE_OPEN;
    reader->size = size_t(st.st_size);
    if (reader->size == 0)
        return LTERR_FILE_FORMAT;
    uint8_t signature[3] = {};
    const bool jpeg = reader->size > 3 && ReadAt(reader->fd, signature, 3, 0) == LT_SUCCESS && IsJpegData(signature, 3)
        && reader->options.PageNumber <= 1;
    LTFILEINFO fresh = FreshInfo(FILE_JPEG, int64_t(reader->size), path, &reader->options);
    int r = LT_SUCCESS;
    if (jpeg) {
        // A 40 KB file asks for 40 KB and a 5 MB one for 256 KiB. The block's capacity is what
        // goes to OpenFile, since a reused block may be larger than the request.
        reader->block = TakeBlock(std::min(reader->size, kJpegChunk));
        if (!reader->block.data)
            return LTERR_NO_MEMORY;
        reader->jpeg = std::make_unique<JpegReader>();
        r = reader->jpeg->OpenFile(
            reader->fd, reader->block.data.get(), reader->block.capacity, &fresh, (flags & FILEINFO_TOTALPAGES) != 0);
        if (r == LT_SUCCESS)
            r = FinishInfo(&fresh, flags);
    } else {
        r = reader->ReadWhole();
        if (r == LT_SUCCESS)
            r = InfoOf(reader->block.data.get(), reader->size, path, &fresh, flags, &reader->options);
    }
    if (r != LT_SUCCESS)
        return r;
    reader->info = fresh;
    *out = std::move(reader);
    return LT_SUCCESS;
}

// Decodes what the reader opened; width and height (0: full size) are those of the picture
// as shown, and the result is resampled to them.
int ReaderDecode(LTFILEREADER* reader, LTBITMAP* bitmap, int32_t bits, int order, LTROWCALLBACK callback, void* user,
    const LTLOADOPTIONS* options, LTFILEINFO* info, int32_t width, int32_t height, uint32_t sizeFlags)
{
    if (!reader || !bitmap)
        return LTERR_INV_PARAMETER;
    if (!options)
        options = &reader->options;
    int32_t storedW = 0, storedH = 0;
    // Both stored sizes stay 0 unless both dimensions are given. Zero makes the decoder work at
    // full size and skips the resize below.
    if (width > 0 && height > 0)
        StoredSize(ChosenOrientation(reader->info, info, options), width, height, &storedW, &storedH);
    LTBITMAP out;
    // Starting from this value sends files without a JpegReader straight to the whole-file path,
    // the same way a declined JPEG goes.
    int r = LTERR_NOT_SUPPORTED;
    if (reader->jpeg && !reader->whole) {
        LTFILEINFO read = reader->info;
        // The reader may have been opened without counting pages, which leaves 0 here; a loaded
        // picture reports at least one.
        read.TotalPages = std::max(read.TotalPages, 1);
        r = DecodeJpeg(
            *reader->jpeg, read, &out, bits, order, callback, user, options, info, storedW, storedH, sizeFlags);
    }
    if (r == LTERR_NOT_SUPPORTED) {
        r = reader->ReadWhole();
        if (r == LT_SUCCESS)
            r = DecodeBytes(reader->block.data.get(), reader->size, reader->path.c_str(), &out, bits, order, callback,
                user, options, info, storedW, storedH, sizeFlags);
    }
    // The decoder may deliver more than the requested size, so the bitmap is brought to the exact
    // one here. The partial flag is carried over by hand so that resizing cannot lose it.
    if (r == LT_SUCCESS && storedW > 0) {
        const uint32_t partial = out.Flags & BITMAP_PARTIAL;
        r = LtSizeBitmap(&out, storedW, storedH, sizeFlags);
        out.Flags |= partial;
    }
    if (r != LT_SUCCESS) {
        // A failed load empties the caller's bitmap, so a previous picture is not mistaken for the
        // new one.
        LtFreeBitmap(bitmap);
        return r;
    }
    *bitmap = std::move(out);
    if (info)
        SetName(info, reader->path.c_str());
    return LT_SUCCESS;
}

} // namespace

bool LtIsJpegFormat(int format)
{
    return format == FILE_JPEG || format == FILE_JPEG_411 || format == FILE_JPEG_422 || format == FILE_EXIF_JPEG_422
        || format == FILE_EXIF_JPEG_411;
}

// Looks the format up in a small table. For a format that is not listed the result is false and
// both outputs keep their values.
bool LtJpegBlockSize(int format, int32_t* width, int32_t* height)
{
    struct Block {
        int format;
        int32_t w, h;
    };
    static constexpr Block kBlocks[] = {
        { FILE_JPEG, 8, 8 },
        { FILE_JPEG_422, 16, 8 },
        { FILE_EXIF_JPEG_422, 16, 8 },
        { FILE_JPEG_411, 16, 16 },
        { FILE_EXIF_JPEG_411, 16, 16 },
    };
    for (const Block& b : kBlocks) {
        if (b.format == format) {
            *width = b.w;
            *height = b.h;
            return true;
        }
    }
    return false;
}

int LtGetDefaultLoadOptions(LTLOADOPTIONS* options)
{
    if (!options)
        return LTERR_INV_PARAMETER;
    *options = LTLOADOPTIONS();
    return LT_SUCCESS;
}

int LtGetDefaultSaveOptions(LTSAVEOPTIONS* options)
{
    if (!options)
        return LTERR_INV_PARAMETER;
    *options = LTSAVEOPTIONS();
    return LT_SUCCESS;
}

// The reader lives for this call only. For files loaded whole, its block can become the thread's
// spare and serve the load that often follows.
int LtFileInfo(const char16_t* path, LTFILEINFO* info, uint32_t flags, const LTLOADOPTIONS* options)
{
    if (!info)
        return LTERR_INV_PARAMETER;
    // A JPEG is read only as far as its header.
    std::unique_ptr<LTFILEREADER> reader;
    int r = OpenReader(path, &reader, flags, options);
    if (r == LT_SUCCESS)
        *info = reader->info;
    return r;
}

// On success the caller owns the reader and must end it with LtCloseFileReader. On failure the
// pointer is null, unless the reader argument itself was null.
int LtOpenFileReader(
    const char16_t* path, LTFILEREADER** reader, LTFILEINFO* info, uint32_t flags, const LTLOADOPTIONS* options)
{
    if (!reader)
        return LTERR_INV_PARAMETER;
    *reader = nullptr;
    std::unique_ptr<LTFILEREADER> opened;
    int r = OpenReader(path, &opened, flags, options);
    if (r != LT_SUCCESS)
        return r;
    if (info)
        *info = opened->info;
    *reader = opened.release();
    return LT_SUCCESS;
}

void LtCloseFileReader(LTFILEREADER* reader)
{
    // Deleting null does nothing, so the result of a failed open may be passed here as well.
    delete reader;
}

int LtReaderLoad(LTFILEREADER* reader, LTBITMAP* bitmap, int32_t bits, int order, LTROWCALLBACK callback, void* user,
    const LTLOADOPTIONS* options, LTFILEINFO* info)
{
    return ReaderDecode(reader, bitmap, bits, order, callback, user, options, info, 0, 0, 0);
}

int LtReaderLoadResize(LTFILEREADER* reader, LTBITMAP* bitmap, int32_t width, int32_t height, int32_t bits,
    uint32_t sizeFlags, int order, const LTLOADOPTIONS* options, LTFILEINFO* info)
{
    // Zero must be refused here, because ReaderDecode would take it as a request for full size.
    if (width <= 0 || height <= 0)
        return LTERR_INV_PARAMETER;
    return ReaderDecode(reader, bitmap, bits, order, nullptr, nullptr, options, info, width, height, sizeFlags);
}

int LtFileInfoMemory(const uint8_t* buffer, LTFILEINFO* info, size_t size, uint32_t flags, const LTLOADOPTIONS* options)
{
    return InfoOf(buffer, size, nullptr, info, flags, options);
}

int LtLoadFile(
    const char16_t* path, LTBITMAP* bitmap, int32_t bits, int order, const LTLOADOPTIONS* options, LTFILEINFO* info)
{
    return LtLoadFileCallback(path, bitmap, bits, order, 0, nullptr, nullptr, options, info);
}

// The unnamed flags argument is ignored. The reader exists for this one load, and the callback may
// be null.
int LtLoadFileCallback(const char16_t* path, LTBITMAP* bitmap, int32_t bits, int order, uint32_t,
    LTROWCALLBACK callback, void* user, const LTLOADOPTIONS* options, LTFILEINFO* info)
{
    std::unique_ptr<LTFILEREADER> reader;
    int r = OpenReader(path, &reader, FILEINFO_TOTALPAGES, options);
    if (r != LT_SUCCESS)
        return r;
    return ReaderDecode(reader.get(), bitmap, bits, order, callback, user, options, info, 0, 0, 0);
}

int LtLoadMemory(const uint8_t* buffer, LTBITMAP* bitmap, int32_t bits, int order, uint32_t, LTROWCALLBACK callback,
    void* user, size_t size, const LTLOADOPTIONS* options, LTFILEINFO* info)
{
    if (!buffer || size == 0)
        return LTERR_INV_PARAMETER;
    return DecodeBytes(buffer, size, nullptr, bitmap, bits, order, callback, user, options, info, 0, 0);
}

// The minimum sizes go to the decoder as stored sizes, without the swap for orientation that
// LtLoadMemoryResize makes. Nothing is resized afterwards, so the bitmap may be larger than asked.
int LtLoadMemoryAtLeast(const uint8_t* buffer, size_t size, LTBITMAP* bitmap, int32_t minWidth, int32_t minHeight,
    int32_t bits, int order, const LTLOADOPTIONS* options, LTFILEINFO* info)
{
    if (!buffer || size == 0 || minWidth <= 0 || minHeight <= 0)
        return LTERR_INV_PARAMETER;
    return DecodeBytes(
        buffer, size, nullptr, bitmap, bits, order, nullptr, nullptr, options, info, minWidth, minHeight);
}

int LtLoadMemoryResize(const uint8_t* buffer, size_t size, LTBITMAP* bitmap, int32_t width, int32_t height,
    int32_t bits, uint32_t sizeFlags, int order, const LTLOADOPTIONS* options, LTFILEINFO* info)
{
    if (!buffer || size == 0 || width <= 0 || height <= 0)
        return LTERR_INV_PARAMETER;
    // Width and height are those of the picture as shown; the decoder works on stored rows.
    LTFILEINFO read;
    // This pass serves to learn the orientation, so pages are not counted; DecodeBytes reads the
    // header again for itself.
    int r = InfoOf(buffer, size, nullptr, &read, 0, options);
    if (r != LT_SUCCESS)
        return r;
    int32_t storedW = 0, storedH = 0;
    // Must come before DecodeBytes, which overwrites the caller's record that the choice depends
    // on.
    StoredSize(ChosenOrientation(read, info, options), width, height, &storedW, &storedH);
    LTBITMAP out;
    r = DecodeBytes(
        buffer, size, nullptr, &out, bits, order, nullptr, nullptr, options, info, storedW, storedH, sizeFlags);
    if (r == LT_SUCCESS)
        r = LtSizeBitmap(&out, storedW, storedH, sizeFlags);
    if (r != LT_SUCCESS) {
        LtFreeBitmap(bitmap);
        return r;
    }
    *bitmap = std::move(out);
    return LT_SUCCESS;
}

int LtLoadFileResize(const char16_t* path, LTBITMAP* bitmap, int32_t width, int32_t height, int32_t bits,
    uint32_t sizeFlags, int order, const LTLOADOPTIONS* options, LTFILEINFO* info)
{
    if (width <= 0 || height <= 0)
        return LTERR_INV_PARAMETER;
    std::unique_ptr<LTFILEREADER> reader;
    int r = OpenReader(path, &reader, 0, options);
    if (r != LT_SUCCESS)
        return r;
    return ReaderDecode(reader.get(), bitmap, bits, order, nullptr, nullptr, options, info, width, height, sizeFlags);
}

// Loads the small picture embedded in a JPEG that was opened for streaming. LTERR_NO_THUMBNAIL
// covers a stamp that is unwanted, absent or undecodable, and never starts a decode of the full
// picture.
int LtReaderLoadThumbnail(
    LTFILEREADER* reader, LTBITMAP* bitmap, const LTTHUMBOPTIONS* thumb, const LTLOADOPTIONS* options, LTFILEINFO* info)
{
    if (!reader || !bitmap || !thumb)
        return LTERR_INV_PARAMETER;
    if (!options)
        options = &reader->options;
    const uint8_t* stamp = nullptr;
    size_t stampSize = 0;
    if (!thumb->LoadStamp || !reader->jpeg || !reader->jpeg->EmbeddedThumbnail(&stamp, &stampSize))
        return LTERR_NO_THUMBNAIL;
    LTBITMAP small;
    // The stamp is a complete JPEG of its own, so it is loaded with default options and without
    // the caller's record.
    if (LtLoadMemory(stamp, &small, thumb->BitsPerPixel, ORDER_BGR, 0, nullptr, nullptr, stampSize, nullptr, nullptr)
        != LT_SUCCESS)
        return LTERR_NO_THUMBNAIL; // a broken stamp: the caller decodes the picture instead
    // Fit into the box without enlarging.
    if (thumb->Width > 0 && thumb->Height > 0 && (small.Width > thumb->Width || small.Height > thumb->Height)) {
        int32_t w = thumb->Width, h = thumb->Height;
        if (thumb->MaintainAspect) {
            // The tighter side sets the scale. A 160 by 120 stamp in a 100 by 100 box gets
            // min(0.625, 0.83) and becomes 100 by 75. Very flat pictures could round down to 0, so
            // each side is held to at least 1.
            const double scale = std::min(double(thumb->Width) / small.Width, double(thumb->Height) / small.Height);
            w = std::max(1, int32_t(small.Width * scale));
            h = std::max(1, int32_t(small.Height * scale));
        }
        const int r = LtSizeBitmap(&small, w, h, thumb->Resample ? SIZE_RESAMPLE : SIZE_NORMAL);
        if (r != LT_SUCCESS)
            return r;
    }
    // The record describes the full picture, not the stamp: its width and height stay those of the
    // file. The stamp takes its orientation from there too.
    LTFILEINFO read = reader->info;
    small.ViewPerspective = ChosenOrientation(read, info, options);
    read.ViewPerspective = small.ViewPerspective;
    *bitmap = std::move(small);
    if (info)
        *info = read;
    return LT_SUCCESS;
}

int LtLoadFileThumbnail(
    const char16_t* path, LTBITMAP* bitmap, const LTTHUMBOPTIONS* thumb, const LTLOADOPTIONS* options, LTFILEINFO* info)
{
    if (!bitmap || !thumb)
        return LTERR_INV_PARAMETER;
    std::unique_ptr<LTFILEREADER> reader;
    int r = OpenReader(path, &reader, FILEINFO_TOTALPAGES, options);
    if (r != LT_SUCCESS)
        return r;
    return LtReaderLoadThumbnail(reader.get(), bitmap, thumb, options, info);
}

// Codecs with a pages function decode the whole sequence in one call; for the others each page is
// loaded through DecodeBytes. Pages gather in a local list, so an error on any page leaves the
// caller's list as it was.
int LtLoadMemoryPages(const uint8_t* buffer, size_t size, LTPAGELIST* list, int32_t bits, int order)
{
    if (!buffer || !list || size == 0)
        return LTERR_INV_PARAMETER;
    int format = 0;
    const Codec* codec = CodecForData(buffer, size, nullptr, &format);
    if (!codec)
        return LTERR_FILE_FORMAT;
    LTPAGELIST pages;
    int r = LT_SUCCESS;
    if (codec->pages) {
        LTFILEINFO info;
        r = InfoOf(buffer, size, nullptr, &info, 0, nullptr);
        // The codec's pages call bypasses DecodeBytes and its size limit, so the limit is applied
        // here.
        if (r == LT_SUCCESS && TooManyPixels(info.Width, info.Height))
            r = LTERR_IMAGE_TOO_LARGE;
        if (r == LT_SUCCESS)
            r = codec->pages(buffer, size, &pages, bits, order);
    } else {
        LTFILEINFO info;
        r = InfoOf(buffer, size, nullptr, &info, FILEINFO_TOTALPAGES, nullptr);
        for (int32_t page = 1; r == LT_SUCCESS && page <= info.TotalPages; ++page) {
            LTLOADOPTIONS options;
            options.PageNumber = page;
            LTBITMAP one;
            r = DecodeBytes(buffer, size, nullptr, &one, bits, order, nullptr, nullptr, &options, nullptr, 0, 0);
            if (r == LT_SUCCESS) {
                // The list takes the largest extent in each direction: pages of 100 by 50 and 80
                // by 90 give 100 by 90.
                pages.Width = std::max(pages.Width, one.Width);
                pages.Height = std::max(pages.Height, one.Height);
                pages.Pages.push_back(std::move(one));
            }
        }
    }
    if (r != LT_SUCCESS)
        return r;
    *list = std::move(pages);
    return LT_SUCCESS;
}

int LtLoadFilePages(const char16_t* path, LTPAGELIST* list, int32_t bits, int order)
{
    std::vector<uint8_t> bytes;
    int r = ReadWholeFile(path, &bytes);
    if (r != LT_SUCCESS)
        return r;
    return LtLoadMemoryPages(bytes.data(), bytes.size(), list, bits, order);
}

int LtJpegQualityFromFactor(int32_t factor)
{
    // Factor 2 is the best the kit offers and 255 the smallest file; 0 counts as the default.
    if (factor <= 0)
        factor = 20;
    factor = std::clamp(factor, 2, 255);
    // Maps 2 to 255 linearly onto 100 to 1. The default 20 gives 100 - 18 * 99 / 253 = 93 after
    // integer division.
    return std::clamp(100 - (factor - 2) * 99 / 253, 1, 100);
}

// Inverts LtJpegQualityFromFactor by trying each factor. Quality never rises as the factor grows,
// so the last match is the largest factor that still reaches the wanted quality: 93 gives 22, 100
// gives 4 and 0 gives 255.
int32_t LtJpegFactorFromQuality(int quality)
{
    quality = std::clamp(quality, 0, 100);
    int32_t best = 2;
    for (int32_t f = 2; f <= 255; ++f)
        if (LtJpegQualityFromFactor(f) >= quality)
            best = f;
    return best;
}

int LtSaveMemory(const LTBITMAP* bitmap, std::vector<uint8_t>& out, int format, int32_t bits, int32_t quality,
    const LTSAVEOPTIONS* options)
{
    if (!LtIsAllocated(bitmap))
        return LTERR_NO_BITMAP;
    const Codec* codec = CodecForFormat(format);
    if (!codec)
        return LTERR_FILE_FORMAT;
    // A known format without an encoder can be read but not written, which is reported differently
    // from an unknown format.
    if (!codec->encode)
        return LTERR_NOT_SUPPORTED;
    Raster raster;
    if (!BitmapToRaster(bitmap, &raster))
        return LTERR_NO_MEMORY;
    if (bits == 0)
        bits = bitmap->BitsPerPixel;
    // An opaque save of a transparent picture shows it as drawn, not the colours hidden under
    // its transparent pixels. GIF keeps transparency as a palette index of its own.
    if (raster.channels == 4 && format != FILE_GIF && (bits <= 24 || LtIsJpegFormat(format)))
        FlattenRaster(&raster, kFlattenBackground);
    std::vector<uint8_t> encoded;
    int r = codec->encode(raster, format, bits, quality, options, &encoded);
    if (r != LT_SUCCESS)
        return r;
    // Missing options count as a wish for comments. They are added to the finished bytes, so this
    // has to follow the encoding.
    if (!options || (options->Flags & ESO_WRITE_COMMENTS))
        WritePendingComments(format, &encoded);
    out = std::move(encoded);
    return LT_SUCCESS;
}

// The picture is encoded completely in memory first, so an encoding error leaves an existing file
// untouched.
int LtSaveFile(const char16_t* path, const LTBITMAP* bitmap, int format, int32_t bits, int32_t quality,
    const LTSAVEOPTIONS* options)
{
    if (!path || !*path)
        return LTERR_INV_PARAMETER;
    std::vector<uint8_t> bytes;
    int r = LtSaveMemory(bitmap, bytes, format, bits, quality, options);
    if (r != LT_SUCCESS)
        return r;
    return WriteFileAtomically(path, bytes);
}

int LtSaveMemoryGlobal(const LTBITMAP* bitmap, HGLOBAL* memory, int format, int32_t bits, int32_t quality, size_t* size)
{
    if (!memory || !size)
        return LTERR_INV_PARAMETER;
    std::vector<uint8_t> bytes;
    int r = LtSaveMemory(bitmap, bytes, format, bits, quality, nullptr);
    if (r != LT_SUCCESS)
        return r;
    // A movable block is reached through its handle, so it is locked for the copy and unlocked
    // before it is handed over. The caller then owns it, and the outputs are set only once the
    // copy is done.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    if (!block)
        return LTERR_NO_MEMORY;
    void* p = GlobalLock(block);
    std::memcpy(p, bytes.data(), bytes.size());
    GlobalUnlock(block);
    *memory = block;
    *size = bytes.size();
    return LT_SUCCESS;
}

int LtSaveFilePages(const char16_t* path, const LTPAGELIST* list, int format, int32_t bits, int32_t quality,
    const LTSAVEOPTIONS* options)
{
    if (!path || !*path || !list)
        return LTERR_INV_PARAMETER;
    if (list->Pages.empty())
        return LTERR_NO_BITMAP;
    // Every page is checked before encoding starts, so one empty page refuses the whole save.
    for (const LTBITMAP& page : list->Pages)
        if (!LtIsAllocated(&page))
            return LTERR_NO_BITMAP;
    std::vector<uint8_t> bytes;
    int r = LT_SUCCESS;
    // GIF and TIFF use their page encoders even for a single page. Other formats accept exactly
    // one page and save it through LtSaveFile.
    if (format == FILE_GIF)
        r = EncodeGifPages(*list, options, &bytes);
    else if (format == FILE_TIF)
        r = EncodeTiffPages(*list, bits, &bytes);
    else if (list->Pages.size() == 1)
        return LtSaveFile(path, &list->Pages.front(), format, bits, quality, options);
    else
        return LTERR_NOT_SUPPORTED;
    if (r != LT_SUCCESS)
        return r;
    return WriteFileAtomically(path, bytes);
}

namespace imaging {

// This and the two functions below give the rest of the library access to helpers that are private
// to this source.
int ReadFileBytes(const char16_t* path, std::vector<uint8_t>* bytes)
{
    return ReadWholeFile(path, bytes);
}
void SetNameOf(LTFILEINFO* info, const char16_t* path)
{
    SetName(info, path);
}
int WriteFileBytes(const char16_t* path, const std::vector<uint8_t>& bytes)
{
    return WriteFileAtomically(path, bytes);
}

} // namespace imaging
