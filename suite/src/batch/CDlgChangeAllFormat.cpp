/*
 * Collects the output format, quality or bit depth, destination folder, duplicate handling and
 * source deletion for the batch. OnInitDialog fills the controls from the remembered choices, and
 * the parent calls SetFormatDefault on entering the page to pick the format. UpdateFormatControls
 * swaps the quality and bit depth controls to suit that format, while the quality box and the
 * slider keep each other in step. Saving runs in a fixed order: Collect checks the input and fills
 * the options shared with the worker, SaveSettings stores the choices, and a posted message asks
 * the parent to run.
 */
#include "suite/batch/CDlgChangeAllFormat.h"

#include "suite/batch/CDlgChangeAllSize.h"

#include "suite/batch/ChangeAllRules.h"

#include "common/files/CZPFileUtil.h"

#include "commctrl.h"
#include "winuserdlg.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace suite {

using namespace common;

using namespace changeall;

namespace {

constexpr int kQualityMax = 100;
constexpr int kDefaultQuality = 90;
constexpr int kTrackPage = 5;
// In pixels of the page, as left, top, right and bottom: 133 wide and 20 high. The slider is
// created by OnInitDialog, not by the template.
constexpr RECT kTrackPlace { 118, 88, 118 + 133, 88 + 20 };
constexpr int kSpinWidth = 15;
constexpr int kSpinHeight = 20;
// Collect asks for confirmation when the computed quality factor equals this value.
constexpr int kWorstFactor = 255;

void RegisterFormatTemplate()
{
    using D = CDlgChangeAllFormat;
    static const bool registered = [] {
        user::DialogTemplateBuilder t(WS_CHILD | DS_CONTROL | DS_SETFONT, 0, 0, 305, 196);
        t.Font(8, u"MS Shell Dlg");
        t.Item(u"STATIC", u"* 여러 개의 사진 포맷을 한번에 변환합니다.", static_cast<WORD>(-1), WS_CHILD | WS_VISIBLE,
            7, 10, 160, 9);
        t.Item(u"STATIC", u"사진 포맷", static_cast<WORD>(-1), WS_CHILD | WS_VISIBLE, 7, 38, 50, 9);
        t.Item(u"COMBOBOX", u"", D::kFormat, WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, 60, 36, 110, 100);
        t.Item(u"STATIC", u"사진 품질", D::kQualityLabel, WS_CHILD | WS_VISIBLE, 7, 52, 50, 9);
        // The bit depth controls share the row of the quality controls and start hidden;
        // UpdateFormatControls shows one set or the other.
        t.Item(u"STATIC", u"픽셀당 비트수", D::kBitsLabel, WS_CHILD, 7, 52, 50, 9);
        t.Item(u"COMBOBOX", u"", D::kBits, WS_CHILD | WS_TABSTOP | CBS_DROPDOWNLIST, 60, 50, 50, 80);
        t.Item(
            u"EDIT", u"", D::kQualityEdit, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_NUMBER, 146, 49, 24, 13);
        // UDS_AUTOBUDDY attaches the spin control to the control just before it, so this item must
        // directly follow the quality edit box. UDS_SETBUDDYINT then makes each step write the
        // number into that box.
        t.Item(UPDOWN_CLASSW, u"", D::kQualitySpin,
            WS_CHILD | WS_VISIBLE | UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS, 170, 49, 10, 13);
        // WS_GROUP starts the radio group here, and the two destination buttons below belong to
        // it.
        t.Item(u"BUTTON", u"원본과 같은 폴더에 저장", D::kSameFolder,
            WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 7, 80, 150, 10);
        t.Item(u"BUTTON", u"원본 하위 폴더에 저장", D::kSubFolder, WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON, 7, 95,
            100, 10);
        t.Item(u"EDIT", u"", D::kSubFolderEdit, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 110,
            93, 130, 13);
        t.Item(u"BUTTON", u"저장할 경로 지정", D::kChosenFolder, WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON, 7, 111,
            100, 10);
        t.Item(u"COMBOBOX", u"", D::kFolderList, WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, 110, 109, 130,
            100);
        t.Item(u"BUTTON", u"찾기", D::kBrowse, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 244, 108, 40, 14);
        t.Item(u"STATIC", u"중복 사진 처리", static_cast<WORD>(-1), WS_CHILD | WS_VISIBLE, 7, 132, 60, 9);
        t.Item(
            u"COMBOBOX", u"", D::kDuplicate, WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, 70, 130, 170, 60);
        t.Item(u"BUTTON", u"변환 후 원본 사진 삭제", D::kDeleteSource,
            WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 7, 150, 150, 10);
        t.Item(u"BUTTON", u"< 이전", kPagePrevious, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 161, 174, 44, 15);
        t.Item(u"BUTTON", u"저장", IDOK, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 208, 174, 44, 15);
        t.Item(u"BUTTON", u"취소", IDCANCEL, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 255, 174, 43, 15);
        user::RegisterDialogResource(MAKEINTRESOURCEW(CDlgChangeAllFormat::IDD), t.Build());
        return true;
    }();
    (void)registered;
}

// Narrows each character to a byte, which keeps digits intact, and reads at most 255 of them. Text
// without a leading number gives 0, so an empty quality box counts as quality 0.
int Number(const std::u16string& text)
{
    std::string digits(text.begin(), text.begin() + std::min<size_t>(text.size(), 255));
    return std::atoi(digits.c_str());
}

bool IsFolder(const std::u16string& path)
{
    // The error_code overload makes a path that cannot be examined count as no folder instead of
    // throwing.
    std::error_code error;
    return !path.empty() && std::filesystem::is_directory(std::filesystem::path(path), error);
}

} // namespace

