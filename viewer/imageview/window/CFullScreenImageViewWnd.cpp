/*
 * Runs the full-screen photo window: a page that fills the monitor, a bar that slides in and out
 * with the mouse, an info pane and the shared TIFF strip. Mouse moves reach CheckBarSlide through
 * TranslateInput, which starts a timer; each tick changes m_barHeight, and PlaceChildren derives
 * the children's rectangles from that height and the pane and strip flags. Zoom, layer and
 * settings changes come back through callbacks that are hooked while the window is shown. Commands
 * go to the shared photowindow functions with a Target built for each call.
 */
#include "imageview/window/CFullScreenImageViewWnd.h"
#include "core/frame/ProgramIcon.h"
#include "imageview/window/CImageViewWnd.h"
#include "menu/CSkinMenu.h"
#include "imageview/minimap/CZPBitmapMiniMap.h"

#include "core/app/UiTextTable.h"
#include "core/commands/ViewerCommandIds.h"
#include "common/settings/CZPRegData.h"
#include "content/folders/CZPFolder.h"
#include "content/folders/IZPContentBase.h"
#include "imageview/info/CItemInfoView.h"
#include "imageview/layers/CVirtualImageViewLayer.h"
#include "imageview/listeners/CZPFileChangeImageEvent.h"
#include "imageview/page/CZPVFullScreenImagePageView.h"
#include "imageview/page/CZPVImageObj.h"
#include "imageview/page/ZoomSteps.h"
#include "imageview/toolbars/CImageViewToolbar.h"
#include "imageview/toolwnd/CImageViewToolWnd.h"
#include "imageview/window/ImageViewLayout.h"
#include "imageview/window/PhotoMenuHost.h"
#include "core/input/ViewerInputHandlers.h"
#include "core/model/CViewerModel.h"
#include "core/view/CViewerView.h"
#include "core/view/ViewerWindowTypes.h"
#include "wingdi.h"
#include "winuser.h"

#include <algorithm>

