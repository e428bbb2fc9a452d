#include "lists/rows/CHistoryList.h"

#include "wingdi.h"

#include <algorithm>

namespace editorlists {

namespace {

constexpr int kWheelNotch = 120;
constexpr int kFontHeight = -12;

void FillArea(HDC dc, const RECT& rect, COLORREF colour)
{
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

} // namespace

CHistoryList::~CHistoryList()
{
    if (m_font)
        DeleteObject(m_font);
}

HFONT CHistoryList::Font()
{
    if (!m_font)
        m_font = CreateFontW(kFontHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
            CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, u"돋움");
    return m_font;
}

void CHistoryList::SetRows(std::vector<HistoryRow> rows, int selected)
{
    m_rows = std::move(rows);
    m_selected = selected >= 0 && selected < static_cast<int>(m_rows.size()) ? selected : -1;
    ClampOffset();
    if (m_hWnd)
        Invalidate(FALSE);
}

int CHistoryList::RowAt(int y) const
{
    const int contentY = y + m_offset;
    if (contentY < 0)
        return -1;
    const int row = contentY / m_rowHeight;
    return row < static_cast<int>(m_rows.size()) ? row : -1;
}

void CHistoryList::ClampOffset()
{
    RECT client {};
    if (m_hWnd)
        GetClientRect(&client);
    const int content = static_cast<int>(m_rows.size()) * m_rowHeight;
    m_offset = std::clamp(m_offset, 0, std::max(0, content - static_cast<int>(client.bottom - client.top)));
}

LRESULT CHistoryList::OnPaint(UINT, WPARAM, LPARAM, BOOL&)
{
    PAINTSTRUCT paint {};
    HDC target = BeginPaint(&paint);
    RECT client {};
    GetClientRect(&client);
    HDC dc = CreateCompatibleDC(target);
    HBITMAP surface = CreateCompatibleBitmap(target, std::max<int>(client.right, 1), std::max<int>(client.bottom, 1));
    HGDIOBJ oldSurface = SelectObject(dc, surface);
    FillArea(dc, client, m_back);
    HGDIOBJ oldFont = SelectObject(dc, Font());
    SetBkMode(dc, TRANSPARENT);
    for (int i = 0; i < static_cast<int>(m_rows.size()); ++i) {
        const RECT row { 0, i * m_rowHeight - m_offset, client.right, (i + 1) * m_rowHeight - m_offset };
        if (row.bottom <= client.top || row.top >= client.bottom)
            continue;
        if (i == m_selected)
            FillArea(dc, row, kSelectedBack);
        FillArea(dc, { row.left, row.bottom - 1, row.right, row.bottom }, kRowLine);
        const HistoryRow& r = m_rows[static_cast<size_t>(i)];
        SetTextColor(dc, r.applied ? kAppliedText : kUndoneText);
        RECT text { row.left + kTextInset, row.top, row.right - kTextInset, row.bottom - 1 };
        DrawTextW(dc, r.title.c_str(), -1, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
        if (!r.subText.empty())
            DrawTextW(dc, r.subText.c_str(), -1, &text, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    }
    BitBlt(target, 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
    SelectObject(dc, oldFont);
    SelectObject(dc, oldSurface);
    DeleteObject(surface);
    DeleteDC(dc);
    EndPaint(&paint);
    return 0;
}

LRESULT CHistoryList::OnSize(UINT, WPARAM, LPARAM, BOOL&)
{
    ClampOffset();
    Invalidate(FALSE);
    return 0;
}

LRESULT CHistoryList::OnLButtonDown(UINT message, WPARAM wParam, LPARAM lParam, BOOL&)
{
    const int row = RowAt(static_cast<short>(HIWORD(lParam)));
    if (row < 0)
        return 0;
    m_selected = row;
    for (int i = 0; i < static_cast<int>(m_rows.size()); ++i)
        m_rows[static_cast<size_t>(i)].applied = i <= row;
    Invalidate(FALSE);
    if (m_listener) {
        BOOL handled = TRUE;
        m_listener->OnItemClicked(message, wParam, lParam, handled);
    }
    return 0;
}

LRESULT CHistoryList::OnMouseWheel(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    const int notches = static_cast<short>(HIWORD(wParam)) / kWheelNotch;
    m_offset -= notches * m_rowHeight;
    ClampOffset();
    Invalidate(FALSE);
    return 0;
}

LRESULT CHistoryList::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled)
{
    handled = FALSE;
    return 0;
}

} // namespace editorlists
