/*
 * Runs the print dialog: it builds its template in code, shows a page preview and prints the
 * chosen pages. User input goes to two objects, CPrinterList for the printer, copies and
 * orientation, and CPrintObject for photos, layout, margins and pages; handlers then refresh the
 * preview, arrows and page text. Photos are added before DoModal, because OnInitDialog counts the
 * pages. m_ready holds back notifications while the controls are being filled, and m_printing
 * blocks input during a run.
 */
#include "suite/print/CDlgPrint.h"
#include "suite/ProgramIcon.h"

#include "suite/texts/DialogTexts.h"

#include "commctrl.h"
#include "winuserdlg.h"
#include "winutf.h"
#include "xamlui/ZipManager.h"

#include <algorithm>
#include <string>

namespace suite {

using namespace skin;

using namespace printdlg;

namespace {

// Shared by the whole process. While it is empty, OnPrint uses CPrintProgressDlg.
PrintProgressFactory& ProgressFactory()
{
    static PrintProgressFactory factory;
    return factory;
}

// ShowTab shows and hides controls by these id lists, so a new template control missing from its
// tab's list stays visible on both tabs. Child windows made in CreateControls are switched
// separately there.
constexpr int kTab0[] = { kPrinterGroup, kPrinters, kProperties, kCopiesLabel, kCopies, kCopiesSpin, kCopiesUnit,
    kOrientationGroup, kLandscape, kPortrait, kSeparator, 414, 415, 416, 417, 418, 419, 420, 421, 422, kOptionsGroup,
    kFit, kBlackAndWhite, kRotateToPaper };
constexpr int kTab1[] = { kLayoutGroup, kGang, kMarginGroup, kTopLabel, kTopEdit, kTopSpin, kBottomLabel, kBottomEdit,
    kBottomSpin, kLeftLabel, kLeftEdit, kLeftSpin, kRightLabel, kRightEdit, kRightSpin };

// One fixed-size layout: the control id, its picture strip, the value stored in
// PrintSettings::layout, and the pixel place before TemplatePoint adjusts it.
struct LayoutButton {
    int id;
    const char16_t* image;
    int layout;
    POINT at;
};
// OnImageClick uses id minus kFirstLayoutButton as an index into this table, so the entries must
// stay in id order without gaps.
constexpr LayoutButton kLayoutButtons[] = {
    { 3004, u"/Assets/Images/Main/Print/layout_3.5x4.png", 1, { 243, 68 } },
    { 3005, u"/Assets/Images/Main/Print/layout_3.5x5.png", 2, { 304, 68 } },
    { 3006, u"/Assets/Images/Main/Print/layout_3.75x5.png", 3, { 365, 68 } },
    { 3007, u"/Assets/Images/Main/Print/layout_4x5.33.png", 4, { 426, 68 } },
    { 3008, u"/Assets/Images/Main/Print/layout_4x6.png", 5, { 243, 133 } },
    { 3009, u"/Assets/Images/Main/Print/layout_5x7.png", 6, { 304, 133 } },
    { 3010, u"/Assets/Images/Main/Print/layout_8x10.png", 7, { 365, 133 } },
};
// The number of frames in each button strip; the two page arrows use it too.
constexpr int kLayoutFrames = 4;
// Window size for a layout button whose picture cannot be loaded.
constexpr SIZE kLayoutButtonSize { 52, 56 };

struct Margin {
    int edit, spin;
};
constexpr Margin kMargins[]
    = { { kTopEdit, kTopSpin }, { kBottomEdit, kBottomSpin }, { kLeftEdit, kLeftSpin }, { kRightEdit, kRightSpin } };

// Written as position plus size. Placed moves only the position with the font, so the preview
// stays 163 by 230 or 165 by 126 pixels.
constexpr RECT kPortraitPreview { 30, 43, 30 + 163, 43 + 230 };
constexpr RECT kLandscapePreview { 30, 86, 30 + 165, 86 + 126 };

// The pixel places of the windows the dialog makes were measured with the template font of
// the original (6 by 13 base units); they move with the font this system gives the dialog.
POINT TemplatePoint(HWND dialog, POINT at)
{
    // Four horizontal and eight vertical dialog units are one base character, so mapping this
    // rectangle yields the base size in pixels. At 6 by 13 a point is unchanged; with a base width
    // of 8, x = 243 becomes 324.
    RECT units { 0, 0, 4, 8 };
    MapDialogRect(dialog, &units);
    return { MulDiv(at.x, units.right, 6), MulDiv(at.y, units.bottom, 13) };
}

CImage* PackageImage(const char16_t* path)
{
    auto* zip = XamlUi::ZipManager::GetInstance();
    return zip ? zip->GetCImage(path) : nullptr;
}

// The static initializer runs the lambda once, so opening the dialog again reuses the registered
// template.
void RegisterTemplate()
{
    static const bool done = [] {
        constexpr DWORD child = WS_CHILD | WS_VISIBLE;
        constexpr DWORD group = child | BS_GROUPBOX;
        constexpr DWORD radio = child | WS_TABSTOP | BS_AUTORADIOBUTTON;
        constexpr DWORD check = child | WS_TABSTOP | BS_AUTOCHECKBOX;
        // ES_NUMBER stops letters from being typed but not from being pasted, so EditNumber still
        // checks the text.
        constexpr DWORD edit = child | WS_TABSTOP | WS_BORDER | ES_NUMBER | ES_AUTOHSCROLL;
        // With UDS_AUTOBUDDY a spin control attaches to the window just before it in z-order, so
        // each spin item must directly follow its edit. UDS_SETBUDDYINT then writes the position
        // into that edit.
        constexpr DWORD spin = child | UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS;
        user::DialogTemplateBuilder t(
            WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, 0, 0, 342, 225, u" Velora Glimmora");
        t.Font(8, u"MS Shell Dlg");
        t.Item(u"Static", u"1/1 페이지", kPageText, child | SS_CENTER, 35, 180, 67, 10);
        // Tab 0: printer, orientation and position, options.
        t.Item(u"ComboBox", u"", kPrinters, child | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 157, 36, 126, 100);
        t.Item(u"Button", u"설정", kProperties, child | WS_TABSTOP | BS_PUSHBUTTON, 288, 35, 40, 14);
        t.Item(u"Static", u"인쇄", kCopiesLabel, child, 157, 52, 20, 10);
        t.Item(u"Edit", u"1", kCopies, edit, 180, 50, 32, 12);
        // The zero position does not matter: UDS_ALIGNRIGHT places the spin at the right edge of
        // its edit.
        t.Item(UPDOWN_CLASSW, u"", kCopiesSpin, spin, 0, 0, 10, 12);
        t.Item(u"Static", u"매", kCopiesUnit, child, 216, 52, 14, 10);
        t.Item(u"Button", u"가로", kLandscape, radio | WS_GROUP, 157, 82, 44, 10);
        t.Item(u"Button", u"세로", kPortrait, radio, 157, 95, 44, 10);
        t.Item(u"Static", u"", kSeparator, child | SS_ETCHEDVERT, 220, 80, 1, 46);
        // Nine radio buttons in three rows of three. Button 5 is column 2, row 1, at 236 + 44 =
        // 280 and 82 + 14 = 96. WS_GROUP on the first one makes them a group separate from the
        // orientation pair.
        for (int p = 0; p < 9; ++p)
            t.Item(u"Button", u"", WORD(kFirstPosition + p), radio | (p == 0 ? WS_GROUP : 0), 236 + (p % 3) * 22,
                82 + (p / 3) * 14, 12, 10);
        // WS_GROUP here ends the radio group of the nine positions.
        t.Item(u"Button", u"용지 크기에 맞춤", kFit, check | WS_GROUP, 157, 147, 170, 10);
        t.Item(u"Button", u"흑백 인쇄", kBlackAndWhite, check, 157, 159, 170, 10);
        t.Item(u"Button", u"용지 비율에 맞춰 그림 회전", kRotateToPaper, check, 157, 171, 170, 10);
        // Tab 1: layouts, gang printing and margins.
        t.Item(u"Button", u"모아찍기", kGang, check, 157, 117, 120, 10);
        const struct {
            int label, edit, spin;
            const char16_t* text;
            short x, y;
        } margins[] = {
            { kTopLabel, kTopEdit, kTopSpin, u"위", 157, 148 },
            { kBottomLabel, kBottomEdit, kBottomSpin, u"아래", 245, 148 },
            { kLeftLabel, kLeftEdit, kLeftSpin, u"왼쪽", 157, 166 },
            { kRightLabel, kRightEdit, kRightSpin, u"오른쪽", 245, 166 },
        };
        for (const auto& m : margins) {
            // The label sits two units lower so that its text lines up with the text inside the
            // bordered edit.
            t.Item(u"Static", m.text, WORD(m.label), child, m.x, short(m.y + 2), 30, 10);
            t.Item(u"Edit", u"5", WORD(m.edit), edit, short(m.x + 32), m.y, 30, 12);
            t.Item(UPDOWN_CLASSW, u"", WORD(m.spin), spin, 0, 0, 10, 12);
        }
        // Group boxes last: the bottom of the z-order, under the controls they frame.
        t.Item(u"Button", u"미리보기", kPreviewGroup, group, 7, 4, 130, 196);
        t.Item(u"Button", u"프린터/인쇄 매수", kPrinterGroup, group, 150, 24, 184, 42);
        t.Item(u"Button", u"방향/위치", kOrientationGroup, group, 150, 70, 184, 62);
        t.Item(u"Button", u"인쇄 선택", kOptionsGroup, group, 150, 136, 184, 52);
        t.Item(u"Button", u"레이아웃 선택", kLayoutGroup, group, 150, 24, 184, 106);
        t.Item(u"Button", u"여백(mm)", kMarginGroup, group, 150, 134, 184, 54);
        t.Item(u"Button", u"인쇄", IDOK, child | WS_TABSTOP | BS_DEFPUSHBUTTON, 228, 204, 50, 14);
        t.Item(u"Button", u"취소", IDCANCEL, child | WS_TABSTOP | BS_PUSHBUTTON, 284, 204, 50, 14);
        // Registered under the dialog's own IDD, so this has to happen before the base class
        // DoModal looks for it.
        user::RegisterDialogResource(MAKEINTRESOURCEW(CDlgPrint::IDD), t.Build());
        return true;
    }();
    (void)done;
}

// Reads a non-negative number and returns 0 for empty text, other characters or more than nine
// digits. Nine digits reach at most 999,999,999, which fits an int, so stoi cannot throw.
int EditNumber(HWND dialog, int id)
{
    WCHAR text[16] {};
    GetDlgItemTextW(dialog, id, text, 16);
    std::string digits = win32::ToUtf8(text);
    if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    return std::stoi(digits);
}

} // namespace

CDlgPrint::CDlgPrint()
    : m_print(std::make_unique<CPrintObject>())
    , m_printers(std::make_unique<CPrinterList>())
{
}

CDlgPrint::~CDlgPrint() = default;

// Applies to dialogs opened later as well; an empty factory brings back the default progress
// window.
void CDlgPrint::SetProgressFactory(PrintProgressFactory factory)
{
    ProgressFactory() = std::move(factory);
}

void CDlgPrint::AddPhoto(const std::u16string& path)
{
    m_print->AddPhoto(path);
}

INT_PTR CDlgPrint::DoModal(HWND owner)
{
    RegisterTemplate();
    return CDialogImpl<CDlgPrint>::DoModal(owner);
}

// Moves the corner with the dialog font but keeps width and height in pixels, since the pictures
// are not scaled.
RECT CDlgPrint::Placed(const RECT& r) const
{
    const POINT at = TemplatePoint(m_hWnd, { r.left, r.top });
    return { at.x, at.y, at.x + (r.right - r.left), at.y + (r.bottom - r.top) };
}

void CDlgPrint::Message(const std::u16string& text, UINT icon)
{
    const std::u16string caption = dialogtexts::Text(u"TITLE", u"글리모라");
    dialogtexts::ShowMessage(m_hWnd, text, caption, MB_OK | icon);
}

BOOL CDlgPrint::OnInitDialog(HWND, LPARAM)
{
    user::SetWindowIconsFromResource(m_hWnd, MAKEINTRESOURCEW(kProgramIcon));
    CreateControls();
    // Without a usable printer the dialog ends before it is filled. m_ready stays false, so later
    // notifications other than Cancel are ignored.
    if (m_printers->GetCount() == 0 || !m_printers->IsValid()) {
        Message(dialogtexts::Text(u"NOT_EXIST_PRINT", u"설치된 프린터가 없습니다."), MB_ICONINFORMATION);
        EndDialog(IDCANCEL);
        return TRUE;
    }
    RefreshMetrics();
    m_preview.SetPrintObject(m_print.get());
    m_print->RecountPages();
    m_print->SelectPage(0);
    // Ranges come before LoadControls sets the positions, because a spin control cuts a position
    // to the range it has at that moment.
    InitSpins();
    FillPrinters();
    LoadControls();
    UpdateArrows();
    UpdatePageText(m_print->GetPageCount() > 0 ? 1 : 0);
    // The template creates the controls of both tabs visible, so this call also hides those of the
    // second tab.
    ShowTab(0);
    ::CheckDlgButton(m_hWnd, kFit, BST_CHECKED);
    // There is no printer driver sheet to show.
    ::EnableWindow(GetDlgItem(kProperties), m_printers->HasProperties());
    ::EnableWindow(GetDlgItem(kGang), m_print->GetPageCount() > 1);
    CenterWindow(GetParent());
    // Set last on purpose: filling the edits raises EN_CHANGE, and handling it earlier would write
    // half-loaded margins back into the settings.
    m_ready = true;
    return TRUE;
}

void CDlgPrint::CreateControls()
{
    // This rectangle is in dialog units and goes through MapDialogRect, unlike the pixel places
    // below, which go through Placed or TemplatePoint.
    RECT tabArea { 146, 6, 146 + 192, 6 + 188 };
    MapDialogRect(&tabArea);
    m_tabs.Create(m_hWnd, tabArea, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, kTabs);
    m_tabs.AddTab(dialogtexts::Text(u"PRINT_SET_DEFAULT", u"기본 설정"));
    m_tabs.AddTab(dialogtexts::Text(u"PRINT_LAYOUT_TEXT", u"인쇄 배치"));

    RECT previewRect = Placed(kPortraitPreview);
    m_preview.Create(
        m_hWnd, previewRect, u"_PRINT_CTRL_", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, kPreview);

    // The picture is set before the window is created because its frame size decides the window
    // size; the fallback size is used when it is missing. SS_NOTIFY lets the static control
    // receive clicks.
    auto makeImage = [&](CStaticImage& image, int id, const char16_t* path, POINT at, SIZE fallback) {
        CImage* picture = PackageImage(path);
        image.SetImage(picture, kLayoutFrames);
        SIZE size = picture && !picture->IsNull() ? SIZE { image.GetFrameWidth(), image.GetFrameHeight() } : fallback;
        at = TemplatePoint(m_hWnd, at);
        RECT r { at.x, at.y, at.x + size.cx, at.y + size.cy };
        image.Create(m_hWnd, r, nullptr, WS_CHILD | WS_VISIBLE | SS_NOTIFY, 0, id);
    };
    makeImage(m_prev, kPrevPage, u"/Assets/Images/Main/Print/print_left_button.png", { 31, 287 }, { 22, 22 });
    makeImage(m_next, kNextPage, u"/Assets/Images/Main/Print/print_right_button.png", { 160, 287 }, { 22, 22 });
    for (size_t i = 0; i < std::size(kLayoutButtons); ++i) {
        makeImage(
            m_layoutButtons[i], kLayoutButtons[i].id, kLayoutButtons[i].image, kLayoutButtons[i].at, kLayoutButtonSize);
        // A layout button stays pressed after a click, unlike the page arrows.
        m_layoutButtons[i].SetToggle(true);
    }
    CImage* portrait = PackageImage(u"/Assets/Images/Main/Print/print_image_h.png");
    m_orientationPicture.SetImage(portrait, 1);
    RECT pictureRect = Placed({ 255, 174, 255 + 26, 174 + 32 });
    m_orientationPicture.Create(m_hWnd, pictureRect, nullptr, WS_CHILD | WS_VISIBLE, 0, kOrientationPicture);

    // Made after the template's controls, so at the bottom: lift them over the group boxes and
    // put the tab page under everything.
    constexpr UINT keep = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
    for (CWindow* w : std::initializer_list<CWindow*> { &m_preview, &m_prev, &m_next, &m_orientationPicture })
        w->SetWindowPos(HWND_TOP, 0, 0, 0, 0, keep);
    for (auto& b : m_layoutButtons)
        b.SetWindowPos(HWND_TOP, 0, 0, 0, 0, keep);
    m_tabs.SetWindowPos(HWND_BOTTOM, 0, 0, 0, 0, keep);
}

// Three characters fit the 999 copies allowed. The margin boxes also accept three digits, so
// values above kMaxMargin can be typed and are cut back in OnMarginEdit.
void CDlgPrint::InitSpins()
{
    ::SendDlgItemMessageW(m_hWnd, kCopiesSpin, UDM_SETRANGE32, 1, 999);
    ::SendDlgItemMessageW(m_hWnd, kCopies, EM_LIMITTEXT, 3, 0);
    for (const Margin& m : kMargins) {
        ::SendDlgItemMessageW(m_hWnd, m.spin, UDM_SETRANGE32, 0, kMaxMargin);
        ::SendDlgItemMessageW(m_hWnd, m.edit, EM_LIMITTEXT, 3, 0);
    }
}

void CDlgPrint::FillPrinters()
{
    HWND list = GetDlgItem(kPrinters);
    // The combo box has no CBS_SORT style, so entries keep this order and OnPrinterChange can use
    // the selected index as the printer index.
    for (int i = 0; i < m_printers->GetCount(); ++i)
        ::SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(m_printers->GetName(i).c_str()));
    const std::u16string current = m_printers->GetName(m_printers->GetCurrent());
    // The current printer is looked up by its exact name from the top of the list; if it is not
    // found, the first entry is selected.
    const LRESULT found
        = ::SendMessageW(list, CB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>(current.c_str()));
    ::SendMessageW(list, CB_SETCURSEL, found == CB_ERR ? 0 : WPARAM(found), 0);
}

