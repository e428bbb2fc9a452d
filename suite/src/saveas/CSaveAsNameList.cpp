/*
 * Draws a two-column list with a header entirely by hand. The setters change the stored headers,
 * widths and rows and then invalidate the window, and OnPaint redraws everything from that state.
 * The data may be filled in before the window exists, because the setters skip the invalidation
 * until there is a handle.
 */
#include "suite/saveas/CSaveAsNameList.h"

#include "wingdi.h"

namespace suite {

namespace {

constexpr COLORREF kHeaderFill = RGB(0xEE, 0xF0, 0xF2);
constexpr COLORREF kLine = RGB(0xC9, 0xD1, 0xDA);
constexpr COLORREF kInk = RGB(0x20, 0x24, 0x28);
constexpr int kTextInset = 4;

void Fill(HDC dc, const RECT& r, COLORREF c)
{
    HBRUSH b = CreateSolidBrush(c);
    FillRect(dc, &r, b);
    DeleteObject(b);
}

} // namespace

void CSaveAsNameList::SetColumns(std::u16string first, int firstWidth, std::u16string second, int secondWidth)
{
    m_headers[0] = std::move(first);
    m_headers[1] = std::move(second);
    m_widths[0] = firstWidth;
    m_widths[1] = secondWidth;
    if (m_hWnd)
        Invalidate();
}

void CSaveAsNameList::DeleteAllItems()
{
    m_rows.clear();
    if (m_hWnd)
        Invalidate();
}

void CSaveAsNameList::AddRow(std::u16string source, std::u16string target)
{
    m_rows.emplace_back(std::move(source), std::move(target));
    if (m_hWnd)
        Invalidate();
}

LRESULT CSaveAsNameList::OnPaint(UINT, WPARAM, LPARAM, BOOL&)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(&ps);
    RECT client;
    GetClientRect(&client);
    // Filling the whole client with the line colour and then an area one pixel smaller with the
    // window colour leaves a one-pixel border.
    Fill(dc, client, kLine);
    RECT inside = client;
    InflateRect(&inside, -1, -1);
    Fill(dc, inside, GetSysColor(COLOR_WINDOW));
    // The parent supplies the font, so it is only selected here and never deleted.
    HFONT font = reinterpret_cast<HFONT>(::SendMessageW(GetParent(), WM_GETFONT, 0, 0));
    HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, kInk);
    RECT header { 1, 1, client.right - 1, 1 + kRowHeight };
    Fill(dc, header, kHeaderFill);
    // Left edges of both columns plus the final right edge, starting inside the border: widths 200
    // and 150 give 1, 201 and 351.
    const int columns[3] = { 1, 1 + m_widths[0], 1 + m_widths[0] + m_widths[1] };
    for (int c = 0; c < 2; ++c) {
        RECT cell { columns[c] + kTextInset, header.top, columns[c + 1] - kTextInset, header.bottom };
        DrawTextW(dc, m_headers[c].c_str(), -1, &cell, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
        RECT rule { columns[c + 1] - 1, header.top, columns[c + 1], header.bottom };
        Fill(dc, rule, kLine);
    }
    int y = header.bottom;
    for (const auto& row : m_rows) {
        // Rows starting below the client area are not drawn; there is no scrolling here.
        if (y >= client.bottom)
            break;
        const std::u16string* texts[2] = { &row.first, &row.second };
        for (int c = 0; c < 2; ++c) {
            RECT cell { columns[c] + kTextInset, y, columns[c + 1] - kTextInset, y + kRowHeight };
            // DT_NOPREFIX keeps an ampersand in a file name visible instead of turning it into an
            // underline.
            DrawTextW(dc, texts[c]->c_str(), -1, &cell, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
        }
        y += kRowHeight;
    }
    if (oldFont)
        SelectObject(dc, oldFont);
    EndPaint(&ps);
    return 0;
}

} // namespace suite
