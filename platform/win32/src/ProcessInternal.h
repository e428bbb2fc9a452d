#pragma once

// Shared between the layer's thread, synchronisation, process and module sources.

#include "wintypes.h"

#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace win32::detail {

// $XDG_RUNTIME_DIR/glimmora, else /tmp/glimmora-<uid>; created (mode 0700) on first use.
std::filesystem::path RuntimeFolder();

// The running executable and its folder (the program folder).
std::filesystem::path ExecutablePath();

// Marks every mutex the calling thread owns as abandoned; run when a thread ends.
void AbandonMutexesOfThisThread();

// Windows command-line splitting; `firstIsProgram` applies the rules of the program name.
std::vector<std::u16string> SplitCommandLine(std::u16string_view line, bool firstIsProgram);
// Quotes one argument so that SplitCommandLine gives it back unchanged.
std::u16string QuoteArgument(std::u16string_view argument);

// ASCII case-insensitive comparison of wide text.
bool EqualsNoCase(std::u16string_view a, std::u16string_view b);
bool EndsWithNoCase(std::u16string_view text, std::u16string_view suffix);

} // namespace win32::detail

#include <sys/types.h>

namespace win32::detail {

// Guards this process's environment: every reader and writer of environ here takes it.
std::mutex& EnvironmentMutex();

// A started child: registers waitable handles for it (either may be null when not wanted).
// A child nobody keeps a handle to is reaped when it ends.
void AdoptChild(pid_t pid, HANDLE* process, HANDLE* thread);

struct SpawnRequest {
    std::string program; // an absolute path, or a name looked up in PATH when `searchPath`
    bool searchPath { false };
    std::vector<std::string> arguments; // including the program name
    std::string folder; // empty: the current folder
    std::vector<std::string> environment; // used when `ownEnvironment`
    bool ownEnvironment { false };
    bool newSession { false };
    bool closeDescriptors { false }; // everything above standard error is closed in the child
};
// Returns 0 and the child's pid, or the errno of the failure.
int Spawn(const SpawnRequest& request, pid_t& pid);

} // namespace win32::detail
