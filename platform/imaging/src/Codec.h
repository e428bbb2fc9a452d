#pragma once

// One codec per file type; the kit picks it by the file's signature (or, for the few types
// without one, by the name's extension).

#include <cstdint>
#include <memory>
#include <vector>

#include "Raster.h"
#include "ltfil.h"

namespace imaging {

struct DecodeOptions {
    int format { 0 }; // what the kit detected (signature or name)
    int32_t page { 1 };
    // A decoder that can shrink while decoding (JPEG DCT scaling) may stop at the smallest
    // size not below this one; 0 asks for the full size.
    int32_t minWidth { 0 };
    int32_t minHeight { 0 };
};

struct Codec {
    int format; // format id reported when the codec has no finer answer
    const char* name;
    int (*info)(const uint8_t* data, size_t size, LTFILEINFO* info, bool totalPages, int32_t page);
    int (*decode)(const uint8_t* data, size_t size, const DecodeOptions& options, Raster* raster);
    int (*encode)(const Raster& raster, int format, int32_t bits, int32_t quality, const LTSAVEOPTIONS* options,
        std::vector<uint8_t>* out); // null: cannot write
    int (*pages)(const uint8_t* data, size_t size, LTPAGELIST* list, int32_t bits, int order); // null: one page
};

const Codec& JpegCodec();
const Codec& PngCodec();
const Codec& BmpCodec();
const Codec& GifCodec();
const Codec& TiffCodec();
const Codec& JxrCodec();
const Codec& PsdCodec();
const Codec& PcxCodec();
const Codec& AniCodec();
const Codec& IcoCodec();
const Codec& MagickCodec();

// Codec for the bytes (path, when given, breaks ties for types without a signature).
const Codec* CodecForData(const uint8_t* data, size_t size, const char16_t* path, int* format);
const Codec* CodecForFormat(int format);

// Magick format name (e.g. "TGA") for a format id the GraphicsMagick codec serves.
const char* MagickNameForFormat(int format);

// Little-endian readers over a bounded buffer.
struct ByteReader {
    const uint8_t* data;
    size_t size;
    size_t pos { 0 };
    bool ok { true };
    bool Need(size_t n)
    {
        if (!ok || n > size || pos > size - n) {
            ok = false;
        }
        return ok;
    }
    uint8_t U8()
    {
        if (!Need(1))
            return 0;
        return data[pos++];
    }
    uint16_t U16()
    {
        if (!Need(2))
            return 0;
        uint16_t v = uint16_t(data[pos] | (data[pos + 1] << 8));
        pos += 2;
        return v;
    }
    uint32_t U32()
    {
        if (!Need(4))
            return 0;
        uint32_t v = uint32_t(data[pos]) | (uint32_t(data[pos + 1]) << 8) | (uint32_t(data[pos + 2]) << 16)
            | (uint32_t(data[pos + 3]) << 24);
        pos += 4;
        return v;
    }
    uint16_t B16()
    {
        if (!Need(2))
            return 0;
        uint16_t v = uint16_t((data[pos] << 8) | data[pos + 1]);
        pos += 2;
        return v;
    }
    uint32_t B32()
    {
        if (!Need(4))
            return 0;
        uint32_t v = (uint32_t(data[pos]) << 24) | (uint32_t(data[pos + 1]) << 16) | (uint32_t(data[pos + 2]) << 8)
            | data[pos + 3];
        pos += 4;
        return v;
    }
    void Skip(size_t n)
    {
        if (Need(n))
            pos += n;
    }
    void Seek(size_t p)
    {
        if (p > size)
            ok = false;
        else
            pos = p;
    }
};

int ReadFileBytes(const char16_t* path, std::vector<uint8_t>* bytes);
// Exactly `bytes` from the file at `offset`; LTERR_FILE_READ when it ends sooner.
int ReadAt(int fd, uint8_t* out, size_t bytes, uint64_t offset);
void SetNameOf(LTFILEINFO* info, const char16_t* path);
// Whole file through a temporary file in the same folder, renamed over the target.
int WriteFileBytes(const char16_t* path, const std::vector<uint8_t>& bytes);

int EncodeGifPages(const LTPAGELIST& list, const LTSAVEOPTIONS* options, std::vector<uint8_t>* out);
int EncodeTiffPages(const LTPAGELIST& list, int32_t bits, std::vector<uint8_t>* out);

// A JPEG read for one decode: the header is parsed once (its EXIF block kept), then the
// pixels go straight into the bitmap at the DCT scale chosen. From a file the stream is read
// through the caller's buffer as the decode goes, never whole.
class JpegReader {
public:
    JpegReader();
    ~JpegReader();
    JpegReader(const JpegReader&) = delete;
    JpegReader& operator=(const JpegReader&) = delete;

    // The file descriptor and the buffer stay the caller's and must outlive the reader.
    int OpenFile(int fd, uint8_t* buffer, size_t capacity, LTFILEINFO* info, bool totalPages);
    int OpenMemory(const uint8_t* data, size_t size, LTFILEINFO* info, bool totalPages);
    // The embedded (EXIF) thumbnail's bytes, inside the reader; false when there is none.
    bool EmbeddedThumbnail(const uint8_t** data, size_t* size) const;
    // One decode at 24 or 32 bits (8 for grey pictures), at the smallest DCT scale not below
    // minWidth x minHeight (0: full size), rows handed to the callback in groups of 16.
    // LTERR_NOT_SUPPORTED (nothing read yet) when the general path must be taken. Without a
    // callback, 1/4 and 1/8 decodes of baseline files are split over threads (`chunks`
    // pieces, 0: by size and cores; see JpegScaledDecoder.h). With `fitFlags` that resample
    // (SIZE_RESAMPLE, SIZE_BICUBIC), the result is minWidth x minHeight exactly, as
    // LtResizeBitmap makes it from the DCT-scaled picture.
    int Decode(int32_t bits, int order, int32_t minWidth, int32_t minHeight, int viewPerspective,
        LTROWCALLBACK callback, void* user, LTFILEINFO* info, LTBITMAP* bitmap, int chunks = 0, uint32_t fitFlags = 0);
    // A stream that ends early after some rows gives those rows (BITMAP_PARTIAL) instead of
    // failing the decode.
    void AllowPartial(bool allow);

private:
    int ReadHeader(LTFILEINFO* info, bool totalPages);
    struct State;
    std::unique_ptr<State> m_state;
};

// JPEG straight into a 24- or 32-bit bitmap, rows handed to the callback as they are decoded;
// LTERR_NOT_SUPPORTED when the general path must be taken.
int DecodeJpegInto(const uint8_t* data, size_t size, int32_t bits, int order, LTROWCALLBACK callback, void* user,
    LTFILEINFO* info, LTBITMAP* bitmap);

// Pending comments (process-wide) carried into the next save.
void WritePendingComments(int format, std::vector<uint8_t>* encoded);

} // namespace imaging
