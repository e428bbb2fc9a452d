/*
 * Runs the strip of zoom, fit, rotate, browse and file controls, in a windowed and a full-screen
 * variant. OnCreate makes the children without a size; Layout then measures their pictures, places
 * them and stores the result that painting and hover tests read. Most clicks are not acted on here
 * but posted to the owner, which is also the slider's listener. Mouse moves over the zoom group
 * bring up the ratio balloon. SetOwner may replace the owner taken at creation and must reach the
 * slider and balloon too.
 */
#include "imageview/toolwnd/CImageViewToolWnd.h"
#include "SkinPaint.h"

#include "core/app/UiTextTable.h"
#include "common/settings/CZPRegData.h"
#include "gdiplus.h"
#include "imageview/overlay/AppSettings.h"
#include "imageview/toolbars/MenuAnchor.h"
#include "menu/CSkinMenu.h"
#include "xamlui/ZipManager.h"

#include <algorithm>

namespace viewer {

using namespace common;

using namespace skin;

using namespace toolwnd;

namespace {

constexpr char16_t kButtonFolder[] = u"/Assets/Images/Main/Button/";
constexpr char16_t kSliderFolder[] = u"/Assets/Images/Main/Slider/";
constexpr char16_t kBackground[] = u"/Assets/Images/Main/Background/br_btm_middle_02.png";
constexpr char16_t kSeparator[] = u"/Assets/Images/Main/Background/img_Layer_line_01.png";
constexpr DWORD kChildStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
constexpr int kFrames = 4;
constexpr int kCounterTextGap = 3;
constexpr int kBalloonAbove = 18;
constexpr int kBalloonBelow = 10;
constexpr SliderTick kSnapToHundred { 41, 58, 50, 1 };

const char16_t* const kFitMenuTexts[4]
    = { u"전체 사진 화면에 맞춤(&U)", u"큰 사진만 화면에 맞춤(&Y)", u"화면너비에 맞춤(&W)", u"화면높이에 맞춤(&H)" };

std::u16string Text(std::u16string_view key)
{
    return UiTextTable::GetInstance()->GetText(key);
}

ATL::CImage* Picture(const std::u16string& path)
{
    return XamlUi::ZipManager::GetInstance()->GetCImage(path);
}

bool LoadImage(CGDIPImage& image, const char16_t* path)
{
    const ATL::CImage* picture = Picture(path);
    return picture && image.Load(picture, Gdiplus::ImageFormatPNG);
}

} // namespace

CViewToolWnd::CViewToolWnd(Variant variant)
    : m_variant(variant)
{
}

CViewToolWnd::~CViewToolWnd() = default;

CImageButton* CViewToolWnd::Button(int id) const
{
    auto it = m_buttons.find(id);
    // Null for an unknown id and also for a button whose window could not be made, so callers need
    // only one test.
    return it != m_buttons.end() && it->second->m_hWnd ? it->second.get() : nullptr;
}

void CViewToolWnd::CreateButton(int id, const char16_t* image, const std::u16string& tip)
{
    auto button = std::make_unique<CImageButton>();
    RECT none {};
    if (button->Create(m_hWnd, &none, u"", kChildStyle, 0, UINT(id))) {
        button->SetImage(Picture(std::u16string(kButtonFolder) + image), Gdiplus::ImageFormatPNG, kFrames);
        button->SetToolTipText(tip.c_str());
    }
    // Stored even if creation failed: the map entry is then a button without a window, which
    // Layout and OnEraseBkgnd skip.
    m_buttons[id] = std::move(button);
}

LRESULT CViewToolWnd::OnCreate(UINT, WPARAM, LPARAM lParam, BOOL&)
{
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    // The owner starts as the parent named at creation; SetOwner can change it later.
    m_owner = create && create->hwndParent ? create->hwndParent : ::GetParent(m_hWnd);
    LoadImage(m_background, kBackground);
    // The full-screen variant leaves the separator unloaded, which Layout reports as a width of
    // -1.
    if (!m_variant.fullScreen)
        LoadImage(m_separator, kSeparator);
    m_normalFont.Acquire(8, FW_NORMAL, 0);
    m_boldFont.Acquire(8, FW_BOLD, 0);

    CreateButton(kOriginal, u"btn_btm_size_01.png", Text(u"FULLSCREENWND_TOOLTIP_ORIGINAL"));
    CreateButton(kFit, u"btn_btm_size_02.png", Text(u"FULLSCREENWND_TOOLTIP_FIT"));
    CreateButton(kFitMenu, u"btn_btm_size_03.png", Text(u"FULLSCREENWND_TOOLTIP_SIZELOCK"));
    CreateButton(kZoomOut, u"img_btm_resize_01.png", Text(u"FULLSCREENWND_TOOLTIP_ZOOMOUT"));
    RECT none {};
    if (m_slider.Create(m_hWnd, &none, u"", kChildStyle | WS_TABSTOP, 0, kSliderId)) {
        const std::u16string s(kSliderFolder);
        m_slider.SetImages(Picture(s + u"Slider_ProGress_Back.png"), Picture(s + u"Slider_Progress_Back_Left.png"),
            Picture(s + u"Slider_Progress_Back_Right.png"), Picture(s + u"Slider_Progress.png"),
            Picture(s + u"Slider_ProGress_Left.png"), Picture(s + u"Slider_Progress_Right.png"),
            Picture(s + u"Slider_Btn.png"), Picture(s + u"Slider_BG.png"), nullptr, nullptr);
        m_slider.SetListener(m_owner);
    }
    CreateButton(kZoomIn, u"img_btm_resize_02.png", Text(u"FULLSCREENWND_TOOLTIP_ZOOMIN"));
    CreateButton(kRotateLeft, u"btn_Btm_rotate_01.png", Text(u"FULLSCREENWND_TOOLTIP_ROTATELEFT"));
    // Made in both variants. In full screen it stays hidden unless m_balloonEnabled is set, as
    // OnSetCursor checks.
    m_balloon.Create(m_hWnd);
    CreateButton(kRotateRight, u"btn_Btm_rotate_02.png", Text(u"FULLSCREENWND_TOOLTIP_ROTATERIGHT"));
    CreateButton(kPrevious, u"btn_Btm_left_01.png", Text(u"FULLSCREENWND_TOOLTIP_PREVPICTURE"));
    CreateButton(kNext, u"btn_Btm_right_01.png", Text(u"FULLSCREENWND_TOOLTIP_NEXTPICTURE"));
    CreateButton(kBatch, u"btn_Btm_all_01.png", u"크기, 이름, 포맷을 일괄변환하기");
    CreateButton(kBasket, u"btn_Btm_photo_01.png", u"사진 바구니에 담기");
    CreateButton(kDelete, u"btn_Btm_delete_01.png", u"사진 삭제");
    CSkinMenu_AttachWindow(m_hWnd, 1, nullptr, nullptr);
    if (m_variant.fullScreen)
        UpdateButtonStates(0);
    else if (m_slider.m_hWnd)
        m_slider.AddTick(kSnapToHundred);
    return 0;
}

LRESULT CViewToolWnd::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled)
{
    CSkinMenu_DetachWindow(m_hWnd);
    KillTimer(kBasketTipTimer);
    // The balloon is a popup, not a child, and its system owner is a top-level window, so it could
    // outlive this window if it were not destroyed here.
    if (m_balloon.m_hWnd)
        m_balloon.DestroyWindow();
    // Leaves the message unhandled so that the default processing still runs.
    handled = FALSE;
    return 0;
}

