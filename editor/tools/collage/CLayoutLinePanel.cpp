/*
 * Runs the collage panel for cell spacing, background and border, together with the popup grid
 * from which a background skin is picked. Controls are built once at positions measured from the
 * title pictures, and painting later draws the titles at those stored positions. Each user action
 * is turned into a call on the current layout, which is looked up anew every time and may be
 * absent. Background colour and background skin exclude each other, so choosing one puts the
 * other's button back to its neutral look. The panel listens to the popup's grid and hides the
 * popup after a choice.
 */
#include "tools/collage/CLayoutLinePanel.h"

#include "ContentTextAndShape.h"

#include "tools/hub/UIInterfaceMgr.h"

#include "SkinPaint.h"
#include "shell/CollageInterfaces.h"
#include "winutf.h"
#include "xamlui/ZipManager.h"

#include <algorithm>
#include <cstdio>

using namespace skin;

namespace editor::tools {

namespace {

constexpr char16_t kLineFolder[] = u"/Assets/Images/editor/Layout/sideBar/";
constexpr char16_t kNeutralPicture[] = u"/Assets/Images/editor/Layout/sideBar/btn_right_bg_01.png";
constexpr char16_t kSkinFolder[] = u"/Assets/Images/editor/Layout/sideBar/skin/";
constexpr char16_t kLeftLabel[] = u"/Assets/Images/editor/sidebar/content/img_right_0.png";
constexpr int kLineStatKind = 25;
constexpr int kSkins = 6;
constexpr COLORREF kPanelBackground = RGB(224, 224, 224);

// Gives the number without padding, as in "3"; SkinFileName makes the two-digit form.
std::u16string LineNumber(int n)
{
    return win32::FromUtf8(std::to_string(n));
}

// A picture that cannot be found counts as 0 by 0, so the controls placed after it move closer
// instead of the build failing.
SIZE ImageSize(const std::u16string& asset)
{
    Gdiplus::Image* image = XamlUi::ZipManager::GetInstance()->GetImage(asset);
    return image ? SIZE { LONG(image->GetWidth()), LONG(image->GetHeight()) } : SIZE {};
}

// May return null, so callers test the result before using it.
ILayout* Layout()
{
    return UIInterfaceMgr::GetInstance().GetLayout();
}

} // namespace

// ---- the skin popup ----

CBgImagePopup::~CBgImagePopup()
{
    // The window must go before the object, because its messages are handled by this object's
    // members.
    if (m_hWnd)
        DestroyWindow();
}

// Works in screen coordinates. The left edge is checked after the right one, so a popup wider than
// the monitor keeps its left side visible. When there is no room below, moving up by the popup's
// height plus the button's height puts the popup's bottom exactly on the button's top.
RECT CBgImagePopup::Place(const RECT& button, const RECT& monitor)
{
    RECT r { button.left, button.bottom, button.left + kSize.cx, button.bottom + kSize.cy };
    if (r.right > monitor.right)
        OffsetRect(&r, monitor.right - r.right, 0);
    if (r.left < monitor.left)
        OffsetRect(&r, monitor.left - r.left, 0);
    // No room below: it opens above the button.
    if (r.bottom > monitor.bottom)
        OffsetRect(&r, 0, -(kSize.cy + (button.bottom - button.top)));
    return r;
}

void CBgImagePopup::Show(HWND owner, const RECT& button)
{
    // The window and its grid are made on the first call and reused later. The listener is handed
    // to the grid only here, so it has to be set before the first Show.
    if (!m_hWnd) {
        RECT place { 0, 0, kSize.cx, kSize.cy };
        Create(owner, place, u"", WS_POPUP | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, WS_EX_TOOLWINDOW);
        // One pixel is left free on each side; OnPaint fills it as the frame.
        m_grid.Create(m_hWnd, { 1, 1, kSize.cx - 1, kSize.cy - 1 }, 3);
        m_grid.SetMargins(5, 5);
        m_grid.SetAutoScrollBar(true);
        m_grid.SetBackgroundColor(RGB(251, 251, 252));
        m_grid.SetListener(m_listener);
        for (int skin = 1; skin <= kSkins; ++skin)
            m_grid.AddItem({ panels::kItemFrame, 0, skin, kSkinFolder + LineNumber(skin) + u".png", u"", u"" });
        m_grid.Layout();
    }
    // The primary screen serves as the fallback when the monitor cannot be queried.
    RECT monitor { 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN) };
    MONITORINFO info {};
    // GetMonitorInfoW fails unless the size is filled in first.
    info.cbSize = sizeof info;
    if (GetMonitorInfoW(MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST), &info))
        monitor = info.rcMonitor;
    const RECT r = Place(button, monitor);
    SetWindowPos(HWND_TOPMOST, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_SHOWWINDOW);
    // The popup closes by losing the focus, so it has to take it first.
    SetFocus();
}

