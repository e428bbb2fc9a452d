#include "imageview/window/CImageViewWnd.h"

#include "app/CViewerApplication.h"
#include "commands/ViewerCommandIds.h"
#include "common/controls/CZPControlBase.h"
#include "common/settings/CZPRegData.h"
#include "control/CViewerControl.h"
#include "imageview/page/CZPVImagePageView.h"
#include "imageview/page/ZoomSteps.h"
#include "imageview/toolbars/CImageViewToolbar.h"
#include "imageview/window/ImageViewLayout.h"
#include "imageview/listeners/CZPFileChangeImageEvent.h"
#include "input/ViewerInputHandlers.h"
#include "model/CViewerModel.h"
#include "view/CViewerView.h"
#include "view/ViewerWindowTypes.h"
#include "wingdi.h"
#include "winuser.h"

#include <memory>

using namespace imageviewlayout;

namespace {

void SendToControl(int command)
{
    if (CViewerControl* control = GetAppViewerControl())
        ControlBaseBroadcast(control, command);
}

void SendToControl(int command, int argument)
{
    if (CViewerControl* control = GetAppViewerControl())
        ControlBaseBroadcast(control, command, argument);
}

void Fill(HDC dc, const RECT& rect, COLORREF colour)
{
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

} // namespace

CImageViewWnd::CImageViewWnd(CViewerView* view)
    : CViewerWndBase(view, kWndImageView)
    , m_input(std::make_unique<CPhotoInputHandler>(view, kWndImageView))
{
}

CImageViewWnd::~CImageViewWnd()
{
    if (m_hWnd)
        DestroyWindow();
}

int CImageViewWnd::CreateWnd(HWND parent, LPARAM)
{
    RECT rect {};
    if (parent)
        ::GetClientRect(parent, &rect);
    rect.top = kFrameTop;
    return Create(parent, rect, u"Glimmora_ImageViewWnd", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN) ? 1 : 0;
}

int CImageViewWnd::QueryState(int, int, int)
{
    return GetView() && GetView()->GetViewerModel() ? 1 : 0;
}

LRESULT CImageViewWnd::OnCreate(UINT, WPARAM, LPARAM, BOOL&)
{
    CViewerModel* model = GetView() ? GetView()->GetViewerModel() : nullptr;
    if (!model)
        return -1;
    m_settings = &model->GetSettings();
    if (!m_page) {
        m_page = std::make_unique<CZPVImagePageView>(m_input.get(), &model->GetContentManager(), &model->GetCacheManager(), GetView(), m_settings);
        m_page->SetPageSink(this);
    }
    RECT client {};
    GetClientRect(&client);
    if (!m_page->CreatePage(m_hWnd, PageRect(client.right, client.bottom, false, false)))
        return -1;
    m_page->CreateLayers();
    m_page->ShowWindow(SW_SHOW);
    m_page->SetFocus();
    m_page->SetBackgroundColour(CZPVPageView::kImageViewBackground, 0);
    if (!m_fileChanges) {
        m_fileChanges = std::make_unique<CZPFileChangeImageEvent>(GetView()->GetViewerControl());
        m_fileChanges->Attach();
    }
    m_toolbar = std::make_unique<CImageViewToolbar>();
    m_toolbar->SetPageView(m_page.get());
    m_toolbar->SetSettings(m_settings);
    m_toolbar->SetOwner(m_hWnd);
    if (GetView())
        m_toolbar->SetFrameWindow(GetView()->GetMainFrameHwnd());
    RECT bar = ToolbarRect(client.right, client.bottom);
    m_toolbar->Create(m_hWnd, &bar, u"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
    if (m_settings->GetLockShowingPhoto()) {
        m_settings->SetZoomModeLeftPhoto(0, -6);
        m_settings->SetZoomModeRightPhoto(0, -6);
        m_settings->SetZoomLeftPhoto(0, 100);
        m_settings->SetZoomRightPhoto(0, 100);
        m_page->SetZoomPercent(100);
    }
    return 0;
}

LRESULT CImageViewWnd::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled)
{
    if (m_toolbar && m_toolbar->m_hWnd)
        m_toolbar->DestroyWindow();
    if (m_page) {
        m_page->OnZoomChanged.Unhook(m_zoomToken);
        m_zoomToken = 0;
        if (m_page->m_hWnd)
            m_page->DestroyWindow();
    }
    if (m_registered && GetView() && GetView()->GetViewerModel())
        GetView()->GetViewerModel()->GetFileMonitor().Unregister(m_hWnd);
    m_registered = false;
    handled = FALSE;
    return 0;
}

void CImageViewWnd::OnShowChanged(int* shown, int*)
{
    if (!m_page || !shown)
        return;
    CViewerModel* model = GetView() ? GetView()->GetViewerModel() : nullptr;
    if (*shown) {
        m_page->ShowWindow(SW_SHOW);
        m_page->SetFocus();
        if (!m_zoomToken)
            m_zoomToken = m_page->OnZoomChanged.Hook([this](int percent) { OnZoomChanged(percent); });
        if (model && !m_registered)
            m_registered = model->GetFileMonitor().Register(m_hWnd) == 1;
    } else {
        m_page->ShowWindow(SW_HIDE);
        m_page->OnZoomChanged.Unhook(m_zoomToken);
        m_zoomToken = 0;
        if (model && m_registered)
            model->GetFileMonitor().Unregister(m_hWnd);
        m_registered = false;
    }
}

int CImageViewWnd::GetMinTrackWidth()
{
    return m_infoShown ? kMinTrackWithInfo : kMinTrackWidth;
}

int CImageViewWnd::TranslateInput(MSG* message)
{
    return message && m_input ? m_input->HandleMessage(*message) : 0;
}

IImageViewContent* CImageViewWnd::GetImageViewContent()
{
    return m_page.get();
}

void CImageViewWnd::BeginSizing()
{
    if (m_page && m_page->m_hWnd)
        m_page->BeginResize();
}

void CImageViewWnd::EndSizing()
{
    if (m_page && m_page->m_hWnd)
        m_page->EndResize();
}

void CImageViewWnd::PlaceChildren()
{
    RECT client {};
    GetClientRect(&client);
    if (m_page && m_page->m_hWnd) {
        const RECT r = PageRect(client.right, client.bottom, m_stripShown, m_infoShown);
        m_page->MoveWindow(r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
    }
    if (m_toolbar && m_toolbar->m_hWnd) {
        const RECT r = ToolbarRect(client.right, client.bottom);
        m_toolbar->MoveWindow(r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
    }
}

LRESULT CImageViewWnd::OnSize(UINT, WPARAM, LPARAM, BOOL&)
{
    PlaceChildren();
    return 0;
}

LRESULT CImageViewWnd::OnPaint(UINT, WPARAM, LPARAM, BOOL&)
{
    PAINTSTRUCT ps {};
    HDC dc = BeginPaint(&ps);
    RECT client {};
    GetClientRect(&client);
    const int w = client.right;
    const int h = client.bottom;
    Fill(dc, client, kWindowColour);
    Fill(dc, { w - 1, 0, w, h - kToolbarHeight }, kBandColour);
    // The tool window's band and the toolbar: their widgets draw over these once they exist.
    Fill(dc, { 0, h - kToolbarHeight - kToolWndHeight, w, h - kToolbarHeight }, kBandColour);
    EndPaint(&ps);
    return 0;
}

LRESULT CImageViewWnd::OnShellNotify(UINT, WPARAM wParam, LPARAM lParam, BOOL&)
{
    if (GetView() && GetView()->GetViewerModel())
        GetView()->GetViewerModel()->GetFileMonitor().OnShellNotify(wParam, lParam);
    return 0;
}

LRESULT CImageViewWnd::OnShowIndex(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    if (m_page)
        m_page->ShowContent(static_cast<int>(wParam), 1, 1);
    if (m_toolbar)
        m_toolbar->m_scrollToCurrent = 1;
    return 0;
}

LRESULT CImageViewWnd::OnOpenPath(UINT, WPARAM, LPARAM lParam, BOOL&)
{
    // The sender made the path with new and hands it over with the message.
    std::unique_ptr<std::u16string> path(reinterpret_cast<std::u16string*>(lParam));
    if (m_page && path) {
        m_page->OpenPath(*path);
        Invalidate();
    }
    return 0;
}

LRESULT CImageViewWnd::OnSliderMoving(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    m_sliderDragging = 1;
    m_sliderPos = static_cast<int>(wParam);
    if (m_page)
        m_page->SetZoomPercent(zoomsteps::SliderPosToZoom(m_sliderPos));
    return 0;
}

LRESULT CImageViewWnd::OnSliderReleased(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    m_sliderDragging = 0;
    m_sliderPos = static_cast<int>(wParam);
    if (m_page)
        m_page->SetZoomPercent(zoomsteps::SliderPosToZoom(m_sliderPos));
    return 0;
}

LRESULT CImageViewWnd::OnRatioChosen(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    if (m_page)
        m_page->SetZoomPercent(static_cast<int>(wParam));
    return 0;
}

LRESULT CImageViewWnd::OnToggleInfo(UINT, WPARAM, LPARAM, BOOL&)
{
    ToggleInfoView();
    return 0;
}

void CImageViewWnd::ToggleInfoView()
{
    m_infoShown = !m_infoShown;
    if (m_toolbar && m_toolbar->m_hWnd)
        m_toolbar->SetInfoViewChecked(m_infoShown ? 1 : 0);
    PlaceChildren();
    if (m_page)
        m_page->RaiseLayerChanged();
    Invalidate();
}

void CImageViewWnd::OnZoomChanged(int percent)
{
    if (m_sliderDragging || percent < 0)
        return;
    m_sliderPos = zoomsteps::ZoomToSliderPos(percent);
}

LRESULT CImageViewWnd::OnCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled)
{
    const int id = LOWORD(wParam);
    if (id >= 32774 && id <= 33000)
        return 0; // the popup menus' commands are consumed here
    if (HIWORD(wParam) != 0 || !m_page) {
        handled = FALSE;
        return 0;
    }
    switch (id) {
    case kZoomOutButton:
        m_page->ZoomOut();
        break;
    case kZoomInButton:
        m_page->ZoomIn();
        break;
    case kRotateRightButton:
        SendToControl(kRotateImage, 0);
        break;
    case kRotateLeftButton:
        SendToControl(kRotateImage, 1);
        break;
    case kListButton:
        SendToControl(kListView);
        break;
    case kPrevButton:
        SendToControl(kPrevImage);
        break;
    case kNextButton:
        SendToControl(kNextImage);
        break;
    case kInfoButton:
        ToggleInfoView();
        break;
    default:
        handled = FALSE;
        break;
    }
    return 0;
}

void CImageViewWnd::OnPageShown(int pageCount, const char16_t* path, IZPContentBase*)
{
    const std::u16string text = path ? path : u"";
    const bool show = ShowsTiffStrip(pageCount, text);
    if (pageCount >= 2 && !show)
        return; // another multi-page format: the strip stays as it is
    if (show == m_stripShown && !show)
        return;
    m_stripShown = show && m_strip;
    RECT client {};
    GetClientRect(&client);
    if (m_strip) {
        const RECT r { 1, 0, 1 + kStripWidth, client.bottom - kToolbarHeight - kToolWndHeight };
        m_strip->Show(m_hWnd, r, show, text, pageCount);
    }
    PlaceChildren();
}
