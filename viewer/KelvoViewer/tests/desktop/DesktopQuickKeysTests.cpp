// The real-display tier: keys typed at once after a window came or went, as fast as XTest sends
// them, reach the window the user now sees: none is lost while the X focus catches up.

#include "DesktopSession.h"

#include <gtest/gtest.h>

namespace viewer {

namespace {

using viewertest::DesktopSession;
using viewertest::DesktopWindow;
using Wm = DesktopSession::Wm;
using DesktopQuickKeysTest = viewertest::DesktopTest;

// "확인" of the settings, from their top-left corner.
constexpr int kOkX = 327, kOkY = 393;

// Full screen, its menu by the right button, then Escape twice at once: the first closes the
// menu, the second leaves full screen.
TEST_P(DesktopQuickKeysTest, TwoEscapesCloseTheFullScreenMenuAndLeaveFullScreen)
{
    ASSERT_DESKTOP_READY(m_desk);
    const auto photo = m_desk.AddPhoto("red.png", 400, 300, DesktopSession::kPhotoRed);
    m_desk.MarkViewerAsDefault();
    m_desk.StartViewer({ photo.string() });
    const auto frame = m_desk.WaitForWindow(
        [](const DesktopWindow& w) { return DesktopSession::MainFrame()(w) && w.title.rfind("red.png - ", 0) == 0; });
    ASSERT_TRUE(frame) << "no frame named after the photo";
    const int middleX = frame->x + frame->width / 2, middleY = frame->y + frame->height / 2;
    ASSERT_TRUE(DesktopSession::WaitUntil([&] { return m_desk.Pixel(middleX, middleY) == DesktopSession::kPhotoRed; }));
    m_desk.Click(middleX, middleY);
    ASSERT_TRUE(DesktopSession::WaitUntil([&] { return m_desk.FocusWindow() == frame->id; }));
    m_desk.Key("F11");
    const auto full = m_desk.WaitForWindow(DesktopSession::WholeScreen);
    ASSERT_TRUE(full) << "F11 gave no full screen";
    ASSERT_TRUE(DesktopSession::WaitUntil([&] { return m_desk.FocusWindow() == full->id; }))
        << "full screen never got the keyboard";
    const int cx = DesktopSession::kScreenWidth / 2, cy = DesktopSession::kScreenHeight / 2;
    ASSERT_TRUE(DesktopSession::WaitUntil([&] { return m_desk.Pixel(cx, cy) == DesktopSession::kPhotoRed; }))
        << "full screen shows no photo";
    m_desk.Click(cx, cy, 3);
    ASSERT_TRUE(m_desk.WaitForWindow(DesktopSession::IsMenu)) << "no menu under the right click";
    m_desk.Key("Escape");
    m_desk.Key("Escape");
    EXPECT_TRUE(m_desk.WaitForNoWindow(DesktopSession::IsMenu)) << "the menu stayed";
    EXPECT_TRUE(m_desk.WaitForNoWindow(DesktopSession::WholeScreen)) << "the second Escape was lost";
    EXPECT_EQ(m_desk.EndViewer(), 0);
}

// F8 opens the settings, "확인" closes them, F8 again: the settings open again. `waitTillGone`:
// the second F8 only once they are gone, else together with the click.
void OkThenF8(DesktopSession& desk, bool waitTillGone)
{
    const auto frame = desk.StartOnOnePhoto();
    ASSERT_TRUE(frame) << "no main window";
    desk.Click(frame->x + frame->width / 2, frame->y + frame->height / 2);
    ASSERT_TRUE(DesktopSession::WaitUntil([&] { return desk.FocusWindow() == frame->id; }));
    desk.Key("F8");
    const auto settings = desk.WaitForWindow(DesktopSession::DialogOver(*frame));
    ASSERT_TRUE(settings) << "F8 opened nothing";
    ASSERT_TRUE(desk.WaitDrawnAt(settings->x + kOkX, settings->y + kOkY));
    ASSERT_TRUE(DesktopSession::WaitUntil([&] { return desk.FocusWindow() == settings->id; }))
        << "the settings never got the keyboard";
    desk.Click(settings->x + kOkX, settings->y + kOkY);
    if (waitTillGone) {
        ASSERT_TRUE(desk.WaitForNoWindow(DesktopSession::DialogOver(*frame))) << "확인 did not close the settings";
    }
    desk.Key("F8");
    const auto again = desk.WaitForWindow([&](const DesktopWindow& w) {
        return DesktopSession::DialogOver(*frame)(w) && w.id != settings->id;
    });
    EXPECT_TRUE(again) << "the second F8 was lost";
    EXPECT_EQ(desk.EndViewer(), 0);
}

// "확인" of the settings, then F8 as soon as they are gone, before the frame has been seen to
// have the keyboard: the settings open again. Their work set a focus inside a hidden window of
// the program, which then kept the keyboard.
TEST_P(DesktopQuickKeysTest, F8RightAfterClosingTheSettingsOpensThemAgain)
{
    ASSERT_DESKTOP_READY(m_desk);
    OkThenF8(m_desk, true);
}

// F8 typed together with the click on "확인", before the settings have gone: it belongs to
// the frame the user sees next, and opens them again.
TEST_P(DesktopQuickKeysTest, F8TypedWithTheClickOnOkOpensTheSettingsAgain)
{
    ASSERT_DESKTOP_READY(m_desk);
    OkThenF8(m_desk, false);
}

// The keyboard went to no window (another program took it and let it go): a click on the frame
// gives it back, with or without a window manager.
TEST_P(DesktopQuickKeysTest, AClickGivesTheKeyboardBackAfterItWentToNoWindow)
{
    ASSERT_DESKTOP_READY(m_desk);
    const auto frame = m_desk.StartOnOnePhoto();
    ASSERT_TRUE(frame) << "no main window";
    const int x = frame->x + frame->width / 2, y = frame->y + frame->height / 2;
    m_desk.Click(x, y);
    ASSERT_TRUE(DesktopSession::WaitUntil([&] { return m_desk.FocusWindow() == frame->id; }));
    m_desk.DropFocus();
    // A window manager may give the keyboard back on its own at once; without one nobody does.
    if (GetParam() == Wm::Bare) {
        ASSERT_EQ(m_desk.FocusWindow(), 0u);
    }
    m_desk.Click(x, y);
    ASSERT_TRUE(DesktopSession::WaitUntil([&] { return m_desk.FocusWindow() == frame->id; }))
        << "the click did not give the frame the keyboard";
    m_desk.Key("F8");
    EXPECT_TRUE(m_desk.WaitForWindow(DesktopSession::DialogOver(*frame))) << "F8 after the click went nowhere";
    EXPECT_EQ(m_desk.EndViewer(), 0);
}

INSTANTIATE_TEST_SUITE_P(Desktop, DesktopQuickKeysTest, testing::Values(Wm::Bare, Wm::Openbox), viewertest::DesktopWmName);

} // namespace

} // namespace viewer
