/*
 * Keeps the applied functions in m_undo, oldest first, and the undone ones in m_redo, the next to
 * redo last. Add runs a function and records it; Undo and Redo move one between the lists and, on
 * request, undo or rerun it. The public methods that touch this state hold FunctionHistoryLock,
 * which all instances share, so a long run in one history holds up the others.
 */
#include "ObjectManager/FunctionHistoryMgr.h"

#include "Effect/CBaseEffectFunction.h"
#include "ObjectManager/HistoryLocks.h"
#include "common/log/CLogEntry.h"
#include "common/sync/CZPCriticalSection.h"
#include "common/sync/CZPLock.h"

using namespace common;

namespace editor::ObjectManager {

CZPCriticalSection& FunctionHistoryLock()
{
    static CZPCriticalSection lock;
    return lock;
}

CZPCriticalSection& RecordHistoryLock()
{
    static CZPCriticalSection lock;
    return lock;
}

CFunctionHistoryMgr::CFunctionHistoryMgr(int capacity)
    : m_capacity(capacity)
{
}

void CFunctionHistoryMgr::PushBounded(const FunctionPtr& function)
{
    // The caller holds the lock. At capacity 3, pushing D onto A, B, C leaves B, C, D while the
    // position goes from 3 to 4. The empty test keeps erase off an empty list when the capacity is
    // 0.
    if (int(m_undo.size()) >= m_capacity && !m_undo.empty())
        m_undo.erase(m_undo.begin());
    m_undo.push_back(function);
    ++m_position;
}

void CFunctionHistoryMgr::Add(const FunctionPtr& function, const bool* record, const bool* redraw)
{
    if (!function)
        return;
    CZPLock hold(&FunctionHistoryLock());
    const HistoryPtr result = function->Run(record, redraw);
    m_last = function;
    // A run without a record leaves both lists as they were, so the undone steps can still be
    // redone; only m_last changes.
    if (result) {
        m_redo.clear();
        PushBounded(function);
    }
}

FunctionPtr CFunctionHistoryMgr::Undo(bool apply)
{
    CZPLock hold(&FunctionHistoryLock());
    if (m_undo.empty())
        return nullptr;
    --m_position;
    FunctionPtr function = m_undo.back();
    m_undo.pop_back();
    if (apply)
        function->Undo();
    m_redo.push_back(function);
    m_last.reset();
    return function;
}

FunctionPtr CFunctionHistoryMgr::Redo(bool apply)
{
    CZPLock hold(&FunctionHistoryLock());
    if (m_redo.empty())
        return nullptr;
    FunctionPtr function = m_redo.back();
    m_redo.pop_back();
    if (apply) {
        const bool record = false, redraw = true;
        function->Run(&record, &redraw);
    }
    PushBounded(function);
    m_last.reset();
    return function;
}

// The index is the number of steps that should stay applied. With 5 applied, index 2 undoes three
// and returns the third step, the last one moved; index 5 moves nothing and returns the newest.
// Functions only change lists here; none is run or undone.
FunctionPtr CFunctionHistoryMgr::RollbackFunctionHistory(int index)
{
    CZPLock hold(&FunctionHistoryLock());
    const int n = int(m_undo.size());
    if (index < 0 || index > n + int(m_redo.size())) {
        ZP_LOG() << u"인덱스가 효과 히스토리 목록 보다 작거나 큽니다. 혹은 효과 히스토리 목록이 없습니다." << u" index : "
                 << index;
        return nullptr;
    }
    if (index == n)
        return m_undo.empty() ? nullptr : m_undo.back();
    FunctionPtr moved;
    // Undo takes the same lock again, so the critical section must let its owner re-enter.
    for (int i = index; i < n; ++i)
        moved = Undo(false);
    for (int i = n; i < index; ++i)
        moved = Redo(false);
    m_last.reset();
    return moved;
}

std::vector<FunctionPtr> CFunctionHistoryMgr::Snapshot() const
{
    CZPLock hold(&FunctionHistoryLock());
    std::vector<FunctionPtr> all = m_undo;
    // The redo list is read backwards because its last entry is the next step: applied A with redo
    // C, B gives A, B, C.
    all.insert(all.end(), m_redo.rbegin(), m_redo.rend());
    return all;
}

void CFunctionHistoryMgr::Clear()
{
    CZPLock hold(&FunctionHistoryLock());
    // m_position is left alone: cleared at position 5, the next step makes it 6.
    m_undo.clear();
    m_redo.clear();
    m_last.reset();
}

void CFunctionHistoryMgr::Reset()
{
    CZPLock hold(&FunctionHistoryLock());
    m_position = 0;
    m_last.reset();
    m_undo.clear();
    m_redo.clear();
}

void CFunctionHistoryMgr::ClearCurrent()
{
    CZPLock hold(&FunctionHistoryLock());
    m_last.reset();
}

void CFunctionHistoryMgr::SetCurrent(const FunctionPtr& function)
{
    CZPLock hold(&FunctionHistoryLock());
    m_last = function;
}

FunctionPtr CFunctionHistoryMgr::GetCurrent() const
{
    CZPLock hold(&FunctionHistoryLock());
    return m_last;
}

FunctionPtr CFunctionHistoryMgr::GetNewestUndo() const
{
    CZPLock hold(&FunctionHistoryLock());
    return m_undo.empty() ? nullptr : m_undo.back();
}

FunctionPtr CFunctionHistoryMgr::GetNewestRedo() const
{
    CZPLock hold(&FunctionHistoryLock());
    return m_redo.empty() ? nullptr : m_redo.back();
}

int CFunctionHistoryMgr::GetPosition() const
{
    CZPLock hold(&FunctionHistoryLock());
    return m_position;
}

int CFunctionHistoryMgr::GetUndoCount() const
{
    CZPLock hold(&FunctionHistoryLock());
    return int(m_undo.size());
}

int CFunctionHistoryMgr::GetCount() const
{
    CZPLock hold(&FunctionHistoryLock());
    return int(m_undo.size() + m_redo.size());
}

bool CFunctionHistoryMgr::CanUndo() const
{
    CZPLock hold(&FunctionHistoryLock());
    return !m_undo.empty();
}

bool CFunctionHistoryMgr::CanRedo() const
{
    CZPLock hold(&FunctionHistoryLock());
    return !m_redo.empty();
}

} // namespace editor::ObjectManager
