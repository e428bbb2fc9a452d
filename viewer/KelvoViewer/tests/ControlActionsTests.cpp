// The control's file actions inside the running program: renaming from the browser, the
// collections following marks and a cleared recent list, batch results shown in the browser,
// and save-as taking the photo window's selection.

#include "ViewerAppDriver.h"

#include "core/app/CViewerApplication.h"
#include "core/control/CViewerControl.h"
#include "core/commands/ViewerCommandIds.h"
#include "core/view/CViewerView.h"
#include "OwnedDialogTest.h"
#include "PhotoRecords.h"
#include "core/control/SaveAsFormat.h"
#include "TempEnv.h"
#include "core/app/ViewerStartup.h"
#include "core/view/ViewerWindowTypes.h"
#include "content/bitmap/CZPLeadBitmap.h"
#include "content/folders/CZPFolder.h"
#include "imageview/layers/CVirtualImageViewLayer.h"
#include "imageview/page/CZPVImagePageView.h"
#include "imageview/page/CZPVImageObj.h"
#include "imageview/tools/CZPVToolManager.h"
#include "imageview/window/CImageViewWnd.h"
#include "secret/MemorySecretStore.h"
#include "secretstore.h"
#include "thumbs/browser/CThumbnailWnd.h"
#include "thumbs/lists/CBaseList.h"
#include "thumbs/lists/CThumbList.h"
#include "thumbs/tests/ThumbsTestSupport.h"
#include "winreg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace viewer {

using namespace content;

namespace {

namespace fs = std::filesystem;

class ControlActionsTest : public glimmora::test::TempEnvTest {
protected:
    void SetUp() override
    {
        win32::ResetRegistryForTests();
        secret::SetDefaultStoreForTests(&m_secrets);
        SetUpdateCheck(nullptr);
        InstallPhotoRecords();
        m_folder = tempDir() / "사진";
        for (const char* name : { "가 red.jpg", "나 green.jpg", "다 blue.jpg" })
            EXPECT_TRUE(thumbstest::WritePhoto(m_folder / name, 200, 150, 220, 40, 40));
    }
    void TearDown() override
    {
        m_driver.Stop();
        RemovePhotoRecords();
        SetUpdateCheck(nullptr);
        secret::SetDefaultStoreForTests(nullptr);
        win32::ResetRegistryForTests();
    }

    CViewerView* View() const { return CViewerApplication::GetInstance()->GetViewerView(); }
    CViewerControl* Control() const { return CViewerApplication::GetInstance()->GetViewerControl(); }
    CThumbnailWnd* Browser() const { return dynamic_cast<CThumbnailWnd*>(View()->GetViewerWnd(kWndBrowser, 0)); }
    CThumbList* List() const { return Browser() ? Browser()->GetList() : nullptr; }
    // The names of the rows the browser's list shows, in order, and the selected ones.
    std::vector<std::u16string> Rows(bool selectedOnly = false) const
    {
        std::vector<std::u16string> names;
        CThumbList* list = List();
        for (int i = 0; list && i < list->GetItemCount(); ++i) {
            ContentRef content = list->GetContentAt(i);
            if (content && content->GetName() && (!selectedOnly || IsSelected(i)))
                names.push_back(content->GetName());
        }
        return names;
    }
    bool IsSelected(int index) const
    {
        CThumbList* list = List();
        for (int i = list->GetFirstSelected(); i >= 0; i = list->GetNextSelected(i))
            if (i == index)
                return true;
        return false;
    }
    void Select(const char16_t* name)
    {
        CThumbList* list = List();
        ASSERT_TRUE(list);
        list->ClearSelection(0);
        for (int i = 0; i < list->GetItemCount(); ++i)
            if (ContentRef content = list->GetContentAt(i); content && content->GetName() == std::u16string(name)) {
                list->SelectContentIndex(list->GetShownFolder().Get(), i - list->GetUpItemFlag(), 1);
                return;
            }
        FAIL() << "no row " << win32::ToUtf8(name);
    }
    // Shows the photo in the image view and waits until it is drawn.
    void ShowPhoto(const fs::path& photo)
    {
        Control()->ImageView(win32::FromUtf8(photo.string()));
        ASSERT_TRUE(m_driver.PumpUntil([this] {
            auto* window = dynamic_cast<CImageViewWnd*>(View()->GetViewerWnd(kWndImageView, 0));
            return View()->GetCurrentWndType() == kWndImageView && window && window->GetImageViewContent()
                && window->GetImageViewContent()->GetShownScale() > 0;
        }));
    }

