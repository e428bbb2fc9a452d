/*
 * Supplies what the side bar's content panels share: window creation, fonts, OK and cancel
 * buttons, slider rows with balloons, painting and pop-up menus. Creation calls BuildControls,
 * then registers the panel as a listener and adds the two buttons; sizing, painting and commands
 * likewise call LayoutControls, PaintContent, OnOk and OnCancel at fixed points. Sliders report to
 * the panel window, which passes their messages to OnSlider. Destruction undoes the registrations
 * and closes the balloons, which are tracked by pointer in m_balloons.
 */
#include "ContentBaseWnd.h"
#include "lists/ListScrollSets.h"

#include "PanelHub.h"
#include "SkinPaint.h"
#include "atlimage.h"
#include "gdiplus.h"
#include "menu/CSkinMenu.h"
#include "xamlui/ZipManager.h"

#include <algorithm>

using namespace skin;

namespace editor::panels {

namespace {

constexpr DWORD kPanelStyle = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_TABSTOP;
constexpr DWORD kControlStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
constexpr UINT kButtonStateValue = 36;
constexpr int kSliderControlId = 1;

constexpr char16_t kOkImage[] = u"/Assets/Images/editor/sidebar/content/btn_right_ok_01.png";
constexpr char16_t kCancelImage[] = u"/Assets/Images/editor/sidebar/content/btn_right_cancel_01.png";
constexpr char16_t kMinusImage[] = u"/Assets/Images/editor/slider/btn_right_minus_01.png";
constexpr char16_t kPlusImage[] = u"/Assets/Images/editor/slider/btn_right_plus_01.png";
constexpr char16_t kSliderFolder[] = u"/Assets/Images/editor/slider/";
constexpr char16_t kBalloonBody[] = u"/Assets/Images/Main/Slider/RatioBalloon/img_layer_box_02.png";
constexpr char16_t kBalloonBodyWide[] = u"/Assets/Images/Main/Slider/RatioBalloon/img_layer_box_03.png";
constexpr char16_t kBalloonArrow[] = u"/Assets/Images/Main/Slider/RatioBalloon/img_layer_arrow_02.png";

CImage* SliderImage(const char16_t* name)
{
    return XamlUi::ZipManager::GetInstance()->GetCImage(std::u16string(kSliderFolder) + name);
}

// The comparison is strict: { 0, 0, -1, -1 } counts as empty, but a zero-sized { 0, 0, 0, 0 } does
// not.
bool IsEmptyRect(const RECT& r) { return r.right < r.left || r.bottom < r.top; }

} // namespace

ContentBaseWnd::~ContentBaseWnd()
{
    if (m_hWnd && ::IsWindow(m_hWnd))
        DestroyWindow();
}

HWND ContentBaseWnd::Create(HWND parent, int width)
{
    RECT rect { 0, 0, width <= 0 ? kDefaultSize : width, PanelHeight() };
    // The font must be ready before the window, because the WM_CREATE handler already hands it to
    // the controls.
    m_font.Acquire(8, FW_NORMAL, 0);
    return CWindowImpl<ContentBaseWnd>::Create(parent, rect, u"", kPanelStyle, 0);
}

LRESULT ContentBaseWnd::OnCreateMessage(UINT, WPARAM, LPARAM, BOOL&)
{
    CSkinMenu_AttachWindow(m_hWnd, 1, MenuDrawCallback(), MenuMeasureCallback());
    BuildControls();
    Register();
    if (m_font.Get())
        SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_font.Get()), TRUE);
    // An inverted rectangle asks CreateImageButton to take the size from the picture. These two
    // buttons come after the panel's WM_SETFONT and receive the font in that method instead.
    const RECT fromImage { 0, 0, -1, -1 };
    CreateImageButton(m_ok, fromImage, kIdOk, kOkImage);
    CreateImageButton(m_cancel, fromImage, kIdCancel, kCancelImage);
    if (!m_cancelShown)
        m_cancel.ShowWindow(SW_HIDE);
    ShowButtons(m_buttonsShown != 0);
    return 0;
}

void ContentBaseWnd::Register()
{
    if (IImageEditWindow* window = PanelHub::GetImageEditWindow())
        window->AddListener(this);
    if (IEditThumbList* list = PanelHub::GetEditThumbList())
        list->AddFileChangeListener(this);
}

// Must mirror Register, since the listener lists were given a pointer to this object.
void ContentBaseWnd::Unregister()
{
    if (IImageEditWindow* window = PanelHub::GetImageEditWindow())
        window->RemoveListener(this);
    if (IEditThumbList* list = PanelHub::GetEditThumbList())
        list->RemoveFileChangeListener(this);
}

