#pragma once

// The view of the viewer: owns the main frame and the four viewer windows, switches the one
// in front, remembers where to return to (the back stack) and which inner window gets the
// keyboard focus.

#include "core/view/IMainFrame.h"
#include "core/view/IViewChangeEvent.h"
#include "core/app/MvcBases.h"
#include "core/view/ViewerWindowTypes.h"

#include <deque>
#include <map>
#include <memory>

namespace viewer {

class CViewerControl;
class CViewerModel;
class CViewerWndBase;

class CViewerView : public CZPViewBase {
public:
    static const common::CRTTI s_class;

    CViewerView();
    ~CViewerView() override;
    CViewerView(const CViewerView&) = delete;
    CViewerView& operator=(const CViewerView&) = delete;

    const common::CRTTI* GetClass() const override { return &s_class; }
    // Seeds the back stack and creates the main frame; 1 when its window was created.
    int Init() override;
    // Destroys every viewer window that has one, in type order, and empties the map.
    int Exit() override;

    CViewerModel* GetViewerModel() const;
    CViewerControl* GetViewerControl() const;

    // The window object of the type; made by the factory on first ask when `create` is set.
    // A type the factory has no window for stays null.
    CViewerWndBase* GetViewerWnd(int type, int create);
    // Makes the window of the type current. Returns 0 when it could not be created.
    int ShowViewerWnd(int type, int create, LPARAM argument);

    IMainFrame* GetMainFrame() const { return m_mainFrame.get(); }
    HWND GetMainFrameHwnd() const { return m_mainFrame ? m_mainFrame->GetHwnd() : nullptr; }
    CViewerWndBase* GetCurrentWnd() const { return m_current; }
    int GetCurrentWndType() const { return m_currentType; }
    void SetViewChangeListener(IViewChangeEvent* listener) { m_listener = listener; }

    void PushBackType(int type) { m_backStack.push_back(type); }
    int PeekBackType() const { return m_backStack.empty() ? kWndNone : m_backStack.back(); }
    // Keeps at least one entry.
    void PopBackType();
    void ResetBackStack();
    const std::deque<int>& BackStack() const { return m_backStack; }

    void SetFocusTarget(HWND window) { m_focusTarget = window; }
    HWND GetFocusTarget() const { return m_focusTarget; }

private:
    std::map<int, std::unique_ptr<CViewerWndBase>> m_windows;
    std::deque<int> m_backStack;
    std::unique_ptr<IMainFrame> m_mainFrame;
    CViewerWndBase* m_current { nullptr };
    HWND m_focusTarget { nullptr };
    int m_currentType { kWndNone };
    IViewChangeEvent* m_listener { nullptr };
};

} // namespace viewer
