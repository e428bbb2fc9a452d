#pragma once

// The arithmetic of the change-all pages, kept apart from their windows: new names, target
// sizes, the format table, the quality factor and the target paths.

#include "suite/batch/ChangeAllItem.h"

#include <array>
#include <span>
#include <string>
#include <string_view>

namespace suite {

namespace changeall {

// ---- Names ----------------------------------------------------------------------------

// The name patterns; B base text, N running number, S current name without its extension.
enum class NamePattern {
    BaseNumber, // B N
    BaseDate, // B YYYYMMDD
    BaseMonthDay, // B MMDD
    BaseNumberMonthDay, // B N MMDD
    BaseNumberDate, // B N YYYYMMDD
    BaseDateNumber, // B YYYYMMDD N
    BaseMonthDayNumber, // B MMDD N
    BaseCurrent, // B S
};

struct NameTypeEntry {
    const char16_t* key;
    NamePattern pattern;
};

// The name-type combo's entries for one photo and for several, in combo order.
std::span<const NameTypeEntry> NameTypes(int rowCount);
NamePattern NamePatternAt(int rowCount, int index);

inline constexpr std::array<const char16_t*, 4> kDigitKeys { u"CHANGE_NAME_SINGLE_NUM", u"CHANGE_NAME_DOUBLE_NUM",
    u"CHANGE_NAME_TRIPLE_NUM", u"CHANGE_NAME_QUAD_NUM" };

// The new name of row `row` (0-based): pattern + "." + the current extension; empty when the
// current name has no ".". Numbers are padded to `digits`, never cut.
std::u16string ComposeName(NamePattern pattern, const std::u16string& base, int row, int digits,
    const std::u16string& currentName, int year, int month, int day);

// The last path component of `path`; the folder part (without a final "/").
std::u16string FileNameOf(const std::u16string& path);
std::u16string FolderOf(const std::u16string& path);

// A new name the worker may write: one path component with a stem and an extension, no
// separator, no NUL or control character, not "." or "..".
bool IsUsableNewName(const std::u16string& name);

// ---- Sizes ----------------------------------------------------------------------------

enum SizeRule { kRuleWidth = 0, kRuleHeight = 1, kRuleWidthHeight = 2 };
inline constexpr int kMaxSide = 9999;

struct PixelSize {
    int width { 0 };
    int height { 0 };
    bool operator==(const PixelSize&) const = default;
};

// Targets by a fixed width (height follows), a fixed height (width follows), both, or a
// percentage (truncated, then capped to 9999 on each side keeping the ratio).
PixelSize TargetByWidth(PixelSize source, int width);
PixelSize TargetByHeight(PixelSize source, int height);
PixelSize TargetByPercent(PixelSize source, int percent);

// ---- Formats --------------------------------------------------------------------------

struct FormatEntry {
    const char16_t* label; // a text key for the first row, the shown text otherwise
    const char16_t* extension;
    int formatId;
};

inline constexpr std::array<FormatEntry, 7> kFormats { {
    { u"CHANGE_ALL_IMGFORMAT_DISABLE", kKeepExtension, 0 },
    { u"JPG", u".jpg", 10 },
    { u"PNG", u".png", 75 },
    { u"BMP", u".bmp", 6 },
    { u"GIF", u".gif", 2 },
    { u"PCX", u".pcx", 1 },
    { u"TIF", u".tif", 3 },
} };
inline constexpr int kFormatKeep = 0;
inline constexpr int kFormatJpeg = 1;

// The bits-per-pixel entries offered for a row of kFormats.
std::span<const int> BitsPerPixelChoices(int formatIndex);

// The JPEG quality factor for a quality of 0..100: 100 -> 2, 0 -> 255, else 255 - q*2.55.
int QualityFactor(int formatId, int quality);
// The JPEG kinds of the image library, written back at factor 2 after a resize.
bool IsJpegFormat(int formatId);

// ---- Paths ----------------------------------------------------------------------------

// folder + source's file name, its extension replaced unless `extension` is kKeepExtension.
std::u16string ComposeTargetPath(
    const std::u16string& folder, const std::u16string& source, const std::u16string& extension);

// The photo's folder with `relative` appended (an absolute text replaces it), ending in "/".
std::u16string AppendFolder(const std::u16string& photoFolder, const std::u16string& relative);

} // namespace changeall

} // namespace suite
