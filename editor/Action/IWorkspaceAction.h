#pragma once

// The command object through which an edit reaches a canvas.

#include "ObjectManager/IHistory.h"

namespace editor {

class CWorkspace;

class IWorkspaceAction {
public:
    virtual ~IWorkspaceAction() = default;
    // Does one step on the canvas; records reach the history through the effect run, so the
    // result slot stays empty. A null canvas does nothing.
    virtual void PerformAction(HistoryPtr& result, CWorkspace* workspace, const bool* record, const bool* redraw) = 0;
};

} // namespace editor
