/*
 * Runs the real save-as dialog modally, drives it with window messages, and checks its controls,
 * the message boxes it raised, the files on disk and the choices it stored. A test fills `stored`
 * when it needs settings, adds photos, and queues in `steps` a lambda that works on the open
 * dialog while DoModal is running. That lambda ends by clicking IDOK or IDCANCEL so that DoModal
 * can return. Loading and storing settings go through two lambdas over `stored` and `saved`, so
 * nothing carries over from one test to the next.
 */
#include "EditorDialogFixture.h"
#include "suite/saveas/CDlgSaveAs.h"

#include "commctrl.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace suite;

namespace fs = std::filesystem;
using namespace editordialogtest;
using namespace saveasdlg;

namespace {

std::u16string Text(HWND dialog, int id)
{
    return glimmora::test::WindowText(GetDlgItem(dialog, id));
}

// CB_SETCURSEL moves the selection without notifying the parent, so CBN_SELCHANGE is sent by hand.
// The selection must be set first, because a handler that asks the combo for it has to find the
// new index.
void Choose(HWND dialog, int id, int index)
{
    HWND combo = GetDlgItem(dialog, id);
    SendMessageW(combo, CB_SETCURSEL, WPARAM(index), 0);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
}

// Plays one click of the up-down control by sending the notification that precedes a move.
// `iDelta` carries the signed step; `iPos` stays 0, so it tells the dialog nothing about the
// current quality.
void Spin(HWND dialog, int delta)
{
    NMUPDOWN change {};
    change.hdr = { GetDlgItem(dialog, kQualitySpin), UINT_PTR(kQualitySpin), UDN_DELTAPOS };
    change.iDelta = delta;
    SendMessageW(dialog, WM_NOTIFY, kQualitySpin, reinterpret_cast<LPARAM>(&change));
}

class SaveAsDialogTest : public EditorDialogTest {
protected:
    void SetUp() override
    {
        EditorDialogTest::SetUp();
        // The store is set on the dialog class, not on one dialog, and its lambdas capture `this`.
        // Loading copies `stored` at the moment of the call, so a test has to fill it before the
        // dialog loads its settings.
        CDlgSaveAs::SetSettingsStore({ [this](Choices& c) {
                                          c = stored;
                                          return true;
                                      },
            [this](const Choices& c) {
                saved = c;
                ++saves;
            } });
    }
    void TearDown() override
    {
        // Dropped before the base class tears down, otherwise the dialog class would keep lambdas
        // pointing at a destroyed fixture.
        CDlgSaveAs::SetSettingsStore({});
        EditorDialogTest::TearDown();
    }
    fs::path Folder(const std::string& name) const { return root() / "사진" / name; }
    std::u16string PhotoIn(const std::string& folder, const std::string& name)
    {
        fs::path p = Folder(folder) / name;
        phototest::WritePhoto(p, 40, 30, phototest::kRed);
        return win32::FromUtf8(p.string());
    }
    Choices stored;
    Choices saved;
    int saves { 0 };
};

TEST_F(SaveAsDialogTest, ListShowsTargetNamesWithPrefixAndFormat)
{
    CDlgSaveAs dialog;
    dialog.AddPhoto(PhotoIn("봄", "a.jpg"));
    // No such file is made; the path is enough because the dialog is cancelled before a photo is
    // saved.
    dialog.AddPhoto(u"/cache/클라우드.jpg");
    saveas::Services services;
    services.isCloudPhoto = [](const std::u16string& p) { return p.rfind(u"/cache/", 0) == 0; };
    dialog.SetWriterServices(services);
    steps = { [&](HWND hwnd) {
        EXPECT_EQ(glimmora::test::WindowText(hwnd), u"사진 저장하기");
        // A reference to the live list, so the later GetRow calls see the rows as prefix and
        // format change them. In a row `first` is the source name and `second` the name it would
        // be saved under.
        const CSaveAsNameList& list = dialog.GetNameList();
        ASSERT_EQ(list.GetItemCount(), 2);
        EXPECT_EQ(list.GetRow(0).second, u"a.jpg");
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(hwnd, kQuality)));
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(hwnd, kBits)));

        ClickItem(hwnd, kAddPrefix);
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(hwnd, kPrefix)));
        TypeInto(hwnd, kPrefix, u"new_");
        // Index 1 is PNG, for which the dialog swaps the quality box for the depth list. Row 0
        // then shows both changes together: `new_` plus `a` plus `.png`.
        Choose(hwnd, kFormat, 1);
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(hwnd, kQuality)));
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(hwnd, kBits)));
        EXPECT_EQ(SendDlgItemMessageW(hwnd, kBits, CB_GETCOUNT, 0, 0), 3);
        EXPECT_EQ(Text(hwnd, kBits), u"24");
        EXPECT_EQ(list.GetRow(0).first, u"a.jpg");
        EXPECT_EQ(list.GetRow(0).second, u"new_a.png");
        EXPECT_EQ(list.GetRow(1).second, u"클라우드.jpg") << "a cloud photo keeps its own name";
        Shot(hwnd, "saveas-dialog");
        // The list draws the names.
        HWND names = GetDlgItem(hwnd, kList);
        // GetRow only proves the stored text, so this counts painted pixels. The area is 190 by
        // 16, that is 3040 pixels, and green below 0x80 counts as dark.
        int dark = 0;
        for (int y = 20; y < 36; ++y)
            for (int x = 230; x < 420; ++x)
                dark += GetGValue(Pixel(names, x, y)) < 0x80 ? 1 : 0;
        EXPECT_GT(dark, 20) << "new_a.png is written in the second column";
        ClickItem(hwnd, IDCANCEL);
    } };
    EXPECT_EQ(dialog.DoModal(owner), IDCANCEL);
    EXPECT_EQ(saves, 0) << "Cancel remembers nothing";
}

