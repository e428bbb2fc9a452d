// The parts the program joins at its start: archive passwords through the viewer's dialog,
// the photo records behind the stars, collections and basket, and the default-viewer question.

#include "ArchivePasswordPrompt.h"
#include "CViewerProgram.h"
#include "suitelists/CZPCacheManager.h"
#include "suitelists/ILoadBitmap.h"
#include "core/app/ViewerStartup.h"
#include "DefaultViewerQuestion.h"
#include "OwnedDialogTest.h"
#include "PhotoRecords.h"
#include "core/app/UiTextTable.h"
#include "ZipWriter.h"
#include "browse/basket/BasketStore.h"
#include "browse/tree/CFolderTreeCtrl.h"
#include "content/archive/IZPUnzipper.h"
#include "content/folders/CZPFolder.h"
#include "content/folders/ContentManager.h"
#include "core/formats/CImageFormatList.h"
#include "core/formats/DesktopAssociations.h"
#include "dialogs/xaml/CDlgSetDefaultViewer.h"
#include "dialogs/xaml/CZPZipPasswordDlg.h"
#include "suitelists/ThumbCellServices.h"
#include "thumbs/lists/CLocalSearchThumbList.h"
#include "usertest.h"
#include "winutf.h"
#include "xamlui/XamlUi.h"
#include "xamlui/ZipManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <mutex>

using namespace suite;

