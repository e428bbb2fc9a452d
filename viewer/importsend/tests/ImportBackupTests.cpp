/*
 * Runs the import engine's backup against a scripted drive that lives in memory. SetUp puts three
 * photos in a card folder and searches it; a test then calls StartBackup, which logs in, before
 * Run copies the photos, and the backup's worker hands the copies to ScriptedDrive. DriveScript
 * holds the answers and the recorded calls, BackupLog the progress, each behind its own mutex.
 * Tests wait for the worker to end, or cancel it, before they read uploads and reports. The last
 * two tests need no engine: they check the album page's address and the backup folder's name.
 */
#include "ImportTestSupport.h"

#include "core/login/LoginSharing.h"
#include "dialogs/xaml/DialogMessages.h"
#include "importsend/engine/CImportEngine.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>

using namespace viewer;
using namespace importsend;
using namespace importtest;

namespace {

// The drive as a script: what exists, what each login answers; it records every upload.
struct DriveScript {
    std::mutex lock;
    std::condition_variable changed;
    // Login's return value; 0 lets the backup start, the other values used here make StartBackup
    // return 0.
    int login { 0 };
    // Remote paths that answer Exists unless overwrite is set. A finished upload is not added, so
    // one script can serve several runs.
    std::set<std::u16string> existing;
    // Holds just the uploads that ended as Done; held, refused and already existing ones leave no
    // entry.
    std::vector<std::pair<std::u16string, bool>> uploads; // remote path, overwrite
    std::vector<std::u16string> folders;
    std::u16string userId, cookie;
    // Makes Upload block until Cancel, so that a test can catch a transfer in flight.
    bool holdUploads { false };
    bool cancelled { false };
    // Set by Upload once it is blocked; a test waits for it through changed before it cancels.
    bool holding { false };
    // Uploads of these names are not started, for the reason given.
    std::map<std::u16string, BackupUpload> notStarted;
};

// Keeps no state of its own: everything goes to the script it refers to, so the record survives
// the drive, and the script has to outlive it.
class ScriptedDrive : public IBackupDrive {
public:
    explicit ScriptedDrive(DriveScript& script)
        : m_script(script)
    {
    }
    int Login(const std::u16string& userId, const std::u16string& cookie, int& replyCode) override
    {
        std::lock_guard lock(m_script.lock);
        m_script.userId = userId;
        m_script.cookie = cookie;
        // A new login clears an earlier cancel; otherwise the next held upload would return at
        // once.
        m_script.cancelled = false;
        // The reply code is the second number in the message about a failed connection, hence the
        // 0 in "(1, 0)".
        replyCode = 0;
        return m_script.login;
    }
    bool EnsureFolder(const std::u16string& folder) override
    {
        std::lock_guard lock(m_script.lock);
        m_script.folders.push_back(folder);
        return true;
    }
    BackupUpload Upload(const std::u16string&, const std::u16string& remote, bool overwrite) override
    {
        std::unique_lock lock(m_script.lock);
        if (m_script.holdUploads) {
            m_script.holding = true;
            m_script.changed.notify_all();
            // The wait gives up the mutex, which lets the test see holding and lets Cancel get in.
            // The predicate covers spurious wake-ups and a cancel that came first. There is no
            // time limit, so a held upload ends through Cancel alone.
            m_script.changed.wait(lock, [&] { return m_script.cancelled; });
            return BackupUpload::Cancelled;
        }
        // Looked up before the existing names, so the refusal holds whatever overwrite says.
        if (auto it = m_script.notStarted.find(remote); it != m_script.notStarted.end())
            return it->second;
        if (!overwrite && m_script.existing.count(remote))
            return BackupUpload::Exists;
        m_script.uploads.push_back({ remote, overwrite });
        return BackupUpload::Done;
    }
    void Cancel() override
    {
        std::lock_guard lock(m_script.lock);
        m_script.cancelled = true;
        m_script.changed.notify_all();
    }
    void Close() override { }

private:
    DriveScript& m_script;
};

// Listens to both search and backup. The search callbacks stay empty because SetUp checks the
// count that Search returns.
struct BackupLog : IShowSearchItem, IShowProgressStovia {
    void OnItemFound(const std::u16string&, int) override { }
    void OnSearchCancelled() override { }
    void OnSearchFinished() override { }
    void OnBackupProgress(const std::u16string& path, int done, int total) override
    {
        // Covers the append; the tests read reports without it, after the worker has ended.
        std::lock_guard guard(lock);
        reports.push_back({ path, done, total });
    }
    struct Report {
        std::u16string path;
        int done;
        int total;
    };
    std::mutex lock;
    std::vector<Report> reports;
};

class ImportBackupTest : public glimmora::test::OwnedDialogTest {
protected:
    void SetUp() override
    {
        OwnedDialogTest::SetUp();
        imaging::RegisterGdiplusCodecs();
        InstallTexts();
        InstallFormats();
        card = tempDir() / "card";
        target = tempDir() / "photos";
        fs::create_directories(target);
        for (const char* name : { "a.jpg", "b.jpg", "c.jpg" })
            WritePhoto(card / name);
        auto login = std::make_unique<SignedIn>(true);
        m_login = login.get();
        // The ownership moves away here; m_login remains as a plain pointer for changing the
        // session and reading its counters.
        SetLoginManager(std::move(login));
        // Message boxes are answered with OK and their text is kept, so no test stops at one.
        SetDialogQuestionSink([this](HWND, std::u16string_view text, std::u16string_view, UINT) {
            messages.push_back(std::u16string(text));
            return IDOK;
        });
        engine = std::make_unique<CImportEngine>();
        // Whatever drive the engine asks for, it talks to the same script.
        engine->Backup().SetDriveFactory([this] { return std::make_unique<ScriptedDrive>(script); });
        engine->SetSourceFolder(U16(card));
        engine->SetTargetFolder(U16(target));
        engine->SetSearchListener(&log);
        engine->SetBackupListener(&log);
        engine->SetOwnerWindow(owner);
        ASSERT_EQ(engine->Search(), 3);
    }
    void TearDown() override
    {
        // The engine goes first, while the listeners, the script and the login manager it was
        // given are still in place.
        engine.reset();
        SetDialogQuestionSink(nullptr);
        SetLoginManager(nullptr);
        OwnedDialogTest::TearDown();
    }

