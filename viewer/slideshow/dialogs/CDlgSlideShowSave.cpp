/*
 * Runs a modal dialog that asks for the name, folder, type and picture size of a slideshow export
 * and puts the answer into the caller's request. OnInitDialog splits the request's path, checks
 * the radios that match its extension and size, and proposes a name not yet taken. From then on
 * the controls themselves hold the state, and the handlers read it back through Text and Checked.
 * Switching the type looks for a free name again, while browsing does not, so OnOk still has to
 * ask before overwriting. OnOk fills in the request only after its checks have passed.
 */
#include "slideshow/dialogs/CDlgSlideShowSave.h"

#include "slideshow/dialogs/SlideDialogCommon.h"

#include "common/files/FileNameRules.h"

#include "atldlgs.h"
#include "atlgdi.h"
#include "fileapi.h"
#include "shlobj.h"
#include "shlwapi.h"
#include "wingdi.h"
#include "winstring.h"
#include "winuser.h"
#include "winutf.h"
#include "xamlui/ZipManager.h"

#include <ctime>
#include <mutex>

namespace viewer {

using namespace skin;

namespace slideshow {

namespace {

constexpr char16_t kSaveBrowseImage[] = u"/Assets/Images/SlideShowView/btn_layer_file_02.png";
constexpr char16_t kSaveOkImage[] = u"/Assets/Images/SlideShowView/btn_ok.png";
constexpr char16_t kSaveTitleIcon[] = u"/Assets/Images/Config/Btn/img_layer_title_icon_02.png";
// The trailing space separates the words from the date appended to them.
constexpr char16_t kNameBase[] = u"슬라이드쇼 ";
constexpr char16_t kBadFolder[] = u"유효하지 않은 경로입니다.";
constexpr char16_t kOverwrite[] = u"동일한 파일이름이 있습니다. 덮어쓰시겠습니까?";
constexpr char16_t kCaption[] = u"Glimmora";

// A caption painted straight onto the dialog, with its place in client pixels. It is no child
// window, so it has no id and gets no messages.
struct Label {
    const char16_t* text;
    RECT rect;
};
constexpr Label kLabels[] = {
    { u"파일 이름", { 14, 56, 84, 80 } },
    { u"파일 위치", { 14, 86, 84, 110 } },
    { u"파일 형식", { 14, 115, 84, 139 } },
    { u"파일 용도", { 14, 137, 84, 161 } },
};
constexpr RECT kTitleRect { 40, 13, 290, 47 };
constexpr int kBoxLeft = 70;
// Also the right edge of the browse button in OnSize, which keeps the two rows flush.
constexpr int kNameBoxRight = 283;
constexpr int kRowHeight = 24;
constexpr int kFolderRowTop = 82;
constexpr int kButtonRowTop = 162;

// Guards g_today, which Today may read while another thread replaces it.
std::mutex g_todayLock;
std::function<std::u16string()> g_today;

bool Exists(const std::u16string& path)
{
    // A folder of that name counts as taken too, since it would equally block the file.
    return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

} // namespace

// The request is not owned. It must not be null and has to outlive the dialog, because
// OnInitDialog and OnOk use it unchecked.
CDlgSlideShowSave::CDlgSlideShowSave(SlideSaveRequest* request)
    : m_request(request)
{
}

CDlgSlideShowSave::~CDlgSlideShowSave()
{
    // OnCtlColorStatic hands this brush out without giving it away, so it is freed here, once the
    // window no longer paints with it.
    if (m_background)
        ::DeleteObject(m_background);
}

INT_PTR CDlgSlideShowSave::DoModal(HWND owner)
{
    RegisterSlideDialogTemplate();
    return CDialogImpl<CDlgSlideShowSave>::DoModal(owner);
}

void CDlgSlideShowSave::SetTodayForTests(std::function<std::u16string()> today)
{
    std::lock_guard lock(g_todayLock);
    // An empty function brings the real clock back.
    g_today = std::move(today);
}

std::u16string CDlgSlideShowSave::Today()
{
    {
        std::lock_guard lock(g_todayLock);
        // The function runs with the lock held, and the mutex is not recursive, so it must not
        // call Today or SetTodayForTests itself.
        if (g_today)
            return g_today();
    }
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    // The user's local date counts, not UTC. The text takes ten characters and a terminator, which
    // fit the 16 bytes.
    localtime_r(&now, &local);
    char text[16] {};
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return win32::FromUtf8(text);
}

// Keeps a name that is free in the folder with this extension. An empty or taken one is not
// numbered but dropped for the dated base: if "trip" exists, the result is the base, then the base
// with "(2)", then with "(3)".
std::u16string CDlgSlideShowSave::MakeFreeName(const std::u16string& folder, const std::u16string& name,
    const std::u16string& extension, const std::u16string& date)
{
    auto target = [&](const std::u16string& n) { return folder + u"/" + n + extension; };
    if (!name.empty() && !Exists(target(name)))
        return name;
    const std::u16string base = kNameBase + date;
    std::u16string candidate = base;
    // Bounded: a folder cannot hold this many files of one name.
    for (int n = 2; Exists(target(candidate)) && n < 100000; ++n)
        candidate = base + u"(" + win32::FromUtf8(std::to_string(n)) + u")";
    return candidate;
}

bool CDlgSlideShowSave::Checked(int id) const
{
    return ::SendMessageW(GetDlgItem(id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

std::u16string CDlgSlideShowSave::Text(int id) const
{
    HWND box = GetDlgItem(id);
    // The length leaves out the terminator that GetWindowTextW writes, so the buffer has one unit
    // more and is trimmed afterwards.
    const int length = ::GetWindowTextLengthW(box);
    std::u16string text(size_t(length) + 1, u'\0');
    ::GetWindowTextW(box, text.data(), length + 1);
    text.resize(size_t(length));
    return text;
}

std::u16string CDlgSlideShowSave::CurrentExtension() const
{
    // Having neither radio checked counts as EXE here, which is enough for proposing a name. OnOk
    // is stricter and does not save in that state.
    return Checked(kWmvRadio) ? u".WMV" : u".EXE";
}

void CDlgSlideShowSave::UpdateUseRadios()
{
    // The intended use sets a video size, so it has no meaning for an EXE. Disabling leaves the
    // check marks alone, and going back to WMV restores the earlier choice.
    const BOOL video = Checked(kWmvRadio);
    ::EnableWindow(GetDlgItem(kPcRadio), video);
    ::EnableWindow(GetDlgItem(kPhoneRadio), video);
}

BOOL CDlgSlideShowSave::OnInitDialog(HWND, LPARAM)
{
    m_background = ::CreateSolidBrush(kDialogBackground);
    m_regular.Acquire(8, FW_NORMAL, 0);
    m_bold.Acquire(8, FW_BOLD, 0);
    HFONT font = m_regular.Get();

    // An empty path gets a dated WMV name, so the steps below have a name and an extension to
    // split. It is stored in the request at once, before any OK.
    if (m_request->path.empty())
        m_request->path = kNameBase + Today() + u".WMV";
    std::u16string path = m_request->path;
    const std::u16string extension = ::PathFindExtensionW(path.c_str());
    std::u16string name = ::PathFindFileNameW(path.c_str());
    // The extension includes its dot: "show.wmv" loses 4 of its 8 characters and leaves "show".
    // The min keeps the unsigned subtraction from wrapping.
    name.resize(name.size() - std::min(name.size(), extension.size()));
    // The folder is always the user's videos folder.
    char16_t videos[MAX_PATH] {};
    // If the lookup fails, the folder stays empty, and OnOk refuses it until the user has browsed
    // to one.
    std::u16string folder;
    if (SUCCEEDED(::SHGetFolderPathW(nullptr, CSIDL_MYVIDEO | CSIDL_FLAG_CREATE, nullptr, 0, videos))) {
        folder = videos;
        ::CreateDirectoryW(folder.c_str(), nullptr);
    }

    auto make = [&](const char16_t* cls, const std::u16string& text, int id, DWORD style, RECT r) {
        HWND w = ::CreateWindowExW(0, cls, text.c_str(), WS_CHILD | WS_VISIBLE | style, r.left, r.top,
            r.right - r.left, r.bottom - r.top, m_hWnd, reinterpret_cast<HMENU>(INT_PTR(id)), nullptr, nullptr);
        if (w && font)
            ::SendMessageW(w, WM_SETFONT, WPARAM(font), 0);
        return w;
    };
    // Read-only, so the folder changes only through OnBrowse. The width is provisional, as OnSize
    // fits the box to the browse button.
    HWND folderBox = make(u"EDIT", folder, kFolderBox, WS_BORDER | ES_READONLY | ES_AUTOHSCROLL,
        { kBoxLeft, kFolderRowTop, 243, kFolderRowTop + kRowHeight });
    ::SendMessageW(folderBox, EM_SETSEL, WPARAM(-1), -1);
    // WS_GROUP starts a set of radios that exclude one another. The PC radio starts the second
    // set; without that, choosing a use would clear the type.
    make(u"BUTTON", u"WMV", kWmvRadio, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, { 70, 112, 120, 132 });
    make(u"BUTTON", u"EXE", kExeRadio, BS_AUTORADIOBUTTON | WS_TABSTOP, { 140, 112, 190, 132 });
    // Another extension leaves both radios clear, and the user has to pick a type before OK does
    // anything.
    if (_wcsicmp(extension.c_str(), u".WMV") == 0)
        ::SendMessageW(GetDlgItem(kWmvRadio), BM_SETCHECK, BST_CHECKED, 0);
    else if (_wcsicmp(extension.c_str(), u".EXE") == 0)
        ::SendMessageW(GetDlgItem(kExeRadio), BM_SETCHECK, BST_CHECKED, 0);
    // Has to follow the type radios, because CurrentExtension reads them and a name is free or
    // taken per extension.
    name = MakeFreeName(folder, name, CurrentExtension(), Today());
    HWND nameBox = make(u"EDIT", name, kNameBox, WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP,
        { kBoxLeft, 52, kNameBoxRight, 52 + kRowHeight });
    ::SendMessageW(nameBox, EM_SETSEL, WPARAM(-1), -1);
    make(u"BUTTON", u"PC용", kPcRadio, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, { 70, 135, 120, 155 });
    make(u"BUTTON", u"휴대폰용", kPhoneRadio, BS_AUTORADIOBUTTON | WS_TABSTOP, { 140, 135, 220, 155 });
    // Only these two exact sizes match a use. With another size neither radio is checked, and OnOk
    // keeps the size as it is unless the user picks one.
    if (m_request->width == 720 && m_request->height == 576)
        ::SendMessageW(GetDlgItem(kPcRadio), BM_SETCHECK, BST_CHECKED, 0);
    else if (m_request->width == 360 && m_request->height == 288)
        ::SendMessageW(GetDlgItem(kPhoneRadio), BM_SETCHECK, BST_CHECKED, 0);
    UpdateUseRadios();

    CreateSkinButton(m_browse, m_hWnd, kBrowseId, kSaveBrowseImage, kBrowseCaption);
    CreateSkinButton(m_ok, m_hWnd, kOkId, kSaveOkImage, kOkCaption, kSignedFaceCaptionLeft);
    CreateSkinButton(m_cancel, m_hWnd, kCancelId, kCancelImage, kCancelCaption, kSignedFaceCaptionLeft);
    CreateSkinButton(m_close, m_hWnd, kCloseId, kCloseImage);
    // Resizing sends WM_SIZE, and OnSize needs the buttons to exist in order to measure them.
    // Centring then works with the final size.
    SetWindowPos(nullptr, 0, 0, kWidth, kHeight, SWP_NOZORDER | SWP_FRAMECHANGED);
    CenterOverOwner(m_hWnd);
    return TRUE;
}

void CDlgSlideShowSave::OnSize(UINT, CSize size)
{
    SetRoundedShape(m_hWnd, size.cx, size.cy);
    auto place = [](CImageButton& b, int x, int y) {
        if (b.m_hWnd)
            b.SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    };
    // A button that was not created counts as 0 wide, so the rest of the layout still works out.
    auto widthOf = [](const CImageButton& b) {
        RECT r {};
        if (b.m_hWnd)
            ::GetWindowRect(b.m_hWnd, &r);
        return int(r.right - r.left);
    };
    // The browse button ends under the name box and the folder box gives way to it, however
    // wide its caption's face is; OK and cancel sit centred side by side.
    const int browseLeft = kNameBoxRight - widthOf(m_browse);
    place(m_browse, browseLeft, kFolderRowTop);
    if (HWND folderBox = GetDlgItem(kFolderBox))
        ::SetWindowPos(folderBox, nullptr, kBoxLeft, kFolderRowTop, browseLeft - 4 - kBoxLeft, kRowHeight,
            SWP_NOZORDER | SWP_NOACTIVATE);
    // Two faces of 70 with the gap of 5 take 145. In a client of 300 they start at 77 and 152.
    const int okLeft = (size.cx - widthOf(m_ok) - widthOf(m_cancel) - 5) / 2;
    place(m_ok, okLeft, kButtonRowTop);
    place(m_cancel, okLeft + widthOf(m_ok) + 5, kButtonRowTop);
    if (m_close.m_hWnd) {
        RECT r {};
        m_close.GetWindowRect(&r);
        place(m_close, size.cx - (r.right - r.left) - 8, 10);
    }
}

HBRUSH CDlgSlideShowSave::OnCtlColorStatic(HDC dc, HWND control)
{
    const int id = ::GetDlgCtrlID(control);
    // Relies on the type and use radios having ids within this range, with no other control that
    // asks for colours among them.
    if (id >= kWmvRadio && id <= kPhoneRadio) {
        ::SetBkColor(dc, kDialogBackground);
        ::SetTextColor(dc, RGB(0, 0, 0));
        return m_background;
    }
    // The read-only folder box sends this message as well and keeps the default colours.
    SetMsgHandled(FALSE);
    return nullptr;
}

void CDlgSlideShowSave::OnTypeRadio(UINT, int, HWND)
{
    UpdateUseRadios();
    // A name that is free as WMV may be taken as EXE. Such a name, even one the user typed, gives
    // way to a dated one, and a free one stays.
    const std::u16string name = MakeFreeName(Text(kFolderBox), Text(kNameBox), CurrentExtension(), Today());
    ::SetWindowTextW(GetDlgItem(kNameBox), name.c_str());
}

void CDlgSlideShowSave::OnBrowse(UINT, int, HWND)
{
    const std::u16string start = Text(kFolderBox);
    CFolderDialog dialog(nullptr, nullptr, BIF_RETURNONLYFSDIRS | BIF_EDITBOX | BIF_NEWDIALOGSTYLE);
    dialog.SetInitialFolder(start.c_str());
    // The name is not checked against the new folder here. If it is taken there, OnOk asks before
    // overwriting.
    if (dialog.DoModal(::GetActiveWindow()) == IDOK)
        ::SetWindowTextW(GetDlgItem(kFolderBox), dialog.GetFolderPath());
}

void CDlgSlideShowSave::OnOk(UINT, int, HWND)
{
    const std::u16string name = Text(kNameBox);
    // Each refusal in this handler returns with the dialog still open and the request untouched.
    if (name.empty())
        return;
    const std::u16string folder = Text(kFolderBox);
    // The name is one file of the folder shown: a name reaching into another folder ("..",
    // "../show", "a/b") is no place to save to, like a folder that does not exist.
    const common::RenameVerdict verdict = common::JudgeNewName(name);
    // Only these three verdicts are refused here. A different objection from JudgeNewName does not
    // stop the save.
    const bool oneFile = verdict != common::RenameVerdict::DotName && verdict != common::RenameVerdict::Separator
        && verdict != common::RenameVerdict::HasNul;
    if (!oneFile || !::PathIsDirectoryW(folder.c_str())) {
        ::MessageBoxW(m_hWnd, kBadFolder, kCaption, MB_OK);
        return;
    }
    const bool video = Checked(kWmvRadio);
    if (!video && !Checked(kExeRadio))
        return;
    const std::u16string file = folder + u"/" + name + (video ? u".WMV" : u".EXE");
    // Answering no goes back to the dialog, where the name can be changed.
    if (Exists(file) && ::MessageBoxW(m_hWnd, kOverwrite, kCaption, MB_YESNO) != IDYES)
        return;
    m_request->path = file;
    // For an EXE, or a video with no use checked, the width and height stay as the caller set
    // them.
    if (video && Checked(kPcRadio)) {
        m_request->width = 720;
        m_request->height = 576;
    } else if (video && Checked(kPhoneRadio)) {
        m_request->width = 360;
        m_request->height = 288;
    }
    EndDialog(IDOK);
}

void CDlgSlideShowSave::OnPaint(HDC)
{
    PAINTSTRUCT ps {};
    HDC paint = BeginPaint(&ps);
    RECT client {};
    GetClientRect(&client);
    {
        // The drawing reaches the window when this buffer is destroyed, so its block has to close
        // before EndPaint.
        WTL::CMemoryDC dc(paint, client);
        PaintContent(dc, client);
    }
    EndPaint(&ps);
}

void CDlgSlideShowSave::PaintContent(HDC dc, const RECT& client)
{
    PaintDialogFrame(dc, client);
    // Runs once the frame is in the buffer and before the lines and texts, so the buttons receive
    // the plain frame.
    CopyBackgroundToButtons(dc, { &m_browse, &m_ok, &m_cancel, &m_close });
    HPEN dark = ::CreatePen(PS_SOLID, 1, RGB(233, 235, 236));
    HPEN light = ::CreatePen(PS_SOLID, 1, RGB(253, 255, 254));
    // The first pen is kept for the end, because a pen still selected into the DC cannot be
    // deleted.
    HGDIOBJ oldPen = ::SelectObject(dc, dark);
    ::MoveToEx(dc, 1, 38, nullptr);
    ::LineTo(dc, client.right - 2, 38);
    ::SelectObject(dc, light);
    ::MoveToEx(dc, 1, 39, nullptr);
    ::LineTo(dc, client.right - 2, 39);
    ::SelectObject(dc, oldPen);
    ::DeleteObject(dark);
    ::DeleteObject(light);
    if (const CImage* icon = XamlUi::ZipManager::GetInstance()->GetCImage(kSaveTitleIcon))
        icon->Draw(dc, 8, 6);
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, RGB(0, 0, 0));
    const UINT format = DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS | DT_VCENTER;
    // Falls back to the stock font if the bold one could not be had. Two fonts may be selected in
    // turn, but only this first call returns the DC's own, which is put back at the end.
    HGDIOBJ oldFont = ::SelectObject(dc, m_bold.Get() ? HGDIOBJ(m_bold.Get()) : ::GetStockObject(DEFAULT_GUI_FONT));
    RECT title = kTitleRect;
    ::DrawTextW(dc, u"슬라이드 쇼 저장", -1, &title, format);
    // Without the regular font the labels are drawn in the title's font.
    if (m_regular.Get())
        ::SelectObject(dc, m_regular.Get());
    for (const Label& l : kLabels) {
        // DrawTextW takes a rectangle it may write to, and the table is constant, so it gets a
        // copy.
        RECT r = l.rect;
        ::DrawTextW(dc, l.text, -1, &r, format);
    }
    ::SelectObject(dc, oldFont);
}

} // namespace slideshow

} // namespace viewer
