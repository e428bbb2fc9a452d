#include "lists/rows/QuickEditRows.h"

#include "lists/rows/RowTips.h"

#include "commctrl.h"
#include "gdiplus.h"
#include "suitelists/CThumbImageCache.h"
#include "wingdi.h"

#include <algorithm>

using namespace suitelists;

namespace editorlists {

namespace {

constexpr int kWheelNotch = 120;
constexpr int kFontPoints = 9;
constexpr UINT kTextFormat = DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX;

void FillArea(HDC dc, const RECT& rect, COLORREF colour)
{
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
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

CQuickRowList::CQuickRowList()
{
    m_bold.Acquire(kFontPoints, FW_BOLD, 0);
    m_regular.Acquire(kFontPoints, FW_NORMAL, 0);
}

CQuickRowList::~CQuickRowList() = default;

SIZE CQuickRowList::ListImageSize(int index, int frames)
{
    CThumbImageCache& cache = CThumbImageCache::GetInstance();
    cache.Load();
    Gdiplus::Image* image = cache.GetImage(index);
    if (!image || frames <= 0)
        return {};
    return { static_cast<LONG>(image->GetWidth()) / frames, static_cast<LONG>(image->GetHeight()) };
}

SIZE CQuickRowList::DrawListImage(HDC dc, int index, POINT at, int frames, int frame)
{
    const SIZE size = ListImageSize(index, frames);
    Gdiplus::Image* image = CThumbImageCache::GetInstance().GetImage(index);
    if (!image || size.cx <= 0)
        return {};
    Gdiplus::Graphics graphics(dc);
    graphics.DrawImage(image, Gdiplus::Rect(at.x, at.y, size.cx, size.cy), size.cx * frame, 0, size.cx, size.cy,
        Gdiplus::UnitPixel);
    return size;
}

void CQuickRowList::DrawNameAndDetail(
    HDC dc, RECT rect, const std::u16string& name, const std::u16string& detail, COLORREF colour, bool bold)
{
    HFONT nameFont = bold ? m_bold.Get() : m_regular.Get();
    if (!nameFont)
        return;
    const COLORREF oldColour = SetTextColor(dc, colour);
    const HGDIOBJ oldFont = SelectObject(dc, nameFont);
    DrawTextW(dc, name.c_str(), -1, &rect, kTextFormat);
    if (!detail.empty() && m_regular.Get()) {
        SIZE measured {};
        GetTextExtentPoint32W(dc, name.c_str(), static_cast<int>(name.size()), &measured);
        RECT rest = rect;
        rest.left += measured.cx + kDetailGap;
        SelectObject(dc, m_regular.Get());
        if (rest.left < rest.right)
            DrawTextW(dc, detail.c_str(), -1, &rest, kTextFormat);
    }
    SelectObject(dc, oldFont);
    SetTextColor(dc, oldColour);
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
    SetBkMode(dc, TRANSPARENT);
    for (int i = 0; i < RowCount(); ++i) {
        const RECT row = RowRect(i);
        if (row.bottom <= client.top || row.top >= client.bottom)
            continue;
        FillArea(dc, row, kGround);
        FillArea(dc, { row.left, row.bottom - 1, row.right, row.bottom }, kRowLine);
        PaintRow(dc, i, row);
    }
    BitBlt(target, 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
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
    if (message == WM_MOUSEMOVE) {
        const POINT point { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) };
        if (m_hover < 0) {
            TRACKMOUSEEVENT track { sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hWnd, 0 };
            TrackMouseEvent(&track);
        }
        m_mouse = point;
        SetHover(RowAt(point.y));
        Invalidate(FALSE); // a row button under the pointer lights up
        OnMouseMoved(point);
    }
    handled = FALSE;
    return 0;
}

LRESULT CQuickRowList::OnMouseLeave(UINT, WPARAM, LPARAM, BOOL&)
{
    m_mouse = { -1, -1 };
    SetHover(-1);
    return 0;
}

void CQuickRowList::SetHover(int row)
{
    if (row == m_hover)
        return;
    m_hover = row;
    Invalidate(FALSE);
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
    m_checkRects.clear();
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
    const int image = !replayable ? kCheckDimmed : row.checked ? kCheckOn : kCheckOff;
    const SIZE box = ListImageSize(image);
    const POINT at { rect.left + kTextInset, rect.top + (rect.bottom - rect.top - box.cy) / 2 };
    DrawListImage(dc, image, at);
    if (m_checkRects.size() < m_rows.size())
        m_checkRects.resize(m_rows.size());
    m_checkRects[static_cast<size_t>(i)] = { at.x, at.y, at.x + box.cx, at.y + box.cy };
    const int offset = box.cx + kCheckGap;
    const RECT text { rect.left + offset + kTextInset, rect.top, rect.right - kTextInset, rect.bottom };
    DrawNameAndDetail(dc, text, row.title, row.subText, replayable ? kText : kGreyText);
}

RECT CQuickEditMakeList::CheckRect(int row) const
{
    return row >= 0 && row < static_cast<int>(m_checkRects.size()) ? m_checkRects[static_cast<size_t>(row)] : RECT {};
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
    const int top = r.top + (r.bottom - r.top - kBoxSize) / 2;
    return { r.right - kDeleteRight - kBoxSize, top, r.right - kDeleteRight, top + kBoxSize };
}

bool CQuickEditList::IsOverInfoButton() const
{
    const int row = m_hover >= 0 ? m_hover : m_selected;
    const RECT box = InfoBox(row);
    return row >= 0 && PtInRect(&box, m_mouse);
}

bool CQuickEditList::IsOverDeleteButton() const
{
    const int row = m_hover >= 0 ? m_hover : m_selected;
    const RECT box = DeleteBox(row);
    return row >= 0 && PtInRect(&box, m_mouse);
}

RECT CQuickEditList::InfoBox(int row) const
{
    RECT box = DeleteBox(row);
    OffsetRect(&box, -(kBoxSize + kBoxGap), 0);
    return box;
}

void CQuickEditList::PaintRow(HDC dc, int i, const RECT& rect)
{
    const bool lit = i == m_selected || i == m_hover;
    int offset = 0;
    if (lit) {
        DrawRowOverlay(dc, rect);
        for (const auto& [image, box] : { std::pair { kDeleteImage, DeleteBox(i) }, std::pair { kInfoImage, InfoBox(i) } })
            DrawListImage(dc, image, { box.left, box.top }, kButtonFrames, PtInRect(&box, m_mouse) ? 1 : 0);
        offset = rect.right - InfoBox(i).left - kDeleteRight + kBoxGap;
    }
    const RECT text { rect.left + kTextInset, rect.top, rect.right - offset - kTextInset, rect.bottom };
    DrawNameAndDetail(dc, text, m_rows[static_cast<size_t>(i)].name, u"", lit ? kSelectedText : kText, lit);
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
