/*
 * Runs a font drop-down made of a pop-up window and the list of rows inside it. Creation builds
 * the child windows, showing places the pop-up and fills in one row per face, so row and face
 * share the same index. A click first goes through the list's own selection code and then, by the
 * listener interface, to the pop-up, which hides and passes the face to the panel. Losing the
 * focus starts a timer that keeps checking whether the focus is still in one of the windows
 * collected at creation.
 */
#include "lists/font/CFontListWnd.h"

#include "lists/ListScrollSets.h"
#include "lists/font/FontCatalogue.h"
#include "lists/rows/RowListParts.h"
#include "lists/rows/RowTips.h"

#include "commctrl.h"
#include "content/folders/CZPFolder.h"
#include "scroll/SkinScrollImages.h"
#include "wingdi.h"
#include "winuser.h"
#include "xamlui/ZipManager.h"

#include <algorithm>

using namespace skin;

using namespace content;

using namespace suitelists;

namespace editorlists {

// ---- the rows ----

CFontList::CFontList()
{
    m_background = CRowView::kGround;
}

LRESULT CFontList::OnCreate(UINT, WPARAM, LPARAM, BOOL&)
{
    m_tip = StartRowList(*this, m_rows);
    if (m_tip)
        ::SendMessageW(m_tip, TTM_ACTIVATE, TRUE, 0);
    return 0;
}

LRESULT CFontList::OnDestroyList(UINT, WPARAM, LPARAM, BOOL& handled)
{
    EndRowTip(m_tip);
    // Left unhandled so that the message chains on to CThumbList, which stops its timers and
    // clears the views.
    handled = FALSE;
    return 0;
}

LRESULT CFontList::OnSizeList(UINT, WPARAM, LPARAM, BOOL& handled)
{
    // One full-width row per face.
    SizeRowsToList(m_hWnd, m_rows, m_rowHeight);
    // The rows have their new size by now; the unhandled message goes on to CThumbList, whose
    // OnSize lays them out.
    handled = FALSE;
    return 0;
}

LRESULT CFontList::OnMouseRelay(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled)
{
    RelayToTip(m_tip, m_hWnd, message, wParam, lParam);
    handled = FALSE;
    return 0;
}

LRESULT CFontList::OnClick(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled)
{
    // The base selects the row first, because the listener called below asks the list for its
    // selected index.
    CThumbList::OnLButtonDown(message, wParam, lParam, handled);
    if (CBaseLocalView* hit = m_rows.HitTest({ GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) })) {
        // Flags every row up to the one hit and clears the rest: a click on row 2 of 5 gives 1, 1,
        // 1, 0, 0. A click beside the rows leaves the flags alone.
        const int at = hit->GetIndex();
        for (int i = 0; i < m_rows.GetItemCount(); ++i)
            if (CFontView* row = RowAt(i))
                row->SetFlag(i <= at ? 1 : 0);
    }
    if (m_listener)
        m_listener->OnListClicked(message, wParam, lParam, handled);
    handled = TRUE;
    return 0;
}

void CFontList::AddView(std::unique_ptr<CFontView> view)
{
    m_rows.AddItem(std::move(view));
}

CFontView* CFontList::RowAt(int index) const
{
    return dynamic_cast<CFontView*>(m_rows.GetItem(index));
}

void CFontList::Relayout()
{
    // The base layout has to run first: the pictures and the tip rectangles are taken from the
    // cells it places.
    CThumbList::Relayout();
    std::vector<std::pair<RECT, std::u16string>> tips;
    for (int i = 0; i < m_rows.GetItemCount(); ++i)
        if (CFontView* row = RowAt(i)) {
            row->SyncPictureToCell();
            tips.emplace_back(row->GetRect(), std::u16string());
        }
    ResetRowTips(m_tip, m_hWnd, tips);
}

// ---- the pop-up ----

CFontListWnd::~CFontListWnd()
{
    // Destroyed here, while the list, the scroll frame and the other members used by the message
    // handlers still exist.
    if (m_hWnd)
        DestroyWindow();
}

HWND CFontListWnd::Create(HWND anchor, const std::u16string& currentFace, IFontListNotify* listener)
{
    m_currentFace = currentFace;
    m_listener = listener;
    m_anchor = anchor;
    RECT none {};
    return CWindowImpl<CFontListWnd>::Create(anchor, none, nullptr, WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0);
}

LRESULT CFontListWnd::OnCreate(UINT, WPARAM, LPARAM, BOOL&)
{
    RECT none {};
    m_list.Create(m_hWnd, none, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_TABSTOP, 0, 1);
    // m_own gathers the windows among which the focus may move without closing the pop-up;
    // FocusIsOurs searches it.
    m_own.push_back(m_list.m_hWnd);
    m_list.SetBackColor(CRowView::kGround);
    m_list.SetItemSpacing(0, 0);
    m_list.SetMargins(0, 0, 0, 0);
    m_list.SetShowNames(0);
    m_list.SetRowHeight(kRowHeight);
    m_list.SetViewValue(0);

    // The frame is made hidden; it shows with the pop-up.
    if (m_scroll.Attach(m_list.m_hWnd, HistoryScrollSet())) {
        m_scroll.ShowWindow(SW_SHOWNA);
        m_own.push_back(m_scroll.m_hWnd);
    }
    m_own.push_back(m_hWnd);
    m_list.SetEventListener(this);
    ::SetFocus(m_scroll.m_hWnd ? m_scroll.m_hWnd : m_list.m_hWnd);
    return 0;
}

