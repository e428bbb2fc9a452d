// The real-display tier: a folder the user may not read, opened by a user who really cannot.

#include "DesktopSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>

namespace viewer {

namespace {

namespace fs = std::filesystem;
using viewertest::DesktopSession;
using viewertest::DesktopWindow;
using Wm = DesktopSession::Wm;

// Pixels of text in the middle of the list, once the list is drawn: those that stand out from
// its background; -1 while the list is not drawn yet.
int TextPixelsInTheListsMiddle(DesktopSession& desk, const DesktopWindow& frame)
{
    constexpr int kLeft = 420, kTop = 315, kWidth = 380, kHeight = 70; // from the frame's corner
    // A spot of the list's background, below any cell and away from the middle.
    const uint32_t background = desk.Pixel(frame.x + 260, frame.y + 600);
    if (background == 0 || background == 0xFFFFFFFFu)
        return -1;
    auto sum = [](uint32_t p) { return int((p >> 16) & 0xFF) + int((p >> 8) & 0xFF) + int(p & 0xFF); };
    const auto pixels = desk.Grab(frame.x + kLeft, frame.y + kTop, kWidth, kHeight);
    if (std::find(pixels.begin(), pixels.end(), 0u) != pixels.end())
        return -1;
    int count = 0;
    for (uint32_t p : pixels)
        count += sum(background) - sum(p) > 120 ? 1 : 0;
    return count;
}

// Started on a folder of mode 000 by a user without privileges: the list says it cannot be read
// and why, the program neither ends nor hangs, and going up shows the folder around it.
TEST(DesktopFolderTest, AnUnreadableFolderSaysWhyAndTheViewerGoesOn)
{
    DesktopSession desk(Wm::Openbox);
    ASSERT_DESKTOP_READY(desk);
    desk.AddPhoto("red.png", 400, 300, DesktopSession::kPhotoRed);
    const fs::path locked = desk.Photos() / "locked";
    fs::create_directories(locked);
    desk.AddPhoto("locked/inside.png", 200, 100, 0x2040D0);
    ASSERT_EQ(chmod(locked.c_str(), 0), 0);
    desk.MarkViewerAsDefault();
    desk.StartViewerUnprivileged({ locked.string() });
    const auto frame = desk.WaitForWindow(
        [](const DesktopWindow& w) { return DesktopSession::MainFrame()(w) && w.title.rfind("locked - ", 0) == 0; });
    ASSERT_TRUE(frame) << "no main window on the locked folder";
    ASSERT_TRUE(DesktopSession::WaitUntil([&] { return TextPixelsInTheListsMiddle(desk, *frame) >= 0; }))
        << "the list was never drawn";
    EXPECT_TRUE(DesktopSession::WaitUntil([&] { return TextPixelsInTheListsMiddle(desk, *frame) > 40; }))
        << "the list does not say why it is empty";
    // Still answering: Backspace goes up to the folder that holds it.
    desk.Click(frame->x + frame->width / 2, frame->y + frame->height / 2);
    ASSERT_TRUE(DesktopSession::WaitUntil([&] { return desk.FocusWindow() == frame->id; }));
    desk.Key("BackSpace");
    const auto up = desk.WaitForWindow(
        [](const DesktopWindow& w) { return DesktopSession::MainFrame()(w) && w.title.rfind("photos - ", 0) == 0; });
    ASSERT_TRUE(up) << "the viewer no longer answers";
    EXPECT_TRUE(desk.FindColour(*up, DesktopSession::kPhotoRed)) << "no thumbnail in the folder above";
    EXPECT_TRUE(DesktopSession::WaitUntil([&] { return TextPixelsInTheListsMiddle(desk, *up) == 0; }))
        << "a readable folder still says it cannot be read";
    chmod(locked.c_str(), 0700);
    EXPECT_EQ(desk.EndViewer(), 0);
}

} // namespace

} // namespace viewer
