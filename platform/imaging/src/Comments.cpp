// Comments and EXIF tags through our exiv2 module (exif/ExifLibrary.h); the pending comments
// carried into the next save; the embedded (EXIF) thumbnail.

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <new>

#include "Codec.h"
#include "ExifBlock.h"
#include "exif/ExifLibrary.h"

namespace imaging {

namespace {

// TIFF field type numbers as the standard defines them: 2 is ASCII text, 3 is a 16-bit SHORT.
constexpr uint16_t kAsciiType = 2;
constexpr uint16_t kShortType = 3;
constexpr uint16_t kOrientationTag = 0x0112;

// The group is compared with strcmp against the name the exif module reports, so its spelling must
// match exactly. The tag number alone is not enough, because CommentOf tests both.
struct CommentTag {
    int id;
    const char* group;
    uint16_t tag;
};

// The kit's numbered comments and the EXIF tags they stand for.
constexpr CommentTag kComments[] = {
    { CMNT_DATETIME, "Image", 0x0132 }, // DateTime
    { CMNT_SZDESC, "Image", 0x010E }, // ImageDescription
    { CMNT_SZMAKE, "Image", 0x010F }, // Make
    { CMNT_SZMODEL, "Image", 0x0110 }, // Model
    { CMNT_SZSOFTWARE, "Image", 0x0131 }, // Software
    { CMNT_SZARTIST, "Image", 0x013B }, // Artist
    { CMNT_SZCOPYRIGHT, "Image", 0x8298 }, // Copyright
    { CMNT_SZDATETIMEORIGINAL, "Photo", 0x9003 }, // DateTimeOriginal
    { CMNT_SZDATETIMEDIGITIZED, "Photo", 0x9004 }, // DateTimeDigitized
    { CMNT_EXPOSUREBIAS, "Photo", 0x9204 }, // ExposureBiasValue
    { CMNT_FLASH, "Photo", 0x9209 }, // Flash
    { CMNT_FOCALLENGTH, "Photo", 0x920A }, // FocalLength
    { CMNT_EXPOSURETIME, "Photo", 0x829A }, // ExposureTime
    { CMNT_FNUMBER, "Photo", 0x829D }, // FNumber
    { CMNT_ISOSPEED, "Photo", 0x8827 }, // ISOSpeedRatings
};

// Null for an id without a row in the table. CMNT_JPEG_COMMENT and CMNT_EXIF_BLOCK have none: they
// have calls of their own, and the callers handle them before or apart from this look-up.
const CommentTag* TagOf(int id)
{
    for (const CommentTag& c : kComments)
        if (c.id == id)
            return &c;
    return nullptr;
}

// Gate for both ways of writing metadata. For other formats WritePendingComments leaves the
// encoded bytes as they are without a sign, while LtWriteExifTags answers LTERR_NOT_SUPPORTED.
bool CanCarryMetadata(int format)
{
    return LtIsJpegFormat(format) || format == FILE_PNG || format == FILE_TIF;
}

// Guards g_pending. Hold it just for the map access; the metadata work runs on a copy.
std::mutex g_pendingLock;
// Keyed by comment id, so setting an id twice keeps the later value. A save does not empty the
// map: entries stay for the following saves until they are erased through LtSetComment or
// LtClearComments.
std::map<int, std::vector<uint8_t>> g_pending;

const exif::Calls& Exif()
{
    return exif::Module();
}

// A buffer call (GlimmoraExifBuffer) filling a vector. Calls handed to the module never throw.
uint8_t* IntoVector(void* context, size_t size)
{
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    try {
        out->resize(size);
    } catch (const std::bad_alloc&) {
        // Null tells the module that there is no buffer to fill; the exception must not cross the
        // call.
        return nullptr;
    }
    return out->data();
}

// A tag's value as the kit hands it out: texts end with a zero.
std::vector<uint8_t> ValueBytes(uint16_t type, const uint8_t* value, size_t size)
{
    std::vector<uint8_t> bytes(value, value + size);
    // A text of "abc" without its zero grows from 3 to 4 bytes, one that already ends in zero
    // stays as it is, and an empty text becomes a single zero byte. Other types are passed on
    // unchanged.
    if (type == kAsciiType && (bytes.empty() || bytes.back() != 0))
        bytes.push_back(0);
    return bytes;
}

// The comment's bytes in the metadata of an encoded file.
bool CommentOf(GlimmoraExifImage* image, int id, std::vector<uint8_t>* out)
{
    if (id == CMNT_JPEG_COMMENT) {
        // The text arrives without its end mark being checked, so a zero is added in any case.
        // When the call succeeds with no text, the value is that one zero byte and still counts as
        // found.
        if (Exif().GlimmoraExifComment(image, IntoVector, out) != GLIMMORA_EXIF_OK)
            return false;
        out->push_back(0);
        return true;
    }
    // The raw block gets no zero at its end, and an empty one counts as missing.
    if (id == CMNT_EXIF_BLOCK)
        return Exif().GlimmoraExifBlock(image, IntoVector, out) == GLIMMORA_EXIF_OK && !out->empty();
    const CommentTag* wanted = TagOf(id);
    if (!wanted)
        return false;
    struct Search {
        const CommentTag* wanted;
        std::vector<uint8_t>* out;
        bool found { false };
    } search { wanted, out };
    // First of the list, as a look-up by key finds it; a failure further on does not matter.
    Exif().GlimmoraExifTags(
        image,
        [](void* context, const char* group, uint16_t tag, uint16_t type, const uint8_t* value, size_t size) {
            auto* s = static_cast<Search*>(context);
            if (s->found || tag != s->wanted->tag || std::strcmp(group, s->wanted->group) != 0)
                return;
            // Set before the copy, so that a later tag with the same key cannot take the place of
            // the first when memory runs out. The cleared vector then makes the search report no
            // value.
            s->found = true;
            try {
                *s->out = ValueBytes(type, value, size);
            } catch (const std::bad_alloc&) {
                s->out->clear();
            }
        },
        &search);
    return search.found && !out->empty();
}

int CopyComment(const std::vector<uint8_t>& bytes, uint8_t* buffer, uint32_t size)
{
    // A null buffer asks for the full size. Otherwise at most size bytes are copied and that
    // number is returned, so a result equal to size may be a cut value: 10 bytes into a buffer of
    // 4 give 4, with no zero at the end of a text. LtReadFileComments relies on both answers.
    if (!buffer)
        return int(bytes.size());
    const uint32_t n = std::min<uint32_t>(size, uint32_t(bytes.size()));
    std::memcpy(buffer, bytes.data(), n);
    return int(n);
}

// The encoded file rewritten with its metadata as it now stands.
bool Rewrite(GlimmoraExifImage* image, std::vector<uint8_t>* encoded)
{
    // Collected apart, so *encoded keeps its old contents when the module fails.
    std::vector<uint8_t> bytes;
    if (Exif().GlimmoraExifWrite(image, IntoVector, &bytes) != GLIMMORA_EXIF_OK)
        return false;
    *encoded = std::move(bytes);
    return true;
}

// Not an exact inverse of GroupOf: an unknown number falls back to "Image" here, whereas an
// unknown name gives -1 there.
const char* GroupName(int group)
{
    switch (group) {
    case EXIF_GROUP_PHOTO: return "Photo";
    case EXIF_GROUP_GPS: return "GPSInfo";
    case EXIF_GROUP_THUMBNAIL: return "Thumbnail";
    default: return "Image";
    }
}

int GroupOf(const char* name)
{
    for (int group : { EXIF_GROUP_IMAGE, EXIF_GROUP_PHOTO, EXIF_GROUP_GPS, EXIF_GROUP_THUMBNAIL })
        if (std::strcmp(name, GroupName(group)) == 0)
            return group;
    return -1;
}

// Adds the pending comments to an opened encoded file; false when the file cannot hold them.
bool AddComments(GlimmoraExifImage* image, const std::map<int, std::vector<uint8_t>>& pending)
{
    const exif::Calls& calls = Exif();
    // The whole block first, then the single tags over it.
    auto block = pending.find(CMNT_EXIF_BLOCK);
    // GLIMMORA_EXIF_FAILED alone gives up here and for the single tags below; other results let
    // the save go on. The comment text is stricter and needs GLIMMORA_EXIF_OK.
    if (block != pending.end() && !block->second.empty()
        && calls.GlimmoraExifSetBlock(image, block->second.data(), block->second.size()) == GLIMMORA_EXIF_FAILED)
        return false;
    for (const auto& [id, bytes] : pending) {
        if (id == CMNT_JPEG_COMMENT) {
            const char* text = reinterpret_cast<const char*>(bytes.data());
            // The stored bytes may or may not end in a zero. strnlen stops at the first zero or at
            // the end of the bytes, so neither case reads too far.
            if (calls.GlimmoraExifSetComment(image, text, strnlen(text, bytes.size())) != GLIMMORA_EXIF_OK)
                return false;
            continue;
        }
        const CommentTag* c = TagOf(id);
        // Ids without a tag, the block among them, are passed over. Pending comments carry no type
        // of their own, hence the -1 in place of one.
        if (c
            && calls.GlimmoraExifSetTag(image, c->group, c->tag, -1, bytes.data(), bytes.size())
                == GLIMMORA_EXIF_FAILED)
            return false;
    }
    // The pixels are written upright, and the old thumbnail shows the old picture.
    return calls.GlimmoraExifMakeUpright(image) != GLIMMORA_EXIF_FAILED;
}

} // namespace

// Works on a snapshot of the pending comments, so other threads can set comments while the module
// runs. *encoded changes just at the very end, after each step has succeeded.
void WritePendingComments(int format, std::vector<uint8_t>* encoded)
{
    std::map<int, std::vector<uint8_t>> pending;
    {
        std::lock_guard<std::mutex> lock(g_pendingLock);
        pending = g_pending;
    }
    if (pending.empty() || !CanCarryMetadata(format))
        return;
    std::vector<uint8_t> rewritten;
    {
        // The image is opened on the bytes of *encoded, so this scope ends its life before those
        // bytes are replaced.
        exif::Image image = exif::Open(encoded->data(), encoded->size());
        // Otherwise the picture itself is saved; the metadata could not be added.
        if (!image || !AddComments(image.get(), pending) || !Rewrite(image.get(), &rewritten))
            return;
    }
    *encoded = std::move(rewritten);
}

} // namespace imaging

