#pragma once

// How a canvas reaches its undo history: the history manager of depth 300 and the list that
// hands the current record to new effect functions.

#include "ObjectManager/CHistoryAllManager.h"
#include "ObjectManager/CObjectList.h"

namespace editor {

class CHistoryStore {
public:
    using RecordList = ObjectManager::CObjectList<HistoryPtr>;

    CHistoryStore() = default;
    explicit CHistoryStore(int depth)
        : m_manager(depth)
    {
    }

    void AddHistory(const HistoryPtr& record) { m_manager.AddHistory(record); }
    void AddFunction(const ObjectManager::FunctionPtr& function, const bool* record, const bool* redraw)
    {
        m_manager.AddFunction(function, record, redraw);
    }
    // The record history's current record, when there is one.
    RecordList GetNewestHistory();
    RecordList GetFirstList() const { return m_first; }
    ObjectManager::CHistoryMgr& GetHistoryMgr() { return m_manager.GetRecordHistory(); }
    ObjectManager::CFunctionHistoryMgr& GetFunctionHistoryMgr() { return m_manager.GetFunctionHistory(); }
    ObjectManager::CHistoryAllManager& GetAllManager() { return m_manager; }

private:
    RecordList m_first;
    RecordList m_second;
    ObjectManager::CHistoryAllManager m_manager;
};

} // namespace editor
