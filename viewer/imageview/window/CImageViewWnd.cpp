/*
 * Runs the docked photo window, a child window that hosts the page, the toolbar, the tool window
 * with its zoom slider, the information pane and the TIFF page strip. OnCreate builds the fixed
 * children, ToggleInfoView makes the pane on first use, and the strip is handed in from outside.
 * The layout follows from the client size, m_panes, m_stripShown and m_infoShown, so code that
 * changes one of these calls PlaceChildren afterwards. OnShowChanged connects the page's zoom,
 * layer and settings callbacks while the window is shown and drops them when it is hidden. Slider,
 * ratio and menu messages go down to the page, and the callbacks bring the result back to the
 * slider, the counter and the pane.
 */
#include "imageview/window/CImageViewWnd.h"

#include "core/app/CViewerApplication.h"
#include "menu/CSkinMenu.h"
#include "core/commands/ViewerCommandIds.h"
#include "common/controls/CZPControlBase.h"
#include "common/settings/CZPRegData.h"
#include "core/control/CViewerControl.h"
#include "imageview/page/CZPVImagePageView.h"
#include "imageview/page/ZoomSteps.h"
#include "content/folders/CZPFolder.h"
#include "content/folders/IZPContentBase.h"
#include "imageview/fit/CZPVPhotoCalcRect.h"
#include "imageview/info/CItemInfoView.h"
#include "imageview/layers/CVirtualImageViewLayer.h"
#include "imageview/page/CZPVImageObj.h"
#include "imageview/toolbars/CImageViewToolbar.h"
#include "imageview/tools/CZPVToolManager.h"
#include "imageview/toolwnd/CImageViewToolWnd.h"
#include "imageview/window/PhotoMenuHost.h"
#include "imageview/window/PhotoWindowCommands.h"
#include "core/view/IMainFrame.h"
#include "imageview/window/ImageViewLayout.h"
#include "imageview/listeners/CZPFileChangeImageEvent.h"
#include "core/input/ViewerInputHandlers.h"
#include "core/model/CViewerModel.h"
#include "core/view/CViewerView.h"
#include "core/view/ViewerWindowTypes.h"
#include "wingdi.h"
#include "winuser.h"

#include <algorithm>
#include <memory>

