/*
 * Draws and measures UTF-16 text with pango and cairo, from single strings to wrapped, aligned and
 * shortened paragraphs. The text becomes UTF-8 with a map of byte offsets, is laid out by a Line,
 * rendered into a coverage mask and painted in the DC's text colour. Measuring and drawing share
 * the Line class, so they agree on widths. The functions that lay out text take text::Lock before
 * touching fonts or layouts and hold it until they return. DrawTextExW works in stages whose order
 * matters: prefixes, paragraphs, wrapping, ellipses, measuring, drawing.
 */
#include "CairoHandles.h"
#include "FontData.h"

#include "gdi/TextEngine.h"
#include "winutf.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace gdi {

namespace {

// UTF-8 of a UTF-16 run with the byte offset of every code unit (and of the end).
std::string ToUtf8Mapped(std::u16string_view s, std::vector<int>& offsets)
{
    std::string out;
    // One entry more than there are code units, so the end of the text has an offset too and a
    // range can be closed with offsets[i + 1].
    offsets.assign(s.size() + 1, 0);
    for (size_t i = 0; i < s.size(); ++i) {
        offsets[i] = static_cast<int>(out.size());
        char32_t c = s[i];
        // Joins a surrogate pair into one code point: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
        // 0x1F600. Both halves get the same offset, as there is no UTF-8 position inside a
        // character; at the start of a text the offsets are 0, 0 and then 4.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            offsets[i + 1] = offsets[i];
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            // A surrogate without its partner has no valid UTF-8 form, so the replacement
            // character stands in and the output stays valid for pango.
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            // Six bits go into each continuation byte and the rest into the lead byte: U+AC00
            // becomes EA B0 80.
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    offsets[s.size()] = static_cast<int>(out.size());
    return out;
}

struct LayoutOptions {
    int underlineFrom { -1 }; // UTF-16 index of a prefix-underlined character
    int tabWidth { 0 }; // pixels between tab stops, 0 for pango's default
    // Extra pixels of spacing per character, taken from the DC.
    int charExtra { 0 };
};

// One line of text in a font: a pango layout and its character positions.
class Line {
public:
    Line(FontData& data, const LOGFONTW& lf, std::u16string_view text, const LayoutOptions& options = {})
    {
        // Must come first, since the attributes below need the byte offsets.
        m_utf8 = ToUtf8Mapped(text, m_offsets);
        m_layout = pango_layout_new(text::Context(lf.lfQuality != NONANTIALIASED_QUALITY));
        pango_layout_set_single_paragraph_mode(m_layout, TRUE);
        pango_layout_set_font_description(m_layout, data.description);
        pango_layout_set_text(m_layout, m_utf8.c_str(), static_cast<int>(m_utf8.size()));
        // The list takes ownership of the attributes inserted into it, and the layout keeps its
        // own reference to the list, so one unref after setting it is enough.
        PangoAttrList* attrs = pango_attr_list_new();
        if (lf.lfUnderline)
            pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
        if (lf.lfStrikeOut)
            pango_attr_list_insert(attrs, pango_attr_strikethrough_new(TRUE));
        if (options.charExtra)
            pango_attr_list_insert(attrs, pango_attr_letter_spacing_new(options.charExtra * PANGO_SCALE));
        if (options.underlineFrom >= 0 && options.underlineFrom < static_cast<int>(text.size())) {
            PangoAttribute* u = pango_attr_underline_new(PANGO_UNDERLINE_SINGLE);
            // Pango counts in UTF-8 bytes, so the UTF-16 index goes through the offset map.
            u->start_index = static_cast<guint>(m_offsets[options.underlineFrom]);
            int next = options.underlineFrom + 1;
            // Moves past the second half of a surrogate pair, which has the same offset; stopping
            // there would give an empty range and no underline. The extra entry at the end keeps
            // next in range.
            while (next < static_cast<int>(text.size()) && m_offsets[next] == m_offsets[options.underlineFrom])
                ++next;
            u->end_index = static_cast<guint>(m_offsets[next]);
            pango_attr_list_insert(attrs, u);
        }
        pango_layout_set_attributes(m_layout, attrs);
        pango_attr_list_unref(attrs);
        if (options.tabWidth > 0) {
            // One stop, given in pixels; pango repeats its distance for later tabs.
            PangoTabArray* tabs = pango_tab_array_new_with_positions(1, TRUE, PANGO_TAB_LEFT, options.tabWidth);
            pango_layout_set_tabs(m_layout, tabs);
            pango_tab_array_free(tabs);
        }
        PangoRectangle logical;
        pango_layout_get_pixel_extents(m_layout, &m_ink, &logical);
        m_width = logical.width;
        // Pango reports the baseline in its own units. The fraction is kept so that RenderLine can
        // place the text exactly.
        m_baseline = pango_layout_get_baseline(m_layout) / static_cast<double>(PANGO_SCALE);
    }
    ~Line() { g_object_unref(m_layout); }
    // Not copyable, because both copies would release the same layout.
    Line(const Line&) = delete;
    Line& operator=(const Line&) = delete;

    int width() const { return m_width; }
    PangoLayout* layout() const { return m_layout; }
    const PangoRectangle& ink() const { return m_ink; }
    double baseline() const { return m_baseline; }

    // x of every UTF-16 boundary, 0 .. size.
    std::vector<int> Positions() const
    {
        std::vector<int> xs(m_offsets.size(), 0);
        PangoLayoutLine* line = pango_layout_get_line_readonly(m_layout, 0);
        for (size_t i = 1; i < m_offsets.size(); ++i) {
            // The end takes the measured width, so the last position always agrees with width().
            if (i + 1 == m_offsets.size()) {
                xs[i] = m_width;
                continue;
            }
            int x = 0;
            pango_layout_line_index_to_x(line, m_offsets[i], FALSE, &x);
            xs[i] = static_cast<int>(std::lround(x / static_cast<double>(PANGO_SCALE)));
        }
        // Rounding or right-to-left runs could make a position smaller than the one before. The
        // running maximum rules that out, and the fitting and wrapping loops depend on it.
        for (size_t i = 1; i < xs.size(); ++i)
            xs[i] = std::max(xs[i], xs[i - 1]);
        return xs;
    }

private:
    std::string m_utf8;
    std::vector<int> m_offsets;
    PangoLayout* m_layout { nullptr };
    PangoRectangle m_ink {};
    int m_width { 0 };
    double m_baseline { 0 };
};

FontData& FontOf(DC& dc)
{
    // Without a selected font the default one is used. LogFontOf must make the same choice, or the
    // layout and its attributes would come from different fonts.
    Font* f = dc.state.font ? dc.state.font.get() : DefaultFont().get();
    return Realize(*f);
}

const LOGFONTW& LogFontOf(DC& dc)
{
    return dc.state.font ? dc.state.font->logfont : DefaultFont()->logfont;
}

void FillTargetRect(DC& dc, RECT r, COLORREF color, const RECT* clip)
{
    // An empty overlap means there is nothing to paint. The DC's raster operation plays no part in
    // the fill.
    if (clip && !IntersectRect(&r, &r, clip))
        return;
    Paint p;
    p.color = PixelFromColor(color);
    PaintRegion(dc, RegionData::FromRect(r), p);
}

// Draws a line with its cell top-left at target (x, top); `clip` in target coordinates.
void RenderLine(DC& dc, const Line& line, const FontData& data, int x, int top, const RECT* clip)
{
    // Pango places a layout by its top edge, GDI by the font's ascent, so the origin is chosen to
    // bring the baselines together. With an ascent of 12 and a layout baseline of 14.5, the layout
    // starts 2.5 pixels above the cell. Text that falls back to a taller font thus keeps its
    // baseline.
    double originY = top + data.ascent - line.baseline();
    const PangoRectangle& ink = line.ink();
    // The union of the character cell and the ink box, because slanted or accented glyphs can
    // reach outside the cell. Two pixels on each side leave room for smoothing.
    RECT bounds { x + std::min(ink.x, 0) - 2, top + std::min(0, static_cast<int>(originY) - top + ink.y) - 2,
        x + std::max(ink.x + ink.width, line.width()) + 2,
        top + std::max(data.height, static_cast<int>(originY) - top + ink.y + ink.height) + 2 };
    if (clip && !IntersectRect(&bounds, &bounds, clip))
        return;
    RECT clipBox = dc.EffectiveClip().Bounds();
    if (!IntersectRect(&bounds, &bounds, &clipBox))
        return;
    Mask mask;
    // From here the mask is limited to what can be seen, so long text in a small clip needs little
    // memory. mask is declared before the surface that writes into its data and therefore outlives
    // it.
    mask.rect = bounds;
    int w = bounds.right - bounds.left;
    int h = bounds.bottom - bounds.top;
    mask.stride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, w);
    mask.data.assign(static_cast<size_t>(mask.stride) * h, 0);
    CairoSurface surface(cairo_image_surface_create_for_data(mask.data.data(), CAIRO_FORMAT_A8, w, h, mask.stride));
    CairoContext context(cairo_create(surface.Get()));
    cairo_t* cr = context.Get();
    cairo_translate(cr, -bounds.left, -bounds.top);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    cairo_move_to(cr, x, originY);
    pango_cairo_show_layout(cr, line.layout());
    // The context is let go and the surface flushed before the mask is read, so that all glyph
    // coverage has reached the buffer.
    context.Reset();
    cairo_surface_flush(surface.Get());
    Paint p;
    p.color = PixelFromColor(dc.state.textColor);
    PaintMask(dc, mask, p);
}

} // namespace

} // namespace gdi

