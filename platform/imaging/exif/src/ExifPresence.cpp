/*
 * Judges from the container's structure alone whether a picture can carry EXIF tags, without
 * decoding it. JPEG segments and PNG chunks are walked by their lengths until EXIF data or a
 * marker that ends the search turns up. Broken, cut or unknown data answers true; false is kept
 * for null data, GIF, BMP and walks that finished without a find.
 */
#include "exif/ExifPresence.h"

#include <cstring>

namespace exif {

namespace {

bool Starts(const uint8_t* data, size_t size, const char* prefix, size_t length)
{
    return size >= length && std::memcmp(data, prefix, length) == 0;
}

uint32_t BigEndian(const uint8_t* p, int bytes)
{
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value = value << 8 | p[i];
    return value;
}

bool JpegMayHold(const uint8_t* data, size_t size)
{
    constexpr uint8_t kApp1 = 0xE1, kStartOfScan = 0xDA, kEnd = 0xD9;
    size_t pos = 2;
    while (pos + 4 <= size) {
        if (data[pos] != 0xFF)
            return true; // not a marker where one belongs: let exiv2 look
        uint8_t marker = data[++pos];
        while (marker == 0xFF && pos + 1 < size)
            marker = data[++pos];
        ++pos;
        if (marker == kStartOfScan || marker == kEnd)
            return false;
        // These markers carry no length field, so the next marker follows at once.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue;
        if (pos + 2 > size)
            return true;
        // The length counts its own two bytes: with pos 4 and length 34 the payload has 32 bytes
        // and the next marker is at 38. Below 2, length - 2 would wrap round.
        const size_t length = BigEndian(data + pos, 2);
        if (length < 2 || pos + length > size)
            return true;
        if (marker == kApp1 && Starts(data + pos + 2, length - 2, "Exif\0\0", 6))
            return true;
        pos += length;
    }
    return true;
}

bool PngMayHold(const uint8_t* data, size_t size)
{
    constexpr size_t kSignature = 8, kChunkFrame = 12; // length, type, CRC
    constexpr char kRawProfile[] = "Raw profile type";
    size_t pos = kSignature;
    while (pos + kChunkFrame <= size) {
        const size_t length = BigEndian(data + pos, 4);
        const uint8_t* type = data + pos + 4;
        const uint8_t* body = type + 4;
        // The subtraction cannot go below zero after the loop's check, and unlike pos + length it
        // cannot overflow where size_t has 32 bits.
        if (length > size - pos - kChunkFrame)
            return true;
        if (std::memcmp(type, "IEND", 4) == 0)
            return false;
        if (std::memcmp(type, "eXIf", 4) == 0)
            return true;
        const bool text = std::memcmp(type, "tEXt", 4) == 0 || std::memcmp(type, "zTXt", 4) == 0
            || std::memcmp(type, "iTXt", 4) == 0;
        if (text && Starts(body, length, kRawProfile, sizeof kRawProfile - 1))
            return true;
        pos += kChunkFrame + length;
    }
    return true;
}

} // namespace

bool MayHoldExifTags(const uint8_t* data, size_t size)
{
    if (!data)
        return false;
    if (Starts(data, size, "\xFF\xD8", 2))
        return JpegMayHold(data, size);
    if (Starts(data, size, "\x89PNG\r\n\x1A\n", 8))
        return PngMayHold(data, size);
    return !Starts(data, size, "GIF8", 4) && !Starts(data, size, "BM", 2);
}

} // namespace exif
