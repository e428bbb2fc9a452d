/*
 * Checks the skin image, text item, UI font and window region helpers by drawing into off-screen
 * bitmaps and reading pixels or region rectangles back. Canvas gives the drawing tests a white
 * surface. KeyedBitmap, Paint and Rects serve the region test in that order: a bitmap filled with
 * the key colour, black pixels put on it, and the region built from it unpacked into rectangles.
 * The font test works on a shared cache, which it clears at its end.
 */
#include "common/windows/WindowDrawing.h"

#include "common/windows/FontKey.h"
#include "xamlui/FontManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace common;

namespace {

// A memory DC over a top-down 32-bit DIB filled with white.
class Canvas {
public:
    Canvas(int width, int height)
    {
        BITMAPINFO info {};
        info.bmiHeader = { sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0 };
        m_bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, nullptr, nullptr, 0);
        m_dc = CreateCompatibleDC(nullptr);
        m_old = SelectObject(m_dc, m_bitmap);
        RECT all { 0, 0, width, height };
        FillRect(m_dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    ~Canvas()
    {
        // The DC gets its first bitmap back before the deletions, because GDI does not delete a
        // bitmap that is still selected into a DC.
        SelectObject(m_dc, m_old);
        DeleteDC(m_dc);
        DeleteObject(m_bitmap);
    }
    HDC dc() const { return m_dc; }
    COLORREF At(int x, int y) const { return GetPixel(m_dc, x, y); }

private:
    HBITMAP m_bitmap;
    HDC m_dc;
    HGDIOBJ m_old;
};

// Returns an all-zero CLSID when no installed encoder has the PNG type.
CLSID PngEncoder()
{
    UINT count = 0, size = 0;
    Gdiplus::GetImageEncodersSize(&count, &size);
    // The size is in bytes and covers more than count structures: the strings that the entries
    // point to lie in the same block, so the buffer must outlive the MimeType comparisons.
    std::vector<uint8_t> buffer(size);
    auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
    Gdiplus::GetImageEncoders(count, size, codecs);
    for (UINT i = 0; i < count; ++i)
        if (std::u16string(codecs[i].MimeType) == u"image/png")
            return codecs[i].Clsid;
    return CLSID {};
}

} // namespace

TEST(SkinImage, StateFrameComesFromItsSliceOfTheStrip)
{
    // A 200 × 10 strip: frame i in its own colour, the first column of each frame marked.
    const Gdiplus::Color frames[4] = { { 255, 0, 0 }, { 0, 255, 0 }, { 0, 0, 255 }, { 255, 255, 0 } };
    // Each of the four frames is 50 columns wide. The marker column stores the frame number plus
    // one as its blue value, so x = 100 gives 100 / 50 + 1 = 3 and shows exactly where a slice
    // begins.
    Gdiplus::Bitmap strip(200, 10, Gdiplus::PixelFormat32bppARGB);
    for (int x = 0; x < 200; ++x)
        for (int y = 0; y < 10; ++y)
            strip.SetPixel(x, y, x % 50 == 0 ? Gdiplus::Color(0, 0, static_cast<BYTE>(x / 50 + 1)) : frames[x / 50]);
    std::vector<uint8_t> png;
    CLSID encoder = PngEncoder();
    ASSERT_EQ(strip.SaveToMemory(png, &encoder), Gdiplus::Ok);
    CImageWapper image(png);
    ASSERT_EQ(image.GetLastStatus(), Gdiplus::Ok);
    EXPECT_EQ(SkinImageStateWidth(&image), 50);
    std::unique_ptr<Gdiplus::Image> copy(image.Clone());
    EXPECT_EQ(copy->GetWidth(), 200u);

    Canvas canvas(70, 20);
    // State 2 covers source columns 100 to 149. Drawn at (5, 3), it fills columns 5 to 54 and rows
    // 3 to 12, so the checks below sit on these edges and one pixel beyond them.
    DrawSkinImageState(&image, canvas.dc(), 2, 5, 3);
    EXPECT_EQ(canvas.At(5, 3), RGB(0, 0, 3)) << "source column 100";
    EXPECT_EQ(canvas.At(6, 3), RGB(0, 0, 255));
    EXPECT_EQ(canvas.At(54, 12), RGB(0, 0, 255));
    EXPECT_EQ(canvas.At(55, 3), RGB(255, 255, 255)) << "one frame wide";
    EXPECT_EQ(canvas.At(4, 3), RGB(255, 255, 255));
    EXPECT_EQ(canvas.At(10, 13), RGB(255, 255, 255)) << "image height";

    // Three columns cannot give four states a whole pixel each, so the width is 0, the same answer
    // as for a null image.
    Gdiplus::Bitmap narrow(3, 5);
    EXPECT_EQ(SkinImageStateWidth(&narrow), 0);
    EXPECT_EQ(SkinImageStateWidth(nullptr), 0);
}

TEST(TextItems, DrawnInOrderEachFromTheEndOfTheLast)
{
    // Without antialiasing, ink has exactly the item's text colour. Smoothed edges would be blends
    // that the scan below counts as other.
    HFONT font = CreateFontW(-16, 0, 0, 0, 400, 0, 0, 0, DEFAULT_CHARSET, 0, 0, NONANTIALIASED_QUALITY, 0, u"돋움");
    ASSERT_NE(font, nullptr);
    Canvas canvas(200, 30);
    HDC dc = canvas.dc();
    const COLORREF red = RGB(255, 0, 0), blue = RGB(0, 0, 255);
    std::vector<TextItem> items {
        { font, u"ab", DT_SINGLELINE | DT_NOPREFIX, red },
        { nullptr, u"zz", DT_SINGLELINE, RGB(0, 255, 0) },
        { font, u"cd", DT_SINGLELINE | DT_NOPREFIX, blue },
    };
    SetBkMode(dc, TRANSPARENT);
    HGDIOBJ fontBefore = GetCurrentObject(dc, OBJ_FONT);
    // No item uses this colour, so a text colour that is not restored would show up.
    SetTextColor(dc, RGB(1, 2, 3));

    HGDIOBJ old = SelectObject(dc, font);
    SIZE ab {}, cd {};
    GetTextExtentPoint32W(dc, u"ab", 2, &ab);
    GetTextExtentPoint32W(dc, u"cd", 2, &cd);
    // The former font goes back before the drawing call, so the later comparison with fontBefore
    // tests DrawTextItems and not this measuring.
    SelectObject(dc, old);

    EXPECT_EQ(DrawTextItems(dc, items, 10, 0, 200, 30), 10 + ab.cx + cd.cx);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), fontBefore);
    EXPECT_EQ(GetTextColor(dc), RGB(1, 2, 3));

    // Each item's ink lies in its own span; the item without a font left nothing.
    int redLeft = 200, redRight = -1, blueLeft = 200, blueRight = -1, other = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 200; ++x) {
            COLORREF c = canvas.At(x, y);
            if (c == red) {
                redLeft = std::min(redLeft, x);
                redRight = std::max(redRight, x);
            } else if (c == blue) {
                blueLeft = std::min(blueLeft, x);
                blueRight = std::max(blueRight, x);
            } else if (c != RGB(255, 255, 255)) {
                ++other;
            }
        }
    EXPECT_EQ(other, 0);
    EXPECT_GE(redLeft, 10);
    EXPECT_LT(redRight, 10 + ab.cx);
    EXPECT_GE(blueLeft, 10 + ab.cx);
    EXPECT_LT(blueRight, 10 + ab.cx + cd.cx);
    // The ranges began inverted, at 200 and -1. A colour that was never drawn would pass the
    // bounds above but fails here.
    EXPECT_LE(redLeft, redRight);
    EXPECT_LE(blueLeft, blueRight);

    // An item without a font has no width, and an empty list returns its starting x.
    EXPECT_EQ(DrawTextItem(dc, items[1], RECT { 0, 0, 200, 30 }), 0);
    EXPECT_EQ(DrawTextItems(dc, {}, 7, 0, 200, 30), 7);
    DeleteObject(font);
}

