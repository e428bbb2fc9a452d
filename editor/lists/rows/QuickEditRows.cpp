#include "lists/rows/QuickEditRows.h"

#include "lists/rows/RowTips.h"

#include "commctrl.h"
#include "wingdi.h"

#include <algorithm>

namespace editorlists {

namespace {

constexpr int kWheelNotch = 120;
constexpr int kFontHeight = -12;
constexpr int kTextInset = 10;
constexpr COLORREF kBoxInk = RGB(0x77, 0x77, 0x77);
constexpr COLORREF kCheckInk = RGB(0x2F, 0x6F, 0xC0);

void FillArea(HDC dc, const RECT& rect, COLORREF colour)
{
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

void Frame(HDC dc, const RECT& r, COLORREF colour)
{
    FillArea(dc, { r.left, r.top, r.right, r.top + 1 }, colour);
    FillArea(dc, { r.left, r.bottom - 1, r.right, r.bottom }, colour);
    FillArea(dc, { r.left, r.top, r.left + 1, r.bottom }, colour);
    FillArea(dc, { r.right - 1, r.top, r.right, r.bottom }, colour);
}

void Line(HDC dc, int x0, int y0, int x1, int y1, COLORREF colour, int width)
{
    HPEN pen = CreatePen(PS_SOLID, width, colour);
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, x0, y0, nullptr);
    LineTo(dc, x1, y1);
    SelectObject(dc, old);
    DeleteObject(pen);
}

TTTOOLINFOW Tool(HWND owner, UINT_PTR id)
{
    TTTOOLINFOW info {};
    info.cbSize = TTTOOLINFOW_V2_SIZE;
    info.hwnd = owner;
    info.uId = id;
    return info;
}

} // namespace

CQuickRowList::~CQuickRowList()
{
    if (m_font)
        DeleteObject(m_font);
}

HFONT CQuickRowList::Font()
{
    if (!m_font)
        m_font = CreateFontW(kFontHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
            CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, u"돋움");
    return m_font;
}

LRESULT CQuickRowList::OnCreate(UINT, WPARAM, LPARAM, BOOL&)
{
    m_tip = CreateRowTip(m_hWnd);
    OnTipsChanged();
    return 0;
}

LRESULT CQuickRowList::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled)
{
    if (m_tip)
        ::DestroyWindow(m_tip);
    m_tip = nullptr;
    handled = FALSE;
    return 0;
}

void CQuickRowList::ActivateTip(bool on)
{
    if (m_tip)
        ::SendMessageW(m_tip, TTM_ACTIVATE, on ? TRUE : FALSE, 0);
}

int CQuickRowList::RowAt(int y) const
{
    const int contentY = y + m_offset;
    if (y < 0 || contentY < 0)
        return -1;
    const int row = contentY / m_rowHeight;
    return row < RowCount() ? row : -1;
}

RECT CQuickRowList::RowRect(int row) const
{
    RECT client {};
    if (m_hWnd)
        ::GetClientRect(m_hWnd, &client);
    return { 0, row * m_rowHeight - m_offset, client.right, (row + 1) * m_rowHeight - m_offset };
}

void CQuickRowList::ClampOffset()
{
    RECT client {};
    if (m_hWnd)
        GetClientRect(&client);
    const int content = RowCount() * m_rowHeight;
    m_offset = std::clamp(m_offset, 0, std::max(0, content - static_cast<int>(client.bottom - client.top)));
}

void CQuickRowList::UpdateScrollBar()
{
    if (m_hWnd)
        SetRowScrollBar(m_hWnd, RowCount() * m_rowHeight, m_offset);
}

void CQuickRowList::ScrollTo(int offset)
{
    m_offset = offset;
    ClampOffset();
    UpdateScrollBar();
    OnTipsChanged();
    Invalidate(FALSE);
}

int RowScrollTarget(WPARAM code, int offset, int rowHeight, int page, int content)
{
    page = std::max(rowHeight, page);
    switch (LOWORD(code)) {
    case SB_LINEUP: return offset - rowHeight;
    case SB_LINEDOWN: return offset + rowHeight;
    case SB_PAGEUP: return offset - page;
    case SB_PAGEDOWN: return offset + page;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: return static_cast<short>(HIWORD(code));
    case SB_TOP: return 0;
    case SB_BOTTOM: return content;
    default: return offset;
    }
}

void SetRowScrollBar(HWND list, int content, int offset)
{
    RECT client {};
    ::GetClientRect(list, &client);
    SCROLLINFO info { sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(0, content - 1),
        static_cast<UINT>(std::max<LONG>(0, client.bottom - client.top)), offset, 0 };
    SetScrollInfo(list, SB_VERT, &info, TRUE);
}