void CDlgPrint::LoadControls()
{
    ::SendDlgItemMessageW(m_hWnd, kCopiesSpin, UDM_SETPOS32, 0, m_printers->GetCopies());
    const int orientation = m_printers->GetOrientation();
    // The printer's orientation is copied to the print object so that preview and paper start out
    // the same. The value 2 is landscape; other values are shown as portrait.
    m_print->SetOrientation(orientation);
    PlacePreview(orientation);
    ::CheckRadioButton(m_hWnd, kLandscape, kPortrait, orientation == 2 ? kLandscape : kPortrait);
    const PrintSettings& s = m_print->GetSettings();
    ::SendDlgItemMessageW(m_hWnd, kTopSpin, UDM_SETPOS32, 0, s.topMargin);
    ::SendDlgItemMessageW(m_hWnd, kBottomSpin, UDM_SETPOS32, 0, s.bottomMargin);
    ::SendDlgItemMessageW(m_hWnd, kLeftSpin, UDM_SETPOS32, 0, s.leftMargin);
    ::SendDlgItemMessageW(m_hWnd, kRightSpin, UDM_SETPOS32, 0, s.rightMargin);
    // A position outside 0 to 8 falls back to 4, the middle of the three by three grid.
    const int position = s.position >= 0 && s.position <= 8 ? s.position : 4;
    ::CheckRadioButton(m_hWnd, kFirstPosition, kLastPosition, kFirstPosition + position);
}

