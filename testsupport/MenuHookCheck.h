#pragma once

// Checks for windows that take part in the skinned popup menus: a popup the window is told of
// comes back owner-drawn while it is attached, and the window lets go of the hook in its own
// WM_DESTROY (its children hear theirs after it, so a child can tell).
// For test programs that link the skin module.

#include "menu/CSkinMenu.h"
#include "winuser.h"
#include "winusermenu.h"

#include <memory>

namespace glimmora::test {

// Installs the menu hook for the test and removes it after, unless it was there before.
class ScopedMenuHook {
public:
    ScopedMenuHook()
        : m_installed(skin::CSkinMenu_InstallHook())
    {
    }
    ~ScopedMenuHook()
    {
        if (m_installed)
            skin::CSkinMenu_RemoveHook();
    }
    ScopedMenuHook(const ScopedMenuHook&) = delete;
    ScopedMenuHook& operator=(const ScopedMenuHook&) = delete;

private:
    bool m_installed;
};

// Whether a popup of one item, announced to the window by WM_INITMENUPOPUP, comes back
// owner-drawn (the hook's subclass prepares it before the window's own procedure sees it).
inline bool PopupComesBackSkinned(HWND window)
{
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, 100, u"item");
    SendMessageW(window, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
    MENUITEMINFOW info {};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE;
    GetMenuItemInfoW(menu, 0, TRUE, &info);
    DestroyMenu(menu);
    return (info.fType & MFT_OWNERDRAW) != 0;
}

// A child window put into the window under test; at its own WM_DESTROY, which follows the
// parent's, it notes whether the parent was still attached to the hook.
class DetachProbe {
public:
    explicit DetachProbe(HWND parent)
        : m_record(std::make_unique<Record>())
    {
        static const ATOM atom = [] {
            WNDCLASSEXW wc {};
            wc.cbSize = sizeof wc;
            wc.lpfnWndProc = &DetachProbe::Proc;
            wc.lpszClassName = u"GlimmoraMenuDetachProbe";
            return RegisterClassExW(&wc);
        }();
        (void)atom;
        m_window = CreateWindowExW(0, u"GlimmoraMenuDetachProbe", u"", WS_CHILD, 0, 0, 1, 1, parent, nullptr,
            nullptr, nullptr);
        if (m_window)
            SetWindowLongPtrW(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(m_record.get()));
    }
    ~DetachProbe()
    {
        if (m_window && IsWindow(m_window) && !m_record->destroyed)
            DestroyWindow(m_window);
    }
    DetachProbe(const DetachProbe&) = delete;
    DetachProbe& operator=(const DetachProbe&) = delete;

    bool Made() const { return m_window != nullptr; }
    bool Destroyed() const { return m_record->destroyed; }
    // Meaningful once Destroyed().
    bool ParentWasAttached() const { return m_record->parentAttached; }

private:
    struct Record {
        bool destroyed { false };
        bool parentAttached { false };
    };
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
    {
        if (msg == WM_DESTROY) {
            if (auto* record = reinterpret_cast<Record*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA))) {
                record->destroyed = true;
                record->parentAttached = skin::CSkinMenu_IsAttached(GetParent(hwnd));
            }
        }
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }

    std::unique_ptr<Record> m_record;
    HWND m_window { nullptr };
};

} // namespace glimmora::test
