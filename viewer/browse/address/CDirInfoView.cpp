#include "browse/address/CDirInfoView.h"
#include "browse/panes/BrowserList.h"

#include "commctrl.h"
#include "browse/panes/PaneHelpers.h"

#include "browse/history/NavHistory.h"

#include "SkinPaint.h"
#include "UiTextTable.h"
#include "ViewerCommandIds.h"
#include "common/controls/CZPControlBase.h"
#include "content/folders/CZPFolder.h"
#include "content/folders/IZPContentBase.h"
#include "fileapi.h"
#include "shlwapi.h"
#include "wingdi.h"
#include "winuser.h"
#include "winutf.h"

namespace {

constexpr COLORREF kBack = RGB(54, 56, 62);
constexpr int kButtonWidth = 26;
constexpr int kHistoryWidth = 20;
constexpr int kSortWidth = 72;
constexpr int kButtonHeight = 24;

// The sort menu's items and the sort keys of the list they stand for.
struct SortItem {
    int command;
    const char16_t* text;
};
constexpr SortItem kSortItems[] = {
    { 32830, u"이름" }, { 32831, u"형식" }, { 32832, u"날짜" }, { 32835, u"크기" }, { 32833, u"촬영일" },
    { 32834, u"업로드" }, { 32955, u"" }, // ascending: the caption stays
    { 32956, u"" }, // descending
};
constexpr int kFirstMenuId = 0x8006;
constexpr int kLastMenuId = 0x80E8;

// The move text with the folder's short name in place of its "%s".
std::u16string MoveText(const std::u16string& name)
{
    std::u16string format = PaneText(u"DIRINFOVIEW_MOVE_STRING", u"%s(으)로 이동");
    const size_t at = format.find(u"%s");
    if (at != std::u16string::npos)
        format.replace(at, 2, name);
    return format;
}

} // namespace

CDirInfoView::CDirInfoView() = default;

CDirInfoView::~CDirInfoView() = default;

std::u16string CDirInfoView::SortCaptionFor(int command)
{
    std::u16string text;
    for (const SortItem& item : kSortItems)
        if (item.command == command)
            text = item.text;
    if (text.empty())
        return {};
    const std::u16string last = PaneText(u"DIRINFOVIEW_SORT_LAST_TEXT", u"순");
    if (text.substr(text.size() - 1) != last)
        text += u"순";
    return text;
}

std::u16string CDirInfoView::SortCaption() const
{
    if (!m_sortButton)
        return {};
    char16_t text[64] {};
    ::GetWindowTextW(m_sortButton, text, 64);
    return text;
}

HWND CDirInfoView::ButtonWindow(int id) const
{
    switch (id) {
    case kIdBack: return m_back.m_hWnd;
    case kIdNext: return m_next.m_hWnd;
    case kIdHistory: return m_historyButton;
    case kIdSort: return m_sortButton;
    case kIdShowNames: return m_toggle;
    default: return nullptr;
    }
}

namespace {

std::u16string ToggleTip(int showNames)
{
    return showNames ? PaneText(u"DIRINFOVIEW_THUMB_TOGGLE_TOOLTIP_WITH_NAME", u"이름과 함께 보기")
                     : PaneText(u"DIRINFOVIEW_THUMB_TOGGLE_TOOLTIP", u"사진만 보기");
}

} // namespace