namespace viewer {

using namespace common;

using namespace content;

using namespace photowindow;

namespace {

constexpr int kTwoPhotoChanged = 48;

// A child whose window does not exist is skipped, so the layout can run whichever children have
// been created. The rectangle's right and bottom are edges, while MoveWindow wants width and
// height.
void Place(CWindow& window, const RECT& r)
{
    if (window.m_hWnd)
        window.MoveWindow(r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
}

} // namespace

// No window is made here. The input handler must exist before OnCreate, which hands its raw
// pointer to the page.
CFullScreenImageViewWnd::CFullScreenImageViewWnd(CViewerView* view)
    : CViewerWndBase(view, kWndFullScreen)
    , m_input(std::make_unique<CFullScreenInputHandler>(view))
{
}

// Destroying the window in the destructor's body lets OnDestroy run while the members it uses are
// still alive.
CFullScreenImageViewWnd::~CFullScreenImageViewWnd()
{
    if (m_hWnd)
        DestroyWindow();
}

// Covers the whole monitor that holds the main frame, taskbar area included, because it takes
// rcMonitor and not the work area. If the monitor can't be queried the rectangle stays empty and
// the maximized style gives the size instead. Returns 1 on success and 0 on failure, which
// includes OnCreate answering -1.
int CFullScreenImageViewWnd::CreateWnd(HWND, LPARAM)
{
    const HWND frame = GetView() ? GetView()->GetMainFrameHwnd() : nullptr;
    MONITORINFO info {};
    // GetMonitorInfoW fails unless the structure's size is filled in first.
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
    // Popup menus shown while this window is in front are skinned.
    skin::CSkinMenu_AttachWindow(m_hWnd, 1, nullptr, nullptr);
    CViewerModel* model = GetView() ? GetView()->GetViewerModel() : nullptr;
    if (!model)
        return -1;
    m_settings = &model->GetSettings();
    user::SetWindowIconsFromResource(m_hWnd, MAKEINTRESOURCEW(kProgramIcon));
    // OnDestroy destroys the page's window but keeps the object, so a second creation reuses it
    // and only calls CreatePage again. The toolbar, tool window and info pane are built anew each
    // time.
    if (!m_page) {
        m_page = std::make_unique<CZPVFullScreenImagePageView>(
            m_input.get(), &model->GetContentManager(), &model->GetCacheManager(), GetView(), m_settings);
        // The docked window is looked up on each call rather than remembered, since it may be
        // absent or have no page window at that moment. In that case the answer is false and
        // neither rectangle is written.
        m_page->SetDockedMinimapSource([this](RECT& minimap, RECT& page) {
            auto* docked = GetView() ? dynamic_cast<CImageViewWnd*>(GetView()->GetViewerWnd(kWndImageView, 0)) : nullptr;
            CZPVImagePageView* dockedPage = docked ? docked->GetPageView() : nullptr;
            if (!dockedPage || !dockedPage->m_hWnd || !dockedPage->GetMinimap())
                return false;
            dockedPage->GetMinimap()->GetRect(&minimap);
            dockedPage->GetClientRect(&page);
            return true;
        });
    }
    RECT client {};
    GetClientRect(&client);
    if (!m_page->CreatePage(m_hWnd, client))
        return -1;
    m_page->CreateLayers();
    m_page->SetPageSink(this);
    m_page->ShowWindow(SW_SHOW);
    m_page->SetFocus();
    m_page->SetBackgroundColour(CZPVPageView::kImageViewBackground, 0);
    // Made and attached once for the life of this object; recreating the window must not attach a
    // second listener.
    if (!m_fileChanges) {
        m_fileChanges = std::make_unique<CZPFileChangeImageEvent>(GetView()->GetViewerControl());
        m_fileChanges->Attach();
    }
    // The bar starts hidden: its parts are made with no height and grow as it slides in.
    const DWORD childStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    m_toolbar = std::make_unique<CFullScreenToolbar>();
    m_toolbar->SetPageView(m_page.get());
    m_toolbar->SetSettings(m_settings);
    m_toolbar->SetOwner(m_hWnd);
    RECT bar = fullscreenbar::ToolbarRect(client.right, client.bottom, 0);
    m_toolbar->Create(m_hWnd, &bar, u"", childStyle);
    m_toolWnd = std::make_unique<CFullScreenImageViewToolWnd>();
    // This takes the window handle and not the object, so the page's window has to exist by now.
    m_toolWnd->SetPageView(m_page->m_hWnd);
    RECT tools = fullscreenbar::ToolWndRect(client.right, client.bottom, 0);
    m_toolWnd->Create(m_hWnd, &tools, u"", childStyle);
    m_toolWnd->SetOwner(m_hWnd);
    m_toolWnd->SetSettings(m_settings);
    m_toolWnd->SetSliderRange(0, 100);
    m_toolWnd->SetSliderPos(0);
    m_info = std::make_unique<CItemInfoView>();
    RECT pane = fullscreenbar::InfoRect(client.right, client.bottom, 0, m_stripShown);
    // Unlike the bar's parts the pane is created without WS_VISIBLE; ShowInfoPane shows it later.
    m_info->Create(m_hWnd, &pane, u"", WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_VSCROLL);
    m_info->SetOwner(m_hWnd);
    m_info->SetBottomOutline(0);
    m_info->SetModel(&model->GetContentManager());
    // With the photo lock on, both photos start again at 100 percent. The settings are written
    // before FitStateOf is given them below, so the fit button is set from the new values.
    if (m_settings->GetLockShowingPhoto()) {
        m_settings->SetZoomModeLeftPhoto(0, -6);
        m_settings->SetZoomModeRightPhoto(0, -6);
        m_settings->SetZoomLeftPhoto(0, 100);
        m_settings->SetZoomRightPhoto(0, 100);
        m_page->SetZoomPercent(100);
    }
    m_toolWnd->ShowFitState(FitStateOf(*m_settings));
    // The object may be reused after its window was destroyed with the bar out, so the height goes
    // back to zero before the first layout.
    m_barHeight = 0;
    PlaceChildren();
    return 0;
}

// Takes apart what OnCreate and OnShowChanged set up. The callbacks go first, before the page
// window they watch is destroyed, and the strip is handed over while this window still exists. The
// message is left unhandled at the end so that default processing still follows.
LRESULT CFullScreenImageViewWnd::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled)
{
    skin::CSkinMenu_DetachWindow(m_hWnd);
    Unhook();
    if (GetView() && GetView()->GetViewerModel()) {
        RegDataSet& set = GetView()->GetViewerModel()->GetRegDataSet();
        // Cleared only while it still points here; another window may have registered itself
        // since.
        if (set.GetMenuStatus() == this)
            set.SetMenuStatus(nullptr);
    }
    // The strip outlives this window (it is destroyed when full screen closes).
    if (m_strip && GetView()) {
        // The strip goes to the docked photo window if that has a window, otherwise to the main
        // frame.
        CViewerWndBase* docked = GetView()->GetViewerWnd(kWndImageView, 0);
        ReleaseStrip(*m_strip, m_hWnd, docked && docked->m_hWnd ? docked->m_hWnd : GetView()->GetMainFrameHwnd());
    }
    m_stripShown = false;
    if (m_sliding) {
        KillTimer(kSlideInTimer);
        KillTimer(kSlideOutTimer);
    }
    // The casts give four different classes one pointer type for the loop. Only the windows are
    // destroyed; the objects stay, and those without a window are passed over.
    for (CWindow* child : { static_cast<CWindow*>(m_info.get()), static_cast<CWindow*>(m_toolbar.get()),
             static_cast<CWindow*>(m_toolWnd.get()), static_cast<CWindow*>(m_page.get()) })
        if (child && child->m_hWnd)
            child->DestroyWindow();
    if (m_registered && GetView() && GetView()->GetViewerModel())
        GetView()->GetViewerModel()->GetFileMonitor().Unregister(m_hWnd);
    m_registered = false;
    handled = FALSE;
    return 0;
}

// Showing gives the page the focus, hooks the callbacks and registers for file changes; hiding
// unhooks and unregisters. A null flag or a missing page leaves everything as it was.
void CFullScreenImageViewWnd::OnShowChanged(int* shown, int*)
{
    if (!m_page || !shown)
        return;
    CViewerModel* model = GetView() ? GetView()->GetViewerModel() : nullptr;
    if (*shown) {
        m_page->ShowWindow(SW_SHOW);
        m_page->SetFocus();
        Hook();
        // The flag is set only when Register answers 1, so a failed registration is tried again at
        // the next show, and a successful one is not repeated.
        if (model && !m_registered)
            m_registered = model->GetFileMonitor().Register(m_hWnd) == 1;
        if (model)
            model->GetRegDataSet().SetMenuStatus(this);
    } else {
        m_page->ShowWindow(SW_HIDE);
        Unhook();
        if (model && m_registered)
            model->GetFileMonitor().Unregister(m_hWnd);
        m_registered = false;
    }
}

// The three callbacks capture this, so they must be unhooked before the object goes; both hiding
// and OnDestroy do so.
void CFullScreenImageViewWnd::Hook()
{
    m_hooks.Hook(
        *m_page, m_settings, [this](int percent) { OnZoomChanged(percent); },
        [this](CVirtualViewLayer* layer) { OnLayerChanged(layer); }, [this](int code) { OnRegDataChanged(code); });
}

void CFullScreenImageViewWnd::Unhook()
{
    m_hooks.Unhook();
}

// Returns 1 when the input handler has used the message. A mouse move that reaches the bar check
// still returns 0, even if it starts a slide, so it goes on to its window as usual.
int CFullScreenImageViewWnd::TranslateInput(MSG* message)
{
    if (!message)
        return 0;
    if (m_input && m_input->HandleMessage(*message))
        return 1;
    if (message->message == WM_MOUSEMOVE) {
        // The coordinates are signed: on a captured mouse or a second monitor they can be
        // negative. A low word of 0xFFFB must read as -5, not 65531.
        POINT point { static_cast<short>(LOWORD(message->lParam)), static_cast<short>(HIWORD(message->lParam)) };
        // The move may belong to a child such as the page, whose coordinates start at its own
        // corner, while the bar check needs this window's.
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

// Only the step counter restarts; the slide goes on from the present bar height.
void CFullScreenImageViewWnd::StartSlide(UINT_PTR timer)
{
    m_sliding = true;
    m_step = 0;
    SetTimer(timer, fullscreenbar::kStepMs);
}

// While a slide runs, moves are ignored, so the two timers never run together. A mouse that turns
// back midway starts the opposite slide only with its first move after the current one ends. The
// info pane's state is weighed for sliding out but not for sliding in.
void CFullScreenImageViewWnd::CheckBarSlide(int mouseY)
{
    if (m_sliding || !m_hWnd)
        return;
    RECT client {};
    GetClientRect(&client);
    if (fullscreenbar::StartsSlideIn(m_barHeight, mouseY, client.bottom))
        StartSlide(kSlideInTimer);
    else if (fullscreenbar::StartsSlideOut(m_barHeight, mouseY, client.bottom, m_infoShown))
        StartSlide(kSlideOutTimer);
}

// One tick of a slide: a new height from the step function, then a new layout. The slide ends only
// when the height equals its goal exactly, so SlideInStep must land on kHeight and SlideOutStep on
// 0; overshooting would leave the timer running and m_sliding set. The ratio balloon is enabled
// once the bar is fully out and disabled once it is fully in.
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
            if (m_toolWnd)
                m_toolWnd->EnableRatioBalloon(1);
        }
    } else if (id == kSlideOutTimer) {
        m_barHeight = fullscreenbar::SlideOutStep(client.bottom, m_barHeight, m_step);
        m_step += fullscreenbar::kCounterStep;
        if (m_barHeight == 0) {
            m_sliding = false;
            m_step = 0;
            KillTimer(kSlideOutTimer);
            if (m_toolWnd)
                m_toolWnd->EnableRatioBalloon(0);
        }
    } else {
        // Returning here skips the layout, since an unknown timer changed nothing.
        return;
    }
    PlaceChildren();
}

