// The album pages' hand-over: the login it needs, the album service's answers, the mirror's
// copies it reuses and the downloads it waits for, against a scripted drive and program.
#include "account/PhotoAlbumDownloader.h"
#include "account/SavedLogin.h"

#include "ScriptedAlbumDrive.h"
#include "TempEnv.h"
#include "common/log/DebugLog.h"
#include "winutf.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace common;

using namespace glimmora::test;
using account::AlbumRequest;
using account::CPhotoAlbumDownLoader;

namespace {

// Global because the log handler gets the text alone and has no way to reach the fixture. SetUp
// clears it so that lines from one test do not count in the next.
std::vector<std::u16string> g_log;
void RecordLog(const std::u16string& text)
{
    g_log.push_back(text);
}

// A login whose outcome the test sets in advance: 1 is success, anything else a refusal. It keeps
// its state like a real one, so the loader's later IsLoggedIn and LoginId calls see what the
// earlier calls did.
struct ScriptedLogin : account::IAlbumLogin {
    bool IsLoggedIn() override { return signedIn; }
    std::u16string LoginId() override { return id; }
    int SavedLoginFlags() override { return flags; }
    int Login(HWND) override
    {
        calls.push_back(u"Login");
        // A refused login leaves the user signed out, and the id is not touched, since this login
        // uses the saved one.
        signedIn = loginResult == 1;
        return loginResult;
    }
    int LoginAs(const std::u16string& as, HWND) override
    {
        // Noted before the result is looked at, so a dialog that was cancelled still shows up in
        // the calls.
        calls.push_back(u"LoginAs " + as);
        if (loginResult == 1) {
            signedIn = true;
            id = as;
        }
        return loginResult;
    }
    void Logout() override
    {
        calls.push_back(u"Logout");
        // The id stays after a logout; only a successful LoginAs replaces it.
        signedIn = false;
    }
    bool signedIn { true };
    std::u16string id { u"kim" };
    int flags { 0 };
    int loginResult { 1 };
    std::vector<std::u16string> calls;
};

// Stands in for the edit window and its lists and writes each visible action down as one line in
// order. EditWindowShows is a mere question and is not noted, so an empty list means the user saw
// nothing happen.
struct ScriptedHost : account::IAlbumEditHost {
    bool AskDifferentId(HWND) override
    {
        calls.push_back(u"Ask");
        return answer;
    }
    bool EditWindowShows(const std::u16string& path) override { return path == shown; }
    void OpenInEditWindow(const std::u16string& path) override { calls.push_back(u"Open " + path); }
    // The notify value becomes a digit behind the word, giving "Add0 path" or "Add1 path". This
    // works for values from 0 to 9.
    void AddToEditSet(const std::vector<std::u16string>& paths, int notify) override
    {
        std::u16string line = u"Add" + std::u16string(1, char16_t(u'0' + notify));
        for (const std::u16string& path : paths)
            line += u" " + path;
        calls.push_back(line);
    }
    // Notes the first path alone; an empty list would throw here and fail the test.
    void SelectInList(const std::vector<std::u16string>& paths) override { calls.push_back(u"Select " + paths.at(0)); }
    void ShowMessage(const std::u16string& text, const std::u16string& caption) override
    {
        calls.push_back(u"Message " + caption + u": " + text);
    }
    bool answer { true };
    std::u16string shown;
    std::vector<std::u16string> calls;
};

class AlbumDownloaderTest : public TempEnvTest {
protected:
    void SetUp() override
    {
        // Must come first, as the drive's root is taken from the temporary directory.
        TempEnvTest::SetUp();
        m_drive.root = win32::FromUtf8(tempDir().string());
        glimmora::detail::ResetLogForTests();
        g_log.clear();
        SetLogMessageBoxHandler(RecordLog);
        // Routes log lines to the message box handler, which is RecordLog here; without this mask
        // g_log might stay empty and the refusal tests would have nothing to compare.
        SetLogMask(kLogToMessageBox);
    }
    void TearDown() override
    {
        glimmora::detail::ResetLogForTests();
        SetLogMessageBoxHandler(nullptr);
        TempEnvTest::TearDown();
    }

