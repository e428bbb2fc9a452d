// The viewer's account services against the portal's loopback fakes: the login handed over by
// another suite window, the menus' log-out, and the update check at start.

#include "PortalFixture.h"

#include "FakeDriveService.h"
#include "ImportTestSupport.h"

#include "AccountServices.h"
#include "ProgramMenus.h"
#include "ProgramServices.h"
#include "core/app/ViewerStartup.h"
#include "account/AccountSettings.h"
#include "account/CLoginProtocol.h"
#include "account/EventNotice.h"
#include "account/PortalQueries.h"
#include "api/config/CloudSettings.h"
#include "browse/cloud/CStoviaTreeWnd.h"
#include "browse/cloud/IStoviaPaneDrive.h"
#include "account/CloudDriveLogin.h"
#include "importsend/engine/CImportEngine.h"
#include "importsend/engine/IBackupDrive.h"
#include "common/registry/CRegistry.h"
#include "common/settings/CZPRegData.h"
#include "fileapi.h"
#include "gdiplus.h"
#include "imaging/GdiplusCodecs.h"
#include "core/login/LoginSharing.h"
#include "thumbs/widgets/CThumbViewToolWnd.h"
#include "secret/MemorySecretStore.h"
#include "secretstore.h"
#include "upgrader/UpdateInfo.h"
#include "winreg.h"
#include "winuser.h"
#include "winutf.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

namespace viewer {

using namespace common;

using namespace content;

using namespace cloud;

using namespace glimmora::test;

namespace {

class ViewerAccountTest : public PortalTest {
protected:
    void SetUp() override
    {
        win32::ResetRegistryForTests();
        secret::SetDefaultStoreForTests(&m_secrets);
        PortalTest::SetUp();
    }
    void TearDown() override
    {
        PortalTest::TearDown();
        secret::SetDefaultStoreForTests(nullptr);
        win32::ResetRegistryForTests();
    }
    static void PointUpdateServerAt(const std::string& base)
    {
        ASSERT_TRUE(CRegistry(HKEY_CURRENT_USER)
                .WriteString(u"SOFTWARE\\Tessaly Corporation\\Glimmora\\Upgrader", u"Server",
                    win32::FromUtf8(base).c_str()));
    }

    MemorySecretStore m_secrets;
};

// A login handed over by another suite window counts once the user-id service confirms it; the
// menu's log-out (no editor running) ends it here and tells the service.
TEST_F(ViewerAccountTest, AHandedOverLoginIsConfirmedAndTheMenusLogOutEndsIt)
{
    m_toolbar->Answer(account::kUserIdPath, std::vector<FakeReply> { { 200, "kim01\n", {}, {} }, { 200, "", {}, {} } });
    m_id->Answer(account::CLoginProtocol::kLogoutPath, FakeReply { 200, "", {}, {} });
    InstallProgramServices();

    EXPECT_EQ(GetLoginManager().ApplySharedLogin(u"qid=abc; qidB=2"), 1);
    EXPECT_TRUE(GetLoginManager().IsSignedIn());
    EXPECT_EQ(GetLoginManager().GetUserId(), u"kim01");
    EXPECT_EQ(GetLoginManager().GetSharedLoginText(), u"qid=abc; qidB=2");
    const auto asked = m_toolbar->Requests();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].target, account::kUserIdPath);
    EXPECT_EQ(asked[0].Header("Cookie"), "qid=abc; qidB=2");

    CProgramMenus menus;
    menus.Logout();
    EXPECT_FALSE(GetLoginManager().IsSignedIn());
    EXPECT_EQ(GetLoginManager().GetSharedLoginText(), u"");
    EXPECT_EQ(GetLoginManager().GetUserId(), u"");
    const auto ended = m_id->Requests();
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0].target, account::CLoginProtocol::kLogoutPath);

    // An empty reply of the user-id service is no login.
    EXPECT_EQ(GetLoginManager().ApplySharedLogin(u"qid=def"), 0);
    EXPECT_FALSE(GetLoginManager().IsSignedIn());
    RemoveProgramServices();
}

