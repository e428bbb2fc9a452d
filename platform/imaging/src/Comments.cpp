// Comments and EXIF tags through exiv2; the pending comments carried into the next save; the
// embedded (EXIF) thumbnail.

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

// exiv2 0.27 hands images out as std::auto_ptr.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

#include "Codec.h"
#include "ExifBlock.h"

namespace imaging {

namespace {

struct CommentKey {
    int id;
    const char* key;
};

// The kit's numbered comments and the EXIF tags they stand for.
constexpr CommentKey kComments[] = {
    { CMNT_DATETIME, "Exif.Image.DateTime" },
    { CMNT_SZDESC, "Exif.Image.ImageDescription" },
    { CMNT_SZMAKE, "Exif.Image.Make" },
    { CMNT_SZMODEL, "Exif.Image.Model" },
    { CMNT_SZSOFTWARE, "Exif.Image.Software" },
    { CMNT_SZARTIST, "Exif.Image.Artist" },
    { CMNT_SZCOPYRIGHT, "Exif.Image.Copyright" },
    { CMNT_SZDATETIMEORIGINAL, "Exif.Photo.DateTimeOriginal" },
    { CMNT_SZDATETIMEDIGITIZED, "Exif.Photo.DateTimeDigitized" },
    { CMNT_EXPOSUREBIAS, "Exif.Photo.ExposureBiasValue" },
    { CMNT_FLASH, "Exif.Photo.Flash" },
    { CMNT_FOCALLENGTH, "Exif.Photo.FocalLength" },
    { CMNT_EXPOSURETIME, "Exif.Photo.ExposureTime" },
    { CMNT_FNUMBER, "Exif.Photo.FNumber" },
    { CMNT_ISOSPEED, "Exif.Photo.ISOSpeedRatings" },
};

const char* KeyOf(int id)
{
    for (const CommentKey& c : kComments)
        if (c.id == id)
            return c.key;
    return nullptr;
}

bool CanCarryMetadata(int format)
{
    return LtIsJpegFormat(format) || format == FILE_PNG || format == FILE_TIF;
}

std::mutex g_pendingLock;
std::map<int, std::vector<uint8_t>> g_pending;

void SilenceExiv2()
{
    static std::once_flag once;
    std::call_once(once, [] { Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute); });
}

Exiv2::Image::AutoPtr OpenMemory(const uint8_t* data, size_t size)
{
    SilenceExiv2();
    if (!data || size == 0 || size > size_t(0x7FFFFFFF))
        return Exiv2::Image::AutoPtr();
    try {
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(data, long(size));
        if (image.get())
            image->readMetadata();
        return image;
    } catch (const std::exception&) {
        return Exiv2::Image::AutoPtr();
    }
}

std::vector<uint8_t> ValueBytes(const Exiv2::Value& value)
{
    std::vector<uint8_t> bytes(size_t(std::max(value.size(), 0L)));
    if (!bytes.empty())
        value.copy(bytes.data(), Exiv2::littleEndian);
    if (value.typeId() == Exiv2::asciiString && (bytes.empty() || bytes.back() != 0))
        bytes.push_back(0);
    return bytes;
}

// The comment's bytes in the metadata of an encoded file.
bool CommentOf(Exiv2::Image& image, int id, std::vector<uint8_t>* out)
{
    try {
        if (id == CMNT_JPEG_COMMENT) {
            const std::string text = image.comment();
            if (text.empty())
                return false;
            out->assign(text.begin(), text.end());
            out->push_back(0);
            return true;
        }
        Exiv2::ExifData& exif = image.exifData();
        if (id == CMNT_EXIF_BLOCK) {
            if (exif.empty())
                return false;
            Exiv2::Blob blob;
            Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, exif);
            out->assign(blob.begin(), blob.end());
            return !out->empty();
        }
        const char* key = KeyOf(id);
        if (!key)
            return false;
        auto it = exif.findKey(Exiv2::ExifKey(key));
        if (it == exif.end())
            return false;
        *out = ValueBytes(it->value());
        return !out->empty();
    } catch (const std::exception&) {
        return false;
    }
}

int CopyComment(const std::vector<uint8_t>& bytes, uint8_t* buffer, uint32_t size)
{
    if (!buffer)
        return int(bytes.size());
    const uint32_t n = std::min<uint32_t>(size, uint32_t(bytes.size()));
    std::memcpy(buffer, bytes.data(), n);
    return int(n);
}

bool SetValue(Exiv2::ExifData& exif, const Exiv2::ExifKey& key, uint16_t type, const std::vector<uint8_t>& bytes)
{
    Exiv2::Value::AutoPtr value = Exiv2::Value::create(Exiv2::TypeId(type));
    if (!value.get() || value->read(bytes.data(), long(bytes.size()), Exiv2::littleEndian) != 0)
        return false;
    exif[key.key()] = *value;
    return true;
}

