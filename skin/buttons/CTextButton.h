/*
 * Superclasses the system BUTTON but answers its mouse, paint and erase messages itself, so the
 * stock class does not get those. The setters store what OnPaint reads later, and the text and
 * font flags meet in m_font, which both measures and draws.
 */
#pragma once

// A link-style text button: a filled rectangle with a centred caption that turns bold while
// the mouse is over it, an optional underline and rounded border, sized to its text.

#include "SkinFont.h"
#include "atlwin.h"

#include <string>

namespace skin {

class CTextButton : public CWindowImpl<CTextButton> {
public:
    DECLARE_WND_SUPERCLASS(u"SkinTextButton", u"BUTTON")

    static constexpr int kExtraWidth = 10;
    static constexpr int kExtraHeight = 6;

    BEGIN_MSG_MAP(CTextButton)
    MESSAGE_HANDLER(WM_MOUSEMOVE, OnMouseMove)
    MESSAGE_HANDLER(WM_MOUSELEAVE, OnMouseLeave)
    MESSAGE_HANDLER(WM_LBUTTONDOWN, OnLButtonDown)
    MESSAGE_HANDLER(WM_LBUTTONUP, OnLButtonUp)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBkgnd)
    END_MSG_MAP()

    CTextButton();

    void SetText(const std::u16string& text);
    void SetUnderline(bool underline);
    // This and the next four setters only store their value; it shows at the next paint, so a
    // caller changing a visible button invalidates it.
    void SetBackgroundColor(COLORREF colour) { m_background = colour; }
    void SetBorderColor(COLORREF colour) { m_borderColour = colour; }
    void SetTextColor(COLORREF colour) { m_textColour = colour; }
    void SetBorderWidth(int width) { m_borderWidth = width; }
    void SetCornerSize(int size) { m_corner = size; }
    int State() const { return m_state; }
    HFONT Font() const { return m_font.Get(); }

private:
    LRESULT OnMouseMove(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnMouseLeave(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnLButtonDown(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnLButtonUp(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
    // Nothing is erased here because OnPaint fills the whole client area anyway.
    LRESULT OnEraseBkgnd(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
    void FetchFont();

    std::u16string m_text;
    int m_state { 0 };
    bool m_tracking { false };
    // True from a press until the release or until the mouse leaves, whichever comes first.
    bool m_pressed { false };
    COLORREF m_background { RGB(255, 255, 255) };
    int m_borderWidth { 0 };
    int m_corner { 0 };
    COLORREF m_borderColour { RGB(216, 215, 215) };
    CSkinFont m_font;
    int m_underline { 0 };
    // Derived from m_state in OnPaint, so it can lag behind the state until the next paint.
    int m_bold { 0 };
    COLORREF m_textColour { 0 };
};

} // namespace skin
