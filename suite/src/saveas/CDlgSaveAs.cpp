/*
 * Lets the user save a set of photos under new names, formats or folders. DoModal registers the
 * template, and OnInitDialog collects the photos, fills the controls, applies the stored choices
 * and builds the name list before commands are let through. CurrentRequest turns the controls into
 * one request that the name list, the stored settings and the writer all work from. OnOK checks
 * that request, stores the choices, hides the dialog while the writer runs and reports by result
 * code. The settings store and the photo source are optional callbacks shared by all instances.
 */
#include "suite/saveas/CDlgSaveAs.h"
#include "suite/ProgramIcon.h"

#include "suite/saveas/SaveAsFormats.h"
#include "suite/texts/DialogTexts.h"

#include "commctrl.h"
#include "shlobj.h"
#include "winuserdlg.h"
#include "winutf.h"

#include <algorithm>
#include <filesystem>

namespace suite {

using namespace saveasdlg;

namespace {

CDlgSaveAs::SettingsStore& Store()
{
    // Created on first use, so it can be set even during static initialisation. Until then its
    // load and save functions are empty, and both are tested before they are called.
    static CDlgSaveAs::SettingsStore store;
    return store;
}

CDlgSaveAs::PhotoSource& Source()
{
    static CDlgSaveAs::PhotoSource source;
    return source;
}

// The order carries meaning: combo index 0 asks, 1 overwrites and 2 skips. CurrentRequest and the
// stored imageOverlap depend on it, and the fallback texts below must stay in the same order.
constexpr const char16_t* kDuplicateKeys[]
    = { u"CHANGE_FORMAT_ASK", u"CHANGE_FORMAT_OVERWRITE", u"CHANGE_FORMAT_NOCONVERT" };
constexpr const char16_t* kDuplicateFallbacks[] = { u"물어보기", u"덮어쓰기", u"바꾸지 않기" };
constexpr RECT kTrackBarPlace { 118, 225, 118 + 133, 225 + 20 };
constexpr int kTrackBarPage = 5;
// Used only for the numbers in the message about names that are too long. Changing it does not
// change the test, which CheckNames makes.
constexpr size_t kMaxPathChars = 260;

void RegisterTemplate()
{
    static const bool done = [] {
        constexpr DWORD child = WS_CHILD | WS_VISIBLE;
        constexpr DWORD list = child | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
        constexpr DWORD radio = child | WS_TABSTOP | BS_AUTORADIOBUTTON;
        constexpr DWORD edit = child | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
        user::DialogTemplateBuilder t(
            WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, 0, 0, 305, 283, u"사진 저장하기");
        t.Font(8, u"MS Shell Dlg");
        t.Item(u"ComboBox", u"", kFormat, list | WS_GROUP, 7, 128, 56, 100);
        t.Item(u"Static", u"사진 품질", kQualityLabel, child, 70, 130, 60, 10);
        // The bit depth label and box start hidden because they share their place with the quality
        // controls. OnFormatChange shows one set or the other.
        t.Item(u"Static", u"픽셀당 비트수", kBitsLabel, WS_CHILD, 70, 130, 60, 10);
        t.Item(u"ComboBox", u"", kBits, WS_CHILD | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 134, 128, 40, 100);
        t.Item(u"Edit", u"90", kQuality, edit | ES_NUMBER, 152, 138, 30, 12);
        // UDS_AUTOBUDDY attaches the spin to the control just before it, so this item must
        // directly follow the quality edit. UDS_SETBUDDYINT is left out, as OnNotify writes the
        // number itself.
        t.Item(UPDOWN_CLASSW, u"", kQualitySpin, child | UDS_AUTOBUDDY | UDS_ALIGNRIGHT | UDS_ARROWKEYS, 0, 0, 10, 12);
        t.Item(u"Button", u"원본과 같은 폴더에 저장", kOwnFolder, radio | WS_GROUP, 7, 168, 200, 10);
        t.Item(u"Button", u"원본 하위 폴더에 저장", kSubFolderRadio, radio, 7, 183, 100, 10);
        t.Item(u"Edit", u"", kSubFolder, edit | WS_GROUP, 110, 181, 120, 12);
        t.Item(u"Button", u"저장할 경로 지정", kChosenRadio, radio, 7, 198, 100, 10);
        t.Item(u"ComboBox", u"", kFolders, child | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL, 110, 196,
            140, 100);
        t.Item(u"Button", u"찾기", kBrowse, child | WS_TABSTOP | BS_PUSHBUTTON, 254, 195, 44, 14);
        t.Item(u"Button", u"사진 이름 앞에 글 추가", kAddPrefix, child | WS_TABSTOP | BS_AUTOCHECKBOX | WS_GROUP, 7,
            219, 100, 10);
        t.Item(u"Edit", u"", kPrefix, edit, 110, 217, 120, 12);
        t.Item(u"Static", u"중복 사진 처리", kDuplicatesLabel, child, 7, 240, 100, 10);
        t.Item(u"ComboBox", u"", kDuplicates, list, 110, 238, 188, 100);
        t.Item(u"Button", u"확인", IDOK, child | WS_TABSTOP | BS_DEFPUSHBUTTON, 194, 262, 50, 14);
        t.Item(u"Button", u"취소", IDCANCEL, child | WS_TABSTOP | BS_PUSHBUTTON, 248, 262, 50, 14);
        user::RegisterDialogResource(MAKEINTRESOURCEW(CDlgSaveAs::IDD), t.Build());
        return true;
    }();
    (void)done;
}

std::u16string NameOf(const std::u16string& path)
{
    // Either slash separates, so "a/b\c.jpg" gives "c.jpg". A path that ends in a slash gives an
    // empty name.
    const size_t slash = path.find_last_of(u"/\\");
    return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

bool IsFolder(const std::u16string& path)
{
    // With the error code overload, a folder that cannot be queried counts as no folder instead of
    // throwing.
    std::error_code ec;
    return !path.empty() && std::filesystem::is_directory(win32::ToUtf8(path), ec);
}

std::u16string ComboText(HWND combo, int index)
{
    const LRESULT length = ::SendMessageW(combo, CB_GETLBTEXTLEN, WPARAM(index), 0);
    if (length == CB_ERR)
        return {};
    // The reported length leaves out the terminator, so one more character is reserved for it and
    // cut off again below.
    std::u16string text(size_t(length) + 1, u'\0');
    ::SendMessageW(combo, CB_GETLBTEXT, WPARAM(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(size_t(length));
    return text;
}

} // namespace

void CDlgSaveAs::SetSettingsStore(SettingsStore store)
{
    Store() = std::move(store);
}
void CDlgSaveAs::SetPhotoSource(PhotoSource source)
{
    Source() = std::move(source);
}

CDlgSaveAs::CDlgSaveAs() = default;

INT_PTR CDlgSaveAs::DoModal(HWND owner)
{
    RegisterTemplate();
    return CDialogImpl<CDlgSaveAs>::DoModal(owner);
}

int CDlgSaveAs::Message(const std::u16string& text, const std::u16string& caption, UINT type)
{
    return dialogtexts::ShowMessage(m_hWnd, text, caption, type);
}

std::u16string CDlgSaveAs::ItemText(int id) const
{
    // For a drop-down list this yields the selected entry's text, which is how CurrentRequest
    // reads the bit depth. A control with no text gives an empty string.
    HWND item = ::GetDlgItem(m_hWnd, id);
    const int length = ::GetWindowTextLengthW(item);
    std::u16string text(size_t(length) + 1, u'\0');
    ::GetWindowTextW(item, text.data(), length + 1);
    text.resize(size_t(length));
    return text;
}

int CDlgSaveAs::FormatIndex() const
{
    const int index = int(::SendDlgItemMessageW(m_hWnd, kFormat, CB_GETCURSEL, 0, 0));
    // No selection comes back as -1 and falls to 0, so the result can be used as an index into
    // kSaveAsFormats without another test.
    return index >= 0 && index < kSaveAsFormatCount ? index : 0;
}

BOOL CDlgSaveAs::OnInitDialog(HWND, LPARAM)
{
    user::SetWindowIconsFromResource(m_hWnd, MAKEINTRESOURCEW(kProgramIcon));
    // The order matters: InitControls takes the first browse folder from the photos, LoadSettings
    // overrides the defaults InitControls has set, and the list needs the final choices to work
    // out its names.
    FillFileList();
    InitControls();
    LoadSettings();
    RefreshList();
    CenterWindow(GetParent());
    // Filling the edits sends change notifications that OnCommand ignores until this is set. The
    // code above therefore has to update dependent controls itself.
    m_ready = true;
    return TRUE;
}

void CDlgSaveAs::FillFileList()
{
    // Photos handed over beforehand win; the source is asked only when there are none.
    if (m_photos.empty() && Source())
        m_photos = Source()(m_saveAllModified != 0, m_cloudOnly != 0);
}

void CDlgSaveAs::InitControls()
{
    // The combo does not sort, so its index equals the index into kSaveAsFormats.
    for (const auto& f : kSaveAsFormats)
        ::SendDlgItemMessageW(m_hWnd, kFormat, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f.shown));
    ::SendDlgItemMessageW(m_hWnd, kFormat, CB_SETCURSEL, 0, 0);
    for (int i = 0; i < 3; ++i) {
        const std::u16string text = dialogtexts::Text(kDuplicateKeys[i], kDuplicateFallbacks[i]);
        ::SendDlgItemMessageW(m_hWnd, kDuplicates, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    ::SendDlgItemMessageW(m_hWnd, kDuplicates, CB_SETCURSEL, 0, 0);

    RECT listRect { 7, 7, 7 + 291, 7 + 112 };
    MapDialogRect(&listRect);
    m_list.Create(m_hWnd, listRect, nullptr, WS_CHILD | WS_VISIBLE, 0, kList);
    m_list.SetColumns(u"원본 사진 이름", 225, u"저장할 사진 이름", 200);

    ::SendDlgItemMessageW(m_hWnd, kQualitySpin, UDM_SETRANGE32, 0, 100);
    // A rectangle of 4 by 8 dialog units maps to the dialog font's base size in pixels. The
    // slider's position is laid out for a base of 6 by 13: with 8 by 16, left 118 becomes 157 and
    // top 225 becomes 277.
    RECT units { 0, 0, 4, 8 };
    MapDialogRect(&units);
    const int x = MulDiv(kTrackBarPlace.left, units.right, 6);
    const int y = MulDiv(kTrackBarPlace.top, units.bottom, 13);
    m_trackBar = CreateWindowExW(0, TRACKBAR_CLASSW, u"", WS_CHILD | WS_VISIBLE | TBS_NOTICKS, x, y,
        kTrackBarPlace.right - kTrackBarPlace.left, kTrackBarPlace.bottom - kTrackBarPlace.top, m_hWnd,
        reinterpret_cast<HMENU>(INT_PTR(kTrackBar)), nullptr, nullptr);
    ::SendMessageW(m_trackBar, TBM_SETRANGE, TRUE, MAKELPARAM(0, 100));
    ::SendMessageW(m_trackBar, TBM_SETPOS, TRUE, m_quality);
    ::SendMessageW(m_trackBar, TBM_SETPAGESIZE, 0, kTrackBarPage);
    ::SetDlgItemTextW(m_hWnd, kQuality, u"90");
    // Selecting a combo entry by message sends no CBN_SELCHANGE, so the matching controls are
    // switched by hand.
    OnFormatChange();
    ::EnableWindow(GetDlgItem(kFolders), FALSE);
    ::EnableWindow(GetDlgItem(kBrowse), FALSE);
    ::EnableWindow(GetDlgItem(kSubFolder), FALSE);
    ::EnableWindow(GetDlgItem(kPrefix), FALSE);
    // Browsing starts in the first photo's folder, "C:\pics" for "C:\pics\a.jpg", unless
    // LoadSettings finds a remembered folder.
    if (!m_photos.empty()) {
        const size_t slash = m_photos.front().find_last_of(u"/\\");
        m_browseStart = slash == std::u16string::npos ? std::u16string() : m_photos.front().substr(0, slash);
    }
}

void CDlgSaveAs::LoadSettings()
{
    // Without a store the defaults of Choices are shown.
    Choices c;
    if (Store().load)
        Store().load(c);
    // Stored 1 means the subfolder and 2 the chosen folder; any other value falls back to the
    // photo's own folder.
    const int radio = c.savePathRadioSelect == 1 ? kSubFolderRadio
        : c.savePathRadioSelect == 2             ? kChosenRadio
                                                 : kOwnFolder;
    ::CheckRadioButton(m_hWnd, kOwnFolder, kChosenRadio, radio);
    // Checking a radio button from code sends no click, so the fields belonging to it are enabled
    // here.
    OnRadio(radio);
    ::SetDlgItemTextW(m_hWnd, kSubFolder, c.saveSubFolder.c_str());
    for (const auto& folder : c.savePathList)
        ::SendDlgItemMessageW(m_hWnd, kFolders, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(folder.c_str()));
    // The first entry is the preferred one, since Browse inserts new folders at the top.
    if (!c.savePathList.empty()) {
        m_browseStart = c.savePathList.front();
        ::SendDlgItemMessageW(m_hWnd, kFolders, CB_SETCURSEL, 0, 0);
    }
    ::CheckDlgButton(m_hWnd, kAddPrefix, c.checkAddName > 0 ? BST_CHECKED : BST_UNCHECKED);
    ::EnableWindow(GetDlgItem(kPrefix), c.checkAddName > 0);
    ::SetDlgItemTextW(m_hWnd, kPrefix, c.addName.c_str());
    ::SendDlgItemMessageW(
        m_hWnd, kDuplicates, CB_SETCURSEL, c.imageOverlap >= 0 && c.imageOverlap <= 2 ? c.imageOverlap : 0, 0);
    ShowRememberedFormat(c);
}

void CDlgSaveAs::ShowRememberedFormat(const Choices& c)
{
    const auto format = std::find_if(std::begin(kSaveAsFormats), std::end(kSaveAsFormats),
        [&c](const SaveAsFormat& f) { return f.formatId == c.formatId; });
    // An unknown format id leaves the first format selected, as InitControls set it.
    if (format != std::end(kSaveAsFormats)) {
        ::SendDlgItemMessageW(m_hWnd, kFormat, CB_SETCURSEL, WPARAM(format - std::begin(kSaveAsFormats)), 0);
        // This refills the bit depth box with the format's default, so the remembered depth can
        // only be selected afterwards.
        OnFormatChange();
        const std::u16string bits = win32::FromUtf8(std::to_string(c.bits));
        for (int i = 0; i < 3 && format->bits[i]; ++i)
            if (bits == format->bits[i])
                ::SendDlgItemMessageW(m_hWnd, kBits, CB_SETCURSEL, WPARAM(i), 0);
    }
    // 1 is never kept by the quality box, so a stored 1 did not come from it.
    if (c.quality >= 0 && c.quality <= 100 && c.quality != 1) {
        // The value, the edit and the slider are set together because OnQualityChange does not run
        // before the dialog is ready.
        m_quality = c.quality;
        ::SetDlgItemTextW(m_hWnd, kQuality, win32::FromUtf8(std::to_string(c.quality)).c_str());
        ::SendMessageW(m_trackBar, TBM_SETPOS, TRUE, c.quality);
    }
}

void CDlgSaveAs::SaveSettings()
{
    Choices c;
    c.savePathRadioSelect = ::IsDlgButtonChecked(m_hWnd, kSubFolderRadio) ? 1
        : ::IsDlgButtonChecked(m_hWnd, kChosenRadio)                      ? 2
                                                                          : 0;
    c.saveSubFolder = ItemText(kSubFolder);
    HWND combo = GetDlgItem(kFolders);
    const int count = int(::SendMessageW(combo, CB_GETCOUNT, 0, 0));
    // Only entries of the drop-down list are stored, and those that are no longer folders are left
    // out.
    for (int i = 0; i < count; ++i) {
        std::u16string folder = ComboText(combo, i);
        if (IsFolder(folder))
            c.savePathList.push_back(folder);
    }
    c.checkAddName = ::IsDlgButtonChecked(m_hWnd, kAddPrefix) ? 1 : 0;
    c.addName = ItemText(kPrefix);
    c.imageOverlap = int(::SendDlgItemMessageW(m_hWnd, kDuplicates, CB_GETCURSEL, 0, 0));
    // Taking these from the request stores the checked format index and the clamped quality, not
    // the raw control contents.
    const saveas::Request request = CurrentRequest();
    c.formatId = kSaveAsFormats[request.formatIndex].formatId;
    c.quality = request.quality;
    c.bits = request.bits;
    if (Store().save)
        Store().save(c);
}

saveas::Request CDlgSaveAs::CurrentRequest() const
{
    saveas::Request r;
    r.photos = m_photos;
    r.destination = ::IsDlgButtonChecked(m_hWnd, kSubFolderRadio) ? saveas::Destination::SubFolder
        : ::IsDlgButtonChecked(m_hWnd, kChosenRadio)              ? saveas::Destination::ChosenFolder
                                                                  : saveas::Destination::OwnFolder;
    r.subFolder = ItemText(kSubFolder);
    r.chosenFolder = ItemText(kFolders);
    r.addPrefix = ::IsDlgButtonChecked(m_hWnd, kAddPrefix) != 0;
    r.prefix = ItemText(kPrefix);
    r.formatIndex = FormatIndex();
    const std::u16string bits = ItemText(kBits);
    // The box is empty when the format lists no bit depths; the table's default then stands in.
    r.bits = bits.empty() ? kSaveAsFormats[r.formatIndex].defaultBits : std::stoi(win32::ToUtf8(bits));
    const std::u16string quality = ItemText(kQuality);
    // Three characters are enough for the range: "1000" is read as 100, "999" is clamped to 100
    // and an empty box gives 0.
    r.quality = quality.empty() ? 0 : std::clamp(std::stoi(win32::ToUtf8(quality).substr(0, 3)), 0, 100);
    const int overlap = int(::SendDlgItemMessageW(m_hWnd, kDuplicates, CB_GETCURSEL, 0, 0));
    // No selection, reported as -1, ends up as Ask, the choice that overwrites nothing without a
    // question.
    r.duplicates = overlap == 1 ? saveas::Duplicates::Overwrite
        : overlap == 2          ? saveas::Duplicates::Skip
                                : saveas::Duplicates::Ask;
    return r;
}

void CDlgSaveAs::RefreshList()
{
    m_list.DeleteAllItems();
    const saveas::Request r = CurrentRequest();
    for (const auto& photo : m_photos) {
        const std::u16string name = NameOf(photo);
        const bool cloud = m_services.isCloudPhoto && m_services.isCloudPhoto(photo);
        // The folder "/" is only a placeholder, since NameOf cuts it off again. A cloud photo is
        // listed under its own name, whatever prefix or format is chosen.
        m_list.AddRow(name, cloud ? name : NameOf(saveas::MakeTargetPath(u"/", r, photo)));
    }
}

void CDlgSaveAs::OnFormatChange()
{
    const int index = FormatIndex();
    // The quality controls are tied to position 0, so the first entry of kSaveAsFormats must
    // remain the format that uses them.
    const bool jpeg = index == 0;
    for (int id : { kQualityLabel, kQuality, kQualitySpin })
        ::ShowWindow(GetDlgItem(id), jpeg ? SW_SHOW : SW_HIDE);
    ::ShowWindow(m_trackBar, jpeg ? SW_SHOW : SW_HIDE);
    for (int id : { kBitsLabel, kBits })
        ::ShowWindow(GetDlgItem(id), jpeg ? SW_HIDE : SW_SHOW);
    HWND bits = GetDlgItem(kBits);
    ::SendMessageW(bits, CB_RESETCONTENT, 0, 0);
    // A default that is not among the listed depths leaves the first one selected. The list holds
    // up to three texts, with a null ending a shorter one.
    int select = 0;
    for (int i = 0; i < 3 && kSaveAsFormats[index].bits[i]; ++i) {
        ::SendMessageW(bits, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kSaveAsFormats[index].bits[i]));
        if (std::u16string(kSaveAsFormats[index].bits[i])
            == win32::FromUtf8(std::to_string(kSaveAsFormats[index].defaultBits)))
            select = i;
    }
    ::SendMessageW(bits, CB_SETCURSEL, WPARAM(select), 0);
}

void CDlgSaveAs::OnQualityChange()
{
    const std::string text = win32::ToUtf8(ItemText(kQuality));
    // An empty box, as in the middle of typing, leaves the last accepted quality in m_quality.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        return;
    // Four characters suffice to see that a number is above 100, and they keep stoi from
    // overflowing on a long one.
    int value = std::stoi(text.substr(0, 4));
    // The quality 1 is never kept: it steps on to 2 or back to 0.
    if (value == 1) {
        // The spin changes by one from m_quality: up from 0 arrives here as 1 and becomes 2, down
        // from 2 becomes 0. Setting the text sends EN_CHANGE again, and that nested call stores
        // the corrected value, hence the return.
        value = m_lastSpinUp ? 2 : 0;
        ::SetDlgItemTextW(m_hWnd, kQuality, value == 2 ? u"2" : u"0");
        return;
    }
    if (value > 100) {
        value = 100;
        ::SetDlgItemTextW(m_hWnd, kQuality, u"100");
        return;
    }
    // Only accepted values get this far. Moving the slider by message sends no WM_HSCROLL, so the
    // two controls do not chase each other.
    m_quality = value;
    ::SendMessageW(m_trackBar, TBM_SETPOS, TRUE, value);
}

void CDlgSaveAs::OnHScroll(int, short, HWND bar)
{
    if (bar != m_trackBar)
        return;
    // The slider does not touch m_quality itself. Its position goes into the edit, whose change
    // notification applies the same rules as typing.
    const int position = int(::SendMessageW(m_trackBar, TBM_GETPOS, 0, 0));
    ::SetDlgItemTextW(m_hWnd, kQuality, win32::FromUtf8(std::to_string(position)).c_str());
}

LRESULT CDlgSaveAs::OnNotify(int id, LPNMHDR header)
{
    if (id == kQualitySpin && header->code == UDN_DELTAPOS) {
        const auto* change = reinterpret_cast<const NMUPDOWN*>(header);
        // Must be set before the text below, because EN_CHANGE arrives during that call and
        // OnQualityChange reads the direction for the value 1.
        m_lastSpinUp = change->iDelta > 0;
        // The edit follows the spin by hand: its text goes through the quality rule.
        const int value = std::clamp(m_quality + change->iDelta, 0, 100);
        ::SetDlgItemTextW(m_hWnd, kQuality, win32::FromUtf8(std::to_string(value)).c_str());
        // A nonzero answer to UDN_DELTAPOS stops the spin from moving its own position; m_quality
        // is the counter instead.
        return 1;
    }
    return 0;
}

void CDlgSaveAs::OnRadio(int id)
{
    ::EnableWindow(GetDlgItem(kSubFolder), id == kSubFolderRadio);
    ::EnableWindow(GetDlgItem(kFolders), id == kChosenRadio);
    ::EnableWindow(GetDlgItem(kBrowse), id == kChosenRadio);
}

void CDlgSaveAs::PruneFolders()
{
    HWND combo = GetDlgItem(kFolders);
    // Runs from the end because deleting an entry moves the later ones down by one.
    for (int i = int(::SendMessageW(combo, CB_GETCOUNT, 0, 0)) - 1; i >= 0; --i)
        if (!IsFolder(ComboText(combo, i)))
            ::SendMessageW(combo, CB_DELETESTRING, WPARAM(i), 0);
    // The surplus is cut from the bottom, where the folders added earliest by Browse lie.
    while (::SendMessageW(combo, CB_GETCOUNT, 0, 0) > kMaxRecentFolders)
        ::SendMessageW(combo, CB_DELETESTRING, WPARAM(::SendMessageW(combo, CB_GETCOUNT, 0, 0) - 1), 0);
}

void CDlgSaveAs::Browse()
{
    WCHAR name[MAX_PATH] {};
    BROWSEINFOW info {};
    info.hwndOwner = m_hWnd;
    info.pszDisplayName = name;
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_EDITBOX | BIF_NEWDIALOGSTYLE;
    info.lpfn = [](HWND hwnd, UINT message, LPARAM, LPARAM data) {
        // The start folder can be selected only once the browse window exists. TRUE says that the
        // data is a path and not an item list.
        if (message == BFFM_INITIALIZED && data)
            ::SendMessageW(hwnd, BFFM_SETSELECTIONW, TRUE, data);
        return 0;
    };
    // This points into m_browseStart, which must not change until the browse call returns.
    info.lParam = reinterpret_cast<LPARAM>(m_browseStart.c_str());
    LPITEMIDLIST chosen = SHBrowseForFolderW(&info);
    if (!chosen)
        return;
    WCHAR path[MAX_PATH] {};
    const BOOL ok = SHGetPathFromIDListW(chosen, path);
    // The item list belongs to the caller, so it is freed before the result is tested and no exit
    // leaks it.
    ILFree(chosen);
    if (!ok)
        return;
    HWND combo = GetDlgItem(kFolders);
    LRESULT found = ::SendMessageW(combo, CB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>(path));
    // CB_FINDSTRINGEXACT ignores case, so the text is compared again: "C:\Pics" and "C:\pics"
    // become two entries.
    if (found == CB_ERR || ComboText(combo, int(found)) != path) {
        found = ::SendMessageW(combo, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(path));
        m_browseStart = path;
    }
    ::SendMessageW(combo, CB_SETCURSEL, WPARAM(found), 0);
}

void CDlgSaveAs::OnCommand(UINT code, int id, HWND)
{
    // Cancel is let through even while the dialog is still being filled.
    if (!m_ready && id != IDCANCEL)
        return;
    switch (id) {
    case IDOK: OnOK(); return;
    case IDCANCEL: EndDialog(IDCANCEL); return;
    case kFormat:
        if (code == CBN_SELCHANGE) {
            OnFormatChange();
            RefreshList();
        }
        return;
    case kQuality:
        // This also arrives when the program sets the text, which is how the spin and the slider
        // reach the quality rule.
        if (code == EN_CHANGE)
            OnQualityChange();
        return;
    case kOwnFolder:
    case kSubFolderRadio:
    case kChosenRadio:
        if (code == BN_CLICKED)
            OnRadio(id);
        return;
    case kFolders:
        if (code == CBN_DROPDOWN)
            PruneFolders();
        return;
    case kBrowse: Browse(); return;
    case kAddPrefix:
        ::EnableWindow(GetDlgItem(kPrefix), ::IsDlgButtonChecked(m_hWnd, kAddPrefix));
        RefreshList();
        return;
    case kPrefix:
        if (code == EN_CHANGE)
            RefreshList();
        return;
    default: return;
    }
}

void CDlgSaveAs::OnOK()
{
    const std::u16string title = dialogtexts::Text(u"SAVE_AS_DLG_TITLE", u"다른 이름으로 저장");
    saveas::Request request = CurrentRequest();
    // Names are checked before anything is stored, so a refused request leaves the saved settings
    // alone.
    switch (saveas::CheckNames(request)) {
    case saveas::NameProblem::None: break;
    case saveas::NameProblem::TooLong: {
        const std::u16string text = dialogtexts::FormatNumbers(
            dialogtexts::Text(u"CHANGE_ALERT_NAME_MAX", u"파일 이름은 %d자, 경로는 %d자를 넘을 수 없습니다."),
            { static_cast<long long>(kMaxPathChars), static_cast<long long>(kMaxPathChars) });
        Message(text, title, MB_OK | MB_ICONWARNING);
        return;
    }
    default:
        // With no photos there is no point in asking for a folder; the request goes on and the
        // writer's result picks the message.
        if (!request.photos.empty()) {
            Message(dialogtexts::Text(u"CHANGE_FORMAT_ERROR_SAVEPATH", u"저장할 폴더를 선택하세요."), title,
                MB_OK | MB_ICONWARNING);
            return;
        }
        break;
    }
    // Stored before writing, so the choices are remembered even if the save fails or is cancelled.
    SaveSettings();

    // The question is added to a copy because it refers to the local title and must not outlive
    // this call.
    saveas::Services services = m_services;
    services.askOverwrite = [this, &title](const std::u16string& target) {
        const std::u16string text
            = target + u" 같은 이름의 파일이 이미 존재합니다. 기존 파일을 새 파일로 바꾸시겠습니까?";
        // Closing the question in any way other than Yes keeps the existing file.
        return Message(text, title, MB_YESNO | MB_ICONQUESTION) == IDYES;
    };
    ShowWindow(SW_HIDE);
    saveas::Writer writer(services);
    m_result = writer.SaveAll(request);
    // Shown again before the result is reported, as some outcomes leave the dialog open for
    // another try.
    ShowWindow(SW_SHOW);

    switch (m_result.code) {
    case saveas::kSaved:
        // A partial failure still closes with IDOK, so a caller that needs to know must look at
        // the failed list in m_result.
        if (m_result.failed.empty()) {
            Message(u"사진이 저장되었습니다.", u"사진 저장완료", MB_OK | MB_ICONINFORMATION);
        } else {
            // Every photo that could not be written is named.
            std::u16string text = dialogtexts::Text(u"CHANGE_FORMAT_ERROR_SAVE", u"사진을 저장하지 못했습니다.");
            for (const auto& path : m_result.failed)
                text += u"\r\n" + NameOf(path);
            Message(text, title, MB_OK | MB_ICONWARNING);
        }
        EndDialog(IDOK);
        return;
    case saveas::kNothingProcessed:
        Message(dialogtexts::Text(u"CHANGE_FORMAT_ERROR_CANCEL", u"작업을 취소했습니다."), title,
            MB_OK | MB_ICONINFORMATION);
        // This too ends with IDOK although nothing was written; the result code tells the cases
        // apart.
        EndDialog(IDOK);
        return;
    case saveas::kNoFolder:
        Message(dialogtexts::Text(u"CHANGE_FORMAT_ERROR_SAVEPATH", u"저장할 폴더를 선택하세요."), title,
            MB_OK | MB_ICONWARNING);
        // The dialog stays open so that a folder can be chosen and the save repeated.
        return;
    case saveas::kNoPhotos:
    default:
        Message(dialogtexts::Text(u"CHANGE_FORMAT_ERROR_SELECT_FILE", u"바꿀 사진을 선택하세요."), title,
            MB_OK | MB_ICONWARNING);
        return;
    }
}

} // namespace suite
