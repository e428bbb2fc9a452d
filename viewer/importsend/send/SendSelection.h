#pragma once

// Which photos a send command sends: exactly the photos selected in the browser (folders and
// archive entries are not sent, nor photos whose files are gone), or the photo shown in the
// image view or full screen. With nothing selected the user is asked, with the count, whether
// to send every photo of the folder. When there is no photo to send the user is told so.

#include "importsend/send/IExporterBase.h"

namespace viewer {

class CViewerView;
class IBaseList;

namespace importsend {

// 1 with the photos to send in `paths`; 0 when there is nothing to send or the user declined.
int CollectSelectedPhotos(CViewerView& view, HWND owner, PathList& paths);
// The browser's part of it, for a list; `wholeFolder` (the folder tree has the keyboard) asks
// about the whole listed folder whatever is selected.
int CollectListPhotos(IBaseList& list, HWND owner, PathList& paths, bool wholeFolder = false);

// Installs the send commands (the blog and the mail program; the web mail has no hand-off and
// stays unavailable), or removes them.
void InstallSendCommands();
void RemoveSendCommands();

} // namespace importsend

} // namespace viewer
