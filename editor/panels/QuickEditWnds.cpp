/*
 * Implements two drop-down windows under an anchor button: one saves checked history steps as a
 * named quick edit, the other lists saved quick edits and replays or deletes them. Each Show
 * places the window, refills its list and sets the state of its confirm button; clicks in the list
 * then update that button. Confirming hides the window and posts the closed command before the
 * actual work starts. Losing the focus starts a timer, whose handler closes the window once the
 * focus has really left. The history, workspace and store are fetched through callables at the
 * moment of use and may be absent.
 */
#include "QuickEditWnds.h"

#include "Effect/EffectItemFactory.h"
#include "ObjectManager/CHistoryAllManager.h"
#include "ObjectManager/CQuickEditMgr.h"
#include "PanelHub.h"
#include "QuickEditModel.h"
#include "atlimage.h"
#include "winuseredit.h"
#include "workspace/CWorkspace.h"
#include "xamlui/ZipManager.h"

#include <algorithm>

namespace editor::panels {

namespace {

constexpr char16_t kSaveAsset[] = u"/Assets/Images/editor/sidebar/top_area/btn_layer_save_01.png";
constexpr char16_t kOkAsset[] = u"/Assets/Images/editor/sidebar/top_area/btn_layer_ok_01.png";
constexpr char16_t kCancelAsset[] = u"/Assets/Images/editor/sidebar/top_area/btn_layer_cencel_01.png";
constexpr char16_t kTitleAsset[] = u"/Assets/Images/editor/sidebar/top_area/img_layer_title_01.png";
constexpr char16_t kHintAsset[] = u"/Assets/Images/editor/sidebar/top_area/img_layer_text_01.png";
constexpr char16_t kTitleText[] = u"이름";
constexpr char16_t kHintText[] = u"저장된 빠른편집이 없습니다.";
constexpr COLORREF kLabelInk = RGB(0x55, 0x55, 0x55);
constexpr int kButtonBottom = 8; // the buttons' bottom above the inner bottom
constexpr int kNameRight = 10;
constexpr int kNameGap = 15; // between the title and the name field
constexpr int kNameBottom = 23; // the name field's bottom above the buttons' top
constexpr int kSecondLine = 18; // the lower double line above the buttons' top, less one

// The wait cursor for as long as it lives.
class WaitCursor {
public:
    WaitCursor()
        : m_old(::SetCursor(::LoadCursorW(nullptr, IDC_WAIT)))
    {
    }
    // Puts back the cursor that SetCursor returned in the constructor. Copying is deleted because
    // a copy would restore it a second time.
    ~WaitCursor() { ::SetCursor(m_old); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    HCURSOR m_old;
};

// A missing image and an empty one both come back as null, so callers need a single test. They use
// the pointer for the moment and do not delete it.
CImage* PackageImage(const char16_t* asset)
{
    CImage* image = XamlUi::ZipManager::GetInstance()->GetCImage(asset);
    return image && !image->IsNull() ? image : nullptr;
}

// A package image with its text centred over it.
void DrawLabelImage(HDC dc, const char16_t* asset, int x, int y, const char16_t* text, HFONT font)
{
    CImage* image = PackageImage(asset);
    if (!image)
        return;
    image->Draw(dc, x, y);
    RECT r { x, y, x + image->GetWidth(), y + image->GetHeight() };
    // Without a font the text is drawn in whatever font the device context holds; otherwise the
    // former one is selected back after drawing.
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, kLabelInk);
    DrawTextW(dc, text, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    if (old)
        SelectObject(dc, old);
}

} // namespace

// ---- the make window -------------------------------------------------------------------------

CQuickEditMakeWnd::CQuickEditMakeWnd()
    : m_store([] { return &ObjectManager::CQuickEditMgr::GetInstance(); })
{
}

CQuickEditMakeWnd::~CQuickEditMakeWnd()
{
    if (m_hWnd)
        DestroyWindow();
}

// The constructor points m_store at the shared manager. An empty callable gives null, which
// callers have to expect.
ObjectManager::CQuickEditMgr* CQuickEditMakeWnd::Store() const
{
    return m_store ? m_store() : nullptr;
}

// WM_CREATE arrives during this call, so the child controls already exist when it returns. The
// anchor is kept because Show places the window under it each time.
HWND CQuickEditMakeWnd::Create(HWND anchor)
{
    m_anchor = anchor;
    RECT rect { 0, 0, kWidth, kHeight };
    return CWindowImpl<CQuickEditMakeWnd>::Create(anchor, rect, u"", dropdown::kPopupStyle, 0);
}

LRESULT CQuickEditMakeWnd::OnCreate(UINT, WPARAM, LPARAM, BOOL&)
{
    RECT rect {};
    m_list.Create(m_hWnd, rect, u"", dropdown::kChildStyle, 0, kListId);
    m_list.SetBackColor(dropdown::kInside);
    m_list.SetRowHeight(CQuickRowList::kDefaultRowHeight);
    dropdown::AttachListScroll(m_frame, m_list.m_hWnd);
    m_size = { 0, 0, kWidth, kHeight };
    dropdown::CreateButton(m_hWnd, m_save, kSaveId, kSaveAsset, u"저장");
    dropdown::CreateButton(m_hWnd, m_cancel, kCancelId, kCancelAsset, u"취소");
    m_font.Acquire(8, FW_NORMAL, 0);
    // Created with no size; OnSize gives the field its place, since that depends on the title
    // image and the button height.
    m_name = CreateWindowExW(0, u"EDIT", u"", WS_CHILD | WS_VISIBLE | WS_BORDER, 0, 0, 0, 0, m_hWnd,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(kNameId)), nullptr, nullptr);
    if (m_name && m_font.Get())
        ::SendMessageW(m_name, WM_SETFONT, reinterpret_cast<WPARAM>(m_font.Get()), TRUE);
    // Holds plain window handles, so it has to be filled after the last child has been created.
    // OnTimer passes it to the focus check.
    m_own = { m_list.m_hWnd, m_frame.m_hWnd, m_save.m_hWnd, m_cancel.m_hWnd, m_name, m_hWnd };
    m_list.SetEventListener(this);
    m_save.EnableWindow(FALSE);
    return 0;
}

// A missing title image counts as 0 by 0, which moves the name field left to the plain gap.
SIZE CQuickEditMakeWnd::TitleSize() const
{
    CImage* title = PackageImage(kTitleAsset);
    return title ? SIZE { title->GetWidth(), title->GetHeight() } : SIZE {};
}

LRESULT CQuickEditMakeWnd::OnSize(UINT, WPARAM, LPARAM, BOOL&)
{
    const RECT inner = dropdown::Inner(m_hWnd);
    if (m_list.m_hWnd)
        ::MoveWindow(dropdown::ListFrame(m_frame, m_list.m_hWnd), inner.left, inner.top, inner.right - inner.left,
            dropdown::kListHeight, TRUE);
    RECT cancel {};
    RECT save {};
    if (m_cancel.m_hWnd)
        m_cancel.GetClientRect(&cancel);
    if (m_save.m_hWnd)
        m_save.GetClientRect(&save);
    // The buttons' top is counted up from the inner bottom: with a bottom of 300 and a button 24
    // high it is 300 - 8 - 24 = 268.
    dropdown::PlaceButtonPair(inner, m_save, m_cancel, inner.bottom - kButtonBottom - cancel.bottom);
    if (m_name) {
        const int left = inner.left + TitleSize().cx + kNameGap;
        // With the same numbers the field ends at 300 - 24 - 23 = 253. Width and height are held
        // at 0 or more, so a small window cannot give MoveWindow negative sizes.
        const int bottom = inner.bottom - save.bottom - kNameBottom;
        ::MoveWindow(m_name, left, kNameTop, std::max(0, int(inner.right - kNameRight - left)),
            std::max(0, bottom - kNameTop), TRUE);
    }
    Invalidate(FALSE);
    return 0;
}

LRESULT CQuickEditMakeWnd::OnPaint(UINT, WPARAM, LPARAM, BOOL&)
{
    PAINTSTRUCT paint {};
    HDC dc = BeginPaint(&paint);
    // The frame comes first because the lines and the title are drawn on top of it.
    dropdown::PaintFrame(dc, m_hWnd);
    const RECT inner = dropdown::Inner(m_hWnd);
    dropdown::DoubleLine(dc, inner, inner.top + dropdown::kListHeight);
    DrawLabelImage(dc, kTitleAsset, inner.left + kTitleLeft, kTitleTop, kTitleText, m_font.Get());
    RECT save {};
    if (m_save.m_hWnd)
        m_save.GetClientRect(&save);
    dropdown::DoubleLine(dc, inner, inner.bottom - save.bottom - kSecondLine + 1);
    EndPaint(&paint);
    return 0;
}

void CQuickEditMakeWnd::Show()
{
    // Calling this while the window is open changes nothing, so the user's checks and typed name
    // survive.
    if (m_shown || !m_hWnd)
        return;
    dropdown::PlaceUnder(m_hWnd, m_anchor, kWidth, kHeight);
    m_shown = 1;
    SetFocus();
    FillRows();
    // When no free name is found the field keeps the text it had.
    if (auto name = ProposeQuickEditName(Store()))
        ::SetWindowTextW(m_name, name->c_str());
    FocusName();
    // Comes last because it reads both the new rows and the name field.
    UpdateSave();
}

void CQuickEditMakeWnd::Hide()
{
    if (m_hWnd)
        ShowWindow(SW_HIDE);
    m_shown = 0;
}

// The rows come from a fresh snapshot with every step checked, so choices from an earlier opening
// are not carried over. Without a history the list stays as it was.
void CQuickEditMakeWnd::FillRows()
{
    ObjectManager::CHistoryAllManager* history = m_history ? m_history() : nullptr;
    if (!history)
        return;
    std::vector<QuickEditMakeRow> rows;
    for (const MakeEntry& e : BuildMakeEntries(history->GetFunctionSnapshot()))
        rows.push_back({ e.index, e.title, e.subText, e.effectId, e.checked });
    m_list.SetRows(std::move(rows));
}

std::u16string CQuickEditMakeWnd::GetName() const
{
    if (!m_name)
        return {};
    std::u16string text(static_cast<size_t>(::GetWindowTextLengthW(m_name)) + 1, u'\0');
    // Cut to the number of characters actually copied, which also removes the terminating null.
    text.resize(static_cast<size_t>(::GetWindowTextW(m_name, text.data(), static_cast<int>(text.size()))));
    return text;
}

void CQuickEditMakeWnd::FocusName()
{
    if (!m_name)
        return;
    ::SendMessageW(m_name, EM_SETSEL, 0, -1);
    ::SetFocus(m_name);
}

// Copies the list's rows back into MakeEntry form because the row holds the user's current check
// marks, then lets CanSaveQuickEdit decide.
void CQuickEditMakeWnd::UpdateSave()
{
    std::vector<MakeEntry> entries;
    for (const QuickEditMakeRow& r : m_list.GetRows())
        entries.push_back({ r.index, r.title, r.subText, r.effectId, r.checked });
    m_save.EnableWindow(CanSaveQuickEdit(GetName(), entries) ? TRUE : FALSE);
}

void CQuickEditMakeWnd::OnItemClicked(UINT, WPARAM, LPARAM, BOOL&)
{
    UpdateSave();
}

LRESULT CQuickEditMakeWnd::OnNameChange(WORD, WORD, HWND, BOOL&)
{
    UpdateSave();
    return 0;
}

void CQuickEditMakeWnd::Refuse(const char16_t* text)
{
    // The message box takes the focus while the timer may still fire. The flag lets OnTimer tell
    // the focus check that a box of this window is open; it must be cleared as soon as the box
    // returns.
    m_modal = 1;
    ShowPanelMessageBox(m_messageBox, m_hWnd, text, kCaption, MB_ICONERROR);
    m_modal = 0;
    FocusName();
}

LRESULT CQuickEditMakeWnd::OnSave(WORD, WORD, HWND, BOOL&)
{
    const std::u16string name = GetName();
    if (name.empty()) {
        Refuse(kNoNameText);
        return 0;
    }
    ObjectManager::CQuickEditMgr* store = Store();
    if (!store)
        return 0;
    // A taken name is refused with the window left open, so saving here does not replace an
    // existing quick edit.
    if (store->Exists(name)) {
        Refuse(kTakenText);
        return 0;
    }
    WaitCursor wait;
    // Hiding leaves the list and its rows in place, so the check marks can still be read below.
    Hide();
    dropdown::Post(m_notify, dropdown::kClosedCommand);
    PanelHub::SendStatistic(kStatHistory, kStatSave);
    ObjectManager::CHistoryAllManager* history = m_history ? m_history() : nullptr;
    if (!history)
        return 0;
    std::vector<MakeEntry> entries;
    for (const QuickEditMakeRow& r : m_list.GetRows())
        entries.push_back({ r.index, r.title, r.subText, r.effectId, r.checked });
    // The snapshot is taken again here and paired with the rows by position, which relies on the
    // history being the same as when FillRows ran.
    ObjectManager::CQuickEditMgr::ItemList items = CollectQuickEditItems(history->GetFunctionSnapshot(), entries);
    // Nothing is stored under the name if no checked step yielded an item.
    if (!items.empty())
        store->Add(name, items);
    return 0;
}

// Shared by the cancel button, Escape and the loss of focus. Besides hiding, it posts the closed
// command to m_notify.
void CQuickEditMakeWnd::Close()
{
    Hide();
    dropdown::Post(m_notify, dropdown::kClosedCommand);
}

LRESULT CQuickEditMakeWnd::OnCancel(WORD, WORD, HWND, BOOL&)
{
    Close();
    PanelHub::SendStatistic(kStatHistory, kStatCancel);
    return 0;
}

LRESULT CQuickEditMakeWnd::OnKeyDown(UINT, WPARAM key, LPARAM, BOOL&)
{
    if (key == VK_ESCAPE)
        Close();
    return 0;
}

LRESULT CQuickEditMakeWnd::OnKillFocus(UINT, WPARAM, LPARAM, BOOL&)
{
    // The focus may only be moving to a child such as the name field, so the decision is put off
    // to the timer. Setting the same timer id again restarts the timer instead of adding a second
    // one.
    SetTimer(dropdown::kFocusTimer, dropdown::kFocusMs);
    return 0;
}

LRESULT CQuickEditMakeWnd::OnTimer(UINT, WPARAM id, LPARAM, BOOL& handled)
{
    if (id != dropdown::kFocusTimer) {
        handled = FALSE;
        return 0;
    }
    // The m_shown test matters because a tick can still arrive after the window was hidden;
    // without it the closed command would be posted again.
    if (dropdown::FocusLeft(m_hWnd, m_modal == 1, m_own) && m_shown)
        Close();
    return 0;
}

// ---- the quick-edit window -------------------------------------------------------------------

CQuickEditWnd::CQuickEditWnd()
    : m_store([] { return &ObjectManager::CQuickEditMgr::GetInstance(); })
{
}

CQuickEditWnd::~CQuickEditWnd()
{
    if (m_hWnd)
        DestroyWindow();
}

ObjectManager::CQuickEditMgr* CQuickEditWnd::Store() const
{
    return m_store ? m_store() : nullptr;
}

HWND CQuickEditWnd::Create(HWND anchor)
{
    m_anchor = anchor;
    RECT rect { 0, 0, kWidth, kHeight };
    return CWindowImpl<CQuickEditWnd>::Create(anchor, rect, u"", dropdown::kPopupStyle, 0);
}

LRESULT CQuickEditWnd::OnCreate(UINT, WPARAM, LPARAM, BOOL&)
{
    RECT rect {};
    m_list.Create(m_hWnd, rect, u"", dropdown::kChildStyle, 0, kListId);
    m_list.SetBackColor(dropdown::kInside);
    m_list.SetRowHeight(CQuickRowList::kDefaultRowHeight);
    // Captures this, which is valid because the list is a member of this window. The store is
    // looked up at each request, and without one the description is empty.
    m_list.SetDescriber([this](const std::u16string& name) {
        ObjectManager::CQuickEditMgr* store = Store();
        return store ? store->Describe(name) : std::u16string();
    });
    dropdown::AttachListScroll(m_frame, m_list.m_hWnd);
    m_size = { 0, 0, kWidth, kHeight };
    dropdown::CreateButton(m_hWnd, m_ok, kOkId, kOkAsset, u"확인");
    m_font.Acquire(8, FW_NORMAL, 0);
    dropdown::CreateButton(m_hWnd, m_cancel, kCancelId, kCancelAsset, u"취소");
    m_own = { m_list.m_hWnd, m_frame.m_hWnd, m_ok.m_hWnd, m_cancel.m_hWnd, m_hWnd };
    m_list.SetEventListener(this);
    // Nothing is selected yet; UpdateOk switches the button on after a row is clicked.
    m_ok.EnableWindow(FALSE);
    return 0;
}

LRESULT CQuickEditWnd::OnSize(UINT, WPARAM, LPARAM, BOOL&)
{
    const RECT inner = dropdown::Inner(m_hWnd);
    if (m_list.m_hWnd)
        ::MoveWindow(dropdown::ListFrame(m_frame, m_list.m_hWnd), inner.left, inner.top, inner.right - inner.left,
            dropdown::kListHeight, TRUE);
    dropdown::PlaceButtonPair(inner, m_ok, m_cancel, inner.top + dropdown::kListHeight + kButtonTop);
    Invalidate(FALSE);
    return 0;
}

// Centres the hint in the list area, not in the whole window: an inner width of 200 and an image
// 120 wide leave (200 - 120) / 2 = 40 on the left. Without the image or the window the rectangle
// is empty.
RECT CQuickEditWnd::HintRect() const
{
    CImage* hint = PackageImage(kHintAsset);
    if (!hint || !m_hWnd)
        return {};
    const RECT inner = dropdown::Inner(m_hWnd);
    const int x = inner.left + (inner.right - inner.left - hint->GetWidth()) / 2;
    const int y = inner.top + (dropdown::kListHeight - hint->GetHeight()) / 2;
    return { x, y, x + hint->GetWidth(), y + hint->GetHeight() };
}

LRESULT CQuickEditWnd::OnPaint(UINT, WPARAM, LPARAM, BOOL&)
{
    PAINTSTRUCT paint {};
    HDC dc = BeginPaint(&paint);
    dropdown::PaintFrame(dc, m_hWnd);
    const RECT inner = dropdown::Inner(m_hWnd);
    if (m_list.m_hWnd)
        dropdown::DoubleLine(dc, inner, inner.top + dropdown::kListHeight);
    // The list is hidden while it has no rows, so the hint painted on this window is not covered
    // by it.
    if (m_list.GetRows().empty()) {
        const RECT hint = HintRect();
        DrawLabelImage(dc, kHintAsset, hint.left, hint.top, kHintText, m_font.Get());
    }
    EndPaint(&paint);
    return 0;
}

void CQuickEditWnd::Show()
{
    if (m_shown || !m_hWnd)
        return;
    dropdown::PlaceUnder(m_hWnd, m_anchor, kWidth, kHeight);
    m_shown = 1;
    SetFocus();
    FillRows();
    m_ok.EnableWindow(FALSE);
}

void CQuickEditWnd::Hide()
{
    if (m_hWnd)
        ShowWindow(SW_HIDE);
    m_shown = 0;
}

// Rows follow the order in which the store's collection is iterated, numbered from 0. A missing
// store is treated like an empty one and leads to the hint.
void CQuickEditWnd::FillRows()
{
    std::vector<QuickEditRow> rows;
    if (ObjectManager::CQuickEditMgr* store = Store())
        for (const auto& [name, items] : store->GetAll())
            rows.push_back({ static_cast<int>(rows.size()), name });
    m_list.SetRows(std::move(rows));
    ::ShowWindow(dropdown::ListFrame(m_frame, m_list.m_hWnd), m_list.GetRows().empty() ? SW_HIDE : SW_SHOW);
    Invalidate(FALSE);
}

void CQuickEditWnd::UpdateOk()
{
    m_ok.EnableWindow(m_list.GetFirstSelected() >= 0 ? TRUE : FALSE);
}

// The selection is read from the list itself, so the message's parameters are not needed.
void CQuickEditWnd::OnItemClicked(UINT, WPARAM, LPARAM, BOOL&)
{
    UpdateOk();
}

void CQuickEditWnd::OnInfoClicked(UINT, WPARAM, LPARAM, BOOL&)
{
    PanelHub::SendStatistic(kStatHistory, kStatInfo);
}

void CQuickEditWnd::OnDeleteClicked(UINT, WPARAM, LPARAM lParam, BOOL&)
{
    PanelHub::SendStatistic(kStatHistory, kStatDelete);
    ObjectManager::CQuickEditMgr* store = Store();
    if (!store)
        return;
    // The click position arrives packed in lParam and is compared with each row's delete box to
    // find the row that was meant.
    const POINT point { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) };
    const int count = static_cast<int>(m_list.GetRows().size());
    for (int row = 0; row < count; ++row) {
        const RECT box = m_list.DeleteBox(row);
        if (!PtInRect(&box, point))
            continue;
        // Keeps the focus check informed while the question is open, as Refuse does in the make
        // window.
        m_modal = 1;
        const int answer = ShowPanelMessageBox(m_messageBox, m_hWnd, kDeleteText, kDeleteCaption, MB_ICONQUESTION | MB_YESNO);
        m_modal = 0;
        if (answer == IDYES) {
            // The name is copied out before the row is removed, and the store entry is deleted by
            // name, not by row number.
            const std::u16string name = m_list.GetRows()[static_cast<size_t>(row)].name;
            store->Delete(name);
            m_list.RemoveRow(row);
        }
        // One click deletes at most one row. Leaving here also matters because count and the row
        // positions no longer hold after a removal.
        break;
    }
    m_list.Relayout();
    Invalidate(FALSE);
    // The deleted row may have been the selected one, so the button's state is worked out again.
    UpdateOk();
    // With the last row gone the list has to be hidden, or it would cover the hint.
    if (m_list.GetRows().empty())
        ::ShowWindow(dropdown::ListFrame(m_frame, m_list.m_hWnd), SW_HIDE);
}

