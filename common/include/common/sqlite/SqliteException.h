#pragma once

// The one exception of the SQLite layer: an SQLite result code, or SQLWRAP_ERROR for errors
// the layer finds itself, with the message "<code name>[<code>]: <text>".

namespace common {

constexpr int SQLWRAP_ERROR = 1000;

class SqliteException {
public:
    // releaseText: the text was allocated by SQLite for the caller and is freed here.
    SqliteException(int errorCode, const char* errorText, bool releaseText = false);
    SqliteException(const SqliteException& other);
    SqliteException& operator=(const SqliteException& other);
    virtual ~SqliteException();

    int errorCode() const { return m_errorCode; }
    // Never null; empty when the message could not be formatted.
    const char* errorMessage() const { return m_errorMessage ? m_errorMessage : ""; }

    static const char* errorCodeName(int errorCode);

private:
    int m_errorCode { 0 };
    char* m_errorMessage { nullptr };
};

} // namespace common
