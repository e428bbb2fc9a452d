/*
 * Shows the program's version and, when the update service reports a newer one, offers to start
 * the upgrade. OnInitDialog asks the service first, because the button layout and the texts both
 * depend on the answer in m_updateAvailable. BuildTexts cuts the lines into pieces so that OnPaint
 * can draw the version numbers in their own colour, one piece after the other. The update kind the
 * service reports is kept and handed back to it when the user chooses to update.
 */
#include "dialogs/xaml/CDlgAbout.h"
#include "core/frame/ProgramIcon.h"

#include "common/files/FileVersion.h"
#include "common/windows/WindowDrawing.h"

#include "core/app/UiTextTable.h"
#include "core/app/ViewerStartup.h"

#include "xamlui/ZipManager.h"

#include "wingdi.h"
#include "winuser.h"
#include "winuserdlg.h"
#include "winutf.h"

namespace viewer {

using namespace common;

namespace {

constexpr int kWindowWidth = 350;
constexpr int kWindowHeight = 215;
constexpr int kWindowHeightNoUpdate = 205;
// Left, top, right and bottom, which makes the picture 304 by 51 pixels.
constexpr RECT kPictureRect = { 25, 28, 25 + 304, 28 + 51 };
constexpr int kTextLeft = 35;
constexpr int kTextTop = 85;
constexpr char16_t kFreeUseNote[] = u"※ 개인/학교/기업/관공서 등에서 무료로 사용 가능합니다.";
constexpr char16_t kPicture[] = u"/Assets/Images/Main/Background/img_info_small_01.png";
constexpr char16_t kFont[] = u"Assets/Fonts/Fonts.zip#MiruvoGothic";

std::u16string Text(std::u16string_view key)
{
    return UiTextTable::GetInstance()->GetText(key);
}

std::u16string Number(int n)
{
    return win32::FromUtf8(std::to_string(n));
}

// DT_CALCRECT measures without drawing. An empty text measures 0 by 0, so an empty piece takes no
// room in its line.
SIZE Measure(HDC dc, const std::u16string& text)
{
    RECT r {};
    if (!text.empty())
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_CALCRECT | DT_SINGLELINE);
    return { r.right - r.left, r.bottom - r.top };
}

// Draws the pieces of one line one after the other from (x, y); answers the line's bottom.
int DrawLine(HDC dc, int x, int y, std::initializer_list<std::pair<const std::u16string*, COLORREF>> pieces)
{
    // Starting at y means that a line of empty pieces has no height; otherwise the tallest piece
    // decides.
    int bottom = y;
    for (const auto& [text, colour] : pieces) {
        SIZE size = Measure(dc, *text);
        RECT r { x, y, x + size.cx, y + size.cy };
        SetTextColor(dc, colour);
        if (!text->empty())
            DrawTextW(dc, text->c_str(), static_cast<int>(text->size()), &r, DT_SINGLELINE | DT_BOTTOM | DT_RIGHT);
        x = r.right;
        bottom = std::max(bottom, static_cast<int>(r.bottom));
    }
    return bottom;
}

} // namespace

// The search goes on behind the inserted argument, so a "%s" inside an argument is left alone.
// "v%s (r%s)" with "1.2.3" and "45" first becomes "v1.2.3 (r%s)", searching resumes at 6, and the
// result is "v1.2.3 (r45)". Surplus arguments are dropped, and surplus "%s" stay in the text.
std::u16string FillTextArguments(std::u16string text, std::initializer_list<std::u16string> arguments)
{
    size_t from = 0;
    for (const auto& argument : arguments) {
        size_t at = text.find(u"%s", from);
        if (at == std::u16string::npos)
            break;
        text.replace(at, 2, argument);
        from = at + argument.size();
    }
    return text;
}

// "5.1.0.1002" gives "5.1.0" and "1002"; without a full stop the whole text is the head and the
// tail is empty. The head is written before the tail is cut, so it must not be the same string as
// the version.
void SplitVersionText(const std::u16string& version, std::u16string& head, std::u16string& tail)
{
    size_t dot = version.rfind(u'.');
    head = dot == std::u16string::npos ? version : version.substr(0, dot);
    tail = dot == std::u16string::npos ? std::u16string() : version.substr(dot + 1);
}

void RegisterAboutTemplate()
{
    // The initializer of a local static runs once, so repeated calls do not register the template
    // again.
    static const bool registered = [] {
        user::DialogTemplateBuilder t(WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, 0,
            0, 218, 93, u"Glimmora 정보");
        t.Font(8, u"MS Shell Dlg");
        t.Item(u"BUTTON", u"확인", IDOK, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 72, 71, 45, 17);
        t.Item(u"BUTTON", u"지금 업데이트", kUpdateNowButton, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 9, 71,
            64, 17);
        t.Item(u"BUTTON", u"취소", IDCANCEL, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 118, 71, 45, 17);
        user::RegisterDialogResource(MAKEINTRESOURCEW(kAboutTemplate), t.Build());
        return true;
    }();
    (void)registered;
}

