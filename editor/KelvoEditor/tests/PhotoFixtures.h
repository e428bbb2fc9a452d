#pragma once

#include "ExifFiles.h"
#include "ltfil.h"
#include "workspace/CSurface.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace editor::test {

// Opaque pixels that differ across the picture: red grows along x, green along y, so a turned
// or mirrored picture reads differently at every corner.
inline std::unique_ptr<CSurface> MakeGradient(int width, int height)
{
    auto surface = std::make_unique<CSurface>(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            *surface->GetPixel(x, y) = 0xFF000000u | uint32_t((x * 255) / (width - 1)) << 16
                | uint32_t((y * 255) / (height - 1)) << 8 | 0x40;
    return surface;
}

// A JPEG of best quality holding the gradient as stored pixels, with EXIF Make "Kelvo" and
// the given orientation (6: shown turned a quarter clockwise).
inline void WriteJpeg(const std::filesystem::path& path, int width, int height, int orientation)
{
    LTBITMAP bitmap;
    ASSERT_TRUE(MakeGradient(width, height)->CopyToLeadBitmap(&bitmap));
    ASSERT_EQ(LtSaveFile(path.u16string().c_str(), &bitmap, FILE_JPEG, 24, 2, nullptr), LT_SUCCESS);
    glimmora::test::WriteExif(path, { { "Exif.Image.Make", "Kelvo" }, { "Exif.Image.Orientation", std::to_string(orientation) } });
}

// Channel difference within what best-quality JPEG keeps of a smooth gradient.
inline bool Near(uint32_t a, uint32_t b, int tolerance = 12)
{
    for (int shift = 0; shift < 24; shift += 8) {
        const int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
        if (d > tolerance || d < -tolerance)
            return false;
    }
    return true;
}

} // namespace editor::test
