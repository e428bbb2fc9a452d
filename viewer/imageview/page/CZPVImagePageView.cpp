/*
 * Shows photos of the current folder in one or two layers and reacts as the loader delivers them.
 * OpenPath picks the folder and the photo, ShowInLayer gives a layer its content and zoom, and
 * Prefetch asks the loader for a range around it. Finished bitmaps come back through the page
 * window to OnContentLoaded, which marks the layer dirty and starts a short timer that ends in
 * OnFirstLoadDone. The minimap and select toolbar float above the layers and share m_minimapClient
 * as their bounds, so a layout has to come before the toolbar is placed. Zoom changes keep
 * m_zoomPercent in step with the selected layer.
 */
#include "imageview/page/CZPVImagePageView.h"

#include "suitelists/CZPCacheManager.h"
#include "core/commands/ViewerCommandIds.h"
#include "common/controls/CZPControlBase.h"
#include "common/settings/CZPRegData.h"
#include "content/archive/IZPUnzipper.h"
#include "content/bitmap/IZPBitmap.h"
#include "content/folders/CSupportFileFormat.h"
#include "content/folders/CZPFolder.h"
#include "content/folders/ContentManager.h"
#include "content/folders/IZPContentBase.h"
#include "core/control/CViewerControl.h"
#include "core/app/CViewerApplication.h"
#include "imageview/fit/CZPVPhotoCalcRect.h"
#include "imageview/layers/CVirtualImageViewLayer.h"
#include "imageview/minimap/CZPBitmapMiniMap.h"
#include "imageview/overlay/CZPSelectToolbar.h"
#include "imageview/toolbars/MenuAnchor.h"
#include "imageview/window/PhotoMenuHost.h"
#include "imageview/page/CZPVImageObj.h"
#include "imageview/page/CZPVPageImageViewDropTarget.h"
#include "imageview/page/ZoomSteps.h"
#include "imageview/tools/CZPVToolManager.h"
#include "imageview/window/IPageView.h"
#include "fileapi.h"
#include "suitelists/ContentPath.h"
#include "shlwapi.h"
#include "atlimage.h"
#include "winuser.h"
#include "xamlui/ZipManager.h"