LRESULT CQuickRowList::OnVScroll(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    RECT client {};
    GetClientRect(&client);
    const int target = RowScrollTarget(wParam, m_offset, m_rowHeight, client.bottom - client.top, RowCount() * m_rowHeight);
    if (target != m_offset)
        ScrollTo(target);
    return 0;
}

void CQuickRowList::Relayout()
{
    if (m_selected >= RowCount())
        m_selected = -1;
    ClampOffset();
    UpdateScrollBar();
    OnTipsChanged();
    if (m_hWnd)
        Invalidate(FALSE);
}

void CQuickRowList::DrawLabel(HDC dc, const std::u16string& text, RECT rect, COLORREF colour, UINT format)
{
    SetTextColor(dc, colour);
    DrawTextW(dc, text.c_str(), -1, &rect, format | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
}

LRESULT CQuickRowList::OnPaint(UINT, WPARAM, LPARAM, BOOL&)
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
    for (int i = 0; i < RowCount(); ++i) {
        const RECT row = RowRect(i);
        if (row.bottom <= client.top || row.top >= client.bottom)
            continue;
        if (i == m_selected)
            FillArea(dc, row, kSelectedBack);
        FillArea(dc, { row.left, row.bottom - 1, row.right, row.bottom }, kRowLine);
        PaintRow(dc, i, { row.left, row.top, row.right, row.bottom - 1 });
    }
    BitBlt(target, 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
    SelectObject(dc, oldFont);
    SelectObject(dc, oldSurface);
    DeleteObject(surface);
    DeleteDC(dc);
    EndPaint(&paint);
    return 0;
}

LRESULT CQuickRowList::OnSize(UINT, WPARAM, LPARAM, BOOL&)
{
    Relayout();
    return 0;
}

LRESULT CQuickRowList::OnMouse(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled)
{
    RelayToTip(m_tip, m_hWnd, message, wParam, lParam);
    if (message == WM_MOUSEMOVE)
        OnMouseMoved({ GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) });
    handled = FALSE;
    return 0;
}

LRESULT CQuickRowList::OnLButtonDown(UINT message, WPARAM wParam, LPARAM lParam, BOOL&)
{
    const POINT point { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) };
    const int row = RowAt(point.y);
    if (!TakesPress(row))
        return 0;
    m_selected = row;
    Invalidate(FALSE);
    OnPress(row, point, message, wParam, lParam);
    return 0;
}

LRESULT CQuickRowList::OnMouseWheel(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    const int notches = static_cast<short>(HIWORD(wParam)) / kWheelNotch;
    ScrollTo(m_offset - notches * m_rowHeight);
    return 0;
}

// ---- the make list ---------------------------------------------------------------------------

void CQuickEditMakeList::SetRows(std::vector<QuickEditMakeRow> rows)
{
    m_rows = std::move(rows);
    m_selected = -1;
    Relayout();
}

std::u16string CQuickEditMakeList::TipOf(const QuickEditMakeRow& row)
{
    return row.effectId != 0 ? row.subText : kCannotReplayTip;
}

void CQuickEditMakeList::OnTipsChanged()
{
    std::vector<std::pair<RECT, std::u16string>> tools;
    for (int i = 0; i < RowCount(); ++i)
        tools.emplace_back(RowRect(i), TipOf(m_rows[static_cast<size_t>(i)]));
    ResetRowTips(m_tip, m_hWnd, tools);
}

void CQuickEditMakeList::PaintRow(HDC dc, int i, const RECT& rect)
{
    const QuickEditMakeRow& row = m_rows[static_cast<size_t>(i)];
    const bool replayable = row.effectId != 0;
    const int top = rect.top + (rect.bottom - rect.top - kCheckSize) / 2;
    const RECT box { rect.left + kCheckLeft, top, rect.left + kCheckLeft + kCheckSize, top + kCheckSize };
    FillArea(dc, box, RGB(255, 255, 255));
    Frame(dc, box, replayable ? kBoxInk : kGreyText);
    if (row.checked) {
        const COLORREF ink = replayable ? kCheckInk : kGreyText;
        Line(dc, box.left + 3, box.top + 6, box.left + 5, box.top + 9, ink, 2);
        Line(dc, box.left + 5, box.top + 9, box.left + 10, box.top + 3, ink, 2);
    }
    const COLORREF ink = replayable ? kText : kGreyText;
    const RECT text { box.right + 6, rect.top, rect.right - kTextInset, rect.bottom };
    DrawLabel(dc, row.title, text, ink, DT_LEFT);
    if (!row.subText.empty())
        DrawLabel(dc, row.subText, text, ink, DT_RIGHT);
}

