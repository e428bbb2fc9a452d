/*
 * Owns one text formatted by SQLite; format() frees the previous text first, so its arguments must
 * not point into that text.
 */
#include "common/sqlite/SqliteBuffer.h"

#include <sqlite3.h>

#include <cstdarg>

namespace common {

SqliteBuffer::~SqliteBuffer()
{
    clear();
}

void SqliteBuffer::clear()
{
    sqlite3_free(m_text);
    m_text = nullptr;
}

const char* SqliteBuffer::format(const char* format, ...)
{
    clear();
    va_list args;
    va_start(args, format);
    m_text = sqlite3_vmprintf(format, args);
    va_end(args);
    return m_text;
}

} // namespace common
