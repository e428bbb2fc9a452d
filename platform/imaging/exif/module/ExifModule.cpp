// The one place that calls exiv2. Every call catches whatever exiv2 throws and answers a result
// instead, since a C++ exception must not unwind into a caller that looked the call up with dlsym.

#include "exif/ExifModule.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

// exiv2 0.27 hands images out as std::auto_ptr.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

// Gives callers a plain C handle on one encoded file held in memory and lets them read, edit and
// rewrite its metadata through exiv2. Opening parses the metadata into the handle; the setters
// then change only that parsed copy, and the write call produces a file holding the edits. Apart
// from open and close, calls on a handle pass through one wrapper that checks it first. Results of
// variable length go into memory the caller supplies on request, so nothing allocated here has to
// be freed by the caller.
struct GlimmoraExifImage {
    Exiv2::Image::AutoPtr image;
};

namespace {

// exiv2 writes its warnings about damaged files to stderr; the callers report failures.
void Silence()
{
    static std::once_flag once;
    std::call_once(once, [] { Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute); });
}

// The buffer is asked even for zero bytes, where a null answer still counts as success; with bytes
// to deliver, null means the caller refused them.
int Hand(const uint8_t* bytes, size_t size, GlimmoraExifBuffer buffer, void* context)
{
    uint8_t* out = buffer(context, size);
    if (!out && size > 0)
        return GLIMMORA_EXIF_FAILED;
    if (size > 0)
        std::memcpy(out, bytes, size);
    return GLIMMORA_EXIF_OK;
}

// Runs `work`, turning anything it throws into FAILED.
template <typename Work> int Guarded(GlimmoraExifImage* image, Work work)
{
    // Checked before `work` runs, so the lambdas below can use their image without testing it.
    if (!image || !image->image.get())
        return GLIMMORA_EXIF_FAILED;
    try {
        return work(*image->image);
    } catch (...) {
        return GLIMMORA_EXIF_FAILED;
    }
}

} // namespace

extern "C" {

GlimmoraExifImage* GlimmoraExifOpen(const uint8_t* data, size_t size)
{
    // The upper limit keeps the cast to `long` below from going negative where `long` has 32 bits.
    if (!data || size == 0 || size > size_t(0x7FFFFFFF))
        return nullptr;
    try {
        Silence();
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(data, long(size));
        if (!image.get())
            return nullptr;
        image->readMetadata();
        // Copying an auto_ptr moves ownership: the local one is left null and the handle alone
        // frees the image.
        return new GlimmoraExifImage { image };
    } catch (...) {
        return nullptr;
    }
}

void GlimmoraExifClose(GlimmoraExifImage* image)
{
    delete image;
}

int GlimmoraExifComment(GlimmoraExifImage* image, GlimmoraExifBuffer buffer, void* context)
{
    return Guarded(image, [&](Exiv2::Image& file) {
        const std::string text = file.comment();
        // The casts to int matter: a lambda's returns must all deduce one type, and `Hand` returns
        // int, not the enum.
        if (text.empty())
            return int(GLIMMORA_EXIF_NONE);
        return Hand(reinterpret_cast<const uint8_t*>(text.data()), text.size(), buffer, context);
    });
}

int GlimmoraExifSetComment(GlimmoraExifImage* image, const char* text, size_t size)
{
    return Guarded(image, [&](Exiv2::Image& file) {
        file.setComment(std::string(text, size));
        return int(GLIMMORA_EXIF_OK);
    });
}

int GlimmoraExifBlock(GlimmoraExifImage* image, GlimmoraExifBuffer buffer, void* context)
{
    return Guarded(image, [&](Exiv2::Image& file) {
        Exiv2::ExifData& exif = file.exifData();
        if (exif.empty())
            return int(GLIMMORA_EXIF_NONE);
        Exiv2::Blob blob;
        Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, exif);
        if (blob.empty())
            return int(GLIMMORA_EXIF_NONE);
        return Hand(blob.data(), blob.size(), buffer, context);
    });
}

