/*
 * Runs an editable box of styled text inside a host window, laid out by pango and drawn through
 * cairo. The On... methods and ForwardImeMessage pack their input into messages, which
 * SendToTextServices filters and hands to the key, mouse and IME handlers; these end in MoveCaret
 * or ReplaceSelection. Edits finish in Changed, which drops the cached layout, measures again,
 * asks the owner for a new height and places the caret. GetLayout rebuilds the cache on demand, so
 * code that alters text, rectangle, zoom or composition must reset m_layout first. Positions are
 * UTF-16 units of the story; inside the layout they are display positions, which also count the
 * text being composed.
 */
#include "tools/text/RichEditPanel.h"

#include "tools/text/RichTextRtf.h"

#include "gdi/Surface.h"
#include "gdi/TextEngine.h"
#include "imm.h"
#include "wingdi.h"
#include "winmem.h"
#include "winuser.h"
#include "winuserclip.h"
#include "winutf.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace editor::tools {

const char16_t kSampleText[] = u"Velora Glimmora로 편집";

namespace {

// The ranges here include both ends. AcceptsMessage and SendToTextServices both sort messages by
// them, so the two must keep using the same bounds.
constexpr UINT kMouseFirst = 0x200;
constexpr UINT kMouseLast = 0x20D;
constexpr UINT kKeyFirst = 0x100;
constexpr UINT kKeyLast = 0x109;
constexpr UINT kImeWindowFirst = 0x281;
constexpr UINT kImeWindowLast = 0x291;
constexpr UINT kWheel = 0x20A;
// Zoom is held in 64ths: 64 is life size and 96 is one and a half.
constexpr int kZoomDenominator = 64;
// In pixels. Times PANGO_SCALE (1024) it gives 102,400,000, which still fits an int.
constexpr int kFarOff = 100000;
// Selection behind the text: a light blue.
constexpr double kSelectionRgb[3] = { 0.6, 0.78, 1.0 };

// The halves are sign-extended, because a captured drag can go left of or above the host: 0xFFFF
// has to read as -1, not 65535.
POINT PointOf(LPARAM lParam)
{
    return { static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)) };
}

// The inverse of PointOf for coordinates from -32768 to 32767; beyond that the high bits are lost.
LPARAM PackPoint(POINT p)
{
    return MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y));
}

LPARAM PackKey(UINT repeat, UINT flags)
{
    return MAKELPARAM(static_cast<WORD>(repeat), static_cast<WORD>(flags));
}

