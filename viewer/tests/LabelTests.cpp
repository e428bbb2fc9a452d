/*
 * Binds CLabel to real Static controls under a popup parent and checks what comes back through
 * window styles, the log font, parent notifications and painted pixels. The fixture makes the
 * parent and puts a recording xdg-open first on PATH, so a click that opens a link leaves a log
 * file to read. The pixel tests share one order of work: show the parent, create and bind a
 * control, set black on white, invalidate, flush the pending paint, then scan the surface.
 * Controls made inside such a test are unsubclassed before they are destroyed.
 */
#include "core/control/CLabel.h"
#include "ViewerTestSupport.h"
#include "winuserctl.h"
#include "commctrl.h"
#include "usertest_paint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

using namespace viewer;

namespace {

using namespace viewertest;

// Global because ParentProc is a plain function with no way to reach the fixture; SetUp empties it
// so that codes from one test do not count in the next.
std::vector<UINT> g_notifyCodes;

LRESULT CALLBACK ParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Only for WM_NOTIFY does lParam point to an NMHDR, so the cast has to stay behind this check.
    if (message == WM_NOTIFY)
        g_notifyCodes.push_back(reinterpret_cast<NMHDR*>(lParam)->code);
    return DefWindowProcW(window, message, wParam, lParam);
}

