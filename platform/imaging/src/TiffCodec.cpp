// TIFF through libtiff: pages, 1 to 32 bits, the compressions libtiff knows; read from and
// written to memory.

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>
#include <new>

#include <tiffio.h>

#include "Codec.h"
#include "win32/SystemLibrary.h"

namespace imaging {

namespace {

// libtiff is opened on the first TIFF: it and the codecs it pulls in stay out of every
// program's start.
#define GLIMMORA_TIFF_CALLS(X)                                                                                         \
    X(TIFFClientOpenExt)                                                                                               \
    X(TIFFClose)                                                                                                       \
    X(TIFFDefaultStripSize)                                                                                            \
    X(TIFFFindCODEC)                                                                                                   \
    X(TIFFGetField)                                                                                                    \
    X(TIFFGetFieldDefaulted)                                                                                           \
    X(TIFFGetStrileByteCountWithErr)                                                                                   \
    X(TIFFGetStrileOffsetWithErr)                                                                                      \
    X(TIFFIsTiled)                                                                                                     \
    X(TIFFNumberOfStrips)                                                                                              \
    X(TIFFNumberOfTiles)                                                                                               \
    X(TIFFOpenOptionsAlloc)                                                                                            \
    X(TIFFOpenOptionsFree)                                                                                             \
    X(TIFFOpenOptionsSetErrorHandlerExtR)                                                                              \
    X(TIFFOpenOptionsSetWarningHandlerExtR)                                                                            \
    X(TIFFReadDirectory)                                                                                               \
    X(TIFFReadRGBAImageOriented)                                                                                       \
    X(TIFFReadScanline)                                                                                                \
    X(TIFFScanlineSize64)                                                                                              \
    X(TIFFSetDirectory)                                                                                                \
    X(TIFFSetField)                                                                                                    \
    X(TIFFTileSize64)                                                                                                  \
    X(TIFFVStripSize64)                                                                                                \
    X(TIFFWriteDirectory)                                                                                              \
    X(TIFFWriteScanline)

// Open tests Tiff().loaded before using the table. The other functions work on a handle that came
// from Open, so they call through the table without asking again.
GLIMMORA_LIBRARY_TABLE(TiffApi, Tiff, GLIMMORA_TIFF_CALLS, GLIMMORA_TIFF_LIBRARY)

struct Stream {
    const uint8_t* data { nullptr }; // reading
    std::vector<uint8_t>* out { nullptr }; // writing
    // Used only for reading; when out is set, the vector's own size counts as the size of the
    // file.
    size_t size { 0 };
    // May lie beyond the end after a seek: reads there give nothing, and a write fills the gap.
    toff_t pos { 0 };
};

// Gives what is left when less than n remains: at position 90 of 100, a request for 20 returns 10
// and the next one 0.
tmsize_t ReadProc(thandle_t h, void* buf, tmsize_t n)
{
    auto* s = static_cast<Stream*>(h);
    const size_t available = s->out ? s->out->size() : s->size;
    // The position test also protects the subtraction below, which would wrap for a position past
    // the end.
    if (n <= 0 || s->pos >= available)
        return 0;
    const size_t count = std::min(size_t(n), size_t(available - s->pos));
    std::memcpy(buf, (s->out ? s->out->data() : s->data) + s->pos, count);
    s->pos += count;
    return tmsize_t(count);
}

tmsize_t WriteProc(thandle_t h, void* buf, tmsize_t n)
{
    auto* s = static_cast<Stream*>(h);
    if (!s->out || n < 0)
        return -1;
    const size_t end = size_t(s->pos) + size_t(n);
    // Grows the vector but never shrinks it, since libtiff goes back to patch offsets it wrote
    // earlier. With 100 bytes held, 4 bytes written at 4 leave the size at 100, while 10 written
    // at 110 make it 120 with bytes 100 to 109 zero.
    if (end > s->out->size())
        s->out->resize(end);
    std::memcpy(s->out->data() + s->pos, buf, size_t(n));
    s->pos = end;
    return n;
}

// toff_t is unsigned, so the offset is read back as signed to allow steps backwards: at position
// 50, SEEK_CUR with -10 gives 40. A target before the start is refused and the position kept.
toff_t SeekProc(thandle_t h, toff_t off, int whence)
{
    auto* s = static_cast<Stream*>(h);
    const size_t size = s->out ? s->out->size() : s->size;
    int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? int64_t(s->pos) : int64_t(size);
    const int64_t target = base + int64_t(off);
    if (target < 0)
        return toff_t(-1);
    s->pos = toff_t(target);
    return s->pos;
}

// Nothing to close: the Stream belongs to the function that opened the handle.
int CloseProc(thandle_t)
{
    return 0;
}
toff_t SizeProc(thandle_t h)
{
    auto* s = static_cast<Stream*>(h);
    return s->out ? s->out->size() : s->size;
}
// Zero says that the data cannot be mapped, so libtiff reads it through ReadProc.
int MapProc(thandle_t, void**, toff_t*)
{
    return 0;
}
void UnmapProc(thandle_t, void*, toff_t)
{
}

// Closing can still write through the Stream, so the Stream, and the vector it writes to, must
// outlive the TiffPtr. The functions here declare them before it for that reason.
struct TiffCloser {
    void operator()(TIFF* t) const { Tiff().TIFFClose(t); }
};
using TiffPtr = std::unique_ptr<TIFF, TiffCloser>;

// Per-handle handlers: GraphicsMagick installs process-wide libtiff handlers that expect its
// own state, so ours must never reach them.
int Quiet(TIFF*, void*, const char*, const char*, va_list)
{
    // Non-zero marks the message as handled, which keeps libtiff from passing it on to the
    // process-wide handlers.
    return 1;
}

TIFF* Open(Stream* s, const char* mode)
{
    if (!Tiff().loaded)
        return nullptr;
    TIFFOpenOptions* options = Tiff().TIFFOpenOptionsAlloc();
    if (!options)
        return nullptr;
    Tiff().TIFFOpenOptionsSetErrorHandlerExtR(options, Quiet, nullptr);
    Tiff().TIFFOpenOptionsSetWarningHandlerExtR(options, Quiet, nullptr);
    TIFF* tif = Tiff().TIFFClientOpenExt(
        "memory", mode, s, ReadProc, WriteProc, SeekProc, CloseProc, SizeProc, MapProc, UnmapProc, options);
    // The handle has taken over the handlers by now, so the options can go whether or not the open
    // succeeded.
    Tiff().TIFFOpenOptionsFree(options);
    return tif;
}

TiffPtr OpenRead(Stream* s)
{
    // The "m" turns off memory mapping, in line with MapProc.
    return TiffPtr(Open(s, "rm"));
}

// Most bytes one byte of data can decode to, for the compressions with a known bound: a
// PackBits pair repeats a byte 128 times, a deflate length code of 2 bits gives 258 bytes,
// and an LZW code of at least 9 bits gives at most 4096 bytes.
uint64_t MaxExpansion(uint16_t compression)
{
    // Worked out: PackBits gives 128 bytes from 2, so 64 for one; deflate gives 258 from 2 bits,
    // so 4 * 258 = 1032; LZW gives 4096 * 8 / 9 = 3640 in whole numbers, plus 1 to round up.
    switch (compression) {
    case COMPRESSION_NONE: return 1;
    case COMPRESSION_PACKBITS: return 64;
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE: return 1032;
    case COMPRESSION_LZW: return 4096 * 8 / 9 + 1;
    default: return 0; // no useful bound (fax, JPEG …)
    }
}

// Checks, before any pixel memory is taken, that every strip or tile the directory needs
// lies inside the data and that the data can hold the picture it declares: a table cut short,
// pointing past the end, or far too small for the size claimed is damage.
bool StripsCanHoldPicture(TIFF* tif, size_t fileSize, uint32_t height)
{
    // Needs a height of at least 1, which Decode has checked: the clamp below has no valid range
    // otherwise.
    const bool tiled = Tiff().TIFFIsTiled(tif);
    const uint32_t count = tiled ? Tiff().TIFFNumberOfTiles(tif) : Tiff().TIFFNumberOfStrips(tif);
    if (count == 0)
        return false;
    uint16_t compression = COMPRESSION_NONE, planar = PLANARCONFIG_CONTIG, spp = 1;
    uint32_t rowsPerStrip = height;
    Tiff().TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    Tiff().TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    Tiff().TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &spp);
    Tiff().TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    // A file without the tag gets a huge default that means one strip for the whole picture, so it
    // is cut to the height; the lower bound keeps a zero out of the division below.
    rowsPerStrip = std::clamp<uint32_t>(rowsPerStrip, 1, height);
    // Rounded up for a short last strip: 100 rows at 32 a strip make 4 strips.
    const uint32_t stripsPerPlane = (height + rowsPerStrip - 1) / rowsPerStrip;
    uint64_t stored = 0;
    for (uint32_t i = 0; i < count; ++i) {
        int error = 0;
        const uint64_t offset = Tiff().TIFFGetStrileOffsetWithErr(tif, i, &error);
        const uint64_t bytes = Tiff().TIFFGetStrileByteCountWithErr(tif, i, &error);
        // The offset is compared first so that fileSize - offset cannot wrap; adding offset and
        // bytes instead could overflow with values from a damaged table. An empty strip counts as
        // damage too.
        if (error || bytes == 0 || offset > fileSize || bytes > fileSize - offset)
            return false;
        if (compression == COMPRESSION_NONE) {
            // With separate planes the strip numbers run on from plane to plane, so the remainder
            // gives the place within a plane. At 4 strips of 32 rows for a height of 100, strip 7
            // starts at row 96 and needs only 4 rows.
            const uint32_t first = (i % stripsPerPlane) * rowsPerStrip;
            const uint64_t needed = tiled ? Tiff().TIFFTileSize64(tif)
                                          : Tiff().TIFFVStripSize64(tif, std::min(rowsPerStrip, height - first));
            if (bytes < needed)
                return false;
        }
        stored += bytes;
    }
    // Without a known bound the check ends here, and only the positions and sizes of the strips
    // have been tested.
    const uint64_t ratio = MaxExpansion(compression);
    if (ratio == 0)
        return true;
    // With separate planes a scanline holds one sample a pixel, so it counts once for each sample;
    // the tile count already covers all planes.
    const uint64_t decoded = tiled
        ? Tiff().TIFFTileSize64(tif) * count
        : Tiff().TIFFScanlineSize64(tif) * height * (planar == PLANARCONFIG_SEPARATE ? spp : 1);
    // For example, an 8-bit RGB picture of 1000 x 1000 decodes to 3,000,000 bytes, so as LZW, at
    // 3641 to 1, it needs at least 824 stored bytes.
    return decoded <= stored * ratio;
}

// Reads the tags of one page, counted from 1, without decoding pixels.
int Info(const uint8_t* data, size_t size, LTFILEINFO* info, bool totalPages, int32_t page)
{
    Stream s { data, nullptr, size, 0 };
    TiffPtr tif = OpenRead(&s);
    if (!tif)
        return LTERR_BAD_DATA;
    int pages = 0;
    // Counting walks the whole chain of directories, so it is skipped when only the first page is
    // asked about.
    if (totalPages || page > 1) {
        // The first directory is already loaded by the open, hence the count goes up before the
        // next one is read. The limit of 65535 ends the walk on a very long chain.
        do
            ++pages;
        while (Tiff().TIFFReadDirectory(tif.get()) && pages < 65535);
        if (page > pages)
            return LTERR_PAGE_NOT_FOUND;
    }
    // Needed after the count too, which leaves the handle on the last directory it reached.
    if (!Tiff().TIFFSetDirectory(tif.get(), tdir_t(page - 1)))
        return LTERR_PAGE_NOT_FOUND;
    uint32_t w = 0, h = 0;
    uint16_t bps = 1, spp = 1, orientation = ORIENTATION_TOPLEFT, compression = COMPRESSION_NONE, extra = 0;
    uint16_t* extraTypes = nullptr;
    if (!Tiff().TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &w)
        || !Tiff().TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &h))
        return LTERR_BAD_DATA;
    Tiff().TIFFGetFieldDefaulted(tif.get(), TIFFTAG_BITSPERSAMPLE, &bps);
    Tiff().TIFFGetFieldDefaulted(tif.get(), TIFFTAG_SAMPLESPERPIXEL, &spp);
    Tiff().TIFFGetFieldDefaulted(tif.get(), TIFFTAG_ORIENTATION, &orientation);
    Tiff().TIFFGetFieldDefaulted(tif.get(), TIFFTAG_COMPRESSION, &compression);
    // Any extra sample is reported as alpha, whatever type the file gives it; Decode uses the same
    // test.
    if (Tiff().TIFFGetField(tif.get(), TIFFTAG_EXTRASAMPLES, &extra, &extraTypes) && extra > 0)
        info->Flags |= FILEINFO_HAS_ALPHA;
    float xr = 0, yr = 0;
    if (Tiff().TIFFGetField(tif.get(), TIFFTAG_XRESOLUTION, &xr)
        && Tiff().TIFFGetField(tif.get(), TIFFTAG_YRESOLUTION, &yr)) {
        // Fractions are cut off, so 72.9 becomes 72, and the unit tag is not consulted.
        info->XResolution = int32_t(xr);
        info->YResolution = int32_t(yr);
    }
    // The sizes are unsigned 32-bit in the file but signed in LTFILEINFO, so larger values are
    // refused before the casts.
    if (w == 0 || h == 0 || w > 0x7FFFFFFF || h > 0x7FFFFFFF)
        return LTERR_BAD_DATA;
    info->Width = int32_t(w);
    info->Height = int32_t(h);
    // Bits for a whole pixel: 3 samples of 8 bits give 24.
    info->BitsPerPixel = int32_t(bps) * spp;
    // The eight TIFF orientation values are passed on as view perspectives by number; anything
    // else counts as upright.
    info->ViewPerspective = orientation >= 1 && orientation <= 8 ? orientation : TOP_LEFT;
    const TIFFCodec* codec = Tiff().TIFFFindCODEC(compression);
    std::snprintf(info->Compression, sizeof info->Compression, "%s", codec ? codec->name : "unknown");
    if (totalPages)
        info->TotalPages = pages;
    return LT_SUCCESS;
}

