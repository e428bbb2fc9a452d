#pragma once

// Pieces the system control classes share: per-window state behind the first extra bytes,
// notifications to the parent, colours from WM_CTLCOLOR*, fonts.

#include "winuser.h"
#include "wingdi.h"

#include <memory>
#include <string>

namespace user::ctl {

// Every control class keeps a pointer to its state in the first window extra bytes;
// superclasses add their bytes after these.
constexpr int kStateBytes = sizeof(void*);

template <class T> T* StateOf(HWND hwnd)
{
    return reinterpret_cast<T*>(GetWindowLongPtrW(hwnd, 0));
}

template <class T> T* CreateState(HWND hwnd)
{
    auto owned = std::make_unique<T>();
    T* raw = owned.release();
    SetWindowLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(raw));
    return raw;
}

template <class T> void DestroyState(HWND hwnd)
{
    std::unique_ptr<T> owned(StateOf<T>(hwnd));
    SetWindowLongPtrW(hwnd, 0, 0);
}

ATOM RegisterControlClass(LPCWSTR name, WNDPROC proc, UINT style, int cursorId, HBRUSH background = nullptr);

DWORD StyleOf(HWND hwnd);
// The window that gets the control's WM_COMMAND, WM_CTLCOLOR*, WM_DRAWITEM: its parent.
HWND NotifyTarget(HWND hwnd);
void NotifyCommand(HWND hwnd, WORD code);
// Sends WM_CTLCOLOR* to the parent; without an answer the colours DefWindowProc would give.
HBRUSH ControlColor(HWND hwnd, HDC hdc, UINT message);
// The default colours of a WM_CTLCOLOR* message, as DefWindowProc answers it.
HBRUSH DefaultControlColor(HDC hdc, UINT message);
// The font a control draws with: the one given by WM_SETFONT, else the stock GUI font.
HFONT DrawingFont(HFONT set);
RECT ClientRect(HWND hwnd);
// A held press repeats: sets the timer's next tick `ms` on and answers where the pointer is
// now, in client coordinates.
POINT RearmRepeat(HWND hwnd, UINT_PTR timer, UINT ms);
std::u16string WindowText(HWND hwnd);
int TextHeight(HDC hdc);

// Sends WM_DRAWITEM to the parent.
void SendDrawItem(
    HWND hwnd, UINT type, UINT itemId, UINT action, UINT state, HDC hdc, const RECT& rect, ULONG_PTR data);

// WM_PAINT and WM_PRINTCLIENT: `paint(hdc)` into the DC of wParam when one is given, else
// between BeginPaint and EndPaint.
template <class PaintFn> LRESULT PaintClient(HWND hwnd, WPARAM wParam, PaintFn paint)
{
    if (wParam) {
        paint(reinterpret_cast<HDC>(wParam));
        return 0;
    }
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    paint(hdc);
    EndPaint(hwnd, &ps);
    return 0;
}

// BM_GETIMAGE and STM_GETIMAGE: the bitmap or icon a control's state keeps, by image type.
template <class State> LRESULT ImageOfType(const State& s, WPARAM type)
{
    if (type == IMAGE_BITMAP)
        return reinterpret_cast<LRESULT>(s.bitmap);
    if (type == IMAGE_ICON)
        return reinterpret_cast<LRESULT>(s.icon);
    return 0;
}

// Draws a bitmap centred in `area` (nothing for a null or unknown handle).
void DrawBitmapCentred(HDC hdc, HBITMAP bitmap, const RECT& area);

} // namespace user::ctl

namespace user::detail {
void RegisterButtonClass();
void RegisterStaticClass();
void RegisterScrollBarClass();
void RegisterListBoxClasses();
void RegisterComboBoxClass();
void RegisterCommonControlClasses();
void RegisterTooltipClass();
void RegisterProgressClass();
void RegisterUpDownClass();
void RegisterTrackbarClass();
// Non-client scroll bars of a window (WS_HSCROLL/WS_VSCROLL): DefWindowProc's share.
void PaintWindowScrollBars(HWND hwnd, HDC windowDC);
bool WindowScrollBarMouseDown(HWND hwnd, LRESULT hit, POINT screen);
// Mouse and timer messages of a window whose own scroll bar is being dragged or held;
// true when eaten.
bool FilterWindowScrollTracking(const MSG& msg);
void ForgetWindowScrollBars(HWND hwnd);
} // namespace user::detail
