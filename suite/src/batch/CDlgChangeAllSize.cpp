/*
 * Runs the resize page of the batch wizard: it works out a target size for each readable photo
 * from a width, a height, both, or a percentage, and writes it to the shared items. FillList
 * measures the photos, UpdateLayout arranges the edits for the chosen rule, and the Recompute
 * methods turn the edit values into targets and repaint the list. m_remembered carries a size from
 * one rule to the next, while m_widthText and m_heightText let the edit handlers ignore text the
 * page wrote itself. Choices can be loaded from and kept in m_store when one is set.
 */
#include "suite/batch/CDlgChangeAllSize.h"

#include "content/bitmap/CZPLeadBitmap.h"

#include "commctrl.h"
#include "winuserdlg.h"

#include <cstdlib>

namespace suite {

using namespace content;

using namespace changeall;

namespace {

constexpr int kEditDigits = 4;
constexpr int kSpinMin = 1;
// Bounds the spin control and a remembered percentage. The edit itself accepts four digits, so a
// typed value up to 9999 still reaches TargetByPercent.
constexpr int kSpinMax = 1000;
constexpr int kSizeMax = 9999; // four digits in the edits
constexpr int kLabelGap = 4;
constexpr int kPairGap = 16;

void RegisterSizeTemplate()
{
    using D = CDlgChangeAllSize;
    static const bool registered = [] {
        user::DialogTemplateBuilder t(WS_CHILD | DS_CONTROL | DS_SETFONT, 0, 0, 305, 196);
        t.Font(8, u"MS Shell Dlg");
        t.Item(u"STATIC", u"* 여러 개의 사진 크기를 한번에 변환합니다.", static_cast<WORD>(-1), WS_CHILD | WS_VISIBLE,
            7, 10, 160, 9);
        t.Item(u"STATIC", u"", 1301, WS_CHILD | WS_VISIBLE | SS_NOPREFIX, 9, 28, 120, 9);
        t.Item(u"STATIC", u"", 1302, WS_CHILD | WS_VISIBLE | SS_NOPREFIX, 142, 28, 60, 9);
        t.Item(u"STATIC", u"", 1303, WS_CHILD | WS_VISIBLE | SS_NOPREFIX, 206, 28, 88, 9);
        AddPhotoList(t, 80);
        t.Item(u"STATIC", u"* 사진 크기 설정", static_cast<WORD>(-1), WS_CHILD | WS_VISIBLE, 7, 122, 100, 9);
        t.Item(u"BUTTON", u"크기로 조정", D::kBySizeRadio,
            WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 7, 136, 58, 10);
        t.Item(u"COMBOBOX", u"", D::kRule, WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, 68, 134, 62, 60);
        t.Item(
            u"EDIT", u"", D::kWidthEdit, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_NUMBER, 135, 134, 34, 13);
        t.Item(u"STATIC", u"*", D::kTimesLabel, WS_CHILD | WS_VISIBLE, 172, 136, 6, 9);
        t.Item(
            u"EDIT", u"", D::kHeightEdit, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_NUMBER, 180, 134, 34, 13);
        t.Item(u"STATIC", u"", D::kAutoLabel, WS_CHILD | WS_VISIBLE | SS_NOPREFIX, 218, 136, 70, 9);
        t.Item(u"BUTTON", u"비율로 조정", D::kByPercentRadio, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTORADIOBUTTON,
            7, 154, 58, 10);
        t.Item(
            u"EDIT", u"", D::kPercentEdit, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_NUMBER, 68, 152, 34, 13);
        // UDS_AUTOBUDDY pairs the spin with the control created just before it, so the percent
        // edit must stay directly ahead of it in the template.
        t.Item(UPDOWN_CLASSW, u"", D::kPercentSpin,
            WS_CHILD | WS_VISIBLE | UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS, 102, 152, 10, 13);
        t.Item(u"STATIC", u"%", static_cast<WORD>(-1), WS_CHILD | WS_VISIBLE, 106, 154, 10, 9);
        AddWizardButtons(t);
        user::RegisterDialogResource(MAKEINTRESOURCEW(CDlgChangeAllSize::IDD), t.Build());
        return true;
    }();
    (void)registered;
}

std::u16string SizeText(PixelSize size)
{
    std::string text = std::to_string(size.width) + " * " + std::to_string(size.height);
    return std::u16string(text.begin(), text.end());
}

} // namespace

CDlgChangeAllSize::CDlgChangeAllSize(CChangeAllWorker::ItemList* items)
    : m_items(items)
{
}

HWND CDlgChangeAllSize::Create(HWND parent)
{
    RegisterSizeTemplate();
    return CDialogImpl<CDlgChangeAllSize>::Create(parent);
}

BOOL CDlgChangeAllSize::OnInitDialog(HWND, LPARAM)
{
    m_widthText = ControlText(GetDlgItem(kWidthEdit));
    m_heightText = ControlText(GetDlgItem(kHeightEdit));
    // The design positions are taken before UpdateLayout first moves the height edit. Measured
    // later, m_heightPlace could hold a moved position and the two-edit layout would drift.
    m_widthPlace = ChildRect(kWidthEdit);
    m_heightPlace = ChildRect(kHeightEdit);
    SetDlgItemTextW(m_hWnd, 1301, ChangeAllText(u"CHANGE_SIZE_NAME").c_str());
    SetDlgItemTextW(m_hWnd, 1302, ChangeAllText(u"CHANGE_SIZE_SIZE").c_str());
    SetDlgItemTextW(m_hWnd, 1303, ChangeAllText(u"CHANGE_SIZE_CONVERTSIZE").c_str());
    HWND rule = GetDlgItem(kRule);
    for (const char16_t* key : { u"CHANGE_SIZE_WIDTH", u"CHANGE_SIZE_HEIGHT", u"CHANGE_SIZE_WIDTHHEIGHT" })
        ::SendMessageW(rule, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(ChangeAllText(key).c_str()));
    ::SendMessageW(rule, CB_SETCURSEL, kRuleWidth, 0);
    ::SendDlgItemMessageW(m_hWnd, kPercentSpin, UDM_SETRANGE32, kSpinMin, kSpinMax);
    CheckRadioButton(m_hWnd, kBySizeRadio, kByPercentRadio, kBySizeRadio);
    for (int id : { kWidthEdit, kHeightEdit, kPercentEdit })
        ::SendDlgItemMessageW(m_hWnd, id, EM_LIMITTEXT, kEditDigits, 0);
    // Lays the page out for the width rule selected above. The sizes it writes into the edits are
    // replaced as soon as FillList finds a readable photo.
    UpdateLayout(false, false);
    FillList();
    // Runs after FillList, because remembered values are applied to the rows, and so that they
    // replace the first photo's size in the edits.
    ShowRememberedChoices();
    m_crumbs.Create(m_hWnd, PageBreadcrumbs::kSize);
    // Set last, so the change notices raised while the edits were being filled do not start a
    // recompute.
    m_ready = true;
    return TRUE;
}

// The remembered rule, sizes and percentage; a value the page does not offer keeps its
// default (width rule, the first photo's size, 100 %).
void CDlgChangeAllSize::ShowRememberedChoices()
{
    if (!m_store)
        return;
    if (!m_store->IsLoaded())
        m_store->Load();
    const ChangeSizeChoices c = m_store->GetSizeChoices();
    // The stored rule doubles as the combo box index, so one outside the three entries is refused
    // and the width rule stays selected.
    if (c.rule >= kRuleWidth && c.rule <= kRuleWidthHeight) {
        ::SendMessageW(GetDlgItem(kRule), CB_SETCURSEL, c.rule, 0);
        // Selecting an entry in code raises no selection notice, so OnRule does not run and the
        // layout has to be updated here.
        UpdateLayout(false, false);
    }
    // Zero counts as not remembered. It is what KeepChoices stores for an empty edit.
    auto offered = [](int value, int most) { return value >= 1 && value <= most; };
    // Targets are only set from a remembered size: without one the photos keep theirs until
    // the user types one, as on a first run.
    if (offered(c.width, kSizeMax) || offered(c.height, kSizeMax)) {
        if (offered(c.width, kSizeMax))
            SetEditNumber(kWidthEdit, c.width);
        if (offered(c.height, kSizeMax))
            SetEditNumber(kHeightEdit, c.height);
        // Mirrors OnRule: the height rule derives widths from the height edit, and the other two
        // rules go through RecomputeByWidth. If just one side was remembered, the other edit still
        // holds the first photo's size.
        if (Rule() == kRuleHeight)
            RecomputeByHeight();
        else
            RecomputeByWidth();
    }
    if (c.mode != 1)
        return;
    CheckRadioButton(m_hWnd, kBySizeRadio, kByPercentRadio, kByPercentRadio);
    // This call writes "100" into the percent edit, so the remembered percentage has to be set
    // after it.
    UpdateLayout(true, true);
    if (offered(c.percent, kSpinMax))
        SetEditNumber(kPercentEdit, c.percent);
    // Called directly because m_ready is still false here, which makes OnPercent ignore the edit's
    // own notice.
    RecomputeByPercent();
}

// Saves the state of both modes, whichever is active, so the rule and sizes survive a stay in
// percent mode. Values are stored as read, and ShowRememberedChoices does the range checks when
// they come back.
void CDlgChangeAllSize::KeepChoices()
{
    if (!m_store)
        return;
    ChangeSizeChoices c;
    c.mode = IsDlgButtonChecked(m_hWnd, kByPercentRadio) == BST_CHECKED ? 1 : 0;
    c.rule = Rule();
    c.width = EditNumber(kWidthEdit);
    c.height = EditNumber(kHeightEdit);
    c.percent = EditNumber(kPercentEdit);
    m_store->SetSizeChoices(c);
}

// Measures each photo and keeps m_rows and the list box in step. A file whose information can't be
// read gets no row, so row numbers may differ from positions in m_items and the Recompute methods
// leave that item's target alone.
void CDlgChangeAllSize::FillList()
{
    HWND list = GetDlgItem(kPageList);
    ::SendMessageW(list, LB_RESETCONTENT, 0, 0);
    m_rows.clear();
    if (!m_items)
        return;
    for (const auto& item : *m_items) {
        CZPLeadBitmap bitmap;
        int bits = 0, pages = 0;
        PixelSize size;
        if (!bitmap.GetFileInfo(item->path.c_str(), &bits, &size.width, &size.height, &pages))
            continue;
        m_rows.push_back({ item.get(), FileNameOf(item->path), size });
        ::SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(m_rows.back().name.c_str()));
        // The first readable photo seeds the edits and m_remembered, which gives the user a real
        // size to start from.
        if (m_rows.size() == 1) {
            m_remembered = size;
            SetEditNumber(kWidthEdit, size.width);
            SetEditNumber(kHeightEdit, size.height);
        }
    }
}

