/*
 * Turns the metadata of a JPEG or TIFF into display strings, one per tag of a fixed list.
 * ReadExifSummary opens the image through GDI+ and calls ExifTagText for each tag; that copies the
 * raw bytes out with ReadItem, decodes them by their stored type and formats the result. A value
 * that is absent, too short or of an unexpected type mostly ends as an empty string rather than an
 * error. ExifReader keeps the last summary for the whole process, and ExifTextByTag answers from
 * it, so Read has to come first. GDI+ must already be started.
 */
#include "imageview/info/ExifReader.h"

#include "common/text/AppText.h"
#include "fileapi.h"
#include "gdiplus.h"
#include "handleapi.h"
#include "stringapiset.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace viewer {

using namespace common;

namespace infoview {

namespace {

constexpr WORD kTypeByte = 1;
constexpr WORD kTypeAscii = 2;
constexpr WORD kTypeShort = 3;
constexpr WORD kTypeLong = 4;
constexpr WORD kTypeRational = 5;
constexpr WORD kTypeUndefined = 7;
constexpr WORD kTypeSLong = 9;
constexpr WORD kTypeSRational = 10;

// A property copied out of GDI+, so it stays valid after the buffer it was read into is gone.
struct Item {
    WORD type { 0 };
    std::vector<uint8_t> bytes; // exactly the item's length
};

// Asks for the size first, because GDI+ writes the PropertyItem header and the value it points to
// into one block supplied by the caller. None means the tag is absent or unreadable, which
// ExifTagText treats differently from a value that is present but cannot be decoded.
std::optional<Item> ReadItem(const Gdiplus::Image& image, uint32_t tag)
{
    const UINT size = image.GetPropertyItemSize(tag);
    if (size < sizeof(Gdiplus::PropertyItem))
        return std::nullopt;
    std::vector<uint8_t> buffer(size);
    auto* item = reinterpret_cast<Gdiplus::PropertyItem*>(buffer.data());
    if (image.GetPropertyItem(tag, size, item) != Gdiplus::Ok || !item->value)
        return std::nullopt;
    // The value lies in the same buffer; never read past it whatever the length says.
    const auto* value = static_cast<const uint8_t*>(item->value);
    const uint8_t* end = buffer.data() + buffer.size();
    if (value < buffer.data() || value > end)
        return std::nullopt;
    // A stated length of 100 with only 20 bytes left in the buffer gives 20.
    const size_t length = std::min<size_t>(item->length, size_t(end - value));
    return Item { item->type, std::vector<uint8_t>(value, value + length) };
}

// Little-endian whatever the host: the bytes 34 12 give 0x1234. The caller must have checked that
// two bytes are there, or four for U32.
uint32_t U16(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8;
}
uint32_t U32(const uint8_t* p)
{
    return U16(p) | U16(p + 2) << 16;
}

// The first value of an integer tag as its type says, none when the item is too short.
std::optional<int64_t> FirstInteger(const Item& item)
{
    const auto& b = item.bytes;
    switch (item.type) {
    case kTypeByte:
    case kTypeUndefined: return b.size() >= 1 ? std::optional<int64_t>(b[0]) : std::nullopt;
    case kTypeShort: return b.size() >= 2 ? std::optional<int64_t>(U16(b.data())) : std::nullopt;
    case kTypeLong: return b.size() >= 4 ? std::optional<int64_t>(U32(b.data())) : std::nullopt;
    // The cast to int32_t restores the sign before widening: FF FF FF FF gives -1 here but
    // 4294967295 as kTypeLong.
    case kTypeSLong: return b.size() >= 4 ? std::optional<int64_t>(int32_t(U32(b.data()))) : std::nullopt;
    default: return std::nullopt;
    }
}

// The first rational; signed for SRATIONAL.
std::optional<std::pair<int64_t, int64_t>> FirstRational(const Item& item)
{
    // Numerator and denominator take four bytes each, numerator first. A zero denominator is
    // passed on, so callers have to deal with it before dividing.
    if (item.bytes.size() < 8)
        return std::nullopt;
    const uint32_t n = U32(item.bytes.data());
    const uint32_t d = U32(item.bytes.data() + 4);
    if (item.type == kTypeRational)
        return std::pair<int64_t, int64_t>(n, d);
    if (item.type == kTypeSRational)
        return std::pair<int64_t, int64_t>(int32_t(n), int32_t(d));
    return std::nullopt;
}

std::u16string Format(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    // Widening char by char is enough because the formatted number is plain ASCII.
    return std::u16string(text, text + std::strlen(text));
}

std::u16string Number(int64_t value)
{
    const std::string text = std::to_string(value);
    return std::u16string(text.begin(), text.end());
}

// ASCII values in the ANSI code page, up to the first zero or the item's end.
std::u16string AnsiText(const Item& item)
{
    if (item.type != kTypeAscii && item.type != kTypeUndefined && item.type != kTypeByte)
        return {};
    const auto zero = std::find(item.bytes.begin(), item.bytes.end(), uint8_t(0));
    const int length = int(zero - item.bytes.begin());
    // MultiByteToWideChar treats a zero length as an error, so an empty text returns early.
    if (length == 0)
        return {};
    const auto* source = reinterpret_cast<const char*>(item.bytes.data());
    // The first call only measures. As the length is passed explicitly, no terminator is counted
    // and the string gets exactly `wide` characters.
    const int wide = MultiByteToWideChar(CP_ACP, 0, source, length, nullptr, 0);
    if (wide <= 0)
        return {};
    std::u16string out(size_t(wide), u'\0');
    MultiByteToWideChar(CP_ACP, 0, source, length, out.data(), wide);
    return out;
}

// The XP tags: UTF-16 little-endian bytes, up to the first zero character or the item's end.
std::u16string XpText(const Item& item)
{
    std::u16string out;
    // The `i + 1` bound drops an odd last byte instead of reading past the end.
    for (size_t i = 0; i + 1 < item.bytes.size(); i += 2) {
        const char16_t c = char16_t(U16(item.bytes.data() + i));
        if (c == 0)
            break;
        out.push_back(c);
    }
    return out;
}

// Gives the tag's slot, or kTags.size() for a tag outside the list. Set and TextByTag rely on that
// value failing their bounds check, and m_texts has the same size and order as kTags.
size_t IndexOf(uint32_t tag)
{
    const auto& tags = ExifSummary::kTags;
    return size_t(std::find(tags.begin(), tags.end(), tag) - tags.begin());
}

std::u16string CreationTimeText(LPCWSTR path)
{
    // Sharing for read and write lets the open succeed while another program has the file open for
    // writing.
    HANDLE file
        = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return {};
    FILETIME created {};
    const BOOL ok = GetFileTime(file, &created, nullptr, nullptr);
    // Closed before the result is checked, so the failure path does not leak the handle.
    CloseHandle(file);
    if (!ok)
        return u"";
    WCHAR text[64] {};
    FormatFileTime(created, text, 64);
    return text;
}

} // namespace

void ExifSummary::Set(uint32_t tag, std::u16string text)
{
    const size_t i = IndexOf(tag);
    if (i < m_texts.size())
        m_texts[i] = std::move(text);
}

std::u16string ExifSummary::TextByTag(uint32_t tag) const
{
    const size_t i = IndexOf(tag);
    return i < m_texts.size() ? m_texts[i] : std::u16string();
}

// Empties the texts but leaves `path` as it is.
void ExifSummary::Clear()
{
    for (auto& text : m_texts)
        text.clear();
}

std::u16string FlashText(uint32_t flash)
{
    // Only the lowest bit decides: 25 (binary 11001) counts as used, 16 (binary 10000) as not
    // used.
    return (flash & 1) ? u"플래시 사용" : u"플래시 사용 안 함";
}

std::u16string ExifTagText(const Gdiplus::Image& image, uint32_t tag)
{
    const std::optional<Item> item = ReadItem(image, tag);
    // Only a missing item falls back to the decoded image's own size. A dimension tag that is
    // present with a type FirstInteger does not know gives an empty text instead.
    if (!item) {
        if (tag == exiftag::kPixelXDimension)
            return Number(image.GetWidth());
        if (tag == exiftag::kPixelYDimension)
            return Number(image.GetHeight());
        return {};
    }
    switch (tag) {
    case exiftag::kMake:
    case exiftag::kModel:
    case exiftag::kDateTime:
    case exiftag::kDateTimeOriginal:
    case exiftag::kDateTimeDigitized: return AnsiText(*item);
    case exiftag::kRating:
    case exiftag::kIsoSpeed:
    case exiftag::kPixelXDimension:
    case exiftag::kPixelYDimension: {
        const auto value = FirstInteger(*item);
        return value ? Number(*value) : std::u16string();
    }
    case exiftag::kExposureTime: {
        const auto r = FirstRational(*item);
        if (!r)
            return {};
        // Zeros become 1 so that neither n / d nor d / n below can divide by zero.
        const int64_t n = r->first == 0 ? 1 : r->first;
        const int64_t d = r->second == 0 ? 1 : r->second;
        // Integer division picks the form: 10/1250 gives 0, so the text is "1/" and 1250 / 10,
        // that is "1/125"; 2/1 gives "2". Remainders are cut off, so 3/2 reads "1".
        if (n / d <= 0)
            return u"1/" + Number(d / n);
        return Number(n / d);
    }
    case exiftag::kFNumber:
    case exiftag::kExposureBias:
    case exiftag::kFocalLength: {
        const auto r = FirstRational(*item);
        if (!r || r->second == 0)
            return {};
        // Focal length gets two decimals, the other two one: 28/10 as an F number reads "2.8",
        // 50/1 as a focal length "50.00".
        return Format(tag == exiftag::kFocalLength ? "%.2f" : "%.1f", double(r->first) / double(r->second));
    }
    case exiftag::kXPKeywords:
    case exiftag::kXPComment: return XpText(*item);
    case exiftag::kFlash: {
        const auto value = FirstInteger(*item);
        return value ? FlashText(uint32_t(*value)) : std::u16string();
    }
    default: return {};
    }
}

std::optional<ExifSummary> ReadExifSummary(LPCWSTR path, bool fileTimeFallback)
{
    if (!path || !*path)
        return std::nullopt;
    std::unique_ptr<Gdiplus::Image> image(Gdiplus::Image::FromFile(path));
    // FromFile can return an object even when loading failed, so the status is checked as well as
    // the pointer.
    if (!image || image->GetLastStatus() != Gdiplus::Ok || image->GetPropertyCount() < 1)
        return std::nullopt;
    GUID format {};
    image->GetRawFormat(&format);
    if (format != Gdiplus::ImageFormatJPEG && format != Gdiplus::ImageFormatTIFF)
        return std::nullopt;
    ExifSummary summary;
    summary.path = path;
    for (uint32_t tag : { exiftag::kMake, exiftag::kModel, exiftag::kExposureTime, exiftag::kFNumber,
             exiftag::kExposureBias, exiftag::kFocalLength, exiftag::kIsoSpeed, exiftag::kPixelXDimension,
             exiftag::kPixelYDimension, exiftag::kFlash, exiftag::kRating, exiftag::kXPComment, exiftag::kXPKeywords })
        summary.Set(tag, ExifTagText(*image, tag));
    // The first date that is not empty wins and is stored under kDateTime. The two source tags are
    // not in kTags, so Set would ignore them under their own numbers.
    for (uint32_t tag : { exiftag::kDateTimeOriginal, exiftag::kDateTimeDigitized, exiftag::kDateTimeOriginal }) {
        std::u16string date = ExifTagText(*image, tag);
        if (!date.empty()) {
            summary.Set(exiftag::kDateTime, std::move(date));
            break;
        }
    }
    // Runs after the loop so that the file's creation time never replaces a date found in the
    // image.
    if (summary.TextByTag(exiftag::kDateTime).empty() && fileTimeFallback)
        summary.Set(exiftag::kDateTime, CreationTimeText(path));
    return summary;
}

ExifReader* ExifReader::GetInstance()
{
    // Built on the first call and kept until the process ends; callers must not delete it.
    static ExifReader reader;
    return &reader;
}

int ExifReader::Read(LPCWSTR path, int fileTimeFallback)
{
    std::optional<ExifSummary> summary = ReadExifSummary(path, fileTimeFallback != 0);
    if (!summary) {
        // A failed read also replaces the kept summary, so texts of the previous file cannot be
        // shown for this one.
        m_summary = ExifSummary {};
        m_summary.path = path ? path : u"";
        return 0;
    }
    m_summary = std::move(*summary);
    return 1;
}

std::u16string ExifTextByTag(uint32_t tag)
{
    // GetSummary returns a copy, so each call copies all the texts; to get several tags, take the
    // summary once.
    return ExifReader::GetInstance()->GetSummary().TextByTag(tag);
}

} // namespace infoview

} // namespace viewer
