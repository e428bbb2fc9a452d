/*
 * Fills the main window's content area with one window at a time, making each on first demand.
 * Showing an area, opening a photo and starting a collage all go through Walk, which makes the
 * window when needed, hides the others and puts it where the former one stood. Make, FindWindow
 * and the getters share m_windows, while m_current and m_currentWindow hold what is in front.
 * Register lets UIInterfaceMgr's area requests reach ShowWindowById; DestroyWindows holds off such
 * requests while it takes the windows down.
 */
#include "CMainWndSwitcher.h"

#include "CEditToolWnd.h"
#include "CImageEditWnd.h"
#include "UIInterfaceMgr.h"
#include "winuser.h"

namespace editor {
namespace {

// Returned by reference so that Register and Unregister can set the pointer GetInstance reads;
// null until a switcher registers.
CMainWndSwitcher*& Registered()
{
    static CMainWndSwitcher* switcher = nullptr;
    return switcher;
}

} // namespace

CMainWndSwitcher::~CMainWndSwitcher()
{
    // The callback held by UIInterfaceMgr captures this object, so it is taken back before
    // anything is torn down.
    Unregister();
    DestroyWindows();
}

CMainWndSwitcher* CMainWndSwitcher::GetInstance()
{
    return Registered();
}

void CMainWndSwitcher::Register()
{
    Registered() = this;
    m_registered = true;
    UIInterfaceMgr::SetMainAreaSwitcher([this](int id) { ShowWindowById(id); });
}

void CMainWndSwitcher::Unregister()
{
    // Makes a second call do nothing, so the destructor can follow an explicit Unregister.
    if (!m_registered)
        return;
    m_registered = false;
    if (Registered() == this)
        Registered() = nullptr;
    UIInterfaceMgr::SetMainAreaSwitcher({});
}

HWND CMainWndSwitcher::FindWindow(int id) const
{
    const auto found = m_windows.find(id);
    return found != m_windows.end() ? found->second : nullptr;
}

HWND CMainWndSwitcher::Make(int id)
{
    // An id is tried once: a null left by a failed creation is returned as it stands until
    // DestroyWindows empties the map. The edit window or basket factory must therefore be set
    // before its id is first shown.
    if (m_windows.count(id))
        return m_windows[id];
    // Registered before it exists as a window: what its creation sets off finds the id taken.
    m_windows[id] = nullptr;
    HWND made = nullptr;
    RECT none {};
    if (id == kEditId && m_edit) {
        made = m_edit->Create(m_main, none, nullptr, kAreaStyle);
    } else if (id == kBasketId && m_basketFactory) {
        m_basket = m_basketFactory();
        // Made as it is shown, so the basket loads its photos as it does on every showing.
        if (m_basket && (made = m_basket->Create(m_main, none, kAreaStyle | WS_VISIBLE)))
            UIInterfaceMgr::SetBasketWindow(m_basket.get());
    }
    m_windows[id] = made;
    return made;
}

void CMainWndSwitcher::Walk(int id, const std::function<void()>& beforeMove)
{
    if (m_closing)
        return;
    // Read before m_currentWindow changes, because the new window takes the old one's place. On
    // the first showing there is no old one, the rectangle is empty and the window gets no size
    // here.
    const RECT place = GetCurrentRect();
    m_current = id;
    UIInterfaceMgr::NoteCurrentAreaId(id);
    Make(id);
    for (const auto& [windowId, hwnd] : m_windows) {
        if (!hwnd || !::IsWindow(hwnd))
            continue;
        if (windowId != id) {
            ::ShowWindow(hwnd, SW_HIDE);
            continue;
        }
        ::ShowWindow(hwnd, SW_SHOW);
        m_currentWindow = hwnd;
        // The side bar makes its page, the image box its list's window, once they can be seen.
        if (id == kEditId && m_edit) {
            if (CEditToolWnd* side = m_edit->SideBar())
                side->ShowCurrentPage();
            m_edit->ImageBox().ShowCurrentList();
        }
        // By now Make has filled the map, so GetImageEditWnd already answers inside the callback.
        if (beforeMove)
            beforeMove();
        ::MoveWindow(hwnd, place.left, place.top, place.right - place.left, place.bottom - place.top, TRUE);
    }
}

void CMainWndSwitcher::ShowWindowById(int id)
{
    Walk(id);
}

bool CMainWndSwitcher::OpenInEditWindow(const std::u16string& path)
{
    if (path.empty())
        return false;
    Walk(kEditId, [this, &path] {
        if (IImageEditWindow* edit = GetImageEditWnd())
            edit->LoadPhoto(path);
    });
    return true;
}

void CMainWndSwitcher::StartLayout()
{
    Walk(kEditId, [this] {
        if (IImageEditWindow* edit = GetImageEditWnd())
            edit->OpenCollageFromSendList();
    });
}

void CMainWndSwitcher::MoveCurrentWindow(const RECT& rect)
{
    const HWND hwnd = FindWindow(m_current);
    if (hwnd && ::IsWindow(hwnd))
        ::MoveWindow(hwnd, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
}

RECT CMainWndSwitcher::GetCurrentRect() const
{
    RECT rect {};
    if (!m_currentWindow || !m_main || !::IsWindow(m_currentWindow))
        return rect;
    ::GetWindowRect(m_currentWindow, &rect);
    // Screen corners become client ones: with the client origin at screen (100, 100), a window at
    // (110, 180) gives (10, 80).
    POINT corners[2] { { rect.left, rect.top }, { rect.right, rect.bottom } };
    ::ScreenToClient(m_main, &corners[0]);
    ::ScreenToClient(m_main, &corners[1]);
    return { corners[0].x, corners[0].y, corners[1].x, corners[1].y };
}

IImageEditWindow* CMainWndSwitcher::GetImageEditWnd() const
{
    // Holding the object is not enough: the answer stays null until its window has been made.
    return FindWindow(kEditId) ? m_edit : nullptr;
}

IBaseThumbList* CMainWndSwitcher::GetPhotoBasketList() const
{
    return FindWindow(kBasketId) && m_basket ? m_basket->GetBaseThumbList() : nullptr;
}

CImageBoxWnd* CMainWndSwitcher::GetImageBoxWnd() const
{
    return FindWindow(kEditId) ? &m_edit->ImageBox() : nullptr;
}

CEditToolWnd* CMainWndSwitcher::GetSideBar(int id) const
{
    if (id != kEditId || !FindWindow(kEditId))
        return nullptr;
    return m_edit->SideBar();
}

IBaseThumbList* CMainWndSwitcher::GetCurrentList() const
{
    // Any id but the edit window's falls back to the basket, even one without a window.
    if (m_current != kEditId)
        return GetPhotoBasketList();
    if (!FindWindow(kEditId))
        return nullptr;
    IImageBoxList* list = UIInterfaceMgr::GetCurrentImageBoxList();
    return list ? list->GetBaseThumbList() : nullptr;
}

void CMainWndSwitcher::DestroyWindows()
{
    // Forgotten first: a window going may ask to show another area, which makes nothing now.
    m_closing = true;
    // The moved map is walked as a local copy, so lookups made while windows are going find
    // nothing.
    const std::map<int, HWND> windows = std::move(m_windows);
    m_windows.clear();
    m_currentWindow = nullptr;
    for (const auto& [id, hwnd] : windows)
        if (hwnd && ::IsWindow(hwnd))
            ::DestroyWindow(hwnd);
    // The object outlives its window, and UIInterfaceMgr drops its pointer before the object is
    // freed. The edit window's object is left to its owner.
    if (m_basket) {
        UIInterfaceMgr::SetBasketWindow(nullptr);
        m_basket.reset();
    }
    m_closing = false;
}

} // namespace editor
