#include "core/commands/CViewerCommandHandler.h"

#include "core/commands/CViewerCommand.h"

#include <memory>

namespace viewer {

using namespace common;

BOOL CViewerCommandHandler::Handle(int commandId, const CommandArgs& args)
{
    const ViewerCommandInfo* info = FindViewerCommand(commandId);
    if (!info)
        return FALSE;
    // One-way commands never go on a stack, so the handler owns the object throughout.
    auto command = std::make_unique<CViewerOnewayCommand>(m_control, *info);
    if (!command->Init(args))
        return FALSE;
    return command->Do();
}

} // namespace viewer