// The base fixture is set up first and torn down last, so the parent window and the fake opener
// live inside its lifetime.
class LabelTest : public ViewerTest {
protected:
    void SetUp() override
    {
        ViewerTest::SetUp();
        g_notifyCodes.clear();
        WNDCLASSEXW wc {};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = ParentProc;
        wc.lpszClassName = u"LabelParent";
        // SetUp runs before each test, so the class may be registered already; the result is not
        // checked, because creating the window needs only the name to be known.
        RegisterClassExW(&wc);
        m_parent
            = CreateWindowExW(0, u"LabelParent", u"", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
        // An xdg-open that records what it was asked to open; the log appears whole (renamed into
        // place), so a test that sees the file reads all of it.
        const auto bin = tempDir() / "bin";
        const std::string log = (tempDir() / "opened.log").string();
        // Each argument is printed on a line of its own, so the log also shows how many arguments
        // the opener was given.
        glimmora::test::WriteFile(bin / "xdg-open",
            "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + log + ".part\"\nmv \"" + log + ".part\" \"" + log + "\"\n");
        // The PATH search runs only executable files, so without this mode the script would be
        // passed over.
        chmod((bin / "xdg-open").c_str(), 0755);
        // Copied into a string before setenv, which may invalidate the pointer getenv returned.
        m_path = getenv("PATH") ? getenv("PATH") : "";
        // The fake directory goes first to win over an installed xdg-open; the old entries stay
        // because the script itself needs mv.
        setenv("PATH", (bin.string() + ":" + m_path).c_str(), 1);
    }
    void TearDown() override
    {
        // PATH belongs to the whole process, so a changed value would reach the tests that run
        // later.
        setenv("PATH", m_path.c_str(), 1);
        // Destroying the parent destroys its children too, which is why tests that use Static()
        // leave their controls alone.
        DestroyWindow(m_parent);
        ViewerTest::TearDown();
    }
    // The control belongs to m_parent. Repeated calls place controls on top of each other with the
    // same id, which is fine for tests that read no pixels.
    HWND Static(DWORD style, LPCWSTR text)
    {
        return CreateWindowExW(0, u"Static", text, WS_CHILD | WS_VISIBLE | style, 0, 0, 100, 20, m_parent,
            reinterpret_cast<HMENU>(334), nullptr, nullptr);
    }
    HWND m_parent { nullptr };
    std::string m_path;
};

TEST_F(LabelTest, BindingDecidesWhoPaints)
{
    CLabel text;
    // The static's style at the time of binding makes the choice: a text style hands painting to
    // the label, an icon style leaves it with the control.
    ASSERT_EQ(text.BindToControl(Static(SS_LEFT, u"[kim*]")), 1);
    EXPECT_EQ(text.IsSelfPainting(), 1);
    // Static() was not given SS_NOTIFY, so finding the bit here shows that binding added it.
    EXPECT_TRUE(GetWindowLongPtrW(text.m_hWnd, GWL_STYLE) & SS_NOTIFY);
    CLabel icon;
    ASSERT_EQ(icon.BindToControl(Static(SS_ICON, u"")), 1);
    EXPECT_EQ(icon.IsSelfPainting(), 0);
    text.SetBold(1);
    EXPECT_EQ(text.GetLogFont().lfWeight, FW_BOLD);
}

TEST_F(LabelTest, AClickNotifiesOrOpensOnlyTheTargetTheProgramSet)
{
    CLabel label;
    ASSERT_EQ(label.BindToControl(Static(SS_LEFT, u"file:///etc/passwd")), 1);
    label.SetClickMode(1, 1);
    // SendMessageW returns only after the label has handled the click, so the notification is
    // already in the vector on the next line.
    SendMessageW(label.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, 0);
    EXPECT_EQ(g_notifyCodes, (std::vector<UINT> { kLabelClickNotify }));
    // Without the notify flag and without a target the label's own text is not opened.
    label.SetClickMode(1, 0);
    SendMessageW(label.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, 0);
    label.SetLinkTarget(u"https://portal.example/help");
    SendMessageW(label.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, 0);
    const auto log = tempDir() / "opened.log";
    // Waits at most 500 × 10 ms, about 5 seconds, and stops as soon as the file exists; if it
    // never appears, the comparison below fails.
    for (int i = 0; i < 500 && !std::filesystem::exists(log); ++i)
        usleep(10000); // safety net only: the opener runs as a child
    // An exact match: the target alone, with the newline from the script's printf.
    EXPECT_EQ(glimmora::test::ReadFile(log), "https://portal.example/help\n");
}

TEST_F(LabelTest, ACentredImageStyleCentresOneLineBothWaysAndSeveralAcrossFromTheTop)
{
    // The flags are measured on a 120 × 80 control: belowTop means the first dark row lies past
    // 20, rightOfLeft that the first dark column lies past 30.
    struct Case {
        const char* name;
        DWORD style;
        const char16_t* text;
        bool belowTop;
        bool rightOfLeft;
    };
    const Case cases[] = {
        { "one line, centred both ways", SS_CENTERIMAGE, u"W", true, true },
        { "two lines, centred across from the top", SS_CENTERIMAGE, u"W\r\nW", false, true },
        { "plain, at the top left", SS_LEFT, u"W", false, false },
    };
    ShowWindow(m_parent, SW_SHOWNA);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND control = CreateWindowExW(0, u"Static", c.text, WS_CHILD | WS_VISIBLE | c.style, 0, 0, 120, 80,
            m_parent, reinterpret_cast<HMENU>(335), nullptr, nullptr);
        CLabel label;
        ASSERT_EQ(label.BindToControl(control), 1);
        label.SetBackground(RGB(255, 255, 255)).SetForeground(RGB(0, 0, 0));
        InvalidateRect(control, nullptr, TRUE);
        // InvalidateRect only marks the control as dirty; the paint has to be carried out before
        // its surface is read.
        user::test::PaintPending();
        // The box of the dark pixels.
        int top = 80, left = 120;
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 120; ++x)
                if ((user::test::SurfacePixel(control, x, y) & 0xFF) < 0x80) {
                    top = std::min(top, y);
                    left = std::min(left, x);
                }
        // Both values start at the control's size, so a top that is still 80 means the scan met no
        // dark pixel.
        ASSERT_LT(top, 80) << "nothing drawn";
        EXPECT_EQ(top > 20, c.belowTop) << top;
        EXPECT_EQ(left > 30, c.rightOfLeft) << left;
        // The subclass comes off while the window still exists and before the label goes out of
        // scope at the end of the turn.
        label.UnsubclassWindow();
        DestroyWindow(control);
    }
}