// Gives the combo box index, or -1 with nothing selected, which UpdateLayout and OnRule treat like
// the width rule.
int CDlgChangeAllSize::Rule() const
{
    return static_cast<int>(::SendMessageW(GetDlgItem(kRule), CB_GETCURSEL, 0, 0));
}

// An empty edit reads as 0. Under the width rule that makes each target 0 by 0, which OnDrawItem
// shows as the photo's own size.
int CDlgChangeAllSize::EditNumber(int id) const
{
    std::u16string text = ControlText(GetDlgItem(id));
    std::string digits(text.begin(), text.end());
    return std::atoi(digits.c_str());
}

void CDlgChangeAllSize::SetEditNumber(int id, int value)
{
    std::string text = std::to_string(value);
    std::u16string wide(text.begin(), text.end());
    // The stored text first, so the edit's change notice finds nothing new.
    if (id == kWidthEdit)
        m_widthText = wide;
    else if (id == kHeightEdit)
        m_heightText = wide;
    SetDlgItemTextW(m_hWnd, id, wide.c_str());
}

void CDlgChangeAllSize::SetTarget(Row& row, PixelSize target)
{
    row.item->targetWidth = target.width;
    row.item->targetHeight = target.height;
}

// Serves both the width rule and the rule with two free sides. By width, a 4000 by 3000 photo at
// 800 becomes 800 by 600; with both sides given, all photos get exactly the typed size and
// proportions are ignored.
void CDlgChangeAllSize::RecomputeByWidth()
{
    if (m_rows.empty())
        return;
    // Records the texts this run is based on, so that a later notice with the same text is skipped
    // by OnWidth and OnHeight.
    m_widthText = ControlText(GetDlgItem(kWidthEdit));
    m_heightText = ControlText(GetDlgItem(kHeightEdit));
    const int width = EditNumber(kWidthEdit);
    const int height = EditNumber(kHeightEdit);
    for (Row& row : m_rows)
        SetTarget(row, Rule() == kRuleWidthHeight ? PixelSize { width, height } : TargetByWidth(row.size, width));
    // The last row's target is what the edits show after the next rule change. If that photo is
    // 3000 by 2000 and the width is 600, m_remembered becomes 600 by 400, and switching to the
    // height rule starts at 400.
    m_remembered = { m_rows.back().item->targetWidth, m_rows.back().item->targetHeight };
    ::InvalidateRect(GetDlgItem(kPageList), nullptr, TRUE);
}

