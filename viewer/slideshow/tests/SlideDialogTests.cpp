// The save and music dialogs run modally over a test owner on the null display.

#include "MarkupDialogTest.h"
#include "OwnedDialogTest.h"
#include "../../imageview/tests/OverlayFixture.h"

#include "slideshow/dialogs/CDlgOwnerDrawProgress.h"
#include "slideshow/dialogs/CDlgSlideShowMusic.h"
#include "slideshow/export/IZPEProgress.h"
#include "slideshow/dialogs/CDlgSlideShowSave.h"

#include "commdlg.h"
#include "core/app/UiTextTable.h"
#include "core/input/ViewerInputHandlers.h"
#include "winuser.h"
#include "winutf.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "slideshow/dialogs/CDlgSlideShowTheme.h"

#include "atlimage.h"
#include "wingdi.h"

namespace fs = std::filesystem;
namespace viewer {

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
        SetClickCodeSender([this](int kind, int entry) { clicks.emplace_back(kind, entry); });
    }
    void TearDown() override
    {
        XamlUi::ZipManager::ReleaseInstance();
        SetClickCodeSender(nullptr);
        CDlgSlideShowSave::SetTodayForTests(nullptr);
        OwnedDialogTest::TearDown();
    }
    static void Click(HWND dialog, int id) { SendMessageW(dialog, WM_COMMAND, WPARAM(id), LPARAM(GetDlgItem(dialog, id))); }
    static bool Checked(HWND dialog, int id) { return SendMessageW(GetDlgItem(dialog, id), BM_GETCHECK, 0, 0) == BST_CHECKED; }
    // A package of white four-state button strips, each state `width` x 24.
    void OpenButtonFaces(const std::vector<std::pair<std::string, int>>& faces)
    {
        std::vector<ziptest::Entry> entries;
        for (const auto& [name, width] : faces) {
            const imageviewtest::Picture strip { "/Assets/Images/SlideShowView/" + name, width, 24,
                std::vector<uint32_t>(4, 0xFFFFFFFF) };
            entries.push_back({ strip.entry.substr(1), imageviewtest::PngBytes(tempDir(), strip), true });
        }
        m_faces = ziptest::Build(entries);
        ASSERT_TRUE(XamlUi::ZipManager::GetInstance()->OpenPackageFromMemory(m_faces.data(), int(m_faces.size())));
    }
    using Clicks = std::vector<std::pair<int, int>>;
    Clicks clicks;
    std::string m_faces;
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

// OK on a folder that is not one says so and stays; on a name taken it asks, stays on No and
// saves on Yes; cancel and close end without taking the chosen size.
TEST_F(SlideDialogTest, SaveRefusesABadFolderAndAsksBeforeOverwriting)
{
    const fs::path videos = tempDir() / "videos";
    fs::create_directories(videos);
    std::ofstream(videos / "trip.WMV") << "x";
    std::vector<std::u16string> said;
    // Answers the message box that waits over the dialog.
    auto answer = [&](int button) {
        return [&, button](HWND) {
            HWND box = GetActiveWindow();
            said.push_back(glimmora::test::WindowText(GetDlgItem(box, 0xFFFF)));
            EndDialog(box, button);
        };
    };
    auto okWithBox = [&](HWND d) {
        PostMessageW(owner, WM_ENTERIDLE, MSGF_DIALOGBOX, 0);
        Click(d, CDlgSlideShowSave::kOkId);
    };
    SlideSaveRequest request;
    steps = {
        [&](HWND d) {
            SetWindowTextW(GetDlgItem(d, CDlgSlideShowSave::kNameBox), u"trip");
            SetWindowTextW(GetDlgItem(d, CDlgSlideShowSave::kFolderBox), win32::FromUtf8((videos / "none").string()).c_str());
            okWithBox(d);
            ASSERT_EQ(said.size(), 1u);
            EXPECT_EQ(said[0], u"유효하지 않은 경로입니다.");
            SetWindowTextW(GetDlgItem(d, CDlgSlideShowSave::kFolderBox), win32::FromUtf8(videos.string()).c_str());
            okWithBox(d);
            ASSERT_EQ(said.size(), 2u);
            EXPECT_EQ(said[1], u"동일한 파일이름이 있습니다. 덮어쓰시겠습니까?");
            EXPECT_TRUE(IsWindow(d));
            okWithBox(d);
        },
        answer(IDOK),
        answer(IDNO),
        answer(IDYES),
    };
    CDlgSlideShowSave dialog(&request);
    EXPECT_EQ(dialog.DoModal(owner), IDOK);
    EXPECT_EQ(said.size(), 3u);
    EXPECT_EQ(request.path, win32::FromUtf8((videos / "trip.WMV").string()));

    for (int button : { CDlgSlideShowSave::kCancelId, CDlgSlideShowSave::kCloseId }) {
        SlideSaveRequest untouched;
        steps = { [&](HWND d) {
            SendMessageW(GetDlgItem(d, CDlgSlideShowSave::kPhoneRadio), BM_SETCHECK, BST_CHECKED, 0);
            SendMessageW(GetDlgItem(d, CDlgSlideShowSave::kPcRadio), BM_SETCHECK, BST_UNCHECKED, 0);
            Click(d, button);
        } };
        CDlgSlideShowSave other(&untouched);
        EXPECT_EQ(other.DoModal(owner), IDCANCEL) << button;
        EXPECT_EQ(untouched.width, 720) << button;
        EXPECT_EQ(untouched.height, 576) << button;
    }
}