// True for the second half of a surrogate pair. Caret steps and the UTF-8 conversion use it to
// keep both halves together.
bool IsLowSurrogate(char16_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

CharStyle StyleFromFont(const LOGFONTW& font, COLORREF colour)
{
    CharStyle style;
    style.face = std::u16string(font.lfFaceName, std::char_traits<char16_t>::length(font.lfFaceName));
    // A font without a face name falls back to the default style's face.
    if (style.face.empty())
        style.face = CharStyle {}.face;
    // The height is taken as points; a negative height (a pixel height in GDI's sense) counts
    // by its size, and none gives the default size.
    const int points = std::abs(static_cast<int>(font.lfHeight));
    style.points = points ? points : CharStyle {}.points;
    // Only the exact FW_BOLD weight counts as bold; a style has no finer steps.
    style.bold = font.lfWeight == FW_BOLD;
    style.italic = font.lfItalic != 0;
    style.underline = font.lfUnderline != 0;
    style.strikeOut = font.lfStrikeOut != 0;
    style.colour = colour;
    return style;
}

PangoAlignment PangoAlign(Alignment alignment)
{
    switch (alignment) {
    case Alignment::Right:
        return PANGO_ALIGN_RIGHT;
    case Alignment::Center:
        return PANGO_ALIGN_CENTER;
    default:
        return PANGO_ALIGN_LEFT;
    }
}

PangoFontDescription* Describe(const CharStyle& style, double pixelsPerPoint)
{
    PangoFontDescription* d = pango_font_description_new();
    const std::string face = win32::ToUtf8(style.face);
    pango_font_description_set_family(d, face.c_str());
    // The size is absolute, in pixels, so resolution and zoom come from Scale alone. At 96 pixels
    // per inch, 12 points are 12 * 96 / 72 = 16 pixels, or 16384 pango units. The floor of one
    // pixel keeps tiny zooms from giving a size of zero.
    pango_font_description_set_absolute_size(d, std::max(1.0, style.points * pixelsPerPoint) * PANGO_SCALE);
    pango_font_description_set_weight(d, style.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(d, style.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    return d;
}

// The range is in UTF-8 bytes with the end excluded. The list takes ownership of the attribute.
void AddAttribute(PangoAttrList* list, PangoAttribute* a, size_t start, size_t end)
{
    a->start_index = static_cast<guint>(start);
    a->end_index = static_cast<guint>(end);
    pango_attr_list_insert(list, a);
}

} // namespace

// The content laid out: one pango layout per paragraph, stacked.
struct RichEditPanel::Layout {
    // Offsets come in two kinds: start and length count UTF-16 units of the display text, while
    // pango works in UTF-8 bytes. byteOf leads from one to the other and holds length + 1 entries.
    struct Paragraph {
        PangoLayout* layout { nullptr };
        size_t start { 0 }; // first character (display text)
        size_t length { 0 }; // characters without the paragraph mark
        int top { 0 };
        int height { 0 };
        std::vector<size_t> byteOf; // UTF-8 offset of each character, and of the end
    };
    std::vector<Paragraph> paragraphs;
    int height { 0 };
    // Where the composition sits in the display text, and its length.
    size_t compositionAt { 0 };
    // Zero when nothing is being composed, and then ToDisplay and FromDisplay return their
    // argument unchanged.
    size_t compositionLength { 0 };

    ~Layout()
    {
        // Pango objects are released under the same lock they are built and used under.
        auto lock = gdi::text::Lock();
        for (Paragraph& p : paragraphs)
            g_object_unref(p.layout);
    }

    size_t ParagraphOf(size_t position) const
    {
        // A position at a paragraph's end, before its mark, still belongs to that paragraph. With
        // lengths 3 and 2 the starts are 0 and 4, so position 3 is in the first and 4 in the
        // second. The last paragraph takes whatever is left.
        for (size_t i = 0; i + 1 < paragraphs.size(); ++i)
            if (position <= paragraphs[i].start + paragraphs[i].length)
                return i;
        return paragraphs.empty() ? 0 : paragraphs.size() - 1;
    }
    // Text position <-> display position (the composition shifts what follows it).
    size_t ToDisplay(size_t position) const
    {
        // With two units composed at 5, story position 4 stays 4 and 5 becomes 7.
        return position >= compositionAt ? position + compositionLength : position;
    }
    size_t FromDisplay(size_t position) const
    {
        // Places inside the composition have no story position and fall back to where it sits.
        // With two units at 5, display 6 and 7 both give 5, and 8 gives 6.
        if (position <= compositionAt)
            return position;
        return position >= compositionAt + compositionLength ? position - compositionLength : compositionAt;
    }
};

RichEditPanel::RichEditPanel(HWND host, const RECT& rect, const LOGFONTW* font, COLORREF colour, RichEditNotify* sink)
    : m_host(host)
    , m_rect(rect)
{
    LOGFONTW stock {};
    // Without a font the desktop's GUI font is used. If that cannot be read either, the default
    // style stays and takes only the given colour.
    if (!font && GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof stock, &stock) == sizeof stock)
        font = &stock;
    m_defaultStyle = font ? StyleFromFont(*font, colour) : CharStyle {};
    if (!font)
        m_defaultStyle.colour = colour;
    m_text = RichText(m_defaultStyle);
    if (HDC screen = GetDC(nullptr)) {
        m_dpi = GetDeviceCaps(screen, LOGPIXELSY);
        ReleaseDC(nullptr, screen);
    }
    m_sink = sink;
}

RichEditPanel::~RichEditPanel()
{
    // Cleared first, so that nothing in the teardown can call back into the owner.
    m_sink = nullptr;
    // The capture is given back only if the host still holds it; another window may have taken it
    // since.
    if (m_capture && GetCapture() == m_host)
        ReleaseCapture();
    if (m_caretCreated)
        DestroyCaret();
}

bool RichEditPanel::SetNotify(RichEditNotify* sink)
{
    // A null sink is refused and the current one stays; DetachNotify is the way to remove it.
    if (!sink)
        return false;
    m_sink = sink;
    return true;
}

void RichEditPanel::DetachNotify(RichEditNotify* sink)
{
    // Only the sink now in place can be detached, so an earlier owner cannot cut off its
    // successor.
    if (m_sink == sink)
        m_sink = nullptr;
}

void RichEditPanel::Notify(UINT code, void* data)
{
    // Draw turns notifications off while it swaps in a temporary rectangle and layout, so the
    // owner never hears of those.
    if (m_notifications && m_sink)
        m_sink->OnRichEditNotify(code, data, m_caret);
}

// Pixels per point. At 96 pixels per inch and 150 percent this is 96 / 72 * 96 / 64 = 2. The final
// rendering ignores the zoom.
double RichEditPanel::Scale() const
{
    // A desktop that reported no resolution is taken as 96 pixels per inch.
    const double dpi = m_dpi > 0 ? m_dpi : 96;
    const double zoom = m_final ? 1.0 : double(m_zoomNumerator) / kZoomDenominator;
    return dpi / 72.0 * zoom;
}

// ---- content ----

void RichEditPanel::SetText(std::u16string_view text)
{
    std::u16string story(text);
    // Line feeds of plain text become paragraph marks.
    story.erase(std::remove(story.begin(), story.end(), u'\n'), story.end());
    m_text.SetText(story);
    // The alignment last chosen through SetAlignment carries over to the new text.
    if (m_defaultAlignment != Alignment::Left)
        m_text.SetAlignment(0, m_text.GetLength(), m_defaultAlignment);
    // Set before Changed, which places the caret and needs a position in the new text.
    m_anchor = m_caretPos = 0;
    Changed();
}

std::u16string RichEditPanel::GetText() const
{
    return m_text.GetText();
}

std::u16string RichEditPanel::GetRtf() const
{
    const std::string rtf = WriteRtf(m_text);
    // One UTF-16 unit per RTF byte; SetRtf narrows them back with its 0xFF mask.
    return std::u16string(rtf.begin(), rtf.end());
}

bool RichEditPanel::SetRtf(const std::u16string& rtf)
{
    std::string bytes(rtf.size(), '\0');
    std::transform(rtf.begin(), rtf.end(), bytes.begin(), [](char16_t c) { return static_cast<char>(c & 0xFF); });
    std::optional<RichText> read = ReadRtf(bytes, m_defaultStyle);
    // Parsing goes into a separate object, so input that cannot be read leaves content, caret and
    // layout as they were.
    if (!read)
        return false;
    m_text = std::move(*read);
    m_anchor = m_caretPos = 0;
    Changed();
    return true;
}

void RichEditPanel::SetContent(RichText text)
{
    m_text = std::move(text);
    m_anchor = m_caretPos = 0;
    Changed();
}

std::pair<size_t, size_t> RichEditPanel::GetSelection() const
{
    // The anchor may lie on either side of the caret, depending on the direction of selecting;
    // callers get the pair in order.
    return { std::min(m_anchor, m_caretPos), std::max(m_anchor, m_caretPos) };
}

// The end becomes the caret and the start the anchor, so passing a start above the end selects
// backwards. Both are cut to the text's length.
void RichEditPanel::SetSelection(size_t start, size_t end)
{
    const size_t length = m_text.GetLength();
    m_anchor = std::min(start, length);
    m_caretPos = std::min(end, length);
    UpdateCaret();
    Invalidate();
    Notify(kSelectionChange, nullptr);
}

void RichEditPanel::SelectAll()
{
    SetSelection(0, m_text.GetLength());
}

// The setters that take signed ranges resolve them here, against the current selection and length,
// so they agree on what a given pair means.
std::pair<size_t, size_t> RichEditPanel::Range(long start, long end) const
{
    return RichText::ResolveRange(start, end, GetSelection(), m_text.GetLength());
}

void RichEditPanel::SetAlignment(Alignment alignment)
{
    // Remembered beyond this selection, for the text that SetText brings in later.
    m_defaultAlignment = alignment;
    const auto [start, end] = GetSelection();
    m_text.SetAlignment(start, end, alignment);
    Changed();
}

void RichEditPanel::SetAlignment(long start, long end, Alignment alignment)
{
    m_defaultAlignment = alignment;
    const auto [s, e] = Range(start, end);
    m_text.SetAlignment(s, e, alignment);
    Changed();
}

void RichEditPanel::SetRangeFont(long start, long end, const LOGFONTW* font, COLORREF colour)
{
    const auto [s, e] = Range(start, end);
    // A null font changes the colour alone. Otherwise the font's fields are copied one by one, and
    // the colour is set for both cases below.
    if (font) {
        const CharStyle from = StyleFromFont(*font, colour);
        m_text.ApplyStyle(s, e, [&](CharStyle& style) {
            style.face = from.face;
            style.points = from.points;
            style.underline = from.underline;
            style.bold = from.bold;
            style.strikeOut = from.strikeOut;
            style.italic = from.italic;
        });
    }
    m_text.SetTextColor(s, e, colour);
    Changed();
}

void RichEditPanel::SetFontName(long start, long end, const std::u16string& face)
{
    // The range is resolved before the edit and Changed comes after it; the setters below keep the
    // same order, since the layout still shows the old style until then.
    const auto [s, e] = Range(start, end);
    m_text.SetFontName(s, e, face);
    Changed();
}

void RichEditPanel::SetFontSize(long start, long end, unsigned size)
{
    const auto [s, e] = Range(start, end);
    // The caller's size is scaled by 1.2 in whole numbers: 10 becomes 12, and 9 becomes 10.
    m_text.SetFontSize(s, e, static_cast<int>(size * 12 / 10));
    Changed();
}

void RichEditPanel::SetBold(long start, long end, bool on)
{
    const auto [s, e] = Range(start, end);
    m_text.SetBold(s, e, on);
    Changed();
}

void RichEditPanel::SetUnderline(long start, long end, bool on)
{
    const auto [s, e] = Range(start, end);
    m_text.SetUnderline(s, e, on);
    Changed();
}

void RichEditPanel::SetItalic(long start, long end, bool on)
{
    const auto [s, e] = Range(start, end);
    m_text.SetItalic(s, e, on);
    Changed();
}

void RichEditPanel::SetStrikeOut(long start, long end, bool on)
{
    const auto [s, e] = Range(start, end);
    m_text.SetStrikeOut(s, e, on);
    Changed();
}

void RichEditPanel::SetTextColor(long start, long end, COLORREF colour)
{
    const auto [s, e] = Range(start, end);
    m_text.SetTextColor(s, e, colour);
    Changed();
}

// ---- layout ----

const RichEditPanel::Layout& RichEditPanel::GetLayout() const
{
    // The returned reference lasts until m_layout is next reset or replaced, so it must not be
    // held across an edit.
    if (m_layout)
        return *m_layout;
    auto layout = std::make_unique<Layout>();
    const double scale = Scale();
    // A rectangle without width still lays out at one pixel, as a negative width would turn
    // wrapping off in pango.
    const int width = std::max<int>(1, m_rect.right - m_rect.left);

    // The display text: the story with the syllable being composed at the caret.
    const bool composing = !m_final && !m_composition.empty();
    std::vector<TextRun> runs;
    size_t at = 0;
    const size_t insertAt = composing ? std::min(m_caretPos, m_text.GetLength()) : 0;
    bool inserted = !composing;
    // The composed text looks like the character before the caret, as typed text does in
    // ReplaceSelection, with an underline added. An empty story has no such character and gives
    // its default style.
    CharStyle compositionStyle = m_text.StyleAt(insertAt > 0 ? insertAt - 1 : 0);
    if (m_text.GetLength() == 0)
        compositionStyle = m_text.GetDefaultStyle();
    compositionStyle.underline = true;
    for (const TextRun& run : m_text.GetRuns()) {
        // The run's end is excluded, so a caret between two runs falls to the second. With runs
        // "abc" and "de" and the caret at 4, the second is cut after one unit into "d", the
        // composition and "e". A cut of 0 adds no empty piece.
        if (!inserted && insertAt >= at && insertAt < at + run.text.size()) {
            const size_t cut = insertAt - at;
            if (cut)
                runs.push_back({ run.text.substr(0, cut), run.style });
            runs.push_back({ m_composition, compositionStyle });
            runs.push_back({ run.text.substr(cut), run.style });
            inserted = true;
        } else {
            runs.push_back(run);
        }
        at += run.text.size();
    }
    // A caret at the story's end lies in no run, nor does one in an empty story; the composition
    // then goes last.
    if (!inserted)
        runs.push_back({ m_composition, compositionStyle });
    if (composing) {
        layout->compositionAt = insertAt;
        layout->compositionLength = m_composition.size();
    }

    // Held to the end of the method, because the pango context is shared. HitTest, CaretRect and
    // Draw fetch the layout before they lock, since a rebuild takes this lock itself.
    auto lock = gdi::text::Lock();
    PangoContext* context = gdi::text::Context();
    // Split the runs into paragraphs.
    struct Piece {
        std::u16string text;
        CharStyle style;
    };
    // Begins with one paragraph, so even an empty story gets a layout and a caret height. HitTest
    // and CaretRect index the list on that ground.
    std::vector<std::vector<Piece>> paragraphs(1);
    for (const TextRun& run : runs) {
        size_t from = 0;
        for (;;) {
            const size_t mark = run.text.find(RichText::kParagraph, from);
            const size_t stop = mark == std::u16string::npos ? run.text.size() : mark;
            if (stop > from)
                paragraphs.back().push_back({ run.text.substr(from, stop - from), run.style });
            if (mark == std::u16string::npos)
                break;
            // Each mark opens a new paragraph, so a mark at the very end leaves an empty last one
            // for the caret to stand in.
            paragraphs.emplace_back();
            from = mark + 1;
        }
    }
    size_t start = 0;
    int top = 0;
    for (size_t i = 0; i < paragraphs.size(); ++i) {
        Layout::Paragraph p;
        p.start = start;
        p.layout = pango_layout_new(context);
        std::string utf8;
        PangoAttrList* attrs = pango_attr_list_new();
        for (const Piece& piece : paragraphs[i]) {
            const size_t from = utf8.size();
            for (size_t k = 0; k < piece.text.size(); ++k) {
                p.byteOf.push_back(utf8.size());
                // Both halves of a surrogate pair are converted together, as neither is a
                // character alone. The second half is given the offset behind the pair: "a", a
                // pair and "b" yield 0, 1, 5, 5, and the end adds 6.
                const size_t n = (k + 1 < piece.text.size() && !IsLowSurrogate(piece.text[k]) && IsLowSurrogate(piece.text[k + 1])) ? 2 : 1;
                utf8 += win32::ToUtf8(std::u16string_view(piece.text).substr(k, n));
                if (n == 2) {
                    p.byteOf.push_back(utf8.size());
                    ++k;
                }
            }
            const size_t to = utf8.size();
            AddAttribute(attrs, pango_attr_font_desc_new(Describe(piece.style, scale)), from, to);
            const COLORREF c = piece.style.colour;
            // 257 stretches 8-bit channels to pango's 16 bits: 255 * 257 = 65535.
            AddAttribute(attrs, pango_attr_foreground_new(GetRValue(c) * 257, GetGValue(c) * 257, GetBValue(c) * 257), from, to);
            if (piece.style.underline)
                AddAttribute(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE), from, to);
            if (piece.style.strikeOut)
                AddAttribute(attrs, pango_attr_strikethrough_new(TRUE), from, to);
            p.length += piece.text.size();
        }
        // The entry for the end makes byteOf[length] valid, which a caret or selection at the
        // paragraph's end relies on.
        p.byteOf.push_back(utf8.size());
        // An empty paragraph takes its height from the style at its place.
        const CharStyle lineStyle = m_text.StyleAt(layout->FromDisplay(p.start));
        PangoFontDescription* base = Describe(p.length ? paragraphs[i].front().style : lineStyle, scale);
        pango_layout_set_font_description(p.layout, base);
        pango_font_description_free(base);
        pango_layout_set_text(p.layout, utf8.c_str(), static_cast<int>(utf8.size()));
        pango_layout_set_attributes(p.layout, attrs);
        pango_attr_list_unref(attrs);
        // Wrapping happens between words, or inside a word that is wider than the line.
        pango_layout_set_width(p.layout, width * PANGO_SCALE);
        pango_layout_set_wrap(p.layout, PANGO_WRAP_WORD_CHAR);
        // Alignment is stored by story paragraph, so the display position is mapped back before
        // the lookup.
        const size_t paragraphIndex = m_text.ParagraphOf(layout->FromDisplay(p.start));
        pango_layout_set_alignment(p.layout, PangoAlign(m_text.GetAlignment(paragraphIndex)));
        PangoRectangle logical {};
        // The logical extents include line spacing, so blank lines take up room and paragraphs
        // stack without overlap.
        pango_layout_get_pixel_extents(p.layout, nullptr, &logical);
        p.top = top;
        p.height = logical.height;
        top += logical.height;
        // One more for the paragraph mark, which belongs to no layout but does count as a
        // position.
        start += p.length + 1;
        layout->paragraphs.push_back(std::move(p));
    }
    layout->height = top;
    m_layout = std::move(layout);
    return *m_layout;
}

