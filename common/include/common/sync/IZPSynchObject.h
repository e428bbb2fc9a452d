#pragma once

// A lock that the scoped CZPLock can take. No virtual destructor: owners destroy the
// concrete class.

#include "wintypes.h"

namespace common {

class IZPSynchObject {
public:
    // -1 waits forever; the result is non-zero when the lock is held.
    virtual LONG Lock(LONG timeout) = 0;
    virtual LONG Unlock() = 0;

protected:
    ~IZPSynchObject() = default;
};

} // namespace common