    // Runs the messages of this thread until the backup's worker has ended (the worker's
    // questions come here); the time limit is only a safety net.
    void WaitForBackup()
    {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (engine->Backup().IsRunning() && std::chrono::steady_clock::now() < limit) {
            // A blocking wait would leave the worker's question undelivered and the backup
            // unfinished, so messages are dispatched between the checks.
            MSG m;
            while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageW(&m);
            std::this_thread::yield();
        }
        ASSERT_FALSE(engine->Backup().IsRunning());
    }
    // Copy and upload outcomes share the codes: kImportSkipped covers a copy that was skipped as
    // well as a photo kept on the drive.
    std::vector<ImportResult> BackupResults(int code) const
    {
        std::vector<ImportResult> out;
        engine->CollectBackupResults(code, out);
        return out;
    }

    fs::path card;
    fs::path target;
    DriveScript script;
    BackupLog log;
    // Not owned; valid while the login manager set in SetUp is installed.
    SignedIn* m_login { nullptr };
    std::vector<std::u16string> messages;
    std::unique_ptr<CImportEngine> engine;
};

TEST_F(ImportBackupTest, EveryCopyGoesUpIntoTheBackupFolder)
{
    ASSERT_EQ(engine->StartBackup(owner), 1);
    // The session's user and cookie have reached the drive before Run is called.
    EXPECT_EQ(script.userId, u"kelvo");
    EXPECT_EQ(script.cookie, u"qid=abc");
    EXPECT_EQ(engine->Run(), 1);
    WaitForBackup();

    // A set, so the order in which the copies go up does not matter.
    std::set<std::u16string> uploaded;
    for (const auto& [remote, overwrite] : script.uploads) {
        uploaded.insert(remote);
        EXPECT_FALSE(overwrite);
    }
    EXPECT_EQ(uploaded, (std::set<std::u16string> { u"/백업 폴더/a.jpg", u"/백업 폴더/b.jpg", u"/백업 폴더/c.jpg" }));
    EXPECT_EQ(script.folders.front(), u"/백업 폴더");
    EXPECT_EQ(engine->BackupResultCount(), 0);
    ASSERT_FALSE(log.reports.empty());
    // The closing report has an empty path and adds nothing to the count: the third report already
    // says 3 of 3.
    EXPECT_EQ(log.reports.back().path, u"");
    EXPECT_EQ(log.reports.back().done, 3);
    EXPECT_EQ(log.reports.back().total, 3);
    EXPECT_EQ(log.reports[2].done, 3);
}

TEST_F(ImportBackupTest, AFailedOrSkippedCopyIsNotUploadedButCounted)
{
    // With skip existing on, this file keeps b.jpg from being copied, so two uploads remain while
    // the progress still reaches 3.
    glimmora::test::WriteFile(target / "b.jpg", "the user's own b.jpg");
    engine->SetSkipExisting(1);
    ASSERT_EQ(engine->StartBackup(owner), 1);
    EXPECT_EQ(engine->Run(), 1);
    WaitForBackup();
    for (const auto& [remote, overwrite] : script.uploads)
        EXPECT_NE(remote, u"/백업 폴더/b.jpg");
    EXPECT_EQ(script.uploads.size(), 2u);
    // The copy's result reaches the backup results at the end.
    const auto skipped = BackupResults(kImportSkipped);
    ASSERT_EQ(skipped.size(), 1u);
    EXPECT_EQ(skipped[0].path, U16(card / "b.jpg"));
    EXPECT_EQ(log.reports.back().done, 3);
}

// An upload the drive would not start ends as not started, with its reason's number; the
// backup goes on with the next photo and counts it done.
TEST_F(ImportBackupTest, AnUploadTheDriveWouldNotStartKeepsItsReason)
{
    struct Case {
        BackupUpload answer;
        int detail;
    };
    const Case cases[] = {
        { BackupUpload::SpaceUnknown, kDetailSpaceUnknown },
        { BackupUpload::Refused, kDetailRefused },
        { BackupUpload::NoRoom, kDetailNoRoom },
    };
    // The numbers themselves are pinned, so renumbering the constants fails here even though the
    // cases below use the names.
    EXPECT_EQ(kDetailSpaceUnknown, 1);
    EXPECT_EQ(kDetailRefused, 5);
    EXPECT_EQ(kDetailNoRoom, 6);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.detail);
        script.uploads.clear();
        script.notStarted = { { u"/백업 폴더/b.jpg", c.answer } };
        // Emptied so that all three photos are copied again; copies left from the previous case
        // would already be there.
        fs::remove_all(target);
        fs::create_directories(target);
        ASSERT_EQ(engine->StartBackup(owner), 1);
        EXPECT_EQ(engine->Run(), 1);
        WaitForBackup();
        EXPECT_EQ(script.uploads.size(), 2u);
        const auto cancelled = BackupResults(kImportCancelled);
        ASSERT_EQ(cancelled.size(), 1u);
        EXPECT_EQ(cancelled[0].path, U16(card / "b.jpg"));
        EXPECT_EQ(cancelled[0].detail, c.detail);
        EXPECT_TRUE(BackupResults(kImportFailed).empty());
        // Reports pile up over the cases, but the last one belongs to the run that just ended.
        EXPECT_EQ(log.reports.back().done, 3);
    }
}

