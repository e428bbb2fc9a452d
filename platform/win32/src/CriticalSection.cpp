/*
 * Builds critical sections on a recursive pthread mutex, which does the actual exclusion and
 * nesting. The owner and depth fields beside it are bookkeeping, changed by the thread that holds
 * the mutex and so kept without atomics. Each successful enter must be matched by one leave.
 */
#include "synchapi.h"

#include "win32/KernelObject.h"

#include <sched.h>

namespace {

constexpr DWORD kMaxSpin = 4000;

void Init(LPCRITICAL_SECTION section, DWORD spinCount)
{
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&section->mutex, &attributes);
    pthread_mutexattr_destroy(&attributes);
    section->RecursionCount = 0;
    section->OwningThread = 0;
    section->SpinCount = spinCount;
}

void TookOwnership(LPCRITICAL_SECTION section)
{
    // Only the step from 0 to 1 records the owner; nested entries just raise the count.
    if (section->RecursionCount++ == 0)
        section->OwningThread = win32::CurrentThreadId();
}

} // namespace

void InitializeCriticalSection(LPCRITICAL_SECTION section)
{
    Init(section, 0);
}

BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION section, DWORD spinCount)
{
    Init(section, spinCount);
    return TRUE;
}

void EnterCriticalSection(LPCRITICAL_SECTION section)
{
    // A short spin first: sections guard brief work, and a sleep-and-wake costs more.
    const DWORD spins = section->SpinCount < kMaxSpin ? static_cast<DWORD>(section->SpinCount) : kMaxSpin;
    for (DWORD i = 0; i < spins; ++i) {
        if (pthread_mutex_trylock(&section->mutex) == 0) {
            TookOwnership(section);
            return;
        }
        // Gives up the processor after every 64th failed try (i = 63, 127, ...), so the owner gets
        // a chance to run.
        if ((i & 63) == 63)
            sched_yield();
    }
    pthread_mutex_lock(&section->mutex);
    TookOwnership(section);
}

BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section)
{
    if (pthread_mutex_trylock(&section->mutex) != 0)
        return FALSE;
    TookOwnership(section);
    return TRUE;
}

void LeaveCriticalSection(LPCRITICAL_SECTION section)
{
    // Must come before the unlock, since afterwards another thread may already be writing these
    // fields.
    if (--section->RecursionCount == 0)
        section->OwningThread = 0;
    pthread_mutex_unlock(&section->mutex);
}

void DeleteCriticalSection(LPCRITICAL_SECTION section)
{
    pthread_mutex_destroy(&section->mutex);
}