using namespace imaging;

// Returns a byte count, 0 when the data cannot be opened or has no such comment, or an error code.
// Valid ids run from 0 to CMNT_LAST - 1. The data is parsed anew on each call.
int LtReadMemoryComment(const uint8_t* data, int id, uint8_t* buffer, uint32_t size, size_t dataSize)
{
    if (!data || dataSize == 0 || id < 0 || id >= CMNT_LAST)
        return LTERR_INV_PARAMETER;
    const exif::Image image = exif::Open(data, dataSize);
    if (!image)
        return 0;
    std::vector<uint8_t> bytes;
    if (!CommentOf(image.get(), id, &bytes))
        return 0;
    return CopyComment(bytes, buffer, size);
}

int LtReadFileComment(const char16_t* path, int id, uint8_t* buffer, uint32_t size)
{
    std::vector<uint8_t> bytes;
    int r = ReadFileBytes(path, &bytes);
    if (r != LT_SUCCESS)
        return r;
    // An empty file ends as LTERR_INV_PARAMETER here, because the size passed on is 0.
    return LtReadMemoryComment(bytes.data(), id, buffer, size, bytes.size());
}

int LtSetComment(int id, const uint8_t* data, uint32_t size)
{
    if (id < 0 || id >= CMNT_LAST)
        return LTERR_INV_PARAMETER;
    std::lock_guard<std::mutex> lock(g_pendingLock);
    // Null data or a size of 0 withdraws the pending comment, so the map never holds an empty
    // value. Otherwise the bytes are copied and the caller may release its buffer.
    if (!data || size == 0) {
        g_pending.erase(id);
        return 0;
    }
    g_pending[id].assign(data, data + size);
    return int(size);
}

