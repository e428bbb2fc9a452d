#pragma once

// The inline rename edit of a list: refuses the characters a file name cannot hold as they are
// typed, commits on Enter or when it loses the focus, and closes on Esc. Pasted text is not
// filtered here; the commit checks the whole name again.

#include "atlwin.h"

#include <functional>
#include <string>

namespace suitelists {

class CListRenameEdit : public CWindowImpl<CListRenameEdit, CWindow, CControlWinTraits> {
public:
    DECLARE_WND_SUPERCLASS(u"Glimmora_ListRenameEdit", u"EDIT")

    // Called with the typed text (commit) or nothing (cancel); once per opening.
    using Finished = std::function<void(bool commit, const std::u16string& text)>;

    void Open(const RECT& rect, const std::u16string& stem, Finished finished);
    bool IsOpen() const { return m_open; }
    // Commits the open edit as Enter would.
    void Commit() { Finish(true); }

    BEGIN_MSG_MAP(CListRenameEdit)
    MESSAGE_HANDLER(WM_KEYDOWN, OnKeyDown)
    MESSAGE_HANDLER(WM_CHAR, OnChar)
    MESSAGE_HANDLER(WM_KILLFOCUS, OnKillFocus)
    END_MSG_MAP()

private:
    void Finish(bool commit);
    LRESULT OnKeyDown(UINT, WPARAM wParam, LPARAM, BOOL& handled);
    LRESULT OnChar(UINT, WPARAM wParam, LPARAM, BOOL& handled);
    LRESULT OnKillFocus(UINT, WPARAM, LPARAM, BOOL& handled);

    Finished m_finished;
    bool m_open { false };
};

} // namespace suitelists
