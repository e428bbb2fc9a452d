/*
 * Fields are appended to a growing byte vector in little-endian order, without padding.
 * HeaderBytes lays down the common 548 bytes, seven 4-byte fields and a 520-byte path, and the
 * record builders add their payload behind it. Those builders take the header by value and set
 * payloadLength themselves, so a caller's own length is ignored there.
 */
#pragma once

// Builds cache records byte by byte from their documented layout, independently of the record
// classes, so that the tests compare the classes against the format and not against themselves.

#include <cstdint>
#include <string>
#include <vector>

namespace thumbcache_test {

class Bytes {
public:
    Bytes& I32(int32_t v) { return Le(static_cast<uint32_t>(v), 4); }
    Bytes& U32(uint32_t v) { return Le(v, 4); }
    Bytes& I64(int64_t v) { return Le(static_cast<uint64_t>(v), 8); }
    // A 260-unit UTF-16 field, zero-filled.
    Bytes& Text(const std::u16string& text)
    {
        // Units past 260 are dropped, and a text that fills the field has no terminator. "ab"
        // gives 4 bytes and then 516 zeros.
        for (size_t i = 0; i < 260; ++i) {
            const char16_t c = i < text.size() ? text[i] : 0;
            Le(c, 2);
        }
        return *this;
    }
    Bytes& Raw(const std::vector<uint8_t>& raw)
    {
        data.insert(data.end(), raw.begin(), raw.end());
        return *this;
    }
    Bytes& Append(const Bytes& other) { return Raw(other.data); }
    std::string String() const { return std::string(data.begin(), data.end()); }

    std::vector<uint8_t> data;

private:
    // Shifting makes the low byte come first on any host: 0x11223344 with size 4 is stored as 44
    // 33 22 11.
    Bytes& Le(uint64_t v, int size)
    {
        for (int i = 0; i < size; ++i)
            data.push_back(static_cast<uint8_t>(v >> (8 * i)));
        return *this;
    }
};

struct Header {
    int32_t key { 0 };
    uint32_t useLow { 0 }, useHigh { 0 };
    uint32_t sourceLow { 0 }, sourceHigh { 0 };
    uint32_t kind { 7 };
    int32_t payloadLength { 0 };
    std::u16string path;
};

inline Bytes HeaderBytes(const Header& h)
{
    Bytes b;
    b.I32(h.key)
        .U32(h.useLow)
        .U32(h.useHigh)
        .U32(h.sourceLow)
        .U32(h.sourceHigh)
        .U32(h.kind)
        .I32(h.payloadLength)
        .Text(h.path);
    return b;
}

struct ThumbInfo {
    int32_t bits { 0 }, width { 0 }, height { 0 }, orientation { 0 }, user { 1 };
};

// A kind-7 thumbnail record.
inline Bytes ThumbnailBytes(Header h, const ThumbInfo& info, const std::vector<uint8_t>& image)
{
    // The info block is five 4-byte integers, hence 20 bytes ahead of the image.
    h.payloadLength = 20 + static_cast<int32_t>(image.size());
    Bytes b = HeaderBytes(h);
    b.I32(info.bits).I32(info.width).I32(info.height).I32(info.orientation).I32(info.user).Raw(image);
    return b;
}

struct FolderPayload {
    int32_t valid { 1 };
    int32_t largeCount { 0 };
    int64_t largeBytes { 0 };
    int32_t smallCount { 0 };
    int64_t smallBytes { 0 };
    std::u16string largeFile, smallFile;
};

inline Bytes FolderBytes(Header h, const FolderPayload& p)
{
    // 28 bytes of numbers plus two 520-byte names give 1068, so the whole record is 1616 bytes.
    h.payloadLength = 1068;
    Bytes b = HeaderBytes(h);
    b.I32(p.valid)
        .I32(p.largeCount)
        .I64(p.largeBytes)
        .I32(p.smallCount)
        .I64(p.smallBytes)
        .Text(p.largeFile)
        .Text(p.smallFile);
    return b;
}

inline Bytes AppendixBytes(
    const std::u16string& indexPath, int32_t folders, int32_t thumbs, int64_t total, uint32_t kind = 7)
{
    Header h;
    h.key = 100;
    h.kind = kind;
    h.payloadLength = 16;
    h.path = indexPath;
    Bytes b = HeaderBytes(h);
    b.I32(folders).I32(thumbs).I64(total);
    return b;
}

// Byte i is seed + 7 * i modulo 256. Values do not repeat within 256 bytes, so an image read from
// a shifted offset cannot compare equal.
inline std::vector<uint8_t> Pattern(size_t size, uint8_t seed)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(seed + i * 7);
    return bytes;
}

} // namespace thumbcache_test