LRESULT CFullScreenImageViewWnd::OnTimer(UINT, WPARAM wParam, LPARAM, BOOL& handled)
{
    const UINT_PTR id = static_cast<UINT_PTR>(wParam);
    // Other timers are left unhandled for whoever set them.
    if (id != kSlideInTimer && id != kSlideOutTimer) {
        handled = FALSE;
        return 0;
    }
    OnBarTimer(id);
    return 0;
}

// The one place that positions the children, so a change to the bar height, the pane flag or the
// strip flag takes effect by calling it.
void CFullScreenImageViewWnd::PlaceChildren()
{
    RECT client {};
    GetClientRect(&client);
    const int w = client.right;
    const int h = client.bottom;
    if (m_page)
        Place(*m_page, fullscreenbar::PageRect(w, h, m_barHeight, m_infoShown, m_stripShown));
    if (m_info && m_infoShown)
        Place(*m_info, fullscreenbar::InfoRect(w, h, m_barHeight, m_stripShown));
    // The program has a single strip, which may currently stand in the docked window; it is placed
    // only while this window is its host.
    if (m_strip && m_stripShown && StripHost(*m_strip) == m_hWnd)
        m_strip->Place(fullscreenbar::StripRect(w, h, m_barHeight));
    if (m_toolWnd)
        Place(*m_toolWnd, fullscreenbar::ToolWndRect(w, h, m_barHeight));
    if (m_toolbar)
        Place(*m_toolbar, fullscreenbar::ToolbarRect(w, h, m_barHeight));
}

