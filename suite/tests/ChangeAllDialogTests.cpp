/*
 * Drives the change-all dialog through its intro, name, size and format pages, and its progress
 * window on its own, by clicking controls and reading back window text, the worker's items and the
 * files on disk. A test that walks the pages adds its photos, queues a function in steps and then
 * calls DoModal, which blocks until the dialog closes; the queued function therefore has to be in
 * place first and does its checks while the dialog is up. Message boxes are answered from answers
 * and recorded in boxes, unless a test installs its own hook.
 */
#include "BatchDialogFixture.h"

#include "suite/batch/CDlgChangeAll.h"
#include "suite/batch/CDlgProgress.h"

#include "commctrl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

using namespace suite;

using namespace content;

namespace fs = std::filesystem;
using namespace batchtest;
using namespace changeall;

namespace {

// Gives a fixed date, so names built from it can be compared as literal text. FILETIME counts
// 100-nanosecond units from 1601, hence the 11,644,473,600 seconds added to the Unix time and the
// factor of ten million.
FILETIME March5th2012()
{
    // 2012-03-05 12:00 UTC: the same calendar day in every time zone within 11 hours.
    const uint64_t units = (uint64_t(1330948800) + 11'644'473'600ULL) * 10'000'000ULL;
    // The 64-bit count is split in two: the first cast keeps the low 32 bits, the shift brings
    // down the high ones.
    return { static_cast<DWORD>(units), static_cast<DWORD>(units >> 32) };
}

// What a picture file says about itself. All zeros mean that the file could not be read as a
// picture, which some tests expect on purpose.
struct Facts {
    int format { 0 };
    int width { 0 };
    int height { 0 };
};

// Reads a picture back from disk through the imaging library instead of trusting the dialog's own
// report. A missing file or one holding plain text fails GetFileInfo and should leave zeros, so a
// width of 0 serves as "not a picture".
Facts Inspect(const fs::path& path)
{
    CZPLeadBitmap bitmap;
    int bits = 0, pages = 0;
    Facts facts;
    if (bitmap.GetFileInfo(path.u16string().c_str(), &bits, &facts.width, &facts.height, &pages)) {
        // The format is asked of the bitmap object, so the file is loaded first; the size already
        // came from GetFileInfo.
        bitmap.LoadFile(path.u16string().c_str(), 0);
        facts.format = bitmap.GetFileFormat();
    }
    return facts;
}

// Stands in for the stored settings of the format page. It keeps the choices in memory and counts
// loads and saves, so a test can tell "not saved" from "saved with the same values". The test owns
// it and hands the dialog a pointer, so it has to outlive the dialog's use of it.
class MemoryFormatStore : public IChangeFormatStore {
public:
    bool IsLoaded() override { return loaded; }
    void Load() override
    {
        // From here on IsLoaded answers true. A test that sets the flag itself beforehand can
        // check that Load is then skipped.
        loaded = true;
        ++loads;
    }
    ChangeFormatChoices GetChoices() override { return choices; }
    void SetChoices(const ChangeFormatChoices& c) override { choices = c; }
    void Save() override { ++saves; }

    bool loaded { false };
    int loads { 0 };
    int saves { 0 };
    ChangeFormatChoices choices;
};

// Adds to the batch fixture the two helpers that the tests of this dialog share.
class ChangeAllDialogs : public BatchDialogTest {
protected:
    // Adds the photos in the given order, which is also their order in Worker().Items(), and dates
    // each one 5 March 2012. The assertion returns from this helper only: after a failure the
    // calling test still goes on.
    void AddPhotos(CDlgChangeAll& dialog, const std::vector<fs::path>& photos)
    {
        for (const fs::path& photo : photos)
            ASSERT_EQ(dialog.Worker().AddPhotoFile(photo.u16string(), March5th2012()), 1);
    }
    // A page whose window was not made counts as not shown.
    static bool Shown(HWND page) { return page && IsWindowVisible(page); }
};

} // namespace

// The whole way with no task ticked: name, size and format are all set, OK runs the batch, and the
// new files are then read back. One landscape and one portrait photo are used so that a computed
// height differs between them.
TEST_F(ChangeAllDialogs, WalksEveryPageAndRunsTheBatch)
{
    const fs::path folder = tempDir() / "여행";
    const fs::path a = Photo(folder / "a.jpg", 400, 300);
    const fs::path b = Photo(folder / "b.jpg", 300, 400);
    CDlgChangeAll dialog;
    AddPhotos(dialog, { a, b });
    MemoryFormatStore store;
    dialog.SetFormatStore(&store);

    // The function captures the dialog and the paths by reference. They stay alive because DoModal
    // returns before the test's locals go.
    steps.push_back([&](HWND hwnd) {
        EXPECT_EQ(dialog.GetStep(), CDlgChangeAll::kIntro);
        Shot(hwnd, "ChangeAll_Intro");
        // The three task pictures are painted.
        EXPECT_GT(Count(dialog.Toggle(CDlgChangeAll::kSize).m_hWnd, Dark), 50);
        // No task ticked: every page is walked, name first.
        Click(GetDlgItem(hwnd, CDlgChangeAll::kIntroNext));
        ASSERT_EQ(dialog.GetStep(), CDlgChangeAll::kNameStep);
        HWND name = dialog.NamePage().m_hWnd;
        EXPECT_TRUE(Shown(name));
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(hwnd, CDlgChangeAll::kIntroNext)));
        // The base text starts as the folder's name.
        EXPECT_EQ(dialog.Worker().Items()[0]->newName, u"여행01.jpg");
        SetDlgItemTextW(name, CDlgChangeAllName::kBaseText, u"봄_");
        Pump();
        EXPECT_EQ(dialog.Worker().Items()[1]->newName, u"봄_02.jpg");
        // Entry 4 of the list for several photos is base text, full date, number: "봄_" +
        // "20120305" + "02" for the second photo.
        Choose(name, CDlgChangeAllName::kNameType, 4); // B YYYYMMDD N
        EXPECT_EQ(dialog.Worker().Items()[1]->newName, u"봄_2012030502.jpg");
        // The digits list starts at two and sets the number's width.
        EXPECT_EQ(SendDlgItemMessageW(name, CDlgChangeAllName::kDigits, CB_GETCOUNT, 0, 0), 4);
        // The index is one less than the number of digits: 1 means two digits. Index 3 below pads
        // the second photo's number to 0002, and index 0 leaves a bare 2.
        EXPECT_EQ(SendDlgItemMessageW(name, CDlgChangeAllName::kDigits, CB_GETCURSEL, 0, 0), 1);
        Choose(name, CDlgChangeAllName::kDigits, 3);
        EXPECT_EQ(dialog.Worker().Items()[1]->newName, u"봄_201203050002.jpg");
        Choose(name, CDlgChangeAllName::kDigits, 0);
        EXPECT_EQ(dialog.Worker().Items()[1]->newName, u"봄_201203052.jpg");
        Choose(name, CDlgChangeAllName::kDigits, 1);
        EXPECT_EQ(dialog.Worker().Items()[1]->newName, u"봄_2012030502.jpg");
        Shot(hwnd, "ChangeAll_Name");
        EXPECT_GT(Count(GetDlgItem(name, kPageList), NewValueBlue), 30) << "new names in blue";

        Click(GetDlgItem(name, kPageNext));
        ASSERT_EQ(dialog.GetStep(), CDlgChangeAll::kSizeStep);
        HWND size = dialog.SizePage().m_hWnd;
        SetDlgItemTextW(size, CDlgChangeAllSize::kWidthEdit, u"200");
        Pump();
        // Only the width is given, so the height follows each photo's own shape: 400x300 at width
        // 200 gives 200 * 300 / 400 = 150.
        EXPECT_EQ(dialog.Worker().Items()[0]->targetHeight, 150);
        // For 300x400 the same width gives 200 * 400 / 300 = 266.67, which is rounded to 267, not
        // cut to 266.
        EXPECT_EQ(dialog.Worker().Items()[1]->targetHeight, 267);
        Shot(hwnd, "ChangeAll_Size");
        EXPECT_GT(Count(GetDlgItem(size, kPageList), NewValueBlue), 30) << "target sizes in blue";

        Click(GetDlgItem(size, kPageNext));
        ASSERT_EQ(dialog.GetStep(), CDlgChangeAll::kFormatStep);
        HWND format = dialog.FormatPage().m_hWnd;
        EXPECT_EQ(SendDlgItemMessageW(format, CDlgChangeAllFormat::kFormat, CB_GETCURSEL, 0, 0), 1) << "JPG preset";
        Choose(format, CDlgChangeAllFormat::kFormat, 2);
        // The quality box and the depth list take turns: entry 2 is saved as .png and offers a
        // depth, while the JPG entry offers a quality.
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(format, CDlgChangeAllFormat::kQualityEdit)));
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(format, CDlgChangeAllFormat::kBits)));
        Shot(hwnd, "ChangeAll_Format");
        // OK on the format page starts the batch and, when it is done, closes the whole dialog
        // with result 0.
        Click(GetDlgItem(format, IDOK));
    });
    EXPECT_EQ(dialog.DoModal(owner), 0);

    // Name, size and format come together in one file: the extension changes from .jpg to .png
    // along with the new base text.
    const Facts first = Inspect(folder / "봄_2012030501.png");
    const Facts second = Inspect(folder / "봄_2012030502.png");
    EXPECT_EQ(first.format, 75);
    EXPECT_EQ(first.width, 200);
    EXPECT_EQ(first.height, 150);
    EXPECT_EQ(second.width, 200);
    EXPECT_EQ(second.height, 267);
    // The results carry new names, so the sources have to be still there beside them.
    EXPECT_TRUE(fs::exists(a));
    EXPECT_TRUE(fs::exists(b));
    // The completion message is looked for at the back, since it is the last box of the run.
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text, u"모두 바꾸었습니다.");
    EXPECT_EQ(store.saves, 1);
    std::vector<std::u16string> results;
    dialog.GetResults(results);
    EXPECT_EQ(results.size(), 2u);
}