// The update check at start asks the upgrader's server setting, here a loopback fake. The
// description and its signature are fetched; one not signed by the release key is no update.
TEST_F(ViewerAccountTest, TheUpdateCheckAsksTheConfiguredServerAndRefusesAForeignSignature)
{
    FakeAlbumServer updates(LoopbackServer::TrustedTlsContext());
    const std::string description = "<description version=\"99.0\" updateLink=\"https://127.0.0.1/u.zip\" "
                                    "updateHash=\"00\" updateSignature=\"00\" silent=\"3\"/>";
    updates.Answer(upgrader::kUpdateInfoPath, FakeReply { 200, description, {}, {} });
    updates.Answer(std::string(upgrader::kUpdateInfoPath) + ".sig", FakeReply { 200, std::string(128, 'a'), {}, {} });
    PointUpdateServerAt(updates.Base());

    const std::unique_ptr<IUpdateCheck> service = MakeAccountUpdateService();
    int available = 1, kind = 0;
    EXPECT_EQ(service->QueryUpdateRemoteInfo(available, kind), 2001);
    EXPECT_EQ(available, 0);
    const auto asked = updates.Requests();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].target, upgrader::kUpdateInfoPath);
    EXPECT_EQ(asked[1].target, std::string(upgrader::kUpdateInfoPath) + ".sig");

    // Not reachable: nothing offered either.
    PointUpdateServerAt("https://127.0.0.1:9");
    available = 1;
    EXPECT_EQ(service->QueryUpdateRemoteInfo(available, kind), 2001);
    EXPECT_EQ(available, 0);
}

namespace fs = std::filesystem;

// The cloud drive behind the viewer's panes: the album API and its thumbnail host, and the
// drive's look-up service with the drive itself, all on loopback.
class ViewerCloudDriveTest : public ViewerAccountTest {
protected:
    void SetUp() override
    {
        ViewerAccountTest::SetUp();
        m_toolbar->Answer(account::kUserIdPath, FakeReply { 200, "kim\n", {}, {} });
        m_album.Answer("/api/member/getInitData",
            FakeReply { 200,
                R"({"resultcode":"000","resultvalue":{"server":{"userid":"kim","setidc":"s1","thumbdomain":")"
                    + m_thumbs.Host() + R"("}}})",
                {}, {} });
        // The root names no file; "/photos" names a.jpg (its key k1) but not the drive's b.jpg.
        m_album.Answer("/api/stoviaFolder/getList",
            std::vector<FakeReply> {
                { 200, R"({"resultcode":"000","resultvalue":{"folderPath":"/","totalCount":0,"list":[]}})", {}, {} },
                { 200,
                    R"({"resultcode":"000","resultvalue":{"folderPath":"/photos","totalCount":1,"list":[)"
                    R"({"catalogType":"file","fileId":"k1","fileName":"a.jpg"}]}})",
                    {}, {} } });
        m_thumbs.Answer("/k1", FakeReply { 200, "THUMB", {}, {} });
        CRegistry registry(HKEY_CURRENT_USER);
        ASSERT_TRUE(registry.WriteString(
            CloudSettings::kSettingsKey, CloudSettings::kAlbumApiBaseValue, win32::FromUtf8(m_album.Base()).c_str()));
        ASSERT_TRUE(registry.WriteString(CloudSettings::kSettingsKey, CloudSettings::kServiceDomainValue, u"127.0.0.1"));
        m_drive.AddFolder("/photos/");
        m_drive.AddFolder("/photos/trip/");
        m_drive.PutFile("/photos/a.jpg", "JPEG");
        m_drive.PutFile("/photos/b.jpg", "JPEG");
        PointDriveLookupAt("127.0.0.1", m_drive.lookup().port());
    }

    // Runs this thread's messages until `done`; the limit is a safety net only.
    template <class Done> static bool PumpUntil(Done done)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
            MSG message {};
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageW(&message);
        }
        return true;
    }

    static fs::path Native(const std::u16string& path) { return fs::path(win32::ToUtf8(path)); }

    static std::vector<std::string> Names(const std::vector<StoviaRemoteEntry>& entries)
    {
        std::vector<std::string> names;
        for (const StoviaRemoteEntry& entry : entries)
            names.push_back(win32::ToUtf8(entry.name) + (entry.folder ? "/" : ""));
        return names;
    }

    FakeAlbumServer m_album { LoopbackServer::TrustedTlsContext() };
    FakeAlbumServer m_thumbs;
    FakeDriveService m_drive;
};

