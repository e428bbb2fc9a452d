// The rest of the format table through GraphicsMagick: PCX, TGA, ICO, CUR, CALS, FAX, MacPaint,
// PBM/PGM/PPM, Photo CD, PICT, Sun raster, WMF.
//
// The library, with the dozens of codec libraries it pulls in, is loaded the first time one of
// these formats is met: linked in, it cost every start of every program tens of milliseconds.

#include <cstdio>
#include <cstring>

#include <magick/api.h>

#include "Codec.h"
#include "win32/SystemLibrary.h"

namespace imaging {

namespace {

// The library's calls, looked up once; `loaded` is false when it could not be had.
#define GLIMMORA_MAGICK_CALLS(X)                                                                                       \
    X(GetExceptionInfo)                                                                                                \
    X(DestroyExceptionInfo) X(CloneImageInfo) X(DestroyImageInfo) X(BlobToImage) X(PingBlob) X(DestroyImage)           \
        X(DispatchImage) X(ConstituteImage) X(GetQuantizeInfo) X(QuantizeImage) X(SetImageType) X(ImageToBlob)         \
            X(MagickFree)

// The X list expands to one function pointer per name here, and the same list is bound in Api(),
// so a new library call is added in the list alone.
struct MagickApi {
    GLIMMORA_MAGICK_CALLS(GLIMMORA_LIBRARY_CALL)
    bool loaded { false };
};

// Gives the table of library calls, which stays marked as not loaded when the library or a call is
// absent. Callers reach it through Session and must check Ready() before using a pointer.
const MagickApi& Api()
{
    return win32::LibraryCalls<MagickApi>(
        GLIMMORA_MAGICK_LIBRARY, [](const win32::SystemLibrary& library, MagickApi& table) {
            bool found = true;
            GLIMMORA_MAGICK_CALLS(GLIMMORA_LIBRARY_BIND)
            decltype(&::InitializeMagick) initialise {};
            // InitializeMagick is bound to a local rather than kept in the table, because only
            // this lookup calls it.
            if (!found || !library.Bind(initialise, "InitializeMagick"))
                return false;
            // GraphicsMagick has to be initialised before its other calls are used, so this runs
            // before the table is handed out.
            initialise(nullptr);
            return true;
        });
}

// What one call into the library owns, released in any case.
struct Session {
    // Declared first: members are initialised in order of declaration, and the constructor's body
    // needs the table.
    const MagickApi& api { Api() };
    ExceptionInfo exception {};
    ImageInfo* info { nullptr };
    Image* image { nullptr };

