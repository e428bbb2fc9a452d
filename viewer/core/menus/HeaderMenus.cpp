/*
 * Runs the sort and view-type popups of one shared menu resource. Before a popup shows, its marks
 * are set from the list's current state; a chosen item then goes through DispatchCommand, which
 * raises a command on the host. The sort menus also keep the last chosen id, from which the
 * caption text is read back out of the resource.
 */
#include "core/menus/HeaderMenus.h"

#include "core/menus/IViewerMenuHost.h"
#include "core/menus/MenuIds.h"
#include "core/menus/MenuRules.h"

#include "core/commands/ViewerCommandIds.h"
#include "libloaderapi.h"
#include "winuser.h"

namespace viewer {

using namespace common;

using namespace MenuId;

void CSortTypeMenu::Popup(HWND owner, int x, int y)
{
    TrackResource(MenuResource::ViewSort, GetSubMenuIndex(), owner, x, y, [this](HMENU menu) { PrepareMenu(menu); });
}

void CSortTypeMenu::UpdateChecks(HMENU menu)
{
    if (!m_host || !m_host->GetListWindow())
        return;
    const ListMenuState state = m_host->GetListMenuState(IsCloud());
    CheckMenuRadioItem(menu, SortName, SortSize, static_cast<UINT>(SortKindToMenuId(state.sortKind)), MF_BYCOMMAND);
    int kind = 0;
    int ascending = 1;
    if (m_host->GetListSort(IsCloud(), kind, ascending))
        CheckMenuRadioItem(menu, Ascending, Descending, ascending == 1 ? Ascending : Descending, MF_BYCOMMAND);
}

void CSortTypeMenu::DispatchCommand(int id)
{
    // Remembered before the checks, so the choice is kept even when nothing can be sorted.
    SetCurrentId(id);
    if (!m_host || !m_host->HasControl() || !m_host->GetListWindow())
        return;
    int kind = 0;
    int ascending = 1;
    // Loads the present kind and direction; the choice replaces one of them and the other is sent
    // back as it was.
    if (!m_host->GetListSort(IsCloud(), kind, ascending))
        return;
    if (id == Ascending || id == Descending) {
        ascending = id == Ascending ? 1 : 0;
    } else {
        // The same item can stand for different sort kinds in a local and a cloud list. A negative
        // result means the id is no sort key of this list.
        const int key = IsCloud() ? CloudSortKindOfMenuId(id) : LocalSortKindOfMenuId(id);
        if (key < 0)
            return;
        kind = key;
    }
    m_host->Raise(kSortExplorerList, CommandArgs::Of(kind, ascending));
}

std::u16string CSortTypeMenu::GetCurrentItemText() const
{
    if (m_currentId == Ascending || m_currentId == Descending)
        return {};
    HMENU bar = LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(MenuResource::ViewSort));
    if (!bar)
        return {};
    std::u16string text;
    if (HMENU popup = GetSubMenu(bar, GetSubMenuIndex())) {
        const UINT id = static_cast<UINT>(m_currentId);
        // With no buffer the call returns the length without the terminator. A text of 4
        // characters gets a buffer of 5 and is then cut back to 4; an id the popup lacks gives no
        // length, so the text stays empty.
        const int length = GetMenuStringW(popup, id, nullptr, 0, MF_BYCOMMAND);
        if (length > 0) {
            text.resize(static_cast<size_t>(length) + 1);
            GetMenuStringW(popup, id, text.data(), length + 1, MF_BYCOMMAND);
            text.resize(static_cast<size_t>(length));
        }
    }
    DestroyMenu(bar);
    return text;
}

void CViewTypeMenu::Popup(HWND owner, int x, int y)
{
    TrackResource(MenuResource::ViewSort, 0, owner, x, y, [this](HMENU menu) { PrepareMenu(menu); });
}

void CViewTypeMenu::UpdateChecks(HMENU menu)
{
    if (!m_host || !m_host->GetListWindow())
        return;
    const int style = m_host->GetListMenuState(false).viewStyle;
    // A style outside the group would be no valid item to mark, so the marks are left alone.
    if (style == StyleThumbs || style == Style32940 || style == Style32941 || style == Style32942)
        CheckMenuRadioItem(menu, StyleThumbs, Style32942, static_cast<UINT>(style), MF_BYCOMMAND);
}

void CViewTypeMenu::DispatchCommand(int id)
{
    if (!m_host || !m_host->HasControl())
        return;
    switch (id) {
    case StyleThumbs:
    case Style32937:
    case StyleImportance:
    case Style32940:
    case Style32941:
    case Style32942:
    case Style32960: m_host->Raise(kSetViewStyle, CommandArgs::Of(id)); return;
    default: return;
    }
}

} // namespace viewer
