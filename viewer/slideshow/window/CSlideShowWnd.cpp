/*
 * Runs the slideshow's popup window and ties the page inside it to the rest of the viewer.
 * WM_CREATE builds the page's window and connects it to the photo loader, the settings store and
 * the file-change receiver; WM_DESTROY stops the show and takes the loader, settings and file
 * monitor links back. The page object outlives its window, so the same one serves when the window
 * is opened again. Handlers check for the page, because the window can exist without one.
 */
#include "slideshow/window/CSlideShowWnd.h"

#include "slideshow/page/CSlidePageView.h"
#include "menu/CSkinMenu.h"

#include "core/app/UiTextTable.h"
#include "suitelists/CZPCacheManager.h"
#include "core/files/CZPFileMonitor.h"
#include "common/settings/CZPRegData.h"
#include "core/frame/ProgramIcon.h"
#include "imageview/listeners/CZPFileChangeImageEvent.h"
#include "core/input/ViewerInputHandlers.h"
#include "core/model/CViewerModel.h"
#include "core/view/CViewerView.h"
#include "core/view/ViewerWindowTypes.h"
#include "wingdi.h"
#include "winuser.h"

namespace viewer {

using namespace common;

using namespace suitelists;

namespace slideshow {

CSlideShowWndEvent::CSlideShowWndEvent(CSlidePageView* page, CZPRegData* settings)
    : m_page(page)
    , m_settings(settings)
{
}

CSlideShowWndEvent::~CSlideShowWndEvent()
{
    Unsubscribe();
}

void CSlideShowWndEvent::Subscribe()
{
    // A cookie other than 0 means a hook is in place, so a second call adds no second one. The
    // hook captures this object, which is why the destructor must unhook it.
    if (m_cookie || !m_settings)
        return;
    m_cookie = m_settings->OnRegDataChanged.Hook([this](int code) { OnRegDataChanged(code); });
}

void CSlideShowWndEvent::Unsubscribe()
{
    if (m_cookie && m_settings)
        m_settings->OnRegDataChanged.Unhook(m_cookie);
    // With the cookie at 0 a repeated call does nothing: OnDestroy unsubscribes first and the
    // destructor calls here again.
    m_cookie = 0;
}

void CSlideShowWndEvent::OnRegDataChanged(int)
{
    ++m_heard;
}

CSlideShowWnd::CSlideShowWnd(CViewerView* view)
    : CViewerWndBase(view, kWndSlideShow)
    , m_input(std::make_unique<CSlideShowInputHandler>(view))
{
}

CSlideShowWnd::~CSlideShowWnd()
{
    // Destroying the window here runs OnDestroy while the page and the receivers still exist; once
    // the members are gone it could not use them.
    if (m_hWnd)
        DestroyWindow();
    if (m_page && m_page->m_hWnd)
        m_page->DestroyWindow();
}

void CSlideShowWnd::SetProgramIcon()
{
    user::SetWindowIconsFromResource(m_hWnd, MAKEINTRESOURCEW(kProgramIcon));
}

int CSlideShowWnd::CreateWnd(HWND parent, LPARAM)
{
    const HWND frame = parent ? parent : (GetView() ? GetView()->GetMainFrameHwnd() : nullptr);
    MONITORINFO info {};
    info.cbSize = sizeof info;
    RECT rect {};
    // The full monitor rectangle is taken, not the work area, so the show also covers the taskbar.
    // If the query fails the rectangle stays empty.
    if (GetMonitorInfoW(MonitorFromWindow(frame, MONITOR_DEFAULTTONEAREST), &info))
        rect = info.rcMonitor;
    const UiTextTable* texts = UiTextTable::GetInstance();
    const std::u16string title = texts ? texts->GetText(u"SLIDESHOWWND_TITLE") : std::u16string();
    return Create(nullptr, rect, title.c_str(), WS_POPUPWINDOW | WS_VISIBLE | WS_CLIPSIBLINGS) ? 1 : 0;
}

LRESULT CSlideShowWnd::OnCreate(UINT, WPARAM, LPARAM, BOOL&)
{
    // Popup menus shown while this window is in front are skinned.
    skin::CSkinMenu_AttachWindow(m_hWnd, 1, nullptr, nullptr);
    SetProgramIcon();
    CViewerModel* model = GetView() ? GetView()->GetViewerModel() : nullptr;
    if (!model)
        return 0;
    // Kept from an earlier opening if there was one, since OnDestroy destroys only the page's
    // window and not this object.
    if (!m_page)
        m_page = std::make_unique<CSlidePageView>(
            m_input.get(), &model->GetContentManager(), &model->GetCacheManager(), GetView(), &model->GetSettings());
    // The page is made with an empty rectangle; OnSize gives it the client area's size.
    RECT none {};
    if (!m_page->CreatePage(m_hWnd, none))
        return 0;
    m_page->CreateLayers();
    m_page->ShowWindow(SW_SHOWNA);
    // Loaded photos are announced to the slideshow page.
    if (CZPCacheManager* loader = m_page->GetLoader())
        loader->SetNotifyWindow(kLoaderSlot, m_page->m_hWnd);
    // A new receiver for each opened window.
    m_settingsEvent.reset();
    m_settingsEvent = std::make_unique<CSlideShowWndEvent>(m_page.get(), m_page->Settings());
    m_settingsEvent->Subscribe();
    m_page->SetBackgroundColour(0, 1);
    // Made and attached once, then kept across openings, unlike the settings receiver above.
    if (!m_fileChanges) {
        m_fileChanges = std::make_unique<CZPFileChangeImageEvent>(GetView()->GetViewerControl());
        m_fileChanges->Attach();
    }
    return 0;
}

LRESULT CSlideShowWnd::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled)
{
    skin::CSkinMenu_DetachWindow(m_hWnd);
    m_playing = 0;
    if (m_page) {
        // The show stops and the loader forgets the page's handle before that window is destroyed,
        // so no notice of a loaded photo goes to a dead window.
        m_page->StopShow();
        if (CZPCacheManager* loader = m_page->GetLoader())
            loader->SetNotifyWindow(kLoaderSlot, nullptr);
        if (m_page->m_hWnd)
            m_page->DestroyWindow();
    }
    // The monitor knows this window by its handle, so it is taken off while the handle is still
    // valid. This covers a window destroyed without being hidden through OnShowChanged first.
    if (m_registered && GetView() && GetView()->GetViewerModel())
        GetView()->GetViewerModel()->GetFileMonitor().Unregister(m_hWnd);
    m_registered = false;
    if (m_settingsEvent)
        m_settingsEvent->Unsubscribe();
    // Lets the message map pass WM_DESTROY on to the base class.
    handled = FALSE;
    return 0;
}

LRESULT CSlideShowWnd::OnSize(UINT, WPARAM, LPARAM lParam, BOOL&)
{
    // The low word is the width and the high word the height: 0x04380780 gives 1920 by 1080.
    if (m_page && m_page->m_hWnd)
        m_page->SetWindowPos(nullptr, 0, 0, LOWORD(lParam), HIWORD(lParam), SWP_NOZORDER | SWP_SHOWWINDOW);
    return 0;
}

LRESULT CSlideShowWnd::OnPaint(UINT, WPARAM, LPARAM, BOOL&)
{
    PAINTSTRUCT ps;
    // BeginPaint also marks the area as painted; without it the system would keep sending
    // WM_PAINT.
    HDC dc = BeginPaint(&ps);
    RECT client {};
    GetClientRect(&client);
    FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EndPaint(&ps);
    return 0;
}

LRESULT CSlideShowWnd::OnShowWindow(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    if (!m_page || !m_page->m_hWnd)
        return 0;
    if (wParam) {
        m_page->SetFocus();
        m_page->ShowWindow(SW_SHOW);
    } else {
        // A hidden show holds still.
        m_playing = 0;
        // TogglePause flips the state, so it is called just for a running show; a paused one would
        // start again while hidden. Showing the window does not resume it.
        if (m_page->IsShowing() && !m_page->IsPaused())
            m_page->TogglePause();
        m_page->ShowWindow(SW_HIDE);
    }
    return 0;
}

LRESULT CSlideShowWnd::OnShellNotify(UINT, WPARAM wParam, LPARAM lParam, BOOL&)
{
    if (GetView() && GetView()->GetViewerModel())
        GetView()->GetViewerModel()->GetFileMonitor().OnShellNotify(wParam, lParam);
    return 0;
}

void CSlideShowWnd::OnShowChanged(int* shown, int*)
{
    CViewerModel* model = GetView() ? GetView()->GetViewerModel() : nullptr;
    if (!shown || !model)
        return;
    // A registration that fails leaves the flag false, so the next showing tries again.
    if (*shown) {
        if (!m_registered)
            m_registered = model->GetFileMonitor().Register(m_hWnd) == 1;
        model->GetRegDataSet().SetMenuStatus(this);
    } else {
        if (m_registered)
            model->GetFileMonitor().Unregister(m_hWnd);
        m_registered = false;
        // Another window may have made itself the menu status since then; its entry is left alone.
        if (model->GetRegDataSet().GetMenuStatus() == this)
            model->GetRegDataSet().SetMenuStatus(nullptr);
    }
}

UINT CSlideShowWnd::GetMenuItemState(int id)
{
    // The answer to this query is a command id, not a set of menu state flags.
    if (id == kViewModeQuery)
        return kSlideShowCommand;
    if (id == kMusicRepeatCommand) {
        CViewerModel* model = GetView() ? GetView()->GetViewerModel() : nullptr;
        return model && model->GetSettings().GetSlideshowMusicRepeat() ? MF_CHECKED : 0;
    }
    return 0;
}

int CSlideShowWnd::TranslateInput(MSG* message)
{
    return message && m_input && m_input->HandleMessage(*message) ? 1 : 0;
}

IImageViewContent* CSlideShowWnd::GetImageViewContent()
{
    return m_page.get();
}

void CSlideShowWnd::ApplyInterval()
{
    if (m_page)
        m_page->ApplyInterval();
}

void CSlideShowWnd::PauseShow(bool pause)
{
    m_playing = pause ? 0 : 1;
    if (m_page)
        m_page->TogglePause();
}

} // namespace slideshow

} // namespace viewer