void LtClearComments()
{
    std::lock_guard<std::mutex> lock(g_pendingLock);
    g_pending.clear();
}

int LtReadExifTags(const char16_t* path, std::vector<LTEXIFTAG>& tags)
{
    std::vector<uint8_t> bytes;
    int r = ReadFileBytes(path, &bytes);
    if (r != LT_SUCCESS)
        return r;
    const exif::Image image = exif::Open(bytes.data(), bytes.size());
    if (!image)
        return LTERR_FILE_FORMAT;
    // Cleared only once the file has been opened; after an earlier error the caller's list is
    // unchanged.
    tags.clear();
    struct List {
        std::vector<LTEXIFTAG>* tags;
        bool failed { false };
    } list { &tags };
    r = Exif().GlimmoraExifTags(
        image.get(),
        [](void* context, const char* group, uint16_t id, uint16_t type, const uint8_t* value, size_t size) {
            auto* l = static_cast<List*>(context);
            LTEXIFTAG tag;
            tag.Group = GroupOf(group);
            // Tags of groups outside the four known ones are left out without an error. After a
            // failed allocation the rest is skipped too, and the call ends with LTERR_BAD_DATA
            // while the tags gathered so far remain in the list.
            if (tag.Group < 0 || l->failed)
                return;
            tag.Id = id;
            tag.Type = type;
            try {
                tag.Value = ValueBytes(type, value, size);
                l->tags->push_back(std::move(tag));
            } catch (const std::bad_alloc&) {
                l->failed = true;
            }
        },
        &list);
    return r == GLIMMORA_EXIF_OK && !list.failed ? LT_SUCCESS : LTERR_BAD_DATA;
}

