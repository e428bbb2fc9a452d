/*
 * Turns a picture's metadata comments into fixed-size display texts in code page 949, and reads
 * its shooting date as numbers. FillExifTexts first puts the "no information" text in each entry
 * and then overwrites those for which the reader callback gives a usable value, so the order
 * matters. ExifTextIndexForTag maps a tag to an index in the same array. The date side is
 * separate: ShotDateOfFile builds a reader over the file's comments, ShotDateFromComments picks
 * one text and ParseShotDate splits it.
 */
#include "content/bitmap/ZPExifTexts.h"

#include "content/bitmap/IZPBitmap.h"

#include "ltfil.h"
#include "stringapiset.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace content {

namespace {

constexpr UINT kKoreanCodePage = 949;

// Korean for "no information", "used" and "not used"; StoreWide converts them to code page 949.
constexpr const char16_t* kNoInfo = u"정보 없음";
constexpr const char16_t* kFlashUsed = u"사용됨";
constexpr const char16_t* kFlashNotUsed = u"사용되지 않음";

// Formats for which no EXIF texts are read.
constexpr int kNoExifFormats[] = { 91, 92, 321 };

// Indexes into ZPExifTexts::entries, and also what ExifTextIndexForTag returns, so the order must
// match what readers of the array expect.
enum Entry {
    kMake,
    kModel,
    kExposureTime,
    kFNumber,
    kExposureBias,
    kFocalLength,
    kIsoSpeed,
    kFlash,
    kShotDate,
    kDigitisedDate,
    kPixelWidth,
    kPixelHeight,
};

struct TagEntry {
    uint32_t tag;
    int entry;
};

// Tags 306 and 36867 share the shot date entry; the other tags have one of their own.
constexpr TagEntry kTagEntries[] = {
    { 271, kMake },
    { 272, kModel },
    { 33434, kExposureTime },
    { 33437, kFNumber },
    { 37380, kExposureBias },
    { 37386, kFocalLength },
    { 34855, kIsoSpeed },
    { 37385, kFlash },
    { 306, kShotDate },
    { 36867, kShotDate },
    { 36868, kDigitisedDate },
    { 40962, kPixelWidth },
    { 40963, kPixelHeight },
};

using EntryText = char[ZPExifTexts::kEntrySize];

// Length of the longest prefix of at most `limit` bytes that does not split a double-byte
// character of code page 949.
size_t CutAtCharacter(const char* text, size_t length, size_t limit)
{
    // A byte from 0x81 to 0xFE opens a two-byte character. With a limit of 3, two such characters
    // (4 bytes) stop after the first and give 2, so no half character is left at the end. A lead
    // byte that ends the text counts as one byte.
    size_t at = 0;
    while (at < length) {
        const auto lead = static_cast<unsigned char>(text[at]);
        const size_t step = (lead >= 0x81 && lead <= 0xFE && at + 1 < length) ? 2 : 1;
        if (at + step > limit)
            break;
        at += step;
    }
    return at;
}

void StoreBytes(EntryText& entry, const char* text, size_t length)
{
    // One byte stays free for the terminator.
    const size_t n = CutAtCharacter(text, length, ZPExifTexts::kEntrySize - 1);
    std::memcpy(entry, text, n);
    entry[n] = 0;
}

void StoreWide(EntryText& entry, const char16_t* text)
{
    // Korean takes two bytes a character here, so the buffer is twice an entry and StoreBytes does
    // the cutting. The returned count includes the terminator, hence strnlen for the real length.
    char bytes[ZPExifTexts::kEntrySize * 2] {};
    const int n = WideCharToMultiByte(kKoreanCodePage, 0, text, -1, bytes, int(sizeof(bytes)), nullptr, nullptr);
    StoreBytes(entry, bytes, n > 0 ? strnlen(bytes, sizeof(bytes)) : 0);
}

void StoreAscii(EntryText& entry, const char* text)
{
    StoreBytes(entry, text, std::strlen(text));
}

// A text value as the file stores it. Modern writers use UTF-8, older Korean ones code page
// 949; UTF-8 with non-ASCII characters is converted so that the entry stays in 949.
void StoreFileText(EntryText& entry, const std::vector<uint8_t>& value)
{
    const char* text = reinterpret_cast<const char*>(value.data());
    const size_t length = strnlen(text, value.size());
    const bool ascii = std::all_of(text, text + length, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (!ascii && length < 0x10000) {
        std::u16string wide(length + 1, u'\0');
        // The strict conversion is the test for UTF-8: the code page 949 bytes C7 D1 are not valid
        // UTF-8, so the call gives 0 and the bytes are stored unchanged below. The length goes in
        // without a terminator, so n counts characters only.
        const int n
            = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, int(length), wide.data(), int(wide.size()));
        if (n > 0) {
            wide.resize(size_t(n));
            StoreWide(entry, wide.c_str());
            return;
        }
    }
    StoreBytes(entry, text, length);
}

// Little-endian, four bytes from `at`; the caller must have checked that they exist.
uint32_t Unsigned32(const std::vector<uint8_t>& v, size_t at)
{
    return uint32_t(v[at]) | uint32_t(v[at + 1]) << 8 | uint32_t(v[at + 2]) << 16 | uint32_t(v[at + 3]) << 24;
}

uint16_t Unsigned16(const std::vector<uint8_t>& v)
{
    return uint16_t(v[0] | v[1] << 8);
}

// A rational value needs eight bytes and a denominator other than 0 to mean anything.
bool ReadRational(const std::vector<uint8_t>& v, uint32_t* numerator, uint32_t* denominator)
{
    if (v.size() < 8)
        return false;
    *numerator = Unsigned32(v, 0);
    *denominator = Unsigned32(v, 4);
    return *denominator != 0;
}

// Writes only the entries whose value is present and long enough; the others keep the text they
// had on entry.
void FillFromComments(ZPExifTexts& texts, const ZPCommentReader& read)
{
    char line[64];
    uint32_t num = 0, den = 0;

    for (const auto& [id, entry] : { std::pair { CMNT_SZMAKE, kMake }, std::pair { CMNT_SZMODEL, kModel },
             std::pair { CMNT_SZDATETIMEORIGINAL, kShotDate },
             std::pair { CMNT_SZDATETIMEDIGITIZED, kDigitisedDate } }) {
        const std::vector<uint8_t> value = read(id);
        if (!value.empty())
            StoreFileText(texts.entries[entry], value);
    }

    if (ReadRational(read(CMNT_EXPOSURETIME), &num, &den)) {
        // Drops shared trailing zeros only: 10/1250 becomes 1/125, while 2/4 stays as it is.
        while (num >= 10 && den >= 10 && num % 10 == 0 && den % 10 == 0) {
            num /= 10;
            den /= 10;
        }
        std::snprintf(line, sizeof(line), "%u/%u", num, den);
        StoreAscii(texts.entries[kExposureTime], line);
    }
    if (ReadRational(read(CMNT_FNUMBER), &num, &den)) {
        std::snprintf(line, sizeof(line), "%.1f", double(num) / double(den));
        StoreAscii(texts.entries[kFNumber], line);
    }
    if (ReadRational(read(CMNT_EXPOSUREBIAS), &num, &den)) {
        // The bias is signed, so both halves are reread as int32_t: -1/3 prints as -0.3, where the
        // unsigned numerator would be 4294967295.
        std::snprintf(line, sizeof(line), "%.1f", double(int32_t(num)) / double(int32_t(den)));
        StoreAscii(texts.entries[kExposureBias], line);
    }
    if (ReadRational(read(CMNT_FOCALLENGTH), &num, &den)) {
        std::snprintf(line, sizeof(line), "%.2f", double(num) / double(den));
        StoreAscii(texts.entries[kFocalLength], line);
    }
    const std::vector<uint8_t> iso = read(CMNT_ISOSPEED);
    // A speed of 0 counts as not given.
    if (iso.size() >= 2 && Unsigned16(iso) >= 1) {
        std::snprintf(line, sizeof(line), "%d", int(Unsigned16(iso)));
        StoreAscii(texts.entries[kIsoSpeed], line);
    }
    const std::vector<uint8_t> flash = read(CMNT_FLASH);
    if (flash.size() >= 2) {
        // Bit 0 says whether the flash fired; the other bits describe its mode.
        StoreWide(texts.entries[kFlash], (Unsigned16(flash) & 1) ? kFlashUsed : kFlashNotUsed);
    }
}

} // namespace