int RichEditPanel::GetContentHeight() const
{
    return GetLayout().height;
}

// A point outside the text goes to the nearest place: above it the first paragraph is used, below
// it the last. HandleKey relies on this for the Home and End keys.
size_t RichEditPanel::HitTest(POINT point) const
{
    const Layout& layout = GetLayout();
    const int y = point.y - m_rect.top;
    size_t i = 0;
    while (i + 1 < layout.paragraphs.size() && y >= layout.paragraphs[i].top + layout.paragraphs[i].height)
        ++i;
    const Layout::Paragraph& p = layout.paragraphs[i];
    int index = 0;
    int trailing = 0;
    auto lock = gdi::text::Lock();
    // Far-off points are kept where the scaling to pango units cannot overflow.
    const int x = std::clamp<int>(point.x - m_rect.left, -kFarOff, kFarOff);
    // The y is held inside the paragraph, so points below the last line still land on that line.
    pango_layout_xy_to_index(p.layout, x * PANGO_SCALE,
        std::clamp(y - p.top, 0, std::max(0, p.height - 1)) * PANGO_SCALE, &index, &trailing);
    // Turns pango's byte index into a unit index. Two Hangul syllables have offsets 0, 3, 6; a hit
    // on the right half of the second gives byte 3, hence unit 1, and trailing 1 moves it to 2,
    // behind the syllable.
    auto it = std::lower_bound(p.byteOf.begin(), p.byteOf.end(), static_cast<size_t>(index));
    size_t local = static_cast<size_t>(it - p.byteOf.begin());
    while (trailing-- > 0 && local < p.length)
        ++local;
    // The paragraph's end is the furthest a hit can go, so the caret never lands beyond the mark.
    return std::min(layout.FromDisplay(p.start + std::min(local, p.length)), m_text.GetLength());
}

