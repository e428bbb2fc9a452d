#pragma once

// The benches' folder of photos: one camera-sized picture of smooth gradients under a little
// sensor noise (camera-like entropy), written as a BMP, saved as a JPEG and copied under many
// names, "IMG_0000.jpg" onwards.

#include "content/bitmap/CZPLeadBitmap.h"
#include "content/folders/CSupportFileFormat.h"
#include "winutf.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace benchcorpus {

// A 24-bit bottom-up BMP of gradients with noise of a few levels.
inline void WriteNoisyBmp(const std::filesystem::path& path, int width, int height)
{
    const uint32_t stride = (static_cast<uint32_t>(width) * 3 + 3) & ~3u;
    const uint32_t imageBytes = stride * static_cast<uint32_t>(height);
    std::vector<uint8_t> file(54 + imageBytes);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            file[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    file[0] = 'B';
    file[1] = 'M';
    put32(2, static_cast<uint32_t>(file.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(width));
    put32(22, static_cast<uint32_t>(height));
    file[26] = 1;
    file[28] = 24;
    put32(34, imageBytes);
    uint32_t seed = 12345;
    for (int y = 0; y < height; ++y) {
        uint8_t* row = file.data() + 54 + static_cast<size_t>(y) * stride;
        for (int x = 0; x < width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int noise = static_cast<int>((seed >> 24) & 15) - 8;
            const int base[3] = { 40 + 150 * x / width, 60 + 120 * y / height, 200 - 100 * (x + y) / (width + height) };
            for (int c = 0; c < 3; ++c)
                row[x * 3 + c] = static_cast<uint8_t>(std::clamp(base[c] + noise, 0, 255));
        }
    }
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
}

// `count` copies of one width × height JPEG in `photos` (made when missing); `scratch` holds
// the BMP for the moment it takes.
inline void WriteJpegFolder(const std::filesystem::path& photos, const std::filesystem::path& scratch, int width,
    int height, int count)
{
    namespace fs = std::filesystem;
    fs::create_directories(photos);
    const fs::path raw = scratch / "noise.bmp";
    WriteNoisyBmp(raw, width, height);
    content::CZPLeadBitmap bitmap;
    bitmap.LoadFile(win32::FromUtf8(raw.string()).c_str(), 0);
    fs::remove(raw);
    const fs::path first = photos / "IMG_0000.jpg";
    bitmap.SaveFile(win32::FromUtf8(first.string()).c_str(), 10, 24, 90);
    for (int i = 1; i < count; ++i)
        fs::copy_file(first, photos / ("IMG_" + std::to_string(10000 + i).substr(1) + ".jpg"));
}

// A bench's own world: a fresh folder made from the mkdtemp `pattern` that is the process's HOME,
// XDG folders and TMPDIR from now on, the photo types known, and `count` photos in its "photos"
// of the size the environment variable `sizeVariable` gives ("WxH", 4000x3000 when unset).
struct BenchFolder {
    std::filesystem::path root, photos;
};
inline BenchFolder MakeBenchFolder(std::string pattern, const char* sizeVariable, int count)
{
    namespace fs = std::filesystem;
    BenchFolder made;
    made.root = mkdtemp(pattern.data());
    for (const char* name : { "HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR", "TMPDIR" }) {
        fs::create_directories(made.root / name);
        setenv(name, (made.root / name).c_str(), 1);
    }
    for (const content::DefaultFormat& format : content::kDefaultFormats)
        content::GetSupportFileFormat().AddFormat(format.extension, format.value);
    int width = 4000, height = 3000;
    if (const char* size = getenv(sizeVariable))
        std::sscanf(size, "%dx%d", &width, &height);
    made.photos = made.root / "photos";
    WriteJpegFolder(made.photos, made.root, width, height, count);
    return made;
}

} // namespace benchcorpus
