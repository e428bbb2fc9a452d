// The notice over a starting show: its fade steps as a table, and its pixels over the page.

#include "../../imageview/tests/OverlayFixture.h"

#include "slideshow/bar/CSlideShowNotifyWnd.h"

#include <gtest/gtest.h>

namespace viewer {

namespace {

using imageviewtest::Picture;
using slideshow::CSlideShowNotifyWnd;

// The top byte is the picture's alpha, so the tests mask this colour with 0xFFFFFF before mixing
// it or comparing it with what Shown returns.
constexpr uint32_t kNoticeBlue = 0xFF2040C0;
constexpr uint32_t kNoticeGrey = 0x808080;
constexpr int kNoticePageW = 200;
constexpr int kNoticePageH = 80;
constexpr int kNoticeW = 100;
constexpr int kNoticeH = 20;

class SlideShowNoticeTest : public imageviewtest::PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        // The picture has to be in the package before Make, because Create fails without it. Its
        // size is also the size the notice is expected to take.
        OpenPackage({ { "/Assets/Images/SlideShowView/bg_slide_notice_01.png", kNoticeW, kNoticeH, { kNoticeBlue } } });
        OpenPage(30, 30, kNoticePageW, kNoticePageH);
    }
    void TearDown() override
    {
        // The notice was created on m_frame, which comes from the base fixture, so it goes before
        // the base is torn down.
        m_notice.Destroy();
        PageTest::TearDown();
    }
    void Make()
    {
        ASSERT_TRUE(m_notice.Create(&m_frame));
        m_notice.Place(kNoticePageW, kNoticePageH);
    }
    // The notice drawn over a grey picture of the page, as over the live show's frame.
    void DrawOver()
    {
        // The surface is made once per test, but the grey is refilled on each call. Without that,
        // a second draw would blend over the notice left by the first.
        if (!m_show.IsValid())
            m_show.Create(nullptr, kNoticePageW, kNoticePageH);
        auto* px = static_cast<DWORD*>(m_show.Bits());
        for (int i = 0; i < kNoticePageW * kNoticePageH; ++i)
            px[i] = 0xFF000000u | kNoticeGrey;
        m_notice.Paint(m_show.GetDC());
    }
    uint32_t Shown(int x, int y) const
    {
        return m_show.Pixels()[size_t(y) * kNoticePageW + size_t(x)] & 0xFFFFFFu;
    }
    // Blends each 8-bit channel on its own; adding 127 before dividing by 255 rounds to nearest.
    // For blue 0x80 under 0xC0 at alpha 30: (128 * 225 + 192 * 30 + 127) / 255 = 136, where plain
    // truncation would give 135.
    static uint32_t Mixed(uint32_t under, uint32_t over, int alpha)
    {
        uint32_t out = 0;
        for (int shift = 0; shift <= 16; shift += 8) {
            const uint32_t u = (under >> shift) & 0xFF, o = (over >> shift) & 0xFF;
            out |= ((u * uint32_t(255 - alpha) + o * uint32_t(alpha) + 127) / 255) << shift;
        }
        return out;
    }

    CSlideShowNotifyWnd m_notice;
    DibSurface m_show;
};

} // namespace

