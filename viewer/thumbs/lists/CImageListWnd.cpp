#include "thumbs/lists/CImageListWnd.h"

#include "thumbs/cells/CThumbImageCache.h"
#include "thumbs/cells/CThumbShadowDrawer.h"
#include "thumbs/lists/CLocalSearchThumbList.h"
#include "thumbs/lists/CThumbList.h"
#include "wingdi.h"

CImageListWnd::CImageListWnd()
    : m_local(std::make_unique<CThumbList>())
    , m_important(std::make_unique<CLocalImportantThumbList>())
    , m_recent(std::make_unique<CLocalRecentThumbList>())
{
}

CImageListWnd::~CImageListWnd()
{
    if (m_hWnd)
        DestroyWindow();
}

CThumbList* CImageListWnd::GetList(int mode) const
{
    switch (mode) {
    case kListLocal: return m_local.get();
    case kListImportant: return m_important.get();
    case kListRecent: return m_recent.get();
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
    for (int mode : { kListLocal, kListImportant, kListRecent }) {
        CThumbList* list = GetList(mode);
        if (mode != kListLocal)
            static_cast<CLocalSearchThumbList*>(list)->SetContentManager(m_contents);
        list->SetLoader(m_loader);
        list->SetControl(m_control);
        list->CreateList(m_hWnd, client);
    }
    ShowList(kListLocal);
    CThumbShadowDrawer::GetInstance().LoadImages();
    return 0;
}

void CImageListWnd::ShowList(int mode)
{
    for (int each : { kListLocal, kListImportant, kListRecent }) {
        CThumbList* list = GetList(each);
        if (list->m_hWnd)
            list->ShowWindow(SW_HIDE);
    }
    m_mode = mode;
    CThumbList* list = GetList(mode);
    if (!list || !list->m_hWnd)
        return;
    RECT client {};
    GetClientRect(&client);
    list->MoveWindow(&client, TRUE);
    list->ShowWindow(SW_SHOW);
    list->SetFocus();
    list->SetScrollOffset(0);
}

LRESULT CImageListWnd::OnSize(UINT, WPARAM, LPARAM, BOOL&)
{
    if (CThumbList* list = GetList(m_mode); list && list->m_hWnd) {
        RECT client {};
        GetClientRect(&client);
        list->MoveWindow(&client, TRUE);
    }
    return 0;
}

LRESULT CImageListWnd::OnPaint(UINT, WPARAM, LPARAM, BOOL&)
{
    PAINTSTRUCT paint {};
    HDC dc = BeginPaint(&paint);
    RECT client {};
    GetClientRect(&client);
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    FillRect(dc, &client, white);
    DeleteObject(white);
    EndPaint(&paint);
    return 0;
}
