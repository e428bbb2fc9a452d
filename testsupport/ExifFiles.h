#pragma once

// Test pictures with EXIF metadata written (and read back) by the metadata library itself, so
// the code under test is checked against files it did not make.

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

// exiv2 0.27 hands images out as std::auto_ptr.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

namespace glimmora::test {

// Sets each key ("Exif.Image.Make") to its value as exiv2 parses text for the key's own type
// ("10/1000" for a rational, "1" for a short); "Exif...=" with an empty value removes the key.
inline void WriteExif(const std::filesystem::path& path, const std::vector<std::pair<std::string, std::string>>& values)
{
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(path.string());
    image->readMetadata();
    Exiv2::ExifData& exif = image->exifData();
    for (const auto& [key, value] : values) {
        if (value.empty()) {
            auto it = exif.findKey(Exiv2::ExifKey(key));
            if (it != exif.end())
                exif.erase(it);
            continue;
        }
        exif[key].setValue(value);
    }
    image->writeMetadata();
}

// The EXIF value of a key as exiv2 prints it, or "<none>".
inline std::string ReadExif(const std::filesystem::path& path, const std::string& key)
{
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(path.string());
    image->readMetadata();
    Exiv2::ExifData& exif = image->exifData();
    auto it = exif.findKey(Exiv2::ExifKey(key));
    return it == exif.end() ? std::string("<none>") : it->value().toString();
}

// Type id of a key's value, or -1.
inline int ReadExifType(const std::filesystem::path& path, const std::string& key)
{
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(path.string());
    image->readMetadata();
    Exiv2::ExifData& exif = image->exifData();
    auto it = exif.findKey(Exiv2::ExifKey(key));
    return it == exif.end() ? -1 : int(it->typeId());
}

// Raw bytes of a key's value (little-endian), empty when missing.
inline std::vector<uint8_t> ReadExifBytes(const std::filesystem::path& path, const std::string& key)
{
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(path.string());
    image->readMetadata();
    Exiv2::ExifData& exif = image->exifData();
    auto it = exif.findKey(Exiv2::ExifKey(key));
    if (it == exif.end())
        return {};
    std::vector<uint8_t> bytes(size_t(it->value().size()));
    if (!bytes.empty())
        it->value().copy(bytes.data(), Exiv2::littleEndian);
    return bytes;
}

} // namespace glimmora::test

#pragma GCC diagnostic pop
