#pragma once

// Top-level windows of the suite's other processes, through the channel between programs.
//
// A process joins the channel when it creates its first top-level window (see ChannelWanted);
// from then on its top-level windows carry channel window ids as handles and are published.
// Handles of other processes are recognised by their id's slot. None of these functions may
// be called with Lock() held unless it says so: they talk to other processes.

#include "winuser.h"

#include <string>
#include <vector>

namespace user::detail::remote {

// Joins the channel when the process should and has not yet (idempotent, thread-safe).
void JoinIfWanted();
// With Lock() held: the handle for a new top-level window, or null for a local handle.
HWND NewTopLevelHandle();

// Bookkeeping of this process's published windows (Lock() may be held).
void Publish(HWND hwnd, std::u16string_view className, std::u16string_view title, bool visible);
void Withdraw(HWND hwnd);
void SetTitle(HWND hwnd, std::u16string_view title);
void SetVisible(HWND hwnd, bool visible);
void Touch(HWND hwnd);

// True for a handle that names a window of another process (no lock needed, no I/O).
bool IsRemote(HWND hwnd);

// Queries; false (and ERROR_INVALID_WINDOW_HANDLE) when the window is gone.
struct Info {
    std::u16string className;
    std::u16string title;
    bool visible { false };
    DWORD processId { 0 };
};
bool Query(HWND hwnd, Info& info);

// The top-level windows of this process (given front first) merged with those of the
// other processes by activation stamp.
struct Listed {
    HWND hwnd;
    std::u16string className; // filled for remote windows only
    std::u16string title;
    bool remote;
};
std::vector<Listed> MergeTopLevels(const std::vector<HWND>& local);

// Messages; they fail with the Win32 error set.
BOOL Post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Sends (WM_COPYDATA included) while serving messages sent to the calling thread unless
// SMTO_BLOCK is given; *ok is false on failure or time-out.
LRESULT Send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT flags, DWORD timeoutMs, bool* ok);
// Restores a minimised window and brings it to the front in its own process.
BOOL Activate(HWND hwnd);

} // namespace user::detail::remote
