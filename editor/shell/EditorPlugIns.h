#pragma once

// What the program plugs into its windows at start-up: the side bar's four tab pages of panels
// (with the panels' host and click-statistics sink), the canvas tools' factory and kit, and the
// main-area switcher the tools' interface manager asks for the edit window's parts.

#include "PlugInWindows.h"
#include "SideBarTabs.h"

namespace editor {

// One tab of the side bar: a panel group made at the page's place with the side bar's edit flag.
template <typename Tab>
class PanelPage : public ISideBarPage {
public:
    HWND Create(HWND parent, const RECT& rect, DWORD style) override
    {
        m_tab.SetEditable(m_editFlag);
        if (!m_tab.Create(parent))
            return nullptr;
        m_tab.SetWindowPos(nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
            SWP_NOZORDER | SWP_NOACTIVATE | ((style & WS_VISIBLE) ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
        return m_tab.m_hWnd;
    }
    HWND GetHwnd() const override { return m_tab.m_hWnd; }
    Tab& GetTab() { return m_tab; }
    void SetEditFlag(int editFlag) override { m_editFlag = editFlag; }
    HWND GetExpandedItemWindow() const override
    {
        const panels::PanelItem* item = m_tab.GetExpandedItem();
        return item ? item->GetWindow() : nullptr;
    }
    int GetExpandedItemId() const override
    {
        const panels::PanelItem* item = m_tab.GetExpandedItem();
        return item ? item->GetId() : -1;
    }

private:
    int m_editFlag { 1 };
    Tab m_tab;
};

// Registers them all; safe to call again. UninstallEditorPlugIns takes them back.
void InstallEditorPlugIns();
void UninstallEditorPlugIns();

} // namespace editor
