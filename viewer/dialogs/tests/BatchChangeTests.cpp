/*
 * Runs the batch change wizard against real photos in a temporary folder and checks the files it
 * writes, the favourites it carries along and the choices it keeps in the registry. Most tests
 * seed the registry or pick a task, queue a step that works the pages from inside the modal loop,
 * and look at the result after DoModal returns. The last two go through the viewer itself and
 * check which photo a run takes from the window in front and what is refreshed afterwards. The
 * fixture resets the registry and the user data folder around each test.
 */
#include "DialogFixture.h"

#include "dialogs/batch/ViewerBatchChange.h"
#include "dialogs/batch/ViewerChangeFormatStore.h"

#include "suite/batch/CDlgChangeAll.h"
#include "suite/batch/ChangeAllUi.h"
#include "content/bitmap/CZPLeadBitmap.h"
#include "content/folders/CZPFolder.h"
#include "content/folders/ContentManager.h"
#include "suite/db/FavoriteDb.h"

#include "RunningViewer.h"

#include "core/app/CViewerApplication.h"
#include "core/model/CZPRegDataChangeFormatDlg.h"
#include "core/app/ViewerStartup.h"
#include "common/files/AppFolders.h"
#include "common/registry/CRegistry.h"
#include "winreg.h"

#include <gtest/gtest.h>

#include <functional>

using namespace suite;

namespace viewer {

using namespace common;

using namespace content;

namespace fs = std::filesystem;
using changeall::SetChangeAllMessageBoxHook;

namespace {

using dialogtest::RunningViewer;
using dialogtest::SelectedText;

// The tests write their starting values under this key before the settings object is built, and
// read back from it what a run kept.
constexpr char16_t kFormatKey[] = u"SOFTWARE\\Tessaly Corporation\\Glimmora\\Dialog\\ChangeFormat";

// Writes a blank 24-bit photo, making its folders on the way. It returns void because the fatal
// assertions need that; a failure leaves only this helper, and the calling test goes on.
void Photo(const fs::path& path, int width = 16, int height = 12)
{
    fs::create_directories(path.parent_path());
    CZPLeadBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateBlank(width, height, 24));
    ASSERT_TRUE(bitmap.SaveFile(path.u16string().c_str(), 10, 24, 26));
}

std::u16string NameOf(const ContentRefPtr<IZPContentBase>& content)
{
    return content->GetName();
}

// Gives the tests a clean registry, a listed photo and a wizard runner. Message boxes are answered
// by a hook that records their text in `boxes`, so no run waits for a user.
class ViewerBatchChange : public dialogtest::DialogTest {
protected:
    void SetUp() override
    {
        // Reset before the base fixture is set up and again after it is torn down, so neither
        // stored choices nor the remembered data folder pass from one test to another.
        win32::ResetRegistryForTests();
        glimmora::detail::ResetUserDataFolderForTests();
        dialogtest::DialogTest::SetUp();
        // Which files are photos comes from the viewer's format settings.
        LoadFormatSettings();
        // The hook captures this fixture, so TearDown has to remove it before the object goes
        // away. Answering IDOK lets the wizard carry on at once.
        SetChangeAllMessageBoxHook([this](HWND, const std::u16string& text, const std::u16string&, UINT) {
            boxes.push_back(text);
            return IDOK;
        });
    }
    void TearDown() override
    {
        SetChangeAllMessageBoxHook(nullptr);
        dialogtest::DialogTest::TearDown();
        glimmora::detail::ResetUserDataFolderForTests();
        win32::ResetRegistryForTests();
    }

    // Looks through the listed children for an exact name and returns a counted reference to the
    // match. A miss is recorded as a failure and gives an empty reference, since a function that
    // returns a value cannot use the fatal assertions.
    ContentRefPtr<IZPContentBase> Find(CZPFolder& folder, const char16_t* name)
    {
        for (int32_t i = 0; i < folder.GetCount(); ++i) {
            auto child = folder.GetAt(i);
            if (child && std::u16string(child->GetName()) == name)
                return ContentRefPtr<IZPContentBase>(child.Get());
        }
        ADD_FAILURE() << "not listed; count " << folder.GetCount();
        return {};
    }