TEST(UiFonts, FacesResolvedAndSharedThroughTheFrameworkCache)
{
    // No program fonts registered: every reference becomes the fallback face.
    HFONT title = CreateUiFont(u"/GlimmoraApp;component/Assets/Fonts/#MiruvoGothic", 14, 700, 0);
    ASSERT_NE(title, nullptr);
    // Getting the same handle for a different reference shows both that the name fell back to this
    // face and that the font was shared.
    EXPECT_EQ(CreateUiFont(u"돋움", 14, 700, 0), title);
    EXPECT_EQ(FormatFontKey(14, 700, 0, u"돋움"), CString(u"14_700_0_돋움"));
    // The size, weight and face passed here differ from the stored font on purpose: the key alone
    // decides the hit.
    EXPECT_EQ(XamlUi::CreateCachedFont(1, 1, 1, u"x", u"14_700_0_돋움"), title) << "cached under the formatted key";
    LOGFONTW lf {};
    ASSERT_TRUE(GetObjectW(title, sizeof(lf), &lf));
    EXPECT_EQ(lf.lfHeight, 14);
    EXPECT_EQ(lf.lfWeight, 700);
    EXPECT_EQ(std::u16string(lf.lfFaceName), u"돋움");
    EXPECT_NE(CreateUiFont(u"돋움", 14, 700, 1), title);
    // The handles are shared through the cache, so the test clears the cache instead of deleting
    // title itself.
    XamlUi::ClearFontCache();
    XamlUi::FontManager::ReleaseInstance();
}

