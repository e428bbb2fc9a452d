/*
 * Runs the header above the browser's list: back, next, history, sort and show-names buttons with
 * tooltips, and the address bar between them. Clicks leave as broadcasts through m_control, while
 * folder and list style changes come in from outside and meet in UpdateForFolder, which updates
 * the history first and then the buttons, tips and bar from it. m_ownCommand is raised around most
 * of the header's own broadcasts so that a list style change they cause is not recorded as a new
 * visit. The current sort command is kept once for local folders and once for the cloud drive,
 * with m_cloud choosing between them. Holding back or next opens the history menu through a timer
 * instead of stepping.
 */
#include "browse/address/CDirInfoView.h"
#include "browse/panes/BrowserList.h"

#include "commctrl.h"
#include "browse/panes/PaneHelpers.h"

#include "browse/cloud/IStoviaPaneDrive.h"
#include "browse/cloud/StoviaCache.h"
#include "browse/history/NavHistory.h"

#include "core/view/IBrowserWnd.h"
#include "core/view/IViewerMenus.h"
#include "SkinPaint.h"
#include "core/app/UiTextTable.h"
#include "core/commands/ViewerCommandIds.h"
#include "core/input/ViewerInputHandlers.h"
#include "atlimage.h"
#include "menu/CSkinMenu.h"
#include "gdiplus.h"
#include "common/controls/CZPControlBase.h"
#include "content/folders/CZPFolder.h"
#include "content/folders/IZPContentBase.h"
#include "fileapi.h"
#include "shlwapi.h"
#include "wingdi.h"
#include "winuser.h"
#include "winutf.h"

