/*
 * Implements the Win32 menu functions over a process-wide table that maps HMENU values to Menu
 * objects. One recursive mutex guards that table, the per-window system menus and the registered
 * resources. Item functions resolve their target under the lock, read or edit it, and, where a
 * shown menu must repaint, release the lock and pass the owning menu's handle to MenuChanged. Menu
 * templates are stored as flat rows and turned into a live tree through BuildLevel and the
 * ordinary append path. Submenus are linked by handle, not pointer, so a link is looked up again
 * when it is followed.
 */
#include "Menu.h"

#include "WindowManager.h"

#include <algorithm>
#include <cstddef>
#include <map>
#include <unordered_map>

namespace user::detail {

// Popup windows repaint when a shown menu changes (MenuWindow.cpp).
void MenuChanged(HMENU menu);

namespace {

struct MenuTable {
    // Held through unique_ptr so a Menu keeps its address when the hash table grows and rehashes.
    std::unordered_map<HMENU, std::unique_ptr<Menu>> menus;
    uintptr_t next { 0x40010 };
    std::map<HWND, HMENU> systemMenus;
};

MenuTable& Table()
{
    static MenuTable t;
    return t;
}

// The handle is a counter value, not an address: the first menu gets 0x40010, the next 0x40014. A
// stale handle therefore misses the table instead of reaching freed memory or a newer menu.
HMENU NewMenu(bool popup)
{
    std::lock_guard g(MenuLock());
    auto& t = Table();
    auto m = std::make_unique<Menu>();
    m->handle = reinterpret_cast<HMENU>(t.next);
    t.next += 4; // never reused within a run
    m->popup = popup;
    HMENU h = m->handle;
    t.menus.emplace(h, std::move(m));
    return h;
}

// Depth-first search that looks inside an item's submenu before testing the item itself, so with
// duplicate ids a match nested under an earlier item wins. `owner` and `index` are written only on
// a match. The depth limit ends the recursion should submenu handles form a loop.
bool FindByCommand(Menu* menu, UINT id, Menu*& owner, size_t& index, int depth)
{
    if (depth > 32)
        return false;
    for (size_t i = 0; i < menu->items.size(); ++i) {
        auto& item = menu->items[i];
        if (item.subMenu) {
            if (Menu* sub = FindMenu(item.subMenu); sub && FindByCommand(sub, id, owner, index, depth + 1))
                return true;
        }
        if (item.id == id && !(item.type & MFT_SEPARATOR)) {
            owner = menu;
            index = i;
            return true;
        }
    }
    return false;
}

// A string item has no bit of its own (MFT_STRING is zero), so it is recognised by the absence of
// the other kinds.
bool IsStringType(UINT type)
{
    return !(type & (MFT_BITMAP | MFT_SEPARATOR | MFT_OWNERDRAW));
}

// An item from AppendMenu/InsertMenu/ModifyMenu arguments.
MenuItem ItemFromFlags(UINT flags, UINT_PTR idNewItem, LPCWSTR newItem)
{
    MenuItem item;
    item.type = flags & (MF_MENUBARBREAK | MF_MENUBREAK | MF_RIGHTJUSTIFY);
    item.state = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE | MF_DEFAULT);
    if (flags & MF_POPUP) {
        item.subMenu = reinterpret_cast<HMENU>(idNewItem);
        // A popup's id is the low 32 bits of its submenu handle, so a search by command can also
        // find the popup item itself, for example with id 0x40010.
        item.id = static_cast<UINT>(idNewItem);
    } else {
        item.id = static_cast<UINT>(idNewItem);
    }
    // The kinds are tested in a fixed order: separator beats owner-draw, which beats bitmap, and
    // text is the fallback. This decides what `newItem` means: it is ignored, kept as a raw value,
    // cast to a bitmap handle, or copied as a string.
    if (flags & MF_SEPARATOR) {
        item.type |= MFT_SEPARATOR;
        item.id = 0;
    } else if (flags & MF_OWNERDRAW) {
        item.type |= MFT_OWNERDRAW;
        item.data = reinterpret_cast<ULONG_PTR>(newItem);
    } else if (flags & MF_BITMAP) {
        item.type |= MFT_BITMAP;
        item.bitmap = reinterpret_cast<HBITMAP>(const_cast<WCHAR*>(newItem));
    } else if (newItem) {
        item.text = newItem;
    }
    return item;
}

// Unknown handles are ignored and set no error. The menu leaves the table before its children are
// visited, so a submenu that is reached twice, or that points back to an ancestor, is simply not
// found the second time. `gone` keeps the items alive for the walk, which runs after this call's
// lock is released.
void DestroyRecursive(HMENU handle, int depth)
{
    std::unique_ptr<Menu> gone;
    {
        std::lock_guard g(MenuLock());
        auto& t = Table();
        auto it = t.menus.find(handle);
        if (it == t.menus.end())
            return;
        gone = std::move(it->second);
        t.menus.erase(it);
    }
    if (depth > 32)
        return;
    for (auto& item : gone->items)
        if (item.subMenu)
            DestroyRecursive(item.subMenu, depth + 1);
}

// On entry `cch` is the buffer size including the terminator; on return it is a length without it.
// With the text "Open" and cch 3, "Op" plus a terminator is written and cch becomes 2. With a null
// buffer or cch 0 nothing is written and cch becomes the full length, 4.
void CopyText(const std::u16string& text, LPWSTR buffer, UINT& cch)
{
    if (!buffer || cch == 0) {
        cch = static_cast<UINT>(text.size());
        return;
    }
    size_t n = std::min<size_t>(text.size(), cch - 1);
    std::copy_n(text.data(), n, buffer);
    buffer[n] = 0;
    cch = static_cast<UINT>(n);
}

// Size of the structure up to but excluding hbmpItem. Callers may pass this shorter form, so
// hbmpItem may be touched only when cbSize is larger.
constexpr size_t kOldItemInfoSize = offsetof(MENUITEMINFOW, hbmpItem);

// Copies just the fields selected by fMask and leaves the rest of the item alone. The order
// matters when masks overlap: MIIM_TYPE is applied first, so MIIM_FTYPE, MIIM_STRING and
// MIIM_BITMAP override what it set.
bool ApplyItemInfo(MenuItem& item, const MENUITEMINFOW& info)
{
    UINT mask = info.fMask;
    if (mask & MIIM_TYPE) {
        item.type = info.fType;
        // In the MIIM_TYPE form, dwTypeData holds a bitmap handle for bitmap items and must not be
        // read as text.
        if (info.fType & MFT_BITMAP)
            item.bitmap = reinterpret_cast<HBITMAP>(info.dwTypeData);
        else if (IsStringType(info.fType))
            item.text = info.dwTypeData ? info.dwTypeData : u"";
    }
    if (mask & MIIM_FTYPE)
        item.type = info.fType;
    if (mask & MIIM_STRING)
        item.text = info.dwTypeData ? info.dwTypeData : u"";
    if (mask & MIIM_STATE)
        item.state = info.fState;
    if (mask & MIIM_ID)
        item.id = info.wID;
    if (mask & MIIM_SUBMENU)
        item.subMenu = info.hSubMenu;
    if (mask & MIIM_CHECKMARKS) {
        item.checked = info.hbmpChecked;
        item.unchecked = info.hbmpUnchecked;
    }
    if (mask & MIIM_DATA)
        item.data = info.dwItemData;
    if ((mask & MIIM_BITMAP) && info.cbSize > kOldItemInfoSize)
        item.bitmap = info.hbmpItem;
    return true;
}

// Inserts before the item found. When looked up by command, that item may sit in a nested submenu,
// and the new item then goes into that submenu rather than into `menu` itself.
BOOL InsertItem(HMENU menu, UINT position, bool byPosition, MenuItem item)
{
    HMENU shown = nullptr;
    {
        std::lock_guard g(MenuLock());
        Menu* target = nullptr;
        size_t index = 0;
        if (byPosition) {
            target = FindMenu(menu);
            if (!target)
                return FALSE;
            // Positions past the end are clamped, so 9 in a three-item menu becomes 3 and appends.
            index = std::min<size_t>(position, target->items.size());
        } else if (!LocateItem(menu, position, false, target, index)) {
            // An unknown command appends, as Windows does.
            target = FindMenu(menu);
            if (!target)
                return FALSE;
            index = target->items.size();
        }
        target->items.insert(target->items.begin() + static_cast<ptrdiff_t>(index), std::move(item));
        // The menu that received the item, which may differ from the one passed in, is the one
        // that has to repaint.
        shown = target->handle;
    }
    // Runs after the scope above has ended, so this function does not hold the menu lock while
    // windows repaint.
    MenuChanged(shown);
    return TRUE;
}

struct Resource {
    struct Row {
        UINT flags;
        UINT id;
        std::u16string text;
        // Keeps a null text apart from an empty one, since `text` cannot; LoadMenuW turns it back
        // into a null pointer.
        bool hasText;
    };
    std::vector<Row> menuRows;
    std::vector<ACCEL> accelRows;
};

std::map<std::u16string, Resource>& Resources()
{
    static std::map<std::u16string, Resource> r;
    return r;
}

// Integer 101 gives MENU:101, while the string name "101" gets a leading quote mark, so the two
// cannot collide. String names are matched without regard to case, but only a to z are folded. A
// null name counts as integer 0 and is not dereferenced. The kind prefix lets a menu and an
// accelerator table share a name.
std::u16string ResourceKey(const char* kind, LPCWSTR name)
{
    std::u16string key;
    for (const char* p = kind; *p; ++p)
        key += static_cast<char16_t>(*p);
    key += u':';
    if (IS_INTRESOURCE(name)) {
        for (char c : std::to_string(reinterpret_cast<ULONG_PTR>(name)))
            key += static_cast<char16_t>(c);
        return key;
    }
    for (const WCHAR* p = name; *p; ++p)
        key += (*p >= u'a' && *p <= u'z') ? static_cast<WCHAR>(*p - 32) : *p;
    return u"\"" + key;
}

// Builds one level from `rows` starting at `pos`; returns the position after its MF_END row.
size_t BuildLevel(HMENU menu, std::span<const MenuEntry> rows, size_t pos, int depth)
{
    // Rows are in preorder: a popup row is followed directly by its children. For File (popup),
    // Open, Exit with MF_END, Help (popup with MF_END), About with MF_END, the File call consumes
    // rows 1 and 2 and returns 3. Help then consumes row 4 and returns 5, and Help's own MF_END
    // closes the outer level.
    while (pos < rows.size()) {
        const MenuEntry& row = rows[pos++];
        // On a popup row MF_END ends the level that contains the popup, not the popup's own
        // contents, so it is acted on only after the children have been consumed.
        bool last = row.flags & MF_END;
        // MF_END must not reach AppendMenuW: in the Windows headers it shares its bit with
        // MF_HILITE, so the last item of a level would come out highlighted.
        UINT flags = row.flags & ~(MF_END | MF_POPUP);
        if (row.flags & MF_POPUP) {
            HMENU sub = CreatePopupMenu();
            if (depth < 32)
                pos = BuildLevel(sub, rows, pos, depth + 1);
            // The submenu handle takes the place of the id, so a popup row's own id is not used.
            AppendMenuW(menu, flags | MF_POPUP, reinterpret_cast<UINT_PTR>(sub), row.text);
        } else if (row.flags & MF_SEPARATOR) {
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        } else {
            AppendMenuW(menu, flags | MF_STRING, row.id, row.text ? row.text : u"");
        }
        if (last)
            break;
    }
    return pos;
}

} // namespace

