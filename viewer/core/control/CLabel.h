#pragma once

// A static text control of a dialog that paints itself: colours, font, solid or gradient
// background, transparency, a second raised or sunken text pass, flashing, and a click that
// notifies the parent or opens the link target the program gave it. The label's own text is
// never handed to the shell: a dialog may show text that came from outside.

#include "atlwin.h"
#include "wingdi.h"

#include <string>

constexpr UINT kLabelClickNotify = 0x8200;

class CLabel : public CWindowImpl<CLabel> {
public:
    CLabel() = default;
    ~CLabel() override;

    // Binds to an existing control by subclassing it; 1 on success.
    int BindToControl(HWND control);

    CLabel& SetBackground(COLORREF colour, COLORREF endColour = 0, int gradient = 0);
    CLabel& SetForeground(COLORREF colour);
    CLabel& SetLabelText(LPCWSTR text);
    CLabel& SetBold(int bold);
    CLabel& SetUnderline(int on);
    CLabel& SetItalic(int on);
    CLabel& SetTransparentMode(int on);
    // `notify` 1: a left click sends the parent WM_NOTIFY code 0x8200.
    CLabel& SetClickMode(int link, int notify);
    CLabel& SetShadowText(int on, int direction);
    CLabel& SetShadowColor(COLORREF colour);
    // What a click without the notify flag opens; nothing is opened without one.
    CLabel& SetLinkTarget(const std::u16string& target);
    void Refresh();

    int IsSelfPainting() const { return m_selfPaint; }
    COLORREF GetTextColour() const { return m_text; }
    HFONT GetFont() const { return m_font; }
    const LOGFONTW& GetLogFont() const { return m_logFont; }

    // Bands from `start` to `end` colour, as many as the rectangle is wide at most.
    static void PaintGradient(HDC dc, const RECT& rect, COLORREF start, COLORREF end, int bands);

    BEGIN_MSG_MAP(CLabel)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_SYSCOLORCHANGE, OnSysColorChange)
    MESSAGE_HANDLER(WM_TIMER, OnTimer)
    MESSAGE_HANDLER(WM_LBUTTONDOWN, OnLButtonDown)
    END_MSG_MAP()

private:
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL& handled);
    LRESULT OnSysColorChange(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnTimer(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnLButtonDown(UINT, WPARAM, LPARAM, BOOL&);
    void RebuildFont();
    void Draw(HDC dc, const RECT& rect);

    COLORREF m_text { GetSysColor(COLOR_WINDOWTEXT) };
    COLORREF m_highlight { 0xFFFFFF };
    HBRUSH m_defaultBrush { CreateSolidBrush(GetSysColor(COLOR_BTNFACE)) };
    HBRUSH m_background { nullptr };
    COLORREF m_backgroundColour { 0 };
    HFONT m_font { nullptr };
    LOGFONTW m_logFont {};
    int m_flashState { 0 };
    int m_link { 1 };
    int m_notify { 0 };
    int m_transparent { 0 };
    int m_secondPass { 0 };
    int m_secondDirection { 0 };
    int m_selfPaint { 1 };
    int m_gradient { 0 };
    COLORREF m_gradientEnd { 0 };
    COLORREF m_gradientStart { 0 };
    std::u16string m_linkTarget;
};
