/*
 * Finds the EXIF block inside a JPEG, reads a few facts from its first two TIFF directories, and
 * can patch the orientation in place. JpegExifBlock walks the marker segments and yields a pointer
 * into the caller's buffer. ParseExifBlock reads that range through Tiff, and the offsets it
 * records count from the block's first byte. ResetJpegOrientation chains the two and overwrites
 * two bytes, so the JPEG keeps its length.
 */
#include "ExifBlock.h"

#include <cstring>

#include "Codec.h"

namespace imaging {

namespace {

struct Tiff {
    const uint8_t* d;
    size_t n;
    bool be;
    // Subtracting after at <= n is known avoids overflow: with n = 100, at = 98 and len = 4, the
    // test is 4 <= 2 and fails. U16 and U32 check nothing, so this comes first.
    bool Has(size_t at, size_t len) const { return at <= n && len <= n - at; }
    uint16_t U16(size_t at) const
    {
        return be ? uint16_t((d[at] << 8) | d[at + 1]) : uint16_t(d[at] | (d[at + 1] << 8));
    }
    uint32_t U32(size_t at) const
    {
        return be
            ? (uint32_t(d[at]) << 24) | (uint32_t(d[at + 1]) << 16) | (uint32_t(d[at + 2]) << 8) | d[at + 3]
            : uint32_t(d[at]) | (uint32_t(d[at + 1]) << 8) | (uint32_t(d[at + 2]) << 16) | (uint32_t(d[at + 3]) << 24);
    }
};

int32_t Rational(const Tiff& t, uint32_t offset)
{
    if (!t.Has(offset, 8))
        return 0;
    const uint32_t num = t.U32(offset), den = t.U32(offset + 4);
    // The fraction is dropped, so 300/7 gives 42; a zero denominator gives 0.
    return den ? int32_t(num / den) : 0;
}

} // namespace

bool ParseExifBlock(const uint8_t* block, size_t size, ExifSummary* summary)
{
    if (!block || size < 8)
        return false;
    Tiff t { block, size, false };
    if (block[0] == 'M' && block[1] == 'M')
        t.be = true;
    else if (!(block[0] == 'I' && block[1] == 'I'))
        return false;
    if (t.U16(2) != 42)
        return false;
    ExifSummary s;
    s.bigEndian = t.be;
    uint32_t ifd = t.U32(4);
    // The limit of two directories also ends a chain that links back to itself.
    for (int index = 0; index < 2 && ifd != 0; ++index) {
        if (!t.Has(ifd, 2))
            break;
        const uint16_t count = t.U16(ifd);
        // Entries take 12 bytes and the link to the next directory 4, so 3 entries need 40 bytes.
        // This check covers the entry reads and the link read below.
        if (!t.Has(ifd + 2, size_t(count) * 12 + 4))
            break;
        uint32_t thumbOffset = 0, thumbLength = 0;
        for (uint16_t i = 0; i < count; ++i) {
            const size_t e = ifd + 2 + size_t(i) * 12;
            const uint16_t tag = t.U16(e), type = t.U16(e + 2);
            if (index == 0 && tag == 0x0112 && type == 3) {
                s.orientation = t.U16(e + 8);
                s.orientationOffset = e + 8;
            } else if (index == 0 && (tag == 0x011A || tag == 0x011B) && type == 5) {
                (tag == 0x011A ? s.xResolution : s.yResolution) = Rational(t, t.U32(e + 8));
            } else if (index == 1 && tag == 0x0201) {
                thumbOffset = t.U32(e + 8);
            } else if (index == 1 && tag == 0x0202) {
                thumbLength = t.U32(e + 8);
            }
        }
        if (index == 1 && thumbOffset && thumbLength && t.Has(thumbOffset, thumbLength)) {
            s.hasThumbnail = true;
            s.thumbnailOffset = thumbOffset;
            s.thumbnailLength = thumbLength;
        }
        ifd = t.U32(ifd + 2 + size_t(count) * 12);
    }
    *summary = s;
    // A directory running past the block ends the walk but keeps what was found, so true promises
    // a valid header and nothing more.
    return true;
}

bool JpegExifBlock(const uint8_t* data, size_t size, const uint8_t** block, size_t* blockSize)
{
    if (size < 4 || data[0] != 0xFF || data[1] != 0xD8)
        return false;
    ByteReader r { data, size };
    r.Skip(2);
    while (r.ok && r.pos + 4 <= size) {
        if (r.U8() != 0xFF)
            return false;
        uint8_t marker = r.U8();
        while (marker == 0xFF && r.ok)
            marker = r.U8();
        if (marker == 0xD9 || marker == 0xDA)
            return false;
        // These markers stand alone, with no length field to read.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue;
        const uint16_t length = r.B16();
        if (length < 2 || !r.Need(length - 2u))
            return false;
        if (marker == 0xE1 && length >= 8 && std::memcmp(data + r.pos, "Exif\0\0", 6) == 0) {
            *block = data + r.pos + 6;
            *blockSize = length - 8u;
            return true;
        }
        r.Skip(length - 2u);
    }
    return false;
}

void ResetJpegOrientation(std::vector<uint8_t>* jpeg)
{
    const uint8_t* block = nullptr;
    size_t blockSize = 0;
    if (!JpegExifBlock(jpeg->data(), jpeg->size(), &block, &blockSize))
        return;
    ExifSummary s;
    if (!ParseExifBlock(block, blockSize, &s) || s.orientationOffset == 0)
        return;
    // The block pointer is const, so its distance from the start is applied to the vector's
    // writable data.
    uint8_t* value = jpeg->data() + (block - jpeg->data()) + s.orientationOffset;
    value[0] = s.bigEndian ? 0 : 1;
    value[1] = s.bigEndian ? 1 : 0;
}

} // namespace imaging
