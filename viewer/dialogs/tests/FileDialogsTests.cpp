/*
 * Tests the viewer's rename, save-as and batch change dialogs against real files in a temporary
 * folder. Photos are written to disk first; a queued step then fills in the dialog that the tested
 * call opens, and the test checks the returned paths, the files and their content. Save-as choices
 * travel through a settings store to the registry, which several tests prepare or read directly.
 * The fixture starts and ends with a reset registry and answers message boxes through hooks, so
 * none of those can block a test.
 */
#include "DialogFixture.h"

#include "dialogs/file/ViewerFileDialogs.h"

#include "suite/batch/CDlgChangeAll.h"
#include "suite/batch/ChangeAllUi.h"
#include "suite/rename/CDlgRename.h"
#include "suite/saveas/CDlgSaveAs.h"
#include "suite/texts/DialogTexts.h"

#include "commctrl.h"
#include "winutf.h"

#include "content/bitmap/CZPLeadBitmap.h"
#include "content/folders/CZPFolder.h"
#include "content/folders/ContentManager.h"

#include "core/model/CZPRegDataChangeFormatDlg.h"
#include "core/app/ViewerStartup.h"
#include "common/files/AppFolders.h"
#include "common/registry/CRegistry.h"
#include "winreg.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace suite;

namespace viewer {

using namespace common;

using namespace content;

namespace fs = std::filesystem;

namespace {

using dialogtest::SelectedText;

// Creates the folder on the way, so a test needs no separate setup for it. The ASSERTs leave this
// helper alone; the test that called it runs on with the failure recorded.
void Photo(const fs::path& path, int width = 16, int height = 12)
{
    fs::create_directories(path.parent_path());
    CZPLeadBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateBlank(width, height, 24));
    ASSERT_TRUE(bitmap.SaveFile(path.u16string().c_str(), 10, 24, 26));
}

// Gives at most count bytes. A shorter file gives what it has, and one that cannot be opened gives
// an empty string, so a comparison fails plainly instead of reading padding zeros.
std::string Head(const fs::path& path, size_t count)
{
    std::ifstream in(path, std::ios::binary);
    std::string bytes(count, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(count));
    return bytes.substr(0, static_cast<size_t>(in.gcount()));
}

// The key in which the save-as tests seed and read back format, depth and quality, past the store
// class.
constexpr char16_t kFormatKey[] = u"SOFTWARE\\Tessaly Corporation\\Glimmora\\Dialog\\ChangeFormat";

// Clicks and then lets messages and painting run, so the effect of the click can be checked on the
// next line. The button may have ended the dialog by then.
void Press(HWND dialog, int id)
{
    SendMessageW(GetDlgItem(dialog, id), BM_CLICK, 0, 0);
    glimmora::test::PumpAndPaint();
}

// Adds to the dialog fixture a clean registry, a photo folder and a record of the message boxes.
class ViewerFileDialogs : public dialogtest::DialogTest {
protected:
    void SetUp() override
    {
        // The resets come before LoadFormatSettings, so nothing stored by an earlier test can be
        // read in.
        win32::ResetRegistryForTests();
        glimmora::detail::ResetUserDataFolderForTests();
        dialogtest::DialogTest::SetUp();
        LoadFormatSettings();
        // Two hooks are needed because the batch dialog shows its boxes by a route of its own.
        // Both note the text in boxes and answer OK at once, where a real box would wait for a
        // user.
        dialogtexts::SetMessageHook([this](const std::u16string& text, const std::u16string&, UINT) {
            boxes.push_back(text);
            return IDOK;
        });
        changeall::SetChangeAllMessageBoxHook([this](HWND, const std::u16string& text, const std::u16string&, UINT) {
            boxes.push_back(text);
            return IDOK;
        });
        folderPath = tempDir() / "사진";
    }
    void TearDown() override
    {
        // Both hooks capture this fixture, so they are removed while it still exists. The listed
        // folder is let go before the base class cleans up.
        changeall::SetChangeAllMessageBoxHook(nullptr);
        dialogtexts::SetMessageHook(nullptr);
        folder = {};
        dialogtest::DialogTest::TearDown();
        glimmora::detail::ResetUserDataFolderForTests();
        win32::ResetRegistryForTests();
    }
    // The folder listed as the viewer lists it, with `name` found in it.
    ContentRefPtr<IZPContentBase> Listed(const char16_t* name)
    {
        // The listing is kept in the member because tests go on using it beside the returned
        // photo. A second call replaces it, so a second photo of the same listing is fetched from
        // folder directly.
        folder = ContentRefPtr<CZPFolder>::Adopt(manager.CreateFolderForPath(folderPath.u16string().c_str()));
        EXPECT_TRUE(folder);
        // EXPECT does not stop the function, so a missing folder is answered with an empty
        // reference, which the tests catch with ASSERT.
        if (!folder)
            return {};
        int32_t hidden = 0;
        EXPECT_TRUE(folder->Load(hidden));
        auto item = folder->FindByNameRef(name);
        EXPECT_TRUE(item) << "not listed";
        return ContentRefPtr<IZPContentBase>(item.Get());
    }

