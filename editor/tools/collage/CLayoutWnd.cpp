/*
 * Builds the collage side bar window: a tab label on top, a page of size, type and line panels
 * below it, and a save button on the bottom strip. OnCreate makes the tab and the button and then
 * calls SelectPage, which creates the page on first use and has Layout place everything. Resizing
 * runs Layout again. Saving is passed to the layout interface and not done here.
 */
#include "tools/collage/CLayoutWnd.h"

#include "tools/hub/UIInterfaceMgr.h"

#include "PanelHub.h"
#include "SkinPaint.h"
#include "gdiplus.h"
#include "menu/CSkinMenu.h"
#include "shell/CollageInterfaces.h"
#include "xamlui/ZipManager.h"

using namespace skin;

namespace editor::tools {

namespace {

constexpr char16_t kTitleFolder[] = u"/Assets/Images/editor/Layout/sideBar/";
constexpr char16_t kTabImage[] = u"/Assets/Images/editor/Layout/sideBar/Tab_layout_04.png";
constexpr char16_t kSaveImage[] = u"/Assets/Images/editor/sidebar/bottom_area/btn_right_save_layout.png";
constexpr char16_t kBottomImage[] = u"/Assets/Images/editor/sidebar/bottom_area/bg_right_btm_01.png";
constexpr DWORD kChildStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
constexpr int kSideBarStatKind = 25;
constexpr int kSideBarSaveStat = 24;

} // namespace

CTabLayout::~CTabLayout()
{
    // The group window is destroyed in the destructor's body, while the panel members it shows
    // still exist.
    DestroyGroupWindow();
}

void CTabLayout::CreateItems()
{
    // The wrapper around the folder is needed because two character arrays cannot be joined with
    // +.
    AddPanel(kSizeItem, std::u16string(kTitleFolder) + u"img_right_title_01.png", m_size, true);
    AddPanel(kTypeItem, std::u16string(kTitleFolder) + u"img_right_title_02.png", m_type, true);
    AddPanel(kLineItem, std::u16string(kTitleFolder) + u"img_right_title_03.png", m_line, true);
}

CLayoutWnd::~CLayoutWnd()
{
    // An ATL window's messages are sent to this object, so the window must be gone before the
    // object is.
    if (m_hWnd)
        DestroyWindow();
}

HWND CLayoutWnd::Create(HWND parent, const RECT& rect)
{
    // The base Create takes a rect it may change, so it is given a copy.
    RECT place = rect;
    return CWindowImpl<CLayoutWnd>::Create(parent, place, u"", kChildStyle, 0);
}

LRESULT CLayoutWnd::OnCreate(UINT, WPARAM, LPARAM, BOOL&)
{
    // The menus its panels' buttons open are drawn in the skin.
    CSkinMenu_AttachWindow(m_hWnd);
    XamlUi::ZipManager* package = XamlUi::ZipManager::GetInstance();
    // The size used when the picture is missing: 80 by 30, set in by one pixel.
    RECT tab { 1, 1, 81, 31 };
    // The picture holds four button states side by side, so the tab is a quarter as wide. A 320 by
    // 30 picture gives {1, 1, 81, 31}.
    if (CImage* image = package->GetCImage(kTabImage))
        tab = { 1, 1, 1 + image->GetWidth() / 4, 1 + image->GetHeight() };
    m_tab.Create(m_hWnd, tab, u"", kChildStyle, 0, kTabButton);
    m_tab.SetCommandId(kTabButton);
    if (CImage* image = package->GetCImage(kTabImage))
        m_tab.SetImage(image, Gdiplus::ImageFormatPNG, 4);
    // It labels the page; it is never pressed.
    m_tab.EnableWindow(FALSE);
    m_tabHeight = tab.bottom - tab.top;
    // Only the size counts here; Layout sets the position and leaves the size alone.
    RECT save { 0, 0, 71, 25 };
    m_save.Create(m_hWnd, save, u"", kChildStyle, 0, kSaveButton);
    m_save.SetCommandId(kSaveButton);
    if (CImage* image = package->GetCImage(kSaveImage))
        m_save.SetImage(image, Gdiplus::ImageFormatPNG, 4);
    m_save.SetToolTip(u"편집 중인 사진을 저장합니다.", 300, 0, 0, 0);
    // This comes last because it runs Layout, which uses m_tabHeight and moves the save button.
    SelectPage(kTabButton);
    return 0;
}

LRESULT CLayoutWnd::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled)
{
    // Undoes the attachment made in OnCreate while the window handle is still valid.
    CSkinMenu_DetachWindow(m_hWnd);
    handled = FALSE;
    return 0;
}