CDlgChangeAllFormat::CDlgChangeAllFormat(CChangeAllWorker::ItemList* items, ChangeFormatOptions* options)
    : m_items(items)
    , m_options(options)
{
}

HWND CDlgChangeAllFormat::Create(HWND parent)
{
    RegisterFormatTemplate();
    return CDialogImpl<CDlgChangeAllFormat>::Create(parent);
}

BOOL CDlgChangeAllFormat::OnInitDialog(HWND, LPARAM)
{
    m_crumbs.Create(m_hWnd, PageBreadcrumbs::kFormat);
    HWND duplicate = GetDlgItem(kDuplicate);
    // The position in this list is the stored duplicateMode: 0 asks, 1 overwrites, 2 does not
    // convert. Reordering the entries would change the meaning of saved settings.
    for (const char16_t* key : { u"CHANGE_FORMAT_ASK", u"CHANGE_FORMAT_OVERWRITE", u"CHANGE_FORMAT_NOCONVERT" })
        ::SendMessageW(duplicate, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(ChangeAllText(key).c_str()));
    HWND spin = GetDlgItem(kQualitySpin);
    RECT spinRect {};
    ::GetWindowRect(spin, &spinRect);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&spinRect), 2);
    ::SetWindowPos(spin, nullptr, spinRect.left, spinRect.top, kSpinWidth, kSpinHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    ::SendMessageW(spin, UDM_SETRANGE32, 0, kQualityMax);
    // Until the slider exists m_track is null, and OnQuality ignores edit notifications that
    // arrive before then.
    m_track = CreateWindowExW(0, TRACKBAR_CLASSW, u"", WS_CHILD | WS_VISIBLE | TBS_NOTICKS, kTrackPlace.left,
        kTrackPlace.top, kTrackPlace.right - kTrackPlace.left, kTrackPlace.bottom - kTrackPlace.top, m_hWnd,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(kTrack)), nullptr, nullptr);
    ::SendMessageW(m_track, TBM_SETRANGE, TRUE, MAKELPARAM(0, kQualityMax));
    ::SendMessageW(m_track, TBM_SETPOS, TRUE, kDefaultQuality);
    ::SendMessageW(m_track, TBM_SETPAGESIZE, 0, kTrackPage);
    SetDlgItemTextW(m_hWnd, kQualityEdit, u"90");
    ::EnableWindow(GetDlgItem(kFolderList), FALSE);
    ::EnableWindow(GetDlgItem(kBrowse), FALSE);

    HWND format = GetDlgItem(kFormat);
    // Entries are added in kFormats order to an unsorted list, so a combo box position is also an
    // index into kFormats. The label of the kFormatKeep entry is a text key to look up; the others
    // are shown as they are.
    for (size_t i = 0; i < kFormats.size(); ++i) {
        const std::u16string label = i == kFormatKeep ? ChangeAllText(kFormats[i].label) : kFormats[i].label;
        ::SendMessageW(format, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(label.c_str()));
    }
    ::SendMessageW(format, CB_SETCURSEL, kFormatJpeg, 0);
    UpdateFormatControls();
    // The folder picker starts at the first photo's folder, unless a remembered folder replaces it
    // further down.
    if (m_items && !m_items->empty())
        m_browseFolder = FolderOf(m_items->front()->path);

    // Without a store the default values of ChangeFormatChoices fill the page.
    ChangeFormatChoices choices;
    if (m_store) {
        if (!m_store->IsLoaded())
            m_store->Load();
        choices = m_store->GetChoices();
    }
    // 1 is the subfolder and 2 the chosen folder; other values fall back to the source folder.
    // SaveSettings writes the same numbers.
    const int radio = choices.savePathChoice == 1 ? kSubFolder
        : choices.savePathChoice == 2             ? kChosenFolder
                                                  : kSameFolder;
    CheckRadioButton(m_hWnd, kSameFolder, kChosenFolder, radio);
    // CheckRadioButton raises no click notification, so the handler is called directly to enable
    // the field that belongs to the button.
    OnDestination(BN_CLICKED, radio, nullptr);
    SetDlgItemTextW(m_hWnd, kSubFolderEdit, choices.subFolder.c_str());
    HWND folders = GetDlgItem(kFolderList);
    for (const std::u16string& folder : choices.folders)
        ::SendMessageW(folders, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(folder.c_str()));
    if (!choices.folders.empty()) {
        ::SendMessageW(folders, CB_SETCURSEL, 0, 0);
        m_browseFolder = choices.folders.front();
    }
    ::SendMessageW(duplicate, CB_SETCURSEL,
        choices.duplicateMode >= 0 && choices.duplicateMode <= 2 ? choices.duplicateMode : 0, 0);
    CheckDlgButton(m_hWnd, kDeleteSource, choices.deleteSource > 0 ? BST_CHECKED : BST_UNCHECKED);
    // Kept because the remembered format and bit depth are applied later, when SetFormatDefault is
    // called on entering the page.
    m_remembered = choices;
    ShowRememberedQuality();
    return TRUE;
}

