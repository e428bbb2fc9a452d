#pragma once

// What the photo menus ask the window in front about their items: 0 enabled, 3 greyed,
// 8 checked; for the radio-group questions (32890, 32891, 32971) the id of the checked item.

#include "wintypes.h"

namespace viewer {

class IMenuStatus {
public:
    virtual ~IMenuStatus() = default;
    virtual UINT GetMenuItemState(int id) = 0;
};

} // namespace viewer
