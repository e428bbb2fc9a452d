#pragma once

// Base of the viewer's menus: the owner window, the disabled-id list and the guard that keeps
// a command whose item would be grayed from running (so its key does nothing either).

#include "wintypes.h"

#include <functional>
#include <vector>

namespace viewer {

class IViewerMenuHost;

class CBaseMenu {
public:
    explicit CBaseMenu(IViewerMenuHost* host)
        : m_host(host)
    {
    }
    virtual ~CBaseMenu() = default;
    CBaseMenu(const CBaseMenu&) = delete;
    CBaseMenu& operator=(const CBaseMenu&) = delete;

    virtual void DispatchCommand(int id) = 0;
    virtual void Popup(HWND owner, int x, int y) = 0;
    // Base: empties the list.
    virtual void UpdateDisabledIds();
    virtual void UpdateChecks(HMENU) { }
    virtual void RemoveItems(HMENU) { }

    const std::vector<int>& GetDisabledIds() const { return m_disabledIds; }
    HWND GetOwner() const { return m_owner; }
    IViewerMenuHost* GetHost() const { return m_host; }

protected:
    // Rebuilds the disabled list; true when the id may run.
    bool PassesGuard(int id);
    // The host's unavailable ids join the disabled list.
    void AddUnavailableIds();

    IViewerMenuHost* m_host;
    HWND m_owner { nullptr };
    std::vector<int> m_disabledIds;
};

class CBaseGlimmoraMenu : public CBaseMenu {
public:
    using CBaseMenu::CBaseMenu;

    // RemoveItems, UpdateDisabledIds, gray every disabled id, UpdateChecks.
    void PrepareMenu(HMENU menu);

protected:
    // Loads the resource, takes its popup, lets `prepare` change it, moves the point onto a
    // monitor and tracks the menu; the choice comes back to the owner as WM_COMMAND. A
    // missing resource or popup shows nothing.
    void TrackResource(int resourceId, int popup, HWND owner, int x, int y, const std::function<void(HMENU)>& prepare);
};

} // namespace viewer
