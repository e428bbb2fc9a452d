/*
 * Turns the text attributes of a document node into a painted text block and a text box that hosts
 * an edit window. Getters read an attribute on first use into a cached field, with defaults and
 * conversions applied. ApplyProperties passes the getters' results to the setters, which store the
 * value and hand it to the presenter, the border or the edit. Most setters return early on an
 * equal value unless m_applying is set. In the text box the edit must be created before the
 * setters run, because those that change it do so only when its window exists.
 */
#include "xamlui/TextElements.h"

#include "xamlui/ValueText.h"

#include "winuser.h"

#include <algorithm>

namespace XamlUi {

namespace {

constexpr char16_t kDefaultFace[] = u"돋움";
constexpr int kDefaultFontSize = 13;
// The document writes a line break as a backslash pair and n.
constexpr char16_t kEscapedBreak[] = u"\\\\n";

} // namespace

std::u16string FontFamilyOrDefault(const std::u16string& text)
{
    return text.empty() ? std::u16string(kDefaultFace) : text;
}

// The match is exact, so "bold" and "SemiBold" both give 0. TextBox::UpdateFont later turns 1 into
// weight 700 and other values into 400.
int FontWeightCode(const std::u16string& text)
{
    return text == u"Bold" ? 1 : 0;
}

// The fraction is cut off, not rounded: "14.9" gives 14, while "0.5" becomes 0 and so falls back
// to 13. Empty or non-numeric text reads as 0 and takes the same path.
int FontSizeOrDefault(const std::u16string& text)
{
    int size = static_cast<int>(ReadReal(text));
    return size <= 0 ? kDefaultFontSize : size;
}

// Only the exact spellings "True" and "False" count. An absent attribute, or another spelling such
// as "true", gives the caller's fallback.
int BooleanOr(const std::u16string& text, int fallback)
{
    if (text == u"True")
        return 1;
    if (text == u"False")
        return 0;
    return fallback;
}

// ---- TextBlock ----

const std::u16string& TextBlock::GetText()
{
    return LoadOnce(m_text, [&] { return ReplaceAll(GetAttribute(u"Text"), kEscapedBreak, u"\n"); });
}

const std::u16string& TextBlock::GetFontFamily()
{
    return LoadOnce(m_fontFamily, [&] { return FontFamilyOrDefault(GetAttribute(u"FontFamily")); });
}

int TextBlock::GetFontWeight()
{
    return LoadOnce(m_fontWeight, [&] { return FontWeightCode(GetAttribute(u"FontWeight")); });
}

int TextBlock::GetFontSize()
{
    return LoadOnce(m_fontSize, [&] { return FontSizeOrDefault(GetAttribute(u"FontSize")); });
}

Color TextBlock::GetForeground()
{
    return LoadOnce(m_foreground, [&] { return ParseColor(GetAttribute(u"Foreground")); });
}

const std::u16string& TextBlock::GetTextDecorations()
{
    return LoadOnce(m_textDecorations, [&] { return GetAttribute(u"TextDecorations"); });
}

// Layout is asked for when the change can alter the measured size. The repaint happens in both
// cases.
void TextBlock::Changed(bool layout)
{
    if (layout)
        RequestLayout();
    Invalidate(FALSE);
}

void TextBlock::SetText(const std::u16string& text)
{
    // Converted before the comparison, because GetText caches the converted form. Raw text holding
    // an escaped break would never equal the cached value.
    std::u16string value = ReplaceAll(text, kEscapedBreak, u"\n");
    // ApplyProperties passes in the cached value itself, so without the m_applying test this would
    // return before the presenter had received anything.
    if (!m_applying && value == m_text.value)
        return;
    m_text.value = value;
    m_presenter.SetText(value);
    // New text can change the size only where a dimension is not fixed. With width 100 and height
    // 20 both set, a repaint is enough.
    Changed(GetWidth() <= 0 || GetHeight() <= 0);
}

void TextBlock::SetFontFamily(const std::u16string& family)
{
    if (!m_applying && family == m_fontFamily.value)
        return;
    m_fontFamily.value = family;
    m_presenter.SetFontFamily(family);
    Changed(true);
}

void TextBlock::SetFontWeight(int weight)
{
    if (!m_applying && weight == m_fontWeight.value)
        return;
    m_fontWeight.value = weight;
    m_presenter.SetFontWeight(weight);
    Changed(true);
}

void TextBlock::SetFontSize(int size)
{
    if (!m_applying && size == m_fontSize.value)
        return;
    m_fontSize.value = size;
    m_presenter.SetFontSize(size);
    Changed(true);
}

// A colour does not change the extent of the glyphs, so no layout is asked for. There is no
// equality test here: each call reaches the presenter.
void TextBlock::SetForeground(Color color)
{
    m_foreground.value = color;
    m_presenter.SetForeground(color);
    Changed(false);
}

void TextBlock::SetTextDecorations(const std::u16string& decorations)
{
    if (!m_applying && decorations == m_textDecorations.value)
        return;
    m_textDecorations.value = decorations;
    m_presenter.SetTextDecorations(decorations);
    Changed(true);
}

// The measured text can widen a declared size but not shrink it: a width of 50 with text 80 wide
// gives 80. The 0 keeps a negative declared size from coming through.
SIZE TextBlock::MeasureDesired()
{
    SIZE text = m_presenter.GetSize();
    return SIZE { std::max({ GetWidth(), 0, static_cast<int>(text.cx) }),
        std::max({ GetHeight(), 0, static_cast<int>(text.cy) }) };
}

// Our windows draw into one surface, and a panel with WS_CLIPCHILDREN leaves the block's
// area unpainted: the block lays its panel's colour under the glyphs itself, which is what
// would show through.
void TextBlock::DrawBackground(HDC dc)
{
    // The base paints first, since the glyphs must end up on top of the background.
    FrameworkElement::DrawBackground(dc);
    RECT r = ClientRect();
    m_presenter.Draw(dc, r);
}

// The values go through the getters, so defaults such as font size 13 reach the presenter even
// when the document names no such attribute.
void TextBlock::ApplyProperties()
{
    FrameworkElement::ApplyProperties();
    m_presenter.SetOwnerWindow(m_hWnd);
    SetText(GetText());
    SetFontFamily(GetFontFamily());
    SetFontWeight(GetFontWeight());
    SetFontSize(GetFontSize());
    SetForeground(GetForeground());
    SetTextDecorations(GetTextDecorations());
}

// ---- TextBox ----

TextBox::~TextBox()
{
    // The window goes before the brush, because OnCtlColorEdit lends that brush to the system for
    // painting the edit.
    DestroyElementWindow();
    if (m_brush)
        ::DeleteObject(m_brush);
}

// The text comes from one of three places. The first call converts the attribute, with the \r\n
// breaks an edit control needs. Later calls read the live edit, since the user may have typed, and
// refresh the cache. Without an edit window the cached value is returned.
std::u16string TextBox::GetText()
{
    if (!m_text.loaded) {
        LoadOnce(m_text, [&] { return ReplaceAll(GetAttribute(u"Text"), kEscapedBreak, u"\r\n"); });
        return m_text.value;
    }
    if (m_edit.m_hWnd) {
        int length = ::GetWindowTextLengthW(m_edit.m_hWnd);
        // One place more than the length, for the terminating null that GetWindowTextW writes. For
        // "abc" the buffer holds 4 characters and the returned count of 3 trims it.
        std::u16string text(static_cast<size_t>(std::max(length, 0)) + 1, u'\0');
        int got = ::GetWindowTextW(m_edit.m_hWnd, text.data(), length + 1);
        // The returned count decides the final size, because the length asked for beforehand may
        // be larger than the text actually copied.
        text.resize(static_cast<size_t>(std::max(got, 0)));
        m_text.value = text;
    }
    return m_text.value;
}

const std::u16string& TextBox::GetFontFamily()
{
    return LoadOnce(m_fontFamily, [&] { return FontFamilyOrDefault(GetAttribute(u"FontFamily")); });
}

int TextBox::GetFontWeight()
{
    return LoadOnce(m_fontWeight, [&] { return FontWeightCode(GetAttribute(u"FontWeight")); });
}

int TextBox::GetFontSize()
{
    return LoadOnce(m_fontSize, [&] { return FontSizeOrDefault(GetAttribute(u"FontSize")); });
}

Color TextBox::GetForeground()
{
    return LoadOnce(m_foreground, [&] { return ParseColor(GetAttribute(u"Foreground")); });
}

Color TextBox::GetBackground()
{
    // The first read also makes the brush, so colour and brush agree before SetBackground has ever
    // been called.
    if (!m_background.loaded) {
        LoadOnce(m_background, [&] { return ParseColor(GetAttribute(u"Background")); });
        ReplaceBrush(m_background.value);
    }
    return m_background.value;
}

const std::u16string& TextBox::GetBorderBrush()
{
    return LoadOnce(m_borderBrush, [&] { return GetAttribute(u"BorderBrush"); });
}

int TextBox::GetIsReadOnly()
{
    return LoadOnce(m_isReadOnly, [&] { return BooleanOr(GetAttribute(u"IsReadOnly"), 0); });
}

int TextBox::GetTextWrapping()
{
    return LoadOnce(m_textWrapping, [&] {
        auto t = GetAttribute(u"TextWrapping");
        return t == u"Wrap" ? 1 : 0;
    });
}

// Unlike the read-only flag, this one falls back to 1: a box whose document says nothing accepts
// Return.
int TextBox::GetAcceptsReturn()
{
    return LoadOnce(m_acceptsReturn, [&] { return BooleanOr(GetAttribute(u"AcceptsReturn"), 1); });
}

int TextBox::GetVerticalScrollBarVisibility()
{
    return LoadOnce(m_verticalScrollBarVisibility,
        [&] { return GetAttribute(u"VerticalScrollBarVisibility") == u"Visible" ? 1 : 0; });
}

// Text is taken as given. The escaped break is converted in GetText when the attribute is loaded,
// not here as in TextBlock::SetText.
void TextBox::SetText(const std::u16string& text)
{
    if (!m_applying && text == m_text.value)
        return;
    m_text.value = text;
    if (m_edit.m_hWnd) {
        ::SetWindowTextW(m_edit.m_hWnd, text.c_str());
        Invalidate(TRUE);
    }
}

void TextBox::SetFontFamily(const std::u16string& family)
{
    if (!m_applying && family == m_fontFamily.value)
        return;
    // Stored before UpdateFont, which builds the font from the cached fields and takes no
    // arguments. The weight and size setters follow the same order.
    m_fontFamily.value = family;
    UpdateFont();
    Invalidate(FALSE);
}

void TextBox::SetFontWeight(int weight)
{
    if (!m_applying && weight == m_fontWeight.value)
        return;
    m_fontWeight.value = weight;
    UpdateFont();
    Invalidate(FALSE);
}

void TextBox::SetFontSize(int size)
{
    if (!m_applying && size == m_fontSize.value)
        return;
    m_fontSize.value = size;
    UpdateFont();
    Invalidate(FALSE);
}

// Nothing is sent to the edit: the repaint makes it ask for its colours, and OnCtlColorEdit
// answers from this field.
void TextBox::SetForeground(Color color)
{
    m_foreground.value = color;
    Invalidate(FALSE);
}

// The box owns one brush at a time. The old one is deleted before its handle is overwritten, as it
// would otherwise leak.
void TextBox::ReplaceBrush(Color color)
{
    if (m_brush)
        ::DeleteObject(m_brush);
    m_brush = ::CreateSolidBrush(ToColorRef(color));
}

void TextBox::SetBackground(Color color)
{
    m_background.value = color;
    ReplaceBrush(color);
    Invalidate(FALSE);
}

void TextBox::SetBorderBrush(const std::u16string& color)
{
    if (!m_applying && color == m_borderBrush.value)
        return;
    m_borderBrush.value = color;
    m_border.SetColor(color);
    Invalidate(FALSE);
}

// Shared by the setters that map a 0 or 1 property to one window style bit. Without an edit window
// just the field changes.
void TextBox::SetStyleBit(Cached<int>& field, int value, DWORD bit)
{
    if (!m_applying && value == field.value)
        return;
    field.value = value;
    if (!m_edit.m_hWnd)
        return;
    // The current style is read back first so that the bits chosen at creation, such as
    // ES_MULTILINE, are kept.
    auto style = static_cast<DWORD>(::GetWindowLongPtrW(m_edit.m_hWnd, GWL_STYLE));
    style = value == 1 ? (style | bit) : (style & ~bit);
    ::SetWindowLongPtrW(m_edit.m_hWnd, GWL_STYLE, static_cast<LONG_PTR>(style));
    Invalidate(FALSE);
}

void TextBox::SetIsReadOnly(int value)
{
    SetStyleBit(m_isReadOnly, value, ES_READONLY);
}

// An edit control takes ES_MULTILINE only when it is created (Windows ignores a later change,
// our edit would follow it): the wrapping chosen by the document stays.
void TextBox::SetTextWrapping(int value)
{
    if (!m_applying && value == m_textWrapping.value)
        return;
    m_textWrapping.value = value;
    Invalidate(FALSE);
}

void TextBox::SetAcceptsReturn(int value)
{
    SetStyleBit(m_acceptsReturn, value, ES_WANTRETURN);
}

void TextBox::SetVerticalScrollBarVisibility(int value)
{
    SetStyleBit(m_verticalScrollBarVisibility, value, WS_VSCROLL);
}

// Compares with the getter because the base class keeps this value. The edit is a window of its
// own and has to be enabled or disabled separately.
void TextBox::SetIsEnabled(int enabled)
{
    if (!m_applying && enabled == GetIsEnabled())
        return;
    FrameworkElement::SetIsEnabled(enabled);
    if (m_edit.m_hWnd) {
        ::EnableWindow(m_edit.m_hWnd, enabled == 1);
        Invalidate(TRUE);
    }
}

// The edit paints itself, so invalidating the box alone would leave old text or colours in it. The
// result is that of the base call.
BOOL TextBox::Invalidate(BOOL erase)
{
    BOOL result = FrameworkElement::Invalidate(erase);
    if (m_edit.m_hWnd)
        ::InvalidateRect(m_edit.m_hWnd, nullptr, erase);
    return result;
}

void TextBox::DrawBackground(HDC dc)
{
    FrameworkElement::DrawBackground(dc);
    RECT r = ClientRect();
    m_border.Draw(dc, r);
}

// Creates the edit from the cached properties, then runs the setters against it. The edit comes
// first because setters called without a window would store values that never reach it.
void TextBox::ApplyProperties()
{
    DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    // Both cases are multi-line. A multi-line edit wraps when ES_AUTOHSCROLL is absent, so that
    // flag marks the difference. SetVerticalScrollBarVisibility sets or clears the WS_VSCROLL bit
    // again further down.
    style |= GetTextWrapping() == 1 ? (ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL) : (ES_MULTILINE | ES_AUTOHSCROLL);
    if (GetIsReadOnly() == 1)
        style |= ES_READONLY;
    // Leaves one pixel on each side for the border: a box of 100 by 20 gives 1, 1, 99, 19. OnSize
    // must keep the same inset.
    RECT r { 1, 1, GetWidth() - 1, GetHeight() - 1 };
    std::u16string text = GetText();
    m_edit.Create(m_hWnd, r, text.c_str(), style, 0, static_cast<UINT>(NextControlId()));

    FrameworkElement::ApplyProperties();
    SetText(GetText());
    // Family first: UpdateFont does nothing while the family is empty. Weight and size then
    // rebuild the font, and the last of the three calls leaves the complete one.
    SetFontFamily(GetFontFamily());
    SetFontWeight(GetFontWeight());
    SetFontSize(GetFontSize());
    SetForeground(GetForeground());
    SetBackground(GetBackground());
    SetBorderBrush(GetBorderBrush());
    SetIsReadOnly(GetIsReadOnly());
    SetTextWrapping(GetTextWrapping());
    SetAcceptsReturn(GetAcceptsReturn());
    SetVerticalScrollBarVisibility(GetVerticalScrollBarVisibility());
    ApplyPadding();
}

void TextBox::UpdateFont()
{
    if (m_fontFamily.value.empty())
        return;
    // Takes all three cached values each time, so a change to one of them keeps the other two.
    m_font.Take(m_fontSize.value, m_fontWeight.value == 1 ? 700 : 400, 0, m_fontFamily.value);
    if (m_edit.m_hWnd) {
        ::SendMessageW(m_edit.m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(m_font.Get()), FALSE);
        // WM_SETFONT was sent with its redraw flag off, so the repaint is asked for here.
        Invalidate(FALSE);
    }
}

void TextBox::ApplyPadding()
{
    if (!m_edit.m_hWnd)
        return;
    // From the edit's own rectangle each time: applied again on every resize or font change,
    // the padding would otherwise eat into the text area once more.
    ::SendMessageW(m_edit.m_hWnd, EM_SETRECT, 0, 0);
    RECT r {};
    ::SendMessageW(m_edit.m_hWnd, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&r));
    // Left and top are assigned, while right and bottom are reduced. With an edit rectangle of 0,
    // 0, 98, 18 and padding 4, 2, 4, 2 the text area becomes 4, 2, 94, 16.
    RECT padding = GetPadding();
    r.left = padding.left;
    r.top = padding.top;
    r.right -= padding.right;
    r.bottom -= padding.bottom;
    ::SendMessageW(m_edit.m_hWnd, EM_SETRECT, 0, reinterpret_cast<LPARAM>(&r));
}

