#pragma once

// The basket list's right-click menu ("ThumbListMenu"): its items, which are greyed, and the edit
// command each one sends.

#include "wintypes.h"

#include <set>
#include <span>

namespace editorlists {

struct ThumbMenuItem {
    UINT id; // 0: separator
    const char16_t* text;
};

std::span<const ThumbMenuItem> ThumbListMenuItems();

struct ThumbMenuState {
    int marked { 0 }; // photos marked in the list
    bool anyCloud { false }; // a marked photo lies in the cloud drive's cache
    bool basketCurrent { true }; // the basket is the main area's window
};
std::set<UINT> ThumbListMenuGreyed(const ThumbMenuState& state);

// The edit command of an item (0: none, 32777 among them).
int ThumbListMenuCommand(UINT id);

// The menu as a popup menu handle with the greyed items disabled; the caller destroys it.
HMENU BuildThumbListMenu(const ThumbMenuState& state);

} // namespace editorlists
