#pragma once

// The Huepicker program: one picker per user. A second start raises the running picker's
// window and ends.

#include "pixelpicker/PortalPick.h"
#include "wintypes.h"
#include "usericonresource.h"

#include <functional>
#include <memory>
#include <optional>

namespace pixelpicker {

class ScreenSource;

// Where the picker's pixels come from: the desktop when it can be read, else one pick through
// the portal. Without a screen, `exitCode` says how the program ends and `tellNoScreen` whether
// the user is told first (not after a pick they cancelled).
struct ScreenChoice {
    std::unique_ptr<ScreenSource> screen;
    std::optional<int> exitCode;
    bool tellNoScreen { false };
};
ScreenChoice ChooseScreen(bool desktopReadable, const std::function<PortalPick()>& pickThroughPortal);

// The picker's icon, resource 128 of the program, which its dialog loads at the system's sizes.
constexpr WORD kProgramIcon = 128;
// Registers the program's icon resource (the system's application picture).
void RegisterProgramIcon();

// Runs the picker until it is closed; the exit code is the closing command's id (2), or 0
// when another picker was raised instead or the dialog could not be made.
int RunHuepicker(int showCommand);

// Raises the running picker's window (found by class "#32770" and the caption); false when
// none shows up within the wait.
bool RaiseRunningPicker(unsigned waitMs);

} // namespace pixelpicker
