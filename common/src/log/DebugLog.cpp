/*
 * Routes finished log lines to a file, standard error and a message box, as chosen by the bits of
 * one process-wide mask; a zero mask drops every line. EmitLogEntry reads the mask once per entry,
 * opens the file on the first line that needs it and leaves closing to an exit action. The setters
 * share the same atomics, so calling SetLogMask after SetLogFilePath replaces the file bit that
 * the latter added.
 */
#include "common/log/DebugLog.h"

#include "common/log/CLogEntry.h"
#include "common/log/CLoggingWriter.h"

#include "winuser.h"
#include "winutf.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace common {

namespace {

std::atomic<DWORD> g_mask { 0 };
std::atomic<bool> g_timestamped { false };
std::atomic<bool> g_checkFailed { false };
std::atomic<bool> g_fileOpenedOnce { false };
std::atomic<bool> g_exitActionRegistered { false };
std::atomic<LogMessageBoxHandler> g_messageBox { nullptr };

void WriteToStandardError(const std::u16string& text)
{
    std::string bytes = win32::ToUtf8(text);
    std::fwrite(bytes.data(), 1, bytes.size(), stderr);
    std::fflush(stderr);
}

void OpenForFirstEntry()
{
    if (g_fileOpenedOnce.exchange(true))
        return;
    GetLoggingWriter().Open();
    // Registered after the writer has been constructed, so at exit CloseLog runs before the
    // writer's destructor.
    if (!g_exitActionRegistered.exchange(true))
        std::atexit(CloseLog);
}

} // namespace

void SetLogMask(DWORD mask)
{
    g_mask = mask;
}

void EnableDebugLog(DWORD mask)
{
    g_mask = mask;
    g_timestamped = true;
}

DWORD GetLogMask()
{
    return g_mask;
}

void SetTimestampedLogNames(bool on)
{
    g_timestamped = on;
}

bool TimestampedLogNames()
{
    return g_timestamped;
}

bool LogCheckFailed()
{
    return g_checkFailed;
}

CLoggingWriter& GetLoggingWriter()
{
    static CLoggingWriter writer;
    return writer;
}

void SetLogFilePath(LPCWSTR path)
{
    GetLoggingWriter().SetPath(path);
    g_mask |= kLogToFile;
}

void OpenLog()
{
    GetLoggingWriter().Open();
}

void CloseLog()
{
    GetLoggingWriter().CloseAndShow(g_checkFailed);
}

void SetLogMessageBoxHandler(LogMessageBoxHandler handler)
{
    g_messageBox = handler;
}

} // namespace common

namespace glimmora::detail {
using namespace common;

void EmitLogEntry(std::u16string text, int kind)
{
    DWORD mask = g_mask;
    if (mask == 0)
        return;
    text += u'\n';
    if (mask & kLogToFile) {
        // A kind of zero or more marks a failed check, which CloseLog later passes on to
        // CloseAndShow.
        if (kind >= 0)
            g_checkFailed = true;
        OpenForFirstEntry();
        GetLoggingWriter().Write(text);
    }
    if (mask & kLogToDebugger)
        WriteToStandardError(text);
    if ((mask & kLogToMessageBox) || kind == CLogEntry::DebuggingBox) {
        // The box shows the thread id, an empty line and then the message.
        size_t semicolon = text.find(u';');
        // Done after the other targets were served, because it alters the text: "12; lost" becomes
        // "12", an empty line and "lost".
        if (semicolon != std::u16string::npos)
            text.replace(semicolon, semicolon + 1 < text.size() ? 2 : 1, u"\n\n");
        if (LogMessageBoxHandler handler = g_messageBox)
            handler(text);
        else
            MessageBoxW(GetActiveWindow(), text.c_str(), u"DebuggingBox", MB_OK | MB_ICONINFORMATION);
    }
}

void ResetLogForTests()
{
    GetLoggingWriter().CloseAndShow(false);
    GetLoggingWriter().SetPath(u"");
    g_mask = 0;
    g_timestamped = false;
    g_checkFailed = false;
    // Lets the next entry open the file again. The exit-action flag stays set, since the action
    // remains registered and would otherwise run twice.
    g_fileOpenedOnce = false;
}

} // namespace glimmora::detail