namespace viewer {

using namespace common;

using namespace content;

using namespace suitelists;

namespace {

// How many showable photos Prefetch reaches out on each side of a shown pair.
constexpr int kPairReach = 5;

constexpr char16_t kSelectToolbarBody[] = u"/Assets/Images/Main/Toolbar/bg_body_menu_01.png";
constexpr int kSelectMenuResource = 265;
// Both ends of this range are inclusive. OnMenuCommand passes any id outside it on to the base
// page.
constexpr int kFirstMenuCommand = 32774;
constexpr int kLastMenuCommand = 33000;

// The select toolbar's buttons and the overlay bars' controls.
enum OverlayId : int {
    kRotateLeftId = 1002,
    kRotateRightId = 1003,
    kActualSizeId = 1006,
    kWholePhotoId = 1007,
    kZoomOutId = 1008,
    kZoomInId = 1009,
    kShowToolbarId = 1000,
    kShowToolbarAltId = 1001,
    kZoomLockId = 1011,
    kZoomLockAltId = 1012,
};

// Does nothing when the application has no viewer control, so callers need no check of their own.
template <class... Args> void SendToControl(int command, Args... args)
{
    if (CViewerControl* control = GetAppViewerControl())
        ControlBaseBroadcast(control, command, args...);
}

std::u16string ParentOf(const std::u16string& path)
{
    // Both separators are accepted. "/pics/a.png" gives "/pics", a lone leading slash is kept so
    // "/a.png" gives "/", and a name without a separator gives an empty string.
    const size_t slash = path.find_last_of(u"/\\");
    return slash == std::u16string::npos ? std::u16string() : path.substr(0, slash == 0 ? 1 : slash);
}

std::u16string NameOf(const std::u16string& path)
{
    // The counterpart of ParentOf: a path without a separator is returned whole, and one that ends
    // in a separator gives an empty name.
    const size_t slash = path.find_last_of(u"/\\");
    return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

// "%d%%"
std::u16string PercentLabel(int percent)
{
    // The digits and the percent sign are plain ASCII, so widening them one char at a time is
    // enough.
    std::u16string label;
    for (char c : std::to_string(percent) + "%")
        label.push_back(static_cast<char16_t>(c));
    return label;
}

} // namespace

CZPVImagePageView::CZPVImagePageView(IViewerInputHandler* input, ContentManager* contents, CZPCacheManager* loader,
    CViewerView* view, CZPRegData* settings)
    : CZPVPageView(input, contents, loader, view, settings)
{
}

CZPVImagePageView::~CZPVImagePageView()
{
    // The layers are taken off the page while they still exist; the unique_ptr members free them
    // after this body has run.
    if (m_selectToolbar)
        RemoveLayer(m_selectToolbar.get());
    if (m_minimap)
        RemoveLayer(m_minimap.get());
    // OnDestroy clears the pointer when it has already released the target, so the reference is
    // not given up twice.
    if (m_dropTarget) {
        m_dropTarget->Revoke();
        m_dropTarget->Release();
        m_dropTarget = nullptr;
    }
}

// The concrete layer type matters: SetZoom and OnOverlayButton cast the selected layer back to it
// to reach its tool manager.
std::unique_ptr<CVirtualViewLayer> CZPVImagePageView::MakeLayer(IVirtualBaseLayer* parent)
{
    auto layer = std::make_unique<CVirtualImageViewLayer>(parent);
    layer->SetSelectMode(1);
    return layer;
}

void CZPVImagePageView::CreateLayers()
{
    // The minimap and the select toolbar hang on the layers the base replaces: they go first.
    for (IVirtualBaseLayer* old :
        { static_cast<IVirtualBaseLayer*>(m_selectToolbar.get()), static_cast<IVirtualBaseLayer*>(m_minimap.get()) })
        if (old)
            RemoveLayer(old);
    // Freed before the base call, because both were built with the layers that call replaces as
    // their parents.
    m_selectToolbar.reset();
    m_minimap.reset();
    CZPVPageView::CreateLayers();
    // The minimap waits outside any window until the first layout anchors it.
    m_minimap = std::make_unique<CZPBitmapMiniMap>(m_second.get(), this);
    // Parked means left equals kMinimapParked, a rectangle from 1000000 to 1000140. AnchorMinimap
    // tests for exactly that value to know that the minimap has not been placed yet.
    m_minimap->Attach(this, nullptr, kMinimapId, kMinimapParked, kMinimapParked, kMinimapParked + kMinimapSize,
        kMinimapParked + kMinimapSize);
    m_minimap->SetSettings(m_settings);
    m_minimap->SetHostWindow(m_hWnd);
    m_minimap->SetVisible(0);
    AddLayer(m_minimap.get());
    // The select toolbar floats over the photo, invisible until a selection is finished.
    if (WantsSelectToolbar()) {
        m_selectToolbar = std::make_unique<CZPSelectToolbar>(m_main.get());
        const ATL::CImage* body = XamlUi::ZipManager::GetInstance()->GetCImage(kSelectToolbarBody);
        // Without the body picture the toolbar gets an empty size of 0 by 0 but still exists as a
        // layer.
        m_selectToolbar->Attach(
            this, nullptr, kSelectToolbarId, 0, 0, body ? body->GetWidth() : 0, body ? body->GetHeight() : 0);
        m_selectToolbar->SetImage(body);
        m_selectToolbar->SetOpacity(0);
        m_selectToolbar->SetVisible(0);
        AddLayer(m_selectToolbar.get());
    }
    FinishCreateLayers();
}

void CZPVImagePageView::FinishCreateLayers()
{
    // When layers are rebuilt in a live window, no new layout need follow, so the parked minimap
    // is placed here. Before the window exists, the first Layout does it.
    if (m_hWnd) {
        RECT client {};
        GetClientRect(&client);
        AnchorMinimap(0, 0, client.right, client.bottom);
    }
    if (m_settings && m_settings->GetShowTwoPhoto()) {
        // Pair mode is switched on here before any photo is shown. Layout, Prefetch and
        // OnContentLoaded all read m_mode to decide whether the second layer counts.
        m_mode = 1;
        m_second->SetVisible(1);
    }
}

LRESULT CZPVImagePageView::OnCreate(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled)
{
    CZPVPageView::OnCreate(message, wParam, lParam, handled);
    if (CZPCacheManager* loader = GetLoader())
        loader->SetNotifyWindow(NotifySlot(), m_hWnd);
    // The page keeps this pointer until OnDestroy or the destructor revokes and releases it. If
    // registration fails it is released at once and left null, and the page simply takes no drops.
    m_dropTarget = new CZPVPageImageViewDropTarget(this);
    if (!m_dropTarget->Register(m_hWnd)) {
        m_dropTarget->Release();
        m_dropTarget = nullptr;
    }
    return 0;
}

LRESULT CZPVImagePageView::OnDestroy(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled)
{
    if (m_dropTarget) {
        m_dropTarget->Revoke();
        m_dropTarget->Release();
        m_dropTarget = nullptr;
    }
    KillTimer(kNoticeTimer);
    KillTimer(kFirstLoadTimer);
    // Every loader is detached, not just the current one, so none keeps a handle to a window that
    // is going away. This has to happen before the base handles the destruction.
    for (CZPCacheManager* loader : m_loaders)
        if (loader)
            loader->SetNotifyWindow(NotifySlot(), nullptr);
    return CZPVPageView::OnDestroy(message, wParam, lParam, handled);
}

void CZPVImagePageView::OnLoaderChanged(CZPCacheManager* previous)
{
    if (!m_hWnd)
        return;
    // Only the current source's loader posts here. Tickets of two loaders can carry the same
    // number, so what the previous one posted before is given back to it, never taken from
    // the new one.
    if (previous) {
        // Detached first, then the queue is emptied: in the other order the old loader could post
        // again after the loop had finished.
        previous->SetNotifyWindow(NotifySlot(), nullptr);
        MSG message {};
        // The filter takes this window's content messages and leaves other input queued. A message
        // with a zero lParam carries no ticket, so there is nothing to give back.
        while (PeekMessageW(&message, m_hWnd, kContentLoadedMessage, kContentLoadedMessage, PM_REMOVE))
            if (message.lParam)
                previous->TakePostedBitmap(message.lParam);
    }
    if (CZPCacheManager* loader = GetLoader())
        loader->SetNotifyWindow(NotifySlot(), m_hWnd);
}

void CZPVImagePageView::OnShow(int show)
{
    CZPVPageView::OnShow(show);
    if (show) {
        // With the thumbnail view setting on, the layers keep the pictures they last drew.
        if (m_settings && m_settings->GetThumbNailView())
            for (IVirtualBaseLayer* layer : { static_cast<IVirtualBaseLayer*>(m_main.get()),
                     static_cast<IVirtualBaseLayer*>(m_second.get()), static_cast<IVirtualBaseLayer*>(m_minimap.get()) })
                SetDirty(layer, 0, 1);
        SetTimer(kNoticeTimer, kNoticeDelayMs);
        return;
    }
    // From here on the page is being hidden. The request with -1 for every bound has the same form
    // as those Prefetch sends per queue, here for the bitmap queue alone.
    if (GetFolder() && GetLoader())
        GetLoader()->RequestContent(GetFolder(), -1, -1, -1, -1, CZPCacheManager::kQueueBitmaps, 1, 0);
    if (m_minimap && m_minimap->IsVisible())
        m_minimap->SetVisible(0);
    if (m_selectToolbar && m_selectToolbar->IsVisible()) {
        m_selectToolbar->SetOpacity(0);
        m_selectToolbar->SetVisible(0);
    }
}

void CZPVImagePageView::OnTimerId(UINT_PTR id)
{
    if (id == kFirstLoadTimer) {
        // Windows timers repeat until killed. Stopping it before the work makes this a single
        // shot, restarted by the next accepted photo.
        KillTimer(kFirstLoadTimer);
        OnFirstLoadDone();
        return;
    }
    if (id == kNoticeTimer) {
        KillTimer(kNoticeTimer);
        return;
    }
    CZPVPageView::OnTimerId(id);
}

void CZPVImagePageView::Layout(int x, int y, int width, int height)
{
    // The cache manager decodes the shown photos no larger than this view needs.
    if (CZPCacheManager* loader = GetLoader(); loader && width > 0 && height > 0)
        loader->SetDisplayBox(m_mode == 1 ? width / 2 : width, height);
    CZPVPageView::Layout(x, y, width, height);
    if (width < 1 || height < 1)
        return;
    // On the first layout there is no earlier rectangle to compare with, so the current one stands
    // in for it.
    if (IsRectEmpty(&m_lastLayout))
        m_lastLayout = { x, y, x + width, y + height };
    AnchorMinimap(x, y, width, height);
    // Stored after AnchorMinimap, which needs the previous rectangle to tell whether the minimap
    // sat in the old corner or on an old edge.
    m_lastLayout = { x, y, x + width, y + height };
}

// The position is ignored and only the size counts. The stored client rectangle also bounds the
// select toolbar in PlaceSelectToolbar.
void CZPVImagePageView::AnchorMinimap(int, int, int width, int height)
{
    if (!m_minimap || width < 1 || height < 1)
        return;
    RECT r {};
    m_minimap->GetRect(&r);
    const int w = r.right - r.left;
    const int h = r.bottom - r.top;
    const RECT client { 0, 0, width, height };
    // An unchanged client size leaves the minimap where the user put it; a parked one is placed
    // even then, as after the layers are rebuilt.
    if (r.left == kMinimapParked || !EqualRect(&client, &m_minimapClient)) {
        const bool parked = r.left == kMinimapParked;
        const bool onRight = r.right == m_lastLayout.right;
        const bool onBottom = r.bottom == m_lastLayout.bottom;
        // Left in its corner, it keeps to the corner: staying put would leave it outside a
        // smaller page.
        const bool inCorner = r.right == m_lastLayout.right - kMinimapMargin
            && r.bottom == m_lastLayout.bottom - kMinimapMargin;
        m_minimapClient = client;
        if (parked || inCorner) {
            m_minimap->Move(width - w - kMinimapMargin, height - h - kMinimapMargin, w, h, 0);
            return;
        }
        // A minimap the user left on the right or bottom edge follows that edge.
        int left = r.left;
        int top = r.top;
        if (onRight)
            left = width - kMinimapSize - kMinimapMargin;
        if (onBottom)
            top = height - kMinimapSize - kMinimapMargin;
        m_minimap->Move(left, top, w, h, 0);
    }
}

void CZPVImagePageView::ShowInLayer(int main, int index, int)
{
    CZPFolder* folder = GetFolder();
    if (!folder || !GetLoader())
        return;
    // The scale stays 0 unless the kind is kZoom, since the other kinds do not take their scale
    // from the settings. Without settings, the fallback is the fit for big photos.
    int kind = m_settings ? fitkind::FromSetting(m_settings->GetHowToFitShowingPhoto()) : fitkind::kAutoFitIfBig;
    double scale = 0;
    int rightKind = kind;
    double rightScale = 0;
    // A locked zoom overrides the usual fit, with separate values for left and right. Percentages
    // are stored as whole numbers, so 150 becomes a scale of 1.5.
    if (m_settings && m_settings->GetLockShowingPhoto()) {
        kind = m_settings->GetZoomModeLeftPhoto();
        scale = kind == fitkind::kZoom ? m_settings->GetZoomLeftPhoto() / 100.0 : 0;
        rightKind = m_settings->GetZoomModeRightPhoto();
        rightScale = rightKind == fitkind::kZoom ? m_settings->GetZoomRightPhoto() / 100.0 : 0;
        // A right mode of 0 is what OnOverlayCheck stores when the right side held no photo; the
        // right side then takes over the left side's kind and scale.
        if (rightKind == 0) {
            rightKind = kind;
            rightScale = scale;
        }
    }
    if (index < 0)
        return;
    auto item = folder->GetAt(index);
    if (!item)
        return;
    CVirtualViewLayer* layer = main ? m_main.get() : m_second.get();
    if (!layer)
        return;
    layer->SetContent(index, item.Get(), main ? kind : rightKind, main ? scale : rightScale);
    if (!m_selected)
        m_selected = m_main.get();
    // Read from the selected layer, which need not be the one just filled. The cast drops the
    // fraction, so a scale of 0.756 gives 75.
    m_zoomPercent = static_cast<int>(SelectedOrMain()->GetScale() * 100);
    ReportPageCount(item.Get(), layer->GetImageObject() ? layer->GetImageObject()->GetPageCount() : 0);
}

void CZPVImagePageView::ReportPageCount(IZPContentBase* content, int pages)
{
    if (!m_pageSink || !content)
        return;
    // A page of a multi-page TIFF belongs to the file whose strip is shown: the strip stays.
    if (content->GetKind() == kKindTifPage)
        return;
    m_pageSink->OnPageShown(pages, ContentFullPath(content).c_str(), content);
}

// Two jobs share this method. Any index other than -1 just sends the all -1 request to the five
// queues, as OpenPath does before showing a photo; -1 works out the range around the shown photos
// and requests it.
void CZPVImagePageView::Prefetch(int index)
{
    CZPFolder* folder = GetFolder();
    CZPCacheManager* loader = GetLoader();
    if (index != -1) {
        if (!folder || !loader)
            return;
        for (int queue : { CZPCacheManager::kQueueSmallPreviews, CZPCacheManager::kQueueLargePreviews,
                 CZPCacheManager::kQueueBitmaps, CZPCacheManager::kQueueSmallThumbs,
                 CZPCacheManager::kQueueLargeThumbs })
            loader->RequestContent(folder, -1, -1, -1, -1, queue, 1, 0);
        return;
    }
    if (!folder || !loader)
        return;
    const int effect = m_settings && m_settings->GetImgProcessingAtPlusMinus() == 2 ? 1 : 0;
    // The loader is told about the effect just when it differs from the one it has.
    if (loader->GetArchiveEffect() != effect)
        loader->SetArchiveEffect(effect);
    const int kind = PhotoKind();
    const int n = folder->GetCountOfKind(kind);
    // Pages of a TIFF are counted by themselves, while for other kinds this total adds loose
    // photos and photos inside archives together.
    const int m
        = kind == kKindTifPage ? n : folder->GetCountOfKind(kKindPhoto) + folder->GetCountOfKind(kKindArchivePhoto);
    if (n == 0) {
        OnZoomChanged.Raise(0);
        return;
    }
    int first = 0, last = 0, shownFirst = m_left, shownLast = m_left;
    if (m_mode == 0) {
        OnePhotoRange(n, m, &first, &last);
    } else {
        // With the sides swapped, the right index comes first in the range, so the shown bounds
        // are exchanged too.
        const bool swapped = m_settings && m_settings->GetChangeLeftRightPhoto();
        shownFirst = swapped ? m_right : m_left;
        shownLast = swapped ? m_left : m_right;
        // Twelve is a pair plus five photos on each side (2 + 5 + 5), the smallest count for which
        // the range below does not overlap itself. For example, a shown pair 20 and 21 gives 15 to
        // 26 when all neighbours are showable.
        if (n < 12) {
            first = FindShowable(0, true);
            last = 0;
            for (int i = 0; i < kPairReach; ++i)
                last = PrevShowable(last);
        } else {
            first = shownFirst;
            last = shownLast;
            for (int i = 0; i < kPairReach; ++i) {
                first = PrevShowable(first);
                last = NextShowable(last);
            }
        }
    }
    // Until the first photo has arrived the request is narrowed to what is on screen, so
    // neighbours do not compete with it. OnFirstLoadDone clears the flag and calls again for the
    // full range.
    if (m_firstShow) {
        first = shownFirst;
        last = shownLast;
    }
    RequestRange(first, last, shownFirst, shownLast);
    if (!m_selected)
        m_selected = m_main.get();
    RaiseLayerChanged();
    if (CZPVImageObj* image = m_selected ? m_selected->GetImageObject() : nullptr) {
        if (image->HasPhoto())
            RaiseZoomChanged();
        m_zoomPercent = static_cast<int>(image->GetScale() * 100);
    }
}

void CZPVImagePageView::OnContentLoaded(int index, const BitmapPtr&)
{
    // The bitmap itself is not used here. The index is matched against the layers that are
    // showing, so prefetched neighbours cause no redraw.
    bool accepted = false;
    for (auto* layer : { m_main.get(), m_mode == 1 ? m_second.get() : nullptr }) {
        if (layer && layer->GetImageObject() && layer->AcceptsContent(index)) {
            SetDirty(layer, 1, 1);
            accepted = true;
        }
    }
    if (!m_selected)
        m_selected = m_main.get();
    if (CZPVImageObj* image = m_selected ? m_selected->GetImageObject() : nullptr;
        image && image->GetIndex() == index) {
        m_zoomPercent = static_cast<int>(image->GetScale() * 100);
        RaiseLayerChanged();
        RaiseZoomChanged();
    }
    // Setting a timer that is already running restarts it, so two photos of a pair arriving within
    // 50 ms end in a single OnFirstLoadDone.
    if (accepted)
        SetTimer(kFirstLoadTimer, kFirstLoadDelayMs);
}

// Runs after each accepted load, not just the first; the wider prefetch depends on m_firstShow,
// while the repaint happens every time.
void CZPVImagePageView::OnFirstLoadDone()
{
    if (m_firstShow) {
        m_firstShow = 0;
        Prefetch(-1);
    }
    if (m_main)
        m_main->MarkDirty();
    if (m_mode == 1 && m_second)
        m_second->MarkDirty();
    if (m_hWnd) {
        Repaint(nullptr, 1);
        // Forces the paint now instead of waiting for the message queue to run dry.
        UpdateWindow();
    }
}

int CZPVImagePageView::SetZoomPercent(int percent)
{
    // Zoom stays within the steps the slider and the keys can reach.
    m_zoomPercent = zoomsteps::ClampPercent(percent);
    // SetZoom writes m_zoomPercent again from the scale the layer really took, so the value
    // returned is read back and not simply the one asked for.
    SetZoom(fitkind::kZoom, m_zoomPercent / 100.0, 0);
    return m_zoomPercent;
}

int CZPVImagePageView::ZoomIn(int step)
{
    // When the step leaves the percentage as it is, nothing is applied, which spares a running
    // drag from being cancelled by SetZoom.
    const int next = zoomsteps::StepIn(m_zoomPercent, step);
    if (next != m_zoomPercent)
        SetZoomPercent(next);
    return m_zoomPercent;
}

int CZPVImagePageView::ZoomOut(int step)
{
    const int next = zoomsteps::StepOut(m_zoomPercent, step);
    if (next != m_zoomPercent)
        SetZoomPercent(next);
    return m_zoomPercent;
}

void CZPVImagePageView::SetZoom(int fitKind, double scale, int allLayers)
{
    // A drag started at the old scale is cancelled before the scale changes. Layers of another
    // type, or no selection, make the cast null and skip this.
    if (auto* layer = dynamic_cast<CVirtualImageViewLayer*>(m_selected)) {
        if (CZPVToolManager* tools = layer->GetToolManager(); tools && tools->GetCurrentTool())
            tools->GetCurrentTool()->CancelDrag(layer);
    }
    CZPVPageView::SetZoom(fitKind, scale, allLayers);
    if (CVirtualViewLayer* layer = SelectedOrMain()) {
        // The base call must come first, since a fit kind decides its own scale and the real
        // percentage is known only afterwards.
        m_zoomPercent = static_cast<int>(layer->GetScale() * 100);
        if (m_minimap)
            m_minimap->SetLabel(PercentLabel(m_zoomPercent));
    }
}

void CZPVImagePageView::UpdateMinimap()
{
    if (m_minimap)
        m_minimap->Refresh();
}

bool CZPVImagePageView::GetScrollRange(int axis, ScrollRange& out)
{
    CVirtualViewLayer* layer = SelectedOrMain();
    if (!layer || (axis != 0 && axis != 1))
        return false;
    const ScrollAxis a = layer->GetScrollInfo(axis);
    // A maximum of 0 means nothing to scroll along this axis. The caller gets false and the output
    // is left untouched.
    if (a.max <= 0)
        return false;
    out = { a.min, a.max, static_cast<int>(a.page), a.pos };
    return true;
}

void CZPVImagePageView::SetScrollRange(int axis, const ScrollRange& range)
{
    CVirtualViewLayer* layer = SelectedOrMain();
    if (!layer || (axis != 0 && axis != 1))
        return;
    layer->SetScrollInfo(axis, { range.minimum, range.maximum, static_cast<unsigned>(range.page), range.position });
    // The axis that is not being set is passed as -1: position 120 on axis 0 becomes ScrollTo(120,
    // -1).
    layer->ScrollTo(axis == 0 ? range.position : -1, axis == 1 ? range.position : -1);
    layer->MarkDirty();
}

void CZPVImagePageView::PanSelected(int dx, int dy)
{
    if (CVirtualViewLayer* layer = SelectedOrMain())
        layer->Pan(dx, dy);
}

void CZPVImagePageView::DrawPhotoInto(HDC dc, int x, int y, int width, int height)
{
    CVirtualViewLayer* layer = SelectedOrMain();
    CZPVImageObj* image = layer ? layer->GetImageObject() : nullptr;
    if (!image)
        return;
    // The rectangle takes edges, not sizes, so x 10 with width 100 ends at 110.
    image->DrawWhole(dc, { x, y, x + width, y + height });
}

bool CZPVImagePageView::IsAnimated()
{
    CVirtualViewLayer* layer = SelectedOrMain();
    return layer && layer->GetImageObject() && layer->GetImageObject()->IsAnimated();
}

void CZPVImagePageView::SetDragRunning(bool running)
{
    CVirtualViewLayer* layer = SelectedOrMain();
    if (layer && layer->GetImageObject())
        layer->GetImageObject()->SetPanning(running ? 1 : 0);
}

void CZPVImagePageView::OnLayerPannable(void* layer, int pannable)
{
    // In pair mode both layers may report, but the minimap follows the selected one alone.
    if (!m_minimap || layer != m_selected)
        return;
    // The setting with value 1 keeps the minimap hidden even when the photo can be panned.
    if (pannable && !(m_settings && m_settings->GetHideMinimapAtPlus() == 1)) {
        m_minimap->SetLabel(PercentLabel(static_cast<int>(m_selected->GetScale() * 100)));
        m_minimap->SetVisible(1);
    } else {
        Repaint(nullptr, 0);
        m_minimap->SetVisible(0);
    }
}

bool CZPVImagePageView::UnlockArchive(const std::u16string& path)
{
    // This asks for the unzipper that is open now, so OpenPath has to open the archive as a folder
    // before calling here.
    IZPUnzipper* archive = m_contents ? m_contents->GetOpenUnzipper() : nullptr;
    if (!archive || !archive->HasEncryptedEntries())
        return true;
    archive->SetPassword(u"");
    if (archive->HasPassword())
        return true;
    bool retry = false;
    // Loops until a password is accepted or the prompt returns false. HasPassword, read after
    // SetPassword, tells whether the attempt was taken, and retry is true from the second prompt
    // on.
    while (m_passwordPrompt) {
        std::u16string password;
        if (!m_passwordPrompt(path, retry, &password))
            return false;
        archive->SetPassword(password.c_str());
        if (archive->HasPassword()) {
            // Only the accepted password reaches the loader; a wrong one is forgotten.
            if (CZPCacheManager* loader = m_loaders[0])
                loader->SetArchivePassword(password.c_str());
            return true;
        }
        retry = true;
    }
    // No way to ask: as if the user cancelled.
    return false;
}

bool CZPVImagePageView::OpenPath(const std::u16string& path)
{
    if (!m_contents || path.empty())
        return false;
    CSupportFileFormat& formats = GetSupportFileFormat();
    const bool archive = formats.IsArchiveFile(path.c_str(), FALSE);
    const bool photo = !archive && formats.IsSupportedImage(path.c_str());
    // A photo opens its parent folder and is looked up by name there: "/pics/a.png" opens "/pics"
    // and then searches for "a.png". Folders and archives are opened as they are.
    const std::u16string folderPath = photo ? ParentOf(path) : path;
    auto folder = m_contents->OpenFolder(folderPath.c_str(), 1, 1);
    if (!folder)
        return false;
    // The password is settled before the folder is loaded or set as the page's folder.
    if (archive && !UnlockArchive(path)) {
        // Without the password the archive's own folder is shown in the list instead.
        const std::u16string parent = ParentOf(path);
        auto outer = m_contents->OpenFolder(parent.c_str(), 1, 1);
        if (outer) {
            int32_t hidden = 0;
            if (!outer->IsLoaded())
                outer->Load(hidden);
            SetFolder(outer.Get(), 0);
        }
        SendToControl(kListView);
        return false;
    }
    // A folder that is already loaded is not sorted again and keeps its present order.
    if (!folder->IsLoaded()) {
        int32_t hidden = 0;
        folder->Load(hidden);
        folder->Sort(folder->GetSortKey(), folder->IsSortAscending());
    }
    SetFolder(folder.Get(), 0);
    int index = -1;
    if (photo) {
        const std::u16string name = NameOf(path);
        index = folder->IndexOfName(name.c_str());
    } else {
        // SetFolder has to come first, because this search runs over the page's current folder.
        index = FindShowable(0, true);
    }
    // Reached when the name is not in the folder or nothing in it can be shown. The new folder
    // stays set, and the list view is requested in place of a photo.
    if (index < 0) {
        SendToControl(kListView);
        return false;
    }
    Prefetch(index);
    ShowContent(index, 1, 1);
    return true;
}

void CZPVImagePageView::PlaceSelectToolbar(bool selection, const RECT& rect)
{
    if (!m_selectToolbar)
        return;
    if (!selection) {
        if (m_selectToolbar->IsVisible()) {
            m_selectToolbar->SetOpacity(0);
            m_selectToolbar->SetVisible(0);
        }
        return;
    }
    RECT bar {};
    m_selectToolbar->GetRect(&bar);
    const int w = bar.right - bar.left;
    const int h = bar.bottom - bar.top;
    RECT r = rect;
    // A selection may reach past the visible page, so it is clipped to the client rectangle and
    // the bar is placed against the part that can be seen.
    IntersectRect(&r, &rect, &m_minimapClient);
    int x = r.right - w;
    int y = r.bottom + 1;
    // Take an 800 by 600 page and a 200 by 40 bar. A selection ending at 500, 400 puts the bar at
    // 300, 401. One ending at 500, 580 has no room below, so the bar goes to 500, 540; with a
    // right edge of 700 it would pass 800 and moves left of the selection.
    if (!(r.bottom + 1 + h < m_minimapClient.bottom)) {
        // No room below: beside the selection's bottom edge, right of it when it fits.
        x = r.right + w < m_minimapClient.right ? r.right : r.left - w;
        y = r.bottom - h;
    }
    m_selectToolbar->Move(x, y, w, h, 0);
    if (!m_selectToolbar->IsVisible()) {
        m_selectToolbar->SetOpacity(kSelectToolbarOpacity);
        m_selectToolbar->SetVisible(1);
    }
}

void CZPVImagePageView::OnOverlayButton(int id)
{
    switch (id) {
    case kRotateLeftId: SendToControl(kRotateImage, 1); break;
    case kRotateRightId: SendToControl(kRotateImage, 0); break;
    // The scale is passed as 0 because the fit kind alone decides the size here and in the next
    // case.
    case kActualSizeId: SendToControl(kSetZoom, fitkind::kOriginal, 0, 0); break;
    case kWholePhotoId: SendToControl(kSetZoom, fitkind::kAutoFit, 0, 0); break;
    case kZoomOutId: ZoomOut(); break;
    case kZoomInId: ZoomIn(); break;
    case CZPSelectToolbar::kCopyId:
    case CZPSelectToolbar::kSaveId: ShowSelectMenu(id); break;
    // Zooms to the selection through the current tool, so it does nothing when the selected layer
    // has no tool manager or no active tool.
    case 1021:
        if (auto* layer = dynamic_cast<CVirtualImageViewLayer*>(m_selected)) {
            if (CZPVToolManager* tools = layer->GetToolManager(); tools && tools->GetCurrentTool())
                tools->GetCurrentTool()->ZoomToSelection(layer);
        }
        break;
    default: break;
    }
}

void CZPVImagePageView::OnOverlayCheck(int id)
{
    if (!m_settings)
        return;
    switch (id) {
    case kShowToolbarId:
    case kShowToolbarAltId: m_settings->SetShowToolBar(1, !m_settings->GetShowToolBar()); break;
    case kZoomLockId:
    case kZoomLockAltId: {
        // The values below are written when the lock is switched off as well as on; ShowInLayer
        // reads them just while it is on. A side without a photo is stored as 0.
        m_settings->SetLockShowingPhoto(1, !m_settings->GetLockShowingPhoto());
        // The zoom of both sides is kept for the next photos.
        CZPVImageObj* left = m_main ? m_main->GetImageObject() : nullptr;
        CZPVImageObj* right = m_second ? m_second->GetImageObject() : nullptr;
        m_settings->SetZoomModeLeftPhoto(0, left ? left->GetFitKind() : 0);
        m_settings->SetZoomLeftPhoto(0, left ? static_cast<int>(left->GetScale() * 100) : 0);
        m_settings->SetZoomModeRightPhoto(0, right ? right->GetFitKind() : 0);
        m_settings->SetZoomRightPhoto(0, right ? static_cast<int>(right->GetScale() * 100) : 0);
        break;
    }
    default: break;
    }
}

void CZPVImagePageView::OnOverlaySlider(int id, int value)
{
    if (id != kZoomSliderId || !m_selected)
        return;
    // The overlay slider reaches the same 10 to 400 % as the keys.
    m_zoomPercent = zoomsteps::ClampPercent(value);
    // Goes straight to the selected layer instead of through SetZoom, so the other layer keeps its
    // scale.
    m_selected->SetScale(fitkind::kZoom, m_zoomPercent / 100.0);
}

LRESULT CZPVImagePageView::OnOverlayMessage(UINT message, WPARAM wParam, LPARAM lParam, BOOL&)
{
    // The control's id travels in wParam and the slider's value in lParam. The message map sends
    // four messages here, so whatever is neither a button nor a check is one of the two slider
    // messages.
    const int id = static_cast<int>(wParam);
    if (message == kMsgButtonClicked)
        OnOverlayButton(id);
    else if (message == kMsgCheckChanged)
        OnOverlayCheck(id);
    else
        OnOverlaySlider(id, static_cast<int>(lParam));
    return 0;
}

LRESULT CZPVImagePageView::OnMenuCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled)
{
    const int id = LOWORD(wParam);
    if (id < kFirstMenuCommand || id > kLastMenuCommand) {
        // Clearing the flag lets the message map carry on to the base page, which would otherwise
        // not see the command.
        handled = FALSE;
        return 0;
    }
    DispatchPhotoMenuCommand(id);
    return 0;
}

LRESULT CZPVImagePageView::OnLButtonDown(UINT, WPARAM, LPARAM, BOOL& handled)
{
    if (m_hWnd && ::GetFocus() != m_hWnd)
        SetFocus();
    // The click is used here just to take the keyboard focus; it stays unhandled so that the base
    // page still receives it.
    handled = FALSE;
    return 0;
}

void CZPVImagePageView::ShowSelectMenu(int id)
{
    CZPBitmapWindow* control = nullptr;
    if (m_selectToolbar) {
        // The popup is anchored to the button that was clicked, so an id without a matching child
        // shows no menu.
        for (const auto& child : m_selectToolbar->Children())
            if (child->GetId() == id)
                control = child.get();
    }
    if (!control || !m_hWnd)
        return;
    HMENU resource = LoadMenuW(nullptr, MAKEINTRESOURCEW(kSelectMenuResource));
    if (!resource)
        return;
    // The resource holds two popups: the first for saving, the second for copying.
    HMENU menu = GetSubMenu(resource, id == CZPSelectToolbar::kSaveId ? 0 : 1);
    if (menu) {
        RECT r {};
        control->GetFrameRect(&r);
        // Three pixels up from the button's bottom edge, so the menu slightly overlaps it.
        POINT at { r.left, r.bottom - 3 };
        ClientToScreen(&at);
        at = ClampPointToMonitor(at);
        // The popup runs its own mouse loop, so the button must not keep the capture while it is
        // open.
        if (GetCaptureLayer() == control)
            ReleaseCaptureLayer();
        // No return-command flag is given, so the choice reaches the window as WM_COMMAND and is
        // handled in OnMenuCommand.
        TrackPopupMenu(menu, TPM_LEFTBUTTON, at.x, at.y, 0, m_hWnd, nullptr);
    }
    // Destroying the loaded menu also destroys its popups, so the submenu is not freed separately.
    DestroyMenu(resource);
}

} // namespace viewer
