#pragma once

// The EXIF tag store: carries a photo's metadata across an edit. Before saving, the editor
// reads the tags of the source file into the store; after saving it writes them all into the
// new file, and for photos whose pixels were turned upright it writes the orientation back as
// normal. Only the tags of a fixed table are carried, and only between JPEG and TIFF files.
//
// The tags are read and set through the imaging kit's metadata calls, so the saved pixels are
// not encoded a second time: only the metadata of the file changes.
//
// The store also keeps display texts of one photo (camera, exposure, date, rating, comments).

#include "wintypes.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct LTEXIFTAG;

namespace common {

// One stored tag. `id` is the id as read (DateTime's value stored for DateTimeOriginal keeps
// 306); writing uses the table id of the position it is stored under.
struct ExifTagItem {
    uint32_t id { 0 };
    uint32_t length { 0 }; // bytes of the value
    uint16_t type { 0 }; // 1 byte, 2 ASCII, 3 short, 4 long, 5 rational, 7 undefined, 9 slong, 10 srational
    std::vector<uint8_t> value;
};

// Where a tag lives in a file's EXIF.
enum class ExifTagGroup : uint8_t {
    Image, // IFD0
    Photo, // the EXIF sub-IFD
    Gps, // the GPS sub-IFD
    ImageOnly, // a tag kept by one image library only (the thumbnail set); never in a file here
};

struct ExifKnownTag {
    uint32_t id;
    ExifTagGroup group;
};

// The table of the 188 known tags, by position.
constexpr size_t kExifKnownTagCount = 188;
const std::array<ExifKnownTag, kExifKnownTagCount>& ExifKnownTags();
// Position of a tag id in the table, -1 when it is not there.
int ExifKnownTagPosition(uint32_t id);

// The file side of one operation: the path and, once opened with loading, the file's format,
// size and EXIF tags.
class CZPExifImageFile {
public:
    CZPExifImageFile();
    ~CZPExifImageFile();
    CZPExifImageFile(const CZPExifImageFile&) = delete;
    CZPExifImageFile& operator=(const CZPExifImageFile&) = delete;

    // Records the path; with `load`, reads what the file holds. FALSE when it cannot be read.
    BOOL Open(const WCHAR* path, BOOL load);
    BOOL IsLoaded() const { return m_loaded; }
    // JPEG (every JPEG kind) or TIFF.
    BOOL IsJpegOrTiff() const;
    const std::u16string& Path() const { return m_path; }
    int Format() const { return m_format; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    const std::vector<LTEXIFTAG>& Tags() const;
    // The first tag of that group and id, or null.
    const LTEXIFTAG* Find(ExifTagGroup group, uint32_t id) const;
    // Sets the tags in the file and rewrites it; FALSE (file unchanged) when that fails.
    BOOL Write(const std::vector<LTEXIFTAG>& tags);

private:
    std::u16string m_path;
    BOOL m_loaded { FALSE };
    int m_format { 0 };
    int m_width { 0 };
    int m_height { 0 };
    std::unique_ptr<std::vector<LTEXIFTAG>> m_tags;
};

// Summary texts, by slot.
enum ExifSummarySlot {
    kExifSlotPath,
    kExifSlotMake,
    kExifSlotModel,
    kExifSlotDate,
    kExifSlotExposureTime,
    kExifSlotFNumber,
    kExifSlotExposureBias,
    kExifSlotFocalLength,
    kExifSlotIsoSpeed,
    kExifSlotPixelWidth,
    kExifSlotPixelHeight,
    kExifSlotFlash,
    kExifSlotRating,
    kExifSlotKeywords,
    kExifSlotComment,
    kExifSlotCount,
};

class ExifSummary {
public:
    // Looks up a text by key (flash and exposure-program labels). The default answers the
    // programs' own Korean texts; the programs hand in their language texts.
    using TextLookup = std::function<std::u16string(const char16_t* key)>;

    // Empties the store, then fills it with the known tags of a JPEG or TIFF file. FALSE (store
    // empty) for other files, unreadable files and files without any tag.
    bool Read(const WCHAR* path);
    // Writes every stored tag into the file. TRUE when the file now holds them (or nothing was
    // stored); FALSE when the file was left unchanged because it is not a JPEG or TIFF file or
    // could not be rewritten.
    bool WriteTags(const WCHAR* path);
    // The first stored item whose table id is `tagId`, or null.
    const ExifTagItem* FindTag(uint32_t tagId) const;
    // Writes one tag into the file. FALSE without an item, for a tag outside the table, or when
    // the file was left unchanged.
    bool WriteTag(uint32_t tagId, const ExifTagItem* item, const WCHAR* path);
    // Writes the stored orientation tag (274) as 1, normal, into the file: for pixels that were
    // written upright. FALSE when no orientation was stored or the file was left unchanged.
    bool WriteNormalOrientation(const WCHAR* path);
    // The stored items by table position.
    const std::map<uint32_t, ExifTagItem>& Items() const { return m_items; }
    void Clear() { m_items.clear(); }

    // Fills the summary texts from the file's tags. `useFileTime` 1: without a date tag the
    // date text is the file's creation time in local time. FALSE when the file cannot be read.
    bool BuildSummary(const WCHAR* path, int useFileTime);
    // The summary text of a tag (271, 272, 36867 or 36868 for the date, 33434, 33437, 37380,
    // 37386, 34855, 40962, 40963, 37385, 18246, 40094, 40092); empty for other tags.
    std::u16string GetSummaryText(uint32_t tagId) const;
    const std::u16string& GetSummarySlot(int slot) const;
    // Put one value into the summary's file and rewrite it: a 16-bit value (type 3), or a
    // UTF-16 text stored as bytes (type 1, two bytes a character plus a terminating zero).
    bool WriteSummaryShort(uint32_t tagId, uint16_t value);
    bool WriteSummaryText(uint32_t tagId, const std::u16string& text);

    static void SetTextLookup(TextLookup lookup);
    // The text of a tag's value as the summary shows it.
    static std::u16string ValueText(uint32_t tagId, uint16_t type, const std::vector<uint8_t>& value);

private:
    std::map<uint32_t, ExifTagItem> m_items;
    std::array<std::u16string, kExifSlotCount> m_summary;
};

// The process-wide store, made on first use.
ExifSummary* GetExifSummary();
// Destroys it at exit.
void ReleaseExifSummary();

// Position of the first image encoder whose MIME type is exactly `mimeType`, and its class id;
// -1 when there is none.
int GetEncoderClsid(const WCHAR* mimeType, CLSID* clsid);

} // namespace common
