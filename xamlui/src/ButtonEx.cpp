/*
 * Paints a button out of a picture, a nine-part frame and a caption, with no system control
 * inside. Getters read one attribute per look and keep the result; ApplyLook hands the values of
 * one look to the three presenters. The mouse handlers and SetIsEnabled choose the look through
 * the two shared flags, m_over and m_pressed. ApplyProperties must run once the window exists,
 * since it gives m_hWnd to the caption and fills the presenters with the Normal values.
 */
#include "xamlui/ButtonEx.h"

#include "xamlui/TextElements.h"
#include "xamlui/ValueText.h"

#include "winuser.h"

#include <algorithm>

namespace XamlUiEx {

using namespace XamlUi;

namespace {

// Indexed by Look, as are the default colours below, so the order must follow the enum. The names
// also end the attribute names: Pressed gives "Img_Pressed".
constexpr std::u16string_view kLookNames[] = { u"Normal", u"Overred", u"Pressed", u"Disabled" };
constexpr Color kDefaultForegrounds[] = { 0xFF333333u, 0xFF333333u, 0xFF333333u, 0xFF999999u };
// The literal holds three characters, two backslashes and an n; GetText turns that whole run into
// one line feed.
constexpr char16_t kEscapedBreak[] = u"\\\\n";

std::u16string LookName(ButtonEx::Look look)
{
    return std::u16string(kLookNames[look]);
}

POINT PointOf(LPARAM lParam)
{
    // The casts keep the sign: with the mouse captured, 0xFFFF means x = -1, just left of the
    // button, and not 65535.
    return POINT { static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)) };
}

} // namespace

const std::u16string& ButtonEx::GetText()
{
    return LoadOnce(m_text, [&] { return ReplaceAll(GetAttribute(u"Text"), kEscapedBreak, u"\n"); });
}

const std::u16string& ButtonEx::GetFontFamily()
{
    return LoadOnce(m_fontFamily, [&] { return FontFamilyOrDefault(GetAttribute(u"FontFamily")); });
}

int ButtonEx::GetFontWeight()
{
    return LoadOnce(m_fontWeight, [&] { return FontWeightCode(GetAttribute(u"FontWeight")); });
}

int ButtonEx::GetFontSize()
{
    return LoadOnce(m_fontSize, [&] { return FontSizeOrDefault(GetAttribute(u"FontSize")); });
}

Color ButtonEx::GetText_Foreground(Look look)
{
    return LoadOnce(m_foregrounds[look], [&] {
        auto text = GetAttribute(u"Text_Foreground_" + LookName(look));
        return text.empty() ? kDefaultForegrounds[look] : ParseColor(text);
    });
}

const std::u16string& ButtonEx::GetImg(Look look)
{
    return LoadOnce(m_images[look], [&] { return GetAttribute(u"Img_" + LookName(look)); });
}

const std::u16string& ButtonEx::GetImgPart(int part, Look look)
{
    // Parts count from 1, slots from 0: part 9 is slot 8. Part 0 wraps to a huge index, which at()
    // rejects. The attribute name takes a single digit, as in "Img_9_Normal".
    auto& cached = m_frames[look].at(static_cast<size_t>(part - 1));
    return LoadOnce(cached,
        [&] { return GetAttribute(u"Img_" + std::u16string(1, char16_t(u'0' + part)) + u"_" + LookName(look)); });
}

void ButtonEx::Changed(bool layout)
{
    if (layout)
        RequestLayout();
    Invalidate(FALSE);
}

void ButtonEx::SetText(const std::u16string& text)
{
    // ApplyProperties passes in the value its getter has just cached, so the comparison alone
    // would stop it before the caption; m_applying lets an equal value through.
    if (!m_applying && text == m_text.value)
        return;
    m_text.value = text;
    m_caption.SetText(text);
    Changed(true);
}

void ButtonEx::SetFontFamily(const std::u16string& family)
{
    if (!m_applying && family == m_fontFamily.value)
        return;
    m_fontFamily.value = family;
    m_caption.SetFontFamily(family);
    Changed(true);
}

void ButtonEx::SetFontWeight(int weight)
{
    if (!m_applying && weight == m_fontWeight.value)
        return;
    m_fontWeight.value = weight;
    m_caption.SetFontWeight(weight);
    Changed(false);
}

void ButtonEx::SetFontSize(int size)
{
    if (!m_applying && size == m_fontSize.value)
        return;
    m_fontSize.value = size;
    m_caption.SetFontSize(size);
    Changed(true);
}

void ButtonEx::SetText_Foreground(Look look, Color color)
{
    m_foregrounds[look].value = color;
    m_caption.SetForeground(color);
    Changed(false);
}

void ButtonEx::SetImg(Look look, const std::u16string& path)
{
    if (!m_applying && path == m_images[look].value)
        return;
    m_images[look].value = path;
    m_image.SetSource(path);
    Changed(true);
}

void ButtonEx::SetImgPart(int part, Look look, const std::u16string& path)
{
    auto& cached = m_frames[look].at(static_cast<size_t>(part - 1));
    if (!m_applying && path == cached.value)
        return;
    cached.value = path;
    m_frame.SetImage(part, path);
    Changed(true);
}

// Bypasses the setters on purpose of the look only: nothing stored per look changes, and no layout
// is requested, only a repaint.
void ButtonEx::ApplyLook(Look look)
{
    m_look = look;
    m_image.SetSource(GetImg(look));
    for (int part = 1; part <= 9; ++part)
        m_frame.SetImage(part, GetImgPart(part, look));
    m_caption.SetForeground(GetText_Foreground(look));
    Invalidate(FALSE);
}