LRESULT CBgImagePopup::OnPaint(UINT, WPARAM, LPARAM, BOOL&)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(&ps);
    RECT client {};
    GetClientRect(&client);
    // The whole client area is filled, but WS_CLIPCHILDREN keeps the grid out of it, so just the
    // one-pixel edge shows this colour.
    HBRUSH brush = CreateSolidBrush(kFrame);
    FillRect(dc, &client, brush);
    DeleteObject(brush);
    EndPaint(&ps);
    return 0;
}

LRESULT CBgImagePopup::OnKillFocus(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    // The grid inside it taking the focus is not leaving.
    HWND to = reinterpret_cast<HWND>(wParam);
    // wParam is the window gaining the focus; it is null when no window gets it, and the popup
    // then hides too.
    if (to != m_grid.m_hWnd)
        ShowWindow(SW_HIDE);
    return 0;
}

// ---- the panel ----

CLayoutLinePanel::CLayoutLinePanel()
{
    SetButtonsVisible(0);
    m_popup.SetListener(this);
}

CLayoutLinePanel::~CLayoutLinePanel() = default;

// Skin 3 gives "03_01.png", the name the layout receives.
std::u16string CLayoutLinePanel::SkinFileName(int skin)
{
    char name[32];
    std::snprintf(name, sizeof name, "%02d_01.png", skin);
    return win32::FromUtf8(name);
}

void CLayoutLinePanel::SetSkinPicture(const std::u16string& asset)
{
    // The name is kept even while the button has no window; without a loadable image the button
    // keeps its old picture.
    m_skinPicture = asset;
    if (!m_skin.m_hWnd)
        return;
    if (CImage* image = XamlUi::ZipManager::GetInstance()->GetCImage(asset))
        m_skin.SetImage(image, Gdiplus::ImageFormatPNG, 4);
    m_skin.Invalidate(FALSE);
}

// An empty name removes the picture, which lets the button show its colour again.
void CLayoutLinePanel::SetBackgroundPicture(const std::u16string& asset)
{
    m_backgroundPicture = asset;
    m_background.Button().SetSkinImage(asset.empty() ? nullptr : XamlUi::ZipManager::GetInstance()->GetImage(asset), 0);
    if (m_background.ButtonWindow())
        ::InvalidateRect(m_background.ButtonWindow(), nullptr, FALSE);
}

