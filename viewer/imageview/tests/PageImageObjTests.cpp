// The page image object: transparent parts of a still photo lie on its background colour.

#include "content/bitmap/CZPLeadBitmap.h"
#include "core/frame/DibSurface.h"
#include "imageview/page/CZPVAnimation.h"
#include "imageview/page/CZPVImageObj.h"
#include "ltfil.h"
#include "ltkrn.h"
#include "TempEnv.h"
#include "wingdi.h"
#include "winuser.h"
#include "usertest.h"
#include "winutf.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>

namespace viewer {

using namespace content;

namespace {

class PageImageObj : public glimmora::test::TempEnvTest {
protected:
    // A 40 × 20 PNG: the left half fully transparent, the right half opaque red.
    std::shared_ptr<CZPLeadBitmap> HalfTransparent()
    {
        LTBITMAP half;
        EXPECT_EQ(LtCreateBitmap(&half, TYPE_CONV, 40, 20, 32, ORDER_BGR, nullptr, TOP_LEFT), LT_SUCCESS);
        for (int y = 0; y < 20; ++y) {
            uint8_t* row = half.Data + size_t(half.BytesPerLine) * y;
            for (int x = 0; x < 40; ++x) {
                const bool right = x >= 20;
                row[x * 4 + 0] = 0;
                row[x * 4 + 1] = 0;
                row[x * 4 + 2] = right ? 230 : 0;
                row[x * 4 + 3] = right ? 255 : 0;
            }
        }
        const std::u16string png = win32::FromUtf8((tempDir() / "half.png").string());
        EXPECT_EQ(LtSaveFile(png.c_str(), &half, FILE_PNG, 32, 6, nullptr), LT_SUCCESS);
        LtFreeBitmap(&half);
        auto bitmap = std::make_shared<CZPLeadBitmap>();
        EXPECT_TRUE(bitmap->LoadFile(png.c_str(), 0));
        return bitmap;
    }

};

// The whole photo drawn for the minimap is resampled even while the photo is panned, when the
// page's own drawing takes the fast path.
TEST_F(PageImageObj, TheWholePhotoIsDrawnResampledWhilePanned)
{
    // 40 × 20 of one-pixel columns, black and white in turn.
    LTBITMAP stripes;
    ASSERT_EQ(LtCreateBitmap(&stripes, TYPE_CONV, 40, 20, 24, ORDER_BGR, nullptr, TOP_LEFT), LT_SUCCESS);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            std::memset(stripes.Data + size_t(stripes.BytesPerLine) * y + x * 3, x % 2 ? 255 : 0, 3);
    const std::u16string png = win32::FromUtf8((tempDir() / "stripes.png").string());
    ASSERT_EQ(LtSaveFile(png.c_str(), &stripes, FILE_PNG, 24, 6, nullptr), LT_SUCCESS);
    LtFreeBitmap(&stripes);
    auto bitmap = std::make_shared<CZPLeadBitmap>();
    ASSERT_TRUE(bitmap->LoadFile(png.c_str(), 0));

    DibSurface target;
    ASSERT_TRUE(target.Create(nullptr, 20, 10));
    const RECT dest { 0, 0, 20, 10 };
    const auto blue = [&](int x, int y) { return int(target.Pixels()[y * 20 + x] & 0xFF); };
    // Without a photo nothing is drawn.
    CZPVImageObj empty(nullptr, nullptr);
    empty.DrawWhole(target.GetDC(), dest);
    EXPECT_EQ(target.Pixels()[5 * 20 + 9], 0u);

    CZPVImageObj image(nullptr, nullptr);
    image.SetBitmap(0, bitmap);
    image.SetPanning(1);
    ASSERT_EQ(image.IsPanning(), 1);

    image.Draw(target.GetDC(), dest, dest, 1);
    EXPECT_TRUE(blue(9, 5) == 0 || blue(9, 5) == 255) << "panned: the page draws fast, " << blue(9, 5);
    image.DrawWhole(target.GetDC(), dest);
    for (int x : { 0, 9, 19 })
        EXPECT_NEAR(blue(x, 5), 128, 20) << "column " << x;
}

TEST_F(PageImageObj, TransparentPartsAreFlattenedOntoTheBackgroundColour)
{
    CZPVImageObj image(nullptr, nullptr);
    EXPECT_EQ(image.GetBackgroundColour(), 0xB1B1B1u);
    auto bitmap = HalfTransparent();
    image.SetBitmap(0, bitmap);
    // The bitmap keeps an opaque copy over the colour, which its drawing uses.
    EXPECT_TRUE(bitmap->HasMatteCopy());
    image.SetBackgroundColour(RGB(10, 200, 40));
    EXPECT_EQ(image.GetBackgroundColour(), RGB(10, 200, 40));
    EXPECT_TRUE(bitmap->HasMatteCopy());

    image.Reset();
    EXPECT_EQ(image.GetBackgroundColour(), 0xB1B1B1u);
}

} // namespace

namespace {

int64_t FakeNow(void* user)
{
    return *static_cast<int64_t*>(user);
}

} // namespace

namespace {

// Two 8 × 6 frames of 100 ms each, looping.
std::shared_ptr<CZPLeadBitmap> TwoFrameGif(const std::filesystem::path& dir)
{
    LTPAGELIST list;
    list.Width = 8;
    list.Height = 6;
    list.Loop = 0;
    for (COLORREF c : { RGB(255, 0, 0), RGB(0, 255, 0) }) {
        LTBITMAP frame;
        EXPECT_EQ(LtCreateBitmap(&frame, TYPE_CONV, 8, 6, 24, ORDER_BGR, nullptr, TOP_LEFT), LT_SUCCESS);
        LtFillBitmap(&frame, c);
        frame.DelayMs = 100;
        list.Pages.push_back(std::move(frame));
    }
    const std::u16string gif = win32::FromUtf8((dir / "anim.gif").string());
    EXPECT_EQ(LtSaveFilePages(gif.c_str(), &list, FILE_GIF, 8, 0, nullptr), LT_SUCCESS);
    auto bitmap = std::make_shared<CZPLeadBitmap>();
    EXPECT_TRUE(bitmap->LoadFile(gif.c_str(), 0));
    return bitmap;
}

} // namespace

namespace {

// The page image object playing a two-frame animation on a host window, on the test's clock.
struct PlayingAnimation {
    explicit PlayingAnimation(const std::filesystem::path& dir)
    {
        CZPVAnimation::SetClockForTests(FakeNow, &now);
        image.SetBitmap(0, TwoFrameGif(dir));
        image.StartAnimation(host, 3369);
    }
    ~PlayingAnimation()
    {
        image.Reset();
        DestroyWindow(host);
        CZPVAnimation::SetClockForTests(nullptr, nullptr);
    }
    int64_t now { 1000 };
    CZPVImageObj image { nullptr, nullptr };
    HWND host { CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr) };
};

} // namespace