using namespace gdi;

BOOL ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count, const INT* dx)
{
    auto dc = LookupDC(hdc);
    if (!dc || (count && !text))
        return FALSE;
    auto guard = text::Lock();
    RECT clipRect {};
    if (rect) {
        clipRect = { dc->DX(rect->left), dc->DY(rect->top), dc->DX(rect->right), dc->DY(rect->bottom) };
        // Comes before the test for an empty string, since callers use ETO_OPAQUE with no text
        // just to fill a rectangle.
        if (options & ETO_OPAQUE)
            FillTargetRect(*dc, clipRect, dc->state.bkColor, nullptr);
    }
    if (count == 0)
        return TRUE;
    FontData& data = FontOf(*dc);
    const LOGFONTW& lf = LogFontOf(*dc);
    std::u16string_view s(text, count);
    LayoutOptions lo;
    lo.charExtra = dc->state.charExtra;
    Line line(data, lf, s, lo);
    int width = line.width();
    // Given advances replace the measured width, for alignment and background as well as for
    // placing.
    if (dx) {
        width = 0;
        for (UINT i = 0; i < count; ++i)
            width += dx[i];
    }
    UINT align = dc->state.textAlign;
    bool updateCP = align & TA_UPDATECP;
    // With TA_UPDATECP the x and y arguments are ignored and the current position is used, so this
    // must precede the alignment.
    if (updateCP) {
        x = dc->state.position.x;
        y = dc->state.position.y;
    }
    int left = x;
    // TA_CENTER contains the bit of TA_RIGHT, so it is compared as a whole and tested first;
    // otherwise centred text would be taken for right-aligned. TA_BASELINE and TA_BOTTOM below are
    // related in the same way.
    if ((align & TA_CENTER) == TA_CENTER)
        left = x - width / 2;
    else if (align & TA_RIGHT)
        left = x - width;
    int top = y;
    if ((align & TA_BASELINE) == TA_BASELINE)
        top = y - data.ascent;
    else if (align & TA_BOTTOM)
        top = y - data.height;
    const RECT* clip = (rect && (options & ETO_CLIPPED)) ? &clipRect : nullptr;
    int tx = dc->DX(left);
    int ty = dc->DY(top);
    // With ETO_OPAQUE the rectangle given by the caller is the background, so the text cell is not
    // filled a second time.
    if (dc->state.bkMode == OPAQUE && !(options & ETO_OPAQUE))
        FillTargetRect(*dc, { tx, ty, tx + width, ty + data.height }, dc->state.bkColor, clip);
    if (!dx) {
        RenderLine(*dc, line, data, tx, ty, clip);
    } else {
        // Caller-given advances: each character placed on its own.
        int pos = tx;
        for (UINT i = 0; i < count; ++i) {
            // A surrogate pair is drawn as one character but uses two advances: with 8 and 0 the
            // next character starts 8 pixels on.
            size_t n = (i + 1 < count && s[i] >= 0xD800 && s[i] <= 0xDBFF) ? 2 : 1;
            Line one(data, lf, s.substr(i, n));
            RenderLine(*dc, one, data, pos, ty, clip);
            pos += dx[i];
            if (n == 2)
                pos += dx[++i];
        }
    }
    if (updateCP) {
        // Centred text leaves the position where it was. Right-aligned text moves it left by the
        // width, and left-aligned text moves it right, so the next string joins on.
        if ((align & TA_CENTER) == TA_CENTER) {
        } else if (align & TA_RIGHT) {
            dc->state.position.x = x - width;
        } else {
            dc->state.position.x = x + width;
        }
    }
    return TRUE;
}