void CLayoutLinePanel::BuildControls()
{
    const std::u16string folder = kLineFolder;
    const SIZE spacingTitle = ImageSize(folder + u"img_right_sm_title_02.png");
    m_titles[0] = { 17, 10 };
    int y = 10 + spacingTitle.cy + 5;
    CreateSliderRow(m_row, y, kMinus, kPlus, panels::SliderStyle::Plain);
    SetupSlider(m_row, 0, kMaxSlider, 0);
    CreateRatioBalloon(m_row.balloon, m_row.slider, { 37, 26 }, false);
    const RECT slider = m_row.rect;
    // Not a real rectangle: left and right are the x positions of the two slider end labels, and
    // top is their shared y.
    m_labels = { slider.left, slider.bottom + 2, slider.right - 10, slider.bottom + 2 };
    const SIZE label = ImageSize(kLeftLabel);
    y = m_labels.top + label.cy + 21;
    // Background row: its title, the colour button, the skin title and the skin button.
    const SIZE backgroundTitle = ImageSize(folder + u"img_right_sm_title_03.png");
    m_titles[1] = { 17, y };
    int x = 17 + backgroundTitle.cx + 4;
    m_background.Create(m_hWnd, { x, y - 7, x + 51, y - 7 + 25 }, kBackgroundColour, 0, u"", kPanelBackground);
    x += 51 + 15;
    m_titles[2] = { x, y };
    x += ImageSize(folder + u"img_right_sm_title_05.png").cx + 4;
    const int skinX = x;
    // Right and bottom lie before left and top, so this gives a position but no size. The true
    // rectangle is read back below, with 25 by 25 assumed if the button was not created.
    CreateImageButton(m_skin, { x, y - 7, x - 1, y - 8 }, kSkinButton, kNeutralPicture);
    RECT skin {};
    if (m_skin.m_hWnd)
        skin = GetChildRectInClient(m_skin.m_hWnd);
    else
        skin = { x, y - 7, x + 25, y + 18 };
    // Border row.
    y = skin.bottom + 17;
    m_titles[3] = { 17, y };
    x = 17 + ImageSize(folder + u"img_right_sm_title_04.png").cx + 4;
    m_border.Create(m_hWnd, { x, y - 7, x + 51, y - 7 + 25 }, kBorderColour, 0, u"테두리 없음", kPanelBackground);
    m_titles[4] = { x + 51 + 32, y };
    // Starts at the skin button's x, so the two buttons line up in a column.
    CreateImageButton(m_thickness, { skinX, y - 7, skinX - 1, y - 8 }, kThickness, folder + u"btn_right_bold_01.png");
    // What the collage starts with: spacing 8, a white background, no border.
    m_row.slider.SetPos(kStartSlider);
    m_background.Button().SetColor(RGB(255, 255, 255));
    m_border.Button().SetColor(kNoBorder);
    m_skinPicture = kNeutralPicture;
}

void CLayoutLinePanel::PaintContent(HDC dc)
{
    // The order must match the indexes of m_titles set in BuildControls, which is why 05 comes
    // before 04.
    static constexpr const char16_t* kTitles[] = { u"img_right_sm_title_02.png", u"img_right_sm_title_03.png",
        u"img_right_sm_title_05.png", u"img_right_sm_title_04.png", u"img_right_sm_title_06.png" };
    for (int i = 0; i < 5; ++i)
        DrawZipImage(dc, std::u16string(kLineFolder) + kTitles[i], m_titles[i].x, m_titles[i].y);
    DrawZipImage(dc, kLeftLabel, m_labels.left, m_labels.top);
    DrawZipImage(dc, std::u16string(kLineFolder) + u"img_right_30.png", m_labels.right, m_labels.top);
    // A two-pixel groove, dark above light, inside the 21-pixel gap BuildControls leaves under the
    // labels.
    const int y = m_labels.top + ImageSize(kLeftLabel).cy + 5;
    RECT client {};
    GetClientRect(&client);
    RECT dark { client.left, y, client.right, y + 1 };
    RECT light { client.left, y + 1, client.right, y + 2 };
    HBRUSH a = CreateSolidBrush(RGB(197, 197, 197));
    HBRUSH b = CreateSolidBrush(RGB(232, 232, 232));
    FillRect(dc, &dark, a);
    FillRect(dc, &light, b);
    DeleteObject(a);
    DeleteObject(b);
}

void CLayoutLinePanel::OnSlider(UINT, int position, HWND)
{
    // The slider runs at twice the spacing: position 16 gives 8, and 17 also gives 8 because the
    // division drops the remainder.
    const int clamped = std::clamp(position, 0, kMaxSlider);
    if (ILayout* layout = Layout())
        layout->SetCellLineValue(clamped / 2);
}

LRESULT CLayoutLinePanel::OnStep(WORD, WORD id, HWND, BOOL&)
{
    StepAsRelease(m_row, id == kMinus ? -1 : 1);
    return 0;
}

LRESULT CLayoutLinePanel::OnColourButton(WORD, WORD id, HWND, BOOL&)
{
    SendStatistic(kLineStatKind, id == kBackgroundColour ? 20 : 22);
    HWND button = id == kBackgroundColour ? m_background.ButtonWindow() : m_border.ButtonWindow();
    // Posted rather than sent, so this handler returns before the button acts on it.
    if (button)
        ::PostMessageW(button, WM_COLORBUTTON_OPEN, 0, reinterpret_cast<LPARAM>(button));
    return 0;
}

