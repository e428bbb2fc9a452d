#include "imageview/window/CFullScreenImageViewWnd.h"

#include "app/UiTextTable.h"
#include "common/settings/CZPRegData.h"
#include "imageview/page/CZPVFullScreenImagePageView.h"
#include "imageview/page/ZoomSteps.h"
#include "imageview/window/ImageViewLayout.h"
#include "imageview/listeners/CZPFileChangeImageEvent.h"
#include "input/ViewerInputHandlers.h"
#include "model/CViewerModel.h"
#include "view/CViewerView.h"
#include "view/ViewerWindowTypes.h"
#include "wingdi.h"
#include "winuser.h"

CFullScreenImageViewWnd::CFullScreenImageViewWnd(CViewerView* view)
    : CViewerWndBase(view, kWndFullScreen)
    , m_input(std::make_unique<CFullScreenInputHandler>(view))
{
}

CFullScreenImageViewWnd::~CFullScreenImageViewWnd()
{
    if (m_hWnd)
        DestroyWindow();
}

int CFullScreenImageViewWnd::CreateWnd(HWND, LPARAM)
{
    const HWND frame = GetView() ? GetView()->GetMainFrameHwnd() : nullptr;
    MONITORINFO info {};
    info.cbSize = sizeof info;
    RECT rect {};
    DWORD style = WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS;
    if (GetMonitorInfoW(MonitorFromWindow(frame, MONITOR_DEFAULTTONEAREST), &info))
        rect = info.rcMonitor;
    else
        style |= WS_MAXIMIZE;
    const UiTextTable* texts = UiTextTable::GetInstance();
    const std::u16string title = texts ? texts->GetText(u"FULSCREEN_WND_TITLE") : std::u16string();
    return Create(nullptr, rect, title.c_str(), style) ? 1 : 0;
}

LRESULT CFullScreenImageViewWnd::OnCreate(UINT, WPARAM, LPARAM, BOOL&)
{
    CViewerModel* model = GetView() ? GetView()->GetViewerModel() : nullptr;
    if (!model)
        return -1;
    m_settings = &model->GetSettings();
    if (!m_page)
        m_page = std::make_unique<CZPVFullScreenImagePageView>(
            m_input.get(), &model->GetContentManager(), &model->GetCacheManager(), GetView(), m_settings);
    RECT client {};
    GetClientRect(&client);
    if (!m_page->CreatePage(m_hWnd, client))
        return -1;
    m_page->CreateLayers();
    m_page->ShowWindow(SW_SHOW);
    m_page->SetFocus();
    m_page->SetBackgroundColour(CZPVPageView::kImageViewBackground, 0);
    if (!m_fileChanges) {
        m_fileChanges = std::make_unique<CZPFileChangeImageEvent>(GetView()->GetViewerControl());
        m_fileChanges->Attach();
    }
    if (m_settings->GetLockShowingPhoto()) {
        m_settings->SetZoomModeLeftPhoto(0, -6);
        m_settings->SetZoomModeRightPhoto(0, -6);
        m_settings->SetZoomLeftPhoto(0, 100);
        m_settings->SetZoomRightPhoto(0, 100);
        m_page->SetZoomPercent(100);
    }
    m_barHeight = 0;
    return 0;
}

LRESULT CFullScreenImageViewWnd::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled)
{
    if (m_sliding) {
        KillTimer(kSlideInTimer);
        KillTimer(kSlideOutTimer);
    }
    if (m_page && m_page->m_hWnd)
        m_page->DestroyWindow();
    if (m_registered && GetView() && GetView()->GetViewerModel())
        GetView()->GetViewerModel()->GetFileMonitor().Unregister(m_hWnd);
    m_registered = false;
    handled = FALSE;
    return 0;
}

void CFullScreenImageViewWnd::OnShowChanged(int* shown, int*)
{
    if (!m_page || !shown)
        return;
    CViewerModel* model = GetView() ? GetView()->GetViewerModel() : nullptr;
    if (*shown) {
        m_page->ShowWindow(SW_SHOW);
        m_page->SetFocus();
        if (model && !m_registered)
            m_registered = model->GetFileMonitor().Register(m_hWnd) == 1;
    } else {
        m_page->ShowWindow(SW_HIDE);
        if (model && m_registered)
            model->GetFileMonitor().Unregister(m_hWnd);
        m_registered = false;
    }
}