// Releases what creation set up. The balloons are closed first and their pointers dropped;
// clearing handled lets the default processing of WM_DESTROY go on.
LRESULT ContentBaseWnd::OnDestroyMessage(UINT, WPARAM, LPARAM, BOOL& handled)
{
    CSkinMenu_DetachWindow(m_hWnd);
    for (CBalloonCtrl* balloon : m_balloons)
        if (balloon->m_hWnd && ::IsWindow(balloon->m_hWnd))
            balloon->DestroyWindow();
    m_balloons.clear();
    m_fontList.reset();
    Unregister();
    m_font.Release();
    handled = FALSE;
    return 0;
}

LRESULT ContentBaseWnd::OnSizeMessage(UINT, WPARAM, LPARAM, BOOL&)
{
    LayoutControls();
    LayoutButtons();
    return 0;
}

// Makes the font list on first use and keeps it only if its creation succeeds, so a failure leaves
// the next call free to try again. Later calls reuse the kept list, and their button and listener
// arguments then have no effect.
void ContentBaseWnd::OpenFontList(HWND button, IFontListNotify* listener)
{
    if (!m_fontList) {
        std::unique_ptr<IFontList> made = PanelHub::MakeFontList();
        if (!made || !made->Create(button, u"굴림", listener))
            return;
        m_fontList = std::move(made);
    }
    m_fontList->SetOwnerWindow(m_hWnd);
    m_fontList->Show();
}

std::u16string ContentBaseWnd::FaceName(const std::u16string& face)
{
    // LF_FACESIZE is 32 with the terminator, so at most 31 characters are kept.
    return face.substr(0, LF_FACESIZE - 1);
}