void CDlgChangeAllSize::RecomputeByHeight()
{
    // With both sides free the height alone doesn't decide the result, so the method that reads
    // both edits takes over.
    if (Rule() == kRuleWidthHeight) {
        RecomputeByWidth();
        return;
    }
    if (m_rows.empty())
        return;
    m_heightText = ControlText(GetDlgItem(kHeightEdit));
    const int height = EditNumber(kHeightEdit);
    for (Row& row : m_rows)
        SetTarget(row, TargetByHeight(row.size, height));
    m_remembered = { m_rows.back().item->targetWidth, m_rows.back().item->targetHeight };
    ::InvalidateRect(GetDlgItem(kPageList), nullptr, TRUE);
}

// Percentages apply to each photo's original size, not to its current target, so repeated changes
// don't add up. m_remembered is left alone, which keeps percent results out of the width and
// height edits.
void CDlgChangeAllSize::RecomputeByPercent()
{
    if (IsDlgButtonChecked(m_hWnd, kByPercentRadio) != BST_CHECKED || m_rows.empty())
        return;
    const int percent = EditNumber(kPercentEdit);
    for (Row& row : m_rows)
        SetTarget(row, TargetByPercent(row.size, percent));
    ::InvalidateRect(GetDlgItem(kPageList), nullptr, TRUE);
}