    // "사진/a.jpg" of the temporary folder, as the viewer lists it.
    ContentRefPtr<IZPContentBase> ListedPhoto()
    {
        // The 30 by 20 size matters: the size page falls back to it when nothing usable is stored.
        const fs::path root = tempDir() / "사진";
        Photo(root / "a.jpg", 30, 20);
        // Kept in a member, so the folder stays available to the tests after this returns. An
        // empty result means the folder could not be opened or loaded, and callers assert on it.
        m_listed = m_manager.OpenFolder(root.u16string().c_str(), 0, 0);
        int32_t hidden = 0;
        if (!m_listed || !m_listed->Load(hidden))
            return {};
        return Find(*m_listed, u"a.jpg");
    }

    // A value of the batch store as the registry holds it; 12345 when it was never written.
    static DWORD Stored(const char16_t* name)
    {
        // The read's own result is ignored: a missing value leaves the 12345 in place, and the
        // tests compare with that to prove that nothing was written.
        DWORD value = 12345;
        CRegistry(HKEY_CURRENT_USER).ReadDword(kFormatKey, name, value);
        return value;
    }
    // The wizard over `photo`, opened on `task`, with the viewer's store; `act` runs in it.
    INT_PTR RunWizard(IChangeFormatStore& store, IZPContentBase* photo, CDlgChangeAll::Task task,
        std::function<void(CDlgChangeAll&)> act)
    {
        CDlgChangeAll dialog;
        dialog.SetFormatStore(&store);
        dialog.SetItems({ photo });
        dialog.SetStartTask(task);
        // The step runs while DoModal below is still on the stack, so capturing `dialog` and `act`
        // by reference holds. `act` has to bring the dialog to an end, by EndDialog or by starting
        // the run, or DoModal would not return.
        steps.push_back([&](HWND) { act(dialog); });
        return dialog.DoModal(owner);
    }

    // Declared before m_listed, so the manager is destroyed after the folder it opened.
    ContentManager m_manager;
    ContentRefPtr<CZPFolder> m_listed;
    std::vector<std::u16string> boxes;
};

} // namespace

// The folder F stands between two photos in the selection. Its own photos x, y and z must appear
// in its place, while the text file and the photo one level deeper in "sub" are left out.
TEST_F(ViewerBatchChange, SelectionGivesPhotosAndTheDirectPhotosOfFolders)
{
    const fs::path root = tempDir() / "앨범";
    Photo(root / "A.jpg");
    Photo(root / "F" / "x.jpg");
    Photo(root / "F" / "y.jpg");
    Photo(root / "F" / "z.jpg");
    Photo(root / "F" / "sub" / "deep.jpg");
    glimmora::test::WriteFile(root / "F" / "notes.txt", "text");
    Photo(root / "B.jpg");
    ContentManager manager;
    auto folder = manager.OpenFolder(root.u16string().c_str(), 0, 0);
    ASSERT_TRUE(folder);
    int32_t hidden = 0, key = 0, ascending = 1;
    ASSERT_TRUE(folder->Load(hidden));
    folder->Sort(key, ascending);

    // The order given here is the one the result must follow: photo, folder, photo. It is
    // deliberately not tied to how the parent folder lists them.
    const ContentList selected { Find(*folder, u"A.jpg"), Find(*folder, u"F"), Find(*folder, u"B.jpg") };
    const ContentList photos = CollectPhotosOfSelection(selected);
    std::vector<std::u16string> names;
    for (const auto& photo : photos)
        names.push_back(NameOf(photo));
    EXPECT_EQ(names, (std::vector<std::u16string> { u"A.jpg", u"x.jpg", u"y.jpg", u"z.jpg", u"B.jpg" }));
    EXPECT_TRUE(CollectPhotosOfSelection({}).empty());
}