// A login opens the drive; the panes then browse its mirror: folders as folders, photos the
// album names as placeholders that receive their thumbnail and the drive's time, strays gone.
// The log-out closes it again.
TEST_F(ViewerCloudDriveTest, ALoginOpensTheDriveAndThePanesBrowseItsMirror)
{
    InstallProgramServices();
    IStoviaPaneDrive* drive = GetStoviaDrive();
    ASSERT_NE(drive, nullptr);
    EXPECT_EQ(CurrentStoviaState(), IStoviaPaneDrive::kLoggedOut);
    EXPECT_FALSE(drive->IsSignedIn());
    EXPECT_EQ(drive->GetDriveRootPath(), u"");

    ASSERT_EQ(GetLoginManager().ApplySharedLogin(u"qid=abc"), 1);
    EXPECT_EQ(CurrentStoviaState(), IStoviaPaneDrive::kOpen);
    EXPECT_TRUE(drive->IsSignedIn());
    const auto lookups = m_drive.lookup().Requests();
    ASSERT_EQ(lookups.size(), 1u);
    EXPECT_EQ(lookups[0].Header("Cookie"), "qid=abc");
    ASSERT_FALSE(m_drive.Requests().empty());
    EXPECT_EQ(m_drive.Requests()[0].target, "/Login.stovia");
    EXPECT_EQ(m_drive.Requests()[0].Field("userid"), "kim");

    const std::u16string root = drive->GetDriveRootPath();
    const fs::path rootPath = Native(root);
    EXPECT_EQ(rootPath.string().rfind(m_env.dataHome().string(), 0), 0u) << rootPath;
    EXPECT_EQ(rootPath.filename(), "Stovia");
    EXPECT_EQ(rootPath.parent_path().parent_path().filename(), "kim");

    fs::create_directories(rootPath);
    WriteFile(rootPath / "stray.jpg", "mine");
    std::vector<StoviaRemoteEntry> entries;
    ASSERT_TRUE(drive->RequestList(root, entries));
    EXPECT_EQ(Names(entries), std::vector<std::string> { "photos/" });
    EXPECT_TRUE(fs::is_directory(rootPath / "photos"));
    EXPECT_FALSE(fs::exists(rootPath / "stray.jpg"));

    ASSERT_TRUE(drive->RequestList(root + u"/photos", entries));
    EXPECT_EQ(Names(entries), (std::vector<std::string> { "trip/", "a.jpg" }));
    EXPECT_TRUE(fs::is_directory(rootPath / "photos" / "trip"));
    EXPECT_FALSE(fs::exists(rootPath / "photos" / "b.jpg"));
    const fs::path photo = rootPath / "photos" / "a.jpg";
    ASSERT_TRUE(fs::exists(photo));
    // The list's toolbar knows the mirror's folders and photos as the drive's, nothing else.
    EXPECT_TRUE(IsInCloudCacheFolder(root + u"/photos"));
    EXPECT_TRUE(IsInCloudCacheFolder(win32::FromUtf8(photo.string())));
    EXPECT_FALSE(IsInCloudCacheFolder(win32::FromUtf8(m_env.dataHome().string())));
    EXPECT_FALSE(IsInCloudCacheFolder(root + u"/../../../../outside"));
    // The thumbnail's end comes back to this thread, which stamps the drive's time on it.
    constexpr time_t kDriveTime = 1330561800; // 2012-03-01 09:30 in Seoul
    const auto stamped = [&] {
        struct stat info { };
        return stat(photo.c_str(), &info) == 0 && info.st_mtime == kDriveTime;
    };
    EXPECT_TRUE(PumpUntil(stamped));
    EXPECT_EQ(ReadFile(photo), "THUMB");
    const auto asked = m_thumbs.Requests();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].target, "/k1?type=w400&setidc=s1");

    // Outside the mirror nothing is listed.
    EXPECT_FALSE(drive->RequestList(Native(root).parent_path().u16string(), entries));
    EXPECT_TRUE(entries.empty());

    m_id->Answer(account::CLoginProtocol::kLogoutPath, FakeReply { 200, "", {}, {} });
    GetLoginManager().Logout(1);
    EXPECT_EQ(CurrentStoviaState(), IStoviaPaneDrive::kLoggedOut);
    EXPECT_EQ(drive->GetDriveRootPath(), u"");
    EXPECT_FALSE(drive->RequestList(root, entries));
    EXPECT_TRUE(fs::exists(photo)) << "the mirror stays on disk";
    EXPECT_FALSE(IsInCloudCacheFolder(win32::FromUtf8(photo.string()))) << "no drive is open";
    RemoveProgramServices();
}

