/*
 * An edit control that renames in place and reports its result through a callback. Open stores the
 * callback, fills in the name and takes the focus. Enter and loss of focus commit, Escape cancels,
 * and all three go through Finish, where m_open lets one result out per opening.
 */
#include "suitelists/CListRenameEdit.h"

#include "common/files/FileNameRules.h"
#include "winuseredit.h"

#include <vector>

using namespace common;

namespace suitelists {

void CListRenameEdit::Open(const RECT& rect, const std::u16string& stem, Finished finished)
{
    m_finished = std::move(finished);
    m_open = true;
    ::SetWindowTextW(m_hWnd, stem.c_str());
    ::MoveWindow(m_hWnd, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
    ::ShowWindow(m_hWnd, SW_SHOW);
    ::SetFocus(m_hWnd);
    ::SendMessageW(m_hWnd, EM_SETSEL, 0, -1);
}

void CListRenameEdit::Finish(bool commit)
{
    if (!m_open)
        return;
    // Cleared before the window is hidden, because hiding a focused window can send WM_KILLFOCUS,
    // which would enter Finish again and report twice.
    m_open = false;
    std::u16string text;
    if (commit) {
        const int length = ::GetWindowTextLengthW(m_hWnd);
        std::vector<WCHAR> buffer(static_cast<size_t>(length) + 1);
        ::GetWindowTextW(m_hWnd, buffer.data(), length + 1);
        text.assign(buffer.data());
    }
    ::ShowWindow(m_hWnd, SW_HIDE);
    // Emptied before the call, so a callback that opens the edit again does not lose its new
    // m_finished.
    Finished finished = std::move(m_finished);
    m_finished = nullptr;
    if (finished)
        finished(commit, text);
}

LRESULT CListRenameEdit::OnKeyDown(UINT, WPARAM wParam, LPARAM, BOOL& handled)
{
    if (wParam == VK_RETURN)
        Finish(true);
    else if (wParam == VK_ESCAPE)
        Finish(false);
    else
        handled = FALSE;
    return 0;
}

LRESULT CListRenameEdit::OnChar(UINT, WPARAM wParam, LPARAM, BOOL& handled)
{
    const auto ch = static_cast<char16_t>(wParam);
    // Control characters still reach the edit (backspace, Ctrl+V and the like).
    handled = ch >= 0x20 && common::IsRefusedTypedChar(ch) ? TRUE : FALSE;
    return 0;
}

LRESULT CListRenameEdit::OnKillFocus(UINT, WPARAM, LPARAM, BOOL& handled)
{
    handled = FALSE;
    Finish(true);
    return 0;
}

} // namespace suitelists
