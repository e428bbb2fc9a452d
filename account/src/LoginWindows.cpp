/*
 * Paints the skinned controls of a sign-in dialog and a message window laid over that dialog. The
 * message window keeps a list of drawers: its creation adds the backdrop, panel and frame,
 * SetMessage appends the picture and text, and painting runs through the list in order, so
 * insertion order is stacking order. The check box and edit classes take over single window
 * messages and leave others to the default handling. The OK button, Enter and Escape all end in
 * Close, which tells the owner window before the message window is destroyed.
 */
#include "account/LoginWindows.h"

#include "atlgdi.h"
#include "common/text/CStringResourceMgr.h"
#include "winuser.h"
#include "winuserpaint.h"
#include "xamlui/ZipManager.h"

using namespace common;

namespace account {

namespace {

constexpr COLORREF kPanelFrame = RGB(115, 120, 128);

// The dialog under the message, darkened when drawn: the dialog shows through. The dialog
// paints itself into the copy (a dialog not shown yet gives its login picture), so nothing
// depends on what the screen shows at that moment.
class CAlphaBgDrawer : public IUIDrawer {
public:
    CAlphaBgDrawer(HWND dialog, int width, int height)
        : m_width(width)
        , m_height(height)
    {
        HDC display = GetDC(nullptr);
        // The bitmap is made from the screen DC, not from the new memory DC: a fresh memory DC
        // holds a monochrome bitmap, and one compatible with it would lose the colours.
        m_copy = CreateCompatibleBitmap(display, m_width, m_height);
        HDC mem = CreateCompatibleDC(display);
        HGDIOBJ old = SelectObject(mem, m_copy);
        if (::IsWindowVisible(dialog)) {
            PrintWindow(dialog, mem, 0);
        } else if (ATL::CImage* box = LoginPicture(u"/Assets/Images/Login/login_box.png")) {
            CGDIPImage image;
            image.Load(box, Gdiplus::ImageFormatPNG);
            DrawGdiplusImage(mem, &image, 0, 0);
        }
        // A bitmap can be selected into only one DC at a time, so it is released here before Draw
        // selects it into another.
        SelectObject(mem, old);
        DeleteDC(mem);
        ReleaseDC(nullptr, display);
    }
    ~CAlphaBgDrawer() override { DeleteObject(m_copy); }
    void Draw(HDC dc, const RECT& client) override
    {
        HDC mem = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(mem, m_copy);
        BitBlt(dc, client.left, client.top, m_width, m_height, mem, 0, 0, SRCCOPY);
        SelectObject(mem, old);
        // The grey layer is a bitmap of its own, as AlphaBlend needs a source DC; the copy has
        // already been drawn unblended underneath.
        HBITMAP grey = CreateCompatibleBitmap(dc, m_width, m_height);
        old = SelectObject(mem, grey);
        RECT all { 0, 0, m_width, m_height };
        HBRUSH brush = CreateSolidBrush(RGB(100, 100, 100));
        FillRect(mem, &all, brush);
        DeleteObject(brush);
        // A constant alpha of 50 out of 255 mixes about a fifth of the grey into the copy: white
        // 255 becomes (100 * 50 + 255 * 205) / 255, about 225, while black becomes about 20. The
        // last 0 means that the source has no alpha channel of its own.
        BLENDFUNCTION blend { AC_SRC_OVER, 0, 50, 0 };
        AlphaBlend(dc, client.left, client.top, m_width, m_height, mem, 0, 0, m_width, m_height, blend);
        // The grey bitmap has to leave the DC first, since a selected bitmap cannot be deleted.
        SelectObject(mem, old);
        DeleteObject(grey);
        DeleteDC(mem);
    }

private:
    int m_width;
    int m_height;
    HBITMAP m_copy { nullptr };
};

LayoutBox Box(const RECT& r)
{
    return { r.left, r.top, r.right, r.bottom };
}

RECT Rect(const LayoutBox& b)
{
    return { b.left, b.top, b.right, b.bottom };
}

class CFillRectDrawer : public IUIDrawer {
public:
    CFillRectDrawer(UILayoutRect where, COLORREF colour, bool outline)
        : m_where(where)
        , m_colour(colour)
        , m_outline(outline)
    {
    }
    void Draw(HDC dc, const RECT& client) override
    {
        // The place is resolved at each paint against the current client area, so no pixel
        // position is stored.
        RECT r = Rect(ResolveLayoutRect(m_where, Box(client)));
        if (m_outline) {
            // DrawFrameRect takes a width and a height, so the edges are turned into sizes here.
            DrawFrameRect(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, m_colour, m_colour);
            return;
        }
        HBRUSH brush = CreateSolidBrush(m_colour);
        FillRect(dc, &r, brush);
        DeleteObject(brush);
    }

private:
    UILayoutRect m_where;
    COLORREF m_colour;
    bool m_outline;
};

class CImageDrawer : public IUIDrawer {
public:
    CImageDrawer(ATL::CImage* picture, UILayoutRect where)
        : m_where(where)
    {
        // The picture is loaded into the drawer's own image once; Draw does not go back to the
        // pointer passed in.
        m_image.Load(picture, Gdiplus::ImageFormatPNG);
    }
    void Draw(HDC dc, const RECT& client) override
    {
        // Only the left and top edges are used, so the -1 values SetMessage gives for the other
        // two do not scale or clip the picture.
        LayoutBox b = ResolveLayoutRect(m_where, Box(client));
        DrawGdiplusImage(dc, &m_image, b.left, b.top);
    }

private:
    UILayoutRect m_where;
    CGDIPImage m_image;
};

// Lines split at "\n", each measured and drawn; 5 pixels after a line, 8 after an empty one.
class CTextDrawer : public IUIDrawer {
public:
    // The font is borrowed: it is not deleted here and must outlive the drawer. A null font makes
    // Draw use the stock GUI font.
    CTextDrawer(std::u16string text, UILayoutRect where, HFONT font)
        : m_text(std::move(text))
        , m_where(where)
        , m_font(font)
    {
    }
    void Draw(HDC dc, const RECT& client) override
    {
        RECT box = Rect(ResolveLayoutRect(m_where, Box(client)));
        const int oldMode = SetBkMode(dc, TRANSPARENT);
        const COLORREF oldColour = SetTextColor(dc, RGB(0, 0, 0));
        HGDIOBJ oldFont = SelectObject(dc, m_font ? m_font : GetStockObject(DEFAULT_GUI_FONT));
        int top = box.top;
        size_t start = 0;
        // The test is <= so that empty text and a final "\n" still give an empty line. For "a\n"
        // (size 2) the first pass takes "a" and sets start to 2, the second takes the empty line
        // and sets start to 3, which ends the loop.
        while (start <= m_text.size()) {
            size_t end = m_text.find(u'\n', start);
            if (end == std::u16string::npos)
                end = m_text.size();
            const std::u16string line = m_text.substr(start, end - start);
            RECT measure { box.left, top, box.right, top };
            DrawTextW(dc, line.c_str(), int(line.size()), &measure, DT_CALCRECT | DT_CENTER);
            const int height = measure.bottom - measure.top;
            // Only the measured height is used: DT_CALCRECT may change the width, and centring
            // needs the full width of the box. The bottom is held at the box's edge, so a line
            // that runs over it is cut off.
            RECT r { box.left, top, box.right, std::min<int>(top + height, box.bottom) };
            if (!line.empty())
                DrawTextW(dc, line.c_str(), int(line.size()), &r, DT_CENTER);
            top += height + (line.empty() ? 8 : 5);
            start = end + 1;
        }
        // The DC is shared by the drawers of one paint, so the font, colour and background mode
        // are put back for the next one.
        SelectObject(dc, oldFont);
        SetTextColor(dc, oldColour);
        SetBkMode(dc, oldMode);
    }

private:
    std::u16string m_text;
    UILayoutRect m_where;
    HFONT m_font;
};

} // namespace

// Treat the result as borrowed: callers here test it for null and do not delete it.
ATL::CImage* LoginPicture(const char16_t* path)
{
    return XamlUi::ZipManager::GetInstance()->GetCImage(path);
}

// Cuts the four corner pixels off a window by joining three strips. At 10 by 5 the top and bottom
// rows cover x 1 to 8 and the rows between cover 0 to 9. A region is measured from the window's
// corner, so the client size used here fits a window without a frame.
void SetRoundedRegion(HWND window)
{
    RECT c {};
    GetClientRect(window, &c);
    const int w = c.right;
    const int h = c.bottom;
    HRGN region = CreateRectRgn(1, 0, w - 1, 1);
    HRGN middle = CreateRectRgn(0, 1, w, h - 1);
    HRGN bottom = CreateRectRgn(1, h - 1, w - 1, h);
    CombineRgn(region, region, middle, RGN_OR);
    CombineRgn(region, region, bottom, RGN_OR);
    DeleteObject(middle);
    DeleteObject(bottom);
    // After a successful call the system owns the region, which is why only the two helper regions
    // are deleted.
    SetWindowRgn(window, region, TRUE);
}

// The first colour goes to the top and left, the second to the right and bottom. The first two
// lines stop one pixel short, so the top right and bottom left corners take the second colour:
// with x = 0 and w = 10 the top line covers 0 to 8 and the right line is column 9.
void DrawFrameRect(HDC dc, int x, int y, int w, int h, COLORREF first, COLORREF second)
{
    auto line = [dc](int l, int t, int r, int b, COLORREF colour) {
        RECT rc { l, t, r, b };
        HBRUSH brush = CreateSolidBrush(colour);
        FillRect(dc, &rc, brush);
        DeleteObject(brush);
    };
    line(x, y, x + w - 1, y + 1, first);
    line(x, y, x + 1, y + h - 1, first);
    line(x + w - 1, y, x + w, y + h, second);
    line(x, y + h - 1, x + w, y + h, second);
}

// ----------------------------------------------------------------------------------------------

void CSkinCheckbox::SetLabelImage(ATL::CImage* picture, const GUID& format)
{
    // Releasing first lets a null picture remove the label, after which OnPaint shows the window
    // text again.
    m_label.Release();
    if (picture)
        m_label.Load(picture, format);
}

// A font passed in is kept but not owned, so it must outlive its use here. Null asks for the
// default font, and if that cannot be made the former font stays.
void CSkinCheckbox::SetFont(HFONT font)
{
    if (font) {
        m_font = font;
        return;
    }
    if (HFONT made = m_defaultFont.Acquire(8, FW_NORMAL, 0))
        m_font = made;
}

// Called from OnPaint, so the strips load at the first paint, and one that was not found is tried
// again at the next. Each is cut into four pictures, matching the indexes 0 to 3 of StateIndex.
void CSkinCheckbox::LoadBoxImages()
{
    if (!m_off.HasImages())
        if (ATL::CImage* strip = LoginPicture(u"/Assets/Images/Login/check_box_off.bmp"))
            m_off.Create(strip, Gdiplus::ImageFormatBMP, 4);
    if (!m_on.HasImages())
        if (ATL::CImage* strip = LoginPicture(u"/Assets/Images/Login/check_box_on.bmp"))
            m_on.Create(strip, Gdiplus::ImageFormatBMP, 4);
}

// Disabled goes before hover and hover before checked. A hovered box gives 1 whether checked or
// not; OnPaint keeps the two apart by choosing the strip, so a checked, hovered box shows m_on[1].
int CSkinCheckbox::StateIndex() const
{
    if (!::IsWindowEnabled(m_hWnd))
        return 3;
    if (m_hover)
        return 1;
    return IsChecked() ? 2 : 0;
}

LRESULT CSkinCheckbox::OnPaint(UINT, WPARAM, LPARAM, BOOL&)
{
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    LoadBoxImages();
    RECT client {};
    ::GetClientRect(m_hWnd, &client);
    HBRUSH back = CreateSolidBrush(m_background);
    FillRect(dc, &client, back);
    DeleteObject(back);
    const int state = StateIndex();
    // Without the "on" strip a checked box falls back to the "off" strip, where index 2 is still
    // its checked state.
    const CGDIPImageList& strip = IsChecked() && m_on.HasImages() ? m_on : m_off;
    if (strip.HasImages())
        DrawGdiplusImage(dc, strip[state], 0, 0);
    if (m_label.IsLoaded()) {
        DrawGdiplusImage(dc, &m_label, 18, client.top + 1);
    } else {
        // The buffer takes 255 characters and the terminator; a longer caption is cut.
        WCHAR text[256] {};
        ::GetWindowTextW(m_hWnd, text, 256);
        RECT r = client;
        r.left = 16;
        HFONT font = m_font ? m_font : reinterpret_cast<HFONT>(::SendMessageW(GetParent(), WM_GETFONT, 0, 0));
        HGDIOBJ oldFont = SelectObject(dc, font);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, state == 3 ? m_disabledText : m_text);
        DrawTextW(dc, text, -1, &r, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
        SelectObject(dc, oldFont);
    }
    ::EndPaint(m_hWnd, &ps);
    return 0;
}

// The enabled state selects both the picture and the text colour, so a change needs a repaint. No
// erase is asked for, because OnPaint fills the whole client area.
LRESULT CSkinCheckbox::OnEnable(UINT, WPARAM, LPARAM, BOOL&)
{
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
    return 0;
}

LRESULT CSkinCheckbox::OnMouseMove(UINT, WPARAM, LPARAM, BOOL& handled)
{
    // Leave tracking ends once its message has been sent, so it is requested anew at each entry.
    // Further moves inside the box neither repaint nor request it again.
    if (!m_hover) {
        m_hover = 1;
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
        TRACKMOUSEEVENT track { sizeof(track), TME_LEAVE, m_hWnd, 0 };
        TrackMouseEvent(&track);
    }
    // Passes the move on, so the button's own mouse handling still works.
    handled = FALSE;
    return 0;
}

LRESULT CSkinCheckbox::OnMouseLeave(UINT, WPARAM, LPARAM, BOOL&)
{
    // Clearing the flag also makes the next OnMouseMove start tracking again.
    m_hover = 0;
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
    return 0;
}

// ----------------------------------------------------------------------------------------------

LRESULT CCtlColorEdit::OnNcPaint(UINT message, WPARAM wParam, LPARAM lParam, BOOL&)
{
    // The default painting runs first; the coloured frame then covers the outermost line of the
    // sunken edge. Painted earlier, it would be overwritten.
    const LRESULT result = DefWindowProc(message, wParam, lParam);
    if (::GetWindowLongW(m_hWnd, GWL_EXSTYLE) & WS_EX_CLIENTEDGE) {
        RECT w {};
        ::GetWindowRect(m_hWnd, &w);
        HDC dc = ::GetWindowDC(m_hWnd);
        DrawFrameRect(dc, 0, 0, w.right - w.left, w.bottom - w.top, m_border, m_border);
        ::ReleaseDC(m_hWnd, dc);
    }
    return result;
}

// While the flag behind m_guard is set, WM_GETTEXT answers as an empty field would: a terminator
// if the buffer has room, and length 0. A null pointer or a cleared flag gives the normal text.
// The flag is read at each request, so it must stay alive as long as the pointer is set.
LRESULT CCtlColorEdit::OnGetText(UINT, WPARAM wParam, LPARAM lParam, BOOL& handled)
{
    if (!m_guard || !*m_guard) {
        handled = FALSE;
        return 0;
    }
    if (wParam > 0 && lParam)
        reinterpret_cast<WCHAR*>(lParam)[0] = 0;
    return 0;
}

LRESULT COtpEdit::OnPaint(UINT, WPARAM, LPARAM, BOOL& handled)
{
    // The hint shows only in an empty field without focus. This test must come before BeginPaint,
    // which marks the area as painted and would leave the edit control nothing to draw.
    if (::GetFocus() == m_hWnd || ::GetWindowTextLengthW(m_hWnd) > 0) {
        handled = FALSE;
        return 0;
    }
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    RECT c {};
    ::GetClientRect(m_hWnd, &c);
    FillRect(dc, &c, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(m_hWnd, WM_GETFONT, 0, 0)));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(189, 196, 202));
    const std::u16string hint = CStringResourceLoader::GetInstance()->LoadLocalizedString(u"LOGINDLG_MSG_OTPNUM");
    DrawTextW(dc, hint.c_str(), int(hint.size()), &c, DT_SINGLELINE | DT_VCENTER);
    SelectObject(dc, old);
    ::EndPaint(m_hWnd, &ps);
    return 0;
}

