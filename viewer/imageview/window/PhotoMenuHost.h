#pragma once

// The photo windows' side of the photo menus: what the image-view, full-screen and slideshow
// menus ask of the viewer, answered from the application's view, control and settings. The
// image view window and its page run their popup-menu commands through it.

#include "core/menus/ImageViewPopupMenus.h"

namespace viewer {

// The host the photo windows use; the program may install its own (null restores this one).
IPhotoMenuHost* GetPhotoMenuHost();
void SetPhotoMenuHost(IPhotoMenuHost* host);
// The photo windows' own host, whatever is installed (an installed host may build on it).
IPhotoMenuHost& GetAppPhotoMenuHost();

// Shows the photo menu of the window in front at a screen point; the choice comes back to
// `owner` as WM_COMMAND.
void PopupPhotoMenu(HWND owner, int x, int y);

// Runs a popup-menu command (32774 to 33000) through a set of the photo menus.
void DispatchPhotoMenuCommand(int id);

} // namespace viewer
