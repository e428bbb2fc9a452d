#pragma once

// The upgrader's log: one line per event, "[MM/DD HH:MM:SS] message", the file emptied by the
// first line of each run. It lies beside the program ("Glimmora_update.log"); when the program
// folder cannot be written it goes to the user's state folder
// ($XDG_STATE_HOME/Velora/Glimmora, default ~/.local/state/...).

#include <ctime>
#include <string>

namespace upgrader {

// printf-style; the message is cut at 2047 bytes; a null format writes "(null)". A line that
// cannot be written is dropped.
void WriteLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

std::string LogFilePath();

// The line as written, for a message and a local time.
std::string LogLine(const std::string& message, const std::tm& local);

// Tests: the folder to use instead of the program's, and a fresh first-use mark.
void UseLogFolderForTests(const std::string& folder);

} // namespace upgrader
