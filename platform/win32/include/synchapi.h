#pragma once

// Critical sections, events, mutexes, semaphores, interlocked operations, sleeping and the
// tick counters. All waitable objects here are kernel handles (KernelObject.h) and are waited
// on with WaitForSingleObject/WaitForMultipleObjects.
//
// Named events and semaphores live within this process. Named mutexes are shared between our
// processes through lock files in $XDG_RUNTIME_DIR/glimmora/; the prefixes "Global\" and
// "Local\" name the same object.

#include "handleapi.h"
#include "winerror.h"
#include "wintypes.h"

#include <pthread.h>
#include <type_traits>

// ---- Critical sections -------------------------------------------------------------------

// Re-entrant for the owning thread. The fields after `mutex` are kept for inspection by the
// owner (as on Windows) and must not be written by callers.
struct CRITICAL_SECTION {
    pthread_mutex_t mutex;
    LONG RecursionCount;
    DWORD OwningThread;
    ULONG_PTR SpinCount;
};
using PCRITICAL_SECTION = CRITICAL_SECTION*;
using LPCRITICAL_SECTION = CRITICAL_SECTION*;

void InitializeCriticalSection(LPCRITICAL_SECTION section);
BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION section, DWORD spinCount);
void EnterCriticalSection(LPCRITICAL_SECTION section);
BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section);
void LeaveCriticalSection(LPCRITICAL_SECTION section);
void DeleteCriticalSection(LPCRITICAL_SECTION section);

// ---- Events, mutexes, semaphores ---------------------------------------------------------

// Access rights are accepted and not checked. (SYNCHRONIZE comes with the file header.)
constexpr DWORD EVENT_MODIFY_STATE = 0x0002;
constexpr DWORD EVENT_ALL_ACCESS = 0x001F0003;
constexpr DWORD MUTEX_MODIFY_STATE = 0x0001;
constexpr DWORD MUTEX_ALL_ACCESS = 0x001F0001;
constexpr DWORD SEMAPHORE_MODIFY_STATE = 0x0002;
constexpr DWORD SEMAPHORE_ALL_ACCESS = 0x001F0003;

// Creating a named object that already exists returns a new handle to it and sets the last
// error to ERROR_ALREADY_EXISTS (else ERROR_SUCCESS). Open* fail with ERROR_FILE_NOT_FOUND
// when nobody has the name open.
HANDLE CreateEventW(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState, LPCWSTR name);
HANDLE OpenEventW(DWORD access, BOOL inherit, LPCWSTR name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);

// Ownership is per thread and counted; a mutex whose owner thread ended without releasing it
// is handed to the next waiter with WAIT_ABANDONED.
HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES attributes, BOOL initialOwner, LPCWSTR name);
HANDLE OpenMutexW(DWORD access, BOOL inherit, LPCWSTR name);
BOOL ReleaseMutex(HANDLE mutex);

HANDLE CreateSemaphoreW(LPSECURITY_ATTRIBUTES attributes, LONG initialCount, LONG maximumCount, LPCWSTR name);
HANDLE OpenSemaphoreW(DWORD access, BOOL inherit, LPCWSTR name);
BOOL ReleaseSemaphore(HANDLE semaphore, LONG releaseCount, LPLONG previousCount);

// ---- Sleeping and clocks -----------------------------------------------------------------

void Sleep(DWORD milliseconds);
// Nothing is ever queued to a thread here, so this never returns WAIT_IO_COMPLETION.
DWORD SleepEx(DWORD milliseconds, BOOL alertable);

// Milliseconds of the monotonic clock; the 32-bit form wraps after 49.7 days as on Windows.
DWORD GetTickCount();
ULONGLONG GetTickCount64();
// Nanoseconds of the monotonic clock; the frequency is 1 000 000 000.
BOOL QueryPerformanceCounter(LARGE_INTEGER* counter);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);

// ---- Interlocked operations --------------------------------------------------------------
// Sequentially consistent, on 32- and 64-bit integers (signed or not) and on pointers.

namespace win32::detail {
template <class T>
concept InterlockedInteger = std::is_integral_v<T> &&(sizeof(T) == 4 || sizeof(T) == 8);
}

template <win32::detail::InterlockedInteger T> inline T InterlockedIncrement(T volatile* value)
{
    return __atomic_add_fetch(value, T(1), __ATOMIC_SEQ_CST);
}

template <win32::detail::InterlockedInteger T> inline T InterlockedDecrement(T volatile* value)
{
    return __atomic_sub_fetch(value, T(1), __ATOMIC_SEQ_CST);
}

// Returns the previous value.
template <win32::detail::InterlockedInteger T, class V> inline T InterlockedExchange(T volatile* target, V value)
{
    return __atomic_exchange_n(target, static_cast<T>(value), __ATOMIC_SEQ_CST);
}

// Returns the previous value.
template <win32::detail::InterlockedInteger T, class V> inline T InterlockedExchangeAdd(T volatile* addend, V value)
{
    return __atomic_fetch_add(addend, static_cast<T>(value), __ATOMIC_SEQ_CST);
}

// Stores `exchange` when the target equals `comparand`; returns the previous value.
template <win32::detail::InterlockedInteger T, class V, class C>
inline T InterlockedCompareExchange(T volatile* destination, V exchange, C comparand)
{
    T expected = static_cast<T>(comparand);
    __atomic_compare_exchange_n(
        destination, &expected, static_cast<T>(exchange), false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    return expected;
}

inline LONGLONG InterlockedIncrement64(LONGLONG volatile* value)
{
    return InterlockedIncrement(value);
}
inline LONGLONG InterlockedDecrement64(LONGLONG volatile* value)
{
    return InterlockedDecrement(value);
}
inline LONGLONG InterlockedExchange64(LONGLONG volatile* target, LONGLONG value)
{
    return InterlockedExchange(target, value);
}
inline LONGLONG InterlockedExchangeAdd64(LONGLONG volatile* addend, LONGLONG value)
{
    return InterlockedExchangeAdd(addend, value);
}
inline LONGLONG InterlockedCompareExchange64(LONGLONG volatile* destination, LONGLONG exchange, LONGLONG comparand)
{
    return InterlockedCompareExchange(destination, exchange, comparand);
}

inline PVOID InterlockedExchangePointer(PVOID volatile* target, PVOID value)
{
    return __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST);
}

inline PVOID InterlockedCompareExchangePointer(PVOID volatile* destination, PVOID exchange, PVOID comparand)
{
    __atomic_compare_exchange_n(destination, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    return comparand;
}

// Completion ports serve as the work queues of worker threads.
#include "ioapiset.h"