void CLayoutWnd::Layout()
{
    RECT client {};
    GetClientRect(&client);
    // The page starts seven pixels up under the tab and ends where the bottom strip begins. With a
    // tab height of 30 its top is 23, and the same 23 is taken off its height. A child without a
    // window is skipped.
    if (m_page.m_hWnd)
        m_page.SetWindowPos(nullptr, client.left + 1, m_tabHeight - 7, client.right - client.left - 1,
            client.bottom - kBottomStrip - (m_tabHeight - 7), SWP_NOZORDER | SWP_NOACTIVATE);
    if (m_save.m_hWnd)
        m_save.SetWindowPos(nullptr, 167, client.bottom - kBottomStrip + 5, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CLayoutWnd::SelectPage(int id)
{
    if (m_tab.m_hWnd)
        m_tab.SetCheckState(id == kTabButton ? 1 : 0);
    if (id != kTabButton) {
        // The second page (the editing side bar's revise tab) belongs to the edit window.
        if (m_page.m_hWnd)
            m_page.ShowWindow(SW_HIDE);
        return;
    }
    // The page is created once and afterwards only hidden and shown.
    if (!m_page.m_hWnd)
        m_page.Create(m_hWnd);
    // Placed before it is shown, so the page does not appear at its old position.
    Layout();
    m_page.ShowWindow(SW_SHOW);
}

LRESULT CLayoutWnd::OnSize(UINT, WPARAM, LPARAM, BOOL&)
{
    Layout();
    return 0;
}

LRESULT CLayoutWnd::OnPaint(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    // The painting order matters: background, edge line and bottom picture must all be in the DC
    // before the buttons copy it at the end.
    CSkinPaint paint(m_hWnd, reinterpret_cast<HDC>(wParam));
    HDC dc = paint.dc();
    const RECT client = paint.client();
    HBRUSH brush = CreateSolidBrush(kBackground);
    FillRect(dc, &client, brush);
    DeleteObject(brush);
    // A one-pixel black line down the left edge; the page and the bottom picture start at left + 1
    // to leave it visible.
    RECT line { client.left, client.top, client.left + 1, client.bottom };
    FillRect(dc, &line, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    // Without the picture the strip keeps the plain background.
    if (Gdiplus::Image* image = XamlUi::ZipManager::GetInstance()->GetImage(kBottomImage)) {
        Gdiplus::Graphics graphics(dc);
        graphics.DrawImage(image, client.left + 1, client.bottom - kBottomStrip, client.right - client.left - 1, kBottomStrip);
    }
    // The buttons draw over a copy of what lies under them (the disabled tab's frame is see-through).
    for (CImageButton* button : { &m_tab, &m_save })
        if (button->m_hWnd)
            button->CreateBackgroundDC(dc);
    return 0;
}

LRESULT CLayoutWnd::OnPage(WORD, WORD id, HWND, BOOL&)
{
    SelectPage(id);
    return 0;
}

LRESULT CLayoutWnd::OnSave(WORD, WORD, HWND, BOOL&)
{
    // The statistic is sent on each click, even when no layout is there to apply.
    panels::PanelHub::SendStatistic(kSideBarStatKind, kSideBarSaveStat);
    if (ILayout* layout = UIInterfaceMgr::GetInstance().GetLayout())
        layout->ApplyLayout();
    return 0;
}

} // namespace editor::tools