LRESULT CQuickEditWnd::OnOk(WORD, WORD, HWND, BOOL&)
{
    // The window closes and the click is counted even if no workspace, store or matching entry is
    // found afterwards.
    Hide();
    dropdown::Post(m_notify, dropdown::kClosedCommand);
    PanelHub::SendStatistic(kStatHistory, kStatOk);
    CWorkspace* workspace = m_workspace ? m_workspace() : nullptr;
    ObjectManager::CQuickEditMgr* store = Store();
    if (!workspace || !store)
        return 0;
    const int selected = m_list.GetFirstSelected();
    const auto& rows = m_list.GetRows();
    const std::u16string name = selected >= 0 && selected < static_cast<int>(rows.size())
        ? rows[static_cast<size_t>(selected)].name
        : std::u16string();
    // The row supplies just the name; the items come from the store as it is now, and an entry
    // that has vanished ends the call quietly.
    const auto found = store->GetAll().find(name);
    if (found == store->GetAll().end())
        return 0;
    // A copy: a replayed step may reach the store.
    const ObjectManager::CQuickEditMgr::ItemList items = found->second;
    WaitCursor wait;
    for (size_t k = 0; k < items.size(); ++k) {
        // True for the final item alone: three items pass false, false, true. The pointer refers
        // to a local of this loop pass, so it is valid only during the ApplyById call.
        const bool last = k + 1 == items.size();
        EffectItemFactory::GetInstance().ApplyById(items[k], workspace, items[k].GetId(), &last);
    }
    return 0;
}

