#pragma once

// What the controls ask of an icon without copying its bitmaps out.

#include "user/UserBackend.h"
#include "winuser.h"

#include <string>

namespace user::detail {

// A resource name's key: "#<id>" for MAKEINTRESOURCEW ids, the text in capitals otherwise.
std::u16string ResourceKey(LPCWSTR name);

// The icon's own size; 0 x 0 for no icon.
SIZE IconSize(HICON icon);
// Draws the icon at its own size, centred in `area`.
void DrawIconCentred(HDC hdc, HICON icon, const RECT& area);

// The window's icons (WM_SETICON) are kept as window properties.
constexpr char16_t kBigIconProp[] = u"glimmora.icon.big";
constexpr char16_t kSmallIconProp[] = u"glimmora.icon.small";
// Hands the window's big icon to the native window it is shown in, when it has both.
void ApplyNativeIcon(HWND hwnd);

// What the display shows for a cursor: null hides the pointer, a LoadCursorW handle is the
// system's own, a made cursor its pixels. False for a handle that names no cursor.
bool CursorLookOf(HCURSOR cursor, CursorLook& shape);
// Hands SetCursor's new cursor to the display; an unknown handle leaves the pointer as it is.
void ApplyNativeCursor(HCURSOR cursor);

} // namespace user::detail