BOOL TextOutW(HDC hdc, int x, int y, LPCWSTR text, int count)
{
    // A negative count would turn into a huge one in the unsigned parameter below.
    if (count < 0)
        return FALSE;
    return ExtTextOutW(hdc, x, y, 0, nullptr, text, static_cast<UINT>(count), nullptr);
}

BOOL GetTextExtentPoint32W(HDC hdc, LPCWSTR text, int count, SIZE* size)
{
    auto dc = LookupDC(hdc);
    if (!dc || !size || count < 0 || (count && !text))
        return FALSE;
    auto guard = text::Lock();
    FontData& data = FontOf(*dc);
    LayoutOptions lo;
    lo.charExtra = dc->state.charExtra;
    Line line(data, LogFontOf(*dc), std::u16string_view(text ? text : u"", static_cast<size_t>(count)), lo);
    size->cx = line.width();
    // The height belongs to the font, not to the string, so an empty string still reports a full
    // line.
    size->cy = data.height;
    return TRUE;
}

BOOL GetTextExtentExPointW(HDC hdc, LPCWSTR text, int count, int maxExtent, LPINT fit, LPINT dx, SIZE* size)
{
    auto dc = LookupDC(hdc);
    if (!dc || count < 0 || (count && !text))
        return FALSE;
    auto guard = text::Lock();
    FontData& data = FontOf(*dc);
    LayoutOptions lo;
    lo.charExtra = dc->state.charExtra;
    Line line(data, LogFontOf(*dc), std::u16string_view(text ? text : u"", static_cast<size_t>(count)), lo);
    std::vector<int> xs = line.Positions();
    int fits = 0;
    for (int i = 0; i < count; ++i) {
        // Distances are measured from the start of the string, not per character, and are stored
        // for the whole string even past maxExtent.
        if (dx)
            dx[i] = xs[static_cast<size_t>(i) + 1];
        // The second condition ends the count at the first character that does not fit. With ends
        // at 8, 16 and 24 and a limit of 20 the result is 2.
        if (xs[static_cast<size_t>(i) + 1] <= maxExtent && fits == i)
            fits = i + 1;
    }
    if (fit)
        *fit = fits;
    if (size)
        *size = { line.width(), data.height };
    return TRUE;
}

