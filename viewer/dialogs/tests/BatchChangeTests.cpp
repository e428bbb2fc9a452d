#include "DialogFixture.h"

#include "dialogs/batch/ViewerBatchChange.h"
#include "dialogs/batch/ViewerChangeFormatStore.h"

#include "batch/CDlgChangeAll.h"
#include "batch/ChangeAllUi.h"
#include "content/bitmap/CZPLeadBitmap.h"
#include "content/folders/CZPFolder.h"
#include "content/folders/ContentManager.h"
#include "db/FavoriteDb.h"

#include "CZPRegDataChangeFormatDlg.h"
#include "ViewerStartup.h"
#include "common/files/AppFolders.h"
#include "common/registry/CRegistry.h"
#include "winreg.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using changeall::SetChangeAllMessageBoxHook;

namespace {

constexpr char16_t kFormatKey[] = u"SOFTWARE\\Tessaly Corporation\\Glimmora\\Dialog\\ChangeFormat";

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

class ViewerBatchChange : public dialogtest::DialogTest {
protected:
    void SetUp() override
    {
        win32::ResetRegistryForTests();
        glimmora::detail::ResetUserDataFolderForTests();
        dialogtest::DialogTest::SetUp();
        // Which files are photos comes from the viewer's format settings.
        LoadFormatSettings();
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

    std::vector<std::u16string> boxes;
};

} // namespace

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

    const ContentList selected { Find(*folder, u"A.jpg"), Find(*folder, u"F"), Find(*folder, u"B.jpg") };
    const ContentList photos = CollectPhotosOfSelection(selected);
    std::vector<std::u16string> names;
    for (const auto& photo : photos)
        names.push_back(NameOf(photo));
    EXPECT_EQ(names, (std::vector<std::u16string> { u"A.jpg", u"x.jpg", u"y.jpg", u"z.jpg", u"B.jpg" }));
    EXPECT_TRUE(CollectPhotosOfSelection({}).empty());
}

TEST_F(ViewerBatchChange, FormatPageUsesTheViewersStoreAndFavouritesFollow)
{
    const fs::path root = tempDir() / "사진";
    Photo(root / "a.jpg", 30, 20);
    {
        FavoriteDb favourites;
        ASSERT_TRUE(favourites.Open());
        ASSERT_TRUE(favourites.Save({ (root / "a.jpg").u16string(), 4, u"꽃", u"memo", false }));
    }
    CRegistry registry(HKEY_CURRENT_USER);
    registry.WriteDword(kFormatKey, u"SavePathRadioSelect", 1);
    registry.WriteString(kFormatKey, u"SaveSubFolder", u"바뀐");

    CZPRegDataChangeFormatDlg settings;
    ViewerChangeFormatStore store(settings);
    ContentManager manager;
    auto folder = manager.OpenFolder(root.u16string().c_str(), 0, 0);
    ASSERT_TRUE(folder);
    int32_t hidden = 0;
    ASSERT_TRUE(folder->Load(hidden));
    ContentList photos = CollectPhotosOfSelection({ Find(*folder, u"a.jpg") });
    ASSERT_EQ(photos.size(), 1u);

    CDlgChangeAll dialog;
    dialog.SetFormatStore(&store);
    dialog.SetItems({ photos[0].Get() });
    steps.push_back([&](HWND hwnd) {
        SendMessageW(GetDlgItem(hwnd, CDlgChangeAll::kFormatCheck), BM_CLICK, 0, 0);
        SendMessageW(GetDlgItem(hwnd, CDlgChangeAll::kIntroNext), BM_CLICK, 0, 0);
        Pump();
        HWND format = dialog.FormatPage().m_hWnd;
        ASSERT_TRUE(IsWindowVisible(format));
        EXPECT_EQ(glimmora::test::WindowText(GetDlgItem(format, CDlgChangeAllFormat::kSubFolderEdit)), u"바뀐");
        SendDlgItemMessageW(format, CDlgChangeAllFormat::kFormat, CB_SETCURSEL, 2, 0);
        SendMessageW(format, WM_COMMAND, MAKEWPARAM(CDlgChangeAllFormat::kFormat, CBN_SELCHANGE), 0);
        SendMessageW(GetDlgItem(format, IDOK), BM_CLICK, 0, 0);
        Pump();
    });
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
