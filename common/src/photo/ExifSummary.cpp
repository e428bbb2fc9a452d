/*
 * Reads EXIF tags from JPEG and TIFF files, writes them into other files and turns some of them
 * into display texts. ExifSummary keeps two independent sets of data: Read fills the raw items
 * that WriteTags and WriteNormalOrientation use, while BuildSummary fills the text slots and the
 * path that the WriteSummary methods need. Both get at a file through CZPExifImageFile, which
 * loads the tags on Open. A fixed table of known tags ties them together, as raw items are keyed
 * by their position in it and not by their id.
 */
#include "common/photo/ExifSummary.h"

#include "common/text/AppText.h"

#include "fileapi.h"
#include "gdiplus.h"
#include "ltfil.h"
#include "stringapiset.h"
#include "wintime.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace common {

namespace {

// Both ends belong to the range; a single tag has first equal to last.
struct TagRange {
    uint32_t first;
    uint32_t last;
    ExifTagGroup group;
};

// The known tags in table order: TIFF tags, EXIF tags, GPS tags, the thumbnail tags of the
// other image library.
constexpr TagRange kTagRanges[] = {
    { 254, 259, ExifTagGroup::Image },
    { 262, 266, ExifTagGroup::Image },
    { 269, 274, ExifTagGroup::Image },
    { 277, 293, ExifTagGroup::Image },
    { 296, 297, ExifTagGroup::Image },
    { 301, 301, ExifTagGroup::Image },
    { 305, 306, ExifTagGroup::Image },
    { 315, 325, ExifTagGroup::Image },
    { 332, 334, ExifTagGroup::Image },
    { 336, 342, ExifTagGroup::Image },
    { 33434, 33434, ExifTagGroup::Photo },
    { 33437, 33437, ExifTagGroup::Photo },
    { 34850, 34850, ExifTagGroup::Photo },
    { 34852, 34852, ExifTagGroup::Photo },
    { 34855, 34856, ExifTagGroup::Photo },
    { 36864, 36864, ExifTagGroup::Photo },
    { 36867, 36868, ExifTagGroup::Photo },
    { 37121, 37122, ExifTagGroup::Photo },
    { 37377, 37386, ExifTagGroup::Photo },
    { 37396, 37396, ExifTagGroup::Photo },
    { 37500, 37500, ExifTagGroup::Photo },
    { 37510, 37510, ExifTagGroup::Photo },
    { 37520, 37522, ExifTagGroup::Photo },
    { 40960, 40965, ExifTagGroup::Photo },
    { 41483, 41484, ExifTagGroup::Photo },
    { 41486, 41488, ExifTagGroup::Photo },
    { 41492, 41493, ExifTagGroup::Photo },
    { 41495, 41495, ExifTagGroup::Photo },
    { 41728, 41730, ExifTagGroup::Photo },
    { 41985, 41996, ExifTagGroup::Photo },
    { 42016, 42016, ExifTagGroup::Photo },
    { 0, 30, ExifTagGroup::Gps },
    { 20488, 20489, ExifTagGroup::ImageOnly },
    { 20498, 20507, ExifTagGroup::ImageOnly },
    { 20512, 20539, ExifTagGroup::ImageOnly },
};

// Expands the ranges into one entry per id at compile time. Too many ids would index past the
// array and stop the build, while too few would leave zero entries at the end.
constexpr std::array<ExifKnownTag, kExifKnownTagCount> MakeTable()
{
    std::array<ExifKnownTag, kExifKnownTagCount> table {};
    size_t at = 0;
    for (const TagRange& r : kTagRanges)
        for (uint32_t id = r.first; id <= r.last; ++id)
            table[at++] = { id, r.group };
    return table;
}

constexpr std::array<ExifKnownTag, kExifKnownTagCount> kKnownTags = MakeTable();
// Pins the positions, which serve as keys for the stored items. Checking the last entry also shows
// that the ranges fill the table completely.
static_assert(kKnownTags[38].id == 306 && kKnownTags[67].id == 36867 && kKnownTags[187].id == 20539);

constexpr uint32_t kDateTime = 306;
constexpr uint32_t kDateTimeOriginal = 36867;
constexpr uint32_t kDateTimeDigitized = 36868;
constexpr uint32_t kPixelXDimension = 40962;
constexpr uint32_t kPixelYDimension = 40963;

// Tags that describe how the source's pixel data is laid out, or point at other parts of its
// file. The saved file has pixels of its own, so carrying these would damage it.
constexpr uint32_t kLayoutTags[] = { 256, 257, 258, 259, 262, 266, 273, 277, 278, 279, 284, 288, 289, 317, 320, 322,
    323, 324, 325, 338, 339, 340, 341, 40965 };

bool IsLayoutTag(uint32_t id)
{
    return std::find(std::begin(kLayoutTags), std::end(kLayoutTags), id) != std::end(kLayoutTags);
}

// Summary tags outside the table; they live in IFD0.
constexpr uint32_t kRating = 18246;
constexpr uint32_t kXPComment = 40092;
constexpr uint32_t kXPKeywords = 40094;

// ImageOnly would fall into the default and pass as an ordinary image tag, so the code that reads
// or writes table tags filters that group out first.
int KitGroup(ExifTagGroup group)
{
    switch (group) {
    case ExifTagGroup::Photo: return EXIF_GROUP_PHOTO;
    case ExifTagGroup::Gps: return EXIF_GROUP_GPS;
    default: return EXIF_GROUP_IMAGE;
    }
}

// Where a tag written by id goes: the table's group, IFD0 for the summary's own tags.
bool GroupForWrite(uint32_t id, ExifTagGroup* group)
{
    const int position = ExifKnownTagPosition(id);
    if (position >= 0) {
        *group = kKnownTags[size_t(position)].group;
        // The group is set even when the answer is false, so callers have to look at the result.
        return *group != ExifTagGroup::ImageOnly;
    }
    // These ids are not in the table, so their group is given here; any other unknown id is
    // refused.
    if (id == kRating || id == kXPComment || id == kXPKeywords || id == 40091 || id == 40093 || id == 40095) {
        *group = ExifTagGroup::Image;
        return true;
    }
    return false;
}

LTEXIFTAG KitTag(uint32_t id, ExifTagGroup group, uint16_t type, const std::vector<uint8_t>& value)
{
    LTEXIFTAG tag;
    // The kit's ids have 16 bits; the largest id in the table, 42016, fits.
    tag.Id = uint16_t(id);
    tag.Group = KitGroup(group);
    tag.Type = type;
    tag.Value = value;
    return tag;
}

// Spells out the byte order, so the result does not depend on the machine: 800 becomes 20 03 00 00
// in hexadecimal.
std::vector<uint8_t> LittleEndian32(uint32_t v)
{
    return { uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24) };
}