// With only the name task ticked, the walk is intro, name, format: the size page is passed over,
// but the format page still comes because the batch is started from it. The way back skips the
// same page.
TEST_F(ChangeAllDialogs, NavigationFollowsTheChosenTasks)
{
    const fs::path a = Photo(tempDir() / "p" / "a.jpg", 20, 20);
    CDlgChangeAll dialog;
    AddPhotos(dialog, { a });
    steps.push_back([&](HWND hwnd) {
        // Ticking the name box switches its picture on.
        Click(GetDlgItem(hwnd, CDlgChangeAll::kNameCheck));
        // Picture and check box are tied both ways: the box switches the picture here, and a click
        // on the picture switches the box below.
        EXPECT_EQ(dialog.Toggle(CDlgChangeAll::kName).GetCheck(), 1);
        // Clicking the format picture ticks its box.
        Click(dialog.Toggle(CDlgChangeAll::kFormat).m_hWnd);
        EXPECT_EQ(IsDlgButtonChecked(hwnd, CDlgChangeAll::kFormatCheck), BST_CHECKED);
        Click(dialog.Toggle(CDlgChangeAll::kFormat).m_hWnd);
        EXPECT_EQ(IsDlgButtonChecked(hwnd, CDlgChangeAll::kFormatCheck), BST_UNCHECKED);

        Click(GetDlgItem(hwnd, CDlgChangeAll::kIntroNext));
        EXPECT_EQ(dialog.GetStep(), CDlgChangeAll::kNameStep);
        // One photo: the one-photo set of name types, the first chosen.
        HWND name = dialog.NamePage().m_hWnd;
        // A single photo gets its own list of name types, so an index means something else than it
        // does for several photos: entry 4 is month, day and number here, but full date and number
        // in the test above.
        EXPECT_EQ(SendDlgItemMessageW(name, CDlgChangeAllName::kNameType, CB_GETCOUNT, 0, 0), 5);
        EXPECT_EQ(SendDlgItemMessageW(name, CDlgChangeAllName::kNameType, CB_GETCURSEL, 0, 0), 0);
        // Base text from the folder "p" plus a two-digit number.
        EXPECT_EQ(dialog.Worker().Items()[0]->newName, u"p01.jpg");
        Choose(name, CDlgChangeAllName::kNameType, 1); // B YYYYMMDD
        EXPECT_EQ(dialog.Worker().Items()[0]->newName, u"p20120305.jpg");
        Choose(name, CDlgChangeAllName::kNameType, 4); // B MMDD N
        // "p" + "0305" + "01": the year is left out.
        EXPECT_EQ(dialog.Worker().Items()[0]->newName, u"p030501.jpg");
        Click(GetDlgItem(dialog.NamePage().m_hWnd, kPageSkip));
        // Skip moves on like Next but leaves the page's apply flag at 0, so what was chosen on it
        // does not count.
        EXPECT_EQ(dialog.NamePage().GetApply(), 0);
        ASSERT_EQ(dialog.GetStep(), CDlgChangeAll::kFormatStep) << "the size page is not chosen";
        // Entry 0 keeps each photo's format. It is preset here because the format task was not
        // ticked and the page is shown only to finish.
        EXPECT_EQ(SendDlgItemMessageW(dialog.FormatPage().m_hWnd, CDlgChangeAllFormat::kFormat, CB_GETCURSEL, 0, 0), 0)
            << "format not chosen: kept";
        Click(GetDlgItem(dialog.FormatPage().m_hWnd, kPagePrevious));
        EXPECT_EQ(dialog.GetStep(), CDlgChangeAll::kNameStep);
        Click(GetDlgItem(dialog.NamePage().m_hWnd, kPagePrevious));
        EXPECT_EQ(dialog.GetStep(), CDlgChangeAll::kIntro);
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(hwnd, CDlgChangeAll::kIntroNext)));
        EXPECT_TRUE(IsWindowVisible(dialog.Toggle(CDlgChangeAll::kSize).m_hWnd));
        // The pages lie in the same dialog as the intro, so going back has to hide the page as
        // well as bring the intro's controls back.
        EXPECT_FALSE(IsWindowVisible(dialog.NamePage().m_hWnd));

        // Cancel asks first; only OK closes.
        answers = { IDCANCEL };
        // The answer is queued before the click because the question comes up inside it. With
        // IDCANCEL the dialog has to stay open, and with IDOK further down it closes.
        Click(GetDlgItem(hwnd, IDCANCEL));
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, u"작업을 멈추고 닫으시겠습니까?");
        EXPECT_TRUE(IsWindowVisible(hwnd));
        answers = { IDOK };
        Click(GetDlgItem(hwnd, IDCANCEL));
    });
    // The confirmed cancel is the result of DoModal, where a finished run gives 0.
    EXPECT_EQ(dialog.DoModal(owner), IDCANCEL);
    EXPECT_TRUE(fs::exists(a));
}

