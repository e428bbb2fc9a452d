#pragma once

// A number field that shows a unit suffix ("px", "%") while it has no focus. Every key it
// handles is posted on to its parent (WM_KEYDOWN, lParam the field); losing the focus posts
// WM_USER+2 with the field.

#include "atlwin.h"

#include <string>

namespace editor::panels {

constexpr UINT WM_POSTFIX_SELECTALL = WM_USER + 1;
constexpr UINT WM_POSTFIX_KILLFOCUS = WM_USER + 2;

class PostFixEdit : public CWindowImpl<PostFixEdit> {
public:
    DECLARE_WND_SUPERCLASS(u"Panel_PostFixEdit", u"EDIT")

    static constexpr COLORREF kDisabledText = RGB(170, 170, 170);

    BEGIN_MSG_MAP(PostFixEdit)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_SETFOCUS, OnSetFocus)
    MESSAGE_HANDLER(WM_KILLFOCUS, OnKillFocus)
    MESSAGE_HANDLER(WM_KEYDOWN, OnKeyDown)
    MESSAGE_HANDLER(WM_POSTFIX_SELECTALL, OnSelectAll)
    END_MSG_MAP()

    ~PostFixEdit() override;

    // A child field with the panel's font, its limit and its text.
    HWND CreateField(HWND parent, RECT rect, DWORD style, int id, int limit, HFONT font, const std::u16string& suffix,
        const std::u16string& text);
    void SetSuffix(const std::u16string& suffix) { m_suffix = suffix; }
    bool SuffixShown() const { return m_suffixMode == 1; }
    std::u16string Text() const;
    // The text's number with the usual text-to-int rule (0 without digits).
    int Number() const;
    void SetText(const std::u16string& text);

private:
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSetFocus(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnKillFocus(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnKeyDown(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSelectAll(UINT, WPARAM, LPARAM, BOOL&);
    void ShowSuffix();

    std::u16string m_suffix;
    int m_suffixMode { 1 };
};

// Text to int as the fields read numbers: leading blanks and a sign, then digits; 0 without.
int TextToInt(const std::u16string& text);
std::u16string IntText(int value);

} // namespace editor::panels