// Follows one conversion from stored settings to written file: the page opens on the stored
// subfolder, the photo is saved there as PNG, and the favourite record of the source is found
// again under the new path.
TEST_F(ViewerBatchChange, FormatPageUsesTheViewersStoreAndFavouritesFollow)
{
    const fs::path root = tempDir() / "사진";
    Photo(root / "a.jpg", 30, 20);
    {
        // The block ends the life of this database object before the wizard runs; a new one is
        // opened afterwards to read what the run left.
        FavoriteDb favourites;
        ASSERT_TRUE(favourites.Open());
        ASSERT_TRUE(favourites.Save({ (root / "a.jpg").u16string(), 4, u"꽃", u"memo", false }));
    }
    CRegistry registry(HKEY_CURRENT_USER);
    // Written before the settings and the store are built, so the values are there whenever either
    // of them reads.
    registry.WriteDword(kFormatKey, u"SavePathRadioSelect", 1);
    registry.WriteString(kFormatKey, u"SaveSubFolder", u"바뀐");

    CZPRegDataChangeFormatDlg settings;
    ViewerChangeFormatStore store(settings);
    ContentManager manager;
    auto folder = manager.OpenFolder(root.u16string().c_str(), 0, 0);
    ASSERT_TRUE(folder);
    int32_t hidden = 0;
    ASSERT_TRUE(folder->Load(hidden));
    // This list holds the counted references. The dialog is handed a plain pointer from it, so the
    // list has to outlive the dialog.
    ContentList photos = CollectPhotosOfSelection({ Find(*folder, u"a.jpg") });
    ASSERT_EQ(photos.size(), 1u);

    CDlgChangeAll dialog;
    dialog.SetFormatStore(&store);
    dialog.SetItems({ photos[0].Get() });
    steps.push_back([&](HWND hwnd) {
        // Ticking the format task and pressing Next is what leads to the format page; the pump
        // lets pending messages through before the page is expected to be visible.
        SendMessageW(GetDlgItem(hwnd, CDlgChangeAll::kFormatCheck), BM_CLICK, 0, 0);
        SendMessageW(GetDlgItem(hwnd, CDlgChangeAll::kIntroNext), BM_CLICK, 0, 0);
        Pump();
        HWND format = dialog.FormatPage().m_hWnd;
        ASSERT_TRUE(IsWindowVisible(format));
        EXPECT_EQ(glimmora::test::WindowText(GetDlgItem(format, CDlgChangeAllFormat::kSubFolderEdit)), u"바뀐");
        SendDlgItemMessageW(format, CDlgChangeAllFormat::kFormat, CB_SETCURSEL, 2, 0);
        // CB_SETCURSEL does not notify the parent, so the change message is sent by hand; without
        // it the page would not learn of the new choice. Entry 2 is PNG, as the written a.png
        // shows.
        SendMessageW(format, WM_COMMAND, MAKEWPARAM(CDlgChangeAllFormat::kFormat, CBN_SELCHANGE), 0);
        SendMessageW(GetDlgItem(format, IDOK), BM_CLICK, 0, 0);
        Pump();
    });
    // 0 is the result of a finished run; a cancelled one gives IDCANCEL.
    EXPECT_EQ(dialog.DoModal(owner), 0);
    const fs::path written = root / "바뀐" / "a.png";
    EXPECT_TRUE(fs::exists(written));
    EXPECT_TRUE(fs::exists(root / "a.jpg"));
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), u"모두 바꾸었습니다.");

    FavoriteDb favourites;
    ASSERT_TRUE(favourites.Open());
    const FavoriteRecord carried = favourites.Get(written.u16string());
    EXPECT_EQ(carried.important, 4);
    EXPECT_EQ(carried.tag, u"꽃");
    EXPECT_EQ(favourites.Get((root / "a.jpg").u16string()).important, 4) << "the source keeps its record";

    // Starts on a value the test never stores, so a failed read could not pass for the expected 1.
    DWORD choice = 9;
    EXPECT_TRUE(registry.ReadDword(kFormatKey, u"SavePathRadioSelect", choice));
    EXPECT_EQ(choice, 1u);
    std::u16string sub;
    EXPECT_TRUE(registry.ReadString(kFormatKey, u"SaveSubFolder", sub));
    EXPECT_EQ(sub, u"바뀐");
    std::vector<std::u16string> results;
    dialog.GetResults(results);
    EXPECT_EQ(results, std::vector<std::u16string> { written.u16string() });
}

