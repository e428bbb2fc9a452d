#pragma once

// What the browser does with the ids its panes' buttons and the popup menus send it: most
// become viewer commands for the control, a few act on the browser itself.

#include <cstddef>

namespace viewer {

namespace BrowserCommands {

enum class Kind {
    Command, // a viewer command with up to two int arguments (or the tool window's handle)
    Nothing, // handled, nothing done
    Account, // log in and out: the login manager's
};

struct MenuRow {
    int menuId;
    Kind kind;
    int command;
    int argCount;
    int arg0;
    int arg1;
};

// The popup-menu ids the browser handles; null for one it does not.
const MenuRow* FindMenuRow(int menuId);

enum class ButtonAction {
    None,
    SizeDown,
    SizeUp,
    ViewStyle, // with the style in `value`
    ToggleInfoView,
    Menu, // as the popup-menu id in `value`
    DeleteAfterLogout, // leaves the login listeners, then menu 32779
};

struct ButtonRow {
    int buttonId;
    ButtonAction action;
    int value;
};

const ButtonRow* FindButtonRow(int buttonId);

constexpr int kFirstMenuId = 32774;
constexpr int kLastMenuId = 33000;

} // namespace BrowserCommands

} // namespace viewer
