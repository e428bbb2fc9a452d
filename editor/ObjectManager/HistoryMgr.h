#pragma once

// The record history: one record per applied step plus the photo as opened (record 0), whose
// images come back on undo and redo. Record 0 is never dropped by the bound: the undo list
// keeps it and the newest `capacity` records after it.

#include "ObjectManager/IHistory.h"

#include <vector>

namespace editor::ObjectManager {

class CHistoryMgr {
public:
    explicit CHistoryMgr(int capacity);

    void Push(const HistoryPtr& record);
    HistoryPtr Undo();
    HistoryPtr Redo();
    HistoryPtr RollbackHistory(int index);
    HistoryPtr RevertToFirst();
    std::vector<HistoryPtr> Snapshot() const;
    // Empties both lists; the position stays.
    void Clear();
    // Empties both lists and starts the position at 0.
    void Reset();

    // The newest undo record while the position is above 0.
    HistoryPtr GetCurrent() const;
    HistoryPtr GetNewest() const;
    HistoryPtr GetFirst() const;
    int GetPosition() const;
    int GetUndoCount() const;
    int GetRedoCount() const;

private:
    void PushBounded(const HistoryPtr& record);

    std::vector<HistoryPtr> m_undo;
    std::vector<HistoryPtr> m_redo;
    int m_capacity;
    int m_position { 0 };
};

} // namespace editor::ObjectManager
