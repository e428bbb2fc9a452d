/*
 * Builds a side bar of buttons, four tabbed pages and pop-ups, and the column window that swaps it
 * with a collage bar. Button presses arrive as WM_COMMAND in OnCommand, which passes them on to
 * the image history, the edit commands, the save menu or a pop-up; history and selection notices
 * come back and enable or grey the buttons. Pages, pop-ups and the collage bar are made on first
 * need by factories taken from UIInterfaceMgr, so a factory must be registered before its window
 * is wanted. SelectTab remembers the chosen tab even while the bar is hidden, and ShowCurrentPage
 * makes the page once it can be seen.
 */
#include "CEditToolWnd.h"

#include "CImageEditWnd.h"
#include "EditorMenus.h"
#include "lists/edit/ThumbListInterfaces.h"
#include "PaintHelpers.h"
#include "StartParameters.h"
#include "UIInterfaceMgr.h"
#include "menu/CSkinMenu.h"
#include "account/CTallyoManager.h"
#include "xamlui/ZipManager.h"

#include <algorithm>

using namespace skin;

namespace editor {
namespace {

// Click-statistics tables: the edit menu's and the quick edit's.
constexpr int kEditClicks = 15;
constexpr int kQuickEditClicks = 20;

// What CreateButton needs for one button. An empty text leaves the button without a WM_SETTEXT
// caption, and a null tip leaves it without a tooltip.
struct ButtonRow {
    int id;
    const char16_t* image;
    const char16_t* text;
    const char16_t* tip;
};

constexpr ButtonRow kQuickEditRow { CEditToolWnd::kQuickEdit, u"/Assets/Images/editor/sidebar/top_area/btn_top_quick_01.png",
    u"빠른 편집", nullptr };
constexpr ButtonRow kHistoryRow { CEditToolWnd::kHistory, u"/Assets/Images/editor/sidebar/top_area/btn_layer_history_01.png",
    u"편집 내역", u"사진에 적용된 편집 내역을 확인할 수 있습니다." };
constexpr ButtonRow kUndoRow { CEditToolWnd::kUndo, u"/Assets/Images/editor/sidebar/bottom_area/btn_right_undo_01.png",
    u"", u"이전 편집 취소 (Ctrl + Z)" };
constexpr ButtonRow kRedoRow { CEditToolWnd::kRedo, u"/Assets/Images/editor/sidebar/bottom_area/btn_right_redo_01.png",
    u"", u"취소된 편집 다시 실행 (Ctrl + Y, Ctrl + Shift + Z)" };
constexpr ButtonRow kRevertRow { CEditToolWnd::kRevert, u"/Assets/Images/editor/sidebar/bottom_area/btn_right_back_01.png",
    u"원본", u"편집 적용된 내용을 모두 초기화하여 원본으로 복구합니다." };
constexpr ButtonRow kSaveRow { CEditToolWnd::kSave, u"/Assets/Images/editor/sidebar/bottom_area/btn_right_save_01.png",
    u"저장", u"편집 중인 사진을 저장합니다." };
constexpr ButtonRow kSaveMenuRow { CEditToolWnd::kSaveMenu,
    u"/Assets/Images/editor/sidebar/bottom_area/btn_right_save_arrow_01.png", u"", u"편집 중인 사진을 저장합니다." };
// Each id is kFirstTab plus the tab's index; Button(), SelectTab and m_pages depend on that match,
// so a new tab must continue the sequence and raise kTabCount.
constexpr ButtonRow kTabRows[CEditToolWnd::kTabCount] = {
    { CEditToolWnd::kFirstTab, u"/Assets/Images/editor/sidebar/tab/btn_tab_size_01.png", u"크기", nullptr },
    { CEditToolWnd::kFirstTab + 1, u"/Assets/Images/editor/sidebar/tab/btn_tab_color_01.png", u"보정", nullptr },
    { CEditToolWnd::kFirstTab + 2, u"/Assets/Images/editor/sidebar/tab/btn_tab_filter_01.png", u"효과", nullptr },
    { CEditToolWnd::kFirstTab + 3, u"/Assets/Images/editor/sidebar/tab/btn_tab_stamp_01.png", u"꾸미기", nullptr },
};
constexpr char16_t kTopImage[] = u"/Assets/Images/editor/sidebar/top_area/bg_right_top_01.png";
constexpr char16_t kBottomImage[] = u"/Assets/Images/editor/sidebar/bottom_area/bg_right_btm_01.png";

// Creates the button with an empty rectangle: LayoutControls gives it a place and size later, once
// its image is loaded.
void CreateButton(CImageButton& button, HWND parent, const ButtonRow& row)
{
    RECT none {};
    button.Create(parent, &none, reinterpret_cast<LPCWSTR>(row.text), WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
        0, row.id);
    // A button that could not be created keeps a null m_hWnd, which the rest of the code tests
    // before it touches the button.
    if (!button.m_hWnd)
        return;
    button.SetCommandId(row.id);
    // The button draws the text it is told through WM_SETTEXT.
    if (row.text && *row.text)
        button.SetWindowText(reinterpret_cast<LPCWSTR>(row.text));
    if (ATL::CImage* strip = XamlUi::ZipManager::GetInstance()->GetCImage(row.image))
        button.SetImage(strip, Gdiplus::ImageFormatPNG, 4);
    if (row.tip)
        button.SetToolTip(reinterpret_cast<LPCWSTR>(row.tip), 0, 0, 0, 0);
}

// Callers give only the position; the size comes from the button's own image. Z-order and
// activation stay as they are.
void Place(CImageButton& button, int x, int y)
{
    if (button.m_hWnd)
        button.SetWindowPos(nullptr, x, y, button.GetStateWidth(), button.GetImageHeight(),
            SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace

CEditToolWnd::CEditToolWnd(int editFlag)
    : m_editFlag(editFlag)
{
}

// Undoes the AddListener of OnCreate, so the edit window is not left with a pointer to a destroyed
// listener. The edit window may already be gone, hence the test.
CEditToolWnd::~CEditToolWnd()
{
    if (IImageEditWindow* window = UIInterfaceMgr::GetImageEditWindow())
        window->RemoveListener(this);
}

// Ids without a case of their own are clamped into the tabs: 602 gives index 2, 700 gives index 3
// and 500 gives index 0. The result is therefore a real member for any id, though its window may
// not exist.
CImageButton& CEditToolWnd::Button(int id)
{
    switch (id) {
    case kQuickEdit: return m_quickEdit;
    case kHistory: return m_history;
    case kUndo: return m_undo;
    case kRedo: return m_redo;
    case kRevert: return m_revert;
    case kSave: return m_save;
    case kSaveMenu: return m_saveMenuButton;
    default: return m_tabs[std::clamp(id - kFirstTab, 0, kTabCount - 1)];
    }
}

LRESULT CEditToolWnd::OnCreate(UINT, WPARAM, LPARAM lParam, BOOL&)
{
    // Its save menu is drawn in the skin.
    CSkinMenu_AttachWindow(m_hWnd, 1, nullptr, nullptr);
    // Made visible in a visible window, it is seen as soon as it stands: its page comes now.
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    // During WM_CREATE the window does not yet count as visible, so the requested style and the
    // parent's visibility stand in for IsWindowVisible in SelectTab.
    m_aboutToBeSeen = create && (create->style & WS_VISIBLE) && ::IsWindowVisible(GetParent());
    for (const ButtonRow* row : { &kQuickEditRow, &kHistoryRow, &kUndoRow, &kRedoRow, &kRevertRow, &kSaveRow,
             &kSaveMenuRow })
        CreateButton(Button(row->id), m_hWnd, *row);
    for (const ButtonRow& row : kTabRows)
        CreateButton(Button(row.id), m_hWnd, row);
    // OnSelectionChanged can enable the two save buttons again later. Undo, redo and revert,
    // greyed further down, stay so with flag 0, because OnHistoryChanged then returns early.
    if (!m_editFlag) {
        for (int id : { kQuickEdit, kHistory, kSave, kSaveMenu, kFirstTab, kFirstTab + 1, kFirstTab + 2, kFirstTab + 3 })
            if (Button(id).m_hWnd)
                Button(id).EnableWindow(FALSE);
    }
    // Started with the toolbar switch, the decorate tab comes first.
    int first = 0;
    // Without a toolbar parameter the cast gives null and tab 0 stays. The index is clamped, so 7
    // would open tab 3.
    if (auto* toolbar = dynamic_cast<IToolbarParameter*>(ParameterFactory::GetInstance().GetCurrentParameter().get()))
        first = std::clamp(toolbar->GetTabIndex(), 0, kTabCount - 1);
    // The null control marks a choice made by the program, so no click is counted.
    SelectTab(kFirstTab + first, nullptr);
    // Holds for this one call only; from here on, SelectTab goes by the window's real visibility.
    m_aboutToBeSeen = false;
    if (IImageEditWindow* window = UIInterfaceMgr::GetImageEditWindow())
        window->AddListener(this);
    // Until the first history notice.
    for (CImageButton* button : { &m_undo, &m_redo, &m_revert })
        if (button->m_hWnd)
            button->EnableWindow(FALSE);
    LayoutControls();
    return 0;
}

// Detaches what OnCreate attached to the menu skin. Clearing `handled` lets the default processing
// of WM_DESTROY go on.
LRESULT CEditToolWnd::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled)
{
    CSkinMenu_DetachWindow(m_hWnd);
    handled = FALSE;
    return 0;
}

// The area between the tab buttons and the bottom strip. With a 260 by 600 client area and tab
// images 40 high it is 1, 73, 260, 566. With a height of only 50 the bottom would be 16, so it is
// raised to 73: the page becomes empty, never negative in height.
RECT CEditToolWnd::PageRect() const
{
    RECT r {};
    ::GetClientRect(m_hWnd, &r);
    // Keeps clear of the one-pixel black line that OnPaint draws down the left edge.
    r.left += 1;
    const int tabHeight = m_tabs[0].m_hWnd ? m_tabs[0].GetImageHeight() : 0;
    return { r.left, r.top + kTopStrip + tabHeight, r.right, std::max(r.top + kTopStrip + tabHeight, r.bottom - kBottomStrip) };
}

// Runs after creation and on each resize. The steps between the top and bottom buttons are fixed
// numbers, not read from the images, so a button image of another width needs them adjusted; the
// tabs follow their images by themselves.
void CEditToolWnd::LayoutControls()
{
    RECT r {};
    GetClientRect(&r);
    r.left += 1;
    Place(m_history, r.left + 8, r.top + 4);
    Place(m_quickEdit, r.left + 8 + 71 + 3, r.top + 4);
    int x = 1;
    // Each tab starts where the one before it ended; a tab without a window takes no room.
    for (CImageButton& tab : m_tabs) {
        Place(tab, x, kTopStrip);
        x += tab.m_hWnd ? tab.GetStateWidth() : 0;
    }
    const RECT page = PageRect();
    // Hidden pages are resized along with the shown one.
    for (auto& p : m_pages)
        if (p && p->GetHwnd())
            ::MoveWindow(p->GetHwnd(), page.left, page.top, page.right - page.left, page.bottom - page.top, TRUE);
    // With r.left at 1, undo lands at x 8, redo at 35, revert at 66, save at 152 and the save
    // arrow at 223.
    const int y = r.bottom - kBottomStrip + 5;
    const int undoX = r.left + 7;
    const int redoX = undoX + 27;
    const int revertX = redoX + 26 + 5;
    const int saveX = revertX + 62 + 24;
    Place(m_undo, undoX, y);
    Place(m_redo, redoX, y);
    Place(m_revert, revertX, y);
    Place(m_save, saveX, y);
    Place(m_saveMenuButton, saveX + 71, y);
    // No erase is asked for, since OnPaint fills the whole client area itself.
    Invalidate(FALSE);
}

LRESULT CEditToolWnd::OnSize(UINT, WPARAM, LPARAM, BOOL&)
{
    LayoutControls();
    return 0;
}

LRESULT CEditToolWnd::OnPaint(UINT, WPARAM, LPARAM, BOOL&)
{
    PAINTSTRUCT paint {};
    HDC dc = BeginPaint(&paint);
    RECT c {};
    GetClientRect(&c);
    FillSolid(dc, c, kBackground);
    FillSolid(dc, { c.left, c.top, c.left + 1, c.bottom }, RGB(0, 0, 0));
    // An image that is missing or empty is skipped, which leaves the solid background in its
    // place.
    auto stretch = [&](const char16_t* path, RECT target) {
        ATL::CImage* image = XamlUi::ZipManager::GetInstance()->GetCImage(path);
        if (image && !image->IsNull())
            image->Draw(dc, target.left, target.top, target.right - target.left, target.bottom - target.top);
    };
    stretch(kTopImage, { c.left + 1, c.top, c.right, c.top + kTopStrip });
    stretch(kBottomImage, { c.left + 1, c.bottom - kBottomStrip, c.right, c.bottom });
    EndPaint(&paint);
    return 0;
}

// Does nothing when the page exists already or the bar cannot be seen, so it may be called on
// every showing.
void CEditToolWnd::ShowCurrentPage(bool aboutToBeSeen)
{
    if (GetPage(m_currentTab) || !(aboutToBeSeen || IsWindowVisible()))
        return;
    // SelectTab reads this member instead of taking a parameter, so it is set just for the call
    // and cleared right after.
    m_aboutToBeSeen = aboutToBeSeen;
    SelectTab(kFirstTab + m_currentTab, nullptr);
    m_aboutToBeSeen = false;
}

// A sender that has been set replaces the account part's sender; a click never goes to both.
void CEditToolWnd::SendClick(int kind, int index)
{
    if (m_sendClick)
        m_sendClick(kind, index);
    else
        account::CTallyoManager::GetInstance().Send(kind, index);
}

// Ticks the tab, hides the old page, makes the new one if needed and shows it. The panel notices
// are posted, so the panels get them after the switch is finished: 0 for the panel being hidden, 1
// for the one being shown.
void CEditToolWnd::SelectTab(int id, HWND control)
{
    for (int i = 0; i < kTabCount; ++i)
        if (m_tabs[i].m_hWnd)
            m_tabs[i].SetCheckState(kFirstTab + i == id ? 1 : 0);
    if (ISideBarPage* page = GetPage(m_currentTab)) {
        if (page->GetHwnd())
            ::ShowWindow(page->GetHwnd(), SW_HIDE);
        if (HWND item = page->GetExpandedItemWindow())
            ::PostMessageW(item, kPanelShownMessage, 0, 0);
    }
    const int tab = id - kFirstTab;
    if (tab < 0 || tab >= kTabCount)
        return;
    // Only whether `control` is null matters here. A user's click on tab 602 is sent as
    // kEditClicks with index 2.
    if (control)
        SendClick(kEditClicks, tab);
    // Set before the page is made, so that a hidden bar still knows which page ShowCurrentPage has
    // to make.
    m_currentTab = tab;
    // A page is made once and then kept. If there is no factory, or it returns null, the slot
    // stays empty and the next selection tries again.
    if (!m_pages[tab] && (m_aboutToBeSeen || IsWindowVisible())) {
        if (const SideBarPageFactory& factory = UIInterfaceMgr::GetSideBarPageFactory()) {
            m_pages[tab] = factory(tab);
            if (m_pages[tab]) {
                // Given before Create, so the page already has the flag when its window is built.
                m_pages[tab]->SetEditFlag(m_editFlag);
                m_pages[tab]->Create(m_hWnd, PageRect(), WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
            }
        }
    }
    // Null here while the bar is hidden or no page could be made; the tab is then chosen without a
    // page to show.
    ISideBarPage* page = m_pages[tab].get();
    if (!page || !page->GetHwnd())
        return;
    const RECT rect = PageRect();
    ::MoveWindow(page->GetHwnd(), rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
    ::ShowWindow(page->GetHwnd(), SW_SHOW);
    if (HWND item = page->GetExpandedItemWindow())
        ::PostMessageW(item, kPanelShownMessage, 1, 0);
}

// The OK is sent, not posted, so the panel has handled it by the time this returns. Without a page
// or an expanded panel there is nothing to commit.
void CEditToolWnd::CommitCurrentPanel()
{
    ISideBarPage* page = GetPage(m_currentTab);
    if (!page)
        return;
    HWND item = page->GetExpandedItemWindow();
    // Item 1 of the composition page is the crop panel: a save never crops.
    if (!item || page->GetExpandedItemId() == 1)
        return;
    ::SendMessageW(item, WM_COMMAND, MAKEWPARAM(kPanelOkCommand, 0), reinterpret_cast<LPARAM>(m_hWnd));
}

// `kind` indexes m_popups directly, so it must be 0 to 2. The pop-up is made on the first request
// and reused afterwards.
void CEditToolWnd::ShowPopup(int kind)
{
    std::unique_ptr<ISideBarPopup>& popup = m_popups[kind];
    if (!popup) {
        const SideBarPopupFactory& factory = UIInterfaceMgr::GetSideBarPopupFactory();
        if (!factory)
            return;
        popup = factory(kind);
        // The quick-edit maker, like the history, hangs from the history button.
        CImageButton& anchor = kind == ISideBarPopup::kQuickEdit ? m_quickEdit : m_history;
        if (!popup || !popup->Create(anchor.m_hWnd, m_hWnd)) {
            // An object without a window is dropped, so the next press starts afresh.
            popup.reset();
            return;
        }
    }
    popup->Show(true);
}

// Counts the click, then acts. A handler that has been set takes the place of the edit command,
// and a menu id for which EditCommandOfMenu gives 0 sends nothing.
void CEditToolWnd::OnSaveMenuCommand(int command)
{
    switch (command) {
    case kMenuSave: SendClick(kEditClicks, 8); break;
    case kMenuSaveAs: SendClick(kEditClicks, 9); break;
    case kMenuSaveCopy: SendClick(kEditClicks, 10); break;
    default: break;
    }
    if (m_saveMenu) {
        m_saveMenu(command);
    } else if (const int edit = EditCommandOfMenu(UINT(command))) {
        UIInterfaceMgr::SendEditCommand(edit);
    }
}

LRESULT CEditToolWnd::OnCommand(UINT, WPARAM wParam, LPARAM lParam, BOOL&)
{
    const int id = LOWORD(wParam);
    // Looked up anew for each command and possibly null; the undo, redo and revert clicks are
    // counted even then.
    IImageHistory* history = UIInterfaceMgr::GetImageHistory();
    switch (id) {
    // The quick-edit and history ticks exclude each other; the kPopupClosed notice clears both.
    case kQuickEdit:
        m_quickEdit.SetCheckState(1);
        m_history.SetCheckState(0);
        ShowPopup(ISideBarPopup::kQuickEdit);
        SendClick(kQuickEditClicks, 0);
        return 0;
    case kHistory:
        m_quickEdit.SetCheckState(0);
        m_history.SetCheckState(1);
        ShowPopup(ISideBarPopup::kHistory);
        SendClick(kQuickEditClicks, 5);
        return 0;
    case kMakeQuickEdit:
        m_quickEdit.SetCheckState(0);
        m_history.SetCheckState(1);
        ShowPopup(ISideBarPopup::kQuickEditMaker);
        return 0;
    case kPopupClosed:
        m_quickEdit.SetCheckState(0);
        m_history.SetCheckState(0);
        return 0;
    case kUndo:
        SendClick(kEditClicks, 4);
        if (history)
            history->Undo();
        return 0;
    case kRedo:
        SendClick(kEditClicks, 5);
        if (history)
            history->Redo();
        return 0;
    case kRevert:
        SendClick(kEditClicks, 6);
        if (history)
            history->RestoreOriginal();
        return 0;
    // Goes straight to the save command; m_saveMenu and the menu's click counts concern only
    // choices from the menu.
    case kSave: UIInterfaceMgr::SendEditCommand(kCmdSave); return 0;
    case kSaveMenu: {
        RECT button {};
        m_save.GetWindowRect(&button);
        MenuState state;
        state.editWindowCurrent = UIInterfaceMgr::GetCurrentAreaId() == UIInterfaceMgr::kEditWindowId;
        // Save as names one file: greyed while more photos are marked; a cloud-drive photo
        // has no copy of its own to save.
        if (IBaseThumbList* list = UIInterfaceMgr::GetBaseThumbList())
            state.markedPhotos = list->GetSelectedCount();
        // The cloud question is asked only while the edit window is the current area; otherwise
        // the state keeps its default.
        if (auto* edit = dynamic_cast<CImageEditWnd*>(UIInterfaceMgr::GetImageEditWindow()); edit && state.editWindowCurrent)
            state.cloudPhoto = edit->IsCloudDrivePhoto();
        // The top left corner of the save button, not of the arrow. With TPM_BOTTOMALIGN the
        // menu's lower edge sits there, so it opens upwards.
        const POINT corner { button.left, button.top };
        const std::set<UINT> greyed = SaveAsMenuGreyed(state);
        const UINT chosen = m_chooseMenu ? m_chooseMenu(SaveAsMenuItems(), greyed, corner)
                                         : ShowEditorMenu(m_hWnd, SaveAsMenuItems(), greyed, corner, TPM_BOTTOMALIGN);
        // Zero means the menu was closed without a choice.
        if (chosen)
            OnSaveMenuCommand(int(chosen));
        return 0;
    }
    default:
        if (id >= kFirstTab && id < kFirstTab + kTabCount) {
            // The lParam of a button's command is its window. When it is null the side bar's own
            // handle stands in, so the selection still counts as a click.
            SelectTab(id, reinterpret_cast<HWND>(lParam) ? reinterpret_cast<HWND>(lParam) : m_hWnd);
            return 0;
        }
        // Ids in this range take the same path as a choice made in the save menu.
        if (id >= 32774 && id <= 33000)
            OnSaveMenuCommand(id);
        return 0;
    }
}

// The arguments are ignored: the current list is asked for its count, and without a list the
// buttons stay as they are.
void CEditToolWnd::OnSelectionChanged(int, int)
{
    if (m_editFlag)
        return;
    IBaseThumbList* list = UIInterfaceMgr::GetBaseThumbList();
    if (!list)
        return;
    const BOOL any = list->GetSelectedCount() > 0 ? TRUE : FALSE;
    for (CImageButton* button : { &m_save, &m_saveMenuButton })
        if (button->m_hWnd)
            button->EnableWindow(any);
}

// Revert follows the count rather than canUndo. With count 3, canUndo true and canRedo false,
// revert and undo are enabled and redo is greyed.
void CEditToolWnd::OnHistoryChanged(int count, bool canUndo, bool canRedo)
{
    if (!m_editFlag)
        return;
    const std::pair<CImageButton*, bool> states[] = { { &m_revert, count != 0 }, { &m_undo, canUndo }, { &m_redo, canRedo } };
    for (auto [button, on] : states)
        if (button->m_hWnd)
            button->EnableWindow(on ? TRUE : FALSE);
}

// m_currentId starts at 0, so by default the side bar is made together with the column.
LRESULT CEditToolWndMgr::OnCreate(UINT, WPARAM, LPARAM, BOOL&)
{
    ShowWindowById(m_currentId);
    return 0;
}

HWND CEditToolWndMgr::FindWindow(int id) const
{
    if (id == 0)
        return m_sideBar ? m_sideBar->m_hWnd : nullptr;
    if (id == 1)
        return m_collage ? m_collage->GetHwnd() : nullptr;
    return nullptr;
}

// An id other than 0 or 1 makes nothing and hides both windows.
void CEditToolWndMgr::ShowWindowById(int id)
{
    RECT client {};
    GetClientRect(&client);
    m_currentId = id;
    // Without WS_VISIBLE the side bar does not take itself for visible in its OnCreate. Its page
    // waits for the ShowCurrentPage call below, after the window has been shown, and longer still
    // if the column itself is hidden.
    constexpr DWORD kStyle = WS_CHILD | WS_CLIPCHILDREN;
    if (id == 0 && !m_sideBar) {
        m_sideBar = std::make_unique<CEditToolWnd>(1);
        RECT none {};
        m_sideBar->Create(m_hWnd, none, nullptr, kStyle);
    } else if (id == 1 && !m_collage) {
        // Without a factory, or when it returns null, the column shows only its background, and
        // the next request for id 1 tries again.
        if (const CollageSideBarFactory& factory = UIInterfaceMgr::GetCollageSideBarFactory()) {
            m_collage = factory();
            if (m_collage)
                m_collage->Create(m_hWnd, {}, kStyle);
        }
    }
    for (int each : { 0, 1 }) {
        HWND window = FindWindow(each);
        if (!window)
            continue;
        if (each == id) {
            ::ShowWindow(window, SW_SHOW);
            ::MoveWindow(window, 0, 0, client.right, client.bottom, TRUE);
            if (each == 0)
                m_sideBar->ShowCurrentPage();
        } else {
            ::ShowWindow(window, SW_HIDE);
        }
    }
}

// Only the current window is resized; the hidden one gets its size from ShowWindowById when it is
// next shown.
LRESULT CEditToolWndMgr::OnSize(UINT, WPARAM, LPARAM, BOOL&)
{
    RECT client {};
    GetClientRect(&client);
    if (HWND window = FindWindow(m_currentId))
        ::MoveWindow(window, 0, 0, client.right, client.bottom, TRUE);
    return 0;
}

LRESULT CEditToolWndMgr::OnPaint(UINT, WPARAM, LPARAM, BOOL&)
{
    PAINTSTRUCT paint {};
    HDC dc = BeginPaint(&paint);
    RECT c {};
    GetClientRect(&c);
    FillSolid(dc, c, CEditToolWnd::kBackground);
    EndPaint(&paint);
    return 0;
}

} // namespace editor
