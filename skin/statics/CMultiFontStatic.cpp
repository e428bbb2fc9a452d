/*
 * Flows runs of differently coloured and fonted text along one moving rectangle and paints them
 * over a captured copy of the parent's background. LayOut both draws and measures: OnPaint uses it
 * for its output, FitWidth for the right edge it returns. Changing the runs only invalidates, so a
 * caller wanting the window resized calls FitWidth afterwards.
 */
#include "statics/CMultiFontStatic.h"

namespace skin {

namespace {

constexpr UINT kLineFormat = DT_SINGLELINE | DT_VCENTER;

} // namespace

BOOL CMultiFontStatic::SubclassWindow(HWND hwnd)
{
    const BOOL done = CWindowImpl<CMultiFontStatic>::SubclassWindow(hwnd);
    if (done)
        ::SetWindowLongPtrW(hwnd, GWL_EXSTYLE, ::GetWindowLongPtrW(hwnd, GWL_EXSTYLE) | WS_EX_TRANSPARENT);
    return done;
}

void CMultiFontStatic::SetRuns(const std::vector<MultiFontRun>& runs)
{
    m_runs = runs;
    if (m_hWnd)
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CMultiFontStatic::AddRun(const MultiFontRun& run)
{
    m_runs.push_back(run);
    if (m_hWnd)
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CMultiFontStatic::ClearRuns()
{
    m_runs.clear();
    if (m_hWnd)
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CMultiFontStatic::CaptureBackground(HDC parentDC)
{
    RECT client {};
    ::GetClientRect(m_hWnd, &client);
    // The parent's DC needs the control's position in parent coordinates, while the size comes
    // from the client area.
    const RECT at = RectInParent(m_hWnd);
    m_background.Capture(parentDC, at.left, at.top, client.right, client.bottom);
}

int CMultiFontStatic::LayOut(HDC dc, const RECT& client) const
{
    RECT pen = client;
    for (const MultiFontRun& run : m_runs) {
        // A run without a font keeps whatever font the DC already holds, and nothing is put back
        // after it.
        HGDIOBJ oldFont = run.font ? SelectObject(dc, run.font) : nullptr;
        const COLORREF oldColour = SetTextColor(dc, run.colour);
        std::u16string line;
        SIZE extent {};
        for (char16_t c : run.text) {
            line += c;
            GetTextExtentPoint32W(dc, line.c_str(), int(line.size()), &extent);
            // The newest character is measured with the line, so an overflow is seen one character
            // late: in a 100 pixel line with 30 pixel characters the fourth makes 120, three are
            // drawn and the fourth opens the next line.
            if (extent.cx > pen.right - pen.left) {
                std::u16string done = line.substr(0, line.size() - 1);
                DrawTextW(dc, done.c_str(), int(done.size()), &pen, kLineFormat);
                pen.left = client.left;
                pen.right = client.right - client.left;
                pen.top += m_lineSpacing + extent.cy;
                pen.bottom += m_lineSpacing + extent.cy;
                line.assign(1, c);
            }
        }
        if (!line.empty()) {
            GetTextExtentPoint32W(dc, line.c_str(), int(line.size()), &extent);
            DrawTextW(dc, line.c_str(), int(line.size()), &pen, kLineFormat);
            // The next run goes on from here on the same line.
            pen.left += extent.cx;
            pen.right = client.right - client.left;
        }
        SetTextColor(dc, oldColour);
        if (oldFont)
            SelectObject(dc, oldFont);
    }
    return pen.left;
}

LRESULT CMultiFontStatic::OnPaint(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    CSkinPaint paint(m_hWnd, reinterpret_cast<HDC>(wParam), false);
    SetBkMode(paint.dc(), TRANSPARENT);
    const RECT& client = paint.client();
    m_background.Draw(paint.dc(), client.right, client.bottom);
    LayOut(paint.dc(), client);
    return 0;
}

void CMultiFontStatic::FitWidth()
{
    RECT client {};
    ::GetClientRect(m_hWnd, &client);
    HDC dc = ::GetDC(m_hWnd);
    SetBkMode(dc, TRANSPARENT);
    const int right = LayOut(dc, client);
    ::ReleaseDC(m_hWnd, dc);
    ::SetWindowPos(
        m_hWnd, nullptr, 0, 0, right, client.bottom - client.top, SWP_NOMOVE | SWP_NOZORDER | SWP_SHOWWINDOW);
}

} // namespace skin
