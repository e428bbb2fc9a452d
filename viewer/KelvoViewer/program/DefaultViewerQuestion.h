#pragma once

// The question at start whether the viewer should become the default program of the image
// types. On the desktop "default" is the user's MIME default ($XDG_CONFIG_HOME/mimeapps.list
// naming the viewer's kelvoviewer.desktop); Yes in the dialog writes it through the viewer's
// file-type list. Start-up asks only when the settings say so.

#include "wintypes.h"

namespace viewer {

struct ViewerProgramHooks;

// 1 when mimeapps.list names the viewer the default of every image type it can open.
int IsDefaultViewer();
// The dialog over `owner`; answers its "do not ask again" tick (0 or 1).
int AskDefaultViewer(HWND owner);
// Puts both into the start-up hooks. A display nobody looks at (the null display) gets no
// modal question: the start would wait on it for ever.
void JoinDefaultViewerQuestion(ViewerProgramHooks& hooks);

} // namespace viewer
