/*
 * Checks the manager that keeps the editor's basket of photos, held as entries in memory, in step
 * with a database table that the viewer also changes. Calls go in through the manager, and their
 * effects are read back from four sides: its entries, the table through a separate connection, the
 * events a recording listener wrote down, and the count of notices to the viewer. Questions to the
 * user go to a stub that records them and returns a preset answer. Tests clear the recorded events
 * after preparing their photos, because the preparation can itself notify.
 */
#include "lists/sync/CThumbListSyncMgr.h"

#include "FakeEditWindow.h"
#include "TempEnv.h"
#include "UIInterfaceMgr.h"
#include "common/files/AppFolders.h"
#include "suite/db/EditorDb.h"
#include "winuserdlg.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace suite;

using namespace common;

using namespace editorlists;

namespace {

// Keeps just the file names, joined by a comma without a space, so expectations don't depend on
// the temporary folder: two photos give "a.jpg,b.jpg".
std::string Join(const std::vector<std::u16string>& paths)
{
    std::string text;
    for (const std::u16string& path : paths)
        text += (text.empty() ? "" : ",") + std::filesystem::path(path).filename().string();
    return text;
}

// Writes down every notification as a line of text.
class RecordingListener : public IThumbListSyncListener {
public:
    // One list for every kind of event, so a comparison checks the order between kinds too, such
    // as "reloaded" before "added".
    std::vector<std::string> events;
    void OnFilesAdded(const std::vector<std::u16string>& paths) override { events.push_back("added " + Join(paths)); }
    void OnFilesRemoved(const std::vector<std::u16string>& paths) override
    {
        events.push_back("removed " + Join(paths));
    }
    void OnAllRemoved() override { events.push_back("all removed"); }
    void OnEditedOnlyChanged(int flag) override { events.push_back("edited only " + std::to_string(flag)); }
    void OnStateChanged(const std::u16string& path, int state) override
    {
        events.push_back("state " + Join({ path }) + " " + std::to_string(state));
    }
    void OnModeChanged(int mode) override { events.push_back("mode " + std::to_string(mode)); }
    void OnListReloaded() override { events.push_back("reloaded"); }
};

// One call of the confirmer, kept as copies so that a test can check it after the call has
// returned.
struct Question {
    std::u16string text;
    std::u16string caption;
    UINT style;
};

// An edit set over the temporary data folder's "zpeditor_02.db", with a confirmer that answers
// as told and a counter for the notices to the viewer.
class SyncMgrTest : public glimmora::test::TempEnvTest {
protected:
    // The data folder is reset before the manager is made, so that the manager looks it up afresh
    // and finds this test's database. Both callbacks capture the fixture, which therefore has to
    // outlive the manager.
    void SetUp() override
    {
        glimmora::detail::ResetUserDataFolderForTests();
        m_sync = std::make_unique<CThumbListSyncMgr>();
        m_sync->AddListener(&m_listener);
        m_sync->SetAskUser([this](HWND, const std::u16string& text, const std::u16string& caption, UINT style) {
            m_questions.push_back({ text, caption, style });
            return m_answer;
        });
        m_sync->SetNotice([this] { ++m_notices; });
    }
    // The window parts go first: they may still point to a window that lived on the stack of the
    // test body and is gone by now. Resetting an empty m_sync does nothing, so a second call in a
    // row is fine.
    void TearDown() override
    {
        editor::UIInterfaceMgr::ClearEditWindowParts();
        m_sync.reset();
        glimmora::detail::ResetUserDataFolderForTests();
    }

    // With create false the path is built but the disk is left alone, for photos made earlier or
    // meant to be missing. The file holds just the text "jpeg", so nothing here may rely on
    // decoding it.
    std::u16string Photo(const std::string& name, bool create = true) const
    {
        const std::filesystem::path path = tempDir() / "photos" / name;
        if (create)
            glimmora::test::WriteFile(path, "jpeg");
        return path.u16string();
    }

    // Gives each entry as name and state in list order, so "a.jpg:1" is a modified photo and
    // "a.jpg:0" an unedited one.
    std::vector<std::string> EntryNames() const
    {
        std::vector<std::string> names;
        for (const EditEntry& entry : m_sync->GetEntries())
            names.push_back(std::filesystem::path(entry.path).filename().string() + ":" + std::to_string(entry.state));
        return names;
    }

