/*
 * Runs the default viewer prompt and the wallpaper dialog as modal windows and checks what they
 * return, store and report. A test puts callbacks in steps and calls DoModal; the callbacks get
 * the open window, look at its controls and click one that ends it. The expectations after DoModal
 * then read the dialog object, the registry and the messages gathered in told. The last test opens
 * no dialog: it puts viewer windows in front and asks FindWallpaperPhoto directly.
 */
#include "DialogFixture.h"

#include "dialogs/pages/SettingsServices.h"
#include "dialogs/xaml/CDlgCreateWPaper.h"
#include "dialogs/xaml/CDlgSetDefaultViewer.h"
#include "dialogs/xaml/DialogMessages.h"

#include "common/registry/CRegistry.h"
#include "common/settings/CZPRegData.h"
#include "content/folders/CZPFolder.h"
#include "content/folders/ContentManager.h"

#include "RunningViewer.h"

#include "core/app/ViewerStartup.h"
#include "core/model/CViewerModel.h"
#include "core/view/CViewerView.h"
#include "core/view/ViewerWindowTypes.h"

#include "atlimage.h"

#include "winreg.h"

#include <algorithm>
#include <array>

namespace viewer {

using namespace common;
using namespace suite;

using namespace dialogtest;

namespace {

// Writes the pixels by hand in the byte order of a 32-bit bitmap: blue, green, red, alpha. The
// colour 0x3366CC is therefore stored as CC 66 33 FF. The ASSERT at the end leaves this helper
// alone, so after a failed save the calling test carries on with the failure recorded.
void WriteSolidPng(const std::filesystem::path& file, int w, int h, uint32_t rgb)
{
    ATL::CImage image;
    image.Create(w, h, 32, ATL::CImage::createAlphaChannel);
    for (int y = 0; y < h; ++y) {
        // The row address comes from the pitch and not from w * 4, because the pitch is negative
        // when the bitmap is stored bottom-up.
        auto* row = static_cast<uint8_t*>(image.GetBits()) + y * image.GetPitch();
        for (int x = 0; x < w; ++x) {
            row[x * 4] = rgb & 0xFF;
            row[x * 4 + 1] = (rgb >> 8) & 0xFF;
            row[x * 4 + 2] = (rgb >> 16) & 0xFF;
            row[x * 4 + 3] = 0xFF;
        }
    }
    ASSERT_TRUE(SUCCEEDED(image.Save(file.u16string().c_str())));
}

// A file type list held in memory. The entries of wish start at 0, so finding 26 ones afterwards
// proves that the prompt switched every type on.
class AllTypes : public IFileTypeList {
public:
    std::array<int, 26> wish {};
    int applied { 0 };
    // Makes ApplyAll refuse. The call is still counted, so a refused run shows applied at 1.
    bool fail { false };
    int GetCount() override { return 26; }
    void RefreshStates() override { }
    int IsEnabledAt(int i) override { return wish[i]; }
    void SetEnabledAt(int i, int on) override { wish[i] = on; }
    bool ApplyAll() override
    {
        ++applied;
        return !fail;
    }
};

// Gathers in told what the dialogs would tell the user, so a test can check both that a message
// came and that none did.
class Prompts : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        SetDialogMessageSink([this](HWND, std::u16string_view text) { told.emplace_back(text); });
    }
    void TearDown() override
    {
        // The sink captures this fixture, and the list last set was a local of a test body. Both
        // are cleared here so that a later test cannot reach an object that is gone.
        SetDialogMessageSink(nullptr);
        SetFileTypeList(nullptr);
        DialogTest::TearDown();
    }
    std::vector<std::u16string> told;
};

} // namespace