// The caller must make sure that four bytes exist from at onwards; nothing is checked here.
uint32_t Read32(const std::vector<uint8_t>& v, size_t at)
{
    return uint32_t(v[at]) | uint32_t(v[at + 1]) << 8 | uint32_t(v[at + 2]) << 16 | uint32_t(v[at + 3]) << 24;
}

// One lookup for the whole process, empty until SetTextLookup installs it.
ExifSummary::TextLookup& Lookup()
{
    static ExifSummary::TextLookup lookup;
    return lookup;
}

struct DefaultText {
    const char16_t* key;
    const char16_t* text;
};

// There is no entry for program 5, because ValueText answers that one itself.
constexpr DefaultText kDefaultTexts[] = {
    { u"EXIFINFO_USE", u"사용됨" },
    { u"EXIFINFO_NOTUSE", u"사용되지 않음" },
    { u"EXIFINFO_NOINFO", u"정보 없음" },
    { u"EXIFINFO_EXPPROG_0", u"정의되지 않음" },
    { u"EXIFINFO_EXPPROG_1", u"수동" },
    { u"EXIFINFO_EXPPROG_2", u"일반 프로그램" },
    { u"EXIFINFO_EXPPROG_3", u"조리개 우선" },
    { u"EXIFINFO_EXPPROG_4", u"셔터 우선" },
    { u"EXIFINFO_EXPPROG_6", u"액션 프로그램" },
    { u"EXIFINFO_EXPPROG_7", u"인물 사진" },
    { u"EXIFINFO_EXPPROG_8", u"풍경 사진" },
};

