#pragma once

// The twelve ready-made display texts a CZPLeadBitmap keeps about its photo (camera, exposure,
// flash, dates, pixel size), and the shot-date rule shared by both bitmap classes.

#include "wintypes.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace content {

struct ZPDateTime;

// Multi-byte texts in code page 949, each zero-terminated inside its 260 bytes.
struct ZPExifTexts {
    static constexpr size_t kEntries = 12;
    static constexpr size_t kEntrySize = 260;
    char entries[kEntries][kEntrySize] {};
};

// The entry shown for an EXIF tag number, -1 for a tag without one.
int ExifTextIndexForTag(uint32_t tag);

// Reads one comment (the imaging kit's comment ids) of a file or buffer: its bytes, empty when
// absent or unreadable.
using ZPCommentReader = std::function<std::vector<uint8_t>(int id)>;

// Fills every entry: first all "정보 없음", then, unless the format carries no EXIF texts, from
// the comments; the last two from the pixel size in memory.
void FillExifTexts(ZPExifTexts& texts, int format, const ZPCommentReader& read, int width, int height);

// "YYYY:MM:DD HH:MM:SS" into the record. Each field is stored as it is read; the first part
// that is not all digits of the right count, or a year outside 1970..3000, a month outside
// 1..12 or a day outside 1..31 answers 0 and leaves the fields read so far.
BOOL ParseShotDate(const char16_t* text, ZPDateTime* out);

// The first of the date comments 22, 23 and 2 that holds a usable 19-character date decides
// the answer (ParseShotDate); 0 when none does.
BOOL ShotDateFromComments(const ZPCommentReader& read, ZPDateTime* out);

// The same rule over the comments of the file at `path`; 0 for a file without a usable date
// or one that cannot be read.
BOOL ShotDateOfFile(const char16_t* path, ZPDateTime* out);

} // namespace content
