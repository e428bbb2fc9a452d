#include "CHistoryWnd.h"

#include "ObjectManager/CHistoryAllManager.h"
#include "PanelHub.h"
#include "QuickEditModel.h"
#include "atlimage.h"
#include "gdiplus.h"
#include "xamlui/ZipManager.h"

#include <algorithm>

namespace editor::panels {

namespace {

constexpr DWORD kPopupStyle = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
constexpr DWORD kChildStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
constexpr int kTooltipWidth = 500;
constexpr char16_t kMakeAsset[] = u"/Assets/Images/editor/sidebar/top_area/btn_layer_make_01.png";
constexpr char16_t kCloseAsset[] = u"/Assets/Images/editor/sidebar/top_area/btn_layer_cencel_01.png";
constexpr char16_t kMakeTip[] = u"히스토리에 있는 편집 항목을 선택하여\n빠른편집을 만들 수 있습니다.";

void Fill(HDC dc, const RECT& rect, COLORREF colour)
{
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

} // namespace

CHistoryWnd::~CHistoryWnd()
{
    if (m_hWnd)
        DestroyWindow();
}

HWND CHistoryWnd::Create(HWND anchor)
{
    m_anchor = anchor;
    RECT rect { 0, 0, kWidth, kHeight };
    return CWindowImpl<CHistoryWnd>::Create(anchor, rect, u"", kPopupStyle, 0);
}

void CHistoryWnd::CreateButton(CImageButton& button, int id, const char16_t* asset, const char16_t* caption)
{
    RECT rect { 0, 0, 80, 22 };
    button.Create(m_hWnd, rect, caption, kChildStyle, 0, static_cast<UINT>(id));
    button.SetCommandId(id);
    if (CImage* image = XamlUi::ZipManager::GetInstance()->GetCImage(asset)) {
        button.SetImage(image, Gdiplus::ImageFormatPNG, 4);
        button.SetWindowPos(nullptr, 0, 0, image->GetWidth() / 4, image->GetHeight(),
            SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

LRESULT CHistoryWnd::OnCreate(UINT, WPARAM, LPARAM, BOOL&)
{
    RECT rect {};
    m_list.Create(m_hWnd, rect, u"", kChildStyle, 0, kListId);
    m_list.SetBackColor(kInside);
    m_list.SetRowHeight(editorlists::CHistoryList::kDefaultRowHeight);
    m_size = { 0, 0, kWidth, kHeight };
    CreateButton(m_make, kMakeId, kMakeAsset, u"빠른편집 만들기");
    m_make.SetToolTip(kMakeTip, kTooltipWidth, 0, 0, 0);
    CreateButton(m_close, kCloseId, kCloseAsset, u"닫기");
    m_own = { m_list.m_hWnd, m_make.m_hWnd, m_close.m_hWnd, m_hWnd };
    m_list.SetEventListener(this);
    m_make.EnableWindow(FALSE);
    return 0;
}

RECT CHistoryWnd::Inner() const
{
    RECT client {};
    ::GetClientRect(m_hWnd, &client);
    InflateRect(&client, -1, -1);
    return client;
}

LRESULT CHistoryWnd::OnSize(UINT, WPARAM, LPARAM, BOOL&)
{
    const RECT inner = Inner();
    if (m_list.m_hWnd)
        m_list.MoveWindow(inner.left, inner.top, inner.right - inner.left, kListHeight);
    if (m_make.m_hWnd && m_close.m_hWnd) {
        RECT make {};
        RECT close {};
        m_make.GetClientRect(&make);
        m_close.GetClientRect(&close);
        const int together = make.right + kButtonGap + close.right;
        const int left = inner.left + (inner.right - inner.left - together) / 2;
        const int top = inner.top + kListHeight + kButtonTop;
        m_make.MoveWindow(left, top, make.right, make.bottom);
        m_close.MoveWindow(left + make.right + kButtonGap, top, close.right, close.bottom);
    }
    Invalidate(FALSE);
    return 0;
}

LRESULT CHistoryWnd::OnPaint(UINT, WPARAM, LPARAM, BOOL&)
{
    PAINTSTRUCT paint {};
    HDC dc = BeginPaint(&paint);
    RECT client {};
    GetClientRect(&client);
    const RECT inner = Inner();
    Fill(dc, client, kBorder);
    Fill(dc, inner, kInside);
    if (m_list.m_hWnd) {
        const int below = inner.top + kListHeight;
        Fill(dc, { inner.left, below, inner.right, below + 1 }, kLineDark);
        Fill(dc, { inner.left, below + 1, inner.right, below + 2 }, kLineLight);
    }
    EndPaint(&paint);
    return 0;
}

void CHistoryWnd::Show()
{
    if (m_shown || !m_hWnd)
        return;
    RECT anchor {};
    if (m_anchor)
        ::GetWindowRect(m_anchor, &anchor);
    SetWindowPos(HWND_TOPMOST, anchor.right - kWidth, anchor.bottom + 1, kWidth, kHeight, SWP_SHOWWINDOW);
    m_shown = 1;
    SetFocus();
    FillRows();
}

void CHistoryWnd::Hide()
{
    if (m_hWnd)
        ShowWindow(SW_HIDE);
    m_shown = 0;
}

void CHistoryWnd::FillRows()
{
    ObjectManager::CHistoryAllManager* history = m_history ? m_history() : nullptr;
    if (!history)
        return;
    const int position = history->GetPosition();
    std::vector<editorlists::HistoryRow> rows;
    for (const HistoryEntry& entry : BuildHistoryEntries(history->GetFunctionSnapshot(), position))
        rows.push_back({ entry.index, entry.title, entry.subText, entry.applied });
    const int count = static_cast<int>(rows.size());
    m_list.SetRows(std::move(rows), std::clamp(position, 0, count - 1));
    m_make.EnableWindow(count > 1 ? TRUE : FALSE);
}

void CHistoryWnd::OnItemClicked(UINT, WPARAM, LPARAM, BOOL&)
{
    ObjectManager::CHistoryAllManager* history = m_history ? m_history() : nullptr;
    if (!history)
        return;
    RollbackToEntry(history, m_list.GetFirstSelected());
}

void CHistoryWnd::Notify(WPARAM command)
{
    if (m_notify)
        ::PostMessageW(m_notify, WM_COMMAND, command, 0);
}

LRESULT CHistoryWnd::OnKeyDown(UINT, WPARAM key, LPARAM, BOOL&)
{
    if (key == VK_ESCAPE) {
        Hide();
        Notify(kClosedCommand);
    }
    return 0;
}

LRESULT CHistoryWnd::OnMake(WORD, WORD, HWND, BOOL&)
{
    Hide();
    PanelHub::SendStatistic(kStatHistory, kStatMake);
    KillTimer(kFocusTimer);
    Notify(kOpenMakeCommand);
    return 0;
}

LRESULT CHistoryWnd::OnCloseButton(WORD, WORD, HWND, BOOL&)
{
    Hide();
    Notify(kClosedCommand);
    PanelHub::SendStatistic(kStatHistory, kStatClose);
    return 0;
}

LRESULT CHistoryWnd::OnKillFocus(UINT, WPARAM, LPARAM, BOOL&)
{
    SetTimer(kFocusTimer, kFocusMs);
    return 0;
}

LRESULT CHistoryWnd::OnTimer(UINT, WPARAM id, LPARAM, BOOL& handled)
{
    if (id != kFocusTimer) {
        handled = FALSE;
        return 0;
    }
    KillTimer(kFocusTimer);
    const HWND focus = ::GetFocus();
    if (focus && std::find(m_own.begin(), m_own.end(), focus) != m_own.end()) {
        SetTimer(kFocusTimer, kFocusMs);
        return 0;
    }
    if (m_shown) {
        Hide();
        Notify(kClosedCommand);
    }
    return 0;
}

} // namespace editor::panels
