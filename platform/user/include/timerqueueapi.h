#pragma once

// Timer queues: callbacks run on a thread of the queue, timed by the window manager's clock
// (so tests drive them with user::test::AdvanceClock). Callbacks of one queue run one after
// another on that queue's thread; each queue has one thread.

#include "wintypes.h"

using WAITORTIMERCALLBACK = void (*)(PVOID parameter, BOOLEAN timerOrWaitFired);

constexpr ULONG WT_EXECUTEDEFAULT = 0x00000000;
constexpr ULONG WT_EXECUTEINIOTHREAD = 0x00000001;
constexpr ULONG WT_EXECUTEINUITHREAD = 0x00000002;
constexpr ULONG WT_EXECUTEINWAITTHREAD = 0x00000004;
constexpr ULONG WT_EXECUTEONLYONCE = 0x00000008;
constexpr ULONG WT_EXECUTEINTIMERTHREAD = 0x00000020;
constexpr ULONG WT_EXECUTELONGFUNCTION = 0x00000010;
constexpr ULONG WT_EXECUTEINPERSISTENTTHREAD = 0x00000080;

HANDLE CreateTimerQueue();
// `completionEvent`: null returns at once (ERROR_IO_PENDING when callbacks still run),
// INVALID_HANDLE_VALUE waits for running callbacks, an event is set when they are done.
BOOL DeleteTimerQueueEx(HANDLE queue, HANDLE completionEvent);
BOOL DeleteTimerQueue(HANDLE queue);
// A null queue means the process's default queue.
BOOL CreateTimerQueueTimer(PHANDLE newTimer, HANDLE queue, WAITORTIMERCALLBACK callback, PVOID parameter, DWORD dueTime,
    DWORD period, ULONG flags);
BOOL ChangeTimerQueueTimer(HANDLE queue, HANDLE timer, ULONG dueTime, ULONG period);
BOOL DeleteTimerQueueTimer(HANDLE queue, HANDLE timer, HANDLE completionEvent);
