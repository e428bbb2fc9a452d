/*
 * Carries an SQLite or wrapper error code with a readable message. The message is allocated by
 * SQLite and owned by the exception, so copies duplicate it and the destructor frees it. Error
 * texts handed over by SQLite can be released here as well, which spares the throwing code that
 * step.
 */
#include "common/sqlite/SqliteException.h"

#include <sqlite3.h>

namespace common {

namespace {

struct CodeName {
    int code;
    const char* name;
};

constexpr CodeName kCodeNames[] = {
    { 0, "SQLITE_OK" },
    { 1, "SQLITE_ERROR" },
    { 2, "SQLITE_INTERNAL" },
    { 3, "SQLITE_PERM" },
    { 4, "SQLITE_ABORT" },
    { 5, "SQLITE_BUSY" },
    { 6, "SQLITE_LOCKED" },
    { 7, "SQLITE_NOMEM" },
    { 8, "SQLITE_READONLY" },
    { 9, "SQLITE_INTERRUPT" },
    { 10, "SQLITE_IOERR" },
    { 11, "SQLITE_CORRUPT" },
    { 12, "SQLITE_NOTFOUND" },
    { 13, "SQLITE_FULL" },
    { 14, "SQLITE_CANTOPEN" },
    { 15, "SQLITE_PROTOCOL" },
    { 16, "SQLITE_EMPTY" },
    { 17, "SQLITE_SCHEMA" },
    { 18, "SQLITE_TOOBIG" },
    { 19, "SQLITE_CONSTRAINT" },
    { 20, "SQLITE_MISMATCH" },
    { 21, "SQLITE_MISUSE" },
    { 22, "SQLITE_NOLFS" },
    { 23, "SQLITE_AUTH" },
    { 24, "SQLITE_FORMAT" },
    { 25, "SQLITE_RANGE" },
    { 26, "SQLITE_NOTADB" },
    { 100, "SQLITE_ROW" },
    { 101, "SQLITE_DONE" },
    { SQLWRAP_ERROR, "SQLWRAP_ERROR" },
};

char* Duplicate(const char* message)
{
    // A null message, left when an allocation failed, stays null in the copy.
    return message ? sqlite3_mprintf("%s", message) : nullptr;
}

} // namespace

SqliteException::SqliteException(int errorCode, const char* errorText, bool releaseText)
    : m_errorCode(errorCode)
{
    // Formatting comes before the release below, because errorText is read here. Code 5 with
    // "database is locked" gives "SQLITE_BUSY[5]: database is locked".
    m_errorMessage = sqlite3_mprintf("%s[%d]: %s", errorCodeName(errorCode), errorCode, errorText ? errorText : "");
    if (releaseText && errorText)
        sqlite3_free(const_cast<char*>(errorText));
}

SqliteException::SqliteException(const SqliteException& other)
    : m_errorCode(other.m_errorCode)
    , m_errorMessage(Duplicate(other.m_errorMessage))
{
}

SqliteException& SqliteException::operator=(const SqliteException& other)
{
    if (this != &other) {
        // The copy is made before the old message is freed, and the self-assignment test avoids
        // needless work.
        char* message = Duplicate(other.m_errorMessage);
        sqlite3_free(m_errorMessage);
        m_errorMessage = message;
        m_errorCode = other.m_errorCode;
    }
    return *this;
}

SqliteException::~SqliteException()
{
    sqlite3_free(m_errorMessage);
}

const char* SqliteException::errorCodeName(int errorCode)
{
    // The code must match exactly: an extended code such as 517 is not reduced to 5 and gives
    // "UNKNOWN_ERROR".
    for (const auto& entry : kCodeNames) {
        if (entry.code == errorCode)
            return entry.name;
    }
    return "UNKNOWN_ERROR";
}

} // namespace common