// Recursive so that a thread already holding it can call the menu functions, which lock again.
std::recursive_mutex& MenuLock()
{
    static std::recursive_mutex m;
    return m;
}

// Does not lock. Call it with MenuLock held and drop the pointer before releasing, because another
// thread may then destroy the menu. A miss sets the last error, so callers can just return their
// failure value.
Menu* FindMenu(HMENU menu)
{
    auto& t = Table();
    auto it = t.menus.find(menu);
    if (it == t.menus.end()) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return nullptr;
    }
    return it->second.get();
}

// By position only `menu` itself is considered; by command the search descends into submenus, so
// `owner` can be a different menu. Callers must therefore edit and repaint `owner`, not `menu`.
// MenuLock must stay held for as long as `owner` and `index` are used, as both go stale once items
// change.
bool LocateItem(HMENU menu, UINT item, bool byPosition, Menu*& owner, size_t& index)
{
    Menu* m = FindMenu(menu);
    if (!m)
        return false;
    if (byPosition) {
        if (item >= m->items.size()) {
            SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
            return false;
        }
        owner = m;
        index = item;
        return true;
    }
    if (FindByCommand(m, item, owner, index, 0))
        return true;
    SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
    return false;
}

// Returns the letter after the first single '&', upper-cased for a to z, or 0 if there is none.
// "R&&D &x" gives 'X', because the doubled '&' is a literal and is skipped as a pair. The scan
// stops at a tab, so shortcut text is not searched, and a trailing '&' has no letter to mark.
WCHAR MnemonicOf(std::u16string_view text)
{
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == u'\t')
            break;
        if (text[i] != u'&')
            continue;
        if (text[i + 1] == u'&') {
            ++i;
            continue;
        }
        WCHAR c = text[i + 1];
        return (c >= u'a' && c <= u'z') ? static_cast<WCHAR>(c - 32) : c;
    }
    return 0;
}

} // namespace user::detail