std::u16string TextOfKey(const char16_t* key)
{
    // An installed lookup replaces the default table completely; the defaults are not tried when
    // it has no text for a key.
    if (Lookup())
        return Lookup()(key);
    for (const DefaultText& t : kDefaultTexts)
        if (std::u16string_view(t.key) == key)
            return t.text;
    return {};
}

// Flash values found in neither list are reported as no information: 16 counts as not used, 25 as
// used, and 2 as unknown.
constexpr uint16_t kFlashNotUsed[] = { 0, 16, 20, 32, 48 };
constexpr uint16_t kFlashUsed[] = { 1, 5, 7, 8, 9, 13, 15, 24, 25, 29, 31, 65, 69, 71, 73, 77, 79, 80, 88, 89, 93, 95 };

std::u16string Format(const char* format, double value)
{
    char line[64];
    std::snprintf(line, sizeof(line), format, value);
    // Widening each char on its own is enough, since formatted numbers are plain ASCII.
    return std::u16string(line, line + std::strlen(line));
}

std::u16string Number(long long value)
{
    const std::string s = std::to_string(value);
    return std::u16string(s.begin(), s.end());
}

// An ASCII value: UTF-8, or code page 949 from older Korean writers.
std::u16string AsciiText(const std::vector<uint8_t>& value)
{
    const char* text = reinterpret_cast<const char*>(value.data());
    // The value may lack its closing zero, so the search stops at the end of the data.
    const size_t length = strnlen(text, value.size());
    if (length == 0 || length > 0x10000)
        return {};
    // Neither encoding yields more UTF-16 units than it has bytes, so the byte count is always
    // enough room.
    std::u16string wide(length, u'\0');
    // The flag makes invalid UTF-8 fail instead of being replaced, and that failure is what leads
    // to code page 949.
    int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, int(length), wide.data(), int(wide.size()));
    if (n <= 0)
        n = MultiByteToWideChar(949, 0, text, int(length), wide.data(), int(wide.size()));
    wide.resize(size_t(std::max(n, 0)));
    return wide;
}

// UTF-16 little-endian bytes, up to the first zero character.
std::u16string Utf16Text(const std::vector<uint8_t>& value)
{
    std::u16string text;
    // The test on i + 1 leaves out a single byte at the end of an odd-sized value.
    for (size_t i = 0; i + 1 < value.size(); i += 2) {
        const char16_t c = char16_t(value[i] | value[i + 1] << 8);
        if (c == 0)
            break;
        text.push_back(c);
    }
    return text;
}

// The first integer of a short or long value.
bool FirstInteger(uint16_t type, const std::vector<uint8_t>& value, long long* out)
{
    // Type 9 is the signed one: four FF bytes give -1 for it and 4294967295 for type 4. Every
    // other type, and a long with fewer than four bytes, is read as an unsigned 16-bit number.
    if ((type == 4 || type == 9) && value.size() >= 4) {
        const uint32_t v = Read32(value, 0);
        *out = type == 9 ? (long long)int32_t(v) : (long long)v;
        return true;
    }
    if (value.size() >= 2) {
        *out = uint16_t(value[0] | value[1] << 8);
        return true;
    }
    return false;
}

} // namespace

const std::array<ExifKnownTag, kExifKnownTagCount>& ExifKnownTags()
{
    return kKnownTags;
}

// The id alone is enough for the search, since no two ranges in the table overlap. Returns -1 for
// an unknown id.
int ExifKnownTagPosition(uint32_t id)
{
    for (size_t i = 0; i < kKnownTags.size(); ++i)
        if (kKnownTags[i].id == id)
            return int(i);
    return -1;
}

// ---- CZPExifImageFile

CZPExifImageFile::CZPExifImageFile()
    : m_tags(std::make_unique<std::vector<LTEXIFTAG>>())
{
}

CZPExifImageFile::~CZPExifImageFile() = default;

// Forgets the earlier tags first, even if opening then fails. With load FALSE only the path is
// kept: Write works, but there are no tags and IsJpegOrTiff answers FALSE.
BOOL CZPExifImageFile::Open(const WCHAR* path, BOOL load)
{
    m_loaded = FALSE;
    m_tags->clear();
    m_path = path ? path : u"";
    if (m_path.empty())
        return FALSE;
    if (!load)
        return TRUE;
    LTFILEINFO info;
    if (LtFileInfo(m_path.c_str(), &info, 0, nullptr) != LT_SUCCESS)
        return FALSE;
    m_format = info.Format;
    m_width = info.Width;
    m_height = info.Height;
    // A file whose metadata cannot be parsed is still a file; it just has no tags.
    if (LtReadExifTags(m_path.c_str(), *m_tags) != LT_SUCCESS)
        m_tags->clear();
    m_loaded = TRUE;
    return TRUE;
}