void CDlgChangeAllFormat::ShowRememberedQuality()
{
    // 1 is never kept by the quality box, so a stored 1 did not come from it.
    const int quality = m_remembered.quality;
    // A stored value outside 0 to 100 is ignored as well, which leaves the default of 90 in place.
    if (quality < 0 || quality > kQualityMax || quality == 1)
        return;
    const std::string text = std::to_string(quality);
    SetDlgItemTextW(m_hWnd, kQualityEdit, std::u16string(text.begin(), text.end()).c_str());
    ::SendMessageW(m_track, TBM_SETPOS, TRUE, quality);
}

// Returns a valid index into kFormats in each case: with nothing selected CB_GETCURSEL gives -1,
// which becomes kFormatKeep.
int CDlgChangeAllFormat::FormatIndex() const
{
    const int index = static_cast<int>(::SendMessageW(GetDlgItem(kFormat), CB_GETCURSEL, 0, 0));
    return index >= 0 && index < static_cast<int>(kFormats.size()) ? index : kFormatKeep;
}

// With the format task the page starts on the format chosen last (JPEG when none), else on
// keeping each photo's format.
void CDlgChangeAllFormat::SetFormatDefault(bool jpeg)
{
    // JPEG stays the choice when the remembered id matches no entry from JPEG onwards.
    int index = jpeg ? kFormatJpeg : kFormatKeep;
    if (jpeg)
        for (size_t i = kFormatJpeg; i < kFormats.size(); ++i)
            if (kFormats[i].formatId == m_remembered.formatId)
                index = static_cast<int>(i);
    ::SendMessageW(GetDlgItem(kFormat), CB_SETCURSEL, index, 0);
    // CB_SETCURSEL sends no selection notice, so the controls are updated by hand. This also
    // refills the bit depth list, so the remembered depth can be selected only afterwards.
    UpdateFormatControls();
    if (!jpeg)
        return;
    const std::span<const int> depths = BitsPerPixelChoices(index);
    // A remembered depth that this format does not offer leaves the first entry selected.
    for (size_t i = 0; i < depths.size(); ++i)
        if (depths[i] == m_remembered.bits)
            ::SendMessageW(GetDlgItem(kBits), CB_SETCURSEL, i, 0);
}

