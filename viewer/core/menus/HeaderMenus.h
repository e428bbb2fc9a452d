#pragma once

// The folder header's menus (resource 264): the sort menus of local folders and of the cloud
// drive's mirror, each remembering the item chosen last for the header's caption, and the
// view-type menu.

#include "core/menus/CBaseMenu.h"

#include <string>

namespace viewer {

class CSortTypeMenu : public CBaseGlimmoraMenu {
public:
    CSortTypeMenu(IViewerMenuHost* host, int currentId)
        : CBaseGlimmoraMenu(host)
        , m_currentId(currentId)
    {
    }

    void Popup(HWND owner, int x, int y) override;
    // Marks the list's sort key, and with a folder shown its direction.
    void UpdateChecks(HMENU menu) override;
    // Remembers the item. A key sorts the list's folder by it in the folder's direction, a
    // direction keeps the folder's key; other items sort nothing.
    void DispatchCommand(int id) override;

    void SetCurrentId(int id) { m_currentId = id; }
    int GetCurrentId() const { return m_currentId; }
    // The remembered item's text in this menu; empty for the directions and for items the
    // menu does not hold.
    std::u16string GetCurrentItemText() const;
    // The popup of resource 264 this menu shows.
    virtual int GetSubMenuIndex() const = 0;

protected:
    virtual bool IsCloud() const = 0;

private:
    int m_currentId;
};

class CLocalSortTypeMenu final : public CSortTypeMenu {
public:
    explicit CLocalSortTypeMenu(IViewerMenuHost* host)
        : CSortTypeMenu(host, 0)
    {
    }
    int GetSubMenuIndex() const override { return 1; }

protected:
    bool IsCloud() const override { return false; }
};

// Starts at the upload order, the cloud list's own.
class CStoviaSortTypeMenu final : public CSortTypeMenu {
public:
    explicit CStoviaSortTypeMenu(IViewerMenuHost* host)
        : CSortTypeMenu(host, 32834)
    {
    }
    int GetSubMenuIndex() const override { return 2; }

protected:
    bool IsCloud() const override { return true; }
};

class CViewTypeMenu final : public CBaseGlimmoraMenu {
public:
    using CBaseGlimmoraMenu::CBaseGlimmoraMenu;
    void Popup(HWND owner, int x, int y) override;
    // Marks the list's view style when it is one of the menu's group.
    void UpdateChecks(HMENU menu) override;
    // The view-style items switch the list's style.
    void DispatchCommand(int id) override;
};

} // namespace viewer
