#include "CMainAccelerator.h"

#include "winuser.h"

#include <array>

namespace editor {
namespace {

struct Shortcut {
    bool control;
    bool shift; // only tested with Ctrl
    UINT key;
    UINT command;
};

// In the order the keys are tested: Ctrl+Shift first, then Ctrl, then no Ctrl.
constexpr std::array<Shortcut, 4> kShortcuts { { { true, true, 'S', kCommandSaveAs }, { true, false, 'S', kCommandSave },
    { true, false, 'P', kCommandPrint }, { false, false, VK_F1, kCommandHelp } } };

} // namespace

UINT MainAcceleratorCommand(UINT message, WPARAM key, KeyState state)
{
    if (message != WM_KEYDOWN)
        return 0;
    for (const Shortcut& s : kShortcuts) {
        if (s.control != state.control || s.key != key)
            continue;
        if (s.control && s.shift != state.shift)
            continue;
        return s.command;
    }
    return 0;
}

} // namespace editor
