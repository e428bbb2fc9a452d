#pragma once

// The menus and keyboard tables of the viewer's windows live with the viewer's dialogs; the
// program installs them here. Without them the main-menu button shows nothing, menu commands
// are not handled and no window has a popup menu or accelerator keys.

#include "wintypes.h"

#include <string>

namespace viewer {

class IViewerMenus {
public:
    virtual ~IViewerMenus() = default;
    // The menus and accelerators of window type 0 (browser) or 1 (image view); other types
    // change nothing.
    virtual void SelectForWindowType(int type) = 0;
    // The program menu for `owner` at a screen point; false when there is no target.
    virtual bool PopupMainMenu(HWND owner, int x, int y) = 0;
    // A menu command (32774 to 33000) that came to the frame: handed to the menu that was
    // shown last, else to the current target. False when not handled.
    virtual bool DispatchMenuCommand(int id) = 0;
    // A key of the thread's loop (WM_KEYDOWN, WM_SYSKEYDOWN); true only when a table maps it
    // and it was consumed.
    virtual bool TranslateKey(HWND target, UINT message, WPARAM key, LPARAM keyData) = 0;
    // The thumbnail list's menu for its selection, at a screen point.
    virtual void PopupListMenu(HWND list, int x, int y) = 0;

    // The folder header's menus. Its sort menu (the cloud drive's with `cloud`) at a screen
    // point; the choice comes back to `owner` as WM_COMMAND. False when there is none.
    virtual bool PopupSortMenu(HWND /*owner*/, int /*x*/, int /*y*/, bool /*cloud*/) { return false; }
    // A choice of the header's menus: the view-type menu, then the sort menu take it. False
    // when there are no such menus.
    virtual bool DispatchHeaderCommand(int /*id*/, bool /*cloud*/) { return false; }
    // The sort menu's remembered item, and that item's text in the menu (empty for the
    // directions and for items it does not hold).
    virtual void SetSortItem(int /*id*/, bool /*cloud*/) { }
    virtual std::u16string GetSortItemText(bool /*cloud*/) { return {}; }
};

IViewerMenus* GetViewerMenus();
// Not owned; null uninstalls.
void SetViewerMenus(IViewerMenus* menus);

} // namespace viewer
