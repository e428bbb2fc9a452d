#pragma once

// The base of every command object.

#include "wintypes.h"

namespace common {

class CommandArgs;

class CVCommand {
public:
    CVCommand() = default;
    CVCommand(const CVCommand&) = delete;
    CVCommand& operator=(const CVCommand&) = delete;
    virtual ~CVCommand() = default;

    // Reads the command's arguments; FALSE when they are not what the command needs.
    virtual BOOL Init(const CommandArgs& args) = 0;
    virtual BOOL Do() = 0;
    virtual BOOL Undo() = 0;
    virtual BOOL Redo() { return Do(); }
    virtual BOOL IsUndoable() { return TRUE; }
    virtual BOOL IsRecorded() { return TRUE; }
};

} // namespace common