void CViewToolWnd::SetOwner(HWND owner)
{
    m_owner = owner;
    if (m_slider.m_hWnd)
        m_slider.SetListener(owner);
    // The full-screen window has no use for a typed ratio.
    if (!m_variant.fullScreen)
        m_balloon.SetTarget(owner);
}

void CViewToolWnd::SetSliderRange(int minimum, int maximum)
{
    m_slider.SetRange(minimum, maximum);
}

void CViewToolWnd::SetSliderPos(int position)
{
    // std::clamp requires its lower bound not to exceed the upper, so the upper is raised to the
    // minimum if the range is inverted. With a range of 0 to 100, 130 becomes 100; with 10 to 5,
    // any position becomes 10.
    m_slider.SetPos(
        std::clamp(position, m_slider.GetRangeMin(), std::max(m_slider.GetRangeMin(), m_slider.GetRangeMax())));
}

void CViewToolWnd::ShowFitState(int fitKind)
{
    CImageButton* original = Button(kOriginal);
    CImageButton* fit = Button(kFit);
    // Kinds 0 to 3 check the fit button and 4 checks the original-size button. Any other value,
    // such as -1, unchecks both.
    const bool fits = fitKind >= 0 && fitKind <= 3;
    const bool originalSize = fitKind == 4;
    if (fit)
        fit->SetCheckState(fits ? 1 : 0);
    if (original)
        original->SetCheckState(originalSize ? 1 : 0);
}