// Walks each set of ticked tasks forward to the format page and back to the intro. Every case ends
// on the format page, ticked or not, and an empty set behaves like a full one.
TEST_F(ChangeAllDialogs, EachChoiceOfTasksWalksItsOwnWayBothWays)
{
    const fs::path a = Photo(tempDir() / "w" / "a.jpg", 20, 20);
    using D = CDlgChangeAll;
    // The boxes are control ids to tick on the intro; the forward list holds step numbers, not
    // control ids.
    struct Case {
        const char* name;
        std::vector<int> boxes;
        std::vector<int> forward; // steps reached by Next from the intro
    };
    const Case cases[] {
        { "size only", { D::kSizeCheck }, { D::kSizeStep, D::kFormatStep } },
        { "format only", { D::kFormatCheck }, { D::kFormatStep } },
        { "name and size", { D::kNameCheck, D::kSizeCheck }, { D::kNameStep, D::kSizeStep, D::kFormatStep } },
        { "none counts as all", {}, { D::kNameStep, D::kSizeStep, D::kFormatStep } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDlgChangeAll dialog;
        AddPhotos(dialog, { a });
        // Captures c and this round's dialog by reference, which holds because DoModal returns
        // before the round ends.
        steps.push_back([&](HWND hwnd) {
            for (int box : c.boxes)
                Click(GetDlgItem(hwnd, box));
            // Turns a step number into the window of its page. Any step other than name or size is
            // taken as the format page, so the intro must not be passed in.
            auto page = [&](int step) -> HWND {
                return step == D::kNameStep ? dialog.NamePage().m_hWnd
                    : step == D::kSizeStep  ? dialog.SizePage().m_hWnd
                                            : dialog.FormatPage().m_hWnd;
            };
            Click(GetDlgItem(hwnd, D::kIntroNext));
            for (size_t i = 0; i < c.forward.size(); ++i) {
                ASSERT_EQ(dialog.GetStep(), c.forward[i]) << i;
                EXPECT_TRUE(IsWindowVisible(page(c.forward[i])));
                // The last page is left standing: the way back starts from it, and the batch must
                // not run here.
                if (i + 1 < c.forward.size())
                    Click(GetDlgItem(page(c.forward[i]), kPageNext));
            }
            EXPECT_FALSE(IsWindowVisible(GetDlgItem(hwnd, D::kIntroNext)));
            // The format page is preset to JPG only when its task was chosen (or none was).
            const bool formatChosen
                = c.boxes.empty() || std::find(c.boxes.begin(), c.boxes.end(), D::kFormatCheck) != c.boxes.end();
            EXPECT_EQ(SendDlgItemMessageW(dialog.FormatPage().m_hWnd, CDlgChangeAllFormat::kFormat, CB_GETCURSEL, 0, 0),
                formatChosen ? 1 : 0);
            // And back the same way to the intro.
            for (size_t i = c.forward.size(); i-- > 0;) {
                // The loop tests i before lowering it, so an unsigned index runs from size - 1
                // down to 0 without wrapping: three steps give 2, 1, 0.
                ASSERT_EQ(dialog.GetStep(), c.forward[i]) << i;
                Click(GetDlgItem(page(c.forward[i]), kPagePrevious));
                EXPECT_FALSE(IsWindowVisible(page(c.forward[i])));
            }
            // One Previous for each page reached forward leads exactly to the intro; a page
            // slipped in on the way back would fail the check inside the loop.
            EXPECT_EQ(dialog.GetStep(), D::kIntro);
            EXPECT_TRUE(IsWindowVisible(GetDlgItem(hwnd, D::kIntroNext)));
            EXPECT_TRUE(IsWindowVisible(GetDlgItem(hwnd, IDCANCEL)));
            EXPECT_TRUE(IsWindowVisible(GetDlgItem(hwnd, D::kNameCheck)));
            // Ends the dialog directly, since the Cancel button would ask first.
            EndDialog(hwnd, IDCANCEL);
        });
        dialog.DoModal(owner);
    }
}

// One unreadable photo must not stop the others. The bad one comes first in the list, so the good
// one is written only if the batch goes on after a failure.
TEST_F(ChangeAllDialogs, FailedPhotosAreReportedByName)
{
    const fs::path folder = tempDir() / "mixed";
    const fs::path good = Photo(folder / "good.jpg", 20, 20);
    fs::create_directories(folder);
    // The name ends in .jpg but the content is text, so the photo is accepted into the list and
    // fails only when it is read.
    glimmora::test::WriteFile(folder / "깨진.jpg", "not a photo");
    CDlgChangeAll dialog;
    AddPhotos(dialog, { folder / "깨진.jpg", good });
    steps.push_back([&](HWND hwnd) {
        Click(GetDlgItem(hwnd, CDlgChangeAll::kFormatCheck));
        Click(GetDlgItem(hwnd, CDlgChangeAll::kIntroNext));
        // A failed ASSERT in here leaves only this function; the checks after DoModal still run.
        ASSERT_EQ(dialog.GetStep(), CDlgChangeAll::kFormatStep);
        HWND format = dialog.FormatPage().m_hWnd;
        Click(GetDlgItem(format, CDlgChangeAllFormat::kSubFolder));
        // Two folder levels at once, neither of which exists, so both have to be made before the
        // first file is written.
        SetDlgItemTextW(format, CDlgChangeAllFormat::kSubFolderEdit, u"변환/하나");
        Click(GetDlgItem(format, IDOK));
    });
    // A run with failures still counts as finished and closes the dialog with 0.
    EXPECT_EQ(dialog.DoModal(owner), 0);
    EXPECT_EQ(Inspect(folder / "변환/하나/good.jpg").width, 20) << "all missing levels made";
    ASSERT_FALSE(boxes.empty());
    // The last box gives the reason and then names the photos it applies to. The text is searched
    // rather than compared whole, and the good photo must not appear in it.
    EXPECT_NE(boxes.back().text.find(u"사진을 읽지 못했습니다."), std::u16string::npos);
    EXPECT_NE(boxes.back().text.find(u"깨진.jpg"), std::u16string::npos);
    EXPECT_EQ(boxes.back().text.find(u"good.jpg"), std::u16string::npos);
    EXPECT_TRUE(fs::exists(folder / "깨진.jpg"));
}

// Checks the format page control by control: the remembered settings, the coupling of quality box
// and slider, the depths of each format, the folder list, and what Collect passes to the worker.
// No batch is run.
TEST_F(ChangeAllDialogs, FormatPageQualityFoldersAndSettings)
{
    const fs::path folder = tempDir() / "q";
    const fs::path a = Photo(folder / "a.jpg", 10, 10);
    std::vector<std::u16string> remembered;
    for (int i = 0; i < 11; ++i) {
        fs::create_directories(tempDir() / ("dest" + std::to_string(i)));
        remembered.push_back((tempDir() / ("dest" + std::to_string(i))).u16string());
    }
    // A folder that was never made goes in at index 3, giving twelve entries of which eleven
    // exist.
    remembered.insert(remembered.begin() + 3, (tempDir() / "gone").u16string());
    MemoryFormatStore store;
    // In order: where to save (2 is a chosen folder), the subfolder name, the folders, what to do
    // with duplicates, and whether to delete the source. The 7 lies outside the known duplicate
    // modes on purpose.
    store.choices = { 2, u"sub", remembered, 7, 1 };
    CDlgChangeAll dialog;
    AddPhotos(dialog, { a });
    dialog.SetFormatStore(&store);
    const fs::path picked = tempDir() / "골라";
    fs::create_directories(picked);
    int picks = 0;
    // Takes the place of the folder picker. It checks where the picker would open and then returns
    // the same folder each time, so the second pick meets a folder that is already listed.
    SetChangeAllFolderPickerHook([&](HWND, const std::u16string& start) {
        // The picker starts in the first remembered folder, then in the one picked last.
        EXPECT_EQ(start, ++picks == 1 ? remembered.front() : picked.u16string());
        return picked.u16string();
    });
    steps.push_back([&](HWND hwnd) {
        Click(GetDlgItem(hwnd, CDlgChangeAll::kFormatCheck));
        Click(GetDlgItem(hwnd, CDlgChangeAll::kIntroNext));
        CDlgChangeAllFormat& page = dialog.FormatPage();
        HWND format = page.m_hWnd;
        EXPECT_EQ(store.loads, 1);
        // Save choice 2 turns on the chosen-folder button, and only the control that belongs to
        // that button is enabled: the folder list, not the subfolder box.
        EXPECT_EQ(IsDlgButtonChecked(format, CDlgChangeAllFormat::kChosenFolder), BST_CHECKED);
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(format, CDlgChangeAllFormat::kFolderList)));
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(format, CDlgChangeAllFormat::kSubFolderEdit)));
        EXPECT_EQ(SendDlgItemMessageW(format, CDlgChangeAllFormat::kDuplicate, CB_GETCURSEL, 0, 0), 0)
            << "7 reads as ask";
        EXPECT_EQ(IsDlgButtonChecked(format, CDlgChangeAllFormat::kDeleteSource), BST_CHECKED);

        // Quality: 1 is never kept; above 100 shows 100.
        HWND track = GetDlgItem(format, CDlgChangeAllFormat::kTrack);
        SetDlgItemTextW(format, CDlgChangeAllFormat::kQualityEdit, u"1");
        // Typing 1 falls to 0 here, yet after an upward step of the spin button the same text
        // becomes 2 below. The value 1 is stepped over in the direction last moved, so the arrows
        // do not get stuck beside it.
        EXPECT_EQ(glimmora::test::WindowText(GetDlgItem(format, CDlgChangeAllFormat::kQualityEdit)), u"0");
        NMUPDOWN up {};
        up.hdr = { GetDlgItem(format, CDlgChangeAllFormat::kQualitySpin), CDlgChangeAllFormat::kQualitySpin,
            UDN_DELTAPOS };
        // A positive delta is a step upward. The notification is sent by hand, so the page learns
        // the direction without a click on the arrow.
        up.iDelta = 1;
        SendMessageW(format, WM_NOTIFY, CDlgChangeAllFormat::kQualitySpin, reinterpret_cast<LPARAM>(&up));
        SetDlgItemTextW(format, CDlgChangeAllFormat::kQualityEdit, u"1");
        EXPECT_EQ(glimmora::test::WindowText(GetDlgItem(format, CDlgChangeAllFormat::kQualityEdit)), u"2");
        SetDlgItemTextW(format, CDlgChangeAllFormat::kQualityEdit, u"250");
        EXPECT_EQ(glimmora::test::WindowText(GetDlgItem(format, CDlgChangeAllFormat::kQualityEdit)), u"100");
        // The slider follows the corrected value, not the 250 that was typed.
        EXPECT_EQ(SendMessageW(track, TBM_GETPOS, 0, 0), 100);
        SetDlgItemTextW(format, CDlgChangeAllFormat::kQualityEdit, u"50");
        EXPECT_EQ(SendMessageW(track, TBM_GETPOS, 0, 0), 50);
        SendMessageW(track, TBM_SETPOS, TRUE, 70);
        // TBM_SETPOS moves the slider without telling its parent, so the scroll message a dragging
        // user would cause is sent separately.
        SendMessageW(format, WM_HSCROLL, MAKEWPARAM(TB_THUMBTRACK, 70), reinterpret_cast<LPARAM>(track));
        EXPECT_EQ(glimmora::test::WindowText(GetDlgItem(format, CDlgChangeAllFormat::kQualityEdit)), u"70");
        Shot(hwnd, "ChangeAll_FormatJpeg");
        // Keeping the format offers no depth; each format its own depths, the first chosen.
        struct Depths {
            // The format is an index in the format list, the count is how many depths it offers,
            // and first is the text selected right after the change.
            int format;
            int count;
            const char16_t* first;
        };
        for (const Depths d : { Depths { 2, 2, u"24" }, Depths { 3, 4, u"24" }, Depths { 4, 8, u"8" },
                 Depths { 5, 3, u"24" }, Depths { 6, 3, u"24" } }) {
            SCOPED_TRACE(d.format);
            Choose(format, CDlgChangeAllFormat::kFormat, d.format);
            EXPECT_EQ(SendDlgItemMessageW(format, CDlgChangeAllFormat::kBits, CB_GETCOUNT, 0, 0), d.count);
            EXPECT_EQ(glimmora::test::WindowText(GetDlgItem(format, CDlgChangeAllFormat::kBits)), d.first);
            EXPECT_TRUE(IsWindowEnabled(GetDlgItem(format, CDlgChangeAllFormat::kBits)));
        }
        // Keeping the format greys the depth list and its label but leaves them visible; JPG hides
        // the list and puts the quality box in its place.
        Choose(format, CDlgChangeAllFormat::kFormat, 0);
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(format, CDlgChangeAllFormat::kBits)));
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(format, CDlgChangeAllFormat::kBitsLabel)));
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(format, CDlgChangeAllFormat::kBits)));
        Choose(format, CDlgChangeAllFormat::kFormat, 1);
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(format, CDlgChangeAllFormat::kQualityEdit)));
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(format, CDlgChangeAllFormat::kBits)));
        SetDlgItemTextW(format, CDlgChangeAllFormat::kQualityEdit, u"50");

        // Opening the list drops the missing folder and keeps ten.
        SendMessageW(format, WM_COMMAND, MAKEWPARAM(CDlgChangeAllFormat::kFolderList, CBN_DROPDOWN),
            reinterpret_cast<LPARAM>(GetDlgItem(format, CDlgChangeAllFormat::kFolderList)));
        // Twelve entries less the missing folder are eleven, and the cut to ten drops one more.
        EXPECT_EQ(SendDlgItemMessageW(format, CDlgChangeAllFormat::kFolderList, CB_GETCOUNT, 0, 0), 10);
        Click(GetDlgItem(format, CDlgChangeAllFormat::kBrowse));
        EXPECT_EQ(glimmora::test::WindowText(GetDlgItem(format, CDlgChangeAllFormat::kFolderList)), picked.u16string());
        // A newly picked folder is added on top of the ten. The limit is applied when the list is
        // opened, so it may hold eleven until then.
        EXPECT_EQ(SendDlgItemMessageW(format, CDlgChangeAllFormat::kFolderList, CB_GETCOUNT, 0, 0), 11);
        // Picking a folder the list holds selects it instead of adding it again.
        SendDlgItemMessageW(format, CDlgChangeAllFormat::kFolderList, CB_SETCURSEL, 4, 0);
        Click(GetDlgItem(format, CDlgChangeAllFormat::kBrowse));
        EXPECT_EQ(picks, 2);
        EXPECT_EQ(SendDlgItemMessageW(format, CDlgChangeAllFormat::kFolderList, CB_GETCOUNT, 0, 0), 11);
        // The selection was moved to entry 4 just before, so landing on 0 shows that the folder
        // was found again where the first pick had put it.
        EXPECT_EQ(SendDlgItemMessageW(format, CDlgChangeAllFormat::kFolderList, CB_GETCURSEL, 0, 0), 0);

        // Quality 0 for JPEG needs a yes: No keeps the page and saves nothing.
        SendDlgItemMessageW(format, CDlgChangeAllFormat::kFormat, CB_SETCURSEL, 1, 0);
        SetDlgItemTextW(format, CDlgChangeAllFormat::kQualityEdit, u"0");
        answers = { IDNO };
        // Collect is called directly rather than through OK, so its answer can be seen and no
        // batch starts. On a refusal it must return before saving.
        EXPECT_FALSE(page.Collect());
        EXPECT_EQ(store.saves, 0);
        SetDlgItemTextW(format, CDlgChangeAllFormat::kQualityEdit, u"90");
        ASSERT_TRUE(page.Collect());
        // The worker does not take the percentage as it stands: a quality of 90 on the page
        // becomes a factor of 26.
        EXPECT_EQ(dialog.Worker().Options().qualityFactor, 26);
        // The worker gets the folder with a slash at the end, ready for a file name to be
        // appended.
        EXPECT_EQ(dialog.Worker().Options().destinationFolder, picked.u16string() + u"/");
        EXPECT_EQ(dialog.Worker().Options().deleteSource, 1);
        EndDialog(hwnd, IDCANCEL);
    });
    dialog.DoModal(owner);
}

