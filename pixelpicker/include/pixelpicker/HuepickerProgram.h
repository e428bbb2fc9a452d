#pragma once

// The Huepicker program: one picker per user. A second start raises the running picker's
// window and ends.

namespace pixelpicker {

// Runs the picker until it is closed; the exit code is the closing command's id (2), or 0
// when another picker was raised instead or the dialog could not be made.
int RunHuepicker(int showCommand);

// Raises the running picker's window (found by class "#32770" and the caption); false when
// none shows up within the wait.
bool RaiseRunningPicker(unsigned waitMs);

} // namespace pixelpicker