// The format page starts on the format, quality and depth chosen last (with save as or an
// earlier run); what it does not offer shows its default. Without the format task it keeps the
// photos' own formats whatever was stored.
TEST_F(ViewerBatchChange, FormatPageShowsTheRememberedFormatQualityAndDepth)
{
    auto photo = ListedPhoto();
    ASSERT_TRUE(photo);
    // One set of stored numbers and what the page must show for them. A null shownFormat means the
    // first entry of the list, which stands for the photos' own formats.
    struct Case {
        const char* name;
        DWORD format, bits, quality;
        CDlgChangeAll::Task task;
        const char16_t* shownFormat;
        const char16_t* shownBits; // empty while JPG hides the depth list
        const char16_t* shownQuality;
    };
    // Stored format 75 shows as PNG, 1 as PCX, 2 as GIF and 10 as JPG. The limits show in the
    // pairs: GIF with 24 bits falls back to 8, the unknown 999 to JPG, and quality 101 to 90.
    // Quality 0 is shown as it is, but 1 is replaced by 90.
    const Case cases[] = {
        { "PNG at 8 bits", 75, 8, 60, CDlgChangeAll::kFormat, u"PNG", u"8", u"60" },
        { "PCX, offered here", 1, 8, 90, CDlgChangeAll::kFormat, u"PCX", u"8", u"90" },
        { "GIF has no 24 bits", 2, 24, 0, CDlgChangeAll::kFormat, u"GIF", u"8", u"0" },
        { "unknown format and quality", 999, 24, 101, CDlgChangeAll::kFormat, u"JPG", u"", u"90" },
        { "quality 1 is never kept", 10, 24, 1, CDlgChangeAll::kFormat, u"JPG", u"", u"90" },
        { "size task only keeps the formats", 75, 8, 60, CDlgChangeAll::kSize, nullptr, u"", u"60" },
    };
    CRegistry registry(HKEY_CURRENT_USER);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All three values are written in every round, so a case never sees what the one before it
        // stored. The settings and the store are then built anew to pick them up.
        registry.WriteDword(kFormatKey, u"Format", c.format);
        registry.WriteDword(kFormatKey, u"BitsPerPixel", c.bits);
        registry.WriteDword(kFormatKey, u"Quality", c.quality);
        CZPRegDataChangeFormatDlg settings;
        ViewerChangeFormatStore store(settings);
        const INT_PTR result = RunWizard(store, photo.Get(), c.task, [&c](CDlgChangeAll& dialog) {
            // The size task opens on the size page, so one step forward is needed to reach the
            // format page that is checked below.
            if (c.task == CDlgChangeAll::kSize)
                dialog.GoNext();
            ASSERT_EQ(dialog.GetStep(), CDlgChangeAll::kFormatStep);
            HWND page = dialog.FormatPage().m_hWnd;
            HWND bits = GetDlgItem(page, CDlgChangeAllFormat::kBits);
            if (c.shownFormat) {
                EXPECT_EQ(SelectedText(GetDlgItem(page, CDlgChangeAllFormat::kFormat)), c.shownFormat);
                // A hidden depth list counts as empty text, whatever entry it still has selected.
                EXPECT_EQ(IsWindowVisible(bits) ? SelectedText(bits) : std::u16string(), c.shownBits);
            } else {
                EXPECT_EQ(SendDlgItemMessageW(page, CDlgChangeAllFormat::kFormat, CB_GETCURSEL, 0, 0), 0)
                    << "the photos' own formats";
            }
            EXPECT_EQ(glimmora::test::WindowText(GetDlgItem(page, CDlgChangeAllFormat::kQualityEdit)), c.shownQuality);
            dialog.EndDialog(IDCANCEL);
        });
        EXPECT_EQ(result, IDCANCEL);
    }
}

