#pragma once

// The viewer control's rename and save-as commands carried out with the shared dialogs: the
// rename dialog for the photo shown in the image view or full screen, and the save-as dialog
// for the photo in front, after which the viewer shows what was written.

#include "core/control/SaveAsFormat.h"
#include "wintypes.h"

#include <string>
#include <vector>

namespace viewer {

class CViewerView;

} // namespace viewer

namespace content { class CZPFolder; }
namespace viewer {

class CZPRegDataChangeFormatDlg;

} // namespace viewer

namespace content { class IZPContentBase; }

namespace viewer {

// Asks for a new name of `photo` (a file listed in `folder`) and renames the file and its
// entry: true when the file now has the new name. A cancelled dialog, an unchanged name or a
// name that is taken renames nothing.
bool RenamePhotoThroughDialog(HWND owner, content::CZPFolder& folder, content::IZPContentBase& photo);

// The rename command: the photo shown in the image view or full screen.
void RunViewerRename(CViewerView& view);

// Runs the save-as dialog for `path`: the files it wrote, empty when it wrote none. The
// written pictures are the area of the photo (its selection, at the size asked for). With a
// store the dialog shows the choices remembered there and keeps the new ones in it.
std::vector<std::u16string> SavePhotoThroughDialog(
    HWND owner, const std::u16string& path, const SaveAsArea& area = {}, CZPRegDataChangeFormatDlg* store = nullptr);

// The save-as command: the area of the shown photo of the image view or full screen, or the
// browser's focused photo whole. The dialog remembers its choices in the viewer's
// change-format store. Afterwards the photo's folder is read again; the browser selects the
// files written into the folder it shows.
void RunViewerSaveAs(CViewerView& view, const SaveAsArea& area);

// Makes the viewer's rename and save-as commands run the functions above.
void InstallViewerFileDialogs();

} // namespace viewer