TEST_F(Prompts, DefaultViewerPromptAppliesEveryTypeAndReportsAFailure)
{
    struct Case {
        const char* name;
        int button; // 0: the window's close box
        bool tick;
        bool fail;
        INT_PTR result;
        int dontAsk;
        // Expected number of ApplyAll calls: 1 after OK, even if the list refuses, and 0 after any
        // other way out.
        int applied;
        bool reported;
    };
    const Case cases[] = {
        { "yes", IDOK, false, false, IDOK, 0, 1, false },
        { "yes, never again", IDOK, true, false, IDOK, 1, 1, false },
        { "yes, list refuses", IDOK, false, true, IDOK, 0, 1, true },
        { "no, never again", IDCANCEL, true, false, IDCANCEL, 1, 0, false },
        { "closed, never again", 0, true, false, IDCANCEL, 1, 0, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new list for each case, so its count and switches start from zero.
        AllTypes list;
        list.fail = c.fail;
        SetFileTypeList(&list);
        told.clear();
        CDlgSetDefaultViewer prompt;
        // The step runs inside DoModal, while prompt, list and c are still alive, so capturing
        // them by reference holds.
        steps = { [&](HWND hwnd) {
            // The box opens unticked in every case, also right after a case that ended with it
            // ticked: the prompt object keeps the answer, the next prompt does not inherit it.
            EXPECT_EQ(IsDlgButtonChecked(hwnd, kDontAskAgainBox), static_cast<UINT>(BST_UNCHECKED));
            if (c.tick)
                SendMessageW(GetDlgItem(hwnd, kDontAskAgainBox), BM_CLICK, 0, 0);
            if (c.button)
                SendMessageW(GetDlgItem(hwnd, c.button), BM_CLICK, 0, 0);
            else
                SendMessageW(hwnd, WM_CLOSE, 0, 0);
        } };
        // The close box gives the same IDCANCEL as the No button, and the tick is kept for both.
        EXPECT_EQ(prompt.DoModal(owner), c.result);
        EXPECT_EQ(prompt.GetDontAskAgain(), c.dontAsk);
        EXPECT_EQ(list.applied, c.applied);
        if (c.applied) {
            // This also covers the refusing list: all the types are switched on before ApplyAll
            // gets to fail.
            EXPECT_EQ(std::count(list.wish.begin(), list.wish.end(), 1), 26);
        }
        EXPECT_EQ(told.size(), c.reported ? 1u : 0u);
        // GetApplied is false just for the reported failure. A prompt that was declined or closed,
        // and so applied nothing, still gives true.
        EXPECT_EQ(prompt.GetApplied(), !c.reported);
    }
}

// Each case stores a placement, opens the dialog, may pick another radio button and presses OK.
// The registry must then hold the final placement and the photo's path.
TEST_F(Prompts, WallpaperDialogKeepsTheChoiceAndClampsTheStoredPlacement)
{
    auto photo = tempDir() / "sea.png";
    WriteSolidPng(photo, 64, 48, 0x3366CC);
    struct Case {
        const char* name;
        DWORD stored;
        // Radio button to click, or 0 to keep what the dialog opened with.
        int click;
        // The style expected after OK, not the one the dialog opens with.
        int style;
    };
    const Case cases[] = {
        { "stored tile", 1, 0, 1 },
        { "stored 7 reads as stretch", 7, 0, 0 },
        { "centre chosen", 0, kCenterRadio, 2 },
    };
    CRegistry registry(HKEY_CURRENT_USER);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        registry.WriteDword(CDlgCreateWPaper::kKey, u"Type", c.stored);
        // A leftover value under the photo key. OK has to remove it and leave the new path under
        // the name 0, which is checked at the end of the case.
        registry.WriteString(CDlgCreateWPaper::kPhotoKey, u"old", u"left over");
        CDlgCreateWPaper dialog(photo.u16string(), 1);
        steps = { [&](HWND hwnd) {
            RECT p = dialog.GetPreviewRect();
            EXPECT_EQ(p.top, kPreviewTop);
            EXPECT_EQ(p.bottom - p.top, kPreviewHeight);
            RECT client {};
            GetClientRect(hwnd, &client);
            // One pixel of tolerance, since halving the odd width 263 loses a half.
            EXPECT_NEAR((p.left + p.right) / 2, client.right / 2, 1);
            // The null display's 1920 × 1080 monitor: 148 × 16 / 9 = 263.1, cut to 263.
            EXPECT_EQ(p.right - p.left, 263);
            // 263 / 2 is cut to 131, so the left edge lies 131 pixels left of the client area's
            // middle.
            EXPECT_EQ(p.left, client.right / 2 - 131);
            // Finds the radio button that must be checked on opening, counting from kStretchRadio.
            // Stored 1 gives 0 + 1 % 3 * 1, the next button; stored 7 gives offset 0. A case with
            // a click stores 0, so its offset is forced to 0 and the later choice is left out.
            // This needs the button ids to follow the order of the styles.
            EXPECT_EQ(IsDlgButtonChecked(hwnd, kStretchRadio + c.style % 3 * (c.click ? 0 : 1)),
                static_cast<UINT>(BST_CHECKED));
            if (c.click)
                SendMessageW(GetDlgItem(hwnd, c.click), BM_CLICK, 0, 0);
            // Lets pending paint messages run before pixels are read.
            Pump();
            if (c.stored == 1)
                Shot(hwnd, "Wallpaper");
            // The preview shows the photo's blue inside the frame.
            int blue = 0;
            // Scans the preview's middle row and leaves out two columns at each end, where the
            // frame is.
            for (int x = p.left + 2; x < p.right - 2; ++x)
                blue += Pixel(hwnd, x, (p.top + p.bottom) / 2) == 0x3366CC ? 1 : 0;
            EXPECT_GT(blue, 0);
            SendMessageW(GetDlgItem(hwnd, IDOK), BM_CLICK, 0, 0);
        } };
        EXPECT_EQ(dialog.DoModal(owner), IDOK);
        EXPECT_EQ(dialog.GetStyle(), c.style);
        EXPECT_EQ(dialog.GetResult(), 1);
        // 99 is no valid expectation here, so a read that leaves the variable alone cannot pass
        // for a stored style.
        DWORD type = 99;
        EXPECT_TRUE(registry.ReadDword(CDlgCreateWPaper::kKey, u"Type", type));
        EXPECT_EQ(type, static_cast<DWORD>(c.style));
        std::u16string kept;
        EXPECT_TRUE(registry.ReadString(CDlgCreateWPaper::kPhotoKey, u"0", kept));
        EXPECT_EQ(kept, photo.u16string());
        EXPECT_FALSE(registry.ReadString(CDlgCreateWPaper::kPhotoKey, u"old", kept));
        EXPECT_TRUE(told.empty());
    }
}