LRESULT CLayoutLinePanel::OnNotify(UINT, WPARAM, LPARAM lParam, BOOL& handled)
{
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    const int id = static_cast<int>(header->idFrom);
    if (header->code != CLRBN_SELENDOK || (id != kBackgroundColour && id != kBorderColour)) {
        // Leaves notifications from other controls, or with other codes, to further handlers.
        handled = FALSE;
        return 0;
    }
    if (id == kBackgroundColour) {
        // The colour shows on its button again, and the skin button turns neutral.
        SetBackgroundPicture(u"");
        if (ILayout* layout = Layout())
            layout->SetBackgroundColor(m_background.Button().GetColor());
        SetSkinPicture(kNeutralPicture);
    } else {
        const COLORREF colour = m_border.Button().GetColor();
        if (ILayout* layout = Layout()) {
            // "No border" arrives as the special colour kNoBorder and sets the flag; any other
            // colour clears it.
            layout->SetCellLineFlag(colour == kNoBorder);
            layout->SetCellLineColor(colour);
        }
    }
    return 0;
}

LRESULT CLayoutLinePanel::OnSkinButton(WORD, WORD, HWND, BOOL&)
{
    SendStatistic(kLineStatKind, 21);
    // Screen coordinates, as Place compares them with the monitor's rectangle.
    RECT button {};
    if (m_skin.m_hWnd)
        m_skin.GetWindowRect(&button);
    m_popup.Show(m_hWnd, button);
    return 0;
}

void CLayoutLinePanel::DrawMenuItem(HDC dc, DRAWITEMSTRUCT* item, RECT* rect)
{
    const int id = static_cast<int>(item->itemID);
    const int thickness = id - kFirstWidth + 1;
    // Centres the bar vertically: in a row 20 high from top 0, thickness 5 starts at 10 - 2 + 1 =
    // 9.
    panels::ContentTextAndShape::DrawWidthBar(dc, id, *rect, rect->top + (rect->bottom - rect->top) / 2 - thickness / 2 + 1);
}

int CLayoutLinePanel::MeasureMenuItem(HWND owner, MEASUREITEMSTRUCT* item)
{
    return panels::ContentTextAndShape::MeasureMenuItem(owner, item);
}

LRESULT CLayoutLinePanel::OnThicknessMenu(WORD, WORD, HWND, BOOL&)
{
    SendStatistic(kLineStatKind, 23);
    std::vector<MenuEntry> entries;
    // The id carries the width: kFirstWidth + 2 is labelled "3pt", and OnWidth turns it back into
    // 3. Both formulas must change together.
    for (int id = kFirstWidth; id < kLastWidth; ++id)
        entries.push_back({ id, LineNumber(id - kFirstWidth + 1) + u"pt" });
    TrackMenu(m_thickness.m_hWnd, entries);
    return 0;
}

LRESULT CLayoutLinePanel::OnWidth(WORD, WORD id, HWND, BOOL&)
{
    if (ILayout* layout = Layout())
        layout->SetCellLineWidth(id - kFirstWidth + 1);
    return 0;
}

void CLayoutLinePanel::OnImageSelected(panels::ImageItem& item)
{
    // The id is the 1-based skin number given to the item in CBgImagePopup::Show. Skin 3 puts
    // popupBtn/3.png on the button, while the layout gets "03_01.png".
    const int skin = item.Info().id;
    SetSkinPicture(std::u16string(kLineFolder) + u"popupBtn/" + LineNumber(skin) + u".png");
    if (ILayout* layout = Layout())
        layout->SetBackgroundSkin(SkinFileName(skin));
    // Covers the colour on the background button, since the skin now replaces it; OnNotify undoes
    // this when a colour is chosen.
    SetBackgroundPicture(kNeutralPicture);
    if (m_popup.m_hWnd)
        m_popup.ShowWindow(SW_HIDE);
}

} // namespace editor::tools
