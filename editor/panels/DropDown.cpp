/*
 * Places, paints and lays out pop-ups that hang under a button, and tells when they have lost the
 * focus. The frame is two fills, the whole client area in the border colour and then the inner
 * rectangle over it, and the lines and button pairs are placed from such an inner rectangle. The
 * focus check re-arms a timer until the focus is outside the given windows, and commands go back
 * to the owner as posted messages, so the sender carries on before they are handled.
 */
#include "DropDown.h"

#include "lists/ListScrollSets.h"

#include "atlimage.h"
#include "gdiplus.h"
#include "xamlui/ZipManager.h"

#include <algorithm>
#include <string>
#include <utility>

using namespace skin;

namespace editor::panels::dropdown {

RECT Inner(HWND window)
{
    RECT client {};
    ::GetClientRect(window, &client);
    InflateRect(&client, -1, -1);
    return client;
}

void PlaceUnder(HWND window, HWND anchor, int width, int height)
{
    RECT a {};
    if (anchor)
        ::GetWindowRect(anchor, &a);
    ::SetWindowPos(window, HWND_TOPMOST, a.right - width, a.bottom + 1, width, height, SWP_SHOWWINDOW);
}

void Fill(HDC dc, const RECT& rect, COLORREF colour)
{
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

void DoubleLine(HDC dc, const RECT& inner, int top)
{
    Fill(dc, { inner.left, top, inner.right, top + 1 }, kLineDark);
    Fill(dc, { inner.left, top + 1, inner.right, top + 2 }, kLineLight);
}

void PaintFrame(HDC dc, HWND window)
{
    RECT client {};
    ::GetClientRect(window, &client);
    Fill(dc, client, kBorder);
    Fill(dc, Inner(window), kInside);
}

void CreateButton(HWND parent, CImageButton& button, int id, const char16_t* asset, const char16_t* caption)
{
    RECT rect { 0, 0, 80, 22 };
    button.Create(parent, rect, caption, kChildStyle, 0, static_cast<UINT>(id));
    button.SetCommandId(id);
    // Without the image the button stays at 80 by 22. With it the button takes the size of one
    // state, so a strip 320 pixels wide gives a button 80 wide.
    if (CImage* image = XamlUi::ZipManager::GetInstance()->GetCImage(asset)) {
        button.SetImage(image, Gdiplus::ImageFormatPNG, 4);
        button.SetWindowPos(nullptr, 0, 0, image->GetWidth() / 4, image->GetHeight(),
            SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void PlaceButtonPair(const RECT& inner, CImageButton& left, CImageButton& right, int top)
{
    if (!left.m_hWnd || !right.m_hWnd)
        return;
    RECT a {};
    RECT b {};
    left.GetClientRect(&a);
    right.GetClientRect(&b);
    // With an inner area from 1 to 201 and two 80-pixel buttons, together is 163, so the left one
    // starts at 19 and the right one at 102.
    const int together = a.right + kButtonGap + b.right;
    const int x = inner.left + (inner.right - inner.left - together) / 2;
    left.MoveWindow(x, top, a.right, a.bottom);
    right.MoveWindow(x + a.right + kButtonGap, top, b.right, b.bottom);
}

bool HasFocusIn(const std::vector<HWND>& own)
{
    const HWND focus = ::GetFocus();
    // GetFocus gives null when no window of this thread has the focus, and that counts as outside.
    return focus && std::find(own.begin(), own.end(), focus) != own.end();
}

bool FocusLeft(HWND window, bool modal, const std::vector<HWND>& own)
{
    ::KillTimer(window, kFocusTimer);
    // The timer was killed above, so a true result leaves none running.
    if (modal || HasFocusIn(own)) {
        ::SetTimer(window, kFocusTimer, kFocusMs, nullptr);
        return false;
    }
    return true;
}

void AttachListScroll(CSkinScrollWnd& frame, HWND list)
{
    // The drop-down is hidden while it is built; the frame shows with it.
    if (frame.Attach(list, editorlists::HistoryScrollSet()))
        frame.ShowWindow(SW_SHOWNA);
}

HWND ListFrame(const CSkinScrollWnd& frame, HWND list) { return frame.m_hWnd ? frame.m_hWnd : list; }

void Post(HWND notify, WPARAM command)
{
    if (notify)
        ::PostMessageW(notify, WM_COMMAND, command, 0);
}

} // namespace editor::panels::dropdown
