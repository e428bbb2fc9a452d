#pragma once

// The program's icon, made of the asset package's picture: icon resource 128 of the viewer,
// which its windows load at the system's sizes (user::SetWindowIconsFromResource).

#include "usericonresource.h"

namespace viewer {

constexpr WORD kProgramIcon = 128;

// A new icon (the caller destroys it), or null without the picture.
HICON MakeProgramIcon();

// Registers MakeProgramIcon as the program's icon resource kProgramIcon. The picture is made at
// the first load, so this may come before the asset package is open.
void RegisterProgramIcon();

} // namespace viewer