LRESULT CDirInfoView::OnCreate(UINT, WPARAM, LPARAM, BOOL&)
{
    if (!m_notify)
        m_notify = GetParent();
    m_font.Acquire(8, FW_NORMAL, 0);
    RECT none {};
    m_back.Create(m_hWnd, none, u"◀", WS_CHILD | WS_VISIBLE | WS_DISABLED | BS_PUSHBUTTON, 0, kIdBack);
    m_next.Create(m_hWnd, none, u"▶", WS_CHILD | WS_VISIBLE | WS_DISABLED | BS_PUSHBUTTON, 0, kIdNext);
    auto make = [this](const char16_t* text, int id, DWORD style) {
        return CreateWindowExW(0, u"BUTTON", text, WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, m_hWnd,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    };
    m_historyButton = make(u"▾", kIdHistory, WS_DISABLED | BS_PUSHBUTTON);
    m_sortButton = make(PaneText(u"DIRINFOVIEW_ORDER_TEXT", u"정렬").c_str(), kIdSort, BS_PUSHBUTTON);
    m_toggle = make(u"Aa", kIdShowNames, BS_PUSHBUTTON);
    for (HWND button : { m_back.m_hWnd, m_next.m_hWnd, m_historyButton, m_sortButton, m_toggle })
        if (button && m_font.Get())
            ::SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(m_font.Get()), 0);
    m_backTip = PaneText(u"DIRINFOVIEW_PREV_FOLDER", u"이전 폴더로 이동");
    m_nextTip = PaneText(u"DIRINFOVIEW_NEXT_FOLDER", u"다음 폴더로 이동");
    m_toolTip = CreateWindowExW(
        0, TOOLTIPS_CLASSW, nullptr, TTS_ALWAYSTIP | TTS_NOPREFIX, 0, 0, 0, 0, m_hWnd, nullptr, nullptr, nullptr);
    if (m_toolTip) {
        const std::pair<int, std::u16string> tips[] = {
            { kIdBack, m_backTip },
            { kIdNext, m_nextTip },
            { kIdHistory, u"폴더 히스토리 보기" },
            { kIdSort, PaneText(u"DIRINFOVIEW_SHOW_SELECT_ORDER", u"정렬 방식 선택") },
            { kIdShowNames, ToggleTip(m_showNames) },
        };
        for (const auto& [id, text] : tips) {
            TOOLINFOW tool {};
            tool.cbSize = sizeof(tool);
            tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
            tool.hwnd = m_hWnd;
            tool.uId = reinterpret_cast<UINT_PTR>(ButtonWindow(id));
            tool.lpszText = const_cast<LPWSTR>(text.c_str());
            if (tool.uId)
                ::SendMessageW(m_toolTip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
        }
        ::SendMessageW(m_toolTip, TTM_ACTIVATE, 1, 0);
    }
    m_bar.Create(m_hWnd, none, this);
    SetSortCommand(m_sortCommand);
    LayoutControls();
    return 0;
}

void CDirInfoView::SetToolTipText(int id, const std::u16string& text)
{
    HWND button = ButtonWindow(id);
    if (!m_toolTip || !button)
        return;
    TOOLINFOW tool {};
    tool.cbSize = sizeof(tool);
    tool.uFlags = TTF_IDISHWND;
    tool.hwnd = m_hWnd;
    tool.uId = reinterpret_cast<UINT_PTR>(button);
    tool.lpszText = const_cast<LPWSTR>(text.c_str());
    ::SendMessageW(m_toolTip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
}

std::u16string CDirInfoView::ToolTipText(int id) const
{
    HWND button = ButtonWindow(id);
    if (!m_toolTip || !button)
        return {};
    char16_t text[520] {};
    TOOLINFOW tool {};
    tool.cbSize = sizeof(tool);
    tool.uFlags = TTF_IDISHWND;
    tool.hwnd = m_hWnd;
    tool.uId = reinterpret_cast<UINT_PTR>(button);
    tool.lpszText = text;
    ::SendMessageW(m_toolTip, TTM_GETTEXTW, std::size(text), reinterpret_cast<LPARAM>(&tool));
    return text;
}

LRESULT CDirInfoView::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled)
{
    KillTimer(kHoldTimer);
    if (m_toolTip)
        ::DestroyWindow(m_toolTip);
    m_toolTip = nullptr;
    m_font.Release();
    handled = FALSE;
    return 0;
}

void CDirInfoView::LayoutControls()
{
    RECT client {};
    GetClientRect(&client);
    const int historyRight = 8 + 2 * kButtonWidth + kHistoryWidth;
    ::MoveWindow(m_back.m_hWnd, 8, 5, kButtonWidth, kButtonHeight, TRUE);
    ::MoveWindow(m_next.m_hWnd, 8 + kButtonWidth, 5, kButtonWidth, kButtonHeight, TRUE);
    ::MoveWindow(m_historyButton, 8 + 2 * kButtonWidth, 6, kHistoryWidth, kButtonHeight - 2, TRUE);
    int x = client.right - 9;
    if (m_toggle) {
        ::MoveWindow(m_toggle, x - kButtonWidth, 5, kButtonWidth, kButtonHeight, TRUE);
        x -= kButtonWidth;
    }
    x -= 5;
    if (m_sortButton) {
        ::MoveWindow(m_sortButton, x - kSortWidth, 5, kSortWidth, kButtonHeight, TRUE);
        x -= kSortWidth;
    }
    if (m_bar.m_hWnd)
        m_bar.MoveWindow(historyRight + 5, client.top + 5, std::max(0, x - 5 - (historyRight + 5)), 25);
}

LRESULT CDirInfoView::OnSize(UINT, WPARAM, LPARAM, BOOL&)
{
    LayoutControls();
    Invalidate();
    return 0;
}

LRESULT CDirInfoView::OnPaint(UINT, WPARAM, LPARAM, BOOL&)
{
    CSkinPaint paint(m_hWnd);
    HBRUSH brush = CreateSolidBrush(kBack);
    FillRect(paint.dc(), &paint.client(), brush);
    DeleteObject(brush);
    return 0;
}

void CDirInfoView::RememberListSelection()
{
    // The item selected in the folder being left is selected again on return.
    const BrowserListSelection selection = GetBrowserListSelection();
    if (m_history && !selection.folder.empty() && !selection.name.empty())
        m_history->SetSelectedName(selection.folder, selection.name);
}

void CDirInfoView::UpdateForFolder(const std::u16string& path, LPCITEMIDLIST list, bool record, bool plain)
{
    if (!m_history)
        return;
    m_history->RememberItemIdList(path, list);
    const std::u16string old = m_history->GetCurrent();
    if (!old.empty() && record && old != path)
        m_history->Record(old);
    m_history->SetCurrent(path);

    const bool any = m_history->GetBackCount() + m_history->GetForwardCount() != 0;
    ::EnableWindow(m_historyButton, any);
    const bool forward = m_history->GetForwardCount() != 0;
    ::EnableWindow(m_next.m_hWnd, forward);
    m_nextTip
        = forward ? MoveText(m_history->PeekForwardName()) : PaneText(u"DIRINFOVIEW_NEXT_FOLDER", u"다음 폴더로 이동");
    const bool back = m_history->GetBackCount() != 0;
    ::EnableWindow(m_back.m_hWnd, back);
    m_backTip = back ? MoveText(m_history->PeekBackName()) : PaneText(u"DIRINFOVIEW_PREV_FOLDER", u"이전 폴더로 이동");
    SetToolTipText(kIdNext, m_nextTip);
    SetToolTipText(kIdBack, m_backTip);
    m_bar.SetPath(path, plain);
}

void CDirInfoView::OnFolderChanged(CZPFolder* folder, int, void* value)
{
    if (!folder || !folder->GetPath())
        return;
    // The tree hands the history on only when a history command made the move.
    auto* history = static_cast<NavHistory*>(value);
    const bool moved = history
        && (history->GetMoveFlag() == NavHistory::kMoveBack || history->GetMoveFlag() == NavHistory::kMoveForward);
    const std::u16string path = win32::FromUtf8(win32::NativePath(folder->GetPath()));
    LPCITEMIDLIST list = folder->GetKind() == kKindArchive ? nullptr : folder->GetAbsolutePidl();
    UpdateForFolder(path, list, !moved, false);
    if (m_listStyle != kListStyleLocal)
        ReturnToFolderList();
}

void CDirInfoView::SetListStyle(int style, const std::u16string& path)
{
    m_listStyle = style;
    LayoutControls();
    Invalidate();
    if (!path.empty())
        UpdateForFolder(path, nullptr, !m_ownCommand, style == kListStyleRecent || style == kListStyleImportant);
}

void CDirInfoView::OnBreadCrumbPathSelected(const std::u16string& path)
{
    m_selectedPath = path;
    if (m_notify)
        ::PostMessageW(m_notify, kMsgPathChosen, 0, 0);
    ReturnToFolderList();
}

void CDirInfoView::Send(int command)
{
    if (m_control)
        ControlBaseBroadcast(m_control, command);
}

void CDirInfoView::Step(bool back)
{
    if (!m_history)
        return;
    const std::u16string name = back ? m_history->PeekBackName() : m_history->PeekForwardName();
    if (name.empty())
        return;
    m_ownCommand = true;
    Send(back ? kPrevAddresPath : kNextAddresPath);
    m_ownCommand = false;
    // Back to a collection keeps its list; back to a folder shows the folder list again.
    UiTextTable* texts = UiTextTable::GetInstance();
    if (name != texts->GetText(u"DIRINFOVIEW_RECENT_TEXT") && name != texts->GetText(u"DIRINFOVIEW_IMPORTANT_TEXT"))
        ReturnToFolderList();
}

void CDirInfoView::ShowHistoryMenuAt(HWND button)
{
    if (!button || !::IsWindowVisible(button))
        return;
    RECT r {};
    ::GetWindowRect(button, &r);
    POINT p { r.left, r.bottom };
    ScreenToClient(&p);
    m_ownCommand = true;
    if (m_control)
        ControlBaseBroadcast(m_control, kPrevAddresMenu, m_hWnd, static_cast<int>(p.x), static_cast<int>(p.y));
    m_ownCommand = false;
}

void CDirInfoView::ReturnToFolderList()
{
    if (m_listStyle != kListStyleRecent && m_listStyle != kListStyleImportant)
        return;
    m_ownCommand = true;
    if (m_control)
        ControlBaseBroadcast(m_control, kSetViewStyle, kListStyleLocal);
    m_ownCommand = false;
}

void CDirInfoView::SetSortCommand(int command)
{
    m_sortCommand = command;
    const std::u16string caption = SortCaptionFor(command);
    if (!caption.empty() && m_sortButton)
        ::SetWindowTextW(m_sortButton, caption.c_str());
}

void CDirInfoView::SetShowNameToggle(int state)
{
    m_showNames = state == 1 ? 1 : 0;
    if (m_toggle)
        ::SetWindowTextW(m_toggle, m_showNames ? u"Aa" : u"··");
    SetToolTipText(kIdShowNames, ToggleTip(m_showNames));
}

void CDirInfoView::OnSortButton()
{
    HMENU menu = CreatePopupMenu();
    if (!menu)
        return;
    for (const SortItem& item : kSortItems) {
        if (item.command == 32833 || item.command == 32834)
            continue; // the cloud drive's keys
        const bool current = item.command == m_sortCommand;
        const std::u16string text = item.text[0] ? std::u16string(item.text)
                                                 : std::u16string(item.command == 32955 ? u"오름차순" : u"내림차순");
        AppendMenuW(menu, MF_STRING | (current ? MF_CHECKED : 0), static_cast<UINT_PTR>(item.command), text.c_str());
    }
    RECT r {};
    ::GetWindowRect(m_sortButton, &r);
    TrackPopupMenu(menu, TPM_RIGHTBUTTON, r.left, r.bottom, 0, m_hWnd, nullptr);
    DestroyMenu(menu);
}

LRESULT CDirInfoView::OnCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled)
{
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    if (id >= kFirstMenuId && id <= kLastMenuId) {
        SetSortCommand(id);
        return 0;
    }
    if (code != BN_CLICKED) {
        handled = FALSE;
        return 0;
    }
    switch (id) {
    case kIdBack:
    case kIdNext: Step(id == kIdBack); break;
    case kIdHistory: ShowHistoryMenuAt(m_historyButton); break;
    case kIdSort: OnSortButton(); break;
    case kIdShowNames:
        if (m_control) {
            const int state = m_showNames;
            ControlBaseBroadcast(m_control, kShowName, state ? 0 : 1);
            SetShowNameToggle(state ? 0 : 1);
        }
        break;
    default: handled = FALSE; break;
    }
    return 0;
}