RECT RichEditPanel::CaretRect(size_t position) const
{
    const Layout& layout = GetLayout();
    // The caret sits after the syllable being composed.
    size_t display = layout.ToDisplay(position);
    // While composing, the input method's own cursor decides where in the composition the caret
    // stands.
    if (layout.compositionLength && position == layout.compositionAt)
        display = layout.compositionAt + std::min<size_t>(m_compositionCursor, layout.compositionLength);
    const size_t i = layout.ParagraphOf(display);
    const Layout::Paragraph& p = layout.paragraphs[i];
    // The inner minimum keeps the unsigned subtraction from wrapping below zero.
    const size_t local = std::min(display - std::min(display, p.start), p.length);
    PangoRectangle strong {};
    auto lock = gdi::text::Lock();
    pango_layout_get_cursor_pos(p.layout, static_cast<int>(p.byteOf[local]), &strong, nullptr);
    const int x = m_rect.left + PANGO_PIXELS(strong.x);
    const int y = m_rect.top + p.top + PANGO_PIXELS(strong.y);
    // One pixel wide and at least one high, whatever the font reports.
    return { x, y, x + 1, y + std::max(1, PANGO_PIXELS(strong.height)) };
}

// ---- state changes ----

void RichEditPanel::Invalidate()
{
    // Without erasing the background first; the host repaints the area itself.
    if (m_host)
        InvalidateRect(m_host, &m_rect, FALSE);
}