// Three runs share one settings object and one store: the first is carried out, the second is
// cancelled, and the third only resizes. The registry is read after each to see which of them
// changed the remembered format.
TEST_F(ViewerBatchChange, FormatPageKeepsTheFormatOnSaveOnly)
{
    auto photo = ListedPhoto();
    ASSERT_TRUE(photo);
    CZPRegDataChangeFormatDlg settings;
    ViewerChangeFormatStore store(settings);
    // Wraps RunWizard so that `act` starts on the format page for either task; the size task needs
    // the extra step forward.
    auto run = [&](std::function<void(CDlgChangeAll&, HWND)> act, CDlgChangeAll::Task task) {
        return RunWizard(store, photo.Get(), task, [&](CDlgChangeAll& dialog) {
            if (task == CDlgChangeAll::kSize)
                dialog.GoNext();
            act(dialog, dialog.FormatPage().m_hWnd);
        });
    };
    // The order counts: the depth is chosen after the change message, because the depths on offer
    // depend on the format. The entry numbers are positions in the lists, not the values that get
    // stored.
    auto choose = [](HWND page, int format, int bits, const char16_t* quality) {
        SetDlgItemTextW(page, CDlgChangeAllFormat::kQualityEdit, quality);
        SendDlgItemMessageW(page, CDlgChangeAllFormat::kFormat, CB_SETCURSEL, WPARAM(format), 0);
        SendMessageW(page, WM_COMMAND, MAKEWPARAM(CDlgChangeAllFormat::kFormat, CBN_SELCHANGE), 0);
        SendDlgItemMessageW(page, CDlgChangeAllFormat::kBits, CB_SETCURSEL, WPARAM(bits), 0);
    };

    // BMP at 16 bits, quality 45: kept when the run starts.
    EXPECT_EQ(run(
                  [&](CDlgChangeAll&, HWND page) {
                      // Entry 3 is BMP and entry 1 of its depths is 16 bits, so the registry must
                      // then hold format 6, depth 16 and quality 45.
                      choose(page, 3, 1, u"45");
                      SendMessageW(GetDlgItem(page, IDOK), BM_CLICK, 0, 0);
                      Pump();
                  },
                  CDlgChangeAll::kFormat),
        0);
    EXPECT_EQ(Stored(u"Format"), 6u);
    EXPECT_EQ(Stored(u"BitsPerPixel"), 16u);
    EXPECT_EQ(Stored(u"Quality"), 45u);

    // Changed and cancelled: nothing kept.
    EXPECT_EQ(run(
                  [&](CDlgChangeAll& dialog, HWND page) {
                      // Opening on BMP shows that the second wizard starts from what the first one
                      // kept.
                      EXPECT_EQ(SelectedText(GetDlgItem(page, CDlgChangeAllFormat::kFormat)), u"BMP");
                      Shot(dialog.m_hWnd, "Viewer_ChangeFormatRemembered");
                      // PNG at quality 70 is set on the page and then dropped by the cancel, so 6
                      // and 45 must still be stored.
                      choose(page, 2, 0, u"70");
                      dialog.EndDialog(IDCANCEL);
                  },
                  CDlgChangeAll::kFormat),
        IDCANCEL);
    EXPECT_EQ(Stored(u"Format"), 6u);
    EXPECT_EQ(Stored(u"Quality"), 45u);

    // A run that keeps the photos' formats (size only) leaves the format chosen last.
    EXPECT_EQ(run(
                  [&](CDlgChangeAll&, HWND page) {
                      // The run starts without touching the page, which stands on the photos' own
                      // formats here. Had that choice been written, the remembered BMP would be
                      // lost.
                      SendMessageW(GetDlgItem(page, IDOK), BM_CLICK, 0, 0);
                      Pump();
                  },
                  CDlgChangeAll::kSize),
        0);
    EXPECT_EQ(Stored(u"Format"), 6u);
    EXPECT_EQ(Stored(u"BitsPerPixel"), 16u);
}

