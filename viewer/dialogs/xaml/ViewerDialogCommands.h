#pragma once

// The viewer control's dialog commands carried out by this module: the settings dialog,
// set-as-wallpaper, rename and save-as (the batch change installs itself,
// InstallViewerBatchChange).

namespace viewer {

// Installs the settings, wallpaper, rename and save-as dialogs (and the wallpaper dialog's
// viewer hooks).
void InstallViewerDialogCommands();

} // namespace viewer