void RichEditPanel::Changed()
{
    // Comes first, because the height below must be measured on the new content.
    m_layout.reset();
    const size_t length = m_text.GetLength();
    // An edit may have shortened the text, so both ends of the selection are pulled back inside
    // it.
    m_anchor = std::min(m_anchor, length);
    m_caretPos = std::min(m_caretPos, length);
    const int height = GetContentHeight();
    Invalidate();
    // The size request goes out before the caret moves, so the owner sees where the caret
    // stood when the line filled up.
    if (height != m_lastRequestedHeight) {
        // Stored before the call: if the owner answers with a change that leaves the height as it
        // is, no second request follows.
        m_lastRequestedHeight = height;
        RichEditResizeRequest request { { m_rect.left, m_rect.top, m_rect.right, m_rect.top + height } };
        Notify(kRequestResize, &request);
    }
    UpdateCaret();
}

// Sends the height even when it has not changed, unlike Changed.
void RichEditPanel::RequestResize()
{
    const int height = GetContentHeight();
    m_lastRequestedHeight = height;
    RichEditResizeRequest request { { m_rect.left, m_rect.top, m_rect.right, m_rect.top + height } };
    Notify(kRequestResize, &request);
}

void RichEditPanel::UpdateCaret()
{
    // An inactive panel shows no caret and keeps the last caretX.
    if (!m_active)
        return;
    const RECT r = CaretRect(m_caretPos);
    if (m_host) {
        // The system caret is made on first use and then only moved, until SetActive(false) or the
        // destructor destroys it.
        if (!m_caretCreated) {
            CreateCaret(m_host, nullptr, 1, r.bottom - r.top);
            ShowCaret(m_host);
            m_caretCreated = true;
        }
        SetCaretPos(r.left, r.top);
    }
    // Recorded without a host too, since Notify passes m_caret to the sink.
    m_caret.caretX = r.left;
}

void RichEditPanel::MoveCaret(size_t position, bool extend)
{
    m_caretPos = std::min(position, m_text.GetLength());
    // When extending, the anchor stays put and the selection grows or shrinks from it.
    if (!extend)
        m_anchor = m_caretPos;
    UpdateCaret();
    Invalidate();
    Notify(kSelectionChange, nullptr);
}

void RichEditPanel::ReplaceSelection(std::u16string_view text)
{
    const auto [start, end] = GetSelection();
    // Read before the deletion below: new text takes the style of the character in front of the
    // selection, or of the first one when the selection starts the story.
    const CharStyle style = m_text.GetLength() == 0 ? m_text.GetDefaultStyle()
                                                     : m_text.StyleAt(start > 0 ? start - 1 : 0);
    if (end > start)
        m_text.Delete(start, end);
    std::u16string insert(text);
    insert.erase(std::remove(insert.begin(), insert.end(), u'\n'), insert.end());
    // Counted after the deletion, so replaced text frees its own room. With 3 places left, a paste
    // of 5 units keeps the first 3.
    const size_t room = kMaxLength - std::min(kMaxLength, m_text.GetLength());
    if (insert.size() > room)
        insert.resize(room);
    if (!insert.empty())
        m_text.Insert(start, insert, style);
    // The caret goes behind what was really inserted, after line feeds and overflow were dropped.
    m_anchor = m_caretPos = start + insert.size();
    Changed();
    Notify(kSelectionChange, nullptr);
}

void RichEditPanel::SetActive(bool on)
{
    if (on == m_active)
        return;
    if (on) {
        // Set before UpdateCaret, which does nothing on an inactive panel.
        m_active = true;
        UpdateCaret();
    } else {
        // The selection collapses to its end, and an unfinished composition is thrown away along
        // with the layout that shows it.
        const size_t end = GetSelection().second;
        m_anchor = m_caretPos = end;
        m_composition.clear();
        m_layout.reset();
        if (m_capture && GetCapture() == m_host)
            ReleaseCapture();
        m_capture = false;
        if (m_caretCreated) {
            HideCaret(m_host);
            DestroyCaret();
            m_caretCreated = false;
        }
        // The panel is already inactive and its caret gone when the owner hears of the lost focus.
        m_active = false;
        Notify(kKillFocus, nullptr);
    }
    Invalidate();
}

void RichEditPanel::SetRect(const RECT& rect, int zoomPercent)
{
    m_rect = rect;
    // Rounded down to whole 64ths: 150 percent gives 96, and 33 percent gives 21.
    m_zoomNumerator = zoomPercent * kZoomDenominator / 100;
    m_layout.reset();
    // No resize request goes out from here; a caller that wants one at the new width or zoom calls
    // RequestResize.
    UpdateCaret();
}

bool RichEditPanel::ContainsPoint(POINT point) const
{
    // The right and bottom edges do not count as inside.
    return PtInRect(&m_rect, point) != FALSE;
}

// ---- drawing ----