int GlimmoraExifSetBlock(GlimmoraExifImage* image, const uint8_t* block, size_t size)
{
    return Guarded(image, [&](Exiv2::Image& file) {
        // The size is narrowed to 32 bits below; without this limit 4294967297 bytes would be
        // decoded as 1.
        if (!block || size == 0 || size > UINT32_MAX)
            return int(GLIMMORA_EXIF_REFUSED);
        Exiv2::ExifParser::decode(file.exifData(), block, uint32_t(size));
        return int(GLIMMORA_EXIF_OK);
    });
}

int GlimmoraExifTags(GlimmoraExifImage* image, GlimmoraExifTagSink sink, void* context)
{
    return Guarded(image, [&](Exiv2::Image& file) {
        std::vector<uint8_t> bytes;
        for (const Exiv2::Exifdatum& datum : file.exifData()) {
            // One vector serves every tag, so the sink must copy bytes it wants to keep. A
            // negative size counts as 0 instead of becoming a huge `size_t`.
            bytes.resize(size_t(std::max(datum.size(), 0L)));
            if (!bytes.empty())
                datum.copy(bytes.data(), Exiv2::littleEndian);
            sink(context, datum.groupName().c_str(), datum.tag(), uint16_t(datum.typeId()), bytes.data(), bytes.size());
        }
        return int(GLIMMORA_EXIF_OK);
    });
}

int GlimmoraExifSetTag(
    GlimmoraExifImage* image, const char* group, uint16_t tag, int type, const uint8_t* value, size_t size)
{
    return Guarded(image, [&](Exiv2::Image& file) {
        // A group name exiv2 does not know throws here, so it ends as FAILED, not REFUSED.
        const Exiv2::ExifKey key(tag, group);
        const Exiv2::TypeId typeId = type < 0 ? key.defaultTypeId() : Exiv2::TypeId(uint16_t(type));
        Exiv2::Value::AutoPtr parsed = Exiv2::Value::create(typeId);
        if (!parsed.get() || size > size_t(0x7FFFFFFF) || parsed->read(value, long(size), Exiv2::littleEndian) != 0)
            return int(GLIMMORA_EXIF_REFUSED);
        // Reached only once the bytes have parsed, so a refused value leaves an existing tag as it
        // was. The lookup adds the tag if it is absent.
        file.exifData()[key.key()] = *parsed;
        return int(GLIMMORA_EXIF_OK);
    });
}

int GlimmoraExifMakeUpright(GlimmoraExifImage* image)
{
    return Guarded(image, [&](Exiv2::Image& file) {
        Exiv2::ExifData& exif = file.exifData();
        // Must come before the assignment, which would otherwise create an orientation tag.
        if (exif.empty())
            return int(GLIMMORA_EXIF_NONE);
        // The type picks exiv2's unsigned short assignment; a plain 1 would be stored as a signed
        // long.
        exif["Exif.Image.Orientation"] = uint16_t(1);
        Exiv2::ExifThumb(exif).erase();
        return int(GLIMMORA_EXIF_OK);
    });
}

int GlimmoraExifWrite(GlimmoraExifImage* image, GlimmoraExifBuffer buffer, void* context)
{
    return Guarded(image, [&](Exiv2::Image& file) {
        file.writeMetadata();
        Exiv2::BasicIo& io = file.io();
        if (io.open() != 0)
            return int(GLIMMORA_EXIF_FAILED);
        // Measured after the rewrite, since edits can change the file's length.
        const long size = io.size();
        uint8_t* out = size < 0 ? nullptr : buffer(context, size_t(size));
        io.seek(0, Exiv2::BasicIo::beg);
        // With 500 bytes to deliver, a null buffer gives -1 and a short read perhaps 300; neither
        // equals 500, so both end as FAILED. An empty result reads nothing and passes.
        const long read = size == 0 ? 0 : out ? io.read(out, size) : -1;
        io.close();
        return read == size ? int(GLIMMORA_EXIF_OK) : int(GLIMMORA_EXIF_FAILED);
    });
}

} // extern "C"

#pragma GCC diagnostic pop