// Gives a control's place in the page's client coordinates, the ones SetWindowPos expects for a
// child. The rectangle is mapped from screen coordinates as two points.
RECT CDlgChangeAllSize::ChildRect(int id) const
{
    RECT r {};
    ::GetWindowRect(GetDlgItem(id), &r);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// Moves a control to the given left edge but takes its top, width and height from the rectangle.
// The z-order stays as it is, and with it the tab order.
void CDlgChangeAllSize::Place(int id, int left, const RECT& like)
{
    ::SetWindowPos(GetDlgItem(id), nullptr, left, like.top, like.right - like.left, like.bottom - like.top,
        SWP_NOZORDER | SWP_NOACTIVATE);
}

// Enables, shows and places the controls for the active mode and rule. Unless keepEdits is set,
// size mode also refills both edits from m_remembered; OnMode passes true so that typed sizes
// survive a visit to percent mode.
void CDlgChangeAllSize::UpdateLayout(bool percentMode, bool keepEdits)
{
    auto enable = [&](int id, bool on) { ::EnableWindow(GetDlgItem(id), on); };
    auto show = [&](int id, bool on) { ::ShowWindow(GetDlgItem(id), on ? SW_SHOW : SW_HIDE); };
    if (percentMode) {
        enable(kRule, false);
        enable(kWidthEdit, false);
        enable(kHeightEdit, false);
        enable(kPercentSpin, true);
        enable(kPercentEdit, true);
        // Entering percent mode starts again at 100, whatever the edit held before.
        SetDlgItemTextW(m_hWnd, kPercentEdit, u"100");
        return;
    }
    enable(kRule, true);
    enable(kPercentSpin, false);
    enable(kPercentEdit, false);
    if (!keepEdits) {
        SetEditNumber(kWidthEdit, m_remembered.width);
        SetEditNumber(kHeightEdit, m_remembered.height);
    }
    // The label's current rectangle supplies its top and size; Place changes just the left edge.
    RECT label = ChildRect(kAutoLabel);
    switch (Rule()) {
    case kRuleHeight:
        SetDlgItemTextW(m_hWnd, kAutoLabel, ChangeAllText(u"AUTO_WIDTH_CONVERT").c_str());
        // Only one edit is visible under this rule, so the height edit moves into the width edit's
        // place.
        Place(kHeightEdit, m_widthPlace.left, m_widthPlace);
        show(kWidthEdit, false);
        enable(kWidthEdit, false);
        show(kHeightEdit, true);
        enable(kHeightEdit, true);
        show(kTimesLabel, false);
        Place(kAutoLabel, m_widthPlace.right + kLabelGap, label);
        break;
    case kRuleWidthHeight: {
        SetDlgItemTextW(m_hWnd, kAutoLabel, ChangeAllText(u"DLGSIZE_AUTO_CONVERT").c_str());
        // Measured from the saved positions, since the height edit may currently sit where the
        // width edit is. If the width edit ends at 250 and the height edit is 50 wide, the height
        // edit starts at 266 and the label at 320.
        const int left = m_widthPlace.right + kPairGap;
        Place(kHeightEdit, left, m_heightPlace);
        show(kWidthEdit, true);
        enable(kWidthEdit, true);
        show(kHeightEdit, true);
        enable(kHeightEdit, true);
        show(kTimesLabel, true);
        Place(kAutoLabel, left + (m_heightPlace.right - m_heightPlace.left) + kLabelGap, label);
        break;
    }
    // Handles the width rule and also an empty selection, so one edit is always usable in size
    // mode.
    default:
        SetDlgItemTextW(m_hWnd, kAutoLabel, ChangeAllText(u"AUTO_HEIGHT_CONVERT").c_str());
        show(kWidthEdit, true);
        enable(kWidthEdit, true);
        show(kHeightEdit, false);
        enable(kHeightEdit, false);
        show(kTimesLabel, false);
        Place(kAutoLabel, m_widthPlace.right + kLabelGap, label);
        break;
    }
}

void CDlgChangeAllSize::OnDrawItem(UINT id, LPDRAWITEMSTRUCT draw)
{
    if (id != static_cast<UINT>(kPageList) || draw->itemID >= m_rows.size())
        return;
    const Row& row = m_rows[draw->itemID];
    const bool selected = (draw->itemState & ODS_SELECTED) != 0;
    FillRect(draw->hDC, &draw->rcItem, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    SetBkMode(draw->hDC, TRANSPARENT);
    // Until a target has been set, the third column repeats the photo's own size.
    const PixelSize target = row.item->targetWidth > 0 || row.item->targetHeight > 0
        ? PixelSize { row.item->targetWidth, row.item->targetHeight }
        : row.size;
    const std::u16string texts[] { row.name, SizeText(row.size), SizeText(target) };
    int left = draw->rcItem.left;
    for (int column = 0; column < 3; ++column) {
        // Each cell is inset by 4 pixels on both sides, and left advances by the full column
        // width.
        RECT cell { left + 4, draw->rcItem.top, left + kColumns[column] - 4, draw->rcItem.bottom };
        SetTextColor(
            draw->hDC, column == 2 ? kNewValueColour : GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        DrawTextW(
            draw->hDC, texts[column].c_str(), -1, &cell, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
        left += kColumns[column];
    }
}

LRESULT CDlgChangeAllSize::OnToggle(UINT, WPARAM, LPARAM)
{
    m_crumbs.Restore();
    return 0;
}

void CDlgChangeAllSize::OnRule(UINT, int, HWND)
{
    // The layout comes first because it rewrites the edits from m_remembered, and the recompute
    // below reads them.
    UpdateLayout(false, false);
    if (Rule() == kRuleHeight)
        RecomputeByHeight();
    else
        RecomputeByWidth();
}

void CDlgChangeAllSize::OnWidth(UINT, int, HWND)
{
    // Setting the edit's text in code raises the same notice as typing. Comparing with the stored
    // text drops those notices, so only a real change starts a recompute.
    if (m_ready && ControlText(GetDlgItem(kWidthEdit)) != m_widthText)
        RecomputeByWidth();
}

void CDlgChangeAllSize::OnHeight(UINT, int, HWND)
{
    if (m_ready && ControlText(GetDlgItem(kHeightEdit)) != m_heightText)
        RecomputeByHeight();
}

void CDlgChangeAllSize::OnPercent(UINT, int, HWND)
{
    if (m_ready)
        RecomputeByPercent();
}

void CDlgChangeAllSize::OnMode(UINT, int id, HWND)
{
    // Switching to percent mode writes "100", which the recompute then reads. Going back to size
    // mode, RecomputeByPercent returns early because its radio button is no longer checked.
    UpdateLayout(id == kByPercentRadio, true);
    RecomputeByPercent();
}

void CDlgChangeAllSize::OnNavigate(UINT, int id, HWND)
{
    m_apply = NavigateFromPage(m_hWnd, id);
}

void CDlgChangeAllSize::OnCancel(UINT, int, HWND)
{
    CancelFromPage(m_hWnd);
}

} // namespace suite
