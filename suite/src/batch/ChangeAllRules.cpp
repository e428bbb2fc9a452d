/*
 * Holds the rules behind the batch pages as plain functions without windows or file access:
 * composing names, splitting and joining paths, computing target sizes, and listing format
 * options. The name tables tie each combo box entry to a pattern, so NameTypes and NamePatternAt
 * must be given the same row count. Paths use "/" as their separator throughout.
 */
#include "suite/batch/ChangeAllRules.h"

#include <algorithm>
#include <cmath>

namespace suite {

namespace changeall {

namespace {

// The order here is the order of the combo box entries, and NamePatternAt looks patterns up by
// that position.
constexpr NameTypeEntry kOnePhotoTypes[] {
    { u"CHANGE_NAME_NAMETYPE1", NamePattern::BaseNumber },
    { u"CHANGE_NAME_NAMETYPE2", NamePattern::BaseDate },
    { u"CHANGE_NAME_NAMETYPE3", NamePattern::BaseMonthDay },
    { u"CHANGE_NAME_NAMETYPE4", NamePattern::BaseNumberMonthDay },
    { u"CHANGE_NAME_NAMETYPE7", NamePattern::BaseMonthDayNumber },
};

// The patterns made of base and date alone are absent, because photos taken on the same day would
// all receive the same name.
constexpr NameTypeEntry kSeveralPhotoTypes[] {
    { u"CHANGE_NAME_NAMETYPE1", NamePattern::BaseNumber },
    { u"CHANGE_NAME_NAMETYPE8", NamePattern::BaseCurrent },
    { u"CHANGE_NAME_NAMETYPE5", NamePattern::BaseNumberDate },
    { u"CHANGE_NAME_NAMETYPE4", NamePattern::BaseNumberMonthDay },
    { u"CHANGE_NAME_NAMETYPE6", NamePattern::BaseDateNumber },
    { u"CHANGE_NAME_NAMETYPE7", NamePattern::BaseMonthDayNumber },
};

constexpr int kPngBits[] { 24, 8 };
constexpr int kBmpBits[] { 24, 16, 8, 4 };
constexpr int kGifBits[] { 8, 7, 6, 5, 4, 3, 2, 1 };
constexpr int kOtherBits[] { 24, 8, 4 };
constexpr int kJpegKinds[] { 10, 21, 23, 98, 101 };

constexpr int kBestFactor = 2;
constexpr int kWorstFactor = 255;

// Pads with leading zeros but never cuts: 7 at width 2 gives "07", and 123 at width 2 stays "123".
std::u16string Padded(int value, int width)
{
    std::u16string text;
    for (char c : std::to_string(value))
        text += static_cast<char16_t>(c);
    while (static_cast<int>(text.size()) < width)
        text.insert(text.begin(), u'0');
    return text;
}

// The cast drops the fraction, so adding 0.5 rounds halves up: 2.5 becomes 3. This holds for
// values from zero upwards.
int RoundHalfUp(double value)
{
    return static_cast<int>(value + 0.5);
}

} // namespace

std::span<const NameTypeEntry> NameTypes(int rowCount)
{
    if (rowCount < 2)
        return kOnePhotoTypes;
    return kSeveralPhotoTypes;
}

NamePattern NamePatternAt(int rowCount, int index)
{
    std::span<const NameTypeEntry> types = NameTypes(rowCount);
    if (index < 0 || index >= static_cast<int>(types.size()))
        return NamePattern::BaseNumber;
    return types[static_cast<size_t>(index)].pattern;
}

// Builds base plus the pattern's parts and puts the old extension back. For "IMG.1.jpg" in row 4
// with base "Trip", two digits and 9 March 2024, BaseNumberDate gives "Trip0520240309.jpg": rows
// count from zero, numbers from one.
std::u16string ComposeName(NamePattern pattern, const std::u16string& base, int row, int digits,
    const std::u16string& currentName, int year, int month, int day)
{
    // The last dot separates the extension, so earlier dots stay in the stem.
    const size_t dot = currentName.rfind(u'.');
    if (dot == std::u16string::npos)
        return {};
    const std::u16string stem = currentName.substr(0, dot);
    const std::u16string extension = currentName.substr(dot + 1);
    const std::u16string number = Padded(row + 1, digits);
    const std::u16string date = Padded(year, 4) + Padded(month, 2) + Padded(day, 2);
    const std::u16string monthDay = Padded(month, 2) + Padded(day, 2);

    std::u16string name;
    switch (pattern) {
    case NamePattern::BaseNumber: name = base + number; break;
    case NamePattern::BaseDate: name = base + date; break;
    case NamePattern::BaseMonthDay: name = base + monthDay; break;
    case NamePattern::BaseNumberMonthDay: name = base + number + monthDay; break;
    case NamePattern::BaseNumberDate: name = base + number + date; break;
    case NamePattern::BaseDateNumber: name = base + date + number; break;
    case NamePattern::BaseMonthDayNumber: name = base + monthDay + number; break;
    case NamePattern::BaseCurrent: name = base + stem; break;
    }
    return name + u"." + extension;
}

std::u16string FileNameOf(const std::u16string& path)
{
    const size_t slash = path.rfind(u'/');
    return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

// Returns the folder without a trailing slash, except for the root: "/a/b.jpg" gives "/a",
// "/b.jpg" gives "/", and a bare name gives an empty string.
std::u16string FolderOf(const std::u16string& path)
{
    const size_t slash = path.rfind(u'/');
    if (slash == std::u16string::npos)
        return {};
    return slash == 0 ? std::u16string(u"/") : path.substr(0, slash);
}

bool IsUsableNewName(const std::u16string& name)
{
    if (name.empty() || name == u"." || name == u"..")
        return false;
    for (char16_t c : name)
        if (c < 0x20 || c == u'/' || c == u'\\' || c == 0x7F)
            return false;
    const size_t dot = name.rfind(u'.');
    // Demands text on both sides of the last dot: "a.jpg" passes, while ".jpg", "a." and "a" fail.
    return dot != std::u16string::npos && dot > 0 && dot + 1 < name.size();
}

// Keeps the proportions: 4000 by 3000 at width 1000 gives 1000 by 750. A source without a positive
// width and height returns an empty size, which also avoids dividing by zero.
PixelSize TargetByWidth(PixelSize source, int width)
{
    if (source.width <= 0 || source.height <= 0)
        return {};
    width = std::min(width, kMaxSide);
    const double ratio = static_cast<double>(source.width) / source.height;
    return { width, RoundHalfUp(width / ratio) };
}

PixelSize TargetByHeight(PixelSize source, int height)
{
    if (source.width <= 0 || source.height <= 0)
        return {};
    height = std::min(height, kMaxSide);
    const double ratio = static_cast<double>(source.width) / source.height;
    return { RoundHalfUp(height * ratio), height };
}

PixelSize TargetByPercent(PixelSize source, int percent)
{
    if (source.width <= 0 || source.height <= 0)
        return {};
    const double ratio = static_cast<double>(source.width) / source.height;
    // 64-bit: 9999 % of a large photo overflows 32 bits.
    int64_t width = int64_t(source.width) * percent / 100;
    // Integer division drops the fraction, so 33 % of 1001 is 330.
    int64_t height = int64_t(source.height) * percent / 100;
    // When a side passes the limit, the other is derived again from the source ratio to keep the
    // proportions. The height check comes second and sees the height just recomputed; capping it
    // can only shrink the width, so both sides end within the limit.
    if (width > kMaxSide) {
        width = kMaxSide;
        height = RoundHalfUp(kMaxSide / ratio);
    }
    if (height > kMaxSide) {
        height = kMaxSide;
        width = RoundHalfUp(kMaxSide * ratio);
    }
    return { static_cast<int>(width), static_cast<int>(height) };
}

std::span<const int> BitsPerPixelChoices(int formatIndex)
{
    switch (formatIndex) {
    case 2: return kPngBits;
    case 3: return kBmpBits;
    case 4: return kGifBits;
    default: return kOtherBits;
    }
}

// Turns a quality from 0 to 100 into a factor that runs the other way, where larger means poorer:
// 75 gives 255 - 191 = 64. Other formats get 0.
int QualityFactor(int formatId, int quality)
{
    if (formatId != kFormats[kFormatJpeg].formatId)
        return 0;
    quality = std::clamp(quality, 0, 100);
    // The formula below would give 0 for 100, the same value as for a format without a quality
    // setting.
    if (quality == 100)
        return kBestFactor;
    if (quality == 0)
        return kWorstFactor;
    return kWorstFactor - static_cast<int>(quality / 100.0 * 255.0);
}

bool IsJpegFormat(int formatId)
{
    return std::find(std::begin(kJpegKinds), std::end(kJpegKinds), formatId) != std::end(kJpegKinds);
}

// The folder must already end in "/", as AppendFolder returns it, and the extension must bring its
// own dot. "/out/" with "/a/b.png" and ".jpg" gives "/out/b.jpg".
std::u16string ComposeTargetPath(
    const std::u16string& folder, const std::u16string& source, const std::u16string& extension)
{
    std::u16string name = FileNameOf(source);
    if (extension != kKeepExtension) {
        const size_t dot = name.rfind(u'.');
        if (dot != std::u16string::npos)
            name.erase(dot);
        name += extension;
    }
    return folder + name;
}

// Resolves a folder against the photo's folder and always ends it with "/". From "/a", "b" gives
// "/a/b/", an empty text gives "/a/", and "/c" replaces the photo's folder and gives "/c/".
std::u16string AppendFolder(const std::u16string& photoFolder, const std::u16string& relative)
{
    std::u16string folder = photoFolder;
    if (folder.empty() || folder.back() != u'/')
        folder += u'/';
    if (!relative.empty())
        folder = relative.front() == u'/' ? relative : folder + relative;
    if (folder.back() != u'/')
        folder += u'/';
    return folder;
}

} // namespace changeall

} // namespace suite