void RichEditPanel::Draw(HDC dc, const RECT& rect, bool final)
{
    if (!dc || rect.right <= rect.left || rect.bottom <= rect.top)
        return;
    // The rectangle and layout may be temporary from here on, so notifications stay off until they
    // are put back.
    m_notifications = false;
    const RECT savedRect = m_rect;
    const bool savedFinal = m_final;
    std::unique_ptr<Layout> savedLayout;
    // Another rectangle or the final rendering needs its own layout. The screen's layout is set
    // aside rather than dropped, so printing or exporting does not cost it a rebuild.
    if (final || !EqualRect(&rect, &m_rect)) {
        savedLayout = std::move(m_layout);
        m_final = final;
        m_rect = rect;
    }
    const Layout& layout = GetLayout();

    gdi::DirectAccess access;
    if (gdi::BeginDirectAccess(dc, access) && access.view.top) {
        const gdi::SurfaceView& view = access.view;
        // cairo wants rows top-down; a bottom-up target is drawn through a copy.
        std::vector<uint8_t> copy;
        uint8_t* data = view.top;
        int stride = view.stride;
        // A negative stride marks rows stored from the bottom up.
        if (stride < 0) {
            stride = view.width * 4;
            copy.resize(static_cast<size_t>(stride) * view.height);
            for (int y = 0; y < view.height; ++y)
                std::memcpy(&copy[static_cast<size_t>(y) * stride], view.Row(y), static_cast<size_t>(stride));
            data = copy.data();
        }
        auto lock = gdi::text::Lock();
        cairo_surface_t* surface = cairo_image_surface_create_for_data(data, CAIRO_FORMAT_ARGB32, view.width, view.height, stride);
        cairo_t* cr = cairo_create(surface);
        if (access.clipped) {
            // The clip rectangles are applied before the translation, as they are in the surface's
            // own pixels.
            for (const RECT& c : access.clip)
                cairo_rectangle(cr, c.left, c.top, c.right - c.left, c.bottom - c.top);
            cairo_clip(cr);
        }
        // From here on the coordinates are those of the DC, as in the rectangle passed in.
        cairo_translate(cr, access.offset.x, access.offset.y);
        cairo_rectangle(cr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
        cairo_clip(cr);
        const auto [selStart, selEnd] = GetSelection();
        // The final rendering shows the text alone, and so does an inactive panel.
        const bool showSelection = !final && m_active && selEnd > selStart;
        for (const Layout::Paragraph& p : layout.paragraphs) {
            const double x = rect.left;
            const double y = rect.top + p.top;
            if (showSelection) {
                const size_t from = layout.ToDisplay(selStart);
                const size_t to = layout.ToDisplay(selEnd);
                // Cuts the selection to this paragraph and makes it relative. For start 4 and
                // length 2, a selection from 1 to 5 gives a = 0 here and b = 1 below.
                const size_t a = std::clamp(from, p.start, p.start + p.length) - p.start;
                // The paragraph mark is selected with the paragraph when the selection runs past it.
                const bool pastEnd = to > p.start + p.length;
                const size_t b = std::clamp(to, p.start, p.start + p.length) - p.start;
                if (b > a || (pastEnd && from <= p.start + p.length)) {
                    PangoLayoutIter* iter = pango_layout_get_iter(p.layout);
                    // Wrapped lines are highlighted one by one. The iterator already stands on the
                    // first, so the advance comes at the end.
                    do {
                        PangoLayoutLine* line = pango_layout_iter_get_line_readonly(iter);
                        int y0 = 0;
                        int y1 = 0;
                        pango_layout_iter_get_line_yrange(iter, &y0, &y1);
                        int* ranges = nullptr;
                        int count = 0;
                        // Yields pairs of left and right edges; text of mixed direction can give
                        // several on one line.
                        pango_layout_line_get_x_ranges(line, static_cast<int>(p.byteOf[a]),
                            static_cast<int>(p.byteOf[b]), &ranges, &count);
                        for (int k = 0; k < count; ++k)
                            cairo_rectangle(cr, x + double(ranges[2 * k]) / PANGO_SCALE, y + double(y0) / PANGO_SCALE,
                                double(ranges[2 * k + 1] - ranges[2 * k]) / PANGO_SCALE, double(y1 - y0) / PANGO_SCALE);
                        g_free(ranges);
                    } while (pango_layout_iter_next_line(iter));
                    pango_layout_iter_free(iter);
                    cairo_set_source_rgb(cr, kSelectionRgb[0], kSelectionRgb[1], kSelectionRgb[2]);
                    // Filled before the text is shown, so that the highlight lies behind it.
                    cairo_fill(cr);
                }
            }
            cairo_move_to(cr, x, y);
            pango_cairo_show_layout(cr, p.layout);
        }
        cairo_destroy(cr);
        // Cairo may hold back drawing; the flush puts it in memory before the rows are copied
        // back.
        cairo_surface_flush(surface);
        cairo_surface_destroy(surface);
        if (!copy.empty())
            for (int y = 0; y < view.height; ++y)
                std::memcpy(view.Row(y), &copy[static_cast<size_t>(y) * stride], static_cast<size_t>(stride));
        gdi::EndDirectAccess(dc);
    }

    // There may have been no earlier layout to save, so a changed flag or rectangle is reason
    // enough to restore. Otherwise the temporary layout would remain as the screen's. When nothing
    // was swapped, the layout just built is kept.
    if (savedLayout || m_final != savedFinal || !EqualRect(&m_rect, &savedRect)) {
        m_layout = std::move(savedLayout);
        m_final = savedFinal;
        m_rect = savedRect;
    }
    m_notifications = true;
}

// ---- input ----

bool RichEditPanel::AcceptsMessage(UINT message, LPARAM lParam) const
{
    if (!m_active)
        return false;
    if (message >= kMouseFirst && message <= kMouseLast) {
        const POINT point = PointOf(lParam);
        if (ContainsPoint(point)) {
            if (message == WM_LBUTTONDOWN)
                return true;
            if (message == kWheel)
                return false;
        }
        // During a drag, moves and the release are taken outside the rectangle too, so a selection
        // can go on past the edge and does end.
        return m_capture && message >= WM_MOUSEMOVE && message <= WM_LBUTTONUP;
    }
    if (message >= kKeyFirst && message <= kKeyLast)
        return true;
    if (message >= kImeWindowFirst && message <= kImeWindowLast)
        return true;
    return message == WM_IME_STARTCOMPOSITION || message == WM_IME_ENDCOMPOSITION || message == WM_IME_COMPOSITION;
}

// Returns 0 for a message the panel does not take, so the caller can deal with it, and 1 for mouse
// and key messages it consumed.
LRESULT RichEditPanel::SendToTextServices(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!AcceptsMessage(message, lParam))
        return 0;
    if (message >= kMouseFirst && message <= kMouseLast) {
        // A mere move leaves the flag alone; other mouse messages mean that Enter was not the last
        // thing done.
        if (message != WM_MOUSEMOVE)
            m_caret.lastKeyEnter = false;
        HandleMessage(message, wParam, lParam);
        return 1;
    }
    if (message >= kKeyFirst && message <= kKeyLast) {
        // Set before the handling, because an edit may send a resize request that hands this flag
        // to the owner. 13 is Enter both as a key and as the character that follows it.
        m_caret.lastKeyEnter = wParam == 13;
        HandleMessage(message, wParam, lParam);
        return 1;
    }
    return HandleIme(message, lParam);
}

