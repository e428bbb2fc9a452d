/*
 * Provides sleeping, tick counts and the performance counter from the POSIX monotonic clock, so
 * the readings share one time base that does not jump when the wall clock is set.
 */
#include "synchapi.h"

#include <sched.h>
#include <thread>
#include <time.h>

namespace {

uint64_t MonotonicNanoseconds()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec);
}

} // namespace

void Sleep(DWORD milliseconds)
{
    SleepEx(milliseconds, FALSE);
}

DWORD SleepEx(DWORD milliseconds, BOOL)
{
    if (milliseconds == 0) {
        sched_yield();
        return 0;
    }
    if (milliseconds == INFINITE) {
        // INFINITE passed on as a number would end after about 49.7 days; the loop keeps the
        // thread asleep for good.
        for (;;)
            std::this_thread::sleep_for(std::chrono::hours(24));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    return 0;
}

DWORD GetTickCount()
{
    // Keeps the low 32 bits, so the count wraps to 0 after about 49.7 days.
    return static_cast<DWORD>(GetTickCount64());
}

ULONGLONG GetTickCount64()
{
    return MonotonicNanoseconds() / 1000000u;
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* counter)
{
    if (!counter)
        return win32::FailWith(ERROR_NOACCESS);
    counter->QuadPart = static_cast<LONGLONG>(MonotonicNanoseconds());
    return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency)
{
    if (!frequency)
        return win32::FailWith(ERROR_NOACCESS);
    // Must match the nanosecond unit that QueryPerformanceCounter stores.
    frequency->QuadPart = 1000000000;
    return TRUE;
}