void CQuickEditWnd::Close()
{
    Hide();
    dropdown::Post(m_notify, dropdown::kClosedCommand);
}

LRESULT CQuickEditWnd::OnCancel(WORD, WORD, HWND, BOOL&)
{
    Close();
    PanelHub::SendStatistic(kStatHistory, kStatCancel);
    return 0;
}

LRESULT CQuickEditWnd::OnKeyDown(UINT, WPARAM key, LPARAM, BOOL&)
{
    if (key == VK_ESCAPE)
        Close();
    return 0;
}

LRESULT CQuickEditWnd::OnKillFocus(UINT, WPARAM, LPARAM, BOOL&)
{
    // Clicking the list or a button also takes the focus from this window, so closing waits for
    // the timer's check.
    SetTimer(dropdown::kFocusTimer, dropdown::kFocusMs);
    return 0;
}

LRESULT CQuickEditWnd::OnTimer(UINT, WPARAM id, LPARAM, BOOL& handled)
{
    if (id != dropdown::kFocusTimer) {
        handled = FALSE;
        return 0;
    }
    // A tick during the delete question passes m_modal as true, and a tick after OnOk has hidden
    // the window is stopped by m_shown.
    if (dropdown::FocusLeft(m_hWnd, m_modal == 1, m_own) && m_shown)
        Close();
    return 0;
}

} // namespace editor::panels