// The size page opens on the rule, sizes and percentage of the last run that resized; what it
// does not offer shows its default (width rule, the first photo's size, 100 %).
TEST_F(ViewerBatchChange, SizePageShowsTheRememberedRuleAndSizes)
{
    auto photo = ListedPhoto(); // 30 x 20
    ASSERT_TRUE(photo);
    // `stored` lists only the values a case writes; the others are absent from the registry, and
    // the page has to fill them in from its defaults.
    struct Case {
        const char* name;
        std::vector<std::pair<const char16_t*, DWORD>> stored;
        bool byPercent;
        int rule;
        const char16_t* width;
        const char16_t* height;
        const char16_t* percent; // null while by size
    };
    // The rows sit on the limits: width 9999 and height 1 are shown, while 10000 and 0 give way to
    // the photo's 30 and 20. A percentage of 1000 is shown and 0 becomes 100. Rule 3 falls back to
    // the width rule, and mode 5 counts as by size even with a percentage stored.
    const Case cases[] = {
        { "nothing stored", {}, false, 0, u"30", u"20", nullptr },
        { "width rule", { { u"ResizeRule", 0 }, { u"ResizeWidth", 800 } }, false, 0, u"800", u"20", nullptr },
        { "height rule", { { u"ResizeRule", 1 }, { u"ResizeHeight", 480 } }, false, 1, u"30", u"480", nullptr },
        { "both, at the largest", { { u"ResizeRule", 2 }, { u"ResizeWidth", 9999 }, { u"ResizeHeight", 1 } }, false, 2,
            u"9999", u"1", nullptr },
        { "by percentage", { { u"ResizeMode", 1 }, { u"ResizePercent", 1000 } }, true, 0, u"30", u"20", u"1000" },
        { "rule 3 is none", { { u"ResizeRule", 3 }, { u"ResizeWidth", 10000 }, { u"ResizeHeight", 0 } }, false, 0,
            u"30", u"20", nullptr },
        { "percentage out of range", { { u"ResizeMode", 1 }, { u"ResizePercent", 0 } }, true, 0, u"30", u"20", u"100" },
        { "mode 5 is by size", { { u"ResizeMode", 5 }, { u"ResizePercent", 50 } }, false, 0, u"30", u"20", nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRegistry registry(HKEY_CURRENT_USER);
        // The values are deleted first, because a case writes only some of them and would
        // otherwise inherit the rest from the case before.
        for (const char16_t* name : { u"ResizeMode", u"ResizeRule", u"ResizeWidth", u"ResizeHeight", u"ResizePercent" })
            registry.Delete(kFormatKey, name);
        for (const auto& [name, value] : c.stored)
            registry.WriteDword(kFormatKey, name, value);
        CZPRegDataChangeFormatDlg settings;
        ViewerChangeFormatStore store(settings);
        const INT_PTR result = RunWizard(store, photo.Get(), CDlgChangeAll::kSize, [&c](CDlgChangeAll& dialog) {
            // The size task opens straight on this page, so no step forward is needed. The dialog
            // is then cancelled, which keeps the loop from running a conversion.
            HWND page = dialog.SizePage().m_hWnd;
            EXPECT_EQ(IsDlgButtonChecked(page, CDlgChangeAllSize::kByPercentRadio) == BST_CHECKED, c.byPercent);
            EXPECT_EQ(SendDlgItemMessageW(page, CDlgChangeAllSize::kRule, CB_GETCURSEL, 0, 0), c.rule);
            EXPECT_EQ(glimmora::test::WindowText(GetDlgItem(page, CDlgChangeAllSize::kWidthEdit)), c.width);
            EXPECT_EQ(glimmora::test::WindowText(GetDlgItem(page, CDlgChangeAllSize::kHeightEdit)), c.height);
            if (c.percent) {
                EXPECT_EQ(glimmora::test::WindowText(GetDlgItem(page, CDlgChangeAllSize::kPercentEdit)), c.percent);
            }
            dialog.EndDialog(IDCANCEL);
        });
        EXPECT_EQ(result, IDCANCEL);
    }
}

// Takes the same height of 240 through a cancelled run and a finished one, then through a finished
// run of the other task. Only the finished resize may write the size values.
TEST_F(ViewerBatchChange, SizePageKeepsItsChoicesOnlyWhenTheRunResizes)
{
    auto photo = ListedPhoto();
    ASSERT_TRUE(photo);
    CZPRegDataChangeFormatDlg settings;
    ViewerChangeFormatStore store(settings);
    auto run = [&](CDlgChangeAll::Task task, std::function<void(CDlgChangeAll&)> act) {
        return RunWizard(store, photo.Get(), task, act);
    };
    // Entry 1 of the rule list is the height rule. The change message is sent by hand, as
    // selecting by message does not raise it, and the height is typed after the page has taken in
    // the rule.
    auto heightRule = [](HWND page, const char16_t* height) {
        SendDlgItemMessageW(page, CDlgChangeAllSize::kRule, CB_SETCURSEL, 1, 0);
        SendMessageW(page, WM_COMMAND, MAKEWPARAM(CDlgChangeAllSize::kRule, CBN_SELCHANGE), 0);
        SetDlgItemTextW(page, CDlgChangeAllSize::kHeightEdit, height);
    };
    // Goes from the size page to the format page and starts the run there, since the size page
    // itself has only the way forward. The assertion leaves just this lambda when it fails.
    auto save = [this](CDlgChangeAll& dialog) {
        SendMessageW(GetDlgItem(dialog.SizePage().m_hWnd, kPageNext), BM_CLICK, 0, 0);
        Pump();
        ASSERT_EQ(dialog.GetStep(), CDlgChangeAll::kFormatStep);
        SendMessageW(GetDlgItem(dialog.FormatPage().m_hWnd, IDOK), BM_CLICK, 0, 0);
        Pump();
    };

    // Changed and cancelled: nothing kept.
    run(CDlgChangeAll::kSize, [&](CDlgChangeAll& dialog) {
        heightRule(dialog.SizePage().m_hWnd, u"240");
        dialog.EndDialog(IDCANCEL);
    });
    // Still the starting value of Stored, so the cancelled wizard did not even create the entry.
    EXPECT_EQ(Stored(u"ResizeRule"), 12345u) << "never written";

    // The run resizes: kept, and the next wizard opens on them.
    run(CDlgChangeAll::kSize, [&](CDlgChangeAll& dialog) {
        heightRule(dialog.SizePage().m_hWnd, u"240");
        save(dialog);
    });
    // A new settings object and store are used on purpose of this check: the rule and height can
    // then reach the page only through the registry, not from what the first pair holds in memory.
    CZPRegDataChangeFormatDlg fresh;
    ViewerChangeFormatStore again(fresh);
    RunWizard(again, photo.Get(), CDlgChangeAll::kSize, [this](CDlgChangeAll& dialog) {
        HWND page = dialog.SizePage().m_hWnd;
        EXPECT_EQ(SendDlgItemMessageW(page, CDlgChangeAllSize::kRule, CB_GETCURSEL, 0, 0), 1);
        EXPECT_EQ(glimmora::test::WindowText(GetDlgItem(page, CDlgChangeAllSize::kHeightEdit)), u"240");
        Shot(dialog.m_hWnd, "Viewer_ChangeSizeRemembered");
        dialog.EndDialog(IDCANCEL);
    });
    // This wizard was cancelled, so the three values are those of the resizing run before it: by
    // size, height rule, 240.
    EXPECT_EQ(Stored(u"ResizeMode"), 0u);
    EXPECT_EQ(Stored(u"ResizeRule"), 1u);
    EXPECT_EQ(Stored(u"ResizeHeight"), 240u);

    // A run of the format task alone leaves them.
    run(CDlgChangeAll::kFormat, [&](CDlgChangeAll& dialog) {
        // Starts a format run with the page as it opened; it never passes the size page, so the
        // stored rule and height must stay as they were.
        SendMessageW(GetDlgItem(dialog.FormatPage().m_hWnd, IDOK), BM_CLICK, 0, 0);
        Pump();
    });
    EXPECT_EQ(Stored(u"ResizeRule"), 1u);
    EXPECT_EQ(Stored(u"ResizeHeight"), 240u);
}

// A batch from the image view: the folder shown is read again, so the written photo is there
// to step to, and the page view asks for the photos around the shown one again; the shown
// photo is not reloaded.
TEST_F(ViewerBatchChange, ImageViewReadsItsFolderAgainAfterARun)
{
    auto photo = ListedPhoto();
    ASSERT_TRUE(photo);
    RunningViewer viewer;
    CViewerView* view = viewer.Start();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->ShowViewerWnd(kWndImageView, 1, 0), 1);
    // A reference into the fake window that the viewer shows. The test sets its current photo and
    // folder here, and later reads from `calls` what the run asked of it.
    viewertest::FakeContent& content = viewer.factories.windows[kWndImageView]->content;
    content.current = photo.Get();
    content.firstFolder = m_listed.Get();

    // The dialog object is out of reach here, so the step works on window handles only. It
    // searches the direct children of the wizard, and the page's own control tells the right one
    // apart.
    steps.push_back([this](HWND hwnd) {
        // The wizard is made inside the run: its format page is the child with the page's
        // delete-source box.
        HWND format = nullptr;
        for (HWND child = GetWindow(hwnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            if (GetDlgItem(child, CDlgChangeAllFormat::kDeleteSource))
                format = child;
        ASSERT_NE(format, nullptr);
        SendDlgItemMessageW(format, CDlgChangeAllFormat::kFormat, CB_SETCURSEL, 2, 0); // PNG
        SendMessageW(format, WM_COMMAND, MAKEWPARAM(CDlgChangeAllFormat::kFormat, CBN_SELCHANGE), 0);
        SendMessageW(GetDlgItem(format, IDOK), BM_CLICK, 0, 0);
        Pump();
    });
    EXPECT_EQ(RunViewerBatchChange(*view, CDlgChangeAll::kFormat), 0);
    EXPECT_TRUE(fs::exists(tempDir() / "사진" / "a.png"));
    // m_listed was loaded before the run, when a.png did not exist. Finding it there now means
    // that this same folder object was read again.
    EXPECT_TRUE(m_listed->FindByNameRef(u"a.png")) << "the written photo is listed";
    EXPECT_TRUE(m_listed->FindByNameRef(u"a.jpg"));
    // The whole list of calls is compared, so a reload of the shown photo, or a second prefetch,
    // would fail here.
    EXPECT_EQ(content.calls, std::vector<std::string> { "prefetch -1" });

    // Takes the photo and the folder out of the fake content before the viewer is destroyed at the
    // end of the test.
    content.current = nullptr;
    content.firstFolder = nullptr;
}

// Only the photo windows offer their shown photo; the slideshow in front, or a photo window
// showing a folder or nothing, offers none and opens no dialog.
TEST_F(ViewerBatchChange, TheWindowInFrontDecidesWhatARunTakes)
{
    auto photo = ListedPhoto();
    ASSERT_TRUE(photo);
    RunningViewer viewer;
    CViewerView* view = viewer.Start();
    ASSERT_NE(view, nullptr);

    // Used as an index into the `shown` array below, so the two must keep the same order: photo,
    // folder, nothing.
    enum Shown { kPhoto, kFolder, kNothing };
    struct Case {
        const char* name;
        int window;
        Shown shown;
        bool taken;
    };
    // The slideshow row shows the very photo that the image view offers, so there the kind of
    // window alone makes the difference. The two rows after it use windows that do offer photos,
    // but with nothing fit to take.
    const Case cases[] = {
        { "image view with a photo", kWndImageView, kPhoto, true },
        { "full screen with a photo", kWndFullScreen, kPhoto, true },
        { "slideshow with a photo", kWndSlideShow, kPhoto, false },
        { "image view with a folder", kWndImageView, kFolder, false },
        { "full screen with nothing", kWndFullScreen, kNothing, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(view->ShowViewerWnd(c.window, 1, 0), 1);
        viewertest::FakeContent& content = viewer.factories.windows[c.window]->content;
        IZPContentBase* const shown[] = { photo.Get(), m_listed.Get(), nullptr };
        content.current = shown[c.shown];
        // Collected from the view directly, without a dialog. One photo must come back, the same
        // object that was put on show, or none at all, in which case a run ends with -1.
        const ContentList taken = CollectBatchPhotos(*view);
        ASSERT_EQ(taken.size(), c.taken ? 1u : 0u);
        if (c.taken)
            EXPECT_EQ(taken[0].Get(), photo.Get());
        else
            EXPECT_EQ(RunViewerBatchChange(*view), -1) << "no dialog";
        // Cleared in every round, so a window does not keep its content once the case is over.
        content.current = nullptr;
    }
    EXPECT_TRUE(steps.empty());
}

} // namespace viewer
