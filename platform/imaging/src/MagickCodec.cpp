// The rest of the format table through GraphicsMagick: PCX, TGA, ICO, CUR, CALS, FAX, MacPaint,
// PBM/PGM/PPM, Photo CD, PICT, Sun raster, WMF.

#include <cstdio>
#include <cstring>
#include <mutex>

#include <Magick++.h>

#include "Codec.h"

namespace imaging {

namespace {

void Initialise()
{
    static std::once_flag once;
    std::call_once(once, [] { Magick::InitializeMagick(nullptr); });
}

int FormatOf(const uint8_t* data, size_t size)
{
    int format = 0;
    CodecForData(data, size, nullptr, &format);
    return format;
}

// Reads with the format named, so types without a signature are read as what the name said.
bool ReadImage(const uint8_t* data, size_t size, int format, int32_t page, bool pingOnly, Magick::Image* image)
{
    Initialise();
    const char* name = MagickNameForFormat(format);
    if (!name)
        return false;
    try {
        Magick::Blob blob(data, size);
        image->magick(name);
        if (page > 1)
            image->subRange(1), image->subImage(unsigned(page - 1));
        if (pingOnly)
            image->ping(blob);
        else
            image->read(blob);
    } catch (const Magick::WarningCorruptImage&) {
        return false; // a cut or damaged file, read as far as it went
    } catch (const Magick::Warning&) {
        // Warnings still leave a picture; it is judged by its size below.
    } catch (const std::exception&) {
        return false;
    }
    try {
        return image->columns() > 0 && image->rows() > 0;
    } catch (const std::exception&) {
        return false;
    }
}

int Info(const uint8_t* data, size_t size, LTFILEINFO* info, bool totalPages, int32_t page)
{
    Initialise();
    const int format = info->Format ? info->Format : FormatOf(data, size);
    Magick::Image image;
    if (!ReadImage(data, size, format, page, format != FILE_WMF && format != FILE_FAX && format != FILE_PCD, &image))
        return LTERR_BAD_DATA;
    info->Width = int32_t(image.columns());
    info->Height = int32_t(image.rows());
    const unsigned depth = std::min(image.depth(), 8u);
    int bits = 24;
    switch (format) {
    case FILE_PBM:
    case FILE_FAX:
    case FILE_MAC:
    case FILE_CALS: bits = 1; break;
    case FILE_PGM: bits = int(depth); break;
    default:
        if (image.classType() == Magick::PseudoClass && image.colorMapSize() > 0)
            bits = image.colorMapSize() <= 2 ? 1 : image.colorMapSize() <= 16 ? 4 : 8;
        if (image.matte())
            bits = 32;
    }
    info->BitsPerPixel = bits;
    if (image.matte())
        info->Flags |= FILEINFO_HAS_ALPHA;
    std::snprintf(info->Compression, sizeof info->Compression, "%s", MagickNameForFormat(format));
    if (totalPages)
        info->TotalPages = 1;
    return LT_SUCCESS;
}

int Decode(const uint8_t* data, size_t size, const DecodeOptions& options, Raster* out)
{
    Initialise();
    const int format = options.format ? options.format : FormatOf(data, size);
    Magick::Image image;
    if (!ReadImage(data, size, format, options.page, false, &image))
        return LTERR_BAD_DATA;
    Raster raster;
    const bool alpha = image.matte();
    if (!raster.Allocate(int32_t(image.columns()), int32_t(image.rows()), alpha ? 4 : 3))
        return LTERR_NO_MEMORY;
    try {
        image.write(
            0, 0, image.columns(), image.rows(), alpha ? "BGRA" : "BGR", Magick::CharPixel, raster.pixels.data());
    } catch (const std::exception&) {
        return LTERR_BAD_DATA;
    }
    raster.hasAlpha = alpha;
    *out = std::move(raster);
    return LT_SUCCESS;
}

int Encode(const Raster& input, int format, int32_t bits, int32_t, const LTSAVEOPTIONS*, std::vector<uint8_t>* out)
{
    Initialise();
    const char* name = MagickNameForFormat(format);
    if (!name)
        return LTERR_FILE_FORMAT;
    if (format == FILE_ICO || format == FILE_CUR || format == FILE_WMF || format == FILE_MAC)
        return LTERR_NOT_SUPPORTED; // GraphicsMagick reads these only
    Raster raster = input;
    ExpandRaster(&raster, false);
    try {
        Magick::Image image(unsigned(raster.width), unsigned(raster.height), raster.channels == 4 ? "BGRA" : "BGR",
            Magick::CharPixel, raster.pixels.data());
        image.magick(name);
        if (bits <= 8 && format != FILE_PBM && format != FILE_PGM && format != FILE_PPM) {
            image.quantizeColors(bits <= 1 ? 2 : bits <= 4 ? 16 : 256);
            image.quantize();
        }
        if (format == FILE_PBM || format == FILE_FAX || format == FILE_CALS)
            image.type(Magick::BilevelType);
        else if (format == FILE_PGM)
            image.type(Magick::GrayscaleType);
        Magick::Blob blob;
        image.write(&blob);
        if (blob.length() == 0)
            return LTERR_FILE_WRITE;
        const auto* p = static_cast<const uint8_t*>(blob.data());
        out->assign(p, p + blob.length());
    } catch (const std::exception&) {
        return LTERR_NOT_SUPPORTED;
    }
    return LT_SUCCESS;
}

const Codec kMagick { 0, "GraphicsMagick", Info, Decode, Encode, nullptr };

} // namespace

const Codec& MagickCodec()
{
    return kMagick;
}

} // namespace imaging
