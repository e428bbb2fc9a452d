/*
 * Checks the Static control from the outside. Each test creates a control inside a recording
 * popup, drives it with mouse input or messages, pumps, and then reads the parent's message log or
 * the painted pixels. Handlers in the shared recorder play the application's part and answer
 * colour and owner-draw requests, so they have to be installed before the control is created and
 * painted.
 */
#include "UserFixture.h"
#include "usertest_paint.h"

using namespace usertest;
namespace t = user::test;

namespace {

uint32_t Argb(COLORREF c)
{
    // COLORREF keeps red in its low byte, while the pixels compared here keep blue there, so the
    // channels are rearranged and made opaque. RGB(0, 0, 255) is 0x00FF0000 as a COLORREF and
    // becomes 0xFF0000FF.
    return 0xFF000000u | (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

class Static : public UserTest {
protected:
    HWND parent {};
    void SetUp() override
    {
        UserTest::SetUp();
        parent = Top(WS_POPUP | WS_VISIBLE, { 0, 0, 400, 300 });
        Pump();
    }
    HWND Make(DWORD style, LPCWSTR text = u"Text", RECT r = { 10, 10, 110, 40 }, int id = 5)
    {
        return CreateWindowExW(0, u"Static", text, WS_CHILD | WS_VISIBLE | style, r.left, r.top, r.right - r.left,
            r.bottom - r.top, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    }
    std::vector<WORD> Codes(HWND ctl)
    {
        std::vector<WORD> out;
        // A control's WM_COMMAND carries its handle in lParam and the notification code in the
        // high word of wParam.
        for (auto& l : rec.Of(WM_COMMAND))
            if (reinterpret_cast<HWND>(l.lParam) == ctl)
                out.push_back(HIWORD(l.wParam));
        return out;
    }
};

TEST_F(Static, ClicksNotifyOnlyWithSsNotifyAndOtherwiseReachTheParent)
{
    HWND quiet = Make(SS_LEFT, u"a", { 10, 10, 60, 30 }, 1);
    HWND notify = Make(SS_LEFT | SS_NOTIFY, u"b", { 10, 50, 60, 70 }, 2);
    rec.Clear();
    t::AdvanceClock(1000);
    t::MouseMove(20, 20);
    t::Click();
    Pump();
    EXPECT_TRUE(Codes(quiet).empty());
    // The click went through to the parent.
    EXPECT_FALSE(rec.Of(WM_LBUTTONDOWN).empty());
    EXPECT_EQ(rec.Of(WM_LBUTTONDOWN)[0].hwnd, parent);

    rec.Clear();
    // Moves past the double-click time so that this click starts afresh. The 10 ms step below is
    // short enough to turn the next one into a double click.
    t::AdvanceClock(1000);
    t::MouseMove(20, 60);
    t::Click();
    t::AdvanceClock(10);
    t::Click();
    Pump();
    EXPECT_EQ(Codes(notify), (std::vector<WORD> { STN_CLICKED, STN_DBLCLK }));
}

TEST_F(Static, CtlColorStaticFillsTheBackground)
{
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    rec.handlers[WM_CTLCOLORSTATIC]
        = [&](HWND, WPARAM, LPARAM) -> std::optional<LRESULT> { return reinterpret_cast<LRESULT>(blue); };
    HWND s = Make(SS_RIGHT, u"x");
    Pump();
    // The text is right-aligned, so a point 2 pixels from the left edge shows background and not
    // ink.
    EXPECT_EQ(t::SurfacePixel(s, 2, 25), 0xFF0000FFu);
    ASSERT_FALSE(rec.Of(WM_CTLCOLORSTATIC).empty());
    EXPECT_EQ(reinterpret_cast<HWND>(rec.Of(WM_CTLCOLORSTATIC)[0].lParam), s);
    DeleteObject(blue);
}

TEST_F(Static, TextIsDrawnWhereTheAlignmentPutsIt)
{
    struct Case {
        DWORD style;
        int inkFrom, inkTo; // columns where some ink must be
    };
    // The control is 100 pixels wide, so the bands lie at its left end, at its right end and
    // around the middle, 50.
    const Case cases[] = {
        { SS_LEFT, 0, 30 },
        { SS_RIGHT, 70, 100 },
        { SS_CENTER, 35, 65 },
    };
    for (auto& c : cases) {
        HWND s = Make(c.style, u"WWW");
        Pump();
        uint32_t bg = Argb(GetSysColor(COLOR_3DFACE));
        bool ink = false;
        for (int x = c.inkFrom; x < c.inkTo && !ink; ++x)
            for (int y = 0; y < 20 && !ink; ++y)
                ink = t::SurfacePixel(s, x, y) != bg;
        EXPECT_TRUE(ink) << c.style;
        DestroyWindow(s);
    }
}

TEST_F(Static, OwnerDrawAndBitmap)
{
    std::vector<DRAWITEMSTRUCT> items;
    rec.handlers[WM_DRAWITEM] = [&](HWND, WPARAM, LPARAM lp) -> std::optional<LRESULT> {
        // Copied because the structure behind lParam is only good while the message is being
        // handled.
        items.push_back(*reinterpret_cast<DRAWITEMSTRUCT*>(lp));
        return TRUE;
    };
    HWND od = Make(SS_OWNERDRAW, u"", { 10, 10, 50, 50 }, 9);
    Pump();
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items[0].CtlType, ODT_STATIC);
    EXPECT_EQ(items[0].CtlID, 9u);
    EXPECT_EQ(items[0].hwndItem, od);

    // A bitmap static shows its bitmap and takes its size.
    HDC screen = GetDC(nullptr);
    HBITMAP bmp = CreateCompatibleBitmap(screen, 20, 10);
    HDC mem = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(mem, bmp);
    RECT all { 0, 0, 20, 10 };
    HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
    FillRect(mem, &all, green);
    // The bitmap has to leave the memory DC before the control gets it, since a bitmap can be
    // selected into only one DC at a time.
    SelectObject(mem, old);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    HWND pic = Make(SS_BITMAP, u"", { 100, 100, 200, 200 }, 10);
    // The answer is the previous image, none yet. The control was created 100 by 100, so the 20 by
    // 10 client area below can only come from the bitmap.
    EXPECT_EQ(SendMessageW(pic, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bmp)), 0);
    EXPECT_EQ(SendMessageW(pic, STM_GETIMAGE, IMAGE_BITMAP, 0), reinterpret_cast<LRESULT>(bmp));
    RECT r {};
    GetClientRect(pic, &r);
    EXPECT_EQ(r.right, 20);
    EXPECT_EQ(r.bottom, 10);
    Pump();
    EXPECT_EQ(t::SurfacePixel(pic, 5, 5), 0xFF00FF00u);
    // The test owns the bitmap and deletes it after the window showing it is gone.
    DestroyWindow(pic);
    DeleteObject(bmp);
    DeleteObject(green);
}

} // namespace