TEST_F(PageImageObj, ASelectionHoldsAnAnimationUntilAClickWithoutOne)
{
    PlayingAnimation playing(tempDir());
    CZPVImageObj& image = playing.image;
    int64_t& now = playing.now;
    ASSERT_TRUE(image.IsAnimated());

    struct Step {
        const char* name;
        int on, mayPause; // -1: no selection change
        bool paused;
        bool advances; // the next tick after a frame's delay shows a new frame
    };
    const Step steps[] = {
        { "playing", -1, 0, false, true },
        { "a rubber band starts", 1, 1, true, false },
        { "a selection was made", 0, 0, true, false },
        { "a new band while held", 1, 1, true, false },
        { "a click without a selection", 0, 1, false, true },
        { "ending again changes nothing", 0, 1, false, true },
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        if (s.on >= 0)
            image.SetSelecting(s.on, s.mayPause);
        EXPECT_EQ(image.IsPausedForSelection() != 0, s.paused);
        now += 100;
        EXPECT_EQ(image.OnAnimationTimer(), s.advances);
    }
}

TEST_F(PageImageObj, PanningResizingAndAZoomHoldAnAnimationForTheirTime)
{
    // Without a photo the states are not taken.
    CZPVImageObj empty(nullptr, nullptr);
    empty.SetPanning(1);
    EXPECT_EQ(empty.IsPanning(), 0);

    PlayingAnimation playing(tempDir());
    CZPVImageObj& image = playing.image;
    int64_t& now = playing.now;
    ASSERT_TRUE(image.IsAnimated());

    // The host's timer, on the window manager's clock: whether a tick is due a frame later.
    user::test::UseManualClock();
    image.StartAnimation(playing.host, 3369);
    const auto timerRuns = [&] {
        user::test::AdvanceClock(CZPVAnimation::kFrameSpacingMs);
        MSG message;
        bool ticked = false;
        while (PeekMessageW(&message, playing.host, WM_TIMER, WM_TIMER, PM_REMOVE))
            ticked = true;
        return ticked;
    };

    struct Step {
        const char* name;
        void (CZPVImageObj::*set)(int);
        int on;
        bool runs; // the timer runs after the change
        bool advances; // the next tick after a frame's delay shows a new frame
    };
    const Step steps[] = {
        { "playing", nullptr, 0, true, true },
        { "the photo is grabbed: the first tick stops", &CZPVImageObj::SetPanning, 1, true, false },
        { "still panned", nullptr, 0, false, false },
        { "the window is resized meanwhile", &CZPVImageObj::SetResizing, 1, false, false },
        { "the button is released while resizing", &CZPVImageObj::SetPanning, 0, true, false },
        { "the resize ends", &CZPVImageObj::SetResizing, 0, true, true },
        { "a zoom skips the frame due", &CZPVImageObj::SetZoomLayout, 1, true, false },
        { "then plays on", nullptr, 0, true, true },
        { "a second layout skips the frame due too", &CZPVImageObj::SetSecondLayout, 1, true, false },
        { "and plays on after it", nullptr, 0, true, true },
        { "another zoom", &CZPVImageObj::SetZoomLayout, 1, true, false },
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        if (s.set) {
            (image.*s.set)(s.on);
            if (s.set == &CZPVImageObj::SetResizing) {
                EXPECT_EQ(image.IsResizing(), s.on);
            }
        }
        EXPECT_EQ(timerRuns(), s.runs);
        now += 100;
        EXPECT_EQ(image.OnAnimationTimer(), s.advances);
    }
    user::test::UseSystemClock();
    // Zooming to a selection ends the zoom layout before a tick comes.
    image.SetZoomLayout(1);
    EXPECT_EQ(image.IsZoomLayout(), 1);
    image.SetZoomLayout(0);
    now += 100;
    EXPECT_TRUE(image.OnAnimationTimer());

    // A zoom and a second layout together: each ends on a tick of its own, the zoom's first.
    image.SetZoomLayout(1);
    image.SetSecondLayout(1);
    now += 100;
    EXPECT_FALSE(image.OnAnimationTimer());
    EXPECT_EQ(image.IsZoomLayout(), 0);
    EXPECT_EQ(image.IsSecondLayout(), 1);
    now += 100;
    EXPECT_FALSE(image.OnAnimationTimer());
    EXPECT_EQ(image.IsSecondLayout(), 0);
    now += 100;
    EXPECT_TRUE(image.OnAnimationTimer());

    // A new content starts with no state set.
    image.SetSecondLayout(1);
    image.SetPanning(1);
    image.SetResizing(1);
    image.SetZoomLayout(1);
    image.Reset();
    EXPECT_EQ(image.IsPanning(), 0);
    EXPECT_EQ(image.IsResizing(), 0);
    EXPECT_EQ(image.IsZoomLayout(), 0);
    EXPECT_EQ(image.IsSecondLayout(), 0);
}

} // namespace viewer
