#pragma once

// What the canvas tools add to the program at start-up, over what the program registered itself
// (its tool kit and its main-area switcher must be in first):
// - the collage side bar (CLayoutWnd) as the program's collage side-bar window, and its
//   layout-type panel, collage commands and canvas size handed to the side bar's panels;
// - a cell property bar for every collage canvas, owned by its collage tool;
// - the signature stamp's add, edit and apply actions, and the stamping step (effect 600) in the
//   effect catalogue so that quick edits replay it;
// - the collage cells' cloud photos over the editor's cloud drive (DriveCloudPhotos.h).
// Uninstalling puts back what was there, unless the program already took its parts away.

namespace editor::tools {

class CLayoutWnd;

void InstallEditorTools();
void UninstallEditorTools();

// The collage side bar while its window exists (null otherwise).
CLayoutWnd* GetLiveCollageSideBar();

} // namespace editor::tools