BOOL CZPExifImageFile::IsJpegOrTiff() const
{
    return m_loaded && (LtIsJpegFormat(m_format) || m_format == FILE_TIF);
}

const std::vector<LTEXIFTAG>& CZPExifImageFile::Tags() const
{
    return *m_tags;
}

// Returns the first tag that matches both id and group, or null. The pointer refers to this
// object's list and is no longer valid after the next Open.
const LTEXIFTAG* CZPExifImageFile::Find(ExifTagGroup group, uint32_t id) const
{
    const int kitGroup = KitGroup(group);
    for (const LTEXIFTAG& t : *m_tags)
        if (t.Id == id && t.Group == kitGroup)
            return &t;
    return nullptr;
}

// Needs only a path. The tags held in memory are not read again, so Find keeps answering with what
// Open loaded.
BOOL CZPExifImageFile::Write(const std::vector<LTEXIFTAG>& tags)
{
    if (m_path.empty())
        return FALSE;
    return LtWriteExifTags(m_path.c_str(), tags) == LT_SUCCESS ? TRUE : FALSE;
}

// ---- ExifSummary: the tags

bool ExifSummary::Read(const WCHAR* path)
{
    // Cleared before anything can fail, so a failed read leaves no items from an earlier photo.
    m_items.clear();
    CZPExifImageFile file;
    if (!file.Open(path, TRUE) || !file.IsJpegOrTiff() || file.Tags().empty())
        return false;
    for (size_t position = 0; position < kKnownTags.size(); ++position) {
        const ExifKnownTag& known = kKnownTags[position];
        if (known.group == ExifTagGroup::ImageOnly)
            continue;
        const LTEXIFTAG* tag = file.Find(known.group, known.id);
        if (!tag || tag->Value.empty())
            continue;
        // The key is the table position, from which the other methods get the id and group back.
        m_items[uint32_t(position)] = ExifTagItem { tag->Id, uint32_t(tag->Value.size()), tag->Type, tag->Value };
    }
    // A photo with only DateTime gets it as its DateTimeOriginal too.
    const uint32_t dateTime = uint32_t(ExifKnownTagPosition(kDateTime));
    const uint32_t original = uint32_t(ExifKnownTagPosition(kDateTimeOriginal));
    // The copy still carries 306 as its own id, but WriteTags takes the id from the position and
    // so writes it as 36867.
    if (m_items.count(dateTime) && !m_items.count(original))
        m_items[original] = m_items[dateTime];
    return true;
}

// Copies the items of the last Read into the picture at path, which must already exist as a JPEG
// or TIFF. Layout tags are left out, and having nothing to write counts as success.
bool ExifSummary::WriteTags(const WCHAR* path)
{
    CZPExifImageFile file;
    if (!file.Open(path, TRUE) || !file.IsJpegOrTiff())
        return false;
    std::vector<LTEXIFTAG> tags;
    for (const auto& [position, item] : m_items) {
        const ExifKnownTag& known = kKnownTags[position];
        if (known.group == ExifTagGroup::ImageOnly || IsLayoutTag(known.id))
            continue;
        if (known.id == kPixelXDimension || known.id == kPixelYDimension) {
            // The saved picture's own size, not the source's.
            const int size = known.id == kPixelXDimension ? file.Width() : file.Height();
            // Written as a 32-bit long whatever type the source used, so the type and the four
            // bytes agree.
            tags.push_back(KitTag(known.id, known.group, 4, LittleEndian32(uint32_t(size))));
            continue;
        }
        tags.push_back(KitTag(known.id, known.group, item.type, item.value));
    }
    if (tags.empty())
        return true;
    return file.Write(tags) != FALSE;
}

// Searches by id, whereas the items are keyed by position. The pointer refers to a stored item, so
// it must not be used after the next Read.
const ExifTagItem* ExifSummary::FindTag(uint32_t tagId) const
{
    for (const auto& [position, item] : m_items)
        if (kKnownTags[position].id == tagId)
            return &item;
    return nullptr;
}

