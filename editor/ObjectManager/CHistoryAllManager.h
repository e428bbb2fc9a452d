#pragma once

// A canvas's undo history: the function history and the record history side by side, moved
// together by undo, redo and rollback, with listeners told which record is now current.

#include "ObjectManager/FunctionHistoryMgr.h"
#include "ObjectManager/HistoryMgr.h"

#include <vector>

namespace editor::ObjectManager {

class IHistoryAllManagerListener {
public:
    virtual ~IHistoryAllManagerListener() = default;
    // The record whose image is now current (may be empty). False when the listener could not
    // put that image back: the history then steps back to where it was.
    virtual bool OnHistoryChanged(const HistoryPtr& record) = 0;
    virtual void OnHistoryStateChanged(int count, bool canUndo, bool canRedo) = 0;
};

class CHistoryAllManager {
public:
    static constexpr int kDefaultDepth = 300;

    explicit CHistoryAllManager(int depth = kDefaultDepth);
    virtual ~CHistoryAllManager();
    CHistoryAllManager(const CHistoryAllManager&) = delete;
    CHistoryAllManager& operator=(const CHistoryAllManager&) = delete;

    virtual void AddListener(IHistoryAllManagerListener* listener);
    virtual void RemoveListener(IHistoryAllManagerListener* listener);

    void AddFunction(const FunctionPtr& function, const bool* record, const bool* redraw);
    void AddHistory(const HistoryPtr& record);
    // False when nothing moved, or when the image of the record that would become current
    // could not be put back (the history then stays as it was).
    bool Undo(bool apply);
    bool Redo(bool apply);
    FunctionPtr Rollback(int index);
    void RevertToOriginal();
    // Empties both histories; their positions stay.
    void ClearAll();
    // Empties both histories and starts their positions at 0: a new photo in the canvas, whose
    // steps must not be counted after the last one's.
    void Reset();

    CFunctionHistoryMgr& GetFunctionHistory() { return m_functions; }
    CHistoryMgr& GetRecordHistory() { return m_records; }
    std::vector<FunctionPtr> GetFunctionSnapshot() const { return m_functions.Snapshot(); }
    int GetPosition() const { return m_functions.GetPosition(); }
    int GetAppliedCount() const { return m_functions.GetUndoCount(); }
    bool CanUndo() const { return m_functions.CanUndo(); }
    bool CanRedo() const { return m_functions.CanRedo(); }
    int GetCount() const { return m_functions.GetCount(); }
    int GetDepth() const { return m_depth; }

private:
    bool NotifyHistoryChanged(const HistoryPtr& record);
    void NotifyHistoryState();

    std::vector<IHistoryAllManagerListener*> m_listeners;
    CFunctionHistoryMgr m_functions;
    CHistoryMgr m_records;
    int m_depth;
};

} // namespace editor::ObjectManager