    // Declared before folder, so it is destroyed after it.
    ContentManager manager;
    ContentRefPtr<CZPFolder> folder;
    fs::path folderPath;
    // Texts of the message boxes shown, in order.
    std::vector<std::u16string> boxes;
};

} // namespace

// A rename has to reach three places: the file on disk, the photo object that is being shown and
// the folder's listing.
TEST_F(ViewerFileDialogs, RenameRenamesTheShownPhotoOnDiskAndInItsFolder)
{
    Photo(folderPath / "a.jpg");
    auto photo = Listed(u"a.jpg");
    ASSERT_TRUE(photo);
    steps.push_back([this](HWND hwnd) {
        EXPECT_EQ(glimmora::test::WindowText(hwnd), u"파일 이름 바꾸기");
        Shot(hwnd, "Viewer_Rename");
        EXPECT_EQ(glimmora::test::WindowText(GetDlgItem(hwnd, kRenameEdit)), u"a.jpg") << "the current name";
        // Blanks on both sides show that the file gets the trimmed name and not the typed one.
        SetDlgItemTextW(hwnd, kRenameEdit, u"  봄 꽃.jpg ");
        Press(hwnd, IDOK);
    });
    EXPECT_TRUE(RenamePhotoThroughDialog(owner, *folder, *photo));
    EXPECT_FALSE(fs::exists(folderPath / "a.jpg"));
    EXPECT_TRUE(fs::exists(folderPath / "봄 꽃.jpg")) << "trimmed, as the dialog answers";
    // The same object as before now carries the new name; it is not fetched again.
    EXPECT_EQ(std::u16string(photo->GetName()), u"봄 꽃.jpg");
    EXPECT_TRUE(folder->FindByNameRef(u"봄 꽃.jpg"));
}

// Runs three refusals in a row on the same photo. Each must return false and leave a.jpg as it is,
// so that the next one starts from the same state.
TEST_F(ViewerFileDialogs, BadNamesAreRefusedByTheDialogAndATakenNameRenamesNothing)
{
    Photo(folderPath / "a.jpg", 16, 12);
    // Made with other dimensions than a.jpg, so that an overwritten b.jpg would show up as a
    // changed file size.
    Photo(folderPath / "b.jpg", 20, 10);
    const auto takenSize = fs::file_size(folderPath / "b.jpg");
    auto photo = Listed(u"a.jpg");
    ASSERT_TRUE(photo);

    // Names that would leave the folder keep the dialog open until it is cancelled.
    int refused = 0;
    // All four names are tried in one showing of the dialog, which also shows that a refusal
    // leaves it usable. The counter proves that the loop ran to its end.
    steps.push_back([&refused](HWND hwnd) {
        for (const char16_t* bad : { u"../a.jpg", u"sub/a.jpg", u"..", u"." }) {
            SetDlgItemTextW(hwnd, kRenameEdit, bad);
            Press(hwnd, IDOK);
            EXPECT_TRUE(IsWindowVisible(hwnd)) << "refused, the dialog stays";
            ++refused;
        }
        Press(hwnd, IDCANCEL);
    });
    EXPECT_FALSE(RenamePhotoThroughDialog(owner, *folder, *photo));
    EXPECT_EQ(refused, 4);
    EXPECT_TRUE(fs::exists(folderPath / "a.jpg"));
    // The place "../a.jpg" would have led to, as the photo folder lies directly in tempDir.
    EXPECT_FALSE(fs::exists(tempDir() / "a.jpg"));
    EXPECT_FALSE(fs::exists(folderPath / "sub"));

    // The name of another photo: neither file is replaced.
    steps.push_back([](HWND hwnd) {
        // The dialog itself accepts this name; the refusal comes from the rename, which finds it
        // taken.
        SetDlgItemTextW(hwnd, kRenameEdit, u"b.jpg");
        Press(hwnd, IDOK);
    });
    EXPECT_FALSE(RenamePhotoThroughDialog(owner, *folder, *photo));
    EXPECT_TRUE(fs::exists(folderPath / "a.jpg"));
    EXPECT_EQ(fs::file_size(folderPath / "b.jpg"), takenSize);
    EXPECT_EQ(std::u16string(photo->GetName()), u"a.jpg");

    // Only an extension: the dialog ends as cancelled.
    steps.push_back([](HWND hwnd) {
        // Blanks and an extension leave no name after trimming, so here OK closes the dialog and
        // no cancel click is needed.
        SetDlgItemTextW(hwnd, kRenameEdit, u" .jpg");
        Press(hwnd, IDOK);
    });
    EXPECT_FALSE(RenamePhotoThroughDialog(owner, *folder, *photo));
    EXPECT_TRUE(fs::exists(folderPath / "a.jpg"));
}

