#pragma once

// The main window's shortcuts: key messages turned into the menu command ids the menus use.

#include "wintypes.h"

namespace editor {

constexpr UINT kCommandSaveAs = 32787;
constexpr UINT kCommandSave = 32820;
constexpr UINT kCommandPrint = 32802;
constexpr UINT kCommandHelp = 32803;

struct KeyState {
    bool control { false };
    bool shift { false };
};

// The command of a WM_KEYDOWN with these modifiers, 0 for none.
UINT MainAcceleratorCommand(UINT message, WPARAM key, KeyState state);

} // namespace editor