// Marks the picture at path as upright, but only if the last Read found an orientation tag. Call
// it after WriteTags, which carries the source's orientation over.
bool ExifSummary::WriteNormalOrientation(const WCHAR* path)
{
    constexpr uint32_t kOrientationTag = 274;
    constexpr uint16_t kShortType = 3;
    const ExifTagItem* held = FindTag(kOrientationTag);
    if (!held)
        return false;
    // Works on a copy, so the stored item keeps the source's orientation.
    ExifTagItem upright = *held;
    upright.type = kShortType;
    upright.length = 2;
    // A little-endian short of 1, the EXIF value for a picture that needs no turning.
    upright.value = { 1, 0 };
    return WriteTag(kOrientationTag, &upright, path);
}

bool ExifSummary::WriteTag(uint32_t tagId, const ExifTagItem* item, const WCHAR* path)
{
    ExifTagGroup group {};
    if (!item || item->value.empty() || !GroupForWrite(tagId, &group))
        return false;
    CZPExifImageFile file;
    if (!file.Open(path, TRUE) || !file.IsJpegOrTiff())
        return false;
    std::vector<uint8_t> value = item->value;
    // The item's length can shorten the value but never extend it: 10 bytes with length 4 are cut
    // to 4, and with length 20 stay 10. A length of 0 is treated as 1, so at least one byte is
    // written.
    value.resize(std::min<size_t>(value.size(), std::max<size_t>(item->length, 1)));
    return file.Write({ KitTag(tagId, group, item->type, value) }) != FALSE;
}

// ---- ExifSummary: the texts

void ExifSummary::SetTextLookup(TextLookup lookup)
{
    Lookup() = std::move(lookup);
}

// Turns a raw value into display text, choosing the format by tag id. Most values that are too
// short, and tags without a case, give an empty text; the flash is the exception and says that
// there is no information.
std::u16string ExifSummary::ValueText(uint32_t tagId, uint16_t type, const std::vector<uint8_t>& value)
{
    long long integer = 0;
    switch (tagId) {
    case 271:
    case 272:
    case kDateTime:
    case kDateTimeOriginal:
    case kDateTimeDigitized: return AsciiText(value);
    case 33437:
    case 37380:
    case 37386: {
        if (value.size() < 8 || Read32(value, 4) == 0)
            return {};
        // Both halves are read as signed, so an exposure bias of -1 over 3 becomes "-0.3"; 28 over
        // 10 becomes "2.8".
        const double ratio = double(int32_t(Read32(value, 0))) / double(int32_t(Read32(value, 4)));
        return Format(tagId == 37386 ? "%.2f" : "%.1f", ratio);
    }
    case 33434: {
        if (value.size() < 8)
            return {};
        // A zero in either half is replaced by 1, so neither division below can divide by zero.
        const long long n = Read32(value, 0) ? (long long)Read32(value, 0) : 1;
        const long long d = Read32(value, 4) ? (long long)Read32(value, 4) : 1;
        const long long q = n / d;
        // Times under a second become a fraction: 10 over 1250 has quotient 0 and gives 1250 / 10,
        // shown as "1/125". Longer times lose their fraction, so 5 over 2 shows "2".
        if (q <= 0)
            return u"1/" + Number(d / n);
        return Number(q);
    }
    case 34855:
    case kRating:
    case kPixelXDimension:
    case kPixelYDimension: return FirstInteger(type, value, &integer) ? Number(integer) : std::u16string();
    case kXPComment:
    case kXPKeywords: return Utf16Text(value);
    case 37385: {
        // Passing 3 reads the first two bytes as a short, whatever type the file gives.
        if (!FirstInteger(3, value, &integer))
            return TextOfKey(u"EXIFINFO_NOINFO");
        const auto in
            = [&](const auto& list) { return std::find(std::begin(list), std::end(list), integer) != std::end(list); };
        if (in(kFlashNotUsed))
            return TextOfKey(u"EXIFINFO_NOTUSE");
        if (in(kFlashUsed))
            return TextOfKey(u"EXIFINFO_USE");
        return TextOfKey(u"EXIFINFO_NOINFO");
    }
    case 34850: {
        // A short is never negative, so testing the upper end is enough.
        if (!FirstInteger(3, value, &integer) || integer > 8)
            return {};
        if (integer == 5)
            return u"Creative program";
        const std::u16string key = u"EXIFINFO_EXPPROG_" + Number(integer);
        return TextOfKey(key.c_str());
    }
    default: return {};
    }
}