TEST_F(ViewerFileDialogs, SaveAsWritesThePhotoInTheChosenFormatUnderItsName)
{
    Photo(folderPath / "a.jpg", 30, 20);
    const std::u16string source = (folderPath / "a.jpg").u16string();
    steps.push_back([](HWND hwnd) {
        HWND combo = GetDlgItem(hwnd, saveasdlg::kFormat);
        SendMessageW(combo, CB_SETCURSEL, 1, 0); // PNG
        // CB_SETCURSEL does not notify the parent, so the selection change is sent by hand.
        // Without it the dialog would not learn of the new format.
        SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(saveasdlg::kFormat, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
        Press(hwnd, IDOK);
    });
    const std::vector<std::u16string> written = SavePhotoThroughDialog(owner, source);
    // Without a store the file keeps the source's name and gets no prefix. With an empty store the
    // prefix "new_" is on, as the later tests show.
    const fs::path png = folderPath / "a.png";
    ASSERT_EQ(written, std::vector<std::u16string> { png.u16string() });
    // The eight bytes every PNG file starts with, so this looks at the content and not at the
    // extension.
    EXPECT_EQ(Head(png, 8), std::string("\x89PNG\r\n\x1a\n", 8)) << "the format follows the name";
    CZPLeadBitmap bitmap;
    ASSERT_TRUE(bitmap.LoadFile(png.u16string().c_str(), 1));
    EXPECT_EQ(bitmap.GetWidth(), 30);
    EXPECT_EQ(bitmap.GetHeight(), 20);
    EXPECT_TRUE(fs::exists(folderPath / "a.jpg")) << "the source stays";

    // Cancelled, or no photo: nothing written and nothing to select.
    steps.push_back([](HWND hwnd) { Press(hwnd, IDCANCEL); });
    EXPECT_TRUE(SavePhotoThroughDialog(owner, source).empty());
    // No step is queued for the empty path: the call has to return without opening a dialog.
    EXPECT_TRUE(SavePhotoThroughDialog(owner, u"").empty());
}

// The selection bar's saves: the written picture is the selected part, at full or shown size.
TEST_F(ViewerFileDialogs, SaveAsWritesTheAreaOfThePhotoAtTheAskedSize)
{
    Photo(folderPath / "a.jpg", 60, 40);
    const std::u16string source = (folderPath / "a.jpg").u16string();
    struct Case {
        const char* name;
        // Selected part and scale. The written size is the part's size times the scale: from 10 to
        // 40 and 5 to 25 is 30 by 20, and 60 by 40 at 2.0. An empty rectangle stands for the whole
        // photo, so 60 by 40 at 0.5 gives 30 by 20.
        SaveAsArea area;
        int width, height;
    };
    const Case cases[] = {
        { "selection at full size", { { 10, 5, 40, 25 }, 1.0 }, 30, 20 },
        { "selection at 200 %", { { 10, 5, 40, 25 }, 2.0 }, 60, 40 },
        { "whole photo at 50 %", { {}, 0.5 }, 30, 20 },
    };
    const fs::path png = folderPath / "a.png";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        steps.push_back([](HWND hwnd) {
            HWND combo = GetDlgItem(hwnd, saveasdlg::kFormat);
            SendMessageW(combo, CB_SETCURSEL, 1, 0); // PNG
            SendMessageW(
                hwnd, WM_COMMAND, MAKEWPARAM(saveasdlg::kFormat, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
            // The cases write the same a.png one after the other. Overwriting keeps the name
            // fixed, so the file loaded below is the one just written.
            SendDlgItemMessageW(hwnd, saveasdlg::kDuplicates, CB_SETCURSEL, 1, 0); // overwrite
            Press(hwnd, IDOK);
        });
        ASSERT_EQ(SavePhotoThroughDialog(owner, source, c.area), std::vector<std::u16string> { png.u16string() });
        CZPLeadBitmap bitmap;
        ASSERT_TRUE(bitmap.LoadFile(png.u16string().c_str(), 1));
        EXPECT_EQ(bitmap.GetWidth(), c.width);
        EXPECT_EQ(bitmap.GetHeight(), c.height);
    }

    // An area off the photo writes nothing rather than the whole photo.
    fs::remove(png);
    // Starts an empty record, so a box found afterwards belongs to the save that follows.
    boxes.clear();
    steps.push_back([](HWND hwnd) {
        HWND combo = GetDlgItem(hwnd, saveasdlg::kFormat);
        SendMessageW(combo, CB_SETCURSEL, 1, 0);
        SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(saveasdlg::kFormat, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
        Press(hwnd, IDOK);
    });
    // The part begins at 100, 100, beyond the 60 by 40 photo, so nothing of it overlaps.
    EXPECT_TRUE(SavePhotoThroughDialog(owner, source, { { 100, 100, 120, 120 }, 1.0 }).empty());
    // The earlier a.png was removed above, so a single entry means that no file, not even a
    // partial one, was written.
    EXPECT_EQ(std::distance(fs::directory_iterator(folderPath), {}), 1) << "only the source";
    EXPECT_FALSE(boxes.empty()) << "the failure is told";
}

// The dialog's choices live in the viewer's change-format store: a later dialog, with a store
// read afresh from the registry, shows them.
TEST_F(ViewerFileDialogs, SaveAsRemembersItsChoicesInTheViewersStore)
{
    Photo(folderPath / "a.jpg", 30, 20);
    const std::u16string source = (folderPath / "a.jpg").u16string();
    CZPRegDataChangeFormatDlg store;
    steps.push_back([](HWND hwnd) {
        EXPECT_EQ(IsDlgButtonChecked(hwnd, saveasdlg::kOwnFolder), BST_CHECKED) << "nothing stored yet";
        EXPECT_EQ(IsDlgButtonChecked(hwnd, saveasdlg::kAddPrefix), BST_CHECKED);
        EXPECT_EQ(glimmora::test::WindowText(GetDlgItem(hwnd, saveasdlg::kPrefix)), u"new_");
        // Changes every choice from its opening state: sub folder instead of own folder, prefix
        // off, and another rule for duplicates. A value that was not saved would show up later as
        // its default.
        Press(hwnd, saveasdlg::kSubFolderRadio);
        SetDlgItemTextW(hwnd, saveasdlg::kSubFolder, u"작게");
        Press(hwnd, saveasdlg::kAddPrefix);
        SendDlgItemMessageW(hwnd, saveasdlg::kDuplicates, CB_SETCURSEL, 2, 0);
        Press(hwnd, IDOK);
    });
    // The path proves the choices were used in this save as well: the file is in the sub folder
    // and has no prefix.
    EXPECT_EQ(SavePhotoThroughDialog(owner, source, {}, &store),
        std::vector<std::u16string> { (folderPath / "작게" / "a.jpg").u16string() });

    // Built after the first dialog was confirmed, so it can have the choices from the registry
    // alone.
    CZPRegDataChangeFormatDlg fresh;
    steps.push_back([](HWND hwnd) {
        EXPECT_EQ(IsDlgButtonChecked(hwnd, saveasdlg::kSubFolderRadio), BST_CHECKED);
        EXPECT_EQ(IsDlgButtonChecked(hwnd, saveasdlg::kOwnFolder), BST_UNCHECKED);
        // The sub folder's edit must be enabled along with its radio button, not just filled in.
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(hwnd, saveasdlg::kSubFolder)));
        EXPECT_EQ(glimmora::test::WindowText(GetDlgItem(hwnd, saveasdlg::kSubFolder)), u"작게");
        EXPECT_EQ(IsDlgButtonChecked(hwnd, saveasdlg::kAddPrefix), BST_UNCHECKED);
        EXPECT_EQ(SendDlgItemMessageW(hwnd, saveasdlg::kDuplicates, CB_GETCURSEL, 0, 0), 2);
        Press(hwnd, IDCANCEL);
    });
    EXPECT_TRUE(SavePhotoThroughDialog(owner, source, {}, &fresh).empty());
    // The second dialog was cancelled, so the store still has what the first one saved; 1 is the
    // sub folder choice.
    EXPECT_EQ(fresh.GetSavePathRadioSelect(), 1);
    EXPECT_EQ(fresh.GetSaveSubFolder(), u"작게");
    EXPECT_EQ(fresh.GetCheckAddName(), 0);
    EXPECT_EQ(fresh.GetImageOverlap(), 2);

    // Without a store the dialog shows its defaults and keeps nothing.
    steps.push_back([](HWND hwnd) {
        // The registry holds the sub folder choice by now, yet a dialog without a store shows its
        // own default.
        EXPECT_EQ(IsDlgButtonChecked(hwnd, saveasdlg::kOwnFolder), BST_CHECKED);
        Press(hwnd, IDCANCEL);
    });
    EXPECT_TRUE(SavePhotoThroughDialog(owner, source).empty());
}

TEST_F(ViewerFileDialogs, ChangeFormatOpensOnTheFormatPageAndWritesBothSelectedPhotos)
{
    Photo(folderPath / "a.jpg", 30, 20);
    Photo(folderPath / "b.jpg", 10, 40);
    auto a = Listed(u"a.jpg");
    // Fetched from the listing that already exists. Another call to Listed would replace the
    // folder that a belongs to.
    auto b = folder->FindByNameRef(u"b.jpg");
    ASSERT_TRUE(a && b);

    CDlgChangeAll dialog;
    // The items are passed as plain pointers, so a and b keep their photos alive until the dialog
    // is done.
    dialog.SetItems({ a.Get(), b.Get() });
    // Skips the task choice: the dialog opens on the format page with just the format task ticked.
    dialog.SetStartTask(CDlgChangeAll::kFormat);
    steps.push_back([&](HWND hwnd) {
        EXPECT_EQ(dialog.GetStep(), CDlgChangeAll::kFormatStep) << "no task choice first";
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(hwnd, CDlgChangeAll::kIntroNext)));
        EXPECT_EQ(IsDlgButtonChecked(hwnd, CDlgChangeAll::kFormatCheck), BST_CHECKED);
        EXPECT_EQ(IsDlgButtonChecked(hwnd, CDlgChangeAll::kSizeCheck), BST_UNCHECKED);
        HWND format = dialog.FormatPage().m_hWnd;
        ASSERT_TRUE(IsWindowVisible(format));
        Shot(hwnd, "Viewer_ChangeFormatOnly");
        // In this page's list PNG is entry 2, while in the save-as dialog it is entry 1.
        SendDlgItemMessageW(format, CDlgChangeAllFormat::kFormat, CB_SETCURSEL, 2, 0);
        SendMessageW(format, WM_COMMAND, MAKEWPARAM(CDlgChangeAllFormat::kFormat, CBN_SELCHANGE), 0);
        // OK of the page, not of the frame: it starts the conversion, and the dialog ends when
        // that is finished.
        Press(format, IDOK);
    });
    // A finished run gives 0 and not IDOK.
    EXPECT_EQ(dialog.DoModal(owner), 0);
    std::vector<std::u16string> results;
    dialog.GetResults(results);
    ASSERT_EQ(results.size(), 2u);
    for (const auto& result : results) {
        EXPECT_EQ(fs::path(result).extension(), ".png");
        // Compares the first bytes too, since a renamed JPG would pass the check of the extension.
        EXPECT_EQ(Head(result, 4), std::string("\x89PNG", 4));
    }
    EXPECT_TRUE(fs::exists(folderPath / "a.jpg"));
}

