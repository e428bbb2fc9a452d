/*
 * Keeps two histories in step, one of edit functions and one of image records, and tells listeners
 * when they move. Undo and Redo step both, then offer the image record to the listeners; if one
 * cannot restore it, both steps are taken back so that the histories still match the canvas.
 * Rollback asks the listeners before it touches the functions. The lock guards the listener list,
 * not the histories.
 */
#include "ObjectManager/CHistoryAllManager.h"

#include "common/log/CLogEntry.h"
#include "common/sync/CZPCriticalSection.h"
#include "common/sync/CZPLock.h"

#include <algorithm>

using namespace common;

namespace editor::ObjectManager {

namespace {

// One lock shared by every manager, built on first use.
CZPCriticalSection& RegistryLock()
{
    static CZPCriticalSection lock;
    return lock;
}

} // namespace

CHistoryAllManager::CHistoryAllManager(int depth)
    : m_functions(depth)
    , m_records(depth)
    , m_depth(depth)
{
}

CHistoryAllManager::~CHistoryAllManager()
{
    ClearAll();
}

void CHistoryAllManager::AddListener(IHistoryAllManagerListener* listener)
{
    CZPLock hold(&RegistryLock());
    // The pointer is not owned, so a listener must be removed before it dies. One added twice is
    // called twice, and a single removal drops both entries.
    m_listeners.push_back(listener);
}

void CHistoryAllManager::RemoveListener(IHistoryAllManagerListener* listener)
{
    CZPLock hold(&RegistryLock());
    m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), listener), m_listeners.end());
}

bool CHistoryAllManager::NotifyHistoryChanged(const HistoryPtr& record)
{
    CZPLock hold(&RegistryLock());
    bool restored = true;
    // The call stands left of the &&, so a failure does not keep later listeners from being told:
    // true, false, true calls all three and returns false. With no listeners the result is true.
    for (IHistoryAllManagerListener* listener : m_listeners)
        restored = listener->OnHistoryChanged(record) && restored;
    return restored;
}

void CHistoryAllManager::NotifyHistoryState()
{
    const int count = m_functions.GetCount();
    const bool canUndo = m_functions.CanUndo(), canRedo = m_functions.CanRedo();
    CZPLock hold(&RegistryLock());
    for (IHistoryAllManagerListener* listener : m_listeners)
        listener->OnHistoryStateChanged(count, canUndo, canRedo);
}

void CHistoryAllManager::AddFunction(const FunctionPtr& function, const bool* record, const bool* redraw)
{
    m_functions.Add(function, record, redraw);
    NotifyHistoryState();
}

// Sends no state change, since the reported count and flags come from the functions alone.
void CHistoryAllManager::AddHistory(const HistoryPtr& record)
{
    m_records.Push(record);
}

bool CHistoryAllManager::Undo(bool apply)
{
    bool moved = false;
    if (m_functions.CanUndo()) {
        m_functions.Undo(apply);
        moved = true;
        // A function step may have no image record; it then counts as moved without asking the
        // listeners.
        if (m_records.GetUndoCount() > 0) {
            // The record returned by the step is only the fallback; the newest one, if there is
            // any, goes to the listeners.
            HistoryPtr candidate = m_records.Undo();
            if (HistoryPtr newest = m_records.GetNewest())
                candidate = newest;
            if (!NotifyHistoryChanged(candidate)) {
                // The canvas still shows the step: put both histories back on it.
                ZP_LOG() << u"undo image could not be restored; history kept";
                m_records.Redo();
                m_functions.Redo(false);
                moved = false;
            }
        }
    }
    // Sent also after a refused or impossible step, so listeners get the final state.
    NotifyHistoryState();
    return moved;
}

bool CHistoryAllManager::Redo(bool apply)
{
    bool moved = false;
    if (m_functions.CanRedo()) {
        m_functions.Redo(apply);
        moved = true;
        if (m_records.GetRedoCount() > 0) {
            // Unlike in Undo, the record returned by the step is itself what is shown.
            const HistoryPtr record = m_records.Redo();
            if (!NotifyHistoryChanged(record)) {
                ZP_LOG() << u"redo image could not be restored; history kept";
                m_records.Undo();
                m_functions.Undo(false);
                moved = false;
            }
        }
    }
    NotifyHistoryState();
    return moved;
}

FunctionPtr CHistoryAllManager::Rollback(int index)
{
    if (m_functions.GetCount() == 0) {
        NotifyHistoryState();
        return nullptr;
    }
    // The index to return to if the listeners refuse: 4 when five records are on the undo side.
    const int previous = m_records.GetUndoCount() - 1;
    if (m_records.GetUndoCount() + m_records.GetRedoCount() > 0) {
        const HistoryPtr record = m_records.RollbackHistory(index);
        if (record && !NotifyHistoryChanged(record)) {
            ZP_LOG() << u"rollback image could not be restored; history kept";
            m_records.RollbackHistory(previous);
            NotifyHistoryState();
            return nullptr;
        }
        // Listeners are told of a missing record too, but their answer does not stop the function
        // rollback.
        if (!record)
            NotifyHistoryChanged(record);
    }
    return m_functions.RollbackFunctionHistory(index);
}

void CHistoryAllManager::RevertToOriginal()
{
    if (m_records.GetUndoCount() > 0)
        m_records.RevertToFirst();
    m_functions.Reset();
}

// Both go together, so no image record outlives its function; listeners stay registered.
void CHistoryAllManager::ClearAll()
{
    m_records.Clear();
    m_functions.Clear();
}

void CHistoryAllManager::Reset()
{
    m_records.Reset();
    m_functions.Reset();
}

} // namespace editor::ObjectManager
