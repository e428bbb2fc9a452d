/*
 * Builds test images and canvases in memory and compares them pixel by pixel, so that editor tests
 * need no picture files. A test makes a surface, hands its ownership to a canvas, runs something
 * on the canvas and reads the result back from the first layer. Tests that touch stored history
 * derive from the fixture class; the free functions need no fixture.
 */
#pragma once

#include "common/files/AppFolders.h"
#include "content/bitmap/CZPGdiplusBitmap.h"
#include "gdiplus.h"
#include "TempEnv.h"
#include "workspace/CSurface.h"
#include "workspace/CWorkspace.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace editor::test {

// A fresh data folder for each test.
class EditorCoreTest : public glimmora::test::TempEnvTest {
protected:
    // The base is built before this body and destroyed after the destructor's body, so both resets
    // run while the temporary environment exists.
    EditorCoreTest() { glimmora::detail::ResetUserDataFolderForTests(); }
    ~EditorCoreTest() override { glimmora::detail::ResetUserDataFolderForTests(); }
};

// Opaque pixels that differ from their neighbours: red grows along x, green along y.
inline std::unique_ptr<CSurface> MakeGradient(int width, int height, uint8_t blue = 0x40)
{
    auto surface = std::make_unique<CSurface>(width, height);
    // The divisor is at least 1, so a one-pixel side does not divide by zero. At width 16, x = 5
    // gives red 5 * 255 / 15 = 85.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            *surface->GetPixel(x, y) = 0xFF000000u | uint32_t((x * 255) / std::max(1, width - 1)) << 16
                | uint32_t((y * 255) / std::max(1, height - 1)) << 8 | blue;
    return surface;
}

inline std::unique_ptr<CSurface> MakeFilled(int width, int height, uint32_t value)
{
    auto surface = std::make_unique<CSurface>(width, height);
    surface->Fill(value);
    return surface;
}

inline bool SamePixels(const CSurface& a, const CSurface& b)
{
    // Sizes come first because the loops index b with a's coordinates.
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight())
        return false;
    for (int y = 0; y < a.GetHeight(); ++y)
        for (int x = 0; x < a.GetWidth(); ++x)
            if (*a.GetPixel(x, y) != *b.GetPixel(x, y))
                return false;
    return true;
}

// A canvas showing `image` as the photo "/photos/a.jpg".
inline std::unique_ptr<CWorkspace> OpenCanvas(std::unique_ptr<CSurface> image, const char16_t* path = u"/photos/a.jpg")
{
    auto canvas = std::make_unique<CWorkspace>();
    // A refused image gives null, so callers can assert on the pointer.
    if (!canvas->OpenImage(path, std::move(image)))
        return nullptr;
    return canvas;
}

// The surface as the bytes of a PNG file.
inline std::string PngBytes(const CSurface& surface)
{
    CLSID png {};
    std::vector<uint8_t> bytes;
    // With no encoder found the vector stays empty, and so does the string.
    if (content::CZPGdiplusBitmap::EncoderFor(75, &png))
        ToGdiplusBitmap(surface)->SaveToMemory(bytes, &png);
    return std::string(bytes.begin(), bytes.end());
}

inline uint32_t PixelOf(const CWorkspace& canvas, int x, int y)
{
    return *canvas.GetFirstLayerSurface()->GetPixel(x, y);
}

} // namespace editor::test
