#pragma once

// Icons: colour and mask pixels kept by the window manager, drawn through GDI. Included by
// winuser.h. Stock icons (LoadIconW(nullptr, IDI_*)) are drawn by us and are never destroyed.

#include "wingdi.h"
#include "wintypes.h"

#ifndef IDI_HAND
#define IDI_HAND MAKEINTRESOURCEW(32513)
#endif
#ifndef IDI_QUESTION
#define IDI_QUESTION MAKEINTRESOURCEW(32514)
#endif
#ifndef IDI_EXCLAMATION
#define IDI_EXCLAMATION MAKEINTRESOURCEW(32515)
#endif
#ifndef IDI_ASTERISK
#define IDI_ASTERISK MAKEINTRESOURCEW(32516)
#endif
#ifndef IDI_WINLOGO
#define IDI_WINLOGO MAKEINTRESOURCEW(32517)
#endif
#ifndef IDI_SHIELD
#define IDI_SHIELD MAKEINTRESOURCEW(32518)
#endif
#ifndef IDI_WARNING
#define IDI_WARNING IDI_EXCLAMATION
#endif
#ifndef IDI_ERROR
#define IDI_ERROR IDI_HAND
#endif
#ifndef IDI_INFORMATION
#define IDI_INFORMATION IDI_ASTERISK
#endif

struct ICONINFO {
    BOOL fIcon;
    DWORD xHotspot;
    DWORD yHotspot;
    HBITMAP hbmMask; // 1 = keep the background; twice the height when there is no colour
    HBITMAP hbmColor; // null for a monochrome icon; 32 bits with alpha for an alpha icon
};
using PICONINFO = ICONINFO*;

// The icon keeps copies of the pixels: the caller still owns and deletes both bitmaps.
HICON CreateIconIndirect(PICONINFO info);
// Fills new bitmaps the caller deletes: the colour one is a 32-bit DIB section, the mask 1 bit.
BOOL GetIconInfo(HICON icon, PICONINFO info);
BOOL DestroyIcon(HICON icon);
HICON CopyIcon(HICON icon);

constexpr UINT DI_MASK = 0x0001;
constexpr UINT DI_IMAGE = 0x0002;
constexpr UINT DI_NORMAL = 0x0003;
constexpr UINT DI_COMPAT = 0x0004;
constexpr UINT DI_DEFAULTSIZE = 0x0008;
constexpr UINT DI_NOMIRROR = 0x0010;
// Width or height 0: the icon's own (SM_CXICON/SM_CYICON with DI_DEFAULTSIZE). An alpha icon is
// blended; others are the mask ANDed, then the colour XORed. A flicker-free brush fills the
// rectangle first. Animated steps are not supported: only step 0 draws.
BOOL DrawIconEx(
    HDC hdc, int x, int y, HICON icon, int width, int height, UINT step, HBRUSH flickerFreeBrush, UINT flags);
BOOL DrawIcon(HDC hdc, int x, int y, HICON icon);