    // The mirror has two paths for a photo. Downloads, opens and list entries use the one made
    // with true; the comparison with the photo in the edit window uses the one made with false.
    std::u16string Thumb(const std::u16string& cloudPath) { return m_drive.CachePath(cloudPath, true); }
    // The fields are, in order, whether the address is an album address at all, the type, the
    // user, the edit id and the image id. "edit" names one photo by its image id, "medit" a list
    // by its edit id.
    static AlbumRequest Edit(const std::u16string& imageId, const std::u16string& user = u"kim")
    {
        return { true, u"edit", user, u"", imageId };
    }
    static AlbumRequest MultiEdit(const std::u16string& editId, const std::u16string& user = u"kim")
    {
        return { true, u"medit", user, editId, u"" };
    }
    bool Logged(const std::u16string& text) const
    {
        // Text and method name must be in the same line, so a matching message logged from
        // elsewhere does not count.
        for (const std::u16string& line : g_log)
            if (line.find(text) != std::u16string::npos && line.find(u"CPhotoAlbumDownLoader::_DownloadImageList")
                    != std::u16string::npos)
                return true;
        return false;
    }

    ScriptedLogin m_login;
    ScriptedHost m_host;
    ScriptedAlbumDrive m_drive;
    // Declared last because it refers to the three objects above. Members are destroyed in reverse
    // order, so the loader goes first and can still reach the drive, which it calls when it ends.
    CPhotoAlbumDownLoader m_loader { m_login, m_host, [this] { return &m_drive; } };
};

// Who is signed in decides whether the request goes on, and which login runs first.
TEST_F(AlbumDownloaderTest, SignsInAsTheAlbumsUserFirst)
{
    struct Case {
        const char* name;
        bool signedIn;
        const char16_t* id;
        int flags;
        bool answer;
        int loginResult;
        std::vector<std::u16string> login;
        bool asked;
        bool goesOn;
    };
    // A question is asked when a known user, signed in or with a saved password, is not the
    // album's user. Logout runs only if someone is signed in and the switch is agreed to. A saved
    // id without the password flag leads to the login dialog for the album's user without a
    // question.
    const Case cases[] = {
        { "same user signed in", true, u"kim", 0, true, 1, {}, false, true },
        { "another user, Cancel keeps the login", true, u"lee", 0, false, 1, {}, true, false },
        { "another user, agreed", true, u"lee", 0, true, 1, { u"Logout", u"LoginAs kim" }, true, true },
        { "another user, agreed, dialog cancelled", true, u"lee", 0, true, 0, { u"Logout", u"LoginAs kim" }, true,
            false },
        { "saved password of the same id", false, u"kim", account::kSavePassword, true, 1, { u"Login" }, false,
            true },
        { "saved password, login refused", false, u"kim", account::kSavePassword, true, 0, { u"Login" }, false,
            false },
        { "saved password of another id, agreed", false, u"lee", account::kSavePassword, true, 1, { u"LoginAs kim" },
            true, true },
        { "saved password of another id, Cancel", false, u"lee", account::kSavePassword, false, 1, {}, true, false },
        { "saved id and automatic login, no password", false, u"kim", account::kSaveId | account::kAutoLogin, true,
            1, { u"LoginAs kim" }, false, true },
        { "nothing saved", false, u"", 0, true, 1, { u"LoginAs kim" }, false, true },
    };
    // The photo and its stamp exist, so a start that gets past the login has all it needs to
    // continue.
    m_drive.album = { { u"7", u"/a.jpg", u"" } };
    m_drive.driveStamps[u"/a.jpg"] = u"20120301093000";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_login.signedIn = c.signedIn;
        m_login.id = c.id;
        m_login.flags = c.flags;
        m_login.loginResult = c.loginResult;
        // Login, host and drive are shared by the cases, so what they recorded is cleared before
        // each start.
        m_login.calls.clear();
        m_host.answer = c.answer;
        m_host.calls.clear();
        m_drive.albumAsked = 0;
        const AlbumRequest request = Edit(u"7");
        m_loader.Start(nullptr, &request);
        EXPECT_EQ(m_login.calls, c.login);
        // The question has to be the first thing the host sees; the calls after it may differ from
        // case to case.
        EXPECT_EQ(!m_host.calls.empty() && m_host.calls.front() == u"Ask", c.asked);
        // The request to the album service marks that the start went beyond the login, and it is
        // made once.
        EXPECT_EQ(m_drive.albumAsked, c.goesOn ? 1 : 0);
    }
    // A start without an album address does nothing at all.
    m_login.calls.clear();
    m_drive.albumAsked = 0;
    m_loader.Start(nullptr, nullptr);
    EXPECT_TRUE(m_login.calls.empty());
    EXPECT_EQ(m_drive.albumAsked, 0);
}