// A palette of 16-bit indices (GraphicsMagick writes one for a picture of many colours), which
// libtiff's RGBA reader refuses: the rows as stored, each index through the colour map, in the
// RGBA reader's packing. False when a row cannot be read.
bool ReadDeepPalette(TIFF* tif, uint32_t w, uint32_t h, uint32_t* rgba)
{
    // libtiff gives the three maps, 65536 entries each, or fails.
    uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
    // The scanline size must be exactly two bytes a pixel, since TIFFReadScanline writes that many
    // bytes into a row of w indices. Tiled files are left out because they cannot be read by
    // scanline.
    if (Tiff().TIFFIsTiled(tif) || !Tiff().TIFFGetField(tif, TIFFTAG_COLORMAP, &red, &green, &blue)
        || Tiff().TIFFScanlineSize64(tif) != uint64_t(w) * 2)
        return false;
    std::vector<uint16_t> row(w);
    for (uint32_t y = 0; y < h; ++y) {
        if (Tiff().TIFFReadScanline(tif, row.data(), y, 0) < 0)
            return false;
        uint32_t* d = rgba + size_t(y) * w;
        for (uint32_t x = 0; x < w; ++x) {
            const uint16_t i = row[x];
            // Red sits in the lowest byte, then green, blue and an opaque alpha. The map holds
            // 16-bit levels and the high byte is kept: 0xABCD becomes 0xAB. A 16-bit index cannot
            // run past the 65536 entries.
            d[x] = uint32_t(red[i] >> 8) | uint32_t(green[i] >> 8) << 8 | uint32_t(blue[i] >> 8) << 16 | 0xFF000000u;
        }
    }
    return true;
}

