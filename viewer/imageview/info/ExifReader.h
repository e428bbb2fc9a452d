#pragma once

// The EXIF summary of the information view: the texts of a fixed set of tags of one JPEG or
// TIFF file. Values are read by their EXIF type and count; the summary goes out by value, so a
// caller keeps what it read however many reads follow.

#include "wintypes.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace Gdiplus {
class Image;
}

namespace viewer {

// The common library has an EXIF tag store of that name for the editor; this one is the view's.
namespace infoview {

namespace exiftag {
constexpr uint32_t kMake = 271;
constexpr uint32_t kModel = 272;
constexpr uint32_t kDateTime = 306;
constexpr uint32_t kExposureTime = 33434;
constexpr uint32_t kFNumber = 33437;
constexpr uint32_t kExposureBias = 37380;
constexpr uint32_t kFocalLength = 37386;
constexpr uint32_t kIsoSpeed = 34855;
constexpr uint32_t kPixelXDimension = 40962;
constexpr uint32_t kPixelYDimension = 40963;
constexpr uint32_t kFlash = 37385;
constexpr uint32_t kRating = 18246;
constexpr uint32_t kXPKeywords = 40094;
constexpr uint32_t kXPComment = 40092;
constexpr uint32_t kDateTimeOriginal = 36867;
constexpr uint32_t kDateTimeDigitized = 36868;
constexpr uint32_t kMeteringMode = 37383;
constexpr uint32_t kExposureMode = 41986;
} // namespace exiftag

class ExifSummary {
public:
    static constexpr std::array<uint32_t, 14> kTags { exiftag::kMake, exiftag::kModel, exiftag::kDateTime,
        exiftag::kExposureTime, exiftag::kFNumber, exiftag::kExposureBias, exiftag::kFocalLength, exiftag::kIsoSpeed,
        exiftag::kPixelXDimension, exiftag::kPixelYDimension, exiftag::kFlash, exiftag::kRating, exiftag::kXPKeywords,
        exiftag::kXPComment };

    // Any other tag is ignored.
    void Set(uint32_t tag, std::u16string text);
    // Empty for any other tag.
    std::u16string TextByTag(uint32_t tag) const;
    void Clear();

    std::u16string path;

private:
    std::array<std::u16string, kTags.size()> m_texts;
};

// The summary of a file; none when it is not a JPEG or TIFF with EXIF properties. With the
// fallback, a file without date tags gets its creation time as the date.
std::optional<ExifSummary> ReadExifSummary(LPCWSTR path, bool fileTimeFallback);

// The text form of one tag of a decoded image; `width`/`height` stand in for missing pixel
// dimensions.
std::u16string ExifTagText(const Gdiplus::Image& image, uint32_t tag);

// The process-wide reader: keeps the summary of the last file read.
class ExifReader {
public:
    static ExifReader* GetInstance();

    // 1 when the file is a JPEG or TIFF with EXIF properties, else 0 (the kept summary is then
    // empty but for the path).
    int Read(LPCWSTR path, int fileTimeFallback);
    ExifSummary GetSummary() const { return m_summary; }

private:
    ExifSummary m_summary;
};

// The text of a tag of the last summary read.
std::u16string ExifTextByTag(uint32_t tag);

// The wording of the flash value.
std::u16string FlashText(uint32_t flash);

} // namespace infoview

} // namespace viewer
