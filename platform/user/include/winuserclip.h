#pragma once

// The clipboard, shared with other programs of the desktop.
// Included from winuser.h.
