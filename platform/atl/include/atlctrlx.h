/*
 * Turns the window messages of a superclassed BUTTON into three state bits and redraws at once
 * when a handler changes one, through a static_cast to T, which must therefore supply
 * DoPaint(HDC). A press runs through four handlers that share m_fPressed: button down takes the
 * capture and sets it, mouse moves switch it as the cursor crosses the edge, button up reads it,
 * and losing the capture clears it. Handlers that set handled to FALSE let the message travel on
 * to the system button, and the others end it here.
 */
#pragma once

// WTL's bitmap button template: a superclass of the system button that takes the capture on a
// press, keeps mouse-over, focus and pressed bits, tells its parent of a click with BN_CLICKED
// when released over it, relays mouse messages to a standard tooltip and lets the derived class
// paint (DoPaint). No system image list here: derived classes draw their own frames.

#include "atlwin.h"
#include "commctrl.h"
#include "winuserctl.h"

#include <string>

constexpr DWORD BMPBTN_HOVER = 0x00000001;
constexpr DWORD BMPBTN_AUTO3D_SINGLE = 0x00000002;
constexpr DWORD BMPBTN_AUTO3D_DOUBLE = 0x00000004;
constexpr DWORD BMPBTN_AUTOSIZE = 0x00000008;
constexpr DWORD BMPBTN_SHAREIMAGELISTS = 0x00000010;
constexpr DWORD BMPBTN_AUTOFIRE = 0x00000020;

template <class T, class TBase = CWindow, class TWinTraits = CControlWinTraits>
class CBitmapButtonImpl : public CWindowImpl<T, TBase, TWinTraits> {
public:
    using CWindowImpl<T, TBase, TWinTraits>::StartWindowProc;
    DECLARE_WND_SUPERCLASS(nullptr, u"BUTTON")

    enum { _nImageNormal = 0, _nImagePushed, _nImageFocusOrHover, _nImageDisabled, _nImageCount = 4 };

    DWORD m_dwExtendedStyle { BMPBTN_AUTOSIZE };
    // Image indexes, with -1 for no image. While the normal slot is -1, presses and the space key
    // go to the system button.
    int m_nImage[_nImageCount] { -1, -1, -1, -1 };
    HWND m_tip { nullptr };
    std::u16string m_tipText;
    // Unsigned matters for these one-bit fields: a signed one could read back as -1 and never
    // equal the 0 or 1 that OnMouseMove compares with.
    unsigned m_fMouseOver : 1 { 0 };
    unsigned m_fFocus : 1 { 0 };
    unsigned m_fPressed : 1 { 0 };

    explicit CBitmapButtonImpl(DWORD extendedStyle = BMPBTN_AUTOSIZE)
        : m_dwExtendedStyle(extendedStyle)
    {
    }

    DWORD GetBitmapButtonExtendedStyle() const { return m_dwExtendedStyle; }
    DWORD SetBitmapButtonExtendedStyle(DWORD style, DWORD mask = 0)
    {
        const DWORD old = m_dwExtendedStyle;
        // A zero mask replaces the whole style, otherwise just the masked bits change. From 0x08,
        // style 0x01 with mask 0x01 gives 0x09, but with mask 0 it gives 0x01 and autosize is
        // lost.
        m_dwExtendedStyle = mask ? (m_dwExtendedStyle & ~mask) | (style & mask) : style;
        return old;
    }
    void SetImages(int normal, int pushed = -1, int focusOrHover = -1, int disabled = -1)
    {
        m_nImage[_nImageNormal] = normal;
        m_nImage[_nImagePushed] = pushed;
        m_nImage[_nImageFocusOrHover] = focusOrHover;
        m_nImage[_nImageDisabled] = disabled;
    }
    // The standard tooltip keeps its own copy of the text.
    bool SetToolTipText(LPCWSTR text)
    {
        // Stored even without a tooltip window, so text set before creation returns false here and
        // is registered later by OnCreate.
        m_tipText = text ? text : u"";
        if (!m_tip)
            return false;
        ::SendMessageW(m_tip, TTM_ACTIVATE, TRUE, 0);
        TOOLINFOW tool {};
        tool.cbSize = sizeof tool;
        // The tool is identified by the button's own handle, and TTF_SUBCLASS lets the tooltip
        // watch the button's mouse messages without any forwarding here.
        tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        tool.hwnd = this->m_hWnd;
        tool.uId = reinterpret_cast<UINT_PTR>(this->m_hWnd);
        tool.lpszText = m_tipText.data();
        ::SendMessageW(m_tip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
        // The delete before this add drops an earlier registration under the same handle, so a
        // second call replaces the text; on the first call it finds nothing.
        return ::SendMessageW(m_tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool)) != 0;
    }

