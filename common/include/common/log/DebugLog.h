#pragma once

// The switchable diagnostic log: process-wide mask and the calls for callers that manage the
// log file themselves. Entries are written with CLogEntry (see ZP_LOG).

#include "wintypes.h"

#include <string>

namespace common {

class CLoggingWriter;

// Bits of the log mask; 0 turns the log off entirely.
constexpr DWORD kLogToFile = 1;
constexpr DWORD kLogToDebugger = 2;
constexpr DWORD kLogToMessageBox = 4;

void SetLogMask(DWORD mask);
// What the editor does with its log switch at start-up: the mask, and timestamped file names.
void EnableDebugLog(DWORD mask);
DWORD GetLogMask();
// Names new log files after the moment they are opened instead of "logging.txt".
void SetTimestampedLogNames(bool on);
bool TimestampedLogNames();
// TRUE once an entry of kind 0 or above went to the file.
bool LogCheckFailed();

// The process-wide writer, made on first use.
CLoggingWriter& GetLoggingWriter();
// Sets the writer's path and turns file output on.
void SetLogFilePath(LPCWSTR path);
void OpenLog();
// Closes the file, and shows it when a check failure was logged.
void CloseLog();

// Shows an entry's text to the user ("DebuggingBox" entries and the message-box bit). Without a
// handler the text goes to MessageBoxW (owner: the thread's active window); tests install one.
using LogMessageBoxHandler = void (*)(const std::u16string& text);
void SetLogMessageBoxHandler(LogMessageBoxHandler handler);

} // namespace common

namespace glimmora::detail {
// Where an entry of the process goes; first open of the process, then writes.
void EmitLogEntry(std::u16string text, int kind);
// Closes the file without showing it and clears the mask, the path and every flag.
void ResetLogForTests();
} // namespace glimmora::detail