namespace {

constexpr COLORREF kKey = RGB(255, 0, 255);

// BITMAPINFO declares a single colour entry. This layout adds room for the 256 that an 8-bit
// bitmap can have, directly behind the header where GDI looks for them.
struct DibInfo {
    BITMAPINFOHEADER header {};
    DWORD table[256] {};
};

// The caller deletes the bitmap. Its positive height makes it bottom-up, so the top row of the
// region comes from the last row in memory.
HBITMAP KeyedBitmap(int bpp, DWORD compression)
{
    DibInfo info;
    info.header = { sizeof(BITMAPINFOHEADER), 10, 3, 1, static_cast<WORD>(bpp), compression, 0, 0, 0, 0, 0 };
    if (bpp == 8) {
        info.header.biClrUsed = 2;
        info.table[0] = 0x00FF00FF; // the key
        info.table[1] = 0x00000000;
    } else if (compression == BI_BITFIELDS) {
        // With BI_BITFIELDS the first three entries are the red, green and blue masks, here 5, 6
        // and 5 bits. Plain 16-bit BI_RGB has 5 bits for each colour.
        info.table[0] = 0xF800;
        info.table[1] = 0x07E0;
        info.table[2] = 0x001F;
    }
    HBITMAP bm = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, nullptr, nullptr, 0);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bm);
    HBRUSH key = CreateSolidBrush(kKey);
    RECT all { 0, 0, 10, 3 };
    FillRect(dc, &all, key);
    DeleteObject(key);
    SelectObject(dc, old);
    DeleteDC(dc);
    return bm;
}

void Paint(HBITMAP bm, const std::vector<POINT>& points)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bm);
    for (POINT p : points)
        SetPixel(dc, p.x, p.y, RGB(0, 0, 0));
    // A bitmap can be selected into only one DC at a time, so it is released here before a region
    // is built from it.
    SelectObject(dc, old);
    DeleteDC(dc);
}

// The first call only asks for the size. The rectangles start rdh.dwSize bytes into the data.
std::vector<RECT> Rects(HRGN region)
{
    DWORD size = GetRegionData(region, 0, nullptr);
    std::vector<uint8_t> data(size);
    GetRegionData(region, size, reinterpret_cast<RGNDATA*>(data.data()));
    const auto* rd = reinterpret_cast<const RGNDATA*>(data.data());
    const auto* first = reinterpret_cast<const RECT*>(data.data() + rd->rdh.dwSize);
    return { first, first + rd->rdh.nCount };
}

} // namespace

TEST(WindowShape, RegionOfThePixelsThatDifferFromTheKey)
{
    const struct {
        int bpp;
        DWORD compression;
    } depths[] = { { 8, BI_RGB }, { 16, BI_RGB }, { 16, BI_BITFIELDS }, { 24, BI_RGB }, { 32, BI_RGB } };
    for (const auto& d : depths) {
        SCOPED_TRACE(testing::Message() << d.bpp << " bits, compression " << d.compression);
        HBITMAP bm = KeyedBitmap(d.bpp, d.compression);
        ASSERT_NE(bm, nullptr);

        // A bitmap wholly in the key colour gives a valid but empty region; a null handle is the
        // answer for a null bitmap, checked at the end.
        const GdiObject<HRGN> none = CreateRegionFromBitmap(bm, kKey);
        ASSERT_NE(none.Get(), nullptr);
        RECT box {};
        EXPECT_EQ(GetRgnBox(none.Get(), &box), NULLREGION);

        Paint(bm, { { 3, 0 }, { 4, 0 }, { 5, 0 }, { 6, 0 }, { 7, 0 } });
        // Pixels 3 to 7 of row 0 merge into one rectangle. Right and bottom are exclusive, hence 8
        // and 1.
        const GdiObject<HRGN> run = CreateRegionFromBitmap(bm, kKey);
        std::vector<RECT> rects = Rects(run.Get());
        ASSERT_EQ(rects.size(), 1u);
        EXPECT_TRUE(EqualRect(&rects[0], std::vector<RECT> { { 3, 0, 8, 1 } }.data()));

        // Runs at both ends of the last row; a run open at the row's end closes at the width.
        Paint(bm, { { 0, 2 }, { 9, 2 } });
        const GdiObject<HRGN> ends = CreateRegionFromBitmap(bm, kKey);
        rects = Rects(ends.Get());
        ASSERT_EQ(rects.size(), 3u);
        // The run painted earlier is still in the bitmap, so it comes first, followed by the two
        // single pixels of row 2 from left to right.
        const RECT expected[] = { { 3, 0, 8, 1 }, { 0, 2, 1, 3 }, { 9, 2, 10, 3 } };
        for (size_t i = 0; i < 3; ++i)
            EXPECT_TRUE(EqualRect(&rects[i], &expected[i])) << i;
        DeleteObject(bm);
    }
    EXPECT_EQ(CreateRegionFromBitmap(nullptr, kKey).Get(), nullptr);
}
