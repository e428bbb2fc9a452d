/*
 * Keeps one tooltip window in step with a list's rows. Tools are identified by list window and id,
 * so adding and deleting build their records through the same helper, and relayed mouse messages
 * let the control decide when a tip shows.
 */
#include "lists/rows/RowTips.h"

#include "commctrl.h"
#include "winuser.h"

namespace editorlists {

TTTOOLINFOW RowTipTool(HWND list, UINT_PTR id)
{
    TTTOOLINFOW info {};
    info.cbSize = TTTOOLINFOW_V2_SIZE;
    info.hwnd = list;
    info.uId = id;
    return info;
}

HWND CreateRowTip(HWND list)
{
    HWND tip = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, 0, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
        CW_USEDEFAULT, list, nullptr, nullptr, nullptr);
    if (tip)
        ::SendMessageW(tip, TTM_SETMAXTIPWIDTH, 0, kRowTipWidth);
    return tip;
}

void RelayToTip(HWND tip, HWND list, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!tip)
        return;
    MSG relayed { list, message, wParam, lParam, 0, {} };
    ::SendMessageW(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relayed));
}

void ResetRowTips(HWND tip, HWND list, const std::vector<std::pair<RECT, std::u16string>>& rows)
{
    if (!tip)
        return;
    // Asks for index 0 each time, because a deletion brings the next tool to the front;
    // enumeration overwrites the record, so it is rebuilt for each pass.
    TTTOOLINFOW existing = RowTipTool(list, 0);
    while (::SendMessageW(tip, TTM_ENUMTOOLSW, 0, reinterpret_cast<LPARAM>(&existing))) {
        ::SendMessageW(tip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&existing));
        existing = RowTipTool(list, 0);
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        // A local copy gives lpszText a writable buffer; the control keeps its own copy once the
        // tool is added.
        std::u16string text = rows[i].second;
        TTTOOLINFOW tool = RowTipTool(list, static_cast<UINT_PTR>(i) + 1);
        tool.rect = rows[i].first;
        tool.lpszText = text.data();
        ::SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
    ::SendMessageW(tip, TTM_ACTIVATE, ::SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0) > 0 ? TRUE : FALSE, 0);
}

} // namespace editorlists