// The import's backup goes to the drive through an upload session of the online module: the
// folder made once, a name on the drive kept unless it is to be replaced.
TEST_F(ViewerCloudDriveTest, TheImportsBackupUploadsToTheDrive)
{
    InstallProgramServices();
    const importsend::BackupDriveFactory& factory = importsend::GetBackupDriveFactory();
    ASSERT_TRUE(factory);
    std::unique_ptr<importsend::IBackupDrive> backup = factory();
    ASSERT_NE(backup, nullptr);
    int reply = -1;
    ASSERT_EQ(backup->Login(u"kim", u"qid=abc", reply), 0);
    EXPECT_EQ(reply, 0);
    EXPECT_TRUE(backup->EnsureFolder(u"/가져오기"));
    EXPECT_TRUE(m_drive.HasFolder("/가져오기/"));
    EXPECT_TRUE(backup->EnsureFolder(u"/가져오기")) << "a folder that is there already";

    const fs::path photo = m_env.root() / "card" / "a.jpg";
    WriteFile(photo, "FIRST");
    EXPECT_EQ(backup->Upload(win32::FromUtf8(photo.string()), u"/가져오기/a.jpg", false), importsend::BackupUpload::Done);
    EXPECT_EQ(m_drive.File("/가져오기/a.jpg"), "FIRST");
    WriteFile(photo, "SECOND");
    EXPECT_EQ(
        backup->Upload(win32::FromUtf8(photo.string()), u"/가져오기/a.jpg", false), importsend::BackupUpload::Exists);
    EXPECT_EQ(m_drive.File("/가져오기/a.jpg"), "FIRST");
    EXPECT_EQ(backup->Upload(win32::FromUtf8(photo.string()), u"/가져오기/a.jpg", true), importsend::BackupUpload::Done);
    EXPECT_EQ(m_drive.File("/가져오기/a.jpg"), "SECOND");
    EXPECT_EQ(backup->Upload(win32::FromUtf8((m_env.root() / "none.jpg").string()), u"/가져오기/none.jpg", true),
        importsend::BackupUpload::Failed);

    // The drive's own limits, read before each upload: unreadable, a name too long for it, and
    // the free space on its boundary (the file's size counted once).
    const std::u16string local = win32::FromUtf8(photo.string());
    m_drive.diskSpaceCode = 3;
    EXPECT_EQ(backup->Upload(local, u"/가져오기/c.jpg", true), importsend::BackupUpload::SpaceUnknown);
    m_drive.diskSpaceCode = 0;
    const fs::path longName = m_env.root() / "card" / (std::string(197, 'n') + ".jpg");
    WriteFile(longName, "LONG");
    EXPECT_EQ(backup->Upload(win32::FromUtf8(longName.string()), u"/가져오기/long.jpg", true),
        importsend::BackupUpload::Refused);
    m_drive.totalSpace = 1024 + 6 - 1;
    EXPECT_EQ(backup->Upload(local, u"/가져오기/c.jpg", true), importsend::BackupUpload::NoRoom);
    EXPECT_FALSE(m_drive.HasFile("/가져오기/c.jpg"));
    m_drive.totalSpace = 1024 + 6;
    EXPECT_EQ(backup->Upload(local, u"/가져오기/c.jpg", true), importsend::BackupUpload::Done);
    EXPECT_EQ(m_drive.File("/가져오기/c.jpg"), "SECOND");

    backup->Cancel();
    EXPECT_EQ(backup->Upload(win32::FromUtf8(photo.string()), u"/가져오기/b.jpg", true),
        importsend::BackupUpload::Cancelled);
    EXPECT_FALSE(m_drive.HasFile("/가져오기/b.jpg"));
    backup->Close();
    backup.reset();
    RemoveProgramServices();
    EXPECT_FALSE(importsend::GetBackupDriveFactory());
}

