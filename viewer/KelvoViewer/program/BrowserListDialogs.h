#pragma once

// The dialogs the thumbnail lists ask through: the warning before a photo is turned with
// loss, and the rename dialog used while names are hidden.

namespace viewer {

void InstallBrowserListDialogs();
void RemoveBrowserListDialogs();

} // namespace viewer
