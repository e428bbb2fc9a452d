#pragma once

// Popup menus of registered windows drawn in the suite's flat skin: a thread hook subclasses the
// menu windows ("#32768") to paint their frame, and each registered window's procedure is
// subclassed to turn its popups' items owner-drawn and draw them.

#include "SkinFont.h"
#include "winuser.h"
#include "winusermenu.h"

#include <string>

namespace skin {

// May draw into the item and move the rectangle's left edge past what it drew.
using SkinMenuDrawItemCallback = void (*)(HDC dc, DRAWITEMSTRUCT* item, RECT* rect);
// The width the item's content needs besides its label (0 for none).
using SkinMenuMeasureItemCallback = int (*)(HWND owner, MEASUREITEMSTRUCT* item);

} // namespace skin

namespace skinmenu {

inline constexpr COLORREF kBackground = RGB(251, 251, 252);
inline constexpr COLORREF kOutline = RGB(82, 86, 98);
inline constexpr COLORREF kText = RGB(46, 48, 54);
inline constexpr COLORREF kGrayText = RGB(189, 190, 192);
inline constexpr COLORREF kHighlight = RGB(227, 238, 249);
inline constexpr COLORREF kSeparator = RGB(217, 220, 226);
inline constexpr int kFrame = 4;
inline constexpr int kSeparatorHeight = 11;
inline constexpr int kExtraWidth = 20;
inline constexpr WCHAR kOldProcProperty[] = u"WNDPROP_OLDPROC";
inline constexpr UINT kMenuSizeMessage = 0x01E2;

} // namespace skinmenu

namespace skin {

class CSkinMenuDrawer {
public:
    CSkinMenuDrawer();
    virtual ~CSkinMenuDrawer() = default;

    void PreparePopup(HMENU menu);
    void MeasureItem(HWND owner, MEASUREITEMSTRUCT* item, SkinMenuMeasureItemCallback callback);
    void DrawItem(DRAWITEMSTRUCT* item, SkinMenuDrawItemCallback callback);
    void OnNcPaint(HWND menuWindow);
    void OnPrint(HWND menuWindow, HDC dc);
    void DrawFrame(HWND window, HDC dc);
    SIZE MeasureWidestText();
    SIZE MeasureText(const std::u16string& text);
    void DrawCheckMark(HDC dc, const RECT& rect, COLORREF colour);

    HFONT Font() const { return m_font.Get(); }
    SIZE Widest() const { return m_widest; }

private:
    CSkinFont m_font;
    SIZE m_widest {};
};

class CSkinMenu {
public:
    virtual ~CSkinMenu() = default;
    static CSkinMenuDrawer* Drawer();
    static HHOOK Hook();
};

bool CSkinMenu_InstallHook();
void CSkinMenu_RemoveHook();
// Subclasses the window; a window already registered keeps its first callbacks.
void CSkinMenu_AttachWindow(
    HWND window, SkinMenuDrawItemCallback draw = nullptr, SkinMenuMeasureItemCallback measure = nullptr);
// The viewer's form, with its flag byte: a registered window only gets the new flag.
void CSkinMenu_AttachWindow(HWND window, BYTE flag, SkinMenuDrawItemCallback draw, SkinMenuMeasureItemCallback measure);
// Forgets the window and gives it back the procedure it had when it was attached.
void CSkinMenu_DetachWindow(HWND window);
bool CSkinMenu_IsAttached(HWND window);

LRESULT SkinMenuHookProc(int code, WPARAM wParam, LPARAM lParam);
LRESULT SkinMenuWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT SkinMenuOwnerWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

} // namespace skin
