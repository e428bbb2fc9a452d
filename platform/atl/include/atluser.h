/*
 * Holds a menu or accelerator table handle and forwards calls to the Win32 functions for it. The
 * bool template argument decides whether the destructor and Attach destroy the handle being
 * dropped; an explicit destroy call works in both variants. Create and load calls pass their
 * result through Attach, so a failed one leaves the wrapper empty instead of keeping the previous
 * handle. Copying is disabled, which keeps two owners from destroying one handle; Detach hands it
 * out instead.
 */
#pragma once

// WTL's menu and accelerator wrappers: CMenu owns its menu, CMenuHandle does not; likewise
// CAccelerator and CAcceleratorHandle.

#include "atlstr.h"
#include "libloaderapi.h"
#include "winuser.h"

class CMenuItemInfo : public MENUITEMINFOW {
public:
    CMenuItemInfo()
        : MENUITEMINFOW {}
    {
        // The menu item functions need cbSize to be set, so it is filled in once here. The other
        // fields start at zero, and the caller still has to choose fMask.
        cbSize = sizeof(MENUITEMINFOW);
    }
};

template <bool t_bManaged> class CMenuT {
public:
    HMENU m_hMenu { nullptr };

    CMenuT(HMENU menu = nullptr)
        : m_hMenu(menu)
    {
    }
    ~CMenuT()
    {
        if (t_bManaged && m_hMenu)
            DestroyMenu();
    }
    CMenuT(const CMenuT&) = delete;
    CMenuT& operator=(const CMenuT&) = delete;
    CMenuT& operator=(HMENU menu)
    {
        Attach(menu);
        return *this;
    }

    void Attach(HMENU menu)
    {
        // Attaching the handle already held must not destroy it, hence the last test. The
        // unmanaged variant just forgets its old handle.
        if (t_bManaged && m_hMenu && m_hMenu != menu)
            ::DestroyMenu(m_hMenu);
        m_hMenu = menu;
    }
    HMENU Detach()
    {
        // Ownership passes to the caller: with the member null, the destructor has nothing left to
        // destroy.
        HMENU menu = m_hMenu;
        m_hMenu = nullptr;
        return menu;
    }
    operator HMENU() const { return m_hMenu; }
    bool IsNull() const { return m_hMenu == nullptr; }
    BOOL IsMenu() const { return ::IsMenu(m_hMenu); }

    BOOL CreateMenu()
    {
        Attach(::CreateMenu());
        return m_hMenu != nullptr;
    }
    BOOL CreatePopupMenu()
    {
        Attach(::CreatePopupMenu());
        return m_hMenu != nullptr;
    }
    BOOL LoadMenu(LPCWSTR name)
    {
        Attach(::LoadMenuW(::GetModuleHandleW(nullptr), name));
        return m_hMenu != nullptr;
    }
    BOOL LoadMenu(UINT id) { return LoadMenu(MAKEINTRESOURCEW(id)); }
    // Unlike the destructor this ignores t_bManaged, so a CMenuHandle destroys its menu too when
    // asked. The member is cleared even if the call fails, and a second call returns FALSE.
    BOOL DestroyMenu()
    {
        if (!m_hMenu)
            return FALSE;
        BOOL ok = ::DestroyMenu(m_hMenu);
        m_hMenu = nullptr;
        return ok;
    }

    BOOL AppendMenu(UINT flags, UINT_PTR id = 0, LPCWSTR text = nullptr)
    {
        return ::AppendMenuW(m_hMenu, flags, id, text);
    }
    // Once added, the submenu belongs to this menu and is destroyed along with it. A popup held by
    // a CMenu should therefore be passed as popup.Detach(), or both would destroy it.
    BOOL AppendMenu(UINT flags, HMENU popup, LPCWSTR text)
    {
        return ::AppendMenuW(m_hMenu, flags | MF_POPUP, reinterpret_cast<UINT_PTR>(popup), text);
    }
    BOOL InsertMenu(UINT position, UINT flags, UINT_PTR id = 0, LPCWSTR text = nullptr)
    {
        return ::InsertMenuW(m_hMenu, position, flags, id, text);
    }
    BOOL InsertMenu(UINT position, UINT flags, HMENU popup, LPCWSTR text)
    {
        return ::InsertMenuW(m_hMenu, position, flags | MF_POPUP, reinterpret_cast<UINT_PTR>(popup), text);
    }
    BOOL InsertMenuItem(UINT item, BOOL byPosition, LPCMENUITEMINFOW info)
    {
        return ::InsertMenuItemW(m_hMenu, item, byPosition, info);
    }
    BOOL ModifyMenu(UINT position, UINT flags, UINT_PTR id = 0, LPCWSTR text = nullptr)
    {
        return ::ModifyMenuW(m_hMenu, position, flags, id, text);
    }
    BOOL DeleteMenu(UINT position, UINT flags) { return ::DeleteMenu(m_hMenu, position, flags); }
    // RemoveMenu only unhooks a submenu, which then needs another owner, whereas DeleteMenu
    // destroys it with the item.
    BOOL RemoveMenu(UINT position, UINT flags) { return ::RemoveMenu(m_hMenu, position, flags); }
    // A missing item makes the API return -1, which arrives here as 0xFFFFFFFF.
    UINT EnableMenuItem(UINT id, UINT enable) { return static_cast<UINT>(::EnableMenuItem(m_hMenu, id, enable)); }
    DWORD CheckMenuItem(UINT id, UINT check) { return ::CheckMenuItem(m_hMenu, id, check); }
    BOOL CheckMenuRadioItem(UINT first, UINT last, UINT check, UINT flags)
    {
        return ::CheckMenuRadioItem(m_hMenu, first, last, check, flags);
    }
    BOOL SetMenuDefaultItem(UINT item = static_cast<UINT>(-1), BOOL byPosition = FALSE)
    {
        return ::SetMenuDefaultItem(m_hMenu, item, byPosition);
    }
    UINT GetMenuDefaultItem(BOOL byPosition = FALSE, UINT flags = 0) const
    {
        return ::GetMenuDefaultItem(m_hMenu, byPosition, flags);
    }

    int GetMenuItemCount() const { return ::GetMenuItemCount(m_hMenu); }
    UINT GetMenuItemID(int position) const { return ::GetMenuItemID(m_hMenu, position); }
    UINT GetMenuState(UINT id, UINT flags) const { return ::GetMenuState(m_hMenu, id, flags); }
    int GetMenuString(UINT id, LPWSTR buffer, int max, UINT flags) const
    {
        return ::GetMenuStringW(m_hMenu, id, buffer, max, flags);
    }
    int GetMenuString(UINT id, CStringW& text, UINT flags) const
    {
        // Without a buffer the call returns just the text length. A length of 4 asks for a buffer
        // of 5, for the terminator; a length of 0 skips the second call and leaves text empty.
        int n = ::GetMenuStringW(m_hMenu, id, nullptr, 0, flags);
        LPWSTR buffer = text.GetBuffer(n + 1);
        int got = n > 0 ? ::GetMenuStringW(m_hMenu, id, buffer, n + 1, flags) : 0;
        text.ReleaseBuffer(got);
        return got;
    }
    // The result does not own the submenu, because the parent menu destroys it.
    CMenuT<false> GetSubMenu(int position) const { return CMenuT<false>(::GetSubMenu(m_hMenu, position)); }
    BOOL GetMenuItemInfo(UINT item, BOOL byPosition, LPMENUITEMINFOW info) const
    {
        return ::GetMenuItemInfoW(m_hMenu, item, byPosition, info);
    }
    BOOL SetMenuItemInfo(UINT item, BOOL byPosition, LPCMENUITEMINFOW info)
    {
        return ::SetMenuItemInfoW(m_hMenu, item, byPosition, info);
    }
    BOOL GetMenuInfo(LPMENUINFO info) const { return ::GetMenuInfo(m_hMenu, info); }
    BOOL SetMenuInfo(LPCMENUINFO info) { return ::SetMenuInfo(m_hMenu, info); }

    // With TPM_RETURNCMD in flags the result is the chosen command id rather than a success flag.
    BOOL TrackPopupMenu(UINT flags, int x, int y, HWND hwnd, LPCRECT rect = nullptr)
    {
        return ::TrackPopupMenu(m_hMenu, flags, x, y, 0, hwnd, rect);
    }
    BOOL TrackPopupMenuEx(UINT flags, int x, int y, HWND hwnd, LPTPMPARAMS params = nullptr)
    {
        return ::TrackPopupMenuEx(m_hMenu, flags, x, y, hwnd, params);
    }
};

