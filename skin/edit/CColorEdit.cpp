/*
 * Colours an edit box by answering its colour message with one brush the object owns, and posts
 * typed characters to the parent while the edit still handles them.
 */
#include "edit/CColorEdit.h"

namespace skin {

CColorEdit::CColorEdit()
    : m_brush(CreateSolidBrush(m_background))
{
}

CColorEdit::~CColorEdit()
{
    if (m_brush)
        DeleteObject(m_brush);
}

void CColorEdit::SetBkColor(COLORREF colour)
{
    m_background = colour;
    if (m_brush)
        DeleteObject(m_brush);
    m_brush = CreateSolidBrush(colour);
}

LRESULT CColorEdit::OnCtlColor(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    HDC dc = reinterpret_cast<HDC>(wParam);
    ::SetBkColor(dc, m_background);
    ::SetTextColor(dc, m_text);
    // The brush stays owned by this object; the receiver must not delete it.
    return reinterpret_cast<LRESULT>(m_brush);
}

LRESULT CColorEdit::OnChar(UINT, WPARAM wParam, LPARAM lParam, BOOL& handled)
{
    if (HWND parent = ::GetParent(m_hWnd))
        ::PostMessageW(parent, WM_BALLOON_EDIT_KEY, wParam, lParam);
    handled = FALSE; // the edit still takes the character
    return 0;
}

} // namespace skin