// A camera card imported into dated folders with its backup on the drive; the drive's backup
// folder is then browsed as the panes do and one photo opened at its full size from there.
TEST_F(ViewerCloudDriveTest, AnImportedCardIsBackedUpThenBrowsedOnTheDriveAndOpened)
{
    imaging::RegisterGdiplusCodecs();
    importtest::InstallTexts();
    importtest::InstallFormats();
    // Each photo a colour of its own, so the opened one can be told by its pixels.
    const auto writePhoto = [](const fs::path& path, Gdiplus::ARGB colour, const std::string& exifDate) {
        fs::create_directories(path.parent_path());
        Gdiplus::Bitmap bitmap(32, 24, Gdiplus::PixelFormat24bppRGB);
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 32; ++x)
                bitmap.SetPixel(x, y, Gdiplus::Color(colour));
        CLSID encoder {};
        ASSERT_GE(GetEncoderClsid(u"image/jpeg", &encoder), 0);
        ASSERT_EQ(bitmap.Save(path.u16string().c_str(), &encoder), Gdiplus::Ok);
        glimmora::test::WriteExif(path, { { "Exif.Photo.DateTimeOriginal", exifDate } });
    };
    const fs::path card = tempDir() / "card";
    const fs::path pictures = tempDir() / "pictures";
    fs::create_directories(pictures);
    writePhoto(card / "DCIM" / "100CAM" / "IMG_0001.jpg", 0xFFE00000, "2024:05:17 10:00:00");
    writePhoto(card / "DCIM" / "100CAM" / "IMG_0002.jpg", 0xFF00C000, "2024:05:18 09:30:00");
    writePhoto(card / "DCIM" / "101CAM" / "IMG_0003.jpg", 0xFF0000E0, "2024:05:18 11:00:00");

    InstallProgramServices();
    ASSERT_EQ(GetLoginManager().ApplySharedLogin(u"qid=abc"), 1);
    ASSERT_EQ(CurrentStoviaState(), IStoviaPaneDrive::kOpen);

    // The import: dated folders from the photos' own dates, each copy backed up.
    HWND owner = CreateWindowExW(0, u"STATIC", u"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(owner, nullptr);
    // What the import's dialogs would show: the photos found and the backup's last report.
    struct Shown : importsend::IShowSearchItem, importsend::IShowProgressStovia {
        void OnItemFound(const std::u16string&, int) override { }
        void OnSearchCancelled() override { }
        void OnSearchFinished() override { }
        void OnBackupProgress(const std::u16string& path, int done, int total) override
        {
            std::lock_guard lock(mutex);
            last = { path, done, total };
        }
        std::mutex mutex;
        std::tuple<std::u16string, int, int> last { u"?", -1, -1 };
    } shown;
    auto engine = std::make_unique<importsend::CImportEngine>();
    engine->SetSearchListener(&shown);
    engine->SetBackupListener(&shown);
    engine->SetSourceFolder(card.u16string());
    engine->SetTargetFolder(pictures.u16string());
    engine->SetSubFolder(1);
    engine->SetDateSource(importsend::CImportEngine::kDateExif);
    engine->SetOwnerWindow(owner);
    ASSERT_EQ(engine->Search(), 3);
    ASSERT_EQ(engine->StartBackup(owner), 1);
    EXPECT_EQ(engine->Run(), 1);
    EXPECT_TRUE(PumpUntil([&] { return !engine->Backup().IsRunning(); }));
    EXPECT_TRUE(fs::exists(pictures / "2024-05-17" / "IMG_0001.jpg"));
    EXPECT_TRUE(fs::exists(pictures / "2024-05-18" / "IMG_0002.jpg"));
    EXPECT_TRUE(fs::exists(pictures / "2024-05-18" / "IMG_0003.jpg"));
    EXPECT_EQ(engine->CopyResultCount(), 0);
    EXPECT_EQ(engine->BackupResultCount(), 0);
    EXPECT_EQ(shown.last, std::make_tuple(std::u16string(), 3, 3)) << "the backup's closing report";
    for (const char* shot : { "100CAM/IMG_0001.jpg", "100CAM/IMG_0002.jpg", "101CAM/IMG_0003.jpg" }) {
        SCOPED_TRACE(shot);
        const std::string remote = "/백업 폴더/" + fs::path(shot).filename().string();
        ASSERT_TRUE(m_drive.HasFile(remote));
        EXPECT_EQ(m_drive.File(remote), ReadFile(card / "DCIM" / shot)) << "the photo's own bytes";
    }
    engine.reset();

    // Browsing the drive: the root, then the backup folder, whose photos the album names.
    m_album.Answer("/api/stoviaFolder/getList",
        std::vector<FakeReply> {
            { 200, R"({"resultcode":"000","resultvalue":{"folderPath":"/","totalCount":0,"list":[]}})", {}, {} },
            { 200,
                R"({"resultcode":"000","resultvalue":{"folderPath":"/백업 폴더","totalCount":3,"list":[)"
                R"({"catalogType":"file","fileId":"b1","fileName":"IMG_0001.jpg"},)"
                R"({"catalogType":"file","fileId":"b2","fileName":"IMG_0002.jpg"},)"
                R"({"catalogType":"file","fileId":"b3","fileName":"IMG_0003.jpg"}]}})",
                {}, {} } });
    for (const char* key : { "/b1", "/b2", "/b3" })
        m_thumbs.Answer(key, FakeReply { 200, "THUMB", {}, {} });
    IStoviaPaneDrive* panes = GetStoviaDrive();
    ASSERT_NE(panes, nullptr);
    const std::u16string root = panes->GetDriveRootPath();
    fs::create_directories(Native(root));
    std::vector<StoviaRemoteEntry> entries;
    ASSERT_TRUE(panes->RequestList(root, entries));
    EXPECT_EQ(Names(entries), (std::vector<std::string> { "photos/", "백업 폴더/" }));
    const std::u16string backupFolder = root + u"/백업 폴더";
    ASSERT_TRUE(panes->RequestList(backupFolder, entries));
    EXPECT_EQ(Names(entries), (std::vector<std::string> { "IMG_0001.jpg", "IMG_0002.jpg", "IMG_0003.jpg" }));

    // Opening the green photo: its full-size file comes down beside the mirror and decodes.
    m_album.Answer(
        "/api/member/pathExists", FakeReply { 200, R"({"resultcode":"000","resultvalue":{"existsYN":"Y"}})", {}, {} });
    struct Progress : online::IDriveDownloadListener {
        void OnDownloadProgress(int state, const std::u16string& path, int64_t, int64_t) override
        {
            states.push_back(state);
            lastPath = path;
        }
        std::vector<int> states;
        std::u16string lastPath;
    } progress;
    online::ICloudDrive* cloud = account::OpenedCloudDrive();
    ASSERT_NE(cloud, nullptr);
    const std::u16string thumb = backupFolder + u"/IMG_0002.jpg";
    ASSERT_TRUE(cloud->DownloadFullSize(thumb, &progress));
    ASSERT_TRUE(PumpUntil([&] { return !progress.states.empty() && progress.states.back() != 0; }));
    EXPECT_EQ(progress.states.back(), 2) << "done";
    EXPECT_EQ(progress.lastPath, cloud->FullSizePath(thumb));
    {
        Gdiplus::Bitmap opened(progress.lastPath.c_str());
        ASSERT_EQ(opened.GetLastStatus(), Gdiplus::Ok);
        EXPECT_EQ(opened.GetWidth(), 32u);
        EXPECT_EQ(opened.GetHeight(), 24u);
        Gdiplus::Color centre;
        opened.GetPixel(16, 12, &centre);
        EXPECT_LT(centre.GetR(), 0x30);
        EXPECT_GT(centre.GetG(), 0xA0);
        EXPECT_LT(centre.GetB(), 0x30);
    }
    cloud->ForgetDownloadListener(&progress);
    DestroyWindow(owner);
    RemoveProgramServices();
}

