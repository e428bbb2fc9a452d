#pragma once

#include "ipc/WindowInfo.h"

#include <cstddef>
#include <span>
#include <vector>

namespace glimmora::ipc {

// The sending side of the channel: plain functions, callable from any thread except a
// RequestHandler call. Each call opens its own connection to the owner of the window,
// checks that the peer runs as this user, and waits for the answer.
// Results are Win32 codes: ERROR_INVALID_WINDOW_HANDLE for a window that is gone or not
// published, ERROR_TIMEOUT when the owner did not answer in time.

constexpr DWORD kWaitForever = 0xFFFFFFFF;

// The published windows of every other live process of this user (the slot exceptSlot
// skipped, normally the caller's own), newest activation first. Sockets left behind by
// dead processes are removed on the way.
std::vector<WindowInfo> EnumerateWindows(int exceptSlot = -1);

DWORD QueryWindow(uint32_t window, WindowInfo& info);
DWORD PostToWindow(uint32_t window, UINT message, WPARAM wParam, LPARAM lParam);
DWORD SendToWindow(uint32_t window, UINT message, WPARAM wParam, LPARAM lParam, DWORD timeoutMs, LRESULT& result);
// WM_COPYDATA: the bytes are copied to the receiver (at most kMaxCopyDataBytes).
DWORD CopyDataToWindow(uint32_t window, uint32_t sender, ULONG_PTR kind, std::span<const std::byte> data,
    DWORD timeoutMs, LRESULT& result);
DWORD ActivateWindow(uint32_t window);

} // namespace glimmora::ipc
