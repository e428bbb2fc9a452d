/*
 * Checks that the suite's dialogs and its print progress window carry the program's icon, in both
 * the big and the small size. The fixture registers a plain magenta icon as the program's
 * resource, opens a window, asks it for its icons and reads their size and corner colour. Modal
 * dialogs are inspected by a step queued before DoModal, which also closes them. The last test
 * registers an empty icon instead and expects the dialog to open without one.
 */
#include "EditorDialogFixture.h"

#include "suite/ProgramIcon.h"
#include "suite/batch/CDlgChangeAll.h"
#include "suite/print/CDlgPrint.h"
#include "suite/print/CPrintProgressDlg.h"
#include "suite/rename/CDlgRename.h"
#include "suite/saveas/CDlgSaveAs.h"
#include "suite/wallpaper/CDlgCreateWPaper.h"

#include "libloaderapi.h"
#include "winuser.h"

#include <gtest/gtest.h>

#include <vector>

using namespace suite;
using namespace editordialogtest;

namespace {

constexpr uint32_t kMagenta = 0xFFFF00FFu;

// What a window shows as its icons: each one's size and the colour of its top-left pixel.
struct IconLook {
    HICON handle { nullptr };
    int width { 0 };
    int height { 0 };
    uint32_t corner { 0 };
};

// Asks the window itself for the icon and copies its colour bitmap into memory. If there is no
// icon, the size and colour stay 0, so the comparisons in ExpectProgramIcons fail instead of
// crashing.
IconLook LookOf(HWND hwnd, WPARAM which)
{
    IconLook look;
    look.handle = reinterpret_cast<HICON>(SendMessageW(hwnd, WM_GETICON, which, 0));
    ICONINFO info {};
    if (!look.handle || !GetIconInfo(look.handle, &info))
        return look;
    BITMAP bm {};
    GetObjectW(info.hbmColor, sizeof bm, &bm);
    look.width = bm.bmWidth;
    look.height = bm.bmHeight;
    std::vector<uint32_t> px(static_cast<size_t>(bm.bmWidth) * bm.bmHeight);
    BITMAPINFO bi {};
    // The negative height asks for rows from the top down, which makes px[0] the top-left pixel;
    // with a positive height it would be the bottom-left one.
    bi.bmiHeader = { sizeof(BITMAPINFOHEADER), bm.bmWidth, -bm.bmHeight, 1, 32, BI_RGB, 0, 0, 0, 0, 0 };
    HDC dc = CreateCompatibleDC(nullptr);
    GetDIBits(dc, info.hbmColor, 0, static_cast<UINT>(bm.bmHeight), px.data(), &bi, DIB_RGB_COLORS);
    DeleteDC(dc);
    // GetIconInfo hands out new bitmaps that the caller must delete. The icon itself stays with
    // the window and is left alone.
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    look.corner = px.empty() ? 0 : px[0];
    return look;
}

class SuiteDialogIcons : public EditorDialogTest {
protected:
    void SetUp() override
    {
        EditorDialogTest::SetUp();
        // The program's icon: a plain magenta square, so the dialogs' icons can be told by colour.
        user::RegisterIconResource(nullptr, MAKEINTRESOURCEW(kProgramIcon), [] {
            // One flat colour survives scaling from 64 pixels down to 32 and 16, so a single
            // corner pixel is enough to recognise the icon.
            std::vector<uint32_t> pixels(64 * 64, kMagenta);
            BITMAPINFO bi {};
            bi.bmiHeader = { sizeof(BITMAPINFOHEADER), 64, -64, 1, 32, BI_RGB, 0, 0, 0, 0, 0 };
            void* bits = nullptr;
            HBITMAP colour = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
            std::copy(pixels.begin(), pixels.end(), static_cast<uint32_t*>(bits));
            HBITMAP mask = CreateBitmap(64, 64, 1, 1, nullptr);
            ICONINFO ii { TRUE, 0, 0, mask, colour };
            HICON icon = CreateIconIndirect(&ii);
            // CreateIconIndirect copies both bitmaps into the icon, so the originals can be
            // deleted before it is returned.
            DeleteObject(colour);
            DeleteObject(mask);
            return icon;
        });
    }

