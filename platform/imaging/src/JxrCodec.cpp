// HD Photo / JPEG XR through jxrlib (reading).

#include <cstdio>

#include "Codec.h"
#include "JxrBridge.h"

namespace imaging {

namespace {

// Turns the bridge's own codes into the library's LTERR values, so the callers below see a single
// set of results.
int Result(int jxr)
{
    switch (jxr) {
    case jxr::kOk: return LT_SUCCESS;
    case jxr::kNoMemory: return LTERR_NO_MEMORY;
    case jxr::kNotSupported: return LTERR_NOT_SUPPORTED;
    // kBadData ends here together with any value not listed, so an unexpected code still counts as
    // a failure.
    default: return LTERR_BAD_DATA;
    }
}

int Info(const uint8_t* data, size_t size, LTFILEINFO* info, bool totalPages, int32_t page)
{
    // The format is treated as a single page: 0 and 1 both mean that page.
    if (page > 1)
        return LTERR_PAGE_NOT_FOUND;
    jxr::Picture p;
    int r = Result(jxr::Probe(data, size, &p));
    if (r != LT_SUCCESS)
        return r;
    info->Width = p.width;
    info->Height = p.height;
    info->BitsPerPixel = p.bitsPerPixel;
    if (p.alpha)
        info->Flags |= FILEINFO_HAS_ALPHA;
    std::snprintf(info->Compression, sizeof info->Compression, "HD Photo");
    if (totalPages)
        info->TotalPages = 1;
    return LT_SUCCESS;
}

int Decode(const uint8_t* data, size_t size, const DecodeOptions& options, Raster* out)
{
    if (options.page > 1)
        return LTERR_PAGE_NOT_FOUND;
    jxr::Picture p;
    // The pixel limit goes down to the bridge so that it has the limit while decoding, not after
    // the pixels have come back.
    int r = Result(jxr::Decode(data, size, LtGetMaxPixels(), &p));
    if (r != LT_SUCCESS)
        return r;
    Raster raster;
    raster.width = p.width;
    raster.height = p.height;
    raster.channels = p.channels;
    // Alpha follows the channel count actually decoded (4 is BGRA), not the picture's alpha field.
    raster.hasAlpha = p.channels == 4;
    raster.pixels = std::move(p.pixels);
    *out = std::move(raster);
    return LT_SUCCESS;
}

const Codec kJxr { FILE_HDP, "HD Photo", Info, Decode, nullptr, nullptr };

} // namespace

const Codec& JxrCodec()
{
    return kJxr;
}

} // namespace imaging
