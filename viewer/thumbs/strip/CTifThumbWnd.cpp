/*
 * Hosts the column of TIFF page thumbnails in one child window that moves between parents. Show
 * places the window, ShowTif opens the file as a folder of pages when its path differs from the
 * last one, and StartAtFirstPage resets selection and scrolling. The list window and scroll
 * wrapper are set up in OnCreate and let go in OnDestroy, while the loader and list objects
 * outlive the window and serve the next one. Page choices arrive as a message and go on to
 * m_target.
 */
#include "thumbs/strip/CTifThumbWnd.h"

#include "suitelists/CTifFolder.h"
#include "suitelists/CZPCacheManager.h"
#include "content/bitmap/BitmapThumbnailOps.h"
#include "content/folders/ContentRefPtr.h"
#include "fileapi.h"
#include "thumbs/lists/CTifThumbList.h"
#include "wingdi.h"
#include "winuser.h"
#include "xamlui/ZipManager.h"

namespace viewer {

using namespace skin;

using namespace content;

using namespace suitelists;

namespace {

constexpr int kListId = 1;
constexpr int kStripId = 2;

} // namespace

CTifThumbWnd& CTifThumbWnd::GetInstance()
{
    static CTifThumbWnd strip;
    return strip;
}

CTifThumbWnd::CTifThumbWnd()
    : m_loader(std::make_unique<CZPCacheManager>())
    , m_list(std::make_unique<CTifThumbList>())
{
}

CTifThumbWnd::~CTifThumbWnd()
{
    // The window goes first: OnDestroy still uses the list, the scroll wrapper and the loader.
    if (m_hWnd && ::IsWindow(m_hWnd))
        DestroyWindow();
    m_loader->Shutdown();
}

HWND CTifThumbWnd::Create(HWND parent)
{
    // Starts empty; Show moves the window into place, and the resulting WM_SIZE sizes the list.
    RECT none {};
    return CWindowImpl::Create(parent, &none, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0,
        static_cast<UINT>(kStripId));
}

void CTifThumbWnd::Show(HWND parent, const RECT& rect, bool show, const std::u16string& path, int pageCount)
{
    if (!parent)
        return;
    if (!m_hWnd || !::IsWindow(m_hWnd)) {
        // The old window may have died with its parent; Create needs an object with no window
        // attached.
        m_hWnd = nullptr;
        if (!Create(parent))
            return;
    } else if (::GetParent(m_hWnd) != parent) {
        ::SetParent(m_hWnd, parent);
    }
    m_target = parent;
    ::MoveWindow(m_hWnd, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
    // Visible before the pages are laid out: a hidden list asks for no thumbnails, and the
    // strip comes back hidden from the window it stood in before.
    if (show)
        ShowWindow(SW_SHOW);
    // Also runs when hiding, to stop following events. Mode 0 ignores the path, so the open pages
    // stay loaded.
    ShowTif(show ? 1 : 0, path, pageCount);
    if (!show)
        ShowWindow(SW_HIDE);
}

void CTifThumbWnd::Place(const RECT& rect)
{
    if (m_hWnd && ::IsWindow(m_hWnd))
        ::MoveWindow(m_hWnd, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
}

void CTifThumbWnd::SetControl(CViewerControl* control)
{
    m_list->SetControl(control);
}

void CTifThumbWnd::ShowTif(int mode, const std::u16string& path, int pageCount)
{
    m_shown = mode;
    if (mode == 1)
        HookContentEvents();
    if (mode == 1 && path != m_path) {
        // Zeroed, so the page folder gets a write time of 0 when the file cannot be queried.
        WIN32_FILE_ATTRIBUTE_DATA data {};
        GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data);
        auto folder = ContentRefPtr<CTifFolder>::Adopt(new CTifFolder(
            nullptr, path.c_str(), pageCount, data.ftLastWriteTime.dwLowDateTime, data.ftLastWriteTime.dwHighDateTime));
        m_list->OpenFolder(folder.Get());
        m_path = path;
    }
    StartAtFirstPage();
    if (mode != 1)
        UnhookContentEvents();
}

void CTifThumbWnd::HookContentEvents()
{
    // Cookies present mean the list already follows events, so repeated shows do not register
    // twice. StopFollowing has to leave the vector empty, or the next show would not follow again.
    if (m_contentCookies.empty() && m_list->m_hWnd)
        m_contentCookies = CThumbList::FollowContentEvents(m_list->m_hWnd, true);
}

void CTifThumbWnd::UnhookContentEvents()
{
    CThumbList::StopFollowing(m_contentCookies);
}

void CTifThumbWnd::StartAtFirstPage()
{
    if (!m_list->m_hWnd)
        return;
    m_list->UnselectAll(0);
    if (m_list->GetItemCount() > 0)
        SelectPage(0);
    m_list->SetScrollOffset(0);
    m_list->Relayout();
    // ShowTif sets m_shown before coming here, so a strip being hidden starts no loading.
    if (m_shown)
        m_list->RestartThumbnailLoading();
}

void CTifThumbWnd::NextPage()
{
    // Sent as a key press, so the list's own key handling decides the move; it has been handled
    // when this returns.
    if (m_list->m_hWnd)
        m_list->SendMessage(WM_KEYDOWN, VK_DOWN, 0);
}

void CTifThumbWnd::PrevPage()
{
    if (m_list->m_hWnd)
        m_list->SendMessage(WM_KEYDOWN, VK_UP, 0);
}

void CTifThumbWnd::SelectPage(int page)
{
    // Cleared first, so that GetSelectedPage, which reads the first selected item, finds this page
    // and not an earlier one.
    m_list->UnselectAll(0);
    m_list->SelectContentIndex(m_list->GetCurrentFolder().Get(), page, 1);
    if (m_list->m_hWnd)
        m_list->Invalidate(TRUE);
}

int CTifThumbWnd::GetSelectedPage() const
{
    return m_list->GetFirstSelected();
}

CZPFolder* CTifThumbWnd::GetFolder() const
{
    return m_list->GetCurrentFolder().Get();
}

LRESULT CTifThumbWnd::OnCreate(UINT, WPARAM, LPARAM, BOOL&)
{
    // The pages draw through the content model's bitmap operations, as the browser's cells.
    InstallBitmapThumbnailOps();
    // Without its cache folder the loader does not start: the cells stay without pictures.
    if (m_loader->SetCacheFolder(u"tif"))
        m_loader->StartThread();
    RECT none {};
    // The list gets its loader before its window is made.
    m_list->SetLoader(m_loader.get());
    m_list->CreateList(m_hWnd, none);
    m_list->SetDlgCtrlID(kListId);
    m_list->SetOwnerWnd(m_hWnd);
    SkinScrollImages images;
    XamlUi::ZipManager* package = XamlUi::ZipManager::GetInstance();
    const std::u16string base = u"/Assets/Images/Main/SkinScroll/Tif/Vertical/";
    const std::pair<int, const char16_t*> parts[] = {
        { SkinScrollImages::VUp, u"btn_tiff_scroll_arrow_01.png" },
        { SkinScrollImages::VDown, u"btn_body_scroll_arrow_02.png" },
        { SkinScrollImages::VTrack, u"bg_Tiff_scroll_01.png" },
        { SkinScrollImages::VThumbTop, u"btn_tiff_scroll_top_01.png" },
        { SkinScrollImages::VThumbMiddle, u"btn_tiff_scroll_mid_01.png" },
        { SkinScrollImages::VThumbBottom, u"btn_tiff_scroll_btm_01.png" },
        { SkinScrollImages::VGrip, u"btn_tiff_scroll_line_01.png" },
    };
    // Only the vertical parts named above are filled; the other slots keep their defaults.
    for (const auto& [slot, name] : parts)
        images.images[slot] = package->GetCImage(base + name);
    images.background = CTifThumbList::kStripBackground;
    // The strip is not visible yet while it is made, so the wrapper would start hidden.
    if (m_scroll.Attach(m_list->m_hWnd, images))
        m_scroll.ShowWindow(SW_SHOWNA);
    return 0;
}

LRESULT CTifThumbWnd::OnDestroy(UINT, WPARAM, LPARAM, BOOL&)
{
    // Done while the list window that the events are delivered to still exists.
    UnhookContentEvents();
    // The list comes back to the strip and goes with it; the wrapper's windows go now.
    m_scroll.Detach();
    // Only the thread stops here; the loader object stays for the next OnCreate, and the
    // destructor shuts it down.
    m_loader->StopThread();
    // The window goes with the image window it stood in; the next show makes it again, and the
    // pages are opened again then.
    m_path.clear();
    m_target = nullptr;
    m_shown = 0;
    return 0;
}

LRESULT CTifThumbWnd::OnSize(UINT, WPARAM, LPARAM, BOOL&)
{
    RECT client {};
    GetClientRect(&client);
    // With the wrapper attached, the list lies inside it and is sized through it. The list is
    // sized directly only when attaching failed.
    if (m_scroll.m_hWnd)
        m_scroll.MoveWindow(&client, TRUE);
    else if (m_list->m_hWnd)
        m_list->MoveWindow(&client, TRUE);
    return 0;
}

LRESULT CTifThumbWnd::OnPaint(UINT, WPARAM, LPARAM, BOOL&)
{
    PAINTSTRUCT paint {};
    HDC dc = BeginPaint(&paint);
    RECT client {};
    GetClientRect(&client);
    // WM_ERASEBKGND does nothing, so the background is filled here. WS_CLIPCHILDREN keeps the fill
    // off the list and scroll bars.
    HBRUSH brush = CreateSolidBrush(kBackground);
    FillRect(dc, &client, brush);
    DeleteObject(brush);
    EndPaint(&paint);
    return 0;
}

LRESULT CTifThumbWnd::OnPageChosen(UINT, WPARAM wParam, LPARAM lParam, BOOL&)
{
    // Passed on unchanged and synchronously; without a target the choice is dropped.
    if (m_target)
        ::SendMessageW(m_target, kPageChosenMessage, wParam, lParam);
    return 0;
}

} // namespace viewer