// Each refusal is one log line and no request; a failed multi-edit list logs the service's text.
TEST_F(AlbumDownloaderTest, RefusalsAreLogged)
{
    struct Case {
        const char* name;
        bool signedIn;
        std::optional<AlbumRequest> request;
        std::u16string userId;
        std::u16string editId;
        bool serviceAnswers;
        int result;
        const char16_t* line;
    };
    // All refusals answer 0 except the last: a multi-edit list the service turns down answers 1
    // like a handled request, although it is logged and nothing is queued.
    const Case cases[] = {
        { "signed out", false, Edit(u"7"), u"kim", u"", true, 0, u"LoginState is FALSE " },
        { "no user id", true, Edit(u"7"), u"", u"", true, 0, u"szUserId is NULL" },
        { "no parameter", true, std::nullopt, u"kim", u"", true, 0, u"pParameter is NULL" },
        { "not an album address", true, AlbumRequest { false, u"edit", u"kim", u"", u"7" }, u"kim", u"", true, 0,
            u"Not UrlProtocol" },
        { "image id without a drive path", true, Edit(u"8"), u"kim", u"", true, 0,
            u"_DownloadImageList : StoviaPath is NULL" },
        { "multi-edit without an edit id", true, MultiEdit(u""), u"kim", u"", true, 0,
            u"_DownloadImageList : szEditId is NULL" },
        { "multi-edit list refused", true, MultiEdit(u"5"), u"kim", u"5", false, 1,
            u"_DownloadImageList GetMultiEditImageLIst(): response fail 권한 없음" },
    };
    m_drive.album = { { u"7", u"/a.jpg", u"" } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_log.clear();
        // Signed out and with a login that fails, Start stores the request and stops. The method
        // under test can then be called directly, with a user and edit id that Start would not
        // pass. A start without a request drops the one kept from the case before, which the "no
        // parameter" case relies on.
        m_login.signedIn = false;
        m_login.loginResult = 0;
        // The request is kept by a start that stops at the login.
        m_loader.Start(nullptr, c.request ? &*c.request : nullptr);
        m_login.signedIn = c.signedIn;
        m_drive.serviceAnswers = c.serviceAnswers;
        m_drive.queued.clear();
        EXPECT_EQ(m_loader._DownloadImageList(c.userId, c.editId), c.result);
        // On a mismatch the last log line is shown, or a fixed word if nothing was logged, since
        // back() on an empty list is undefined.
        EXPECT_TRUE(Logged(c.line)) << win32::ToUtf8(g_log.empty() ? u"(nothing)" : g_log.back());
        EXPECT_EQ(g_log.size(), 1u);
        EXPECT_TRUE(m_drive.queued.empty());
    }
    // A failed path request is no refusal of ours: nothing logged.
    g_log.clear();
    // The service fails here for both calls, the one inside Start and the direct one, and neither
    // may log.
    m_drive.serviceAnswers = false;
    const AlbumRequest request = Edit(u"7");
    m_login.loginResult = 1;
    m_login.signedIn = true;
    m_loader.Start(nullptr, &request);
    EXPECT_EQ(m_loader._DownloadImageList(u"kim", u""), 0);
    EXPECT_TRUE(g_log.empty());
    // Another type is no request at all.
    m_drive.albumAsked = 0;
    // An album address of an unknown type counts as handled and answers 1, and the service is not
    // asked.
    const AlbumRequest other { true, u"view", u"kim", u"", u"7" };
    m_loader.Start(nullptr, &other);
    EXPECT_EQ(m_loader._DownloadImageList(u"kim", u""), 1);
    EXPECT_EQ(m_drive.albumAsked, 0);
}

