// Started without a path, the viewer opens the folder it showed when it last ended.

#include "ViewerAppDriver.h"

#include "core/view/CViewerView.h"
#include "core/view/CViewerWndBase.h"
#include "core/view/IBrowserWnd.h"
#include "TempEnv.h"
#include "core/app/ViewerStartup.h"
#include "core/view/ViewerWindowTypes.h"
#include "content/folders/CZPFolder.h"
#include "secret/MemorySecretStore.h"
#include "secretstore.h"
#include "thumbs/tests/ThumbsTestSupport.h"
#include "winreg.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace viewer {

using namespace content;

namespace {

namespace fs = std::filesystem;
using viewertest::ViewerAppDriver;

// Starts and stops the viewer several times within one test and compares the folder its browser
// list shows after each start. The registry and the secret store are reset only in SetUp and
// TearDown, so what one run leaves there is still present for the next. A test opens a folder by
// path, stops, then starts with an empty path and reads ShownFolder() before stopping again.
class LastFolderTest : public glimmora::test::TempEnvTest {
protected:
    void SetUp() override
    {
        win32::ResetRegistryForTests();
        secret::SetDefaultStoreForTests(&m_secrets);
        SetUpdateCheck(nullptr);
    }
    void TearDown() override
    {
        SetUpdateCheck(nullptr);
        // The default store points at m_secrets, so it is withdrawn here, before the fixture
        // destroys that member.
        secret::SetDefaultStoreForTests(nullptr);
        win32::ResetRegistryForTests();
    }

    // The folder the browser's list shows.
    static std::u16string ShownFolder()
    {
        // A missing view, window, browser, list or folder falls through as null and yields an
        // empty string, so a comparison with a real path fails instead of crashing.
        CViewerView* view = CViewerApplication::GetInstance()->GetViewerView();
        CViewerWndBase* window = view ? view->GetViewerWnd(kWndBrowser, 0) : nullptr;
        IBrowserWnd* browser = window ? window->AsBrowser() : nullptr;
        IBaseList* list = browser ? browser->GetListObject() : nullptr;
        ContentRefPtr<CZPFolder> folder = list ? list->GetCurrentFolder() : ContentRefPtr<CZPFolder>();
        std::u16string path = folder && folder->GetPath() ? folder->GetPath() : u"";
        std::replace(path.begin(), path.end(), u'\\', u'/'); // either separator names it
        return path;
    }

    MemorySecretStore m_secrets;
};

TEST_F(LastFolderTest, AStartWithoutAPathOpensTheFolderShownLast)
{
    const fs::path pictures = tempDir() / "Pictures";
    // Korean names make the path non-ASCII, so a lossy conversion between saving and reopening
    // would show up in the comparison.
    const fs::path trip = tempDir() / "여행 사진";
    ASSERT_TRUE(thumbstest::WritePhoto(pictures / "home.jpg", 80, 60, 200, 40, 40));
    ASSERT_TRUE(thumbstest::WritePhoto(trip / "바다.jpg", 80, 60, 40, 40, 200));
    {
        ViewerAppDriver first;
        ASSERT_TRUE(first.StartOn(trip));
        // Without this check the next start would prove nothing, since the first run might never
        // have shown the folder.
        ASSERT_EQ(ShownFolder(), trip.u16string());
        first.Stop();
    }
    ViewerAppDriver again;
    ASSERT_TRUE(again.StartOn({}));
    EXPECT_EQ(ShownFolder(), trip.u16string());
    again.Stop();

    // A last folder that is gone leaves the start to the pictures folder.
    fs::remove_all(trip);
    // The run before this one also ended on the folder just deleted, so that is the one
    // remembered.
    ViewerAppDriver third;
    ASSERT_TRUE(third.StartOn({}));
    EXPECT_NE(ShownFolder(), trip.u16string());
    third.Stop();
}

// A folder deeper than MAX_PATH (its path in the record is cut) is still the one opened.
TEST_F(LastFolderTest, ADeepFolderShownLastIsOpenedWhole)
{
    fs::path deep = tempDir();
    // Each pass adds 26 characters, a separator and a 25-character name. From a 40-character temp
    // path, ten passes give exactly 300 and the loop stops, well over the 260 of MAX_PATH, while
    // each single name stays short enough for the file system.
    while (deep.u16string().size() < 300)
        deep /= "a-rather-long-folder-name";
    ASSERT_TRUE(thumbstest::WritePhoto(deep / "deep.jpg", 80, 60, 40, 200, 40));
    {
        ViewerAppDriver first;
        ASSERT_TRUE(first.StartOn(deep));
        ASSERT_EQ(ShownFolder(), deep.u16string());
        first.Stop();
    }
    ViewerAppDriver again;
    ASSERT_TRUE(again.StartOn({}));
    // The whole path is compared, so opening a parent or a cut path fails.
    EXPECT_EQ(ShownFolder(), deep.u16string());
    again.Stop();
}

} // namespace

} // namespace viewer
