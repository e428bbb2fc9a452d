#pragma once

// Menu objects shared by the menu functions and the popup menu window.

#include "winuser.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace user::detail {

struct MenuItem {
    UINT type { MFT_STRING };
    UINT state { 0 };
    UINT id { 0 };
    HMENU subMenu { nullptr };
    HBITMAP checked { nullptr };
    HBITMAP unchecked { nullptr };
    HBITMAP bitmap { nullptr };
    ULONG_PTR data { 0 };
    std::u16string text;
    // Layout of the shown popup, client coordinates.
    RECT rect {};
};

struct Menu {
    HMENU handle { nullptr };
    bool popup { false };
    std::vector<MenuItem> items;
    DWORD style { 0 };
    UINT cyMax { 0 };
    HBRUSH background { nullptr };
    DWORD helpId { 0 };
    ULONG_PTR data { 0 };
};

std::recursive_mutex& MenuLock();
// With MenuLock() held; null (and ERROR_INVALID_MENU_HANDLE) for a bad handle.
Menu* FindMenu(HMENU menu);
// The menu and index of an item by position, or by command searched through submenus.
bool LocateItem(HMENU menu, UINT item, bool byPosition, Menu*& owner, size_t& index);

// The text of a label without its mnemonic marks, and the mnemonic in upper case (0 when none).
WCHAR MnemonicOf(std::u16string_view text);

void RegisterMenuClass();

} // namespace user::detail