TEST_F(LabelTest, FaceSizeFramesAndCursorFollowTheirSetters)
{
    CLabel label;
    ASSERT_EQ(label.BindToControl(Static(SS_LEFT, u"글")), 1);
    // 31 characters of the face at most; the character set as given.
    label.SetFace(u"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", HANGUL_CHARSET);
    // LOGFONT holds 32 units with the terminator. Of the 36 characters given, 26 letters and 5
    // digits remain.
    EXPECT_EQ(std::u16string(label.GetLogFont().lfFaceName), u"ABCDEFGHIJKLMNOPQRSTUVWXYZ01234");
    EXPECT_EQ(label.GetLogFont().lfCharSet, HANGUL_CHARSET);
    // Points at the screen's 96 dpi, as a character height.
    label.SetPointSize(9);
    // 9 × 96 / 72 = 12; the minus sign asks for character height, not cell height.
    EXPECT_EQ(label.GetLogFont().lfHeight, -12);
    label.SetPointSize(10);
    // 10 × 96 / 72 = 13.33, which becomes 13.
    EXPECT_EQ(label.GetLogFont().lfHeight, -13);
    EXPECT_NE(label.GetFont(), nullptr);

    // One row per style setter: which style word it changes, the bit it owns there, and the setter
    // as a member pointer so that both run through the same checks.
    struct Case {
        const char* name;
        int index;
        LONG_PTR bit;
        CLabel& (CLabel::*set)(int);
    };
    for (const Case& c : { Case { "static edge", GWL_EXSTYLE, WS_EX_STATICEDGE, &CLabel::SetStaticEdge },
             Case { "frame border", GWL_STYLE, WS_BORDER, &CLabel::SetFrameBorder } }) {
        SCOPED_TRACE(c.name);
        (label.*c.set)(1);
        EXPECT_NE(GetWindowLongPtrW(label.m_hWnd, c.index) & c.bit, 0);
        (label.*c.set)(1);
        // Setting twice must leave the bit on; a setter that toggled it would fail here.
        EXPECT_NE(GetWindowLongPtrW(label.m_hWnd, c.index) & c.bit, 0);
        (label.*c.set)(0);
        EXPECT_EQ(GetWindowLongPtrW(label.m_hWnd, c.index) & c.bit, 0);
    }

    // The hand only once the program asks for it.
    SetCursor(nullptr);
    // Starting from no cursor makes any change visible. The result 0 says the label did not claim
    // the message.
    EXPECT_EQ(SendMessageW(label.m_hWnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(label.m_hWnd), HTCLIENT), 0);
    EXPECT_EQ(GetCursor(), nullptr);
    label.UseHandCursor();
    EXPECT_EQ(SendMessageW(label.m_hWnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(label.m_hWnd), HTCLIENT), 1);
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_HAND));
}

// A flashing text takes its background's colour every other tick; a flashing background
// paints the same in both states.
TEST_F(LabelTest, AFlashingTextVanishesEveryOtherTick)
{
    ShowWindow(m_parent, SW_SHOWNA);
    HWND control = CreateWindowExW(0, u"Static", u"WWW", WS_CHILD | WS_VISIBLE | SS_LEFT, 0, 0, 120, 40, m_parent,
        reinterpret_cast<HMENU>(336), nullptr, nullptr);
    CLabel label;
    ASSERT_EQ(label.BindToControl(control), 1);
    label.SetBackground(RGB(255, 255, 255)).SetForeground(RGB(0, 0, 0));
    // Repaints before counting, so each call shows the flash state of that moment and not an
    // earlier picture.
    auto dark = [&] {
        InvalidateRect(control, nullptr, TRUE);
        user::test::PaintPending();
        int count = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 120; ++x)
                count += (user::test::SurfacePixel(control, x, y) & 0xFF) < 0x80 ? 1 : 0;
        return count;
    };
    ASSERT_GT(dark(), 10) << "the text shows";
    label.BlinkText(1);
    EXPECT_EQ(label.GetFlashKind(), 1);
    EXPECT_EQ(dark(), 0) << "the first tick hides it";
    // The timer message is sent by hand, so the test steps through ticks without waiting for real
    // time.
    SendMessageW(control, WM_TIMER, 1, 0);
    EXPECT_GT(dark(), 10);
    SendMessageW(control, WM_TIMER, 1, 0);
    EXPECT_EQ(dark(), 0);
    // Stopped while the text is hidden, so stopping must also bring the text back and not just end
    // the ticks.
    label.BlinkText(0);
    EXPECT_EQ(label.GetFlashKind(), 0);
    EXPECT_GT(dark(), 10) << "stopped: the text stays";
    label.BlinkBackground(1);
    EXPECT_EQ(label.GetFlashKind(), 2);
    EXPECT_EQ(label.GetFlashState(), 0);
    EXPECT_GT(dark(), 10);
    label.BlinkBackground(0);
    label.UnsubclassWindow();
    DestroyWindow(control);
}

