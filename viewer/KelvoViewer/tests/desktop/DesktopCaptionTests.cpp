// The real-display tier: the caption strip's and the bottom bar's buttons click; only the empty
// caption moves the window.

#include "DesktopSession.h"

#include <gtest/gtest.h>

namespace viewer {

namespace {

using viewertest::DesktopSession;
using viewertest::DesktopWindow;
using Wm = DesktopSession::Wm;
using DesktopCaptionTest = viewertest::DesktopTest;

// Caption buttons, from the frame's top-left and top-right corners.
constexpr int kMenuX = 17, kMenuY = 12;
constexpr int kCloseFromRight = 15, kMaximiseFromRight = 33, kMinimiseFromRight = 51, kButtonY = 14;

TEST_P(DesktopCaptionTest, TheMainMenuButtonOpensTheMenu)
{
    ASSERT_DESKTOP_READY(m_desk);
    const auto frame = m_desk.StartOnOnePhoto();
    ASSERT_TRUE(frame) << "no main window";
    m_desk.Click(frame->x + kMenuX, frame->y + kMenuY);
    const auto menu = m_desk.WaitForWindow(DesktopSession::IsMenu);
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
    EXPECT_TRUE(m_desk.WaitForNoWindow(DesktopSession::IsMenu));
    EXPECT_EQ(m_desk.EndViewer(), 0);
}

TEST_P(DesktopCaptionTest, MaximiseFillsTheScreenAndRestoreGivesTheSizeBack)
{
    ASSERT_DESKTOP_READY(m_desk);
    ASSERT_TRUE(m_desk.StartOnOnePhoto()) << "no main window";
    // Where the frame stands just before the click: a window manager may still have placed it
    // after the start was seen.
    const auto frame = m_desk.WaitForWindow(DesktopSession::MainFrame());
    ASSERT_TRUE(frame);
    m_desk.Click(frame->x + frame->width - kMaximiseFromRight, frame->y + kButtonY);
    // Sized and moved: the two may reach the server one after the other.
    const auto big = m_desk.WaitForWindow([&](const DesktopWindow& w) {
        return DesktopSession::MainFrame()(w) && w.x == 0 && w.y == 0 && w.width == DesktopSession::kScreenWidth
            && w.height == DesktopSession::kScreenHeight;
    });
    ASSERT_TRUE(big) << "maximise did nothing";
    // The restore button is where the program has drawn it anew.
    ASSERT_TRUE(m_desk.WaitDrawnAt(big->x + big->width - kMaximiseFromRight, big->y + kButtonY));
    m_desk.Click(big->x + big->width - kMaximiseFromRight, big->y + kButtonY);
    EXPECT_TRUE(m_desk.WaitForWindow([&](const DesktopWindow& w) {
        return DesktopSession::MainFrame()(w) && w.x == frame->x && w.y == frame->y && w.width == frame->width
            && w.height == frame->height;
    })) << "restore did nothing";
    EXPECT_EQ(m_desk.EndViewer(), 0);
}

// Minimised, the window goes to the window manager's keeping (unmapped, not moved off the
// screen) and comes back from its task bar where it was, still working.
TEST(DesktopMinimiseTest, MinimiseHandsTheWindowToTheTaskBarWhichGivesItBack)
{
    DesktopSession desk(Wm::Openbox);
    ASSERT_DESKTOP_READY(desk);
    ASSERT_TRUE(desk.StartOnOnePhoto()) << "no main window";
    const auto frame = desk.WaitForWindow(DesktopSession::MainFrame());
    ASSERT_TRUE(frame);
    ASSERT_TRUE(desk.WaitDrawnAt(frame->x + frame->width - kMinimiseFromRight, frame->y + kButtonY));
    desk.Click(frame->x + frame->width - kMinimiseFromRight, frame->y + kButtonY);
    ASSERT_TRUE(desk.WaitForNoWindow([&](const DesktopWindow& w) { return w.id == frame->id; }))
        << "the window is still mapped";
    desk.ActivateFromTaskBar(frame->id);
    const auto back = desk.WaitForWindow([&](const DesktopWindow& w) {
        return w.id == frame->id && w.x == frame->x && w.y == frame->y && w.width == frame->width
            && w.height == frame->height;
    });
    ASSERT_TRUE(back) << "the task bar did not bring the window back where it was";
    // The program knows it is back: its maximise button acts as on a normal window.
    ASSERT_TRUE(desk.WaitDrawnAt(back->x + back->width - kMaximiseFromRight, back->y + kButtonY));
    desk.Click(back->x + back->width - kMaximiseFromRight, back->y + kButtonY);
    EXPECT_TRUE(desk.WaitForWindow([&](const DesktopWindow& w) {
        return w.id == frame->id && w.x == 0 && w.y == 0 && w.width == DesktopSession::kScreenWidth;
    })) << "maximise did nothing after the restore";
    EXPECT_EQ(desk.EndViewer(), 0);
}

TEST_P(DesktopCaptionTest, CloseEndsTheProgram)
{
    ASSERT_DESKTOP_READY(m_desk);
    const auto frame = m_desk.StartOnOnePhoto();
    ASSERT_TRUE(frame) << "no main window";
    m_desk.Click(frame->x + frame->width - kCloseFromRight, frame->y + kButtonY);
    EXPECT_EQ(m_desk.WaitViewerExit(), 0);
}

// A drag on the empty caption moves the window: handed to the window manager where there is one,
// followed by the program where there is none.
TEST_P(DesktopCaptionTest, DraggingTheEmptyCaptionMovesTheWindow)
{
    ASSERT_DESKTOP_READY(m_desk);
    const auto frame = m_desk.StartOnOnePhoto();
    ASSERT_TRUE(frame) << "no main window";
    const int x = frame->x + frame->width / 2, y = frame->y + 10, dx = 80, dy = 60;
    m_desk.MoveTo(x, y);
    m_desk.Press(1, true);
    m_desk.MoveTo(x + dx / 2, y + dy / 2);
    // A window manager takes the move over some moments after the pointer set off, and moves the
    // window at the motions that follow: the pointer steps on the spot until the window is there.
    const bool moved = DesktopSession::WaitUntil([&] {
        m_desk.MoveTo(x + dx + 1, y + dy);
        m_desk.MoveTo(x + dx, y + dy);
        for (const DesktopWindow& w : m_desk.ViewerWindows())
            if (DesktopSession::MainFrame()(w) && w.x == frame->x + dx && w.y == frame->y + dy)
                return true;
        return false;
    });
    m_desk.Press(1, false);
    ASSERT_TRUE(moved) << "the drag did not move the window";
    // Let go, the move is over: nothing holds the pointer.
    EXPECT_TRUE(DesktopSession::WaitUntil([&] { return !m_desk.PointerGrabbed(); })) << "the move did not end";
    EXPECT_EQ(m_desk.EndViewer(), 0);
}

// A quick click on the empty caption is a click: no move is started that would have the window
// follow the pointer once the button is up.
TEST_P(DesktopCaptionTest, AClickOnTheEmptyCaptionStartsNoMove)
{
    ASSERT_DESKTOP_READY(m_desk);
    const auto frame = m_desk.StartOnOnePhoto();
    ASSERT_TRUE(frame) << "no main window";
    m_desk.Click(frame->x + frame->width / 2, frame->y + 10);
    // F8's settings are mapped by the window manager after anything the click asked of it.
    m_desk.Key("F8");
    const auto settings = m_desk.WaitForWindow([&](const DesktopWindow& w) {
        return !w.overrideRedirect && w.id != frame->id && !DesktopSession::MainFrame()(w);
    });
    ASSERT_TRUE(settings) << "F8 opened nothing";
    EXPECT_FALSE(m_desk.PointerGrabbed()) << "a move is under way after a click";
    m_desk.MoveTo(frame->x + frame->width / 2 + 150, frame->y + 200);
    const auto after = m_desk.WaitForWindow(DesktopSession::MainFrame());
    ASSERT_TRUE(after);
    EXPECT_EQ(after->x, frame->x);
    EXPECT_EQ(after->y, frame->y);
    EXPECT_EQ(m_desk.EndViewer(), 0);
}

INSTANTIATE_TEST_SUITE_P(Desktop, DesktopCaptionTest, testing::Values(Wm::Bare, Wm::Openbox), viewertest::DesktopWmName);

} // namespace

} // namespace viewer
