#include "UserFixture.h"

#include "usertest_activation.h"

using namespace usertest;

namespace {

// A frame without a system frame that answers its own hit test, as the programs' main windows
// do: a 26-pixel caption strip and a 5-pixel left sizing edge, with buttons in the strip.
class MoveSize : public UserTest {
protected:
    void SetUp() override
    {
        UserTest::SetUp();
        rec.handlers[WM_NCHITTEST] = [this](HWND hwnd, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
            if (hwnd != top)
                return std::nullopt;
            POINT p { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) };
            ScreenToClient(hwnd, &p);
            if (p.x < 5)
                return HTLEFT;
            return p.y < 26 ? HTCAPTION : HTCLIENT;
        };
    }
    void TearDown() override
    {
        rec.handlers.clear();
        UserTest::TearDown();
    }
    // A fresh frame, so that no press of an earlier case counts.
    void MakeFrame()
    {
        if (top)
            DestroyWindow(top);
        top = Top(WS_POPUP | WS_VISIBLE, { 100, 100, 500, 400 });
        // A push button and a label (no SS_NOTIFY: transparent to the mouse) in the strip, and
        // a pane below it.
        CreateWindowExW(0, u"Button", u"x", WS_CHILD | WS_VISIBLE, 360, 4, 18, 18, top, nullptr, nullptr, nullptr);
        CreateWindowExW(0, u"Static", u"title", WS_CHILD | WS_VISIBLE, 100, 4, 100, 18, top, nullptr, nullptr, nullptr);
        Child(top, { 0, 26, 400, 300 });
        Pump();
    }
    void Press(POINT screen, int button = VK_LBUTTON)
    {
        user::test::MouseMove(screen.x, screen.y);
        user::test::MouseButton(button, true);
        Pump();
    }
    void Release(int button = VK_LBUTTON)
    {
        user::test::MouseButton(button, false);
        Pump();
    }
    HWND top {};
};

// The window system is asked to move or size the frame only for a left press on the frame's
// own caption or edge, with the press's point; children (and what they cover) stay clicks.
TEST_F(MoveSize, OnlyALeftPressOnTheFramesOwnSpotsMovesOrSizesIt)
{
    struct Case {
        const char* name;
        POINT screen;
        LRESULT expected; // 0: nothing asked
    };
    const Case cases[] = {
        { "empty caption", { 300, 110 }, HTCAPTION },
        { "button in the caption", { 469, 113 }, 0 },
        { "first pixel of the button", { 460, 104 }, 0 },
        { "pixel left of the button", { 459, 104 }, HTCAPTION },
        { "label in the caption (transparent)", { 250, 110 }, HTCAPTION },
        { "last caption row", { 300, 125 }, HTCAPTION },
        { "pane below the caption", { 300, 126 }, 0 },
        { "sizing edge", { 102, 110 }, HTLEFT },
        { "last column of the sizing edge", { 104, 115 }, HTLEFT },
        { "first column of the caption", { 105, 115 }, HTCAPTION },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeFrame();
        Press(c.screen);
        Release();
        const auto asked = user::test::MoveSizeAsked(top);
        if (!c.expected) {
            EXPECT_FALSE(asked);
            continue;
        }
        ASSERT_TRUE(asked);
        EXPECT_EQ(asked->hit, c.expected);
        EXPECT_EQ(asked->start.x, c.screen.x);
        EXPECT_EQ(asked->start.y, c.screen.y);
    }
}

TEST_F(MoveSize, OtherButtonsAndACapturedPressAskNothing)
{
    MakeFrame();
    Press({ 300, 110 }, VK_RBUTTON);
    Release(VK_RBUTTON);
    Press({ 300, 110 }, VK_MBUTTON);
    Release(VK_MBUTTON);
    EXPECT_FALSE(user::test::MoveSizeAsked(top));

    // The frame holds the mouse: the press is its client input, not a caption press.
    SetCapture(top);
    Press({ 300, 110 });
    Release();
    EXPECT_FALSE(user::test::MoveSizeAsked(top));
    ReleaseCapture();
}

// The move is asked when the frame reads the press, however late: nothing before.
TEST_F(MoveSize, TheMoveIsAskedWhenTheFrameTakesThePress)
{
    MakeFrame();
    user::test::MouseMove(300, 110);
    user::test::MouseButton(VK_LBUTTON, true);
    EXPECT_FALSE(user::test::MoveSizeAsked(top));
    Pump();
    const auto asked = user::test::MoveSizeAsked(top);
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->hit, HTCAPTION);
    Release();
}

// A second quick press on the caption (a double click) may still start a move.
TEST_F(MoveSize, ASecondQuickPressOnTheCaptionAsksAgain)
{
    MakeFrame();
    Press({ 300, 110 });
    Release();
    Press({ 301, 111 });
    Release();
    const auto asked = user::test::MoveSizeAsked(top);
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->hit, HTCAPTION);
    EXPECT_EQ(asked->start.x, 301);
    EXPECT_EQ(asked->start.y, 111);
}

} // namespace