int CFullScreenImageViewWnd::TranslateInput(MSG* message)
{
    if (!message)
        return 0;
    if (m_input && m_input->HandleMessage(*message))
        return 1;
    if (message->message == WM_MOUSEMOVE) {
        POINT point { static_cast<short>(LOWORD(message->lParam)), static_cast<short>(HIWORD(message->lParam)) };
        if (message->hwnd != m_hWnd)
            ::MapWindowPoints(message->hwnd, m_hWnd, &point, 1);
        CheckBarSlide(point.y);
    }
    return 0;
}

IImageViewContent* CFullScreenImageViewWnd::GetImageViewContent()
{
    return m_page.get();
}

void CFullScreenImageViewWnd::StartSlide(UINT_PTR timer)
{
    m_sliding = true;
    m_step = 0;
    SetTimer(timer, fullscreenbar::kStepMs);
}

void CFullScreenImageViewWnd::CheckBarSlide(int mouseY)
{
    if (m_sliding || !m_hWnd)
        return;
    RECT client {};
    GetClientRect(&client);
    if (fullscreenbar::StartsSlideIn(m_barHeight, mouseY, client.bottom))
        StartSlide(kSlideInTimer);
    else if (fullscreenbar::StartsSlideOut(m_barHeight, mouseY, client.bottom, false))
        StartSlide(kSlideOutTimer);
}

void CFullScreenImageViewWnd::OnBarTimer(UINT_PTR id)
{
    RECT client {};
    GetClientRect(&client);
    if (id == kSlideInTimer) {
        m_barHeight = fullscreenbar::SlideInStep(client.bottom, m_barHeight, m_step);
        m_step += fullscreenbar::kCounterStep;
        if (m_barHeight == fullscreenbar::kHeight) {
            m_sliding = false;
            m_step = 0;
            KillTimer(kSlideInTimer);
        }
    } else if (id == kSlideOutTimer) {
        m_barHeight = fullscreenbar::SlideOutStep(client.bottom, m_barHeight, m_step);
        m_step += fullscreenbar::kCounterStep;
        if (m_barHeight == 0) {
            m_sliding = false;
            m_step = 0;
            KillTimer(kSlideOutTimer);
        }
    } else {
        return;
    }
    PlaceChildren();
}

LRESULT CFullScreenImageViewWnd::OnTimer(UINT, WPARAM wParam, LPARAM, BOOL& handled)
{
    const UINT_PTR id = static_cast<UINT_PTR>(wParam);
    if (id != kSlideInTimer && id != kSlideOutTimer) {
        handled = FALSE;
        return 0;
    }
    OnBarTimer(id);
    return 0;
}

void CFullScreenImageViewWnd::PlaceChildren()
{
    RECT client {};
    GetClientRect(&client);
    if (m_page && m_page->m_hWnd)
        m_page->MoveWindow(0, 0, client.right, client.bottom - m_barHeight, TRUE);
    RECT bar { 0, client.bottom - m_barHeight, client.right, client.bottom };
    InvalidateRect(&bar, FALSE);
}

LRESULT CFullScreenImageViewWnd::OnSize(UINT, WPARAM, LPARAM, BOOL&)
{
    PlaceChildren();
    return 0;
}

LRESULT CFullScreenImageViewWnd::OnPaint(UINT, WPARAM, LPARAM, BOOL&)
{
    PAINTSTRUCT ps {};
    HDC dc = BeginPaint(&ps);
    RECT client {};
    GetClientRect(&client);
    // The bar area; the tool window and toolbar draw over it once they exist.
    const RECT bar { 0, client.bottom - m_barHeight, client.right, client.bottom };
    HBRUSH brush = CreateSolidBrush(imageviewlayout::kBandColour);
    FillRect(dc, &bar, brush);
    DeleteObject(brush);
    EndPaint(&ps);
    return 0;
}

LRESULT CFullScreenImageViewWnd::OnShellNotify(UINT, WPARAM wParam, LPARAM lParam, BOOL&)
{
    if (GetView() && GetView()->GetViewerModel())
        GetView()->GetViewerModel()->GetFileMonitor().OnShellNotify(wParam, lParam);
    return 0;
}

LRESULT CFullScreenImageViewWnd::OnSlider(UINT message, WPARAM wParam, LPARAM, BOOL&)
{
    m_sliderDragging = message == kSliderMovingMessage ? 1 : 0;
    if (m_page)
        m_page->SetZoomPercent(zoomsteps::SliderPosToZoom(static_cast<int>(wParam)));
    return 0;
}

int CFullScreenImageViewWnd::GetStripIndex()
{
    return m_page ? m_page->GetSelectedIndex() : 0;
}