BOOL GetTextMetricsW(HDC hdc, TEXTMETRICW* tm)
{
    auto dc = LookupDC(hdc);
    if (!dc || !tm)
        return FALSE;
    auto guard = text::Lock();
    FontData& data = FontOf(*dc);
    const LOGFONTW& lf = LogFontOf(*dc);
    *tm = {};
    tm->tmHeight = data.height;
    tm->tmAscent = data.ascent;
    tm->tmDescent = data.descent;
    tm->tmInternalLeading = data.internalLeading;
    tm->tmExternalLeading = 0;
    tm->tmAveCharWidth = data.aveCharWidth;
    tm->tmMaxCharWidth = data.maxCharWidth;
    tm->tmWeight = data.weight;
    tm->tmDigitizedAspectX = 96;
    tm->tmDigitizedAspectY = 96;
    tm->tmFirstChar = 0x20;
    tm->tmLastChar = 0xFFFC;
    tm->tmDefaultChar = u'?';
    tm->tmBreakChar = u' ';
    tm->tmItalic = lf.lfItalic ? 1 : 0;
    tm->tmUnderlined = lf.lfUnderline ? 1 : 0;
    tm->tmStruckOut = lf.lfStrikeOut ? 1 : 0;
    // The "fixed pitch" bit is set for variable-pitch fonts, as in Windows.
    bool fixed = (lf.lfPitchAndFamily & 3) == FIXED_PITCH;
    // The low two bits of lfPitchAndFamily ask for a pitch; the high four name the family and are
    // passed on unchanged.
    tm->tmPitchAndFamily = static_cast<BYTE>(
        (fixed ? 0 : TMPF_FIXED_PITCH) | TMPF_VECTOR | TMPF_TRUETYPE | (lf.lfPitchAndFamily & 0xF0));
    tm->tmCharSet = lf.lfCharSet == DEFAULT_CHARSET ? HANGUL_CHARSET : lf.lfCharSet;
    return TRUE;
}

