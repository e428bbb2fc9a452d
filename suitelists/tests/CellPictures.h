#pragma once

// Pictures for the cell drawing tests: a 32-bit surface starting opaque white, plain PNGs, and
// an asset package of them opened from memory.

#include "../../xamlui/tests/ZipFixture.h"
#include "DibCanvas.h"

#include "atlimage.h"
#include "wingdi.h"
#include "xamlui/ZipManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace cellpictures {

// The shared canvas, starting opaque white, read back as COLORREFs.
struct Surface : glimmora::test::DibCanvas {
    Surface(int w, int h)
        : DibCanvas(w, h)
        , width(w)
        , height(h)
        , dc(DibCanvas::dc())
    {
    }
    COLORREF At(int x, int y) const
    {
        GdiFlush();
        const uint32_t c = Colour(x, y);
        return RGB((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF);
    }
    bool White(int x, int y) const { return At(x, y) == RGB(255, 255, 255); }
    int width, height;
    HDC dc {};
};

inline bool Near(COLORREF a, COLORREF b, int tolerance = 6)
{
    return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance && std::abs(GetGValue(a) - GetGValue(b)) <= tolerance
        && std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

// The bytes of a PNG of one colour and alpha.
inline std::string Png(const std::filesystem::path& dir, int w, int h, COLORREF colour, BYTE alpha = 255)
{
    ATL::CImage image;
    image.Create(w, h, 32, ATL::CImage::createAlphaChannel);
    for (int y = 0; y < h; ++y) {
        auto* row = static_cast<uint8_t*>(image.GetBits()) + y * image.GetPitch();
        for (int x = 0; x < w; ++x) {
            row[x * 4 + 0] = GetBValue(colour);
            row[x * 4 + 1] = GetGValue(colour);
            row[x * 4 + 2] = GetRValue(colour);
            row[x * 4 + 3] = alpha;
        }
    }
    static int serial = 0;
    std::filesystem::create_directories(dir);
    const auto file = dir / ("picture" + std::to_string(++serial) + ".png");
    image.Save(file.u16string().c_str());
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void OpenPackage(const std::vector<ziptest::Entry>& entries)
{
    const std::string zip = ziptest::Build(entries);
    ASSERT_TRUE(XamlUi::ZipManager::GetInstance()->OpenPackageFromMemory(zip.data(), static_cast<int>(zip.size())));
}

// Closes the package; the caches that hold its pictures let them go.
inline void ClosePackage()
{
    XamlUi::ZipManager::ReleaseInstance();
}

} // namespace cellpictures