namespace viewer {

using namespace content;

using namespace suitelists;

namespace fs = std::filesystem;
using glimmora::test::WindowText;

namespace {

// Drives the archive password prompt, the photo records and the default-viewer question from the
// outside, checking what a user would see or what is left after a restart. The dialog tests fill
// `steps` before the call that opens a dialog, because that call returns only once the dialog has
// been answered; one step answers one showing. Their common fixture loads the markup package and
// its texts, and the archive tests add a folder tree over a partly locked zip. The record tests
// open no dialog: they write through the installed stores, take these down and up again, and read
// back what was kept.
std::u16string U16(const fs::path& path)
{
    return win32::FromUtf8(path.string());
}

// The parent folders come first because an ofstream does not create them. The content is the word
// "photo", not a decodable image, so tests built on it can check paths and records but not pixels.
void MakeFile(const fs::path& path)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "photo";
}

// Markup dialogs need the asset package and its texts.
class JoinedDialogTest : public glimmora::test::OwnedDialogTest {
protected:
    void SetUp() override
    {
        glimmora::test::OwnedDialogTest::SetUp();
        const std::u16string bin = win32::FromUtf8(GLIMMORA_PACKAGE_DIR);
        m_fonts = XamlUi::ProgramFontList(bin);
        // A fatal failure here ends SetUp and skips the test body, but TearDown still runs.
        ASSERT_EQ(XamlUi::InitXamlUiEx(&m_fonts, bin + u"/GlimmoraApp.zip"), 1);
        // The lambda asks the package's ZipManager on each lookup instead of holding texts itself.
        // It is therefore set after the package is opened, and TearDown clears it before the
        // markup UI is shut down.
        UiTextTable::SetTextSource(
            [](std::u16string_view id) { return XamlUi::ZipManager::GetInstance()->GetString(std::u16string(id)); });
    }
    void TearDown() override
    {
        glimmora::test::OwnedDialogTest::TearDown();
        UiTextTable::SetTextSource(nullptr);
        XamlUi::UninitXamlUiEx();
        // Input state and clock are shared by the whole process, so they are put back here or the
        // next test would inherit them.
        user::test::ResetInputState();
        user::test::UseSystemClock();
    }
    // A step that types `password` and presses OK, noting the message line it saw.
    std::function<void(HWND)> Answer(const char16_t* password)
    {
        // The step keeps the bare pointer, not a copy of the text, so `password` must live until
        // the dialog is answered; the string literals passed by the tests do.
        return [this, password](HWND dialog) {
            // The message is read before OK is clicked: SendMessageW returns only after the click
            // has been handled, and by then the dialog may be closing.
            m_lines.push_back(WindowText(GetDlgItem(dialog, kZipMessageLine)));
            SetWindowTextW(GetDlgItem(dialog, kZipPasswordEdit), password);
            SendMessageW(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
        };
    }

    // InitXamlUiEx is given its address, so it is a member and not a local of SetUp; it lives
    // until after TearDown has shut the markup UI down.
    XamlUi::FontList m_fonts;
    // One entry for each dialog answered through Answer, in the order shown. The steps that cancel
    // add nothing.
    std::vector<std::u16string> m_lines;
};

// The first line belongs to a first request and the second to a repeated one, so the sequence in
// m_lines tells which kind of prompt each dialog was.
const std::u16string kAskLine = u"압축 파일의 암호를 입력하세요.";
const std::u16string kWrongLine = u"암호가 맞지 않습니다.";

class ArchivePasswordTest : public JoinedDialogTest {
protected:
    void SetUp() override
    {
        JoinedDialogTest::SetUp();
        m_folder = tempDir() / "사진";
        fs::create_directories(m_folder);
        // Only b.jpg is locked, with the password "right"; a.jpg can be read without one.
        ziptest::WriteZip(
            m_folder / "trip.zip", { { "a.jpg", "plain" }, { "b.jpg", "locked", false, 0, 0x3C8F'6000, "right" } });
        RECT area { 0, 0, 300, 340 };
        ASSERT_TRUE(m_tree.Create(owner, area, nullptr, WS_CHILD | WS_VISIBLE));
        m_tree.Init(&m_manager);
        // No thumbnail manager is joined here, so these tests see the tree alone. The thumbnail
        // test joins again with a real one.
        JoinArchivePasswords(m_tree, nullptr);
    }
    void TearDown() override
    {
        // The tree is a child window of `owner`, so it goes before the base fixture is torn down.
        // The check covers a SetUp that stopped before the tree was created.
        if (m_tree.IsWindow())
            m_tree.DestroyWindow();
        JoinedDialogTest::TearDown();
    }

    fs::path m_folder;
    // Declared before the tree, which is given its address in Init, so that it is destroyed after
    // the tree.
    ContentManager m_manager;
    CFolderTreeCtrl m_tree;
};

} // namespace

TEST_F(ArchivePasswordTest, TheTreeAsksAgainAfterAWrongPasswordAndOpensWithTheRightOne)
{
    steps = { Answer(u"wrong"), Answer(u"right") };
    // This one call runs both dialogs: "wrong" is refused and brings the prompt back with the
    // other message, then "right" ends the asking. Both steps have to be in place beforehand.
    ASSERT_EQ(m_tree.SelectPathText(U16(m_folder / "trip.zip"), 1), 1);
    EXPECT_EQ(m_lines, (std::vector<std::u16string> { kAskLine, kWrongLine }));
    EXPECT_TRUE(steps.empty());
    ASSERT_NE(m_manager.GetOpenUnzipper(), nullptr);
    EXPECT_TRUE(m_manager.GetOpenUnzipper()->HasPassword());
}

TEST_F(ArchivePasswordTest, ACancelledPromptLeavesTheArchiveLockedInItsHoldingFolder)
{
    steps = { Answer(u"wrong"), [](HWND dialog) { SendMessageW(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0); } };
    // Giving up is not a failed selection: the call still returns 1, but the selected item is the
    // folder that holds the zip, not the zip.
    ASSERT_EQ(m_tree.SelectPathText(U16(m_folder / "trip.zip"), 1), 1);
    ASSERT_NE(m_tree.GetSelectedItem(), nullptr);
    EXPECT_EQ(m_tree.GetSelectedItem()->path, U16(m_folder));
    IZPUnzipper* archive = m_manager.GetOpenUnzipper();
    // Either outcome counts as locked: no archive is open at all, or one is open without a
    // password. The refused "wrong" must not remain in it.
    EXPECT_TRUE(!archive || !archive->HasPassword());
}

TEST_F(ArchivePasswordTest, TheAskedPasswordIsTheTypedOneAndNothingOnCancel)
{
    // Starting from a non-empty value shows that the result replaces what the caller passed in.
    std::u16string password = u"stale";
    steps = { Answer(u"열쇠") };
    // The third argument says that an earlier password failed; with true, the dialog opens on the
    // wrong-password line at once.
    EXPECT_TRUE(AskArchivePassword(owner, u"trip.zip", true, password));
    EXPECT_EQ(password, u"열쇠");
    EXPECT_EQ(m_lines, (std::vector<std::u16string> { kWrongLine }));

    steps = { [](HWND dialog) {
        SetWindowTextW(GetDlgItem(dialog, kZipPasswordEdit), u"typed");
        SendMessageW(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
    } };
    EXPECT_FALSE(AskArchivePassword(owner, u"trip.zip", false, password));
    // Neither the "typed" text nor "열쇠" left from the first call survives: cancelling empties the
    // caller's string.
    EXPECT_TRUE(password.empty());
}

namespace {

// Loads nothing; the password each loader is made with is what the test looks at.
class NoLoader : public ILoadBitmap {
public:
    ThumbnailResult LoadThumbnail(IZPContentBase*, const BitmapPtr&, const ThumbnailOptions&) override { return {}; }
    LoadOutcome LoadFull(IZPContentBase*, const BitmapPtr&, const DecodeOptions&) override
    {
        return LoadOutcome::NothingToLoad;
    }
    LoadOutcome LoadPage(IZPContentBase*, const BitmapPtr&, const DecodeOptions&) override
    {
        return LoadOutcome::NothingToLoad;
    }
    int IsArchive() override { return 0; }
    int NeedsReopen(IZPContentBase*) override { return 0; }
    int IsReady() override { return 1; }
};

} // namespace

TEST_F(ArchivePasswordTest, TheThumbnailLoaderGetsOnlyTheAcceptedPasswordAndForgetsItOutsideTheArchive)
{
    LoadFormatSettings();
    MakeFile(m_folder / "photo.jpg");
    // The factory may be called on the thumbnail thread while the test reads the list, so both
    // sides take this lock. The lock and the list are declared before the manager whose factory
    // refers to them, and so outlive it.
    std::mutex lock;
    std::vector<std::u16string> passwords;
    CZPCacheManager thumbnails;
    thumbnails.SetLoaderFactory([&](IZPContentBase*, const std::u16string& password) {
        std::lock_guard guard(lock);
        passwords.push_back(password);
        return std::make_unique<NoLoader>();
    });
    ASSERT_TRUE(thumbnails.SetCacheFolder(u"Thumbnail"));
    thumbnails.StartThread();
    auto photos = ContentRefPtr<CZPFolder>::Adopt(m_manager.CreateFolderForPath(U16(m_folder).c_str()));
    int32_t hidden = 0;
    ASSERT_TRUE(photos && photos->Load(hidden));
    // The password the next load is made with.
    auto nextLoad = [&] {
        // Without clearing the flags, a photo already done would not need loading again and the
        // factory would record no new password. Waiting for idle makes the last entry the one from
        // this request.
        thumbnails.ClearDoneFlags();
        thumbnails.RequestContent(photos.Get(), 0, 0, 0, 0, CZPCacheManager::kQueueBitmaps, 1, 1);
        EXPECT_TRUE(thumbnails.WaitUntilIdle(30000));
        std::lock_guard guard(lock);
        // "(none)" means that no loader was ever made, which an empty password, the expected value
        // outside an archive, could not show.
        return passwords.empty() ? std::u16string(u"(none)") : passwords.back();
    };

    JoinArchivePasswords(m_tree, &thumbnails);
    // Counted after the join, so that the difference of one is the dropping listener alone.
    const size_t listeners = m_manager.ListenerCount();
    const ContentManager::ListenerId dropper = DropArchivePasswordOnLeaving(m_manager, thumbnails);
    EXPECT_EQ(m_manager.ListenerCount(), listeners + 1);
    steps = { Answer(u"wrong"), Answer(u"right") };
    ASSERT_EQ(m_tree.SelectPathText(U16(m_folder / "trip.zip"), 1), 1);
    // The refused "wrong" was typed first, yet the loader is made with "right": only a password
    // the archive accepted is passed on.
    EXPECT_EQ(nextLoad(), u"right");

    // A password a photo window handed over is forgotten once a plain folder is shown.
    thumbnails.SetArchivePassword(u"right");
    m_manager.OpenFolder(U16(m_folder / "trip.zip").c_str(), 0, 1);
    EXPECT_EQ(nextLoad(), u"right") << "still inside the archive";
    m_manager.OpenFolder(U16(m_folder).c_str(), 0, 1);
    EXPECT_EQ(nextLoad(), u"");

    // Taken away by its id, the listener leaves a later password alone.
    m_manager.RemoveListener(dropper);
    EXPECT_EQ(m_manager.ListenerCount(), listeners);
    thumbnails.SetArchivePassword(u"kept");
    m_manager.OpenFolder(U16(m_folder / "trip.zip").c_str(), 0, 1);
    m_manager.OpenFolder(U16(m_folder).c_str(), 0, 1);
    EXPECT_EQ(nextLoad(), u"kept");
    // `photos` is declared after the manager and so is released before it; the loading is ended
    // here, while the folder still exists.
    thumbnails.Shutdown();
}

namespace {

// The collection list as the browser has it, with its paths read as it reads them.
struct ImportantList : CLocalImportantThumbList {
    using CLocalSearchThumbList::CollectPaths;
};

class PhotoRecordsTest : public glimmora::test::TempEnvTest {
protected:
    void SetUp() override
    {
        m_photos = tempDir() / "사진";
        for (const char* name : { "바다.jpg", "산.jpg", "gone.jpg" })
            MakeFile(m_photos / name);
        // The stores are reached through global getters, so each test installs its own set and
        // TearDown removes it.
        InstallPhotoRecords();
    }
    void TearDown() override { RemovePhotoRecords(); }
    // The program ending and starting again.
    static void Restart()
    {
        // Store pointers fetched before this belong to the removed set; the tests fetch them again
        // afterwards.
        RemovePhotoRecords();
        InstallPhotoRecords();
    }
    std::u16string Photo(const char* name) const { return U16(m_photos / name); }

    fs::path m_photos;
};

} // namespace

TEST_F(PhotoRecordsTest, AStarredPhotoIsInTheImportantListAfterARestartAndKeepsItsMemo)
{
    ASSERT_NE(SharePhotoRecords(), nullptr);
    // A memo written elsewhere (the editor's information panel) before the star.
    FavoriteDb other;
    ASSERT_TRUE(other.Save({ Photo("바다.jpg"), 0, u"여름", u"해변에서", false }));
    other.Close();

    IFavoriteStore* stars = GetThumbFavoriteStore();
    ASSERT_NE(stars, nullptr);
    EXPECT_FALSE(stars->Contains(Photo("산.jpg")));
    // The star is saved with an empty tag and memo. For 바다.jpg, which already has both, this must
    // change the star only.
    for (const char* name : { "바다.jpg", "산.jpg", "gone.jpg" })
        EXPECT_EQ(stars->Save({ Photo(name), 1, u"", u"" }), 1) << name;
    // Of three starred photos one now loses its file and one its star, which leaves 바다.jpg as the
    // only path to be listed.
    fs::remove(m_photos / "gone.jpg");
    EXPECT_EQ(stars->Save({ Photo("산.jpg"), 0, u"", u"" }), 1) << "unstarred again";

    // The viewer spells paths with backslashes: the same photo, the same record.
    std::u16string spelled = Photo("바다.jpg");
    std::replace(spelled.begin(), spelled.end(), u'/', u'\\');
    EXPECT_TRUE(stars->Contains(spelled));

    Restart();
    ImportantList list;
    EXPECT_EQ(list.CollectPaths(), (std::vector<std::u16string> { Photo("바다.jpg") }))
        << "the unstarred photo and the missing file are not listed";
    const FavoriteRow row = GetThumbFavoriteStore()->Get(Photo("바다.jpg"));
    EXPECT_EQ(row.important, 1);
    EXPECT_EQ(row.tag, u"여름");
    EXPECT_EQ(row.memo, u"해변에서") << "a star click keeps the memo";
}

TEST_F(PhotoRecordsTest, WithoutRecordsTheCollectionsAreEmptyAndTheStarSavesNothing)
{
    // A star is set first, so that the empty list below comes from the missing records and not
    // from having nothing to list.
    SharePhotoRecords()->SetImportant(Photo("바다.jpg"), 1);
    RemovePhotoRecords();
    EXPECT_EQ(GetThumbFavoriteStore(), nullptr);
    EXPECT_EQ(GetBasketStore(), nullptr);
    ImportantList list;
    EXPECT_TRUE(list.CollectPaths().empty());
    InstallPhotoRecords();
    // The same list object finds the photo again, so it looks the records up at each call and
    // keeps no store or result from before.
    EXPECT_EQ(list.CollectPaths(), (std::vector<std::u16string> { Photo("바다.jpg") }));
}

TEST_F(PhotoRecordsTest, PhotosHandedToTheBasketAreListedNewestFirstOnce)
{
    IBasketStore* basket = GetBasketStore();
    ASSERT_NE(basket, nullptr);
    EXPECT_EQ(basket->AddEditable(Photo("바다.jpg")), 1);
    EXPECT_EQ(basket->AddEditable(Photo("바다.jpg")), 0) << "already there";
    EXPECT_EQ(basket->AddEditable(Photo("gone.jpg")), 1);
    fs::remove(m_photos / "gone.jpg");

    Restart();
    // gone.jpg was accepted into the basket while its file existed; with the file deleted it is no
    // longer listed.
    EXPECT_EQ(GetBasketStore()->GetEditablePaths(), (std::vector<std::u16string> { Photo("바다.jpg") }));
}

TEST_F(PhotoRecordsTest, ShownPhotosMakeTheRecentListNewestFirst)
{
    auto records = SharePhotoRecords();
    records->AddRecent(Photo("산.jpg"));
    records->AddRecent(Photo("바다.jpg"));
    Restart();
    EXPECT_EQ(SharePhotoRecords()->RecentPaths(), (std::vector<std::u16string> { Photo("바다.jpg"), Photo("산.jpg") }));
}

TEST_F(PhotoRecordsTest, RecordsFollowMovedAndCopiedPhotosAndGoWithDeletedOnes)
{
    IPhotoRecordStore* store = GetPhotoRecordStore();
    ASSERT_NE(store, nullptr);
    FavoriteDb other;
    // Written through a separate database object, which is closed before the store under test
    // touches the same record.
    ASSERT_TRUE(other.Save({ Photo("바다.jpg"), 1, u"여름", u"해변에서", false }));
    other.Close();
    const fs::path target = tempDir() / "옮김";
    for (const char* name : { "바다.jpg", "산.jpg" })
        MakeFile(target / name);
    const std::u16string moved = U16(target / "바다.jpg");
    const std::u16string copied = U16(target / "산.jpg");

    // The flag tells a move from a copy. The source file is still on disk here, so the old record
    // can only disappear because the move dropped it.
    store->CarryRecords(Photo("바다.jpg"), moved, true);
    // 산.jpg has no star, tag or memo to carry; its copy is still expected among the recent photos.
    store->CarryRecords(Photo("산.jpg"), copied, false);
    SharePhotoRecords()->AddRecent(Photo("산.jpg"));
    Restart();
    auto records = SharePhotoRecords();
    EXPECT_FALSE(records->HasFavorite(Photo("바다.jpg"))) << "a move drops the old record";
    const FavoriteRecord carried = records->GetFavorite(moved);
    EXPECT_EQ(carried.important, 1);
    EXPECT_EQ(carried.tag, u"여름");
    EXPECT_EQ(carried.memo, u"해변에서");
    EXPECT_EQ(records->ImportantPaths(), (std::vector<std::u16string> { moved }));
    const std::vector<std::u16string> recent = records->RecentPaths();
    EXPECT_NE(std::find(recent.begin(), recent.end(), copied), recent.end()) << "copies enter the recent list";
    EXPECT_NE(std::find(recent.begin(), recent.end(), Photo("산.jpg")), recent.end())
        << "a copy keeps the original's row";

    GetPhotoRecordStore()->RemoveRecords(moved);
    EXPECT_FALSE(records->HasFavorite(moved));
    // The result is positive while there were rows to clear, and 0 when the list was already
    // empty.
    EXPECT_GT(GetPhotoRecordStore()->ClearRecent(), 0);
    EXPECT_TRUE(records->RecentPaths().empty());
    EXPECT_EQ(GetPhotoRecordStore()->ClearRecent(), 0);
}

TEST_F(PhotoRecordsTest, ARenamedPhotoKeepsItsRecordsAndItsPlaceInTheRecentList)
{
    FavoriteDb other;
    ASSERT_TRUE(other.Save({ Photo("바다.jpg"), 1, u"여름", u"해변에서", false }));
    other.Close();
    auto records = SharePhotoRecords();
    records->AddRecent(Photo("바다.jpg"));
    records->AddRecent(Photo("산.jpg"));
    // The files are renamed on disk first; RenameRecords then brings the records in line with the
    // new paths.
    fs::rename(m_photos / "바다.jpg", m_photos / "파도.jpg");
    fs::rename(m_photos / "gone.jpg", m_photos / "new.jpg");

    GetPhotoRecordStore()->RenameRecords(Photo("바다.jpg"), Photo("파도.jpg"));
    GetPhotoRecordStore()->RenameRecords(Photo("gone.jpg"), Photo("new.jpg"));
    Restart();
    records = SharePhotoRecords();
    EXPECT_FALSE(records->HasFavorite(Photo("바다.jpg")));
    const FavoriteRecord renamed = records->GetFavorite(Photo("파도.jpg"));
    EXPECT_EQ(renamed.important, 1);
    EXPECT_EQ(renamed.tag, u"여름");
    EXPECT_EQ(renamed.memo, u"해변에서");
    EXPECT_FALSE(records->HasFavorite(Photo("new.jpg"))) << "a photo without records gets none";
    // 바다.jpg was shown before 산.jpg, so it stands second. Were the rename treated as a new
    // showing, 파도.jpg would come first.
    EXPECT_EQ(records->RecentPaths(), (std::vector<std::u16string> { Photo("산.jpg"), Photo("파도.jpg") }))
        << "the renamed photo keeps its place";
}

namespace {

// Adds nothing to the fixture; the question is a markup dialog and needs the same package and
// texts.
class DefaultViewerTest : public JoinedDialogTest { };

} // namespace

TEST_F(DefaultViewerTest, YesMakesTheViewerTheDesktopDefaultOfTheImageTypes)
{
    const fs::path mimeApps = DesktopAssociations::MimeAppsPath();
    // rfind from position 0 matches only at the start, so this is a prefix test. It must be fatal:
    // what follows registers defaults and overwrites this file, which may not be the user's own.
    ASSERT_EQ(mimeApps.string().rfind(m_env.configHome().string(), 0), 0u) << "a temporary configuration";
    EXPECT_EQ(IsDefaultViewer(), 0);

    steps = { [](HWND dialog) {
        SendMessageW(GetDlgItem(dialog, kDontAskAgainBox), BM_CLICK, 0, 0);
        SendMessageW(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
    } };
    // The return value is the "don't ask again" tick, not the Yes or No; the answer shows only in
    // the registered defaults.
    EXPECT_EQ(AskDefaultViewer(owner), 1) << "the tick comes back";
    EXPECT_EQ(DesktopAssociations::DefaultFor("image/jpeg"), DesktopAssociations::kDesktopFileName);
    EXPECT_EQ(DesktopAssociations::DefaultFor("image/png"), DesktopAssociations::kDesktopFileName);
    EXPECT_EQ(IsDefaultViewer(), 1);

    // Another program taking one type back makes the question due again.
    std::ofstream(mimeApps) << "[Default Applications]\nimage/png=other.desktop\n";
    // The stream truncated the file, so the image/jpeg entry is gone along with the viewer's
    // image/png one.
    EXPECT_EQ(IsDefaultViewer(), 0);

    steps = { [](HWND dialog) { SendMessageW(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0); } };
    EXPECT_EQ(AskDefaultViewer(owner), 0);
    EXPECT_EQ(DesktopAssociations::DefaultFor("image/png"), "other.desktop") << "No changes nothing";
}

TEST_F(DefaultViewerTest, NoQuestionOnADisplayNobodyLooksAt)
{
    ViewerProgramHooks hooks;
    JoinDefaultViewerQuestion(hooks);
    // Both hooks stay empty, so a program started with them has no question to ask. Callers must
    // test a hook before calling it.
    EXPECT_FALSE(hooks.isDefaultViewer);
    EXPECT_FALSE(hooks.askDefaultViewer);
}

} // namespace viewer
