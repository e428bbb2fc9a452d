/*
 * Leads the control's actions to the windows, lists and settings they work on. Each lookup starts
 * at the view or the model and gives null, or kWndNone for the front type, when a link is missing,
 * so actions test the result and stop. The type of the window in front decides whether a photo
 * content or the browser's list is handed out. The thumbnail maximize pair changes browser and
 * frame together while the frame's drawing is locked.
 */
#include "core/control/CViewerControl.h"

#include "core/model/CViewerModel.h"
#include "core/view/CViewerView.h"
#include "core/view/CViewerWndBase.h"
#include "core/view/IBrowserWnd.h"
#include "core/view/IImageViewContent.h"
#include "winuser.h"

namespace viewer {

using namespace common;

const CRTTI CViewerControl::s_class { "CViewerControl", &CZPControlBase::s_class };

CViewerControl::CViewerControl() = default;
CViewerControl::~CViewerControl() = default;

void CViewerControl::Init()
{
    GetCommandCenter().AddHandler(&m_handler);
}

CViewerView* CViewerControl::GetViewerView() const
{
    IZPViewBase* view = GetView();
    // The static_cast relies on this class check; a view of another class counts as none.
    return view && IsSameClass(view->GetClass(), CViewerView::s_class) ? static_cast<CViewerView*>(view) : nullptr;
}

CViewerModel* CViewerControl::GetViewerModel() const
{
    IZPModelBase* model = GetModel();
    return model && IsSameClass(model->GetClass(), CViewerModel::s_class) ? static_cast<CViewerModel*>(model) : nullptr;
}

int CViewerControl::FrontType() const
{
    const CViewerView* view = GetViewerView();
    return view ? view->GetCurrentWndType() : kWndNone;
}

CViewerWndBase* CViewerControl::Window(int type, int create) const
{
    CViewerView* view = GetViewerView();
    return view ? view->GetViewerWnd(type, create) : nullptr;
}

IImageViewContent* CViewerControl::ContentInFront() const
{
    const int front = FrontType();
    if (front != kWndImageView && front != kWndFullScreen)
        return nullptr;
    CViewerWndBase* window = Window(front, 1);
    return window ? window->GetImageViewContent() : nullptr;
}

IBrowserWnd* CViewerControl::BrowserInFront(IBaseList** list) const
{
    if (FrontType() != kWndBrowser)
        return nullptr;
    CViewerWndBase* window = Window(kWndBrowser, 1);
    IBrowserWnd* browser = window ? window->AsBrowser() : nullptr;
    // A browser without a list counts as no browser. The caller's `list` is written only on
    // success, so it should start as null.
    IBaseList* items = browser ? browser->GetListObject() : nullptr;
    if (!items)
        return nullptr;
    if (list)
        *list = items;
    return browser;
}

CZPRegData* CViewerControl::Settings() const
{
    CViewerModel* model = GetViewerModel();
    // Entry 0 of the set has to be the CZPRegData, as the cast does not check it.
    return model ? static_cast<CZPRegData*>(model->GetRegDataSet().Get(0)) : nullptr;
}

void CViewerControl::DeactivateCurrentWnd()
{
    CViewerView* view = GetViewerView();
    CViewerWndBase* current = view ? view->GetCurrentWnd() : nullptr;
    if (!current)
        return;
    int shown = 0;
    int created = 0;
    current->OnShowChanged(&shown, &created);
}

void CViewerControl::EnterThumbMaximize()
{
    CZPRegData* settings = Settings();
    CViewerView* view = GetViewerView();
    // LeaveThumbMaximize makes the same test, so the setting must still be 1 when leaving; cleared
    // earlier, the layout would not be restored.
    if (!settings || !view || settings->GetThumbListMaximize() != 1)
        return;
    const HWND frame = view->GetMainFrameHwnd();
    // Windows locks one window at a time, so no return may come between this and the unlocking
    // call below.
    LockWindowUpdate(frame);
    if (CViewerWndBase* window = Window(kWndBrowser, 1); window && window->AsBrowser())
        window->AsBrowser()->SetThumbMaximize(1);
    if (IMainFrame* mainFrame = view->GetMainFrame())
        mainFrame->EnterThumbMaximizeLayout();
    UpdateWindow(frame);
    LockWindowUpdate(nullptr);
    // Drawing was held back during the lock, so the whole frame is erased and painted now.
    RedrawWindow(frame, nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
}

void CViewerControl::LeaveThumbMaximize()
{
    CZPRegData* settings = Settings();
    CViewerView* view = GetViewerView();
    if (!settings || !view || settings->GetThumbListMaximize() != 1)
        return;
    const HWND frame = view->GetMainFrameHwnd();
    LockWindowUpdate(frame);
    // With 0 a missing browser is not made just to be restored; entering passes 1.
    if (CViewerWndBase* window = Window(kWndBrowser, 0); window && window->AsBrowser())
        window->AsBrowser()->SetThumbMaximize(0);
    if (IMainFrame* mainFrame = view->GetMainFrame())
        mainFrame->LeaveThumbMaximizeLayout();
    UpdateWindow(frame);
    LockWindowUpdate(nullptr);
    RedrawWindow(frame, nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
}

} // namespace viewer