TEST(Label, GradientBandsAreLimitedToTheWidth)
{
    HDC dc = CreateCompatibleDC(nullptr);
    const BITMAPINFO info = [] {
        BITMAPINFO i {};
        i.bmiHeader.biSize = sizeof i.bmiHeader;
        i.bmiHeader.biWidth = 50;
        // A negative height stores the rows top down, so pixels[0] is the top left corner.
        i.bmiHeader.biHeight = -4;
        i.bmiHeader.biPlanes = 1;
        i.bmiHeader.biBitCount = 32;
        return i;
    }();
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(dc, bitmap);
    // Asks for 100 bands on 50 pixels, more than can be drawn one pixel wide.
    CLabel::PaintGradient(dc, { 0, 0, 50, 4 }, RGB(0, 0, 0), RGB(200, 0, 0), 100);
    const auto* pixels = static_cast<const DWORD*>(bits);
    // 50 bands of one pixel: red grows by 4 per pixel.
    EXPECT_EQ((pixels[0] >> 16) & 0xFF, 0u);
    // In a 32-bit DIB red sits in bits 16 to 23, unlike in the COLORREF passed in, where it is the
    // low byte.
    EXPECT_EQ((pixels[1] >> 16) & 0xFF, 4u);
    // Bands start at the first colour, so the last one is 49 × 4 = 196 and 200 itself is not
    // reached.
    EXPECT_EQ((pixels[49] >> 16) & 0xFF, 196u);
    // A bitmap still selected into a DC cannot be deleted, so the old one goes back first.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

} // namespace

namespace {

// The box of the dark pixels of a label's window surface.
RECT DarkBox(HWND control, int width, int height)
{
    // Starts inside out: with no dark pixel left stays at width and right at -1, so right > left
    // tells a caller whether anything was drawn. Right and bottom are exclusive.
    RECT box { width, height, -1, -1 };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if ((user::test::SurfacePixel(control, x, y) & 0xFF) < 0x80) {
                box.left = std::min<LONG>(box.left, x);
                box.top = std::min<LONG>(box.top, y);
                box.right = std::max<LONG>(box.right, x + 1);
                box.bottom = std::max<LONG>(box.bottom, y + 1);
            }
    return box;
}

} // namespace

