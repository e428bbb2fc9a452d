#pragma once

// The viewer's command objects. A command is made for one id, reads its arguments, runs the
// control action of its table row once and is deleted. Viewer commands are one-way: they never
// reach the control's undo or redo stack.

#include "common/controls/CVCommand.h"
#include "core/commands/ViewerCommandTable.h"

namespace viewer {

class CViewerControl;

class CViewerCommand : public common::CVCommand {
public:
    explicit CViewerCommand(CViewerControl* control)
        : m_control(control)
    {
    }

    BOOL Init(const common::CommandArgs&) override { return TRUE; }
    // Runs DoExecute; a successful undoable command goes on the control's undo stack.
    BOOL Do() override;
    BOOL Undo() override;

protected:
    virtual BOOL DoExecute() = 0;
    virtual BOOL DoUndo() = 0;

    CViewerControl* m_control;
};

class CViewerOnewayCommand : public CViewerCommand {
public:
    CViewerOnewayCommand(CViewerControl* control, const ViewerCommandInfo& info)
        : CViewerCommand(control)
        , m_info(info)
    {
    }

    // Reads the argument words the row lists; a missing word reads as 0 and a missing text as
    // empty, so a short list never reads past what the sender gave. Returns 1.
    BOOL Init(const common::CommandArgs& args) override;
    BOOL IsUndoable() override { return FALSE; }
    BOOL IsRecorded() override { return FALSE; }

    const ViewerCommandArgs& Args() const { return m_args; }

protected:
    // Runs the row's action; 1 whatever the action did.
    BOOL DoExecute() override;
    BOOL DoUndo() override { return FALSE; }

private:
    const ViewerCommandInfo& m_info;
    ViewerCommandArgs m_args;
};

} // namespace viewer
