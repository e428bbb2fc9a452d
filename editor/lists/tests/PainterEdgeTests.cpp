/*
 * Checks by pixels what the shadow drawer paints: when the selection frame takes its corner
 * pictures, and which shadow keys draw anything. The drawer loads its pictures once the
 * application package is open and unloads them before the package is released. Each drawing goes
 * to a white memory canvas of its own, whose pixels are then compared with another drawing or with
 * plain white.
 */
#include "suitelists/CThumbShadowDrawer.h"

#include "gdi/DibInfo.h"
#include "wingdi.h"
#include "xamlui/ZipManager.h"

#include <gtest/gtest.h>

#include <vector>

using namespace suitelists;

namespace {

// A white 32-bit surface whose pixels can be compared.
struct Canvas {
    Canvas()
    {
        BITMAPINFO info = gdi::TopDownDibInfo(kSide, kSide);
        void* bits = nullptr;
        bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        dc = CreateCompatibleDC(nullptr);
        old = SelectObject(dc, bitmap);
        const RECT all { 0, 0, kSide, kSide };
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    ~Canvas()
    {
        // A bitmap cannot be deleted while it is selected into a device context, so the old one
        // goes back first.
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    // Row by row from the top, 120 × 120 = 14400 values with (x, y) at y * 120 + x, so equal lists
    // mean equal pictures.
    std::vector<COLORREF> Pixels() const
    {
        // GDI may hold drawing calls back in a batch; this completes them before the pixels are
        // read.
        GdiFlush();
        std::vector<COLORREF> pixels;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                pixels.push_back(GetPixel(dc, x, y));
        return pixels;
    }
    bool Blank() const
    {
        for (COLORREF p : Pixels())
            if (p != RGB(255, 255, 255))
                return false;
        return true;
    }
    static constexpr int kSide = 120;
    HBITMAP bitmap {};
    HDC dc {};
    HGDIOBJ old {};
};

class PainterEdgeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        XamlUi::ZipManager::ReleaseInstance();
        ASSERT_TRUE(XamlUi::ZipManager::GetInstance()->OpenPackage(GLIMMORA_PACKAGE_DIR u"/GlimmoraApp.zip"));
        m_drawer.LoadImages();
    }
    void TearDown() override
    {
        m_drawer.Unload();
        XamlUi::ZipManager::ReleaseInstance();
    }
    // A new canvas for each call leaves the corner flag as the only difference between two results
    // for the same rectangle.
    std::vector<COLORREF> Stroke(const RECT& rect, bool corners)
    {
        Canvas canvas;
        m_drawer.DrawStrokeFrame(canvas.dc, rect, corners);
        return canvas.Pixels();
    }

    CThumbShadowDrawer m_drawer;
};

// The corner pictures need more than 10 px each way; a smaller rectangle gets the plain frame
// whatever is asked.
TEST_F(PainterEdgeTest, TheSelectionFrameTakesItsCornersOnlyAbove10PixelsEachWay)
{
    struct Case {
        RECT rect;
        bool cornered;
    };
    const Case cases[] = {
        { { 40, 40, 50, 80 }, false }, // 10 × 40
        { { 40, 40, 80, 50 }, false }, // 40 × 10
        { { 40, 40, 51, 51 }, true }, // 11 × 11
        { { 40, 40, 51, 80 }, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rect.right - c.rect.left << " x " << c.rect.bottom - c.rect.top);
        const std::vector<COLORREF> asked = Stroke(c.rect, true);
        const std::vector<COLORREF> plain = Stroke(c.rect, false);
        EXPECT_EQ(asked != plain, c.cornered);
        // Two blank canvases would be equal as well and pass the rows without corners, so the
        // frame must also have left a mark.
        EXPECT_NE(asked, Canvas().Pixels());
    }
}

// Each shadow kind has its own sets: the closed frame has none under the open frame's key and
// the open frame none under the closed frames' keys.
TEST_F(PainterEdgeTest, AShadowKeyOfTheOtherKindDrawsNothing)
{
    // A 60 px square in the middle of the canvas, leaving 30 px on each side for a shadow that
    // falls outside it.
    const RECT rect { 30, 30, 90, 90 };
    struct Case {
        bool open;
        int key;
        bool drawn;
    };
    const Case cases[] = {
        { false, 0, true }, { false, 1, true }, { false, 2, false },
        { true, 2, true }, { true, 0, false }, { true, 1, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.open ? "open " : "closed ") << c.key);
        Canvas canvas;
        if (c.open)
            m_drawer.DrawOpenShadowFrame(canvas.dc, rect, c.key);
        else
            m_drawer.DrawShadowFrame(canvas.dc, rect, c.key);
        EXPECT_EQ(!canvas.Blank(), c.drawn);
    }
}

} // namespace