    // Opens its own database object on each call, so it sees what was stored and not what the
    // manager remembers. Rows come newest first, which can differ from the order of the entries.
    std::vector<std::string> TableNames()
    {
        EditorDb db;
        std::vector<std::string> names;
        for (const StoredPath& stored : db.GetEditablePaths())
            names.push_back(std::filesystem::path(stored.path).filename().string());
        return names;
    }

    std::unique_ptr<CThumbListSyncMgr> m_sync;
    RecordingListener m_listener;
    std::vector<Question> m_questions;
    // Yes by default, so a test that doesn't care about the question gets its removal carried out.
    int m_answer { IDYES };
    int m_notices { 0 };
};

using Names = std::vector<std::string>;

TEST_F(SyncMgrTest, AddedPhotosComeFirstInTheGivenOrderThenListsReloadAndHearTheAddition)
{
    const std::u16string old = Photo("old.jpg");
    m_sync->AddFiles({ old }, 0);
    m_listener.events.clear();
    m_notices = 0;

    // Apostrophes, semicolons and Hangul are bound values, stored and found as given.
    const std::u16string quote = Photo("it's; drop table editable.jpg");
    const std::u16string korean = Photo("사진 바구니.JPG");
    const std::u16string plain = Photo("c.png");
    m_sync->AddFiles({ quote, korean, plain }, 1);

    // The three new photos keep their given order and stand as a block before old.jpg. They are
    // not put to the front one by one, which would have reversed them.
    EXPECT_EQ(EntryNames(), (Names { "it's; drop table editable.jpg:0", "사진 바구니.JPG:0", "c.png:0", "old.jpg:0" }));
    EXPECT_EQ(m_listener.events, (Names { "reloaded", "added it's; drop table editable.jpg,사진 바구니.JPG,c.png" }));
    // One notice for the whole call, not one for each of the three photos.
    EXPECT_EQ(m_notices, 1);
    EXPECT_EQ(TableNames().size(), 4u);
    EditorDb db;
    EXPECT_TRUE(db.HasEditable(quote));
    EXPECT_TRUE(db.HasEditable(korean));
}

TEST_F(SyncMgrTest, PhotosAlreadyThereOrNotEditableAreSkippedButTheViewerIsStillTold)
{
    const std::u16string kept = Photo("kept.jpg");
    m_sync->AddFiles({ kept }, 1);
    m_listener.events.clear();
    m_notices = 0;

    // Five paths, none accepted: one is already in the basket and four have extensions the editor
    // doesn't take, whatever their case (TIFF, Tif). As nothing was added, listeners hear the
    // reload but no "added" line.
    m_sync->AddFiles({ kept, Photo("layers.psd"), Photo("pages.TIFF"), Photo("scan.Tif"), Photo("notes.txt") }, 1);

    EXPECT_EQ(EntryNames(), (Names { "kept.jpg:0" }));
    EXPECT_EQ(m_listener.events, (Names { "reloaded" }));
    EXPECT_EQ(m_notices, 1);

    // Without notify 1 no listener hears the addition.
    m_listener.events.clear();
    m_sync->AddFiles({ Photo("quiet.jpg") }, 0);
    EXPECT_TRUE(m_listener.events.empty());
    EXPECT_EQ(EntryNames(), (Names { "quiet.jpg:0", "kept.jpg:0" }));

    // An empty call does nothing at all.
    m_notices = 0;
    m_sync->AddFiles({}, 1);
    EXPECT_EQ(m_notices, 0);
}

TEST_F(SyncMgrTest, PhotosOfAnAbsentDriveKeepTheirRowsAndEntries)
{
    const std::u16string here = Photo("here.jpg");
    const std::u16string away = Photo("away.jpg");
    // The entries now read here, away. Reload takes them from the table newest first, which turns
    // them into away, here.
    m_sync->AddFiles({ here, away }, 0);
    std::filesystem::remove(std::filesystem::path(away));

    m_sync->Reload(); // newest row first
    EXPECT_EQ(EntryNames(), (Names { "away.jpg:0", "here.jpg:0" }));
    // The sync compares entries with rows and not with files, so a photo whose file can't be found
    // stays in both.
    m_sync->SyncWithDb(1);
    EXPECT_EQ(EntryNames(), (Names { "away.jpg:0", "here.jpg:0" }));
    EXPECT_EQ(TableNames(), (Names { "away.jpg", "here.jpg" }));
}

TEST_F(SyncMgrTest, SyncDropsEntriesTheTableLostAndPutsNewRowsFirst)
{
    const std::u16string a = Photo("a.jpg");
    const std::u16string b = Photo("b.jpg");
    m_sync->AddFiles({ a, b }, 0);
    // The state is set to see that it survives the sync: a.jpg comes out as "a.jpg:1", so entries
    // that still have a row are kept and not built anew from the table.
    m_sync->SetState(a, kStateModified);
    {
        // The viewer's basket changes the shared table behind the editor's back.
        EditorDb db;
        db.RemoveEditable(b);
        db.AddEditable(Photo("c.jpg"));
        db.AddEditable(Photo("d.jpg"));
    }
    m_listener.events.clear();
    m_sync->SyncWithDb(0);
    EXPECT_TRUE(m_listener.events.empty());
    // Read newest first (d, c), each put at the front: c ends first.
    EXPECT_EQ(EntryNames(), (Names { "c.jpg:0", "d.jpg:0", "a.jpg:1" }));
    // Nothing has changed since the last sync, but with notify 1 listeners are told to reload
    // anyway.
    m_sync->SyncWithDb(1);
    EXPECT_EQ(m_listener.events, (Names { "reloaded" }));
}

// Each round sets up a fresh basket of a, b and c, marks some as modified and removes some. The
// singular question belongs to one edited photo removed alone. As soon as several photos go and at
// least one is edited, the plural one is asked, even if just one of them is edited.
TEST_F(SyncMgrTest, RemovingEditedPhotosAsksFirst)
{
    struct Case {
        const char* name;
        std::vector<std::string> modified;
        std::vector<std::string> removed;
        int answer;
        const char16_t* question; // null: not asked
        // 1 when the photos were removed, 0 when the user said no. It also serves as the expected
        // number of notices and of listener events, since a removal causes one of each and a
        // refusal none.
        int result;
        Names entriesAfter;
    };
    const char16_t* one = u"편집 중인 사진입니다.\r\n\r\n지금까지 적용된 편집 내용이 저장되지 않고\r\n사진 바구니에서 "
                          u"제외됩니다\r\n그래도 제외하시겠습니까?";
    const char16_t* some = u"편집 중인 사진이 있습니다.\r\n\r\n지금까지 적용된 편집 내용이 저장되지 않고\r\n사진 "
                           u"바구니에서 제외됩니다\r\n그래도 제외하시겠습니까?";
    const Case cases[] = {
        { "unedited photos go without asking", {}, { "a.jpg", "b.jpg" }, IDNO, nullptr, 1, { "c.jpg:0" } },
        { "one edited photo alone, kept", { "a.jpg" }, { "a.jpg" }, IDNO, one, 0,
            { "a.jpg:1", "b.jpg:0", "c.jpg:0" } },
        { "one edited photo alone, removed", { "a.jpg" }, { "a.jpg" }, IDYES, one, 1, { "b.jpg:0", "c.jpg:0" } },
        { "one edited photo with another", { "a.jpg" }, { "a.jpg", "b.jpg" }, IDNO, some, 0,
            { "a.jpg:1", "b.jpg:0", "c.jpg:0" } },
        { "two edited photos", { "a.jpg", "b.jpg" }, { "a.jpg", "b.jpg" }, IDYES, some, 1, { "c.jpg:0" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The framework runs SetUp once per test, not once per row, so the loop calls it and
        // TearDown itself to give each row a new manager.
        SetUp();
        // The rounds share one temporary folder and so one table. Rows left by the round before
        // would make AddFiles skip those photos and spoil the row count.
        EditorDb().ClearEditable();
        m_sync->AddFiles({ Photo("a.jpg"), Photo("b.jpg"), Photo("c.jpg") }, 0);
        for (const std::string& name : c.modified)
            m_sync->SetState(Photo(name, false), kStateModified);
        std::vector<std::u16string> removed;
        for (const std::string& name : c.removed)
            removed.push_back(Photo(name, false));
        // Cleared only now, because SetState above has already sent "state" events that would be
        // counted as part of the removal.
        m_listener.events.clear();
        m_questions.clear();
        m_notices = 0;
        m_answer = c.answer;

        EXPECT_EQ(m_sync->RemoveFiles(removed), c.result);

        // An assertion that ends the test, because the checks below index m_questions[0].
        ASSERT_EQ(m_questions.size(), c.question ? 1u : 0u);
        if (c.question) {
            EXPECT_EQ(m_questions[0].text, c.question);
            EXPECT_EQ(m_questions[0].caption, u"사진 비우기");
            EXPECT_EQ(m_questions[0].style, static_cast<UINT>(MB_YESNO));
        }
        EXPECT_EQ(EntryNames(), c.entriesAfter);
        EXPECT_EQ(TableNames().size(), c.entriesAfter.size());
        EXPECT_EQ(m_notices, c.result);
        EXPECT_EQ(m_listener.events.size(), static_cast<size_t>(c.result));
        TearDown();
        m_sync = nullptr;
    }
}

TEST_F(SyncMgrTest, EmptyingTheBasketAsksThenClearsTableEntriesAndOpenDocuments)
{
    m_sync->AddFiles({ Photo("a.jpg"), Photo("b.jpg") }, 0);
    listtest::FakeEditWindow window;
    editor::UIInterfaceMgr::EditWindowParts parts;
    // The parts hold a plain pointer to the local window, which TearDown clears again.
    parts.window = &window;
    editor::UIInterfaceMgr::SetEditWindowParts(parts);
    m_notices = 0;

    m_answer = IDNO;
    m_sync->RemoveAll();
    ASSERT_EQ(m_questions.size(), 1u);
    EXPECT_EQ(m_questions[0].style, static_cast<UINT>(MB_YESNO));
    // Without edited photos it asks the emptying question, not the warning about edits.
    EXPECT_NE(m_questions[0].caption, u"사진 비우기");
    // After No, everything must be as before: entries, open documents and the viewer's notice
    // count. The question therefore has to come before the first change.
    EXPECT_EQ(EntryNames().size(), 2u);
    EXPECT_TRUE(window.closed.empty());
    EXPECT_EQ(m_notices, 0);

    // With an edited photo among two, the plural warning asks instead.
    m_sync->SetState(Photo("b.jpg", false), kStateModified);
    m_answer = IDYES;
    m_listener.events.clear();
    m_sync->RemoveAll();
    ASSERT_EQ(m_questions.size(), 2u);
    EXPECT_EQ(m_questions[1].caption, u"사진 비우기");
    EXPECT_NE(m_questions[1].text.find(u"편집 중인 사진이 있습니다."), std::u16string::npos);
    // Documents are closed for both photos, edited or not, in entry order and by bare file name,
    // not full path.
    EXPECT_EQ(window.closed, (std::vector<std::u16string> { u"a.jpg", u"b.jpg" }));
    EXPECT_TRUE(EntryNames().empty());
    EXPECT_TRUE(TableNames().empty());
    // One event stands for the whole basket; no "removed" line with the names comes along.
    EXPECT_EQ(m_listener.events, (Names { "all removed" }));
    EXPECT_EQ(m_notices, 1);

    // An empty basket asks too and, on Yes, still tells everyone.
    m_sync->RemoveAll();
    EXPECT_EQ(m_questions.size(), 3u);
    EXPECT_EQ(m_listener.events, (Names { "all removed", "all removed" }));
}

TEST_F(SyncMgrTest, StatesAndModes)
{
    const std::u16string a = Photo("a.jpg");
    const std::u16string b = Photo("b.jpg");
    m_sync->AddFiles({ a, b }, 0);
    m_listener.events.clear();

    m_sync->SetState(b, kStateModified);
    m_sync->SetState(b, kStateModified); // no change, no notification
    m_sync->SetState(Photo("elsewhere.jpg", false), kStateModified); // not in the basket, still told
    // Two events from three calls: the repeated state is dropped, while a path outside the basket
    // is passed on. That path gains no entry, so GetState below still answers normal for it.
    EXPECT_EQ(m_listener.events, (Names { "state b.jpg 1", "state elsewhere.jpg 1" }));
    EXPECT_EQ(m_sync->GetState(b), kStateModified);
    EXPECT_EQ(m_sync->GetState(a), kStateNormal);
    EXPECT_EQ(m_sync->GetState(Photo("elsewhere.jpg", false)), kStateNormal);
    EXPECT_TRUE(m_sync->AnyModified());

    std::vector<std::u16string> modified;
    // Filters the given list in place of the entries, so b.jpg passed twice comes back twice.
    // GetModifiedPaths walks the entries and gives it once.
    m_sync->CollectModified({ a, b, b }, modified);
    EXPECT_EQ(Join(modified), "b.jpg,b.jpg");
    modified.clear();
    m_sync->GetModifiedPaths(modified);
    EXPECT_EQ(Join(modified), "b.jpg");
    std::vector<std::u16string> all;
    m_sync->GetAllPaths(all);
    EXPECT_EQ(Join(all), "a.jpg,b.jpg");

    m_listener.events.clear();
    EXPECT_EQ(m_sync->GetMode(), kModeAllPhotos);
    m_sync->SetMode(kModeEditedOnly);
    m_sync->SetMode(kModeAllPhotos);
    // Each change of mode sends two events, the edited-only flag first and the mode's number
    // second, so a listener to the second has already heard the first.
    EXPECT_EQ(m_listener.events, (Names { "edited only 1", "mode 32812", "edited only 0", "mode 32811" }));
    EXPECT_EQ(m_sync->IsEditedOnly(), 0);

    m_sync->SetState(b, kStateNormal);
    EXPECT_FALSE(m_sync->AnyModified());
}

TEST_F(SyncMgrTest, ListenersAddedOrRemovedDuringANotification)
{
    // A listener that leaves while it is told: the others present at the start still hear.
    struct Leaving : RecordingListener {
        CThumbListSyncMgr* sync { nullptr };
        IThumbListSyncListener* other { nullptr };
        // Records the event, then takes out a listener not yet told and itself, while the manager
        // is still going through its listeners.
        void OnAllRemoved() override
        {
            RecordingListener::OnAllRemoved();
            sync->RemoveListener(other);
            sync->RemoveListener(this);
        }
    } leaving;
    RecordingListener late;
    leaving.sync = m_sync.get();
    leaving.other = &late;
    // Taken out and added again so that the order is leaving, m_listener, late. The leaving one
    // must come first for its removals to hit the middle of the round.
    m_sync->RemoveListener(&m_listener);
    m_sync->AddListener(&leaving);
    m_sync->AddListener(&m_listener);
    m_sync->AddListener(&late);
    m_sync->RemoveAll();
    EXPECT_EQ(leaving.events, (Names { "all removed" }));
    // Hearing this once shows that the removal of an earlier listener neither skips the next one
    // nor calls it twice.
    EXPECT_EQ(m_listener.events, (Names { "all removed" }));
    // Gone before its turn came, so it must not be called. A listener may be destroyed right after
    // RemoveListener, even in the middle of a round.
    EXPECT_TRUE(late.events.empty());
}

TEST_F(SyncMgrTest, TheProcessWideInstanceIsMadeOnceAndReadsTheTable)
{
    m_sync->AddFiles({ Photo("a.jpg") }, 0);
    CThumbListSyncMgr* instance = CThumbListSyncMgr::GetInstance();
    EXPECT_EQ(CThumbListSyncMgr::GetInstance(), instance);
    // The process-wide manager is a different object from m_sync and has no entries until it reads
    // the table both share.
    instance->Reload();
    ASSERT_EQ(instance->GetEntries().size(), 1u);
    CThumbListSyncMgr::DestroyInstance();
    CThumbListSyncMgr::DestroyInstance(); // twice is harmless
    // The row for a.jpg is still in the table, so an empty list shows that GetInstance alone
    // doesn't load anything.
    EXPECT_TRUE(CThumbListSyncMgr::GetInstance()->GetEntries().empty()); // a new one, not read yet
    CThumbListSyncMgr::DestroyInstance();
}

TEST_F(SyncMgrTest, CloudPhotosNeedAListToCount)
{
    EXPECT_FALSE(m_sync->HasModifiedCloudPhotos());
    int count = 0;
    // The function is asked anew at each call and its result isn't kept: changing count from 0 to
    // 1 changes the next answer without setting it again.
    m_sync->SetModifiedCloudCount([&] { return count; });
    EXPECT_FALSE(m_sync->HasModifiedCloudPhotos());
    count = 1;
    EXPECT_TRUE(m_sync->HasModifiedCloudPhotos());
}

} // namespace
