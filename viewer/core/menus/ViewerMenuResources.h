#pragma once

// The viewer's menu resources (200, 201, 202, 204, 205, 210, 264, 265) as tables, made
// loadable with LoadMenuW by RegisterViewerMenus (the program calls it once at start).

#include "winuser.h"

#include <span>

namespace viewer {

std::span<const user::MenuEntry> ViewerMenuRows(int resourceId);
void RegisterViewerMenus();

} // namespace viewer
