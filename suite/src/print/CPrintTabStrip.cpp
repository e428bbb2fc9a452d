/*
 * Draws a row of fixed-width tabs above a framed page and switches tabs on a mouse click. Painting
 * and hit testing both take their rectangles from TabRect, so the drawn tab is also the clickable
 * one. A click that changes the tab notifies the parent through WM_NOTIFY, while SetCurSel changes
 * it without a notification.
 */
#include "suite/print/CPrintTabStrip.h"

#include "wingdi.h"

namespace suite {

namespace {

constexpr int kTabWidth = 96;
constexpr COLORREF kFace = RGB(0xE4, 0xE8, 0xEC);
constexpr COLORREF kLine = RGB(0xA0, 0xA8, 0xB2);
// The page is the dialog's own face, so controls that paint only their own area blend in.
COLORREF PageColour()
{
    return GetSysColor(COLOR_BTNFACE);
}

void Fill(HDC dc, const RECT& r, COLORREF c)
{
    HBRUSH b = CreateSolidBrush(c);
    FillRect(dc, &r, b);
    DeleteObject(b);
}

} // namespace

void CPrintTabStrip::AddTab(std::u16string text)
{
    m_tabs.push_back(std::move(text));
    if (m_hWnd)
        Invalidate();
}

void CPrintTabStrip::SetCurSel(int index)
{
    if (index < 0 || index >= int(m_tabs.size()) || index == m_current)
        return;
    m_current = index;
    if (m_hWnd)
        Invalidate();
}

RECT CPrintTabStrip::TabRect(int index) const
{
    // Tab 1 spans x from 98 up to but not including 194; tab 0 ends where it begins, so no point
    // hits two tabs.
    return { 2 + index * kTabWidth, 0, 2 + (index + 1) * kTabWidth, kTabHeight };
}

LRESULT CPrintTabStrip::OnPaint(UINT, WPARAM, LPARAM, BOOL&)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(&ps);
    RECT client;
    GetClientRect(&client);
    Fill(dc, client, kFace);
    RECT page { 0, kTabHeight - 1, client.right, client.bottom };
    Fill(dc, page, kLine);
    // Filling the shrunken rectangle over the line colour leaves a one-pixel border.
    InflateRect(&page, -1, -1);
    Fill(dc, page, PageColour());
    // The font belongs to the parent, so it is selected here but not deleted.
    HFONT font = reinterpret_cast<HFONT>(::SendMessageW(GetParent(), WM_GETFONT, 0, 0));
    HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    for (int i = 0; i < int(m_tabs.size()); ++i) {
        RECT r = TabRect(i);
        if (i != m_current)
            r.top += 2;
        Fill(dc, r, kLine);
        RECT inner = r;
        InflateRect(&inner, -1, 0);
        inner.top += 1;
        // The selected tab reaches one pixel into the page, so no line separates the two.
        if (i == m_current)
            inner.bottom += 1;
        Fill(dc, inner, i == m_current ? PageColour() : kFace);
        SetTextColor(dc, RGB(0x20, 0x24, 0x28));
        DrawTextW(dc, m_tabs[size_t(i)].c_str(), -1, &inner, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    if (oldFont)
        SelectObject(dc, oldFont);
    EndPaint(&ps);
    return 0;
}

LRESULT CPrintTabStrip::OnLButtonDown(UINT, WPARAM, LPARAM lParam, BOOL&)
{
    // The casts to short keep the sign of negative client coordinates.
    const POINT p { short(LOWORD(lParam)), short(HIWORD(lParam)) };
    for (int i = 0; i < int(m_tabs.size()); ++i) {
        const RECT r = TabRect(i);
        if (PtInRect(&r, p) && i != m_current) {
            // Set before the notification, so that a parent asking for the selection gets the new
            // tab.
            m_current = i;
            Invalidate();
            NMHDR hdr { m_hWnd, UINT_PTR(GetDlgCtrlID()), TCN_SELCHANGE_PRINT };
            ::SendMessageW(GetParent(), WM_NOTIFY, hdr.idFrom, reinterpret_cast<LPARAM>(&hdr));
            break;
        }
    }
    return 0;
}

} // namespace suite
