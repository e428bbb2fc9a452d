/*
 * Declares the calls through which window code gets a device context, draws with GDI and gives the
 * context back, while a window's update region tracks what still needs repainting. It holds
 * declarations and compile-time constants, with no state of its own. The DCX_, SW_, ULW_ and PRF_
 * groups are single-bit values, combined with | and passed as the flags of the call or message
 * they accompany.
 */
#pragma once

// Painting: device contexts over each top-level window's surface, update regions, scrolling,
// window regions, layered windows and the non-client metrics. Included by winuser.h.

#include "wingdi.h"
#include "wintypes.h"

HDC GetDC(HWND hwnd);
HDC GetWindowDC(HWND hwnd);
// Flags for GetDCEx; they combine, so DCX_WINDOW | DCX_CLIPSIBLINGS is 0x11. DCX_EXCLUDERGN and
// DCX_INTERSECTRGN say how the `clip` argument is applied.
constexpr DWORD DCX_WINDOW = 0x00000001;
constexpr DWORD DCX_CACHE = 0x00000002;
constexpr DWORD DCX_CLIPCHILDREN = 0x00000008;
constexpr DWORD DCX_CLIPSIBLINGS = 0x00000010;
constexpr DWORD DCX_PARENTCLIP = 0x00000020;
constexpr DWORD DCX_EXCLUDERGN = 0x00000040;
constexpr DWORD DCX_INTERSECTRGN = 0x00000080;
constexpr DWORD DCX_LOCKWINDOWUPDATE = 0x00000400;
HDC GetDCEx(HWND hwnd, HRGN clip, DWORD flags);
// Pairs with GetDC, GetWindowDC and GetDCEx: pass the same window and the HDC that call returned.
int ReleaseDC(HWND hwnd, HDC hdc);
HWND WindowFromDC(HDC hdc);

BOOL InvalidateRgn(HWND hwnd, HRGN region, BOOL erase);
BOOL ValidateRgn(HWND hwnd, HRGN region);
int GetUpdateRgn(HWND hwnd, HRGN region, BOOL erase);

constexpr UINT SW_SCROLLCHILDREN = 0x0001;
constexpr UINT SW_INVALIDATE = 0x0002;
constexpr UINT SW_ERASE = 0x0004;
constexpr UINT SW_SMOOTHSCROLL = 0x0010;
int ScrollWindowEx(
    HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN update, LPRECT updateRect, UINT flags);
BOOL ScrollWindow(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip);

// The window takes ownership of the region (window coordinates); null removes it.
int SetWindowRgn(HWND hwnd, HRGN region, BOOL redraw);
int GetWindowRgn(HWND hwnd, HRGN region);
int GetWindowRgnBox(HWND hwnd, LPRECT rect);

constexpr DWORD ULW_COLORKEY = 0x00000001;
constexpr DWORD ULW_ALPHA = 0x00000002;
constexpr DWORD ULW_OPAQUE = 0x00000004;
BOOL UpdateLayeredWindow(HWND hwnd, HDC screen, POINT* dst, SIZE* size, HDC src, POINT* srcPt, COLORREF key,
    BLENDFUNCTION* blend, DWORD flags);

HBRUSH GetSysColorBrush(int index);

// WM_PRINT / WM_PRINTCLIENT flags.
constexpr LPARAM PRF_CHECKVISIBLE = 0x00000001;
constexpr LPARAM PRF_NONCLIENT = 0x00000002;
constexpr LPARAM PRF_CLIENT = 0x00000004;
constexpr LPARAM PRF_ERASEBKGND = 0x00000008;
constexpr LPARAM PRF_CHILDREN = 0x00000010;
constexpr LPARAM PRF_OWNED = 0x00000020;
BOOL PrintWindow(HWND hwnd, HDC hdc, UINT flags);

constexpr UINT SPI_GETNONCLIENTMETRICS = 0x0029;
// The record for SPI_GETNONCLIENTMETRICS. The caller sets cbSize to the structure's size before
// asking, so fields must keep their order and types.
struct NONCLIENTMETRICSW {
    UINT cbSize;
    int iBorderWidth;
    int iScrollWidth;
    int iScrollHeight;
    int iCaptionWidth;
    int iCaptionHeight;
    LOGFONTW lfCaptionFont;
    int iSmCaptionWidth;
    int iSmCaptionHeight;
    LOGFONTW lfSmCaptionFont;
    int iMenuWidth;
    int iMenuHeight;
    LOGFONTW lfMenuFont;
    LOGFONTW lfStatusFont;
    LOGFONTW lfMessageFont;
    int iPaddedBorderWidth;
};
using LPNONCLIENTMETRICSW = NONCLIENTMETRICSW*;