// Fills the text slots from any file that can be opened, not just JPEG or TIFF, and leaves the raw
// items of Read alone. The slots are emptied first, so a failed call leaves no old texts.
bool ExifSummary::BuildSummary(const WCHAR* path, int useFileTime)
{
    for (std::u16string& s : m_summary)
        s.clear();
    CZPExifImageFile file;
    if (!file.Open(path, TRUE))
        return false;
    // The WriteSummary methods write to this path.
    m_summary[kExifSlotPath] = file.Path();

    auto textOf = [&file](ExifTagGroup group, uint32_t id) {
        const LTEXIFTAG* tag = file.Find(group, id);
        return tag ? ValueText(id, tag->Type, tag->Value) : std::u16string();
    };
    struct SlotTag {
        int slot;
        ExifTagGroup group;
        uint32_t id;
    };
    constexpr SlotTag kSlots[] = {
        { kExifSlotMake, ExifTagGroup::Image, 271 },
        { kExifSlotModel, ExifTagGroup::Image, 272 },
        { kExifSlotExposureTime, ExifTagGroup::Photo, 33434 },
        { kExifSlotFNumber, ExifTagGroup::Photo, 33437 },
        { kExifSlotExposureBias, ExifTagGroup::Photo, 37380 },
        { kExifSlotFocalLength, ExifTagGroup::Photo, 37386 },
        { kExifSlotIsoSpeed, ExifTagGroup::Photo, 34855 },
        { kExifSlotPixelWidth, ExifTagGroup::Photo, kPixelXDimension },
        { kExifSlotPixelHeight, ExifTagGroup::Photo, kPixelYDimension },
        { kExifSlotFlash, ExifTagGroup::Photo, 37385 },
        { kExifSlotRating, ExifTagGroup::Image, kRating },
        { kExifSlotKeywords, ExifTagGroup::Image, kXPKeywords },
        { kExifSlotComment, ExifTagGroup::Image, kXPComment },
    };
    for (const SlotTag& s : kSlots)
        m_summary[size_t(s.slot)] = textOf(s.group, s.id);
    // A missing tag gives an empty text, while an empty value gives the wording for no
    // information.
    if (m_summary[kExifSlotFlash].empty())
        m_summary[kExifSlotFlash] = ValueText(37385, 3, {});
    // The real size stands in only when the tag is absent; a tag that is present but unreadable
    // leaves the slot empty.
    if (!file.Find(ExifTagGroup::Photo, kPixelXDimension))
        m_summary[kExifSlotPixelWidth] = Number(file.Width());
    if (!file.Find(ExifTagGroup::Photo, kPixelYDimension))
        m_summary[kExifSlotPixelHeight] = Number(file.Height());

    std::u16string date = textOf(ExifTagGroup::Photo, kDateTimeOriginal);
    // The date is looked for in order: taken, digitized and, only if useFileTime is exactly 1, the
    // file's creation time.
    if (date.empty())
        date = textOf(ExifTagGroup::Photo, kDateTimeDigitized);
    if (date.empty() && useFileTime == 1) {
        WIN32_FILE_ATTRIBUTE_DATA data {};
        FILETIME local {};
        SYSTEMTIME t {};
        // Each call uses the result of the one before, and if one fails the date stays empty.
        if (GetFileAttributesExW(file.Path().c_str(), GetFileExInfoStandard, &data)
            && FileTimeToLocalFileTime(&data.ftCreationTime, &local) && FileTimeToSystemTime(&local, &t)) {
            char line[64];
            // The date parts are joined with dots here, while a date from a tag is shown just as
            // the file stores it.
            std::snprintf(line, sizeof(line), "%04d.%02d.%02d %02d:%02d:%02d", t.wYear, t.wMonth, t.wDay, t.wHour,
                t.wMinute, t.wSecond);
            date.assign(line, line + std::strlen(line));
        }
    }
    m_summary[kExifSlotDate] = date;
    return true;
}

