#pragma once

// The lock policy of events raised and handled on one thread: locking costs nothing.

struct NullEventLock {
    void Lock() { }
    void Unlock() { }
};
