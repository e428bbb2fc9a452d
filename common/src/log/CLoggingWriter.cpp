/*
 * Writes the log as a UTF-16 text file, appending to what is already there. Open picks a path if
 * none is set, opens the file and adds a start line; Write then adds text until CloseAndShow or
 * the destructor closes it. m_lock guards the handle and the path, so the public methods can be
 * called from several threads.
 */
#include "common/log/CLoggingWriter.h"

#include "common/files/AppFolders.h"
#include "common/log/DebugLog.h"
#include "common/files/FolderTree.h"

#include "fileapi.h"
#include "handleapi.h"
#include "processthreadsapi.h"
#include "strsafe.h"
#include "wformat.h"
#include "wintime.h"

namespace common {

namespace {

// These bytes mark the text as little-endian UTF-16, matching the char16_t data written as raw
// memory.
constexpr BYTE kByteOrderMark[] = { 0xFF, 0xFE };
constexpr char16_t kPlainName[] = u"logging.txt";

void WriteBytes(HANDLE file, const void* data, size_t size)
{
    DWORD written = 0;
    WriteFile(file, data, static_cast<DWORD>(size), &written, nullptr);
}

} // namespace

CLoggingWriter::~CLoggingWriter()
{
    std::lock_guard guard(m_lock);
    CloseLocked();
}

std::u16string CLoggingWriter::FileNameFor(const SYSTEMTIME& time, bool timestamped)
{
    if (!timestamped)
        return kPlainName;
    // The name holds no year: March 7 at 09:05:02 gives logging_03-07_09_05_02.txt.
    return win32::FormatW(
        u"logging_%02d-%02d_%02d_%02d_%02d.txt", time.wMonth, time.wDay, time.wHour, time.wMinute, time.wSecond);
}

std::u16string CLoggingWriter::StartLineFor(const SYSTEMTIME& time)
{
    return win32::FormatW(u"%d-%02d-%02d %02d:%02d:%02d Started..\n", time.wYear, time.wMonth, time.wDay, time.wHour,
        time.wMinute, time.wSecond);
}

void CLoggingWriter::Open()
{
    std::lock_guard guard(m_lock);
    CloseLocked();
    SYSTEMTIME now {};
    GetLocalTime(&now);
    // The path is kept after closing, so a later Open appends to the same file even when names
    // carry a timestamp.
    if (m_path.empty()) {
        // The program folder may not be writable here: the log lives with the user's data.
        std::u16string folder = GetUserDataFolder();
        if (folder.empty())
            return;
        CreateFolderTree(folder.c_str());
        m_path = folder + FileNameFor(now, TimestampedLogNames());
    }
    m_file = CreateFileW(
        m_path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (m_file == INVALID_HANDLE_VALUE)
        return;
    LARGE_INTEGER zero {};
    LARGE_INTEGER end {};
    // OPEN_ALWAYS keeps old content but starts at its beginning, so without this step the log
    // would be overwritten. The end position also tells a new file, which needs the byte order
    // mark, from one that has it.
    SetFilePointerEx(m_file, zero, &end, FILE_END);
    if (end.QuadPart == 0)
        WriteBytes(m_file, kByteOrderMark, sizeof kByteOrderMark);
    std::u16string line = StartLineFor(now);
    WriteBytes(m_file, line.data(), line.size() * sizeof(char16_t));
}

void CLoggingWriter::Write(const std::u16string& text)
{
    std::lock_guard guard(m_lock);
    // Text that arrives while no file is open is dropped. No line break is added, so the caller
    // supplies it.
    if (m_file != INVALID_HANDLE_VALUE)
        WriteBytes(m_file, text.data(), text.size() * sizeof(char16_t));
}

void CLoggingWriter::CloseAndShow(bool show)
{
    std::u16string shown;
    {
        std::lock_guard guard(m_lock);
        if (m_file == INVALID_HANDLE_VALUE)
            return;
        CloseLocked();
        if (show)
            shown = m_path;
    }
    // The viewer is started after the lock is released, so other threads don't wait for it, and
    // after closing the file.
    if (!shown.empty())
        ShellExecuteW(nullptr, u"open", shown.c_str(), nullptr, nullptr, SW_SHOWMAXIMIZED);
}

bool CLoggingWriter::IsOpen() const
{
    std::lock_guard guard(m_lock);
    return m_file != INVALID_HANDLE_VALUE;
}

void CLoggingWriter::SetPath(LPCWSTR path)
{
    WCHAR buffer[MAX_PATH] {};
    // A path too long for the buffer is cut to MAX_PATH - 1 characters. An open file is not
    // affected; the new path counts from the next Open.
    StringCchCopyW(buffer, MAX_PATH, path);
    std::lock_guard guard(m_lock);
    m_path = buffer;
}

std::u16string CLoggingWriter::GetPath() const
{
    std::lock_guard guard(m_lock);
    return m_path;
}

void CLoggingWriter::CloseLocked()
{
    // The caller must hold m_lock. Resetting the handle makes repeated closing harmless.
    if (m_file != INVALID_HANDLE_VALUE) {
        CloseHandle(m_file);
        m_file = INVALID_HANDLE_VALUE;
    }
}

} // namespace common