TEST_F(ImportBackupTest, ANameOnTheDriveIsKeptWithSkipOrAskedOnTheDialogThread)
{
    // Stays for all cases, since a finished upload does not change this set.
    script.existing = { u"/백업 폴더/a.jpg" };
    // skip goes to SetSkipExisting, press is the button clicked in the question, and replaced
    // tells whether a.jpg goes up with overwrite set.
    struct Case {
        const char* name;
        int skip;
        int press; // 0: no question expected
        bool replaced;
    };
    for (const Case& c : { Case { "skip existing keeps it silently", 1, 0, false },
             Case { "no keeps it", 0, IDCANCEL, false }, Case { "yes replaces it", 0, IDOK, true } }) {
        SCOPED_TRACE(c.name);
        fs::remove_all(target);
        fs::create_directories(target);
        script.uploads.clear();
        log.reports.clear();
        engine->SetSkipExisting(c.skip);
        DWORD askedOn = 0;
        if (c.press)
            steps.push_back([&askedOn, press = c.press](HWND dialog) {
                // The thread that created the dialog is noted for the check after the run; then
                // the button is pressed through the command message a click would send.
                askedOn = GetWindowThreadProcessId(dialog, nullptr);
                SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(press, BN_CLICKED), 0);
            });
        ASSERT_EQ(engine->StartBackup(owner), 1);
        EXPECT_EQ(engine->Run(), 1);
        WaitForBackup();
        // An unused step would mean that the expected question never came.
        EXPECT_TRUE(steps.empty());
        if (c.press) {
            EXPECT_EQ(askedOn, GetCurrentThreadId());
        }
        bool replaced = false;
        // Overwrite has to be set as well: the scripted drive answers Exists to a plain upload of
        // a.jpg, and the confirmed one gets past that.
        for (const auto& [remote, overwrite] : script.uploads)
            replaced = replaced || (remote == u"/백업 폴더/a.jpg" && overwrite);
        EXPECT_EQ(replaced, c.replaced);
        EXPECT_EQ(BackupResults(kImportSkipped).size(), c.replaced ? 0u : 1u);
        // Each photo counts once, a replaced one too.
        EXPECT_EQ(log.reports.back().done, 3);
        int counted = 0;
        // Reports carry the photo's path on the card, not its copy's or the remote one.
        for (const auto& r : log.reports)
            counted += r.path == U16(card / "a.jpg") ? 1 : 0;
        EXPECT_EQ(counted, 1);
    }
}