// Takes remembered settings through the page, changes one of them and runs the batch, then
// compares what was saved. The untouched settings must come back as they went in, except for a
// folder that no longer exists.
TEST_F(ChangeAllDialogs, SettingsOfTheFormatPageRoundTrip)
{
    const fs::path a = Photo(tempDir() / "r" / "a.jpg", 10, 10);
    fs::create_directories(tempDir() / "keep");
    MemoryFormatStore store;
    store.choices = { 1, u"작업", { (tempDir() / "keep").u16string(), (tempDir() / "gone").u16string() }, 2, 0 };
    // Marks the store as loaded already, so the page has to use these choices as they are and not
    // call Load.
    store.loaded = true;
    CDlgChangeAll dialog;
    AddPhotos(dialog, { a });
    dialog.SetFormatStore(&store);
    steps.push_back([&](HWND hwnd) {
        Click(GetDlgItem(hwnd, CDlgChangeAll::kFormatCheck));
        Click(GetDlgItem(hwnd, CDlgChangeAll::kIntroNext));
        HWND format = dialog.FormatPage().m_hWnd;
        EXPECT_EQ(glimmora::test::WindowText(GetDlgItem(format, CDlgChangeAllFormat::kSubFolderEdit)), u"작업");
        // Save choice 1 is the subfolder, so its box is enabled and filled from the store.
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(format, CDlgChangeAllFormat::kSubFolderEdit)));
        // The store said 0, so this click ticks the box; the new state has to reach both the saved
        // choices and the run.
        Click(GetDlgItem(format, CDlgChangeAllFormat::kDeleteSource));
        Click(GetDlgItem(format, IDOK));
    });
    EXPECT_EQ(dialog.DoModal(owner), 0);
    EXPECT_EQ(store.loads, 0) << "a loaded store is not loaded again";
    EXPECT_EQ(store.saves, 1);
    EXPECT_EQ(store.choices.savePathChoice, 1);
    EXPECT_EQ(store.choices.subFolder, u"작업");
    // The missing folder is dropped on saving even though the folder list was never opened in this
    // test.
    EXPECT_EQ(store.choices.folders, std::vector<std::u16string> { (tempDir() / "keep").u16string() });
    EXPECT_EQ(store.choices.duplicateMode, 2);
    EXPECT_EQ(store.choices.deleteSource, 1);
    // The copy keeps the name a.jpg and lands in the subfolder below the photo's own folder.
    EXPECT_TRUE(fs::exists(tempDir() / "r" / "작업" / "a.jpg"));
    EXPECT_FALSE(fs::exists(a)) << "moved to the trash after its copy was written";
}