void ButtonEx::SetIsEnabled(int enabled)
{
    if (enabled == 1) {
        ApplyNormalState();
    } else {
        ApplyDisabledState();
        // Otherwise the release would be swallowed while disabled and the capture kept.
        if (m_pressed) {
            m_pressed = false;
            // ReleaseCapture acts on whichever window of the thread holds the mouse, so another
            // window's capture must be ruled out first.
            if (m_hWnd && ::GetCapture() == m_hWnd)
                ::ReleaseCapture();
        }
    }
    FrameworkElement::SetIsEnabled(enabled);
}

SIZE ButtonEx::MeasureDesired()
{
    // Each axis takes its largest candidate: width 80, picture 100 and caption 60 give 100. The 0
    // keeps the result from going negative.
    SIZE image = m_image.GetSize();
    SIZE frame = m_frame.GetSize();
    SIZE caption = m_caption.GetSize();
    return SIZE { std::max({ 0, GetWidth(), static_cast<int>(image.cx), static_cast<int>(frame.cx),
                      static_cast<int>(caption.cx) }),
        std::max(
            { 0, GetHeight(), static_cast<int>(image.cy), static_cast<int>(frame.cy), static_cast<int>(caption.cy) }) };
}

void ButtonEx::DrawBackground(HDC dc)
{
    FrameworkElement::DrawBackground(dc);
    RECT r = ClientRect();
    m_image.Draw(dc, r);
    m_frame.Draw(dc, r);
    SIZE text = m_caption.GetSize();
    int width = r.right - r.left, height = r.bottom - r.top;
    // Only the left and top edges are centred: a 40 by 12 text in a 100 by 30 client area starts
    // at (30, 9). A wider text gets a negative offset.
    RECT caption { r.left + (width - text.cx) / 2, r.top + (height - text.cy) / 2, r.right, r.bottom };
    m_caption.Draw(dc, caption);
}

void ButtonEx::ApplyProperties()
{
    FrameworkElement::ApplyProperties();
    m_caption.SetOwnerWindow(m_hWnd);
    for (int part = 1; part <= 9; ++part)
        SetImgPart(part, Normal, GetImgPart(part, Normal));
    SetImg(Normal, GetImg(Normal));
    SetText(GetText());
    SetFontFamily(GetFontFamily());
    SetFontWeight(GetFontWeight());
    SetFontSize(GetFontSize());
    m_caption.SetForeground(GetText_Foreground(Normal));
    Invalidate(FALSE);
    // Comes last because it picks the look to start with, over the Normal values set above.
    SetIsEnabled(GetIsEnabled());
}

LRESULT ButtonEx::OnMouseMove(UINT, WPARAM, LPARAM, BOOL& handled)
{
    handled = FALSE;
    // Until the hover message arrives, each move renews the 10 ms request; m_over then stops that
    // until the mouse leaves.
    if (GetIsEnabled() == 1 && !m_over) {
        TRACKMOUSEEVENT tme { sizeof(TRACKMOUSEEVENT), TME_HOVER, m_hWnd, 10 };
        ::TrackMouseEvent(&tme);
    }
    return 0;
}

LRESULT ButtonEx::OnMouseHover(UINT, WPARAM, LPARAM, BOOL& handled)
{
    handled = FALSE;
    if (GetIsEnabled() != 1)
        return 0;
    // A hover during a press keeps the pressed look, but m_over is still set so that the release
    // can return to the hover look.
    if (!m_pressed)
        ApplyOverredState();
    m_over = true;
    TRACKMOUSEEVENT tme { sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hWnd, 0 };
    ::TrackMouseEvent(&tme);
    return 0;
}

LRESULT ButtonEx::OnMouseLeave(UINT, WPARAM, LPARAM, BOOL& handled)
{
    handled = FALSE;
    if (GetIsEnabled() != 1)
        return 0;
    m_over = false;
    ApplyNormalState();
    return 0;
}

LRESULT ButtonEx::OnLButtonDown(UINT, WPARAM, LPARAM, BOOL&)
{
    if (GetIsEnabled() != 1)
        return 0;
    // With the capture, the release arrives here even when the mouse has left the button.
    m_pressed = true;
    ::SetCapture(m_hWnd);
    ApplyPressedState();
    Invalidate(FALSE);
    return 0;
}

LRESULT ButtonEx::OnLButtonUp(UINT, WPARAM, LPARAM lParam, BOOL&)
{
    if (GetIsEnabled() != 1)
        return 0;
    if (m_over)
        ApplyOverredState();
    else
        ApplyNormalState();
    // Only a press that began on the button clicks it: a drag that ends here is not a click.
    const bool pressedHere = m_pressed;
    m_pressed = false;
    if (::GetCapture() == m_hWnd)
        ::ReleaseCapture();
    Invalidate(FALSE);
    RECT r = ClientRect();
    POINT pt = PointOf(lParam);
    // Raised last, when flags, look and capture are settled, so a handler may disable the button.
    // PtInRect leaves out the right and bottom edges: in a width of 100, x = 99 clicks and x = 100
    // does not.
    if (pressedHere && ::PtInRect(&r, pt))
        RaiseOwn(Click);
    return 0;
}

} // namespace XamlUiEx