LRESULT CFullScreenImageViewWnd::OnSize(UINT, WPARAM, LPARAM, BOOL&)
{
    PlaceChildren();
    return 0;
}

LRESULT CFullScreenImageViewWnd::OnPaint(UINT, WPARAM, LPARAM, BOOL&)
{
    // The page, the bar's parts and the pane cover the whole window: nothing of its own shows.
    PAINTSTRUCT ps {};
    // The pair is needed even with nothing to draw: it validates the update region, without which
    // WM_PAINT would keep coming.
    BeginPaint(&ps);
    EndPaint(&ps);
    return 0;
}

LRESULT CFullScreenImageViewWnd::OnShellNotify(UINT, WPARAM wParam, LPARAM lParam, BOOL&)
{
    if (GetView() && GetView()->GetViewerModel())
        GetView()->GetViewerModel()->GetFileMonitor().OnShellNotify(wParam, lParam);
    return 0;
}

// Handles both the moving message and the final one; only the first counts as dragging. The flag
// is set before the page is zoomed because OnZoomChanged reads it: during a drag the slider must
// not be moved by the zoom it has just caused.
LRESULT CFullScreenImageViewWnd::OnSlider(UINT message, WPARAM wParam, LPARAM, BOOL&)
{
    m_sliderDragging = message == kSliderMovingMessage ? 1 : 0;
    const int position = static_cast<int>(wParam);
    const int percent = zoomsteps::SliderPosToZoom(position);
    if (m_page)
        m_page->SetZoomPercent(percent);
    if (m_sliderDragging && m_toolWnd && m_toolWnd->m_hWnd)
        m_toolWnd->ShowRatio(position, percent);
    return 0;
}