const std::u16string& ExifSummary::GetSummarySlot(int slot) const
{
    // Static, because a reference is returned and must stay valid after the call.
    static const std::u16string empty;
    return slot >= 0 && slot < kExifSlotCount ? m_summary[size_t(slot)] : empty;
}

std::u16string ExifSummary::GetSummaryText(uint32_t tagId) const
{
    struct TagSlot {
        uint32_t id;
        int slot;
    };
    // Both date tags lead to the same slot, since BuildSummary keeps a single date.
    constexpr TagSlot kTagSlots[] = { { 271, kExifSlotMake }, { 272, kExifSlotModel },
        { kDateTimeOriginal, kExifSlotDate }, { kDateTimeDigitized, kExifSlotDate }, { 33434, kExifSlotExposureTime },
        { 33437, kExifSlotFNumber }, { 37380, kExifSlotExposureBias }, { 37386, kExifSlotFocalLength },
        { 34855, kExifSlotIsoSpeed }, { kPixelXDimension, kExifSlotPixelWidth },
        { kPixelYDimension, kExifSlotPixelHeight }, { 37385, kExifSlotFlash }, { kRating, kExifSlotRating },
        { kXPKeywords, kExifSlotKeywords }, { kXPComment, kExifSlotComment } };
    for (const TagSlot& t : kTagSlots)
        if (t.id == tagId)
            return m_summary[size_t(t.slot)];
    return {};
}

// Writes to the file of the last BuildSummary; without one the path is empty and the write fails.
// The text slot is not updated. A value of 5 is stored as the bytes 5 and 0.
bool ExifSummary::WriteSummaryShort(uint32_t tagId, uint16_t value)
{
    ExifTagItem item { tagId, 2, 3, { uint8_t(value), uint8_t(value >> 8) } };
    return WriteTag(tagId, &item, m_summary[kExifSlotPath].c_str());
}

bool ExifSummary::WriteSummaryText(uint32_t tagId, const std::u16string& text)
{
    // Two bytes for each character and two for the closing zero: "ab" takes 6 bytes. This is the
    // form that Utf16Text reads back, so an empty text still writes its closing zero.
    ExifTagItem item { tagId, uint32_t(text.size() * 2 + 2), 1, {} };
    for (char16_t c : text) {
        item.value.push_back(uint8_t(c));
        item.value.push_back(uint8_t(c >> 8));
    }
    item.value.push_back(0);
    item.value.push_back(0);
    return WriteTag(tagId, &item, m_summary[kExifSlotPath].c_str());
}

// ---- The process-wide store

namespace {
std::unique_ptr<ExifSummary>& Instance()
{
    static std::unique_ptr<ExifSummary> instance;
    return instance;
}
} // namespace

// Creates the store on first use and keeps ownership of it. Pointers handed out end with
// ReleaseExifSummary, after which the next call makes a new, empty store.
ExifSummary* GetExifSummary()
{
    if (!Instance())
        Instance() = std::make_unique<ExifSummary>();
    return Instance().get();
}

void ReleaseExifSummary()
{
    Instance().reset();
}

// Finds the GDI+ encoder for a MIME type and returns its index, or -1. Index 0 is a valid answer,
// and clsid may be null if only the index is wanted. GDI+ must have been started before.
int GetEncoderClsid(const WCHAR* mimeType, CLSID* clsid)
{
    if (!mimeType)
        return -1;
    UINT count = 0, size = 0;
    if (Gdiplus::GetImageEncodersSize(&count, &size) != Gdiplus::Ok || count == 0 || size == 0)
        return -1;
    // GDI+ asks for size bytes and not count entries, because the strings that the entries point
    // to lie in the same block. The class id is therefore copied out before the block goes away.
    std::vector<uint8_t> block(size);
    auto* encoders = reinterpret_cast<Gdiplus::ImageCodecInfo*>(block.data());
    if (Gdiplus::GetImageEncoders(count, size, encoders) != Gdiplus::Ok)
        return -1;
    for (UINT i = 0; i < count; ++i) {
        if (encoders[i].MimeType && std::u16string_view(encoders[i].MimeType) == mimeType) {
            if (clsid)
                *clsid = encoders[i].Clsid;
            return int(i);
        }
    }
    return -1;
}

} // namespace common
