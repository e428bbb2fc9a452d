/*
 * Runs the rename page of the batch wizard: it previews a new name for each photo and stores it on
 * the shared items. FillList turns the item list into rows and offers the name patterns that fit
 * the row count. Changes to the controls then lead to Refresh, which recomputes each name through
 * ComputeName and repaints the owner-drawn list. Refresh does nothing until OnInitDialog has
 * filled the rows and set m_ready. The rows point into the caller's item list, so that list has to
 * outlive the page.
 */
#include "suite/batch/CDlgChangeAllName.h"

#include "winuserdlg.h"

namespace suite {

using namespace changeall;

namespace {

constexpr size_t kMaxNewName = 259;

void RegisterNameTemplate()
{
    // The static initialiser runs on the first call alone, so the template is built and registered
    // once however often the page is opened.
    static const bool registered = [] {
        user::DialogTemplateBuilder t(WS_CHILD | DS_CONTROL | DS_SETFONT, 0, 0, 305, 196);
        t.Font(8, u"MS Shell Dlg");
        t.Item(u"STATIC", u"", 1301, WS_CHILD | WS_VISIBLE | SS_NOPREFIX, 9, 28, 95, 9);
        t.Item(u"STATIC", u"", 1302, WS_CHILD | WS_VISIBLE | SS_NOPREFIX, 107, 28, 95, 9);
        AddPhotoList(t, 88);
        t.Item(u"BUTTON", u"이름 변경 규칙", 1303, WS_CHILD | WS_VISIBLE | BS_GROUPBOX, 7, 130, 291, 34);
        t.Item(u"EDIT", u"", CDlgChangeAllName::kBaseText,
            WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 15, 144, 58, 13);
        t.Item(u"COMBOBOX", u"", CDlgChangeAllName::kNameType, WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST,
            78, 144, 140, 100);
        t.Item(u"COMBOBOX", u"", CDlgChangeAllName::kDigits, WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, 223,
            144, 68, 80);
        t.Item(u"STATIC", u"* 여러 개의 사진 이름을 한번에 변환합니다.", static_cast<WORD>(-1), WS_CHILD | WS_VISIBLE,
            7, 10, 160, 9);
        AddWizardButtons(t);
        user::RegisterDialogResource(MAKEINTRESOURCEW(CDlgChangeAllName::IDD), t.Build());
        return true;
    }();
    (void)registered;
}

} // namespace

CDlgChangeAllName::CDlgChangeAllName(CChangeAllWorker::ItemList* items)
    : m_items(items)
{
}

HWND CDlgChangeAllName::Create(HWND parent)
{
    // The template must be registered under IDD before the base class looks it up to create the
    // window.
    RegisterNameTemplate();
    return CDialogImpl<CDlgChangeAllName>::Create(parent);
}

BOOL CDlgChangeAllName::OnInitDialog(HWND, LPARAM)
{
    m_crumbs.Create(m_hWnd, PageBreadcrumbs::kName);
    SetDlgItemTextW(m_hWnd, 1301, ChangeAllText(u"CHANGE_NAME_CURRENT_NAME").c_str());
    SetDlgItemTextW(m_hWnd, 1302, ChangeAllText(u"CHANGE_NAME_CHANGE_NAME").c_str());
    HWND digits = GetDlgItem(kDigits);
    for (const char16_t* key : kDigitKeys)
        ::SendMessageW(digits, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(ChangeAllText(key).c_str()));
    ::SendMessageW(digits, CB_SETCURSEL, 1, 0);
    // CB_SETCURSEL sends no change notice, so the member is set by hand to match entry 1; OnDigits
    // maps entries the same way, index plus one.
    m_digits = 2;
    // The base text starts as the name of the first photo's folder.
    if (m_items && !m_items->empty())
        SetDlgItemTextW(m_hWnd, kBaseText, FileNameOf(FolderOf(m_items->front()->path)).c_str());
    // The rows have to exist before the first Refresh, and the name type must be selected because
    // ComputeName reads it from the combo box.
    FillList();
    m_ready = true;
    Refresh();
    return TRUE;
}

// Rebuilds the list box and m_rows together, so that a list index is also a row index; OnDrawItem
// relies on this. The name types are refilled as well, because the choices differ between one
// photo and several.
void CDlgChangeAllName::FillList()
{
    HWND list = GetDlgItem(kPageList);
    ::SendMessageW(list, LB_RESETCONTENT, 0, 0);
    m_rows.clear();
    if (m_items) {
        for (const auto& item : *m_items) {
            m_rows.push_back({ item.get(), FileNameOf(item->path), {} });
            ::SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(m_rows.back().current.c_str()));
        }
    }
    HWND types = GetDlgItem(kNameType);
    ::SendMessageW(types, CB_RESETCONTENT, 0, 0);
    for (const NameTypeEntry& entry : NameTypes(RowCount()))
        ::SendMessageW(types, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(ChangeAllText(entry.key).c_str()));
    ::SendMessageW(types, CB_SETCURSEL, 0, 0);
}