TEST_F(ImportBackupTest, TheBackupDoesNotStartWithoutLoginOrDrive)
{
    struct Case {
        const char* name;
        int login;
        std::u16string message;
    };
    // Codes 2, 3 and 4 share the message about the missing internet connection; 1, 5 and 9 give
    // the general one with the login code and the reply code, so 5 reads "(5, 0)".
    for (const Case& c : { Case { "no session", 2, u"인터넷에 연결되어 있지 않습니다." },
             Case { "unreachable", 3, u"인터넷에 연결되어 있지 않습니다." },
             Case { "no connection", 4, u"인터넷에 연결되어 있지 않습니다." },
             Case { "refused", 1, u"스토비아에 연결하지 못했습니다. (1, 0)" },
             Case { "refused after the connection", 5, u"스토비아에 연결하지 못했습니다. (5, 0)" },
             Case { "refused otherwise", 9, u"스토비아에 연결하지 못했습니다. (9, 0)" } }) {
        SCOPED_TRACE(c.name);
        messages.clear();
        script.login = c.login;
        EXPECT_EQ(engine->StartBackup(owner), 0);
        EXPECT_EQ(messages, std::vector<std::u16string> { c.message });
        EXPECT_FALSE(engine->Backup().IsRunning());
        // Nothing waits for a backup that did not start.
        EXPECT_EQ(engine->HasBackupWork(), 0);
    }
    // The drive would accept the login now, so the missing session alone stops the backup. The
    // user is asked to sign in over the owner window, and no message follows.
    script.login = 0;
    m_login->signedIn = false;
    messages.clear();
    EXPECT_EQ(engine->StartBackup(owner), 0);
    // The count covers the whole test, so the six cases above did not ask for a sign-in.
    EXPECT_EQ(m_login->logins, 1);
    EXPECT_EQ(m_login->askedOver, owner);
    EXPECT_TRUE(messages.empty());
}

