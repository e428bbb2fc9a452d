#pragma once

// What the codecs hand to the kit and take from it: a tightly packed, top-down picture.

#include <cstdint>
#include <memory>
#include <vector>

#include "ltkrn.h"

namespace imaging {

struct Raster {
    int32_t width { 0 };
    int32_t height { 0 };
    int channels { 4 }; // 1 grey or palette index, 3 BGR, 4 BGRA
    bool paletted { false }; // channels 1 with palette
    bool hasAlpha { false }; // channels 4 with meaningful alpha
    std::vector<LTRGBQUAD> palette;
    int32_t transparentIndex { -1 };
    std::vector<uint8_t> pixels;

    size_t Stride() const { return static_cast<size_t>(width) * channels; }
    uint8_t* Row(int32_t y) { return pixels.data() + Stride() * y; }
    const uint8_t* Row(int32_t y) const { return pixels.data() + Stride() * y; }
    // Allocates; false when the size is unreasonable.
    bool Allocate(int32_t w, int32_t h, int ch);
};

// Largest picture the kit will allocate (LtGetMaxPixels), so a lying header cannot ask for
// absurd memory.
inline bool TooManyPixels(int64_t width, int64_t height)
{
    return width * height > LtGetMaxPixels();
}

// What decodes have cost in this process: the pixel bytes taken for pictures (bitmaps and
// rasters) and the rows the streaming decoders produced. Tests read it to know that a decode
// whose data runs out stopped there, by work done rather than by time.
struct DecodeWork {
    uint64_t pixelBytes { 0 };
    uint64_t rows { 0 };
};
DecodeWork DecodeWorkDone();
void CountPixelBytes(size_t bytes);
void CountDecodedRows(int64_t rows);

// A bitmap whose pixels the caller overwrites whole: they are not cleared first.
int AllocateBitmapUncleared(
    LTBITMAP* bitmap, int32_t width, int32_t height, int32_t bits, int order, int viewPerspective);

// Resamples a picture fed a row at a time, top to bottom, into a bitmap of the size wanted (as
// LtResizeBitmap does, to the same bytes): a decoder's rows go straight into the fitted bitmap
// without a bitmap of their own at the decoded size. One thread.
class RowResampler {
public:
    RowResampler();
    ~RowResampler();
    RowResampler(const RowResampler&) = delete;
    RowResampler& operator=(const RowResampler&) = delete;
    // From width x height into all of dst (allocated, bits as the rows given); false when the
    // flags ask for no filtering or dst is paletted: then nothing is set up.
    bool Start(int32_t width, int32_t height, LTBITMAP* dst, uint32_t flags);
    // The source row wanted next (rows before it are not needed); INT32_MAX once dst is whole.
    int32_t Wanted() const;
    // Takes source row Wanted().
    void Push(const uint8_t* row);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// Picture of the bitmap as shown (view perspective applied), as BGR(A) or grey.
bool BitmapToRaster(const LTBITMAP* bitmap, Raster* raster);
// Moves a raster into a bitmap at the bits (0: what the raster has) and order asked for.
int RasterToBitmap(Raster&& raster, int32_t bits, int order, LTBITMAP* bitmap);
// Expands palette/grey rasters to BGR or BGRA.
void ExpandRaster(Raster* raster, bool keepAlpha);
// Reduces a raster to at most 256 colours (exact when it has that few).
void PaletteRaster(Raster* raster);
// Composites a BGRA raster over a colour (COLORREF) into BGR. An alpha channel that is zero
// everywhere carries no transparency (GDI leaves it so) and is dropped as it stands.
void FlattenRaster(Raster* raster, COLORREF background);
// What a picture with transparency is flattened over when it is asked for without alpha
// (24-bit loads, JPEG and other opaque saves): white, as the bitmap objects draw it.
constexpr COLORREF kFlattenBackground = 0xFFFFFF;

} // namespace imaging