// Goes through libtiff's RGBA reader, or ReadDeepPalette for what that refuses, then repacks the
// result as grey, BGR or BGRA. The raster reaches out only when the whole page has been read.
int Decode(const uint8_t* data, size_t size, const DecodeOptions& options, Raster* out)
{
    Stream s { data, nullptr, size, 0 };
    TiffPtr tif = OpenRead(&s);
    if (!tif)
        return LTERR_BAD_DATA;
    if (options.page < 1 || !Tiff().TIFFSetDirectory(tif.get(), tdir_t(options.page - 1)))
        return LTERR_PAGE_NOT_FOUND;
    uint32_t w = 0, h = 0;
    uint16_t orientation = ORIENTATION_TOPLEFT, extra = 0, bps = 1, spp = 1;
    uint16_t* extraTypes = nullptr;
    Tiff().TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &w);
    Tiff().TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &h);
    Tiff().TIFFGetFieldDefaulted(tif.get(), TIFFTAG_ORIENTATION, &orientation);
    Tiff().TIFFGetFieldDefaulted(tif.get(), TIFFTAG_BITSPERSAMPLE, &bps);
    Tiff().TIFFGetFieldDefaulted(tif.get(), TIFFTAG_SAMPLESPERPIXEL, &spp);
    const bool alpha = Tiff().TIFFGetField(tif.get(), TIFFTAG_EXTRASAMPLES, &extra, &extraTypes) && extra > 0;
    if (w == 0 || h == 0)
        return LTERR_BAD_DATA;
    // The size, and then the strip table, are checked before the pixel buffer is taken, so a small
    // damaged file cannot cause a large allocation.
    if (TooManyPixels(w, h))
        return LTERR_IMAGE_TOO_LARGE;
    if (!StripsCanHoldPicture(tif.get(), size, h))
        return LTERR_BAD_DATA;
    // libtiff writes every pixel, so the buffer need not be cleared first.
    std::unique_ptr<uint32_t[]> rgba(new (std::nothrow) uint32_t[size_t(w) * h]);
    if (!rgba)
        return LTERR_NO_MEMORY;
    // Ask for the rows as they are stored (libtiff flips only within a class of orientations);
    // the kit applies the orientation itself.
    int request = ORIENTATION_TOPLEFT;
    // Orientations that swap rows and columns ask for the unswapped one with the same horizontal
    // and vertical direction, for example TOPRIGHT for RIGHTTOP. TOPLEFT, LEFTTOP and unknown
    // values keep the request set above.
    switch (orientation) {
    case ORIENTATION_TOPRIGHT:
    case ORIENTATION_RIGHTTOP: request = ORIENTATION_TOPRIGHT; break;
    case ORIENTATION_BOTRIGHT:
    case ORIENTATION_RIGHTBOT: request = ORIENTATION_BOTRIGHT; break;
    case ORIENTATION_BOTLEFT:
    case ORIENTATION_LEFTBOT: request = ORIENTATION_BOTLEFT; break;
    default: break;
    }
    uint16_t photometric = PHOTOMETRIC_MINISBLACK;
    Tiff().TIFFGetFieldDefaulted(tif.get(), TIFFTAG_PHOTOMETRIC, &photometric);
    // One 16-bit sample a pixel is the only layout ReadDeepPalette can take.
    const bool deepPalette = photometric == PHOTOMETRIC_PALETTE && bps == 16 && spp == 1;
    // Stop at the first strip that cannot be read: a picture with missing parts is no picture.
    if (deepPalette ? !ReadDeepPalette(tif.get(), w, h, rgba.get())
                    : !Tiff().TIFFReadRGBAImageOriented(tif.get(), w, h, rgba.get(), request, 1))
        return LTERR_BAD_DATA;
    // Rows for bottom-origin requests come bottom first; the palette rows come as stored.
    const bool bottomFirst = !deepPalette && (request == ORIENTATION_BOTLEFT || request == ORIENTATION_BOTRIGHT);
    // One sample without alpha makes the three colours equal unless a palette is involved, which
    // the loop below settles by looking at each pixel until it finds a coloured one.
    bool grey = spp == 1 && !alpha;
    // A palette image stays one byte a pixel only when all its colours are grey.
    if (grey && photometric == PHOTOMETRIC_PALETTE) {
        for (size_t i = 0; grey && i < size_t(w) * h; ++i) {
            const uint32_t p = rgba[i];
            grey = TIFFGetR(p) == TIFFGetG(p) && TIFFGetG(p) == TIFFGetB(p);
        }
    }
    Raster raster;
    // Width and height have already passed the limit that Allocate tests, so a refusal is reported
    // as lack of memory.
    if (!raster.Allocate(int32_t(w), int32_t(h), grey ? 1 : alpha ? 4 : 3))
        return LTERR_NO_MEMORY;
    for (uint32_t y = 0; y < h; ++y) {
        const uint32_t* src = rgba.get() + size_t(bottomFirst ? h - 1 - y : y) * w;
        uint8_t* d = raster.Row(int32_t(y));
        for (uint32_t x = 0; x < w; ++x) {
            const uint32_t p = src[x];
            if (grey) {
                d[x] = uint8_t(TIFFGetR(p));
                continue;
            }
            uint8_t* q = d + size_t(x) * raster.channels;
            // Rounded division by alpha: a stored 64 at alpha 128 gives (64 * 255 + 64) / 128 =
            // 128. The cap at 255 catches colours stored above their alpha, and an alpha of 0
            // leaves the value alone, as there is nothing to divide by.
            const uint8_t a = uint8_t(TIFFGetA(p));
            // libtiff premultiplies unassociated alpha; undo it.
            auto un
                = [&](uint32_t v) { return uint8_t(a && alpha ? std::min<uint32_t>(255, (v * 255 + a / 2) / a) : v); };
            // libtiff packs red first, while the raster wants blue first.
            q[0] = un(TIFFGetB(p));
            q[1] = un(TIFFGetG(p));
            q[2] = un(TIFFGetR(p));
            if (raster.channels == 4)
                q[3] = a;
        }
    }
    raster.hasAlpha = alpha;
    *out = std::move(raster);
    return LT_SUCCESS;
}