namespace viewer {

using namespace common;

using namespace content;

using namespace imageviewlayout;

using namespace photowindow;

namespace {

// FillRect leaves out the right and bottom edges, so rectangles that share an edge do not overlap.
// The brush lives for this call alone, so repeated painting uses up no GDI handles.
void Fill(HDC dc, const RECT& rect, COLORREF colour)
{
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

} // namespace

// Makes just the input handler; the child windows wait for OnCreate. The page is later given a raw
// pointer to this handler, so the handler has to outlive the page.
CImageViewWnd::CImageViewWnd(CViewerView* view)
    : CViewerWndBase(view, kWndImageView)
    , m_input(std::make_unique<CPhotoInputHandler>(view, kWndImageView))
{
}

// DestroyWindow sends WM_DESTROY before it returns, so OnDestroy still finds the members alive.
// Leaving this to the base destructor would be too late for that.
CImageViewWnd::~CImageViewWnd()
{
    if (m_hWnd)
        DestroyWindow();
}

// Returns 1 on success and 0 on failure. WM_CREATE is handled inside Create, so a -1 from OnCreate
// ends up here as 0.
int CImageViewWnd::CreateWnd(HWND parent, LPARAM)
{
    RECT rect {};
    if (parent)
        ::GetClientRect(parent, &rect);
    // The left, right and bottom edges stay those of the parent's client area; just the top moves
    // down to kFrameTop.
    rect.top = kFrameTop;
    return Create(parent, rect, u"Glimmora_ImageViewWnd", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN) ? 1 : 0;
}

// Answers 1 when there is a view with a model, the same condition without which OnCreate refuses
// to create the window.
int CImageViewWnd::QueryState(int, int, int)
{
    return GetView() && GetView()->GetViewerModel() ? 1 : 0;
}

// The order matters: the model supplies the settings and managers the page needs, and the page
// must exist before the toolbar and tool window that point to it. Returning -1 makes the window
// creation fail.
LRESULT CImageViewWnd::OnCreate(UINT, WPARAM, LPARAM, BOOL&)
{
    // Popup menus shown while this window is in front are skinned.
    skin::CSkinMenu_AttachWindow(m_hWnd, 1, nullptr, nullptr);
    CViewerModel* model = GetView() ? GetView()->GetViewerModel() : nullptr;
    if (!model)
        return -1;
    m_settings = &model->GetSettings();
    // An existing page object is kept if the window is created a second time, while the toolbar
    // and tool window objects are made anew below.
    if (!m_page) {
        m_page = std::make_unique<CZPVImagePageView>(
            m_input.get(), &model->GetContentManager(), &model->GetCacheManager(), GetView(), m_settings);
        m_page->SetPageSink(this);
    }
    RECT client {};
    GetClientRect(&client);
    // Neither the strip nor the information pane is shown yet, hence the two false arguments;
    // PlaceChildren corrects the rectangle later.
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
    m_toolWnd = std::make_unique<CImageViewToolWnd>();
    m_toolWnd->SetPageView(m_page->m_hWnd);
    RECT tools = ToolWndRect(client.right, client.bottom);
    m_toolWnd->Create(m_hWnd, &tools, u"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
    m_toolWnd->SetOwner(m_hWnd);
    m_toolWnd->SetSettings(m_settings);
    if (GetView())
        m_toolWnd->SetFrameWindow(GetView()->GetMainFrameHwnd());
    m_toolWnd->SetSliderRange(0, 100);
    m_toolWnd->SetSliderPos(0);
    // With the lock setting on, the stored modes and percentages of both photos are reset first
    // and the page is then set to 100 percent. This has to come before ShowFitState below, whose
    // argument is worked out from these same settings.
    if (m_settings->GetLockShowingPhoto()) {
        m_settings->SetZoomModeLeftPhoto(0, -6);
        m_settings->SetZoomModeRightPhoto(0, -6);
        m_settings->SetZoomLeftPhoto(0, 100);
        m_settings->SetZoomRightPhoto(0, 100);
        m_page->SetZoomPercent(100);
    }
    m_toolWnd->ShowFitState(FitStateOf(*m_settings));
    // No pane exists at this point, so the call serves to lay out the children and to clear the
    // toolbar's information button.
    ShowInfoView(false);
    return 0;
}

// Drops the callbacks first, because they point into this object, then closes the children while
// their parent still exists. Setting handled to FALSE lets the message travel on to further
// handlers.
LRESULT CImageViewWnd::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled)
{
    skin::CSkinMenu_DetachWindow(m_hWnd);
    Unhook();
    if (GetView() && GetView()->GetViewerModel()) {
        RegDataSet& set = GetView()->GetViewerModel()->GetRegDataSet();
        // Another window may have put itself in this place since; clearing without the comparison
        // would take away that window's menu states.
        if (set.GetMenuStatus() == this)
            set.SetMenuStatus(nullptr);
    }
    if (m_info && m_info->m_hWnd)
        m_info->DestroyWindow();
    if (m_toolWnd && m_toolWnd->m_hWnd)
        m_toolWnd->DestroyWindow();
    if (m_toolbar && m_toolbar->m_hWnd)
        m_toolbar->DestroyWindow();
    if (m_page && m_page->m_hWnd)
        m_page->DestroyWindow();
    // The registration is tied to the window handle, so it is given back here, while m_hWnd is
    // still valid.
    if (m_registered && GetView() && GetView()->GetViewerModel())
        GetView()->GetViewerModel()->GetFileMonitor().Unregister(m_hWnd);
    m_registered = false;
    handled = FALSE;
    return 0;
}

// Both branches read the flag behind shown, and a null pointer or a missing page makes the call do
// nothing. Showing and hiding mirror each other for the page, the callbacks and the file monitor.
void CImageViewWnd::OnShowChanged(int* shown, int*)
{
    if (!m_page || !shown)
        return;
    CViewerModel* model = GetView() ? GetView()->GetViewerModel() : nullptr;
    if (*shown) {
        m_page->ShowWindow(SW_SHOW);
        m_page->SetFocus();
        Hook();
        // The flag prevents a second registration when the window is told twice that it is shown.
        // A result other than 1 leaves it false, so the next show tries again.
        if (model && !m_registered)
            m_registered = model->GetFileMonitor().Register(m_hWnd) == 1;
        if (model)
            model->GetRegDataSet().SetMenuStatus(this);
    } else {
        if (m_toolWnd && m_toolWnd->m_hWnd)
            m_toolWnd->ShowRatio(-1, -1);
        m_page->ShowWindow(SW_HIDE);
        Unhook();
        if (model && m_registered)
            model->GetFileMonitor().Unregister(m_hWnd);
        m_registered = false;
    }
}

// The lambdas capture this, so Unhook has to run before the object goes away; OnDestroy sees to
// that.
void CImageViewWnd::Hook()
{
    m_hooks.Hook(
        *m_page, m_settings, [this](int percent) { OnZoomChanged(percent); },
        [this](CVirtualViewLayer* layer) { OnLayerChanged(layer); }, [this](int code) { OnRegDataChanged(code); });
}

// Runs on hiding and again on destruction, so m_hooks has to accept a call when nothing is hooked.
void CImageViewWnd::Unhook()
{
    m_hooks.Unhook();
}

// Depends on m_infoShown, so the frame's lower limit grows as soon as the pane is open.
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

// The sources are asked in order: the toolbar's own strip if it has one, then the TIFF's place in
// the folder, then the page's selection. While source 1 is shown the page's selection counts pages
// of the TIFF, not files, so it cannot serve as a folder index.
int CImageViewWnd::GetStripIndex()
{
    if (m_toolbar && m_toolbar->HasStrip())
        return m_toolbar->GetStripIndex();
    // A TIFF page is shown: the steps start from its file in the folder.
    if (m_page && m_page->GetCurrentSource() == 1)
        return m_tiffFileIndex;
    return m_page ? m_page->GetSelectedIndex() : 0;
}

// Returns false, with no menu opened, when the page is missing or hidden. For a page of 800 by 600
// the menu point is (400, 300), which is then turned into screen coordinates.
bool CImageViewWnd::PopupContextMenu()
{
    if (!m_page || !m_page->m_hWnd || !m_page->IsWindowVisible())
        return false;
    RECT client {};
    m_page->GetClientRect(&client);
    POINT at { (client.left + client.right) / 2, (client.top + client.bottom) / 2 };
    m_page->ClientToScreen(&at);
    PopupPhotoMenu(m_page->m_hWnd, at.x, at.y);
    return true;
}

// Gives -1 when no strip is shown and 0 when the strip is shown but the photo itself is on the
// page. With source 1 it gives the selected page, where a selection of -1 (nothing selected) is
// raised to 0.
int CImageViewWnd::GetTiffStripPage()
{
    if (!m_stripShown || !m_page)
        return -1;
    return m_page->GetCurrentSource() == 1 ? std::max(m_page->GetSelectedIndex(), 0) : 0;
}

void CImageViewWnd::ApplyThumbStripSetting()
{
    if (m_toolbar && m_toolbar->m_hWnd)
        m_toolbar->ApplyThumbStripSetting();
}

void CImageViewWnd::AttachTiffStrip(int page)
{
    if (!m_strip || !m_page)
        return;
    RECT client {};
    GetClientRect(&client);
    // The strip is not marked as shown yet, so true is passed to reserve room for it. Using
    // m_stripShown here would compute the panes as if there were no strip.
    const RECT rect = StripRect(client.right, client.bottom, ClampPanes(client.right, true, m_infoShown, m_panes));
    if (!AttachStripAt(*m_strip, *m_page, m_hWnd, rect, page, m_tiffFileIndex))
        return;
    // Set only after the strip is attached; on a failed attach the method has already returned
    // with the layout untouched. PlaceChildren then moves the page aside.
    m_stripShown = true;
    PlaceChildren();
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

// The one place that moves the children to match the current state. It skips those without a
// window, so it can run during creation and for a pane not yet made.
void CImageViewWnd::PlaceChildren()
{
    RECT client {};
    GetClientRect(&client);
    if (m_page && m_page->m_hWnd) {
        const RECT r = PageRect(client.right, client.bottom, m_stripShown, m_infoShown, m_panes);
        m_page->MoveWindow(r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
    }
    if (m_toolbar && m_toolbar->m_hWnd) {
        const RECT r = ToolbarRect(client.right, client.bottom);
        m_toolbar->MoveWindow(r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
    }
    if (m_toolWnd && m_toolWnd->m_hWnd) {
        const RECT r = ToolWndRect(client.right, client.bottom);
        m_toolWnd->MoveWindow(r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
    }
    if (m_info && m_info->m_hWnd && m_infoShown) {
        const RECT r = InfoRect(client.right, client.bottom, m_stripShown, m_panes);
        m_info->MoveWindow(r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
    }
    // The strip may be hosted by a different window at the moment. Moving it then would place it
    // by this window's coordinates inside the other one, so the host is compared first.
    if (m_strip && m_stripShown && StripHost(*m_strip) == m_hWnd)
        m_strip->Place(StripRect(client.right, client.bottom, ClampPanes(client.right, true, m_infoShown, m_panes)));
    // No background erase is asked for, since OnPaint fills the whole client area itself.
    Invalidate(FALSE);
}

// Uses the same sizes and flags that OnPaint draws the bars with, so the area that can be grabbed
// matches what is seen.
SplitBar CImageViewWnd::BarAt(POINT point)
{
    RECT client {};
    GetClientRect(&client);
    return HitBar(client.right, client.bottom, m_stripShown, m_infoShown, m_panes, point);
}

// A press outside both bars is passed on unhandled. On a bar the mouse is captured, so the drag
// goes on when the pointer moves over a child or out of the window.
LRESULT CImageViewWnd::OnBarPress(UINT, WPARAM, LPARAM lParam, BOOL& handled)
{
    const POINT point { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) };
    const SplitBar bar = BarAt(point);
    if (bar == SplitBar::None) {
        handled = FALSE;
        return 0;
    }
    RECT client {};
    GetClientRect(&client);
    // The drag starts from the sizes as shown, so a clamped size does not jump.
    m_dragStart = ClampPanes(client.right, m_stripShown, m_infoShown, m_panes);
    m_dragBar = bar;
    m_dragX = point.x;
    SetCapture();
    return 0;
}

// The distance is counted from the press, not from the previous move, and applied to the sizes
// saved then. After a press at x = 200, moves to 230 and 250 give 30 and 50, each added to the
// same start, so limits met on the way leave no error behind. Positions left of the window arrive
// as negative numbers.
LRESULT CImageViewWnd::OnBarMove(UINT, WPARAM, LPARAM lParam, BOOL& handled)
{
    if (m_dragBar == SplitBar::None || ::GetCapture() != m_hWnd) {
        handled = FALSE;
        return 0;
    }
    RECT client {};
    GetClientRect(&client);
    const int dx = GET_X_LPARAM(lParam) - m_dragX;
    m_panes = DragBar(m_dragBar, client.right, m_stripShown, m_infoShown, m_dragStart, dx);
    PlaceChildren();
    return 0;
}

LRESULT CImageViewWnd::OnBarRelease(UINT, WPARAM, LPARAM, BOOL& handled)
{
    if (m_dragBar == SplitBar::None) {
        handled = FALSE;
        return 0;
    }
    // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED at once and so enters
    // OnCaptureChanged while this method is still running.
    m_dragBar = SplitBar::None;
    if (::GetCapture() == m_hWnd)
        ReleaseCapture();
    return 0;
}

// Ends the drag when another window takes the capture, in which case no button release may arrive
// here. The panes keep the size of the last move.
LRESULT CImageViewWnd::OnCaptureChanged(UINT, WPARAM, LPARAM, BOOL& handled)
{
    m_dragBar = SplitBar::None;
    handled = FALSE;
    return 0;
}

// Child windows pass this message up to their parent, so wParam is compared to leave their cursors
// alone. TRUE stops further processing, which would otherwise put the default cursor back.
LRESULT CImageViewWnd::OnSetCursor(UINT, WPARAM wParam, LPARAM, BOOL& handled)
{
    POINT point {};
    ::GetCursorPos(&point);
    ScreenToClient(&point);
    if (reinterpret_cast<HWND>(wParam) != m_hWnd || (m_dragBar == SplitBar::None && BarAt(point) == SplitBar::None)) {
        handled = FALSE;
        return 0;
    }
    // A system cursor loaded with a null instance is shared, so it can be kept for the life of the
    // program and must not be destroyed.
    static const HCURSOR sizing = ::LoadCursorW(nullptr, IDC_SIZEWE);
    ::SetCursor(sizing);
    return TRUE;
}

LRESULT CImageViewWnd::OnSize(UINT, WPARAM, LPARAM, BOOL&)
{
    PlaceChildren();
    return 0;
}

// Paints from back to front: the window colour over everything, then the bands on top of it.
LRESULT CImageViewWnd::OnPaint(UINT, WPARAM, LPARAM, BOOL&)
{
    PAINTSTRUCT ps {};
    HDC dc = BeginPaint(&ps);
    RECT client {};
    GetClientRect(&client);
    const int w = client.right;
    const int h = client.bottom;
    Fill(dc, client, kWindowColour);
    // A line one pixel wide along the right edge: at a width of 800 it covers x = 799 and ends
    // above the toolbar.
    Fill(dc, { w - 1, 0, w, h - kToolbarHeight }, kBandColour);
    // The tool window's band and the toolbar: their widgets draw over these once they exist.
    Fill(dc, { 0, h - kToolbarHeight - kToolWndHeight, w, h - kToolbarHeight }, kBandColour);
    for (SplitBar bar : { SplitBar::Strip, SplitBar::Info })
        Fill(dc, BarRect(bar, w, h, m_stripShown, m_infoShown, m_panes), kBandColour);
    EndPaint(&ps);
    return 0;
}

// Hands on the notices that arrive because OnShowChanged registered this window with the file
// monitor.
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
    // When there is no page the string is still freed, since the holder above already owns it.
    if (m_page && path) {
        m_page->OpenPath(*path);
        Invalidate();
    }
    return 0;
}

// The dragging flag must be set before the zoom changes. OnZoomChanged returns early while it is
// set, so the zoom reported back does not move the slider under the user's hand.
LRESULT CImageViewWnd::OnSliderMoving(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    m_sliderDragging = 1;
    m_sliderPos = static_cast<int>(wParam);
    const int percent = zoomsteps::SliderPosToZoom(m_sliderPos);
    if (m_page)
        m_page->SetZoomPercent(percent);
    if (m_toolWnd && m_toolWnd->m_hWnd)
        m_toolWnd->ShowRatio(m_sliderPos, percent);
    return 0;
}

LRESULT CImageViewWnd::OnSliderReleased(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    // Cleared before the last zoom is applied, so OnZoomChanged can again bring the slider and
    // ratio in line with the page.
    m_sliderDragging = 0;
    m_sliderPos = static_cast<int>(wParam);
    if (m_page)
        m_page->SetZoomPercent(zoomsteps::SliderPosToZoom(m_sliderPos));
    return 0;
}

// Here wParam is already a percentage, unlike in the slider messages, where it is a slider
// position that has to be converted.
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

// The pane is made on first use and kept afterwards; hiding leaves its window in place. It is
// created without WS_VISIBLE, and ShowInfoView shows it and sets the final layout.
void CImageViewWnd::ToggleInfoView()
{
    if (m_infoShown) {
        ShowInfoView(false);
        return;
    }
    if (!m_info) {
        m_info = std::make_unique<CItemInfoView>();
        RECT client {};
        GetClientRect(&client);
        RECT r = InfoRect(client.right, client.bottom, m_stripShown, m_panes);
        m_info->Create(m_hWnd, &r, u"", WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_VSCROLL);
        m_info->SetOwner(m_hWnd);
        m_info->SetBottomOutline(0);
        if (GetView() && GetView()->GetViewerModel())
            m_info->SetModel(&GetView()->GetViewerModel()->GetContentManager());
    }
    ShowInfoView(true);
}

void CImageViewWnd::ShowInfoView(bool show)
{
    // The flag can become true only if the pane has a window. Asking to show a pane that was not
    // created therefore ends as hidden, with the toolbar button cleared.
    m_infoShown = show && m_info && m_info->m_hWnd;
    if (m_info && m_info->m_hWnd)
        m_info->ShowWindow(m_infoShown ? SW_SHOW : SW_HIDE);
    PlaceChildren();
    if (m_toolbar && m_toolbar->m_hWnd)
        m_toolbar->SetInfoViewChecked(m_infoShown ? 1 : 0);
    Invalidate();
    if (!m_infoShown)
        return;
    // A frame narrower than the window with its information pane is widened to fit it.
    const HWND frame = GetView() ? GetView()->GetMainFrameHwnd() : nullptr;
    // A maximized frame is left alone. Otherwise its height and position stay and just the width
    // is raised to kMinTrackWithInfo.
    RECT outer {};
    if (frame && !(::GetWindowLongW(frame, GWL_STYLE) & WS_MAXIMIZE) && ::GetWindowRect(frame, &outer)
        && outer.right - outer.left <= kMinTrackWithInfo)
        ::SetWindowPos(frame, nullptr, 0, 0, kMinTrackWithInfo, outer.bottom - outer.top, SWP_NOZORDER | SWP_NOMOVE);
    // OnLayerChanged skips the pane while it is hidden, so the pane may have missed photo changes.
    // Raising the event again fills it with the current photo.
    if (m_page)
        m_page->RaiseLayerChanged();
}

// Passes on m_tiffFileIndex, the index GetStripIndex answers with while a TIFF page is shown.
void CImageViewWnd::ShowTiffPage(int page)
{
    if (m_strip && m_page)
        ShowStripPage(*m_strip, *m_page, page, m_tiffFileIndex);
}

void CImageViewWnd::RefreshInfoFavorite()
{
    if (m_info && m_info->m_hWnd && m_info->IsWindowVisible())
        m_info->UpdateFavoriteStar();
}

// Carries a zoom made elsewhere, such as by a menu command, to the slider. Negative values are
// ignored, as they give no percentage to show.
void CImageViewWnd::OnZoomChanged(int percent)
{
    if (m_sliderDragging || percent < 0)
        return;
    m_sliderPos = zoomsteps::ZoomToSliderPos(percent);
    ShowZoom(m_toolWnd.get(), percent);
}

// Looks at the window's own WS_VISIBLE bit, because IsWindowVisible would also require the parent
// windows to be visible. The pane is filled before the check for source 1, so TIFF pages reach the
// pane but leave the title and counter as they were.
void CImageViewWnd::OnLayerChanged(CVirtualViewLayer* layer)
{
    CZPVImageObj* image = layer ? layer->GetImageObject() : nullptr;
    // The window in front of the frame speaks for the photo even before the frame is shown (a
    // question at start-up runs the first photo's load first); one behind the list does not.
    if (!(GetStyle() & WS_VISIBLE) || !image || !m_page)
        return;
    if (m_infoShown && m_info)
        ShowInInfoPane(*m_info, *image);
    // Pages of a multi-page TIFF change no counter.
    if (m_page->GetCurrentSource() == 1)
        return;
    CZPFolder* folder = m_page->GetFirstFolder();
    IZPContentBase* content = image->GetContent();
    if (!folder || !content)
        return;
    const PhotoCounter counter = CountPhotos(*folder, m_page->GetSelectedIndex());
    // The cloud drive's cache folder is not known to this program: no photo is a cloud file.
    UpdatePageCounter(content->GetName() ? content->GetName() : u"", counter, 0);
}

// An empty name keeps the frame's present title, while the counter is still updated.
void CImageViewWnd::UpdatePageCounter(const std::u16string& name, PhotoCounter counter, int cloudFile)
{
    if (!name.empty() && GetView() && GetView()->GetMainFrame())
        GetView()->GetMainFrame()->SetTitle(name.c_str(), nullptr);
    ShowCounter(m_toolbar.get(), m_toolWnd.get(), counter, cloudFile);
}

// Built anew for each command, since the selected layer changes with the photo and a stored
// pointer could be out of date. selectionLayer is null when the selected layer is of another type.
Target CImageViewWnd::CommandTarget()
{
    Target target;
    target.page = m_page.get();
    target.selectionLayer = m_page ? dynamic_cast<CVirtualImageViewLayer*>(m_page->Selected()) : nullptr;
    target.settings = m_settings;
    target.toolWnd = m_toolWnd.get();
    return target;
}

void CImageViewWnd::OnRegDataChanged(int code)
{
    // The namespace has to be written out: inside the class the plain name would find this method,
    // which takes one argument.
    photowindow::OnRegDataChanged(code, CommandTarget(), false);
}

// The first callback toggles the pane for a routed command, the second handles this window's own
// buttons. An id that neither the routing nor the switch takes is passed on unhandled.
LRESULT CImageViewWnd::OnCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled)
{
    const bool mine = RouteCommand(
        wParam, CommandTarget(), *this, [this] { ToggleInfoView(); },
        [this](int id) {
            switch (id) {
            case kFullScreenButton: DispatchPhotoMenuCommand(32873); return true;
            case kListButton: SendToControl(kListView); return true;
            case kInfoButton: ToggleInfoView(); return true;
            default: return false;
            }
        });
    if (!mine)
        handled = FALSE;
    return 0;
}

void CImageViewWnd::OnMenuCommand(int id)
{
    RunWindowMenuCommand(id, CommandTarget(), *this, [this] { ToggleInfoView(); });
}

// The result depends on the id: most cases give an enabled, greyed or checked state, but 32890 and
// 32971 give a number from the range of the item ids, and 3, 7 and 19 give MF_BYPOSITION flags. A
// missing model, page, layer or image is allowed for, and the tests then fall back to false or 0.
UINT CImageViewWnd::GetMenuItemState(int id)
{
    CViewerModel* model = GetView() ? GetView()->GetViewerModel() : nullptr;
    auto folder = model ? model->GetContentManager().GetCurrentFolder() : ContentManager::FolderHolder();
    const bool archive = folder && folder->GetKind() == kKindArchive;
    const bool noPhoto = !m_page || m_page->GetSelectedIndex() == -1;
    auto* layer = m_page ? dynamic_cast<CVirtualImageViewLayer*>(m_page->Selected()) : nullptr;
    CZPVToolManager* tools = layer ? layer->GetToolManager() : nullptr;
    const bool selection = tools && tools->HasSelection();
    CZPVImageObj* image = layer ? layer->GetImageObject() : nullptr;
    const double scale = image ? image->GetScale() : 0;
    CZPRegData* s = m_settings;
    auto checked = [](bool on) { return on ? kChecked : kEnabled; };
    // Tested before the switch, so an unavailable item is greyed whatever its own case would
    // answer.
    if (IsUnavailable(id))
        return kGreyed;
    switch (id) {
    case 32785: return archive || selection ? kGreyed : kEnabled;
    case 32786: return selection ? kEnabled : kGreyed;
    case 32788: return noPhoto ? kGreyed : kEnabled;
    case 32855: return checked(m_infoShown);
    case 32856: return checked(s && s->GetUseNavigation());
    case 32857: return checked(s && s->GetShowTwoPhoto());
    case 32861: return checked(s && s->GetImgProcessingAtPlusMinus() != 0);
    case 32890: return 32871;
    case 32892: return checked(s && s->GetAlwaysOnTop());
    case 32969: return archive || (image && image->IsReadOnly()) ? kGreyed : kEnabled;
    case 32970: return 1;
    case 32971: {
        const int quality = s ? s->GetImgProcessingAtPlusMinus() : -1;
        // Maps the setting to one of three ids: 0 gives 32860, 1 gives 32861 and 2 gives 32862.
        // Any other value, including the -1 used when there are no settings, gives 0.
        return quality >= 0 && quality <= 2 ? static_cast<UINT>(32860 + quality) : 0;
    }
    case 3:
    case 7:
    case 19: return archive ? MF_BYPOSITION | MF_GRAYED | MF_DISABLED : MF_BYPOSITION;
    case 32777:
    case 32779:
    case 32781:
    case 32790: return archive || noPhoto ? kGreyed : kEnabled;
    case 32775:
    case 32776:
    case 32787:
    case 32789: return kGreyed;
    case 32845: return checked(s && s->GetLockShowingPhoto());
    // This item and the next close at opposite ends of the zoom range: at a scale of 10.0 (1000
    // percent) 32846 is greyed and 32847 stays enabled, and at 0.1 it is the other way round.
    case 32846: return noPhoto || scale >= 10.0 ? kGreyed : kEnabled;
    case 32847: return noPhoto || scale <= 0.1 ? kGreyed : kEnabled;
    case 32891: return CheckedFitItem(s);
    default: return archive ? kGreyed : kEnabled;
    }
}

// Brings the strip in or takes it away to suit the photo just shown. If a file with a strip is
// followed by a single-page photo, show is false while m_stripShown is true, so the strip is put
// away and the page gets its room back. With the strip already shown and wanted again the work is
// repeated, because path and page count may belong to another file.
void CImageViewWnd::OnPageShown(int pageCount, const char16_t* path, IZPContentBase*)
{
    const std::u16string text = path ? path : u"";
    const bool show = ShowsTiffStrip(pageCount, text);
    if (pageCount >= 2 && !show)
        return; // another multi-page format: the strip stays as it is
    if (show == m_stripShown && !show)
        return;
    // Without a strip object the flag stays false, so the layout reserves no room for one.
    m_stripShown = show && m_strip;
    RECT client {};
    GetClientRect(&client);
    if (m_strip)
        PutStrip(*m_strip, m_hWnd,
            StripRect(client.right, client.bottom, ClampPanes(client.right, true, m_infoShown, m_panes)), show, text,
            pageCount);
    PlaceChildren();
}

// The keyboard focus belongs to the page rather than to this window; null means there is no page
// yet.
HWND CImageViewWnd::DefaultFocus() const
{
    return m_page ? m_page->m_hWnd : nullptr;
}

} // namespace viewer