void CViewToolWnd::ShowRatio(int position, int percent)
{
    // Only the pair -1, -1 hides the balloon. Other values update its texts but do not show it;
    // that is left to OnSetCursor.
    if (position == -1 && percent == -1)
        m_balloon.Hide();
    else
        m_balloon.SetRatio(position, percent);
}

void CViewToolWnd::SetCounterText(int part, const std::u16string& text)
{
    // Parts other than 1 and 2 are ignored. Nothing is invalidated here, so the new text appears
    // with the next paint.
    if (part == 1)
        m_counter1 = text;
    else if (part == 2)
        m_counter2 = text;
}

void CViewToolWnd::Enable(int id, bool enabled)
{
    if (CImageButton* button = Button(id))
        button->EnableWindow(enabled ? TRUE : FALSE);
}

void CViewToolWnd::UpdateButtonStates(int cloudFile)
{
    // A cloud file takes precedence over the content kind. This branch does not touch the basket
    // button, which keeps the state it had.
    if (cloudFile) {
        for (int id : { kRotateLeft, kRotateRight, kBatch, kDelete })
            Enable(id, false);
    } else if (m_contentKind == 1) {
        for (int id : { kBasket, kBatch, kRotateLeft, kRotateRight, kDelete })
            Enable(id, false);
    } else {
        for (int id : { kRotateLeft, kRotateRight, kBasket, kDelete, kBatch })
            Enable(id, true);
    }
}

void CViewToolWnd::SetContentKind(int kind)
{
    m_contentKind = kind;
    // Only kind 1 in full screen takes effect at once. Otherwise the kind is just stored for the
    // next UpdateButtonStates call.
    if (m_variant.fullScreen && kind == 1)
        UpdateButtonStates(0);
}

void CViewToolWnd::Layout()
{
    RECT client {};
    GetClientRect(&client);
    ToolWndLayoutInput in;
    in.width = client.right;
    in.height = client.bottom;
    in.fullScreen = m_variant.fullScreen;
    in.separatorWidth = m_separator.IsLoaded() ? m_separator.GetWidth() : -1;
    for (const auto& [id, button] : m_buttons) {
        // Only buttons with a window are offered to the layout, measured by one state of their
        // picture.
        if (button->m_hWnd)
            in.buttons[id] = { button->GetStateWidth(), button->GetImageHeight() };
    }
    m_layout = ComputeToolWndLayout(in);
    for (const auto& [id, at] : m_layout.at) {
        // The layout must place only ids that are in m_buttons: the index operator would add a
        // null entry for any other.
        CImageButton* button = m_buttons[id].get();
        button->SetWindowPos(
            nullptr, at.x, at.y, button->GetStateWidth(), button->GetImageHeight(), SWP_SHOWWINDOW | SWP_NOZORDER);
    }
    if (m_slider.m_hWnd)
        m_slider.SetWindowPos(nullptr, m_layout.slider.left, m_layout.slider.top, kSliderWidth, kSliderHeight,
            SWP_SHOWWINDOW | SWP_NOZORDER);
    m_hoverScreen = m_layout.hover;
    // A RECT is laid out as two POINTs, left with top and right with bottom, so each corner is
    // converted in place. Screen coordinates are needed because OnSetCursor compares them with
    // GetCursorPos.
    ClientToScreen(reinterpret_cast<POINT*>(&m_hoverScreen.left));
    ClientToScreen(reinterpret_cast<POINT*>(&m_hoverScreen.right));
}

LRESULT CViewToolWnd::OnSize(UINT, WPARAM, LPARAM, BOOL&)
{
    Layout();
    return 0;
}