// A turned text starts its baseline at the label's centre and runs counter-clockwise by the
// angle: a long word lies along the direction, on the matching side of the centre.
TEST_F(LabelTest, ATurnedTextRunsFromTheCentreByItsAngle)
{
    constexpr int kSide = 160, kCentre = kSide / 2;
    struct Case {
        const char* name;
        int degrees;
        int on;
        bool tall; // the word runs up or down
        RECT within; // where its dark pixels must lie
    };
    const Case cases[] = {
        { "level, from the centre rightwards", 0, 1, false, { kCentre, 0, kSide, kCentre + 8 } },
        { "a quarter turn, from the centre upwards", 90, 1, true, { 0, 0, kCentre + 8, kCentre + 1 } },
        { "a half turn, from the centre leftwards", 180, 1, false, { 0, kCentre - 8, kCentre + 1, kSide } },
        { "three quarters, from the centre downwards", 270, 1, true, { kCentre - 8, kCentre, kSide, kSide } },
        { "turning off: the static's own layout, at the top left", 90, 0, false, { 0, 0, kSide, 30 } },
    };
    ShowWindow(m_parent, SW_SHOWNA);
    // The fixture's parent is 200 × 100, too low for a control 160 high.
    SetWindowPos(m_parent, nullptr, 0, 0, 300, 300, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND control = CreateWindowExW(0, u"Static", u"HHHHHHHH", WS_CHILD | WS_VISIBLE | SS_LEFT, 0, 0, kSide,
            kSide, m_parent, reinterpret_cast<HMENU>(337), nullptr, nullptr);
        CLabel label;
        ASSERT_EQ(label.BindToControl(control), 1);
        label.SetBackground(RGB(255, 255, 255)).SetForeground(RGB(0, 0, 0)).SetPointSize(12);
        label.SetAngle(c.degrees, c.on);
        // LOGFONT angles are in tenths of a degree, so 90 becomes 900. The angle is stored even
        // when turning is off; IsRotated tells whether it applies.
        EXPECT_EQ(label.GetLogFont().lfEscapement, c.degrees * 10);
        EXPECT_EQ(label.GetLogFont().lfOrientation, c.degrees * 10);
        EXPECT_EQ(label.IsRotated(), c.on);
        InvalidateRect(control, nullptr, TRUE);
        user::test::PaintPending();
        const RECT box = DarkBox(control, kSide, kSide);
        ASSERT_GT(box.right, box.left) << "nothing drawn";
        const int width = box.right - box.left, height = box.bottom - box.top;
        EXPECT_EQ(height > width, c.tall) << width << "x" << height;
        EXPECT_GT(std::max(width, height), 40) << "the whole word";
        EXPECT_GE(box.left, c.within.left);
        EXPECT_GE(box.top, c.within.top);
        EXPECT_LE(box.right, c.within.right);
        EXPECT_LE(box.bottom, c.within.bottom);
        // The limits above only keep the word on its side; a word pushed far out towards the edge
        // would still pass them.
        if (c.on) {
            // The word reaches the centre: its baseline starts there.
            EXPECT_LE(box.left, kCentre + 8);
            EXPECT_GE(box.right, kCentre - 8);
            EXPECT_LE(box.top, kCentre + 8);
            EXPECT_GE(box.bottom, kCentre - 8);
        }
        label.UnsubclassWindow();
        DestroyWindow(control);
    }
}

// The second, shifted pass in the highlight colour is drawn only when asked, and a turned text
// is drawn once, without it.
TEST_F(LabelTest, TheSecondPassIsDrawnOnlyWhenAskedAndNeverUnderATurnedText)
{
    struct Case {
        const char* name;
        int shadow;
        int turned;
        bool highlight;
    };
    const Case cases[] = {
        { "no second pass", 0, 0, false },
        { "second pass", 1, 0, true },
        { "turned, second pass asked", 1, 1, false },
        { "turned alone", 0, 1, false },
    };
    ShowWindow(m_parent, SW_SHOWNA);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND control = CreateWindowExW(0, u"Static", u"WWW", WS_CHILD | WS_VISIBLE | SS_LEFT, 0, 0, 120, 60, m_parent,
            reinterpret_cast<HMENU>(338), nullptr, nullptr);
        CLabel label;
        ASSERT_EQ(label.BindToControl(control), 1);
        label.SetBackground(RGB(255, 255, 255)).SetForeground(RGB(0, 0, 0)).SetShadowColor(RGB(255, 0, 0));
        // Turning by 0 degrees keeps the text level, so the cases differ in the way of painting
        // and not in the direction.
        label.SetShadowText(c.shadow, 1).SetAngle(0, c.turned);
        InvalidateRect(control, nullptr, TRUE);
        user::test::PaintPending();
        int red = 0, dark = 0;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 120; ++x) {
                // 0xAARRGGBB
                const uint32_t p = user::test::SurfacePixel(control, x, y);
                const uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF;
                // White has a high green value and is left out; blended edge pixels may fall into
                // neither count.
                red += r > 0xC0 && g < 0x40 ? 1 : 0;
                dark += r < 0x40 && g < 0x40 ? 1 : 0;
            }
        // Checked in each case, so that missing red cannot come from a label that painted nothing.
        EXPECT_GT(dark, 10) << "the text itself";
        EXPECT_EQ(red > 0, c.highlight) << red;
        label.UnsubclassWindow();
        DestroyWindow(control);
    }
}