namespace viewer {

using namespace common;

using namespace skin;

using namespace content;

namespace {

constexpr COLORREF kBack = RGB(54, 56, 62);
// Sizes of the buttons drawn without the package (those with pictures take their size).
constexpr int kButtonWidth = 26;
// The plain sizes are used twice, for the drawn strips in kButtonRows and as the fallback in
// LayoutControls, so both places have to keep using the same values.
constexpr int kHistoryWidth = 20;
constexpr int kSortWidth = 72;
constexpr int kButtonHeight = 24;

// The header's buttons: picture (a strip of four states), the sign written on the plain
// button drawn without the package, and whether the button starts disabled.
struct ButtonRow {
    int id;
    const char16_t* picture;
    const char16_t* plainText;
    bool disabled;
    SIZE plainSize;
};
// The order must match the `buttons` array in CreateButtons, which pairs the two by index. The
// sort button has no plain text because it gets its caption there in any case.
constexpr ButtonRow kButtonRows[] = {
    { CDirInfoView::kIdBack, u"/Assets/Images/Main/Button/btn_Top_back_01.png", u"◀", true,
        { kButtonWidth, kButtonHeight } },
    { CDirInfoView::kIdNext, u"/Assets/Images/Main/Button/btn_Top_forward_01.png", u"▶", true,
        { kButtonWidth, kButtonHeight } },
    { CDirInfoView::kIdHistory, u"/Assets/Images/Main/Button/btn_Top_history_01.png", u"▾", true,
        { kHistoryWidth, kButtonHeight - 2 } },
    { CDirInfoView::kIdSort, u"/Assets/Images/Main/Button/btn_Top_array_01.png", nullptr, false,
        { kSortWidth, kButtonHeight } },
    { CDirInfoView::kIdShowNames, u"/Assets/Images/Main/Button/btn_Top_view_04.png", u"Aa", false,
        { kButtonWidth, kButtonHeight } },
};

// A plain strip of the four states (normal, over, pressed or checked, disabled) for a button
// the package has no picture of; the button writes its sign over it.
std::unique_ptr<CImage> PlainStrip(SIZE size)
{
    // The states lie side by side in one picture: for a 26 wide button the strip is 104 wide and
    // the pressed state covers x 52 to 77.
    constexpr COLORREF kStates[4] = { RGB(66, 69, 76), RGB(84, 88, 97), RGB(47, 128, 237), RGB(60, 62, 68) };
    auto strip = std::make_unique<CImage>();
    if (!strip->Create(size.cx * 4, size.cy, 32))
        return nullptr;
    for (int f = 0; f < 4; ++f)
        for (int y = 0; y < size.cy; ++y)
            for (int x = 0; x < size.cx; ++x)
                strip->SetPixel(f * size.cx + x, y, kStates[f]);
    return strip;
}

// The sort menu's items and the sort keys of the list they stand for.
struct SortItem {
    int command;
    const char16_t* text;
};
// The sort menu's commands.
constexpr int kSortName = 32830;
constexpr int kSortType = 32831;
constexpr int kSortDate = 32832;
constexpr int kSortShotDate = 32833;
constexpr int kSortUpload = 32834;
constexpr int kSortSize = 32835;
constexpr int kSortAscending = 32955;
constexpr int kSortDescending = 32956;
// The two directions come last, since OnSortButton puts its separator just before the ascending
// item. Their empty text makes SortCaptionFor return nothing, and OnSortButton supplies their menu
// text itself.
constexpr SortItem kSortItems[] = {
    { kSortName, u"이름" }, { kSortType, u"형식" }, { kSortDate, u"날짜" }, { kSortSize, u"크기" },
    { kSortShotDate, u"촬영일" }, { kSortUpload, u"업로드" }, { kSortAscending, u"" }, // ascending: the caption stays
    { kSortDescending, u"" }, // descending
};
// OnCommand treats ids in this range (32774 to 33000) as menu choices before it looks at buttons.
// The sort commands 32830 to 32956 lie inside it; a button id must not.
constexpr int kFirstMenuId = 0x8006;
constexpr int kLastMenuId = 0x80E8;

// The move text with the folder's short name in place of its "%s".
std::u16string MoveText(const std::u16string& name)
{
    // The name is put in by search and replace, not by a printf call, so a percent sign in a
    // folder name does no harm. A text without "%s" is returned as it is.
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
    return SortCaptionOf(std::move(text));
}

std::u16string CDirInfoView::SortCaptionOf(std::u16string text)
{
    // An empty text has to stay empty: SetSortCommand takes that as the sign to leave the caption
    // alone.
    if (text.empty())
        return {};
    const std::u16string last = PaneText(u"DIRINFOVIEW_SORT_LAST_TEXT", u"순");
    if (text.substr(text.size() - 1) != last)
        text += u"순";
    return text;
}

std::u16string CDirInfoView::SortCaption() const
{
    if (!m_sortButton.m_hWnd)
        return {};
    // Read back from the button itself, so it is what the user sees; anything past 63 characters
    // is cut.
    char16_t text[64] {};
    ::GetWindowTextW(m_sortButton.m_hWnd, text, 64);
    return text;
}

// Gives nullptr for an unknown id or a button that was not created. The tooltip code relies on
// this handle as the key of each tool.
HWND CDirInfoView::ButtonWindow(int id) const
{
    switch (id) {
    case kIdBack: return m_back.m_hWnd;
    case kIdNext: return m_next.m_hWnd;
    case kIdHistory: return m_historyButton.m_hWnd;
    case kIdSort: return m_sortButton.m_hWnd;
    case kIdShowNames: return m_toggle.m_hWnd;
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

void CDirInfoView::CreateButtons()
{
    // Same order as kButtonRows; m_plainStrips is filled by the same index.
    CHeaderButton* buttons[] = { &m_back, &m_next, &m_historyButton, &m_sortButton, &m_toggle };
    for (size_t i = 0; i < std::size(kButtonRows); ++i) {
        const ButtonRow& row = kButtonRows[i];
        CHeaderButton& button = *buttons[i];
        RECT none {};
        const DWORD style
            = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | (row.disabled ? WS_DISABLED : 0);
        // A button that cannot be created is skipped and the others still get set up, so later
        // code must expect an empty m_hWnd.
        if (!button.Create(m_hWnd, none, u"", style, 0, static_cast<UINT>(row.id)))
            continue;
        if (m_font.Get())
            button.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_font.Get()), 0);
        button.SetTextColor(RGB(255, 255, 255));
        ATL::CImage* strip = PanePicture(row.picture);
        if (!strip) {
            // The member owns the strip because the button is handed only a raw pointer to it.
            m_plainStrips[i] = PlainStrip(row.plainSize);
            strip = m_plainStrips[i].get();
            if (row.plainText)
                button.SetWindowText(row.plainText);
        }
        if (strip)
            button.SetImage(strip, Gdiplus::ImageFormatPNG, 4);
    }
    // Back and next share one hook, since a press on one may be released over the other and a long
    // press on either opens the same menu.
    m_back.SetMouseHook([this](CHeaderButton& b, UINT message) { return OnHistoryButtonMouse(b, message); });
    m_next.SetMouseHook([this](CHeaderButton& b, UINT message) { return OnHistoryButtonMouse(b, message); });
    // The caption is the current sort order, at the left of the button.
    m_sortButton.SetTextFormat(DT_VCENTER | DT_SINGLELINE);
    m_sortButton.SetOffset(7, 0);
    m_sortButton.SetWindowText(PaneText(u"DIRINFOVIEW_ORDER_TEXT", u"정렬").c_str());
}

LRESULT CDirInfoView::OnCreate(UINT, WPARAM, LPARAM, BOOL&)
{
    // A receiver set before creation is kept; otherwise the parent gets the path messages.
    if (!m_notify)
        m_notify = GetParent();
    // The font has to exist before CreateButtons, which sends it to each button.
    m_font.Acquire(8, FW_NORMAL, 0);
    RECT none {};
    CreateButtons();
    m_backTip = PaneText(u"DIRINFOVIEW_PREV_FOLDER", u"이전 폴더로 이동");
    m_nextTip = PaneText(u"DIRINFOVIEW_NEXT_FOLDER", u"다음 폴더로 이동");
    m_toolTip = CreateWindowExW(
        0, TOOLTIPS_CLASSW, nullptr, TTS_ALWAYSTIP | TTS_NOPREFIX, 0, 0, 0, 0, m_hWnd, nullptr, nullptr, nullptr);
    // The buttons must already exist here, as their window handles identify the tools.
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
            // TTF_IDISHWND says that uId holds a window handle, and TTF_SUBCLASS lets the tooltip
            // watch the button's mouse messages without any relaying from here.
            tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
            tool.hwnd = m_hWnd;
            tool.uId = reinterpret_cast<UINT_PTR>(ButtonWindow(id));
            tool.lpszText = const_cast<LPWSTR>(text.c_str());
            // A button that was not created has no handle and gets no tip.
            if (tool.uId)
                ::SendMessageW(m_toolTip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
        }
        ::SendMessageW(m_toolTip, TTM_ACTIVATE, 1, 0);
    }
    m_bar.Create(m_hWnd, none, this);
    // The menus the header opens (history, sort) are drawn by the skin.
    CSkinMenu_AttachWindow(m_hWnd, 1, nullptr, nullptr);
    // Sets the stored command again, now that the sort button exists, so its caption changes from
    // the general sort text to the current order when that order has a name.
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
    // The tool is found by hwnd and uId together, so both must be filled as they were when
    // OnCreate added it.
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
    // TTM_GETTEXTW is told the buffer's length in characters, so a longer tip is cut to fit.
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
    // Undoes the attach made in OnCreate while the window handle is still valid.
    CSkinMenu_DetachWindow(m_hWnd);
    if (m_toolTip)
        ::DestroyWindow(m_toolTip);
    // Cleared so that a later SetToolTipText or ToolTipText returns early instead of using a dead
    // window.
    m_toolTip = nullptr;
    m_font.Release();
    // Reported as not handled so that the message goes on to its default processing.
    handled = FALSE;
    return 0;
}

namespace {

// A button's size: one state of its picture, or the plain size without the package.
SIZE ButtonSize(const CImageButton& button, int plainWidth, int plainHeight)
{
    // Both sizes must be above zero; a button without a usable picture falls back as a whole,
    // never with one side from each source.
    if (button.GetStateWidth() > 0 && button.GetImageHeight() > 0)
        return { button.GetStateWidth(), button.GetImageHeight() };
    return { plainWidth, plainHeight };
}

} // namespace

// Places the left buttons from the left edge, the toggle and sort buttons from the right edge, and
// gives the bar what remains. With plain sizes and a client width of 600, back is at 8, next at 34
// and history at 60 to 80; the toggle takes 565 to 591 and sort 488 to 560, so the bar starts at
// 85 and is 398 wide.
void CDirInfoView::LayoutControls()
{
    RECT client {};
    GetClientRect(&client);
    const SIZE back = ButtonSize(m_back, kButtonWidth, kButtonHeight);
    const SIZE next = ButtonSize(m_next, kButtonWidth, kButtonHeight);
    const SIZE history = ButtonSize(m_historyButton, kHistoryWidth, kButtonHeight - 2);
    const SIZE toggle = ButtonSize(m_toggle, kButtonWidth, kButtonHeight);
    const SIZE sort = ButtonSize(m_sortButton, kSortWidth, kButtonHeight);
    ::MoveWindow(m_back.m_hWnd, 8, 5, back.cx, back.cy, TRUE);
    ::MoveWindow(m_next.m_hWnd, 8 + back.cx, 5, next.cx, next.cy, TRUE);
    ::MoveWindow(m_historyButton.m_hWnd, 8 + back.cx + next.cx, 6, history.cx, history.cy, TRUE);
    const int historyRight = 8 + back.cx + next.cx + history.cx;
    int x = client.right - 9;
    // A missing button takes no room here, so the ones to its left move right and the bar grows.
    if (m_toggle.m_hWnd) {
        ::MoveWindow(m_toggle.m_hWnd, x - toggle.cx, 5, toggle.cx, toggle.cy, TRUE);
        x -= toggle.cx;
    }
    x -= 5;
    if (m_sortButton.m_hWnd) {
        ::MoveWindow(m_sortButton.m_hWnd, x - sort.cx, 5, sort.cx, sort.cy, TRUE);
        x -= sort.cx;
    }
    // In a narrow window the sum goes negative; the bar then gets width 0.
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
    // The band must be painted before the loop below, because the buttons are handed this same
    // device context as their background.
    if (!DrawPicture(paint.dc(), kBackground, paint.client()))
        FillSolid(paint.dc(), paint.client(), kBack);
    // The buttons' round corners show the band under them.
    for (CHeaderButton* button : { &m_back, &m_next, &m_historyButton, &m_sortButton, &m_toggle })
        if (button->IsWindow())
            button->CreateBackgroundDC(paint.dc());
    return 0;
}

void CDirInfoView::RememberListSelection()
{
    // The item selected in the folder being left is selected again on return.
    const BrowserListSelection selection = GetBrowserListSelection();
    // Without both a folder and a name nothing is stored, so an empty selection does not wipe the
    // name remembered earlier.
    if (m_history && !selection.folder.empty() && !selection.name.empty())
        m_history->SetSelectedName(selection.folder, selection.name);
}

// `record` is false when the move itself came from the history, and `plain` is passed on to the
// bar for the collection lists. Without a history the call ends after the sort menu part, and the
// bar keeps its old path.
void CDirInfoView::UpdateForFolder(const std::u16string& path, LPCITEMIDLIST list, bool record, bool plain)
{
    // A folder of the cloud drive's mirror has the drive's sort menu, with its own current item.
    IStoviaPaneDrive* drive = GetStoviaDrive();
    const bool cloud = drive && stovia::IsInCacheFolder(drive->GetDriveRootPath(), path);
    if (cloud != m_cloud) {
        // Set before the call below, because SetSortCommand picks its slot and the menu it names
        // by m_cloud.
        m_cloud = cloud;
        SetSortCommand(GetSortCommand());
    }
    if (!m_history)
        return;
    m_history->RememberItemIdList(path, list);
    // Read before SetCurrent replaces it. Going from A to B records A and makes B current; showing
    // A again records nothing, and neither does the first folder, when there is no current one
    // yet.
    const std::u16string old = m_history->GetCurrent();
    if (!old.empty() && record && old != path)
        m_history->Record(old);
    m_history->SetCurrent(path);

    // The counts are read only after Record and SetCurrent, so the buttons and tips describe the
    // history as it stands for the new folder.
    const bool any = m_history->GetBackCount() + m_history->GetForwardCount() != 0;
    m_historyButton.EnableWindow(any);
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

// `value` is cast without a check, so it must be a NavHistory or null. Null counts as an ordinary
// move, which is recorded; a back or forward flag turns recording off, or stepping through the
// history would add to it.
void CDirInfoView::OnFolderChanged(CZPFolder* folder, int, void* value)
{
    if (!folder || !folder->GetPath())
        return;
    // The tree hands the history on only when a history command made the move.
    auto* history = static_cast<NavHistory*>(value);
    const bool moved = history
        && (history->GetMoveFlag() == NavHistory::kMoveBack || history->GetMoveFlag() == NavHistory::kMoveForward);
    const std::u16string path = win32::FromUtf8(win32::NativePath(folder->GetPath()));
    // An archive is passed on without an item id list.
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
    // An empty path changes only the style and layout. While one of the header's own commands is
    // running, the folder change is not recorded.
    if (!path.empty())
        UpdateForFolder(path, nullptr, !m_ownCommand, style == kListStyleRecent || style == kListStyleImportant);
}

void CDirInfoView::ResetFolderSummary()
{
    m_summaryName.clear();
    m_summaryCountText.clear();
    m_summaryCount = 0;
}

// Selector 0 is the name and, in the next method, 1 is the count; other selectors are ignored.
// Neither setter builds the text, so UpdateFolderSummaryText has to be called after the count is
// set.
void CDirInfoView::SetFolderSummaryName(int selector, const std::u16string& name)
{
    if (selector == 0)
        m_summaryName = name;
}

void CDirInfoView::SetFolderSummaryCount(int selector, int count)
{
    if (selector == 1)
        m_summaryCount = count;
}

void CDirInfoView::UpdateFolderSummaryText()
{
    const std::string digits = std::to_string(m_summaryCount);
    // to_string gives only ASCII digits and perhaps a minus sign, so copying char by char into
    // UTF-16 is correct.
    m_summaryCountText.assign(digits.begin(), digits.end());
    if (m_hWnd)
        Invalidate();
}

void CDirInfoView::OnBreadCrumbPathSelected(const std::u16string& path)
{
    // Stored before posting: the message carries no path and is handled only after this call has
    // returned. A second choice made before then replaces the path.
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
    // Copied before the command is sent, because the broadcast can move the history and the name
    // is needed again below. An empty name means there is nothing to step to.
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
    SendClickCode(kClickKind, back ? kClickBack : kClickNext);
}

// Serves both the history button and a long press on back or next, with the menu placed under
// whichever button is passed.
void CDirInfoView::ShowHistoryMenuAt(HWND button)
{
    if (!button || !::IsWindowVisible(button))
        return;
    RECT r {};
    ::GetWindowRect(button, &r);
    POINT p { r.left, r.bottom };
    // The broadcast passes this window along with the point, so the point is turned from screen
    // into client coordinates.
    ScreenToClient(&p);
    m_ownCommand = true;
    if (m_control)
        ControlBaseBroadcast(m_control, kPrevAddresMenu, m_hWnd, static_cast<int>(p.x), static_cast<int>(p.y));
    m_ownCommand = false;
    SendClickCode(kClickKind, kClickHistory);
}

// Does nothing unless a collection is shown, so callers may use it freely after any move.
void CDirInfoView::ReturnToFolderList()
{
    if (m_listStyle != kListStyleRecent && m_listStyle != kListStyleImportant)
        return;
    m_ownCommand = true;
    if (m_control)
        ControlBaseBroadcast(m_control, kSetViewStyle, kListStyleLocal);
    m_ownCommand = false;
}

// The reverse of KindOfCommand, except that it ignores the drive. Kinds without an item, such as
// 4, count as sorting by name.
int CDirInfoView::SortCommandOfKind(int kind)
{
    switch (kind) {
    case 1: return kSortType;
    case 2: return kSortSize;
    case 3: return kSortDate;
    case 6: return kSortShotDate;
    case 7: return kSortUpload;
    default: return kSortName;
    }
}

void CDirInfoView::SetSortCommand(int command)
{
    (m_cloud ? m_cloudSortCommand : m_sortCommand) = command;
    // The program's sort menus remember the item and name it; without them the header's own
    // list of the items does.
    IViewerMenus* menus = GetViewerMenus();
    // Stored before the text is asked for below, so that the caption names the new item and not
    // the one before it.
    if (menus)
        menus->SetSortItem(command, m_cloud);
    const std::u16string caption = menus ? SortCaptionOf(menus->GetSortItemText(m_cloud)) : SortCaptionFor(command);
    // Choosing a direction gives an empty caption in the header's own list, and the button goes on
    // showing the key.
    if (!caption.empty() && m_sortButton.m_hWnd) {
        m_sortButton.SetWindowText(caption.c_str());
        m_sortButton.Invalidate(FALSE);
    }
}

void CDirInfoView::SetSortType(int kind)
{
    SetSortCommand(SortCommandOfKind(kind));
}

void CDirInfoView::SetShowNameToggle(int state)
{
    // Only 1 turns names on; 2 or -1 turns them off like 0. The check state and the tip are set
    // from the result, so all three agree.
    m_showNames = state == 1 ? 1 : 0;
    m_toggle.SetCheckState(m_showNames);
    SetToolTipText(kIdShowNames, ToggleTip(m_showNames));
}

namespace {

// The sort key and direction of the folder the browser's list shows; false without one.
bool ListSort(int& kind, int& ascending)
{
    // When this fails, `kind` and `ascending` are left untouched and the caller's defaults hold. A
    // negative key is read as 0, sorting by name.
    IBaseList* list = GetBrowserList();
    ContentRefPtr<CZPFolder> folder = list ? list->GetCurrentFolder() : ContentRefPtr<CZPFolder>();
    if (!folder)
        return false;
    kind = std::max(0, static_cast<int>(folder->GetSortKey()));
    ascending = folder->IsSortAscending() ? 1 : 0;
    return true;
}

// The list's sort key of a key item of the local or the cloud drive's sort menu, -1 for other
// items (and for keys the menu does not hold).
int KindOfCommand(int command, bool cloud)
{
    // Name is in both menus; type, size and date belong only to the local one, shot date and
    // upload only to the cloud one. The -1 both hides an item in OnSortButton and stops a
    // broadcast in OnMenuCommand.
    switch (command) {
    case kSortName: return 0;
    case kSortType: return cloud ? -1 : 1;
    case kSortSize: return cloud ? -1 : 2;
    case kSortDate: return cloud ? -1 : 3;
    case kSortShotDate: return cloud ? 6 : -1;
    case kSortUpload: return cloud ? 7 : -1;
    default: return -1;
    }
}

} // namespace

void CDirInfoView::OnSortButton()
{
    // The checks follow the list: its key, and its direction (none without a folder).
    int kind = 0;
    int ascending = 1;
    const bool listed = ListSort(kind, ascending);
    // A chosen direction is also stored as the current command, so the key is taken from the list
    // again before the checks are worked out; otherwise no key would match.
    if (listed)
        SetSortCommand(SortCommandOfKind(kind));
    RECT r {};
    m_sortButton.GetWindowRect(&r);
    const POINT at { r.left, r.bottom };
    SendClickCode(kClickKind, kClickSort);
    // The program's sort menu sends its choice back as a command.
    if (IViewerMenus* menus = GetViewerMenus(); menus && menus->PopupSortMenu(m_hWnd, at.x, at.y, m_cloud))
        return;
    HMENU menu = CreatePopupMenu();
    if (!menu)
        return;
    for (const SortItem& item : kSortItems) {
        const bool direction = item.command == kSortAscending || item.command == kSortDescending;
        if (!direction && KindOfCommand(item.command, m_cloud) < 0)
            continue; // a key of the other menu
        if (item.command == kSortAscending)
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        // With a descending list `ascending` is 0, so the ascending item compares true with false
        // and stays unchecked, while the descending one compares false with false and is checked.
        const bool checked = direction ? listed && (item.command == kSortAscending) == (ascending != 0)
                                       : item.command == GetSortCommand();
        const std::u16string text = item.text[0]
            ? std::u16string(item.text)
            : std::u16string(item.command == kSortAscending ? u"오름차순" : u"내림차순");
        AppendMenuW(menu, MF_STRING | (checked ? MF_CHECKED : 0), static_cast<UINT_PTR>(item.command), text.c_str());
    }
    // TPM_RETURNCMD makes the menu return the chosen id instead of sending WM_COMMAND, so the
    // choice is passed to OnMenuCommand by hand below. Closing the menu without a choice gives 0.
    // A tracker, if set, has to follow the same convention.
    const UINT chosen = m_sortTracker
        ? m_sortTracker(menu, at, m_hWnd)
        : static_cast<UINT>(TrackPopupMenu(menu, TPM_RIGHTBUTTON | TPM_RETURNCMD, at.x, at.y, 0, m_hWnd, nullptr));
    DestroyMenu(menu);
    if (chosen)
        OnMenuCommand(static_cast<int>(chosen));
}

// Takes choices both from the header's own menu and from WM_COMMAND. If the program's menus carry
// the command out, only the current item is updated here; otherwise the sort is broadcast as a key
// and a direction.
void CDirInfoView::OnMenuCommand(int id)
{
    if (IViewerMenus* menus = GetViewerMenus(); menus && menus->DispatchHeaderCommand(id, m_cloud)) {
        SetSortCommand(id);
        return;
    }
    // The command is remembered even if no folder or control is there to sort.
    SetSortCommand(id);
    IBaseList* list = GetBrowserList();
    ContentRefPtr<CZPFolder> folder = list ? list->GetCurrentFolder() : ContentRefPtr<CZPFolder>();
    if (!m_control || !folder)
        return;
    // A key keeps the list's direction; a direction keeps its key.
    int kind = KindOfCommand(id, m_cloud);
    // For a local folder sorted by date, descending: choosing size broadcasts (2, 0), while
    // choosing ascending broadcasts (3, 1).
    int ascending = folder->IsSortAscending() ? 1 : 0;
    if (id == kSortAscending || id == kSortDescending) {
        kind = std::max(0, static_cast<int>(folder->GetSortKey()));
        ascending = id == kSortAscending ? 1 : 0;
    }
    // Reached by ids in the menu range that are not sort items, and by keys the current drive's
    // menu does not hold.
    if (kind < 0)
        return;
    ControlBaseBroadcast(m_control, kSortExplorerList, kind, ascending);
}

LRESULT CDirInfoView::OnCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled)
{
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    // Tested before the notification code, because a menu choice arrives with code 0, the same
    // value as BN_CLICKED.
    if (id >= kFirstMenuId && id <= kLastMenuId) {
        OnMenuCommand(id);
        return 0;
    }
    if (code != BN_CLICKED) {
        handled = FALSE;
        return 0;
    }
    switch (id) {
    case kIdBack:
    case kIdNext: Step(id == kIdBack); break;
    case kIdHistory: ShowHistoryMenuAt(m_historyButton.m_hWnd); break;
    case kIdSort: OnSortButton(); break;
    case kIdShowNames:
        if (m_control) {
            // Read once before the broadcast: should a receiver set the toggle in the meantime,
            // the state still ends up flipped exactly once. Without a control nothing changes.
            const int state = m_showNames;
            ControlBaseBroadcast(m_control, kShowName, state ? 0 : 1);
            SetShowNameToggle(state ? 0 : 1);
            SendClickCode(kClickKind, kClickShowNames);
        }
        break;
    default: handled = FALSE; break;
    }
    return 0;
}

// Returns true when the press has been used up here, and false to let the button go on with the
// message. A press starts the hold timer; any other message that arrives counts as its end.
// m_pressed says a press is still open, and m_menuShown that the timer has already turned it into
// a menu.
bool CDirInfoView::OnHistoryButtonMouse(CHeaderButton& button, UINT message)
{
    // A quick second press arrives as a double click: it is a press all the same.
    if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK) {
        m_pressOnBack = &button == &m_back;
        m_pressed = true;
        m_menuShown = false;
        SetTimer(kHoldTimer, kHoldMs);
        return false;
    }
    KillTimer(kHoldTimer);
    // Taken and cleared at once, so one press can lead to at most one step.
    const bool pressed = m_pressed;
    m_pressed = false;
    if (pressed && !m_menuShown) {
        // A press on one of back and next released over the other steps the other way.
        // The release may reach either button (the one pressed holds no capture).
        CHeaderButton& pressedButton = m_pressOnBack ? m_back : m_next;
        CHeaderButton& other = m_pressOnBack ? m_next : m_back;
        POINT at {};
        RECT mine {};
        RECT theirs {};
        ::GetCursorPos(&at);
        pressedButton.GetWindowRect(&mine);
        other.GetWindowRect(&theirs);
        // The cursor and both rectangles are in screen coordinates. A release inside the pressed
        // button, or outside both, is not a crossing and falls through to the button's own
        // handling.
        if (!::PtInRect(&mine, at) && ::PtInRect(&theirs, at)) {
            ::ReleaseCapture();
            // Pressing next and releasing over back steps back, and the other way round: the
            // button under the cursor decides.
            Step(&other == &m_back);
            return true;
        }
    }
    if (!m_menuShown)
        return false;
    // The menu took this press: the release does not go back or forward too.
    m_menuShown = false;
    ::ReleaseCapture();
    return true;
}

LRESULT CDirInfoView::OnTimer(UINT, WPARAM wParam, LPARAM, BOOL& handled)
{
    if (wParam != kHoldTimer) {
        handled = FALSE;
        return 0;
    }
    // A Windows timer repeats until killed, so this makes it fire once per press.
    KillTimer(kHoldTimer);
    if (!m_pressed)
        return 0;
    m_pressed = false;
    // Both flags are set before the menu opens, so a release that is handled while the menu is up
    // finds them and does not step.
    m_menuShown = true;
    ShowHistoryMenuAt(m_pressOnBack ? m_back.m_hWnd : m_next.m_hWnd);
    return 0;
}

} // namespace viewer