using namespace user::detail;

HMENU CreateMenu()
{
    return NewMenu(false);
}
HMENU CreatePopupMenu()
{
    return NewMenu(true);
}

// The handle is checked first because DestroyRecursive reports nothing for an unknown one.
// Attached submenus are destroyed too, so their handles become invalid as well.
BOOL DestroyMenu(HMENU menu)
{
    {
        std::lock_guard g(MenuLock());
        if (!FindMenu(menu))
            return FALSE;
    }
    DestroyRecursive(menu, 0);
    return TRUE;
}

// Queries the table directly rather than through FindMenu, so a negative answer leaves the last
// error untouched.
BOOL IsMenu(HMENU menu)
{
    std::lock_guard g(MenuLock());
    return Table().menus.count(menu) ? TRUE : FALSE;
}

// Position 0xFFFFFFFF is clamped to the item count by InsertItem, which makes this an append.
BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR idNewItem, LPCWSTR newItem)
{
    return InsertItem(menu, static_cast<UINT>(-1), true, ItemFromFlags(flags, idNewItem, newItem));
}

BOOL InsertMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR idNewItem, LPCWSTR newItem)
{
    return InsertItem(menu, position, flags & MF_BYPOSITION, ItemFromFlags(flags, idNewItem, newItem));
}

