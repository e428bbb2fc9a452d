/*
 * Runs the label's edit box from showing it to handing back the typed name. Create makes the box
 * once; Open shows it over an item, and Enter, Escape or loss of focus calls m_finish. Close hides
 * the box and yields the item, and further Close calls answer null until Closed is called.
 */
#include "browse/tree/FolderRenameEdit.h"

#include "common/files/FileNameRules.h"
#include "winuser.h"

#include <algorithm>

using namespace common;

namespace viewer {

void FolderRenameEdit::Create(HWND parent, HFONT font)
{
    RECT none {};
    m_edit.Create(parent, none, nullptr, WS_CHILD | WS_BORDER | ES_AUTOHSCROLL, 0);
    SetFont(font);
}

void FolderRenameEdit::SetFont(HFONT font)
{
    if (m_edit.m_hWnd && font)
        ::SendMessageW(m_edit.m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
}

bool FolderRenameEdit::Open(FolderTreeItem* item, const std::u16string& name, const RECT& label, LONG right)
{
    if (!item || !m_edit.m_hWnd || m_item)
        return false;
    m_item = item;
    // A label from 10 to 60 asks for 90 and gets the minimum of 120; with right at 100 the box is
    // then cut to 90.
    const int width = std::max<int>(label.right - label.left + 40, 120);
    ::SetWindowTextW(m_edit.m_hWnd, name.c_str());
    ::MoveWindow(
        m_edit.m_hWnd, label.left, label.top, std::min<int>(width, right - label.left), label.bottom - label.top, TRUE);
    ::ShowWindow(m_edit.m_hWnd, SW_SHOW);
    ::SendMessageW(m_edit.m_hWnd, EM_SETSEL, 0, -1);
    ::SetFocus(m_edit.m_hWnd);
    return true;
}

FolderTreeItem* FolderRenameEdit::Close()
{
    if (!m_item || m_closing)
        return nullptr;
    // Both members change before the focus moves, because SetFocus sends WM_KILLFOCUS at once and
    // OnKillFocus would otherwise finish the edit a second time.
    m_closing = true;
    FolderTreeItem* item = m_item;
    m_item = nullptr;
    // Read before hiding, which can itself take the focus away.
    const bool hadFocus = ::GetFocus() == m_edit.m_hWnd;
    ::ShowWindow(m_edit.m_hWnd, SW_HIDE);
    if (hadFocus)
        ::SetFocus(::GetParent(m_edit.m_hWnd));
    return item;
}

std::u16string FolderRenameEdit::Text() const
{
    const int length = std::max(::GetWindowTextLengthW(m_edit.m_hWnd), 0);
    // One place more than the text, for the terminating null that GetWindowTextW writes; the
    // resize drops it again.
    std::u16string text(static_cast<size_t>(length) + 1, u'\0');
    ::GetWindowTextW(m_edit.m_hWnd, text.data(), length + 1);
    text.resize(static_cast<size_t>(length));
    return text;
}

LRESULT FolderRenameEdit::OnKeyDown(UINT, WPARAM wParam, LPARAM, BOOL& handled)
{
    if (wParam == VK_RETURN) {
        const std::u16string text = Text();
        m_finish(&text);
        return 0;
    }
    if (wParam == VK_ESCAPE) {
        m_finish(nullptr);
        return 0;
    }
    handled = FALSE;
    return 0;
}

LRESULT FolderRenameEdit::OnChar(UINT, WPARAM wParam, LPARAM, BOOL& handled)
{
    // Enter and Escape end the edit on key down; their characters must not beep or type.
    if (common::IsRefusedTypedChar(static_cast<char16_t>(wParam)) || wParam == u'\r' || wParam == 27)
        return 0;
    handled = FALSE;
    return 0;
}

// Leaving the box keeps what was typed, as Enter does.
LRESULT FolderRenameEdit::OnKillFocus(UINT, WPARAM, LPARAM, BOOL& handled)
{
    // The edit control still needs this message for its own work, such as removing the caret.
    handled = FALSE;
    if (!m_item || m_closing)
        return 0;
    const std::u16string text = Text();
    m_finish(&text);
    return 0;
}

} // namespace viewer