void CQuickEditMakeList::OnPress(int row, POINT, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (row >= 0) {
        QuickEditMakeRow& r = m_rows[static_cast<size_t>(row)];
        if (r.effectId != 0)
            r.checked = !r.checked;
    }
    if (m_listener) {
        BOOL handled = TRUE;
        m_listener->OnItemClicked(message, wParam, lParam, handled);
    }
}

// ---- the quick-edit list ---------------------------------------------------------------------

void CQuickEditList::SetRows(std::vector<QuickEditRow> rows)
{
    m_rows = std::move(rows);
    m_selected = -1;
    m_tipRect = {};
    Relayout();
}

void CQuickEditList::RemoveRow(int row)
{
    if (row < 0 || row >= RowCount())
        return;
    m_rows.erase(m_rows.begin() + row);
    if (m_selected == row)
        m_selected = -1;
    else if (m_selected > row)
        --m_selected;
}

RECT CQuickEditList::DeleteBox(int row) const
{
    const RECT r = RowRect(row);
    const int top = r.top + (r.bottom - 1 - r.top - kBoxSize) / 2;
    return { r.right - kDeleteRight - kBoxSize, top, r.right - kDeleteRight, top + kBoxSize };
}

RECT CQuickEditList::InfoBox(int row) const
{
    RECT box = DeleteBox(row);
    OffsetRect(&box, -(kBoxSize + kBoxGap), 0);
    return box;
}

void CQuickEditList::PaintRow(HDC dc, int i, const RECT& rect)
{
    const RECT info = InfoBox(i);
    const RECT del = DeleteBox(i);
    DrawLabel(dc, m_rows[static_cast<size_t>(i)].name, { rect.left + kTextInset, rect.top, info.left - 4, rect.bottom },
        kText, DT_LEFT);
    // Information: a ring with an "i"; delete: a box with a cross.
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    HPEN ring = CreatePen(PS_SOLID, 1, kBoxInk);
    HGDIOBJ oldBrush = SelectObject(dc, white);
    HGDIOBJ oldPen = SelectObject(dc, ring);
    Ellipse(dc, info.left, info.top, info.right, info.bottom);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(ring);
    DeleteObject(white);
    const int cx = (info.left + info.right) / 2;
    FillArea(dc, { cx - 1, info.top + 3, cx + 1, info.top + 5 }, kCheckInk);
    FillArea(dc, { cx - 1, info.top + 6, cx + 1, info.bottom - 3 }, kCheckInk);
    FillArea(dc, del, RGB(255, 255, 255));
    Frame(dc, del, kBoxInk);
    Line(dc, del.left + 4, del.top + 4, del.right - 4, del.bottom - 4, kBoxInk, 2);
    Line(dc, del.right - 5, del.top + 4, del.left + 3, del.bottom - 4, kBoxInk, 2);
}

void CQuickEditList::ShowTip(int row)
{
    m_tipRect = InfoBox(row);
    m_tipText = m_describe ? m_describe(m_rows[static_cast<size_t>(row)].name) : std::u16string();
    if (!m_tip)
        return;
    ::SendMessageW(m_tip, TTM_SETDELAYTIME, TTDT_AUTOPOP, kTipShowMs);
    ::SendMessageW(m_tip, TTM_SETDELAYTIME, TTDT_INITIAL, kTipDelayMs);
    TTTOOLINFOW tool = Tool(m_hWnd, 0);
    ::SendMessageW(m_tip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    tool.rect = m_tipRect;
    tool.lpszText = m_tipText.data();
    ::SendMessageW(m_tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    ::SendMessageW(m_tip, TTM_SETMAXTIPWIDTH, 0, kTipWidth);
    ActivateTip(true);
}

void CQuickEditList::OnPress(int row, POINT point, UINT message, WPARAM wParam, LPARAM lParam)
{
    BOOL handled = TRUE;
    if (m_listener)
        m_listener->OnItemClicked(message, wParam, lParam, handled);
    bool tipShown = false;
    if (row >= 0 && row < RowCount()) {
        const RECT info = InfoBox(row);
        const RECT del = DeleteBox(row);
        if (PtInRect(&info, point)) {
            ShowTip(row);
            tipShown = true;
            if (m_listener)
                m_listener->OnInfoClicked(message, wParam, lParam, handled);
        } else if (PtInRect(&del, point) && m_listener) {
            m_listener->OnDeleteClicked(message, wParam, lParam, handled);
        }
    }
    if (!tipShown)
        m_tipRect = {};
}

void CQuickEditList::OnMouseMoved(POINT point)
{
    if (!PtInRect(&m_tipRect, point))
        ActivateTip(false);
}

} // namespace editorlists