LRESULT RichEditPanel::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_LBUTTONDOWN: {
        const bool shift = (wParam & MK_SHIFT) != 0;
        // A plain click sets anchor and caret together; with Shift the old anchor stays and the
        // selection reaches to the click.
        MoveCaret(HitTest(PointOf(lParam)), shift);
        if (m_host)
            SetCapture(m_host);
        m_capture = true;
        return 1;
    }
    case WM_MOUSEMOVE:
        // Extends from the anchor that the button press set.
        if (m_capture)
            MoveCaret(HitTest(PointOf(lParam)), true);
        return 1;
    case WM_LBUTTONUP:
        if (m_capture && GetCapture() == m_host)
            ReleaseCapture();
        // Cleared even if another window has taken the capture, or later moves would go on
        // selecting.
        m_capture = false;
        return 1;
    case WM_KEYDOWN:
        return HandleKey(static_cast<UINT>(wParam));
    case WM_CHAR:
        return HandleChar(static_cast<UINT>(wParam));
    default:
        return 1;
    }
}

LRESULT RichEditPanel::HandleKey(UINT key)
{
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    const bool control = GetKeyState(VK_CONTROL) < 0;
    const std::u16string text = m_text.GetText();
    const size_t length = text.size();
    const auto [start, end] = GetSelection();
    // Steps back over a whole character: with a surrogate pair at 1 and 2, position 3 goes to 1,
    // and next goes from 1 to 3.
    auto previous = [&](size_t at) {
        if (at == 0)
            return size_t(0);
        --at;
        if (at > 0 && IsLowSurrogate(text[at]))
            --at;
        return at;
    };
    auto next = [&](size_t at) {
        if (at >= length)
            return length;
        ++at;
        if (at < length && IsLowSurrogate(text[at]))
            ++at;
        return at;
    };
    switch (key) {
    case VK_LEFT:
        // An arrow without Shift first collapses a selection to the edge on its side, without
        // moving further.
        if (!shift && end > start)
            MoveCaret(start, false);
        else
            MoveCaret(control ? m_text.WordAt(previous(m_caretPos)).first : previous(m_caretPos), shift);
        return 1;
    case VK_RIGHT:
        if (!shift && end > start)
            MoveCaret(end, false);
        else
            MoveCaret(control ? m_text.WordAt(m_caretPos).second : next(m_caretPos), shift);
        return 1;
    case VK_UP:
    case VK_DOWN: {
        const RECT caret = CaretRect(m_caretPos);
        // Aims one pixel beyond the caret's line at the same x and lets HitTest find the place
        // there. Above the first line that means the start of the text, below the last its end.
        const int y = key == VK_UP ? caret.top - 1 : caret.bottom + 1;
        if (y < m_rect.top)
            MoveCaret(0, shift);
        else if (y >= m_rect.top + GetContentHeight())
            MoveCaret(length, shift);
        else
            MoveCaret(HitTest({ caret.left, y }), shift);
        return 1;
    }
    case VK_HOME:
    case VK_END: {
        if (control) {
            MoveCaret(key == VK_HOME ? 0 : length, shift);
            return 1;
        }
        // The ends of the line the caret is on.
        const RECT caret = CaretRect(m_caretPos);
        // Halfway down the caret, with x one pixel outside the panel, HitTest returns the end of
        // that very line, even if it is a wrapped one.
        const int y = (caret.top + caret.bottom) / 2;
        MoveCaret(HitTest({ key == VK_HOME ? m_rect.left - 1 : m_rect.right + 1, y }), shift);
        return 1;
    }
    case VK_DELETE:
        // With nothing selected, the next character is selected first, so the deletion below
        // serves both cases. At the text's end there is nothing to remove.
        if (end == start && start < length)
            m_anchor = next(start);
        ReplaceSelection(u"");
        return 1;
    case 'A':
        if (control)
            SelectAll();
        return 1;
    case 'C':
    case 'X':
        if (control && end > start && OpenClipboard(m_host)) {
            const std::u16string part = text.substr(start, end - start);
            std::u16string plain;
            for (char16_t c : part) {
                // The clipboard's plain text format ends lines with CR LF.
                if (c == RichText::kParagraph)
                    plain += u"\r\n";
                else
                    plain += c;
            }
            EmptyClipboard();
            if (HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, (plain.size() + 1) * sizeof(char16_t))) {
                auto* out = static_cast<char16_t*>(GlobalLock(mem));
                std::copy(plain.begin(), plain.end(), out);
                out[plain.size()] = 0;
                GlobalUnlock(mem);
                // The clipboard owns the memory once this succeeds, so it is freed here only on
                // failure.
                if (!SetClipboardData(CF_UNICODETEXT, mem))
                    GlobalFree(mem);
            }
            CloseClipboard();
            if (key == 'X')
                ReplaceSelection(u"");
        }
        return 1;
    case 'V':
        if (control && OpenClipboard(m_host)) {
            std::u16string pasted;
            if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
                if (const auto* in = static_cast<const char16_t*>(GlobalLock(data))) {
                    // Reads up to the terminating zero and copies, as the memory belongs to the
                    // clipboard and must not be used after it is closed.
                    pasted = in;
                    GlobalUnlock(data);
                }
            }
            CloseClipboard();
            // An empty or missing text leaves the selection as it is instead of deleting it.
            if (!pasted.empty())
                ReplaceSelection(pasted);
        }
        return 1;
    default:
        return 1;
    }
}