int ExifTextIndexForTag(uint32_t tag)
{
    for (const TagEntry& t : kTagEntries)
        if (t.tag == tag)
            return t.entry;
    return -1;
}

void FillExifTexts(ZPExifTexts& texts, int format, const ZPCommentReader& read, int width, int height)
{
    for (EntryText& entry : texts.entries)
        StoreWide(entry, kNoInfo);
    // These formats keep "no information" throughout, pixel width and height included.
    if (std::find(std::begin(kNoExifFormats), std::end(kNoExifFormats), format) != std::end(kNoExifFormats))
        return;
    if (read)
        FillFromComments(texts, read);
    // The size comes from the caller and not from the comments, so it is filled in even without a
    // reader.
    char line[32];
    std::snprintf(line, sizeof(line), "%d", width);
    StoreAscii(texts.entries[kPixelWidth], line);
    std::snprintf(line, sizeof(line), "%d", height);
    StoreAscii(texts.entries[kPixelHeight], line);
}

namespace {

// One part of a date: exactly `digits` decimal digits.
bool ReadPart(std::u16string_view part, size_t digits, int32_t* value)
{
    if (part.size() != digits)
        return false;
    int32_t v = 0;
    for (char16_t c : part) {
        if (c < u'0' || c > u'9')
            return false;
        v = v * 10 + (c - u'0');
    }
    *value = v;
    return true;
}

} // namespace

