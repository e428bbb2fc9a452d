#pragma once

// What the program puts in place before it starts, for the parts of the suite it links: the
// start-up update check (throttled to one every six hours; without an update service no
// update is ever found), the desktop side of the settings' context-menu switch, and the
// file-type registration of "/Init" and "/Setup".

namespace viewer {

void InstallProgramServices();
// Takes back what InstallProgramServices put in place.
void RemoveProgramServices();

} // namespace viewer
