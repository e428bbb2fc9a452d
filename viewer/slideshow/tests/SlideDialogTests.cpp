// The save and music dialogs run modally over a test owner on the null display.

#include "OwnedDialogTest.h"

#include "slideshow/dialogs/CDlgSlideShowMusic.h"
#include "slideshow/dialogs/CDlgSlideShowSave.h"

#include "winuser.h"
#include "winutf.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using slideshow::CDlgSlideShowMusic;
using slideshow::CDlgSlideShowSave;
using slideshow::SlideSaveRequest;

namespace {

class SlideDialogTest : public glimmora::test::OwnedDialogTest {
protected:
    void SetUp() override
    {
        OwnedDialogTest::SetUp();
        CDlgSlideShowSave::SetTodayForTests([] { return std::u16string(u"2026-12-15"); });
    }
    void TearDown() override
    {
        CDlgSlideShowSave::SetTodayForTests(nullptr);
        OwnedDialogTest::TearDown();
    }
    static void Click(HWND dialog, int id) { SendMessageW(dialog, WM_COMMAND, WPARAM(id), LPARAM(GetDlgItem(dialog, id))); }
    static bool Checked(HWND dialog, int id) { return SendMessageW(GetDlgItem(dialog, id), BM_GETCHECK, 0, 0) == BST_CHECKED; }
};

} // namespace

TEST_F(SlideDialogTest, SaveProposesAFreeDateNameInTheVideosFolderAndFillsTheRecord)
{
    SlideSaveRequest request;
    std::u16string folder;
    steps = { [&](HWND d) {
        folder = glimmora::test::WindowText(GetDlgItem(d, CDlgSlideShowSave::kFolderBox));
        ASSERT_FALSE(folder.empty());
        std::ofstream(win32::ToUtf8(folder) + "/슬라이드쇼 2026-12-15.WMV") << "x";
        EXPECT_EQ(glimmora::test::WindowText(GetDlgItem(d, CDlgSlideShowSave::kNameBox)), u"슬라이드쇼 2026-12-15");
        EXPECT_TRUE(Checked(d, CDlgSlideShowSave::kWmvRadio));
        EXPECT_TRUE(Checked(d, CDlgSlideShowSave::kPcRadio));
        // The type radio checks the name again: the date name is taken now.
        Click(d, CDlgSlideShowSave::kWmvRadio);
        EXPECT_EQ(glimmora::test::WindowText(GetDlgItem(d, CDlgSlideShowSave::kNameBox)), u"슬라이드쇼 2026-12-15(2)");
        SendMessageW(GetDlgItem(d, CDlgSlideShowSave::kPhoneRadio), BM_SETCHECK, BST_CHECKED, 0);
        SendMessageW(GetDlgItem(d, CDlgSlideShowSave::kPcRadio), BM_SETCHECK, BST_UNCHECKED, 0);
        Click(d, CDlgSlideShowSave::kOkId);
    } };
    CDlgSlideShowSave dialog(&request);
    EXPECT_EQ(dialog.DoModal(owner), IDOK);
    EXPECT_EQ(request.path, folder + u"/슬라이드쇼 2026-12-15(2).WMV");
    EXPECT_EQ(request.width, 360);
    EXPECT_EQ(request.height, 288);
}

TEST_F(SlideDialogTest, SaveAsExeKeepsTheSizeAndEmptyNameDoesNothing)
{
    SlideSaveRequest request;
    request.width = 100;
    request.height = 50;
    request.path = u"show.EXE";
    steps = {
        [&](HWND d) {
            EXPECT_TRUE(Checked(d, CDlgSlideShowSave::kExeRadio));
            EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, CDlgSlideShowSave::kPcRadio)));
            SetWindowTextW(GetDlgItem(d, CDlgSlideShowSave::kNameBox), u"");
            Click(d, CDlgSlideShowSave::kOkId);
        },
        [&](HWND d) {
            SetWindowTextW(GetDlgItem(d, CDlgSlideShowSave::kNameBox), u"trip");
            Click(d, CDlgSlideShowSave::kOkId);
        },
    };
    CDlgSlideShowSave dialog(&request);
    EXPECT_EQ(dialog.DoModal(owner), IDOK);
    EXPECT_EQ(fs::path(win32::ToUtf8(request.path)).filename(), "trip.EXE");
    EXPECT_EQ(request.width, 100);
    EXPECT_EQ(request.height, 50);
}

TEST_F(SlideDialogTest, MusicCancelKeepsTheTypeAndTheOwnRadioKeepsTheTitle)
{
    const fs::path bgm = tempDir() / "BGM";
    fs::create_directories(bgm);
    for (const char* name : { "봄.mp3", "Rain.mp3" })
        std::ofstream(bgm / name) << "x";
    CDlgSlideShowMusic dialog;
    dialog.SetMusicFolder(win32::FromUtf8(bgm.string()));
    dialog.SetDefaultName(u"missing");
    dialog.SetOwnFile(u"/home/u/Music/mine.mp3");
    dialog.SetDefaultChosen(0);
    dialog.SetMusicType(0);
    steps = { [&](HWND d) {
        // A stored name not in the folder: the first entry is taken.
        EXPECT_EQ(dialog.GetDefaultName(), u"봄");
        EXPECT_EQ(dialog.GetTitleText(), u"mine.mp3");
        HWND list = GetDlgItem(d, CDlgSlideShowMusic::kMusicList);
        SendMessageW(list, CB_SETCURSEL, 1, 0);
        SendMessageW(d, WM_COMMAND, MAKEWPARAM(CDlgSlideShowMusic::kMusicList, CBN_SELCHANGE), LPARAM(list));
        EXPECT_EQ(dialog.GetDefaultName(), u"Rain");
        EXPECT_EQ(dialog.GetTitleText(), u"mine.mp3");
        SendMessageW(GetDlgItem(d, CDlgSlideShowMusic::kDefaultRadio), BM_SETCHECK, BST_CHECKED, 0);
        SendMessageW(GetDlgItem(d, CDlgSlideShowMusic::kOwnRadio), BM_SETCHECK, BST_UNCHECKED, 0);
        Click(d, CDlgSlideShowMusic::kDefaultRadio);
        EXPECT_EQ(dialog.GetTitleText(), u"Rain");
        Click(d, CDlgSlideShowMusic::kCancelId);
    } };
    EXPECT_EQ(dialog.DoModal(owner), IDCANCEL);
    EXPECT_EQ(dialog.GetMusicType(), 0);
}
