#pragma once

// An edit box with its own colours that reports every typed character to its parent.

#include "atlwin.h"

namespace skin {

// Posted to the parent for every WM_CHAR, with the character's wParam and lParam.
constexpr UINT WM_BALLOON_EDIT_KEY = WM_USER + 2001;

class CColorEdit : public CWindowImpl<CColorEdit> {
public:
    DECLARE_WND_SUPERCLASS(u"SkinColorEdit", u"EDIT")

    BEGIN_MSG_MAP(CColorEdit)
    MESSAGE_HANDLER(WM_CTLCOLOREDIT, OnCtlColor)
    MESSAGE_HANDLER(OCM_CTLCOLOREDIT, OnCtlColor)
    MESSAGE_HANDLER(WM_CHAR, OnChar)
    END_MSG_MAP()

    CColorEdit();
    ~CColorEdit() override;

    void SetBkColor(COLORREF colour);
    void SetTextColor(COLORREF colour) { m_text = colour; }
    HBRUSH Brush() const { return m_brush; }

private:
    LRESULT OnCtlColor(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnChar(UINT, WPARAM, LPARAM, BOOL&);

    COLORREF m_background { RGB(44, 46, 52) };
    COLORREF m_text { RGB(255, 255, 255) };
    HBRUSH m_brush { nullptr };
};

} // namespace skin
