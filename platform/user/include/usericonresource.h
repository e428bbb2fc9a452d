#pragma once

// Icon "resources": pictures a program registers in code (user::RegisterIconResource) under a
// module and a name, which LoadIconW (winuser.h: the shared icon at SM_CXICON x SM_CYICON) and
// LoadImageW load at the asked size.

#include "winuser.h"

#include <functional>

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