// Three photos, the middle one in the mirror with the drive's stamp: two downloads, and the
// list's last photo opens when its download arrives.
TEST_F(AlbumDownloaderTest, AMultiEditSetOpensItsLastPhotoWhenItArrives)
{
    // The list order decides which photo is last, not the order of arrival, and the flag travels
    // with each download so that the loader knows what to do when it is done.
    m_drive.album = { { u"1", u"/t/a.jpg", u"20120301093000" }, { u"2", u"/t/b.jpg", u"20120301093001" },
        { u"3", u"/t/c.jpg", u"20120301093002" } };
    m_drive.Cache(u"/t/b.jpg", "OLD", u"20120301093001");
    // The edit id 5 is joined with the user when the list is asked for, which the drive records as
    // "kim/5".
    const AlbumRequest request = MultiEdit(u"5");
    m_loader.Start(nullptr, &request);
    EXPECT_EQ(m_drive.asked, u"kim/5");
    ASSERT_EQ(m_drive.queued.size(), 2u);
    EXPECT_EQ(m_drive.queued[0].target, Thumb(u"/t/a.jpg"));
    EXPECT_EQ(m_drive.queued[0].photo.stamp, u"20120301093000");
    EXPECT_EQ(m_drive.queued[0].photo.imageId, u"1");
    EXPECT_FALSE(m_drive.queued[0].last);
    EXPECT_EQ(m_drive.queued[1].target, Thumb(u"/t/c.jpg"));
    EXPECT_TRUE(m_drive.queued[1].last);
    // The copy already in the mirror is added at once while the downloads are still open. It is
    // neither last in the list nor the end of the work, so its notify value is 0.
    EXPECT_EQ(m_host.calls, (std::vector<std::u16string> { u"Add0 " + Thumb(u"/t/b.jpg") }));
    // Only queued downloads count; the cached photo is not among them, so three photos leave 2.
    EXPECT_EQ(m_loader.PendingCount(), 2);

    // The first arrival lowers the count to 1 and is added quietly, without opening.
    m_drive.Finish(0, true);
    EXPECT_EQ(m_host.calls.back(), u"Add0 " + Thumb(u"/t/a.jpg"));
    m_drive.Finish(1, true);
    EXPECT_EQ(m_loader.PendingCount(), 0);
    // The last photo is opened, then added with notify 1, then selected; the list must know the
    // photo before it can be selected.
    EXPECT_EQ(m_host.calls,
        (std::vector<std::u16string> { u"Add0 " + Thumb(u"/t/b.jpg"), u"Add0 " + Thumb(u"/t/a.jpg"),
            u"Open " + Thumb(u"/t/c.jpg"), u"Add1 " + Thumb(u"/t/c.jpg"), u"Select " + Thumb(u"/t/c.jpg") }));
}

// The cached photo last in the list opens at once; a failed download only counts down, and the
// last arrival tells the lists at once.
TEST_F(AlbumDownloaderTest, ACachedLastPhotoOpensAtOnce)
{
    m_drive.album = { { u"1", u"/a.jpg", u"s1" }, { u"2", u"/b.jpg", u"s2" }, { u"3", u"/c.jpg", u"s3" } };
    m_drive.Cache(u"/c.jpg", "OLD", u"s3");
    // An empty file is a placeholder, and a changed stamp an old copy: both are downloaded.
    m_drive.Cache(u"/a.jpg", "", u"s1");
    // The file has content but its stamp is s0 where the list says s2, so the stamp alone makes it
    // outdated.
    m_drive.Cache(u"/b.jpg", "OLD", u"s0");
    const AlbumRequest request = MultiEdit(u"5");
    m_loader.Start(nullptr, &request);
    ASSERT_EQ(m_drive.queued.size(), 2u);
    // The third photo is last in the list and current, so it opens although two downloads are
    // still running, and its notify value is 1 even then.
    EXPECT_EQ(m_host.calls,
        (std::vector<std::u16string> {
            u"Open " + Thumb(u"/c.jpg"), u"Add1 " + Thumb(u"/c.jpg"), u"Select " + Thumb(u"/c.jpg") }));
    m_host.calls.clear();
    // A failed download adds nothing, but it has to lower the count; otherwise the next arrival
    // would not be seen as the last one and would be added with notify 0.
    m_drive.Finish(0, false);
    EXPECT_TRUE(m_host.calls.empty());
    m_drive.Finish(1, true);
    // This photo is not last in the list, so it is not opened or selected. It brings the count to
    // 0, and that gives it the 1.
    EXPECT_EQ(m_host.calls, (std::vector<std::u16string> { u"Add1 " + Thumb(u"/b.jpg") }));
}

