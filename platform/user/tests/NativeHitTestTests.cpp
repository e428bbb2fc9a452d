#include "UserFixture.h"

#include "../src/NativeHitTest.h"

using namespace usertest;

namespace {

// A frame without a system frame that answers its own hit test, as the programs' main windows
// do: a 26-pixel caption strip and a 5-pixel left sizing edge, with buttons in the strip.
class NativeHitTest : public UserTest {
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
        top = Top(WS_POPUP | WS_VISIBLE, { 100, 100, 500, 400 });
        // A push button and a label (no SS_NOTIFY: transparent to the mouse) in the strip, and
        // a pane below it.
        CreateWindowExW(0, u"Button", u"x", WS_CHILD | WS_VISIBLE, 360, 4, 18, 18, top, nullptr, nullptr, nullptr);
        CreateWindowExW(0, u"Static", u"title", WS_CHILD | WS_VISIBLE, 100, 4, 100, 18, top, nullptr, nullptr, nullptr);
        Child(top, { 0, 26, 400, 300 });
        Pump();
    }
    void TearDown() override
    {
        rec.handlers.clear();
        UserTest::TearDown();
    }
    HWND top {};
};

TEST_F(NativeHitTest, OnlyTheFramesOwnSpotsMoveOrSizeIt)
{
    struct Case {
        const char* name;
        POINT screen;
        LRESULT expected;
    };
    const Case cases[] = {
        { "empty caption", { 300, 110 }, HTCAPTION },
        { "button in the caption", { 469, 113 }, HTCLIENT },
        { "first pixel of the button", { 460, 104 }, HTCLIENT },
        { "pixel left of the button", { 459, 104 }, HTCAPTION },
        { "label in the caption (transparent)", { 250, 110 }, HTCAPTION },
        { "last caption row", { 300, 125 }, HTCAPTION },
        { "pane below the caption", { 300, 126 }, HTCLIENT },
        { "sizing edge", { 102, 110 }, HTLEFT },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LRESULT hit = -100;
        ASSERT_TRUE(user::detail::NativeHitTest(top, c.screen, 100, hit));
        EXPECT_EQ(hit, c.expected);
    }
}

} // namespace