int GetTextFaceW(HDC hdc, int count, LPWSTR face)
{
    auto dc = LookupDC(hdc);
    if (!dc)
        return 0;
    std::u16string name = win32::FromUtf8(FaceOf(LogFontOf(*dc)));
    // Asked without a buffer, the result counts the terminator; with one it does not. A
    // five-letter name gives 6 here, and with room for 4 characters three are copied and 3 is
    // returned.
    if (!face)
        return static_cast<int>(name.size()) + 1;
    if (count <= 0)
        return 0;
    size_t n = std::min(name.size(), static_cast<size_t>(count - 1));
    std::copy_n(name.begin(), n, face);
    face[n] = 0;
    return static_cast<int>(n);
}

BOOL GetCharWidth32W(HDC hdc, UINT first, UINT last, LPINT widths)
{
    auto dc = LookupDC(hdc);
    // The range includes both ends, so widths needs last - first + 1 entries. The limit keeps one
    // call to 65536 characters, each of which needs its own layout.
    if (!dc || !widths || last < first || last - first > 0xFFFF)
        return FALSE;
    auto guard = text::Lock();
    FontData& data = FontOf(*dc);
    for (UINT c = first; c <= last; ++c) {
        char16_t ch[2];
        size_t n = 1;
        if (c >= 0x10000) {
            // Code points above 0xFFFF are split into a surrogate pair, the reverse of the step in
            // ToUtf8Mapped: 0x1F600 becomes D83D DE00.
            ch[0] = static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            ch[1] = static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
            n = 2;
        } else {
            ch[0] = static_cast<char16_t>(c);
        }
        Line line(data, LogFontOf(*dc), std::u16string_view(ch, n));
        widths[c - first] = line.width();
    }
    return TRUE;
}

BOOL GetCharWidthW(HDC hdc, UINT first, UINT last, LPINT widths)
{
    return GetCharWidth32W(hdc, first, last, widths);
}

// ---- DrawText -------------------------------------------------------------------------------

namespace {

bool IsSpace(char16_t c)
{
    // 0x3000 is the full-width space of East Asian text. These characters allow a break and are
    // dropped at the edges of wrapped lines.
    return c == u' ' || c == u'\t' || c == 0x3000;
}

// Korean separates words with spaces, so Hangul wraps at spaces like Latin text.
bool IsHangul(char16_t c)
{
    return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x3130 && c <= 0x318F) || (c >= 0xA960 && c <= 0xA97F)
        || (c >= 0xAC00 && c <= 0xD7FF) || (c >= 0xFFA0 && c <= 0xFFDC);
}

// Ideographs and kana may be broken between, as GDI breaks double-byte text.
bool IsBreakAnywhere(char16_t c)
{
    // The wide ranges also take in Hangul letters, such as 0x3130 to 0x318F and the half-width
    // ones from 0xFFA0, so Hangul has to be excluded explicitly.
    return ((c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF))
        && !IsHangul(c);
}

struct TextLine {
    std::u16string text;
    // UTF-16 index into text of the character to underline, or -1 for none.
    int underline { -1 };
};

