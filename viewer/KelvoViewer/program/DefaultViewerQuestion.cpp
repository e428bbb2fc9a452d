/*
 * Finds out whether the desktop opens the viewer's image types with the viewer, and asks the user
 * about it in a modal dialog. Both functions reach start-up only as hooks, which calls the second
 * when the first answers 0.
 */
#include "DefaultViewerQuestion.h"

#include "CViewerProgram.h"
#include "core/formats/CImageFormatList.h"
#include "core/formats/DesktopAssociations.h"
#include "dialogs/xaml/CDlgSetDefaultViewer.h"
#include "user/UserBackend.h"

#include <cstring>

namespace viewer {

int IsDefaultViewer()
{
    CImageFormatList& formats = CImageFormatList::GetInstance();
    int types = 0;
    for (int i = 0; i < formats.GetCount(); ++i) {
        const CImageFormat* format = formats.GetAt(i);
        // Formats without a MIME type cannot have a desktop default and are not counted.
        if (!format || !*format->GetMimeType())
            continue;
        ++types;
        if (DesktopAssociations::DefaultFor(format->GetMimeType()) != DesktopAssociations::kDesktopFileName)
            return 0;
    }
    // With no countable format the answer is 0, not a default by absence.
    return types > 0 ? 1 : 0;
}

int AskDefaultViewer(HWND owner)
{
    CDlgSetDefaultViewer dialog;
    dialog.DoModal(owner);
    return dialog.GetDontAskAgain();
}

void JoinDefaultViewerQuestion(ViewerProgramHooks& hooks)
{
    if (std::strcmp(user::Backend().Name(), "null") == 0)
        return;
    hooks.isDefaultViewer = IsDefaultViewer;
    hooks.askDefaultViewer = AskDefaultViewer;
}

} // namespace viewer
