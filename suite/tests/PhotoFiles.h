/*
 * Puts photos of one or two known colours on disk and offers an in-memory place to draw, so that a
 * test can check colours that came out of a print or save path. WritePhoto fills a 32-bit buffer,
 * wraps it in a bitmap and saves that in the wanted format, making the folder first. DibTarget
 * lends its device context for drawing and reads single pixels back, and Near compares such a
 * colour with the expected one.
 */
#pragma once

// Small photo files and drawing targets for the print and save-as tests.

#include "PdfFiles.h"
#include "ltfil.h"
#include "ltkrn.h"
#include "wingdi.h"
#include "winutf.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace phototest {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGreen = RGB(0, 160, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);

// A photo whose left half is `left` and right half `right`, written in `format`.
inline void WritePhoto(const std::filesystem::path& path, int width, int height, COLORREF left, COLORREF right,
    int format = 75, int bits = 24, int quality = 0)
{
    std::vector<uint8_t> pixels(size_t(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Integer halving gives an odd width's spare column to the right colour: at width 5,
            // columns 0 and 1 are left and 2 to 4 right.
            COLORREF c = x < width / 2 ? left : right;
            uint8_t* p = &pixels[(size_t(y) * width + x) * 4];
            p[0] = GetBValue(c);
            p[1] = GetGValue(c);
            p[2] = GetRValue(c);
            p[3] = 255;
        }
    LTBITMAP bitmap;
    ASSERT_EQ(LtCreateBitmap(
                  &bitmap, TYPE_USER, width, height, 32, ORDER_BGR, nullptr, TOP_LEFT, pixels.data(), pixels.size()),
        LT_SUCCESS);
    std::filesystem::create_directories(path.parent_path());
    ASSERT_EQ(LtSaveFile(win32::FromUtf8(path.string()).c_str(), &bitmap, format, bits, quality, nullptr), LT_SUCCESS);
    LtFreeBitmap(&bitmap);
}

inline void WritePhoto(const std::filesystem::path& path, int width, int height, COLORREF colour)
{
    WritePhoto(path, width, height, colour, colour);
}

// A white 32-bit drawing target with readable pixels.
class DibTarget {
public:
    DibTarget(int width, int height)
        : m_width(width)
        , m_height(height)
    {
        BITMAPINFO info {};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        // A negative height makes the rows run top down, so At can use y directly as the row
        // index.
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        m_dc = CreateCompatibleDC(nullptr);
        m_bitmap = CreateDIBSection(m_dc, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&m_bits), nullptr, 0);
        m_old = SelectObject(m_dc, m_bitmap);
        RECT all { 0, 0, width, height };
        HBRUSH white = CreateSolidBrush(kWhite);
        FillRect(m_dc, &all, white);
        DeleteObject(white);
    }
    ~DibTarget()
    {
        // The bitmap must leave the context first, as GDI does not delete one that is still
        // selected.
        SelectObject(m_dc, m_old);
        DeleteObject(m_bitmap);
        DeleteDC(m_dc);
    }
    HDC dc() const { return m_dc; }
    COLORREF At(int x, int y) const
    {
        // GDI may batch its calls, so they are flushed before memory is read. A pixel is
        // 0x00RRGGBB while COLORREF keeps red lowest, hence the reordering.
        GdiFlush();
        uint32_t p = m_bits[size_t(y) * m_width + x];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }

private:
    int m_width, m_height;
    HDC m_dc { nullptr };
    HBITMAP m_bitmap { nullptr };
    HGDIOBJ m_old { nullptr };
    uint32_t* m_bits { nullptr };
};

// The tolerance holds for each channel alone and includes its limit: 40 apart still passes, 41
// fails.
inline bool Near(COLORREF a, COLORREF b, int tolerance = 40)
{
    return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance && std::abs(GetGValue(a) - GetGValue(b)) <= tolerance
        && std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

using glimmora::test::PdfPage;
using glimmora::test::PdfPageCount;
using glimmora::test::RenderPdfPage;

} // namespace phototest