LRESULT RichEditPanel::HandleChar(UINT code)
{
    // Backspace arrives here as a character, not through HandleKey.
    if (code == VK_BACK) {
        const auto [start, end] = GetSelection();
        if (end == start) {
            if (start == 0)
                return 1;
            const std::u16string text = m_text.GetText();
            size_t from = start - 1;
            if (from > 0 && IsLowSurrogate(text[from]))
                --from;
            // Selects the character before the caret, both halves of a pair included, and lets the
            // replacement delete it.
            m_anchor = from;
        }
        ReplaceSelection(u"");
        return 1;
    }
    if (code == '\r') {
        ReplaceSelection(std::u16string(1, RichText::kParagraph));
        return 1;
    }
    // Other control characters (Ctrl+letters among them) type nothing.
    if (code < 0x20 || code == 0x7F)
        return 1;
    // One UTF-16 unit per message.
    ReplaceSelection(std::u16string(1, static_cast<char16_t>(code)));
    return 1;
}

LRESULT RichEditPanel::HandleIme(UINT message, LPARAM lParam)
{
    auto read = [this](DWORD index) {
        std::u16string text;
        HIMC imc = ImmGetContext(m_host);
        if (!imc)
            return text;
        // Asked twice: the first call gives the size in bytes, the second the text. One Hangul
        // syllable is 2 bytes, so one unit. An error is negative and gives an empty string, as
        // does a missing input context.
        const LONG bytes = ImmGetCompositionStringW(imc, index, nullptr, 0);
        if (bytes > 0) {
            text.resize(static_cast<size_t>(bytes) / sizeof(char16_t));
            ImmGetCompositionStringW(imc, index, text.data(), static_cast<DWORD>(bytes));
        }
        ImmReleaseContext(m_host, imc);
        return text;
    };
    switch (message) {
    case WM_IME_STARTCOMPOSITION: {
        // The syllable replaces the selection.
        const auto [start, end] = GetSelection();
        if (end > start)
            ReplaceSelection(u"");
        m_composition.clear();
        return 1;
    }
    case WM_IME_COMPOSITION:
        // The result is handled before the new composition, since one message can carry both: the
        // finished syllable goes into the story, and the next one is then composed behind it.
        if (lParam & GCS_RESULTSTR) {
            const std::u16string result = read(GCS_RESULTSTR);
            // Cleared before the insertion, or the layout would show the syllable twice.
            m_composition.clear();
            m_layout.reset();
            ReplaceSelection(result);
        }
        if (lParam & GCS_COMPSTR) {
            m_composition = read(GCS_COMPSTR);
            // The cursor stands at the end unless the input method reports another place, which is
            // kept within the text.
            m_compositionCursor = static_cast<int>(m_composition.size());
            if (lParam & GCS_CURSORPOS) {
                HIMC imc = ImmGetContext(m_host);
                if (imc) {
                    const LONG cursor = ImmGetCompositionStringW(imc, GCS_CURSORPOS, nullptr, 0);
                    if (cursor >= 0)
                        m_compositionCursor = std::min<int>(cursor, static_cast<int>(m_composition.size()));
                    ImmReleaseContext(m_host, imc);
                }
            }
            Changed();
        }
        return 1;
    case WM_IME_ENDCOMPOSITION:
        // Text still being composed at this point was never committed, so it disappears and the
        // layout closes the gap.
        if (!m_composition.empty()) {
            m_composition.clear();
            Changed();
        }
        return 1;
    default:
        return 0;
    }
}

LRESULT RichEditPanel::OnMouseMove(UINT flags, POINT point)
{
    // A third click counts only near the double click; drifting too far on either axis ends the
    // wait.
    if (std::abs(point.x - m_doubleClickPoint.x) > kTripleClickSlop
        || std::abs(point.y - m_doubleClickPoint.y) > kTripleClickSlop)
        m_triplePending = false;
    return SendToTextServices(WM_MOUSEMOVE, flags, PackPoint(point));
}

LRESULT RichEditPanel::OnLButtonDown(UINT flags, POINT point, bool allowTripleClick)
{
    // The click goes through first, setting caret and capture. A third click then selects
    // everything over that, which would be undone in the other order.
    const LRESULT result = SendToTextServices(WM_LBUTTONDOWN, flags, PackPoint(point));
    if (allowTripleClick && m_triplePending) {
        SelectAll();
        m_triplePending = false;
        return 1;
    }
    return result;
}

LRESULT RichEditPanel::OnLButtonUp(UINT flags, POINT point)
{
    return SendToTextServices(WM_LBUTTONUP, flags, PackPoint(point));
}

LRESULT RichEditPanel::OnLButtonDblClk(UINT flags, POINT point, bool selectWord)
{
    if (selectWord && m_active) {
        // The caret already stands at the clicked place, put there by the button press that comes
        // before a double click.
        const auto [start, end] = m_text.WordAt(m_caretPos);
        SetSelection(start, end);
        m_triplePending = true;
        m_doubleClickPoint = point;
    }
    return SendToTextServices(WM_LBUTTONDBLCLK, flags, PackPoint(point));
}

LRESULT RichEditPanel::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    // Typing between the clicks ends the wait for a third.
    m_triplePending = false;
    return SendToTextServices(WM_KEYDOWN, key, PackKey(repeat, flags));
}

LRESULT RichEditPanel::OnKeyUp(UINT key, UINT repeat, UINT flags)
{
    return SendToTextServices(WM_KEYUP, key, PackKey(repeat, flags));
}

LRESULT RichEditPanel::OnChar(UINT code, UINT repeat, UINT flags)
{
    return SendToTextServices(WM_CHAR, code, PackKey(repeat, flags));
}

LRESULT RichEditPanel::ForwardImeMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The same filter applies: an inactive panel, or a message outside the accepted ranges, gives
    // 0.
    return SendToTextServices(message, wParam, lParam);
}

} // namespace editor::tools
