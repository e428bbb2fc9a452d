#pragma once

// The process's cloud drive, from the online module: opened on first use on the
// user-interface thread (its notices come back to that thread), kept for the run. The login
// manager's services sign it in and out; the programs' panes browse its mirror.

#include "online/OnlineModule.h"

namespace account {

// Null without the module.
online::ICloudDrive* ProcessCloudDrive();
// The drive when it was opened already; never opens it.
online::ICloudDrive* OpenedCloudDrive();
// Whether the open drive lets its user take part in the current event (false without one).
bool CloudDriveEventPossible();
// Signs out and closes it (at exit, and between tests).
void CloseProcessCloudDrive();

} // namespace account