// Brings the bar up to date with zooms that come from elsewhere, such as the keyboard or a fit
// command. Negative percentages are ignored.
void CFullScreenImageViewWnd::OnZoomChanged(int percent)
{
    if (!m_sliderDragging && percent >= 0)
        ShowZoom(m_toolWnd.get(), percent);
}

// Refreshes the info pane and the photo counter for the layer now shown. The pane comes before the
// TIFF check, so it follows page changes inside a file while the counter stays put.
void CFullScreenImageViewWnd::OnLayerChanged(CVirtualViewLayer* layer)
{
    CZPVImageObj* image = layer ? layer->GetImageObject() : nullptr;
    if (!IsWindowVisible() || !image || !m_page)
        return;
    if (m_infoShown && m_info)
        ShowInInfoPane(*m_info, *image);
    // Pages of a multi-page TIFF change no counter.
    if (m_page->GetCurrentSource() == 1)
        return;
    CZPFolder* folder = m_page->GetFirstFolder();
    if (!folder || !image->GetContent())
        return;
    // The cloud drive's cache folder is not known to this program: no photo is a cloud file.
    ShowCounter(m_toolbar.get(), m_toolWnd.get(), CountPhotos(*folder, m_page->GetSelectedIndex()), 0);
}

// All early returns stand before the notice is switched off, so each call that disables it also
// enables it again. m_infoShown is set before PlaceChildren and RaiseLayerChanged, since both the
// layout and OnLayerChanged depend on it.
void CFullScreenImageViewWnd::ShowInfoPane(bool show)
{
    if (!m_info || !m_info->m_hWnd || !m_page)
        return;
    // Showing the pane re-shows the page window; no notice comes up for that.
    m_page->SetNoticeEnabled(0);
    m_infoShown = show;
    m_info->ShowWindow(show ? SW_SHOW : SW_HIDE);
    if (!m_page->IsWindowVisible())
        m_page->ShowWindow(SW_SHOW);
    PlaceChildren();
    if (m_toolbar && m_toolbar->m_hWnd)
        m_toolbar->SetInfoViewChecked(show ? 1 : 0);
    // A pane just shown may hold an earlier photo's data, so the layer change is raised again to
    // fill it.
    if (show)
        m_page->RaiseLayerChanged();
    m_page->SetNoticeEnabled(1);
}