// Also called when the user changes tabs; setting the selection at the end keeps the tab control
// in step when code picks the tab.
void CDlgPrint::ShowTab(int tab)
{
    for (int id : kTab0)
        ::ShowWindow(GetDlgItem(id), tab == 0 ? SW_SHOW : SW_HIDE);
    m_orientationPicture.ShowWindow(tab == 0 ? SW_SHOW : SW_HIDE);
    for (int id : kTab1)
        ::ShowWindow(GetDlgItem(id), tab == 1 ? SW_SHOW : SW_HIDE);
    for (auto& b : m_layoutButtons)
        b.ShowWindow(tab == 1 ? SW_SHOW : SW_HIDE);
    m_tabs.SetCurSel(tab);
}

// The number counts from 1. With 2 of 5 pages the fallback format gives "2 / 5 쪽". Without pages
// the number is ignored, the text shows zeros and the print button is disabled.
void CDlgPrint::UpdatePageText(int number)
{
    const std::u16string format = dialogtexts::Text(u"PRINT_PAGE_TEXT", u"%d / %d 쪽");
    const int count = m_print->GetPageCount();
    const std::u16string text = count > 0 ? dialogtexts::FormatNumbers(format, { number, count })
                                          : dialogtexts::FormatNumbers(format, { 0, 0 });
    ::SetDlgItemTextW(m_hWnd, kPageText, text.c_str());
    ::EnableWindow(GetDlgItem(IDOK), count > 0);
}