// Expects the form "2021:05:03 10:20:30"; the parts are split off at the colons and the space, and
// the seconds run to the end of the text. Fields are stored as they are read, so after a return of
// 0 *out may be partly filled.
BOOL ParseShotDate(const char16_t* text, ZPDateTime* out)
{
    if (!text || !out)
        return 0;
    std::u16string_view rest(text);
    // Takes the part up to the separator (or the end) off the front of the text.
    auto next = [&rest](char16_t separator) {
        const size_t at = rest.find(separator);
        std::u16string_view part = rest.substr(0, at);
        rest = at == std::u16string_view::npos ? std::u16string_view() : rest.substr(at + 1);
        return part;
    };
    if (!ReadPart(next(u':'), 4, &out->year) || out->year < 1970 || out->year > 3000)
        return 0;
    if (!ReadPart(next(u':'), 2, &out->month) || out->month < 1 || out->month > 12)
        return 0;
    if (!ReadPart(next(u' '), 2, &out->day) || out->day < 1 || out->day > 31)
        return 0;
    if (!ReadPart(next(u':'), 2, &out->hour))
        return 0;
    if (!ReadPart(next(u':'), 2, &out->minute))
        return 0;
    if (!ReadPart(next(u':'), 2, &out->second))
        return 0;
    return 1;
}

BOOL ShotDateFromComments(const ZPCommentReader& read, ZPDateTime* out)
{
    if (!read || !out)
        return 0;
    constexpr size_t kDateLength = 19;
    // Tried in this order. A missing, wrong-length or all-zero date passes on to the next id, but
    // the first text that gets past these tests decides the result, even if it does not parse.
    for (int id : { CMNT_SZDATETIMEORIGINAL, CMNT_SZDATETIMEDIGITIZED, CMNT_DATETIME }) {
        const std::vector<uint8_t> value = read(id);
        if (value.empty())
            continue;
        const char* text = reinterpret_cast<const char*>(value.data());
        const size_t length = strnlen(text, value.size());
        if (length != kDateLength)
            continue;
        const std::string date(text, length);
        if (date == "0000:00:00 00:00:00" || date == "(null)")
            continue;
        const std::u16string wide(date.begin(), date.end());
        return ParseShotDate(wide.c_str(), out);
    }
    return 0;
}

BOOL ShotDateOfFile(const char16_t* path, ZPDateTime* out)
{
    if (!path || !*path || !out)
        return 0;
    const ZPCommentReader read = [path](int id) -> std::vector<uint8_t> {
        // Without a buffer the call gives the size; the second call reads the bytes. The result is
        // cut to what was read, and an error gives an empty value, which counts as not present.
        const int size = LtReadFileComment(path, id, nullptr, 0);
        if (size <= 0)
            return {};
        std::vector<uint8_t> bytes(static_cast<size_t>(size));
        const int got = LtReadFileComment(path, id, bytes.data(), uint32_t(bytes.size()));
        bytes.resize(got > 0 ? std::min(bytes.size(), size_t(got)) : 0);
        return bytes;
    };
    return ShotDateFromComments(read, out);
}

} // namespace content
