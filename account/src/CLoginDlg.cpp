/*
 * Runs the sign-in dialog: one window with three panels (m_panel 0 login, 1 captcha, 2 one-time
 * password), changed by resizing it and by showing, hiding and moving its child controls. A login
 * attempt hands the fields to CLoginProtocol. Its result code either closes the dialog with IDOK
 * or goes to ShowLoginError, which opens a message window or posts WM_USER with a panel code for
 * OnSwitchPanel. That switch relies on the control table CreateStepControls fills at start. On
 * closing, OnDestroy saves the login options unless the user cancelled. DialogLoginServices wraps
 * one modal run.
 */
#include "account/CLoginDlg.h"

#include "account/AccountSettings.h"
#include "account/CTallyoManager.h"
#include "account/PortalQueries.h"
#include "account/SavedLogin.h"

#include "common/settings/CZPRegData.h"
#include "common/text/CStringResourceMgr.h"
#include "winuser.h"
#include "winuserdlg.h"
#include "winuserpaint.h"
#include "winutf.h"

using namespace common;

using namespace skin;

namespace account {

namespace {

constexpr COLORREF kBack = RGB(241, 243, 246);
constexpr COLORREF kPlaceholder = RGB(189, 196, 202);
constexpr COLORREF kInput = RGB(51, 51, 51);
constexpr COLORREF kEditFrame = RGB(159, 183, 211);
constexpr COLORREF kCaptchaFrame = RGB(186, 186, 186);
// Bits of PanelEntry::panels, telling on which panels a control shows. They are not the values of
// m_panel: captcha is bit 2 here but panel 1 there.
constexpr int kPanelBitLogin = 1;
constexpr int kPanelBitCaptcha = 2;
constexpr int kPanelBitOtp = 4;
// Pixels by which the login controls move down on the captcha panel.
constexpr int kCaptchaShift = 127;

constexpr const char16_t* kLoginBox = u"/Assets/Images/Login/login_box.png";
constexpr const char16_t* kCaptchaBack = u"/Assets/Images/Login/captchabg.png";
constexpr const char16_t* kOtpBack = u"/Assets/Images/Login/otpbg.png";

// The static initialiser runs once per process, so opening the dialog again reuses the registered
// template. The positions are dialog units and hold only until OnInitDialog places the controls in
// pixels. The two STATIC labels lack WS_VISIBLE and start hidden.
void RegisterLoginDialogTemplate()
{
    static const bool registered = [] {
        user::DialogTemplateBuilder t(WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | DS_SETFONT, 0, 0, 186, 180);
        t.Font(9, u"MS Shell Dlg");
        const DWORD child = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
        t.Item(u"EDIT", u"", loginid::kId, child | ES_AUTOHSCROLL, 14, 100, 110, 10);
        t.Item(u"EDIT", u"", loginid::kPassword, child | ES_AUTOHSCROLL | ES_PASSWORD, 14, 119, 110, 10);
        t.Item(u"BUTTON", u"", loginid::kLogin, child | BS_DEFPUSHBUTTON, 128, 96, 46, 36);
        t.Item(u"BUTTON", u"아이디 저장", loginid::kSaveId, child | BS_AUTOCHECKBOX, 10, 138, 50, 9);
        t.Item(u"BUTTON", u"비밀번호 저장", loginid::kSavePassword, child | BS_AUTOCHECKBOX, 66, 138, 57, 9);
        t.Item(u"BUTTON", u"자동 로그인", loginid::kAutoLogin, child | BS_AUTOCHECKBOX, 128, 138, 50, 9);
        t.Item(u"BUTTON", u"", loginid::kFindId, child, 68, 166, 68, 7);
        t.Item(u"BUTTON", u"", loginid::kJoin, child, 144, 166, 31, 7);
        t.Item(u"BUTTON", u"", loginid::kClose, child, 163, 2, 15, 15);
        t.Item(u"STATIC", u"아이디", 1205, WS_CHILD | SS_RIGHT, 0, 100, 12, 8);
        t.Item(u"STATIC", u"비밀번호", 1206, WS_CHILD | SS_RIGHT, 0, 119, 12, 8);
        user::RegisterDialogResource(MAKEINTRESOURCEW(CLoginDlg::IDD), t.Build());
        return true;
    }();
    (void)registered;
}

void Place(HWND control, int x, int y, int w, int h)
{
    ::SetWindowPos(control, nullptr, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
}

// A button that shows a 4-state strip of the asset package.
void SetStrip(CImageButton& button, HWND window, const char16_t* path, const GUID& format)
{
    // The window is subclassed even when the picture is missing, so the button still exists and
    // works without its strip.
    button.SubclassWindow(window);
    button.SetLoginStyle(true);
    if (ATL::CImage* strip = LoginPicture(path))
        button.SetImage(strip, format, 4);
}

int PictureWidth(const char16_t* path, int fallback)
{
    ATL::CImage* p = LoginPicture(path);
    return p ? p->GetWidth() : fallback;
}

int PictureHeight(const char16_t* path, int fallback)
{
    ATL::CImage* p = LoginPicture(path);
    return p ? p->GetHeight() : fallback;
}

RECT ClientRectOf(HWND parent, HWND control)
{
    RECT r {};
    ::GetWindowRect(control, &r);
    // A count of 2 maps the rectangle as two points, top-left and bottom-right; the null source
    // window means screen coordinates.
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// The colour of a panel picture under a control, so that a box painting its own ground matches
// the picture around it; the dialog's colour without the picture.
COLORREF PaperUnder(const char16_t* panel, HWND dialog, HWND control)
{
    ATL::CImage* picture = LoginPicture(panel);
    const RECT r = ClientRectOf(dialog, control);
    // The sampled pixel must lie inside the picture; a control left of, above or beyond it gets
    // the dialog's colour instead.
    if (!picture || r.left < 0 || r.top < 0 || r.left >= picture->GetWidth() || r.top >= picture->GetHeight())
        return kBack;
    return picture->GetPixel(r.left, r.top);
}

// The captcha picture, stretched over the whole control.
LRESULT CALLBACK CaptchaViewProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The two messages bring their DC differently: WM_PAINT needs BeginPaint and EndPaint,
    // WM_ERASEBKGND carries it in wParam. Without a picture in the window's user data nothing is
    // drawn, and the answer 1 still counts the ground as erased.
    if (message == WM_ERASEBKGND || message == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = message == WM_PAINT ? ::BeginPaint(hwnd, &ps) : reinterpret_cast<HDC>(wParam);
        // A borrowed pointer: the dialog's m_captchaPicture owns the picture, and RefreshCaptcha
        // keeps the two in step.
        if (auto* picture = reinterpret_cast<ATL::CImage*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA))) {
            RECT c {};
            ::GetClientRect(hwnd, &c);
            picture->StretchBlt(dc, 0, 0, c.right, c.bottom, 0, 0, picture->GetWidth(), picture->GetHeight(), SRCCOPY);
        }
        if (message == WM_PAINT)
            ::EndPaint(hwnd, &ps);
        return message == WM_ERASEBKGND ? 1 : 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

const char16_t* CaptchaViewClass()
{
    static const bool registered = [] {
        WNDCLASSEXW wc {};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = CaptchaViewProc;
        wc.lpszClassName = u"GlimmoraCaptchaView";
        return RegisterClassExW(&wc) != 0;
    }();
    (void)registered;
    return u"GlimmoraCaptchaView";
}

} // namespace

CLoginDlg::CLoginDlg(CZPRegData& settings, std::u16string installFolder, CLoginProtocol& protocol, ISecretStore* secrets)
    : m_settings(settings)
    , m_installFolder(std::move(installFolder))
    , m_protocol(protocol)
    , m_secrets(secrets)
    , m_back(CreateSolidBrush(kBack))
{
}

CLoginDlg::~CLoginDlg()
{
    // The message window goes first, while the dialog it reports to and the other members still
    // exist.
    m_msg.reset();
    DeleteObject(m_back);
}

INT_PTR CLoginDlg::DoModal(HWND owner)
{
    // The template must be registered before the base class looks it up by IDD.
    RegisterLoginDialogTemplate();
    return CDialogImpl<CLoginDlg>::DoModal(owner);
}

std::u16string CLoginDlg::Text(const char16_t* key)
{
    return CStringResourceLoader::GetInstance()->LoadLocalizedString(key);
}

std::u16string CLoginDlg::FieldText(HWND field) const
{
    // Room for 259 characters and the terminator; longer text is cut. The zeroed buffer yields an
    // empty string when nothing is read.
    WCHAR buffer[260] {};
    GetWindowTextW(field, buffer, 260);
    return buffer;
}

// Reads the password edit with its guard lifted for just this one call. FieldText alone on that
// edit would get nothing while the guard is set, so code that needs the password has to come
// through here.
std::u16string CLoginDlg::PasswordText()
{
    m_guardPassword = false;
    std::u16string text = FieldText(m_editPw.m_hWnd);
    m_guardPassword = true;
    return text;
}

// Gives the rectangle a control had on the login panel, even after the captcha panel has moved it;
// an unlisted control gets an empty rectangle.
RECT CLoginDlg::RecordedRect(HWND control) const
{
    for (const PanelEntry& e : m_table)
        if (e.window == control)
            return e.rect;
    return {};
}

// The order of the steps matters. Controls are subclassed, then placed in pixels, and only then
// are the boxes' ground colours sampled and the rectangles recorded, since both depend on the
// final positions.
LRESULT CLoginDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&)
{
    m_editPw.SubclassWindow(GetDlgItem(loginid::kPassword));
    ::SendMessageW(m_editPw.m_hWnd, EM_LIMITTEXT, 16, 0);
    ::SetWindowTextW(m_editPw.m_hWnd, Text(u"LOGINDLG_PW").c_str());
    m_editPw.SetTextColour(kPlaceholder);
    // The edit keeps the address of the flag, so PasswordText switches the guard by changing
    // m_guardPassword alone.
    m_editPw.GuardText(&m_guardPassword);
    m_editId.SubclassWindow(GetDlgItem(loginid::kId));
    ::SendMessageW(m_editId.m_hWnd, EM_LIMITTEXT, 50, 0);
    m_editId.SetTextColour(kPlaceholder);

    m_chkSaveId.SubclassWindow(GetDlgItem(loginid::kSaveId));
    m_chkSavePw.SubclassWindow(GetDlgItem(loginid::kSavePassword));
    m_chkAutoLogin.SubclassWindow(GetDlgItem(loginid::kAutoLogin));
    SetStrip(m_btnLogin, GetDlgItem(loginid::kLogin), u"/Assets/Images/Login/btn_login.bmp", Gdiplus::ImageFormatBMP);
    SetStrip(m_btnFindId, GetDlgItem(loginid::kFindId), u"/Assets/Images/Login/btn_login_text1.bmp",
        Gdiplus::ImageFormatBMP);
    SetStrip(m_btnJoin, GetDlgItem(loginid::kJoin), u"/Assets/Images/Login/btn_login_text2.bmp", Gdiplus::ImageFormatBMP);
    SetStrip(m_btnClose, GetDlgItem(loginid::kClose), u"/Assets/Images/Login/btn_close.bmp", Gdiplus::ImageFormatBMP);

    ::SetWindowPos(m_hWnd, nullptr, 0, 0, 279, 272, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    Place(m_editId.m_hWnd, 21, 151, 166, 15);
    Place(m_editPw.m_hWnd, 21, 179, 166, 15);
    Place(m_btnLogin.m_hWnd, 193, 145, 70, 54);
    Place(m_chkSaveId.m_hWnd, 16, 208, 76, 13);
    Place(m_chkSavePw.m_hWnd, 100, 208, 86, 13);
    Place(m_chkAutoLogin.m_hWnd, 193, 208, 76, 13);
    Place(m_btnFindId.m_hWnd, 102, 249, 103, 11);
    Place(m_btnJoin.m_hWnd, 216, 249, 47, 11);
    Place(m_btnClose.m_hWnd, 245, 4, 23, 23);
    // Without label pictures in the package the boxes show their own texts.
    CSkinCheckbox* boxes[] = { &m_chkSaveId, &m_chkSavePw, &m_chkAutoLogin };
    // PaperUnder samples the login picture at each box's top-left pixel, for example (16, 208) for
    // the first box, so this must follow the placing above.
    for (CSkinCheckbox* box : boxes) {
        box->SetFont(nullptr);
        box->SetBkColor(PaperUnder(kLoginBox, m_hWnd, box->m_hWnd));
    }
    // The strips carry no lettering: the buttons draw their captions over them.
    ::SetWindowTextW(m_btnLogin.m_hWnd, u"로그인");
    ::SetWindowTextW(m_btnFindId.m_hWnd, u"아이디 찾기");
    ::SetWindowTextW(m_btnJoin.m_hWnd, u"회원가입");

    LoadSavedLogin();
    SetRoundedRegion(m_hWnd);
    RECT format {};
    ::SendMessageW(m_editId.m_hWnd, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
    format.left += 5;
    format.top += 4;
    format.bottom += 4;
    ::SendMessageW(m_editId.m_hWnd, EM_SETRECT, 0, reinterpret_cast<LPARAM>(&format));
    CenterWindow(GetWindow(GW_OWNER));
    // Must follow the placing above, because it records where the login controls stand, and
    // precede ShowLoginError, which uses the captcha and one-time-password edits created here.
    CreateStepControls();
    // A result from before the dialog opened is shown as if the user had just tried to log in.
    if (m_pendingResult != 0)
        ShowLoginError(m_pendingResult);
    return FALSE; // the focus is set
}

// Fills the fields from the saved login and puts the focus on the first thing left to do: the id
// edit without an id, the password edit with an id alone, the login button once a saved password
// is filled in. With flags 3 (id and password) both boxes are ticked and automatic login is not;
// with 7 all three are, provided the keyring yields a password.
void CLoginDlg::LoadSavedLogin()
{
    HWND focus = m_editId.m_hWnd;
    const int info = m_settings.GetOptLoginInfo();
    std::u16string id = (info & kSaveId) ? SavedLogin::DecodeId(m_settings.GetOptLoginId()) : std::u16string();
    bool passwordShown = false;
    // An id given by the caller wins over the saved one and is shown even when saving the id is
    // off; the box is then left unticked.
    if (!m_presetId.empty())
        id = m_presetId;
    if (!id.empty()) {
        if (info & kSaveId)
            m_chkSaveId.SetChecked(true);
        ::SetWindowTextW(m_editId.m_hWnd, id.c_str());
        m_editId.SetTextColour(kInput);
        focus = m_editPw.m_hWnd;
        if ((info & kSaveId) && (info & kSavePassword)) {
            SavedLogin saved(m_secrets);
            const std::u16string password = saved.LoadPassword(m_installFolder);
            if (!password.empty()) {
                m_chkSavePw.SetChecked(true);
                ::SetWindowTextW(m_editPw.m_hWnd, password.c_str());
                m_editPw.SetTextColour(kInput);
                passwordShown = true;
                if (info & kAutoLogin)
                    m_chkAutoLogin.SetChecked(true);
                focus = m_btnLogin.m_hWnd;
            }
        }
    }
    // The placeholder shows as plain text until a password is typed or kept.
    ::SendMessageW(m_editPw.m_hWnd, EM_SETPASSWORDCHAR, passwordShown ? u'*' : 0, 0);
    ::SetFocus(focus);
    // With no id to show, the edit goes straight into its typing state, with the input colour and
    // no placeholder.
    if (focus == m_editId.m_hWnd)
        OnIdFocus(true);
}

// Creates the captcha and one-time-password controls without WS_VISIBLE, so they stay hidden until
// OnSwitchPanel shows them. Afterwards it records every switched control with its panels and its
// place.
void CLoginDlg::CreateStepControls()
{
    const DWORD hidden = WS_CHILD | WS_TABSTOP;
    HFONT gui = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    // Controls made with id 0 are reached through their stored handles, not through GetDlgItem.
    auto make = [&](const char16_t* cls, const char16_t* text, DWORD style, int id, int x, int y, int w, int h) {
        HWND c = CreateWindowExW(0, cls, text, style, x, y, w, h, m_hWnd,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
        ::SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(gui), 0);
        return c;
    };
    m_captchaEdit = make(u"EDIT", u"", hidden | ES_AUTOHSCROLL, 0, 156, 189, 110, 14);
    m_captchaView = make(CaptchaViewClass(), u"", WS_CHILD, 0, 16, 184, 129, 59);
    auto button = [&](CImageButton& b, const char16_t* text, int id, int x, int y, const char16_t* path, const GUID& f) {
        // A strip holds four images side by side, so the button is a quarter of its width. Without
        // the picture the fallback gives 56 / 4 = 14 by 14 pixels.
        const int w = PictureWidth(path, 56) / 4;
        const int h = PictureHeight(path, 14);
        SetStrip(b, make(u"BUTTON", text, hidden, id, x, y, w, h), path, f);
    };
    button(m_btnRefresh, u"Captcha refresh", loginid::kCaptchaRefresh, 151, 219,
        u"/Assets/Images/Login/captcha_refresh.png", Gdiplus::ImageFormatPNG);
    m_otpEdit = make(u"EDIT", u"", hidden | ES_NUMBER | ES_AUTOHSCROLL, 0, 21, 191, 166, 14);
    m_otpField.SubclassWindow(m_otpEdit);
    m_chkKeepOtp.SubclassWindow(make(u"BUTTON", u"OTP 인증 유지", hidden | BS_AUTOCHECKBOX, loginid::kKeepOtp, 16, 219, 114, 12));
    // The ground is sampled from the one-time-password picture, the one behind this box when it is
    // visible, not from the login picture showing now.
    m_chkKeepOtp.SetBkColor(PaperUnder(kOtpBack, m_hWnd, m_chkKeepOtp.m_hWnd));
    m_chkKeepOtp.SetFont(nullptr);
    SetStrip(m_btnHint, make(u"BUTTON", u"?", hidden, loginid::kOtpHint, 135, 219, 14, 14),
        u"/Assets/Images/Login/btn_shelp.bmp", Gdiplus::ImageFormatBMP);
    button(m_btnOtpOk, u"", loginid::kOtpConfirm, 193, 184, u"/Assets/Images/Login/otp_ok.png", Gdiplus::ImageFormatPNG);
    button(m_btnOtpHelp, u"", loginid::kOtpHelp, 162, 260, u"/Assets/Images/Login/otp_help.png", Gdiplus::ImageFormatPNG);
    button(m_btnOtherAuth, u"", loginid::kOtherAuth, 212, 260, u"/Assets/Images/Login/otp_cancel.png",
        Gdiplus::ImageFormatPNG);
    ::SetWindowTextW(m_btnOtpOk.m_hWnd, u"확인");
    ::SetWindowTextW(m_btnOtpHelp.m_hWnd, u"도움말");
    ::SetWindowTextW(m_btnOtherAuth.m_hWnd, u"다른 인증");

    // Controls with both bits are the ones OnSwitchPanel moves between the login and captcha
    // layouts. The value is 1 | 2 = 3, and the move tests for both bits, so captcha-only controls
    // stay put.
    const int both = kPanelBitLogin | kPanelBitCaptcha;
    const std::pair<HWND, int> entries[] = {
        { m_editPw.m_hWnd, both },
        { m_editId.m_hWnd, both },
        { m_chkSaveId.m_hWnd, both },
        { m_chkSavePw.m_hWnd, both },
        { m_chkAutoLogin.m_hWnd, both },
        { m_btnLogin.m_hWnd, both },
        { m_btnJoin.m_hWnd, both },
        { m_btnFindId.m_hWnd, both },
        { m_captchaEdit, kPanelBitCaptcha },
        { m_btnRefresh.m_hWnd, kPanelBitCaptcha },
        { m_captchaView, kPanelBitCaptcha },
        { m_otpEdit, kPanelBitOtp },
        { m_chkKeepOtp.m_hWnd, kPanelBitOtp },
        { m_btnHint.m_hWnd, kPanelBitOtp },
        { m_btnOtpOk.m_hWnd, kPanelBitOtp },
        { m_btnOtpHelp.m_hWnd, kPanelBitOtp },
        { m_btnOtherAuth.m_hWnd, kPanelBitOtp },
    };
    // The table is filled once, in the login layout. Later moves start from these rectangles, so a
    // control added to the panels must be listed here to be shown, hidden or moved.
    for (const auto& [window, panels] : entries)
        m_table.push_back({ window, panels, ClientRectOf(m_hWnd, window) });
}

// WM_DESTROY reaches the parent before its children are destroyed, so the edits and boxes can
// still be read here. Setting handled to FALSE lets the default processing go on.
LRESULT CLoginDlg::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled)
{
    m_msg.reset();
    handled = FALSE;
    // Only the close button and Esc set this flag, and they leave the saved login as it was. Other
    // endings save, including the one where ShowLoginError ends the dialog with 0.
    if (m_cancelled)
        return 0;
    std::u16string id = FieldText(m_editId.m_hWnd).substr(0, 50);
    // A placeholder left in the field is not an id; saved as one, it would come back as the user's
    // id next time. The password below is treated the same way.
    if (id == Text(u"LOGINDLG_ID"))
        id.clear();
    std::u16string password = PasswordText().substr(0, 16);
    if (password == Text(u"LOGINDLG_PW"))
        password.clear();
    SavedLogin saved(m_secrets);
    saved.SaveLoginOption(m_settings, m_installFolder, id, password, m_chkSaveId.IsChecked(), m_chkSavePw.IsChecked(),
        m_chkAutoLogin.IsChecked());
    return 0;
}

// Paints the panel's picture, then a white frame around each edit of that panel. The frames are
// worked out from where the controls stand now, so they follow the shift on the captcha panel.
LRESULT CLoginDlg::OnPaint(UINT, WPARAM, LPARAM, BOOL&)
{
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    const char16_t* back = m_panel == 1 ? kCaptchaBack : m_panel == 2 ? kOtpBack : kLoginBox;
    if (ATL::CImage* picture = LoginPicture(back))
        picture->Draw(dc, 0, 0);
    auto frame = [&](HWND edit) {
        RECT r = ClientRectOf(m_hWnd, edit);
        // The frame is larger than the edit to leave a margin around the text. The id edit at (21,
        // 151), 166 by 15, gets a frame from (16, 145) to (188, 170), that is 172 by 25.
        RECT f { r.left - 5, r.top - 6, r.right + 1, r.bottom + 4 };
        FillRect(dc, &f, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        DrawFrameRect(dc, f.left, f.top, f.right - f.left, f.bottom - f.top, kEditFrame, kEditFrame);
    };
    if (m_panel == 2) {
        frame(m_otpEdit);
    } else {
        frame(m_editId.m_hWnd);
        frame(m_editPw.m_hWnd);
        if (m_panel == 1) {
            frame(m_captchaEdit);
            RECT r = ClientRectOf(m_hWnd, m_captchaView);
            DrawFrameRect(dc, r.left - 1, r.top - 1, r.right - r.left + 2, r.bottom - r.top + 2, kCaptchaFrame,
                kCaptchaFrame);
        }
    }
    ::EndPaint(m_hWnd, &ps);
    return 0;
}

// Reporting the client area as caption lets the user drag this captionless dialog by its
// background. Child controls do their own hit testing and still get their clicks.
LRESULT CLoginDlg::OnNcHitTest(UINT message, WPARAM wParam, LPARAM lParam, BOOL&)
{
    const LRESULT hit = ::DefWindowProcW(m_hWnd, message, wParam, lParam);
    return hit == HTCLIENT ? HTCAPTION : hit;
}

// Applies the text colour each edit holds, which is how a placeholder shows grey and typed text
// dark. Other edits get the default colours through handled = FALSE.
LRESULT CLoginDlg::OnCtlColorEdit(UINT, WPARAM wParam, LPARAM lParam, BOOL& handled)
{
    HWND edit = reinterpret_cast<HWND>(lParam);
    HDC dc = reinterpret_cast<HDC>(wParam);
    if (edit == m_editId.m_hWnd)
        SetTextColor(dc, m_editId.TextColour());
    else if (edit == m_editPw.m_hWnd)
        SetTextColor(dc, m_editPw.TextColour());
    else {
        handled = FALSE;
        return 0;
    }
    return reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
}

LRESULT CLoginDlg::OnCtlColorStatic(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    HDC dc = reinterpret_cast<HDC>(wParam);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    return reinterpret_cast<LRESULT>(m_back);
}

// Sizes the window to a panel picture, or to 279 by 272 without one. The region has to be cut anew
// after each resize, since the old one would clip a larger window. The modal frame style is off
// meanwhile and is set at the end.
void CLoginDlg::FitTo(const char16_t* picture)
{
    const LONG ex = ::GetWindowLongW(m_hWnd, GWL_EXSTYLE);
    ::SetWindowLongW(m_hWnd, GWL_EXSTYLE, ex & ~WS_EX_DLGMODALFRAME);
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, PictureWidth(picture, 279), PictureHeight(picture, 272),
        SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    SetRoundedRegion(m_hWnd);
    ::SetWindowLongW(m_hWnd, GWL_EXSTYLE, ex | WS_EX_DLGMODALFRAME);
}

// A control shows when it shares at least one bit with the request. Asking for the captcha bit (2)
// therefore also shows the login controls (3), while asking for the login bit (1) hides the
// captcha ones.
void CLoginDlg::ShowPanelBits(int bits)
{
    for (const PanelEntry& e : m_table)
        ::ShowWindow(e.window, (e.panels & bits) ? SW_SHOW : SW_HIDE);
}

// Changes the panel for a code that the message window posts on closing or ShowLoginError posts
// directly. A request for the panel already showing changes no layout, and unknown codes are
// ignored.
LRESULT CLoginDlg::OnSwitchPanel(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    const int both = kPanelBitLogin | kPanelBitCaptcha;
    switch (static_cast<int>(wParam)) {
    case kPanelCaptcha:
        if (m_panel != 1) {
            FitTo(kCaptchaBack);
            ShowPanelBits(kPanelBitCaptcha);
            // The shift is added to the recorded place, not the current one, so repeated switching
            // never adds up: the id edit goes from 151 to 278 each time.
            for (const PanelEntry& e : m_table)
                if ((e.panels & both) == both)
                    Place(e.window, e.rect.left, e.rect.top + kCaptchaShift, e.rect.right - e.rect.left,
                        e.rect.bottom - e.rect.top);
            m_panel = 1;
            ::InvalidateRect(m_hWnd, nullptr, TRUE);
        }
        // Outside the test above on purpose of the flow: a further captcha request on the same
        // panel still needs a new picture.
        RefreshCaptcha();
        break;
    case kPanelOtp:
        if (m_panel != 2) {
            FitTo(kOtpBack);
            ShowPanelBits(kPanelBitOtp);
            // Automatic login implies keeping the approval, so the box is ticked and locked.
            // Otherwise it starts from the saved choice and the user may change it.
            if (m_chkAutoLogin.IsChecked()) {
                m_chkKeepOtp.SetChecked(true);
                ::EnableWindow(m_chkKeepOtp.m_hWnd, FALSE);
            } else {
                m_chkKeepOtp.SetChecked(m_settings.GetKeepOtp() != 0);
                ::EnableWindow(m_chkKeepOtp.m_hWnd, TRUE);
            }
            m_panel = 2;
            ::InvalidateRect(m_hWnd, nullptr, TRUE);
        }
        break;
    case kPanelLogin:
        if (m_panel != 0) {
            FitTo(kLoginBox);
            ShowPanelBits(kPanelBitLogin);
            // Puts the shared controls back where they were recorded, undoing the captcha shift;
            // after a one-time-password panel this holds whether or not they had been moved.
            for (const PanelEntry& e : m_table)
                if ((e.panels & both) == both)
                    Place(e.window, e.rect.left, e.rect.top, e.rect.right - e.rect.left, e.rect.bottom - e.rect.top);
            m_panel = 0;
            ::InvalidateRect(m_hWnd, nullptr, TRUE);
        }
        break;
    default: break;
    }
    return 0;
}

LRESULT CLoginDlg::OnCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled)
{
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    switch (id) {
    // Enter acts as the main button of the current panel: confirm on the one-time-password panel,
    // login on the others.
    case IDOK: ::PostMessageW(m_hWnd, WM_COMMAND, m_panel == 2 ? loginid::kOtpConfirm : loginid::kLogin, 0); return 0;
    case IDCANCEL:
    case loginid::kClose:
        // OnDestroy reads this flag, so it must be set before the dialog is torn down.
        m_cancelled = true;
        EndDialog(0);
        return 0;
    case loginid::kLogin: OnLogin(); return 0;
    case loginid::kSaveId:
    case loginid::kSavePassword:
    case loginid::kAutoLogin:
        if (code == BN_CLICKED)
            OnCheckClicked(id);
        return 0;
    case loginid::kFindId:
        if (code == BN_CLICKED)
            OpenPage(settings::IdServiceBase() + "/help/work.php?work=idinquiry");
        return 0;
    case loginid::kJoin:
        if (code == BN_CLICKED)
            OpenPage(settings::IdServiceBase() + "/join.html");
        return 0;
    case loginid::kId:
        // An edit sends many other notifications while typing; only the two focus changes touch
        // the placeholder.
        if (code == EN_SETFOCUS || code == EN_KILLFOCUS)
            OnIdFocus(code == EN_SETFOCUS);
        return 0;
    case loginid::kPassword:
        if (code == EN_SETFOCUS || code == EN_KILLFOCUS)
            OnPasswordFocus(code == EN_SETFOCUS);
        return 0;
    case loginid::kCaptchaRefresh:
        if (code == BN_CLICKED)
            RefreshCaptcha();
        return 0;
    case loginid::kOtpConfirm: OnOtpConfirm(); return 0;
    case loginid::kOtpHelp: OpenPage(settings::IdServiceBase() + "/ops/step2/faq.tessaly?faqId=21136"); return 0;
    case loginid::kOtherAuth: {
        const std::string url = m_protocol.OtherAuthenticationUrl();
        if (!url.empty())
            OpenPage(url);
        return 0;
    }
    default: handled = FALSE; return 0;
    }
}

// The boxes are automatic, so the clicked one has already changed when this runs. The rule is
// applied to that new state and may change the other two, which is why all three are written back
// and repainted.
void CLoginDlg::OnCheckClicked(int id)
{
    CTallyoManager::GetInstance().Send(kLoginClickKind, LoginClickEntry(id));
    LoginChecks checks { m_chkSaveId.IsChecked(), m_chkSavePw.IsChecked(), m_chkAutoLogin.IsChecked() };
    checks = ApplyCheckRule(id, checks);
    m_chkSaveId.SetChecked(checks.saveId);
    m_chkSavePw.SetChecked(checks.savePassword);
    m_chkAutoLogin.SetChecked(checks.autoLogin);
    for (HWND box : { m_chkSaveId.m_hWnd, m_chkSavePw.m_hWnd, m_chkAutoLogin.m_hWnd })
        ::InvalidateRect(box, nullptr, FALSE);
}

// Swaps the placeholder and the input state of the id edit. Real text survives both focus changes;
// an empty field gets the grey placeholder when the focus leaves.
void CLoginDlg::OnIdFocus(bool gained)
{
    const std::u16string placeholder = Text(u"LOGINDLG_ID");
    const std::u16string text = FieldText(m_editId.m_hWnd);
    if (gained) {
        if (!text.empty() && IsPlaceholderText(text, placeholder))
            ::SetWindowTextW(m_editId.m_hWnd, u"");
        m_editId.SetTextColour(kInput);
    } else if (text.empty() || IsPlaceholderText(text, placeholder)) {
        ::SetWindowTextW(m_editId.m_hWnd, placeholder.c_str());
        m_editId.SetTextColour(kPlaceholder);
    }
    ::InvalidateRect(m_editId.m_hWnd, nullptr, TRUE);
}

// Works as OnIdFocus does, but the masking character has to change along with the text: 0 keeps
// the placeholder readable, '*' hides what is typed. The text is read through PasswordText because
// of the guard.
void CLoginDlg::OnPasswordFocus(bool gained)
{
    const std::u16string placeholder = Text(u"LOGINDLG_PW");
    const std::u16string text = PasswordText();
    if (gained) {
        if (!text.empty() && IsPlaceholderText(text, placeholder)) {
            ::SetWindowTextW(m_editPw.m_hWnd, u"");
            ::SendMessageW(m_editPw.m_hWnd, EM_SETPASSWORDCHAR, u'*', 0);
        }
        m_editPw.SetTextColour(kInput);
    } else if (text.empty() || text == placeholder) {
        ::SetWindowTextW(m_editPw.m_hWnd, placeholder.c_str());
        m_editPw.SetTextColour(kPlaceholder);
        ::SendMessageW(m_editPw.m_hWnd, EM_SETPASSWORDCHAR, 0, 0);
    }
    ::InvalidateRect(m_editPw.m_hWnd, nullptr, TRUE);
}

// Checks the captcha, the id and the password in that order and stops at the first one missing,
// with the focus on it and a message shown. Otherwise it runs the login and either closes the
// dialog or shows the error.
void CLoginDlg::OnLogin()
{
    CTallyoManager::GetInstance().Send(kLoginClickKind, LoginClickEntry(loginid::kLogin));
    const std::u16string id = FieldText(m_editId.m_hWnd);
    const std::u16string password = PasswordText();
    const bool captchaShown = ::IsWindowVisible(m_captchaEdit);
    // Off the captcha panel an empty answer goes to the protocol, whatever text the hidden edit
    // still holds.
    const std::u16string captcha = captchaShown ? FieldText(m_captchaEdit) : std::u16string();
    if (captchaShown && captcha.empty()) {
        ::SetFocus(m_captchaEdit);
        ShowMessage(Text(u"LOGINDLG_MSG_EMPTYCAPTCHA"), 0);
        return;
    }
    if (id.empty() || id == Text(u"LOGINDLG_ID")) {
        ::SetFocus(m_editId.m_hWnd);
        ShowMessage(Text(u"LOGIN_ENTER_ID"), 0);
        return;
    }
    if (password.empty() || password == Text(u"LOGINDLG_PW")) {
        ::SetFocus(m_editPw.m_hWnd);
        ShowMessage(Text(u"LOGIN_ENTER_PW"), 0);
        return;
    }
    const int code = m_protocol.Login(
        win32::ToUtf8(id), win32::ToUtf8(password), win32::ToUtf8(captcha), SavedLogin::OtpToken(m_settings));
    // CheckLoginResult is given every code, failures included, so the call must stay ahead of the
    // error handling.
    if (SavedLogin::CheckLoginResult(m_settings, code)) {
        EndDialog(IDOK);
        return;
    }
    ShowLoginError(code);
}

// Second step of a login that asked for a one-time password: ContinueLogin takes only the code and
// the keep choice, and the protocol object carries the rest from the first step.
void CLoginDlg::OnOtpConfirm()
{
    const std::u16string otp = FieldText(m_otpEdit);
    if (otp.empty()) {
        ShowMessage(Text(u"LOGINDLG_MSG_EMPTYOTP"), 0);
        return;
    }
    const bool keep = m_chkKeepOtp.IsChecked();
    const int code = m_protocol.ContinueLogin(win32::ToUtf8(otp), keep);
    if (SavedLogin::CheckLoginResult(m_settings, code)) {
        // A kept approval with no new token from the service keeps the old one.
        SavedLogin::SaveOtpChoice(m_settings, keep, m_protocol.GetAutoToken());
        EndDialog(IDOK);
        return;
    }
    ShowLoginError(code);
}

// Fetches the captcha picture the protocol currently names. Without an address nothing happens,
// and when the fetch fails the picture already showing stays.
void CLoginDlg::RefreshCaptcha()
{
    const std::string url = m_protocol.GetCaptchaUrl();
    if (url.empty())
        return;
    HCURSOR previous = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    std::string bytes;
    if (FetchCaptchaPicture(url, bytes)) {
        // The service has a new captcha now: a picture that cannot be read leaves the view
        // empty rather than showing the old one, whose answer no longer holds.
        auto picture = std::make_unique<ATL::CImage>();
        if (FAILED(picture->LoadFromMemory(bytes.data(), bytes.size())))
            picture.reset();
        ::SetWindowLongPtrW(m_captchaView, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(picture.get()));
        // Frees the old picture only after the view has been given the new pointer, or null; the
        // other way round the view would briefly point at a deleted picture.
        m_captchaPicture = std::move(picture);
        ::InvalidateRect(m_captchaView, nullptr, TRUE);
    }
    SetCursor(previous);
}

// Turns a result code into what the user sees. A request for a one-time password switches the
// panel without a message; other codes show a text, and a panel change waits until that message is
// closed.
void CLoginDlg::ShowLoginError(int code)
{
    const LoginMessage m = LoginMessageFor(code, !m_protocol.GetCaptchaUrl().empty());
    if (m.openOtpPanel) {
        ::SetWindowTextW(m_otpEdit, u"");
        ::SetFocus(m_otpEdit);
        ::PostMessageW(m_hWnd, WM_USER, kPanelOtp, 0);
        return;
    }
    // The result code is compared with the panel code itself. The old answer is cleared because it
    // belongs to the previous picture.
    if (code == kPanelCaptcha) {
        ::SetWindowTextW(m_captchaEdit, u"");
        ::SetFocus(m_captchaEdit);
    }
    const std::u16string text = LoginMessageText(
        m, code, win32::FromUtf8(m_protocol.GetLastErrorText()), [](const std::u16string& key) { return Text(key.c_str()); });
    // ShowMessage returns while its window is still open, so a second box for a dormant account
    // appears over it. Closing that box ends the dialog with 0, a failed login.
    ShowMessage(text, m.panelAfterClose);
    if (!m.dormantKey.empty()) {
        ::MessageBoxW(m_hWnd, Text(m.dormantKey.c_str()).c_str(), Text(u"TITLE").c_str(), MB_OK | MB_ICONINFORMATION);
        EndDialog(0);
    }
}

// Lays a message window over the whole dialog and returns at once. An earlier message is removed
// first, so at most one exists. A panel code of 0 leaves the panel unchanged on closing.
void CLoginDlg::ShowMessage(const std::u16string& text, int panelCode)
{
    m_msg.reset();
    RECT r {};
    ::GetWindowRect(m_hWnd, &r);
    // On the captcha panel the content is offset by 45; on the other panels it is not.
    auto msg = std::make_unique<CLoginMsgWnd>(m_hWnd, m_panel == 1 ? 45 : 0);
    if (!msg->Create(m_hWnd, r, nullptr, WS_POPUP | WS_VISIBLE, 0))
        return;
    msg->SetMessage(text);
    ::SetWindowPos(msg->m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    ::UpdateWindow(msg->m_hWnd);
    msg->SetPanelCode(panelCode);
    m_msg = std::move(msg);
}

// Opens a page in the user's browser. The test looks at the very start of the address and is
// case-sensitive; anything else, an empty address included, is dropped silently.
void CLoginDlg::OpenPage(const std::string& url)
{
    // The pages are the portal's own: only https addresses leave the program.
    if (url.rfind("https://", 0) != 0)
        return;
    ShellExecuteW(nullptr, u"open", win32::FromUtf8(url).c_str(), nullptr, nullptr, SW_SHOW);
}

// ----------------------------------------------------------------------------------------------

int DialogLoginServices::RunLoginDialog(HWND parent, const std::u16string& id, int pendingCode, CLoginProtocol& protocol)
{
    CLoginDlg dialog(m_settings, m_installFolder, protocol, m_secrets);
    // Both values must be set before DoModal, because OnInitDialog reads them.
    dialog.SetPendingResult(pendingCode);
    dialog.SetPresetId(id);
    // DoModal runs its own message loop, during which RaiseOpenDialog may be called and needs this
    // pointer. It refers to a local object, so it is cleared before the function returns.
    m_open = &dialog;
    const INT_PTR result = dialog.DoModal(parent);
    m_open = nullptr;
    return result == IDOK ? 1 : 0;
}

// Gives an empty text for details it does not know, which ShowDriveRefusal takes as nothing to
// show.
std::u16string DialogLoginServices::DriveRefusalText(int detail)
{
    switch (detail) {
    case kDriveCodeNotUsed: return u"Stovia 서비스를 사용하고 있지 않습니다.";
    case kDriveCodeRefused: return u"현재 로그인한 아이디로는\r\nStovia를 사용할 수 없습니다.";
    default: return {};
    }
}

void DialogLoginServices::ShowDriveRefusal(int detail, const std::u16string& userId, HWND owner)
{
    (void)userId;
    // Signed in to the portal but not to the drive: without a word the user would only find
    // the drive's photos missing.
    const std::u16string text = DriveRefusalText(detail);
    if (!text.empty())
        ::MessageBoxW(owner, text.c_str(), u"로그인", MB_OK | MB_ICONINFORMATION);
}

// Brings a dialog that is already running to the front, first writing the id into it when one is
// given. False means that none is open, and nothing has been changed.
bool DialogLoginServices::RaiseOpenDialog(const std::u16string& id)
{
    if (!m_open || !m_open->IsWindow())
        return false;
    if (!id.empty())
        ::SetDlgItemTextW(m_open->m_hWnd, loginid::kId, id.c_str());
    ::SetForegroundWindow(m_open->m_hWnd);
    return true;
}

} // namespace account