LRESULT CFontListWnd::OnSize(UINT, WPARAM, LPARAM, BOOL&)
{
    RECT client {};
    GetClientRect(&client);
    // Leaves a one-pixel ring uncovered, where OnPaint's border colour shows.
    InflateRect(&client, -1, -1);
    // When no scroll frame could be attached, the list itself fills the pop-up.
    HWND frame = m_scroll.m_hWnd ? m_scroll.m_hWnd : m_list.m_hWnd;
    ::MoveWindow(frame, client.left, client.top, client.right - client.left, client.bottom - client.top, TRUE);
    return 0;
}

LRESULT CFontListWnd::OnPaint(UINT, WPARAM, LPARAM, BOOL&)
{
    PAINTSTRUCT paint {};
    HDC dc = BeginPaint(&paint);
    RECT client {};
    GetClientRect(&client);
    FillSolid(dc, client, kBorder);
    RECT inner = client;
    InflateRect(&inner, -1, -1);
    FillSolid(dc, inner, kInside);
    if (m_scroll.m_hWnd) {
        RECT host {};
        m_scroll.GetClientRect(&host);
        FillSolid(dc, { inner.left, host.bottom + 1, inner.right, host.bottom + 2 }, RGB(0xB8, 0xB8, 0xB8));
        FillSolid(dc, { inner.left, host.bottom + 2, inner.right, host.bottom + 3 }, RGB(0xF9, 0xF9, 0xF9));
    }
    EndPaint(&paint);
    return 0;
}

void CFontListWnd::Show()
{
    if (m_shown || !m_hWnd)
        return;
    RECT anchor {};
    if (m_anchor)
        ::GetWindowRect(m_anchor, &anchor);
    SetWindowPos(HWND_TOPMOST, anchor.left - 15, anchor.bottom + 1, kWidth, kHeight, SWP_SHOWWINDOW);
    m_shown = 1;
    ::SetFocus(m_scroll.m_hWnd ? m_scroll.m_hWnd : m_list.m_hWnd);
    // Comes after the window has its size, since laying out and scrolling to the selected row
    // measure the client area.
    Fill();
}

void CFontListWnd::Hide()
{
    if (m_hWnd)
        ShowWindow(SW_HIDE);
    m_shown = 0;
}

void CFontListWnd::Fill()
{
    m_list.ClearViews();
    // True when there is no usable earlier choice, such as -1 at first or index 7 after SetFaces
    // gave only 5 faces. Only then is the current face looked up by name; otherwise the earlier
    // choice stands.
    const bool match = m_selected < 0 || m_selected >= static_cast<int>(m_faces.size());
    if (m_faces.empty())
        for (const LOGFONTW& font : FontCatalogue::GetInstance().Combined())
            m_faces.push_back(FaceName(font));
    if (match)
        m_selected = -1;
    for (size_t i = 0; i < m_faces.size(); ++i) {
        auto view = std::make_unique<CFontView>();
        view->SetIndex(static_cast<int>(i));
        view->SetFaceName(m_faces[i]);
        // The test for a negative index lets the first equal name win over later duplicates.
        if (match && m_selected < 0 && m_faces[i] == m_currentFace)
            m_selected = static_cast<int>(i);
        m_list.AddView(std::move(view));
    }
    m_list.Relayout();
    // Selecting and scrolling need the rows added and laid out, so they follow Relayout. If the
    // current face is not in the list, nothing is selected.
    if (m_selected >= 0 && m_selected < static_cast<int>(m_faces.size())) {
        m_list.SetItemStateAt(m_selected, 1);
        m_list.EnsureVisible(m_selected);
    }
    m_list.Invalidate(FALSE);
}

void CFontListWnd::OnListClicked(UINT, WPARAM, LPARAM, BOOL&)
{
    const int index = m_list.GetFirstSelectedIndex();
    if (index < 0 || index >= static_cast<int>(m_faces.size()))
        return;
    // Remembered for the next showing. The pop-up is already hidden when the panel's handler runs.
    m_selected = index;
    Hide();
    if (m_listener)
        m_listener->OnFontSelected(m_faces[static_cast<size_t>(index)]);
}

LRESULT CFontListWnd::OnKeyDown(UINT, WPARAM wParam, LPARAM, BOOL& handled)
{
    if (wParam != VK_ESCAPE) {
        handled = FALSE;
        return 0;
    }
    Hide();
    return 0;
}

bool CFontListWnd::FocusIsOurs() const
{
    const HWND focus = ::GetFocus();
    return focus && std::find(m_own.begin(), m_own.end(), focus) != m_own.end();
}

LRESULT CFontListWnd::OnKillFocus(UINT, WPARAM, LPARAM, BOOL&)
{
    // The focus is still on its way at this point, so the decision is left to the timer.
    SetTimer(kFocusTimer, kFocusMs, nullptr);
    return 0;
}

LRESULT CFontListWnd::OnTimer(UINT, WPARAM wParam, LPARAM, BOOL& handled)
{
    if (wParam != kFocusTimer) {
        handled = FALSE;
        return 0;
    }
    // Windows timers repeat, so this one is stopped and set again only while the focus stays
    // inside. In effect the focus is polled every 50 ms until it is elsewhere, and then the pop-up
    // hides.
    KillTimer(kFocusTimer);
    // The focus moving between the pop-up's own windows keeps it open.
    if (FocusIsOurs() && IsWindowVisible())
        SetTimer(kFocusTimer, kFocusMs, nullptr);
    else
        Hide();
    return 0;
}

} // namespace editorlists
