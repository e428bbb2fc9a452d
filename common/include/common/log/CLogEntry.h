#pragma once

// One log message: a prefix naming where it comes from, then what the caller streams in.
// Emitted when it goes out of use, to the outputs the log mask selects.

#include "wintypes.h"

#include <string>

namespace common {

class CLogEntry {
public:
    static constexpr int Logging = -1;
    static constexpr int LineTrace = -2;
    static constexpr int DebuggingBox = -3;

    // "file(line): function(): Logging: " and the like.
    CLogEntry(const WCHAR* file, const WCHAR* function, int line, int kind);
    CLogEntry(const WCHAR* file, const char* function, int line, int kind);
    // The short prefix without a place: "Logging: " and the like.
    explicit CLogEntry(int kind);
    ~CLogEntry();
    CLogEntry(const CLogEntry&) = delete;
    CLogEntry& operator=(const CLogEntry&) = delete;

    CLogEntry& operator<<(const WCHAR* text);
    CLogEntry& operator<<(const std::u16string& text);
    // Narrow text is read in the ANSI code page; null inserts nothing.
    CLogEntry& operator<<(const char* text);
    CLogEntry& operator<<(int value);
    CLogEntry& operator<<(unsigned value);
    CLogEntry& operator<<(long value);
    CLogEntry& operator<<(unsigned long value);
    CLogEntry& operator<<(long long value);
    CLogEntry& operator<<(unsigned long long value);

    // Emits the entry; later calls do nothing.
    void End();
    const std::u16string& Text() const { return m_text; }

private:
    void WritePrefix(const std::u16string& file, const std::u16string& function, int line);
    void WriteKind();

    std::u16string m_text;
    int m_kind;
    bool m_ended { false };
};

#define GLIMMORA_WIDEN2(x) u##x
#define GLIMMORA_WIDEN(x) GLIMMORA_WIDEN2(x)
// ZP_LOG() << u"value " << n;  — an entry of kind Logging naming this place.
#define ZP_LOG() ::common::CLogEntry(GLIMMORA_WIDEN(__FILE__), __func__, __LINE__, ::common::CLogEntry::Logging)
#define ZP_LOG_KIND(kind) ::common::CLogEntry(GLIMMORA_WIDEN(__FILE__), __func__, __LINE__, (kind))

} // namespace common
