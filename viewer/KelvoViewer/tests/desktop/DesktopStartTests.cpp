// The real-display tier: what a new user sees at start, with openbox and without a window manager.

#include "DesktopSession.h"

#include <gtest/gtest.h>

namespace viewer {

namespace {

using viewertest::DesktopSession;
using viewertest::DesktopWindow;
using Wm = DesktopSession::Wm;

constexpr uint32_t kPhotoRed = DesktopSession::kPhotoRed;

using DesktopStartTest = viewertest::DesktopTest;

// Nothing of the program's own lies over its frame: no window of it that is not a menu stacks
// above the frame and overlaps it, and the frame's caption shows its own pictures (a box over it
// shows one flat colour across the whole caption).
TEST_P(DesktopStartTest, TheMainWindowIsSeenAtStart)
{
    ASSERT_DESKTOP_READY(m_desk);
    const auto frame = m_desk.StartOnOnePhoto();
    ASSERT_TRUE(frame) << "no main window";
    // Give a window meant to go over it the time to come: the frame's menu button drawn means
    // the start has painted.
    ASSERT_TRUE(DesktopSession::WaitUntil([&] { return m_desk.Pixel(frame->x + 17, frame->y + 12) != m_desk.Pixel(frame->x + 300, frame->y + 12); }));
    for (const DesktopWindow& w : m_desk.ViewerWindows()) {
        if (w.id == frame->id || w.overrideRedirect)
            continue;
        const bool overlaps = w.x < frame->x + frame->width && frame->x < w.x + w.width && w.y < frame->y + frame->height
            && frame->y < w.y + w.height;
        EXPECT_FALSE(overlaps && w.stackIndex >= frame->stackIndex)
            << "a " << w.width << "x" << w.height << " window \"" << w.title << "\" at " << w.x << "," << w.y
            << " covers the frame; id " << w.id << " frame " << frame->id << " stack " << w.stackIndex << "/" << frame->stackIndex;
    }
    // The caption strip: the menu button and the close button differ from the strip between.
    const uint32_t strip = m_desk.Pixel(frame->x + frame->width / 2, frame->y + 3);
    EXPECT_NE(m_desk.Pixel(frame->x + 17, frame->y + 12), strip);
    EXPECT_NE(m_desk.Pixel(frame->x + frame->width - 15, frame->y + 14), strip);
    EXPECT_EQ(m_desk.EndViewer(), 0);
}

// The bottom bar's slideshow and information buttons carry their labels ("슬라이드 쇼",
// "정보") from the start, not only their blue signs: once the bar is painted (mostly light;
// an unpainted window reads black), the labels are the only near-black pixels at either end.
TEST_P(DesktopStartTest, TheBottomBarShowsItsLabels)
{
    ASSERT_DESKTOP_READY(m_desk);
    const auto frame = m_desk.StartOnOnePhoto();
    ASSERT_TRUE(frame) << "no main window";
    constexpr int kEndWidth = 140, kBarTop = 55, kBarHeight = 40;
    const int top = frame->y + frame->height - kBarTop;
    const auto labelled = [&](int x, int minInk) {
        int ink = 0, light = 0;
        const auto pixels = m_desk.Grab(x, top, kEndWidth, kBarHeight);
        for (uint32_t rgb : pixels) {
            const int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
            ink += r < 0x60 && g < 0x60 && b < 0x60;
            light += r > 0xC0 && g > 0xC0 && b > 0xC0;
        }
        return light * 10 > int(pixels.size()) * 7 && ink >= minInk;
    };
    EXPECT_TRUE(DesktopSession::WaitUntil([&] { return labelled(frame->x + 10, 20); })) << "no slideshow label";
    EXPECT_TRUE(DesktopSession::WaitUntil([&] { return labelled(frame->x + frame->width - 10 - kEndWidth, 10); }))
        << "no information label";
    EXPECT_EQ(m_desk.EndViewer(), 0);
}

// A double click on the photo's thumbnail opens it: its colour fills the middle of the frame.
TEST_P(DesktopStartTest, APhotoOpensFromItsThumbnail)
{
    ASSERT_DESKTOP_READY(m_desk);
    const auto frame = m_desk.StartOnOnePhoto();
    ASSERT_TRUE(frame);
    // The thumbnail is where the photo's red shows in the list.
    const auto thumb = m_desk.FindColour(*frame, kPhotoRed);
    ASSERT_TRUE(thumb) << "no thumbnail";
    const int thumbX = thumb->first + 8, thumbY = thumb->second + 8;
    m_desk.DoubleClick(thumbX, thumbY);
    EXPECT_TRUE(DesktopSession::WaitUntil(
        [&] { return m_desk.Pixel(frame->x + frame->width / 2, frame->y + frame->height / 2) == kPhotoRed; }))
        << "the photo did not open";
    EXPECT_EQ(m_desk.EndViewer(), 0);
}

// A photo named on the command line opens in the photo view: the frame's title names it, and
// its colour fills the middle of the frame (the list is not what shows).
TEST_P(DesktopStartTest, APhotoOnTheCommandLineOpensWithItsTitle)
{
    ASSERT_DESKTOP_READY(m_desk);
    constexpr uint32_t kBlue = 0x2020D0;
    m_desk.AddPhoto("blue.png", 300, 400, kBlue);
    const auto photo = m_desk.AddPhoto("red.png", 400, 300, kPhotoRed);
    m_desk.MarkViewerAsDefault();
    m_desk.StartViewer({ photo.string() });
    const auto frame = m_desk.WaitForWindow(
        [](const DesktopWindow& w) { return DesktopSession::MainFrame()(w) && w.title.rfind("red.png - ", 0) == 0; });
    ASSERT_TRUE(frame) << "no frame named after the photo";
    EXPECT_TRUE(DesktopSession::WaitUntil(
        [&] { return m_desk.Pixel(frame->x + frame->width / 2, frame->y + frame->height / 2) == kPhotoRed; }))
        << "the photo is not shown";
    EXPECT_EQ(m_desk.EndViewer(), 0);
}

// F11 shows the photo full screen and Escape brings the frame back with the keyboard in the
// photo: the next key steps to the photo before, with or without a window manager.
TEST_P(DesktopStartTest, AfterFullScreenTheKeysStillStepThroughThePhotos)
{
    ASSERT_DESKTOP_READY(m_desk);
    m_desk.AddPhoto("blue.png", 300, 400, 0x2020D0);
    const auto photo = m_desk.AddPhoto("red.png", 400, 300, kPhotoRed);
    m_desk.MarkViewerAsDefault();
    m_desk.StartViewer({ photo.string() });
    const auto titled = [](const std::string& name) {
        return [name](const DesktopWindow& w) { return DesktopSession::MainFrame()(w) && w.title.rfind(name, 0) == 0; };
    };
    const auto frame = m_desk.WaitForWindow(titled("red.png - "));
    ASSERT_TRUE(frame) << "no frame named after the photo";
    const int middleX = frame->x + frame->width / 2, middleY = frame->y + frame->height / 2;
    ASSERT_TRUE(DesktopSession::WaitUntil([&] { return m_desk.Pixel(middleX, middleY) == kPhotoRed; }));
    m_desk.Click(middleX, middleY);
    ASSERT_TRUE(DesktopSession::WaitUntil([&] { return m_desk.FocusWindow() == frame->id; }));
    m_desk.Key("F11");
    const auto wholeScreen = [](const DesktopWindow& w) {
        return w.width >= DesktopSession::kScreenWidth && w.height >= DesktopSession::kScreenHeight;
    };
    ASSERT_TRUE(m_desk.WaitForWindow(wholeScreen)) << "F11 gave no full screen";
    m_desk.Key("Escape");
    ASSERT_TRUE(m_desk.WaitForNoWindow(wholeScreen)) << "Escape did not leave full screen";
    ASSERT_TRUE(DesktopSession::WaitUntil([&] { return m_desk.FocusWindow() == frame->id; }))
        << "the frame did not get the keyboard back";
    m_desk.Key("Left");
    EXPECT_TRUE(m_desk.WaitForWindow(titled("blue.png - "))) << "the key after full screen went nowhere";
    EXPECT_EQ(m_desk.EndViewer(), 0);
}

INSTANTIATE_TEST_SUITE_P(Desktop, DesktopStartTest, testing::Values(Wm::Bare, Wm::Openbox), viewertest::DesktopWmName);

} // namespace

} // namespace viewer
