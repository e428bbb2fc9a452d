#pragma once

// The login dialog's own controls and its message window: a check box drawn from image strips
// with a label picture, an edit with its own colours and border, and the window laid over the
// dialog for every message, built from a list of drawers. The rules they follow are in
// LoginDialogRules.h.

#include "account/LoginDialogRules.h"

#include "Grafolo.h"
#include "SkinFont.h"
#include "atlwin.h"
#include "buttons/CImageButton.h"

#include <memory>
#include <string>
#include <vector>

namespace account {

// A picture of the asset package ("/Assets/Images/Login/…"); null when missing.
ATL::CImage* LoginPicture(const char16_t* path);

class CSkinCheckbox : public CWindowImpl<CSkinCheckbox> {
public:
    BEGIN_MSG_MAP(CSkinCheckbox)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_ENABLE, OnEnable)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBackground)
    MESSAGE_HANDLER(WM_MOUSEMOVE, OnMouseMove)
    MESSAGE_HANDLER(WM_MOUSELEAVE, OnMouseLeave)
    END_MSG_MAP()

    void SetBkColor(COLORREF colour) { m_background = colour; }
    void SetLabelImage(ATL::CImage* picture, const GUID& format);
    // Null: the 8-point Gothic face of the fonts archive.
    void SetFont(HFONT font);
    bool IsChecked() const { return m_hWnd && ::SendMessageW(m_hWnd, BM_GETCHECK, 0, 0) == BST_CHECKED; }
    void SetChecked(bool on) { ::SendMessageW(m_hWnd, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0); }
    // The strip image the box shows now: 3 disabled, 1 under the mouse, 2 checked, 0 not.
    int StateIndex() const;

private:
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEnable(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEraseBackground(UINT, WPARAM, LPARAM, BOOL&) { return 1; }
    LRESULT OnMouseMove(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnMouseLeave(UINT, WPARAM, LPARAM, BOOL&);
    void LoadBoxImages();

    CGDIPImageList m_off;
    CGDIPImageList m_on;
    int m_hover { 0 };
    HFONT m_font { nullptr };
    skin::CSkinFont m_defaultFont;
    CGDIPImage m_label;
    COLORREF m_text { RGB(134, 134, 134) };
    COLORREF m_disabledText { RGB(195, 195, 195) };
    COLORREF m_background { RGB(255, 255, 255) };
};

// An edit that draws a 1-pixel border of its own colour over its client edge. The dialog
// chooses its text colour (placeholder grey or input dark).
class CCtlColorEdit : public CWindowImpl<CCtlColorEdit> {
public:
    BEGIN_MSG_MAP(CCtlColorEdit)
    MESSAGE_HANDLER(WM_NCPAINT, OnNcPaint)
    MESSAGE_HANDLER(WM_GETTEXT, OnGetText)
    END_MSG_MAP()

    COLORREF TextColour() const { return m_text; }
    // While *guard is set the edit answers WM_GETTEXT with nothing: no other window reads
    // the password through messages.
    void GuardText(const bool* guard) { m_guard = guard; }
    void SetTextColour(COLORREF colour) { m_text = colour; }

private:
    LRESULT OnNcPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnGetText(UINT, WPARAM, LPARAM, BOOL&);

    const bool* m_guard { nullptr };
    COLORREF m_text { RGB(98, 129, 174) };
    COLORREF m_border { RGB(159, 183, 211) };
};

// The one-time-password field: digits only (ES_NUMBER); while it is empty and unfocused it
// shows its placeholder.
class COtpEdit : public CWindowImpl<COtpEdit> {
public:
    BEGIN_MSG_MAP(COtpEdit)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    END_MSG_MAP()

private:
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
};

// One step of the message window's picture.
class IUIDrawer {
public:
    virtual ~IUIDrawer() = default;
    virtual void Draw(HDC dc, const RECT& client) = 0;
    int visible { 1 };
};

// The window laid over the login dialog for a message: the dialog darkened, a white panel, an
// exclamation mark, the text and an OK button. Closing it (OK, Enter, Esc) posts WM_USER with
// the panel code to the dialog when the code is not 0.
class CLoginMsgWnd : public CWindowImpl<CLoginMsgWnd> {
public:
    DECLARE_WND_CLASS(u"GlimmoraLoginMessage")

    BEGIN_MSG_MAP(CLoginMsgWnd)
    MESSAGE_HANDLER(WM_CREATE, OnCreate)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBackground)
    MESSAGE_HANDLER(WM_KEYDOWN, OnKeyDown)
    MESSAGE_HANDLER(WM_COMMAND, OnCommand)
    END_MSG_MAP()

    CLoginMsgWnd(HWND notify, int contentOffset);
    ~CLoginMsgWnd() override;

    void SetMessage(const std::u16string& text);
    void SetPanelCode(int code) { m_panelCode = code; }
    const std::u16string& Text() const { return m_text; }
    HWND OkButton() const { return m_ok.m_hWnd; }
    // Closes as OK does.
    void Close();

private:
    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEraseBackground(UINT, WPARAM, LPARAM, BOOL&) { return 1; }
    LRESULT OnKeyDown(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnCommand(UINT, WPARAM, LPARAM, BOOL&);

    HWND m_notify;
    int m_offset;
    int m_panelCode { 0 };
    std::u16string m_text;
    std::vector<std::unique_ptr<IUIDrawer>> m_drawers;
    skin::CImageButton m_ok;
    skin::CSkinFont m_font;
};

// Cuts the four corner pixels off the window's region.
void SetRoundedRegion(HWND window);
// Four 1-pixel lines: top and left in `first`, right and bottom in `second`.
void DrawFrameRect(HDC dc, int x, int y, int w, int h, COLORREF first, COLORREF second);

} // namespace account
