#pragma once

// The command center of a control: the registered command handlers, and the undo and redo
// stacks, which own the commands on them. Used from the user-interface thread only.

#include "common/controls/CommandArgs.h"
#include "common/controls/CVCommand.h"
#include "wintypes.h"

#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace common {

class ICommandHandler;

class CommandStack {
public:
    using ClearedHandler = std::function<void(CommandStack&)>;

    CommandStack() = default;
    CommandStack(const CommandStack&) = delete;
    CommandStack& operator=(const CommandStack&) = delete;
    ~CommandStack();

    // Handlers are not owned and stay registered for the life of the command center.
    void AddHandler(ICommandHandler* handler);

    // Every handler gets the id and the whole list, in the order of registration. Returns 1.
    BOOL Broadcast(int commandId, const CommandArgs& args);
    template <class... Args> BOOL BroadcastArgs(int commandId, Args&&... args)
    {
        return Broadcast(commandId, CommandArgs::Of(std::forward<Args>(args)...));
    }

    // The stack takes ownership of the command.
    BOOL PushUndo(CVCommand* command, BOOL clearRedo);
    BOOL PushRedo(CVCommand* command);
    // The caller owns the command returned; null when the stack is empty.
    std::unique_ptr<CVCommand> PopUndo();
    std::unique_ptr<CVCommand> PopRedo();

    // Deletes every command of both stacks, then tells the subscribers.
    void Clear();
    void SubscribeCleared(ClearedHandler handler);

    size_t UndoCount() const { return m_undo.size(); }
    size_t RedoCount() const { return m_redo.size(); }

private:
    static void DeleteAll(std::deque<std::unique_ptr<CVCommand>>& stack);

    std::deque<std::unique_ptr<CVCommand>> m_undo;
    std::deque<std::unique_ptr<CVCommand>> m_redo;
    std::vector<ICommandHandler*> m_handlers;
    std::vector<ClearedHandler> m_cleared;
};

} // namespace common
