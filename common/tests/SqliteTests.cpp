/*
 * Exercises the SQLite wrapper: connections, forward-only cursors, in-memory result tables,
 * prepared statements and the exception they raise. Most tests open a fresh file in a temporary
 * folder with the same three-row table, then check results or the exact error. Errors come in two
 * kinds: SQLite's own codes, and code 1000 for mistakes the wrapper finds itself. Much of the rest
 * is about who owns a statement, since a connection refuses to close while a cursor or statement
 * is alive. A cursor from a connection owns its statement, while one from a prepared statement
 * only borrows it.
 */
#include "common/sqlite/SqliteDB.h"
#include "common/sqlite/SqliteException.h"

#include "TempEnv.h"
#include "winutf.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace common;

namespace {

// Runs call and returns the exception it raised; fails the test when none came.
SqliteException Raised(const std::function<void()>& call)
{
    try {
        call();
    } catch (const SqliteException& e) {
        return e;
    }
    ADD_FAILURE() << "no SqliteException";
    return SqliteException(-1, "none");
}

// Expected text of an error raised by the wrapper itself. Returning std::string matters: EXPECT_EQ
// then compares characters with errorMessage(), where two plain pointers would be compared by
// address.
std::string LayerMessage(const char* text)
{
    return std::string("SQLWRAP_ERROR[1000]: ") + text;
}

class SqliteTest : public glimmora::test::TempEnvTest {
protected:
    std::string dbPath(const char* name = "test.db") const { return (tempDir() / name).string(); }

    // The rows get ids 1 to 3. Row 2 has no rating, row 3 no name, and data is null in all of
    // them; many expected values below rest on this. The single call also shows that execDML runs
    // several statements from one text.
    void openWithTable()
    {
        m_db.open(dbPath().c_str());
        m_db.execDML("create table photo (id integer primary key, name text, rating real, data blob);"
                     "insert into photo (name, rating) values ('one', 1.5);"
                     "insert into photo (name, rating) values ('two', null);"
                     "insert into photo (name, rating) values (null, 3);");
    }