// Fields not selected in fMask keep the defaults of a new MenuItem.
BOOL InsertMenuItemW(HMENU menu, UINT item, BOOL byPosition, LPCMENUITEMINFOW info)
{
    if (!info || info->cbSize < kOldItemInfoSize) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    MenuItem created;
    ApplyItemInfo(created, *info);
    return InsertItem(menu, item, byPosition, std::move(created));
}

// Replaces the item rather than merging into it: type, state and id come from the new flags, so a
// checked item loses its check unless MF_CHECKED is passed again.
BOOL ModifyMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR idNewItem, LPCWSTR newItem)
{
    HMENU shown = nullptr;
    HMENU dropped = nullptr;
    {
        std::lock_guard g(MenuLock());
        Menu* owner = nullptr;
        size_t index = 0;
        if (!LocateItem(menu, position, flags & MF_BYPOSITION, owner, index))
            return FALSE;
        MenuItem& item = owner->items[index];
        MenuItem changed = ItemFromFlags(flags, idNewItem, newItem);
        // An owner-drawn rewrite of a string item keeps the text for GetMenuString.
        if ((flags & MF_OWNERDRAW) && changed.text.empty())
            changed.text = item.text;
        // These values cannot be expressed in the flags, so they are carried over by hand. Item
        // data is kept too, except for owner-draw, where `newItem` has just been stored as the
        // data. This has to happen before `item` is overwritten below.
        changed.checked = item.checked;
        changed.unchecked = item.unchecked;
        if (!(flags & MF_OWNERDRAW))
            changed.data = item.data;
        // A submenu that the new item does not carry goes with the old item.
        if (item.subMenu && item.subMenu != changed.subMenu)
            dropped = item.subMenu;
        item = std::move(changed);
        shown = owner->handle;
    }
    // Destroyed only after the item has stopped referring to it.
    if (dropped)
        DestroyRecursive(dropped, 0);
    MenuChanged(shown);
    return TRUE;
}

namespace {

// With `destroy` false the submenu is merely detached: its handle stays valid, and the caller may
// attach it elsewhere or destroy it.
BOOL TakeOut(HMENU menu, UINT position, UINT flags, bool destroy)
{
    HMENU sub = nullptr;
    HMENU shown = nullptr;
    {
        std::lock_guard g(MenuLock());
        Menu* owner = nullptr;
        size_t index = 0;
        if (!LocateItem(menu, position, flags & MF_BYPOSITION, owner, index))
            return FALSE;
        // Read before the erase, which moves the following items down into this index.
        sub = owner->items[index].subMenu;
        owner->items.erase(owner->items.begin() + static_cast<ptrdiff_t>(index));
        shown = owner->handle;
    }
    if (destroy && sub)
        DestroyRecursive(sub, 0);
    MenuChanged(shown);
    return TRUE;
}

} // namespace

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags)
{
    return TakeOut(menu, position, flags, true);
}
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags)
{
    return TakeOut(menu, position, flags, false);
}