TEST_F(ImportBackupTest, CancelEndsTheUploadInFlightAndMarksWhatIsLeft)
{
    script.holdUploads = true;
    ASSERT_EQ(engine->StartBackup(owner), 1);
    EXPECT_EQ(engine->Run(), 1);
    {
        // The scope matters: ScriptedDrive::Cancel takes this mutex, so it must be free again
        // before CancelBackup. Waiting for holding makes sure that an upload is really in flight.
        std::unique_lock lock(script.lock);
        ASSERT_TRUE(script.changed.wait_for(lock, std::chrono::seconds(20), [&] { return script.holding; }));
    }
    engine->CancelCopy();
    engine->CancelBackup();
    // Checked without pumping messages or waiting: the worker has ended by the time CancelBackup
    // returns.
    EXPECT_FALSE(engine->Backup().IsRunning());
    const auto cancelled = BackupResults(kImportCancelled);
    EXPECT_EQ(cancelled.size(), 3u);
    // Detail 0 sets a plain cancel apart from an upload that was not started, which carries its
    // reason's number.
    for (const auto& r : cancelled)
        EXPECT_EQ(r.detail, 0);
    EXPECT_TRUE(script.uploads.empty());
}

} // namespace

#include "importsend/cloud/CloudBackup.h"

TEST(ImportAlbumPage, TheFolderGoesAsPercentEncodedUtf8)
{
    glimmora::test::ScopedTempEnv env;
    // Slashes and spaces are encoded too, and each Hangul syllable becomes three UTF-8 bytes: 백 is
    // U+BC31, which gives %EB%B0%B1.
    EXPECT_EQ(importsend::AlbumPageAddress(u"/백업 폴더/"),
        u"https://photo.tessaly.com/#type=folder&albumId=%2F%EB%B0%B1%EC%97%85%20%ED%8F%B4%EB%8D%94%2F");
    // Left as they are, these characters would be read as part of the address: & and = separate
    // its parameters, # starts the fragment.
    EXPECT_EQ(importsend::AlbumPageAddress(u"/a&b=c#d/"),
        u"https://photo.tessaly.com/#type=folder&albumId=%2Fa%26b%3Dc%23d%2F");
}

namespace {

// The backup folder's name comes from the package's texts: one plain name at the drive's root,
// cut to 259 characters; anything that would name another place gives no folder.
TEST(ImportBackupFolder, OnePlainNameAtTheRoot)
{
    struct Case {
        const char* name;
        std::u16string text;
        std::u16string folder;
    };
    // The limit applies to the name without the leading slash, so the longest folder has 260
    // characters; in the third case the X is the 260th of the name and drops out.
    const std::u16string longest(259, u'가');
    const Case cases[] = {
        { "plain", u"포토앨범 백업", u"/포토앨범 백업" },
        { "259 characters", longest, u"/" + longest },
        { "cut to 259", longest + u"X", u"/" + longest },
        { "empty", u"", u"" },
        { "dot", u".", u"" },
        { "dot dot", u"..", u"" },
        { "a slash", u"a/b", u"" },
        { "a backslash", u"a\\b", u"" },
        { "a line break", u"a\nb", u"" },
        { "delete", u"a\x7F", u"" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InstallTexts({ { u"IMPORT_BACKUP_UPLOADFOLDER", c.text } });
        EXPECT_EQ(CBackUpImageCtrl::BackupFolder(), c.folder);
    }
    // The installed texts are shared beyond this test, so the usual ones are put back.
    InstallTexts();
}

} // namespace