// JPEG shows the quality controls, other entries show the bit depth. For kFormatKeep the bit depth
// is visible but disabled, as there is no new format to set it for.
void CDlgChangeAllFormat::UpdateFormatControls()
{
    const int index = FormatIndex();
    const bool jpeg = index == kFormatJpeg;
    for (int id : { kQualityLabel, kQualitySpin, kQualityEdit })
        ::ShowWindow(GetDlgItem(id), jpeg ? SW_SHOW : SW_HIDE);
    if (m_track)
        ::ShowWindow(m_track, jpeg ? SW_SHOW : SW_HIDE);
    for (int id : { kBitsLabel, kBits }) {
        ::ShowWindow(GetDlgItem(id), jpeg ? SW_HIDE : SW_SHOW);
        ::EnableWindow(GetDlgItem(id), index != kFormatKeep);
    }
    HWND bits = GetDlgItem(kBits);
    ::SendMessageW(bits, CB_RESETCONTENT, 0, 0);
    // The list keeps the order of BitsPerPixelChoices, so Collect and SaveSettings can use the
    // selected position as an index into the same span.
    for (int depth : BitsPerPixelChoices(index)) {
        std::string text = std::to_string(depth);
        std::u16string wide(text.begin(), text.end());
        ::SendMessageW(bits, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide.c_str()));
    }
    ::SendMessageW(bits, CB_SETCURSEL, 0, 0);
}

void CDlgChangeAllFormat::OnFormat(UINT, int, HWND)
{
    UpdateFormatControls();
}

// Writing the text triggers OnQuality, which sets the slider again. TBM_SETPOS sends no scroll
// message, so it ends there. Dragging to 1 writes "1", which OnQuality turns into "0" or "2".
void CDlgChangeAllFormat::OnHScroll(UINT, UINT, HWND bar)
{
    if (bar != m_track)
        return;
    const int position = static_cast<int>(::SendMessageW(m_track, TBM_GETPOS, 0, 0));
    std::string text = std::to_string(position);
    SetDlgItemTextW(m_hWnd, kQualityEdit, std::u16string(text.begin(), text.end()).c_str());
}

LRESULT CDlgChangeAllFormat::OnSpin(LPNMHDR header)
{
    // This notification comes before the box changes, so OnQuality already knows the direction
    // when the new number arrives. Returning 0 allows the step.
    m_lastSpinUp = reinterpret_cast<LPNMUPDOWN>(header)->iDelta > 0;
    return 0;
}

// Brings the slider in line with the box. Typing 250 rewrites the box as 100 and puts the slider
// at 100; an empty box moves it to 0.
void CDlgChangeAllFormat::OnQuality(UINT, int, HWND)
{
    if (!m_track)
        return;
    const int value = Number(ControlText(GetDlgItem(kQualityEdit)));
    // 1 is never kept: factor 255 - 2 would be the same as 0.
    if (value == 1) {
        // Steps over 1 in the direction of the last spin: up from 0 gives 1 and then 2, down from
        // 2 gives 1 and then 0. The new text triggers this handler again, and that call moves the
        // slider.
        SetDlgItemTextW(m_hWnd, kQualityEdit, m_lastSpinUp ? u"2" : u"0");
        return;
    }
    if (value > kQualityMax)
        SetDlgItemTextW(m_hWnd, kQualityEdit, u"100");
    ::SendMessageW(m_track, TBM_SETPOS, TRUE, std::min(value, kQualityMax));
}

void CDlgChangeAllFormat::OnDestination(UINT, int id, HWND)
{
    ::EnableWindow(GetDlgItem(kSubFolderEdit), id == kSubFolder);
    ::EnableWindow(GetDlgItem(kFolderList), id == kChosenFolder);
    ::EnableWindow(GetDlgItem(kBrowse), id == kChosenFolder);
}