    // Both icons are the program's icon 128, big at SM_CXICON and small at SM_CXSMICON.
    static void ExpectProgramIcons(HWND hwnd)
    {
        const IconLook big = LookOf(hwnd, ICON_BIG);
        const IconLook small = LookOf(hwnd, ICON_SMALL);
        HINSTANCE program = GetModuleHandleW(nullptr);
        // LoadIconW gives the same shared handle for the same resource each time, so the big icon
        // can be compared by handle. The small one is checked by size and colour only.
        EXPECT_EQ(big.handle, LoadIconW(program, MAKEINTRESOURCEW(kProgramIcon)));
        EXPECT_EQ(big.width, 32);
        EXPECT_EQ(big.height, 32);
        EXPECT_EQ(big.corner, kMagenta);
        EXPECT_EQ(small.width, 16);
        EXPECT_EQ(small.height, 16);
        EXPECT_EQ(small.corner, kMagenta);
    }

    // Runs `dialog` modally, checks its icons once shown and closes it.
    template <class Dialog>
    void ExpectIconsOf(Dialog& dialog)
    {
        bool seen = false;
        // The step has to be queued first, because DoModal does not return until the dialog is
        // closed. It may capture locals by reference, as it runs while this function is still
        // waiting.
        steps.push_back([&](HWND hwnd) {
            seen = true;
            ExpectProgramIcons(hwnd);
            ::EndDialog(hwnd, IDCANCEL);
        });
        dialog.DoModal(owner);
        // Without this check a dialog that never opened would pass, since none of the icon checks
        // would have run.
        EXPECT_TRUE(seen);
    }
};

TEST_F(SuiteDialogIcons, WallpaperDialog)
{
    CDlgCreateWPaper dialog;
    dialog.SetPhotoPath(Photo("a.png", 40, 30, phototest::kRed));
    ExpectIconsOf(dialog);
}

TEST_F(SuiteDialogIcons, ChangeAllDialog)
{
    CDlgChangeAll dialog;
    ExpectIconsOf(dialog);
}

TEST_F(SuiteDialogIcons, RenameDialog)
{
    CDlgRename dialog;
    dialog.SetName(u"a.jpg");
    ExpectIconsOf(dialog);
}

TEST_F(SuiteDialogIcons, SaveAsDialog)
{
    CDlgSaveAs dialog;
    dialog.AddPhoto(Photo("b.png", 40, 30, phototest::kGreen));
    ExpectIconsOf(dialog);
}

TEST_F(SuiteDialogIcons, PrintDialog)
{
    // Gives the print dialog one known printer, which is also the default, so the test does not
    // depend on the machine's printers.
    printers.printers = { { u"사무실 프린터", u"", u"", u"ipp://127.0.0.1/printers/office" } };
    printers.defaultName = u"사무실 프린터";
    CDlgPrint dialog;
    dialog.AddPhoto(Photo("c.png", 40, 30, phototest::kBlue));
    ExpectIconsOf(dialog);
}

// This window is not modal: Create returns at once, so the icons are checked directly and the test
// has to destroy the window itself.
TEST_F(SuiteDialogIcons, PrintProgressWindow)
{
    CPrintProgressDlg progress;
    ASSERT_TRUE(progress.Create(owner));
    ExpectProgramIcons(progress.m_hWnd);
    progress.Destroy();
}

// A program without icon 128 leaves the dialogs without icons rather than failing them.
TEST_F(SuiteDialogIcons, WithoutTheProgramIconTheDialogsHaveNone)
{
    // Replaces the magenta icon registered in SetUp with a null handle, before the dialog is
    // created and looks for it.
    user::RegisterIconResource(nullptr, MAKEINTRESOURCEW(kProgramIcon), [] { return HICON {}; });
    CDlgRename dialog;
    dialog.SetName(u"a.jpg");
    bool seen = false;
    steps.push_back([&](HWND hwnd) {
        seen = true;
        EXPECT_EQ(SendMessageW(hwnd, WM_GETICON, ICON_BIG, 0), 0);
        EXPECT_EQ(SendMessageW(hwnd, WM_GETICON, ICON_SMALL, 0), 0);
        // The dialog must still appear and close normally, so a missing icon costs only the icon.
        EXPECT_TRUE(IsWindowVisible(hwnd));
        ::EndDialog(hwnd, IDCANCEL);
    });
    EXPECT_EQ(dialog.DoModal(owner), IDCANCEL);
    EXPECT_TRUE(seen);
}

} // namespace
