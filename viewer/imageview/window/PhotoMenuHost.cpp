/*
 * Answers the questions and requests of the photo menus by walking from the application to its
 * view, model, control and photo windows anew on each call. Nothing found on the way is cached,
 * and a missing link turns into a neutral answer (null, false or 0) or a request that does
 * nothing. A single pointer holds a host installed in place of the built-in one. The popup and
 * dispatch functions build a short-lived menu set over whichever host is current, so a newly
 * installed host takes effect with the next menu or command.
 */
#include "imageview/window/PhotoMenuHost.h"

#include "core/app/CViewerApplication.h"
#include "common/controls/CZPControlBase.h"
#include "content/folders/IZPContentBase.h"
#include "core/control/CViewerControl.h"
#include "imageview/layers/CVirtualViewLayer.h"
#include "imageview/page/CZPVImageObj.h"
#include "imageview/page/CZPVPageView.h"
#include "core/model/CViewerModel.h"
#include "core/model/IMenuStatus.h"
#include "core/view/CViewerView.h"
#include "core/view/CViewerWndBase.h"
#include "winuser.h"

namespace viewer {

using namespace common;

using namespace content;

namespace {

constexpr UINT kInfoCommand = 32855;

CViewerView* AppView()
{
    CViewerApplication* app = CViewerApplication::GetInstance();
    return app ? app->GetViewerView() : nullptr;
}

CViewerModel* AppModel()
{
    CViewerView* view = AppView();
    return view ? view->GetViewerModel() : nullptr;
}

// The page of the photo window of that type, when it exists and shows one.
CZPVPageView* PageOf(int wndType)
{
    CViewerView* view = AppView();
    CViewerWndBase* window = view ? view->GetViewerWnd(wndType, 0) : nullptr;
    // The cast yields null both for a window without content and for content that is not a photo
    // page, so callers test one pointer only.
    return window ? dynamic_cast<CZPVPageView*>(window->GetImageViewContent()) : nullptr;
}

class AppPhotoMenuHost final : public IPhotoMenuHost {
public:
    bool HasControl() override { return GetAppViewerControl() != nullptr; }
    // Without a control the command is dropped silently; HasControl lets a caller find that out
    // beforehand.
    void Raise(int commandId, const CommandArgs& args) override
    {
        if (CViewerControl* control = GetAppViewerControl())
            ControlBaseBroadcast(control, commandId, args);
    }
    // Click statistics are not collected by this program.
    void SendClick(int, int) override { }
    int GetCurrentWndType() override
    {
        CViewerView* view = AppView();
        return view ? view->GetCurrentWndType() : 0;
    }
    bool HasMenuStatus() override
    {
        CViewerModel* model = AppModel();
        return model && model->GetRegDataSet().GetMenuStatus();
    }
    UINT QueryMenuStatus(int id) override
    {
        CViewerModel* model = AppModel();
        IMenuStatus* status = model ? model->GetRegDataSet().GetMenuStatus() : nullptr;
        // The fallback 0 is also the state of an enabled item, so only HasMenuStatus can tell that
        // nobody is there to ask.
        return status ? status->GetMenuItemState(id) : 0;
    }
    CZPRegData* GetSettings() override
    {
        CViewerModel* model = AppModel();
        return model ? &model->GetSettings() : nullptr;
    }
    // Reports the selected layer's photo, or the main layer's when none is selected. On failure
    // `photo` is left as it was, so its contents count only after true.
    bool GetPhoto(int wndType, Photo& photo) override
    {
        CZPVPageView* page = PageOf(wndType);
        CVirtualViewLayer* layer = page ? page->SelectedOrMain() : nullptr;
        CZPVImageObj* image = layer ? layer->GetImageObject() : nullptr;
        if (!image || !image->GetContent())
            return false;
        photo = {};
        photo.layerPath = image->GetFilePath();
        photo.hasCurrentItem = true;
        photo.itemPath = image->GetFilePath();
        return true;
    }
    // Succeeds as soon as the page has a main layer. A side without an image keeps the default
    // values of Zoom, which the reset below puts in place of whatever the caller passed in.
    bool GetZoom(int wndType, Zoom& zoom) override
    {
        CZPVPageView* page = PageOf(wndType);
        if (!page || !page->MainLayer())
            return false;
        zoom = {};
        if (CZPVImageObj* left = page->MainLayer()->GetImageObject()) {
            zoom.leftMode = left->GetFitKind();
            zoom.leftFactor = left->GetScale();
        }
        if (CZPVImageObj* right = page->SecondLayer() ? page->SecondLayer()->GetImageObject() : nullptr) {
            zoom.rightMode = right->GetFitKind();
            zoom.rightFactor = right->GetScale();
        }
        return true;
    }
    void SetZoom(int wndType, double factor) override
    {
        if (CZPVPageView* page = PageOf(wndType))
            page->SetZoom(-6, factor, 0);
    }
    // The id lies in the range that RouteCommand takes for menu commands. SendMessageW returns
    // only after the window has handled it, so the information view's new state can be read right
    // afterwards.
    void SendInfoCommand(int wndType) override
    {
        CViewerView* view = AppView();
        CViewerWndBase* window = view ? view->GetViewerWnd(wndType, 0) : nullptr;
        if (window && window->m_hWnd)
            ::SendMessageW(window->m_hWnd, WM_COMMAND, kInfoCommand, 0);
    }
    // No file-manager hand-off here: the photo windows grey that item.
    void ShowInFileManager(const std::u16string&) override { }
    void FocusWindow(HWND window) override
    {
        if (window)
            ::SetFocus(window);
    }
};

IPhotoMenuHost* g_installed = nullptr;

} // namespace

// The host is created on first use and lives until the program ends, so references to it stay
// valid while another host is installed.
IPhotoMenuHost& GetAppPhotoMenuHost()
{
    static AppPhotoMenuHost host;
    return host;
}

// Never returns null, so the menu sets below can be built without a check.
IPhotoMenuHost* GetPhotoMenuHost()
{
    return g_installed ? g_installed : &GetAppPhotoMenuHost();
}

// The pointer is borrowed: whoever installs a host keeps it alive until it is replaced or reset
// with null.
void SetPhotoMenuHost(IPhotoMenuHost* host)
{
    g_installed = host;
}

void DispatchPhotoMenuCommand(int id)
{
    CImageViewPopupMenuSet menus(GetPhotoMenuHost());
    menus.DispatchCommand(id);
}

// The owner may have been destroyed or hidden by the time Popup returns, so it is checked before
// it gets the focus.
void PopupPhotoMenu(HWND owner, int x, int y)
{
    CImageViewPopupMenuSet menus(GetPhotoMenuHost());
    menus.Popup(owner, x, y);
    // Without a window manager nobody hands the focus back once the menu is gone, and the
    // window's keys (Escape out of full screen) would reach no one.
    if (IsWindow(owner) && IsWindowVisible(owner))
        SetFocus(owner);
}

} // namespace viewer