// ----------------------------------------------------------------------------------------------

CLoginMsgWnd::CLoginMsgWnd(HWND notify, int contentOffset)
    : m_notify(notify)
    , m_offset(contentOffset)
{
}

// The window must not outlive the object that handles its messages.
CLoginMsgWnd::~CLoginMsgWnd()
{
    if (m_hWnd && ::IsWindow(m_hWnd))
        DestroyWindow();
}

LRESULT CLoginMsgWnd::OnCreate(UINT, WPARAM, LPARAM, BOOL&)
{
    RECT screen {};
    ::GetWindowRect(m_hWnd, &screen);
    m_drawers.push_back(std::make_unique<CAlphaBgDrawer>(m_notify, screen.right - screen.left, screen.bottom - screen.top));
    const UILayoutRect panel { 16, 45, 16, 18, anchor::kRight | anchor::kBottom };
    m_drawers.push_back(std::make_unique<CFillRectDrawer>(panel, RGB(255, 255, 255), false));
    m_drawers.push_back(std::make_unique<CFillRectDrawer>(panel, kPanelFrame, true));
    return 0;
}

// Call this once, after the window exists: it appends drawers to those from OnCreate and creates
// the button as a child.
void CLoginMsgWnd::SetMessage(const std::u16string& text)
{
    m_text = text;
    // The number of line breaks, one fewer than the lines, selects the heights of picture, text
    // and button: "a\nb" counts 1.
    int breaks = 0;
    for (char16_t c : text)
        breaks += c == u'\n';
    const MessageLayout layout = MessageLayoutFor(breaks, m_offset);
    if (ATL::CImage* mark = LoginPicture(u"/Assets/Images/Login/exclamation.png"))
        m_drawers.push_back(std::make_unique<CImageDrawer>(mark, UILayoutRect { 128, layout.pictureY, -1, -1, 0 }));
    m_drawers.push_back(
        std::make_unique<CTextDrawer>(text, UILayoutRect { 0, layout.textY, 280, 100, 0 }, m_font.Acquire(8, FW_BOLD, 0)));
    RECT client {};
    ::GetClientRect(m_hWnd, &client);
    // Centres a button 70 wide and 33 high: a client width of 300 gives left 115 and right 185.
    RECT place { (client.right - 70) / 2, layout.buttonY, (client.right - 70) / 2 + 70, layout.buttonY + 33 };
    // The button carries the id IDCANCEL, the one OnCommand closes on.
    HWND ok = CreateWindowExW(0, u"BUTTON", u"확인", WS_CHILD | WS_VISIBLE | WS_TABSTOP, place.left, place.top, 70, 33,
        m_hWnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDCANCEL)), nullptr, nullptr);
    ::SendMessageW(ok, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), 0);
    m_ok.SubclassWindow(ok);
    m_ok.SetLoginStyle(true);
    if (ATL::CImage* strip = LoginPicture(u"/Assets/Images/Login/btn_login_ok.bmp"))
        m_ok.SetImage(strip, Gdiplus::ImageFormatBMP, 4);
    ::SetWindowTextW(ok, u"확인"); // drawn over the strip
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

