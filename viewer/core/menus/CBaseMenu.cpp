/*
 * Shows popup menus and keeps a command from running when its item would be gray. Both uses build
 * one shared id list: UpdateDisabledIds starts it over and AddUnavailableIds appends the host's
 * ids, then PrepareMenu grays items from it or PassesGuard looks one id up. Swapping the two steps
 * would lose the host's ids, as the base UpdateDisabledIds empties the list.
 */
#include "core/menus/CBaseMenu.h"

#include "core/menus/IViewerMenuHost.h"
#include "core/menus/MenuRules.h"

#include "libloaderapi.h"
#include "winuser.h"

namespace viewer {

void CBaseMenu::UpdateDisabledIds()
{
    m_disabledIds.clear();
}

void CBaseMenu::AddUnavailableIds()
{
    if (!m_host)
        return;
    for (int id : m_host->UnavailableIds()) {
        if (!Contains(m_disabledIds, id))
            m_disabledIds.push_back(id);
    }
}

bool CBaseMenu::PassesGuard(int id)
{
    UpdateDisabledIds();
    AddUnavailableIds();
    return !Contains(m_disabledIds, id);
}

void CBaseGlimmoraMenu::PrepareMenu(HMENU menu)
{
    RemoveItems(menu);
    UpdateDisabledIds();
    AddUnavailableIds();
    for (int id : m_disabledIds)
        EnableMenuItem(menu, static_cast<UINT>(id), MF_BYCOMMAND | MF_GRAYED);
    UpdateChecks(menu);
}

void CBaseGlimmoraMenu::TrackResource(
    int resourceId, int popup, HWND owner, int x, int y, const std::function<void(HMENU)>& prepare)
{
    HMENU bar = LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(resourceId));
    if (!bar)
        return;
    HMENU menu = GetSubMenu(bar, popup);
    if (menu) {
        prepare(menu);
        // A point on no monitor comes back into the nearest one's width.
        POINT point { x, y };
        if (!MonitorFromPoint(point, MONITOR_DEFAULTTONULL)) {
            MONITORINFO info {};
            info.cbSize = sizeof info;
            GetMonitorInfoW(MonitorFromPoint(point, MONITOR_DEFAULTTONEAREST), &info);
            if (x < info.rcMonitor.left)
                x = info.rcMonitor.left;
            // The right edge lies just outside the monitor: with a width of 0 to 1920, x = 2000
            // becomes 1919. The y coordinate is passed on as given.
            if (x >= info.rcMonitor.right)
                x = info.rcMonitor.right - 1;
        }
        TrackPopupMenu(menu, TPM_RIGHTBUTTON, x, y, 0, owner, nullptr);
    }
    // The popup belongs to the bar, so this frees both, after TrackPopupMenu has returned.
    DestroyMenu(bar);
}

} // namespace viewer
