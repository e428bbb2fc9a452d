#pragma once

// The interfaces of the editor program's windows that the canvas tools call are the program's
// own (editor/shell): the top toolbar's read-outs (IWorkspaceToolInfo), the crop panel's
// controller (IWorkspaceToCutUiInterface), the red-eye feature (IRemoveRedEye) and the
// collage's photo list (ILayoutThumbList). The tools reach them only through UIInterfaceMgr,
// at the moment of use.

#include "CutPanelInterfaces.h"
#include "IWorkspaceToolInfo.h"
#include "ImageEditInterfaces.h"
#include "PlugInWindows.h"
