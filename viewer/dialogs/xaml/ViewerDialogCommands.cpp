/*
 * Connects the viewer control's Settings and Wallpaper commands to their dialogs and installs the
 * wallpaper hooks and file dialogs. Both handlers create a new dialog at each call, owned by the
 * active window, and make no use of the view or the result.
 */
#include "dialogs/xaml/ViewerDialogCommands.h"

#include "core/control/CViewerControl.h"
#include "dialogs/xaml/CDlgCreateWPaper.h"
#include "dialogs/xaml/CDlgEnv.h"
#include "dialogs/file/ViewerFileDialogs.h"
#include "winuser.h"

namespace viewer {

using namespace suite;

void InstallViewerDialogCommands()
{
    InstallViewerWallpaperHooks();
    InstallViewerFileDialogs();
    CViewerControl::SetDialogHandler(CViewerControl::DialogCommand::Settings, [](CViewerView&) {
        CDlgEnv dialog;
        dialog.DoModal(::GetActiveWindow());
    });
    CViewerControl::SetDialogHandler(CViewerControl::DialogCommand::Wallpaper, [](CViewerView&) {
        CDlgCreateWPaper dialog;
        dialog.DoModal(::GetActiveWindow());
    });
}

} // namespace viewer