TEST_F(SaveAsDialogTest, QualityBoxRules)
{
    CDlgSaveAs dialog;
    dialog.AddPhoto(PhotoIn("a", "a.jpg"));
    steps = { [&](HWND hwnd) {
        HWND track = GetDlgItem(hwnd, kTrackBar);
        EXPECT_EQ(Text(hwnd, kQuality), u"90");
        EXPECT_EQ(SendMessageW(track, TBM_GETPOS, 0, 0), 90);
        EXPECT_EQ(SendMessageW(track, TBM_GETRANGEMIN, 0, 0), 0);
        EXPECT_EQ(SendMessageW(track, TBM_GETRANGEMAX, 0, 0), 100);
        // Its place follows the dialog's font like the template's controls; its size is fixed.
        RECT place {};
        GetWindowRect(track, &place);
        EXPECT_EQ(place.right - place.left, 133);
        EXPECT_EQ(place.bottom - place.top, 20);
        // The box does not keep a quality of 1. Typed before any spin it becomes 0; after a step
        // up it becomes 2, so the same text gives different results depending on the spin before
        // it.
        TypeInto(hwnd, kQuality, u"1");
        EXPECT_EQ(Text(hwnd, kQuality), u"0") << "before any spin step 1 becomes 0";
        Spin(hwnd, 1);
        EXPECT_EQ(Text(hwnd, kQuality), u"2") << "a step up from 0 skips 1";
        TypeInto(hwnd, kQuality, u"1");
        EXPECT_EQ(Text(hwnd, kQuality), u"2");
        Spin(hwnd, -1);
        EXPECT_EQ(Text(hwnd, kQuality), u"0") << "a step down from 2 skips 1";
        TypeInto(hwnd, kQuality, u"150");
        EXPECT_EQ(Text(hwnd, kQuality), u"100");
        EXPECT_EQ(SendMessageW(track, TBM_GETPOS, 0, 0), 100);
        // TBM_SETPOS moves the thumb without telling the parent, so the scroll message a drag
        // would cause is sent separately.
        SendMessageW(track, TBM_SETPOS, TRUE, 40);
        SendMessageW(hwnd, WM_HSCROLL, MAKEWPARAM(TB_THUMBTRACK, 40), reinterpret_cast<LPARAM>(track));
        EXPECT_EQ(Text(hwnd, kQuality), u"40");
        Shot(hwnd, "saveas-dialog-jpeg");
        ClickItem(hwnd, IDCANCEL);
    } };
    dialog.DoModal(owner);
}

