#include "imageview/layers/CVirtualImageViewLayer.h"

#include "imageview/fit/CZPVPhotoCalcRect.h"
#include "imageview/page/CZPVImageObj.h"
#include "imageview/page/CZPVPageView.h"
#include "imageview/tools/CZPVToolManager.h"
#include "imageview/window/PhotoMenuHost.h"
#include "wingdi.h"
#include "winuser.h"

#include <algorithm>

CVirtualImageViewLayer::CVirtualImageViewLayer(IVirtualBaseLayer* parent)
    : CVirtualViewLayer(parent)
{
}

CVirtualImageViewLayer::~CVirtualImageViewLayer() = default;

void CVirtualImageViewLayer::Init(CZPVPageView* pageView)
{
    CVirtualViewLayer::Init(pageView);
    m_tools = std::make_unique<CZPVToolManager>();
    m_tools->CreateTools();
}

void CVirtualImageViewLayer::SetContent(int index, IZPContentBase* content, int fitKind, double scale)
{
    CVirtualViewLayer::SetContent(index, content, fitKind, scale);
    m_contentSet = 1;
    if (m_tools) {
        m_tools->SelectNone(this);
        m_tools->ResetCurrentTool();
    }
}

void CVirtualImageViewLayer::Pan(int dx, int dy)
{
    CVirtualViewLayer::Pan(dx, dy);
}

void CVirtualImageViewLayer::ScrollBy(int dx, int dy)
{
    CVirtualViewLayer::ScrollBy(dx, dy);
    if (m_pageView)
        m_pageView->UpdateMinimap();
}

void CVirtualImageViewLayer::OnToolChoice(int pannable)
{
    if (!m_tools)
        return;
    m_tools->SetCurrentTool(pannable ? CZPVToolManager::kPanning
            : m_selectMode           ? CZPVToolManager::kSelect
                                     : CZPVToolManager::kNormal);
}

void CVirtualImageViewLayer::ZoomToPhotoRect(const RECT& photo)
{
    if (!m_image || !m_pageView || photo.right <= photo.left || photo.bottom <= photo.top)
        return;
    const double sx = double(ClientWidth()) / (photo.right - photo.left);
    const double sy = double(ClientHeight()) / (photo.bottom - photo.top);
    const double scale = std::clamp(std::min(sx, sy), 0.1, 4.0);
    m_pageView->SetZoom(fitkind::kZoom, scale, 0);
    m_image->SetZoomLayout(0);
    // Put the selection's centre in the middle of the layer.
    const int cx = static_cast<int>((photo.left + photo.right) / 2.0 * scale);
    const int cy = static_cast<int>((photo.top + photo.bottom) / 2.0 * scale);
    ScrollTo(std::max(0, cx - ClientWidth() / 2), std::max(0, cy - ClientHeight() / 2));
    m_tools->SelectNone(this);
    RefreshLayout(1);
}

void CVirtualImageViewLayer::CaptureMouse(bool on)
{
    if (!m_pageView)
        return;
    if (on)
        m_pageView->SetCaptureLayer(this);
    else if (m_pageView->GetCaptureLayer() == this)
        m_pageView->ReleaseCaptureLayer();
}

void CVirtualImageViewLayer::Repaint()
{
    MarkDirty();
    if (m_pageView)
        m_pageView->Repaint(nullptr, 0);
}

int CVirtualImageViewLayer::OnLButtonDown(UINT flags, int x, int y)
{
    m_pressed = 1;
    if (m_tools && m_tools->GetCurrentTool())
        m_tools->GetCurrentTool()->OnLButtonDown(this, flags, ViewToPhoto({ x, y }), { x, y });
    if (m_pageView)
        m_pageView->SelectLayer(this, 1);
    return 1;
}

int CVirtualImageViewLayer::OnLButtonUp(UINT flags, int x, int y)
{
    m_pressed = 0;
    if (m_tools && m_tools->GetCurrentTool())
        m_tools->GetCurrentTool()->OnLButtonUp(this, flags, ViewToPhoto({ x, y }));
    MarkDirty();
    return 0;
}

int CVirtualImageViewLayer::OnLButtonDblClk(UINT, int, int)
{
    if (m_tools && m_tools->GetCurrentTool())
        m_tools->GetCurrentTool()->OnLButtonDblClk();
    if (m_pageView)
        m_pageView->OnLayerDoubleClick();
    return 1;
}

int CVirtualImageViewLayer::OnRButtonUp(UINT, int x, int y)
{
    RECT rect {};
    GetRect(&rect);
    POINT at { x + rect.left, y + rect.top };
    HWND host = GetHostWindow();
    if (!host)
        return 0;
    ClientToScreen(host, &at);
    PopupPhotoMenu(host, at.x, at.y);
    return 1;
}

int CVirtualImageViewLayer::OnMouseMove(UINT flags, int x, int y)
{
    CZPVTool* tool = m_tools ? m_tools->GetCurrentTool() : nullptr;
    if (!tool)
        return 1;
    if (flags & MK_LBUTTON) {
        if (!(m_image && m_image->IsBusy()))
            tool->OnMouseDrag(this, flags, ViewToPhoto({ x, y }), { x, y });
    } else {
        tool->OnMouseMove(this, flags, ViewToPhoto({ x, y }));
    }
    return 1;
}

int CVirtualImageViewLayer::OnMouseEnter()
{
    if (m_tools && m_tools->GetCurrentTool())
        m_tools->GetCurrentTool()->OnMouseEnter();
    return 1;
}

int CVirtualImageViewLayer::OnMouseLeave()
{
    if (m_tools && m_tools->GetCurrentTool())
        m_tools->GetCurrentTool()->OnMouseLeave();
    return 1;
}

int CVirtualImageViewLayer::OnSetCursor(WPARAM, int hitCode, int mouseMessage)
{
    if (m_tools && m_tools->GetCurrentTool())
        m_tools->GetCurrentTool()->OnSetCursor(this, hitCode, mouseMessage);
    return 1;
}

int CVirtualImageViewLayer::HitTest(int x, int y)
{
    if (!ContainsPoint(x + m_rect.left, y + m_rect.top))
        return 0;
    CZPVTool* tool = m_tools ? m_tools->GetCurrentTool() : nullptr;
    return tool ? tool->HitTest(this, x, y) : 1;
}

int CVirtualImageViewLayer::IsAvailable()
{
    CZPVTool* tool = m_tools ? m_tools->GetCurrentTool() : nullptr;
    return tool ? tool->IsMouseInside() : 1;
}

int CVirtualImageViewLayer::OnSize(int width, int height)
{
    CVirtualViewLayer::OnSize(width, height);
    if (m_pageView)
        m_pageView->RaiseZoomChanged();
    return 1;
}

void CVirtualImageViewLayer::OnDetach()
{
    CVirtualViewLayer::OnDetach();
    if (m_tools)
        m_tools->DeleteTools();
    m_tools.reset();
}

void CVirtualImageViewLayer::DrawOverlay(HDC dc)
{
    CZPVTool* tool = m_tools ? m_tools->GetCurrentTool() : nullptr;
    if (!tool)
        return;
    tool->DrawSelection(this, dc);
    // The select toolbar goes beside a finished selection only, never one being drawn.
    RECT view {};
    const bool finished
        = tool->SelectionInView(this, &view) && view.right > view.left && view.bottom > view.top && !tool->IsDragging();
    if (finished)
        OffsetRect(&view, m_rect.left, m_rect.top);
    if (CZPVPageView* page = GetPageView())
        page->PlaceSelectToolbar(finished, view);
}
