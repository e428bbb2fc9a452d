#pragma once

// The image view toolbars' thumbnail strip: the browsing panes' navigator strip following the
// page view it is given. The strip asks the page view for its folder and photo; the photo
// windows tell the strips of their page view when another photo is shown.

#include "imageview/toolbars/IThumbStrip.h"

namespace viewer {

class IImageViewContent;

// Makes the toolbars' strips from now on (null: no strip), and names the folder tree they
// follow.
void InstallNaviThumbStrips(CurrentTreeSource currentTree);
void RemoveNaviThumbStrips();
// The strips showing `pageView`'s folder follow its photo.
void TellThumbStripsPhotoShown(IImageViewContent* pageView);

} // namespace viewer
