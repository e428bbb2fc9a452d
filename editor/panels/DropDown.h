#pragma once

// What the history and quick-edit drop-downs share: a pop-up under the side-bar button that
// owns it, a one-pixel border around a light inside with a double line under the list, image
// buttons with their captions, and the check whether the focus is still in one of its windows.

#include "buttons/CImageButton.h"
#include "scroll/CSkinScrollWnd.h"
#include "atlwin.h"

#include <vector>

namespace editor::panels::dropdown {

inline constexpr DWORD kPopupStyle = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
inline constexpr DWORD kChildStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
inline constexpr int kListHeight = 185;
inline constexpr int kButtonGap = 3;
inline constexpr UINT_PTR kFocusTimer = 1000;
inline constexpr UINT kFocusMs = 50;
inline constexpr WPARAM kOpenMakeCommand = 500;
inline constexpr WPARAM kClosedCommand = 503;
inline constexpr COLORREF kBorder = RGB(0x77, 0x77, 0x77);
inline constexpr COLORREF kInside = RGB(0xF3, 0xF3, 0xF3);
inline constexpr COLORREF kLineDark = RGB(0xB8, 0xB8, 0xB8);
inline constexpr COLORREF kLineLight = RGB(0xF9, 0xF9, 0xF9);

// The client area less the border.
RECT Inner(HWND window);
// Right edge on the anchor's right edge, top one pixel below its bottom, above other windows.
void PlaceUnder(HWND window, HWND anchor, int width, int height);
void Fill(HDC dc, const RECT& rect, COLORREF colour);
// The two lines (dark, then light) across the inner area from y = `top`.
void DoubleLine(HDC dc, const RECT& inner, int top);
// Border and inside.
void PaintFrame(HDC dc, HWND window);
// An image button of the package (four states side by side) at its image's size, its caption
// drawn over the image.
void CreateButton(HWND parent, skin::CImageButton& button, int id, const char16_t* asset, const char16_t* caption);
// Two buttons at their sizes, `gap` apart, centred in the inner area, their top at `top`.
void PlaceButtonPair(const RECT& inner, skin::CImageButton& left, skin::CImageButton& right, int top);
bool HasFocusIn(const std::vector<HWND>& own);
// The check a drop-down runs on kFocusTimer after it lost the focus: true when the focus has
// left all of `own` and no modal dialog of the drop-down is up; otherwise the check is armed
// again for later.
bool FocusLeft(HWND window, bool modal, const std::vector<HWND>& own);
// Wraps a drop-down's list in the skinned scroll bars of the history look.
void AttachListScroll(skin::CSkinScrollWnd& frame, HWND list);
// The list's frame when it has one, else the list.
HWND ListFrame(const skin::CSkinScrollWnd& frame, HWND list);
void Post(HWND notify, WPARAM command);

} // namespace editor::panels::dropdown