TEST_F(SlideShowNoticeTest, FadesInHoldsAndFadesOutInHundredMillisecondTicks)
{
    Make();
    struct Case {
        int time;
        std::vector<int> alphas; // after each tick until the notice is gone
    };
    // Alpha climbs by 30 a tick and is capped at 250, so the ninth step is 10 instead of 30.
    std::vector<int> twoSeconds { 30, 60, 90, 120, 150, 180, 210, 240, 250 };
    // The hold lasts time / 100 - 1 further ticks at 250: none for 100 ms, one for 200 ms, 19 for
    // 2000 ms.
    for (int i = 0; i < 19; ++i)
        twoSeconds.push_back(250);
    // Gives 220 down to 10, eight values. The next step would pass 0, so that tick hides the
    // notice and returns false, and the loop below records nothing for it.
    for (int a = 220; a > 0; a -= 30)
        twoSeconds.push_back(a);
    const Case cases[] = {
        { CSlideShowNotifyWnd::kShowTime, twoSeconds },
        // 100 ms is no longer than one tick: no hold.
        { 100, { 30, 60, 90, 120, 150, 180, 210, 240, 250, 220, 190, 160, 130, 100, 70, 40, 10 } },
        { 200, { 30, 60, 90, 120, 150, 180, 210, 240, 250, 250, 220, 190, 160, 130, 100, 70, 40, 10 } },
        // Nothing to show: gone at the first tick.
        { 0, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        m_notice.Destroy();
        Make();
        m_notice.Show(c.time);
        EXPECT_TRUE(m_notice.IsShown());
        EXPECT_EQ(m_notice.GetAlpha(), 0);
        std::vector<int> seen;
        while (m_notice.Tick()) {
            seen.push_back(m_notice.GetAlpha());
            // Ends the test if Tick never returns false; the longest expected run is 36 ticks.
            ASSERT_LT(seen.size(), 100u);
        }
        EXPECT_EQ(seen, c.alphas);
        // Hidden once the fade passed 0, and it stays so.
        EXPECT_FALSE(m_notice.IsShown());
        EXPECT_EQ(m_notice.GetAlpha(), 0);
        EXPECT_FALSE(m_notice.Tick());
    }
    EXPECT_EQ(twoSeconds.size(), 9u + 19u + 8u);
}

TEST_F(SlideShowNoticeTest, IsCentredWithCutCornersAndMixedWithItsAlpha)
{
    Make();
    RECT r {};
    m_notice.GetRect(&r);
    EXPECT_EQ(r.left, (kNoticePageW - kNoticeW) / 2);
    EXPECT_EQ(r.top, (kNoticePageH - kNoticeH) / 2);
    EXPECT_EQ(r.right - r.left, kNoticeW);
    // Alpha 0 before the first tick: the page shows alone.
    m_notice.Show(CSlideShowNotifyWnd::kShowTime);
    DrawOver();
    EXPECT_EQ(Shown(r.left + 10, r.top + 10), kNoticeGrey);
    m_notice.Tick();
    DrawOver();
    EXPECT_EQ(Shown(r.left + 10, r.top + 10), Mixed(kNoticeGrey, kNoticeBlue & 0xFFFFFF, 30));
    // With the tick above this makes nine, the first at which alpha reaches its cap of 250.
    for (int i = 0; i < 8; ++i)
        m_notice.Tick();
    ASSERT_EQ(m_notice.GetAlpha(), 250);
    DrawOver();
    const uint32_t full = Mixed(kNoticeGrey, kNoticeBlue & 0xFFFFFF, 250);
    struct Point {
        int x, y;
        uint32_t expected;
    };
    // The plate covers x 50 to 149 and y 30 to 49, as right and bottom are exclusive. Just one
    // pixel is missing at each corner.
    const Point points[] = {
        { r.left, r.top, kNoticeGrey }, // corners are cut
        { r.right - 1, r.top, kNoticeGrey },
        { r.left, r.bottom - 1, kNoticeGrey },
        { r.right - 1, r.bottom - 1, kNoticeGrey },
        { r.left + 1, r.top, full }, // next to a corner
        { r.left, r.top + 1, full },
        { r.right - 2, r.bottom - 1, full },
        { r.left - 1, r.top + 5, kNoticeGrey }, // just outside
        { r.right, r.top + 5, kNoticeGrey },
        { r.left + 5, r.top - 1, kNoticeGrey },
        { r.left + 5, r.bottom, kNoticeGrey },
    };
    for (const Point& p : points)
        EXPECT_EQ(Shown(p.x, p.y), p.expected) << p.x << "," << p.y;
    // Through the page's own drawing too: the notice is a layer of its frame.
    PaintNow();
    // The page colour is sampled one pixel left of the plate, which relies on the page looking the
    // same there as under the notice.
    const uint32_t page = At(r.left - 1, r.top + 10);
    EXPECT_EQ(At(r.left + 10, r.top + 10), Mixed(page, kNoticeBlue & 0xFFFFFF, 250));
}

TEST_F(SlideShowNoticeTest, TheTextIsWrittenOnThePlateAndANoticeTakesNoClicks)
{
    Make();
    m_notice.Show(CSlideShowNotifyWnd::kShowTime);
    for (int i = 0; i < 9; ++i)
        m_notice.Tick();
    auto whiteInside = [this] {
        RECT r {};
        m_notice.GetRect(&r);
        int white = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                const uint32_t p = Shown(x, y);
                // A pixel counts only if all three channels exceed 200. The plate's strongest
                // channel is 0xC0 (192) and the grey is 128, so neither is counted and what
                // remains is text.
                white += (p & 0xFF) > 200 && ((p >> 8) & 0xFF) > 200 && ((p >> 16) & 0xFF) > 200;
            }
        return white;
    };
    DrawOver();
    EXPECT_EQ(whiteInside(), 0);
    m_notice.SetText(u"ESC");
    DrawOver();
    // A low bound, since the exact number of bright pixels depends on how the glyphs are rendered.
    EXPECT_GT(whiteInside(), 5);
    RECT r {};
    m_notice.GetRect(&r);
    EXPECT_EQ(m_notice.PtInLayer(r.left + 10, r.top + 10), 0);
}

TEST_F(SlideShowNoticeTest, WithoutItsPictureThereIsNoNotice)
{
    // Opens an empty package after the one from SetUp, so Create finds no plate picture and must
    // report failure.
    OpenPackage({});
    EXPECT_FALSE(m_notice.Create(&m_frame));
    EXPECT_FALSE(m_notice.IsShown());
}

} // namespace viewer
