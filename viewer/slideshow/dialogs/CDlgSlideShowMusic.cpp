/*
 * Runs a modal dialog that settles which music a slideshow plays: an entry of the music folder or
 * a file picked from disk. The caller hands in the folder, names and radio choice through the
 * setters, then calls DoModal. OnInitDialog creates the controls in code, fills the list and sizes
 * the window last, which brings OnSize in to place them. The handlers write each change straight
 * into the members and rebuild the title that PaintContent draws. The music type alone waits for
 * OK, so the caller needs DoModal's result to tell a confirmed choice from an abandoned one.
 */
#include "slideshow/dialogs/CDlgSlideShowMusic.h"

#include "slideshow/dialogs/SlideDialogCommon.h"
#include "slideshow/page/SlideClicks.h"

#include "core/app/UiTextTable.h"
#include "atldlgs.h"
#include "atlgdi.h"
#include "fileapi.h"
#include "shlwapi.h"
#include "wingdi.h"
#include "winstring.h"
#include "winuser.h"
#include "winutf.h"
#include "xamlui/ZipManager.h"

#include <algorithm>
#include <filesystem>

namespace viewer {

namespace slideshow {

namespace {

constexpr char16_t kMusicFileImage[] = u"/Assets/Images/SlideShowView/btn_layer_file_01.png";
constexpr char16_t kMusicOkImage[] = u"/Assets/Images/SlideShowView/btn_layer_apply_01.png";
constexpr char16_t kMusicTitleIcon[] = u"/Assets/Images/SlideShowView/img_layer_title_icon_01.png";
// Description and patterns are separated by a NUL. The filter list must end in two NULs: the
// written one and the one the literal adds itself.
constexpr char16_t kMusicFilter[] = u"WMA, MP3, WAV Files (*.wma;*.mp3;*.wav)\0*.wma;*.mp3;*.wav\0";
constexpr COLORREF kMusicTitleColour = RGB(37, 146, 233);

// A path without a folder part comes back whole. An empty path gives an empty name, so the title
// stays blank until the user has picked a file.
std::u16string FileNamePart(const std::u16string& path)
{
    return ::PathFindFileNameW(path.c_str());
}

} // namespace

CDlgSlideShowMusic::~CDlgSlideShowMusic()
{
    // The brush belongs to the dialog. OnCtlColorStatic lends it to the system with every radio
    // repaint, so it has to outlive the window.
    if (m_background)
        ::DeleteObject(m_background);
}

INT_PTR CDlgSlideShowMusic::DoModal(HWND owner)
{
    RegisterSlideDialogTemplate();
    return CDialogImpl<CDlgSlideShowMusic>::DoModal(owner);
}

std::vector<std::u16string> CDlgSlideShowMusic::ListMusic(const std::u16string& folder)
{
    std::vector<std::u16string> names;
    std::error_code ec;
    // With the error code passed in, a missing or unreadable folder yields an end iterator instead
    // of an exception, and the list comes out empty.
    for (const auto& entry : std::filesystem::directory_iterator(win32::ToUtf8(folder), ec)) {
        std::error_code e;
        // The code is tested after each call. A failed file_size returns the largest value rather
        // than 0, so only the last test catches it.
        if (!entry.is_regular_file(e) || e || entry.file_size(e) == 0 || e)
            continue;
        std::u16string name = win32::FromUtf8(entry.path().filename().string());
        // The length test drops a file called just ".mp3", which would leave an empty entry. The
        // suffix is compared without case, so "Song.MP3" is listed as "Song".
        if (name.size() <= 4 || _wcsicmp(name.substr(name.size() - 4).c_str(), u".mp3") != 0)
            continue;
        names.push_back(name.substr(0, name.size() - 4));
    }
    // Plain code-unit order would put Hangul names after the Latin ones, so the first character
    // decides the group. "apple", "Zoo" and "가을" come out as "가을", "Zoo", "apple", because 'Z'
    // (90) is below 'a' (97).
    std::sort(names.begin(), names.end(), [](const std::u16string& a, const std::u16string& b) {
        const bool wideA = a[0] >= 128, wideB = b[0] >= 128;
        if (wideA != wideB)
            return wideA;
        return a < b;
    });
    return names;
}

std::u16string CDlgSlideShowMusic::GetDefaultMusicPath() const
{
    return m_folder + u"/" + m_defaultName + u".mp3";
}

std::u16string CDlgSlideShowMusic::SelectedName() const
{
    HWND list = GetDlgItem(kMusicList);
    const LRESULT index = ::SendMessageW(list, CB_GETCURSEL, 0, 0);
    // Nothing is selected, as when the folder held no music.
    if (index == CB_ERR)
        return {};
    // CB_GETLBTEXT also writes a terminator, which the length leaves out. The extra unit takes it
    // and is cut off again below.
    std::u16string text(size_t(::SendMessageW(list, CB_GETLBTEXTLEN, WPARAM(index), 0)) + 1, u'\0');
    ::SendMessageW(list, CB_GETLBTEXT, WPARAM(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(text.size() - 1);
    return text;
}

void CDlgSlideShowMusic::FillList()
{
    HWND list = GetDlgItem(kMusicList);
    const std::vector<std::u16string> names = ListMusic(m_folder);
    // A default name that is not in the folder falls back to the first entry.
    int selected = 0;
    for (size_t i = 0; i < names.size(); ++i) {
        ::SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(names[i].c_str()));
        // The index in names serves as the index in the box because the box is created without
        // CBS_SORT and keeps the order of insertion.
        if (_wcsicmp(names[i].c_str(), m_defaultName.c_str()) == 0 && selected == 0)
            selected = int(i);
    }
    if (!names.empty()) {
        ::SendMessageW(list, CB_SETCURSEL, WPARAM(selected), 0);
        // Reading the name back makes it match a listed file, in that file's own spelling. With an
        // empty list the caller's name stays as it was.
        m_defaultName = SelectedName();
    }
    UpdateTitle();
}

void CDlgSlideShowMusic::UpdateTitle()
{
    // Only the string changes here. Handlers that run while the window is visible must invalidate
    // it themselves.
    m_title = m_defaultChosen == 1 ? m_defaultName : FileNamePart(m_ownFile);
}

BOOL CDlgSlideShowMusic::OnInitDialog(HWND, LPARAM)
{
    // The fonts come first: the controls are given the regular one, and RadioCaptionWidth measures
    // with it.
    m_regular.Acquire(8, FW_NORMAL, 0);
    m_bold.Acquire(8, FW_BOLD, 0);
    HFONT font = m_regular.Get();
    // The 10 by 10 size at the origin is provisional, since OnSize sets the real places.
    auto make = [&](const char16_t* cls, const std::u16string& text, int id, DWORD style) {
        HWND w = ::CreateWindowExW(0, cls, text.c_str(), WS_CHILD | WS_VISIBLE | style, 0, 0, 10, 10, m_hWnd,
            reinterpret_cast<HMENU>(INT_PTR(id)), nullptr, nullptr);
        if (w && font)
            ::SendMessageW(w, WM_SETFONT, WPARAM(font), 0);
        return w;
    };
    HWND path = make(u"EDIT", m_ownFile, kPathBox, WS_BORDER | ES_AUTOHSCROLL | ES_READONLY);
    ::SendMessageW(path, EM_SETSEL, WPARAM(-1), -1);
    UiTextTable* texts = UiTextTable::GetInstance();
    make(u"BUTTON", texts->GetText(u"MSG_DEFAULT_MUSIC"), kDefaultRadio, BS_AUTORADIOBUTTON | WS_TABSTOP);
    make(u"COMBOBOX", u"", kMusicList, CBS_DROPDOWNLIST | CBS_HASSTRINGS | WS_TABSTOP | WS_VSCROLL);
    make(u"BUTTON", texts->GetText(u"MSG_MYPC_MUSIC"), kOwnRadio, BS_AUTORADIOBUTTON | WS_TABSTOP);
    ::SendMessageW(GetDlgItem(m_defaultChosen == 1 ? kDefaultRadio : kOwnRadio), BM_SETCHECK, BST_CHECKED, 0);
    // Needed before the first paint, when the radios ask for their background.
    m_background = ::CreateSolidBrush(kDialogBackground);
    CreateSkinButton(m_file, m_hWnd, kFileButton, kMusicFileImage, kBrowseCaption);
    CreateSkinButton(m_ok, m_hWnd, kOkId, kMusicOkImage, kOkCaption, kSignedFaceCaptionLeft);
    CreateSkinButton(m_cancel, m_hWnd, kCancelId, kCancelImage, kCancelCaption, kSignedFaceCaptionLeft);
    CreateSkinButton(m_close, m_hWnd, kCloseId, kCloseImage);
    // The list box must exist by now, and the title that this call builds depends on the radio
    // choice and both names.
    FillList();
    // The size change sends WM_SIZE, so this has to follow the creation of the controls OnSize
    // moves. Centring comes after it because it needs the final size.
    SetWindowPos(nullptr, 0, 0, kWidth, kHeight, SWP_NOZORDER | SWP_FRAMECHANGED);
    CenterOverOwner(m_hWnd);
    return TRUE;
}

int CDlgSlideShowMusic::RadioCaptionWidth()
{
    // The radio's circle (13) and the gap before its text (4), the text, and a pixel for the
    // focus frame around it.
    constexpr int kIndicator = 13 + 4 + 1;
    HDC screen = ::GetDC(nullptr);
    // Text is measured in whatever font the DC has selected, so the radios' own font goes in
    // first. The old one goes back before the shared screen DC is released.
    HGDIOBJ old = ::SelectObject(screen, m_regular.Get());
    int widest = 0;
    for (int id : { kDefaultRadio, kOwnRadio }) {
        HWND radio = GetDlgItem(id);
        const int length = radio ? ::GetWindowTextLengthW(radio) : 0;
        std::u16string text(size_t(length) + 1, u'\0');
        if (length > 0)
            ::GetWindowTextW(radio, text.data(), length + 1);
        SIZE extent {};
        if (length > 0 && ::GetTextExtentPoint32W(screen, text.c_str(), length, &extent))
            widest = std::max(widest, int(extent.cx));
    }
    ::SelectObject(screen, old);
    ::ReleaseDC(nullptr, screen);
    // A widest caption of 70 gives 88. OnSize then ends the radios at 14 + 88 = 102 instead of 84
    // and starts the boxes at 110.
    return widest > 0 ? kIndicator + widest : 0;
}

void CDlgSlideShowMusic::OnSize(UINT, CSize size)
{
    const int w = size.cx, h = size.cy;
    RECT file {};
    if (m_file.m_hWnd)
        m_file.GetWindowRect(&file);
    // The button's face sets the row height, at least 20. In a client 337 wide, a 60 by 22 button
    // spans 263 to 323, the path box ends at 258, and the rows run from 54 to 76 and from 84 to
    // 106.
    const int fw = file.right - file.left, fh = std::max(20, int(file.bottom - file.top));
    auto move = [this](int id, int l, int t, int r, int b) {
        if (HWND c = GetDlgItem(id))
            ::SetWindowPos(c, nullptr, l, t, r - l, b - t, SWP_NOZORDER | SWP_NOACTIVATE);
    };
    // The radios end at 84 and the boxes start 8 further, unless a radio's caption needs more
    // room in the dialog's font: a cut caption would not say which music it picks.
    const int radioRight = std::max(84, 14 + RadioCaptionWidth());
    PlaceTopRight(m_close, w, 6);
    move(kFileButton, w - 14 - fw, 84, w - 14, 84 + fh);
    move(kOwnRadio, 14, 84, radioRight, 84 + fh);
    move(kPathBox, radioRight + 8, 84, w - 14 - fw - 5, 84 + fh);
    move(kDefaultRadio, 14, 76 - fh, radioRight, 76);
    // A combo box's height includes its dropped list, hence the 100 pixels below the row.
    move(kMusicList, radioRight + 8, 76 - fh, w - 14 - fw - 5, 76 + 100);
    RECT ok {}, cancel {};
    if (m_ok.m_hWnd && m_cancel.m_hWnd) {
        m_ok.GetWindowRect(&ok);
        m_cancel.GetWindowRect(&cancel);
        const int ow = ok.right - ok.left, cw = cancel.right - cancel.left;
        // Centres the pair with a gap of 5. Two faces of 70 in a width of 337 start at (337 - 145)
        // / 2 = 96 and 171.
        const int x = (w - ow - cw - 5) / 2;
        m_ok.SetWindowPos(nullptr, x, h - 14 - (ok.bottom - ok.top), 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        m_cancel.SetWindowPos(nullptr, x + ow + 5, h - 14 - (cancel.bottom - cancel.top), 0, 0,
            SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

HBRUSH CDlgSlideShowMusic::OnCtlColorStatic(HDC dc, HWND control)
{
    const int id = ::GetDlgCtrlID(control);
    if (id == kDefaultRadio || id == kOwnRadio) {
        ::SetBkColor(dc, kDialogBackground);
        ::SetTextColor(dc, RGB(0, 0, 0));
        return m_background;
    }
    // Other controls, such as the read-only path box, also send this message and get the default
    // colours.
    SetMsgHandled(FALSE);
    return nullptr;
}

void CDlgSlideShowMusic::OnRadio(UINT, int, HWND)
{
    // Both radios report here. The automatic radios have already switched when the click arrives,
    // so the state of one of them tells the choice.
    m_defaultChosen = ::SendMessageW(GetDlgItem(kDefaultRadio), BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
    SendSlideClick(m_defaultChosen ? kClickDefaultMusic : kClickOwnMusic);
    UpdateTitle();
    Invalidate(TRUE);
}

void CDlgSlideShowMusic::OnListChange(UINT, int, HWND)
{
    // The name is kept even while the user's own file is chosen, ready for a switch back. The
    // title changes only if it is showing this name.
    m_defaultName = SelectedName();
    if (m_defaultChosen == 1) {
        UpdateTitle();
        Invalidate(TRUE);
    }
}

void CDlgSlideShowMusic::OnFile(UINT, int, HWND)
{
    SendSlideClick(kClickMusicFile);
    CFileDialog dialog(TRUE, nullptr, m_ownFile.c_str(), OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, kMusicFilter,
        ::GetActiveWindow());
    if (dialog.DoModal(::GetActiveWindow()) != IDOK)
        return;
    const std::u16string chosen = dialog.m_szFileName;
    // A path that cannot be found leaves the earlier file in place.
    if (::GetFileAttributesW(chosen.c_str()) == INVALID_FILE_ATTRIBUTES)
        return;
    m_ownFile = chosen;
    ::SetWindowTextW(GetDlgItem(kPathBox), m_ownFile.c_str());
    // Picking a file does not switch the radios, so with the default music chosen the title stays.
    if (m_defaultChosen == 0) {
        UpdateTitle();
        Invalidate(TRUE);
    }
}

void CDlgSlideShowMusic::OnOk(UINT, int, HWND)
{
    SendSlideClick(kClickMusicOk);
    // 1 stands for the listed music and 0 for the user's file. Cancel and close leave the caller's
    // value alone.
    m_musicType = ::SendMessageW(GetDlgItem(kDefaultRadio), BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
    EndDialog(IDOK);
}

void CDlgSlideShowMusic::OnPaint(HDC)
{
    PAINTSTRUCT ps {};
    HDC paint = BeginPaint(&ps);
    RECT client {};
    GetClientRect(&client);
    {
        // The buffer copies itself to the window when it is destroyed. The inner block makes that
        // happen before EndPaint gives the DC back.
        WTL::CMemoryDC dc(paint, client);
        PaintContent(dc, client);
    }
    EndPaint(&ps);
}

void CDlgSlideShowMusic::PaintContent(HDC dc, const RECT& client)
{
    PaintDialogFrame(dc, client);
    // Follows the frame, so that the buttons get the painted frame and not an empty buffer.
    CopyBackgroundToButtons(dc, { &m_file, &m_ok, &m_cancel, &m_close });
    if (const CImage* icon = XamlUi::ZipManager::GetInstance()->GetCImage(kMusicTitleIcon))
        icon->Draw(dc, 13, 7);
    int closeWidth = 0;
    if (m_close.m_hWnd) {
        RECT r {};
        m_close.GetWindowRect(&r);
        closeWidth = r.right - r.left;
    }
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, kMusicTitleColour);
    HGDIOBJ old = ::SelectObject(dc, m_bold.Get() ? HGDIOBJ(m_bold.Get()) : ::GetStockObject(DEFAULT_GUI_FONT));
    // The title ends 12 pixels before the close button's width: at 305 for a client of 337 and a
    // button of 20. Longer names are cut with an ellipsis.
    RECT title { 42, 14, client.right - closeWidth - 12, 31 };
    ::DrawTextW(dc, m_title.c_str(), -1, &title, DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    ::SelectObject(dc, old);
    // A dark line with a light one below it looks engraved. LineTo leaves out its end point, so
    // the outermost columns keep the frame. The pens must be deselected before they are deleted.
    HPEN dark = ::CreatePen(PS_SOLID, 1, RGB(233, 235, 236));
    HPEN light = ::CreatePen(PS_SOLID, 1, RGB(253, 255, 254));
    HGDIOBJ oldPen = ::SelectObject(dc, dark);
    ::MoveToEx(dc, 1, 38, nullptr);
    ::LineTo(dc, client.right - 1, 38);
    ::SelectObject(dc, light);
    ::MoveToEx(dc, 1, 39, nullptr);
    ::LineTo(dc, client.right - 1, 39);
    ::SelectObject(dc, oldPen);
    ::DeleteObject(dark);
    ::DeleteObject(light);
}

} // namespace slideshow

} // namespace viewer
