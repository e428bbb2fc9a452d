#pragma once

// Icons: colour and mask pixels kept by the window manager, drawn through GDI. Included by
// winuser.h. Stock icons (LoadIconW(nullptr, IDI_*)) are drawn by us and are never destroyed.
//
// Icon "resources" are pictures registered in code (user::RegisterIconResource) under a module
// and a name, loaded by LoadIconW and LoadImageW at the asked size.

#include "wingdi.h"
#include "wintypes.h"

#include <functional>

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

// ---- Icons from resources ----------------------------------------------------------------

constexpr UINT LR_DEFAULTCOLOR = 0x00000000;
constexpr UINT LR_MONOCHROME = 0x00000001;
constexpr UINT LR_LOADFROMFILE = 0x00000010;
constexpr UINT LR_LOADTRANSPARENT = 0x00000020;
constexpr UINT LR_DEFAULTSIZE = 0x00000040;
constexpr UINT LR_VGACOLOR = 0x00000080;
constexpr UINT LR_LOADMAP3DCOLORS = 0x00001000;
constexpr UINT LR_CREATEDIBSECTION = 0x00002000;
constexpr UINT LR_SHARED = 0x00008000;

// A null instance names the stock icons (IDI_*); any other the module's registered icons.
// Width or height 0: SM_CXICON/SM_CYICON with LR_DEFAULTSIZE, else the picture's own.
// LR_SHARED answers the same handle for the same icon and size each time, and DestroyIcon
// leaves it alone; without it the caller destroys the new icon. Only IMAGE_ICON is loaded
// (ERROR_RESOURCE_TYPE_NOT_FOUND otherwise); an unknown name fails with
// ERROR_RESOURCE_NAME_NOT_FOUND.
HANDLE LoadImageW(HINSTANCE instance, LPCWSTR name, UINT type, int cx, int cy, UINT flags);
// The shared icon at SM_CXICON x SM_CYICON.
HICON LoadIconW(HINSTANCE instance, LPCWSTR name);

namespace user {

// Makes an icon resource's picture: a new icon of any size, which the resource takes over, or
// null while it cannot be made (the next load asks again). Called at the first load, not at
// registration, so a picture from a package opened later is fine.
using IconPicture = std::function<HICON()>;

// Makes `picture` loadable by LoadIconW/LoadImageW from `module` (null: the program's,
// GetModuleHandleW(nullptr)) under `name` (MAKEINTRESOURCEW(id) or a string, without case).
// Registering a name again replaces the picture for later loads; icons handed out stay.
void RegisterIconResource(HMODULE module, LPCWSTR name, IconPicture picture);

// Sets the window's big and small icons (WM_SETICON) to the program's icon `name`, shared, at
// SM_CXICON and SM_CXSMICON. False, and the icons unchanged, when the program has no such icon.
bool SetWindowIconsFromResource(HWND hwnd, LPCWSTR name);

} // namespace user
