/*
 * Keeps a tree of registry keys and their values in one SQLite file and answers each operation
 * with a Win32 error code. An operation such as Open or SetValue hands its work to Run, which
 * takes m_mutex, calls EnsureOpen, wraps the work in one transaction, and turns SqlError into a
 * DWORD. Inside it, helpers such as FindChild and Touch borrow cached statements from Prepare
 * through short-lived Query objects. The connection, its statement cache, the owning process id
 * and the file's identity form one shared state, which Close and EnsureOpen tear down and rebuild
 * after a fork or when the file was replaced. Damage leads from Run to ReplaceDamaged, which
 * renames the file, starts a fresh one and has Salvage copy over what still reads.
 */
#include "RegistryStore.h"

#include "winerror.h"
#include "winutf.h"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <new>

#include <fcntl.h>
#include <pthread.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace win32::reg {

namespace {

// Other processes hold the write lock only for one short transaction; a long wait means a
// stuck process, and the caller is then better off with an error.
constexpr int kBusyTimeoutMs = 30000;
constexpr int kBusyRetries = 5;
constexpr int kSchemaVersion = 1;
// FILETIME counts 100 ns from 1601-01-01; Unix time from 1970-01-01.
constexpr int64_t kUnixEpochAsFileTime = 116444736000000000LL;

// Carries a SQLite result code, primary or extended, from the helpers up to Run, Flush or
// ReplaceDamaged. Readers mask it with 0xFF before comparing.
struct SqlError {
    int code;
};

// The low byte of an extended code is its primary code: SQLITE_BUSY_SNAPSHOT is 517, and 517 &
// 0xFF = 5 is SQLITE_BUSY, so it gives ERROR_BUSY. A code without a case of its own counts as an
// I/O failure.
DWORD ErrorFromSqlite(int code)
{
    switch (code & 0xFF) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: return ERROR_REGISTRY_CORRUPT;
    case SQLITE_FULL: return ERROR_DISK_FULL;
    case SQLITE_NOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return ERROR_BUSY;
    case SQLITE_PERM:
    case SQLITE_READONLY: return ERROR_ACCESS_DENIED;
    default: return ERROR_REGISTRY_IO_FAILED;
    }
}

// Seconds become ticks of 100 ns and nanoseconds are divided down to them: 1 s and 500 ns after
// the Unix epoch is 10000000 + 5 ticks, plus the distance between the two epochs.
int64_t NowAsFileTime()
{
    timespec ts {};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 10000000 + ts.tv_nsec / 100 + kUnixEpochAsFileTime;
}

// FILETIME holds the low half first. The Unix epoch, 0x019DB1DED53E8000, splits into low
// 0xD53E8000 and high 0x019DB1DE.
FILETIME ToFileTime(int64_t value)
{
    auto v = static_cast<uint64_t>(value);
    return FILETIME { static_cast<DWORD>(v & 0xFFFFFFFFu), static_cast<DWORD>(v >> 32) };
}

// Tries XDG_CONFIG_HOME, then HOME, then the user's passwd entry. A relative XDG_CONFIG_HOME is
// passed over, since it would make the database's place depend on the current directory.
std::string ConfigHome()
{
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/')
        return xdg;
    const char* home = std::getenv("HOME");
    if (home && *home)
        return std::string(home) + "/.config";
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir)
        return std::string(pw->pw_dir) + "/.config";
    return "/tmp";
}

// Makes each leading part of the path in turn: for "/home/a" first "/home", then "/home/a". The
// scan starts at 1 to skip the root slash. mkdir's result is ignored because the folders mostly
// exist already; a folder that could not be made shows when the database is opened in it.
void MakeFolders(const std::string& path)
{
    for (size_t pos = 1; pos <= path.size(); ++pos) {
        if (pos == path.size() || path[pos] == '/')
            mkdir(path.substr(0, pos).c_str(), 0700);
    }
}

// Device and inode name the file itself, not its path. A rename keeps them, so a connection can
// tell that its path now leads to another file. When stat fails the result is a default identity.
FileIdentity IdentityOf(const std::string& path)
{
    struct stat st { };
    if (stat(path.c_str(), &st) != 0)
        return {};
    return { st.st_dev, st.st_ino };
}

bool IsDamage(int code)
{
    const int primary = code & 0xFF;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// A free name beside the database for the damaged file: "registry.db.damaged-<time>[-n]".
std::string BackupNameFor(const std::string& path)
{
    char stamp[32] {};
    const time_t now = time(nullptr);
    tm local {};
    localtime_r(&now, &local);
    strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::string name = path + ".damaged-" + stamp;
    struct stat st { };
    // lstat also sees a symbolic link whose target is gone, so such a name counts as taken. The
    // first name has no number; the next ones end in -2, -3 and so on.
    for (int n = 2; lstat(name.c_str(), &st) == 0; ++n)
        name = path + ".damaged-" + stamp + "-" + std::to_string(n);
    return name;
}

// The biggest size a damaged file's header may make its salvage copy (sparse, so it costs no disk).
constexpr uint64_t kMostSalvageBytes = 1ull << 30;

// The error_code overload reports a failed copy through the return value instead of a filesystem
// exception, which Run would not catch.
bool CopyFile(const std::string& from, const std::string& to)
{
    std::error_code error;
    return std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, error);
}

