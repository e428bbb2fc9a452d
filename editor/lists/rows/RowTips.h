#pragma once

// The tooltip window the drop-down row lists keep: one tool per row, rebuilt after each layout.

#include "commctrl.h"
#include "wintypes.h"

#include <string>
#include <utility>
#include <vector>

namespace editorlists {

constexpr int kRowTipWidth = 500;

// The record of tool `id` of the list, to add or delete it.
TTTOOLINFOW RowTipTool(HWND list, UINT_PTR id);
// A tooltip window owned by the list, 500 px wide at most; null when none could be made.
HWND CreateRowTip(HWND list);
// Hands a mouse message of the list to its tooltip.
void RelayToTip(HWND tip, HWND list, UINT message, WPARAM wParam, LPARAM lParam);
// Deletes every tool, adds one per row (ids from 1, each over its rectangle with its text) and
// activates the tooltip when it holds any.
void ResetRowTips(HWND tip, HWND list, const std::vector<std::pair<RECT, std::u16string>>& rows);

} // namespace editorlists
