#pragma once

// The viewer's commands as data: for each id, its class name, the control action it runs and
// the argument words it reads. The dispatcher (CViewerCommandHandler) walks this table.

#include "core/commands/ViewerCommandIds.h"
#include "wintypes.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace viewer {

class CViewerControl;

// How an argument word is read from the sender's list.
enum class ArgKind : uint8_t {
    Word, // an int (flag, size, coordinate)
    Window, // an HWND
    Text, // a wide string (LPCWSTR or std::u16string), copied
    Object, // a pointer to an object of the viewer (a page-view layer)
};

// The arguments a command read in Init, kept for its one run.
struct ViewerCommandArgs {
    std::array<intptr_t, 4> words {};
    std::u16string text;
    void* object { nullptr };

    int Word(size_t i) const { return static_cast<int>(words[i]); }
    HWND Window(size_t i) const { return reinterpret_cast<HWND>(words[i]); }
};

struct ViewerCommandInfo {
    int id;
    const char* className;
    const char* actionName; // null for the one command that calls no action
    size_t argCount; // how many of argKinds Init reads
    std::array<ArgKind, 4> argKinds;
    void (*run)(CViewerControl& control, const ViewerCommandArgs& args);
};

// Every command, in id order; id 8 has no row.
std::span<const ViewerCommandInfo> ViewerCommandTable();
// The row of the id, or null.
const ViewerCommandInfo* FindViewerCommand(int id);

} // namespace viewer
