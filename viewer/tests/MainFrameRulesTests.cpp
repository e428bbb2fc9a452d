/*
 * Checks the main frame's rules as tables of input and expected result: which part of the frame a
 * point hits, where a saved window comes back, what the title says, which view a command line
 * opens and which menu entry a command stands for. The rules get what they need as arguments, so
 * no window is opened here. Only the start command looks at real files, and that test uses a
 * fixture with a temporary folder.
 */
#include "core/frame/MainFrameRules.h"
#include "core/commands/ViewerCommandIds.h"
#include "core/app/ViewerStartup.h"
#include "ViewerTestSupport.h"

#include <gtest/gtest.h>

using namespace viewer;

namespace {

using namespace viewertest;

// The edges are 5 pixels wide: in a client of 1000 by 729 the right one starts at x 995 and the
// bottom one at y 724. The bottom right corner is larger, 15 by 15, so it starts at 985 and 714
// and wins over both edges there. Inside the edges, y up to 25 and from 668 (729 - 61) drag the
// window as a caption.
TEST(MainFrameRules, HitTestOfTheSelfDrawnEdges)
{
    const RECT client { 0, 0, 1000, 729 };
    struct Case {
        int x, y;
        LRESULT code;
    };
    const Case cases[] = {
        { 0, 5, HTLEFT },
        { 4, 723, HTLEFT },
        { 0, 724, HTBOTTOMLEFT },
        { 0, 4, HTTOPLEFT },
        { 5, 0, HTTOP },
        { 994, 4, HTTOP },
        { 995, 4, HTTOPRIGHT },
        { 999, 5, HTRIGHT },
        { 999, 713, HTRIGHT },
        { 999, 714, HTBOTTOMRIGHT },
        { 985, 714, HTBOTTOMRIGHT },
        { 984, 724, HTBOTTOM },
        { 984, 723, HTCAPTION },
        { 5, 5, HTCAPTION },
        { 500, 25, HTCAPTION },
        { 500, 26, HTNOWHERE },
        { 500, 667, HTNOWHERE },
        { 500, 668, HTCAPTION },
        { 996, 700, HTRIGHT },
        { 996, 720, HTBOTTOMRIGHT },
    };
    for (const Case& c : cases)
        EXPECT_EQ(FrameHitTest({ c.x, c.y }, client, false), c.code) << c.x << "," << c.y;
    // With the last argument true there are no edges: the corner is caption, and the left side at
    // y 300 hits nothing.
    EXPECT_EQ(FrameHitTest({ 0, 0 }, client, true), HTCAPTION);
    EXPECT_EQ(FrameHitTest({ 500, 26 }, client, true), HTNOWHERE);
    EXPECT_EQ(FrameHitTest({ 0, 300 }, client, true), HTNOWHERE);
}

// A size larger than the screen is cut to the screen less 60 and moved to 30,30: width 2000
// becomes 1920 - 60 = 1860, so right is 1890. Height 1200 becomes 1080 - 60 = 1020, measured from
// the screen and not from the work area of 1040. A rectangle that touches no work area keeps its
// size and moves to 30,30; an overlap of 120 by 140 pixels is enough to stay put.
TEST(MainFrameRules, RestoredPlacementStaysOnAMonitor)
{
    const SIZE screen { 1920, 1080 };
    const std::vector<RECT> work = { { 0, 0, 1920, 1040 } };
    struct Case {
        const char* name;
        RECT saved;
        RECT restored;
    };
    const Case cases[] = {
        { "fits", { 100, 100, 1100, 829 }, { 100, 100, 1100, 829 } },
        { "too wide", { 0, 0, 2000, 729 }, { 30, 30, 1890, 759 } },
        { "too high", { 0, 0, 1000, 1200 }, { 30, 30, 1030, 1050 } },
        { "on a monitor that is gone", { 2500, 100, 3500, 829 }, { 30, 30, 1030, 759 } },
        { "partly on screen", { 1800, 900, 2800, 1629 }, { 1800, 900, 2800, 1629 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RECT r = RestoredFrameRect(c.saved, screen, work);
        EXPECT_EQ(r.left, c.restored.left);
        EXPECT_EQ(r.top, c.restored.top);
        EXPECT_EQ(r.right, c.restored.right);
        EXPECT_EQ(r.bottom, c.restored.bottom);
    }
}

TEST(MainFrameRules, TitleWithAndWithoutAFileName)
{
    FrameTitle title = MakeFrameTitle(u"사진.jpg", false, u"KelvoViewer");
    EXPECT_EQ(title.caption, u"사진.jpg");
    EXPECT_EQ(title.window, u"사진.jpg - KelvoViewer");
    // The flag empties only the drawn caption; the window text keeps the file name.
    title = MakeFrameTitle(u"사진.jpg", true, u"KelvoViewer");
    EXPECT_EQ(title.caption, u"");
    EXPECT_EQ(title.window, u"사진.jpg - KelvoViewer");
    title = MakeFrameTitle(u"", false, u"KelvoViewer");
    EXPECT_EQ(title.window, u"KelvoViewer");
}

// A fixture of its own, since GoogleTest does not allow TEST and TEST_F in one suite.
class StartCommandTest : public ViewerTest { };

TEST_F(StartCommandTest, APhotoOpensInTheImageViewAFolderOrArchiveInTheList)
{
    LoadFormatSettings();
    Make("start/a b.jpg");
    // Two bytes are no readable archive, so the list view is chosen without opening it.
    Make("start/set.zip", "PK");
    std::filesystem::create_directories(tempDir() / "start/sub");
    const std::u16string base = W(tempDir() / "start");
    struct Case {
        std::u16string arguments;
        int command;
        std::u16string path;
    };
    // Quotes and outer blanks are dropped, and a relative name is joined to the base folder. A
    // switch such as /Init is not taken for a path.
    const Case cases[] = {
        { u"", kListView, u"" },
        { u"/Init", kListView, u"" },
        { u"\"a b.jpg\"", kImageView, base + u"/a b.jpg" },
        { u"  \"" + base + u"/a b.jpg\"  ", kImageView, base + u"/a b.jpg" },
        { u"sub", kListView, base + u"/sub" },
        { u"set.zip", kListView, base + u"/set.zip" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(win32::ToUtf8(c.arguments));
        const StartCommand start = StartCommandFor(c.arguments, base);
        EXPECT_EQ(start.command, c.command);
        EXPECT_EQ(start.path, c.path);
    }
    EXPECT_TRUE(IsCommandSwitch(u"/Setup"));
    // Absolute paths start with a slash as well, so the slash alone does not make a switch.
    EXPECT_FALSE(IsCommandSwitch(u"/home/kim/a.jpg"));
    EXPECT_FALSE(IsCommandSwitch(u"/"));
}

TEST(MainFrameRules, MainMenuClickEntries)
{
    EXPECT_EQ(MainMenuClickEntry(32775), 0);
    EXPECT_EQ(MainMenuClickEntry(32813), 5);
    // An unknown command gives -1, because 0 is a valid entry.
    EXPECT_EQ(MainMenuClickEntry(32776), -1);
}

} // namespace