// Copies the damaged file (and its log) for reading. A file cut short reads as damaged from its
// first page on; grown back (with holes) to the size its header gives, every page before the
// cut reads again.
bool CopyForSalvage(const std::string& backup, const std::string& copy)
{
    if (!CopyFile(backup, copy))
        return false;
    // A database without a log is normal and is copied alone. A log that exists but cannot be
    // copied fails the whole copy, because it may hold committed pages the main file lacks.
    struct stat log { };
    if (stat((backup + "-wal").c_str(), &log) == 0 && !CopyFile(backup + "-wal", copy + "-wal"))
        return false;
    unsigned char header[100] {};
    struct stat st { };
    const int fd = open(copy.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool grown = true;
    if (fstat(fd, &st) == 0 && pread(fd, header, sizeof header, 0) == static_cast<ssize_t>(sizeof header)) {
        // SQLite's header stores both numbers big-endian: the page size at byte 16, the page count
        // at byte 28. Bytes 0x10 0x00 give 4096, and with a count of 300 the size is 1228800. A
        // page size of 65536 does not fit in two bytes and is stored as 1.
        const uint32_t pageSize = header[16] << 8 | header[17];
        const uint64_t pages = uint64_t(header[28]) << 24 | header[29] << 16 | header[30] << 8 | header[31];
        const uint64_t size = (pageSize == 1 ? 65536 : pageSize) * pages;
        // The copy is made longer but not cut, and a header asking for more than the limit is
        // ignored, as damage may have reached the header too.
        if (size > static_cast<uint64_t>(st.st_size) && size <= kMostSalvageBytes)
            grown = ftruncate(fd, static_cast<off_t>(size)) == 0;
    }
    close(fd);
    return grown;
}

// Holds an exclusive lock on a file beside the database: one process at a time looks at and
// replaces a damaged database.
class RepairLock {
public:
    // flock blocks until the other holder is done and starts over when a signal interrupts it. The
    // lock goes away with the descriptor, also when the process dies, so a leftover lock file
    // blocks nobody.
    explicit RepairLock(const std::string& path)
        : m_fd(open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600))
    {
        if (m_fd >= 0)
            while (flock(m_fd, LOCK_EX) != 0 && errno == EINTR) { }
    }
    ~RepairLock()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    // A copy would share the descriptor, and the first destructor would release the lock under the
    // other object.
    RepairLock(const RepairLock&) = delete;
    RepairLock& operator=(const RepairLock&) = delete;

private:
    int m_fd;
};

// Registry lengths count UTF-16 units, so the byte count will not do: U+00E9 takes 2 bytes but 1
// unit, U+1F600 takes 4 bytes and 2 units. Null text counts as 0.
size_t Utf16Length(const unsigned char* utf8, int bytes)
{
    if (!utf8)
        return 0;
    return FromUtf8(std::string_view(reinterpret_cast<const char*>(utf8), static_cast<size_t>(bytes))).size();
}

// Connections inherited over fork() must not be used or closed by the child; they are kept
// here so they stay reachable.
std::vector<sqlite3*>& AbandonedConnections()
{
    static std::vector<sqlite3*> connections;
    return connections;
}