std::vector<std::u16string> CDlgChangeAllFormat::FolderEntries() const
{
    HWND list = GetDlgItem(kFolderList);
    std::vector<std::u16string> entries;
    const int count = static_cast<int>(::SendMessageW(list, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        const int length = static_cast<int>(::SendMessageW(list, CB_GETLBTEXTLEN, i, 0));
        // CB_GETLBTEXT also writes a terminating null, so the buffer is one longer than the text
        // and is trimmed afterwards. A failed length of -1 is treated as 0.
        std::u16string text(static_cast<size_t>(std::max(length, 0)) + 1, u'\0');
        ::SendMessageW(list, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text.data()));
        text.resize(static_cast<size_t>(std::max(length, 0)));
        entries.push_back(text);
    }
    return entries;
}

// Tidies the list as it drops down: folders that no longer exist go first, then entries from the
// bottom until kMaxFolders remain. OnBrowse inserts at the top, so the newest ones survive.
void CDlgChangeAllFormat::OnFolderDrop(UINT, int, HWND)
{
    HWND list = GetDlgItem(kFolderList);
    std::vector<std::u16string> entries = FolderEntries();
    // Runs backwards because deleting an entry shifts those after it; the positions still to be
    // checked stay correct.
    for (int i = static_cast<int>(entries.size()) - 1; i >= 0; --i)
        if (!IsFolder(entries[static_cast<size_t>(i)]))
            ::SendMessageW(list, CB_DELETESTRING, i, 0);
    while (::SendMessageW(list, CB_GETCOUNT, 0, 0) > kMaxFolders)
        ::SendMessageW(list, CB_DELETESTRING, ::SendMessageW(list, CB_GETCOUNT, 0, 0) - 1, 0);
}

void CDlgChangeAllFormat::OnBrowse(UINT, int, HWND)
{
    const std::u16string chosen = PickFolder(m_hWnd, m_browseFolder);
    if (chosen.empty())
        return;
    HWND list = GetDlgItem(kFolderList);
    const std::vector<std::u16string> entries = FolderEntries();
    // A folder already in the list is selected instead of added twice. The comparison is exact, so
    // a different letter case counts as another folder.
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i] == chosen) {
            ::SendMessageW(list, CB_SETCURSEL, i, 0);
            return;
        }
    }
    m_browseFolder = chosen;
    ::SendMessageW(list, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(chosen.c_str()));
    ::SendMessageW(list, CB_SETCURSEL, 0, 0);
}

// Works out one destination folder and creates it on disk if needed, before the batch starts. On
// false the user has already been told why.
bool CDlgChangeAllFormat::ResolveFolder(std::u16string& folder)
{
    if (!m_items || m_items->empty()) {
        ChangeAllMessageBox(
            m_hWnd, ChangeAllText(u"CHANGE_FORMAT_ERROR_SELECT_FILE"), ChangeAllText(u"CHANGE_ALL_MSG_TITLE"), MB_OK);
        return false;
    }
    std::u16string relative;
    if (IsDlgButtonChecked(m_hWnd, kSubFolder) == BST_CHECKED)
        relative = ControlText(GetDlgItem(kSubFolderEdit));
    else if (IsDlgButtonChecked(m_hWnd, kChosenFolder) == BST_CHECKED)
        relative = ControlText(GetDlgItem(kFolderList));
    // The first photo's folder is the base. With the same-folder button on, relative stays empty.
    folder = AppendFolder(FolderOf(m_items->front()->path), relative);
    if (IsFolder(folder) || CZPFileUtil::CreateDirectoryRecursive(folder.c_str()))
        return true;
    ChangeAllMessageBox(
        m_hWnd, ChangeAllText(u"CHANGE_FORMAT_ERROR_SAVEPATH"), ChangeAllText(u"CHANGE_ALL_MSG_TITLE"), MB_OK);
    return false;
}

