/*
 * Passes commands to registered handlers and keeps the undo and redo histories as two stacks with
 * the newest entry at the back. The stacks own their commands: pushing takes ownership and popping
 * hands it to the caller. Handlers are held as plain pointers and must outlive their use here.
 */
#include "common/controls/CommandStack.h"

#include "common/controls/ICommandHandler.h"

namespace common {

CommandStack::~CommandStack()
{
    DeleteAll(m_undo);
    DeleteAll(m_redo);
}

void CommandStack::AddHandler(ICommandHandler* handler)
{
    if (handler)
        m_handlers.push_back(handler);
}

BOOL CommandStack::Broadcast(int commandId, const CommandArgs& args)
{
    // Handlers registered while a command runs get the next one, not this one.
    const size_t count = m_handlers.size();
    // An index stays usable when a handler's registration grows the list.
    for (size_t i = 0; i < count; ++i) {
        if (ICommandHandler* handler = m_handlers[i])
            handler->Handle(commandId, args);
    }
    return TRUE;
}

BOOL CommandStack::PushUndo(CVCommand* command, BOOL clearRedo)
{
    m_undo.emplace_back(command);
    // Putting a redone command back needs FALSE, or the remaining redo entries are destroyed.
    if (clearRedo)
        DeleteAll(m_redo);
    return TRUE;
}

BOOL CommandStack::PushRedo(CVCommand* command)
{
    m_redo.emplace_back(command);
    return TRUE;
}

std::unique_ptr<CVCommand> CommandStack::PopUndo()
{
    if (m_undo.empty())
        return nullptr;
    // Moving leaves a null entry behind, which pop_back then removes.
    std::unique_ptr<CVCommand> command = std::move(m_undo.back());
    m_undo.pop_back();
    return command;
}

std::unique_ptr<CVCommand> CommandStack::PopRedo()
{
    if (m_redo.empty())
        return nullptr;
    std::unique_ptr<CVCommand> command = std::move(m_redo.back());
    m_redo.pop_back();
    return command;
}

void CommandStack::Clear()
{
    DeleteAll(m_undo);
    DeleteAll(m_redo);
    // Subscribers run once both stacks are empty.
    for (const auto& subscriber : m_cleared)
        subscriber(*this);
}

void CommandStack::SubscribeCleared(ClearedHandler handler)
{
    if (handler)
        m_cleared.push_back(std::move(handler));
}

void CommandStack::DeleteAll(std::deque<std::unique_ptr<CVCommand>>& stack)
{
    // From the top, newest first.
    while (!stack.empty())
        stack.pop_back();
}

} // namespace common