    void Shot(const char* name)
    {
        ASSERT_TRUE(m_driver.KeptScreenshot(tempDir() / name));
    }

    fs::path m_folder;
    MemorySecretStore m_secrets;
    viewertest::ViewerAppDriver m_driver;
};

} // namespace

// The rename command with the browser in front opens the list's own name edit on the selected
// photo; Enter renames the file on disk.
TEST_F(ControlActionsTest, RenameInTheBrowserRenamesTheSelectedPhotoInPlace)
{
    ASSERT_TRUE(m_driver.StartOn(m_folder));
    ASSERT_EQ(View()->GetCurrentWndType(), kWndBrowser);
    Select(u"나 green.jpg");
    ControlBaseBroadcast(Control(), kRename);
    m_driver.PumpUntilIdle();
    HWND edit = FindWindowExW(List()->m_hWnd, nullptr, u"Glimmora_ListRenameEdit", nullptr);
    ASSERT_NE(edit, nullptr);
    ASSERT_TRUE(IsWindowVisible(edit)) << "the list edits the name in place";
    EXPECT_EQ(glimmora::test::WindowText(edit), u"나 green") << "the name without its extension";
    SetWindowTextW(edit, u"초록 잎");
    Shot("Control_BrowserRename.png");
    SetFocus(edit);
    m_driver.SendKey(VK_RETURN);
    EXPECT_FALSE(IsWindowVisible(edit));
    EXPECT_TRUE(fs::exists(m_folder / "초록 잎.jpg"));
    EXPECT_FALSE(fs::exists(m_folder / "나 green.jpg"));
}

// Marking from the photo window and from the important list itself: the list shows the marked
// photos at once, and keeps the selection of the rows that stay.
TEST_F(ControlActionsTest, TheImportantListFollowsMarksWithoutBeingReopened)
{
    ASSERT_TRUE(m_driver.StartOn(m_folder));
    ControlBaseBroadcast(Control(), kSetViewStyle, kListImportant);
    m_driver.PumpUntilIdle();
    ASSERT_EQ(List()->GetListId(), kListImportant);
    EXPECT_TRUE(Rows().empty());

    for (const char* name : { "가 red.jpg", "다 blue.jpg" }) {
        ShowPhoto(m_folder / name);
        ControlBaseBroadcast(Control(), kSetImportant, 1);
        m_driver.PumpUntilIdle();
    }
    Control()->ListView();
    m_driver.PumpUntilIdle();
    ASSERT_EQ(View()->GetCurrentWndType(), kWndBrowser);
    std::vector<std::u16string> rows = Rows();
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (std::vector<std::u16string> { u"가 red.jpg", u"다 blue.jpg" }));

    // Both selected, one unmarked: its row goes, the other stays selected.
    List()->SelectAll();
    ControlBaseBroadcast(Control(), kSetImportant, 1);
    m_driver.PumpUntilIdle();
    EXPECT_EQ(Rows(true).size(), 2u) << "marking again keeps both rows and their selection";
    Select(u"가 red.jpg");
    ControlBaseBroadcast(Control(), kSetImportant, 0);
    m_driver.PumpUntilIdle();
    EXPECT_EQ(Rows(), std::vector<std::u16string> { u"다 blue.jpg" });
    EXPECT_TRUE(Rows(true).empty()) << "the unmarked row was the selected one";
}

TEST_F(ControlActionsTest, ClearingTheRecentListEmptiesTheListShown)
{
    ASSERT_TRUE(m_driver.StartOn(m_folder));
    ShowPhoto(m_folder / "가 red.jpg");
    ShowPhoto(m_folder / "나 green.jpg");
    Control()->ListView();
    m_driver.PumpUntilIdle();
    ControlBaseBroadcast(Control(), kSetViewStyle, kListRecent);
    m_driver.PumpUntilIdle();
    ASSERT_EQ(List()->GetListId(), kListRecent);
    ASSERT_TRUE(m_driver.PumpUntil([this] { return Rows().size() == 2; }));
    List()->SelectAll();

    ControlBaseBroadcast(Control(), kDeleteAllRecentThumb);
    m_driver.PumpUntilIdle();
    EXPECT_TRUE(Rows().empty());
    EXPECT_EQ(List()->GetSelectedCount(), 0);
    EXPECT_TRUE(fs::exists(m_folder / "가 red.jpg")) << "only the records go";
}

