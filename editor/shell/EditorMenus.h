#pragma once

// The editor's popup menus as data: items, the greying rules and the edit commands their items
// send. Shown through the skinned menus (the windows attach themselves to the menu hook).

#include "wintypes.h"
#include "winuser.h"

#include <set>
#include <span>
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

// The save button's menu.
std::span<const MenuItem> SaveAsMenuItems();
// The canvas's menu.
std::span<const MenuItem> WorkspaceMenuItems();

// What decides the greying.
struct MenuState {
    bool editWindowCurrent { true }; // else the photo basket
    bool cloudPhoto { false }; // the shown photo is a cloud-drive photo
    int markedPhotos { 0 }; // marked in the current list
};
std::set<UINT> SaveAsMenuGreyed(const MenuState& state);
std::set<UINT> WorkspaceMenuGreyed(const MenuState& state);

// The edit command of a menu command (0: none); the canvas menu's zoom and copy are the window's.
int EditCommandOfMenu(UINT command);

// Shows the menu at the screen point and answers the chosen command (0 for none).
UINT ShowEditorMenu(HWND owner, std::span<const MenuItem> items, const std::set<UINT>& greyed, POINT screen, UINT flags);

} // namespace editor