// Writes one raster as a complete directory. bits only picks between palette or grey, three
// channels and four; the samples themselves are 8 bits wide in each case.
int WritePage(TIFF* tif, const Raster& input, int32_t bits, int pageNumber, int pageCount)
{
    // Works on a copy because the conversions below change the raster in place.
    Raster raster = input;
    // The result may be grey rather than a palette, so the photometric tag further down is chosen
    // from the raster and not from bits.
    if (bits <= 8)
        PaletteRaster(&raster);
    else if (raster.channels == 1)
        ExpandRaster(&raster, bits == 32);
    if (bits > 8 && bits <= 24 && raster.channels == 4) {
        Raster bgr;
        if (!bgr.Allocate(raster.width, raster.height, 3))
            return LTERR_NO_MEMORY;
        for (size_t i = 0; i < size_t(raster.width) * raster.height; ++i)
            std::memcpy(bgr.pixels.data() + i * 3, raster.pixels.data() + i * 4, 3);
        raster = std::move(bgr);
    }
    const int ch = raster.channels;
    Tiff().TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(raster.width));
    Tiff().TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(raster.height));
    Tiff().TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
    Tiff().TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(ch));
    Tiff().TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    Tiff().TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    // The rows are written top down: EncodeTiffPages gets them from BitmapToRaster, which has
    // already applied the orientation.
    Tiff().TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    // libtiff works out the strip size from the length of a scanline, so width, sample count,
    // depth and planar layout must be set before this.
    Tiff().TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, Tiff().TIFFDefaultStripSize(tif, 0));
    if (pageCount > 1) {
        Tiff().TIFFSetField(tif, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
        // Pages are numbered from 0, followed by the total; a single page gets neither tag.
        Tiff().TIFFSetField(tif, TIFFTAG_PAGENUMBER, uint16_t(pageNumber), uint16_t(pageCount));
    }
    std::vector<uint16_t> r, g, b;
    if (ch == 1 && raster.paletted) {
        Tiff().TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_PALETTE);
        r.resize(256);
        g.resize(256);
        b.resize(256);
        for (int i = 0; i < 256; ++i) {
            const LTRGBQUAD q = size_t(i) < raster.palette.size() ? raster.palette[i] : LTRGBQUAD {};
            // Multiplying by 257 spreads 8 bits over 16, so 0xAB becomes 0xABAB and 255 becomes
            // 65535; taking the high byte gives the old value back.
            r[i] = uint16_t(q.rgbRed * 257);
            g[i] = uint16_t(q.rgbGreen * 257);
            b[i] = uint16_t(q.rgbBlue * 257);
        }
        Tiff().TIFFSetField(tif, TIFFTAG_COLORMAP, r.data(), g.data(), b.data());
    } else if (ch == 1) {
        Tiff().TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    } else {
        Tiff().TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        if (ch == 4) {
            // The raster's colours are not multiplied by alpha, and the tag has to say so for
            // readers to blend them correctly.
            const uint16_t kind = EXTRASAMPLE_UNASSALPHA;
            Tiff().TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, uint16_t(1), &kind);
        }
    }
    std::vector<uint8_t> row(raster.Stride());
    for (int32_t y = 0; y < raster.height; ++y) {
        // The red and blue swap is done in a row buffer that is filled afresh for each line.
        std::memcpy(row.data(), raster.Row(y), row.size());
        if (ch >= 3)
            for (int32_t x = 0; x < raster.width; ++x)
                std::swap(row[size_t(x) * ch], row[size_t(x) * ch + 2]);
        if (Tiff().TIFFWriteScanline(tif, row.data(), uint32_t(y), 0) < 0)
            return LTERR_FILE_WRITE;
    }
    // Finishes this page, so that the fields set for the next one go into a new directory.
    return Tiff().TIFFWriteDirectory(tif) ? LT_SUCCESS : LTERR_FILE_WRITE;
}

