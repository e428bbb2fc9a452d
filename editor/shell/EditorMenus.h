#pragma once

// The editor's popup menus as data: items, the greying rules and the edit commands their items
// send. Shown through the skinned menus (the windows attach themselves to the menu hook).

#include "wintypes.h"
#include "winuser.h"

#include <set>
#include <span>
#include <string>
#include <vector>

namespace editor {

struct MenuItem {
    UINT id; // 0: separator
    const char16_t* text;
};

// Menu command ids.
constexpr UINT kMenuSave = 32820;
constexpr UINT kMenuSaveAs = 32787;
constexpr UINT kMenuSaveCopy = 32940;
constexpr UINT kMenuWorkspaceActualSize = 32821;
constexpr UINT kMenuWorkspaceFit = 32823;
constexpr UINT kMenuWorkspaceCopy = 32824;
constexpr UINT kMenuWorkspaceExplorer = 32825;
constexpr UINT kMenuWorkspaceSaveAs = 32826;
constexpr UINT kMenuWorkspaceWallpaper = 32827;
constexpr UINT kMenuWorkspaceRemove = 32819;
// The top toolbar's list menu (the photo basket, or the photos being edited) and view-mode menu.
constexpr UINT kMenuListAll = 32811;
constexpr UINT kMenuListEdited = 32812;
constexpr UINT kMenuViewEdited = 32817;
constexpr UINT kMenuViewOriginal = 32818;
constexpr UINT kMenuViewBoth = 32819;
// The collage bottom bar's fit menu: fit width, fit height, the whole collage.
constexpr UINT kMenuFitWidth = 32941;
constexpr UINT kMenuFitHeight = 32942;
constexpr UINT kMenuFitLayout = 32943;
// The main window's menu.
constexpr UINT kMenuLogin = 32800;
constexpr UINT kMenuLogout = 32801;
constexpr UINT kMenuOpenViewer = 32807;
constexpr UINT kMenuWallpaper = 32788;
constexpr UINT kMenuPrint = 32802;
constexpr UINT kMenuHelp = 32803;
constexpr UINT kMenuExit = 32805;
// The collage canvas's menus: its background and a cell.
constexpr UINT kMenuLayoutActualSize = 32858;
constexpr UINT kMenuLayoutFit = 32838;
constexpr UINT kMenuLayoutSaveAs = 32840;
constexpr UINT kMenuLayoutFill = 32846;
constexpr UINT kMenuLayoutEmpty = 32844;
constexpr UINT kMenuCellRemove = 32849;
constexpr UINT kMenuCellRotateRight = 32852;
constexpr UINT kMenuCellRotateLeft = 32854;
constexpr UINT kMenuCellRemoveFromBasket = 32857;
// The canvas menu's click-statistics index (kind 22), -1 for an id that is not the menu's.
int WorkspaceMenuClickIndex(UINT id);

// The range of menu commands the windows hand to their menus.
constexpr UINT kFirstMenuCommand = 32774;
constexpr UINT kLastMenuCommand = 33000;

// The save button's menu.
std::span<const MenuItem> SaveAsMenuItems();
// The canvas's menu.
std::span<const MenuItem> WorkspaceMenuItems();

// The top toolbar's list menu and view-mode menu; the collage bottom bar's fit menu.
std::span<const MenuItem> EditTypeMenuItems();
std::span<const MenuItem> ViewModeMenuItems();
std::span<const MenuItem> ZoomTypeMenuItems();
// The main window's menu: the sign-in item or, while signed in, the sign-out item.
std::vector<MenuItem> MainMenuItems(bool signedIn);
// The product's page in the portal's help centre, on the ID service's host of the account
// settings (where the suite's other help pages are).
std::u16string HelpPageAddress();
// Its click-statistics index (kind 22) and its edit command (0 for the items the window runs
// itself: sign in and out, help, exit); index -1 for an id that is not the menu's.
struct MainMenuAction {
    int clickIndex;
    int editCommand;
};
MainMenuAction MainMenuActionOf(UINT id);

std::span<const MenuItem> LayoutBgMenuItems();
std::span<const MenuItem> LayoutCellMenuItems();
// Save as is greyed while the collage holds no photo; a cell's items while it is empty.
std::set<UINT> LayoutBgMenuGreyed(bool canSave);
std::set<UINT> LayoutCellMenuGreyed(bool cellEmpty);

// The text of an item of the menu (empty when it has none).
std::u16string MenuItemText(std::span<const MenuItem> items, UINT id);

// What decides the greying.
struct MenuState {
    bool editWindowCurrent { true }; // else the photo basket
    bool cloudPhoto { false }; // the shown photo is a cloud-drive photo
    int markedPhotos { 0 }; // marked in the current list
};
std::set<UINT> SaveAsMenuGreyed(const MenuState& state);
std::set<UINT> WorkspaceMenuGreyed(const MenuState& state);
// The main menu: in the photo-edit window's collage mode what needs a photo; over the photo
// basket save as unless exactly one photo is marked, and the copy always.
struct MainMenuState {
    bool editWindowCurrent { true };
    bool collageMode { false };
    int markedPhotos { 0 };
};
std::set<UINT> MainMenuGreyed(const MainMenuState& state);
// The list menu greys the photos being edited while none is.
std::set<UINT> EditTypeMenuGreyed(bool anyModified);

// The edit command of a menu command (0: none); the canvas menu's zoom and copy are the window's.
int EditCommandOfMenu(UINT command);

// Shows the menu at the screen point and answers the chosen command (0 for none); `radio` is the
// item that carries the radio mark (0: none).
UINT ShowEditorMenu(HWND owner, std::span<const MenuItem> items, const std::set<UINT>& greyed, POINT screen, UINT flags,
    UINT radio = 0);

} // namespace editor
