#pragma once

// One text made by SQLite's formatter, so that SQL can be built with its quoting conversions
// (%q, %Q, %w).

namespace common {

class SqliteBuffer {
public:
    SqliteBuffer() = default;
    SqliteBuffer(const SqliteBuffer&) = delete;
    SqliteBuffer& operator=(const SqliteBuffer&) = delete;
    virtual ~SqliteBuffer();

    // Returns the text held, null when SQLite ran out of memory.
    const char* format(const char* format, ...);
    void clear();

    const char* text() const { return m_text; }

private:
    char* m_text { nullptr };
};

} // namespace common