void CViewToolWnd::DrawBackground(HDC dc, int width, int height)
{
    const RECT all { 0, 0, width, height };
    // A solid base, so the strip is black where the background picture is missing or transparent.
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    if (m_background.IsLoaded())
        m_background.Draw(dc, 0, 0, width, height);
    if (!m_variant.fullScreen && m_separator.IsLoaded()) {
        // Sums the widths of the three size buttons from the left margin of 11. With widths 30, 30
        // and 14 the separator lands at 11 + 74 + 9 = 94; in a strip 40 high, a separator 20 high
        // starts at y 11.
        int x = 11;
        for (int id : { kOriginal, kFit, kFitMenu }) {
            if (CImageButton* button = Button(id))
                x += button->GetStateWidth();
        }
        m_separator.Draw(dc, x + 9, (height - m_separator.GetHeight()) / 2 + 1);
    }
}

LRESULT CViewToolWnd::OnPaint(UINT, WPARAM, LPARAM, BOOL&)
{
    // Drawn into a buffer of the client area, copied out when `paint` goes.
    CSkinPaint paint(m_hWnd);
    const RECT client = paint.client();
    HDC memory = paint.dc();
    DrawBackground(memory, client.right, client.bottom);

    SetBkMode(memory, TRANSPARENT);
    SetTextColor(memory, RGB(255, 255, 255));
    RECT size1 {};
    RECT size2 {};
    HGDIOBJ oldFont
        = SelectObject(memory, m_boldFont.Get() ? HGDIOBJ(m_boldFont.Get()) : GetStockObject(DEFAULT_GUI_FONT));
    // Both texts are measured first, each in the font it is drawn with, since the pair is centred
    // as one block.
    DrawTextW(memory, m_counter1.c_str(), int(m_counter1.size()), &size1, DT_CALCRECT | DT_SINGLELINE);
    SelectObject(memory, m_normalFont.Get() ? HGDIOBJ(m_normalFont.Get()) : GetStockObject(DEFAULT_GUI_FONT));
    DrawTextW(memory, m_counter2.c_str(), int(m_counter2.size()), &size2, DT_CALCRECT | DT_SINGLELINE);
    const RECT& counter = m_layout.counter;
    const int w1 = size1.right - size1.left;
    const int w2 = size2.right - size2.left;
    // With a counter area from 200 to 300 and texts 20 and 37 wide, the block is 60 wide with its
    // gap and starts at 220. The first text spans 220 to 240 and the second 243 to 280.
    const int left = counter.left + (counter.right - counter.left - w1 - w2 - kCounterTextGap) / 2;
    RECT text1 { left, counter.top, left + w1, counter.bottom };
    RECT text2 { left + w1 + kCounterTextGap, counter.top, left + w1 + kCounterTextGap + w2, counter.bottom };
    m_counterText = { text1.left, counter.top, text2.right, counter.bottom };
    SelectObject(memory, m_boldFont.Get() ? HGDIOBJ(m_boldFont.Get()) : GetStockObject(DEFAULT_GUI_FONT));
    DrawTextW(memory, m_counter1.c_str(), int(m_counter1.size()), &text1, DT_SINGLELINE | DT_VCENTER);
    SelectObject(memory, m_normalFont.Get() ? HGDIOBJ(m_normalFont.Get()) : GetStockObject(DEFAULT_GUI_FONT));
    DrawTextW(memory, m_counter2.c_str(), int(m_counter2.size()), &text2, DT_SINGLELINE | DT_VCENTER);
    // Puts back the DC's own font, so neither member font is left selected when the paint ends.
    SelectObject(memory, oldFont);

    return 0;
}

// Draws the background off screen only to hand it to the buttons, which lie on top of it. Nothing
// is copied to the window here; OnPaint covers the whole client area itself.
LRESULT CViewToolWnd::OnEraseBkgnd(UINT, WPARAM, LPARAM, BOOL&)
{
    RECT client {};
    GetClientRect(&client);
    HDC screen = ::GetDC(m_hWnd);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, std::max<int>(client.right, 1), std::max<int>(client.bottom, 1));
    HGDIOBJ old = SelectObject(memory, bitmap);
    DrawBackground(memory, client.right, client.bottom);
    for (const auto& [id, button] : m_buttons) {
        // The DC and its bitmap are deleted after this loop, so a button can read them only during
        // the call.
        if (button->m_hWnd)
            button->CreateBackgroundDC(memory);
    }
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ::ReleaseDC(m_hWnd, screen);
    return 0;
}

