// The album pages' hand-over in the editor: a "DIZ://" start (message 2025) signs in as the
// album's user and opens the album's photo in the photo-edit window, from the mirror or once its
// download arrives; a forwarded command line starts it too.
#include "CAppMain.h"
#include "CUrlProtocolMgr.h"
#include "EditorLogin.h"
#include "EditorTestSupport.h"
#include "PhotoFixtures.h"
#include "ScriptedAlbumDrive.h"
#include "StartParameters.h"
#include "WindowPump.h"
#include "lists/sync/CThumbListSyncMgr.h"
#include "workspace/CWorkspace.h"

#include <gtest/gtest.h>

namespace editor::test {
namespace {

namespace fs = std::filesystem;

class ScriptedEditorLogin final : public IEditorLogin {
public:
    bool IsLoggedIn() override { return signedIn; }
    std::u16string LoginId() override { return id; }
    int LoginAs(const std::u16string& as, HWND owner) override
    {
        owners.push_back(owner);
        signedIn = true;
        id = as;
        return 1;
    }
    void Logout() override
    {
        ++logouts;
        signedIn = false;
    }
    bool signedIn { true };
    std::u16string id { u"kim" };
    std::vector<HWND> owners;
    int logouts { 0 };
};

class AlbumDownloadWindowTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        m_drive.root = win32::FromUtf8(tempDir().string());
        auto login = std::make_unique<ScriptedEditorLogin>();
        m_login = login.get();
        InstallEditorLogin(std::move(login));
        CAppMain::Options options;
        options.askDifferentId = [this](HWND owner) {
            askedOver.push_back(owner);
            return agree;
        };
        options.cloudDrive = [this] { return &m_drive; };
        m_main = std::make_unique<CAppMain>(options);
        ASSERT_NE(m_main->CreateMain(u"editor"), nullptr);
        m_main->ShowWindow(SW_SHOW);
        glimmora::test::PumpAndPaint();
    }
    void TearDown() override
    {
        if (m_main && m_main->m_hWnd)
            m_main->DestroyWindow();
        glimmora::test::PumpAndPaint();
        m_main.reset();
        RemoveEditorLogin();
        ParameterFactory::DestroyInstance();
        editorlists::CThumbListSyncMgr::DestroyInstance();
        EditorTest::TearDown();
    }
    std::u16string ShownPath()
    {
        CWorkspace* canvas = m_main->EditWindow().GetWorkspace();
        return canvas ? canvas->GetFilePath() : std::u16string();
    }
    bool InEditSet(const std::u16string& path)
    {
        std::vector<std::u16string> paths;
        editorlists::CThumbListSyncMgr::GetInstance()->GetAllPaths(paths);
        return std::find(paths.begin(), paths.end(), path) != paths.end();
    }
    void StartWith(const std::u16string& address)
    {
        ParameterFactory::GetInstance().Parse({ u"KelvoEditor", address });
        m_main->SendMessage(WM_EDITOR_ALBUM_DOWNLOAD, 0, 0);
        glimmora::test::PumpAndPaint();
    }

    glimmora::test::ScriptedAlbumDrive m_drive;
    ScriptedEditorLogin* m_login { nullptr };
    std::unique_ptr<CAppMain> m_main;
    std::vector<HWND> askedOver;
    bool agree { false };
};

TEST_F(AlbumDownloadWindowTest, TheAlbumsPhotoOpensInTheEditWindow)
{
    m_drive.album = { { u"7", u"/trip/a.jpg", u"" }, { u"8", u"/trip/b.jpg", u"" } };
    m_drive.driveStamps = { { u"/trip/a.jpg", u"20120301093000" }, { u"/trip/b.jpg", u"20120301093001" } };
    // a.jpg is in the mirror with the drive's stamp: it opens at once.
    const std::u16string cached = m_drive.CachePath(u"/trip/a.jpg", true);
    fs::create_directories(fs::path(win32::ToUtf8(cached)).parent_path());
    WriteJpeg(fs::path(win32::ToUtf8(cached)), 40, 30, 1);
    m_drive.fileStamps[cached] = u"20120301093000";
    StartWith(u"diz://type=edit&id=kim&imageid=7");
    EXPECT_EQ(ShownPath(), cached);
    EXPECT_TRUE(InEditSet(cached));
    EXPECT_TRUE(m_drive.queued.empty());

    // b.jpg is not: it opens when its download arrives.
    StartWith(u"diz://type=edit&id=kim&imageid=8");
    ASSERT_EQ(m_drive.queued.size(), 1u);
    EXPECT_EQ(ShownPath(), cached);
    const std::u16string fetched = m_drive.CachePath(u"/trip/b.jpg", true);
    WriteJpeg(fs::path(win32::ToUtf8(fetched)), 40, 30, 1);
    m_drive.fileStamps[fetched] = u"20120301093001";
    m_drive.queued[0].listener->OnAlbumDownloaded(true, fetched, true);
    glimmora::test::PumpAndPaint();
    EXPECT_EQ(ShownPath(), fetched);
    EXPECT_TRUE(InEditSet(fetched));
}

// Another user is signed in: the question comes over the main window; Cancel ends the request
// with the login as it was, agreeing signs in as the album's user.
TEST_F(AlbumDownloadWindowTest, AnotherUserIsAskedAboutFirst)
{
    m_drive.album = { { u"7", u"/trip/a.jpg", u"" } };
    m_drive.driveStamps = { { u"/trip/a.jpg", u"s1" } };
    m_login->id = u"lee";
    StartWith(u"diz://type=edit&id=kim&imageid=7");
    EXPECT_EQ(askedOver, (std::vector<HWND> { m_main->m_hWnd }));
    EXPECT_EQ(m_login->logouts, 0);
    EXPECT_TRUE(m_drive.queued.empty());

    agree = true;
    StartWith(u"diz://type=edit&id=kim&imageid=7");
    EXPECT_EQ(m_login->logouts, 1);
    EXPECT_EQ(m_login->owners, (std::vector<HWND> { m_main->m_hWnd }));
    EXPECT_EQ(m_login->id, u"kim");
    EXPECT_EQ(m_drive.queued.size(), 1u);

    // A start that is no album address asks nothing.
    ParameterFactory::DestroyInstance();
    askedOver.clear();
    m_login->id = u"lee";
    StartWith(u"diz://type=view&id=kim&imageid=7");
    EXPECT_TRUE(askedOver.empty());
    EXPECT_EQ(m_drive.queued.size(), 1u);
}

} // namespace
} // namespace editor::test