// Reads the pattern and base text from the controls on each call, so the result follows what is on
// screen. With base "Trip", two digits and the first pattern, row 0 holding "a.jpg" becomes
// "Trip01.jpg". A row out of range gives an empty name, as does a current name without a dot.
std::u16string CDlgChangeAllName::ComputeName(int row) const
{
    if (row < 0 || row >= RowCount())
        return {};
    const Row& r = m_rows[static_cast<size_t>(row)];
    const int index = static_cast<int>(::SendMessageW(GetDlgItem(kNameType), CB_GETCURSEL, 0, 0));
    // The index only has meaning for the table that filled the combo box, so the same row count
    // must be passed here. No selection gives -1, which falls back to BaseNumber.
    const NamePattern pattern = NamePatternAt(RowCount(), index);
    return ComposeName(pattern, ControlText(GetDlgItem(kBaseText)), row, m_digits, r.current, r.item->year,
        r.item->month, r.item->day);
}

void CDlgChangeAllName::Refresh()
{
    if (!m_ready)
        return;
    for (int i = 0; i < RowCount(); ++i) {
        Row& row = m_rows[static_cast<size_t>(i)];
        row.next = ComputeName(i);
        // The item gets at most kMaxNewName characters, while row.next keeps the full text for
        // drawing.
        row.item->newName = row.next.substr(0, kMaxNewName);
    }
    ::InvalidateRect(GetDlgItem(kPageList), nullptr, TRUE);
}

void CDlgChangeAllName::OnDrawItem(UINT id, LPDRAWITEMSTRUCT draw)
{
    // Windows sends itemID -1 when an empty list takes the focus; as an unsigned value it exceeds
    // any row count and is dropped here.
    if (id != static_cast<UINT>(kPageList) || draw->itemID >= m_rows.size())
        return;
    const Row& row = m_rows[draw->itemID];
    const bool selected = (draw->itemState & ODS_SELECTED) != 0;
    FillRect(draw->hDC, &draw->rcItem, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    SetBkMode(draw->hDC, TRANSPARENT);
    RECT cell = draw->rcItem;
    cell.left += 4;
    // The current name stops 4 pixels short of the new-name column, and DT_END_ELLIPSIS shortens
    // it there instead of letting it run into the new name.
    cell.right = draw->rcItem.left + kNewNameColumn - 4;
    SetTextColor(draw->hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    DrawTextW(draw->hDC, row.current.c_str(), -1, &cell, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    cell.left = draw->rcItem.left + kNewNameColumn;
    cell.right = draw->rcItem.right - 2;
    SetTextColor(draw->hDC, kNewValueColour);
    DrawTextW(draw->hDC, row.next.c_str(), -1, &cell, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
}

LRESULT CDlgChangeAllName::OnToggle(UINT, WPARAM, LPARAM)
{
    m_crumbs.Restore();
    return 0;
}

void CDlgChangeAllName::OnNameType(UINT, int, HWND)
{
    Refresh();
}

void CDlgChangeAllName::OnDigits(UINT, int, HWND)
{
    // Entry 0 means one digit, entry 1 two digits, and so on. The member must change before
    // Refresh, which passes it on to ComposeName.
    m_digits = static_cast<int>(::SendMessageW(GetDlgItem(kDigits), CB_GETCURSEL, 0, 0)) + 1;
    Refresh();
}

void CDlgChangeAllName::OnNavigate(UINT, int id, HWND)
{
    m_apply = NavigateFromPage(m_hWnd, id);
}

void CDlgChangeAllName::OnCancel(UINT, int, HWND)
{
    CancelFromPage(m_hWnd);
}

} // namespace suite