// A pane that is flagged as shown but has no client width counts as hidden: with m_infoShown true
// and pane.right 0 the call shows it and lays it out again instead of hiding it.
void CFullScreenImageViewWnd::ToggleInfoPane()
{
    RECT pane {};
    if (m_info && m_info->m_hWnd)
        m_info->GetClientRect(&pane);
    ShowInfoPane(!m_infoShown || pane.right <= 0);
}

void CFullScreenImageViewWnd::OnRegDataChanged(int code)
{
    if (code == kTwoPhotoChanged && m_toolWnd && m_settings)
        m_toolWnd->SetDualViewFlag(m_settings->GetShowTwoPhoto());
    // The qualifier is required: the member of the same name hides the free function.
    photowindow::OnRegDataChanged(code, CommandTarget(), true);
}

// Built afresh for each call from raw pointers, so it must not be kept after the window's parts
// are destroyed. Its pointers can be null.
Target CFullScreenImageViewWnd::CommandTarget()
{
    Target target;
    target.page = m_page.get();
    // The full screen has no select tool of its own choice: the selection commands act on its
    // main layer.
    target.selectionLayer = m_page ? dynamic_cast<CVirtualImageViewLayer*>(m_page->MainLayer()) : nullptr;
    target.settings = m_settings;
    target.toolWnd = m_toolWnd.get();
    return target;
}

LRESULT CFullScreenImageViewWnd::OnCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled)
{
    const bool mine = RouteCommand(
        wParam, CommandTarget(), *this, [this] { ToggleInfoPane(); },
        [this](int id) {
            // These two buttons belong to this window alone. The escape button acts through the
            // input handler, so it does the same as the Escape key.
            if (id == kInfoButton)
                ToggleInfoPane();
            else if (id == kEscapeButton && m_input)
                m_input->OnKeyDown(VK_ESCAPE);
            // Both ids count as handled even if there was no input handler to act on them.
            return id == kInfoButton || id == kEscapeButton;
        });
    if (!mine)
        handled = FALSE;
    return 0;
}

void CFullScreenImageViewWnd::OnMenuCommand(int id)
{
    RunWindowMenuCommand(id, CommandTarget(), *this, [this] { ToggleInfoPane(); });
}

// Gives the menu flags for one item. Unavailable commands are greyed before anything else is
// looked at, and ids not listed are enabled.
UINT CFullScreenImageViewWnd::GetMenuItemState(int id)
{
    if (IsUnavailable(id))
        return kGreyed;
    CViewerModel* model = GetView() ? GetView()->GetViewerModel() : nullptr;
    auto folder = model ? model->GetContentManager().GetCurrentFolder() : ContentManager::FolderHolder();
    const bool archive = folder && folder->GetKind() == kKindArchive;
    // A selected index of -1 means that no photo is selected.
    const bool noPhoto = !m_page || m_page->GetSelectedIndex() == -1;
    CVirtualViewLayer* layer = m_page ? m_page->SelectedOrMain() : nullptr;
    CZPVImageObj* image = layer ? layer->GetImageObject() : nullptr;
    const CZPRegData* s = m_settings;
    auto checked = [](bool on) { return on ? kChecked : kEnabled; };
    switch (id) {
    case 32775:
    case 32776:
    case 32785:
    case 32786:
    case 32787:
    case 32789:
    case 32855: return kGreyed;
    case 32845: return checked(s && s->GetLockShowingPhoto());
    case 32857: return checked(s && s->GetShowTwoPhoto());
    case 32861: return checked(s && s->GetImgProcessingAtPlusMinus() != 0);
    case 32891: return CheckedFitItem(s);
    case 32892: return checked(s && s->GetAlwaysOnTop());
    // Without an image the item stays enabled; only a read-only one greys it.
    case 32969: return image && image->IsReadOnly() ? kGreyed : kEnabled;
    case 19: return archive ? MF_BYPOSITION | MF_GRAYED | MF_DISABLED : MF_BYPOSITION;
    // These need a selected photo outside an archive, while 32809 below asks only that the folder
    // is not an archive.
    case 32777:
    case 32779:
    case 32781:
    case 32788:
    case 32790:
    case 32846:
    case 32847: return archive || noPhoto ? kGreyed : kEnabled;
    case 32809: return archive ? kGreyed : kEnabled;
    case 32890: return 32873;
    default: return kEnabled;
    }
}