using CMenu = CMenuT<true>;
using CMenuHandle = CMenuT<false>;

template <bool t_bManaged> class CAcceleratorT {
public:
    HACCEL m_hAccel { nullptr };

    CAcceleratorT(HACCEL accel = nullptr)
        : m_hAccel(accel)
    {
    }
    ~CAcceleratorT()
    {
        if (t_bManaged && m_hAccel)
            ::DestroyAcceleratorTable(m_hAccel);
    }
    CAcceleratorT(const CAcceleratorT&) = delete;
    CAcceleratorT& operator=(const CAcceleratorT&) = delete;

    void Attach(HACCEL accel)
    {
        if (t_bManaged && m_hAccel && m_hAccel != accel)
            ::DestroyAcceleratorTable(m_hAccel);
        m_hAccel = accel;
    }
    HACCEL Detach()
    {
        HACCEL accel = m_hAccel;
        m_hAccel = nullptr;
        return accel;
    }
    operator HACCEL() const { return m_hAccel; }
    bool IsNull() const { return m_hAccel == nullptr; }

    HACCEL LoadAccelerators(LPCWSTR name)
    {
        Attach(::LoadAcceleratorsW(::GetModuleHandleW(nullptr), name));
        return m_hAccel;
    }
    HACCEL LoadAccelerators(UINT id) { return LoadAccelerators(MAKEINTRESOURCEW(id)); }
    HACCEL CreateAcceleratorTable(LPACCEL accel, int count)
    {
        Attach(::CreateAcceleratorTableW(accel, count));
        return m_hAccel;
    }
    void DestroyObject()
    {
        if (m_hAccel) {
            ::DestroyAcceleratorTable(m_hAccel);
            m_hAccel = nullptr;
        }
    }
    int CopyAcceleratorTable(LPACCEL accel, int count) const { return ::CopyAcceleratorTableW(m_hAccel, accel, count); }
    // A null destination makes the API return the number of entries instead of copying them.
    int GetEntriesCount() const { return ::CopyAcceleratorTableW(m_hAccel, nullptr, 0); }
    // A nonzero result means the message was consumed as an accelerator, so the message loop must
    // not translate or dispatch it again.
    BOOL TranslateAccelerator(HWND hwnd, LPMSG msg) { return ::TranslateAcceleratorW(hwnd, m_hAccel, msg); }
};

using CAccelerator = CAcceleratorT<true>;
using CAcceleratorHandle = CAcceleratorT<false>;
