/*
 * Holds a lock for a scope, releasing it on destruction if still held.
 */
#include "common/sync/CZPLock.h"

#include "common/sync/IZPSynchObject.h"

namespace common {

CZPLock::CZPLock(IZPSynchObject* object, LONG timeout)
    : m_object(object)
{
    if (m_object)
        m_locked = m_object->Lock(timeout);
}

CZPLock::~CZPLock()
{
    if (m_object && m_locked)
        m_locked = m_object->Unlock();
}

LONG CZPLock::Attach(IZPSynchObject* object)
{
    // No Lock call is made here, so the caller must already hold the object's lock.
    m_object = object;
    m_locked = object ? 1 : 0;
    return m_locked;
}

IZPSynchObject* CZPLock::Detach()
{
    IZPSynchObject* object = m_object;
    m_object = nullptr;
    m_locked = 0;
    return object;
}

} // namespace common