// While TIFF pages are shown the page view's index counts pages, so the file's own index is taken
// from m_tiffFileIndex. With page 3 of the file at index 7 on view, the answer is 7, not 3.
int CFullScreenImageViewWnd::GetStripIndex()
{
    if (m_page && m_page->GetCurrentSource() == 1)
        return m_tiffFileIndex;
    return m_page ? m_page->GetSelectedIndex() : 0;
}

// Opens the menu at the middle of the page for calls that bring no mouse position. A 1920 by 1080
// page gives (960, 540), which is then turned into screen coordinates. Returns false when no page
// is visible.
bool CFullScreenImageViewWnd::PopupContextMenu()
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

// Gives -1 when no strip is shown. With a strip, a missing selection or a source other than the
// TIFF's pages counts as page 0.
int CFullScreenImageViewWnd::GetTiffStripPage()
{
    if (!m_stripShown || !m_page)
        return -1;
    return m_page->GetCurrentSource() == 1 ? std::max(m_page->GetSelectedIndex(), 0) : 0;
}

void CFullScreenImageViewWnd::ApplyThumbStripSetting()
{
    if (m_toolbar && m_toolbar->m_hWnd)
        m_toolbar->ApplyThumbStripSetting();
}

// The strip is marked as shown only after it has been attached, so a failure leaves the flag and
// the layout untouched. The final layout makes room for it beside the page.
void CFullScreenImageViewWnd::AttachTiffStrip(int page)
{
    if (!m_strip || !m_page)
        return;
    RECT client {};
    GetClientRect(&client);
    if (!AttachStripAt(*m_strip, *m_page, m_hWnd, fullscreenbar::StripRect(client.right, client.bottom, m_barHeight),
            page, m_tiffFileIndex))
        return;
    m_stripShown = true;
    if (m_toolWnd && m_toolWnd->m_hWnd)
        m_toolWnd->SetContentKind(1);
    PlaceChildren();
}

void CFullScreenImageViewWnd::ShowTiffPage(int page)
{
    if (m_strip && m_page)
        ShowStripPage(*m_strip, *m_page, page, m_tiffFileIndex);
}

void CFullScreenImageViewWnd::OnPageShown(int pageCount, const char16_t* path, IZPContentBase*)
{
    const std::u16string text = path ? path : u"";
    const bool show = imageviewlayout::ShowsTiffStrip(pageCount, text);
    if (pageCount >= 2 && !show)
        return; // another multi-page format: the strip stays as it is
    // A single-page photo gets past this point only if a strip is still showing; it is then
    // hidden, the content kind goes back to 0 and the layout returns its space to the page.
    if (!show && !m_stripShown)
        return;
    // The one strip of the program may stand in the docked window: it is moved here when shown.
    m_stripShown = show && m_strip;
    RECT client {};
    GetClientRect(&client);
    if (m_strip)
        PutStrip(*m_strip, m_hWnd, fullscreenbar::StripRect(client.right, client.bottom, m_barHeight), show, text,
            pageCount);
    if (m_toolWnd && m_toolWnd->m_hWnd)
        m_toolWnd->SetContentKind(m_stripShown ? 1 : 0);
    PlaceChildren();
}

HWND CFullScreenImageViewWnd::DefaultFocus() const
{
    return m_page ? m_page->m_hWnd : nullptr;
}

} // namespace viewer