// Returns the earlier grayed and disabled bits, or -1 if the item is not found. MF_ENABLED is
// zero, so enabling a grayed item clears both bits and returns MF_GRAYED.
BOOL EnableMenuItem(HMENU menu, UINT idEnableItem, UINT enable)
{
    UINT previous;
    HMENU shown;
    {
        std::lock_guard g(MenuLock());
        Menu* owner = nullptr;
        size_t index = 0;
        if (!LocateItem(menu, idEnableItem, enable & MF_BYPOSITION, owner, index))
            return -1;
        MenuItem& item = owner->items[index];
        previous = item.state & (MF_GRAYED | MF_DISABLED);
        item.state = (item.state & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
        shown = owner->handle;
    }
    MenuChanged(shown);
    return static_cast<BOOL>(previous);
}

// Returns the earlier MF_CHECKED bit, so 0 means the item was unchecked; a missing item gives -1
// instead.
DWORD CheckMenuItem(HMENU menu, UINT idCheckItem, UINT check)
{
    DWORD previous;
    HMENU shown;
    {
        std::lock_guard g(MenuLock());
        Menu* owner = nullptr;
        size_t index = 0;
        if (!LocateItem(menu, idCheckItem, check & MF_BYPOSITION, owner, index))
            return static_cast<DWORD>(-1);
        MenuItem& item = owner->items[index];
        previous = item.state & MF_CHECKED;
        item.state = (item.state & ~MF_CHECKED) | (check & MF_CHECKED);
        shown = owner->handle;
    }
    MenuChanged(shown);
    return previous;
}

// Works only within the menu that holds `check`. With first 100, last 103 and check 102, item 102
// is checked and given the radio mark while 100, 101 and 103 are cleared. If `check` lies outside
// the range, the range is cleared and nothing gets checked.
BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags)
{
    HMENU shown;
    {
        std::lock_guard g(MenuLock());
        Menu* owner = nullptr;
        size_t index = 0;
        if (!LocateItem(menu, check, flags & MF_BYPOSITION, owner, index))
            return FALSE;
        for (size_t i = 0; i < owner->items.size(); ++i) {
            MenuItem& item = owner->items[i];
            UINT key = (flags & MF_BYPOSITION) ? static_cast<UINT>(i) : item.id;
            // Popups and separators inside the range are not part of the group and keep their
            // state.
            if (key < first || key > last || item.subMenu || (item.type & MFT_SEPARATOR))
                continue;
            if (i == index) {
                item.state |= MFS_CHECKED;
                item.type |= MFT_RADIOCHECK;
            } else {
                item.state &= ~MFS_CHECKED;
            }
        }
        shown = owner->handle;
    }
    MenuChanged(shown);
    return TRUE;
}

// Looks only at the items of `menu`, not at its submenus. Passing -1 clears the default. If
// several items share the id, the last one is chosen.
BOOL SetMenuDefaultItem(HMENU menu, UINT item, UINT byPosition)
{
    std::lock_guard g(MenuLock());
    Menu* m = FindMenu(menu);
    if (!m)
        return FALSE;
    // An index equal to the item count stands for "no item": the final loop then matches nothing
    // and clears every default bit.
    size_t target = m->items.size();
    if (item != static_cast<UINT>(-1)) {
        for (size_t i = 0; i < m->items.size(); ++i)
            if (byPosition ? i == item : m->items[i].id == item)
                target = i;
        // Checked before any state is changed, so a failed call leaves the previous default in
        // place.
        if (target == m->items.size()) {
            SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
            return FALSE;
        }
    }
    for (size_t i = 0; i < m->items.size(); ++i) {
        if (i == target)
            m->items[i].state |= MFS_DEFAULT;
        else
            m->items[i].state &= ~MFS_DEFAULT;
    }
    return TRUE;
}