// The drive's tree in the browsing pane lists each folder through the drive as the user
// reaches it: the sign-in the root, a click the folder clicked, Backspace its parent.
TEST_F(ViewerCloudDriveTest, TheDrivesTreeListsTheFoldersTheUserReaches)
{
    InstallProgramServices();
    ASSERT_EQ(GetLoginManager().ApplySharedLogin(u"qid=abc"), 1);
    IStoviaPaneDrive* drive = GetStoviaDrive();
    ASSERT_NE(drive, nullptr);
    const std::u16string root = drive->GetDriveRootPath();
    ASSERT_FALSE(root.empty());
    const std::u16string photos = root + u"/photos";

    HWND host = CreateWindowExW(0, u"STATIC", u"", WS_POPUP | WS_VISIBLE, 0, 0, 240, 300, nullptr, nullptr, nullptr,
        nullptr);
    ASSERT_NE(host, nullptr);
    CStoviaTreeWnd pane;
    pane.SetContext(nullptr, false);
    RECT area { 0, 0, 240, 300 };
    ASSERT_NE(pane.Create(host, area, nullptr, WS_CHILD | WS_VISIBLE), nullptr);
    pane.ShowLoginPane(false);
    auto listings = [this] { return m_drive.CountRequests("PROPFIND"); };
    const size_t atStart = listings();
    pane.OnLoginEvent(1);
    CFolderTreeCtrl& tree = pane.Tree();
    const size_t afterSignIn = listings();
    EXPECT_GT(afterSignIn, atStart);
    ASSERT_NE(tree.FindItemByPath(photos), nullptr);
    EXPECT_FALSE(fs::exists(Native(photos) / "trip")) << "not listed yet";

    const RECT label = tree.GetItemTextRect(tree.FindItemByPath(photos));
    const LPARAM at = MAKELPARAM((label.left + label.right) / 2, (label.top + label.bottom) / 2);
    SendMessageW(tree, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(tree, WM_LBUTTONUP, 0, at);
    const size_t afterClick = listings();
    EXPECT_GT(afterClick, afterSignIn);
    EXPECT_TRUE(fs::is_directory(Native(photos) / "trip"));
    EXPECT_TRUE(fs::exists(Native(photos) / "a.jpg"));
    ASSERT_EQ(tree.GetSelectedItem(), tree.FindItemByPath(photos));
    tree.Expand(tree.GetSelectedItem());
    EXPECT_NE(tree.FindItemByPath(photos + u"/trip"), nullptr);

    // The way up asks the drive about the root again (whose listing it keeps while the drive
    // says the folder did not change).
    SendMessageW(tree, WM_KEYDOWN, VK_BACK, 0);
    EXPECT_GT(listings(), afterClick);
    const auto asked = m_drive.Requests();
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back().target, "%2F");
    ASSERT_NE(tree.GetSelectedItem(), nullptr);
    EXPECT_EQ(tree.GetSelectedItem()->path, root);
    EXPECT_NE(tree.FindItemByPath(photos + u"/trip"), nullptr);

    pane.DestroyWindow();
    DestroyWindow(host);
    RemoveProgramServices();
}