    // Outlives the cursors and statements local to a test body, so they are released before the
    // connection goes.
    SqliteDB m_db;
};

// Named codes run up to 26 and start again at 100, so 27 and 99 test both edges of the gap, and -1
// the range below zero.
TEST(SqliteException, CodeNames)
{
    struct Case {
        int code;
        const char* name;
    } cases[] = {
        { 0, "SQLITE_OK" },
        { 1, "SQLITE_ERROR" },
        { 5, "SQLITE_BUSY" },
        { 14, "SQLITE_CANTOPEN" },
        { 19, "SQLITE_CONSTRAINT" },
        { 21, "SQLITE_MISUSE" },
        { 25, "SQLITE_RANGE" },
        { 26, "SQLITE_NOTADB" },
        { 100, "SQLITE_ROW" },
        { 101, "SQLITE_DONE" },
        { 1000, "SQLWRAP_ERROR" },
        { -1, "UNKNOWN_ERROR" },
        { 27, "UNKNOWN_ERROR" },
        { 99, "UNKNOWN_ERROR" },
    };
    for (const auto& c : cases)
        EXPECT_STREQ(SqliteException::errorCodeName(c.code), c.name) << c.code;
}

TEST(SqliteException, MessageFormatAndCopy)
{
    SqliteException e(SQLWRAP_ERROR, "Null Virtual Machine pointer");
    EXPECT_EQ(e.errorCode(), 1000);
    EXPECT_STREQ(e.errorMessage(), "SQLWRAP_ERROR[1000]: Null Virtual Machine pointer");
    SqliteException copy(e);
    EXPECT_STREQ(copy.errorMessage(), e.errorMessage());
    // Compares addresses, not characters: a shared buffer would be freed twice or dangle once one
    // of the two objects is gone.
    EXPECT_NE(copy.errorMessage(), e.errorMessage()); // its own text
    // A null message leaves the prefix with nothing after it.
    SqliteException noText(27, nullptr);
    EXPECT_STREQ(noText.errorMessage(), "UNKNOWN_ERROR[27]: ");
    copy = noText;
    EXPECT_EQ(copy.errorCode(), 27);
    EXPECT_STREQ(copy.errorMessage(), "UNKNOWN_ERROR[27]: ");
}

// m_db is never opened here. Each call has to notice that itself and raise the wrapper's error
// before handing SQLite a null connection.
TEST_F(SqliteTest, EveryConnectionCallNeedsAnOpenDatabase)
{
    struct Case {
        const char* name;
        std::function<void()> call;
    } cases[] = {
        { "execDML", [&] { m_db.execDML("create table t (a)"); } },
        { "execQuery", [&] { m_db.execQuery("select 1"); } },
        { "execScalar", [&] { m_db.execScalar("select 1"); } },
        { "getTable", [&] { m_db.getTable("select 1"); } },
        { "compileStatement", [&] { m_db.compileStatement("select 1"); } },
        { "tableExists", [&] { m_db.tableExists("t"); } },
        { "isAutoCommit", [&] { m_db.isAutoCommit(); } },
        { "lastRowId", [&] { m_db.lastRowId(); } },
    };
    for (const auto& c : cases) {
        SqliteException e = Raised(c.call);
        EXPECT_EQ(e.errorCode(), SQLWRAP_ERROR) << c.name;
        EXPECT_EQ(e.errorMessage(), LayerMessage("Database not open")) << c.name;
    }
    EXPECT_NO_THROW(m_db.close()); // closing a closed database is nothing
}

TEST_F(SqliteTest, OpenInAMissingFolderIsCantOpenAndLeavesItClosed)
{
    // SQLite creates a missing file but not a missing folder, so the open fails.
    std::string path = (tempDir() / "no such folder" / "x.db").string();
    SqliteException e = Raised([&] { m_db.open(path.c_str()); });
    EXPECT_EQ(e.errorCode(), 14);
    // rfind with position 0 can only match at the start, which makes it a "starts with" test. The
    // wording after the prefix comes from SQLite and is left open.
    EXPECT_EQ(std::string(e.errorMessage()).rfind("SQLITE_CANTOPEN[14]: ", 0), 0u) << e.errorMessage();
    // A failed open must not keep a half-open handle, so the next call reports a closed database.
    EXPECT_EQ(Raised([&] { m_db.execDML("select 1"); }).errorMessage(), LayerMessage("Database not open"));
}

// A damaged database file opens (SQLite reads lazily) and its first query names the damage.
TEST_F(SqliteTest, DamagedDatabaseIsNotADatabase)
{
    // A SQLite file begins with a fixed header, which 4096 times 'x' does not match.
    glimmora::test::WriteFile(dbPath(), std::string(4096, 'x'));
    m_db.open(dbPath().c_str());
    SqliteException e = Raised([&] { m_db.execQuery("select * from sqlite_master"); });
    EXPECT_EQ(e.errorCode(), 26);
    EXPECT_EQ(std::string(e.errorMessage()).rfind("SQLITE_NOTADB[26]: ", 0), 0u) << e.errorMessage();
    EXPECT_EQ(glimmora::test::ReadFile(dbPath()), std::string(4096, 'x')) << "left as it was";
}

TEST_F(SqliteTest, OpenCreatesTheFileAndReopenSeesTheData)
{
    openWithTable();
    m_db.close();
    SqliteDB other;
    other.open(dbPath().c_str());
    EXPECT_EQ(other.execScalar("select count(*) from photo"), 3);
    // A second open on the same object moves it to the other file.
    other.open(dbPath("second.db").c_str());
    EXPECT_FALSE(other.tableExists("photo"));
}

TEST_F(SqliteTest, ExecDmlReturnsChangesOfTheLastStatement)
{
    openWithTable();
    EXPECT_EQ(m_db.execDML("update photo set rating = 5"), 3);
    // The delete removes one row and the update then changes two. The result is 2, the count of
    // the last statement, not the sum of 3.
    EXPECT_EQ(m_db.execDML("delete from photo where id = 1; update photo set name = 'x' where id > 1"), 2);
    EXPECT_EQ(m_db.execDML("insert into photo (name) values ('four')"), 1);
    // The highest id is still 3 after row 1 was deleted, so the new row gets 4.
    EXPECT_EQ(m_db.lastRowId(), 4);
}

// Covers errors found while compiling and errors found while running. The subtraction in the last
// case gives the smallest 64-bit integer, which has no positive counterpart, so abs() fails at run
// time. It surfaces from execQuery itself because that call already steps to the first row.
TEST_F(SqliteTest, SqlErrorsCarrySqliteCodes)
{
    openWithTable();
    struct Case {
        const char* name;
        std::function<void()> call;
        int code;
    } cases[] = {
        { "execDML syntax", [&] { m_db.execDML("this is not sql"); }, 1 },
        { "execQuery syntax", [&] { m_db.execQuery("select from where"); }, 1 },
        { "getTable missing table", [&] { m_db.getTable("select * from nowhere"); }, 1 },
        { "compile missing table", [&] { m_db.compileStatement("select * from nowhere"); }, 1 },
        { "constraint", [&] { m_db.execDML("insert into photo (id) values (1)"); }, 19 },
        { "step fails on the first row", [&] { m_db.execQuery("select abs(-9223372036854775807 - 1)"); }, 1 },
    };
    for (const auto& c : cases) {
        SqliteException e = Raised(c.call);
        EXPECT_EQ(e.errorCode(), c.code) << c.name;
        std::string prefix = std::string(SqliteException::errorCodeName(c.code)) + "[" + std::to_string(c.code) + "]: ";
        EXPECT_EQ(std::string(e.errorMessage()).rfind(prefix, 0), 0u) << c.name << ": " << e.errorMessage();
    }
    // Failed calls leave no statement behind: the connection still closes.
    EXPECT_NO_THROW(m_db.close());
}

// SQLite compiles such text without an error but produces no statement, so the wrapper has to
// catch the null pointer itself.
TEST_F(SqliteTest, TextWithoutAStatementIsRefused)
{
    openWithTable();
    for (const char* sql : { "", "   ", "-- only a comment" }) {
        SqliteException e = Raised([&] { m_db.execQuery(sql); });
        EXPECT_EQ(e.errorMessage(), LayerMessage("Null Virtual Machine pointer")) << '"' << sql << '"';
    }
}

TEST_F(SqliteTest, QueryWalksRowsForwardOnly)
{
    openWithTable();
    SqliteQuery q = m_db.execQuery("select id, name, rating from photo order by id");
    EXPECT_EQ(q.fieldCount(), 3);
    EXPECT_STREQ(q.fieldName(1), "name");
    EXPECT_STRCASEEQ(q.fieldDeclType(1), "text");
    std::vector<std::string> names;
    // execQuery has already placed the cursor on the first row, so the loop reads before it steps
    // and an empty result would skip the body. The null test comes first because a std::string
    // cannot be built from a null pointer.
    while (!q.eof()) {
        names.push_back(q.fieldIsNull(1) ? "<null>" : q.fieldValue(1));
        q.nextRow();
    }
    EXPECT_EQ(names, (std::vector<std::string> { "one", "two", "<null>" }));
}

// Row 2 has a null rating, so reading it yields the caller's default, or 0.0 when none is given.
// The types 1, 3 and 5 are SQLite's codes for integer, text and null.
TEST_F(SqliteTest, QueryFieldReaders)
{
    openWithTable();
    SqliteQuery q = m_db.execQuery("select id, name, rating, data from photo where id = 2");
    ASSERT_FALSE(q.eof());
    EXPECT_EQ(q.fieldType(0), 1);
    EXPECT_EQ(q.fieldType(1), 3);
    EXPECT_EQ(q.fieldType(2), 5);
    EXPECT_EQ(q.fieldIndex("rating"), 2);
    EXPECT_EQ(q.intField(0), 2);
    EXPECT_EQ(q.int64Field("id"), 2);
    EXPECT_STREQ(q.stringField("name"), "two");
    EXPECT_STREQ(q.fieldValue("name"), "two");
    EXPECT_TRUE(q.fieldIsNull("rating"));
    EXPECT_EQ(q.floatField("rating", -1.0), -1.0);
    EXPECT_EQ(q.intField("rating", 42), 42);
    EXPECT_STREQ(q.stringField("rating", "none"), "none");
    EXPECT_EQ(q.floatField(2), 0.0);
    // Starts at -1 so that the 0 below proves the reader sets the length even when there is no
    // blob.
    int length = -1;
    EXPECT_EQ(q.blobField("data", length), nullptr);
    EXPECT_EQ(length, 0);
}

// Two columns are selected, so 2 is the first index out of range. "rating" exists in the table but
// not in this result, and only the result's columns count. Names must match in case.
TEST_F(SqliteTest, QueryIndexAndNameErrors)
{
    openWithTable();
    SqliteQuery q = m_db.execQuery("select id, name from photo");
    struct Case {
        const char* name;
        std::function<void()> call;
        const char* text;
    } cases[] = {
        { "fieldValue(-1)", [&] { q.fieldValue(-1); }, "Invalid field index requested" },
        { "fieldValue(count)", [&] { q.fieldValue(2); }, "Invalid field index requested" },
        { "fieldName(2)", [&] { q.fieldName(2); }, "Invalid field index requested" },
        { "fieldType(-1)", [&] { q.fieldType(-1); }, "Invalid field index requested" },
        { "intField(5)", [&] { q.intField(5); }, "Invalid field index requested" },
        { "unknown name", [&] { q.fieldValue("rating"); }, "Invalid field name requested" },
        { "name differs in case", [&] { q.fieldIndex("ID"); }, "Invalid field name requested" },
        { "no name", [&] { q.fieldIndex(nullptr); }, "Invalid field name requested" },
    };
    for (const auto& c : cases) {
        SqliteException e = Raised(c.call);
        EXPECT_EQ(e.errorCode(), SQLWRAP_ERROR) << c.name;
        EXPECT_EQ(e.errorMessage(), LayerMessage(c.text)) << c.name;
    }
}

TEST_F(SqliteTest, EmptyResultIsAtItsEndAtOnce)
{
    openWithTable();
    SqliteQuery q = m_db.execQuery("select name from photo where id = 99");
    EXPECT_TRUE(q.eof());
    // Index 0 is a valid column even without a row, so the answer is a null pointer and not an
    // index error.
    EXPECT_EQ(q.fieldValue(0), nullptr);
    // A scalar needs a row to read from. No row is an error, unlike a row that holds null.
    SqliteException e = Raised([&] { m_db.execScalar("select name from photo where id = 99"); });
    EXPECT_EQ(e.errorMessage(), LayerMessage("Invalid scalar query"));
}

TEST_F(SqliteTest, ExecScalar)
{
    openWithTable();
    m_db.execDML("create table empty (a)");
    EXPECT_EQ(m_db.execScalar("select count(*) from empty"), 0);
    // The row exists but its rating is null, so the default is returned.
    EXPECT_EQ(m_db.execScalar("select rating from photo where id = 2", -7), -7);
    // The rating is 1.5; the integer read drops the fraction.
    EXPECT_EQ(m_db.execScalar("select rating from photo where id = 1"), 1);
    EXPECT_EQ(m_db.execScalar("select max(id) from photo"), 3);
    // max() over no rows still returns one row holding null, so this gives the default instead of
    // raising as a query without rows does.
    EXPECT_EQ(m_db.execScalar("select max(a) from empty", 9), 9);
    EXPECT_NO_THROW(m_db.close()); // every scalar cursor was released
}

// When the name with the quotes is looked up, photo already exists, so a condition pasted into the
// lookup unescaped would match and return true. The table "it's" shows the other side: a real name
// with an apostrophe is still found.
TEST_F(SqliteTest, TableExists)
{
    m_db.open(dbPath().c_str());
    EXPECT_FALSE(m_db.tableExists("photo"));
    m_db.execDML("create table photo (a)");
    EXPECT_TRUE(m_db.tableExists("photo"));
    EXPECT_FALSE(m_db.tableExists("PHOTO")); // compared exactly as written
    // A quote in the name is looked up, not run as SQL.
    EXPECT_FALSE(m_db.tableExists("x' or '1'='1"));
    m_db.execDML("create table \"it's\" (a)");
    EXPECT_TRUE(m_db.tableExists("it's"));
}

// Moving hands over the statement along with its position: moved still stands on id 1, and one
// step after the assignment gives id 2. The emptied source raises on use instead of touching a
// statement it no longer has.
TEST_F(SqliteTest, MovedCursorKeepsWorkingAndTheSourceHasNoStatement)
{
    openWithTable();
    SqliteQuery source = m_db.execQuery("select id from photo order by id");
    SqliteQuery moved(std::move(source));
    EXPECT_EQ(Raised([&] { source.eof(); }).errorMessage(), LayerMessage("Null Virtual Machine pointer"));
    EXPECT_EQ(moved.intField(0), 1);

    SqliteQuery assigned = m_db.execQuery("select 1");
    assigned = std::move(moved); // finalises the "select 1" cursor
    assigned.nextRow();
    EXPECT_EQ(assigned.intField(0), 2);
    EXPECT_EQ(Raised([&] { moved.nextRow(); }).errorMessage(), LayerMessage("Null Virtual Machine pointer"));
}

TEST_F(SqliteTest, StepErrorOfAMovedCursorCarriesSqlitesCode)
{
    openWithTable();
    // The second row overflows abs().
    SqliteQuery q = m_db.execQuery("select abs(v) from (select 1 as v union all select -9223372036854775807 - 1)");
    // The connection must move with the statement, because the code and text of a later step error
    // are read from it.
    SqliteQuery moved(std::move(q));
    ASSERT_FALSE(moved.eof());
    SqliteException e = Raised([&] { moved.nextRow(); });
    EXPECT_EQ(e.errorCode(), 1);
    // Longer than the bare prefix means that SQLite's own description follows it.
    EXPECT_GT(std::string(e.errorMessage()).size(), std::string("SQLITE_ERROR[1]: ").size());
    // The failed step released the statement.
    EXPECT_EQ(Raised([&] { moved.eof(); }).errorMessage(), LayerMessage("Null Virtual Machine pointer"));
    EXPECT_NO_THROW(m_db.close());
}

// SQLite will not close a connection with unfinished statements. The refusal must leave the
// connection working, as the count shows; once the block ends and the cursor is gone, close goes
// through.
TEST_F(SqliteTest, CloseRefusesWhileACursorLives)
{
    openWithTable();
    {
        SqliteQuery q = m_db.execQuery("select id from photo");
        SqliteException e = Raised([&] { m_db.close(); });
        EXPECT_EQ(e.errorMessage(), LayerMessage("Unable to close database"));
        EXPECT_EQ(m_db.execScalar("select count(*) from photo"), 3); // still open
    }
    EXPECT_NO_THROW(m_db.close());
    EXPECT_EQ(Raised([&] { m_db.isAutoCommit(); }).errorMessage(), LayerMessage("Database not open"));
}

// A connection that dies before its statements is released after the last of them (LeakSanitizer
// reports it otherwise), and the statements stay usable until then.
TEST_F(SqliteTest, ConnectionDyingBeforeItsStatementsIsNotLeaked)
{
    auto db = std::make_unique<SqliteDB>();
    db->open(dbPath().c_str());
    db->execDML("create table t (a); insert into t values (1);");
    SqliteStatement s = db->compileStatement("select a from t");
    db.reset();
    // The SqliteDB object is already gone here. The query still runs because the underlying
    // connection lives as long as s does.
    SqliteQuery q = s.execQuery();
    EXPECT_EQ(q.intField(0), 1);
}

// The table is read in full, with values kept as text, and starts at row 0. setRow then selects
// any row by a zero-based index, so setRow(1) is the row with id 2.
TEST_F(SqliteTest, TableHoldsTheWholeResult)
{
    openWithTable();
    SqliteTable t = m_db.getTable("select id, name, rating from photo order by id");
    EXPECT_EQ(t.rowCount(), 3);
    EXPECT_EQ(t.fieldCount(), 3);
    EXPECT_STREQ(t.fieldName(2), "rating");
    EXPECT_STREQ(t.fieldValue(1), "one");
    EXPECT_STREQ(t.fieldValue("rating"), "1.5");
    EXPECT_EQ(t.floatField("rating"), 1.5);
    t.setRow(1);
    EXPECT_TRUE(t.fieldIsNull("rating"));
    EXPECT_EQ(t.intField(2, -1), -1);
    EXPECT_EQ(t.floatField(2, 2.5), 2.5);
    EXPECT_STREQ(t.stringField("name"), "two");
    t.setRow(2);
    EXPECT_TRUE(t.fieldIsNull(1));
    EXPECT_STREQ(t.stringField(1, "nameless"), "nameless");
    // The column is real, so the 3 that was inserted is stored as a floating value; the integer
    // reader takes its whole part.
    EXPECT_EQ(t.intField("rating"), 3);
    EXPECT_EQ(t.intField(0), 3);
}

// With no rows the table also has no columns, so every index is out of range and every name
// unknown, even "id" from the select. A moved-from table reports its missing result before it
// looks at the index.
TEST_F(SqliteTest, TableErrors)
{
    openWithTable();
    SqliteTable t = m_db.getTable("select id, name from photo");
    SqliteTable none = m_db.getTable("select id from photo where id > 10");
    EXPECT_EQ(none.rowCount(), 0);
    EXPECT_EQ(none.fieldCount(), 0); // SQLite gives no name row without rows
    SqliteTable movedFrom = m_db.getTable("select 1");
    SqliteTable taker(std::move(movedFrom));
    struct Case {
        const char* name;
        std::function<void()> call;
        const char* text;
    } cases[] = {
        { "setRow(-1)", [&] { t.setRow(-1); }, "Invalid row index requested" },
        { "setRow(rows)", [&] { t.setRow(3); }, "Invalid row index requested" },
        { "fieldValue(2)", [&] { t.fieldValue(2); }, "Invalid field index requested" },
        { "fieldName(-1)", [&] { t.fieldName(-1); }, "Invalid field index requested" },
        { "unknown name", [&] { t.fieldValue("rating"); }, "Invalid field name requested" },
        { "value of an empty table", [&] { none.fieldValue(0); }, "Invalid field index requested" },
        { "null test of an empty table", [&] { none.fieldIsNull("id"); }, "Invalid field name requested" },
        { "moved-from table", [&] { movedFrom.rowCount(); }, "Null Results pointer" },
        { "moved-from table value", [&] { movedFrom.fieldValue(0); }, "Null Results pointer" },
    };
    for (const auto& c : cases) {
        SqliteException e = Raised(c.call);
        EXPECT_EQ(e.errorCode(), SQLWRAP_ERROR) << c.name;
        EXPECT_EQ(e.errorMessage(), LayerMessage(c.text)) << c.name;
    }
    EXPECT_EQ(taker.intField(0), 1);
    // Must come after the cases, whose lambdas use t by reference. The assignment replaces the
    // result taker held before.
    taker = std::move(t);
    EXPECT_EQ(taker.rowCount(), 3);
}

// Parameters count from 1, result columns from 0. New values are bound straight after execDML,
// which works because that call resets the statement when it is done; SQLite refuses to bind to
// one still in mid-run.
TEST_F(SqliteTest, StatementBindsExecutesResetsAndBindsAgain)
{
    openWithTable();
    // Contains zeros, so the length has to be passed and must come back; reading up to a
    // terminator would give nothing.
    const uint8_t blob[] = { 0, 1, 2, 0, 255 };
    SqliteStatement insert = m_db.compileStatement("insert into photo (name, rating, data) values (?, ?, ?)");
    insert.bind(1, "five");
    insert.bind(2, 5.25);
    insert.bind(3, blob, 5);
    EXPECT_EQ(insert.execDML(), 1);
    // The cast selects the text overload. A null text is stored as NULL, not as an empty string.
    insert.bind(1, static_cast<const char*>(nullptr));
    insert.bind(2, 6);
    insert.bindNull(3);
    EXPECT_EQ(insert.execDML(), 1);
    insert.reset();
    EXPECT_EQ(insert.execDML(), 1); // bindings stay across reset

    SqliteQuery q = m_db.execQuery("select name, rating, data from photo where id >= 4 order by id");
    EXPECT_STREQ(q.fieldValue(0), "five");
    EXPECT_EQ(q.floatField(1), 5.25);
    int length = 0;
    const uint8_t* data = q.blobField(2, length);
    ASSERT_EQ(length, 5);
    EXPECT_EQ(std::vector<uint8_t>(data, data + 5), std::vector<uint8_t>(blob, blob + 5));
    q.nextRow();
    EXPECT_TRUE(q.fieldIsNull(0));
    EXPECT_EQ(q.intField(1), 6);
    EXPECT_TRUE(q.fieldIsNull(2));
    // Row 6 came from the third run, which bound nothing new. Its presence is checked here, and
    // the step after it reaches the end.
    q.nextRow();
    EXPECT_FALSE(q.eof());
    q.nextRow();
    EXPECT_TRUE(q.eof());
}

// The name includes its leading sign, so ":name" is found and "name" is not.
TEST_F(SqliteTest, StatementBindsByName)
{
    openWithTable();
    SqliteStatement s
        = m_db.compileStatement("select count(*) from photo where name = :name or id = @id or rating = $r");
    s.bind(":name", "one");
    s.bind("@id", 3);
    s.bind("$r", 99.0);
    SqliteQuery q = s.execQuery();
    // Row 1 matches by name and row 3 by id. No rating is 99, so the count is 2.
    EXPECT_EQ(q.intField(0), 2);

    SqliteException e = Raised([&] { s.parameterIndex("name"); });
    EXPECT_EQ(e.errorCode(), SQLWRAP_ERROR);
    EXPECT_EQ(e.errorMessage(), LayerMessage("Parameter 'name' is not valid for this statement"));
    // Long names are not cut.
    std::string longName(300, 'p');
    e = Raised([&] { s.bindNull(longName.c_str()); });
    EXPECT_EQ(e.errorMessage(), LayerMessage(("Parameter '" + longName + "' is not valid for this statement").c_str()));
}

// The statement has two parameters, so 0, 3 and 9 are out of range. In the negative-length case
// index 2 is valid, so the error is about the length alone and has its own code. Each message
// names the kind of value being bound.
TEST_F(SqliteTest, StatementErrors)
{
    openWithTable();
    SqliteStatement s = m_db.compileStatement("insert into photo (id, name) values (?, ?)");
    struct Case {
        const char* name;
        std::function<void()> call;
        int code;
        const char* message;
    } cases[] = {
        { "text out of range", [&] { s.bind(3, "x"); }, 25, "SQLITE_RANGE[25]: Error binding string param" },
        { "int out of range", [&] { s.bind(0, 1); }, 25, "SQLITE_RANGE[25]: Error binding int param" },
        { "double out of range", [&] { s.bind(9, 1.0); }, 25, "SQLITE_RANGE[25]: Error binding double param" },
        { "blob out of range", [&] { s.bind(9, reinterpret_cast<const uint8_t*>("b"), 1); }, 25,
            "SQLITE_RANGE[25]: Error binding blob param" },
        { "null out of range", [&] { s.bindNull(9); }, 25, "SQLITE_RANGE[25]: Error binding NULL param" },
        { "negative blob length", [&] { s.bind(2, reinterpret_cast<const uint8_t*>("b"), -1); }, 21,
            "SQLITE_MISUSE[21]: Error binding blob param" },
    };
    for (const auto& c : cases) {
        SqliteException e = Raised(c.call);
        EXPECT_EQ(e.errorCode(), c.code) << c.name;
        EXPECT_STREQ(e.errorMessage(), c.message) << c.name;
    }

    s.bind(1, 1);
    s.bind(2, "duplicate id");
    EXPECT_EQ(Raised([&] { s.execDML(); }).errorCode(), 19);
    // Only the id is bound again; the name keeps its value from before the failure. That this
    // works shows execDML resets the statement even when the step fails.
    s.bind(1, 10);
    EXPECT_EQ(s.execDML(), 1); // usable again after the failed step

    // Two empty states give different errors: a default-made statement has no database, while a
    // moved-from one lacks only the statement. reset and finalize accept the moved-from one
    // quietly.
    SqliteStatement empty;
    EXPECT_EQ(Raised([&] { empty.execDML(); }).errorMessage(), LayerMessage("Database not open"));
    SqliteStatement moved(std::move(s));
    EXPECT_EQ(Raised([&] { s.execDML(); }).errorMessage(), LayerMessage("Null Virtual Machine pointer"));
    EXPECT_EQ(Raised([&] { s.bind(1, 1); }).errorMessage(), LayerMessage("Null Virtual Machine pointer"));
    EXPECT_NO_THROW(s.reset());
    EXPECT_NO_THROW(s.finalize());
}

// Only the last holder finalises: moves, assignments and lent cursors leave exactly one owner
// (a second finalize would be a use after free under ASan), and close then succeeds.
TEST_F(SqliteTest, StatementOwnershipMovesAndCloseSucceeds)
{
    openWithTable();
    {
        SqliteStatement a = m_db.compileStatement("select name from photo where id = ?");
        SqliteStatement b = m_db.compileStatement("select 1");
        b = std::move(a); // "select 1" is finalised here
        b.bind(1, 1);
        {
            SqliteQuery lent = b.execQuery();
            EXPECT_STREQ(lent.fieldValue(0), "one");
        } // the cursor does not own the statement
        // The query left the statement standing on a row, and SQLite accepts new bindings only
        // after a reset.
        b.reset();
        b.bind(1, 2);
        SqliteQuery again = b.execQuery();
        EXPECT_STREQ(again.fieldValue(0), "two");
        again.finalize(); // no effect on a lent statement
        EXPECT_STREQ(again.fieldValue(0), "two");
        // again is still alive when c finalises the statement it borrowed, so its destructor must
        // leave that statement alone. The second finalize on c must do nothing.
        SqliteStatement c(std::move(b));
        c.finalize();
        c.finalize();
    }
    EXPECT_NO_THROW(m_db.close());
}

// The counterpart to the moved-cursor test above: there the failing cursor owned the statement and
// released it, here it is only lent and has to survive. After the reset the bound 1 is still in
// place, so the first row reads 1 again before the second overflows.
TEST_F(SqliteTest, LentCursorStepErrorResetsWithoutFinalising)
{
    openWithTable();
    {
        SqliteStatement s
            = m_db.compileStatement("select abs(v) from (select ? as v union all select -9223372036854775807 - 1)");
        s.bind(1, 1);
        SqliteQuery q = s.execQuery();
        ASSERT_FALSE(q.eof());
        EXPECT_EQ(Raised([&] { q.nextRow(); }).errorCode(), 1);
        // The statement survives and runs again.
        s.reset();
        SqliteQuery again = s.execQuery();
        EXPECT_EQ(again.intField(0), 1);
    }
    EXPECT_NO_THROW(m_db.close());
}

TEST_F(SqliteTest, TransactionsRollBackAndCommit)
{
    openWithTable();
    EXPECT_TRUE(m_db.isAutoCommit());
    m_db.execDML("begin transaction");
    EXPECT_FALSE(m_db.isAutoCommit());
    m_db.execDML("insert into photo (name) values ('temporary')");
    // The constraint error undoes only its own statement and leaves the transaction open, so the
    // rollback is still needed and also removes 'temporary'.
    EXPECT_EQ(Raised([&] { m_db.execDML("insert into photo (id) values (1)"); }).errorCode(), 19);
    m_db.execDML("rollback transaction");
    EXPECT_TRUE(m_db.isAutoCommit());
    EXPECT_EQ(m_db.execScalar("select count(*) from photo"), 3);

    m_db.execDML("begin; insert into photo (name) values ('kept'); commit;");
    EXPECT_TRUE(m_db.isAutoCommit());
    // A second connection sees only committed data, so finding the row proves that the commit took
    // effect.
    SqliteDB reader;
    reader.open(dbPath().c_str());
    EXPECT_EQ(reader.execScalar("select count(*) from photo where name = 'kept'"), 1);
}

TEST_F(SqliteTest, LockedDatabaseIsBusyWithoutATimeout)
{
    openWithTable();
    // Takes the write lock at once; a plain begin would wait until the first write.
    m_db.execDML("begin immediate");
    SqliteDB other;
    other.setBusyTimeout(0); // stored before open, applied by open
    other.open(dbPath().c_str());
    // With a timeout of 0 the second writer fails at once with code 5 instead of waiting. The same
    // connection can write after the commit, so the failure does no lasting harm.
    SqliteException e = Raised([&] { other.execDML("insert into photo (name) values ('blocked')"); });
    EXPECT_EQ(e.errorCode(), 5);
    m_db.execDML("commit");
    EXPECT_EQ(other.execDML("insert into photo (name) values ('free')"), 1);
}

TEST_F(SqliteTest, WideTextTravelsAsUtf8)
{
    openWithTable();
    const std::u16string name = u"가족 사진 \U0001F4F7";
    SqliteStatement s = m_db.compileStatement("insert into photo (name) values (?)");
    // The UTF-8 string is a temporary that is gone before execDML runs, so this works only if bind
    // takes its own copy.
    s.bind(1, win32::ToUtf8(name).c_str());
    s.execDML();
    SqliteQuery q = m_db.execQuery("select name from photo where id = last_insert_rowid()");
    EXPECT_EQ(win32::FromUtf8(q.fieldValue(0)), name);
    // SQLite counts characters, not bytes or UTF-16 units: four Korean syllables, two spaces and
    // the emoji make 7, while the u16string is 8 long because the emoji takes a surrogate pair.
    EXPECT_EQ(m_db.execScalar("select length(name) from photo where id = 4"), 7);
}

} // namespace
