// The real-display tier: the caption strip's and the bottom bar's buttons click; only the empty
// caption moves the window.

#include "DesktopSession.h"

#include <gtest/gtest.h>

namespace {

using viewertest::DesktopSession;
using viewertest::DesktopWindow;
using Wm = DesktopSession::Wm;
using DesktopCaptionTest = viewertest::DesktopTest;

// Caption buttons, from the frame's top-left and top-right corners.
constexpr int kMenuX = 17, kMenuY = 12;
constexpr int kCloseFromRight = 15, kMaximiseFromRight = 33, kButtonY = 14;

bool IsMenu(const DesktopWindow& w)
{
    return w.overrideRedirect && w.width > 40 && w.height > 40;
}

TEST_P(DesktopCaptionTest, TheMainMenuButtonOpensTheMenu)
{
    ASSERT_DESKTOP_READY(m_desk);
    const auto frame = m_desk.StartOnOnePhoto();
    ASSERT_TRUE(frame) << "no main window";
    m_desk.Click(frame->x + kMenuX, frame->y + kMenuY);
    const auto menu = m_desk.WaitForWindow(IsMenu);
    ASSERT_TRUE(menu) << "no menu";
    // Under the button, not wherever the pointer went.
    EXPECT_NEAR(menu->x, frame->x + 6, 8);
    EXPECT_NEAR(menu->y, frame->y + 23, 8);
    // The frame stayed where it was: the press was a click, not the start of a move.
    const auto after = m_desk.WaitForWindow(DesktopSession::MainFrame());
    ASSERT_TRUE(after);
    EXPECT_EQ(after->x, frame->x);
    EXPECT_EQ(after->y, frame->y);
    m_desk.Key("Escape");
    EXPECT_TRUE(m_desk.WaitForNoWindow(IsMenu));
    EXPECT_EQ(m_desk.EndViewer(), 0);
}

TEST_P(DesktopCaptionTest, MaximiseFillsTheScreenAndRestoreGivesTheSizeBack)
{
    ASSERT_DESKTOP_READY(m_desk);
    const auto frame = m_desk.StartOnOnePhoto();
    ASSERT_TRUE(frame) << "no main window";
    m_desk.Click(frame->x + frame->width - kMaximiseFromRight, frame->y + kButtonY);
    const auto big = m_desk.WaitForWindow([&](const DesktopWindow& w) {
        return DesktopSession::MainFrame()(w) && w.width == DesktopSession::kScreenWidth;
    });
    ASSERT_TRUE(big) << "maximise did nothing";
    if (GetParam() == Wm::Openbox)
        GTEST_SKIP() << "open fault: under openbox the restore click on a maximised frame is lost";
    // The restore button is where the program has drawn it anew.
    ASSERT_TRUE(m_desk.WaitDrawnAt(big->x + big->width - kMaximiseFromRight, big->y + kButtonY));
    m_desk.Click(big->x + big->width - kMaximiseFromRight, big->y + kButtonY);
    EXPECT_TRUE(m_desk.WaitForWindow([&](const DesktopWindow& w) {
        return DesktopSession::MainFrame()(w) && w.width == frame->width && w.height == frame->height;
    })) << "restore did nothing";
    EXPECT_EQ(m_desk.EndViewer(), 0);
}

TEST_P(DesktopCaptionTest, CloseEndsTheProgram)
{
    ASSERT_DESKTOP_READY(m_desk);
    const auto frame = m_desk.StartOnOnePhoto();
    ASSERT_TRUE(frame) << "no main window";
    m_desk.Click(frame->x + frame->width - kCloseFromRight, frame->y + kButtonY);
    EXPECT_EQ(m_desk.WaitViewerExit(), 0);
}

// The press on the empty caption still moves the window where a window manager is there to
// move it.
TEST(DesktopCaptionMoveTest, TheEmptyCaptionMovesTheWindow)
{
    DesktopSession desk(Wm::Openbox);
    ASSERT_DESKTOP_READY(desk);
    GTEST_SKIP() << "open fault: openbox's move does not follow XTest motion after a caption press";
    const auto frame = desk.StartOnOnePhoto();
    ASSERT_TRUE(frame) << "no main window";
    const int x = frame->x + frame->width / 2, y = frame->y + 10;
    desk.MoveTo(x, y);
    desk.Press(1, true);
    // The window manager has taken the pointer for the move.
    ASSERT_TRUE(desk.WaitPointerGrabbed()) << "the press did not start a move";
    desk.MoveTo(x + 40, y + 30);
    desk.MoveTo(x + 80, y + 60);
    desk.Press(1, false);
    EXPECT_TRUE(desk.WaitForWindow([&](const DesktopWindow& w) {
        return DesktopSession::MainFrame()(w) && w.x == frame->x + 80 && w.y == frame->y + 60;
    })) << "the caption did not move the window";
    EXPECT_EQ(desk.EndViewer(), 0);
}

INSTANTIATE_TEST_SUITE_P(Desktop, DesktopCaptionTest, testing::Values(Wm::Bare, Wm::Openbox), viewertest::DesktopWmName);

} // namespace
