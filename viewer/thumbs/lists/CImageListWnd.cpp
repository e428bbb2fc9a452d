/*
 * Hosts four thumbnail lists in one window and shows one of them at a time. On creation each list
 * is given the shared content manager, loader and control, is created hidden, gets its own scroll
 * wrapper and is then registered by mode. After that ShowList picks the visible list, and OnSize
 * stretches that one alone. The setters have to run before the window is created, because OnCreate
 * is where their pointers are handed on to the lists.
 */
#include "thumbs/lists/CImageListWnd.h"

#include "browse/panes/CPaneHub.h"
#include "suitelists/CThumbImageCache.h"
#include "suitelists/CThumbShadowDrawer.h"
#include "thumbs/lists/CLocalSearchThumbList.h"
#include "thumbs/lists/CStoviaThumbList.h"
#include "thumbs/lists/CThumbList.h"
#include "wingdi.h"
#include "thumbs/widgets/SkinScrollSets.h"
#include "xamlui/ZipManager.h"

namespace viewer {

using namespace skin;

using namespace suitelists;

namespace {

// A mode's position here is also the index of its wrapper in m_scrolls, so the two must keep the
// same length and order: kListRecent stands at position 2 and ScrollOf returns m_scrolls[2] for
// it.
constexpr int kModes[] = { kListLocal, kListImportant, kListRecent, kListCloud };

} // namespace

CImageListWnd::CImageListWnd()
    : m_local(std::make_unique<CThumbList>())
    , m_important(std::make_unique<CLocalImportantThumbList>())
    , m_recent(std::make_unique<CLocalRecentThumbList>())
    , m_cloud(std::make_unique<CStoviaThumbList>())
{
}

CImageListWnd::~CImageListWnd()
{
    // The window goes in the destructor's body, while the list and wrapper members still exist for
    // the messages their own windows get as they are destroyed.
    if (m_hWnd)
        DestroyWindow();
}

CThumbList* CImageListWnd::GetList(int mode) const
{
    switch (mode) {
    case kListLocal: return m_local.get();
    case kListImportant: return m_important.get();
    case kListRecent: return m_recent.get();
    case kListCloud: return m_cloud.get();
    default: return nullptr;
    }
}

LRESULT CImageListWnd::OnCreate(UINT, WPARAM, LPARAM, BOOL&)
{
    // The pictures belong to the asset package, which may have been opened anew since the last
    // list was made (the program started again in this process): take them from the open one.
    CThumbImageCache::GetInstance().Unload();
    CThumbImageCache::GetInstance().Load();
    CThumbShadowDrawer::GetInstance().Unload();
    RECT client {};
    GetClientRect(&client);
    const SkinScrollImages images = LoadSkinScrollSet(u"thumbview", CThumbList::kBackground, true);
    for (int mode : kModes) {
        CThumbList* list = GetList(mode);
        // Only these two modes hold objects derived from CLocalSearchThumbList, so the cast below
        // is valid for them alone.
        if (mode == kListImportant || mode == kListRecent)
            static_cast<CLocalSearchThumbList*>(list)->SetContentManager(m_contents);
        list->SetLoader(m_loader);
        list->SetControl(m_control);
        list->CreateList(m_hWnd, client);
        list->ShowWindow(SW_HIDE);
        ScrollOf(mode)->Attach(list->m_hWnd, images);
    }
    // The registry keeps the first list of a mode: another host's lists stay where they are.
    // Each list leaves it as its window goes.
    for (int mode : kModes)
        CPaneHub::GetInstance().RegisterList(mode, GetList(mode));
    ShowList(kListLocal);
    CThumbShadowDrawer::GetInstance().LoadImages();
    return 0;
}

CSkinScrollWnd* CImageListWnd::ScrollOf(int mode)
{
    for (size_t i = 0; i < std::size(kModes); ++i)
        if (kModes[i] == mode)
            return &m_scrolls[i];
    return nullptr;
}

void CImageListWnd::ShowList(int mode)
{
    for (int each : kModes) {
        CSkinScrollWnd* scroll = ScrollOf(each);
        // A list inside a wrapper is hidden by hiding the wrapper; its own window is touched only
        // when no wrapper window exists.
        if (scroll->m_hWnd)
            scroll->ShowWindow(SW_HIDE);
        else if (CThumbList* list = GetList(each); list->m_hWnd)
            list->ShowWindow(SW_HIDE);
    }
    // Stored even for a mode without a list: GetMode then returns that value, and OnSize finds
    // nothing to move.
    m_mode = mode;
    CThumbList* list = GetList(mode);
    if (!list || !list->m_hWnd)
        return;
    RECT client {};
    GetClientRect(&client);
    list->ShowWindow(SW_SHOW);
    if (CSkinScrollWnd* scroll = ScrollOf(mode); scroll && scroll->m_hWnd) {
        // The size is set here because OnSize passes over hidden lists, so this one may still have
        // an old size.
        scroll->MoveWindow(&client, TRUE);
        scroll->ShowWindow(SW_SHOW);
    } else {
        list->MoveWindow(&client, TRUE);
    }
    list->SetFocus();
    list->SetScrollOffset(0);
}

void CImageListWnd::SetBottomShadowVariant(int variant)
{
    for (int mode : { kListLocal, kListImportant, kListRecent })
        GetList(mode)->SetBottomShadowVariant(variant);
}

LRESULT CImageListWnd::OnSize(UINT, WPARAM, LPARAM, BOOL&)
{
    RECT client {};
    GetClientRect(&client);
    if (CSkinScrollWnd* scroll = ScrollOf(m_mode); scroll && scroll->m_hWnd)
        scroll->MoveWindow(&client, TRUE);
    else if (CThumbList* list = GetList(m_mode); list && list->m_hWnd)
        list->MoveWindow(&client, TRUE);
    return 0;
}

LRESULT CImageListWnd::OnPaint(UINT, WPARAM, LPARAM, BOOL&)
{
    PAINTSTRUCT paint {};
    HDC dc = BeginPaint(&paint);
    RECT client {};
    GetClientRect(&client);
    // The erase handler paints nothing, so this fill is what gives the host its background.
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    FillRect(dc, &client, white);
    DeleteObject(white);
    EndPaint(&paint);
    return 0;
}

} // namespace viewer