void CDlgPrint::UpdateArrows()
{
    m_prev.SetDisabled(!m_print->HasPrevious());
    m_next.SetDisabled(!m_print->HasNext());
}

// UpdateWindow paints at once instead of waiting for the message queue to run empty.
void CDlgPrint::Repaint()
{
    if (m_preview.m_hWnd) {
        m_preview.Invalidate();
        m_preview.UpdateWindow();
    }
}

// Moves the preview and swaps the small orientation picture, 32 by 26 pixels for landscape and 26
// by 32 for portrait.
void CDlgPrint::PlacePreview(int orientation)
{
    const RECT r = Placed(orientation == 2 ? kLandscapePreview : kPortraitPreview);
    m_preview.SetWindowPos(nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
    // Hidden while its image and place change, and shown again below only if the first tab is
    // open, since the picture belongs to that tab.
    m_orientationPicture.ShowWindow(SW_HIDE);
    CImage* picture = PackageImage(orientation == 2 ? u"/Assets/Images/Main/Print/print_image_w.png"
                                                    : u"/Assets/Images/Main/Print/print_image_h.png");
    m_orientationPicture.SetImage(picture, 1);
    const RECT place
        = Placed(orientation == 2 ? RECT { 253, 177, 253 + 32, 177 + 26 } : RECT { 255, 174, 255 + 26, 174 + 32 });
    m_orientationPicture.SetWindowPos(nullptr, place.left, place.top, place.right - place.left,
        place.bottom - place.top, SWP_NOZORDER | SWP_NOACTIVATE);
    if (m_tabs.GetCurSel() == 0)
        m_orientationPicture.ShowWindow(SW_SHOW);
}

void CDlgPrint::RefreshMetrics()
{
    m_printers->GetPageMetrics(m_print->GetSettings());
}

// A new layout can change how many pages there are, so the old page may be gone and the view goes
// back to the first one.
void CDlgPrint::AfterLayoutChange()
{
    m_print->RecountPages();
    m_print->SelectPage(0);
    UpdateArrows();
    UpdatePageText(1);
    Repaint();
}

// Takes the id of either the edit or the spin of a margin. An id that matches none of the first
// three margins sets the right one, so callers must pass margin ids only.
void CDlgPrint::SetMargin(int id, int value)
{
    PrintSettings& s = m_print->GetSettings();
    value = std::clamp(value, 0, kMaxMargin);
    if (id == kTopEdit || id == kTopSpin)
        s.topMargin = value;
    else if (id == kBottomEdit || id == kBottomSpin)
        s.bottomMargin = value;
    else if (id == kLeftEdit || id == kLeftSpin)
        s.leftMargin = value;
    else
        s.rightMargin = value;
}

// Handles the page arrows and the layout buttons. For a layout button, lParam tells whether the
// click left it checked.
LRESULT CDlgPrint::OnImageClick(UINT, WPARAM wParam, LPARAM lParam)
{
    if (m_printing)
        return 0;
    const int id = int(wParam);
    if (id == kPrevPage || id == kNextPage) {
        if (id == kPrevPage && m_print->HasPrevious())
            m_print->PrevPage();
        else if (id == kNextPage && m_print->HasNext())
            m_print->NextPage();
        Repaint();
        UpdateArrows();
        UpdatePageText(m_print->GetPageNumber());
        return 0;
    }
    if (id < kFirstLayoutButton || id > kLastLayoutButton)
        return 0;
    CStaticImage* button = &m_layoutButtons[size_t(id - kFirstLayoutButton)];
    PrintSettings& s = m_print->GetSettings();
    if (lParam) {
        ::EnableWindow(GetDlgItem(kFit), FALSE);
        s.layout = kLayoutButtons[id - kFirstLayoutButton].layout;
        // The layout buttons act like radio buttons that can also be switched off: checking one
        // unchecks the one before it.
        if (m_activeLayout && m_activeLayout != button)
            m_activeLayout->SetChecked(false);
        m_activeLayout = button;
    } else {
        ::EnableWindow(GetDlgItem(kFit), TRUE);
        // With no fixed layout left, the fit check box decides again. It was disabled while a
        // layout button was active, but its check mark was kept.
        s.layout = ::IsDlgButtonChecked(m_hWnd, kFit) ? printlayout::kLayoutFit : printlayout::kLayoutActualSize;
        m_activeLayout = nullptr;
    }
    AfterLayoutChange();
    return 0;
}

LRESULT CDlgPrint::OnNotify(int id, LPNMHDR header)
{
    if (!m_ready || m_printing)
        return 0;
    if (id == kTabs && header->code == TCN_SELCHANGE_PRINT) {
        ShowTab(m_tabs.GetCurSel());
        return 0;
    }
    if (header->code != UDN_DELTAPOS)
        return 0;
    const auto* change = reinterpret_cast<const NMUPDOWN*>(header);
    // UDN_DELTAPOS arrives before the spin moves, so the new value is the old position plus the
    // step: 5 and 1 give 6. SetMargin limits a step past either end.
    const int value = change->iPos + change->iDelta;
    if (id == kCopiesSpin) {
        m_printers->SetCopies(value);
    } else if (id == kTopSpin || id == kBottomSpin || id == kLeftSpin || id == kRightSpin) {
        SetMargin(id, value);
        Repaint();
    }
    return 0;
}

// Until the dialog is ready only Cancel gets through, and during a print run nothing does.
void CDlgPrint::OnCommand(UINT code, int id, HWND)
{
    if ((!m_ready && id != IDCANCEL) || m_printing)
        return;
    const bool clicked = code == BN_CLICKED;
    switch (id) {
    case IDOK: OnPrint(); return;
    case IDCANCEL: EndDialog(IDCANCEL); return;
    case kProperties: OnProperties(); return;
    case kPrinters:
        // The combo box also reports opening, closing and focus changes; reloading the printer is
        // needed only for a new selection.
        if (code == CBN_SELCHANGE)
            OnPrinterChange();
        return;
    case kLandscape:
    case kPortrait:
        if (clicked)
            OnOrientation(id);
        return;
    case kFit:
        // Can be written directly because the check box is disabled while a fixed layout is
        // active.
        m_print->GetSettings().layout
            = ::IsDlgButtonChecked(m_hWnd, kFit) ? printlayout::kLayoutFit : printlayout::kLayoutActualSize;
        Repaint();
        return;
    case kBlackAndWhite: m_printers->SetColor(::IsDlgButtonChecked(m_hWnd, kBlackAndWhite) ? TRUE : FALSE); return;
    case kRotateToPaper:
        m_print->SetRotateToPaper(::IsDlgButtonChecked(m_hWnd, kRotateToPaper) ? TRUE : FALSE);
        Repaint();
        return;
    case kGang: OnGang(); return;
    case kTopEdit:
    case kBottomEdit:
    case kLeftEdit:
    case kRightEdit:
        if (code == EN_CHANGE)
            OnMarginEdit(id);
        return;
    default: break;
    }
    // The nine position ids are consecutive, so the offset from the first is the stored position,
    // 0 to 8.
    if (id >= kFirstPosition && id <= kLastPosition && clicked) {
        m_print->GetSettings().position = id - kFirstPosition;
        Repaint();
    }
}

void CDlgPrint::OnProperties()
{
    // If the sheet reports no change, the metrics and pages are left as they are.
    if (!m_printers->ShowProperties(m_hWnd))
        return;
    RefreshMetrics();
    m_print->RecountPages();
    Repaint();
}

// Used when a new printer or gang printing may change the page count: counts again first, then
// selects page one, and updates arrows, text and preview from that result.
void CDlgPrint::RestartPages(bool evenWhenEmpty)
{
    m_print->RecountPages();
    m_print->SelectPage(0);
    UpdateArrows();
    UpdatePageText(evenWhenEmpty || m_print->GetPageCount() > 0 ? 1 : 0);
    Repaint();
}

void CDlgPrint::OnPrinterChange()
{
    const int index = int(::SendDlgItemMessageW(m_hWnd, kPrinters, CB_GETCURSEL, 0, 0));
    // If the printer cannot be selected, the metrics, pages and preview keep their present state.
    if (!m_printers->Select(index))
        return;
    RefreshMetrics();
    RestartPages(false);
}

// Printer and print object both get the orientation so they cannot disagree. Metrics are refreshed
// before the pages are counted, as in the other printer changes.
void CDlgPrint::OnOrientation(int id)
{
    const int orientation = id == kLandscape ? 2 : 1;
    m_printers->SetOrientation(orientation);
    m_print->SetOrientation(orientation);
    RefreshMetrics();
    m_print->RecountPages();
    PlacePreview(orientation);
    Repaint();
}

void CDlgPrint::OnGang()
{
    m_print->SetGang(::IsDlgButtonChecked(m_hWnd, kGang) ? TRUE : FALSE);
    RestartPages(true);
}

// Margins above the largest one are cut back to it, in the box too.
void CDlgPrint::OnMarginEdit(int id)
{
    // An emptied box reads as 0, so clearing it sets the margin to 0 until a digit is typed.
    int value = EditNumber(m_hWnd, id);
    if (value > kMaxMargin) {
        // Writing the box raises EN_CHANGE and enters this method again. That ends because the
        // text written equals the limit; if kMaxMargin changes, the text has to change with it.
        value = kMaxMargin;
        ::SetDlgItemTextW(m_hWnd, id, u"100");
    }
    SetMargin(id, value);
    Repaint();
}

// Prints the pages one after another and closes the dialog if at least part of the run worked. It
// stays open after a cancel, when no printer can be opened, or when nothing was printed.
void CDlgPrint::OnPrint()
{
    // The box is read again here because typed copies, unlike spin steps, have not reached the
    // printer list yet. An empty box or 0 cancels the click without a message.
    const int copies = EditNumber(m_hWnd, kCopies);
    if (copies <= 0)
        return;
    m_printers->SetCopies(copies);
    m_failedPages.clear();
    // The dialog takes no input until the run is over; the progress window keeps its Cancel.
    m_printing = true;
    ::EnableWindow(m_hWnd, FALSE);
    // Its destructor clears m_printing and enables the dialog again on each way out, including the
    // early returns below.
    struct PrintingFlag {
        CDlgPrint& dialog;
        ~PrintingFlag()
        {
            dialog.m_printing = false;
            ::EnableWindow(dialog.m_hWnd, TRUE);
        }
    } printingFlag { *this };

    // A factory may also return null, and then the default progress window is used.
    std::unique_ptr<IPrintProgress> progress = ProgressFactory() ? ProgressFactory()() : nullptr;
    if (!progress)
        progress = std::make_unique<CPrintProgressDlg>();
    progress->SetText(dialogtexts::Text(u"PRINT_WAIT_TEXT", u"인쇄하는 중입니다. 잠시만 기다려 주세요."));
    progress->Create(m_hWnd);
    progress->SetPos(0);

    const int pages = m_print->GetPageCount();
    // Whole-number steps can fall short: 3 pages give 33 each and end at 99, and over 100 pages
    // give a step of 0. The final SetPos(100) fills the bar.
    const int step = pages > 0 ? 100 / pages : 100;
    // Gang printing applies only together with one of the fixed-size layouts. Then a single Render
    // call does the whole run and no page is selected for it.
    const bool gang = m_print->IsGang() && m_print->GetSettings().layout >= printlayout::kLayoutFirstSize
        && m_print->GetSettings().layout <= printlayout::kLayoutLastSize;
    const int runs = gang ? 1 : pages;
    int position = 0;
    bool anyPrinted = false;
    bool noPrinter = false;
    for (int i = 0; i < runs; ++i) {
        if (!gang)
            m_print->SelectPage(i);
        RefreshMetrics();
        HDC dc = m_printers->CreatePrinterDC();
        if (!dc) {
            // A printer that cannot be opened stops the run, since the remaining pages would meet
            // the same printer.
            noPrinter = true;
            break;
        }
        if (m_print->Render(dc, {}, TRUE))
            anyPrinted = true;
        else
            m_failedPages.push_back(i + 1);
        // Released before the cancel check, so leaving early does not leak the device context.
        print::DeletePrinterDC(dc);
        if (progress->IsCancelled()) {
            progress->Destroy();
            Repaint();
            return;
        }
        position += step;
        progress->SetPos(position);
        // Lets a click on Cancel be processed between pages; it takes effect after the next page
        // has been rendered.
        progress->PumpMessages();
    }
    progress->SetPos(100);
    progress->Destroy();

    if (noPrinter) {
        Message(dialogtexts::Text(u"NOT_EXIST_PRINT", u"설치된 프린터가 없습니다."), MB_ICONWARNING);
        return;
    }
    if (!m_failedPages.empty()) {
        std::u16string list;
        // Joins the failed pages as text: pages 2 and 5 give "2, 5".
        for (int page : m_failedPages)
            list += (list.empty() ? u"" : u", ") + win32::FromUtf8(std::to_string(page));
        Message(u"인쇄하지 못한 쪽이 있습니다: " + list, MB_ICONWARNING);
        if (!anyPrinted)
            return;
    }
    const std::u16string file = print::LastFileOutput();
    // The saved-file message needs both a current printer on the file port and a recorded output
    // name, so a paper printer does not trigger it.
    if (m_printers->GetPort(m_printers->GetCurrent()) == print::kFilePort && !file.empty())
        Message(u"PDF 파일로 저장했습니다.\r\n" + file, MB_ICONINFORMATION);
    EndDialog(IDOK);
}

} // namespace suite
