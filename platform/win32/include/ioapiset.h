#pragma once

// I/O completion ports as work queues: a port made on INVALID_HANDLE_VALUE carries the
// packets posted to it to the threads waiting on it, first in, first out. Files cannot be
// attached (the layer's file handles are synchronous).

#include "handleapi.h"
#include "winerror.h"
#include "wintypes.h"

struct OVERLAPPED;
using LPOVERLAPPED = OVERLAPPED*;

// Only the form (INVALID_HANDLE_VALUE, nullptr, key, threads) makes a port; attaching a
// file fails with ERROR_NOT_SUPPORTED. The concurrency value is accepted and not enforced.
HANDLE CreateIoCompletionPort(
    HANDLE fileHandle, HANDLE existingPort, ULONG_PTR completionKey, DWORD numberOfConcurrentThreads);
BOOL PostQueuedCompletionStatus(HANDLE port, DWORD bytesTransferred, ULONG_PTR completionKey, LPOVERLAPPED overlapped);
// FALSE with WAIT_TIMEOUT when nothing came in time, with ERROR_ABANDONED_WAIT_0 when the
// port's last handle was closed during the wait (or before it); *overlapped is then null.
BOOL GetQueuedCompletionStatus(
    HANDLE port, LPDWORD bytesTransferred, PULONG_PTR completionKey, LPOVERLAPPED* overlapped, DWORD milliseconds);
