/*
 * Runs the viewer's bottom toolbar, one window class used both for the image view and, with some
 * parts left out, for full screen; m_variant tells the two apart. OnCreate loads the pictures and
 * builds the buttons, each kept in a slot, and then the thumbnail strip. Layout measures the live
 * buttons, lets ComputeToolbarLayout decide the positions and applies them; it runs again on size,
 * photo count and setting changes. Right-hand buttons without room go to m_overflow and are
 * offered in the chevron's menu. OnCommand turns both button clicks and menu picks into button ids
 * posted to m_owner.
 */
#include "imageview/toolbars/CImageViewToolbar.h"
#include "SkinPaint.h"

#include "core/app/CViewerApplication.h"
#include "core/view/CViewerView.h"
#include "core/app/UiTextTable.h"
#include "common/settings/CZPRegData.h"
#include "gdiplus.h"
#include "imageview/overlay/AppSettings.h"
#include "imageview/toolbars/IThumbStrip.h"
#include "imageview/toolbars/MenuAnchor.h"
#include "menu/CSkinMenu.h"
#include "xamlui/ZipManager.h"

namespace viewer {

using namespace common;

using namespace skin;

namespace {

constexpr char16_t kButtonFolder[] = u"/Assets/Images/Main/Button/";
constexpr COLORREF kTitleInk = RGB(0, 0, 0);
constexpr char16_t kBackLeft[] = u"/Assets/Images/Main/Background/br_btm_left.png";
constexpr char16_t kBackMiddle[] = u"/Assets/Images/Main/Background/br_btm_middle_01.png";
constexpr char16_t kBackRight[] = u"/Assets/Images/Main/Background/br_btm_right.png";
constexpr char16_t kGrip[] = u"/Assets/Images/Main/Background/img_btm_line_01.png";
// The line break takes effect because OnCreate gives this button's tip a maximum width; a tooltip
// without one stays on a single line.
constexpr char16_t kEditTip[] = u"선택한 사진을 사진 바구니에 담고\r\nGlimmora 편집기에서 편집할 수 있습니다.";
constexpr int kFrames = 4;
// A titled button's picture has its sign in the left 26 pixels; the title is centred in the rest
// (centred over the whole button, a long title ran over the sign), as on the list's bottom bar.
constexpr int kSignWidth = 26;
constexpr int kGripMargin = 3;
constexpr int kTipMaxWidth = 500;
constexpr DWORD kButtonStyle = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;

std::u16string Text(std::u16string_view key)
{
    return UiTextTable::GetInstance()->GetText(key);
}

// Returns false when the package has no such picture. OnCreate ignores the result, and the drawing
// code checks IsLoaded instead.
bool LoadImage(CGDIPImage& image, const char16_t* path)
{
    const ATL::CImage* picture = XamlUi::ZipManager::GetInstance()->GetCImage(path);
    return picture && image.Load(picture, Gdiplus::ImageFormatPNG);
}

int WindowWidth(const CImageButton* button)
{
    return button ? button->GetStateWidth() : 0;
}

} // namespace

CViewToolbar::CViewToolbar(Variant variant)
    : m_variant(variant)
{
}

CViewToolbar::~CViewToolbar() = default;

// The settings given to this bar win over the application's. The result can be null, and callers
// check for that.
CZPRegData* CViewToolbar::Settings() const
{
    return m_settings ? m_settings : AppSettings();
}

void CViewToolbar::SetPageView(IImageViewContent* pageView)
{
    // Kept as well as passed on, because the strip does not exist before OnCreate, which hands it
    // over then. A null page view is stored but not given to the strip.
    m_pageView = pageView;
    if (pageView && m_strip)
        m_strip->SetPageView(pageView);
}

int CViewToolbar::GetStripIndex() const
{
    return m_strip ? m_strip->GetCurrentIndex() : 0;
}

// The slots are held by unique_ptr, so the raw pointers in the groups and in m_overflow stay valid
// while m_slots grows.
CViewToolbar::Slot* CViewToolbar::SlotOf(int id) const
{
    for (const auto& slot : m_slots) {
        if (slot->id == id)
            return slot.get();
    }
    return nullptr;
}

CImageButton* CViewToolbar::Button(int id) const
{
    Slot* slot = SlotOf(id);
    // A slot whose window was not created, or is gone, counts as no button. Callers therefore need
    // only a null check.
    return slot && slot->button && slot->button->m_hWnd ? slot->button.get() : nullptr;
}

void CViewToolbar::CreateButton(
    int id, bool visible, const char16_t* titleKey, const char16_t* image, const std::u16string& tip)
{
    auto slot = std::make_unique<Slot>();
    slot->id = id;
    slot->title = titleKey ? Text(titleKey) : std::u16string();
    slot->button = std::make_unique<CImageButton>();
    RECT none {};
    if (slot->button->Create(
            m_hWnd, &none, slot->title.c_str(), kButtonStyle | (visible ? WS_VISIBLE : 0), 0, UINT(id))) {
        const std::u16string path = std::u16string(kButtonFolder) + image;
        slot->button->SetImage(XamlUi::ZipManager::GetInstance()->GetCImage(path), Gdiplus::ImageFormatPNG, kFrames);
        slot->button->SetToolTipText(tip.c_str());
        // The button draws the title it is told of by WM_SETTEXT, in the list bar's dark ink: the
        // bar is light in both builds, and white titles vanished on it.
        slot->button->SetTextColor(kTitleInk);
        // Only titled buttons are shifted: the title is then centred right of the sign instead of
        // over it.
        if (!slot->title.empty())
            slot->button->SetOffset(kSignWidth, 0);
        slot->button->SetWindowText(slot->title.c_str());
    }
    // Stored even if the window could not be created. SlotOf then still finds the slot, while
    // Button returns null and Layout leaves it out.
    m_slots.push_back(std::move(slot));
}

LRESULT CViewToolbar::OnCreate(UINT, WPARAM, LPARAM, BOOL&)
{
    LoadImage(m_backLeft, kBackLeft);
    LoadImage(m_backMiddle, kBackMiddle);
    LoadImage(m_backRight, kBackRight);
    if (!m_variant.fullScreen)
        LoadImage(m_grip, kGrip);

    bool listTitle = true;
    if (m_variant.fullScreen) {
        CViewerView* view = CViewerApplication::GetInstance()->GetViewerView();
        // Type 0 is the list. Without a view the list is assumed too. The choice is made once, at
        // creation, and does not follow later window changes.
        listTitle = !view || view->GetCurrentWndType() == 0;
    }
    if (listTitle)
        CreateButton(
            kIdList, true, u"FULLTOOLBAR_TITLE_LIST", u"btn_Btm_photolist_01.png", Text(u"FULLTOOLBAR_TOOLTIP_LIST"));
    else
        CreateButton(kIdList, true, u"FULLTOOLBAR_TITLE_IMAGEVIEW", u"btn_Btm_photolist_02.png",
            Text(u"FULLTOOLBAR_TOOLTIP_IMAGEVIEW"));
    if (!m_variant.fullScreen)
        CreateButton(
            kIdFullScreen, true, nullptr, u"btn_Btm_fullscreen_02.png", Text(u"FULLTOOLBAR_TOOLTIP_FULLSCREEN"));
    CreateButton(kIdSlideshow, true, u"FULLTOOLBAR_TITLE_SLIDESHOW", u"btn_Btm_slide_01.png",
        Text(u"FULLTOOLBAR_TOOLTIP_SLIDESHOW"));
    CreateButton(kIdInfoView, true, u"FULLTOOLBAR_TITLE_INFOVIEW", u"btn_Btm_info_01.png",
        Text(u"FULLTOOLBAR_TOOLTIP_INFOVIEW"));
    // SetInfoViewChecked may have been called before the button existed, so the remembered state
    // is applied here.
    if (CImageButton* info = Button(kIdInfoView)) {
        info->SetCheckState(m_infoChecked);
        info->Invalidate(FALSE);
        info->UpdateWindow();
    }
    CreateButton(kIdEdit, false, nullptr, u"btn_Btm_edit_01.png", kEditTip);
    // The long tips (the edit button's two lines) wrap at this width rather than at the tip's own.
    for (int id : { kIdFullScreen, kIdSlideshow, kIdEdit }) {
        if (CImageButton* button = Button(id); button && button->m_tip)
            ::SendMessageW(button->m_tip, TTM_SETMAXTIPWIDTH, 0, kTipMaxWidth);
    }
    // The order is the order from left to right. In full screen SlotOf finds no kIdFullScreen, and
    // the next button moves up.
    for (int id : { kIdList, kIdFullScreen, kIdSlideshow }) {
        if (Slot* slot = SlotOf(id))
            m_leftGroup.push_back(slot);
    }
    // The first entry stands nearest the right edge, so the edit button is the first to lose its
    // room.
    m_rightGroup = { SlotOf(kIdInfoView), SlotOf(kIdEdit) };
    CreateButton(kIdChevron, false, nullptr, u"btn_btm_arrow_01.png", Text(u"FULLTOOLBAR_TOOLTIP_CHEVRON"));

    m_strip = MakeThumbStrip();
    if (m_strip) {
        if (m_pageView)
            m_strip->SetPageView(m_pageView);
        m_strip->SetBackgroundImage(kBackMiddle);
        const std::u16string title = Text(u"FULLTOOLBAR_TITLE_TOOLBARTHUMB");
        m_strip->Create(m_hWnd, title.c_str(), WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
        m_strip->Refresh(1);
        if (HWND strip = m_strip->GetHwnd())
            ::ShowWindow(strip, SW_HIDE);
    }
    CSkinMenu_AttachWindow(m_hWnd, 1, nullptr, nullptr);
    if (m_strip)
        m_strip->HookThumbnailUpdates();
    return 0;
}

LRESULT CViewToolbar::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled)
{
    // Detaches while the window handle is still valid. The strip's hooks are then removed before
    // Destroy takes its window away.
    CSkinMenu_DetachWindow(m_hWnd);
    if (m_strip) {
        // Uses the tree remembered at hooking, since the current tree may be another one by now.
        if (m_stripHooked)
            m_strip->UnhookFolderTree(m_hookedTree);
        m_strip->UnhookThumbnailUpdates();
        m_strip->Destroy();
    }
    m_stripHooked = 0;
    m_hookedTree = nullptr;
    // Leaves the message unhandled, so that further processing of WM_DESTROY goes on.
    handled = FALSE;
    return 0;
}

void CViewToolbar::SetPhotoCount(int count)
{
    // Tried on each call until a tree exists, and placed before the comparison below so that an
    // unchanged count can still hook. Once hooked, the strip stays with that tree.
    if (!m_stripHooked && m_strip) {
        if (CFolderTreeCtrl* tree = CurrentFolderTree()) {
            m_strip->HookFolderTree(tree);
            m_hookedTree = tree;
            m_stripHooked = 1;
        }
    }
    if (count == m_photoCount)
        return;
    if (m_strip && m_strip->GetHwnd() && ::IsWindowVisible(m_strip->GetHwnd()))
        m_strip->RelayoutAtNextRefresh();
    // Stored before Layout, which reads it to size the strip.
    m_photoCount = count;
    if (m_hWnd) {
        Layout();
        Invalidate(FALSE);
    }
}

void CViewToolbar::SetInfoViewChecked(int checked)
{
    m_infoChecked = checked;
    if (CImageButton* info = Button(kIdInfoView)) {
        info->SetCheckState(checked);
        info->Invalidate(FALSE);
        info->UpdateWindow();
    }
}

void CViewToolbar::EnableSlideshow(int cloudFile)
{
    if (CImageButton* slideshow = Button(kIdSlideshow))
        slideshow->EnableWindow(cloudFile ? FALSE : TRUE);
}

void CViewToolbar::ApplyThumbStripSetting()
{
    CZPRegData* settings = Settings();
    if (!m_strip || !m_strip->GetHwnd() || !settings)
        return;
    const bool wanted = settings->GetShowThumbNail() != 0;
    // Nothing to do when visibility already matches the setting. If the setting is on but there is
    // no room, the strip is hidden, so each call gets past this point and Layout hides it again.
    if (wanted == (::IsWindowVisible(m_strip->GetHwnd()) != FALSE))
        return;
    if (!wanted) {
        ::ShowWindow(m_strip->GetHwnd(), SW_HIDE);
        return;
    }
    // Hidden since the last layout, the strip has no place of its own yet.
    Layout();
    ::InvalidateRect(m_strip->GetHwnd(), nullptr, TRUE);
}

void CViewToolbar::Layout()
{
    RECT client {};
    GetClientRect(&client);
    ToolbarLayoutInput in;
    in.width = client.right;
    in.height = client.bottom;
    in.photoCount = m_photoCount;
    // Holds only buttons with a live window, in step with in.left, so position i of the result
    // belongs to entry i here. The right group works the same way.
    std::vector<Slot*> left;
    for (Slot* slot : m_leftGroup) {
        if (Button(slot->id)) {
            left.push_back(slot);
            in.left.push_back(WindowWidth(slot->button.get()));
        }
    }
    std::vector<Slot*> right;
    for (Slot* slot : m_rightGroup) {
        if (slot && Button(slot->id)) {
            right.push_back(slot);
            in.right.push_back(WindowWidth(slot->button.get()));
        }
    }
    CImageButton* chevron = Button(kIdChevron);
    in.chevronWidth = WindowWidth(chevron);
    m_layout = ComputeToolbarLayout(in);

    // Also shows the button, which brings back one that was hidden as overflow once the bar is
    // wide enough again.
    auto place = [](CImageButton* button, POINT at) {
        button->SetWindowPos(
            nullptr, at.x, at.y, button->GetStateWidth(), button->GetImageHeight(), SWP_SHOWWINDOW | SWP_NOZORDER);
    };
    for (size_t i = 0; i < left.size(); ++i)
        place(left[i]->button.get(), m_layout.left[i]);
    m_shown.clear();
    m_overflow.clear();
    for (size_t k = 0; k < m_layout.shown.size(); ++k) {
        // The layout's indices count the live right-hand buttons, so they go into right and not
        // into m_rightGroup, which may hold entries left out above.
        m_shown.push_back(right[m_layout.shown[k]]);
        place(right[m_layout.shown[k]]->button.get(), m_layout.shownAt[k]);
    }
    for (size_t i : m_layout.overflow)
        m_overflow.push_back(right[i]);

    HWND strip = m_strip ? m_strip->GetHwnd() : nullptr;
    CZPRegData* settings = Settings();
    if (strip && settings) {
        // The full-screen bar always scrolls to the current photo; the other one follows
        // m_scrollToCurrent.
        const int scroll = m_variant.fullScreen ? 1 : m_scrollToCurrent;
        if (m_layout.stripWidth <= 0 || !settings->GetShowThumbNail()) {
            m_strip->Refresh(scroll);
            ::ShowWindow(strip, SW_HIDE);
        } else {
            ::SetWindowPos(strip, nullptr, m_layout.stripLeft, 0, m_layout.stripWidth, client.bottom,
                SWP_SHOWWINDOW | SWP_NOZORDER);
            // Comes after SetWindowPos, so the strip already has its new size when it refreshes.
            m_strip->Refresh(scroll);
            ::InvalidateRect(strip, nullptr, FALSE);
        }
    }

    for (Slot* slot : m_overflow)
        slot->button->ShowWindow(SW_HIDE);
    if (chevron) {
        if (m_layout.chevron)
            place(chevron, m_layout.chevronAt);
        else
            chevron->ShowWindow(SW_HIDE);
    }
}

LRESULT CViewToolbar::OnSize(UINT, WPARAM, LPARAM, BOOL&)
{
    // The grip is dropped only for a frame that is known to be maximised; with no frame set it
    // stays.
    if (!m_variant.fullScreen)
        m_sizeGrip = m_frame && (::GetWindowLongPtrW(m_frame, GWL_STYLE) & WS_MAXIMIZE) ? 0 : 1;
    Layout();
    // The count is taken after the layout, so a changed one causes a second layout. This cannot
    // loop, because SetPhotoCount does not resize the bar.
    if (m_variant.fullScreen && m_strip)
        SetPhotoCount(m_strip->GetPhotoCount());
    Invalidate(FALSE);
    UpdateWindow();
    return 0;
}

// White goes down first, so a missing picture leaves plain ground. A cap that is not loaded counts
// as 0 wide and the middle takes its space. With 4-pixel caps at a width of 800 the middle runs
// from 4 up to 796; it is skipped when the caps leave nothing between them.
void CViewToolbar::DrawBackground(HDC dc, int width, int height)
{
    HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    const RECT all { 0, 0, width, height };
    FillRect(dc, &all, white);
    const int leftWidth = m_backLeft.IsLoaded() ? m_backLeft.GetWidth() : 0;
    const int rightWidth = m_backRight.IsLoaded() ? m_backRight.GetWidth() : 0;
    if (m_backLeft.IsLoaded())
        m_backLeft.Draw(dc, 0, 0, leftWidth, height);
    if (m_backRight.IsLoaded())
        m_backRight.Draw(dc, width - rightWidth, 0, rightWidth, height);
    if (m_backMiddle.IsLoaded() && width - rightWidth > leftWidth)
        m_backMiddle.Draw(dc, leftWidth, 0, width - rightWidth - leftWidth, height);
}

LRESULT CViewToolbar::OnPaint(UINT, WPARAM, LPARAM, BOOL&)
{
    // Drawn into a buffer of the client area, copied out when `paint` goes.
    CSkinPaint paint(m_hWnd);
    const RECT client = paint.client();
    HDC memory = paint.dc();
    DrawBackground(memory, client.right, client.bottom);
    if (!m_variant.fullScreen && m_sizeGrip && m_grip.IsLoaded())
        m_grip.Draw(
            memory, client.right - m_grip.GetWidth() - kGripMargin, client.bottom - m_grip.GetHeight() - kGripMargin);
    return 0;
}

// Draws nothing on the screen. It renders the ground into a memory bitmap and offers that to each
// button as its background, which must happen while the bitmap is still selected. The bar's own
// ground is drawn in OnPaint.
LRESULT CViewToolbar::OnEraseBkgnd(UINT, WPARAM, LPARAM, BOOL&)
{
    RECT client {};
    GetClientRect(&client);
    HDC screen = ::GetDC(m_hWnd);
    HDC memory = CreateCompatibleDC(screen);
    // At least 1 by 1, because a size of 0 would give a monochrome bitmap.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, std::max<int>(client.right, 1), std::max<int>(client.bottom, 1));
    HGDIOBJ old = SelectObject(memory, bitmap);
    DrawBackground(memory, client.right, client.bottom);
    for (int id : { kIdList, kIdFullScreen, kIdSlideshow, kIdInfoView, kIdEdit }) {
        if (CImageButton* button = Button(id))
            button->CreateBackgroundDC(memory);
    }
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ::ReleaseDC(m_hWnd, screen);
    return 0;
}

// Returns null when nothing overflows; otherwise the caller has to destroy the menu. The ids stay
// in the slots after that, because the pick arrives as a later WM_COMMAND.
HMENU CViewToolbar::BuildOverflowMenu()
{
    if (m_overflow.empty())
        return nullptr;
    HMENU menu = CreatePopupMenu();
    int next = kFirstMenuId;
    for (Slot* slot : m_overflow) {
        if (!Button(slot->id))
            continue;
        slot->menuId = next++;
        // Inserting at position 0 reverses the order: with 346 and 398 in overflow, 346 gets
        // kFirstMenuId but 398 with kFirstMenuId + 1 is listed above it.
        InsertMenuW(menu, 0, MF_BYPOSITION | MF_STRING, UINT_PTR(slot->menuId), slot->title.c_str());
    }
    return menu;
}

void CViewToolbar::ShowOverflowMenu()
{
    CImageButton* chevron = Button(kIdChevron);
    HMENU menu = BuildOverflowMenu();
    if (!menu || !chevron)
        return;
    RECT r {};
    chevron->GetWindowRect(&r);
    // Four pixels above the chevron; with TPM_BOTTOMALIGN this is the menu's lower edge, so it
    // opens upwards.
    POINT at = ClampPointToMonitor({ r.left, r.top - 4 });
    TrackPopupMenu(menu, TPM_BOTTOMALIGN | TPM_RIGHTBUTTON, at.x, at.y, 0, m_hWnd, nullptr);
    DestroyMenu(menu);
}

LRESULT CViewToolbar::OnCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled)
{
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    // Has to be tested before the range below, which includes the chevron's id 356 and would pass
    // it to the owner.
    if (id == kIdChevron && code == 0) {
        ShowOverflowMenu();
        return 0;
    }
    if (id >= 342 && id <= 399 && code == 0) {
        ::PostMessageW(m_owner, WM_COMMAND, WPARAM(id), 0);
        return 0;
    }
    // Menu ids are looked up only among the buttons now in overflow, and 0 means never listed.
    // With both in overflow, kFirstMenuId + 1 is posted as 398; an id that matches no slot is left
    // unhandled.
    for (Slot* slot : m_overflow) {
        if (slot->menuId != 0 && slot->menuId == id) {
            ::PostMessageW(m_owner, WM_COMMAND, WPARAM(slot->id), 0);
            return 0;
        }
    }
    handled = FALSE;
    return 0;
}

} // namespace viewer