// Leaves m_options untouched until the checks have passed, so answering No or failing to get a
// folder changes none of the worker's settings.
bool CDlgChangeAllFormat::Collect()
{
    const FormatEntry& entry = kFormats[static_cast<size_t>(FormatIndex())];
    HWND bits = GetDlgItem(kBits);
    const int selected = static_cast<int>(::SendMessageW(bits, CB_GETCURSEL, 0, 0));
    // With no depth selected, for instance because the list is empty, 24 is used.
    const int depth = selected >= 0 ? BitsPerPixelChoices(FormatIndex())[static_cast<size_t>(selected)] : 24;
    const int factor = QualityFactor(entry.formatId, Number(ControlText(GetDlgItem(kQualityEdit))));
    // Asked before ResolveFolder, so an answer other than Yes stops the save before a folder is
    // created.
    if (factor == kWorstFactor
        && ChangeAllMessageBox(
               m_hWnd, ChangeAllText(u"CHANGE_FORMAT_JPG"), ChangeAllText(u"CHANGE_ALL_MSG_TITLE"), MB_YESNO)
            != IDYES)
        return false;
    std::u16string folder;
    if (!ResolveFolder(folder))
        return false;
    m_options->extension = entry.extension;
    m_options->formatId = entry.formatId;
    m_options->bitsPerPixel = depth;
    m_options->qualityFactor = factor;
    m_options->destinationFolder = folder;
    m_options->duplicateMode = static_cast<int>(::SendMessageW(GetDlgItem(kDuplicate), CB_GETCURSEL, 0, 0));
    m_options->deleteSource = IsDlgButtonChecked(m_hWnd, kDeleteSource) == BST_CHECKED ? 1 : 0;
    return true;
}

void CDlgChangeAllFormat::SaveSettings()
{
    if (!m_store)
        return;
    ChangeFormatChoices choices;
    choices.savePathChoice = IsDlgButtonChecked(m_hWnd, kSubFolder) == BST_CHECKED ? 1
        : IsDlgButtonChecked(m_hWnd, kChosenFolder) == BST_CHECKED                 ? 2
                                                                                   : 0;
    choices.subFolder = ControlText(GetDlgItem(kSubFolderEdit));
    // Folders that have disappeared since they were listed are not stored again.
    for (const std::u16string& folder : FolderEntries())
        if (IsFolder(folder))
            choices.folders.push_back(folder);
    choices.duplicateMode = static_cast<int>(::SendMessageW(GetDlgItem(kDuplicate), CB_GETCURSEL, 0, 0));
    choices.deleteSource = IsDlgButtonChecked(m_hWnd, kDeleteSource) == BST_CHECKED ? 1 : 0;
    choices.quality = std::clamp(Number(ControlText(GetDlgItem(kQualityEdit))), 0, kQualityMax);
    // With kFormatKeep, formatId and bits stay at the defaults of the new ChangeFormatChoices, so
    // the format remembered before is not carried over.
    if (FormatIndex() != kFormatKeep) {
        choices.formatId = kFormats[static_cast<size_t>(FormatIndex())].formatId;
        const int selected = static_cast<int>(::SendMessageW(GetDlgItem(kBits), CB_GETCURSEL, 0, 0));
        if (selected >= 0)
            choices.bits = BitsPerPixelChoices(FormatIndex())[static_cast<size_t>(selected)];
    }
    m_store->SetChoices(choices);
    // The parent gives the size page the same store, so its choices must be kept before Save for
    // one write to cover both pages. They are left alone when that page is not to be applied.
    if (m_sizePage && m_sizePage->GetApply())
        m_sizePage->KeepChoices();
    m_store->Save();
}

void CDlgChangeAllFormat::OnSave(UINT, int, HWND)
{
    if (!Collect())
        return;
    // Set before the message is posted, because the parent reads GetApply when it handles the run.
    // Posting lets this click handler finish before the batch begins.
    m_apply = 1;
    SaveSettings();
    ::PostMessageW(GetParent(), UM_CHANGEALL_RUN, 0, 0);
}

void CDlgChangeAllFormat::OnPrevious(UINT, int, HWND)
{
    // Going back withdraws the apply mark, so the format step counts again only after a new save.
    // The 0 in the message means backwards.
    m_apply = 0;
    ::PostMessageW(GetParent(), UM_CHANGEALL_NAVIGATE, 0, 0);
}

void CDlgChangeAllFormat::OnCancel(UINT, int, HWND)
{
    CancelFromPage(m_hWnd);
}

LRESULT CDlgChangeAllFormat::OnToggle(UINT, WPARAM, LPARAM)
{
    m_crumbs.Restore();
    return 0;
}

} // namespace suite
