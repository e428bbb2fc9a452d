#pragma once

// The log file: UTF-16LE with one byte-order mark, a start line per opening, entries appended.

#include "wintypes.h"

#include <mutex>
#include <string>

namespace common {

class CLoggingWriter {
public:
    CLoggingWriter() = default;
    CLoggingWriter(const CLoggingWriter&) = delete;
    CLoggingWriter& operator=(const CLoggingWriter&) = delete;
    virtual ~CLoggingWriter();

    // Closes any open file and opens the log file: the set path or, without one, a file in the
    // data folder ("logging.txt" or the timestamped name), which becomes the path.
    void Open();
    // Writes the text without terminator while the file is open.
    void Write(const std::u16string& text);
    // Closes the file; when it was open and `show` is set, opens it for the user.
    void CloseAndShow(bool show);
    bool IsOpen() const;
    // Copies at most MAX_PATH - 1 characters.
    void SetPath(LPCWSTR path);
    std::u16string GetPath() const;

    // "logging_MM-dd_HH_mm_ss.txt" or "logging.txt".
    static std::u16string FileNameFor(const SYSTEMTIME& time, bool timestamped);
    // "yyyy-MM-dd HH:mm:ss Started..\n".
    static std::u16string StartLineFor(const SYSTEMTIME& time);

private:
    void CloseLocked();

    mutable std::mutex m_lock;
    HANDLE m_file { INVALID_HANDLE_VALUE };
    std::u16string m_path;
};

} // namespace common