// The file named here was never created, so setting it fails after OK is pressed. The dialog then
// ends as cancelled with result -1 and exactly one message.
TEST_F(Prompts, WallpaperThatCannotBeSetIsReported)
{
    InstallViewerWallpaperHooks();
    auto missing = tempDir() / "gone.jpg";
    CDlgCreateWPaper dialog(missing.u16string(), 0);
    steps = { [&](HWND hwnd) { SendMessageW(GetDlgItem(hwnd, IDOK), BM_CLICK, 0, 0); } };
    EXPECT_EQ(dialog.DoModal(owner), IDCANCEL);
    EXPECT_EQ(dialog.GetResult(), -1);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], kWallpaperFailed);
}

TEST_F(Prompts, WallpaperDialogWithoutAPhotoInFrontClosesAtOnce)
{
    // No viewer window is in front in this process.
    InstallViewerWallpaperHooks();
    // Built without a path, the dialog has to look for the photo itself. No step is queued, since
    // the dialog must end before anything could be clicked.
    CDlgCreateWPaper dialog;
    EXPECT_EQ(dialog.DoModal(owner), IDCANCEL);
    EXPECT_EQ(steps.size(), 0u);
}

// The photo set as wallpaper is the one the window in front shows: the image view's or full
// screen's photo (with the viewer's AutoRotate); a folder or nothing shown, the slideshow or a
// browser without a selected photo give none, and the dialog then closes at once.
TEST_F(Prompts, WallpaperTakesThePhotoOfTheWindowInFront)
{
    LoadFormatSettings();
    // A Korean folder name, so the path also has to survive the conversions between UTF-8 and
    // UTF-16.
    const std::filesystem::path folder = tempDir() / "바다";
    std::filesystem::create_directories(folder);
    WriteSolidPng(folder / "sea.png", 8, 6, 0x3366CC);
    content::ContentManager manager;
    content::ContentRefPtr<content::CZPFolder> listed = manager.OpenFolder(folder.u16string().c_str(), 0, 0);
    ASSERT_TRUE(listed);
    int32_t hidden = 0;
    ASSERT_TRUE(listed->Load(hidden));
    content::ContentRefPtr<content::IZPContentBase> photo(listed->FindByNameRef(u"sea.png"));
    ASSERT_TRUE(photo);

    RunningViewer viewer;
    CViewerView* view = viewer.Start();
    ASSERT_NE(view, nullptr);
    view->GetViewerModel()->GetSettings().SetAutoRotate(0, 0);

    // The values index the shown array in the loop below, so the two must keep the same order:
    // photo, folder, nothing.
    enum Shown { kPhoto, kFolder, kNothing };
    struct Case {
        const char* name;
        int window;
        Shown shown;
        bool found;
    };
    const Case cases[] = {
        { "image view with a photo", kWndImageView, kPhoto, true },
        { "full screen with a photo", kWndFullScreen, kPhoto, true },
        { "image view with a folder", kWndImageView, kFolder, false },
        { "full screen with nothing", kWndFullScreen, kNothing, false },
        { "slideshow", kWndSlideShow, kPhoto, false },
        { "browser without a selection", kWndBrowser, kNothing, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(view->ShowViewerWnd(c.window, 1, 0), 1);
        content::IZPContentBase* const shown[] = { photo.Get(), listed.Get(), nullptr };
        viewer.factories.windows[c.window]->content.current = shown[c.shown];
        // Both outputs start with values no case expects. They show that FindWallpaperPhoto writes
        // them even when it returns false: the path becomes empty and autoRotate becomes 0.
        std::u16string path = u"untouched";
        int autoRotate = 7;
        EXPECT_EQ(FindWallpaperPhoto(path, autoRotate), c.found);
        // Content paths join their parts with "\", which the file layer reads as "/".
        std::replace(path.begin(), path.end(), u'\\', u'/');
        EXPECT_EQ(path, c.found ? (folder / "sea.png").u16string() : std::u16string());
        EXPECT_EQ(autoRotate, 0) << "the viewer's AutoRotate";
        // Takes the content out again, so that the window of a finished case no longer points to
        // the photo or folder when the next one is shown.
        viewer.factories.windows[c.window]->content.current = nullptr;
    }
}

} // namespace viewer
