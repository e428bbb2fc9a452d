/*
 * Moves undo records between two stacks: applying or redoing a step adds to the undo list, undoing
 * adds to the redo list, and the back of each list is the next to move. A jump to an index repeats
 * single undo or redo steps. Both lists and the position are read and changed under the
 * process-wide record lock.
 */
#include "ObjectManager/HistoryMgr.h"

#include "ObjectManager/HistoryLocks.h"
#include "common/log/CLogEntry.h"
#include "common/sync/CZPCriticalSection.h"
#include "common/sync/CZPLock.h"

using namespace common;

namespace editor::ObjectManager {

CHistoryMgr::CHistoryMgr(int capacity)
    : m_capacity(capacity)
{
}

// The caller must hold the lock. With capacity 3 a full list holds 4 records: 4 exceeds 3, so one
// goes and the new one joins. The size stays 4 while the position still rises.
void CHistoryMgr::PushBounded(const HistoryPtr& record)
{
    // Record 0 (the photo as opened) stays; the oldest step after it makes room.
    if (int(m_undo.size()) > m_capacity)
        m_undo.erase(m_undo.begin() + 1);
    m_undo.push_back(record);
    ++m_position;
}

void CHistoryMgr::Push(const HistoryPtr& record)
{
    if (!record)
        return;
    CZPLock hold(&RecordHistoryLock());
    // A new step replaces whatever was undone, so those records can no longer be redone.
    m_redo.clear();
    PushBounded(record);
}

// Returns the record just undone, not the one now at the back. Record 0 can be undone too, which
// leaves the undo list empty.
HistoryPtr CHistoryMgr::Undo()
{
    CZPLock hold(&RecordHistoryLock());
    if (m_undo.empty())
        return nullptr;
    --m_position;
    HistoryPtr record = m_undo.back();
    m_undo.pop_back();
    m_redo.push_back(record);
    return record;
}

HistoryPtr CHistoryMgr::Redo()
{
    CZPLock hold(&RecordHistoryLock());
    if (m_redo.empty())
        return nullptr;
    HistoryPtr record = m_redo.back();
    m_redo.pop_back();
    // Push would clear the redo records still waiting, so only the bounded append is shared with
    // it.
    PushBounded(record);
    return record;
}

HistoryPtr CHistoryMgr::RollbackHistory(int index)
{
    CZPLock hold(&RecordHistoryLock());
    const int c = int(m_undo.size());
    // Record i is the picture after i steps: past the last record nothing may move, or the
    // records would leave the steps behind.
    if (index < 0 || index >= c + int(m_redo.size())) {
        ZP_LOG() << u"인덱스가 히스토리 목록 보다 작거나 큽니다." << u" index : " << index;
        return nullptr;
    }
    if (index == c - 1)
        return m_undo.back();
    // With 3 undo and 2 redo records, index 0 undoes twice and index 4 redoes twice; index 5 was
    // turned away above. Undo and Redo take the lock again on this thread, so it must allow
    // re-entry.
    if (index < c - 1) {
        for (int i = index; i < c - 1; ++i)
            Undo();
        return m_undo.empty() ? nullptr : m_undo.back();
    }
    HistoryPtr moved;
    for (int i = c - 1; i < index; ++i)
        moved = Redo();
    return moved;
}

HistoryPtr CHistoryMgr::RevertToFirst()
{
    CZPLock hold(&RecordHistoryLock());
    if (m_undo.empty())
        return nullptr;
    m_position = 1;
    while (m_undo.size() > 1)
        m_undo.pop_back();
    m_redo.clear();
    return m_undo.front();
}

std::vector<HistoryPtr> CHistoryMgr::Snapshot() const
{
    CZPLock hold(&RecordHistoryLock());
    std::vector<HistoryPtr> all = m_undo;
    // The last undone record is at the back of the redo list, so walking it backwards keeps step
    // order: undo 0, 1 and redo 3, 2 give 0, 1, 2, 3.
    all.insert(all.end(), m_redo.rbegin(), m_redo.rend());
    return all;
}

void CHistoryMgr::Clear()
{
    CZPLock hold(&RecordHistoryLock());
    m_undo.clear();
    m_redo.clear();
}

void CHistoryMgr::Reset()
{
    CZPLock hold(&RecordHistoryLock());
    m_undo.clear();
    m_redo.clear();
    m_position = 0;
}

HistoryPtr CHistoryMgr::GetCurrent() const
{
    CZPLock hold(&RecordHistoryLock());
    return m_position > 0 && !m_undo.empty() ? m_undo.back() : nullptr;
}

HistoryPtr CHistoryMgr::GetNewest() const
{
    CZPLock hold(&RecordHistoryLock());
    return m_undo.empty() ? nullptr : m_undo.back();
}

HistoryPtr CHistoryMgr::GetFirst() const
{
    CZPLock hold(&RecordHistoryLock());
    return m_undo.empty() ? nullptr : m_undo.front();
}

int CHistoryMgr::GetPosition() const
{
    CZPLock hold(&RecordHistoryLock());
    return m_position;
}

int CHistoryMgr::GetUndoCount() const
{
    CZPLock hold(&RecordHistoryLock());
    return int(m_undo.size());
}

int CHistoryMgr::GetRedoCount() const
{
    CZPLock hold(&RecordHistoryLock());
    return int(m_redo.size());
}

} // namespace editor::ObjectManager
