// The real-display tier: dialogs open above their owner, take clicks, and give the keyboard back
// to their owner when they close.

#include "DesktopSession.h"

#include "core/formats/DesktopAssociations.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace viewer {

namespace {

namespace fs = std::filesystem;
using viewertest::DesktopSession;
using viewertest::DesktopWindow;
using Wm = DesktopSession::Wm;
using DesktopDialogTest = viewertest::DesktopTest;

// "예" of the first-run question, from its top-left corner.
constexpr int kYesX = 239, kYesY = 140;
// "취소" of the settings, from their top-left corner.
constexpr int kCancelX = 414, kCancelY = 393;

bool AnyDialog(const DesktopWindow& w)
{
    return !w.overrideRedirect && !DesktopSession::MainFrame()(w);
}

// The first-run question ("기본 뷰어로 설정…") answers to the mouse: "예" makes the viewer the
// default of the image types, and the program goes on to its frame.
TEST_P(DesktopDialogTest, TheFirstRunQuestionAnswersToAClick)
{
    ASSERT_DESKTOP_READY(m_desk);
    m_desk.StartViewer({});
    const auto question = m_desk.WaitForWindow(AnyDialog);
    ASSERT_TRUE(question) << "no question";
    // A window manager takes the click for itself until it has taken the question in and given it
    // the keyboard.
    if (GetParam() == Wm::Openbox) {
        ASSERT_TRUE(DesktopSession::WaitUntil([&] { return m_desk.FocusWindow() == question->id; }))
            << "the window manager never gave the question the keyboard";
    }
    // "예": the left one of the two buttons at the bottom right of the question.
    ASSERT_TRUE(m_desk.WaitDrawnAt(question->x + kYesX, question->y + kYesY));
    m_desk.Click(question->x + kYesX, question->y + kYesY);
    EXPECT_TRUE(m_desk.WaitForWindow(DesktopSession::MainFrame())) << "the frame did not come";
    EXPECT_TRUE(m_desk.WaitForNoWindow(AnyDialog)) << "the question is still there";
    std::ifstream list(m_desk.ConfigHome() / "mimeapps.list");
    std::stringstream text;
    text << list.rdbuf();
    EXPECT_NE(text.str().find(std::string("image/jpeg=") + DesktopAssociations::kDesktopFileName), std::string::npos);
    EXPECT_EQ(m_desk.EndViewer(), 0);
}

// F8 opens the settings above the frame; a click on "취소" closes them, and the frame
// has the keyboard again, with or without a window manager: a second F8 opens it again.
TEST_P(DesktopDialogTest, TheSettingsTakeAClickAndGiveTheKeyboardBack)
{
    ASSERT_DESKTOP_READY(m_desk);
    const auto frame = m_desk.StartOnOnePhoto();
    ASSERT_TRUE(frame) << "no main window";
    m_desk.Click(frame->x + frame->width / 2, frame->y + frame->height / 2);
    m_desk.Key("F8");
    const auto settings = m_desk.WaitForWindow(DesktopSession::DialogOver(*frame));
    ASSERT_TRUE(settings) << "F8 opened nothing";
    // Above its owner, and the window manager knows whose it is.
    const auto owner = m_desk.WaitForWindow(DesktopSession::MainFrame());
    ASSERT_TRUE(owner);
    EXPECT_GT(settings->stackIndex, owner->stackIndex);
    EXPECT_EQ(settings->transientFor, frame->id);
    ASSERT_TRUE(m_desk.WaitDrawnAt(settings->x + kCancelX, settings->y + kCancelY));
    // The click comes as soon as the settings have the keyboard: a click that comes with the
    // focus is a click.
    ASSERT_TRUE(DesktopSession::WaitUntil([&] { return m_desk.FocusWindow() == settings->id; }))
        << "the settings never got the keyboard";
    m_desk.Click(settings->x + kCancelX, settings->y + kCancelY);
    ASSERT_TRUE(m_desk.WaitForNoWindow(DesktopSession::DialogOver(*frame))) << "the click did not close the settings";
    EXPECT_TRUE(DesktopSession::WaitUntil([&] { return m_desk.FocusWindow() == frame->id; }))
        << "the frame did not get the keyboard back";
    m_desk.Key("F8");
    EXPECT_TRUE(m_desk.WaitForWindow(DesktopSession::DialogOver(*frame))) << "the second F8 opened nothing";
    EXPECT_EQ(m_desk.EndViewer(), 0);
}

INSTANTIATE_TEST_SUITE_P(Desktop, DesktopDialogTest, testing::Values(Wm::Bare, Wm::Openbox), viewertest::DesktopWmName);

} // namespace

} // namespace viewer
