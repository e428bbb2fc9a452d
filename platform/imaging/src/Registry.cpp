// Which codec reads which bytes: signatures first, the name's extension for the types that
// have none.

#include <cstring>
#include <string>

#include "Codec.h"
#include "winutf.h"

namespace imaging {

namespace {

// The length is passed in because some signatures contain a zero byte, where strlen would stop
// short: "II*\0" has to match on all 4 bytes.
bool StartsWith(const uint8_t* d, size_t n, const char* magic, size_t len, size_t at = 0)
{
    return n >= at + len && std::memcmp(d + at, magic, len) == 0;
}

// The bytes must stand at offset from the start of the data; data too short to reach offset +
// length does not match.
struct Signature {
    int format;
    const char* magic;
    size_t length;
    size_t offset;
};

// Checked in order; the JPEG, TIFF and GIF codecs refine the id themselves.
constexpr Signature kSignatures[] = {
    { FILE_JPEG, "\xFF\xD8\xFF", 3, 0 },
    { FILE_PNG, "\x89PNG\r\n\x1A\n", 8, 0 },
    { FILE_GIF, "GIF87a", 6, 0 },
    { FILE_GIF, "GIF89a", 6, 0 },
    { FILE_BMP, "BM", 2, 0 },
    { FILE_TIF, "II*\0", 4, 0 },
    { FILE_TIF, "MM\0*", 4, 0 },
    { FILE_HDP, "II\xBC", 3, 0 },
    { FILE_PSD, "8BPS", 4, 0 },
    { FILE_RAS, "\x59\xA6\x6A\x95", 4, 0 },
    { FILE_WMF, "\xD7\xCD\xC6\x9A", 4, 0 },
    { FILE_PCD, "PCD_IPI", 7, 2048 },
    { FILE_PSP, "Paint Shop Pro Image File", 25, 0 },
    { FILE_CALS, "srcdocid:", 9, 0 },
    { FILE_CALS, "rtype: 1", 8, 0 },
};

// ext is written in lower case and without the dot, because FormatByExtension compares it with a
// lowered name.
struct Extension {
    const char* ext;
    int format;
};

// Types without a dependable signature, by extension.
constexpr Extension kExtensions[] = {
    { "tga", FILE_TGA },
    { "pct", FILE_PCT },
    { "pict", FILE_PCT },
    { "mac", FILE_MAC },
    { "fax", FILE_FAX },
    { "cal", FILE_CALS },
    { "wmf", FILE_WMF },
    { "pcx", FILE_PCX },
    { "ico", FILE_ICO },
    { "cur", FILE_CUR },
    { "pbm", FILE_PBM },
    { "pgm", FILE_PGM },
    { "ppm", FILE_PPM },
};

struct MagickName {
    int format;
    const char* name;
};

// Being listed here is also what makes CodecForFormat hand a format to MagickCodec(), unless its
// switch names a codec of its own, as it does for PCX, ICO and CUR.
constexpr MagickName kMagickNames[] = {
    { FILE_PCX, "PCX" },
    { FILE_TGA, "TGA" },
    { FILE_ICO, "ICO" },
    { FILE_CUR, "CUR" },
    { FILE_CALS, "CALS" },
    { FILE_FAX, "FAX" },
    { FILE_MAC, "MAC" },
    { FILE_PBM, "PBM" },
    { FILE_PGM, "PGM" },
    { FILE_PPM, "PPM" },
    { FILE_PCD, "PCD" },
    { FILE_PCT, "PICT" },
    { FILE_RAS, "SUN" },
    { FILE_WMF, "WMF" },
};

int FormatByExtension(const char16_t* path)
{
    if (!path)
        return 0;
    std::string name = win32::ToUtf8(path);
    const size_t dot = name.find_last_of('.');
    const size_t slash = name.find_last_of("/\\");
    // A dot before the last separator belongs to a folder: "scans.old/page" has no extension,
    // while "scans.old/page.TGA" gives "tga".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return 0;
    std::string ext = name.substr(dot + 1);
    for (char& c : ext)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    for (const Extension& e : kExtensions)
        if (ext == e.ext)
            return e.format;
    return 0;
}

// Goes from fixed signatures to looser header checks, with Targa last, because a weak test placed
// earlier could claim data that a stronger one identifies.
int FormatBySignature(const uint8_t* d, size_t n)
{
    for (const Signature& s : kSignatures)
        if (StartsWith(d, n, s.magic, s.length, s.offset))
            return s.format;
    if (n >= 12 && StartsWith(d, n, "RIFF", 4) && std::memcmp(d + 8, "ACON", 4) == 0)
        return FILE_ANI;
    // Two zero bytes, type 1 (icon) or 2 (cursor), then an image count that must not be zero. The
    // count keeps out a true-colour Targa header, which can also start 0, 0, 2, 0 but has zeros in
    // the next two bytes when it carries no colour map.
    if (n >= 6 && d[0] == 0 && d[1] == 0 && (d[2] == 1 || d[2] == 2) && d[3] == 0 && (d[4] | d[5]) != 0)
        return d[2] == 1 ? FILE_ICO : FILE_CUR;
    // The digit gives the kind in plain or raw form: 1 and 4 are PBM, 2 and 5 PGM, 3 and 6 PPM.
    if (n >= 2 && d[0] == 'P' && d[1] >= '1' && d[1] <= '6') {
        const char k = char(d[1]);
        return (k == '1' || k == '4') ? FILE_PBM : (k == '2' || k == '5') ? FILE_PGM : FILE_PPM;
    }
    if (n >= 128 && d[0] == 0x0A && d[1] <= 5 && d[2] <= 1 && (d[3] == 1 || d[3] == 2 || d[3] == 4 || d[3] == 8))
        return FILE_PCX;
    // A metafile without the signature in the table: type 1 or 2, then a header size of 9, counted
    // in 16-bit words, which makes the 18 bytes required here.
    if (n >= 2 && ((d[0] == 1 || d[0] == 2) && d[1] == 0) && n >= 18 && d[2] == 9 && d[3] == 0)
        return FILE_WMF;
    // Targa has no signature; accept a header whose every field is plausible.
    if (n >= 18 && d[1] <= 1 && (d[2] == 1 || d[2] == 2 || d[2] == 3 || d[2] == 9 || d[2] == 10 || d[2] == 11)
        && (d[16] == 8 || d[16] == 15 || d[16] == 16 || d[16] == 24 || d[16] == 32) && (d[12] | d[13]) != 0
        && (d[14] | d[15]) != 0 && (d[1] == 1) == (d[2] == 1 || d[2] == 9))
        return FILE_TGA;
    // Zero means not recognised and sends CodecForData on to the extension.
    return 0;
}

} // namespace

const char* MagickNameForFormat(int format)
{
    for (const MagickName& m : kMagickNames)
        if (m.format == format)
            return m.name;
    return nullptr;
}

const Codec* CodecForFormat(int format)
{
    switch (format) {
    case FILE_JPEG:
    case FILE_JPEG_411:
    case FILE_JPEG_422:
    case FILE_EXIF_JPEG_422:
    case FILE_EXIF_JPEG_411: return &JpegCodec();
    case FILE_PNG: return &PngCodec();
    case FILE_BMP: return &BmpCodec();
    case FILE_GIF: return &GifCodec();
    case FILE_TIF: return &TiffCodec();
    case FILE_HDP: return &JxrCodec();
    case FILE_PSD: return &PsdCodec();
    case FILE_PCX: return &PcxCodec();
    case FILE_ANI: return &AniCodec();
    case FILE_ICO:
    case FILE_CUR: return &IcoCodec();
    case FILE_PSP: return nullptr;
    default: return MagickNameForFormat(format) ? &MagickCodec() : nullptr;
    }
}

// The content wins over the name: PNG data in "a.tga" goes to the PNG codec. The format is
// reported even when no codec handles it, but stays unwritten when the data is null or empty.
const Codec* CodecForData(const uint8_t* data, size_t size, const char16_t* path, int* format)
{
    if (!data || size == 0)
        return nullptr;
    int f = FormatBySignature(data, size);
    if (f == 0)
        f = FormatByExtension(path);
    const Codec* codec = f ? CodecForFormat(f) : nullptr;
    if (format)
        *format = f;
    return codec;
}

} // namespace imaging
