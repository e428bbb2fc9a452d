/*
 * Invites the user to sign in, with a text and one of three buttons chosen by the drive's state.
 * The buttons are created hidden with the window; m_index names the one that Layout shows, and the
 * text that OnPaint draws comes from the same kStatuses entry. OnPaint is where a changed drive
 * state is noticed and m_index moved, so a change shows only at the next paint. OnCommand reads
 * the state afresh to decide between the drive's page and a login.
 */
#include "browse/cloud/CStoviaLoginWnd.h"

#include "browse/cloud/IStoviaPaneDrive.h"
#include "browse/panes/PaneHelpers.h"

#include "SkinPaint.h"
#include "core/input/ViewerInputHandlers.h"
#include "wingdi.h"
#include "winuser.h"

namespace viewer {

using namespace skin;

// m_buttons runs parallel to this table: button i takes its picture and caption from entry i.
// Reordering the entries would pair states with the wrong text.
const std::array<CStoviaLoginWnd::Status, 3> CStoviaLoginWnd::kStatuses { {
    { IStoviaPaneDrive::kRefused, u"현재 로그인한 아이디로는\nStovia를 사용할 수 없습니다.", u"다른 아이디로 로그인",
        u"/Assets/Images/Login/btn_right_stovia_01.png" },
    { IStoviaPaneDrive::kNotUsed, u"Stovia 서비스를 사용하고\n있지 않습니다.", u"Stovia 시작하기",
        u"/Assets/Images/Login/btn_right_stovia_02.png" },
    { IStoviaPaneDrive::kLoggedOut, u"Stovia에 저장된 사진을\nGlimmora로 보고 편집도 해보세요!", u"로그인",
        u"/Assets/Images/Login/btn_right_stovia_03.png" },
} };

LRESULT CStoviaLoginWnd::OnCreate(UINT, WPARAM, LPARAM, BOOL&)
{
    ModifyStyle(0, WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
    m_font.Acquire(8, FW_NORMAL, 0);
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        CImageButton& button = m_buttons[i];
        RECT none { 0, 0, kButtonWidth, kButtonHeight };
        // Without WS_VISIBLE the button stays hidden until Layout picks it. One that cannot be
        // created is skipped here, which is why the other methods test IsWindow first.
        if (!button.Create(m_hWnd, none, u"", WS_CHILD, 0, kButtonId))
            continue;
        if (ATL::CImage* picture = PanePicture(kStatuses[i].picture))
            button.SetImage(picture, Gdiplus::ImageFormatPNG, 4);
        if (m_font.Get())
            button.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_font.Get()), 0);
        button.SetTextFormat(DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
        button.SetTextColor(RGB(40, 44, 52));
        button.SetWindowText(kStatuses[i].button);
    }
    return 0;
}

LRESULT CStoviaLoginWnd::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled)
{
    // The buttons hold the font's handle from WM_SETFONT, so they go before the font is released.
    for (CImageButton& button : m_buttons)
        if (button.IsWindow())
            button.DestroyWindow();
    m_font.Release();
    // Lets the default handling of WM_DESTROY run as well.
    handled = FALSE;
    return 0;
}

// Measures one Hangul syllable in the window's font; DT_CALCRECT only sets the rectangle and draws
// nothing. It takes its own DC, so Layout can call it outside painting.
int CStoviaLoginWnd::LineHeight() const
{
    HDC dc = ::GetDC(m_hWnd);
    HGDIOBJ old = m_font.Get() ? SelectObject(dc, m_font.Get()) : nullptr;
    RECT r { 0, 0, 400, 0 };
    DrawTextW(dc, u"가", -1, &r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    if (old)
        SelectObject(dc, old);
    ::ReleaseDC(m_hWnd, dc);
    return r.bottom - r.top;
}

void CStoviaLoginWnd::Layout()
{
    RECT client {};
    GetClientRect(&client);
    // Room for the two lines that each status text has, plus a gap above the button: a line height
    // of 15 gives 6 + 30 + 10 = 46.
    const int block = kLineSpacing + 2 * LineHeight() + 10;
    const SIZE size = ButtonSize(m_index);
    // With a block of 46 and a button 28 high, a client height of 74 or less puts the text at 1.
    // The result is never 0, which OnPaint takes to mean that no layout has been done.
    m_textTop = (client.bottom - client.top) - block - size.cy > 0 ? kTextTop : 1;
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        CImageButton& button = m_buttons[i];
        if (!button.IsWindow())
            continue;
        if (static_cast<int>(i) != m_index) {
            button.ShowWindow(SW_HIDE);
            continue;
        }
        const int x = (client.right - client.left - size.cx) / 2;
        button.SetWindowPos(nullptr, x, m_textTop + block, size.cx, size.cy, SWP_NOZORDER | SWP_SHOWWINDOW);
    }
}