TEST_F(SaveAsDialogTest, OkSavesEachPhotoBesideItselfAndRemembersTheChoices)
{
    // Only the first of the two remembered folders exists. The second path is never created, so
    // the list stored on OK should shrink from two entries to one.
    fs::create_directories(Folder("남은"));
    stored.savePathList = { win32::FromUtf8(Folder("남은").string()), win32::FromUtf8(Folder("지운").string()) };
    stored.imageOverlap = 1;
    CDlgSaveAs dialog;
    dialog.AddPhoto(PhotoIn("봄", "a.jpg"));
    dialog.AddPhoto(PhotoIn("여름", "b.jpg"));
    steps = { [&](HWND hwnd) {
        EXPECT_EQ(SendDlgItemMessageW(hwnd, kDuplicates, CB_GETCURSEL, 0, 0), 1);
        EXPECT_TRUE(IsDlgButtonChecked(hwnd, kOwnFolder));
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(hwnd, kFolders)));
        Choose(hwnd, kFormat, 3);
        ClickItem(hwnd, IDOK);
    } };
    EXPECT_EQ(dialog.DoModal(owner), IDOK);
    EXPECT_TRUE(fs::exists(Folder("봄") / "a.gif"));
    EXPECT_TRUE(fs::exists(Folder("여름") / "b.gif")) << "not into the first photo's folder";
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, u"사진이 저장되었습니다.");
    EXPECT_EQ(shown[0].caption, u"사진 저장완료");
    ASSERT_EQ(saves, 1);
    EXPECT_EQ(saved.savePathRadioSelect, 0);
    EXPECT_EQ(saved.imageOverlap, 1);
    ASSERT_EQ(saved.savePathList.size(), 1u) << "a folder gone from the disk is dropped";
    EXPECT_EQ(saved.savePathList[0], win32::FromUtf8(Folder("남은").string()));
}

TEST_F(SaveAsDialogTest, ChosenFolderAndFailuresAreReportedByName)
{
    // The number picks the destination radio: 0 is the photo's own folder, 1 a sub-folder beside
    // it, and 2 the chosen folder.
    stored.savePathRadioSelect = 2;
    stored.savePathList = { win32::FromUtf8((root() / "모음").string()) };
    fs::create_directories(root() / "모음");
    CDlgSaveAs dialog;
    dialog.AddPhoto(PhotoIn("봄", "좋은.jpg"));
    fs::path broken = Folder("봄") / "깨진.jpg";
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // dialog runs. The folder exists by then because PhotoIn wrote a photo into it.
    std::ofstream(broken) << "not a photo";
    dialog.AddPhoto(win32::FromUtf8(broken.string()));
    steps = { [&](HWND hwnd) {
        EXPECT_TRUE(IsDlgButtonChecked(hwnd, kChosenRadio));
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(hwnd, kFolders)));
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(hwnd, kBrowse)));
        ClickItem(hwnd, IDOK);
    } };
    EXPECT_EQ(dialog.DoModal(owner), IDOK);
    EXPECT_TRUE(fs::exists(root() / "모음" / "좋은.jpg"));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].text.find(u"깨진.jpg"), std::u16string::npos) << "the failed photo is named";
    EXPECT_EQ(dialog.LastResult().saved, 1);
}

TEST_F(SaveAsDialogTest, EveryTargetPresentWithSkipEndsWithTheCancelText)
{
    // 2 means skip. The dialog opens on JPEG and the photo's own folder, so the target of a.jpg is
    // a.jpg itself, which is present. With nothing processed the user gets the cancel text, yet
    // DoModal still returns IDOK.
    stored.imageOverlap = 2;
    CDlgSaveAs dialog;
    dialog.AddPhoto(PhotoIn("a", "a.jpg"));
    steps = { [&](HWND hwnd) { ClickItem(hwnd, IDOK); } };
    EXPECT_EQ(dialog.DoModal(owner), IDOK);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, dialogtexts::Text(u"CHANGE_FORMAT_ERROR_CANCEL"));
}

