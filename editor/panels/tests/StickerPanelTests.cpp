/*
 * Checks the sticker panel on two levels: the static tables and path rules by direct calls, and
 * the live panel through the selections, commands and timer ticks a user would cause. The panel
 * tests open the panel, drive it, and then compare the ordered calls recorded in m_window and the
 * number pairs recorded in m_stats, so an extra or missing entry fails as well as a wrong one. The
 * fixture runs the panel on a manual clock, which lets a test step a delay to the millisecond
 * without waiting.
 */
#include "ContentDecoSticker.h"
#include "FakeXdgOpen.h"
#include "PanelFiles.h"
#include "PanelFixture.h"
#include "usertest.h"

#include <cstdlib>

namespace editor::panels::test {

TEST(StickerTableTest, SetsListTheirPicturesInGridOrder)
{
    // The rows probe the ends of the sets and the places where the numbering breaks. In set 1,
    // index 15 is suneung_msg_16 and index 16 is already peperoday_msg_01; in set 3, index 58 is
    // C_0051 and index 59 goes back to C_0001. An index therefore cannot be turned into a file
    // number by adding one.
    struct Case {
        int set;
        size_t count;
        size_t index;
        const char16_t* path;
    } cases[] {
        { 0, 253, 0, u"/Assets/Images/editor/sidebar/sticker/duruv/duruv_0001.png" },
        { 0, 253, 252, u"/Assets/Images/editor/sidebar/sticker/duruv/duruv_0253.png" },
        { 1, 107, 15, u"/Assets/Images/editor/sidebar/sticker/word/suneung_msg_16.png" },
        { 1, 107, 16, u"/Assets/Images/editor/sidebar/sticker/word/peperoday_msg_01.png" },
        { 1, 107, 106, u"/Assets/Images/editor/sidebar/sticker/word/A_0075.png" },
        { 2, 49, 48, u"/Assets/Images/editor/sidebar/sticker/character/B_0049.png" },
        { 3, 67, 16, u"/Assets/Images/editor/sidebar/sticker/accessory/C_0009.png" },
        { 3, 67, 58, u"/Assets/Images/editor/sidebar/sticker/accessory/C_0051.png" },
        { 3, 67, 59, u"/Assets/Images/editor/sidebar/sticker/accessory/C_0001.png" },
        { 4, 68, 67, u"/Assets/Images/editor/sidebar/sticker/besides/D_0068.png" },
    };
    for (const Case& c : cases) {
        const std::vector<std::u16string> paths = ContentDecoSticker::StickerPaths(c.set);
        // Ends the test on a wrong count, so that the index below cannot run past a shorter list.
        ASSERT_EQ(paths.size(), c.count) << c.set;
        EXPECT_EQ(paths[c.index], c.path) << c.set << " " << c.index;
    }
    EXPECT_TRUE(ContentDecoSticker::StickerPaths(5).empty());
}

TEST(StickerTableTest, ThePlacedStickerIsTheLargeFileOfTheSameName)
{
    EXPECT_EQ(ContentDecoSticker::LargePath(u"/Assets/Images/editor/sidebar/sticker/word/A_0001.png"),
        u"/Assets/Images/editor/sidebar/sticker_large/word/A_0001.png");
    // Each folder called sticker is replaced, not just the first or the last.
    EXPECT_EQ(ContentDecoSticker::LargePath(u"/a/sticker/b/sticker/c.png"), u"/a/sticker_large/b/sticker_large/c.png");
    // The folder stickers only begins with the word, so the path comes back unchanged.
    EXPECT_EQ(ContentDecoSticker::LargePath(u"/home/me/stickers/x.png"), u"/home/me/stickers/x.png");
}

TEST(PanelFilesTest, TheImageFilterIsPairsOfTextAndPatterns)
{
    // The filter is one string with embedded NULs, a text and its patterns in turn, each ended by
    // a NUL.
    const std::u16string filter = ImageFileFilter();
    std::vector<std::u16string> parts;
    for (size_t start = 0; start < filter.size();) {
        const size_t end = filter.find(u'\0', start);
        parts.push_back(filter.substr(start, end - start));
        start = end + 1;
    }
    // Five pairs give ten parts; the second NUL that closes the list appears as an empty eleventh.
    ASSERT_EQ(parts.size(), 11u);
    EXPECT_EQ(parts[0], u"지원하는 모든 이미지 파일");
    EXPECT_EQ(parts[1], u"*.bmp;*.jpg;*.jpeg;*.jpe;*.png;*.gif;");
    EXPECT_EQ(parts[4], u"JPEG 파일 (*.jpeg, *.jpg, *.jpe)");
    EXPECT_EQ(parts[9], u"*.gif;");
    EXPECT_TRUE(parts[10].empty());
}

TEST(PanelFilesTest, OnlyHttpsPagesAreOpened)
{
    for (const char16_t* address : { u"http://sticker.velora.example/", u"file:///etc/passwd", u"https://", u"",
             u"-https://x.example", u"javascript:alert(1)" })
        EXPECT_FALSE(OpenWebPage(address));
}

class StickerPanelTest : public PanelOf<ContentDecoSticker> {
protected:
    void SetUp() override
    {
        PanelOf<ContentDecoSticker>::SetUp();
        user::test::UseManualClock();
    }
    // The base goes first, so that its teardown still runs on the manual clock; the system clock
    // comes back last, for the tests that follow in this process.
    void TearDown() override
    {
        PanelOf<ContentDecoSticker>::TearDown();
        user::test::UseSystemClock();
    }
    // Moves the clock and then pumps, so that timers now due have been handled when this returns.
    void RunTimers(DWORD ms)
    {
        user::test::AdvanceClock(ms);
        Pump();
    }
};

TEST_F(StickerPanelTest, TheFirstSetIsShownWithItsBannerAndTheOthersAreBuiltWhenChosen)
{
    Open();
    EXPECT_EQ(m_panel.CurrentTab(), 600);
    EXPECT_TRUE(m_panel.BannerShown());
    EXPECT_EQ(m_panel.Grid(0).GetItemCount(), 253);
    // Set 1 has no window until its tab, command 601, is chosen.
    EXPECT_EQ(m_panel.Grid(1).m_hWnd, nullptr);
    Command(Panel(), 601);
    EXPECT_EQ(m_panel.Grid(1).GetItemCount(), 107);
    EXPECT_FALSE(m_panel.BannerShown());
    Command(Panel(), 600);
    EXPECT_TRUE(m_panel.BannerShown());
    // One pair for each tab change, 601 and then 600; opening the panel sends none.
    EXPECT_EQ(m_stats.sent, (Stats { { 19, 5 }, { 19, 3 } }));
}

TEST_F(StickerPanelTest, ADoubleClickAddsTheLargeStickerOnceAfterTheDelay)
{
    Open();
    Command(Panel(), 601);
    ImageItem& tile = *m_panel.Grid(1).GetItemAt(3);
    m_panel.OnImageSelected(tile);
    // The second click comes 300 ms after the first and starts the wait again. At 300 + 499 = 799
    // ms nothing has been added, though the first click alone would have been due at 500; one more
    // millisecond adds the sticker, and the next 2000 ms show that no second one follows.
    RunTimers(300);
    m_panel.OnImageDoubleClicked(tile);
    RunTimers(499);
    EXPECT_TRUE(m_window.calls.empty());
    RunTimers(1);
    RunTimers(2000);
    EXPECT_EQ(m_window.calls, (Calls { "AddSticker" }));
    EXPECT_EQ(m_stats.sent.back(), (Stat { 19, 6 }));
}

TEST_F(StickerPanelTest, OwnImageStaysInTheFieldUntilAReset)
{
    Open();
    m_panel.AddOwnImage(u"/home/me/cat.png");
    EXPECT_EQ(m_panel.FileText(), u"/home/me/cat.png");
    EXPECT_EQ(m_window.calls, (Calls { "AddSticker" }));
    Command(Panel(), kIdOk);
    EXPECT_EQ(m_window.calls.back(), "ApplySticker");
    EXPECT_TRUE(m_panel.FileText().empty());
    EXPECT_EQ(m_stats.sent, (Stats { { 19, 13 }, { 19, 14 } }));
}

TEST_F(StickerPanelTest, HidingThePanelDropsTheStickersNotApplied)
{
    Open();
    Activate(false, true);
    EXPECT_EQ(m_window.calls, (Calls { "ClearTools", "CancelSticker" }));
    Activate(true, true);
    EXPECT_EQ(m_stats.sent, (Stats { { 19, 1 } }));
}

TEST_F(StickerPanelTest, NotEditableAddsNothing)
{
    Open(0);
    m_panel.OnImageSelected(*m_panel.Grid(0).GetItemAt(0));
    // Waits the whole 500 ms, so that an add that was merely delayed would show up too.
    RunTimers(500);
    Command(Panel(), kIdOk);
    EXPECT_TRUE(m_window.calls.empty());
}

TEST_F(StickerPanelTest, TheBannerOpensItsPageInTheBrowserOrSaysItCouldNot)
{
    Open();
    std::vector<std::u16string> boxes;
    m_panel.SetMessageBox([&](HWND, const std::u16string& text, const std::u16string&, UINT type) {
        boxes.push_back(text);
        EXPECT_EQ(type & MB_ICONERROR, static_cast<UINT>(MB_ICONERROR));
        return IDOK;
    });
    {
        FakeXdgOpen browser(m_env->root());
        Command(Panel(), ContentDecoSticker::kBanner);
        // The address is one argument of its own.
        EXPECT_EQ(browser.Opened(), "https://sticker.velora.example/duruv\n");
    }
    EXPECT_TRUE(boxes.empty());

    // No browser to start: the failure is told, not passed over.
    const std::filesystem::path empty = m_env->root() / "nobrowser";
    std::filesystem::create_directories(empty);
    // PATH is copied into a string before it is changed, because setenv may invalidate what getenv
    // returned. It belongs to the whole process, so it is put back right after the one command
    // that needs it.
    const std::string savedPath = getenv("PATH") ? getenv("PATH") : "";
    setenv("PATH", empty.c_str(), 1);
    Command(Panel(), ContentDecoSticker::kBanner);
    setenv("PATH", savedPath.c_str(), 1);
    EXPECT_EQ(boxes, (std::vector<std::u16string> { u"웹 페이지를 열지 못했습니다." }));
    // Both clicks are counted, the one whose page could not be opened as well.
    EXPECT_EQ(m_stats.sent, (Stats { { 19, 2 }, { 19, 2 } }));
}

} // namespace editor::panels::test