LRESULT CLoginMsgWnd::OnPaint(UINT, WPARAM, LPARAM, BOOL&)
{
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    RECT client {};
    ::GetClientRect(m_hWnd, &client);
    {
        // The inner block matters: the memory DC copies its picture to the window in its
        // destructor, which has to run before EndPaint. Drawing into it first avoids flicker
        // between the layers.
        WTL::CMemoryDC buffer(dc, client);
        for (auto& drawer : m_drawers)
            if (drawer->visible)
                drawer->Draw(buffer.m_hDC, client);
    }
    ::EndPaint(m_hWnd, &ps);
    return 0;
}

void CLoginMsgWnd::Close()
{
    // The code is posted, not sent, so the owner handles it from its message queue and not inside
    // this call. A code of 0 means that no notice is wanted, and an owner already gone is skipped.
    if (m_panelCode != 0 && ::IsWindow(m_notify))
        ::PostMessageW(m_notify, WM_USER, static_cast<WPARAM>(m_panelCode), 0);
    DestroyWindow();
}

LRESULT CLoginMsgWnd::OnKeyDown(UINT message, WPARAM wParam, LPARAM lParam, BOOL&)
{
    // The default handling comes first, while the window still exists; Close destroys it.
    DefWindowProc(message, wParam, lParam);
    if (wParam == VK_RETURN || wParam == VK_ESCAPE)
        Close();
    return 0;
}

LRESULT CLoginMsgWnd::OnCommand(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    if (LOWORD(wParam) == IDCANCEL)
        Close();
    return 0;
}

} // namespace account