// Returns a new menu that the caller must destroy.
HMENU CViewToolWnd::BuildFitMenu() const
{
    HMENU menu = CreatePopupMenu();
    for (int i = 0; i < 4; ++i)
        AppendMenuW(menu, MF_STRING, UINT_PTR(kFitMenuIds[i]), kFitMenuTexts[i]);
    // Settings given to this window come before the application's own.
    CZPRegData* settings = m_settings ? m_settings : AppSettings();
    // Without settings, -1 leaves every item unmarked.
    const int last = settings ? settings->GetLastHowToFitShowingPhoto() : -1;
    // Values 0 to 3 stand for 32840 to 32843.
    if (last >= 0 && last <= 3)
        CheckMenuRadioItem(menu, UINT(kFitMenuIds[1]), UINT(kFitMenuIds[3]), UINT(32840 + last), MF_BYCOMMAND);
    return menu;
}

void CViewToolWnd::ShowFitMenu()
{
    CImageButton* button = Button(kFitMenu);
    if (!button)
        return;
    HMENU menu = BuildFitMenu();
    RECT r {};
    button->GetWindowRect(&r);
    // The menu opens from the button's bottom-right corner, moved onto the monitor if that point
    // lies outside.
    const POINT at = ClampPointToMonitor({ r.right, r.bottom });
    // The owner receives the chosen command, not this window. The call returns once the menu has
    // closed, so destroying it afterwards is in order.
    TrackPopupMenu(menu, TPM_RIGHTBUTTON, at.x, at.y, 0, m_owner, nullptr);
    DestroyMenu(menu);
}

LRESULT CViewToolWnd::OnCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled)
{
    const int id = LOWORD(wParam);
    // Only plain clicks have a zero notification code; other notifications go on to default
    // handling.
    if (HIWORD(wParam) != 0) {
        handled = FALSE;
        return 0;
    }
    if (id == kFitMenu) {
        ShowFitMenu();
        return 0;
    }
    if (id >= 342 && id <= 399) {
        // Focus moves to the page view so that keys work on the photo again after a click. The
        // command is posted, so the owner acts on it after this handler has returned.
        if (m_pageView)
            ::SetFocus(m_pageView);
        ::PostMessageW(m_owner, WM_COMMAND, WPARAM(id), 0);
        return 0;
    }
    handled = FALSE;
    return 0;
}

LRESULT CViewToolWnd::OnSetCursor(UINT, WPARAM, LPARAM lParam, BOOL& handled)
{
    // The high word is the mouse message behind the request, so presses and releases do not open
    // the balloon.
    if (HIWORD(lParam) != WM_MOUSEMOVE || (m_variant.fullScreen && !m_balloonEnabled)) {
        handled = FALSE;
        return 0;
    }
    // Moving the window changes the hover rectangle's screen position without a size message, so
    // it is computed afresh before the test.
    Layout();
    POINT cursor {};
    GetCursorPos(&cursor);
    if (PtInRect(&m_hoverScreen, cursor) && m_balloon.m_hWnd && !m_balloon.IsWindowVisible()) {
        // With the hover area's top at 600, the balloon spans 582 to 610: 28 high and overlapping
        // the area by 10 pixels, so the cursor can pass between them without a gap.
        const RECT at { m_hoverScreen.left, m_hoverScreen.top - kBalloonAbove, m_hoverScreen.right,
            m_hoverScreen.top + kBalloonBelow };
        RECT slider {};
        if (m_slider.m_hWnd)
            m_slider.GetWindowRect(&slider);
        m_balloon.Show(at, slider, m_settings ? m_settings : AppSettings());
    }
    // A nonzero answer ends cursor processing and leaves the current pointer as it is.
    return 1;
}

LRESULT CViewToolWnd::OnBasketTip(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    CImageButton* basket = Button(kBasket);
    // While a tip is still up, further requests are dropped and do not extend its time.
    if (wParam != 1 || m_basketTipShowing || !basket)
        return 0;
    basket->SetToolTip(u"사진이 바구니에 담겼습니다.", 500, 1, 0, 1);
    basket->ShowToolTip();
    SetTimer(kBasketTipTimer, kBasketTipMs);
    m_basketTipShowing = 1;
    return 0;
}

LRESULT CViewToolWnd::OnTimer(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    // Killing the timer at its first tick makes it a one-shot, and clearing the flag lets the next
    // basket tip appear.
    KillTimer(kBasketTipTimer);
    m_basketTipShowing = 0;
    if (wParam == kBasketTipTimer) {
        if (CImageButton* basket = Button(kBasket))
            basket->HideToolTip();
    }
    return 0;
}

} // namespace viewer
