#pragma once

// The viewer's side of the set-as-wallpaper dialog (shared with the editor): the photo in
// front of the viewer and the viewer's way of telling a failure.

#include "suite/wallpaper/CDlgCreateWPaper.h"

#include <string>

namespace viewer {

// The photo the viewer shows in front (the browser's first selected photo, or the photo of
// the image view or full screen) and the AutoRotate setting; false when there is none.
bool FindWallpaperPhoto(std::u16string& path, int& autoRotate);

// Makes the dialog find the viewer's photo when none is given and report failures in the
// viewer's OK box; the program installs them at its start.
bool InstallViewerWallpaperHooks();

} // namespace viewer
