#include "imageview/page/CZPVFullScreenImagePageView.h"

#include "core/app/CViewerApplication.h"
#include "core/commands/ViewerCommandIds.h"
#include "common/controls/CZPControlBase.h"
#include "core/control/CViewerControl.h"
#include "imageview/layers/CFullScreenAlertLayer.h"
#include "imageview/layers/CVirtualImageViewLayer.h"
#include "imageview/minimap/CZPBitmapMiniMap.h"
#include "winuser.h"

namespace viewer {

using namespace common;

using namespace content;

using namespace suitelists;

CZPVFullScreenImagePageView::CZPVFullScreenImagePageView(IViewerInputHandler* input, ContentManager* contents,
    CZPCacheManager* loader, CViewerView* view, CZPRegData* settings)
    : CZPVImagePageView(input, contents, loader, view, settings)
{
}

CZPVFullScreenImagePageView::~CZPVFullScreenImagePageView()
{
    if (m_alert)
        RemoveLayer(m_alert.get());
}

std::unique_ptr<CVirtualViewLayer> CZPVFullScreenImagePageView::MakeLayer(IVirtualBaseLayer* parent)
{
    // The select tool is never chosen on its own here.
    auto layer = std::make_unique<CVirtualImageViewLayer>(parent);
    layer->SetSelectMode(0);
    return layer;
}

void CZPVFullScreenImagePageView::CreateLayers()
{
    if (m_alert)
        RemoveLayer(m_alert.get());
    m_alert.reset();
    CZPVImagePageView::CreateLayers();
    m_alert = std::make_unique<CFullScreenAlertLayer>(nullptr, m_hWnd);
    m_alert->SetHostWindow(m_hWnd);
    RECT client {};
    if (m_hWnd)
        GetClientRect(&client);
    m_alert->SetRect(0, 0, client.right, client.bottom);
    m_alert->SetVisible(1);
    AddLayer(m_alert.get());
}

void CZPVFullScreenImagePageView::Layout(int x, int y, int width, int height)
{
    CZPVImagePageView::Layout(x, y, width, height);
    if (m_alert)
        m_alert->SetRect(0, 0, width, height);
}

// The minimap sits where the image view's one is; one on that page's right or bottom edge keeps
// to the same edge here. Without the image view's page it keeps to its corner as there.
void CZPVFullScreenImagePageView::AnchorMinimap(int x, int y, int width, int height)
{
    if (!m_minimap || width < 1 || height < 1)
        return;
    RECT docked {};
    RECT page {};
    if (!m_dockedMinimap || !m_dockedMinimap(docked, page)) {
        CZPVImagePageView::AnchorMinimap(x, y, width, height);
        return;
    }
    const int left = docked.right >= page.right ? width - kMinimapWidth : docked.left;
    const int top = docked.bottom >= page.bottom ? height - kMinimapHeight : docked.top;
    m_minimap->Move(left, top, kMinimapWidth, kMinimapHeight, 0);
}

LRESULT CZPVFullScreenImagePageView::OnDestroy(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled)
{
    if (m_alert)
        m_alert->StopFade();
    return CZPVImagePageView::OnDestroy(message, wParam, lParam, handled);
}

void CZPVFullScreenImagePageView::OnShow(int show)
{
    CZPVImagePageView::OnShow(show);
    if (!show)
        return;
    if (m_alert && m_noticeEnabled) {
        m_alert->SetPageWindow(m_hWnd);
        m_alert->ShowNotice();
    }
    TRACKMOUSEEVENT cancel { sizeof cancel, TME_CANCEL | TME_LEAVE, m_hWnd, 0 };
    TrackMouseEvent(&cancel);
    m_fadeStarted = 0;
}

void CZPVFullScreenImagePageView::OnTimerId(UINT_PTR id)
{
    if (id == kNoticeTimer) {
        // Two seconds after the page came up the notice starts to fade.
        KillTimer(kNoticeTimer);
        m_fadeStarted = 1;
        if (m_alert)
            m_alert->StartFade();
        return;
    }
    if (id == CFullScreenAlertLayer::kFadeTimer) {
        if (m_alert)
            m_alert->OnFadeTimer();
        return;
    }
    // First-photo completion and animation frames are never held back by the notice.
    CZPVImagePageView::OnTimerId(id);
}

// Full screen is left straight for the list, as Enter does.
void CZPVFullScreenImagePageView::OnLayerDoubleClick()
{
    if (CViewerControl* control = GetAppViewerControl())
        ControlBaseBroadcast(control, kCloseFullScreenShowListView);
}

} // namespace viewer
