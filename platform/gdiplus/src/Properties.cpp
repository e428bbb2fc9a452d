// The property items of a decoded file: its EXIF tags (main image, EXIF and GPS folders), read
// through our exiv2 module (exif/ExifLibrary.h), values in little-endian order as GDI+ hands
// them out.

#include "BitmapStore.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "exif/ExifLibrary.h"
#include "exif/ExifPresence.h"

namespace Gdiplus::detail {

namespace {

constexpr WORD kPropertyTypeUndefined = 7;

// The property types GDI+ knows; any other EXIF type is handed out as raw bytes.
constexpr WORD kKnownTypes[] = { 1, 2, 3, 4, 5, 7, 9, 10 };

// Folders whose tag numbers do not collide; thumbnail and maker-note tags stay out.
constexpr const char* kGroups[] = { "Image", "Photo", "GPSInfo" };

WORD PropertyType(uint16_t type)
{
    return std::find(std::begin(kKnownTypes), std::end(kKnownTypes), type) != std::end(kKnownTypes)
        ? type
        : kPropertyTypeUndefined;
}

bool WantedGroup(const char* group)
{
    return std::any_of(
        std::begin(kGroups), std::end(kGroups), [group](const char* g) { return std::strcmp(g, group) == 0; });
}

struct Collected {
    std::vector<PropertyValue> properties;
    bool failed { false };
};

// Takes the first value of each wanted tag; never throws into the module.
void Collect(void* context, const char* group, uint16_t tag, uint16_t type, const uint8_t* value, size_t size)
{
    auto* c = static_cast<Collected*>(context);
    const PROPID id = tag;
    if (c->failed || size == 0 || !WantedGroup(group)
        || std::any_of(c->properties.begin(), c->properties.end(), [id](const PropertyValue& p) { return p.id == id; }))
        return;
    try {
        c->properties.push_back({ id, PropertyType(type), std::vector<uint8_t>(value, value + size) });
    } catch (const std::bad_alloc&) {
        c->failed = true;
    }
}

} // namespace

std::vector<PropertyValue> ReadProperties(const std::vector<uint8_t>& bytes)
{
    // Skin images and thumbnails without EXIF leave the module unopened.
    if (bytes.empty() || bytes.size() > size_t(0x7FFFFFFF) || !exif::MayHoldExifTags(bytes.data(), bytes.size()))
        return {};
    const exif::Image image = exif::Open(bytes.data(), bytes.size());
    if (!image)
        return {};
    Collected collected;
    // A damaged EXIF block leaves the picture without properties, not undecoded.
    if (exif::Module().GlimmoraExifTags(image.get(), Collect, &collected) != GLIMMORA_EXIF_OK || collected.failed)
        return {};
    return std::move(collected.properties);
}

} // namespace Gdiplus::detail
