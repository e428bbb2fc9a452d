#pragma once

// The window manager's place in the channel between programs (docs/ipc.md,
// "Windows of other programs"). A process joins by itself when it creates its first
// top-level window on a real display, or on any display with GLIMMORA_CHANNEL=on;
// GLIMMORA_CHANNEL=off keeps it alone. These calls decide it explicitly.

namespace user {

// Joins now (top-level windows created from here on are published); false when the
// channel's folder is unusable.
bool JoinChannel();
// Withdraws every window and leaves; other processes' windows are no longer seen.
void LeaveChannel();
bool InChannel();

} // namespace user