// A disabled default is passed over, so the result can be -1 even though an item carries the
// default bit.
UINT GetMenuDefaultItem(HMENU menu, UINT byPosition, UINT)
{
    std::lock_guard g(MenuLock());
    Menu* m = FindMenu(menu);
    if (!m)
        return static_cast<UINT>(-1);
    for (size_t i = 0; i < m->items.size(); ++i)
        if ((m->items[i].state & MFS_DEFAULT) && !(m->items[i].state & MFS_DISABLED))
            return byPosition ? static_cast<UINT>(i) : m->items[i].id;
    return static_cast<UINT>(-1);
}

// `cch` is both input and output, as described at CopyText, so callers must reset it before each
// call that asks for text.
BOOL GetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, LPMENUITEMINFOW info)
{
    if (!info || info->cbSize < kOldItemInfoSize) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard g(MenuLock());
    Menu* owner = nullptr;
    size_t index = 0;
    if (!LocateItem(menu, item, byPosition, owner, index))
        return FALSE;
    const MenuItem& it = owner->items[index];
    UINT mask = info->fMask;
    if (mask & (MIIM_TYPE | MIIM_FTYPE))
        info->fType = it.type;
    if (mask & MIIM_TYPE) {
        // For a bitmap item the handle itself is stored in dwTypeData; nothing is written to the
        // buffer it pointed to.
        if (it.type & MFT_BITMAP)
            info->dwTypeData = reinterpret_cast<LPWSTR>(it.bitmap);
        else if (IsStringType(it.type))
            CopyText(it.text, info->dwTypeData, info->cch);
        else
            info->cch = 0;
    }
    // Unlike MIIM_TYPE, this also returns text stored on owner-drawn and bitmap items. Separators
    // yield an empty string.
    if (mask & MIIM_STRING) {
        if (it.type & MFT_SEPARATOR) {
            if (info->dwTypeData && info->cch)
                info->dwTypeData[0] = 0;
            info->cch = 0;
        } else {
            CopyText(it.text, info->dwTypeData, info->cch);
        }
    }
    if (mask & MIIM_STATE)
        info->fState = it.state;
    if (mask & MIIM_ID)
        info->wID = it.id;
    if (mask & MIIM_SUBMENU)
        info->hSubMenu = it.subMenu;
    if (mask & MIIM_CHECKMARKS) {
        info->hbmpChecked = it.checked;
        info->hbmpUnchecked = it.unchecked;
    }
    if (mask & MIIM_DATA)
        info->dwItemData = it.data;
    // A caller using the shorter structure has no room for this field, and writing it would run
    // past the end of its memory.
    if ((mask & MIIM_BITMAP) && info->cbSize > kOldItemInfoSize)
        info->hbmpItem = it.bitmap;
    return TRUE;
}

BOOL SetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, LPCMENUITEMINFOW info)
{
    if (!info || info->cbSize < kOldItemInfoSize) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    HMENU shown;
    {
        std::lock_guard g(MenuLock());
        Menu* owner = nullptr;
        size_t index = 0;
        if (!LocateItem(menu, item, byPosition, owner, index))
            return FALSE;
        ApplyItemInfo(owner->items[index], *info);
        shown = owner->handle;
    }
    MenuChanged(shown);
    return TRUE;
}

int GetMenuItemCount(HMENU menu)
{
    std::lock_guard g(MenuLock());
    Menu* m = FindMenu(menu);
    return m ? static_cast<int>(m->items.size()) : -1;
}

// Popup items give -1, the same value as a bad menu or position, so use GetSubMenu to tell them
// apart.
UINT GetMenuItemID(HMENU menu, int position)
{
    std::lock_guard g(MenuLock());
    Menu* m = FindMenu(menu);
    if (!m || position < 0 || static_cast<size_t>(position) >= m->items.size())
        return static_cast<UINT>(-1);
    const MenuItem& it = m->items[static_cast<size_t>(position)];
    return it.subMenu ? static_cast<UINT>(-1) : it.id;
}

// Without a usable buffer the full text length is returned, so callers can size one first.
// Otherwise the result is the number of characters copied, without the terminator.
int GetMenuStringW(HMENU menu, UINT item, LPWSTR buffer, int maxCount, UINT flags)
{
    std::lock_guard g(MenuLock());
    Menu* owner = nullptr;
    size_t index = 0;
    if (!LocateItem(menu, item, flags & MF_BYPOSITION, owner, index))
        return 0;
    const MenuItem& it = owner->items[index];
    // Owner-drawn items are let through because ModifyMenuW keeps their earlier text.
    if (!IsStringType(it.type) && !(it.type & MFT_OWNERDRAW)) {
        if (buffer && maxCount > 0)
            buffer[0] = 0;
        return 0;
    }
    if (!buffer || maxCount <= 0)
        return static_cast<int>(it.text.size());
    UINT cch = static_cast<UINT>(maxCount);
    CopyText(it.text, buffer, cch);
    return static_cast<int>(cch);
}