CDlgAbout::CDlgAbout() = default;
CDlgAbout::~CDlgAbout() = default;

// The template exists only in code, so it has to be registered before the base class looks it up
// by its number.
INT_PTR CDlgAbout::DoModal(HWND owner, LPARAM init)
{
    RegisterAboutTemplate();
    return CDialogImpl<CDlgAbout>::DoModal(owner, init);
}

BOOL CDlgAbout::OnInitDialog(HWND, LPARAM)
{
    CenterWindow(GetWindow(GW_OWNER));
    user::SetWindowIconsFromResource(m_hWnd, MAKEINTRESOURCEW(kProgramIcon));
    SetWindowPos(nullptr, 0, 0, kWindowWidth, kWindowHeight, SWP_NOMOVE | SWP_NOZORDER);

    m_picture.Create(
        m_hWnd, const_cast<RECT*>(&kPictureRect), nullptr, WS_CHILD | WS_VISIBLE | SS_NOTIFY, 0, kAboutPicture);
    m_picture.SetImage(XamlUi::ZipManager::GetInstance()->GetCImage(kPicture), 1);
    m_picture.SetWindowPos(nullptr, kPictureRect.left, kPictureRect.top, kPictureRect.right - kPictureRect.left,
        kPictureRect.bottom - kPictureRect.top, SWP_NOZORDER);
    m_picture.ShowWindow(SW_SHOW);

    // The answer has to be in before LayOutButtons and BuildTexts run. An update counts only when
    // the query returns 0 and also sets the flag; a failed query looks the same as no update.
    int available = 0;
    m_updateAvailable = GetUpdateCheck().QueryUpdateRemoteInfo(available, m_updateKind) == 0 && available ? 1 : 0;
    LayOutButtons();
    BuildTexts();

    HDC screen = ::GetDC(nullptr);
    // Eight points in pixels: at 96 dpi, 8 * 96 / 72 rounds to 11. The minus sign asks for the
    // height of the characters rather than of the whole cell.
    int height = -MulDiv(8, GetDeviceCaps(screen, LOGPIXELSY), 72);
    ::ReleaseDC(nullptr, screen);
    m_font = CreateUiFont(kFont, height, FW_NORMAL, 0);
    return FALSE;
}