// Writes the pages into a local vector and hands it over only when all have succeeded, so out is
// untouched on failure.
int EncodeRasters(const std::vector<Raster>& pages, int32_t bits, std::vector<uint8_t>* out)
{
    std::vector<uint8_t> bytes;
    // size stays 0 because a Stream with out set takes its size from the vector.
    Stream s { nullptr, &bytes, 0, 0 };
    TiffPtr tif(Open(&s, "w"));
    if (!tif)
        return LTERR_FILE_WRITE;
    for (size_t i = 0; i < pages.size(); ++i) {
        int r = WritePage(tif.get(), pages[i], bits, int(i), int(pages.size()));
        if (r != LT_SUCCESS)
            return r;
    }
    // Closing may still write to bytes, so the handle has to be closed before the vector is moved
    // away.
    tif.reset();
    *out = std::move(bytes);
    return LT_SUCCESS;
}

int Encode(const Raster& raster, int, int32_t bits, int32_t, const LTSAVEOPTIONS*, std::vector<uint8_t>* out)
{
    return EncodeRasters({ raster }, bits, out);
}

const Codec kTiff { FILE_TIF, "TIFF", Info, Decode, Encode, nullptr };

} // namespace

const Codec& TiffCodec()
{
    return kTiff;
}

// Converts all pages to rasters before the first is written, so memory holds them together. Any
// page that fails to convert fails the whole list, reported as LTERR_NO_MEMORY.
int EncodeTiffPages(const LTPAGELIST& list, int32_t bits, std::vector<uint8_t>* out)
{
    std::vector<Raster> pages;
    for (const LTBITMAP& page : list.Pages) {
        Raster r;
        if (!BitmapToRaster(&page, &r))
            return LTERR_NO_MEMORY;
        pages.push_back(std::move(r));
    }
    if (pages.empty())
        return LTERR_NO_BITMAP;
    // With bits 0 the first page sets the depth for all of them: after an 8-bit first page, a
    // 24-bit second page is reduced to at most 256 colours.
    return EncodeRasters(pages, bits == 0 ? list.Pages.front().BitsPerPixel : bits, out);
}

} // namespace imaging