// The save dialog's parts at their places: the browse face (60 wide) ends under the name box and
// the folder box gives way to it, OK and cancel (64 wide) are centred 5 apart. EXE re-checks the
// name against ".EXE" files (a name taken there gives the date name again) and disables the use
// radios, WMV enables them.
TEST_F(SlideDialogTest, SavePlacesItsPartsAndTheTypeRadiosRecheckTheName)
{
    OpenButtonFaces({ { "btn_layer_file_02.png", 60 }, { "btn_ok.png", 64 }, { "btn_layer_cancel_01.png", 64 } });
    SlideSaveRequest request;
    steps = { [&](HWND d) {
        RECT client {};
        GetClientRect(d, &client);
        EXPECT_EQ(client.right, CDlgSlideShowSave::kWidth);
        EXPECT_EQ(client.bottom, CDlgSlideShowSave::kHeight);
        const struct {
            int id, left, top, width, height;
        } places[] = {
            { CDlgSlideShowSave::kNameBox, 70, 52, 213, 24 },
            { CDlgSlideShowSave::kFolderBox, 70, 82, 149, 24 },
            { CDlgSlideShowSave::kWmvRadio, 70, 112, 50, 20 },
            { CDlgSlideShowSave::kExeRadio, 140, 112, 50, 20 },
            { CDlgSlideShowSave::kPcRadio, 70, 135, 50, 20 },
            { CDlgSlideShowSave::kPhoneRadio, 140, 135, 80, 20 },
            { CDlgSlideShowSave::kBrowseId, 223, 82, 60, 24 },
            { CDlgSlideShowSave::kOkId, 83, 162, 64, 24 },
            { CDlgSlideShowSave::kCancelId, 152, 162, 64, 24 },
        };
        for (const auto& p : places) {
            RECT r {};
            GetWindowRect(GetDlgItem(d, p.id), &r);
            MapWindowPoints(nullptr, d, reinterpret_cast<POINT*>(&r), 2);
            EXPECT_EQ(r.left, p.left) << p.id;
            EXPECT_EQ(r.top, p.top) << p.id;
            if (p.width > 0) {
                EXPECT_EQ(r.right - r.left, p.width) << p.id;
                EXPECT_EQ(r.bottom - r.top, p.height) << p.id;
            }
        }
        RECT close {};
        GetWindowRect(GetDlgItem(d, CDlgSlideShowSave::kCloseId), &close);
        MapWindowPoints(nullptr, d, reinterpret_cast<POINT*>(&close), 2);
        EXPECT_EQ(close.right, client.right - 8);
        EXPECT_EQ(close.top, 10);

        const std::u16string folder = glimmora::test::WindowText(GetDlgItem(d, CDlgSlideShowSave::kFolderBox));
        std::ofstream(win32::ToUtf8(folder) + "/슬라이드쇼 2026-12-15.WMV") << "x";
        Click(d, CDlgSlideShowSave::kWmvRadio);
        EXPECT_EQ(glimmora::test::WindowText(GetDlgItem(d, CDlgSlideShowSave::kNameBox)), u"슬라이드쇼 2026-12-15(2)");
        // Taken as a program too: the date name, free among the programs, comes back.
        std::ofstream(win32::ToUtf8(folder) + "/슬라이드쇼 2026-12-15(2).EXE") << "x";
        SendMessageW(GetDlgItem(d, CDlgSlideShowSave::kWmvRadio), BM_SETCHECK, BST_UNCHECKED, 0);
        SendMessageW(GetDlgItem(d, CDlgSlideShowSave::kExeRadio), BM_SETCHECK, BST_CHECKED, 0);
        Click(d, CDlgSlideShowSave::kExeRadio);
        EXPECT_EQ(glimmora::test::WindowText(GetDlgItem(d, CDlgSlideShowSave::kNameBox)), u"슬라이드쇼 2026-12-15");
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, CDlgSlideShowSave::kPcRadio)));
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, CDlgSlideShowSave::kPhoneRadio)));
        SendMessageW(GetDlgItem(d, CDlgSlideShowSave::kExeRadio), BM_SETCHECK, BST_UNCHECKED, 0);
        SendMessageW(GetDlgItem(d, CDlgSlideShowSave::kWmvRadio), BM_SETCHECK, BST_CHECKED, 0);
        Click(d, CDlgSlideShowSave::kWmvRadio);
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, CDlgSlideShowSave::kPcRadio)));
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, CDlgSlideShowSave::kPhoneRadio)));
        Click(d, CDlgSlideShowSave::kCancelId);
    } };
    CDlgSlideShowSave dialog(&request);
    EXPECT_EQ(dialog.DoModal(owner), IDCANCEL);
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
    // The radio counts as the default music chosen; cancel counts nothing.
    EXPECT_EQ(clicks, (Clicks { { 8, 12 } }));
}

// Each of the dialog's own actions counts its click (kind 8): the radios 12 and 13, the file
// button 14 (its dialog cancelled), OK 15; OK takes the radio's state as the music type.
TEST_F(SlideDialogTest, MusicCountsItsClicksAndOkTakesTheRadio)
{
    const fs::path bgm = tempDir() / "BGM";
    fs::create_directories(bgm);
    std::ofstream(bgm / "Rain.mp3") << "x";
    CDlgSlideShowMusic dialog;
    dialog.SetMusicFolder(win32::FromUtf8(bgm.string()));
    dialog.SetDefaultChosen(1);
    dialog.SetMusicType(1);
    int fileDialogs = 0;
    steps = {
        [&](HWND d) {
            SendMessageW(GetDlgItem(d, CDlgSlideShowMusic::kDefaultRadio), BM_SETCHECK, BST_UNCHECKED, 0);
            SendMessageW(GetDlgItem(d, CDlgSlideShowMusic::kOwnRadio), BM_SETCHECK, BST_CHECKED, 0);
            Click(d, CDlgSlideShowMusic::kOwnRadio);
            EXPECT_EQ(dialog.GetDefaultChosen(), 0);
            // The file dialog is cancelled by the next step once it waits.
            PostMessageW(owner, WM_ENTERIDLE, MSGF_DIALOGBOX, 0);
            Click(d, CDlgSlideShowMusic::kFileButton);
            EXPECT_EQ(fileDialogs, 1);
            Click(d, CDlgSlideShowMusic::kOkId);
        },
        [&](HWND) {
            HWND files = GetActiveWindow();
            if (files && GetDlgItem(files, edt1)) {
                ++fileDialogs;
                EndDialog(files, IDCANCEL);
            }
        },
    };
    EXPECT_EQ(dialog.DoModal(owner), IDOK);
    EXPECT_EQ(dialog.GetMusicType(), 0);
    EXPECT_EQ(clicks, (Clicks { { 8, 13 }, { 8, 14 }, { 8, 15 } }));
}

