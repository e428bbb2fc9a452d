/*
 * Rebuilds m_second on each call, so the returned list holds at most one record.
 */
#include "workspace/CHistoryStore.h"

namespace editor {

CHistoryStore::RecordList CHistoryStore::GetNewestHistory()
{
    m_second.Clear();
    if (HistoryPtr current = m_manager.GetRecordHistory().GetCurrent())
        m_second.Add(current);
    return m_second;
}

} // namespace editor
