#pragma once

// Holds an IZPSynchObject locked for the life of a block. The object is not owned and may
// be null, in which case the lock does nothing.

#include "wintypes.h"

namespace common {

class IZPSynchObject;

class CZPLock {
public:
    static constexpr LONG kWaitForever = -1;

    explicit CZPLock(IZPSynchObject* object, LONG timeout = kWaitForever);
    CZPLock(const CZPLock&) = delete;
    CZPLock& operator=(const CZPLock&) = delete;
    virtual ~CZPLock();

    LONG IsLocked() const { return m_locked; }
    // Takes an object the caller has already locked; this lock will unlock it.
    LONG Attach(IZPSynchObject* object);
    // Gives the object back still locked; the destructor then leaves it alone.
    IZPSynchObject* Detach();

private:
    IZPSynchObject* m_object { nullptr };
    LONG m_locked { 0 };
};

} // namespace common
