/*
 * Drives the rename and wallpaper dialogs through their controls and checks what they return, draw
 * and store. A test prepares its input, pushes a step onto the fixture's queue and then calls
 * DoModal, during which the step receives the dialog's window. The step has to be queued first,
 * and it has to end with a click that closes the dialog, because DoModal does not return before
 * that. The registry, the monitor list and the wallpaper dialog's failure reporter outlive a
 * single dialog, so the fixture resets them between tests.
 */
#include "BatchDialogFixture.h"
#include "PhotoFiles.h"

#include "suite/rename/CDlgRename.h"
#include "suite/wallpaper/CDlgCreateWPaper.h"

#include "common/registry/CRegistry.h"
#include "usertest.h"
#include "winreg.h"

#include <gtest/gtest.h>

using namespace suite;

using namespace common;

namespace fs = std::filesystem;
using namespace batchtest;
using glimmora::test::WindowText;

namespace {

class SmallDialogs : public BatchDialogTest {
protected:
    void SetUp() override
    {
        // Cleared ahead of the base set-up, so that the base already starts without values left by
        // an earlier test; the tear-down mirrors this by clearing after the base.
        win32::ResetRegistryForTests();
        BatchDialogTest::SetUp();
    }
    void TearDown() override
    {
        // The reporter is static and may hold a lambda that refers to a finished test's locals,
        // such as a counter on its stack, so it must not survive the test.
        CDlgCreateWPaper::SetFailureReporter(nullptr);
        user::test::ResetMonitors();
        BatchDialogTest::TearDown();
        win32::ResetRegistryForTests();
    }
};

TEST_F(SmallDialogs, WallpaperModesFromTheRegistryTheFramedPreviewAndWhatOkWrites)
{
    // The Korean file name makes the later comparison of the stored path also cover characters
    // outside ASCII.
    const fs::path photo = Photo(tempDir() / "산.jpg", 64, 48);
    CRegistry registry(HKEY_CURRENT_USER);
    {
        // No key yet: stretch.
        CDlgCreateWPaper dialog;
        dialog.SetPhotoPath(photo.u16string());
        // The lambda may capture locals by reference because it runs inside the DoModal call
        // below, while they are still alive.
        steps.push_back([&](HWND hwnd) {
            EXPECT_EQ(IsDlgButtonChecked(hwnd, kStretchRadio), static_cast<UINT>(BST_CHECKED));
            EXPECT_EQ(dialog.GetStyle(), 0);
            // The preview sits in a one-pixel frame of RGB(4, 0, 0) (Pixel reads 0xRRGGBB), the photo inside it.
            const RECT preview = dialog.GetPreviewRect();
            EXPECT_EQ(preview.top, 53);
            EXPECT_EQ(preview.bottom - preview.top, kPreviewHeight);
            const int middleY = (preview.top + preview.bottom) / 2;
            const int middleX = (preview.left + preview.right) / 2;
            // RECT's right and bottom are exclusive: the frame's left column is at left - 1, but
            // its right column is at right itself, not right + 1. Top and bottom follow the same
            // pattern.
            EXPECT_EQ(Pixel(hwnd, preview.left - 1, middleY), 0x040000u);
            EXPECT_EQ(Pixel(hwnd, preview.right, middleY), 0x040000u);
            EXPECT_EQ(Pixel(hwnd, middleX, preview.top - 1), 0x040000u);
            EXPECT_EQ(Pixel(hwnd, middleX, preview.bottom), 0x040000u);
            EXPECT_NE(Pixel(hwnd, preview.left - 2, middleY), 0x040000u) << "the frame is one pixel wide";
            // Compares the preview's middle with the dialog's background just outside the frame's
            // corner; equal colours would mean an empty preview.
            EXPECT_NE(Pixel(hwnd, (preview.left + preview.right) / 2, (preview.top + preview.bottom) / 2),
                Pixel(hwnd, preview.left - 4, preview.top - 4))
                << "something is drawn inside the frame";
            Click(GetDlgItem(hwnd, IDCANCEL));
        });
        EXPECT_EQ(dialog.DoModal(owner), IDCANCEL);
        EXPECT_FALSE(registry.KeyExists(CDlgCreateWPaper::kKey)) << "Cancel writes nothing";
    }
    // A stored mode out of range is taken as stretch (it is never handed on or written back).
    registry.WriteDword(CDlgCreateWPaper::kKey, u"Type", 7);
    CDlgCreateWPaper::SetFailureReporter([](HWND) {});
    CDlgCreateWPaper dialog;
    dialog.SetPhotoPath(photo.u16string());
    steps.push_back([&](HWND hwnd) {
        EXPECT_EQ(IsDlgButtonChecked(hwnd, kStretchRadio), static_cast<UINT>(BST_CHECKED));
        EXPECT_EQ(dialog.GetStyle(), 0);
        Click(GetDlgItem(hwnd, kCenterRadio));
        EXPECT_EQ(dialog.GetStyle(), 2);
        Click(GetDlgItem(hwnd, IDOK));
    });
    // The return value is left unchecked: this part is about what OK puts in the registry, not
    // about whether the wallpaper could be set.
    dialog.DoModal(owner);
    CDlgCreateWPaper::SetFailureReporter(nullptr);
    // Starts at a number that is not a mode, so a read that leaves it untouched cannot pass for
    // the expected 2.
    DWORD value = 9;
    EXPECT_TRUE(registry.ReadDword(CDlgCreateWPaper::kKey, u"Type", value));
    EXPECT_EQ(value, 2u);
    // The index 0 goes with the value named "0" under the photo key, which holds the path.
    EXPECT_TRUE(registry.ReadDword(CDlgCreateWPaper::kKey, u"CurrentPhoto", value));
    EXPECT_EQ(value, 0u);
    std::u16string stored;
    EXPECT_TRUE(registry.ReadString(CDlgCreateWPaper::kPhotoKey, u"0", stored));
    EXPECT_EQ(stored, photo.u16string());
}

// The preview has the primary monitor's shape: 148 high, its width the monitor's aspect times
// 148 cut to a whole pixel, centred across the dialog. OK leaves one photo under PhotoPath.
TEST_F(SmallDialogs, WallpaperPreviewHasThePrimaryMonitorsShapeAndOkKeepsOnePhotoPath)
{
    const fs::path photo = Photo(tempDir() / "바다.jpg", 64, 48);
    CRegistry registry(HKEY_CURRENT_USER);
    struct Case {
        const char* name;
        RECT primary;
        // The expected preview width in pixels.
        int width;
    };
    const Case cases[] = {
        { "16:9, 1.777... x 148 = 263.1", { 0, 0, 1920, 1080 }, 263 },
        { "4:3, 1.333... x 148 = 197.3", { 0, 0, 1024, 768 }, 197 },
        { "5:4, 1.25 x 148 = 185 exactly", { 0, 0, 1280, 1024 }, 185 },
        { "upright 9:16, 0.5625 x 148 = 83.25", { 0, 0, 1080, 1920 }, 83 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        user::DisplayMonitor primary;
        primary.bounds = c.primary;
        primary.work = c.primary;
        primary.primary = true;
        // A wider monitor beside it plays no part.
        user::DisplayMonitor other;
        // Its aspect is 3000 / 1000 = 3, which would give a preview 444 wide, so picking the wrong
        // monitor shows in every case.
        other.bounds = { c.primary.right, 0, c.primary.right + 3000, 1000 };
        other.work = other.bounds;
        user::test::SetMonitors({ primary, other });
        // Planted again in each round, since the OK of the round before removed it. Overwriting
        // value "0" alone would leave this one behind and fail the last check.
        registry.WriteString(CDlgCreateWPaper::kPhotoKey, u"1", u"/old/second.jpg");
        CDlgCreateWPaper::SetFailureReporter([](HWND) {});
        CDlgCreateWPaper dialog;
        dialog.SetPhotoPath(photo.u16string());
        steps.push_back([&](HWND hwnd) {
            const RECT preview = dialog.GetPreviewRect();
            RECT client {};
            GetClientRect(hwnd, &client);
            EXPECT_EQ(preview.right - preview.left, c.width);
            // Both halves are cut to whole pixels: a width of 263 puts 131 pixels left of the
            // middle and 132 right of it.
            EXPECT_EQ(preview.left, client.right / 2 - c.width / 2);
            EXPECT_EQ(preview.top, 53);
            EXPECT_EQ(preview.bottom, 53 + 148);
            Click(GetDlgItem(hwnd, IDOK));
        });
        dialog.DoModal(owner);
        CDlgCreateWPaper::SetFailureReporter(nullptr);
        std::u16string stored;
        EXPECT_TRUE(registry.ReadString(CDlgCreateWPaper::kPhotoKey, u"0", stored));
        EXPECT_EQ(stored, photo.u16string());
        EXPECT_FALSE(registry.ReadString(CDlgCreateWPaper::kPhotoKey, u"1", stored)) << "the key was made afresh";
    }
}

} // namespace

// OK strips blanks and tabs from both ends and then decides: a usable name is kept, while an empty
// one or a bare extension closes the dialog with IDCANCEL although OK was clicked.
TEST_F(SmallDialogs, RenameTrimsAndRefusesEmptyNames)
{
    struct Case {
        const char* name;
        std::u16string typed;
        INT_PTR result;
        // Compared only when the result is IDOK; the refused cases leave it empty.
        std::u16string kept;
    };
    const Case cases[] {
        { "blanks around", u"  holiday.jpg  ", IDOK, u"holiday.jpg" },
        { "only an extension", u".jpg", IDCANCEL, u"" },
        { "only blanks", u"   ", IDCANCEL, u"" },
        { "Korean", u"여름 바다.png", IDOK, u"여름 바다.png" },
        { "dots inside the name", u"\ta.b.c.jpg\t", IDOK, u"a.b.c.jpg" },
        { "no extension at all", u"README", IDOK, u"README" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDlgRename dialog;
        dialog.SetName(u"old.jpg");
        steps.push_back([&](HWND hwnd) {
            EXPECT_EQ(WindowText(GetDlgItem(hwnd, kRenameEdit)), u"old.jpg");
            SetDlgItemTextW(hwnd, kRenameEdit, c.typed.c_str());
            Click(GetDlgItem(hwnd, IDOK));
        });
        EXPECT_EQ(dialog.DoModal(owner), c.result);
        if (c.result == IDOK) {
            EXPECT_EQ(dialog.GetName(), c.kept);
        }
    }
    {
        CDlgRename cancelled;
        cancelled.SetName(u"old.jpg");
        steps.push_back([&](HWND hwnd) {
            SetDlgItemTextW(hwnd, kRenameEdit, u"new.jpg");
            Click(GetDlgItem(hwnd, IDCANCEL));
        });
        EXPECT_EQ(cancelled.DoModal(owner), IDCANCEL);
        // Only rules out the typed name; what GetName answers after Cancel is not fixed here.
        EXPECT_NE(cancelled.GetName(), u"new.jpg") << "Cancel takes nothing";
    }
    // A name reaching into another folder keeps the dialog open.
    CDlgRename dialog;
    steps.push_back([&](HWND hwnd) {
        SetDlgItemTextW(hwnd, kRenameEdit, u"../x.jpg");
        Click(GetDlgItem(hwnd, IDOK));
        // Unlike an empty name, which closes the dialog, this one leaves it up, so the step has to
        // click Cancel itself to let DoModal return.
        EXPECT_TRUE(IsWindowVisible(hwnd));
        Click(GetDlgItem(hwnd, IDCANCEL));
    });
    EXPECT_EQ(dialog.DoModal(owner), IDCANCEL);
}

TEST_F(SmallDialogs, WallpaperPreviewsTheGivenPhotoAndCancelKeepsTheStoredMode)
{
    const fs::path photo = Photo(tempDir() / "바다.jpg", 64, 48);
    CRegistry registry(HKEY_CURRENT_USER);
    registry.WriteDword(CDlgCreateWPaper::kKey, u"Type", 2);
    CDlgCreateWPaper dialog;
    dialog.SetPhotoPath(photo.u16string());
    steps.push_back([&](HWND hwnd) {
        EXPECT_EQ(IsDlgButtonChecked(hwnd, kCenterRadio), static_cast<UINT>(BST_CHECKED));
        MONITORINFO info {};
        // GetMonitorInfoW fails unless cbSize is filled in beforehand.
        info.cbSize = sizeof info;
        GetMonitorInfoW(MonitorFromPoint(POINT { 0, 0 }, MONITOR_DEFAULTTOPRIMARY), &info);
        const float aspect = static_cast<float>(info.rcMonitor.right - info.rcMonitor.left)
            / static_cast<float>(info.rcMonitor.bottom - info.rcMonitor.top);
        const RECT preview = dialog.GetPreviewRect();
        // The cast cuts the fraction off rather than rounding, and the dialog's width has to agree
        // to the pixel.
        EXPECT_EQ(preview.right - preview.left, static_cast<int>(aspect * kPreviewHeight));
        // Changes the mode away from the stored 2 before cancelling; without this, the check that
        // 2 is still stored would prove nothing.
        Click(GetDlgItem(hwnd, kTileRadio));
        EXPECT_EQ(dialog.GetStyle(), 1);
        Shot(hwnd, "Wallpaper_Editor");
        Click(GetDlgItem(hwnd, IDCANCEL));
    });
    EXPECT_EQ(dialog.DoModal(owner), IDCANCEL);
    DWORD type = 9;
    EXPECT_TRUE(registry.ReadDword(CDlgCreateWPaper::kKey, u"Type", type));
    EXPECT_EQ(type, 2u);

    // No photo given and none to find: nothing to set, the dialog closes at once.
    CDlgCreateWPaper empty;
    // No step is queued for this dialog, so nothing here would close it if it stayed open.
    EXPECT_EQ(empty.DoModal(owner), IDCANCEL);
    EXPECT_TRUE(steps.empty());

    // A photo that cannot be set is reported, not taken for a success.
    int told = 0;
    // Counting, rather than setting a flag, also catches a failure reported twice.
    CDlgCreateWPaper::SetFailureReporter([&](HWND) { ++told; });
    CDlgCreateWPaper missing;
    // The file is never created, so OK has nothing to set: the dialog then ends with IDCANCEL and
    // a result of -1.
    missing.SetPhotoPath((tempDir() / "gone.jpg").u16string());
    steps.push_back([&](HWND hwnd) { Click(GetDlgItem(hwnd, IDOK)); });
    EXPECT_EQ(missing.DoModal(owner), IDCANCEL);
    EXPECT_EQ(told, 1);
    EXPECT_EQ(missing.GetResult(), -1);
}

// The preview is the screen in small with the photo laid out in the chosen way, drawn afresh
// when the way changes: stretched over the whole preview, tiled, or alone in the middle.
TEST_F(SmallDialogs, WallpaperPreviewLaysThePhotoOutInTheChosenWay)
{
    const fs::path photo = tempDir() / "반반.png";
    constexpr int kPhotoWidth = 64;
    // Left half red, right half blue: the colour at a point tells which part of the photo was
    // drawn there.
    phototest::WritePhoto(photo, kPhotoWidth, 48, phototest::kRed, phototest::kBlue);
    user::DisplayMonitor primary;
    primary.bounds = { 0, 0, 1024, 768 };
    primary.work = primary.bounds;
    primary.primary = true;
    user::test::SetMonitors({ primary });
    // Thresholds instead of exact colours, because scaling the photo down to the preview can blend
    // neighbouring pixels.
    const auto red = [](uint32_t c) { return (c >> 16) > 200 && (c & 0xFF) < 80; };
    const auto blue = [](uint32_t c) { return (c & 0xFF) > 200 && (c >> 16) < 80; };
    CDlgCreateWPaper dialog;
    dialog.SetPhotoPath(photo.u16string());
    steps.push_back([&](HWND hwnd) {
        const RECT p = dialog.GetPreviewRect();
        const int width = p.right - p.left;
        const int middleY = (p.top + p.bottom) / 2;
        // A preview column that shows screen pixels well inside a red (left) half of a tile,
        // in the right half of the screen where the stretched photo is blue.
        const int screen = GetSystemMetrics(SM_CXSCREEN);
        int column = -1;
        // With a 1024 screen and a preview 197 wide the search starts at column 123, which covers
        // screen pixels 639 to 644, or 63 to 4 within a tile. It crosses a tile edge and only the
        // last condition rejects it. Column 124 covers 644 to 649, or 4 to 9, well inside the red
        // half, and is taken.
        for (int c = width * 5 / 8; c < width - 2 && column < 0; ++c) {
            const int from = c * screen / width, to = (c + 1) * screen / width;
            if (from % kPhotoWidth >= 4 && to % kPhotoWidth <= kPhotoWidth / 2 - 4 && to % kPhotoWidth > from % kPhotoWidth)
                column = c;
        }
        ASSERT_GE(column, 0);

        ASSERT_EQ(dialog.GetStyle(), 0);
        EXPECT_TRUE(red(Pixel(hwnd, p.left + 2, p.top + 2))) << std::hex << Pixel(hwnd, p.left + 2, p.top + 2);
        EXPECT_TRUE(blue(Pixel(hwnd, p.left + column, middleY)));
        EXPECT_TRUE(blue(Pixel(hwnd, p.right - 3, p.bottom - 3)));

        Click(GetDlgItem(hwnd, kTileRadio));
        // Lets pending messages run, so the preview is repainted before its pixels are read.
        Pump();
        EXPECT_TRUE(red(Pixel(hwnd, p.left + 2, p.top + 2)));
        // The same pixel was blue when stretched, so red here shows that the layout really
        // changed.
        EXPECT_TRUE(red(Pixel(hwnd, p.left + column, middleY))) << std::hex << Pixel(hwnd, p.left + column, middleY);

        Click(GetDlgItem(hwnd, kCenterRadio));
        Pump();
        EXPECT_FALSE(red(Pixel(hwnd, p.left + 2, p.top + 2))) << "the screen around the photo";
        EXPECT_FALSE(blue(Pixel(hwnd, p.right - 3, p.bottom - 3)));
        // At this scale the 64-pixel photo is about 12 preview pixels wide, 6 to each side of the
        // middle, so 2 pixels off the middle is still inside it.
        EXPECT_TRUE(red(Pixel(hwnd, p.left + width / 2 - 2, middleY)));
        EXPECT_TRUE(blue(Pixel(hwnd, p.left + width / 2 + 2, middleY)));
        Click(GetDlgItem(hwnd, IDCANCEL));
    });
    EXPECT_EQ(dialog.DoModal(owner), IDCANCEL);
}

namespace {

// The wallpaper dialog's buttons where its layout puts them, in dialog units.
TEST_F(SmallDialogs, WallpaperButtonsStandWhereTheLayoutPutsThem)
{
    struct Place {
        int id;
        RECT units; // left, top, right, bottom
    };
    const Place places[] = {
        { kStretchRadio, { 52, 130, 102, 140 } },
        { kTileRadio, { 106, 130, 156, 140 } },
        { kCenterRadio, { 160, 130, 210, 140 } },
        { IDOK, { 135, 146, 185, 161 } },
        { IDCANCEL, { 189, 146, 239, 161 } },
    };
    // A photo is needed even though only the layout is checked: without one the dialog closes at
    // once and the step would not run.
    const fs::path photo = Photo(tempDir() / "산.jpg", 64, 48);
    CDlgCreateWPaper dialog;
    dialog.SetPhotoPath(photo.u16string());
    steps.push_back([&](HWND hwnd) {
        RECT client {};
        GetClientRect(hwnd, &client);
        RECT all { 0, 0, 247, 167 };
        // Dialog units scale with the dialog's font, so the expected sizes are converted through
        // the dialog itself instead of being written in pixels.
        MapDialogRect(hwnd, &all);
        EXPECT_EQ(client.right, all.right);
        EXPECT_EQ(client.bottom, all.bottom);
        for (const Place& p : places) {
            SCOPED_TRACE(p.id);
            // A copy, because MapDialogRect converts the rectangle in place and the table is
            // const.
            RECT expected = p.units;
            MapDialogRect(hwnd, &expected);
            RECT at {};
            GetWindowRect(GetDlgItem(hwnd, p.id), &at);
            // GetWindowRect answers in screen coordinates; both corners, taken as two points, are
            // moved into the dialog's client coordinates to match the expected rectangle.
            MapWindowPoints(nullptr, hwnd, reinterpret_cast<POINT*>(&at), 2);
            EXPECT_EQ(at.left, expected.left);
            EXPECT_EQ(at.top, expected.top);
            EXPECT_EQ(at.right, expected.right);
            EXPECT_EQ(at.bottom, expected.bottom);
        }
        Click(GetDlgItem(hwnd, IDCANCEL));
    });
    EXPECT_EQ(dialog.DoModal(owner), IDCANCEL);
}

} // namespace