LRESULT CDirInfoView::OnHistoryButtonDown(UINT, WPARAM, LPARAM, BOOL& handled)
{
    const MSG* msg = m_back.m_pCurrentMsg ? m_back.m_pCurrentMsg : m_next.m_pCurrentMsg;
    m_pressOnBack = msg ? msg->hwnd == m_back.m_hWnd : true;
    m_pressed = true;
    m_menuShown = false;
    SetTimer(kHoldTimer, kHoldMs);
    handled = FALSE;
    return 0;
}

LRESULT CDirInfoView::OnHistoryButtonUp(UINT, WPARAM, LPARAM, BOOL& handled)
{
    KillTimer(kHoldTimer);
    m_pressed = false;
    if (m_menuShown) {
        // The menu took this press: the release does not go back or forward too.
        m_menuShown = false;
        ::ReleaseCapture();
        return 0;
    }
    handled = FALSE;
    return 0;
}

LRESULT CDirInfoView::OnTimer(UINT, WPARAM wParam, LPARAM, BOOL& handled)
{
    if (wParam != kHoldTimer) {
        handled = FALSE;
        return 0;
    }
    KillTimer(kHoldTimer);
    if (!m_pressed)
        return 0;
    m_pressed = false;
    m_menuShown = true;
    ShowHistoryMenuAt(m_pressOnBack ? m_back.m_hWnd : m_next.m_hWnd);
    return 0;
}