// For a popup the item count sits above the low byte: five items with no other bits set give 0x500
// combined with MF_POPUP (0x10), or 0x510. The 0xFF mask keeps higher type bits from corrupting
// that count. A missing item gives -1.
UINT GetMenuState(HMENU menu, UINT id, UINT flags)
{
    std::lock_guard g(MenuLock());
    Menu* owner = nullptr;
    size_t index = 0;
    if (!LocateItem(menu, id, flags & MF_BYPOSITION, owner, index))
        return static_cast<UINT>(-1);
    const MenuItem& it = owner->items[index];
    UINT bits = it.state | (it.type & ~MFT_RADIOCHECK);
    if (it.subMenu) {
        Menu* sub = FindMenu(it.subMenu);
        UINT count = sub ? static_cast<UINT>(sub->items.size()) : 0;
        return (count << 8) | (bits & 0xFF) | MF_POPUP;
    }
    return bits;
}

HMENU GetSubMenu(HMENU menu, int position)
{
    std::lock_guard g(MenuLock());
    Menu* m = FindMenu(menu);
    if (!m || position < 0 || static_cast<size_t>(position) >= m->items.size())
        return nullptr;
    return m->items[static_cast<size_t>(position)].subMenu;
}

BOOL SetMenuInfo(HMENU menu, LPCMENUINFO info)
{
    if (!info || info->cbSize != sizeof(MENUINFO)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Submenu handles are gathered under the lock and visited after it is released.
    std::vector<HMENU> subs;
    {
        std::lock_guard g(MenuLock());
        Menu* m = FindMenu(menu);
        if (!m)
            return FALSE;
        if (info->fMask & MIM_STYLE)
            m->style = info->dwStyle;
        if (info->fMask & MIM_MAXHEIGHT)
            m->cyMax = info->cyMax;
        if (info->fMask & MIM_BACKGROUND)
            m->background = info->hbrBack;
        if (info->fMask & MIM_HELPID)
            m->helpId = info->dwContextHelpID;
        if (info->fMask & MIM_MENUDATA)
            m->data = info->dwMenuData;
        if (info->fMask & MIM_APPLYTOSUBMENUS)
            for (auto& item : m->items)
                if (item.subMenu)
                    subs.push_back(item.subMenu);
    }
    // The same `info` still carries MIM_APPLYTOSUBMENUS, so the settings reach deeper levels as
    // well. A submenu destroyed in the meantime fails its own lookup and does not affect the
    // result.
    for (HMENU sub : subs)
        SetMenuInfo(sub, info);
    return TRUE;
}

BOOL GetMenuInfo(HMENU menu, LPMENUINFO info)
{
    if (!info || info->cbSize != sizeof(MENUINFO)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard g(MenuLock());
    Menu* m = FindMenu(menu);
    if (!m)
        return FALSE;
    if (info->fMask & MIM_STYLE)
        info->dwStyle = m->style;
    if (info->fMask & MIM_MAXHEIGHT)
        info->cyMax = m->cyMax;
    if (info->fMask & MIM_BACKGROUND)
        info->hbrBack = m->background;
    if (info->fMask & MIM_HELPID)
        info->dwContextHelpID = m->helpId;
    if (info->fMask & MIM_MENUDATA)
        info->dwMenuData = m->data;
    return TRUE;
}

// The system menu is built on first request and then remembered per window. Reverting destroys
// that copy and returns null; the next call without `revert` builds a fresh one.
HMENU GetSystemMenu(HWND hwnd, BOOL revert)
{
    if (!IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    HMENU existing = nullptr;
    std::vector<HMENU> stale;
    {
        std::lock_guard g(MenuLock());
        auto& sys = Table().systemMenus;
        // Menus of windows that no longer exist are swept here, on each call with a valid window.
        // Erasing returns the next iterator, which keeps the loop valid.
        for (auto it = sys.begin(); it != sys.end();) {
            if (!IsWindow(it->first)) {
                stale.push_back(it->second);
                it = sys.erase(it);
            } else {
                ++it;
            }
        }
        if (auto it = sys.find(hwnd); it != sys.end()) {
            existing = it->second;
            if (revert)
                sys.erase(it);
        }
    }
    for (HMENU m : stale)
        DestroyMenu(m);
    if (revert) {
        if (existing)
            DestroyMenu(existing);
        return nullptr;
    }
    if (existing)
        return existing;

    struct Row {
        UINT id;
        LPCWSTR text;
    };
    // A null text marks the separator row. In the last row the tab divides the caption from the
    // shortcut text.
    static constexpr Row kRows[] = {
        { static_cast<UINT>(SC_RESTORE), u"이전 크기로(&R)" },
        { static_cast<UINT>(SC_MOVE), u"이동(&M)" },
        { static_cast<UINT>(SC_SIZE), u"크기 조정(&S)" },
        { static_cast<UINT>(SC_MINIMIZE), u"최소화(&N)" },
        { static_cast<UINT>(SC_MAXIMIZE), u"최대화(&X)" },
        { 0, nullptr },
        { static_cast<UINT>(SC_CLOSE), u"닫기(&C)\tAlt+F4" },
    };
    HMENU menu = CreatePopupMenu();
    for (const Row& r : kRows)
        AppendMenuW(menu, r.text ? MF_STRING : MF_SEPARATOR, r.id, r.text);
    SetMenuDefaultItem(menu, static_cast<UINT>(SC_CLOSE), FALSE);
    {
        std::lock_guard g(MenuLock());
        // Remembering the handle makes later calls return the same menu, including any changes the
        // application has made to it.
        Table().systemMenus[hwnd] = menu;
    }
    return menu;
}

// ---- Tables ------------------------------------------------------------------------------

namespace user {

// BuildLevel returns after a top-level MF_END, so the loop resumes with the following rows and
// adds them to the same bar. An empty span gives an empty menu.
HMENU BuildMenu(std::span<const MenuEntry> rows)
{
    HMENU bar = CreateMenu();
    size_t pos = 0;
    while (pos < rows.size())
        pos = BuildLevel(bar, rows, pos, 0);
    return bar;
}

// Texts are copied, so `rows` need not outlive the call. Registering the same name again replaces
// the earlier entry.
void RegisterMenuResource(LPCWSTR name, std::span<const MenuEntry> rows)
{
    Resource res;
    for (const MenuEntry& e : rows)
        res.menuRows.push_back({ e.flags, e.id, e.text ? e.text : u"", e.text != nullptr });
    std::lock_guard g(MenuLock());
    Resources()[ResourceKey("MENU", name)] = std::move(res);
}

void RegisterAcceleratorResource(LPCWSTR name, std::span<const ACCEL> rows)
{
    Resource res;
    res.accelRows.assign(rows.begin(), rows.end());
    std::lock_guard g(MenuLock());
    Resources()[ResourceKey("ACCEL", name)] = std::move(res);
}

} // namespace user

// Each call builds a new, independent menu tree. The instance argument is ignored, as resources
// are shared across the process.
HMENU LoadMenuW(HINSTANCE, LPCWSTR name)
{
    std::vector<Resource::Row> rows;
    {
        std::lock_guard g(MenuLock());
        auto it = Resources().find(ResourceKey("MENU", name));
        if (it == Resources().end()) {
            SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
            return nullptr;
        }
        // Copied so that the menu can be built without holding the lock, even if the name is
        // registered again meanwhile.
        rows = it->second.menuRows;
    }
    // These entries point into the strings of `rows`, so `rows` must stay alive and unchanged
    // until BuildMenu returns.
    std::vector<user::MenuEntry> entries;
    for (auto& r : rows)
        entries.push_back({ r.flags, r.id, r.hasText ? r.text.c_str() : nullptr });
    return user::BuildMenu(entries);
}

HACCEL LoadAcceleratorsW(HINSTANCE, LPCWSTR name)
{
    std::vector<ACCEL> rows;
    {
        std::lock_guard g(MenuLock());
        auto it = Resources().find(ResourceKey("ACCEL", name));
        if (it == Resources().end()) {
            SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
            return nullptr;
        }
        // Copied for the same reason as in LoadMenuW: the table is created after the lock is
        // released.
        rows = it->second.accelRows;
    }
    return CreateAcceleratorTableW(rows.data(), static_cast<int>(rows.size()));
}