// Walks the pages by calling GoNext and GoPrev directly. Forward goes from size to format, back
// goes from format to size to the task choice, although the dialog did not start there.
TEST_F(ViewerFileDialogs, ChangeSizeOpensOnTheSizePageAndGoesOnToTheFormatPage)
{
    Photo(folderPath / "a.jpg", 30, 20);
    auto a = Listed(u"a.jpg");
    ASSERT_TRUE(a);
    CDlgChangeAll dialog;
    dialog.SetItems({ a.Get() });
    dialog.SetStartTask(CDlgChangeAll::kSize);
    steps.push_back([&](HWND hwnd) {
        EXPECT_EQ(dialog.GetStep(), CDlgChangeAll::kSizeStep);
        EXPECT_TRUE(IsWindowVisible(dialog.SizePage().m_hWnd));
        EXPECT_EQ(dialog.SizePage().RowCount(), 1);
        dialog.GoNext();
        EXPECT_EQ(dialog.GetStep(), CDlgChangeAll::kFormatStep) << "the size task alone skips the name page";
        dialog.GoPrev();
        EXPECT_EQ(dialog.GetStep(), CDlgChangeAll::kSizeStep);
        dialog.GoPrev();
        EXPECT_EQ(dialog.GetStep(), CDlgChangeAll::kIntro) << "and back to the task choice";
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(hwnd, CDlgChangeAll::kIntroNext)));
        // Ends the dialog from the step, because no conversion is run that would close it.
        dialog.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(dialog.DoModal(owner), IDCANCEL);
}

