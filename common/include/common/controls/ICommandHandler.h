#pragma once

// The command dispatcher of a program: makes the command object for the id, initialises it
// with the arguments, runs it and deletes it.

#include "wintypes.h"

namespace common {

class CommandArgs;

class ICommandHandler {
public:
    virtual ~ICommandHandler() = default;
    // The result of the command's Do; 0 for an unknown id.
    virtual BOOL Handle(int commandId, const CommandArgs& args) = 0;
};

} // namespace common