// Goes through the three size rules and the percentage mode, checking for each which edits are
// shown and where, which are enabled, and what targets the worker computes. No batch is run.
TEST_F(ChangeAllDialogs, SizePageLayoutFollowsTheRule)
{
    const fs::path folder = tempDir() / "s";
    CDlgChangeAll dialog;
    glimmora::test::WriteFile(folder / "unreadable.jpg", "x");
    // The unreadable photo sits in the middle on purpose: the page lists two rows, while the
    // worker still holds three items, so row 1 of the list is item 2 of the worker.
    AddPhotos(
        dialog, { Photo(folder / "a.jpg", 401, 301), folder / "unreadable.jpg", Photo(folder / "b.jpg", 300, 400) });
    steps.push_back([&](HWND hwnd) {
        Click(GetDlgItem(hwnd, CDlgChangeAll::kSizeCheck));
        Click(GetDlgItem(hwnd, CDlgChangeAll::kIntroNext));
        ASSERT_EQ(dialog.GetStep(), CDlgChangeAll::kSizeStep);
        CDlgChangeAllSize& page = dialog.SizePage();
        HWND size = page.m_hWnd;
        EXPECT_EQ(page.RowCount(), 2) << "the unreadable photo is not listed";
        // The width starts as that of the first photo.
        EXPECT_EQ(glimmora::test::WindowText(GetDlgItem(size, CDlgChangeAllSize::kWidthEdit)), u"401");
        // Gives a control's rectangle in the page's client coordinates. MapWindowPoints treats the
        // rectangle as two points, hence the 2; without the mapping, positions would depend on
        // where the dialog stands on the screen.
        auto place = [&](int id) {
            RECT r {};
            GetWindowRect(GetDlgItem(size, id), &r);
            MapWindowPoints(nullptr, size, reinterpret_cast<POINT*>(&r), 2);
            return r;
        };
        const RECT width = place(CDlgChangeAllSize::kWidthEdit);
        // Rule 0 asks for the width alone, so the height edit is hidden and the label says that
        // the height is automatic.
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(size, CDlgChangeAllSize::kHeightEdit)));
        // The label naming the automatic side sits 4 pixels right of the last edit shown.
        const auto label = [&] { return glimmora::test::WindowText(GetDlgItem(size, CDlgChangeAllSize::kAutoLabel)); };
        EXPECT_EQ(label(), u"세로 자동");
        EXPECT_EQ(place(CDlgChangeAllSize::kAutoLabel).left, width.right + 4);

        Choose(size, CDlgChangeAllSize::kRule, 1);
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(size, CDlgChangeAllSize::kWidthEdit)));
        // Under rule 1 the height edit moves into the place of the hidden width edit, so the label
        // stays where it was.
        EXPECT_EQ(place(CDlgChangeAllSize::kHeightEdit).left, width.left);
        EXPECT_EQ(label(), u"가로 자동");
        EXPECT_EQ(place(CDlgChangeAllSize::kAutoLabel).left, width.right + 4);
        SetDlgItemTextW(size, CDlgChangeAllSize::kHeightEdit, u"600");
        Pump();
        // The portrait photo of 300x400 at height 600 gets the width 600 * 300 / 400 = 450.
        EXPECT_EQ(dialog.Worker().Items()[2]->targetWidth, 450);
        EXPECT_EQ(dialog.Worker().Items()[1]->targetWidth, 0) << "unlisted photo keeps no target";

        Choose(size, CDlgChangeAllSize::kRule, 2);
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(size, CDlgChangeAllSize::kWidthEdit)));
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(size, CDlgChangeAllSize::kTimesLabel)));
        // With both edits shown, a gap of 16 pixels between them holds the label for the times
        // sign.
        EXPECT_EQ(place(CDlgChangeAllSize::kHeightEdit).left, width.right + 16);
        EXPECT_EQ(label(), u"비율 유지");
        EXPECT_EQ(place(CDlgChangeAllSize::kAutoLabel).left, place(CDlgChangeAllSize::kHeightEdit).right + 4);
        // The last listed photo came out at 450x600 under the previous rule, and its width is what
        // the edit takes over.
        EXPECT_EQ(glimmora::test::WindowText(GetDlgItem(size, CDlgChangeAllSize::kWidthEdit)), u"450")
            << "edits show the last computed size";
        SetDlgItemTextW(size, CDlgChangeAllSize::kWidthEdit, u"1024");
        SetDlgItemTextW(size, CDlgChangeAllSize::kHeightEdit, u"768");
        Pump();
        // Here the targets are the two typed numbers, not a size already fitted to the photo:
        // 401x301 fitted into 1024x768 would be only 1023 wide.
        EXPECT_EQ(dialog.Worker().Items()[0]->targetWidth, 1024);
        EXPECT_EQ(dialog.Worker().Items()[2]->targetHeight, 768);

        Click(GetDlgItem(size, CDlgChangeAllSize::kByPercentRadio));
        // Choosing the percentage disables the rule for sizes, and targets are computed again at
        // once, without waiting for an edit.
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(size, CDlgChangeAllSize::kRule)));
        EXPECT_EQ(dialog.Worker().Items()[0]->targetWidth, 401) << "100 % at first";
        SetDlgItemTextW(size, CDlgChangeAllSize::kPercentEdit, u"50");
        Pump();
        // Half of 401 is 200.5 and half of 301 is 150.5, and neither is rounded up, unlike the
        // 266.67 that became 267 from a typed width.
        EXPECT_EQ(dialog.Worker().Items()[0]->targetWidth, 200);
        EXPECT_EQ(dialog.Worker().Items()[0]->targetHeight, 150);
        int low = 0, high = 0;
        // The control writes both limits through the pointers, so the variables must stay in place
        // during the call.
        SendDlgItemMessageW(size, CDlgChangeAllSize::kPercentSpin, UDM_GETRANGE32, WPARAM(&low), LPARAM(&high));
        EXPECT_EQ(low, 1);
        EXPECT_EQ(high, 1000);
        // Four characters are enough for the largest percentage, 1000, and keep typed sizes at
        // 9999 or below.
        for (int edit : { CDlgChangeAllSize::kWidthEdit, CDlgChangeAllSize::kHeightEdit, CDlgChangeAllSize::kPercentEdit })
            EXPECT_EQ(SendDlgItemMessageW(size, edit, EM_GETLIMITTEXT, 0, 0), 4) << edit;
        Shot(hwnd, "ChangeAll_SizePercent");
        // Back to sizes: the rule and its edits come back as they were; the percentage is off.
        Click(GetDlgItem(size, CDlgChangeAllSize::kBySizeRadio));
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(size, CDlgChangeAllSize::kRule)));
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(size, CDlgChangeAllSize::kWidthEdit)));
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(size, CDlgChangeAllSize::kPercentEdit)));
        // The typed values survive the change to percentage and back; they are not replaced by the
        // sizes computed at 50 %.
        EXPECT_EQ(glimmora::test::WindowText(GetDlgItem(size, CDlgChangeAllSize::kWidthEdit)), u"1024");
        EXPECT_EQ(glimmora::test::WindowText(GetDlgItem(size, CDlgChangeAllSize::kHeightEdit)), u"768");
        EndDialog(hwnd, IDCANCEL);
    });
    dialog.DoModal(owner);
}

