/*
 * Shows the zoom percentage in a small popup, takes a typed one and toggles the ratio lock.
 * SetRatio stores the texts and thumb position, and Show places the window and starts a timer that
 * hides it when the cursor is elsewhere. Draw also records the check's rectangle, which
 * OnLButtonUp tests, so the check answers clicks only after a first paint. A click on the number
 * opens the edit child, whose keys come back to OnEditKey; Enter posts the value to the window
 * given by SetTarget.
 */
#include "imageview/toolwnd/CImageRatioBalloon.h"

#include "common/settings/CZPRegData.h"
#include "gdiplus.h"
#include "imageview/toolwnd/ToolWndLayout.h"
#include "imageview/window/PhotoMenuHost.h"
#include "winuserpaint.h"
#include "xamlui/ZipManager.h"

#include <string>

namespace viewer {

using namespace common;

namespace {

constexpr char16_t kFolder[] = u"/Assets/Images/Main/Slider/RatioBalloon/";
// COLORREF keeps red in the low byte: 0x544A46 is red 0x46, green 0x4A, blue 0x54.
constexpr COLORREF kBackground = 0x544A46;
constexpr COLORREF kFieldFrame = 0x161616;
constexpr COLORREF kFieldFill = 0x342E2C;
constexpr int kEditId = 1;
constexpr int kEditLimit = 4;
constexpr int kLineX = 45;
constexpr int kCheckX = 51;
constexpr int kCheckY = 4;
constexpr int kLabelY = 5;
constexpr int kHoverBelow = 20;
constexpr int kHoverSideWhileDragging = 300;

PopupMenuCommandSink& Sink()
{
    static PopupMenuCommandSink sink;
    return sink;
}

bool LoadImage(CGDIPImage& image, const char16_t* name)
{
    // A missing picture leaves the image unloaded. Draw checks each one and leaves out what is not
    // there.
    const ATL::CImage* picture = XamlUi::ZipManager::GetInstance()->GetCImage(std::u16string(kFolder) + name);
    return picture && image.Load(picture, Gdiplus::ImageFormatPNG);
}

std::u16string Ascii(const std::string& text)
{
    return std::u16string(text.begin(), text.end());
}

} // namespace

void SetPopupMenuCommandSink(PopupMenuCommandSink sink)
{
    Sink() = std::move(sink);
}

CImageRatioBalloon::CImageRatioBalloon() = default;

CImageRatioBalloon::~CImageRatioBalloon()
{
    // The window goes while the members its handlers use still exist.
    if (m_hWnd)
        DestroyWindow();
}

HWND CImageRatioBalloon::Create(HWND parent)
{
    m_parent = parent;
    RECT none {};
    // Created empty and without WS_VISIBLE; Show gives it its place and size.
    return CWindowImpl<CImageRatioBalloon>::Create(parent, &none, u"", WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0);
}

LRESULT CImageRatioBalloon::OnCreate(UINT, WPARAM, LPARAM, BOOL&)
{
    m_font.Acquire(8, FW_NORMAL, 0);
    LoadImage(m_box, u"img_layer_box_01.png");
    LoadImage(m_arrow, u"img_Layer_arrow_01.png");
    LoadImage(m_line, u"img_Layer_line_01.png");
    LoadImage(m_checkOn, u"btn_Btm_check_on.png");
    LoadImage(m_checkOff, u"btn_Btm_check_off.png");
    LoadImage(m_sizeLabel, u"img_btm_size_04.png");
    RECT none {};
    m_edit.Create(m_hWnd, &none, u"",
        WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_TABSTOP | ES_NUMBER | ES_AUTOHSCROLL, 0, kEditId);
    if (m_edit.m_hWnd) {
        m_edit.SendMessage(EM_LIMITTEXT, kEditLimit, 0);
        if (m_font.Get())
            m_edit.SendMessage(WM_SETFONT, WPARAM(m_font.Get()), 0);
    }
    return 0;
}

void CImageRatioBalloon::SetRatio(int position, int percent)
{
    m_position = position;
    // For 75 the label reads "75%", while the edit gets "75" because it accepts digits only.
    m_percentText = Ascii(std::to_string(percent)) + u"%";
    m_editText = Ascii(std::to_string(percent));
    if (m_hWnd && IsWindowVisible())
        Invalidate(FALSE);
}

void CImageRatioBalloon::Show(const RECT& rect, const RECT& slider, CZPRegData* settings)
{
    m_settings = settings;
    // Kept relative to the balloon's left and bottom edges: with rect.left 400 and rect.bottom
    // 610, a slider at 430, 612 is stored as 30, 2.
    m_slider
        = { slider.left - rect.left, slider.top - rect.bottom, slider.right - rect.left, slider.bottom - rect.bottom };
    // Shown without activation, so hovering does not take the keyboard focus from the viewer.
    SetWindowPos(nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
        SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOZORDER);
    RECT client {};
    GetClientRect(&client);
    // The region's right and bottom edges are exclusive, hence the extra pixel. The system owns
    // the region once it is set, so it is not deleted here.
    SetWindowRgn(m_hWnd, CreateRoundRectRgn(0, 0, client.right + 1, client.bottom + 1, 3, 3), TRUE);
    SetTimer(kWatchTimer, kWatchMs);
}

void CImageRatioBalloon::Hide()
{
    if (!m_hWnd)
        return;
    KillTimer(kWatchTimer);
    ShowWindow(SW_HIDE);
}

RECT CImageRatioBalloon::NumberField() const
{
    RECT client {};
    if (m_hWnd)
        ::GetClientRect(m_hWnd, &client);
    // For a balloon 28 high this is 4, 3 to 42, 20. The edit opened in OnLButtonUp covers 6, 5 to
    // 40, 18, which leaves 2 pixels of frame and fill on every side.
    return { 4, 3, 42, client.bottom - 8 };
}

LRESULT CImageRatioBalloon::OnTimer(UINT, WPARAM wParam, LPARAM, BOOL& handled)
{
    if (wParam != kWatchTimer) {
        handled = FALSE;
        return 0;
    }
    RECT watch {};
    GetWindowRect(&watch);
    // The strip below lets the cursor move down from the balloon without closing it.
    watch.bottom += kHoverBelow;
    // A negative key state means the button is down. The wide side margins keep the balloon open
    // while a drag carries the cursor past its ends.
    if (GetKeyState(VK_LBUTTON) < 0) {
        watch.left -= kHoverSideWhileDragging;
        watch.right += kHoverSideWhileDragging;
    }
    POINT cursor {};
    GetCursorPos(&cursor);
    if (!PtInRect(&watch, cursor))
        Hide();
    return 0;
}

void CImageRatioBalloon::Draw(HDC dc, const RECT& client)
{
    HBRUSH background = CreateSolidBrush(kBackground);
    FillRect(dc, &client, background);
    DeleteObject(background);
    if (m_box.IsLoaded())
        m_box.Draw(dc, 0, 0, client.right, client.bottom);
    if (m_arrow.IsLoaded()) {
        const RECT slider { m_slider.left, 0, m_slider.right, 0 };
        m_arrow.Draw(dc, BalloonArrowX(m_position, slider, m_arrow.GetWidth()), client.bottom - m_arrow.GetHeight());
    }
    const RECT field = NumberField();
    if (IsEditShown()) {
        HBRUSH frame = CreateSolidBrush(kFieldFrame);
        HBRUSH fill = CreateSolidBrush(kFieldFill);
        FillRect(dc, &field, frame);
        RECT inner = field;
        // Filling again one pixel further in leaves a one-pixel frame around the field.
        InflateRect(&inner, -1, -1);
        FillRect(dc, &inner, fill);
        DeleteObject(frame);
        DeleteObject(fill);
    } else {
        RECT text { 0, 0, kLineX, client.bottom - 5 };
        const int mode = SetBkMode(dc, TRANSPARENT);
        const COLORREF colour = SetTextColor(dc, RGB(255, 255, 255));
        HGDIOBJ old = m_font.Get() ? SelectObject(dc, m_font.Get()) : nullptr;
        DrawTextW(dc, m_percentText.c_str(), int(m_percentText.size()), &text, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
        if (old)
            SelectObject(dc, old);
        SetTextColor(dc, colour);
        SetBkMode(dc, mode);
    }
    if (m_line.IsLoaded())
        m_line.Draw(dc, kLineX, 5);
    // The setting is read at every draw, so after the lock command a repaint is enough to show its
    // state. Without settings the check is drawn as off.
    const CGDIPImage& check = m_settings && m_settings->GetLockShowingPhoto() ? m_checkOn : m_checkOff;
    int labelLeft = kCheckX;
    if (check.IsLoaded()) {
        check.Draw(dc, kCheckX, kCheckY);
        labelLeft += check.GetWidth() + 2;
    }
    int labelRight = labelLeft;
    int labelHeight = 0;
    if (m_sizeLabel.IsLoaded()) {
        m_sizeLabel.Draw(dc, labelLeft, kLabelY);
        labelRight += m_sizeLabel.GetWidth();
        labelHeight = m_sizeLabel.GetHeight();
    }
    // The check, the 2-pixel gap and the label form one click target. With a check 13 wide and a
    // label 40 wide it runs from x 51 to 106.
    m_checkRect = { kCheckX, kCheckY, labelRight, kCheckY + labelHeight };
}

LRESULT CImageRatioBalloon::OnPaint(UINT, WPARAM, LPARAM, BOOL&)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(&ps);
    RECT client {};
    GetClientRect(&client);
    HDC memory = CreateCompatibleDC(dc);
    // At least one pixel each way, because a zero size would yield a monochrome bitmap.
    HBITMAP bitmap = CreateCompatibleBitmap(dc, std::max<int>(client.right, 1), std::max<int>(client.bottom, 1));
    HGDIOBJ old = SelectObject(memory, bitmap);
    Draw(memory, client);
    BitBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
    // A bitmap still selected into a DC cannot be deleted, so the old one goes back first.
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    EndPaint(&ps);
    return 0;
}

LRESULT CImageRatioBalloon::OnLButtonUp(UINT, WPARAM, LPARAM lParam, BOOL&)
{
    const POINT p { short(LOWORD(lParam)), short(HIWORD(lParam)) };
    const RECT field = NumberField();
    if (PtInRect(&m_checkRect, p)) {
        // The photo menus carry out the lock unless another sink was installed.
        if (Sink())
            Sink()(kCmdLockRatio);
        else
            DispatchPhotoMenuCommand(kCmdLockRatio);
        Invalidate(FALSE);
    } else if (!IsEditShown() && PtInRect(&field, p) && m_edit.m_hWnd) {
        RECT client {};
        GetClientRect(&client);
        m_edit.SetWindowPos(nullptr, 6, 5, 34, client.bottom - 15, SWP_NOZORDER | SWP_SHOWWINDOW);
        m_edit.SetWindowText(m_editText.c_str());
        // Everything is selected, so the first digit typed replaces the old value.
        m_edit.SendMessage(EM_SETSEL, 0, -1);
        m_edit.SendMessage(EM_SCROLLCARET, 0, 0);
        m_edit.SetFocus();
        Invalidate(FALSE);
        // Returns early to leave the focus in the edit; the other clicks fall through and give it
        // back to the root owner window.
        return 0;
    }
    if (HWND top = ::GetAncestor(m_hWnd, GA_ROOTOWNER))
        ::SetFocus(top);
    return 0;
}

void CImageRatioBalloon::HideEdit()
{
    if (m_edit.m_hWnd)
        m_edit.ShowWindow(SW_HIDE);
}

LRESULT CImageRatioBalloon::OnEditKey(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    if (wParam == VK_RETURN) {
        WCHAR text[16] {};
        m_edit.GetWindowText(text, 16);
        const std::u16string typed(text);
        int percent = 0;
        // Reads the leading digits. The edit limits typing to four characters, so the value stays
        // within 9999 and cannot overflow. Empty text or "0" gives 0, which posts nothing but
        // still closes the balloon.
        for (char16_t c : typed) {
            if (c < u'0' || c > u'9')
                break;
            percent = percent * 10 + (c - u'0');
        }
        if (percent > 0) {
            ::PostMessageW(m_target, kMsgRatioTyped, WPARAM(percent), LPARAM(m_hWnd));
            Invalidate(FALSE);
        }
        HideEdit();
        Hide();
    } else if (wParam == VK_ESCAPE) {
        HideEdit();
    }
    return 0;
}

LRESULT CImageRatioBalloon::OnCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled)
{
    // Losing the focus closes the edit without posting what was typed.
    if (LOWORD(wParam) == kEditId && HIWORD(wParam) == EN_KILLFOCUS) {
        HideEdit();
        return 0;
    }
    handled = FALSE;
    return 0;
}

LRESULT CImageRatioBalloon::OnCtlColorEdit(UINT, WPARAM wParam, LPARAM lParam, BOOL& handled)
{
    // The edit colours itself.
    if (!m_edit.m_hWnd || HWND(lParam) != m_edit.m_hWnd) {
        handled = FALSE;
        return 0;
    }
    // Reflected to the control, whose answer is the brush the system paints the edit's background
    // with.
    return m_edit.SendMessage(OCM_CTLCOLOREDIT, wParam, lParam);
}

} // namespace viewer