// What a batch change wrote: in the shown folder (or below it) the list reads its folder again
// with the new files selected; elsewhere (also a folder whose name only begins like the shown
// one's) that folder is opened with them selected.
TEST_F(ControlActionsTest, ConvertedFilesAreShownSelectedWhereTheyWereWritten)
{
    ASSERT_TRUE(m_driver.StartOn(m_folder));
    ASSERT_TRUE(thumbstest::WritePhoto(m_folder / "가 red.png", 20, 20, 220, 40, 40, FILE_PNG));
    ASSERT_TRUE(thumbstest::WritePhoto(m_folder / "나 green.png", 20, 20, 40, 200, 40, FILE_PNG));
    Control()->ShowConvertedFiles(
        { win32::FromUtf8((m_folder / "가 red.png").string()), win32::FromUtf8((m_folder / "나 green.png").string()) });
    m_driver.PumpUntilIdle();
    std::vector<std::u16string> selected = Rows(true);
    std::sort(selected.begin(), selected.end());
    EXPECT_EQ(selected, (std::vector<std::u16string> { u"가 red.png", u"나 green.png" }));
    EXPECT_EQ(Rows().size(), 5u);

    const fs::path beside = tempDir() / "사진2";
    ASSERT_TRUE(thumbstest::WritePhoto(beside / "다 blue.png", 20, 20, 40, 40, 220, FILE_PNG));
    ASSERT_TRUE(thumbstest::WritePhoto(beside / "other.png", 20, 20, 40, 40, 220, FILE_PNG));
    Control()->ShowConvertedFiles({ win32::FromUtf8((beside / "다 blue.png").string()) });
    ASSERT_TRUE(m_driver.PumpUntil([this] { return Rows().size() == 2; }));
    std::u16string shown = List()->GetCurrentFolder()->GetPath();
    std::replace(shown.begin(), shown.end(), u'\\', u'/');
    EXPECT_EQ(shown, win32::FromUtf8(beside.string()));
    EXPECT_EQ(Rows(true), std::vector<std::u16string> { u"다 blue.png" });
}

// The selection drawn on the photo and the zoom it is shown at reach the save: the written
// picture is the selected part at the shown size.
TEST_F(ControlActionsTest, SaveAsTakesTheSelectionAndZoomOfTheImageView)
{
    ASSERT_TRUE(m_driver.StartOn(m_folder));
    ShowPhoto(m_folder / "가 red.jpg");
    auto* window = dynamic_cast<CImageViewWnd*>(View()->GetViewerWnd(kWndImageView, 0));
    ASSERT_TRUE(window && window->GetPageView());
    IImageViewContent* content = window->GetImageViewContent();
    auto* layer = dynamic_cast<CVirtualImageViewLayer*>(window->GetPageView()->SelectedOrMain());
    ASSERT_TRUE(layer && layer->GetToolManager());
    EXPECT_EQ(content->GetShownScale(), layer->GetScale());
    RECT none = content->GetPhotoSelection();
    EXPECT_TRUE(IsRectEmpty(&none));

    ControlBaseBroadcast(Control(), kSetZoom, -6, 2, 0);
    m_driver.PumpUntilIdle();
    ASSERT_DOUBLE_EQ(content->GetShownScale(), 2.0);
    layer->GetToolManager()->SetSelection({ 20, 10, 120, 70 });

    std::vector<SaveAsArea> asked;
    CViewerControl::SetSaveAsHandler([&asked](CViewerView&, const SaveAsArea& area) { asked.push_back(area); });
    ControlBaseBroadcast(Control(), kSaveAsImage, 0, 0);
    ControlBaseBroadcast(Control(), kSaveAsImage, 0, 1);
    CViewerControl::SetSaveAsHandler({});
    ASSERT_EQ(asked.size(), 2u);
    const std::u16string path = win32::FromUtf8((m_folder / "가 red.jpg").string());
    auto shown = LoadSaveArea(path, asked[0]);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->GetWidth(), 200);
    EXPECT_EQ(shown->GetHeight(), 120);
    auto original = LoadSaveArea(path, asked[1]);
    ASSERT_TRUE(original);
    EXPECT_EQ(original->GetWidth(), 100);
    EXPECT_EQ(original->GetHeight(), 60);
}

} // namespace viewer
