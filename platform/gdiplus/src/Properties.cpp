// The property items of a decoded file: its EXIF tags (main image, EXIF and GPS folders), read
// through exiv2, values in little-endian order as GDI+ hands them out.

#include "BitmapStore.h"

#include <algorithm>
#include <mutex>

// exiv2 0.27 hands images out as std::auto_ptr.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

namespace Gdiplus::detail {

namespace {

constexpr WORD kPropertyTypeUndefined = 7;

// The property types GDI+ knows; any other EXIF type is handed out as raw bytes.
constexpr WORD kKnownTypes[] = { 1, 2, 3, 4, 5, 7, 9, 10 };

// Folders whose tag numbers do not collide; thumbnail and maker-note tags stay out.
constexpr const char* kGroups[] = { "Image", "Photo", "GPSInfo" };

WORD PropertyType(Exiv2::TypeId type)
{
    const WORD t = static_cast<WORD>(type);
    return std::find(std::begin(kKnownTypes), std::end(kKnownTypes), t) != std::end(kKnownTypes)
        ? t
        : kPropertyTypeUndefined;
}

bool WantedGroup(const std::string& group)
{
    return std::find(std::begin(kGroups), std::end(kGroups), group) != std::end(kGroups);
}

} // namespace

std::vector<PropertyValue> ReadProperties(const std::vector<uint8_t>& bytes)
{
    std::vector<PropertyValue> properties;
    if (bytes.empty() || bytes.size() > size_t(0x7FFFFFFF))
        return properties;
    static std::once_flag silenced;
    std::call_once(silenced, [] { Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute); });
    try {
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(bytes.data(), long(bytes.size()));
        if (!image.get())
            return properties;
        image->readMetadata();
        for (const Exiv2::Exifdatum& datum : image->exifData()) {
            if (!WantedGroup(datum.groupName()) || datum.size() <= 0)
                continue;
            const PROPID id = datum.tag();
            if (std::any_of(properties.begin(), properties.end(), [id](const PropertyValue& p) { return p.id == id; }))
                continue;
            PropertyValue p { id, PropertyType(datum.typeId()), std::vector<uint8_t>(size_t(datum.size())) };
            datum.copy(p.value.data(), Exiv2::littleEndian);
            properties.push_back(std::move(p));
        }
    } catch (const std::exception&) {
        // A damaged EXIF block leaves the picture without properties, not undecoded.
        properties.clear();
    }
    return properties;
}

} // namespace Gdiplus::detail

#pragma GCC diagnostic pop