TEST_F(SaveAsDialogTest, AskingBeforeReplacing)
{
    stored.imageOverlap = 0;
    CDlgSaveAs dialog;
    dialog.AddPhoto(PhotoIn("a", "a.jpg"));
    // The reply to the question box, set before DoModal because the question comes up while it
    // runs. After the No, a second box tells how the run ended.
    answer = IDNO;
    steps = { [&](HWND hwnd) { ClickItem(hwnd, IDOK); } };
    EXPECT_EQ(dialog.DoModal(owner), IDOK);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_NE(shown[0].text.find(u"같은 이름의 파일이 이미 존재합니다."), std::u16string::npos);
    EXPECT_EQ(shown[0].type & MB_YESNO, UINT(MB_YESNO));
    EXPECT_EQ(shown[1].text, dialogtexts::Text(u"CHANGE_FORMAT_ERROR_CANCEL"));
}

TEST_F(SaveAsDialogTest, SubFolderRadioPrefixFromTheSettingsAndTheFolderListsDropDown)
{
    stored.savePathRadioSelect = 1;
    stored.saveSubFolder = u"작은";
    stored.checkAddName = 1;
    stored.addName = u"pre_";
    // Twelve folders that exist and one that does not, second in the list.
    for (int i = 0; i < 12; ++i) {
        fs::create_directories(root() / "f" / std::to_string(i));
        stored.savePathList.push_back(win32::FromUtf8((root() / "f" / std::to_string(i)).string()));
    }
    // The list is now f/0, gone, f/1 and so on to f/11, thirteen entries. Past the gone one, index
    // k holds f/(k-1): index 2 is f/1 and index 10 is f/9.
    stored.savePathList.insert(stored.savePathList.begin() + 1, win32::FromUtf8((root() / "gone").string()));
    CDlgSaveAs dialog;
    dialog.AddPhoto(PhotoIn("봄", "a.jpg"));
    steps = { [&](HWND hwnd) {
        EXPECT_TRUE(IsDlgButtonChecked(hwnd, kSubFolderRadio));
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(hwnd, kSubFolder)));
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(hwnd, kFolders)));
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(hwnd, kBrowse)));
        EXPECT_EQ(Text(hwnd, kSubFolder), u"작은");
        EXPECT_TRUE(IsDlgButtonChecked(hwnd, kAddPrefix));
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(hwnd, kPrefix)));
        EXPECT_EQ(dialog.GetNameList().GetRow(0).second, u"pre_a.jpg");

        HWND folders = GetDlgItem(hwnd, kFolders);
        EXPECT_EQ(SendMessageW(folders, CB_GETCOUNT, 0, 0), 13);
        EXPECT_EQ(SendMessageW(folders, CB_GETCURSEL, 0, 0), 0);
        // The combo opens with all thirteen entries; the pruning happens on this notification. The
        // missing folder goes first, leaving twelve, then the list is cut to ten, f/0 to f/9.
        // Cutting first would leave nine, because the gone folder would have used one of the ten
        // places.
        SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(kFolders, CBN_DROPDOWN), reinterpret_cast<LPARAM>(folders));
        ASSERT_EQ(SendMessageW(folders, CB_GETCOUNT, 0, 0), 10) << "the gone folder first, then the last two";
        WCHAR text[MAX_PATH] {};
        SendMessageW(folders, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(text));
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(text)), stored.savePathList[2]);
        SendMessageW(folders, CB_GETLBTEXT, 9, reinterpret_cast<LPARAM>(text));
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(text)), stored.savePathList[10]);

        // Each format's bits and its default.
        struct Case {
            int format;
            int count;
            const char16_t* selected;
        };
        // Run in this order, the move from GIF to TIF also shows that the depth on display is not
        // carried over: TIF offers 8 as well, but its default of 24 is selected.
        for (const Case c : { Case { 1, 3, u"24" }, Case { 2, 3, u"24" }, Case { 3, 1, u"8" }, Case { 4, 2, u"24" } }) {
            SCOPED_TRACE(c.format);
            Choose(hwnd, kFormat, c.format);
            EXPECT_EQ(SendDlgItemMessageW(hwnd, kBits, CB_GETCOUNT, 0, 0), c.count);
            EXPECT_EQ(Text(hwnd, kBits), c.selected);
        }
        Choose(hwnd, kFormat, 0);
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(hwnd, kQuality)));
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(hwnd, kBits)));
        ClickItem(hwnd, IDOK);
    } };
    EXPECT_EQ(dialog.DoModal(owner), IDOK);
    EXPECT_TRUE(fs::exists(Folder("봄") / "작은" / "pre_a.jpg")) << "the sub-folder is made beside the photo";
    ASSERT_EQ(saves, 1);
    EXPECT_EQ(saved.savePathRadioSelect, 1);
    EXPECT_EQ(saved.saveSubFolder, u"작은");
    EXPECT_EQ(saved.checkAddName, 1);
    EXPECT_EQ(saved.addName, u"pre_");
    EXPECT_EQ(saved.savePathList.size(), 10u);
}