// Rewrites the metadata of an encoded file in memory.
bool Rewrite(Exiv2::Image& image, std::vector<uint8_t>* encoded)
{
    try {
        image.writeMetadata();
        Exiv2::BasicIo& io = image.io();
        if (io.open() != 0)
            return false;
        const long size = io.size();
        std::vector<uint8_t> bytes(size_t(std::max(size, 0L)));
        io.seek(0, Exiv2::BasicIo::beg);
        const long read = bytes.empty() ? 0 : io.read(bytes.data(), size);
        io.close();
        if (read != size)
            return false;
        *encoded = std::move(bytes);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

const char* GroupName(int group)
{
    switch (group) {
    case EXIF_GROUP_PHOTO: return "Photo";
    case EXIF_GROUP_GPS: return "GPSInfo";
    case EXIF_GROUP_THUMBNAIL: return "Thumbnail";
    default: return "Image";
    }
}

int GroupOf(const std::string& name)
{
    if (name == "Image")
        return EXIF_GROUP_IMAGE;
    if (name == "Photo")
        return EXIF_GROUP_PHOTO;
    if (name == "GPSInfo")
        return EXIF_GROUP_GPS;
    if (name == "Thumbnail")
        return EXIF_GROUP_THUMBNAIL;
    return -1;
}

} // namespace

void WritePendingComments(int format, std::vector<uint8_t>* encoded)
{
    std::map<int, std::vector<uint8_t>> pending;
    {
        std::lock_guard<std::mutex> lock(g_pendingLock);
        pending = g_pending;
    }
    if (pending.empty() || !CanCarryMetadata(format))
        return;
    Exiv2::Image::AutoPtr image = OpenMemory(encoded->data(), encoded->size());
    if (!image.get())
        return;
    try {
        Exiv2::ExifData& exif = image->exifData();
        // The whole block first, then the single tags over it.
        auto block = pending.find(CMNT_EXIF_BLOCK);
        if (block != pending.end() && !block->second.empty())
            Exiv2::ExifParser::decode(exif, block->second.data(), uint32_t(block->second.size()));
        for (const auto& [id, bytes] : pending) {
            if (id == CMNT_JPEG_COMMENT) {
                image->setComment(std::string(reinterpret_cast<const char*>(bytes.data()),
                    strnlen(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
                continue;
            }
            const char* key = KeyOf(id);
            if (!key)
                continue;
            Exiv2::ExifKey k(key);
            SetValue(exif, k, uint16_t(k.defaultTypeId()), bytes);
        }
        if (!exif.empty()) {
            // The pixels are written upright, and the old thumbnail shows the old picture.
            exif["Exif.Image.Orientation"] = uint16_t(1);
            Exiv2::ExifThumb(exif).erase();
        }
        std::vector<uint8_t> rewritten;
        if (Rewrite(*image, &rewritten))
            *encoded = std::move(rewritten);
    } catch (const std::exception&) {
        // The picture itself is saved; the metadata could not be added.
    }
}

} // namespace imaging

using namespace imaging;

int LtReadMemoryComment(const uint8_t* data, int id, uint8_t* buffer, uint32_t size, size_t dataSize)
{
    if (!data || dataSize == 0 || id < 0 || id >= CMNT_LAST)
        return LTERR_INV_PARAMETER;
    Exiv2::Image::AutoPtr image = OpenMemory(data, dataSize);
    if (!image.get())
        return 0;
    std::vector<uint8_t> bytes;
    if (!CommentOf(*image, id, &bytes))
        return 0;
    return CopyComment(bytes, buffer, size);
}

int LtReadFileComment(const char16_t* path, int id, uint8_t* buffer, uint32_t size)
{
    std::vector<uint8_t> bytes;
    int r = ReadFileBytes(path, &bytes);
    if (r != LT_SUCCESS)
        return r;
    return LtReadMemoryComment(bytes.data(), id, buffer, size, bytes.size());
}

int LtSetComment(int id, const uint8_t* data, uint32_t size)
{
    if (id < 0 || id >= CMNT_LAST)
        return LTERR_INV_PARAMETER;
    std::lock_guard<std::mutex> lock(g_pendingLock);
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
    Exiv2::Image::AutoPtr image = OpenMemory(bytes.data(), bytes.size());
    if (!image.get())
        return LTERR_FILE_FORMAT;
    tags.clear();
    try {
        for (const Exiv2::Exifdatum& d : image->exifData()) {
            const int group = GroupOf(d.groupName());
            if (group < 0)
                continue;
            LTEXIFTAG tag;
            tag.Id = d.tag();
            tag.Group = group;
            tag.Type = uint16_t(d.typeId());
            tag.Value = ValueBytes(d.value());
            tags.push_back(std::move(tag));
        }
    } catch (const std::exception&) {
        return LTERR_BAD_DATA;
    }
    return LT_SUCCESS;
}

int LtWriteExifTags(const char16_t* path, const std::vector<LTEXIFTAG>& tags)
{
    std::vector<uint8_t> bytes;
    int r = ReadFileBytes(path, &bytes);
    if (r != LT_SUCCESS)
        return r;
    int format = 0;
    if (!CodecForData(bytes.data(), bytes.size(), path, &format) || !CanCarryMetadata(format))
        return LTERR_NOT_SUPPORTED;
    Exiv2::Image::AutoPtr image = OpenMemory(bytes.data(), bytes.size());
    if (!image.get())
        return LTERR_FILE_FORMAT;
    try {
        Exiv2::ExifData& exif = image->exifData();
        for (const LTEXIFTAG& tag : tags)
            if (!SetValue(exif, Exiv2::ExifKey(tag.Id, GroupName(tag.Group)), tag.Type, tag.Value))
                return LTERR_INV_PARAMETER;
    } catch (const std::exception&) {
        return LTERR_INV_PARAMETER;
    }
    if (!Rewrite(*image, &bytes))
        return LTERR_FILE_WRITE;
    return WriteFileBytes(path, bytes);
}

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
    tag.Id = 0x0112;
    tag.Group = EXIF_GROUP_IMAGE;
    tag.Type = 3;
    tag.Value = { uint8_t(orientation), 0 };
    return LtWriteExifTags(path, { tag });
}

#pragma GCC diagnostic pop