// Shows either OK alone or the update and cancel pair, and places them by the client area. The
// buttons keep the size the template gave them.
void CDlgAbout::LayOutButtons()
{
    HWND ok = GetDlgItem(IDOK);
    HWND update = GetDlgItem(kUpdateNowButton);
    HWND cancel = GetDlgItem(IDCANCEL);
    RECT client {};
    auto size = [](HWND button) {
        RECT r {};
        ::GetWindowRect(button, &r);
        return SIZE { r.right - r.left, r.bottom - r.top };
    };
    if (!m_updateAvailable) {
        ::ShowWindow(ok, SW_SHOW);
        ::ShowWindow(update, SW_HIDE);
        ::ShowWindow(cancel, SW_HIDE);
        SetWindowPos(nullptr, 0, 0, kWindowWidth, kWindowHeightNoUpdate, SWP_NOMOVE | SWP_NOZORDER);
        // Read after the resize, because the lower window moves the bottom edge that the button is
        // placed from.
        GetClientRect(&client);
        SIZE s = size(ok);
        ::SetWindowPos(
            ok, nullptr, client.right / 2 - s.cx / 2, client.bottom - s.cy - 34, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        return;
    }
    ::ShowWindow(ok, SW_HIDE);
    ::ShowWindow(update, SW_SHOW);
    ::ShowWindow(cancel, SW_SHOW);
    GetClientRect(&client);
    SIZE s1 = size(update), s2 = size(cancel);
    // Centres both buttons and the 4 pixels between them as one block. With a client width of 344
    // and buttons of 100 and 70, x is 172 - 87 = 85 and the second button ends at 259, which
    // leaves 85 on the right.
    int x = client.right / 2 - (s1.cx + s2.cx + 4) / 2;
    int y = client.bottom - s1.cy - 14;
    ::SetWindowPos(update, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ::SetWindowPos(cancel, nullptr, x + s1.cx + 4, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

// Fills the pieces that OnPaint draws, so m_updateAvailable must be set by then. Without an update
// only the first three are filled.
void CDlgAbout::BuildTexts()
{
    FileVersion version;
    // A version that cannot be read is shown as zeros instead of keeping the dialog from opening.
    if (!GetModuleVersion(nullptr, version))
        version = {};
    std::u16string versionText = Number(version.major) + u"." + Number(version.minor) + u"." + Number(version.build);
    std::u16string revisionText = Number(version.revision);
    if (!m_updateAvailable) {
        m_pieces[0] = Text(u"ABOUTDLG_DEFAULT_TEXT_1");
        m_pieces[1] = FillTextArguments(Text(u"ABOUTDLG_DEFAULT_TEXT_2"), { versionText, revisionText });
        m_pieces[2] = Text(u"ABOUTDLG_DEFAULT_TEXT_3");
        return;
    }
    std::u16string head, tail;
    // An unknown remote version is empty, so both of its parts are empty and the "%s" simply
    // vanish from the text.
    SplitVersionText(m_remoteVersion, head, tail);
    m_pieces[0] = Text(u"ABOUTDLG_UPGRADE_TEXT_1");
    m_pieces[1] = FillTextArguments(Text(u"ABOUTDLG_UPGRADE_TEXT_2"), { versionText, revisionText });
    m_pieces[2] = Text(u"ABOUTDLG_UPGRADE_TEXT_3");
    m_pieces[3] = Text(u"ABOUTDLG_UPGRADE_TEXT_4");
    m_pieces[4] = FillTextArguments(Text(u"ABOUTDLG_UPGRADE_TEXT_5"), { head, tail });
    m_pieces[5] = Text(u"ABOUTDLG_UPGRADE_TEXT_6");
    m_pieces[6] = Text(u"ABOUTDLG_UPGRADE_TEXT_7");
}

// Paints into a bitmap in memory and copies it to the window in one go, so the cleared background
// never shows without its text. BeginPaint and EndPaint must stay paired; they also mark the area
// as painted, without which WM_PAINT would keep coming.
void CDlgAbout::OnPaint(HDC)
{
    PAINTSTRUCT ps {};
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    RECT client {};
    GetClientRect(&client);
    HDC memory = CreateCompatibleDC(dc);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, client.right, client.bottom);
    HGDIOBJ oldBitmap = SelectObject(memory, bitmap);
    HBRUSH background = CreateSolidBrush(kAboutBackground);
    FillRect(memory, &client, background);
    DeleteObject(background);
    SetBkMode(memory, TRANSPARENT);
    HGDIOBJ oldFont = m_font ? SelectObject(memory, m_font) : nullptr;

    const COLORREF black = RGB(0, 0, 0);
    int bottom = DrawLine(memory, kTextLeft, kTextTop,
        { { &m_pieces[0], black }, { &m_pieces[1], kAboutVersionColour }, { &m_pieces[2], black } });
    if (m_updateAvailable) {
        // Each line starts 2 pixels below the bottom of the line before, so the layout follows the
        // height of the font.
        bottom = DrawLine(memory, kTextLeft, bottom + 2,
            { { &m_pieces[3], black }, { &m_pieces[4], kAboutVersionColour }, { &m_pieces[5], black } });
        DrawLine(memory, kTextLeft, bottom + 2, { { &m_pieces[6], black } });
    } else {
        // DrawLine takes pointers to strings, so the note needs a named string that lives through
        // the call.
        const std::u16string note = kFreeUseNote;
        DrawLine(memory, kTextLeft, bottom + 55, { { &note, black } });
    }

    BitBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
    // The old objects go back in first, because a bitmap cannot be deleted while it is selected
    // into a device context.
    if (oldFont)
        SelectObject(memory, oldFont);
    SelectObject(memory, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ::EndPaint(m_hWnd, &ps);
}

void CDlgAbout::OnUpdateNow(UINT, int, HWND)
{
    // The viewer makes way for the upgrader only when the upgrader runs; otherwise it stays and
    // says so.
    const int result = GetUpdateCheck().StartUpgrade(m_updateKind);
    // Any value but 0 is an error code from the service. The prompt set by the caller replaces the
    // message box, and both run while the dialog is still open as their owner window.
    if (result != 0) {
        if (m_upgradeFailed) {
            m_upgradeFailed(m_hWnd, result);
        } else {
            const std::u16string text = u"업데이트 프로그램을 시작하지 못했습니다. (오류 "
                + win32::FromUtf8(std::to_string(result)) + u")";
            ::MessageBoxW(m_hWnd, text.c_str(), UiTextTable::GetInstance()->GetText(u"DLG_TITLE").c_str(),
                MB_OK | MB_ICONWARNING);
        }
        // The result is the same as after a successful start, so the return value of DoModal does
        // not tell the two apart.
        EndDialog(kUpdateNowButton);
        return;
    }
    // EndDialog takes effect once this handler returns, so the window and its owner can still be
    // used below. A dialog without an owner closes only itself.
    EndDialog(kUpdateNowButton);
    if (HWND owner = GetWindow(GW_OWNER))
        ::SendMessageW(owner, WM_CLOSE, 0, 0);
}

} // namespace viewer