// The tags are set in memory first, and the file is written only when each of them was accepted.
// One refused tag leaves the file on disk as it was.
int LtWriteExifTags(const char16_t* path, const std::vector<LTEXIFTAG>& tags)
{
    std::vector<uint8_t> bytes;
    int r = ReadFileBytes(path, &bytes);
    if (r != LT_SUCCESS)
        return r;
    int format = 0;
    if (!CodecForData(bytes.data(), bytes.size(), path, &format) || !CanCarryMetadata(format))
        return LTERR_NOT_SUPPORTED;
    std::vector<uint8_t> rewritten;
    {
        const exif::Image image = exif::Open(bytes.data(), bytes.size());
        if (!image)
            return LTERR_FILE_FORMAT;
        for (const LTEXIFTAG& tag : tags)
            if (Exif().GlimmoraExifSetTag(
                    image.get(), GroupName(tag.Group), tag.Id, tag.Type, tag.Value.data(), tag.Value.size())
                != GLIMMORA_EXIF_OK)
                return LTERR_INV_PARAMETER;
        if (!Rewrite(image.get(), &rewritten))
            return LTERR_FILE_WRITE;
    }
    return WriteFileBytes(path, rewritten);
}

// 0 means that the file information could not be read.
int LtReadFileOrientation(const char16_t* path)
{
    LTFILEINFO info;
    return LtFileInfo(path, &info, 0, nullptr) == LT_SUCCESS ? info.ViewPerspective : 0;
}

int LtWriteFileOrientation(const char16_t* path, int orientation)
{
    if (orientation < 1 || orientation > 8)
        return LTERR_INV_PARAMETER;
    LTEXIFTAG tag;
    tag.Id = kOrientationTag;
    tag.Group = EXIF_GROUP_IMAGE;
    tag.Type = kShortType;
    // A SHORT with its low byte first: orientation 6 becomes 06 00. The range check above keeps
    // the high byte zero.
    tag.Value = { uint8_t(orientation), 0 };
    return LtWriteExifTags(path, { tag });
}
