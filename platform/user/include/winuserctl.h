#pragma once

// The "Button", "Static", "ListBox", "ComboBox" and "ScrollBar" controls and the per-window scroll bars.
// Included from winuser.h.