// Removes '&' prefixes: "&&" is a literal '&', "&x" underlines x.
std::u16string StripPrefixes(std::u16string_view s, int& underline)
{
    std::u16string out;
    underline = -1;
    for (size_t i = 0; i < s.size(); ++i) {
        // The index is recorded in the output, where the '&' no longer counts: "Save &As" becomes
        // "Save As" with 5. If several characters are marked, the last one wins. A lone '&' at the
        // very end is dropped.
        if (s[i] == u'&' && i + 1 < s.size()) {
            ++i;
            if (s[i] != u'&')
                underline = static_cast<int>(out.size());
        } else if (s[i] == u'&') {
            continue;
        }
        out += s[i];
    }
    return out;
}

} // namespace

int DrawTextExW(HDC hdc, LPWSTR text, int count, RECT* rect, UINT format, DRAWTEXTPARAMS* params)
{
    auto dc = LookupDC(hdc);
    if (!dc || !rect || (!text && count != 0))
        return 0;
    auto guard = text::Lock();
    // A negative count means the text ends at its terminator. The check above has already refused
    // a null text with such a count.
    std::u16string_view input(text ? text : u"", count < 0 ? win32::WideLength(text) : static_cast<size_t>(count));
    FontData& data = FontOf(*dc);
    const LOGFONTW& lf = LogFontOf(*dc);
    int lineHeight = data.height;
    int leftMargin = params ? params->iLeftMargin : 0;
    int rightMargin = params ? params->iRightMargin : 0;
    int tabChars = (params && params->iTabLength > 0) ? params->iTabLength : 8;
    // With DT_TABSTOP the second byte of format holds the tab width in characters and takes
    // precedence over params; zero falls back to 8.
    if (format & DT_TABSTOP)
        tabChars = static_cast<int>((format >> 8) & 0xFF) ? static_cast<int>((format >> 8) & 0xFF) : 8;
    LayoutOptions lo;
    lo.tabWidth = (format & DT_EXPANDTABS) ? tabChars * data.aveCharWidth : 0;
    lo.charExtra = dc->state.charExtra;
    bool singleLine = format & DT_SINGLELINE;
    // Can be negative when the margins are wider than the rectangle; the ellipsis stage tests for
    // that.
    int maxWidth = rect->right - rect->left - leftMargin - rightMargin;

    int underline = -1;
    std::u16string body = (format & DT_NOPREFIX) ? std::u16string(input) : StripPrefixes(input, underline);
    // The '&' has been removed all the same; just the mark is dropped.
    if (format & DT_HIDEPREFIX)
        underline = -1;

    // Paragraphs, with the underlined character's position carried along.
    std::vector<TextLine> paragraphs;
    {
        TextLine current;
        for (size_t i = 0; i < body.size(); ++i) {
            char16_t c = body[i];
            // Tested before line breaks are handled, so the index is relative to the paragraph
            // being built.
            if (static_cast<int>(i) == underline)
                current.underline = static_cast<int>(current.text.size());
            if (c == u'\r' || c == u'\n') {
                // A single line leaves out line breaks and joins the parts. Otherwise a CR LF pair
                // counts as one break.
                if (singleLine)
                    continue;
                if (c == u'\r' && i + 1 < body.size() && body[i + 1] == u'\n')
                    ++i;
                paragraphs.push_back(std::move(current));
                // A moved-from line has unspecified text, and its underline index would carry
                // over, so it is reset.
                current = {};
                continue;
            }
            current.text += c;
        }
        // Added even when empty, so there is at least one line; an empty input is corrected after
        // measuring.
        paragraphs.push_back(std::move(current));
    }

    // Word wrapping by measured widths.
    std::vector<TextLine> lines;
    bool wrap = (format & DT_WORDBREAK) && !singleLine;
    for (auto& para : paragraphs) {
        if (!wrap || para.text.empty()) {
            lines.push_back(para);
            continue;
        }
        Line measured(data, lf, para.text, lo);
        if (measured.width() <= maxWidth) {
            lines.push_back(para);
            continue;
        }
        // The paragraph is measured once, and the width of a piece is the difference of two
        // positions, which saves a layout for each attempt.
        std::vector<int> xs = measured.Positions();
        size_t n = para.text.size();
        size_t start = 0;
        while (start < n) {
            // Zero can stand for "nothing fits" because a real end is at least start + 1.
            size_t best = 0; // end of the longest piece that fits, at a break opportunity
            for (size_t end = start + 1; end <= n; ++end) {
                bool breakHere = end == n || IsSpace(para.text[end]) || IsBreakAnywhere(para.text[end - 1])
                    || IsBreakAnywhere(para.text[end]) || (end > start && IsSpace(para.text[end - 1]));
                if (!breakHere)
                    continue;
                // Trailing spaces do not count towards the width, so they may hang over the edge.
                // At 10 pixels a character and 50 to fill, "ab cd ef" breaks after the second
                // space, and its first line is "ab cd", exactly 50 wide.
                size_t visibleEnd = end;
                while (visibleEnd > start && IsSpace(para.text[visibleEnd - 1]))
                    --visibleEnd;
                if (xs[visibleEnd] - xs[start] <= maxWidth)
                    best = end;
                else if (visibleEnd > start)
                    break;
            }
            if (best == 0) {
                // A word longer than the line: broken by characters for an edit control or when
                // it holds Hangul (broken between syllables), otherwise kept whole to overflow.
                size_t wordEnd = start + 1;
                while (wordEnd < n && !IsSpace(para.text[wordEnd]) && !IsBreakAnywhere(para.text[wordEnd]))
                    ++wordEnd;
                // At least one character is taken even if it is too wide; without that the loop
                // would never advance.
                size_t end = start + 1;
                if (format & DT_EDITCONTROL) {
                    while (end < n && xs[end + 1] - xs[start] <= maxWidth)
                        ++end;
                } else if (std::any_of(para.text.begin() + start, para.text.begin() + wordEnd, IsHangul)) {
                    while (end < wordEnd && xs[end + 1] - xs[start] <= maxWidth)
                        ++end;
                } else {
                    end = wordEnd;
                }
                best = end;
            }
            TextLine piece;
            size_t visibleEnd = best;
            while (visibleEnd > start && IsSpace(para.text[visibleEnd - 1]))
                --visibleEnd;
            piece.text = para.text.substr(start, visibleEnd - start);
            // The index moves from the paragraph to the piece and is lost if its character is not
            // in the visible part.
            if (para.underline >= static_cast<int>(start) && para.underline < static_cast<int>(visibleEnd))
                piece.underline = para.underline - static_cast<int>(start);
            lines.push_back(std::move(piece));
            start = best;
            // The next line must not begin with the spaces at which this one was broken.
            while (start < n && IsSpace(para.text[start]))
                ++start;
        }
    }

    // Ellipses for lines that do not fit.
    bool modified = false;
    UINT ellipsis = format & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS);
    if (ellipsis && maxWidth >= 0) {
        const std::u16string dots = u"...";
        for (auto& line : lines) {
            Line measured(data, lf, line.text, lo);
            if (measured.width() <= maxWidth)
                continue;
            std::vector<int> xs = measured.Positions();
            int dotsWidth = Line(data, lf, dots, lo).width();
            size_t n = line.text.size();
            if (format & DT_PATH_ELLIPSIS) {
                // Keeps the last path component and shortens what precedes it. With 10 pixels a
                // character and 80 available, "abc\de" becomes "ab...\de". If even the dots and
                // the tail are too wide, keep stops at 0 and the line overflows. Without a usable
                // separator the end is cut as below.
                size_t slash = line.text.find_last_of(u"\\/");
                if (slash != std::u16string::npos && slash > 0) {
                    int tailWidth = xs[n] - xs[slash];
                    size_t keep = slash;
                    while (keep > 0 && xs[keep] + dotsWidth + tailWidth > maxWidth)
                        --keep;
                    line.text = line.text.substr(0, keep) + dots + line.text.substr(slash);
                    line.underline = line.underline < static_cast<int>(keep) ? line.underline : -1;
                    modified = true;
                    continue;
                }
            }
            // Drops characters until the rest and the dots fit: at 10 pixels each and 50
            // available, "abcdef" becomes "ab...". The underline goes if its character was cut.
            size_t keep = n;
            while (keep > 0 && xs[keep] + dotsWidth > maxWidth)
                --keep;
            line.text = line.text.substr(0, keep) + dots;
            line.underline = line.underline < static_cast<int>(keep) ? line.underline : -1;
            modified = true;
        }
    }
    // Text wrapped over several lines has no single shortened string to hand back, so the buffer
    // is changed for one line alone.
    if (modified && (format & DT_MODIFYSTRING) && text && lines.size() == 1 && count != 0) {
        // The caller's buffer holds the text plus room for the ellipsis, as Windows requires.
        const std::u16string& shown = lines.front().text;
        std::copy(shown.begin(), shown.end(), text);
        text[shown.size()] = 0;
    }

    // Measure and place.
    int widest = 0;
    std::vector<int> widths;
    for (auto& line : lines) {
        // Measured again because trimming and ellipses have changed the lines.
        widths.push_back(Line(data, lf, line.text, lo).width());
        widest = std::max(widest, widths.back());
    }
    int total = lineHeight * static_cast<int>(lines.size());
    // The list holds one empty line here, which would count as a full line of height. Empty text
    // has that height with DT_SINGLELINE but none otherwise.
    if (input.empty()) {
        total = singleLine ? lineHeight : 0;
        widest = 0;
    }
    // Reports the size without drawing. Left and top stay fixed; right and bottom move to enclose
    // the widest line with its margins.
    if (format & DT_CALCRECT) {
        rect->right = rect->left + widest + leftMargin + rightMargin;
        rect->bottom = rect->top + total;
        if (params)
            params->uiLengthDrawn = static_cast<UINT>(input.size());
        return total;
    }
    int y = rect->top;
    // Vertical alignment applies to single lines; other text starts at the top.
    if (singleLine) {
        if (format & DT_VCENTER)
            y = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
        else if (format & DT_BOTTOM)
            y = rect->bottom - lineHeight;
    }
    RECT clip { dc->DX(rect->left), dc->DY(rect->top), dc->DX(rect->right), dc->DY(rect->bottom) };
    const RECT* clipPtr = (format & DT_NOCLIP) ? nullptr : &clip;
    int bottomOfText = y;
    for (size_t i = 0; i < lines.size(); ++i) {
        // Testing i > 0 lets the first line appear even in a rectangle lower than one line.
        if ((format & DT_EDITCONTROL) && !singleLine && y + lineHeight > rect->bottom && i > 0)
            break; // no partly visible last line
        int x = rect->left + leftMargin;
        if (format & DT_CENTER)
            x = rect->left + leftMargin + (maxWidth - widths[i]) / 2;
        else if (format & DT_RIGHT)
            x = rect->right - rightMargin - widths[i];
        // Built with this line's own underline index, which the measuring passes did not need
        // because underlining does not change the width.
        Line line(data, lf, lines[i].text, LayoutOptions { lines[i].underline, lo.tabWidth, lo.charExtra });
        int tx = dc->DX(x);
        int ty = dc->DY(y);
        // The background goes under the text first and is as wide as the line, not the rectangle.
        if (dc->state.bkMode == OPAQUE && !lines[i].text.empty())
            FillTargetRect(*dc, { tx, ty, tx + line.width(), ty + lineHeight }, dc->state.bkColor, clipPtr);
        if (!lines[i].text.empty())
            RenderLine(*dc, line, data, tx, ty, clipPtr);
        y += lineHeight;
        bottomOfText = y;
    }
    if (params)
        params->uiLengthDrawn = static_cast<UINT>(input.size());
    // Counted from the top of the rectangle to the bottom of the text: centred in a height of 30,
    // a line of 16 starts at 7 and the result is 23.
    if (singleLine && (format & (DT_VCENTER | DT_BOTTOM)))
        return bottomOfText - rect->top;
    return total;
}

int DrawTextW(HDC hdc, LPCWSTR text, int count, RECT* rect, UINT format)
{
    // DT_MODIFYSTRING writes into the caller's buffer, which is then not really constant.
    return DrawTextExW(hdc, const_cast<LPWSTR>(text), count, rect, format, nullptr);
}
