#pragma once

// The viewer control's dialog commands carried out by this module: the settings dialog and
// set-as-wallpaper (the batch change installs itself, InstallViewerBatchChange).

// Installs the settings and wallpaper dialogs (and the wallpaper dialog's viewer hooks).
void InstallViewerDialogCommands();
