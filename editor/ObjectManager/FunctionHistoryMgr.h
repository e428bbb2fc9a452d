#pragma once

// The function history: the effect functions applied to a canvas, in order, for undo and redo.

#include <memory>
#include <vector>

namespace editor {
class CBaseEffectFunction;
}

namespace editor::ObjectManager {

using FunctionPtr = std::shared_ptr<CBaseEffectFunction>;

class CFunctionHistoryMgr {
public:
    explicit CFunctionHistoryMgr(int capacity);

    // Runs the function; it enters the history only when the run made a record.
    void Add(const FunctionPtr& function, const bool* record, const bool* redraw);
    FunctionPtr Undo(bool apply);
    FunctionPtr Redo(bool apply);
    FunctionPtr RollbackFunctionHistory(int index);
    std::vector<FunctionPtr> Snapshot() const;
    void Clear();
    void Reset();
    void ClearCurrent();
    // Makes a function previewed elsewhere the last added one, as a run through Add would.
    void SetCurrent(const FunctionPtr& function);

    FunctionPtr GetCurrent() const; // the last added function, recorded or not
    FunctionPtr GetNewestUndo() const;
    FunctionPtr GetNewestRedo() const;
    // Steps pushed less steps undone since the start; it keeps counting when the bound drops
    // the oldest step, so a position tells one picture from another (the modified mark).
    int GetPosition() const;
    // The applied steps the list still holds (the history window's selected entry).
    int GetUndoCount() const;
    int GetCount() const;
    bool CanUndo() const;
    bool CanRedo() const;
    int GetCapacity() const { return m_capacity; }

private:
    void PushBounded(const FunctionPtr& function);

    std::vector<FunctionPtr> m_undo;
    std::vector<FunctionPtr> m_redo;
    int m_capacity;
    int m_position { 0 };
    FunctionPtr m_last;
};

} // namespace editor::ObjectManager