    BEGIN_MSG_MAP(CBitmapButtonImpl)
    MESSAGE_HANDLER(WM_CREATE, OnCreate)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBackground)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_PRINTCLIENT, OnPaint)
    MESSAGE_HANDLER(WM_SETFOCUS, OnFocus)
    MESSAGE_HANDLER(WM_KILLFOCUS, OnFocus)
    MESSAGE_HANDLER(WM_LBUTTONDOWN, OnLButtonDown)
    MESSAGE_HANDLER(WM_LBUTTONDBLCLK, OnLButtonDown)
    MESSAGE_HANDLER(WM_LBUTTONUP, OnLButtonUp)
    MESSAGE_HANDLER(WM_CAPTURECHANGED, OnCaptureChanged)
    MESSAGE_HANDLER(WM_ENABLE, OnEnable)
    MESSAGE_HANDLER(WM_MOUSEMOVE, OnMouseMove)
    MESSAGE_HANDLER(WM_MOUSELEAVE, OnMouseLeave)
    MESSAGE_HANDLER(WM_KEYDOWN, OnKey)
    MESSAGE_HANDLER(WM_KEYUP, OnKey)
    MESSAGE_HANDLER(WM_UPDATEUISTATE, OnUpdateUiState)
    END_MSG_MAP()

    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL& handled)
    {
        handled = FALSE;
        this->ModifyStyle(0, BS_OWNERDRAW);
        m_tip = ::CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
            CW_USEDEFAULT, this->m_hWnd, nullptr, nullptr, nullptr);
        if (!m_tipText.empty())
            SetToolTipText(m_tipText.c_str());
        return 0;
    }
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled)
    {
        // The tooltip is an owned popup, so it may already have gone with its owner; hence the
        // IsWindow test.
        if (m_tip && ::IsWindow(m_tip))
            ::DestroyWindow(m_tip);
        m_tip = nullptr;
        handled = FALSE;
        return 0;
    }
    // Claims the background is erased, which avoids flicker but leaves DoPaint to cover the whole
    // client area.
    LRESULT OnEraseBackground(UINT, WPARAM, LPARAM, BOOL&) { return 1; }
    LRESULT OnPaint(UINT msg, WPARAM wParam, LPARAM, BOOL&)
    {
        // WM_PRINTCLIENT brings its own device context in wParam, so BeginPaint and EndPaint are
        // for WM_PAINT alone.
        if (msg == WM_PRINTCLIENT) {
            static_cast<T*>(this)->DoPaint(reinterpret_cast<HDC>(wParam));
            return 0;
        }
        PAINTSTRUCT ps;
        HDC dc = ::BeginPaint(this->m_hWnd, &ps);
        static_cast<T*>(this)->DoPaint(dc);
        ::EndPaint(this->m_hWnd, &ps);
        return 0;
    }
    LRESULT OnFocus(UINT msg, WPARAM, LPARAM, BOOL& handled)
    {
        m_fFocus = msg == WM_SETFOCUS ? 1 : 0;
        ::InvalidateRect(this->m_hWnd, nullptr, FALSE);
        ::UpdateWindow(this->m_hWnd);
        handled = FALSE;
        return 0;
    }
    // Also receives double clicks, so the second press of a fast pair counts as a normal press.
    LRESULT OnLButtonDown(UINT, WPARAM, LPARAM, BOOL& handled)
    {
        if (m_nImage[_nImageNormal] == -1) {
            handled = FALSE; // no images yet: the system button takes it
            return 0;
        }
        ::SetCapture(this->m_hWnd);
        if (!m_fPressed) {
            m_fPressed = 1;
            Repaint();
        }
        return 0;
    }
    LRESULT OnLButtonUp(UINT, WPARAM, LPARAM, BOOL& handled)
    {
        if (::GetCapture() != this->m_hWnd) {
            handled = FALSE;
            return 0;
        }
        // Must come before ReleaseCapture, which sends WM_CAPTURECHANGED and so clears m_fPressed;
        // released first, no click would be sent. A release outside finds the bit already 0 from
        // OnMouseMove.
        if (m_fPressed)
            ::SendMessageW(::GetParent(this->m_hWnd), WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(this->m_hWnd), BN_CLICKED),
                reinterpret_cast<LPARAM>(this->m_hWnd));
        ::ReleaseCapture();
        return 0;
    }
    // The one place that ends a press, whether by button up or because another window took the
    // capture; in the latter case no click follows.
    LRESULT OnCaptureChanged(UINT, WPARAM, LPARAM, BOOL& handled)
    {
        if (m_fPressed) {
            m_fPressed = 0;
            Repaint();
        }
        handled = FALSE;
        return 0;
    }
    LRESULT OnEnable(UINT, WPARAM, LPARAM, BOOL& handled)
    {
        // WM_ENABLE arrives after the enabled state has changed, so DoPaint can already query the
        // new one.
        Repaint();
        handled = FALSE;
        return 0;
    }
    LRESULT OnMouseMove(UINT, WPARAM, LPARAM lParam, BOOL& handled)
    {
        if (::GetCapture() == this->m_hWnd) {
            POINT p { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) };
            ::ClientToScreen(this->m_hWnd, &p);
            RECT r {};
            ::GetWindowRect(this->m_hWnd, &r);
            // PtInRect leaves out the right and bottom edges: with a window from x 100 to 180, 179
            // is inside and 180 is outside.
            const unsigned inside = PtInRect(&r, p) ? 1 : 0;
            if (m_fPressed != inside) {
                m_fPressed = inside;
                Repaint();
            }
        } else if ((m_dwExtendedStyle & BMPBTN_HOVER) && !m_fMouseOver) {
            m_fMouseOver = 1;
            Repaint();
            // Leave tracking ends after one WM_MOUSELEAVE, so it is requested anew on each entry,
            // when m_fMouseOver goes from 0 to 1.
            TRACKMOUSEEVENT track { sizeof track, TME_LEAVE, this->m_hWnd, 0 };
            TrackMouseEvent(&track);
        }
        handled = FALSE;
        return 0;
    }
    LRESULT OnMouseLeave(UINT, WPARAM, LPARAM, BOOL&)
    {
        if (m_fMouseOver) {
            m_fMouseOver = 0;
            Repaint();
        }
        return 0;
    }
    LRESULT OnKey(UINT, WPARAM wParam, LPARAM, BOOL& handled)
    {
        // Swallows both key down and key up, so the system button never starts a press of its own.
        if (wParam == VK_SPACE && m_nImage[_nImageNormal] != -1)
            return 0; // no keyboard click
        handled = FALSE;
        return 0;
    }
    LRESULT OnUpdateUiState(UINT, WPARAM, LPARAM, BOOL&) { return 0; }

protected:
    // UpdateWindow paints before returning, so callers must change their state bits first.
    void Repaint()
    {
        ::InvalidateRect(this->m_hWnd, nullptr, FALSE);
        ::UpdateWindow(this->m_hWnd);
    }
};