// One statement in use: bindings and results, reset when it goes out of scope.
class Query {
public:
    // Borrows the statement; the cache behind Prepare owns it. Two live Query objects on the same
    // SQL text would share one cursor and one set of bindings, so let the first go out of scope
    // before making the second.
    Query(sqlite3* db, sqlite3_stmt* stmt)
        : m_db(db)
        , m_stmt(stmt)
    {
    }
    // The reset ends the statement's read, so it does not hold the snapshot open past the
    // transaction. Clearing the bindings frees SQLite's copies and keeps old arguments from
    // leaking into the next use.
    ~Query()
    {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    Query& Bind(int index, int64_t value)
    {
        Check(sqlite3_bind_int64(m_stmt, index, value));
        return *this;
    }
    // SQLITE_TRANSIENT makes SQLite copy the text, which is needed because utf8 dies on return. An
    // empty name binds as empty text, not NULL, so it fits the NOT NULL columns and can be found
    // again with "=".
    Query& Bind(int index, std::u16string_view text)
    {
        std::string utf8 = ToUtf8(text);
        Check(sqlite3_bind_text(m_stmt, index, utf8.data(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT));
        return *this;
    }
    // A null pointer would bind SQL NULL, which vals.data refuses. With size 0 the address of a
    // static byte is passed instead, giving a blob of length zero.
    Query& BindBlob(int index, const BYTE* data, size_t size)
    {
        static const BYTE empty = 0;
        Check(sqlite3_bind_blob64(m_stmt, index, size ? data : &empty, size, SQLITE_TRANSIENT));
        return *this;
    }

    // True when a row is ready.
    bool Step()
    {
        int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        // The connection holds the detailed code. It is read here, before the destructor's reset
        // makes further calls on the connection.
        throw SqlError { sqlite3_extended_errcode(m_db) };
    }
    // Steps until SQLite reports the statement done; rows on the way are dropped.
    void Run()
    {
        while (Step()) { }
    }

    int64_t Int(int column) const { return sqlite3_column_int64(m_stmt, column); }
    std::u16string Text(int column) const
    {
        // The text call comes first because it may convert the column, and the byte count must be
        // that of the converted text.
        const auto* text = sqlite3_column_text(m_stmt, column);
        int bytes = sqlite3_column_bytes(m_stmt, column);
        return text ? FromUtf8(std::string_view(reinterpret_cast<const char*>(text), static_cast<size_t>(bytes)))
                    : std::u16string();
    }
    size_t TextLength16(int column) const
    {
        const auto* text = sqlite3_column_text(m_stmt, column);
        return Utf16Length(text, sqlite3_column_bytes(m_stmt, column));
    }
    // SQLite returns a null pointer for a blob of length zero, so null becomes an empty vector.
    std::vector<BYTE> Blob(int column) const
    {
        const auto* data = static_cast<const BYTE*>(sqlite3_column_blob(m_stmt, column));
        int bytes = sqlite3_column_bytes(m_stmt, column);
        return data ? std::vector<BYTE>(data, data + bytes) : std::vector<BYTE>();
    }

private:
    void Check(int rc)
    {
        if (rc != SQLITE_OK)
            throw SqlError { rc };
    }

    sqlite3* m_db;
    sqlite3_stmt* m_stmt;
};

} // namespace

// The fork handlers are registered once, together with the creation of the store.
Store& Store::Get()
{
    // Never destroyed: registry calls may come from other static destructors.
    static Store* store = [] {
        auto* created = new Store;
        pthread_atfork(&Store::BeforeFork, &Store::AfterFork, &Store::AfterFork);
        return created;
    }();
    return *store;
}

// Runs before fork() and keeps the mutex until AfterFork. No other thread can then be inside a
// transaction at the moment of the fork, and with the connection closed the child inherits none.
// The next operation in either process opens its own.
void Store::BeforeFork()
{
    Store& store = Get();
    store.m_mutex.lock();
    store.Close();
}

// Runs in parent and child alike, each time on the thread that forked, which is the one that took
// the lock in BeforeFork.
void Store::AfterFork()
{
    Get().m_mutex.unlock();
}

// Does not open anything: without a connection of this process it gives the path EnsureOpen would
// use, built from the environment as it is now.
std::string Store::DatabasePath()
{
    std::lock_guard lock(m_mutex);
    if (m_db && m_pid == getpid())
        return m_path;
    return ConfigHome() + "/glimmora/registry.db";
}

// The next operation opens the database again and reads the environment anew, so a changed
// XDG_CONFIG_HOME or HOME takes effect.
void Store::Reset()
{
    std::lock_guard lock(m_mutex);
    Close();
}

// Needs m_mutex held. It leaves m_file as it was, which ReplaceDamaged relies on to know which
// file was damaged. Calling it without a connection does nothing.
void Store::Close()
{
    if (!m_db)
        return;
    // Statements go first, since sqlite3_close refuses with SQLITE_BUSY while one is left. In a
    // forked child neither statements nor connection may be touched, so the cache just forgets
    // them and the connection is parked.
    if (m_pid == getpid()) {
        for (auto& [sql, stmt] : m_statements)
            sqlite3_finalize(stmt);
        sqlite3_close(m_db);
    } else {
        AbandonedConnections().push_back(m_db);
    }
    m_statements.clear();
    m_db = nullptr;
    m_path.clear();
}

// Needs m_mutex held. It returns with a connection that belongs to this process, points at the
// file now under the path, and has its schema and folded names up to date, or else throws. As it
// runs before each transaction, the usual case costs little more than a getpid and a stat.
void Store::EnsureOpen()
{
    if (m_db && m_pid != getpid())
        Close();
    // Another process may have put a damaged database aside and started a fresh one: this
    // connection would go on reading and writing the one put aside.
    if (m_db && IdentityOf(m_path) != m_file)
        Close();
    if (m_db)
        return;

    std::string folder = ConfigHome() + "/glimmora";
    MakeFolders(folder);
    std::string path = folder + "/registry.db";
    sqlite3* db = nullptr;
    // NOMUTEX drops SQLite's own locking, so m_mutex is what keeps two threads off this
    // connection.
    int rc
        = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    // SQLite usually hands out a connection even when the open fails, and it must still be closed.
    // Closing null does nothing.
    if (rc != SQLITE_OK) {
        sqlite3_close(db);
        throw SqlError { rc };
    }
    m_db = db;
    m_pid = getpid();
    m_path = path;
    m_file = IdentityOf(path);
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
    chmod(path.c_str(), 0600);
    try {
        // WAL: readers never wait for a writer, and a process killed in the middle of a write
        // leaves the last committed state. NORMAL: a commit survives the process at once, and
        // reaches the disk at the next checkpoint or RegFlushKey.
        Exec("PRAGMA journal_mode=WAL");
        Exec("PRAGMA synchronous=NORMAL");
        // The order matters: RefoldIfNeeded reads the meta table, which CreateSchema makes in a
        // new database.
        CreateSchema();
        RefoldIfNeeded();
    } catch (...) {
        Close();
        throw;
    }
}

// Checks the version without a lock first, so the usual open writes nothing, and again under the
// write lock, since another process may have made the tables in between. A database with a higher
// version is taken as it is.
void Store::CreateSchema()
{
    auto version = [&] {
        Query q(m_db, Prepare("PRAGMA user_version"));
        return q.Step() ? q.Int(0) : 0;
    };
    if (version() >= kSchemaVersion)
        return;
    Exec("BEGIN IMMEDIATE");
    try {
        if (version() < kSchemaVersion) {
            // keys.fold / vals.fold: the name in FoldName form, the one names are looked up
            // and sorted by. Key ids are never reused, so a handle to a deleted key cannot
            // reach a newer key at the same place.
            Exec("CREATE TABLE IF NOT EXISTS keys ("
                 " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                 " parent INTEGER,"
                 " name TEXT NOT NULL,"
                 " fold TEXT NOT NULL,"
                 " written INTEGER NOT NULL)");
            // Makes a folded name unique under its parent. The five roots all have the fold '' but
            // a NULL parent, and a unique index treats NULLs as different, so they do not collide.
            Exec("CREATE UNIQUE INDEX IF NOT EXISTS keys_by_parent ON keys (parent, fold)");
            // Values enumerate by rowid: the order they were first set in.
            Exec("CREATE TABLE IF NOT EXISTS vals ("
                 " key INTEGER NOT NULL,"
                 " name TEXT NOT NULL,"
                 " fold TEXT NOT NULL,"
                 " type INTEGER NOT NULL,"
                 " data BLOB NOT NULL,"
                 " UNIQUE (key, fold))");
            Exec("CREATE TABLE IF NOT EXISTS meta (name TEXT PRIMARY KEY, value INTEGER NOT NULL)");
            // Fixed ids 1 to 5, so the first key made later gets 6. FindChild compares parent with
            // "=", which NULL does not satisfy, so a root is reached by id and not by name.
            Exec("INSERT OR IGNORE INTO keys (id, parent, name, fold, written) VALUES"
                 " (1, NULL, 'HKEY_CLASSES_ROOT', '', 0),"
                 " (2, NULL, 'HKEY_CURRENT_USER', '', 0),"
                 " (3, NULL, 'HKEY_LOCAL_MACHINE', '', 0),"
                 " (4, NULL, 'HKEY_USERS', '', 0),"
                 " (5, NULL, 'HKEY_CURRENT_CONFIG', '', 0)");
            {
                Query q(m_db, Prepare("INSERT OR REPLACE INTO meta (name, value) VALUES ('fold', ?1)"));
                q.Bind(1, static_cast<int64_t>(FoldSignature())).Run();
            }
            // Part of the transaction: after a rollback the version is still 0, and the next open
            // makes the tables again.
            Exec("PRAGMA user_version=1");
        }
        Exec("COMMIT");
    } catch (...) {
        // Calls SQLite directly rather than through Exec, so that a failing rollback cannot throw
        // and hide the first error.
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

// Lookups compare folded names, so after a change in FoldUnit's mapping names stored under the old
// one could no longer be found. The stored signature tells when that has happened. It is checked
// twice, as in CreateSchema, because another process may refold first.
void Store::RefoldIfNeeded()
{
    auto stored = [&] {
        Query q(m_db, Prepare("SELECT value FROM meta WHERE name = 'fold'"));
        // A signature is an unsigned 32-bit number, so -1 matches none and a missing entry leads
        // to a refold.
        return q.Step() ? q.Int(0) : -1;
    };
    const auto signature = static_cast<int64_t>(FoldSignature());
    if (stored() == signature)
        return;
    Exec("BEGIN IMMEDIATE");
    try {
        if (stored() != signature) {
            // Names that fold together only under the new mapping keep their old form: the
            // first of them stays reachable by any spelling, the others by their own.
            struct Row {
                int64_t id;
                std::u16string name;
            };
            auto refold = [&](const char* select, const char* update) {
                // The rows are read completely before the first update, so the scan does not run
                // over a table and index that are changing under it.
                std::vector<Row> rows;
                {
                    Query q(m_db, Prepare(select));
                    while (q.Step())
                        rows.push_back({ q.Int(0), q.Text(1) });
                }
                for (const auto& row : rows) {
                    Query q(m_db, Prepare(update));
                    q.Bind(1, row.id).Bind(2, FoldName(row.name)).Run();
                }
            };
            // The roots are left out to keep their empty fold.
            refold("SELECT id, name FROM keys WHERE parent IS NOT NULL",
                "UPDATE OR IGNORE keys SET fold = ?2 WHERE id = ?1");
            refold("SELECT rowid, name FROM vals", "UPDATE OR IGNORE vals SET fold = ?2 WHERE rowid = ?1");
            Query q(m_db, Prepare("INSERT OR REPLACE INTO meta (name, value) VALUES ('fold', ?1)"));
            q.Bind(1, signature).Run();
        }
        Exec("COMMIT");
    } catch (...) {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

// For statements without arguments or results. It does not go through the cache, unlike Prepare.
void Store::Exec(const char* sql)
{
    int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        throw SqlError { sqlite3_extended_errcode(m_db) };
}

// Compiles each SQL text once per connection. The cache owns the statement until Close finalizes
// it, so a pointer must not be kept beyond that.
sqlite3_stmt* Store::Prepare(const char* sql)
{
    auto it = m_statements.find(sql);
    if (it != m_statements.end())
        return it->second;
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    if (rc != SQLITE_OK)
        throw SqlError { rc };
    m_statements.emplace(sql, stmt);
    return stmt;
}

// Runs body in one transaction and returns its code. After a lock conflict or a repair, body runs
// again from the start, so it must not build on what an earlier try left in its captures. It must
// not call Run or a method that uses it: SQLite refuses a BEGIN inside a transaction. SQLite
// errors leave body as SqlError, Win32 results as its return value.
template <class Body> DWORD Store::Run(bool write, Body&& body)
{
    std::lock_guard lock(m_mutex);
    bool repaired = false;
    for (int attempt = 0;; ++attempt) {
        bool begun = false;
        try {
            EnsureOpen();
            // IMMEDIATE takes the write lock up front, so a read-modify-write never meets a
            // newer snapshot half-way.
            Exec(write ? "BEGIN IMMEDIATE" : "BEGIN");
            begun = true;
            DWORD result = body();
            // Body has returned, so its Query objects are already reset. A write that ends in an
            // error code is undone as a whole; for a read, COMMIT merely ends the snapshot
            // whatever the code.
            Exec(result == ERROR_SUCCESS || !write ? "COMMIT" : "ROLLBACK");
            return result;
        } catch (const SqlError& e) {
            if (begun && m_db)
                sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
            int primary = e.code & 0xFF;
            // Tries 0 to 4 go round again and the sixth failure is returned. Each try may first
            // wait out kBusyTimeoutMs inside SQLite.
            if ((primary == SQLITE_BUSY || primary == SQLITE_LOCKED) && attempt < kBusyRetries)
                continue;
            // One repair per call: if the replacement reads as damaged too, the caller gets the
            // error instead of an endless loop.
            if (IsDamage(e.code) && !repaired) {
                repaired = true;
                if (ReplaceDamaged())
                    continue;
            }
            return ErrorFromSqlite(e.code);
        } catch (const std::bad_alloc&) {
            if (begun && m_db)
                sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
            return ERROR_NOT_ENOUGH_MEMORY;
        }
    }
}

// Returns true when Run should try again, either on the fresh database made here or on one another
// process has already put in place. On false the caller gets the damage error. Needs m_mutex held.
bool Store::ReplaceDamaged()
{
    // Still valid when EnsureOpen itself met the damage and closed the connection, because Close
    // does not clear m_file.
    const FileIdentity damaged = m_file;
    Close();
    const std::string path = ConfigHome() + "/glimmora/registry.db";
    // Held until return, so across the rename and the salvage. A process that finds the same
    // damage waits here, then sees a different identity under the path and leaves the new file
    // alone.
    RepairLock lock(path);
    // Another process may have done it already: then the name holds a fresh database.
    if (IdentityOf(path) != damaged)
        return true;
    if (!StillDamaged(path))
        return false;
    const std::string backup = BackupNameFor(path);
    // From here on the path is free and EnsureOpen makes a new file there. Other processes still
    // connected to the renamed file notice at their next operation, when the identities differ.
    if (rename(path.c_str(), backup.c_str()) != 0)
        return false;
    // The log and its index belong to the damaged file and go along with it.
    for (const char* suffix : { "-wal", "-shm" })
        rename((path + suffix).c_str(), (backup + suffix).c_str());
    Salvaged salvaged;
    // A failed salvage does not undo the replacement: its transaction is rolled back, the backup
    // stays, and Run opens the database again on its next try.
    try {
        EnsureOpen();
        salvaged = Salvage(backup);
    } catch (const SqlError&) {
        Close();
    }
    std::fprintf(stderr,
        "glimmora: the registry database %s was damaged; it is kept as %s and a fresh one was started with the %zu "
        "keys and %zu values that could still be read from it%s\n",
        path.c_str(), backup.c_str(), salvaged.keys, salvaged.values,
        salvaged.complete ? "" : " (the rest could not be read)");
    return true;
}

// Looks at the file afresh through its own connection, while the caller holds the repair lock.
// quick_check(1) stops at the first problem and answers "ok" when it finds none.
bool Store::StillDamaged(const std::string& path)
{
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    bool damaged = rc != SQLITE_OK;
    if (!damaged) {
        sqlite3_stmt* stmt = nullptr;
        rc = sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &stmt, nullptr);
        if (rc == SQLITE_OK)
            rc = sqlite3_step(stmt);
        const auto* answer = rc == SQLITE_ROW ? sqlite3_column_text(stmt, 0) : nullptr;
        damaged = !answer || std::strcmp(reinterpret_cast<const char*>(answer), "ok") != 0;
        // Without an answer row the error code decides, so a check that merely met a lock does not
        // get the database put aside. The code is read before the statement and connection are
        // gone.
        if (rc != SQLITE_ROW)
            damaged = IsDamage(sqlite3_extended_errcode(db));
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return damaged;
}

// Copies every key and value the damaged file still yields, in the order they were made, up
// to the first one it cannot read. Names are folded again by this build's mapping.
Store::Salvaged Store::Salvage(const std::string& backup)
{
    Salvaged salvaged;
    // Read from a copy, so the backup stays as it was found.
    const std::string readable = backup + ".salvage";
    // Removes the copy with its log and index on each way out, exceptions included. It holds a
    // reference, so readable must be declared before it.
    struct Removed {
        const std::string& path;
        ~Removed()
        {
            for (const char* suffix : { "", "-wal", "-shm" })
                unlink((path + suffix).c_str());
        }
    } removed { readable };
    sqlite3* old = nullptr;
    if (!CopyForSalvage(backup, readable)
        || sqlite3_open_v2(readable.c_str(), &old, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        sqlite3_close(old);
        salvaged.complete = false;
        return salvaged;
    }
    // Feeds each row to insert until the statement is done or fails. Setting rc back to SQLITE_OK
    // keeps the loop going; an error from prepare or step ends it with rc other than SQLITE_DONE,
    // which marks the salvage incomplete but keeps the rows copied so far.
    auto copy = [&](const char* select, auto&& insert) {
        sqlite3_stmt* stmt = nullptr;
        int rc = sqlite3_prepare_v2(old, select, -1, &stmt, nullptr);
        while (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            insert(stmt);
            rc = SQLITE_OK;
        }
        if (rc != SQLITE_DONE)
            salvaged.complete = false;
        sqlite3_finalize(stmt);
    };
    auto text = [](sqlite3_stmt* stmt, int column) {
        const auto* bytes = sqlite3_column_text(stmt, column);
        return bytes ? FromUtf8(std::string_view(reinterpret_cast<const char*>(bytes),
                           static_cast<size_t>(sqlite3_column_bytes(stmt, column))))
                     : std::u16string();
    };
    // One transaction for the whole copy: other processes see either nothing of it or all that
    // could be read, and there is one commit instead of one per row.
    Exec("BEGIN IMMEDIATE");
    try {
        // Ids are kept, so the vals rows still point at their keys. Create makes a parent before
        // its child, so in id order key 6 is in place before key 7 below it. EXISTS leaves out a
        // key whose parent did not come through.
        copy("SELECT id, parent, name, written FROM keys WHERE parent IS NOT NULL ORDER BY id", [&](sqlite3_stmt* row) {
            const std::u16string name = text(row, 2);
            Query q(m_db,
                Prepare("INSERT OR IGNORE INTO keys (id, parent, name, fold, written)"
                        " SELECT ?1, ?2, ?3, ?4, ?5 WHERE EXISTS (SELECT 1 FROM keys WHERE id = ?2)"));
            q.Bind(1, sqlite3_column_int64(row, 0)).Bind(2, sqlite3_column_int64(row, 1)).Bind(3, name);
            q.Bind(4, FoldName(name)).Bind(5, sqlite3_column_int64(row, 3)).Run();
            // Zero changes means the row was ignored as a duplicate or had no parent, so it is not
            // counted.
            salvaged.keys += sqlite3_changes(m_db) > 0 ? 1 : 0;
        });
        // Inserting in the old rowid order gives rising new rowids, which keeps the order
        // EnumValue shows. Values whose key is absent are left out.
        copy("SELECT key, name, type, data FROM vals ORDER BY rowid", [&](sqlite3_stmt* row) {
            const std::u16string name = text(row, 1);
            const auto* data = static_cast<const BYTE*>(sqlite3_column_blob(row, 3));
            Query q(m_db,
                Prepare("INSERT OR IGNORE INTO vals (key, name, fold, type, data)"
                        " SELECT ?1, ?2, ?3, ?4, ?5 WHERE EXISTS (SELECT 1 FROM keys WHERE id = ?1)"));
            q.Bind(1, sqlite3_column_int64(row, 0)).Bind(2, name).Bind(3, FoldName(name));
            q.Bind(4, sqlite3_column_int64(row, 2));
            q.BindBlob(5, data, static_cast<size_t>(sqlite3_column_bytes(row, 3))).Run();
            salvaged.values += sqlite3_changes(m_db) > 0 ? 1 : 0;
        });
        Exec("COMMIT");
    } catch (...) {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(old);
        throw;
    }
    sqlite3_close(old);
    return salvaged;
}

// Operations ask this first, so that a handle to a deleted key gives ERROR_KEY_DELETED and not an
// empty result.
bool Store::KeyExists(KeyId key)
{
    Query q(m_db, Prepare("SELECT 1 FROM keys WHERE id = ?1"));
    q.Bind(1, key);
    return q.Step();
}

// Returns 0 for no such child, which is free for this because ids start at 1. Both sides are
// folded, so "Software" and "SOFTWARE" find the same key.
KeyId Store::FindChild(KeyId parent, std::u16string_view name)
{
    Query q(m_db, Prepare("SELECT id FROM keys WHERE parent = ?1 AND fold = ?2"));
    q.Bind(1, parent).Bind(2, FoldName(name));
    return q.Step() ? q.Int(0) : 0;
}

// Goes down one lookup per name and stops at the first one missing, with 0. An empty path gives
// base itself, without checking that it exists.
KeyId Store::Resolve(KeyId base, const KeyPath& path)
{
    KeyId key = base;
    for (const auto& name : path) {
        key = FindChild(key, name);
        if (!key)
            return 0;
    }
    return key;
}

void Store::Touch(KeyId key, int64_t now)
{
    Query q(m_db, Prepare("UPDATE keys SET written = ?2 WHERE id = ?1"));
    q.Bind(1, key).Bind(2, now).Run();
}

bool Store::HasSubKeys(KeyId key)
{
    Query q(m_db, Prepare("SELECT 1 FROM keys WHERE parent = ?1 LIMIT 1"));
    q.Bind(1, key);
    return q.Step();
}

// Deletes the whole tree under key but neither key nor its own values. With 7 under 6 and 8 under
// 7, DeleteBelow(6) collects 7 and 8. Values go first, because the second statement removes the
// parent links by which their keys are found.
void Store::DeleteBelow(KeyId key)
{
    {
        Query q(m_db,
            Prepare("WITH RECURSIVE below(id) AS ("
                    " SELECT id FROM keys WHERE parent = ?1"
                    " UNION ALL SELECT keys.id FROM keys JOIN below ON keys.parent = below.id)"
                    " DELETE FROM vals WHERE key IN below"));
        q.Bind(1, key).Run();
    }
    Query q(m_db,
        Prepare("WITH RECURSIVE below(id) AS ("
                " SELECT id FROM keys WHERE parent = ?1"
                " UNION ALL SELECT keys.id FROM keys JOIN below ON keys.parent = below.id)"
                " DELETE FROM keys WHERE id IN below"));
    q.Bind(1, key).Run();
}

DWORD Store::Exists(KeyId key)
{
    return Run(false, [&] { return KeyExists(key) ? ERROR_SUCCESS : ERROR_KEY_DELETED; });
}

// Sets result on success only, so a caller's id survives a failure. An empty path reopens base.
DWORD Store::Open(KeyId base, const KeyPath& path, KeyId& result)
{
    return Run(false, [&] {
        if (!KeyExists(base))
            return ERROR_KEY_DELETED;
        KeyId key = Resolve(base, path);
        if (!key)
            return ERROR_FILE_NOT_FOUND;
        result = key;
        return ERROR_SUCCESS;
    });
}

DWORD Store::Create(KeyId base, const KeyPath& path, KeyId& result, bool& created)
{
    // Most creates find the key there already; they need no write lock.
    DWORD error = Open(base, path, result);
    // Success lands here too, as does an error such as ERROR_KEY_DELETED; just a missing key goes
    // on to the write.
    if (error != ERROR_FILE_NOT_FOUND) {
        created = false;
        return error;
    }
    return Run(true, [&] {
        if (!KeyExists(base))
            return ERROR_KEY_DELETED;
        const int64_t now = NowAsFileTime();
        KeyId key = base;
        bool made = false;
        // Looks each name up again, since another process may have made part of the path after
        // Open gave up its snapshot. If it made all of it, nothing is inserted and created becomes
        // false.
        for (const auto& name : path) {
            KeyId child = FindChild(key, name);
            if (!child) {
                Query q(m_db, Prepare("INSERT INTO keys (parent, name, fold, written) VALUES (?1, ?2, ?3, ?4)"));
                q.Bind(1, key).Bind(2, name).Bind(3, FoldName(name)).Bind(4, now).Run();
                child = sqlite3_last_insert_rowid(m_db);
                // Just the existing key that gains a child needs a new time; keys made further
                // down already carry now. For A\B\C with A present, B and C are inserted and A is
                // touched once.
                if (!made)
                    Touch(key, now);
                made = true;
            }
            key = child;
        }
        result = key;
        created = made;
        return ERROR_SUCCESS;
    });
}

// Finds the name in any spelling and returns it as it was stored.
DWORD Store::QueryValue(KeyId key, std::u16string_view name, Value& result)
{
    return Run(false, [&] {
        if (!KeyExists(key))
            return ERROR_KEY_DELETED;
        Query q(m_db, Prepare("SELECT name, type, data FROM vals WHERE key = ?1 AND fold = ?2"));
        q.Bind(1, key).Bind(2, FoldName(name));
        if (!q.Step())
            return ERROR_FILE_NOT_FOUND;
        result.name = q.Text(0);
        result.type = static_cast<DWORD>(q.Int(1));
        result.data = q.Blob(2);
        return ERROR_SUCCESS;
    });
}

// The upsert spares a lookup first: UNIQUE (key, fold) turns a second insert of the same folded
// name into an update of type and data.
DWORD Store::SetValue(KeyId key, std::u16string_view name, DWORD type, const BYTE* data, size_t size)
{
    return Run(true, [&] {
        if (!KeyExists(key))
            return ERROR_KEY_DELETED;
        // An existing value keeps its spelling and its place in the enumeration.
        Query q(m_db,
            Prepare("INSERT INTO vals (key, name, fold, type, data) VALUES (?1, ?2, ?3, ?4, ?5)"
                    " ON CONFLICT (key, fold) DO UPDATE SET type = excluded.type, data = excluded.data"));
        q.Bind(1, key).Bind(2, name).Bind(3, FoldName(name)).Bind(4, type).BindBlob(5, data, size).Run();
        Touch(key, NowAsFileTime());
        return ERROR_SUCCESS;
    });
}

DWORD Store::DeleteValue(KeyId key, std::u16string_view name)
{
    return Run(true, [&] {
        if (!KeyExists(key))
            return ERROR_KEY_DELETED;
        Query q(m_db, Prepare("DELETE FROM vals WHERE key = ?1 AND fold = ?2"));
        q.Bind(1, key).Bind(2, FoldName(name)).Run();
        // Must come before Touch, whose UPDATE would replace the change count.
        if (sqlite3_changes(m_db) == 0)
            return ERROR_FILE_NOT_FOUND;
        Touch(key, NowAsFileTime());
        return ERROR_SUCCESS;
    });
}

// Deletes the key that path leads to, with its values and, if recursive, its subtree. All of it
// happens in one transaction, so an error on the way leaves the tree whole.
DWORD Store::DeleteKey(KeyId base, const KeyPath& path, bool recursive)
{
    return Run(true, [&] {
        if (!KeyExists(base))
            return ERROR_KEY_DELETED;
        KeyId key = Resolve(base, path);
        if (!key)
            return ERROR_FILE_NOT_FOUND;
        // Roots have the lowest ids. An empty path on a root handle leads here, and the root
        // stays.
        if (key <= kLastRoot)
            return ERROR_ACCESS_DENIED;
        if (!recursive && HasSubKeys(key))
            return ERROR_ACCESS_DENIED;
        // Read while the row still exists, as the parent's time is updated after the deletion.
        KeyId parent = 0;
        {
            Query q(m_db, Prepare("SELECT parent FROM keys WHERE id = ?1"));
            q.Bind(1, key);
            if (q.Step())
                parent = q.Int(0);
        }
        // The tables have no foreign keys, so the values must be deleted by hand or they would
        // stay behind without a key.
        DeleteBelow(key);
        {
            Query q(m_db, Prepare("DELETE FROM vals WHERE key = ?1"));
            q.Bind(1, key).Run();
        }
        {
            Query q(m_db, Prepare("DELETE FROM keys WHERE id = ?1"));
            q.Bind(1, key).Run();
        }
        Touch(parent, NowAsFileTime());
        return ERROR_SUCCESS;
    });
}

// Empties the key but keeps it, so its id and open handles stay valid. This works on roots as
// well.
DWORD Store::DeleteContents(KeyId key)
{
    return Run(true, [&] {
        if (!KeyExists(key))
            return ERROR_KEY_DELETED;
        DeleteBelow(key);
        Query q(m_db, Prepare("DELETE FROM vals WHERE key = ?1"));
        q.Bind(1, key).Run();
        Touch(key, NowAsFileTime());
        return ERROR_SUCCESS;
    });
}

// Name lengths are in UTF-16 units, data lengths in bytes. The queries share one transaction, so
// counts and maxima describe the same state.
DWORD Store::QueryInfo(KeyId key, KeyInfo& result)
{
    return Run(false, [&] {
        // Made anew for each run of the body; counting straight into result would add up twice
        // after a retry.
        KeyInfo info;
        {
            Query q(m_db, Prepare("SELECT written FROM keys WHERE id = ?1"));
            q.Bind(1, key);
            if (!q.Step())
                return ERROR_KEY_DELETED;
            info.written = ToFileTime(q.Int(0));
        }
        {
            Query q(m_db, Prepare("SELECT name FROM keys WHERE parent = ?1"));
            q.Bind(1, key);
            while (q.Step()) {
                ++info.subKeys;
                info.maxSubKeyLength = std::max(info.maxSubKeyLength, static_cast<DWORD>(q.TextLength16(0)));
            }
        }
        Query q(m_db, Prepare("SELECT name, length(data) FROM vals WHERE key = ?1"));
        q.Bind(1, key);
        while (q.Step()) {
            ++info.values;
            info.maxValueNameLength = std::max(info.maxValueNameLength, static_cast<DWORD>(q.TextLength16(0)));
            info.maxValueLength = std::max(info.maxValueLength, static_cast<DWORD>(q.Int(1)));
        }
        result = info;
        return ERROR_SUCCESS;
    });
}

// The index is a position in the order of folded names: "b", "A_" and "AB" enumerate as "AB",
// "A_", "b", and index 3 gives ERROR_NO_MORE_ITEMS. Each call is a transaction of its own, so keys
// added or deleted between calls shift the positions.
DWORD Store::EnumKey(KeyId key, DWORD index, SubKey& result)
{
    return Run(false, [&] {
        if (!KeyExists(key))
            return ERROR_KEY_DELETED;
        Query q(m_db, Prepare("SELECT name, written FROM keys WHERE parent = ?1 ORDER BY fold LIMIT 1 OFFSET ?2"));
        q.Bind(1, key).Bind(2, static_cast<int64_t>(index));
        if (!q.Step())
            return ERROR_NO_MORE_ITEMS;
        result.name = q.Text(0);
        result.written = ToFileTime(q.Int(1));
        return ERROR_SUCCESS;
    });
}

// Goes by rowid, so overwriting a value leaves its place, while deleting and setting it again
// moves it to the end.
DWORD Store::EnumValue(KeyId key, DWORD index, Value& result)
{
    return Run(false, [&] {
        if (!KeyExists(key))
            return ERROR_KEY_DELETED;
        Query q(m_db, Prepare("SELECT name, type, data FROM vals WHERE key = ?1 ORDER BY rowid LIMIT 1 OFFSET ?2"));
        q.Bind(1, key).Bind(2, static_cast<int64_t>(index));
        if (!q.Step())
            return ERROR_NO_MORE_ITEMS;
        result.name = q.Text(0);
        result.type = static_cast<DWORD>(q.Int(1));
        result.data = q.Blob(2);
        return ERROR_SUCCESS;
    });
}

// Holds the mutex just long enough to open the database and copy its path, so a slow disk does not
// stop other threads' registry calls.
DWORD Store::Flush()
{
    std::string path;
    {
        std::lock_guard lock(m_mutex);
        try {
            EnsureOpen();
        } catch (const SqlError& e) {
            return ErrorFromSqlite(e.code);
        }
        path = m_path;
    }
    // Committed transactions sit in the write-ahead log until a checkpoint; syncing both files
    // puts all of them on the disk without waiting for other processes' readers.
    for (const std::string& file : { path + "-wal", path }) {
        int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        int rc = fsync(fd);
        // Saved at once, because close may change errno.
        int err = errno;
        close(fd);
        if (rc != 0)
            return ErrorFromErrno(err);
    }
    return ERROR_SUCCESS;
}

} // namespace win32::reg
