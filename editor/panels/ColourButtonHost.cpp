/*
 * Creates a child window filled by one subclassed button and relays that button's messages to the
 * panel.
 */
#include "ColourButtonHost.h"

namespace editor::panels {

ColourButtonHost::~ColourButtonHost()
{
    if (m_hWnd && ::IsWindow(m_hWnd))
        DestroyWindow();
}

HWND ColourButtonHost::Create(
    HWND panel, RECT rect, int id, COLORREF colour, const char16_t* noColourText, COLORREF background)
{
    if (!CWindowImpl<ColourButtonHost>::Create(panel, rect, u"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0))
        return nullptr;
    m_buttonWindow = CreateWindowExW(0, u"BUTTON", u"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0,
        rect.right - rect.left, rect.bottom - rect.top, m_hWnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
        nullptr, nullptr);
    m_button.SubclassButton(m_buttonWindow);
    m_button.SetCaptionText(noColourText);
    m_button.SetBackgroundColor(background);
    m_button.SetColor(colour);
    return m_hWnd;
}

LRESULT ColourButtonHost::OnForward(UINT message, WPARAM wParam, LPARAM lParam, BOOL&)
{
    // Sent rather than posted: a WM_NOTIFY lParam points to data that is valid only during the
    // call, and the panel's answer has to return to the button.
    return ::SendMessageW(GetParent(), message, wParam, lParam);
}

} // namespace editor::panels
