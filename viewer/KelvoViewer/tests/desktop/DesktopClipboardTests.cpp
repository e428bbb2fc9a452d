// The real-display tier: the list's clipboard keys, typed as fast as a keyboard sends them.

#include "DesktopSession.h"

#include <gtest/gtest.h>

namespace viewer {

namespace {

namespace fs = std::filesystem;
using viewertest::DesktopSession;
using Wm = DesktopSession::Wm;

size_t FilesIn(const fs::path& folder)
{
    size_t count = 0;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        count += it->is_regular_file() ? 1 : 0;
    return count;
}

// Ctrl+C on the selected photo, then Ctrl+V in its folder: a copy of the photo is made beside it.
TEST(DesktopClipboardTest, CtrlCThenCtrlVCopiesAFile)
{
    DesktopSession desk(Wm::Openbox);
    ASSERT_DESKTOP_READY(desk);
    const auto frame = desk.StartOnOnePhoto();
    ASSERT_TRUE(frame) << "no main window";
    const auto thumb = desk.FindColour(*frame, DesktopSession::kPhotoRed);
    ASSERT_TRUE(thumb) << "no thumbnail";
    desk.Click(thumb->first + 8, thumb->second + 8);
    // The keys go where the window manager put the keyboard: wait until the click gave it to
    // the viewer, or a loaded machine types them into the root window.
    ASSERT_TRUE(DesktopSession::WaitUntil([&] { return desk.FocusWindow() == frame->id; }))
        << "the click did not give the viewer the keyboard";
    desk.Key("c", { "Control_L" });
    desk.Key("v", { "Control_L" });
    EXPECT_TRUE(DesktopSession::WaitUntil([&] { return FilesIn(desk.Photos()) == 2; }))
        << "Ctrl+C then Ctrl+V made no copy";
    EXPECT_EQ(desk.EndViewer(), 0);
}

} // namespace

} // namespace viewer
