// The real-display tier: the thumbnail list's menu on empty space, as a user opens it with the
// right button and chooses with its key.

#include "DesktopSession.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace viewer {

namespace {

namespace fs = std::filesystem;
using viewertest::DesktopSession;
using Wm = DesktopSession::Wm;

// "개별사진 보기" of the menu on empty space shows the folder's photo in the image view.
TEST(DesktopListMenuTest, TheEmptySpaceMenuShowsTheFoldersPhoto)
{
    DesktopSession desk(Wm::Openbox);
    ASSERT_DESKTOP_READY(desk);
    const auto frame = desk.StartOnOnePhoto();
    ASSERT_TRUE(frame) << "no main window";
    // Empty space of the list: below the one thumbnail, above the bottom bar.
    const int x = frame->x + frame->width - 80;
    const int y = frame->y + frame->height / 2 + 60;
    const int redBefore = static_cast<int>(desk.FindColour(*frame, DesktopSession::kPhotoRed).has_value());
    ASSERT_EQ(redBefore, 1);
    desk.Click(x, y, 3);
    const auto menu = desk.WaitForWindow([&](const viewertest::DesktopWindow& w) {
        return w.overrideRedirect && w.Contains(x + 2, y + 2) && w.width > 100;
    });
    ASSERT_TRUE(menu) << "no menu at the click";
    if (const char* keep = std::getenv("GLIMMORA_SHOT_KEEP"))
        desk.SaveScreen(fs::path(keep) / "desktop-list-empty-menu.png");
    desk.Key("i");
    // The image view fills the frame with the photo: red in its middle.
    const int cx = frame->x + frame->width / 2;
    const int cy = frame->y + frame->height / 2;
    EXPECT_TRUE(DesktopSession::WaitUntil([&] { return desk.Pixel(cx, cy) == DesktopSession::kPhotoRed; }))
        << "the photo is not shown";
    if (const char* keep = std::getenv("GLIMMORA_SHOT_KEEP"))
        desk.SaveScreen(fs::path(keep) / "desktop-list-empty-menu-photo.png");
    EXPECT_EQ(desk.EndViewer(), 0);
}

} // namespace

} // namespace viewer
