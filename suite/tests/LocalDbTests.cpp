/*
 * Exercises the editor, favorite, history and recent-path databases against real SQLite files,
 * with the data folder forgotten before and after each fixture test. Most tests write through a
 * database object and read back either through it, through a second object on the same file, or
 * with QueryText, which opens its own connection and so sees only what has reached the file. Rows
 * are found by a path key or an ASCII-caseless path, so many tests store one spelling and look up
 * another. Recent paths differ from the rest: they wait in a queue until a read, a close or a full
 * batch writes them. The numeric returns of the editor database are 1 for done and 0 for not done.
 */
#include "LocalDbTestSupport.h"

#include "suite/db/EditorDb.h"
#include "suite/db/FavoriteDb.h"
#include "suite/db/HistoryDb.h"
#include "suite/db/MruDb.h"

#include "common/sqlite/SqliteException.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>

using namespace suite;

using namespace common;

namespace {

TEST_F(LocalDbTest, TablesAreCreatedWithTheirSchemasInTheDatabaseFolder)
{
    HistoryDb history;
    EditorDb editor;
    FavoriteDb favorite;
    MruDb mru;
    ASSERT_TRUE(history.Open());
    ASSERT_TRUE(editor.Open());
    ASSERT_TRUE(favorite.Open());
    ASSERT_TRUE(mru.Open());
    mru.Close();

    struct Case {
        const char* file;
        const char* table;
        const char* create;
    };
    // The text is compared byte for byte after the first words, so even the space before "("
    // counts: history and mrutable have it, the other three do not. Each entry must begin with
    // exactly "create table" and end in ";", since the loop replaces that prefix and drops the
    // last character.
    const Case cases[] = {
        { "zpbchist_01.db", "history", "create table history (idx integer primary key, path varchar not null);" },
        { "zpeditor_02.db", "editable",
            "create table editable(key varchar primary key, path varchar, intime datetime);" },
        { "zpeditor_02.db", "sendchk", "create table sendchk(key varchar primary key, path varchar);" },
        { "zpfavor_01.db", "favtable",
            "create table favtable(key varchar primary key, path varchar, important integer, tag varchar, memo "
            "varchar);" },
        { "zpmru_01.db", "mrutable", "create table mrutable (idx integer primary key, path varchar not null);" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        // SQLite keeps the statement as run, without its ";" and with its first words in capitals.
        std::string stored = c.create;
        stored.replace(0, std::strlen("create table"), "CREATE TABLE");
        stored.pop_back();
        EXPECT_EQ(QueryText(c.file,
                      std::string("select sql from sqlite_master where type='table' and name='") + c.table + "'"),
            stored);
    }
}

TEST_F(LocalDbTest, ExistingTablesAndRowsAreKeptWhenAFileIsOpenedAgain)
{
    const std::u16string photo = MakePhoto("a.jpg");
    {
        // The inner scope destroys the first object before the second one is used, so the row can
        // only come from the file.
        EditorDb editor;
        ASSERT_EQ(editor.AddEditable(photo), 1);
    }
    EditorDb again;
    EXPECT_TRUE(again.HasEditable(photo));
    // The answer 0 means the key was already there; a table created afresh on opening would have
    // given 1.
    EXPECT_EQ(again.AddEditable(photo), 0);
}

// The key is the lower-case hex digest of the path's UTF-8 bytes after "A" to "Z" are lowered.
// "ABC" becomes "abc" first, so both give the same digest, while "É" and "é" have different bytes
// and give different ones.
TEST(PathKey, IsTheMd5OfTheAsciiLoweredPathInUtf8)
{
    struct Case {
        const char16_t* path;
        const char* key;
    };
    const Case cases[] = {
        { u"abc", "900150983cd24fb0d6963f7d28e17f72" },
        { u"ABC", "900150983cd24fb0d6963f7d28e17f72" },
        { u"/photos/사진/여름.jpg", "63d38574f3b15bd7caa5a5f466163070" },
        // Only "A" to "Z" are lowered: other letters keep their case and their own key.
        { u"/photos/É.jpg", "45848294d8799417bfa716ef463d303d" },
        { u"/photos/é.jpg", "77ea753bd3c5480c857559297243be8d" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(MakePathKey(c.path), c.key);
    }
    EXPECT_EQ(LowerAsciiPath(u"/Photos/É/Z.JPG"), u"/photos/É/z.jpg");
}

// QueryText reads just the first column of the first row, so each table must hold a single row
// here for the comparison to mean anything.
TEST_F(LocalDbTest, RowsAreKeyedByThePathKey)
{
    // The capitals matter: the key is made from the lowered path, while the path column must keep
    // "Key Test.JPG" as given.
    const std::u16string photo = MakePhoto("Key Test.JPG");
    EditorDb editor;
    FavoriteDb favorite;
    ASSERT_EQ(editor.AddEditable(photo), 1);
    ASSERT_EQ(editor.AddSendCheck(photo), 1);
    ASSERT_TRUE(favorite.Save({ photo, 3, u"t", u"m" }));
    editor.Close();
    favorite.Close();

    const std::string key = MakePathKey(photo);
    EXPECT_EQ(QueryText("zpeditor_02.db", "select key from editable"), key);
    EXPECT_EQ(QueryText("zpeditor_02.db", "select key from sendchk"), key);
    EXPECT_EQ(QueryText("zpfavor_01.db", "select key from favtable"), key);
    EXPECT_EQ(QueryText("zpeditor_02.db", "select path from editable"), Utf8(photo));
}

// Names that break or change a statement built as text.
const char* const kHostileNames[] = {
    "it's.jpg",
    "a;drop table editable;--.jpg",
    "x' or '1'='1.jpg",
    "사진 '여름'; 바다.jpg",
    "\"quoted\" %s %d.jpg",
    "'); delete from favtable; --.jpg",
};

// A name pasted into a statement as text would end its string literal early at the quote, or run a
// second statement after the ";". Every name is therefore taken through add, lookup, list, rename
// and removal, and must come back unchanged.
TEST_F(LocalDbTest, HostileNamesAreStoredAndFoundAsGiven)
{
    EditorDb editor;
    FavoriteDb favorite;
    HistoryDb history;
    MruDb mru;
    std::vector<std::u16string> photos;
    for (const char* name : kHostileNames)
        photos.push_back(MakePhoto(name));

    for (const std::u16string& photo : photos) {
        SCOPED_TRACE(Utf8(photo));
        EXPECT_EQ(editor.AddEditable(photo), 1);
        EXPECT_EQ(editor.AddSendCheck(photo), 1);
        EXPECT_TRUE(editor.HasEditable(photo));
        // The file name also serves as tag and memo, so those columns get the same quotes and
        // semicolons as the path.
        const std::u16string name = std::filesystem::path(photo).filename().u16string();
        EXPECT_TRUE(favorite.Save({ photo, 2, name, u"memo " + name }));
        EXPECT_TRUE(history.Add(photo));
        EXPECT_TRUE(mru.Enqueue(photo));
    }

    // Listing the recent paths also writes the queue, so this read is what puts the six queued
    // names into the table.
    const std::vector<StoredPath> editable = editor.GetEditablePaths();
    const std::vector<FavoriteRecord> favorites = favorite.GetAll();
    const std::vector<StoredPath> recent = mru.GetList();
    ASSERT_EQ(editable.size(), photos.size());
    ASSERT_EQ(editor.GetSendCheckPaths().size(), photos.size());
    ASSERT_EQ(favorites.size(), photos.size());
    ASSERT_EQ(recent.size(), photos.size());
    // The lists run opposite to the order of adding. With six photos, photos[0] is expected at
    // index 5 and photos[5] at index 0.
    for (size_t i = 0; i < photos.size(); ++i) {
        const std::u16string& photo = photos[i];
        SCOPED_TRACE(Utf8(photo));
        const std::u16string name = std::filesystem::path(photo).filename().u16string();
        // Newest first.
        EXPECT_EQ(editable[photos.size() - 1 - i].path, photo);
        EXPECT_EQ(recent[photos.size() - 1 - i].path, photo);
        // Favorites are fetched by path instead of by position, so the check does not depend on
        // the order of GetAll.
        const FavoriteRecord record = favorite.Get(photo);
        EXPECT_EQ(record.path, photo);
        EXPECT_EQ(record.tag, name);
        EXPECT_EQ(record.memo, u"memo " + name);
        EXPECT_FALSE(record.missing);
        EXPECT_TRUE(mru.Contains(photo));
    }
    // Newest 15 only, all of them here.
    EXPECT_EQ(history.GetAll().size(), photos.size());

    // Renames carry hostile names too.
    const std::u16string renamed = MakePhoto("renamed 'again'; 사진.jpg");
    EXPECT_TRUE(favorite.Rename(photos[0], renamed));
    // Only the path and its key change in a rename. The tag still holds the old file name, which
    // shows that the row was moved and not made anew.
    EXPECT_EQ(favorite.Get(renamed).tag, std::filesystem::path(photos[0]).filename().u16string());
    EXPECT_TRUE(mru.Rename(photos[0], renamed));
    EXPECT_TRUE(mru.Contains(renamed));
    EXPECT_FALSE(mru.Contains(photos[0]));
    // This name contains "drop table editable". Exactly one row may go, so the table must still be
    // there with five of its six rows.
    EXPECT_EQ(editor.RemoveEditable(photos[1]), 1);
    EXPECT_FALSE(editor.HasEditable(photos[1]));
    EXPECT_EQ(editor.GetEditablePaths().size(), photos.size() - 1);
}

// A photo may be absent only for a while, such as on a drive that is not mounted, so reading a
// list must not drop its row. The row is returned with its missing mark set instead.
TEST_F(LocalDbTest, RowsOfMissingFilesAreKeptAndMarked)
{
    const std::u16string kept = MakePhoto("Kept Mixed.JPG");
    const std::u16string gone = MakePhoto("gone.jpg");
    EditorDb editor;
    FavoriteDb favorite;
    HistoryDb history;
    MruDb mru;
    // The order of adding decides the lists below: gone is the older row and kept the newer one in
    // every table.
    for (const std::u16string& photo : { gone, kept }) {
        editor.AddEditable(photo);
        editor.AddSendCheck(photo);
        favorite.Save({ photo, 4, u"tag", u"memo" });
        history.Add(photo);
        mru.Enqueue(photo);
    }
    // The file goes after its rows are written and nothing is written afterwards, so the mark has
    // to be worked out when the rows are read.
    std::filesystem::remove(std::filesystem::path(gone));

    using Marks = std::vector<std::pair<std::u16string, bool>>;
    auto marks = [](const std::vector<StoredPath>& paths) {
        Marks out;
        for (const StoredPath& p : paths)
            out.emplace_back(p.path, p.missing);
        return out;
    };
    // Read twice: the first read must not have deleted anything.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        EXPECT_EQ(marks(editor.GetEditablePaths()), (Marks { { kept, false }, { gone, true } }));
        // Send checks come back in the order they were added, unlike the other three lists, which
        // put the newest first.
        EXPECT_EQ(marks(editor.GetSendCheckPaths()), (Marks { { gone, true }, { kept, false } }));
        EXPECT_EQ(marks(history.GetAll()), (Marks { { kept, false }, { gone, true } }));
        EXPECT_EQ(marks(mru.GetList()), (Marks { { kept, false }, { gone, true } }));
        // The record of a missing file keeps its importance and tag, so the user's notes are still
        // there if the file returns.
        const FavoriteRecord record = favorite.Get(gone);
        EXPECT_EQ(record.path, gone);
        EXPECT_EQ(record.important, 4);
        EXPECT_EQ(record.tag, u"tag");
        EXPECT_TRUE(record.missing);
        EXPECT_EQ(favorite.GetAll().size(), 2u);
    }
    EXPECT_EQ(mru.Count(), 2);
}

// Adding an editable path again is refused and leaves its place alone. History and recent paths
// behave differently: there, adding again moves the path to the top.
TEST_F(LocalDbTest, EditableAddsOnceAndKeepsItsPlace)
{
    const std::u16string first = MakePhoto("First.jpg");
    const std::u16string second = MakePhoto("second.jpg");
    EditorDb editor;
    EXPECT_EQ(editor.AddEditableList({ first, second }), 1);
    // Same key whatever the case of ASCII letters.
    EXPECT_TRUE(editor.HasEditable(LowerAsciiPath(first)));
    EXPECT_EQ(editor.AddEditable(first), 0);
    std::vector<StoredPath> paths = editor.GetEditablePaths();
    ASSERT_EQ(paths.size(), 2u);
    // Had the refused add refreshed the time or the row, first would now lead the list.
    EXPECT_EQ(paths[0].path, second);
    EXPECT_EQ(paths[1].path, first);

    // The first entry removes the row and the second finds none, so the list as a whole answers 0
    // although the path is gone. The next line confirms that.
    EXPECT_EQ(editor.RemoveEditableList({ first, first }), 0);
    EXPECT_EQ(editor.RemoveEditable(first), 0);
    EXPECT_EQ(editor.ClearEditable(), 1);
    EXPECT_TRUE(editor.GetEditablePaths().empty());
    EXPECT_EQ(editor.GetSendCheckPaths().size(), 0u);
}

// The time of the hand-over orders the list; the row id only breaks ties within one second.
TEST_F(LocalDbTest, EditableListIsOrderedByTheTimeOfTheHandOver)
{
    const std::u16string older = MakePhoto("older.jpg");
    const std::u16string newer = MakePhoto("newer.jpg");
    const std::u16string later = MakePhoto("later.jpg");
    EditorDb editor;
    ASSERT_EQ(editor.AddEditableList({ older, newer, later }), 1);
    // The rows are changed below through a separate connection, and the next read by the editor
    // opens the file again.
    editor.Close();
    {
        // A row the other program wrote with a later time, though inserted first.
        SqliteDB db;
        db.open(DbFile("zpeditor_02.db").string().c_str());
        // The times run against the order of adding. By row id, newest first, the list would be
        // later, newer, older; with 2099 for older, 2000 for later and the present time for newer,
        // it must be older, newer, later. The key is a hex digest, so it can stand between quotes
        // as it is.
        db.execDML(("update editable set intime='2099-01-01 00:00:00' where key='" + MakePathKey(older) + "'").c_str());
        db.execDML(("update editable set intime='2000-01-01 00:00:00' where key='" + MakePathKey(later) + "'").c_str());
    }
    std::vector<std::u16string> paths;
    for (const StoredPath& p : editor.GetEditablePaths())
        paths.push_back(p.path);
    EXPECT_EQ(paths, (std::vector<std::u16string> { older, newer, later }));
}

TEST_F(LocalDbTest, EditableListsStopAtTheFirstPathNotDone)
{
    const std::u16string a = MakePhoto("a.jpg");
    const std::u16string b = MakePhoto("b.jpg");
    const std::u16string c = MakePhoto("c.jpg");
    EditorDb editor;
    // Storing b beforehand puts the obstacle in the middle of the list, which separates work
    // already done from work not reached. Nothing is rolled back: a stays added although the
    // answer is 0.
    ASSERT_EQ(editor.AddEditable(b), 1);
    // b is there already: a is added, c is not reached.
    EXPECT_EQ(editor.AddEditableList({ a, b, c }), 0);
    EXPECT_TRUE(editor.HasEditable(a));
    EXPECT_FALSE(editor.HasEditable(c));
    // c is not there: a is removed, b is not reached.
    EXPECT_EQ(editor.RemoveEditableList({ a, c, b }), 0);
    EXPECT_FALSE(editor.HasEditable(a));
    EXPECT_TRUE(editor.HasEditable(b));
    EXPECT_EQ(editor.RemoveEditableList({ b }), 1);
    // A caller cannot tell an empty list from one that was fully done, as both answer 1.
    EXPECT_EQ(editor.AddEditableList({}), 1) << "nothing to add is no failure";
}

TEST_F(LocalDbTest, FavoritesClearAndRenameWithinOneKey)
{
    const std::u16string photo = MakePhoto("Fav.JPG");
    const std::u16string other = MakePhoto("other.jpg");
    FavoriteDb favorite;
    ASSERT_TRUE(favorite.Save({ photo, 3, u"태그", u"메모" }));
    // A second row shows that the rename below touches only its own row; the count must stay at
    // two.
    ASSERT_TRUE(favorite.Save({ other, 1, u"", u"" }));

    // A new spelling of the same path keeps its one row and takes the new spelling.
    const std::u16string respelled = LowerAsciiPath(photo);
    EXPECT_TRUE(favorite.Rename(photo, respelled));
    // The old spelling still finds the row, because both spellings lower to the same key.
    const FavoriteRecord record = favorite.Get(photo);
    EXPECT_EQ(record.path, respelled);
    EXPECT_EQ(record.important, 3);
    EXPECT_EQ(record.memo, u"메모");
    EXPECT_EQ(favorite.GetAll().size(), 2u);

    favorite.Clear();
    EXPECT_TRUE(favorite.GetAll().empty());
    EXPECT_FALSE(favorite.Exists(other));
    // Clearing must leave a table that can be written again through the same open object.
    ASSERT_TRUE(favorite.Save({ other, 2, u"", u"" }));
    EXPECT_EQ(favorite.Get(other).important, 2);
}

TEST_F(LocalDbTest, FavoritesClampImportanceAndRenameOnlyStoredRows)
{
    const std::u16string photo = MakePhoto("fav.jpg");
    const std::u16string other = MakePhoto("other.jpg");
    FavoriteDb favorite;
    struct Case {
        int32_t given;
        int32_t stored;
    };
    // Only the upper end is limited: 9 and 6 are stored as 5, while -1 goes in unchanged.
    for (const Case c : { Case { 9, 5 }, Case { 5, 5 }, Case { 6, 5 }, Case { -1, -1 }, Case { 0, 0 } }) {
        SCOPED_TRACE(c.given);
        ASSERT_TRUE(favorite.Save({ photo, c.given, u"", u"" }));
        EXPECT_EQ(favorite.Get(photo).important, c.stored);
    }
    // Five saves of one path leave one row, so saving replaces the row and does not add to it.
    EXPECT_EQ(favorite.GetAll().size(), 1u);

    // No row for the old path: nothing changes.
    EXPECT_FALSE(favorite.Rename(other, MakePhoto("third.jpg")));
    EXPECT_FALSE(favorite.Exists(other));

    // Copying the record of a path without a row stores an empty record for the new path.
    FavoriteRecord copy = favorite.Get(other);
    // A path without a row yields a record whose path is empty, so a caller that copies a record
    // has to set the new path before saving it.
    EXPECT_EQ(copy.path, u"");
    copy.path = MakePhoto("copy.jpg");
    ASSERT_TRUE(favorite.Save(copy));
    const FavoriteRecord stored = favorite.Get(copy.path);
    EXPECT_EQ(stored.important, 0);
    EXPECT_EQ(stored.tag, u"");
    EXPECT_EQ(stored.memo, u"");

    // Removing a favorite that has no row still counts as success, unlike RemoveEditable, which
    // answers 0 when there was nothing to remove.
    EXPECT_TRUE(favorite.Remove(other));
    favorite.RemoveList({ photo, copy.path });
    EXPECT_TRUE(favorite.GetAll().empty());
}

// Listing shows at most fifteen paths, but the table may hold more. 29 rows are left as they are,
// while 30 are cut to the fifteen that are shown.
TEST_F(LocalDbTest, HistoryListsFifteenAndTrimsFromThirtyRows)
{
    struct Case {
        int rows;
        int left;
    };
    for (const Case c : { Case { 29, 29 }, Case { 30, 15 } }) {
        SCOPED_TRACE(c.rows);
        HistoryDb history;
        // Both cases use the same file, so each has to start from an empty table.
        history.Clear();
        for (int i = 0; i < c.rows; ++i)
            history.Add(u"/p/" + std::filesystem::path(std::to_string(i)).u16string());
        const std::vector<StoredPath> paths = history.GetAll();
        ASSERT_EQ(paths.size(), 15u);
        // For 30 rows the list runs from "/p/29" down to "/p/15"; for 29 rows it runs from "/p/28"
        // down to "/p/14". That is fifteen paths each time.
        EXPECT_EQ(paths.front().path, u"/p/" + std::filesystem::path(std::to_string(c.rows - 1)).u16string());
        EXPECT_EQ(paths.back().path, u"/p/" + std::filesystem::path(std::to_string(c.rows - 15)).u16string());
        history.Close();
        EXPECT_EQ(QueryText("zpbchist_01.db", "select count(*) from history"), std::to_string(c.left));
    }
}

// Adding trims every 51st time without a read; an address added again, in any ASCII case,
// keeps one row and moves to the newest place.
TEST_F(LocalDbTest, HistoryAddsTrimEveryFiftyFirstTimeAndKeepOneRowAPath)
{
    HistoryDb history;
    history.Clear();
    // Holds the index of each add after which the table was smaller than before.
    std::vector<int> drops;
    int before = 0;
    // 160 adds are enough wherever the trim counter stands at the start. The first trim comes at
    // some index k up to 50, and the next two at k + 51 and k + 102, at most 152. A trim within
    // the first sixteen adds does not lower the count and goes unseen, which still leaves two to
    // measure.
    for (int i = 0; i < 160; ++i) {
        ASSERT_TRUE(history.Add(u"/p/" + std::filesystem::path(std::to_string(i)).u16string()));
        // The count is taken on a separate connection, so the history object itself does no read
        // that could trim the table.
        const int rows = std::stoi(QueryText("zpbchist_01.db", "select count(*) from history"));
        if (rows < before) {
            EXPECT_EQ(rows, HistoryDb::kListLimit);
            drops.push_back(i);
        }
        before = rows;
    }
    ASSERT_GE(drops.size(), 2u);
    // The distance between trims is checked, not their position, because the starting point of the
    // counter is not known.
    for (size_t i = 1; i < drops.size(); ++i)
        EXPECT_EQ(drops[i] - drops[i - 1], HistoryDb::kAddsBetweenTrims + 1);

    history.Clear();
    ASSERT_TRUE(history.Add(u"/Photos/Trip"));
    ASSERT_TRUE(history.Add(u"/other"));
    // This is the first path in lower case: its old row goes, and the new spelling becomes the
    // newest entry ahead of "/other".
    ASSERT_TRUE(history.Add(u"/photos/trip"));
    const std::vector<StoredPath> paths = history.GetAll();
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_EQ(paths.front().path, u"/photos/trip");
    EXPECT_EQ(paths.back().path, u"/other");
}

TEST_F(LocalDbTest, HistoryKeepsOneRowPerPathWhateverItsAsciiCaseAndTheNewestSpelling)
{
    HistoryDb history;
    history.Clear();
    // Five adds give four rows. "Photo.JPG" and "photo.jpg" differ only in ASCII case and share
    // one, which takes the later place and spelling.
    ASSERT_TRUE(history.Add(u"/p/Photo.JPG"));
    ASSERT_TRUE(history.Add(u"/p/other.jpg"));
    ASSERT_TRUE(history.Add(u"/p/photo.jpg"));
    ASSERT_TRUE(history.Add(u"/p/É.jpg"));
    ASSERT_TRUE(history.Add(u"/p/é.jpg"));
    std::vector<std::u16string> paths;
    for (const StoredPath& p : history.GetAll())
        paths.push_back(p.path);
    // Other letters keep their case: two rows.
    EXPECT_EQ(paths, (std::vector<std::u16string> { u"/p/é.jpg", u"/p/É.jpg", u"/p/photo.jpg", u"/p/other.jpg" }));
}

TEST_F(LocalDbTest, HistoryTrimsOnTheFiftyFirstAddOfTheProcess)
{
    HistoryDb history;
    history.Clear();
    // Counts rows through its own connection, so counting is not a read by the history object.
    auto rows = [&] { return std::stoi(QueryText("zpbchist_01.db", "select count(*) from history")); };
    auto path = [](int i) { return u"/h/" + std::filesystem::path(std::to_string(i)).u16string(); };
    // The counter is the process's: add until a trim shows, which leaves it at zero.
    int added = 0;
    int before = 0;
    for (; added < 200; ++added) {
        before = rows();
        ASSERT_TRUE(history.Add(path(added)));
        // A trim is recognised by an add that does not raise the count. The comparison includes
        // equality because 15 rows plus one, trimmed, are 15 again. Below fifteen rows a trim
        // would not show, and the loop then runs on to the next one, well within 200 adds.
        if (rows() <= before)
            break;
    }
    ASSERT_LT(added, 200);
    ASSERT_EQ(rows(), 15);
    // The path at this index is already stored. Adding it again would replace its row and leave
    // the count one short, so the next add needs a new number.
    ++added;
    // Fifty more adds leave every row.
    for (int i = 0; i < 50; ++i, ++added)
        ASSERT_TRUE(history.Add(path(added)));
    // The fifteen rows left by the trim plus fifty new ones make 65.
    EXPECT_EQ(rows(), 65);
    // The fifty-first keeps the newest fifteen.
    ASSERT_TRUE(history.Add(path(added)));
    EXPECT_EQ(rows(), 15);
    EXPECT_EQ(QueryText("zpbchist_01.db", "select path from history order by idx desc limit 1"), Utf8(path(added)));
    // Fifteen rows ending at the path numbered added begin at added - 14, both ends included.
    EXPECT_EQ(QueryText("zpbchist_01.db", "select path from history order by idx asc limit 1"),
        Utf8(path(added - 14)));
}

// Send checks follow the rules of the editable list: one row a key, found in any ASCII case, with
// a second add answering 0.
TEST_F(LocalDbTest, SendChecksAreKeyedAddedOnceAndCleared)
{
    const std::u16string photo = MakePhoto("Send.JPG");
    EditorDb editor;
    EXPECT_FALSE(editor.HasSendCheck(photo));
    EXPECT_EQ(editor.AddSendCheck(photo), 1);
    EXPECT_TRUE(editor.HasSendCheck(LowerAsciiPath(photo)));
    EXPECT_EQ(editor.AddSendCheck(photo), 0);
    // The two tables are apart.
    EXPECT_FALSE(editor.HasEditable(photo));
    EXPECT_EQ(editor.ClearSendCheck(), 1);
    EXPECT_FALSE(editor.HasSendCheck(photo));
    EXPECT_TRUE(editor.GetSendCheckPaths().empty());
}

// A write the file refuses (here a trigger of another program) is reported, never passed off as
// done, and the row stays as it was.
TEST_F(LocalDbTest, AWriteTheFileRefusesIsReportedAsFailed)
{
    const std::u16string photo = MakePhoto("kept '사진'.jpg");
    const std::u16string renamed = MakePhoto("renamed.jpg");
    FavoriteDb favorite;
    EditorDb editor;
    HistoryDb history;
    MruDb mru;
    ASSERT_TRUE(favorite.Save({ photo, 3, u"tag", u"memo" }));
    ASSERT_EQ(editor.AddEditable(photo), 1);
    // Opening creates the table without adding a row. The trigger set below needs the table to
    // exist.
    ASSERT_TRUE(history.Open());
    mru.Enqueue(photo);
    // Enqueue only queues the path. Asking for it writes the queue, so the row is in the table
    // before its deletion is blocked.
    ASSERT_TRUE(mru.Contains(photo));
    // Sets a trigger that aborts the given action on a table, using a separate connection as
    // another program would. An SQLite error while doing so is recorded as a test failure, since
    // the checks below would mean nothing without the trigger.
    auto refuse = [this](const char* file, const char* table, const char* action) {
        try {
            SqliteDB db;
            db.open(DbFile(file).string().c_str());
            db.execDML((std::string("create trigger refuse_") + action + " before " + action + " on " + table
                + " begin select raise(abort, 'refused'); end;")
                           .c_str());
        } catch (const SqliteException& e) {
            ADD_FAILURE() << file << ": " << e.errorMessage();
        }
    };
    refuse("zpfavor_01.db", "favtable", "delete");
    refuse("zpfavor_01.db", "favtable", "update");
    refuse("zpeditor_02.db", "editable", "delete");
    refuse("zpbchist_01.db", "history", "insert");
    refuse("zpmru_01.db", "mrutable", "delete");

    EXPECT_FALSE(favorite.Remove(photo));
    // No trigger blocks inserts on this table, so the failure comes from touching the row already
    // stored. The old importance and tag must survive, which the read below checks.
    EXPECT_FALSE(favorite.Save({ photo, 1, u"", u"" }));
    EXPECT_FALSE(favorite.Rename(photo, renamed));
    const FavoriteRecord record = favorite.Get(photo);
    EXPECT_EQ(record.important, 3);
    EXPECT_EQ(record.tag, u"tag");
    // A refused removal answers 0, the same as a removal that finds no row; HasEditable tells the
    // two apart.
    EXPECT_EQ(editor.RemoveEditable(photo), 0);
    EXPECT_TRUE(editor.HasEditable(photo));
    EXPECT_FALSE(history.Add(photo));
    EXPECT_FALSE(mru.Remove(photo));
}

// The viewer opens the same files while the editor has them open: each side sees the other's
// writes at once.
TEST_F(LocalDbTest, TwoConnectionsShareOneFileAtOnce)
{
    const std::u16string photo = MakePhoto("shared.jpg");
    EditorDb editorSide;
    EditorDb viewerSide;
    // Both sides are opened before the first write, so neither can pass merely by opening the file
    // after the other has finished.
    ASSERT_TRUE(editorSide.Open());
    ASSERT_TRUE(viewerSide.Open());
    ASSERT_EQ(viewerSide.AddEditable(photo), 1);
    EXPECT_TRUE(editorSide.HasEditable(photo));
    // The duplicate is found in the file, not in anything this object remembers, since the other
    // side added it.
    EXPECT_EQ(editorSide.AddEditable(photo), 0);
    EXPECT_EQ(editorSide.RemoveEditable(photo), 1);
    EXPECT_FALSE(viewerSide.HasEditable(photo));

    FavoriteDb favoriteA;
    FavoriteDb favoriteB;
    ASSERT_TRUE(favoriteA.Save({ photo, 4, u"a", u"" }));
    // The second save goes through another connection but has the same key, so it replaces the
    // first one's row: importance 2 remains, in one row.
    ASSERT_TRUE(favoriteB.Save({ photo, 2, u"b", u"" }));
    EXPECT_EQ(favoriteA.Get(photo).important, 2);
    EXPECT_EQ(favoriteA.GetAll().size(), 1u);

    MruDb recentA;
    MruDb recentB;
    recentA.Enqueue(u"/a.jpg");
    EXPECT_FALSE(recentB.Contains(u"/a.jpg")) << "still queued in the other";
    // Asking the first object makes it write its own queue, and only then can the second one find
    // the path.
    EXPECT_TRUE(recentA.Contains(u"/a.jpg"));
    EXPECT_TRUE(recentB.Contains(u"/a.jpg"));
}

TEST_F(LocalDbTest, AFailedOpenIsTriedAgainByTheNextOperation)
{
    // A folder with the file's name makes SQLite fail to open it, and removing the empty folder
    // later clears the obstacle.
    std::filesystem::create_directories(DbFile("zpfavor_01.db"));
    const std::u16string photo = MakePhoto("again.jpg");
    FavoriteDb favorite;
    EXPECT_FALSE(favorite.Save({ photo, 2, u"t", u"m" }));
    EXPECT_FALSE(favorite.Exists(photo));
    std::filesystem::remove(DbFile("zpfavor_01.db"));
    // The same object must recover without an explicit Open, so a failed open may not be
    // remembered as final.
    EXPECT_TRUE(favorite.Save({ photo, 2, u"t", u"m" }));
    EXPECT_EQ(favorite.Get(photo).important, 2);
    favorite.Close();
    // Closing twice must do no harm, and the read that follows opens the file once more.
    favorite.Close();
    EXPECT_EQ(favorite.Get(photo).tag, u"t");
}

TEST_F(LocalDbTest, FolderMissingAtFirstStartIsCreated)
{
    // An empty name makes DbFile give the database folder itself.
    ASSERT_FALSE(std::filesystem::exists(DbFile("")));
    FavoriteDb favorite;
    // Even a lookup that finds nothing opens the database, and that creates both the folder and
    // the file.
    EXPECT_FALSE(favorite.Exists(u"/nothing.jpg"));
    EXPECT_TRUE(std::filesystem::is_regular_file(DbFile("zpfavor_01.db")));
}

TEST_F(LocalDbTest, AnUnopenableDatabaseReportsFailure)
{
    // A folder where the file should be.
    std::filesystem::create_directories(DbFile("zpeditor_02.db"));
    std::filesystem::create_directories(DbFile("zpmru_01.db"));
    EditorDb editor;
    EXPECT_FALSE(editor.Open());
    // A database that cannot be opened answers 0, as a duplicate does, so the return value alone
    // does not tell a caller why nothing was added.
    EXPECT_EQ(editor.AddEditable(u"/a.jpg"), 0);
    EXPECT_TRUE(editor.GetEditablePaths().empty());
    MruDb mru;
    EXPECT_FALSE(mru.Open());
    // Queueing succeeds without a usable file, as the path is only held in memory at this point.
    // The lookup and the Close after it both fail to write it.
    EXPECT_TRUE(mru.Enqueue(u"/a.jpg"));
    EXPECT_FALSE(mru.Contains(u"/a.jpg"));
    mru.Close();
    // Not written, so still queued rather than lost.
    EXPECT_EQ(mru.QueuedCount(), 1u);
}

} // namespace