// The index must be 0 to 2; it is not checked.
SIZE CStoviaLoginWnd::ButtonSize(int index) const
{
    const CImageButton& button = m_buttons[static_cast<size_t>(index)];
    if (button.GetStateWidth() > 0 && button.GetImageHeight() > 0)
        return { button.GetStateWidth(), button.GetImageHeight() };
    return { kButtonWidth, kButtonHeight };
}

LRESULT CStoviaLoginWnd::OnSize(UINT, WPARAM, LPARAM, BOOL&)
{
    Layout();
    return 0;
}

LRESULT CStoviaLoginWnd::OnPaint(UINT, WPARAM, LPARAM, BOOL&)
{
    CSkinPaint paint(m_hWnd);
    HDC dc = paint.dc();
    const RECT client = paint.client();
    // OnEraseBackground erases nothing, so the whole client area has to be filled here.
    FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    // The buttons' round corners show the white paper under them.
    for (CImageButton& button : m_buttons)
        if (button.IsWindow())
            button.CreateBackgroundDC(dc);
    const int state = CurrentStoviaState();
    // Past this test the state is 1 to 3, so state - 1 is a valid index into kStatuses and
    // m_buttons.
    if (state == IStoviaPaneDrive::kOpen || state < 1 || state > 3)
        return 0;
    // State 2, for example, needs m_index 1. Layout then swaps the visible button and recomputes
    // m_textTop, which depends on that button's height, before any text is drawn.
    if (state != m_index + 1) {
        m_index = state - 1;
        Layout();
    }
    if (m_textTop == 0)
        Layout();
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    HGDIOBJ old = m_font.Get() ? SelectObject(dc, m_font.Get()) : nullptr;
    const int line = LineHeight();
    RECT r { client.left, m_textTop, client.right, client.bottom };
    std::u16string_view text = kStatuses[static_cast<size_t>(m_index)].text;
    while (!text.empty()) {
        const size_t cut = text.find(u'\n');
        // DrawTextW is called with length -1 and needs a terminated string, which a slice of the
        // view is not. On the last line cut is npos, so the piece is the whole rest and the loop
        // ends after it.
        const std::u16string piece(text.substr(0, cut));
        if (piece.empty())
            break;
        DrawTextW(dc, piece.c_str(), -1, &r, DT_CENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
        r.top += line + kLineSpacing;
        text = cut == std::u16string_view::npos ? std::u16string_view() : text.substr(cut + 1);
    }
    if (old)
        SelectObject(dc, old);
    return 0;
}

LRESULT CStoviaLoginWnd::OnCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled)
{
    // The three buttons share one id, so the drive state and not the id tells what a click means.
    if (LOWORD(wParam) != kButtonId || HIWORD(wParam) != BN_CLICKED) {
        handled = FALSE;
        return 0;
    }
    IStoviaPaneDrive* drive = GetStoviaDrive();
    const int state = CurrentStoviaState();
    if (state == IStoviaPaneDrive::kOpen)
        return 0;
    // The click statistics of the invitation (window kind 23): signed out 0, not used 1, refused 2.
    SendClickCode(23, state == IStoviaPaneDrive::kLoggedOut ? 0 : state == IStoviaPaneDrive::kNotUsed ? 1 : 2);
    if (!drive)
        return 0;
    if (state == IStoviaPaneDrive::kNotUsed) {
        // An account that does not use the service is already signed in; it is sent to the drive's
        // page instead of a new login.
        if (drive->IsSignedIn())
            drive->OpenDrivePage();
        return 0;
    }
    // A refused account is signed out first, so that the login can take another one.
    if (drive->IsSignedIn())
        drive->Logout();
    drive->Login(m_hWnd);
    // The repaint reads the state again and shows whatever the login led to.
    Invalidate();
    return 0;
}

} // namespace viewer
