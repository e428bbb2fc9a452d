/*
 * Implements a number field that draws its unit behind the text without storing it there. While
 * m_suffixMode is 1 the field paints itself as text plus suffix; gaining the focus sets it to 0
 * and leaves painting to the edit control, and losing the focus or pressing Enter sets it back to
 * 1. Since the suffix is absent from the window text, Text and Number read what was typed. The
 * parent learns of finished input through posted messages.
 */
#include "PostFixEdit.h"

#include "SkinPaint.h"

#include <algorithm>

using namespace skin;

namespace editor::panels {

PostFixEdit::~PostFixEdit()
{
    // The window's messages are dispatched to this object, so the window has to go before the
    // object does.
    if (m_hWnd && ::IsWindow(m_hWnd))
        DestroyWindow();
}

HWND PostFixEdit::CreateField(HWND parent, RECT rect, DWORD style, int id, int limit, HFONT font,
    const std::u16string& suffix, const std::u16string& text)
{
    // A second call returns the existing field and ignores its new rectangle, limit, suffix and
    // text.
    if (m_hWnd)
        return m_hWnd;
    if (!Create(parent, rect, u"", style, 0, static_cast<UINT>(id)))
        return nullptr;
    SendMessage(EM_LIMITTEXT, static_cast<WPARAM>(limit), 0);
    if (font)
        SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    m_suffix = suffix;
    SetText(text);
    return m_hWnd;
}

std::u16string PostFixEdit::Text() const
{
    if (!m_hWnd)
        return {};
    const int length = ::GetWindowTextLengthW(m_hWnd);
    // One extra character makes room for the terminating null that GetWindowTextW writes; the
    // later resize drops it again.
    std::u16string text(static_cast<size_t>(length) + 1, u'\0');
    ::GetWindowTextW(m_hWnd, text.data(), length + 1);
    text.resize(static_cast<size_t>(length));
    return text;
}

int PostFixEdit::Number() const { return TextToInt(Text()); }

void PostFixEdit::SetText(const std::u16string& text)
{
    if (m_hWnd)
        ::SetWindowTextW(m_hWnd, text.c_str());
}

LRESULT PostFixEdit::OnPaint(UINT, WPARAM wParam, LPARAM, BOOL& handled)
{
    if (m_suffixMode == 0) {
        // An unhandled WM_PAINT goes on to the edit control, which draws the caret and the
        // selection during editing.
        handled = FALSE;
        return 0;
    }
    CSkinPaint paint(m_hWnd, reinterpret_cast<HDC>(wParam));
    HDC dc = paint.dc();
    RECT area = paint.client();
    FillRect(dc, &area, GetSysColorBrush(COLOR_WINDOW));
    FrameRect(dc, &area, GetSysColorBrush(COLOR_WINDOWFRAME));
    const std::u16string text = Text();
    // An empty field shows its box alone, not a suffix without a number.
    if (text.empty())
        return 0;
    HFONT font = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT));
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, IsWindowEnabled() ? RGB(0, 0, 0) : kDisabledText);
    RECT inner { area.left + 3, area.top + 2, area.right - 3, area.bottom };
    const std::u16string shown = text + m_suffix;
    DrawTextW(dc, shown.c_str(), static_cast<int>(shown.size()), &inner, DT_LEFT | DT_SINGLELINE);
    if (old)
        SelectObject(dc, old);
    return 0;
}

LRESULT PostFixEdit::OnSetFocus(UINT, WPARAM, LPARAM, BOOL& handled)
{
    DefWindowProc();
    m_suffixMode = 0;
    Invalidate();
    // Posted, not sent, so that the selection is made after the mouse click that gave the focus
    // has placed its caret; sent directly, that click would undo it.
    PostMessage(WM_POSTFIX_SELECTALL);
    handled = TRUE;
    return 0;
}

void PostFixEdit::ShowSuffix()
{
    m_suffixMode = 1;
    Invalidate();
    ::PostMessageW(GetParent(), WM_POSTFIX_KILLFOCUS, reinterpret_cast<WPARAM>(m_hWnd), 0);
}

LRESULT PostFixEdit::OnKillFocus(UINT, WPARAM, LPARAM, BOOL&)
{
    DefWindowProc();
    ShowSuffix();
    return 0;
}

LRESULT PostFixEdit::OnKeyDown(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    DefWindowProc();
    // Enter ends the input while the focus stays here, so the parent gets the same
    // WM_POSTFIX_KILLFOCUS notice as on a real loss of focus.
    if (wParam == VK_RETURN)
        ShowSuffix();
    ::PostMessageW(GetParent(), WM_KEYDOWN, wParam, reinterpret_cast<LPARAM>(m_hWnd));
    return 0;
}

LRESULT PostFixEdit::OnSelectAll(UINT, WPARAM, LPARAM, BOOL&)
{
    SendMessage(EM_SETSEL, 0, -1);
    SendMessage(EM_SCROLLCARET);
    return 0;
}

int TextToInt(const std::u16string& text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    long long value = 0;
    // Reading stops at the first non-digit, so "12px" gives 12. Clamping at every digit keeps
    // value * 10 within long long however long the text is: "99999999999" ends as 2147483647, and
    // with a minus sign as -2147483647.
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        value = std::min<long long>(value * 10 + (text[i] - u'0'), 2147483647LL);
    return static_cast<int>(negative ? -value : value);
}

std::u16string IntText(int value)
{
    std::u16string out;
    for (char c : std::to_string(value))
        out += static_cast<char16_t>(c);
    return out;
}

} // namespace editor::panels