// The format, its quality and depth come back as they were left; what the dialog does not
// offer (or a value of the wrong type) shows the dialog's default instead.
TEST_F(ViewerFileDialogs, SaveAsShowsTheRememberedFormatQualityAndDepth)
{
    Photo(folderPath / "a.jpg", 30, 20);
    const std::u16string source = (folderPath / "a.jpg").u16string();
    struct Stored {
        const char16_t* name;
        DWORD value;
    };
    struct Case {
        const char* name;
        // Values written to the registry before the dialog opens. Those left out stay missing,
        // which tests the defaults.
        std::vector<Stored> stored;
        const char16_t* textFormat; // stored as text: the wrong type
        const char16_t* format;
        const char16_t* bits; // empty for JPG, whose depth list is hidden
        int quality;
    };
    // Every expectation is the stored value if the dialog offers it, and otherwise the default.
    // GIF with 24 bits shows 8, because GIF has no such entry. Quality 0, 40, 70 and 100 are shown
    // as stored, whereas 1, 101 and -3 fall back to 90.
    const Case cases[] = {
        { "nothing stored", {}, nullptr, u"JPG", u"", 90 },
        { "PNG at 32 bits", { { u"Format", 75 }, { u"BitsPerPixel", 32 }, { u"Quality", 70 } }, nullptr, u"PNG", u"32",
            70 },
        { "GIF has no 24 bits", { { u"Format", 2 }, { u"BitsPerPixel", 24 } }, nullptr, u"GIF", u"8", 90 },
        { "TIF at 8 bits, best quality", { { u"Format", 3 }, { u"BitsPerPixel", 8 }, { u"Quality", 100 } }, nullptr,
            u"TIF", u"8", 100 },
        { "BMP without a depth", { { u"Format", 6 }, { u"BitsPerPixel", 0 } }, nullptr, u"BMP", u"24", 90 },
        { "quality 0 is kept", { { u"Quality", 0 } }, nullptr, u"JPG", u"", 0 },
        { "PCX is not offered, 101 is too high", { { u"Format", 1 }, { u"Quality", 101 } }, nullptr, u"JPG", u"", 90 },
        { "unknown format, quality 1 never kept", { { u"Format", 999 }, { u"Quality", 1 } }, nullptr, u"JPG", u"", 90 },
        { "negative quality", { { u"Format", 75 }, { u"Quality", DWORD(-3) } }, nullptr, u"PNG", u"24", 90 },
        { "format as text", { { u"Quality", 40 } }, u"PNG", u"JPG", u"", 40 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRegistry registry(HKEY_CURRENT_USER);
        // The cases share one registry, so values of the previous case are removed first; a case
        // would otherwise see what it did not store.
        for (const char16_t* name : { u"Format", u"Quality", u"BitsPerPixel" })
            registry.Delete(kFormatKey, name);
        for (const Stored& v : c.stored) {
            ASSERT_TRUE(registry.WriteDword(kFormatKey, v.name, v.value));
        }
        if (c.textFormat) {
            ASSERT_TRUE(registry.WriteString(kFormatKey, u"Format", c.textFormat));
        }
        // Created after the registry is filled, so that it can read the values of this case.
        CZPRegDataChangeFormatDlg store;
        steps.push_back([&c](HWND hwnd) {
            EXPECT_EQ(SelectedText(GetDlgItem(hwnd, saveasdlg::kFormat)), c.format);
            HWND bits = GetDlgItem(hwnd, saveasdlg::kBits);
            // For JPG the depth list is hidden, and its selection is not looked at; the
            // expectation is then the empty text.
            EXPECT_EQ(IsWindowVisible(bits) ? SelectedText(bits) : std::u16string(), c.bits);
            EXPECT_EQ(glimmora::test::WindowText(GetDlgItem(hwnd, saveasdlg::kQuality)),
                win32::FromUtf8(std::to_string(c.quality)));
            // Edit and track bar show the same number and must agree from the start.
            EXPECT_EQ(SendMessageW(GetDlgItem(hwnd, saveasdlg::kTrackBar), TBM_GETPOS, 0, 0), c.quality);
            Press(hwnd, IDCANCEL);
        });
        EXPECT_TRUE(SavePhotoThroughDialog(owner, source, {}, &store).empty());
    }
}

// Compares the registry after OK with the registry after a cancelled dialog, in which quality and
// format were changed too.
TEST_F(ViewerFileDialogs, SaveAsKeepsTheFormatOnOkOnly)
{
    Photo(folderPath / "a.jpg", 30, 20);
    const std::u16string source = (folderPath / "a.jpg").u16string();
    CRegistry registry(HKEY_CURRENT_USER);
    auto stored = [&registry](const char16_t* name) {
        // A start value that no expectation uses, so a missing registry value is not mistaken for
        // a stored one.
        DWORD value = 12345;
        registry.ReadDword(kFormatKey, name, value);
        return value;
    };
    // Selects the format and notifies the dialog first, then the depth, because the depths on
    // offer depend on the format.
    auto choose = [](HWND hwnd, int format, int bits) {
        HWND combo = GetDlgItem(hwnd, saveasdlg::kFormat);
        SendMessageW(combo, CB_SETCURSEL, WPARAM(format), 0);
        SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(saveasdlg::kFormat, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
        SendDlgItemMessageW(hwnd, saveasdlg::kBits, CB_SETCURSEL, WPARAM(bits), 0);
    };

    CZPRegDataChangeFormatDlg store;
    steps.push_back([&choose](HWND hwnd) {
        // Entered before the format changes, so this also shows that a quality typed for JPG
        // survives the switch to PNG.
        SetDlgItemTextW(hwnd, saveasdlg::kQuality, u"55");
        choose(hwnd, 1, 2); // PNG, 8 bits
        Press(hwnd, IDOK);
    });
    // The store is new and the prefix was left ticked, which makes the name new_a.png.
    ASSERT_EQ(SavePhotoThroughDialog(owner, source, {}, &store),
        std::vector<std::u16string> { (folderPath / "new_a.png").u16string() });
    // PNG is stored under the number 75 and not as its position 1 in the list; the depth is
    // likewise stored as 8 and not as entry 2.
    EXPECT_EQ(stored(u"Format"), 75u);
    EXPECT_EQ(stored(u"BitsPerPixel"), 8u);
    EXPECT_EQ(stored(u"Quality"), 55u);

    // A cancelled dialog keeps nothing of what was changed in it.
    CZPRegDataChangeFormatDlg again;
    // Checks first that PNG with 8 bits came back, then changes quality and format and cancels.
    steps.push_back([this, &choose](HWND hwnd) {
        EXPECT_EQ(SelectedText(GetDlgItem(hwnd, saveasdlg::kFormat)), u"PNG");
        EXPECT_EQ(SelectedText(GetDlgItem(hwnd, saveasdlg::kBits)), u"8");
        Shot(hwnd, "Viewer_SaveAsRemembered");
        SetDlgItemTextW(hwnd, saveasdlg::kQuality, u"20");
        choose(hwnd, 3, 0); // GIF
        Press(hwnd, IDCANCEL);
    });
    EXPECT_TRUE(SavePhotoThroughDialog(owner, source, {}, &again).empty());
    // Still the values of the confirmed dialog: neither the quality 20 nor GIF has reached the
    // registry.
    EXPECT_EQ(stored(u"Format"), 75u);
    EXPECT_EQ(stored(u"BitsPerPixel"), 8u);
    EXPECT_EQ(stored(u"Quality"), 55u);
}

} // namespace viewer