// Called before an edit paints: wParam carries its device context and lParam its window. The
// returned brush fills the background and still belongs to the box.
LRESULT TextBox::OnCtlColorEdit(UINT, WPARAM wParam, LPARAM lParam, BOOL& handled)
{
    // Messages of other controls are passed on as unhandled. The second test stops a null window
    // from matching an edit that does not exist yet.
    if (reinterpret_cast<HWND>(lParam) != m_edit.m_hWnd || !m_edit.m_hWnd) {
        handled = FALSE;
        return 0;
    }
    auto dc = reinterpret_cast<HDC>(wParam);
    ::SetTextColor(dc, ToColorRef(m_foreground.value));
    ::SetBkColor(dc, ToColorRef(m_background.value));
    return reinterpret_cast<LRESULT>(m_brush);
}

LRESULT TextBox::OnSize(UINT, WPARAM, LPARAM, BOOL&)
{
    if (m_edit.m_hWnd) {
        // MoveWindow takes a width and a height, so 2 is subtracted: a client width of 100 gives
        // an edit 98 wide, starting at 1.
        RECT c = ClientRect();
        ::MoveWindow(m_edit.m_hWnd, 1, 1, c.right - 2, c.bottom - 2, TRUE);
        // Must follow the move, since the padding is worked out from the edit's rectangle at its
        // new size.
        ApplyPadding();
    }
    return 0;
}

LRESULT TextBox::OnSetFont(UINT, WPARAM, LPARAM, BOOL&)
{
    ApplyPadding();
    return 0;
}

} // namespace XamlUi