TEST_F(SaveAsDialogTest, BadNamesAndEmptyListsKeepTheDialogOpen)
{
    CDlgSaveAs dialog;
    dialog.AddPhoto(PhotoIn("a", "a.jpg"));
    steps = { [&](HWND hwnd) {
        ClickItem(hwnd, kAddPrefix);
        TypeInto(hwnd, kPrefix, u"../");
        ClickItem(hwnd, IDOK);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, dialogtexts::Text(u"CHANGE_FORMAT_ERROR_SAVEPATH"));
        // 250 characters and a.jpg make 255, and the folder in front takes the whole path past the
        // limit of 260.
        TypeInto(hwnd, kPrefix, std::u16string(250, u'가'));
        ClickItem(hwnd, IDOK);
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_NE(shown[1].text.find(u"260"), std::u16string::npos);
        EXPECT_TRUE(IsWindowVisible(hwnd));
        ClickItem(hwnd, IDCANCEL);
    } };
    EXPECT_EQ(dialog.DoModal(owner), IDCANCEL);
    EXPECT_EQ(std::distance(fs::directory_iterator(Folder("a")), {}), 1) << "nothing written";

    CDlgSaveAs empty;
    // Still holds the two boxes of the first dialog, which would upset the count below.
    shown.clear();
    steps = { [&](HWND hwnd) {
        ClickItem(hwnd, IDOK);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, dialogtexts::Text(u"CHANGE_FORMAT_ERROR_SELECT_FILE"));
        ClickItem(hwnd, IDCANCEL);
    } };
    EXPECT_EQ(empty.DoModal(owner), IDCANCEL);
}

} // namespace

namespace {

// A remembered depth is chosen again when its format offers it; otherwise the format's own.
TEST_F(SaveAsDialogTest, TheRememberedDepthIsShownWhenItsFormatOffersIt)
{
    struct Case {
        // The stored format is an id, such as 75 for PNG, not the row index that `Choose` works
        // with.
        int formatId;
        int bits;
        const char16_t* format;
        const char16_t* shown;
    };
    // The fourth row asks PNG for 4 bits, which it does not offer, so its default of 24 shows
    // instead; the other depths are offered and come back unchanged.
    const Case cases[] = {
        { 75, 8, u"PNG", u"8" },
        { 75, 32, u"PNG", u"32" },
        { 6, 16, u"BMP", u"16" },
        { 75, 4, u"PNG", u"24" },
        { 3, 8, u"TIF", u"8" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        stored = {};
        stored.formatId = c.formatId;
        stored.bits = c.bits;
        CDlgSaveAs dialog;
        dialog.AddPhoto(PhotoIn("봄", "a.jpg"));
        steps = { [&](HWND hwnd) {
            EXPECT_EQ(Text(hwnd, kFormat), c.format);
            EXPECT_EQ(Text(hwnd, kBits), c.shown);
            // The name list is child 394, as the dialog's other controls expect to find it.
            EXPECT_NE(GetDlgItem(hwnd, 394), nullptr);
            EXPECT_EQ(GetDlgItem(hwnd, 394), GetDlgItem(hwnd, kList));
            ClickItem(hwnd, IDCANCEL);
        } };
        EXPECT_EQ(dialog.DoModal(owner), IDCANCEL);
    }
}

} // namespace