// Moves the buttons without resizing them, as their size comes from their pictures. In a client
// area of 230 by 300, OK goes to (115 - 27, 272) = (88, 272) and cancel to (171, 279).
void ContentBaseWnd::LayoutButtons()
{
    RECT client {};
    GetClientRect(&client);
    const int w = client.right - client.left;
    if (m_ok.m_hWnd)
        m_ok.SetWindowPos(nullptr, w / 2 - 27, client.bottom - 28, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (m_cancel.m_hWnd)
        m_cancel.SetWindowPos(
            nullptr, client.right - 59, client.bottom - 21, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Cancel needs both the argument and m_cancelShown. Only the windows change here; m_buttonsShown,
// which decides whether the separator is drawn, stays as it is.
void ContentBaseWnd::ShowButtons(bool show)
{
    const int command = show ? SW_SHOW : SW_HIDE;
    if (m_ok.m_hWnd)
        m_ok.ShowWindow(command);
    if (m_cancel.m_hWnd)
        m_cancel.ShowWindow(show && m_cancelShown ? SW_SHOW : SW_HIDE);
}

LRESULT ContentBaseWnd::OnPaintMessage(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    CSkinPaint paint(m_hWnd, reinterpret_cast<HDC>(wParam));
    HDC dc = paint.dc();
    HBRUSH brush = CreateSolidBrush(kBackground);
    FillRect(dc, &paint.client(), brush);
    DeleteObject(brush);
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    // PaintContent can rely on transparent text and the panel font being selected; both are put
    // back before the paint object ends.
    HGDIOBJ oldFont = m_font.Get() ? SelectObject(dc, m_font.Get()) : nullptr;
    PaintContent(dc);
    DrawButtonSeparator(dc);
    if (oldFont)
        SelectObject(dc, oldFont);
    SetBkMode(dc, oldMode);
    return 0;
}

LRESULT ContentBaseWnd::OnActivateMessage(UINT, WPARAM wParam, LPARAM lParam, BOOL&)
{
    OnActivate(wParam != 0, lParam == 1);
    return 0;
}

LRESULT ContentBaseWnd::OnSliderMessage(UINT message, WPARAM wParam, LPARAM lParam, BOOL&)
{
    OnSlider(message, static_cast<int>(wParam), reinterpret_cast<HWND>(lParam));
    return 0;
}

LRESULT ContentBaseWnd::OnOkCancelCommand(WORD, WORD id, HWND control, BOOL&)
{
    // A command from the button itself carries its window; the panel's own steps do not.
    const bool fromButton = control != nullptr;
    if (id == kIdOk)
        OnOk(fromButton);
    else if (id == kIdCancel)
        OnCancel(fromButton);
    return 0;
}

void ContentBaseWnd::DrawButtonSeparator(HDC dc) const
{
    if (m_buttonsShown != 1)
        return;
    RECT client {};
    ::GetClientRect(m_hWnd, &client);
    DrawBottomSeparator(dc, client.bottom - kButtonSeparatorAbove);
}

// Draws two one-pixel lines, the darker at y and the lighter below it. FillRect leaves out the
// bottom edge, so y = 100 fills rows 100 and 101.
void ContentBaseWnd::DrawBottomSeparator(HDC dc, int y) const
{
    RECT client {};
    ::GetClientRect(m_hWnd, &client);
    const COLORREF colours[2] { RGB(197, 197, 197), RGB(232, 232, 232) };
    for (int i = 0; i < 2; ++i) {
        RECT line { client.left, y + i, client.right, y + i + 1 };
        HBRUSH brush = CreateSolidBrush(colours[i]);
        FillRect(dc, &line, brush);
        DeleteObject(brush);
    }
}

// A width or height of -1 takes that dimension from the picture, each independently. The picture
// is borrowed from the package and not freed here; a missing one draws nothing.
void ContentBaseWnd::DrawZipImage(HDC dc, const std::u16string& asset, int x, int y, int width, int height)
{
    Gdiplus::Image* image = XamlUi::ZipManager::GetInstance()->GetImage(asset);
    if (!image)
        return;
    const int w = width == -1 ? static_cast<int>(image->GetWidth()) : width;
    const int h = height == -1 ? static_cast<int>(image->GetHeight()) : height;
    Gdiplus::Graphics graphics(dc);
    graphics.DrawImage(image, x, y, w, h);
}

// Does nothing for a button that already has a window. With an empty rectangle the button starts
// at 80 by 20 and is then fitted to its picture; if the picture is missing, it keeps that size.
void ContentBaseWnd::CreateImageButton(
    CImageButton& button, RECT rect, int id, const std::u16string& asset, POINT offset)
{
    if (button.m_hWnd)
        return;
    const bool fromImage = IsEmptyRect(rect);
    if (fromImage)
        rect = { rect.left, rect.top, rect.left + 80, rect.top + 20 };
    button.Create(m_hWnd, rect, u"", kControlStyle, 0, static_cast<UINT>(id));
    button.SetCommandId(id);
    if (m_font.Get())
        button.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_font.Get()), TRUE);
    button.SetStateValue(kButtonStateValue);
    button.SetOffset(offset);
    CImage* image = XamlUi::ZipManager::GetInstance()->GetCImage(asset);
    if (!image)
        return;
    button.SetImage(image, Gdiplus::ImageFormatPNG, 4);
    // The picture holds four equal parts side by side, so a picture 216 pixels wide gives a button
    // 54 wide.
    if (fromImage)
        button.SetWindowPos(nullptr, 0, 0, image->GetWidth() / 4, image->GetHeight(),
            SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void ContentBaseWnd::CreateSliderRow(SliderRow& row, int y, int minusId, int plusId, SliderStyle style)
{
    CreateSlider(row, { 17, y, 213, y + 15 }, minusId, plusId, style);
}

// Puts the minus and plus buttons at the ends and the slider between them. For the row from 17 to
// 213, minus takes 17 to 31, the slider 36 to 194 and plus 199 to 213, which leaves gaps of 5
// pixels.
void ContentBaseWnd::CreateSlider(SliderRow& row, RECT b, int minusId, int plusId, SliderStyle style)
{
    if (row.slider.m_hWnd)
        return;
    CreateImageButton(row.minus, { b.left, b.top, b.left + 14, b.top + 15 }, minusId, kMinusImage);
    CreateImageButton(row.plus, { b.right - 14, b.top, b.right, b.top + 15 }, plusId, kPlusImage);
    RECT place { b.left + 19, b.top + 1, b.right - 19, b.top + 13 };
    // Sliders made here share one control id, so a handler has to tell them apart by the window
    // handle in lParam.
    row.slider.Create(m_hWnd, place, u"", kControlStyle | WS_TABSTOP, 0, kSliderControlId);
    if (style == SliderStyle::ColorBar) {
        row.slider.SetColorBarImages(SliderImage(u"img_right_colorbar_m.png"), SliderImage(u"img_right_colorbar_r.png"),
            SliderImage(u"img_right_colorbar_l.png"), SliderImage(u"btn_right_controller_01.png"),
            SliderImage(u"slider_bg.png"));
    } else {
        row.slider.SetImages(SliderImage(u"img_right_bar_off_03.png"), SliderImage(u"img_right_bar_off_01.png"),
            SliderImage(u"img_right_bar_off_04.png"), SliderImage(u"img_right_bar_on_03.png"),
            SliderImage(u"img_right_bar_on_01.png"), SliderImage(u"img_right_bar_on_04.png"),
            SliderImage(u"btn_right_controller_01.png"), SliderImage(u"slider_bg.png"),
            SliderImage(u"img_right_bar_off_02.png"), SliderImage(u"img_right_bar_on_02.png"));
    }
}

void ContentBaseWnd::CreateRatioBalloon(CTextBalloonCtrl& balloon, CSkinSliderEx& slider, SIZE size, bool wide)
{
    if (balloon.m_hWnd)
        return;
    balloon.CreateBalloonFont(slider.m_hWnd);
    // Only the pointer is kept, so the balloon object must live until the panel's WM_DESTROY,
    // where its window is closed.
    m_balloons.push_back(&balloon);
    XamlUi::ZipManager* package = XamlUi::ZipManager::GetInstance();
    balloon.SetImages(package->GetImage(wide ? kBalloonBodyWide : kBalloonBody), package->GetImage(kBalloonArrow));
    if (m_font.Get() && balloon.m_hWnd)
        balloon.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_font.Get()), TRUE);
    balloon.SetBalloonSize(size.cx, size.cy);
    balloon.SetVerticalOffset(-1);
    slider.SetBalloon(&balloon);
}

// Needs a slider that already has its window. The rectangle stored in the row is a snapshot in
// client coordinates and does not follow a later move.
void ContentBaseWnd::SetupSlider(SliderRow& row, int minimum, int maximum, int position)
{
    row.slider.SetListener(m_hWnd);
    row.slider.SetRange(minimum, maximum);
    row.slider.SetPos(position);
    row.rect = GetChildRectInClient(row.slider.m_hWnd);
}

// Keeps the step inside the range: at 98 with a maximum of 100, a step of 5 gives 100.
int ContentBaseWnd::StepPosition(const CSkinSlider& slider, int delta)
{
    return std::clamp(slider.GetPos() + delta, slider.GetRangeMin(), slider.GetRangeMax());
}

// Moves the slider and shows its balloon for two seconds, but sends the panel no change message
// itself; the caller gets the new position to apply.
int ContentBaseWnd::StepRow(SliderRow& row, int delta)
{
    const int position = StepPosition(row.slider, delta);
    row.slider.SetPos(position);
    row.slider.ShowBalloon(2000);
    return position;
}

void ContentBaseWnd::StepAsRelease(SliderRow& row, int delta)
{
    const int value = StepPosition(row.slider, delta);
    // Sent in the form OnSliderMessage unpacks, and before SetPos, so while the panel handles the
    // message the slider still holds its old position.
    SendMessage(WM_SKINSLIDER_CHANGED, static_cast<WPARAM>(value), reinterpret_cast<LPARAM>(row.slider.m_hWnd));
    row.slider.SetPos(value);
    row.slider.ShowBalloon(2000);
}

// Shows the windows stored under the key and hides the rest; a key that is not in the map hides
// them all.
void ContentBaseWnd::ShowMappedControl(int key)
{
    for (const auto& [k, window] : m_controlMap)
        ::ShowWindow(window, k == key ? SW_SHOW : SW_HIDE);
}

// GetWindowRect answers in screen coordinates, so both corners are converted to the panel's client
// area as two points.
RECT ContentBaseWnd::GetChildRectInClient(HWND child) const
{
    RECT r {};
    if (child && ::IsWindow(child))
        ::GetWindowRect(child, &r);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

bool ContentBaseWnd::IsLive() const
{
    // IsWindowVisible also fails when a parent is hidden, so a panel inside a hidden side bar is
    // not live.
    return m_hWnd && ::IsWindow(m_hWnd) && ::IsWindowVisible(m_hWnd) && m_editable == 1;
}

// Opens the menu at the lower left corner of the anchor. The choice is not returned here but
// reaches the panel as WM_COMMAND, so entry ids must fit in 16 bits; id 0 makes a separator.
void ContentBaseWnd::TrackMenu(HWND anchor, const std::vector<MenuEntry>& entries)
{
    HMENU menu = CreatePopupMenu();
    for (const MenuEntry& e : entries)
        if (e.id == 0)
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        else
            AppendMenuW(menu, MF_STRING, static_cast<UINT_PTR>(e.id), e.label.c_str());
    RECT r {};
    ::GetClientRect(anchor, &r);
    POINT corner { r.left, r.bottom };
    ::ClientToScreen(anchor, &corner);
    TrackPopupMenu(menu, TPM_LEFTBUTTON, corner.x, corner.y, 0, m_hWnd, nullptr);
    PostMessage(WM_NULL);
    DestroyMenu(menu);
}

void ContentBaseWnd::AttachGridScroll(CSkinScrollWnd& frame, HWND grid)
{
    // The frame is shown, without activating it, only once it has attached to the grid.
    if (frame.Attach(grid, editorlists::GridScrollSet()))
        frame.ShowWindow(SW_SHOWNA);
}

void ContentBaseWnd::SendStatistic(int kind, int index, bool send) const
{
    if (send)
        PanelHub::SendStatistic(kind, index);
}

} // namespace editor::panels