// A drive folder that another pane opens (the list going into it) is listed from the drive and
// selected in the drive's tree; the drive's top folder then shows the drive's unselected icon.
TEST_F(ViewerCloudDriveTest, ADriveFolderTheListOpensIsListedAndSelectedInTheDrivesTree)
{
    InstallProgramServices();
    ASSERT_EQ(GetLoginManager().ApplySharedLogin(u"qid=abc"), 1);
    IStoviaPaneDrive* drive = GetStoviaDrive();
    ASSERT_NE(drive, nullptr);
    const std::u16string root = drive->GetDriveRootPath();
    ASSERT_FALSE(root.empty());
    const std::u16string photos = root + u"/photos";

    HWND host = CreateWindowExW(0, u"STATIC", u"", WS_POPUP | WS_VISIBLE, 0, 0, 240, 300, nullptr, nullptr, nullptr,
        nullptr);
    ASSERT_NE(host, nullptr);
    ContentManager manager;
    CStoviaTreeWnd pane;
    pane.SetContext(&manager, false);
    RECT area { 0, 0, 240, 300 };
    ASSERT_NE(pane.Create(host, area, nullptr, WS_CHILD | WS_VISIBLE), nullptr);
    pane.ShowLoginPane(false);
    pane.OnLoginEvent(1);
    CFolderTreeCtrl& tree = pane.Tree();
    ASSERT_EQ(tree.GetSelectedItem(), tree.Roots().front().get());
    EXPECT_EQ(tree.IconOf(tree.GetSelectedItem()), CFolderTreeCtrl::ItemIcon::kRootSelected);
    ASSERT_TRUE(fs::is_directory(Native(photos)));
    EXPECT_FALSE(fs::exists(Native(photos) / "trip")) << "not listed yet";

    auto listings = [this] { return m_drive.CountRequests("PROPFIND"); };
    const size_t before = listings();
    ASSERT_TRUE(manager.OpenFolder(photos.c_str(), 0, 1));
    EXPECT_GT(listings(), before);
    EXPECT_TRUE(fs::is_directory(Native(photos) / "trip"));
    ASSERT_NE(tree.GetSelectedItem(), nullptr);
    EXPECT_EQ(tree.GetSelectedItem()->path, photos);
    EXPECT_TRUE(tree.GetSelectedItem()->HasChildren());
    EXPECT_EQ(tree.IconOf(tree.Roots().front().get()), CFolderTreeCtrl::ItemIcon::kRoot);
    EXPECT_EQ(tree.IconOf(tree.GetSelectedItem()), CFolderTreeCtrl::ItemIcon::kFolder);

    // One level further down, a folder the tree had not read before.
    ASSERT_TRUE(manager.OpenFolder((photos + u"/trip").c_str(), 0, 1));
    ASSERT_NE(tree.GetSelectedItem(), nullptr);
    EXPECT_EQ(tree.GetSelectedItem()->path, photos + u"/trip");
    EXPECT_EQ(win32::FromUtf8(win32::NativePath(manager.GetCurrentFolder()->GetPath())), photos + u"/trip");

    pane.DestroyWindow();
    DestroyWindow(host);
    RemoveProgramServices();
}

// A drive that cannot be found leaves the login standing and the drive refused.
TEST_F(ViewerCloudDriveTest, ADriveThatCannotBeReachedStaysClosed)
{
    PointDriveLookupAt("127.0.0.1", 9);
    InstallProgramServices();
    EXPECT_EQ(GetLoginManager().ApplySharedLogin(u"qid=abc"), 1);
    EXPECT_TRUE(GetLoginManager().IsSignedIn());
    IStoviaPaneDrive* drive = GetStoviaDrive();
    ASSERT_NE(drive, nullptr);
    EXPECT_NE(CurrentStoviaState(), IStoviaPaneDrive::kOpen);
    EXPECT_FALSE(drive->IsSignedIn());
    EXPECT_EQ(drive->GetDriveRootPath(), u"");
    std::vector<StoviaRemoteEntry> entries;
    EXPECT_FALSE(drive->RequestList(u"/tmp", entries));
    EXPECT_TRUE(m_drive.Requests().empty());
    RemoveProgramServices();
}

