#pragma once

// The registry's storage: a tree of keys with typed values in one SQLite database shared by
// every process of the user. Not for product code; the Reg* functions sit on top of it.

#include "wintypes.h"

#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

struct sqlite3;
struct sqlite3_stmt;

namespace win32::reg {

using KeyId = int64_t;

// Which file a connection was opened on: a file put in its place has another identity.
struct FileIdentity {
    dev_t device { 0 };
    ino_t inode { 0 };
    bool operator==(const FileIdentity&) const = default;
};

// The roots exist in every database with these ids; they can be neither created nor deleted.
constexpr KeyId kClassesRoot = 1;
constexpr KeyId kCurrentUser = 2;
constexpr KeyId kLocalMachine = 3;
constexpr KeyId kUsers = 4;
constexpr KeyId kCurrentConfig = 5;
constexpr KeyId kLastRoot = 5;

// Key and value names compare by this form: the same for names that differ only in case.
// The form is stored in the database; FoldSignature() identifies the mapping, so that a
// database folded by another mapping (a change here, another C library) is folded again.
std::u16string FoldName(std::u16string_view name);
uint32_t FoldSignature();

using KeyPath = std::vector<std::u16string>;

struct Value {
    std::u16string name;
    DWORD type { 0 };
    std::vector<BYTE> data;
};

struct SubKey {
    std::u16string name;
    FILETIME written {};
};

// Lengths in UTF-16 code units without a terminator; data lengths in bytes.
struct KeyInfo {
    DWORD subKeys { 0 };
    DWORD maxSubKeyLength { 0 };
    DWORD values { 0 };
    DWORD maxValueNameLength { 0 };
    DWORD maxValueLength { 0 };
    FILETIME written {};
};

// Every call is one transaction, committed before it returns, and yields a Win32 error code.
// ERROR_KEY_DELETED when the key a call starts from no longer exists.
class Store {
public:
    static Store& Get();

    DWORD Exists(KeyId key);
    DWORD Open(KeyId base, const KeyPath& path, KeyId& result);
    DWORD Create(KeyId base, const KeyPath& path, KeyId& result, bool& created);
    DWORD QueryValue(KeyId key, std::u16string_view name, Value& result);
    DWORD SetValue(KeyId key, std::u16string_view name, DWORD type, const BYTE* data, size_t size);
    DWORD DeleteValue(KeyId key, std::u16string_view name);
    // The key at path below base (base itself for an empty path); one with subkeys is refused
    // with ERROR_ACCESS_DENIED unless recursive.
    DWORD DeleteKey(KeyId base, const KeyPath& path, bool recursive);
    // Removes every subkey and value of the key, keeping the key.
    DWORD DeleteContents(KeyId key);
    DWORD QueryInfo(KeyId key, KeyInfo& result);
    DWORD EnumKey(KeyId key, DWORD index, SubKey& result);
    DWORD EnumValue(KeyId key, DWORD index, Value& result);
    DWORD Flush();

    // Closes the database; the next call opens the one the environment names then.
    void Reset();
    std::string DatabasePath();

private:
    Store() = default;
    ~Store() = default;

    // A connection must not be shared with a forked child: it is closed before fork() and
    // opened again on the next call, in the parent and in the child.
    static void BeforeFork();
    static void AfterFork();

    template <class Body> DWORD Run(bool write, Body&& body);
    void EnsureOpen();
    void Close();
    void CreateSchema();
    void RefoldIfNeeded();
    // A database SQLite finds damaged is renamed aside as a backup and a fresh one started
    // with what could still be read from it; several processes may meet the damage at once,
    // and one of them does the work. True when the call should be tried again.
    bool ReplaceDamaged();
    static bool StillDamaged(const std::string& path);
    struct Salvaged {
        size_t keys { 0 };
        size_t values { 0 };
        bool complete { true };
    };
    Salvaged Salvage(const std::string& backup);
    void Exec(const char* sql);
    sqlite3_stmt* Prepare(const char* sql);

    bool KeyExists(KeyId key);
    KeyId FindChild(KeyId parent, std::u16string_view name);
    KeyId Resolve(KeyId base, const KeyPath& path);
    void Touch(KeyId key, int64_t now);
    bool HasSubKeys(KeyId key);
    void DeleteBelow(KeyId key);

    std::mutex m_mutex;
    sqlite3* m_db { nullptr };
    pid_t m_pid { 0 };
    std::string m_path;
    FileIdentity m_file;
    std::map<const char*, sqlite3_stmt*> m_statements;
};

} // namespace win32::reg