// Radio captions that fit beside the circle keep the radios at 84 and the boxes at 92; one that
// does not widens both radios and moves the boxes over, so no caption is cut.
TEST_F(SlideDialogTest, MusicRadiosWidenOnlyForACaptionThatDoesNotFit)
{
    struct Case {
        const char* name;
        std::u16string own;
        int radioRight;
    };
    // "음악" fits in the 52 pixels beside the circle at 84; "MMMMMMMMMM" takes 110 in the 8-point
    // font.
    const Case cases[] = { { "short", u"음악", 84 }, { "none", u"", 84 }, { "long", u"MMMMMMMMMM", 14 + 18 + 110 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UiTextTable::SetTextSource([&](std::u16string_view id) {
            return id == u"MSG_DEFAULT_MUSIC" ? std::u16string(u"기본")
                : id == u"MSG_MYPC_MUSIC"    ? c.own
                                             : std::u16string();
        });
        CDlgSlideShowMusic dialog;
        dialog.SetMusicFolder(win32::FromUtf8((tempDir() / "none").string()));
        steps = { [&](HWND d) {
            for (int id : { CDlgSlideShowMusic::kDefaultRadio, CDlgSlideShowMusic::kOwnRadio }) {
                RECT r {};
                GetWindowRect(GetDlgItem(d, id), &r);
                MapWindowPoints(nullptr, d, reinterpret_cast<POINT*>(&r), 2);
                EXPECT_EQ(r.right, c.radioRight) << id;
            }
            for (int id : { CDlgSlideShowMusic::kPathBox, CDlgSlideShowMusic::kMusicList }) {
                RECT r {};
                GetWindowRect(GetDlgItem(d, id), &r);
                MapWindowPoints(nullptr, d, reinterpret_cast<POINT*>(&r), 2);
                EXPECT_EQ(r.left, c.radioRight + 8) << id;
            }
            Click(d, CDlgSlideShowMusic::kCloseId);
        } };
        EXPECT_EQ(dialog.DoModal(owner), CDlgSlideShowMusic::kCloseId);
    }
    UiTextTable::SetTextSource(nullptr);
}

// The dialog's parts where the layout puts them, its radios labelled and set from the caller's
// choice, its frame, title line and rules painted, and close ending it with 8.
TEST_F(SlideDialogTest, MusicLaysOutAndPaintsItsParts)
{
    UiTextTable::SetTextSource([](std::u16string_view id) {
        return id == u"MSG_DEFAULT_MUSIC" ? std::u16string(u"기본 음악")
            : id == u"MSG_MYPC_MUSIC"    ? std::u16string(u"내 PC의 음악")
                                         : std::u16string();
    });
    CDlgSlideShowMusic dialog;
    dialog.SetMusicFolder(win32::FromUtf8((tempDir() / "none").string()));
    dialog.SetDefaultName(u"kept");
    dialog.SetOwnFile(u"/home/u/Music/mine.mp3");
    dialog.SetDefaultChosen(1);
    dialog.SetMusicType(1);
    auto rectOf = [](HWND d, int id) {
        RECT r {};
        HWND c = GetDlgItem(d, id);
        GetWindowRect(c, &r);
        MapWindowPoints(nullptr, d, reinterpret_cast<POINT*>(&r), 2);
        return r;
    };
    steps = { [&](HWND d) {
        RECT client {};
        GetClientRect(d, &client);
        EXPECT_EQ(client.right, CDlgSlideShowMusic::kWidth);
        EXPECT_EQ(client.bottom, CDlgSlideShowMusic::kHeight);
        const int w = client.right, h = client.bottom;
        EXPECT_TRUE(Checked(d, CDlgSlideShowMusic::kDefaultRadio));
        EXPECT_FALSE(Checked(d, CDlgSlideShowMusic::kOwnRadio));
        EXPECT_EQ(glimmora::test::WindowText(GetDlgItem(d, CDlgSlideShowMusic::kDefaultRadio)), u"기본 음악");
        EXPECT_EQ(glimmora::test::WindowText(GetDlgItem(d, CDlgSlideShowMusic::kOwnRadio)), u"내 PC의 음악");
        EXPECT_EQ(glimmora::test::WindowText(GetDlgItem(d, CDlgSlideShowMusic::kPathBox)), u"/home/u/Music/mine.mp3");
        EXPECT_TRUE(GetWindowLongW(GetDlgItem(d, CDlgSlideShowMusic::kPathBox), GWL_STYLE) & ES_READONLY);
        // An empty folder leaves the stored name and titles the dialog with it.
        EXPECT_EQ(dialog.GetDefaultName(), u"kept");
        EXPECT_EQ(dialog.GetTitleText(), u"kept");

        const RECT file = rectOf(d, CDlgSlideShowMusic::kFileButton);
        const int fw = file.right - file.left, fh = file.bottom - file.top;
        EXPECT_EQ(file.left, w - 14 - fw);
        EXPECT_EQ(file.top, 84);
        // "내 PC의 음악" takes 59 pixels in the 8-point font: with the circle, its gap and the
        // focus frame's pixel the radios reach to 14 + 18 + 59 = 91 (not 84), and the boxes
        // start 8 further.
        const RECT own = rectOf(d, CDlgSlideShowMusic::kOwnRadio);
        EXPECT_EQ(own.left, 14);
        EXPECT_EQ(own.top, 84);
        EXPECT_EQ(own.right, 91);
        EXPECT_EQ(own.bottom, 84 + fh);
        const RECT path = rectOf(d, CDlgSlideShowMusic::kPathBox);
        EXPECT_EQ(path.left, 99);
        EXPECT_EQ(path.right, w - 14 - fw - 5);
        EXPECT_EQ(path.bottom, 84 + fh);
        const RECT radio = rectOf(d, CDlgSlideShowMusic::kDefaultRadio);
        EXPECT_EQ(radio.top, 76 - fh);
        EXPECT_EQ(radio.bottom, 76);
        EXPECT_EQ(radio.right, 91);
        const RECT list = rectOf(d, CDlgSlideShowMusic::kMusicList);
        EXPECT_EQ(list.left, 99);
        EXPECT_EQ(list.top, 76 - fh);
        EXPECT_EQ(list.right, w - 14 - fw - 5);
        const RECT ok = rectOf(d, CDlgSlideShowMusic::kOkId);
        const RECT cancel = rectOf(d, CDlgSlideShowMusic::kCancelId);
        EXPECT_EQ(ok.left, (w - (ok.right - ok.left) - (cancel.right - cancel.left) - 5) / 2);
        EXPECT_EQ(cancel.left, ok.right + 5);
        EXPECT_EQ(ok.bottom, h - 14);
        EXPECT_EQ(cancel.bottom, h - 14);
        const RECT close = rectOf(d, CDlgSlideShowMusic::kCloseId);
        EXPECT_EQ(close.right, w - 6);
        EXPECT_EQ(close.top, 6);

        // The radios are drawn black on the dialog's background.
        for (int radioId : { CDlgSlideShowMusic::kDefaultRadio, CDlgSlideShowMusic::kOwnRadio }) {
            HDC dc = GetDC(d);
            SetBkColor(dc, RGB(1, 2, 3));
            SetTextColor(dc, RGB(4, 5, 6));
            const LRESULT brush = SendMessageW(d, WM_CTLCOLORSTATIC, WPARAM(dc), LPARAM(GetDlgItem(d, radioId)));
            EXPECT_NE(brush, 0) << radioId;
            EXPECT_EQ(GetBkColor(dc), RGB(247, 248, 249)) << radioId;
            EXPECT_EQ(GetTextColor(dc), RGB(0, 0, 0)) << radioId;
            ReleaseDC(d, dc);
        }
        RedrawWindow(d, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        HDC mem = GetDC(d);
        EXPECT_EQ(GetPixel(mem, 0, 60), RGB(178, 184, 189));
        EXPECT_EQ(GetPixel(mem, w - 1, 60), RGB(178, 184, 189));
        EXPECT_EQ(GetPixel(mem, 100, 0), RGB(178, 184, 189));
        EXPECT_EQ(GetPixel(mem, 100, h - 1), RGB(178, 184, 189));
        EXPECT_EQ(GetPixel(mem, 1, 60), RGB(247, 248, 249));
        EXPECT_EQ(GetPixel(mem, 200, 38), RGB(233, 235, 236));
        EXPECT_EQ(GetPixel(mem, 200, 39), RGB(253, 255, 254));
        EXPECT_EQ(GetPixel(mem, 0, 38), RGB(178, 184, 189));
        // The title in blue within its line.
        int blue = 0;
        for (int x = 42; x < 120; ++x)
            for (int y = 14; y < 31; ++y)
                blue += GetPixel(mem, x, y) == RGB(37, 146, 233);
        EXPECT_GT(blue, 5);
        ReleaseDC(d, mem);
        Click(d, CDlgSlideShowMusic::kCloseId);
    } };
    EXPECT_EQ(dialog.DoModal(owner), CDlgSlideShowMusic::kCloseId);
    EXPECT_EQ(dialog.GetMusicType(), 1);
    UiTextTable::SetTextSource(nullptr);
}

// The progress dialog over its owner: its size and buttons, the job told of its window (and
// forgotten at the end), the bar filled as far as the shown percentage, and the end results of
// cancel (2) and close (8).
TEST_F(SlideDialogTest, ProgressShowsTheJobAndEndsByItsButtons)
{
    struct Job : slideshow::IZPEProgress {
        int GetProgress() override { return 40; }
        void SetNotifyWindow(HWND window) override { notified.push_back(window); }
        int Finish() override { return 0; }
        std::vector<HWND> notified;
    };
    for (int button : { slideshow::CDlgOwnerDrawProgress::kCancelId, slideshow::CDlgOwnerDrawProgress::kCloseId }) {
        Job job;
        slideshow::CDlgOwnerDrawProgress dialog(&job);
        HWND shown = nullptr;
        steps = { [&](HWND d) {
            shown = d;
            RECT client {};
            GetClientRect(d, &client);
            EXPECT_EQ(client.right, 230);
            EXPECT_EQ(client.bottom, 130);
            ASSERT_EQ(job.notified.size(), 1u);
            EXPECT_EQ(job.notified[0], d);
            EXPECT_EQ(dialog.FontHeight(), -MulDiv(8, 96, 72));
            RECT cancel {}, close {};
            GetWindowRect(GetDlgItem(d, slideshow::CDlgOwnerDrawProgress::kCancelId), &cancel);
            GetWindowRect(GetDlgItem(d, slideshow::CDlgOwnerDrawProgress::kCloseId), &close);
            MapWindowPoints(nullptr, d, reinterpret_cast<POINT*>(&cancel), 2);
            MapWindowPoints(nullptr, d, reinterpret_cast<POINT*>(&close), 2);
            EXPECT_EQ(cancel.left, (230 - (cancel.right - cancel.left) - 5) / 2);
            EXPECT_EQ(cancel.bottom, 130 - 14);
            EXPECT_EQ(close.right, 230 - 6);
            EXPECT_EQ(close.top, 6);
            // 40 % shown: the bar filled over 40 % of its 188 pixels, the track after it.
            dialog.Poll();
            while (dialog.Shown() < dialog.Target())
                dialog.Step();
            EXPECT_EQ(dialog.Shown(), 40u);
            RedrawWindow(d, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
            HDC dc = GetDC(d);
            const COLORREF done = GetPixel(dc, 21 + 70, 61);
            const COLORREF left = GetPixel(dc, 21 + 80, 61);
            const COLORREF frame = GetPixel(dc, 0, 60);
            ReleaseDC(d, dc);
            EXPECT_EQ(done, RGB(37, 146, 233));
            EXPECT_EQ(left, RGB(214, 219, 224));
            EXPECT_EQ(frame, RGB(178, 184, 189));
            Click(d, button);
        } };
        EXPECT_EQ(dialog.DoModal(owner), button);
        ASSERT_NE(shown, nullptr);
        // Gone, the dialog is no longer the job's window.
        ASSERT_EQ(job.notified.size(), 2u) << button;
        EXPECT_EQ(job.notified[1], nullptr) << button;
    }
}

// Each step tick moves the shown percentage one towards the job's and repaints only the bar
// and percentage strip (y 58 to 80 at 96 dots per inch); the message and percentage are drawn
// in the text colour; one tick after 100 the dialog ends with IDOK.
TEST_F(SlideDialogTest, ProgressStepsByTicksRepaintsItsStripAndEndsWithOkAfterOneHundred)
{
    using slideshow::CDlgOwnerDrawProgress;
    struct Job : slideshow::IZPEProgress {
        int GetProgress() override { return 100; }
        void SetNotifyWindow(HWND) override { }
        int Finish() override { return 0; }
    } job;
    CDlgOwnerDrawProgress dialog(&job);
    // Pixels inked towards the text colour RGB(7, 52, 101) from the background (247, 248, 249);
    // the regular face's thin strokes are smoothed, so few pixels are the colour itself.
    auto textPixels = [](HWND d, RECT r) {
        HDC dc = GetDC(d);
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                const COLORREF c = GetPixel(dc, x, y);
                n += GetRValue(c) < 150 && GetGValue(c) < 170 && GetBValue(c) < 200 && GetBValue(c) > GetRValue(c);
            }
        ReleaseDC(d, dc);
        return n;
    };
    steps = { [&](HWND d) {
        SendMessageW(d, WM_TIMER, CDlgOwnerDrawProgress::kPollTimer, 0);
        EXPECT_EQ(dialog.Target(), 100u);
        EXPECT_EQ(dialog.Shown(), 0u);
        ValidateRect(d, nullptr);
        SendMessageW(d, WM_TIMER, CDlgOwnerDrawProgress::kStepTimer, 0);
        EXPECT_EQ(dialog.Shown(), 1u);
        RECT dirty {};
        ASSERT_TRUE(GetUpdateRect(d, &dirty, FALSE));
        EXPECT_EQ(dirty.left, 0);
        EXPECT_EQ(dirty.top, 58);
        EXPECT_EQ(dirty.right, 230);
        EXPECT_EQ(dirty.bottom, 80);
        RedrawWindow(d, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        EXPECT_GT(textPixels(d, { 44, 31, 108, 80 }), 5) << "슬라이드 쇼가";
        EXPECT_GT(textPixels(d, { 110, 31, 140, 80 }), 5) << "저장중";
        EXPECT_GT(textPixels(d, { 90, 69, 140, 80 }), 3) << "1%";
        EXPECT_EQ(textPixels(d, { 0, 81, 230, 90 }), 0) << "nothing below the strip, above the button";
        for (unsigned shown = 2; shown <= 100; ++shown) {
            SendMessageW(d, WM_TIMER, CDlgOwnerDrawProgress::kStepTimer, 0);
            ASSERT_EQ(dialog.Shown(), shown);
        }
        EXPECT_TRUE(IsWindow(d));
        SendMessageW(d, WM_TIMER, CDlgOwnerDrawProgress::kStepTimer, 0);
    } };
    EXPECT_EQ(dialog.DoModal(owner), IDOK);
}

namespace {

using slideshow::CDlgSlideShowTheme;
using slideshow::CDlgSlideShowThemeWnd;
using slideshow::SlideThemeItem;

LPARAM At(int x, int y) { return MAKELPARAM(x, y); }

std::u16string SampleFolder(const fs::path& temp) { return win32::FromUtf8((temp / "img_sample").string()); }

} // namespace

TEST_F(SlideDialogTest, ThemeTilesFormRowsOfThreeAndApplyReportsTheClickedTile)
{
    const std::vector<std::u16string> names = CDlgSlideShowTheme::ThemeNames();
    ASSERT_EQ(names.size(), 10u);
    EXPECT_EQ(names[6], u"종이접기");
    EXPECT_EQ(names[9], u"갤러리");
    std::vector<RECT> pictures;
    steps = { [&](HWND d) {
        HWND tiles = ::GetWindow(d, GW_CHILD);
        while (tiles && ::GetDlgCtrlID(tiles) != 0)
            tiles = ::GetWindow(tiles, GW_HWNDNEXT);
        ASSERT_NE(tiles, nullptr);
        RECT client {};
        ::GetClientRect(tiles, &client);
        EXPECT_EQ(client.right, 470);
        EXPECT_EQ(client.bottom, 564);
        // A click on a label selects nothing; one on the eighth picture selects it.
        SendMessageW(tiles, WM_LBUTTONDOWN, 0, At(170, 400));
        SendMessageW(tiles, WM_LBUTTONDOWN, 0, At(160 + 149, 282 + 104));
        Click(d, CDlgSlideShowTheme::kApplyId);
    } };
    CDlgSlideShowTheme dialog(SampleFolder(tempDir()));
    for (const std::u16string& name : names)
        dialog.AddTheme(name);
    dialog.SetSelectedTheme(3);
    EXPECT_EQ(dialog.DoModal(owner), IDOK);
    EXPECT_EQ(dialog.GetSelectedTheme(), 7);
    const std::vector<SlideThemeItem>& tiles = dialog.TileWindow().Tiles();
    ASSERT_EQ(tiles.size(), 10u);
    const struct { int index, left, top; } rows[] = { { 0, 0, 0 }, { 2, 320, 0 }, { 3, 0, 141 }, { 7, 160, 282 },
        { 9, 0, 423 } };
    for (const auto& row : rows) {
        EXPECT_EQ(tiles[size_t(row.index)].picture.left, row.left) << row.index;
        EXPECT_EQ(tiles[size_t(row.index)].picture.top, row.top) << row.index;
        EXPECT_EQ(tiles[size_t(row.index)].picture.right, row.left + 150) << row.index;
        EXPECT_EQ(tiles[size_t(row.index)].picture.bottom, row.top + 105) << row.index;
        EXPECT_EQ(tiles[size_t(row.index)].label.top, row.top + 112) << row.index;
        EXPECT_EQ(tiles[size_t(row.index)].label.bottom, row.top + 126) << row.index;
    }
    EXPECT_EQ(tiles[7].state & SlideThemeItem::kSelected, SlideThemeItem::kSelected);
    EXPECT_EQ(tiles[3].state, SlideThemeItem::kPlain);
}

TEST_F(SlideDialogTest, ThemeChoiceChangesTheIndexOnlyOnApply)
{
    const struct { int button; int expected; bool applied; } cases[] = {
        { CDlgSlideShowTheme::kApplyId, 0, true },
        { CDlgSlideShowTheme::kCancelId, 5, false },
        { CDlgSlideShowTheme::kCloseId, 5, false },
    };
    for (const auto& c : cases) {
        steps = { [&](HWND d) {
            HWND tiles = ::GetWindow(d, GW_CHILD);
            while (tiles && ::GetDlgCtrlID(tiles) != 0)
                tiles = ::GetWindow(tiles, GW_HWNDNEXT);
            ASSERT_NE(tiles, nullptr);
            SendMessageW(tiles, WM_LBUTTONDOWN, 0, At(0, 0));
            Click(d, c.button);
        } };
        int index = 5;
        clicks.clear();
        EXPECT_EQ(CDlgSlideShowTheme::Choose(owner, index, SampleFolder(tempDir())), c.applied) << c.button;
        EXPECT_EQ(index, c.expected) << c.button;
        // Only apply counts (kind 8, entry 10).
        EXPECT_EQ(clicks, c.applied ? (Clicks { { 8, 10 } }) : Clicks {}) << c.button;
    }
}

// Without tiles the dialog keeps the caller's index; its close button ends it with 8.
TEST_F(SlideDialogTest, ThemeWithoutTilesKeepsTheIndexAndCloseEndsWithEight)
{
    CDlgSlideShowTheme dialog(SampleFolder(tempDir()));
    dialog.SetSelectedTheme(4);
    steps = { [&](HWND d) { Click(d, CDlgSlideShowTheme::kCloseId); } };
    EXPECT_EQ(dialog.DoModal(owner), CDlgSlideShowTheme::kCloseId);
    EXPECT_EQ(dialog.GetSelectedTheme(), 4);
    EXPECT_TRUE(dialog.TileWindow().Tiles().empty());
}

TEST_F(SlideDialogTest, ThemeHoverMarksTheTileAndLeavingClearsIt)
{
    CDlgSlideShowTheme dialog(SampleFolder(tempDir()));
    dialog.AddTheme(u"a");
    dialog.AddTheme(u"b");
    steps = { [&](HWND d) {
        HWND tiles = ::GetWindow(d, GW_CHILD);
        while (tiles && ::GetDlgCtrlID(tiles) != 0)
            tiles = ::GetWindow(tiles, GW_HWNDNEXT);
        ASSERT_NE(tiles, nullptr);
        // Onto the second picture's last pixel: its preview starts.
        SendMessageW(tiles, WM_MOUSEMOVE, 0, At(309, 104));
        EXPECT_EQ(dialog.TileWindow().PreviewIndex(), 1);
        // Its label, then the gap between two pictures, stop it; back on the picture it starts again.
        SendMessageW(tiles, WM_MOUSEMOVE, 0, At(230, 118));
        EXPECT_EQ(dialog.TileWindow().PreviewIndex(), -1);
        SendMessageW(tiles, WM_MOUSEMOVE, 0, At(309, 104));
        EXPECT_EQ(dialog.TileWindow().PreviewIndex(), 1);
        SendMessageW(tiles, WM_MOUSEMOVE, 0, At(155, 50));
        EXPECT_EQ(dialog.TileWindow().PreviewIndex(), -1);
        SendMessageW(tiles, WM_MOUSEMOVE, 0, At(309, 104));
        EXPECT_EQ(dialog.TileWindow().PreviewIndex(), 1);
        Click(d, CDlgSlideShowTheme::kCancelId);
    } };
    EXPECT_EQ(dialog.DoModal(owner), IDCANCEL);
    // The preview stopped with the window; the hover bit stays on the tile last under the mouse.
    EXPECT_EQ(dialog.TileWindow().PreviewIndex(), -1);
    EXPECT_EQ(dialog.TileWindow().Tiles()[1].state, SlideThemeItem::kPlain | SlideThemeItem::kHover);
    // Tile 0 carries the selection the window starts with.
    EXPECT_EQ(dialog.TileWindow().Tiles()[0].state, SlideThemeItem::kSelected);
}

TEST_F(SlideDialogTest, ThemePreviewRendersTheSamplePhotosIntoItsFrame)
{
    // The Dissolve tile renders at tile size from the working copies of the samples; the tests
    // have no package open, so the copies are made here, solid red.
    CDlgSlideShowThemeWnd tiles(SampleFolder(tempDir()));
    ASSERT_TRUE(fs::is_directory(tempDir() / "img_sample"));
    for (int i = 1; i <= 8; ++i) {
        CImage sample;
        ASSERT_TRUE(sample.Create(60, 42, 24));
        HDC dc = sample.GetDC();
        RECT all { 0, 0, 60, 42 };
        HBRUSH red = ::CreateSolidBrush(RGB(220, 30, 30));
        ::FillRect(dc, &all, red);
        ::DeleteObject(red);
        sample.ReleaseDC();
        const std::string name = "0" + std::to_string(i) + ".png";
        ASSERT_EQ(sample.Save(win32::FromUtf8((tempDir() / "img_sample" / name).string()).c_str()), S_OK);
    }
    tiles.AddTheme(u"a");
    RECT rect { 0, 0, 470, 564 };
    ASSERT_TRUE(tiles.Create(owner, rect, u"", WS_CHILD));
    tiles.StartPreview(0);
    EXPECT_EQ(tiles.PreviewIndex(), 0);
    for (int i = 0; i < 2000 && tiles.PreviewFrames() < 40; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    int w = 0, h = 0;
    const std::vector<uint8_t> frame = tiles.PreviewFrame(&w, &h);
    tiles.StopPreview();
    EXPECT_EQ(tiles.PreviewIndex(), -1);
    ASSERT_GE(tiles.PreviewFrames(), 40);
    EXPECT_EQ(w, 150);
    EXPECT_EQ(h, 105);
    ASSERT_EQ(frame.size(), size_t(150 * 105 * 4));
    // The first sample photo shows in the middle of the frame (BGRA).
    const size_t centre = (size_t(52) * 150 + 75) * 4;
    EXPECT_GT(int(frame[centre + 2]), int(frame[centre + 1]) + 60);
    EXPECT_GT(int(frame[centre + 2]), int(frame[centre]) + 60);
    tiles.DestroyWindow();
}

TEST_F(SlideDialogTest, ThemeTilesPaintFramesByStateAndThePreviewInItsTile)
{
    CDlgSlideShowThemeWnd tiles(SampleFolder(tempDir()));
    for (int i = 1; i <= 8; ++i) {
        CImage sample;
        ASSERT_TRUE(sample.Create(60, 42, 24));
        HDC dc = sample.GetDC();
        RECT all { 0, 0, 60, 42 };
        HBRUSH red = ::CreateSolidBrush(RGB(220, 30, 30));
        ::FillRect(dc, &all, red);
        ::DeleteObject(red);
        sample.ReleaseDC();
        ASSERT_EQ(sample.Save(win32::FromUtf8((tempDir() / "img_sample" / ("0" + std::to_string(i) + ".png")).string()).c_str()), S_OK);
    }
    tiles.AddTheme(u"a");
    tiles.AddTheme(u"b");
    tiles.AddTheme(u"c");
    RECT rect { 0, 0, 470, 564 };
    ASSERT_TRUE(tiles.Create(owner, rect, u"", WS_CHILD | WS_VISIBLE));
    tiles.SetSelectedTheme(1);
    auto print = [&]() {
        HDC screen = GetDC(nullptr);
        HDC mem = CreateCompatibleDC(screen);
        HBITMAP bmp = CreateCompatibleBitmap(screen, 470, 564);
        HGDIOBJ old = SelectObject(mem, bmp);
        PrintWindow(tiles, mem, 0);
        std::vector<COLORREF> pixels;
        for (POINT p : { POINT { 0, 50 }, POINT { 149, 50 }, POINT { 1, 50 }, POINT { 160, 50 }, POINT { 162, 50 },
                 POINT { 163, 50 }, POINT { 400, 300 }, POINT { 395, 52 } })
            pixels.push_back(GetPixel(mem, p.x, p.y));
        SelectObject(mem, old);
        DeleteObject(bmp);
        DeleteDC(mem);
        ReleaseDC(nullptr, screen);
        return pixels;
    };
    const COLORREF grey = RGB(206, 210, 213), blue = RGB(37, 147, 233), back = RGB(247, 248, 249);
    const std::vector<COLORREF> plain = print();
    const std::vector<COLORREF> expected { grey, grey, back, blue, blue, back, back, back };
    EXPECT_EQ(plain, expected);
    // The third tile previews Stripe from the red samples: its middle turns red.
    tiles.StartPreview(2);
    for (int i = 0; i < 2000 && tiles.PreviewFrames() < 40; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const std::vector<COLORREF> previewing = print();
    tiles.StopPreview();
    EXPECT_GT(int(GetRValue(previewing[7])), int(GetGValue(previewing[7])) + 60);
    EXPECT_EQ(previewing[6], back);
    tiles.DestroyWindow();
}

// Every dialog's text buttons carry their caption from the language entries, drawn over the
// button in its font; the close buttons keep their sign alone.
TEST_F(SlideDialogTest, ButtonsShowTheirCaptions)
{
    // White strips of four 42 x 24 states.
    const std::string dir = "/Assets/Images/SlideShowView/";
    std::vector<imageviewtest::Picture> strips;
    for (const char* name : { "btn_layer_apply_01.png", "btn_layer_apply_02.png", "btn_layer_cancel_01.png",
             "btn_layer_file_01.png", "btn_layer_file_02.png", "btn_ok.png", "img_layer_close_01.png" })
        strips.push_back({ dir + name, 42, 24, std::vector<uint32_t>(4, 0xFFFFFFFF) });
    std::vector<ziptest::Entry> entries;
    for (const auto& p : strips)
        entries.push_back({ p.entry.substr(1), imageviewtest::PngBytes(tempDir(), p), true });
    const std::string package = ziptest::Build(entries);
    ASSERT_TRUE(XamlUi::ZipManager::GetInstance()->OpenPackageFromMemory(package.data(), int(package.size())));
    UiTextTable::SetTextSource([](std::u16string_view id) {
        return id == u"OK"                ? std::u16string(u"확인")
            : id == u"CANCEL"              ? std::u16string(u"취소")
            : id == u"SLIDESHOW_BTN_APPLY"  ? std::u16string(u"적용")
            : id == u"SLIDESHOW_BTN_BROWSE" ? std::u16string(u"찾아보기")
                                            : std::u16string();
    });
    struct Expect {
        int id;
        std::u16string caption;
    };
    // Pixels of the caption's black ink on the white face.
    auto inked = [](HWND button) {
        RedrawWindow(button, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        RECT r {};
        GetClientRect(button, &r);
        HDC dc = GetDC(button);
        int n = 0;
        for (int y = 0; y < r.bottom; ++y)
            for (int x = 0; x < r.right; ++x)
            {
                const COLORREF c = GetPixel(dc, x, y);
                n += GetRValue(c) < 0x60 && GetGValue(c) < 0x60 && GetBValue(c) < 0x60 ? 1 : 0;
            }
        ReleaseDC(button, dc);
        return n;
    };
    // The text buttons, the close button without text, then cancel ends the dialog.
    auto check = [&](HWND d, const std::vector<Expect>& buttons, int closeId, int cancelId) {
        for (const Expect& e : buttons) {
            HWND b = GetDlgItem(d, e.id);
            ASSERT_NE(b, nullptr) << e.id;
            EXPECT_EQ(glimmora::test::WindowText(b), e.caption) << e.id;
            RECT r {};
            GetClientRect(b, &r);
            EXPECT_EQ(r.right, 42) << e.id;
            EXPECT_EQ(r.bottom, 24) << e.id;
            HFONT font = reinterpret_cast<HFONT>(SendMessageW(b, WM_GETFONT, 0, 0));
            ASSERT_NE(font, nullptr) << e.id;
            LOGFONTW face {};
            ASSERT_NE(GetObjectW(font, sizeof face, &face), 0) << e.id;
            EXPECT_EQ(face.lfHeight, -MulDiv(8, 96, 72)) << e.id << ": 8 points";
            EXPECT_GT(inked(b), 5) << e.id;
        }
        EXPECT_EQ(glimmora::test::WindowText(GetDlgItem(d, closeId)), u"");
        EXPECT_EQ(inked(GetDlgItem(d, closeId)), 0);
        Click(d, cancelId);
    };

    SlideSaveRequest request;
    steps = { [&](HWND d) {
        check(d,
            { { CDlgSlideShowSave::kBrowseId, u"찾아보기" }, { CDlgSlideShowSave::kOkId, u"확인" },
                { CDlgSlideShowSave::kCancelId, u"취소" } },
            CDlgSlideShowSave::kCloseId, CDlgSlideShowSave::kCancelId);
    } };
    CDlgSlideShowSave save(&request);
    EXPECT_EQ(save.DoModal(owner), IDCANCEL);

    CDlgSlideShowMusic music;
    music.SetMusicFolder(win32::FromUtf8((tempDir() / "none").string()));
    steps = { [&](HWND d) {
        check(d,
            { { CDlgSlideShowMusic::kFileButton, u"찾아보기" }, { CDlgSlideShowMusic::kOkId, u"확인" },
                { CDlgSlideShowMusic::kCancelId, u"취소" } },
            CDlgSlideShowMusic::kCloseId, CDlgSlideShowMusic::kCancelId);
    } };
    music.DoModal(owner);

    slideshow::CDlgSlideShowTheme theme(win32::FromUtf8((tempDir() / "img_sample").string()));
    steps = { [&](HWND d) {
        check(d,
            { { slideshow::CDlgSlideShowTheme::kApplyId, u"적용" },
                { slideshow::CDlgSlideShowTheme::kCancelId, u"취소" } },
            slideshow::CDlgSlideShowTheme::kCloseId, slideshow::CDlgSlideShowTheme::kCancelId);
    } };
    theme.DoModal(owner);

    struct Job : slideshow::IZPEProgress {
        int GetProgress() override { return 0; }
        void SetNotifyWindow(HWND) override { }
        int Finish() override { return 0; }
    } job;
    slideshow::CDlgOwnerDrawProgress progress(&job);
    steps = { [&](HWND d) {
        check(d, { { slideshow::CDlgOwnerDrawProgress::kCancelId, u"취소" } },
            slideshow::CDlgOwnerDrawProgress::kCloseId, slideshow::CDlgOwnerDrawProgress::kCancelId);
    } };
    progress.DoModal(owner);
    UiTextTable::SetTextSource(nullptr);
    XamlUi::ZipManager::ReleaseInstance();
}

// The preview's photo source walks the eight samples of its folder: on by one with a wrap from
// the eighth to the first, and by any number of steps either way taken modulo eight.
TEST_F(SlideDialogTest, PreviewPhotosWalkTheEightSamplesBothWays)
{
    const std::u16string folder = SampleFolder(tempDir());
    slideshow::CPreviewPhotoResource photos(folder);
    EXPECT_EQ(photos.GetPhotoCount(), 8);
    EXPECT_EQ(photos.GetCurrentPhoto()->path, folder + u"/01.png");
    struct Case {
        const char* name;
        bool next; // else MovePhoto(delta)
        int delta;
        int index;
        const char16_t* file;
    };
    const Case cases[] = {
        { "next", true, 0, 1, u"/02.png" },
        { "six on", false, 6, 7, u"/08.png" },
        { "next wraps to the first", true, 0, 0, u"/01.png" },
        { "one back wraps to the last", false, -1, 7, u"/08.png" },
        { "nine on is one on", false, 9, 0, u"/01.png" },
        { "seventeen back is one back", false, -17, 7, u"/08.png" },
        { "eight on stays", false, 8, 7, u"/08.png" },
        { "zero stays", false, 0, 7, u"/08.png" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        slideshow::PhotoItem* item = c.next ? photos.GetNextPhoto() : photos.MovePhoto(c.delta);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->path, folder + c.file);
        EXPECT_EQ(photos.GetCurrentIndex(), c.index);
    }
    photos.Reset();
    EXPECT_EQ(photos.GetCurrentIndex(), 0);
}

// A file chosen with the file button becomes the own music and fills the path box; the title
// follows it only while the own-music radio is chosen.
TEST_F(SlideDialogTest, MusicFileChosenBecomesTheOwnFile)
{
    const fs::path bgm = tempDir() / "BGM";
    fs::create_directories(bgm);
    std::ofstream(bgm / "Rain.mp3") << "x";
    const fs::path mine = tempDir() / "내 음악.wav";
    std::ofstream(mine) << "x";
    const std::u16string minePath = win32::FromUtf8(mine.string());
    struct Case {
        const char* name;
        int defaultChosen;
        const char16_t* title;
    };
    const Case cases[] = {
        { "own music chosen", 0, u"내 음악.wav" },
        { "built-in music chosen", 1, u"Rain" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDlgSlideShowMusic dialog;
        dialog.SetMusicFolder(win32::FromUtf8(bgm.string()));
        dialog.SetDefaultName(u"Rain");
        dialog.SetOwnFile(u"");
        dialog.SetDefaultChosen(c.defaultChosen);
        dialog.SetMusicType(c.defaultChosen);
        steps = {
            [&](HWND d) {
                PostMessageW(owner, WM_ENTERIDLE, MSGF_DIALOGBOX, 0);
                Click(d, CDlgSlideShowMusic::kFileButton);
                EXPECT_EQ(dialog.GetOwnFile(), minePath);
                EXPECT_EQ(glimmora::test::WindowText(GetDlgItem(d, CDlgSlideShowMusic::kPathBox)), minePath);
                EXPECT_EQ(dialog.GetTitleText(), c.title);
                Click(d, CDlgSlideShowMusic::kOkId);
            },
            [&](HWND) {
                HWND files = GetActiveWindow();
                ASSERT_TRUE(files && GetDlgItem(files, edt1));
                SetDlgItemTextW(files, edt1, minePath.c_str());
                SendMessageW(files, WM_COMMAND, IDOK, 0);
            },
        };
        EXPECT_EQ(dialog.DoModal(owner), IDOK);
        EXPECT_EQ(dialog.GetMusicType(), c.defaultChosen);
    }
}

// A name that would reach out of the folder shown is refused like a bad folder and the dialog
// stays; the record is not written.
TEST_F(SlideDialogTest, SaveRefusesANameReachingIntoAnotherFolder)
{
    const fs::path videos = tempDir() / "videos";
    fs::create_directories(videos / "a");
    const char16_t* names[] = { u"../escape", u"a/b", u"a\\b", u"..", u"." };
    std::vector<std::u16string> said;
    SlideSaveRequest request;
    std::u16string proposed;
    for (const char16_t* name : names) {
        steps.push_back([&, name](HWND d) {
            if (proposed.empty())
                proposed = request.path;
            SetWindowTextW(GetDlgItem(d, CDlgSlideShowSave::kNameBox), name);
            SetWindowTextW(GetDlgItem(d, CDlgSlideShowSave::kFolderBox), win32::FromUtf8(videos.string()).c_str());
            PostMessageW(owner, WM_ENTERIDLE, MSGF_DIALOGBOX, 0);
            Click(d, CDlgSlideShowSave::kOkId);
            EXPECT_TRUE(IsWindow(d));
        });
        steps.push_back([&](HWND) {
            HWND box = GetActiveWindow();
            said.push_back(glimmora::test::WindowText(GetDlgItem(box, 0xFFFF)));
            EndDialog(box, IDOK);
        });
    }
    steps.push_back([&](HWND d) { Click(d, CDlgSlideShowSave::kCancelId); });
    CDlgSlideShowSave dialog(&request);
    EXPECT_EQ(dialog.DoModal(owner), IDCANCEL);
    ASSERT_EQ(said.size(), std::size(names));
    for (const std::u16string& text : said)
        EXPECT_EQ(text, u"유효하지 않은 경로입니다.");
    EXPECT_FALSE(proposed.empty());
    EXPECT_EQ(request.path, proposed) << "only the date name proposed at the start";
}

namespace {

// The dialogs with the built asset package and the program fonts, as the viewer shows them.
class SlideDialogPackageTest : public glimmora::test::MarkupDialogTest {
protected:
    void SetUp() override
    {
        MarkupDialogTest::SetUp();
        CDlgSlideShowSave::SetTodayForTests([] { return std::u16string(u"2026-12-15"); });
        SetClickCodeSender([](int, int) {});
    }
    void TearDown() override
    {
        UiTextTable::SetTextSource(nullptr);
        SetClickCodeSender(nullptr);
        CDlgSlideShowSave::SetTodayForTests(nullptr);
        MarkupDialogTest::TearDown();
    }
};

// A text button as the package paints it: its face's width and where its caption starts (right
// of the sign).
struct TextButton {
    int id;
    const char16_t* key;
    int width;
    int captionLeft;
};

// The caption's ink: dark in every channel (the signs are blue, the faces light).
bool Ink(uint32_t c)
{
    return ((c >> 16) & 0xFF) < 0x60 && ((c >> 8) & 0xFF) < 0x60 && (c & 0xFF) < 0x60;
}

RECT RectIn(HWND dialog, HWND child)
{
    RECT r {};
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

} // namespace

// Every text button of the four dialogs, in Korean and in English: a face of the package's width
// that holds its caption in the 8-point font, the caption's ink inside the button right of the
// sign and not cut at the right; the affirming button and cancel differ in their sign even
// without a caption; no button overlaps another part or leaves the dialog.
TEST_F(SlideDialogPackageTest, TextButtonsHoldTheirCaptionsAndTellApplyFromCancel)
{
    struct Language {
        const char* name;
        std::u16string ok, cancel, apply, browse;
    };
    const Language languages[] = {
        { "Korean", u"확인", u"취소", u"적용", u"찾아보기" },
        { "English", u"OK", u"Cancel", u"Apply", u"Browse…" },
        { "none", u"", u"", u"", u"" },
    };
    const int sign = 24; // the sign's square at the left of the apply, OK and cancel faces
    for (const Language& language : languages) {
        SCOPED_TRACE(language.name);
        UiTextTable::SetTextSource([&](std::u16string_view id) {
            return id == u"OK"                  ? language.ok
                : id == u"CANCEL"               ? language.cancel
                : id == u"SLIDESHOW_BTN_APPLY"  ? language.apply
                : id == u"SLIDESHOW_BTN_BROWSE" ? language.browse
                                                : std::u16string();
        });
        auto inspect = [&](HWND d, const std::vector<TextButton>& buttons, int affirm, int cancel) {
            Pump();
            RECT client {};
            GetClientRect(d, &client);
            std::vector<std::pair<HWND, RECT>> parts;
            for (HWND c = GetWindow(d, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
                char16_t cls[32] {};
                GetClassNameW(c, cls, 32);
                // A list's window reaches over what lies under it for its drop-down.
                if (IsWindowVisible(c) && std::u16string(cls) != u"COMBOBOX")
                    parts.emplace_back(c, RectIn(d, c));
            }
            for (const TextButton& b : buttons) {
                HWND button = GetDlgItem(d, b.id);
                ASSERT_NE(button, nullptr) << b.id;
                const RECT at = RectIn(d, button);
                EXPECT_EQ(at.right - at.left, b.width) << b.id;
                EXPECT_EQ(at.bottom - at.top, 24) << b.id;
                EXPECT_TRUE(
                    at.left >= 1 && at.top >= 1 && at.right <= client.right - 1 && at.bottom <= client.bottom - 1)
                    << b.id << " inside the border";
                for (const auto& [other, r] : parts) {
                    RECT meet {};
                    EXPECT_TRUE(other == button || !IntersectRect(&meet, &at, &r))
                        << b.id << " overlaps " << GetDlgCtrlID(other);
                }
                const std::u16string caption = glimmora::test::WindowText(button);
                EXPECT_EQ(caption, UiTextTable::GetInstance()->GetText(b.key)) << b.id;
                // The caption fits between the sign and the right edge with a pixel or two to spare.
                HDC screen = GetDC(nullptr);
                HGDIOBJ old = SelectObject(screen, reinterpret_cast<HFONT>(SendMessageW(button, WM_GETFONT, 0, 0)));
                SIZE extent {};
                GetTextExtentPoint32W(screen, caption.c_str(), int(caption.size()), &extent);
                SelectObject(screen, old);
                ReleaseDC(nullptr, screen);
                EXPECT_LE(b.captionLeft + extent.cx + 4, b.width) << b.id;
                // Ink around the button (3 pixels out) lies inside it, right of the sign.
                int ink = 0, inkLeft = 1000, inkRight = -1;
                for (int y = -3; y < 27; ++y)
                    for (int x = -3; x < b.width + 3; ++x)
                        if (Ink(Pixel(button, x, y))) {
                            ++ink;
                            EXPECT_TRUE(x >= b.captionLeft && x < b.width && y >= 0 && y < 24)
                                << b.id << " ink at " << x << "," << y;
                            inkLeft = std::min(inkLeft, x);
                            inkRight = std::max(inkRight, x);
                        }
                if (caption.empty()) {
                    EXPECT_EQ(ink, 0) << b.id;
                } else {
                    EXPECT_GT(ink, 10) << b.id;
                    // Centred in what the sign leaves: the same room at both ends, give or take.
                    EXPECT_LE(std::abs((inkLeft - b.captionLeft) - (b.width - 1 - inkRight)), 4) << b.id;
                }
            }
            // The affirming button and cancel: their signs differ pixel by pixel.
            if (affirm) {
                int differ = 0;
                for (int y = 0; y < 24; ++y)
                    for (int x = 0; x < sign; ++x)
                        differ += Pixel(GetDlgItem(d, affirm), x, y) != Pixel(GetDlgItem(d, cancel), x, y) ? 1 : 0;
                EXPECT_GT(differ, 20);
            }
            SendMessageW(d, WM_COMMAND, WPARAM(cancel), LPARAM(GetDlgItem(d, cancel)));
        };

        SlideSaveRequest request;
        steps = { [&](HWND d) {
            inspect(d,
                { { CDlgSlideShowSave::kBrowseId, u"SLIDESHOW_BTN_BROWSE", 60, 0 },
                    { CDlgSlideShowSave::kOkId, u"OK", 64, sign },
                    { CDlgSlideShowSave::kCancelId, u"CANCEL", 64, sign } },
                CDlgSlideShowSave::kOkId, CDlgSlideShowSave::kCancelId);
        } };
        CDlgSlideShowSave save(&request);
        EXPECT_EQ(save.DoModal(owner), IDCANCEL);

        CDlgSlideShowMusic music;
        music.SetMusicFolder(win32::FromUtf8((tempDir() / "none").string()));
        steps = { [&](HWND d) {
            inspect(d,
                { { CDlgSlideShowMusic::kFileButton, u"SLIDESHOW_BTN_BROWSE", 60, 0 },
                    { CDlgSlideShowMusic::kOkId, u"OK", 64, sign },
                    { CDlgSlideShowMusic::kCancelId, u"CANCEL", 64, sign } },
                CDlgSlideShowMusic::kOkId, CDlgSlideShowMusic::kCancelId);
        } };
        EXPECT_EQ(music.DoModal(owner), IDCANCEL);

        slideshow::CDlgSlideShowTheme theme(SampleFolder(tempDir()));
        steps = { [&](HWND d) {
            inspect(d,
                { { slideshow::CDlgSlideShowTheme::kApplyId, u"SLIDESHOW_BTN_APPLY", 64, sign },
                    { slideshow::CDlgSlideShowTheme::kCancelId, u"CANCEL", 64, sign } },
                slideshow::CDlgSlideShowTheme::kApplyId, slideshow::CDlgSlideShowTheme::kCancelId);
        } };
        EXPECT_EQ(theme.DoModal(owner), IDCANCEL);

        // The progress dialog has cancel alone.
        struct Job : slideshow::IZPEProgress {
            int GetProgress() override { return 0; }
            void SetNotifyWindow(HWND) override { }
            int Finish() override { return 0; }
        } job;
        slideshow::CDlgOwnerDrawProgress progress(&job);
        steps = { [&](HWND d) {
            inspect(d, { { slideshow::CDlgOwnerDrawProgress::kCancelId, u"CANCEL", 64, sign } }, 0,
                slideshow::CDlgOwnerDrawProgress::kCancelId);
        } };
        EXPECT_EQ(progress.DoModal(owner), slideshow::CDlgOwnerDrawProgress::kCancelId);
    }
}

} // namespace viewer
