#pragma once

// The lock policy of events raised and handled on one thread: locking costs nothing.

namespace common {

struct NullEventLock {
    void Lock() { }
    void Unlock() { }
};

} // namespace common