    Session()
    {
        // GetExceptionInfo must set up the exception before its address goes to another call.
        // CloneImageInfo(nullptr) gives an info with default settings.
        if (api.loaded) {
            api.GetExceptionInfo(&exception);
            info = api.CloneImageInfo(nullptr);
        }
    }
    ~Session()
    {
        // Without the library the exception was never initialised and there are no functions to
        // release anything with.
        if (!api.loaded)
            return;
        if (image)
            api.DestroyImage(image);
        if (info)
            api.DestroyImageInfo(info);
        api.DestroyExceptionInfo(&exception);
    }
    // A copy would hold the same pointers and release them a second time.
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Has to be true before any call through the table. It also covers a failed CloneImageInfo,
    // which leaves info null although the library is there.
    bool Ready() const { return api.loaded && info; }
    // Severities rise from warnings to errors to fatal errors, so this ignores warnings; ReadImage
    // looks at those that matter by itself.
    bool Failed() const { return exception.severity >= ErrorException; }
};

// Taking the field by reference to an array keeps its size known, so a long name is cut and still
// ends in a zero.
void SetName(char (&field)[MaxTextExtent], const char* name)
{
    std::snprintf(field, sizeof field, "%s", name);
}

// Used when the caller names no format. The result is 0 unless CodecForData sets it.
int FormatOf(const uint8_t* data, size_t size)
{
    int format = 0;
    CodecForData(data, size, nullptr, &format);
    return format;
}

// Reads with the format named, so types without a signature are read as what the name said.
bool ReadImage(Session& s, const uint8_t* data, size_t size, int format, int32_t page, bool pingOnly)
{
    // The name is what selects the decoder. Without one the read is refused rather than left to
    // the library's own guess.
    const char* name = MagickNameForFormat(format);
    if (!name || !s.Ready())
        return false;
    SetName(s.info->magick, name);
    // Pages count from 1 and subimages from 0: page 3 becomes subimage 2 with a range of one.
    // Pages 0 and 1 leave the default settings alone.
    if (page > 1) {
        s.info->subimage = unsigned(page - 1);
        s.info->subrange = 1;
    }
    // A ping gives the picture's attributes without its pixels, enough for Info but not for
    // Decode. The image belongs to the session from here on, so the early returns below do not
    // leak it.
    s.image = pingOnly ? s.api.PingBlob(s.info, data, size, &s.exception)
                       : s.api.BlobToImage(s.info, data, size, &s.exception);
    if (!s.image || s.Failed())
        return false;
    // A cut or damaged file, read as far as it went. Other warnings still leave a picture; it is
    // judged by its size.
    if (s.exception.severity == CorruptImageWarning || s.image->exception.severity == CorruptImageWarning
        || s.image->exception.severity >= ErrorException)
        return false;
    return s.image->columns > 0 && s.image->rows > 0;
}

int Info(const uint8_t* data, size_t size, LTFILEINFO* info, bool totalPages, int32_t page)
{
    // The caller's format wins over a look at the data, which cannot tell types that have no
    // signature.
    const int format = info->Format ? info->Format : FormatOf(data, size);
    Session s;
    // WMF, FAX and PCD are read in full, so their size comes from a real decode; the other formats
    // are only pinged.
    if (!ReadImage(s, data, size, format, page, format != FILE_WMF && format != FILE_FAX && format != FILE_PCD))
        return LTERR_BAD_DATA;
    const Image& image = *s.image;
    info->Width = int32_t(image.columns);
    info->Height = int32_t(image.rows);
    // Deeper samples count as 8 bits, the depth Decode delivers: a 16-bit PGM is reported as 8.
    const unsigned depth = std::min(unsigned(image.depth), 8u);
    int bits = 24;
    switch (format) {
    case FILE_PBM:
    case FILE_FAX:
    case FILE_MAC:
    case FILE_CALS: bits = 1; break;
    case FILE_PGM: bits = int(depth); break;
    default:
        // Palette pictures get the smallest of 1, 4 or 8 bits that holds their colours: 2 colours
        // give 1, 3 to 16 give 4, and 200 give 8.
        if (image.storage_class == PseudoClass && image.colors > 0)
            bits = image.colors <= 2 ? 1 : image.colors <= 16 ? 4 : 8;
        // Comes after the palette test on purpose: a palette picture with alpha is reported as 32
        // bits, matching the BGRA that Decode makes.
        if (image.matte)
            bits = 32;
    }
    info->BitsPerPixel = bits;
    if (image.matte)
        info->Flags |= FILEINFO_HAS_ALPHA;
    // The name cannot be null here, since ReadImage has already failed for a format without one.
    std::snprintf(info->Compression, sizeof info->Compression, "%s", MagickNameForFormat(format));
    if (totalPages)
        info->TotalPages = 1;
    return LT_SUCCESS;
}

int Decode(const uint8_t* data, size_t size, const DecodeOptions& options, Raster* out)
{
    const int format = options.format ? options.format : FormatOf(data, size);
    Session s;
    if (!ReadImage(s, data, size, format, options.page, false))
        return LTERR_BAD_DATA;
    Raster raster;
    const bool alpha = s.image->matte;
    if (!raster.Allocate(int32_t(s.image->columns), int32_t(s.image->rows), alpha ? 4 : 3))
        return LTERR_NO_MEMORY;
    // DispatchImage converts to 8-bit samples and writes the rows back to back, so the raster's
    // rows must have no padding and its channel count must agree with the map string.
    if (s.api.DispatchImage(s.image, 0, 0, s.image->columns, s.image->rows, alpha ? "BGRA" : "BGR", CharPixel,
            raster.pixels.data(), &s.exception)
            != MagickPass
        || s.Failed())
        return LTERR_BAD_DATA;
    raster.hasAlpha = alpha;
    *out = std::move(raster);
    return LT_SUCCESS;
}

// Builds an image from the raster, lowers its colours to suit the bits and the format, and copies
// the encoded file into out. The quality and save options are not used; out is touched only on
// success.
int Encode(const Raster& input, int format, int32_t bits, int32_t, const LTSAVEOPTIONS*, std::vector<uint8_t>* out)
{
    const char* name = MagickNameForFormat(format);
    if (!name)
        return LTERR_FILE_FORMAT;
    if (format == FILE_ICO || format == FILE_CUR || format == FILE_WMF || format == FILE_MAC)
        return LTERR_NOT_SUPPORTED; // GraphicsMagick reads these only
    Session s;
    if (!s.Ready())
        return LTERR_NOT_SUPPORTED;
    // ExpandRaster changes its argument, so it works on a copy and the caller's raster stays as it
    // was.
    Raster raster = input;
    ExpandRaster(&raster, false);
    s.image = s.api.ConstituteImage(raster.width, raster.height, raster.channels == 4 ? "BGRA" : "BGR", CharPixel,
        raster.pixels.data(), &s.exception);
    if (!s.image || s.Failed())
        return LTERR_NOT_SUPPORTED;
    SetName(s.image->magick, name);
    SetName(s.info->magick, name);
    // Up to 1 bit gives 2 colours, up to 4 gives 16 and up to 8 gives 256; more than 8 bits keeps
    // full colour. PBM and PGM are left out because SetImageType reduces them below, and PPM keeps
    // its colours whatever the bits.
    if (bits <= 8 && format != FILE_PBM && format != FILE_PGM && format != FILE_PPM) {
        QuantizeInfo quantize;
        s.api.GetQuantizeInfo(&quantize);
        quantize.number_colors = bits <= 1 ? 2 : bits <= 4 ? 16 : 256;
        if (s.api.QuantizeImage(&quantize, s.image) != MagickPass)
            return LTERR_NOT_SUPPORTED;
    }
    if (format == FILE_PBM || format == FILE_FAX || format == FILE_CALS)
        s.api.SetImageType(s.image, BilevelType);
    else if (format == FILE_PGM)
        s.api.SetImageType(s.image, GrayscaleType);
    size_t length = 0;
    void* blob = s.api.ImageToBlob(s.info, s.image, &length, &s.exception);
    if (s.Failed()) {
        s.api.MagickFree(blob);
        return LTERR_NOT_SUPPORTED;
    }
    // An empty result without a reported error still counts as a failed write, so an empty file is
    // never passed off as success.
    if (!blob || length == 0) {
        s.api.MagickFree(blob);
        return LTERR_FILE_WRITE;
    }
    const auto* p = static_cast<const uint8_t*>(blob);
    // The blob comes from the library's allocator and must go back through MagickFree, so its
    // bytes are copied into the caller's vector first.
    out->assign(p, p + length);
    s.api.MagickFree(blob);
    return LT_SUCCESS;
}

// The 0 stands in place of a single format: Info and Decode take theirs from the caller or from
// FormatOf, and Encode from its argument.
const Codec kMagick { 0, "GraphicsMagick", Info, Decode, Encode, nullptr };

} // namespace

const Codec& MagickCodec()
{
    return kMagick;
}

} // namespace imaging
