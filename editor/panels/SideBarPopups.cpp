/*
 * Adapts the three drop-down windows to one interface through a template, so the side bar handles
 * them alike. Creation makes the window first, then gives it the window to notify and a function
 * that supplies its photo data. Those functions ask PanelHub on each call, so a drop-down that
 * outlives a change of photo holds no stale pointer here.
 */
#include "SideBarPopups.h"

#include "CHistoryWnd.h"
#include "PanelHub.h"
#include "QuickEditWnds.h"

namespace editor::panels {

namespace {

ObjectManager::CHistoryAllManager* EditedHistory()
{
    IImageEditWindow* window = PanelHub::GetImageEditWindow();
    return window ? window->GetHistoryManager() : nullptr;
}

CWorkspace* EditedCanvas()
{
    IImageEditWindow* window = PanelHub::GetImageEditWindow();
    return window ? window->GetWorkspace() : nullptr;
}

// The overload picks the source by window type: CQuickEditWnd needs the canvas to replay steps on,
// the others read the history.
void Connect(CHistoryWnd& w) { w.SetHistorySource(&EditedHistory); }
void Connect(CQuickEditMakeWnd& w) { w.SetHistorySource(&EditedHistory); }
void Connect(CQuickEditWnd& w) { w.SetWorkspaceSource(&EditedCanvas); }

template <typename W>
class Popup : public ISideBarPopup {
public:
    bool Create(HWND anchor, HWND notify) override
    {
        if (!m_wnd.Create(anchor))
            return false;
        m_wnd.SetNotifyWindow(notify);
        Connect(m_wnd);
        return true;
    }
    HWND GetHwnd() const override { return m_wnd.m_hWnd; }
    void Show(bool show) override
    {
        if (show)
            m_wnd.Show();
        else
            m_wnd.Hide();
    }

private:
    W m_wnd;
};

} // namespace

std::unique_ptr<ISideBarPopup> MakeSideBarPopup(int kind)
{
    switch (kind) {
    case ISideBarPopup::kQuickEdit: return std::make_unique<Popup<CQuickEditWnd>>();
    case ISideBarPopup::kHistory: return std::make_unique<Popup<CHistoryWnd>>();
    case ISideBarPopup::kQuickEditMaker: return std::make_unique<Popup<CQuickEditMakeWnd>>();
    default: return nullptr;
    }
}

} // namespace editor::panels
