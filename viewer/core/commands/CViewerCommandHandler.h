#pragma once

// The control's one command handler: makes the command of the id, initialises it with the
// sender's arguments, runs it and deletes it, synchronously on the user-interface thread.

#include "common/controls/ICommandHandler.h"

namespace viewer {

class CViewerControl;

class CViewerCommandHandler : public common::ICommandHandler {
public:
    explicit CViewerCommandHandler(CViewerControl* control)
        : m_control(control)
    {
    }

    // The command's Do result; 0 for an id no command answers (8 included).
    BOOL Handle(int commandId, const common::CommandArgs& args) override;
    BOOL Accept(int) { return TRUE; }

private:
    CViewerControl* m_control;
};

} // namespace viewer