// Uses the progress window without a dialog. Its counts must not be cut to 16 bits, and Cancel has
// to set a flag that the caller can ask for while the window goes out of sight.
TEST_F(ChangeAllDialogs, ProgressWindowCountsPastSixteenBitsAndCancelHidesIt)
{
    changeall::CDlgProgress progress(owner);
    // SetPos neither makes the window nor fails without it: it returns 0 as the previous position.
    EXPECT_EQ(progress.SetPos(3), 0);
    EXPECT_EQ(progress.m_hWnd, nullptr) << "no window before its first text or range";
    progress.SetTitle(u"한꺼번에 바꾸기");
    ASSERT_NE(progress.m_hWnd, nullptr);
    // This text is there before any SetMessage call.
    EXPECT_EQ(progress.GetMessage(), u"파일 이름을 변경하고 있습니다. 잠시만 기다려 주세요.");
    // 70000 does not fit in 16 bits, where it would wrap to 4464, so the bar needs its 32-bit
    // range message. The last argument asks for the window to be shown.
    progress.SetRange(0, 70000, 1);
    progress.SetPos(69999);
    progress.SetMessage(FillNumbers(u"%d / %d 바꾸는 중", { 69999, 70000 }));
    HWND bar = GetDlgItem(progress.m_hWnd, changeall::kProgressBar);
    EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), 69999);
    // With FALSE the bar returns its upper limit; with TRUE it returns the lower one.
    EXPECT_EQ(SendMessageW(bar, PBM_GETRANGE, FALSE, 0), 70000);
    EXPECT_TRUE(IsWindowVisible(progress.m_hWnd));
    Shot(progress.m_hWnd, "ChangeAll_Progress");
    EXPECT_GT(Count(GetDlgItem(progress.m_hWnd, changeall::kProgressText), Dark), 40);
    Click(GetDlgItem(progress.m_hWnd, changeall::kProgressCancel));
    // The flag stays readable after the window is hidden, which is how a running batch learns that
    // it should stop.
    EXPECT_TRUE(progress.IsCancelled());
    EXPECT_FALSE(IsWindowVisible(progress.m_hWnd));
}

// Covers what the window does when little was set: no window at all, a first message that makes it
// hidden, the default range, and showing it only on request. The last part checks that
// PumpMessages empties the queue.
TEST_F(ChangeAllDialogs, ProgressWindowDefaultsTitleHiddenRangeAndItsPump)
{
    {
        changeall::CDlgProgress never(owner);
        // Asking about a cancel must work before any window exists, and so must destroying the
        // object right afterwards.
        EXPECT_FALSE(never.IsCancelled());
    } // destroyed without a window
    changeall::CDlgProgress progress(owner);
    progress.SetMessage(u"하나");
    ASSERT_NE(progress.m_hWnd, nullptr);
    EXPECT_EQ(glimmora::test::WindowText(GetDlgItem(progress.m_hWnd, changeall::kProgressText)), u"하나");
    EXPECT_EQ(progress.GetMessage(), u"하나");
    EXPECT_FALSE(IsWindowVisible(progress.m_hWnd)) << "made hidden";
    EXPECT_EQ(glimmora::test::WindowText(progress.m_hWnd), u"파일 이름 변환") << "the template's caption";
    EXPECT_EQ(GetParent(progress.m_hWnd), owner);
    RECT mine {}, theirs {};
    GetWindowRect(progress.m_hWnd, &mine);
    GetWindowRect(owner, &theirs);
    // Left plus right is twice the centre, so a difference of 2 allows one pixel for the rounding
    // of odd sizes.
    EXPECT_LE(std::abs((mine.left + mine.right) - (theirs.left + theirs.right)), 2) << "centred on its owner";
    EXPECT_LE(std::abs((mine.top + mine.bottom) - (theirs.top + theirs.bottom)), 2);
    HWND bar = GetDlgItem(progress.m_hWnd, changeall::kProgressBar);
    // Before any range the bar counts 0 to 100.
    EXPECT_EQ(progress.SetPos(30), 0);
    EXPECT_EQ(SendMessageW(bar, PBM_GETRANGE, TRUE, 0), 0);
    EXPECT_EQ(SendMessageW(bar, PBM_GETRANGE, FALSE, 0), 100);
    EXPECT_EQ(progress.SetPos(40), 30) << "the previous position";
    progress.SetTitle(u"제목");
    EXPECT_EQ(glimmora::test::WindowText(progress.m_hWnd), u"제목");
    progress.SetRange(0, 5, 0);
    EXPECT_FALSE(IsWindowVisible(progress.m_hWnd)) << "a range without show leaves it hidden";
    progress.SetRange(0, 5, 1);
    EXPECT_TRUE(IsWindowVisible(progress.m_hWnd));

    // The pump hands on every waiting message and returns.
    static int delivered = 0;
    // The counter is static because a lambda with captures cannot become a window procedure. It is
    // set to 0 again so that a repeated run of the test starts fresh.
    delivered = 0;
    // A hidden child of one pixel serves purely as an address for posted messages.
    HWND target = CreateWindowExW(0, u"Static", u"", WS_CHILD, 0, 0, 1, 1, owner, nullptr, nullptr, nullptr);
    ASSERT_NE(target, nullptr);
    // The plus sign turns the lambda into a plain function pointer, which the cast needs. The old
    // procedure is kept so it can be put back before the window is destroyed.
    auto previous = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(target, GWLP_WNDPROC,
        reinterpret_cast<LONG_PTR>(+[](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            if (m == WM_APP + 7) {
                ++delivered;
                return 0;
            }
            return DefWindowProcW(h, m, w, l);
        })));
    // Posted messages wait in this thread's queue, so none is counted until the pump runs. Three
    // of them show that it does not stop after the first.
    for (int i = 0; i < 3; ++i)
        PostMessageW(target, WM_APP + 7, 0, 0);
    progress.PumpMessages();
    EXPECT_EQ(delivered, 3);
    SetWindowLongPtrW(target, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
    DestroyWindow(target);
}