// A login that opens the drive asks the frame to check the event notice (2026); the frame's
// check opens the page in the user's browser, without a cookie, unless the user turned the
// notice off or the album service says the user may not take part.
int g_eventNoticePosts = 0;

LRESULT CALLBACK CountEventNotices(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == 2026)
        ++g_eventNoticePosts;
    return DefWindowProcW(window, message, wParam, lParam);
}

TEST_F(ViewerCloudDriveTest, ALoginThatOpensTheDriveOpensTheEventPageInTheBrowser)
{
    const fs::path bin = tempDir() / "bin";
    const fs::path log = tempDir() / "opened.log";
    WriteFile(bin / "xdg-open", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > " + log.string() + ".part\n"
        "mv " + log.string() + ".part " + log.string() + "\n");
    chmod((bin / "xdg-open").c_str(), 0755);
    const std::string savedPath = getenv("PATH") ? getenv("PATH") : "";
    setenv("PATH", (bin.string() + ":" + savedPath).c_str(), 1);

    m_album.Answer(account::EventNotice::kEventPath,
        FakeReply { 200, "<event><active>true</active><url>https://event.portal.invalid/spring</url></event>", {}, {} });
    WriteSetting(account::settings::kEventValue, m_album.Base());
    auto requestsFor = [this](const std::string& path) {
        int count = 0;
        for (const ReceivedRequest& request : m_album.Requests())
            count += request.target == path ? 1 : 0;
        return count;
    };

    WNDCLASSW windowClass {};
    windowClass.lpfnWndProc = CountEventNotices;
    windowClass.lpszClassName = u"VeloraGlimmora";
    ASSERT_NE(RegisterClassW(&windowClass), 0);
    HWND frame = CreateWindowExW(0, u"VeloraGlimmora", u"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(frame, nullptr);
    g_eventNoticePosts = 0;

    InstallProgramServices();
    ASSERT_EQ(GetLoginManager().ApplySharedLogin(u"qid=abc"), 1);
    ASSERT_EQ(CurrentStoviaState(), IStoviaPaneDrive::kOpen);
    GetLoginManager().NotifyListeners(1);
    EXPECT_EQ(g_eventNoticePosts, 0) << "events wait for the pane that owns the drive's notices";
    GetLoginManager().SetOwnerWindow(frame);
    GetLoginManager().NotifyListeners(1);
    EXPECT_TRUE(PumpUntil([] { return g_eventNoticePosts > 0; }));
    EXPECT_EQ(g_eventNoticePosts, 1);

    LoginShareHandlers handlers(frame, {});
    CZPRegData settings;
    settings.SetInstallEvent(0, 0);
    handlers.OnEventNotice(settings);
    EXPECT_EQ(requestsFor(account::EventNotice::kEventPath), 0) << "turned off: nothing is asked";

    settings.SetInstallEvent(0, 1);
    m_album.Answer("/api/event/getGlimmoraEntryPossibility",
        FakeReply { 200, R"({"resultcode":"000","resultvalue":{"entryPossibleYN":"N"}})", {}, {} });
    handlers.OnEventNotice(settings);
    EXPECT_EQ(requestsFor(account::EventNotice::kEventPath), 1);
    EXPECT_EQ(requestsFor("/api/event/getGlimmoraEntryPossibility"), 1);
    EXPECT_FALSE(fs::exists(log)) << "the user may not take part";

    m_album.Answer("/api/event/getGlimmoraEntryPossibility",
        FakeReply { 200, R"({"resultcode":"000","resultvalue":{"entryPossibleYN":"Y"}})", {}, {} });
    handlers.OnEventNotice(settings);
    EXPECT_EQ(requestsFor(account::EventNotice::kEventPath), 1) << "a description with a page is read once";
    for (int i = 0; i < 500 && !fs::exists(log); ++i)
        usleep(10000); // safety net only: the browser is a child that writes at once
    EXPECT_EQ(ReadFile(log), "https://event.portal.invalid/spring\n") << "the address alone, no cookie";

    // A sign-out opens no drive: the frame is not asked.
    GetLoginManager().Logout(1);
    MSG message {};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&message);
    EXPECT_EQ(g_eventNoticePosts, 1);

    RemoveProgramServices();
    DestroyWindow(frame);
    UnregisterClassW(u"VeloraGlimmora", nullptr);
    setenv("PATH", savedPath.c_str(), 1);
}

} // namespace

} // namespace viewer