// "edit": the drive's stamp is asked for; the photo the edit window shows with the same stamp
// is not opened again, with another stamp it is downloaded again; no stamp is a message box.
TEST_F(AlbumDownloaderTest, OnePhotoByItsImageId)
{
    // The album entries carry no stamps; for a single photo the stamp comes from the drive.
    // "/gone.jpg" has none there either, which leads to the message box below.
    m_drive.album = { { u"7", u"/a.jpg", u"" }, { u"8", u"/gone.jpg", u"" }, { u"9", u"/../x.jpg", u"" } };
    m_drive.driveStamps[u"/a.jpg"] = u"s1";
    m_drive.Cache(u"/a.jpg", "OLD", u"s1");
    // With the photo in the edit window and its copy current, a second start would only disturb
    // the user's work, so neither an open nor a download is expected.
    m_host.shown = m_drive.CachePath(u"/a.jpg", false);
    const AlbumRequest request = Edit(u"7");
    m_loader.Start(nullptr, &request);
    EXPECT_TRUE(m_host.calls.empty());
    EXPECT_TRUE(m_drive.queued.empty());

    // The new stamp makes the copy outdated, and this outweighs the fact that the photo is being
    // shown.
    m_drive.driveStamps[u"/a.jpg"] = u"s2";
    m_loader.Start(nullptr, &request);
    ASSERT_EQ(m_drive.queued.size(), 1u);
    EXPECT_EQ(m_drive.queued[0].photo.stamp, u"s2");
    EXPECT_TRUE(m_drive.queued[0].last);
    m_drive.Finish(0, true);
    EXPECT_EQ(m_host.calls,
        (std::vector<std::u16string> {
            u"Open " + Thumb(u"/a.jpg"), u"Add1 " + Thumb(u"/a.jpg"), u"Select " + Thumb(u"/a.jpg") }));

    // Not shown in the edit window: a current copy opens at once.
    m_host.shown.clear();
    m_host.calls.clear();
    m_loader.Start(nullptr, &request);
    EXPECT_EQ(m_host.calls.front(), u"Open " + Thumb(u"/a.jpg"));
    // A finished download stays in this list, so the size of 1 is the earlier one and shows that
    // no second was queued. The copy written by Finish counts as current with its stamp s2.
    EXPECT_EQ(m_drive.queued.size(), 1u);
    // A handled item answers 1, whether ready or queued.
    EXPECT_EQ(m_loader.DownloadItem(u"7", u"/a.jpg", u"s2", true), 1);
    // Stamp s3 does not match the copy, so this item is queued and the list grows to 2; the caller
    // gets the same 1 as for the ready copy.
    EXPECT_EQ(m_loader.DownloadItem(u"7", u"/a.jpg", u"s3", true), 1);
    EXPECT_EQ(m_drive.queued.size(), 2u);

    m_host.calls.clear();
    const AlbumRequest gone = Edit(u"8");
    m_loader.Start(nullptr, &gone);
    EXPECT_EQ(m_host.calls,
        (std::vector<std::u16string> { std::u16string(u"Message ") + CPhotoAlbumDownLoader::kDriveErrorCaption + u": "
            + CPhotoAlbumDownLoader::kDriveErrorText }));
    // Without a stamp there is nothing to compare a copy with, so the item is not handled and
    // gives 0.
    EXPECT_EQ(m_loader.DownloadItem(u"8", u"/gone.jpg", u"", true), 0);

    // A drive path that would leave the mirror gets nothing written.
    m_host.calls.clear();
    // The stamp is given here, so the 0 is due to the path: its ".." is caught before a download
    // is queued or the host is called.
    EXPECT_EQ(m_loader.DownloadItem(u"9", u"/../x.jpg", u"s1", true), 0);
    EXPECT_TRUE(m_host.calls.empty());
    EXPECT_EQ(m_drive.queued.size(), 2u);
}

TEST_F(AlbumDownloaderTest, DownloadsStillRunningEndUnheardAfterIt)
{
    {
        CPhotoAlbumDownLoader loader(m_login, m_host, [this] { return &m_drive; });
        // Cleared just before the loader's scope ends, so that what is found afterwards comes from
        // its destructor.
        m_drive.forgotten.clear();
    }
    // The loader signs off with the drive exactly once, even with nothing queued, and passes a
    // value that is not null. The fixture's own loader is still alive here and adds no entry.
    ASSERT_EQ(m_drive.forgotten.size(), 1u);
    EXPECT_NE(m_drive.forgotten[0], nullptr);
}

} // namespace