// The editor's lists know their photos by path: the batch takes the files that are there.
TEST_F(ChangeAllDialogs, PhotosGivenByPathAreTheFilesThatExist)
{
    const fs::path folder = tempDir() / "paths";
    const fs::path a = Photo(folder / "a.jpg", 40, 30);
    const fs::path b = Photo(folder / "b.jpg", 30, 40);
    CDlgChangeAll dialog;
    // The missing path lies between two good ones: it is left out without an empty item, and the
    // order of the others is kept.
    dialog.SetFiles({ a.u16string(), (folder / "gone.jpg").u16string(), b.u16string() });
    ASSERT_EQ(dialog.Worker().Items().size(), 2u);
    EXPECT_EQ(dialog.Worker().Items()[0]->path, a.u16string());
    EXPECT_EQ(dialog.Worker().Items()[1]->path, b.u16string());
    // SetFiles is given no date, so it comes from the file, which this test has just written.
    // AddPhotoFile, in contrast, takes the date from its caller.
    EXPECT_GE(dialog.Worker().Items()[0]->year, 2020) << "dated by the file";
}

// While the batch runs the progress window carries the batch's title and count; a target that
// exists is asked about by its path; the progress window's Cancel stops before the next photo.
TEST_F(ChangeAllDialogs, TheRunShowsItsProgressAsksByPathAndStopsOnTheProgressCancel)
{
    const fs::path folder = tempDir() / "run";
    std::vector<fs::path> photos;
    for (const char* name : { "a", "b", "c" }) {
        // Each .png source has a .jpg of the same base name beside it. The page presets JPG once
        // its task is ticked, so each of the three photos would meet an existing target.
        photos.push_back(Photo(folder / (std::string(name) + ".png"), 12, 8, 75));
        glimmora::test::WriteFile(folder / (std::string(name) + ".jpg"), "old");
    }
    CDlgChangeAll dialog;
    AddPhotos(dialog, photos);
    // A snapshot of the progress window taken while a question is open; by the time DoModal
    // returns, the window is gone.
    struct Seen {
        std::u16string title, message, caption;
        LRESULT position;
        bool visible;
    };
    std::vector<Seen> seen;
    std::vector<AskedBox> questions;
    // Replaces the message boxes for this test. Every box is recorded before it is sorted by type,
    // so the questions list also holds the closing message.
    SetChangeAllMessageBoxHook([&](HWND, const std::u16string& text, const std::u16string& caption, UINT type) {
        questions.push_back({ text, caption, type });
        // The mask leaves the button set and removes icon and default-button bits. A box that is
        // not a yes-or-no question is just confirmed.
        if ((type & MB_TYPEMASK) != MB_YESNO)
            return IDOK;
        // A question is asked in the middle of the run, so the progress window has to exist here.
        // The check before its use keeps a failure from turning into a crash.
        changeall::CDlgProgress* progress = dialog.Progress();
        EXPECT_NE(progress, nullptr);
        if (!progress)
            return IDNO;
        HWND window = progress->m_hWnd;
        seen.push_back({ glimmora::test::WindowText(window),
            glimmora::test::WindowText(GetDlgItem(window, changeall::kProgressText)), caption,
            SendMessageW(GetDlgItem(window, changeall::kProgressBar), PBM_GETPOS, 0, 0), IsWindowVisible(window) != 0 });
        // Yes for the first photo; during the second question the user cancels the batch.
        if (seen.size() == 2)
            SendMessageW(window, WM_COMMAND, MAKEWPARAM(changeall::kProgressCancel, BN_CLICKED), 0);
        // Yes for the first question, No for the second. The answer and the cancel are separate:
        // the second file is kept because of the No, and the third is not asked about because of
        // the cancel.
        return seen.size() == 1 ? IDYES : IDNO;
    });
    steps.push_back([&](HWND hwnd) {
        Click(GetDlgItem(hwnd, CDlgChangeAll::kFormatCheck));
        Click(GetDlgItem(hwnd, CDlgChangeAll::kIntroNext));
        ASSERT_EQ(dialog.GetStep(), CDlgChangeAll::kFormatStep);
        Click(GetDlgItem(dialog.FormatPage().m_hWnd, IDOK));
    });
    // A run cancelled from the progress window still closes the dialog with 0; the closing message
    // is what tells it apart.
    EXPECT_EQ(dialog.DoModal(owner), 0);

    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].title, u"한꺼번에 바꾸기");
    EXPECT_EQ(seen[0].message, u"1 / 3 바꾸는 중");
    EXPECT_EQ(seen[0].position, 0);
    EXPECT_TRUE(seen[0].visible);
    EXPECT_EQ(seen[1].message, u"1 / 3 바꾸는 중") << "after the first photo";
    // The bar counts finished photos: 0 at the first question and 1 at the second.
    EXPECT_EQ(seen[1].position, 1);
    // Two questions and one closing message. The size is checked before the entries are read by
    // index.
    ASSERT_GE(questions.size(), 3u);
    EXPECT_EQ(questions[0].text,
        (folder / "a.jpg").u16string() + u" 같은 이름의 파일이 이미 존재합니다. 기존 파일을 새 파일로 바꾸시겠습니까?");
    EXPECT_EQ(questions[0].caption, u"형식 바꾸기");
    // Searching backwards from position 0 can match only at the start, so a result of 0 means that
    // the text begins with this path.
    EXPECT_EQ(questions[1].text.rfind((folder / "b.jpg").u16string(), 0), 0u);
    // The third photo was never reached: no question, its old target untouched.
    EXPECT_EQ(questions.size(), 3u);
    EXPECT_EQ(questions.back().text.rfind(u"작업을 취소했습니다.", 0), 0u);
    EXPECT_EQ(questions.back().caption, u"형식 바꾸기");
    EXPECT_EQ(Inspect(folder / "a.jpg").width, 12) << "replaced after Yes";
    // The old target still holds the word "old", which is no picture, so a width of 0 shows that
    // it was not overwritten.
    EXPECT_EQ(Inspect(folder / "b.jpg").width, 0) << "kept after No";
    EXPECT_EQ(Inspect(folder / "c.jpg").width, 0) << "never reached";
    EXPECT_EQ(dialog.Progress(), nullptr) << "the progress window lives only during the run";
}

