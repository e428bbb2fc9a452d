#pragma once

// Starting a program with an exact argument vector: no shell and no command-line splitting,
// so an argument such as a file name containing " -import" stays one argument. The child
// inherits no descriptor but standard input, output and error.

#include "wintypes.h"

#include <string>
#include <vector>

namespace win32 {

struct ProgramStart {
    std::u16string program; // an absolute path
    std::vector<std::u16string> arguments; // after the program's own name
    bool detached { false }; // a session of its own, as a program started from the desktop
};

// The process handle (waitable, closed with CloseHandle), or null with GetLastError set.
HANDLE StartProgram(const ProgramStart& start);

} // namespace win32
