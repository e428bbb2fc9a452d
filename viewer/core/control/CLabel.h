#pragma once

// A static text control of a dialog that paints itself: colours, font, solid or gradient
// background, transparency, a second raised or sunken text pass, flashing, and a click that
// notifies the parent or opens the link target the program gave it. The label's own text is
// never handed to the shell: a dialog may show text that came from outside.

#include "atlwin.h"
#include "wingdi.h"

#include <string>

namespace viewer {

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
    // A face of at most 31 characters, in the character set given.
    CLabel& SetFace(LPCWSTR face, BYTE charSet);
    // The font's size in points, at the screen's resolution.
    CLabel& SetPointSize(int points);
    CLabel& SetStaticEdge(int on);
    CLabel& SetFrameBorder(int on);
    CLabel& SetTransparentMode(int on);
    // Flashing every half second: the text (it vanishes into the background every other
    // tick) or the background (which paints the same in both states).
    CLabel& BlinkText(int on);
    CLabel& BlinkBackground(int on);
    // The hand over the label while the pointer is on it.
    CLabel& UseHandCursor();
    // `notify` 1: a left click sends the parent WM_NOTIFY code 0x8200.
    CLabel& SetClickMode(int link, int notify);
    CLabel& SetShadowText(int on, int direction);
    CLabel& SetShadowColor(COLORREF colour);
    // Turns the text `degrees` counter-clockwise about the label's centre, where its baseline
    // starts; `on` 0 draws it level again, in the static's own layout.
    CLabel& SetAngle(int degrees, int on);
    // What a click without the notify flag opens; nothing is opened without one.
    CLabel& SetLinkTarget(const std::u16string& target);
    void Refresh();

    int IsSelfPainting() const { return m_selfPaint; }
    COLORREF GetTextColour() const { return m_text; }
    int IsRotated() const { return m_rotated; }
    int GetFlashKind() const { return m_flashKind; }
    int GetFlashState() const { return m_flashState; }
    HFONT GetFont() const { return m_font; }
    const LOGFONTW& GetLogFont() const { return m_logFont; }

    // Bands from `start` to `end` colour, as many as the rectangle is wide at most.
    static void PaintGradient(HDC dc, const RECT& rect, COLORREF start, COLORREF end, int bands);

    BEGIN_MSG_MAP(CLabel)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_SYSCOLORCHANGE, OnSysColorChange)
    MESSAGE_HANDLER(WM_SETCURSOR, OnSetCursor)
    MESSAGE_HANDLER(WM_TIMER, OnTimer)
    MESSAGE_HANDLER(WM_LBUTTONDOWN, OnLButtonDown)
    END_MSG_MAP()

private:
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL& handled);
    LRESULT OnSysColorChange(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSetCursor(UINT, WPARAM, LPARAM, BOOL&);
    // Turns a window style bit on or off; the frame is redrawn when the style changed.
    void ChangeStyle(int index, LONG_PTR bit, int on);
    void StartFlash(int on, int kind);
    LRESULT OnTimer(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnLButtonDown(UINT, WPARAM, LPARAM, BOOL&);
    void RebuildFont();
    void Draw(HDC dc, const RECT& rect);
    void DrawTurnedText(HDC dc, const RECT& rect, LPCWSTR text, COLORREF colour);

    COLORREF m_text { GetSysColor(COLOR_WINDOWTEXT) };
    COLORREF m_highlight { 0xFFFFFF };
    HBRUSH m_defaultBrush { CreateSolidBrush(GetSysColor(COLOR_BTNFACE)) };
    HBRUSH m_background { nullptr };
    COLORREF m_backgroundColour { 0 };
    HFONT m_font { nullptr };
    LOGFONTW m_logFont {};
    static constexpr UINT_PTR kFlashTimer = 1;
    static constexpr UINT kFlashMs = 500;
    int m_flashState { 0 };
    bool m_flashRunning { false };
    // 0 none, 1 the text, 2 the background.
    int m_flashKind { 0 };
    HCURSOR m_linkCursor { nullptr };
    int m_link { 1 };
    int m_notify { 0 };
    int m_transparent { 0 };
    int m_secondPass { 0 };
    int m_secondDirection { 0 };
    int m_rotated { 0 };
    int m_selfPaint { 1 };
    int m_gradient { 0 };
    COLORREF m_gradientEnd { 0 };
    COLORREF m_gradientStart { 0 };
    std::u16string m_linkTarget;
};

} // namespace viewer