// A target one character over 260 is refused before anything is written: the alert names the
// limit twice, no completion message follows and the dialog stays on the format page.
TEST_F(ChangeAllDialogs, ATargetOverTheLimitIsRefusedAndTheDialogStays)
{
    const fs::path folder = tempDir() / "long";
    const fs::path a = Photo(folder / "a.jpg", 10, 10);
    // folder + "/" + sub + "/" + "a.jpg" is exactly 261 characters.
    const size_t fixed = folder.u16string().size() + 1 + 1 + 5;
    // What is left for the subfolder to reach 261. With a folder of 60 characters the fixed part
    // is 67 and the room 194.
    const size_t room = kChangeAllMaxPath + 1 - fixed;
    // Split into two levels so that neither name alone is over the limit for a single name. The
    // slash takes one character of the room: 97 + 1 + 96 = 194.
    const std::u16string sub = std::u16string(room / 2, u'a') + u"/" + std::u16string(room - room / 2 - 1, u'b');
    ASSERT_EQ((folder.u16string() + u"/" + sub + u"/a.jpg").size(), size_t(kChangeAllMaxPath) + 1);
    CDlgChangeAll dialog;
    AddPhotos(dialog, { a });
    steps.push_back([&](HWND hwnd) {
        Click(GetDlgItem(hwnd, CDlgChangeAll::kFormatCheck));
        Click(GetDlgItem(hwnd, CDlgChangeAll::kIntroNext));
        HWND format = dialog.FormatPage().m_hWnd;
        // Keeping the format keeps the name a.jpg, on which the length was worked out.
        Choose(format, CDlgChangeAllFormat::kFormat, 0);
        Click(GetDlgItem(format, CDlgChangeAllFormat::kSubFolder));
        SetDlgItemTextW(format, CDlgChangeAllFormat::kSubFolderEdit, sub.c_str());
        Click(GetDlgItem(format, IDOK));
        Pump();
        // Exactly one box: the alert, with no completion message after it.
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, u"파일 이름은 260자, 경로는 260자를 넘을 수 없습니다.");
        EXPECT_EQ(boxes[0].caption, u"형식 바꾸기");
        EXPECT_EQ(dialog.GetStep(), CDlgChangeAll::kFormatStep);
        EXPECT_TRUE(IsWindowVisible(format));
        EXPECT_TRUE(IsWindowVisible(hwnd));
        EndDialog(hwnd, IDCANCEL);
    });
    EXPECT_EQ(dialog.DoModal(owner), IDCANCEL);
    // The target is looked for only after the dialog is gone, and the source must be untouched.
    EXPECT_FALSE(fs::exists(folder / fs::path(sub) / "a.jpg"));
    EXPECT_TRUE(fs::exists(a));
}

// Each page's toggles only show where the user is: its own on, the others off, and a click
// on any of them changes nothing.
TEST_F(ChangeAllDialogs, EachPageShowsItsOwnStepInItsToggles)
{
    const fs::path a = Photo(tempDir() / "crumbs" / "a.jpg", 20, 20);
    CDlgChangeAll dialog;
    AddPhotos(dialog, { a });
    steps.push_back([&](HWND hwnd) {
        struct Case {
            const char* name;
            HWND page;
            PageBreadcrumbs* crumbs;
            int own;
        };
        // The page windows are read before the first Next, so they must already exist while the
        // intro is shown. The order is the order of the walk, because each round presses Next to
        // reach the following page.
        const Case cases[] {
            { "name", dialog.NamePage().m_hWnd, &dialog.NamePage().Breadcrumbs(), PageBreadcrumbs::kName },
            { "size", dialog.SizePage().m_hWnd, &dialog.SizePage().Breadcrumbs(), PageBreadcrumbs::kSize },
            { "format", dialog.FormatPage().m_hWnd, &dialog.FormatPage().Breadcrumbs(), PageBreadcrumbs::kFormat },
        };
        Click(GetDlgItem(hwnd, CDlgChangeAll::kIntroNext));
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            ASSERT_TRUE(IsWindowVisible(c.page));
            // The round with -1 looks at the toggles before any click; the other three click each
            // toggle once, including the page's own, which must not switch off.
            for (int clicked = -1; clicked < 3; ++clicked) {
                if (clicked >= 0)
                    Click(c.crumbs->At(clicked).m_hWnd);
                for (int step = 0; step < 3; ++step)
                    EXPECT_EQ(c.crumbs->At(step).GetCheck(), step == c.own ? 1 : 0) << clicked << " " << step;
            }
            // The format page ends the walk, so there is nothing to go on to.
            if (c.own != PageBreadcrumbs::kFormat)
                Click(GetDlgItem(c.page, kPageNext));
        }
        EndDialog(hwnd, IDCANCEL);
    });
    dialog.DoModal(owner);
}

// A destination that cannot be made keeps the page open: nothing is saved or run.
TEST_F(ChangeAllDialogs, ADestinationThatCannotBeMadeKeepsThePage)
{
    const fs::path folder = tempDir() / "blocked";
    const fs::path a = Photo(folder / "a.jpg", 10, 10);
    // A plain file bears the name that the first folder level would need, so "file/sub" cannot be
    // made.
    glimmora::test::WriteFile(folder / "file", "in the way");
    MemoryFormatStore store;
    CDlgChangeAll dialog;
    AddPhotos(dialog, { a });
    dialog.SetFormatStore(&store);
    steps.push_back([&](HWND hwnd) {
        Click(GetDlgItem(hwnd, CDlgChangeAll::kFormatCheck));
        Click(GetDlgItem(hwnd, CDlgChangeAll::kIntroNext));
        HWND format = dialog.FormatPage().m_hWnd;
        Click(GetDlgItem(format, CDlgChangeAllFormat::kSubFolder));
        SetDlgItemTextW(format, CDlgChangeAllFormat::kSubFolderEdit, u"file/sub");
        Click(GetDlgItem(format, IDOK));
        Pump();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, u"저장할 폴더를 선택하세요.");
        EXPECT_EQ(boxes[0].caption, u"한꺼번에 바꾸기");
        // The page does not count as applied after the refusal, and the step stays, so the user
        // can choose another folder.
        EXPECT_EQ(dialog.FormatPage().GetApply(), 0);
        EXPECT_EQ(dialog.GetStep(), CDlgChangeAll::kFormatStep);
        EndDialog(hwnd, IDCANCEL);
    });
    EXPECT_EQ(dialog.DoModal(owner), IDCANCEL);
    EXPECT_EQ(store.saves, 0);
    std::vector<std::string> names;
    // The folder is listed to show that nothing else was left behind. The names are sorted because
    // the order of a directory listing is not fixed.
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string> { "a.jpg", "file" }));
}

namespace {

// The JPEG quality starts at 90 unless a quality the box could have kept was remembered.
TEST_F(ChangeAllDialogs, TheQualityStartsAtNinetyUnlessOneWasRemembered)
{
    const fs::path a = Photo(tempDir() / "q" / "a.jpg", 20, 20);
    // A remembered quality and what the page should show for it.
    struct Case {
        int remembered;
        int shown;
    };
    // -1 and 101 lie outside 0 to 100, and 1 is the value the box never keeps, so these three fall
    // back to 90. Both ends, 0 and 100, are valid and are shown as they are.
    for (const Case c : { Case { -1, 90 }, Case { 1, 90 }, Case { 101, 90 }, Case { 70, 70 }, Case { 0, 0 },
             Case { 100, 100 } }) {
        SCOPED_TRACE(c.remembered);
        CDlgChangeAll dialog;
        AddPhotos(dialog, { a });
        MemoryFormatStore store;
        // Only the quality is set; the other choices keep their defaults.
        store.choices.quality = c.remembered;
        dialog.SetFormatStore(&store);
        steps.push_back([&](HWND hwnd) {
            Click(GetDlgItem(hwnd, CDlgChangeAll::kFormatCheck));
            Click(GetDlgItem(hwnd, CDlgChangeAll::kIntroNext));
            HWND format = dialog.FormatPage().m_hWnd;
            ASSERT_NE(format, nullptr);
            // Slider and edit are checked separately, since the starting value has to reach both.
            EXPECT_EQ(SendMessageW(GetDlgItem(format, CDlgChangeAllFormat::kTrack), TBM_GETPOS, 0, 0), c.shown);
            EXPECT_EQ(glimmora::test::WindowText(GetDlgItem(format, CDlgChangeAllFormat::kQualityEdit)),
                suite::FromUtf8(std::to_string(c.shown).c_str()));
            EndDialog(hwnd, IDCANCEL);
        });
        dialog.DoModal(owner);
    }
}

} // namespace
