/*
 * Implements the font, font collection, string format and text methods of the GDI+ classes on top
 * of pango, cairo and fontconfig. Fonts and families hold little more than a name, size and style;
 * pango fonts are looked up anew when Metrics or Layout needs them. Drawing, measuring and
 * outlining share one path: Text copies the input, Layout places it in a Laid, and the caller then
 * shows, measures or traces that layout. The text engine is shared state behind gdi::text::Lock,
 * which callers of Layout must already hold, while Metrics and FamilyKnown take it themselves.
 */
#include "GraphicsImpl.h"

#include "gdi/Surface.h"
#include "gdi/TextEngine.h"
#include "winutf.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>

namespace Gdiplus {

namespace {

std::string Utf8(const std::u16string& s)
{
    return win32::ToUtf8(s);
}

// A negative length means the text ends at its terminator. Any other length is taken as given,
// with no search for a terminator, so the caller must supply that many units.
std::u16string Text(const WCHAR* text, INT length)
{
    if (!text)
        return {};
    size_t n = length < 0 ? win32::WideLength(text) : static_cast<size_t>(length);
    return std::u16string(text, n);
}

// The aliases are searched first because FcFontList lists only real fonts and applies no
// substitution rules, so a name that exists just as an alias would not turn up there. An empty
// name is never known.
bool FamilyKnown(const std::u16string& name)
{
    if (name.empty())
        return false;
    std::string utf8 = Utf8(name);
    auto guard = gdi::text::Lock();
    gdi::text::Context(); // sets up fontconfig with our aliases and private fonts
    std::string aliases = gdi::text::AliasConfig();
    if (aliases.find("<family>" + utf8 + "</family><prefer>") != std::string::npos)
        return true;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(utf8.c_str()));
    // Asks for the family property alone, since only the number of matches counts here.
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* set = FcFontList(nullptr, pattern, objects);
    bool found = set && set->nfont > 0;
    if (set)
        FcFontSetDestroy(set);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return found;
}

// The caller owns the result and must free it. The size is absolute, in pango units, so 12 pixels
// become 12 * 1024 = 12288 whatever the resolution, and sizes under 0.1 are raised to it.
// Underline and strikeout have no place in a description; Layout adds them as attributes.
PangoFontDescription* Describe(const std::u16string& family, REAL pixels, INT style)
{
    PangoFontDescription* d = pango_font_description_new();
    pango_font_description_set_family(d, Utf8(family).c_str());
    pango_font_description_set_absolute_size(d, std::max<double>(pixels, 0.1) * PANGO_SCALE);
    pango_font_description_set_weight(d, (style & FontStyleBold) ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(d, (style & FontStyleItalic) ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    return d;
}

// Ascent and descent in pixels of a family at a size.
void Metrics(const std::u16string& family, REAL pixels, INT style, double& ascent, double& descent)
{
    // Taken here, so callers such as GetCellAscent and GetHeight come in without the lock.
    auto guard = gdi::text::Lock();
    PangoContext* ctx = gdi::text::Context();
    PangoFontDescription* d = Describe(family, pixels, style);
    PangoFont* font = pango_font_map_load_font(pango_context_get_font_map(ctx), ctx, d);
    // Stand in when no font can be loaded: a size of 100 gives 80 and 20. Otherwise the font's own
    // metrics replace both.
    ascent = pixels * 0.8;
    descent = pixels * 0.2;
    if (font) {
        PangoFontMetrics* m = pango_font_get_metrics(font, nullptr);
        ascent = pango_font_metrics_get_ascent(m) / static_cast<double>(PANGO_SCALE);
        descent = pango_font_metrics_get_descent(m) / static_cast<double>(PANGO_SCALE);
        pango_font_metrics_unref(m);
        g_object_unref(font);
    }
    pango_font_description_free(d);
}

// The result of Layout, in the coordinates of the box passed in. It owns one reference to the
// layout, so pass it by reference: a plain copy would release the same layout twice. Callers
// declare it after the lock guard, so the layout is released while the lock is still held.
struct Laid {
    PangoLayout* layout { nullptr };
    double x { 0 }; // where the layout's top-left goes
    double y { 0 };
    // Includes the padding on both sides, which the layout itself knows nothing of.
    double width { 0 }; // box reported by MeasureString
    double height { 0 };
    int lines { 0 };
    int fitted { 0 };
    ~Laid()
    {
        if (layout)
            g_object_unref(layout);
    }
};

// Lays text out the way DrawString places it; needs the text lock.
void Layout(Laid& out, const std::u16string& rawText, const std::u16string& family, REAL pixels, INT style,
    const RectF& box, bool hasBox, const StringFormat* format, bool antialias = true)
{
    StringFormat fallback;
    const StringFormat* f = format ? format : &fallback;
    std::u16string text;
    int underline = -1;
    // Strips the hotkey prefixes. With HotkeyPrefixShow, "&File" becomes "File" with underline 0,
    // and "A&&B" becomes "A&B" with no underline. Other prefix modes strip without marking, None
    // leaves the text alone, and a lone & at the very end stays. When several letters are marked,
    // the last one wins.
    for (size_t i = 0; i < rawText.size(); ++i) {
        if (rawText[i] == u'&' && f->GetHotkeyPrefix() != HotkeyPrefixNone && i + 1 < rawText.size()) {
            ++i;
            if (rawText[i] != u'&' && f->GetHotkeyPrefix() == HotkeyPrefixShow)
                underline = static_cast<int>(text.size());
        }
        text += rawText[i];
    }
    std::string utf8 = Utf8(text);
    out.layout = pango_layout_new(gdi::text::Context(antialias));
    PangoFontDescription* d = Describe(family, pixels, style);
    pango_layout_set_font_description(out.layout, d);
    pango_font_description_free(d);
    pango_layout_set_text(out.layout, utf8.c_str(), static_cast<int>(utf8.size()));
    // Attributes cover the whole text unless given a range, so the font's own underline and
    // strikeout need no indexes.
    PangoAttrList* attrs = pango_attr_list_new();
    if (style & FontStyleUnderline)
        pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    if (style & FontStyleStrikeout)
        pango_attr_list_insert(attrs, pango_attr_strikethrough_new(TRUE));
    if (underline >= 0) {
        // Pango ranges are byte offsets into the UTF-8 text, while underline counts UTF-16 units.
        // For "가&나" underline is 1, the text before it takes 3 bytes and the letter 3 more, so the
        // range is 3 to 6.
        std::string before = Utf8(text.substr(0, static_cast<size_t>(underline)));
        std::string ch = Utf8(text.substr(static_cast<size_t>(underline), 1));
        PangoAttribute* u = pango_attr_underline_new(PANGO_UNDERLINE_SINGLE);
        u->start_index = static_cast<guint>(before.size());
        u->end_index = static_cast<guint>(before.size() + ch.size());
        pango_attr_list_insert(attrs, u);
    }
    pango_layout_set_attributes(out.layout, attrs);
    // The layout keeps its own reference to the list, and the list owns the attributes put into
    // it.
    pango_attr_list_unref(attrs);

    // GenericDefault keeps a sixth of the em free on either side; typographic output none.
    double padding = f->Typographic() ? 0.0 : pixels / 6.0;
    bool noWrap = f->GetFormatFlags() & StringFormatFlagsNoWrap;
    bool bounded = hasBox && box.Width > 0;
    // A box 100 wide with a 12 pixel font has 2 of padding on each side, leaving 96. The floor at
    // 0 matters because pango reads a negative width as no limit at all.
    double available = bounded ? std::max(0.0, box.Width - 2 * padding) : 0;
    if (bounded) {
        pango_layout_set_width(out.layout, static_cast<int>(available * PANGO_SCALE));
        pango_layout_set_wrap(out.layout, PANGO_WRAP_WORD_CHAR);
        // Without wrapping the width is lifted by -1, except for the ellipsis modes, which need a
        // width to know where to cut.
        if (noWrap)
            pango_layout_set_width(out.layout,
                f->GetTrimming() >= StringTrimmingEllipsisCharacter ? static_cast<int>(available * PANGO_SCALE) : -1);
    }
    StringTrimming trimming = f->GetTrimming();
    // Relies on the order of the enum, where the three ellipsis modes come after None, Character
    // and Word.
    if (bounded && trimming >= StringTrimmingEllipsisCharacter) {
        pango_layout_set_ellipsize(
            out.layout, trimming == StringTrimmingEllipsisPath ? PANGO_ELLIPSIZE_MIDDLE : PANGO_ELLIPSIZE_END);
        // With a height, pango wraps as many lines as fit before it puts in the ellipsis. Without
        // one it keeps a single line per paragraph, which is what NoWrap needs.
        if (hasBox && box.Height > 0 && !noWrap)
            pango_layout_set_height(out.layout, static_cast<int>(box.Height * PANGO_SCALE));
    }
    // Pango can align lines only within a set width. Text with no box width or with NoWrap is
    // aligned by hand further down.
    if (bounded && !noWrap) {
        pango_layout_set_alignment(out.layout,
            f->GetAlignment() == StringAlignmentCenter    ? PANGO_ALIGN_CENTER
                : f->GetAlignment() == StringAlignmentFar ? PANGO_ALIGN_RIGHT
                                                          : PANGO_ALIGN_LEFT);
    }
    PangoRectangle logical;
    pango_layout_get_pixel_extents(out.layout, nullptr, &logical);
    out.lines = pango_layout_get_line_count(out.layout);
    out.fitted = static_cast<int>(text.size());
    double textWidth = logical.width;
    double textHeight = logical.height;
    // Pango gives even an empty layout the height of one line, so empty text is set to zero by
    // hand, and gets no padding either.
    if (text.empty())
        textWidth = textHeight = 0;
    out.width = textWidth + (text.empty() ? 0 : 2 * padding);
    out.height = textHeight;
    // Horizontal place.
    double left = box.X;
    if (bounded && !noWrap) {
        out.x = box.X + padding; // pango aligns within the width
        double offset = logical.x;
        left = box.X + offset;
    } else {
        // Here the padded text is placed as one block. Without a box width, X is the anchor
        // itself: a block 54 wide centred on 100 starts at 73. In a box at 10 that is 100 wide,
        // far alignment starts it at 10 + 100 - 54 = 56.
        double full = out.width;
        double anchor = box.X;
        double span = bounded ? box.Width : 0;
        switch (f->GetAlignment()) {
        case StringAlignmentCenter: left = bounded ? anchor + (span - full) / 2 : anchor - full / 2; break;
        case StringAlignmentFar: left = bounded ? anchor + span - full : anchor - full; break;
        default: left = anchor; break;
        }
        // Steps over the left padding, and takes off logical.x so that the text rather than the
        // layout's origin lands at the chosen place.
        out.x = left + padding - logical.x;
    }
    // Vertical place.
    double top = box.Y;
    // Text taller than the box may start above it: 30 high text centred in a box 20 high starts 5
    // above the top.
    if (hasBox && box.Height > 0) {
        if (f->GetLineAlignment() == StringAlignmentCenter)
            top = box.Y + (box.Height - textHeight) / 2;
        else if (f->GetLineAlignment() == StringAlignmentFar)
            top = box.Y + box.Height - textHeight;
    } else if (!hasBox || box.Height <= 0) {
        // Without a height, Y is the line that the text is centred on or ends at.
        if (f->GetLineAlignment() == StringAlignmentCenter)
            top = box.Y - textHeight / 2;
        else if (f->GetLineAlignment() == StringAlignmentFar)
            top = box.Y - textHeight;
    }
    out.y = top;
    // Padding or unwrapped text can exceed the box, so the reported width is capped. The height is
    // not.
    if (bounded)
        out.width = std::min(out.width, static_cast<double>(box.Width));
}

} // namespace

// ---- font families and collections ------------------------------------------------------------

FontFamily::FontFamily(const WCHAR* name, const FontCollection*)
{
    // The collection argument plays no part: the name is looked up among all fonts and aliases
    // that FamilyKnown sees. A null name counts as empty and so is not found.
    std::u16string n = name ? std::u16string(name) : std::u16string();
    if (FamilyKnown(n))
        m_name = n;
    else
        m_status = FontFamilyNotFound;
}

// The family is built on the first call, which takes the text lock through FamilyKnown. It is
// shared by all callers and must not be deleted.
const FontFamily* FontFamily::GenericSansSerif()
{
    static const FontFamily family(u"굴림");
    return &family;
}

const FontFamily* FontFamily::GenericSerif()
{
    static const FontFamily family(u"바탕");
    return &family;
}

const FontFamily* FontFamily::GenericMonospace()
{
    static const FontFamily family(u"굴림체");
    return &family;
}

// The buffer must have room for LF_FACESIZE units. Longer names are cut so that the terminator
// still fits.
Status FontFamily::GetFamilyName(WCHAR* name, LANGID) const
{
    if (!name)
        return m_status = InvalidParameter;
    size_t n = std::min<size_t>(m_name.size(), LF_FACESIZE - 1);
    std::copy_n(m_name.begin(), n, name);
    name[n] = 0;
    return m_status = Ok;
}

// GetCellAscent and GetCellDescent measure at a size of 2048 so that their results are in these
// same design units. Change all three together.
UINT16 FontFamily::GetEmHeight(INT) const
{
    return 2048;
}

UINT16 FontFamily::GetCellAscent(INT style) const
{
    double a;
    double d;
    Metrics(m_name, 2048, style, a, d);
    return static_cast<UINT16>(std::lround(a));
}

UINT16 FontFamily::GetCellDescent(INT style) const
{
    double a;
    double d;
    Metrics(m_name, 2048, style, a, d);
    return static_cast<UINT16>(std::lround(d));
}

// Adds the two rounded values, so it always agrees with what the other two methods report; no
// extra gap between lines is counted.
UINT16 FontFamily::GetLineSpacing(INT style) const
{
    return static_cast<UINT16>(GetCellAscent(style) + GetCellDescent(style));
}

// Copies at most count families and reports how many were written, not how many exist. Each one is
// built from its name and so goes through the lookup in FamilyKnown again.
Status FontCollection::GetFamilies(INT count, FontFamily* families, INT* found) const
{
    if (!families || !found || count < 0)
        return m_status = InvalidParameter;
    INT n = std::min<INT>(count, static_cast<INT>(m_families.size()));
    for (INT i = 0; i < n; ++i)
        families[i] = FontFamily(m_families[static_cast<size_t>(i)].c_str());
    *found = n;
    return m_status = Ok;
}

InstalledFontCollection::InstalledFontCollection()
{
    auto guard = gdi::text::Lock();
    gdi::text::Context();
    // An empty pattern matches every font. The list has an entry for each face, so regular and
    // bold of one family both appear, and the search below keeps a name only once.
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* set = FcFontList(nullptr, pattern, objects);
    for (int i = 0; set && i < set->nfont; ++i) {
        FcChar8* family = nullptr;
        if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch) {
            // The string belongs to the pattern, so it is copied out before the set is destroyed.
            std::u16string name = win32::FromUtf8(reinterpret_cast<const char*>(family));
            if (std::find(m_families.begin(), m_families.end(), name) == m_families.end())
                m_families.push_back(name);
        }
    }
    if (set)
        FcFontSetDestroy(set);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
}

PrivateFontCollection::~PrivateFontCollection() = default;

// Registers the file with the text engine first, then scans it again on its own just to learn the
// family names it holds. If registering fails, neither m_files nor m_families changes.
Status PrivateFontCollection::AddFontFile(const WCHAR* filename)
{
    if (!filename)
        return m_status = InvalidParameter;
    std::string path = win32::ToUtf8(filename);
    std::replace(path.begin(), path.end(), '\\', '/');
    if (gdi::text::AddPrivateFont(path) <= 0)
        return m_status = FileNotFound;
    m_files.push_back(path);
    auto guard = gdi::text::Lock();
    FcFontSet* set = FcFontSetCreate();
    // Adds one pattern per face, so a file holding several fonts can bring in several families.
    FcFileScan(set, nullptr, nullptr, nullptr, reinterpret_cast<const FcChar8*>(path.c_str()), FcTrue);
    for (int i = 0; i < set->nfont; ++i) {
        FcChar8* family = nullptr;
        if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch) {
            std::u16string name = win32::FromUtf8(reinterpret_cast<const char*>(family));
            if (std::find(m_families.begin(), m_families.end(), name) == m_families.end())
                m_families.push_back(name);
        }
    }
    FcFontSetDestroy(set);
    return m_status = Ok;
}

namespace {

// Fonts handed over in memory go through files in a folder of this process's own (the text
// engine reads fonts by path); the folder goes when the process ends.
struct MemoryFontFolder {
    // Guards both path and next, as fonts may be added from several threads.
    std::mutex lock;
    std::string path;
    // Goes up with each attempt, even a failed one, so a file name is not used twice.
    unsigned next { 0 };
    ~MemoryFontFolder()
    {
        if (!path.empty()) {
            // The overload with an error code is used so that a failed removal does not throw out
            // of the destructor.
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    }
};

// Returns the path of the new file, or an empty string on failure. The folder is made with the
// first font; if that fails the path stays empty and the next call tries again.
std::string WriteMemoryFont(const void* memory, size_t length)
{
    static MemoryFontFolder folder;
    std::lock_guard guard(folder.lock);
    if (folder.path.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/glimmora-fonts-XXXXXX";
        // mkdtemp writes the final name over the X characters in place. The path is stored only
        // once this succeeds, so the destructor never acts on the bare pattern.
        if (!mkdtemp(pattern.data()))
            return {};
        folder.path = pattern;
    }
    const std::string file = folder.path + "/font-" + std::to_string(folder.next++) + ".ttf";
    std::ofstream out(file, std::ios::binary);
    out.write(static_cast<const char*>(memory), static_cast<std::streamsize>(length));
    out.close();
    // Checked after close, since buffered bytes may only fail to reach the disk at that point. A
    // partial file is removed.
    if (!out) {
        std::remove(file.c_str());
        return {};
    }
    return file;
}

} // namespace

// The bytes are copied to a file, so the caller may free the memory once this returns. The file
// has to stay while the font is in use, and is deleted here only when AddFontFile rejects it.
Status PrivateFontCollection::AddMemoryFont(const void* memory, INT length)
{
    if (!memory || length <= 0)
        return m_status = InvalidParameter;
    const std::string file = WriteMemoryFont(memory, static_cast<size_t>(length));
    if (file.empty())
        return m_status = Win32Error;
    const std::u16string wide = win32::FromUtf8(file);
    if (AddFontFile(wide.c_str()) != Ok) {
        std::remove(file.c_str());
        return m_status = InvalidParameter; // not a font
    }
    return m_status;
}

// ---- Font ---------------------------------------------------------------------------------------

Font::Font(const FontFamily* family, REAL emSize, INT style, Unit unit)
    : m_family(family ? family->Name() : std::u16string())
    , m_size(emSize)
    , m_style(style)
    , m_unit(unit)
{
    // The name was copied, so the family object need not outlive the font.
    if (!family || !family->IsAvailable() || emSize <= 0)
        m_status = InvalidParameter;
}

Font::Font(const WCHAR* familyName, REAL emSize, INT style, Unit unit, const FontCollection*)
    : m_size(emSize)
    , m_style(style)
    , m_unit(unit)
{
    // Unlike the constructor above, an unknown name is no error here; only a size of zero or less
    // sets the status.
    FontFamily family(familyName);
    if (family.IsAvailable()) {
        m_family = family.Name();
    } else {
        // GDI+ falls back to its sans-serif family for unknown names.
        m_family = FontFamily::GenericSansSerif()->Name();
    }
    if (emSize <= 0)
        m_status = InvalidParameter;
}

// The device context is not used. Height -16 gives an em of 16 pixels, height 20 gives 20 * 0.86 =
// 17.2, and 0 gives 12.
Font::Font(HDC, const LOGFONTW* lf)
    : m_size(12)
    , m_style(FontStyleRegular)
    , m_unit(UnitPixel)
{
    if (!lf) {
        m_status = InvalidParameter;
        return;
    }
    // The search stops at LF_FACESIZE because a face name may fill the array without a terminator.
    std::u16string face(lf->lfFaceName, std::find(lf->lfFaceName, lf->lfFaceName + LF_FACESIZE, u'\0'));
    m_family = face.empty() ? std::u16string(u"굴림") : face;
    // A positive height is a cell height: take the em as the usual share of it.
    m_size = lf->lfHeight < 0 ? static_cast<REAL>(-lf->lfHeight)
        : lf->lfHeight > 0    ? static_cast<REAL>(lf->lfHeight) * 0.86f
                              : 12.0f;
    // The weight becomes a yes or no: 600 and up is bold, 500 is not.
    m_style = (lf->lfWeight >= FW_SEMIBOLD ? FontStyleBold : 0) | (lf->lfItalic ? FontStyleItalic : 0)
        | (lf->lfUnderline ? FontStyleUnderline : 0) | (lf->lfStrikeOut ? FontStyleStrikeout : 0);
}

Font::Font(HDC hdc, HFONT hfont)
    : Font(hdc, [&] {
        // The pointer is read after the lambda has returned, so the structure needs static
        // storage, and one per thread keeps threads apart. It is cleared first, as it still holds
        // the values of the last call.
        static thread_local LOGFONTW lf;
        lf = {};
        GetObjectW(hfont, sizeof(lf), &lf);
        return &lf;
    }())
{
}

Font::Font(HDC hdc)
    : Font(hdc, [&] {
        static thread_local LOGFONTW lf;
        lf = {};
        gdi::GetDCFont(hdc, &lf);
        return &lf;
    }())
{
}

Status Font::GetFamily(FontFamily* family) const
{
    if (!family)
        return m_status = InvalidParameter;
    *family = FontFamily(m_family.c_str());
    return m_status = Ok;
}

// Converts at a fixed 96 dpi: 9 points are 12 pixels, and 300 document units are 96. Units not
// listed count as pixels already.
REAL Font::EmPixels() const
{
    switch (m_unit) {
    case UnitPoint: return m_size * 96.0f / 72.0f;
    case UnitInch: return m_size * 96.0f;
    case UnitDocument: return m_size * 96.0f / 300.0f;
    case UnitMillimeter: return m_size * 96.0f / 25.4f;
    default: return m_size;
    }
}

REAL Font::GetHeight(REAL dpi) const
{
    double a;
    double d;
    Metrics(m_family, EmPixels(), m_style, a, d);
    // The metrics are for 96 dpi, so 192 doubles them.
    return static_cast<REAL>((a + d) * dpi / 96.0);
}

REAL Font::GetHeight(const Graphics*) const
{
    return GetHeight(96.0f);
}

Status Font::GetLogFontW(const Graphics*, LOGFONTW* lf) const
{
    if (!lf)
        return m_status = InvalidParameter;
    *lf = {};
    // Negative, as LOGFONT uses that sign for an em height; the constructor from a LOGFONT reads
    // it back as the same size, apart from the rounding to whole pixels.
    lf->lfHeight = -static_cast<LONG>(std::lround(EmPixels()));
    lf->lfWeight = (m_style & FontStyleBold) ? FW_BOLD : FW_NORMAL;
    lf->lfItalic = (m_style & FontStyleItalic) ? 1 : 0;
    lf->lfUnderline = (m_style & FontStyleUnderline) ? 1 : 0;
    lf->lfStrikeOut = (m_style & FontStyleStrikeout) ? 1 : 0;
    lf->lfCharSet = DEFAULT_CHARSET;
    lf->lfQuality = ANTIALIASED_QUALITY;
    // At most 31 units are copied, and the cleared structure supplies the terminator.
    size_t n = std::min<size_t>(m_family.size(), LF_FACESIZE - 1);
    std::copy_n(m_family.begin(), n, lf->lfFaceName);
    return m_status = Ok;
}

// ---- StringFormat --------------------------------------------------------------------------------

StringFormat::StringFormat(INT flags, LANGID)
    : m_flags(flags)
{
}

// A null format gives the same result as a default one.
StringFormat::StringFormat(const StringFormat* format)
    : StringFormat(format ? *format : StringFormat())
{
}

const StringFormat* StringFormat::GenericDefault()
{
    static const StringFormat format;
    return &format;
}

// The typographic mark makes Layout drop the side padding, and the NoClip flag makes DrawString
// skip its clip. The instance is shared and const, so copy it to change anything.
const StringFormat* StringFormat::GenericTypographic()
{
    static const StringFormat format = [] {
        StringFormat f(StringFormatFlagsNoFitBlackBox | StringFormatFlagsLineLimit | StringFormatFlagsNoClip);
        f.m_trimming = StringTrimmingNone;
        f.m_typographic = true;
        return f;
    }();
    return &format;
}

Status StringFormat::SetFormatFlags(INT flags)
{
    // Replaces the whole set; to add one flag, combine it with the current ones first.
    m_flags = flags;
    return Ok;
}

Status StringFormat::SetAlignment(StringAlignment align)
{
    m_align = align;
    return Ok;
}

Status StringFormat::SetLineAlignment(StringAlignment align)
{
    m_lineAlign = align;
    return Ok;
}

Status StringFormat::SetTrimming(StringTrimming trimming)
{
    m_trimming = trimming;
    return Ok;
}

Status StringFormat::SetHotkeyPrefix(HotkeyPrefix prefix)
{
    m_hotkey = prefix;
    return Ok;
}

Status StringFormat::SetTabStops(REAL first, INT, const REAL*)
{
    m_tab = first;
    return Ok;
}

// ---- drawing and measuring -----------------------------------------------------------------------

Status Graphics::DrawString(const WCHAR* text, INT length, const Font* font, const RectF& layoutRect,
    const StringFormat* format, const Brush* brush)
{
    if (!m_impl->Valid() || !text || !font || !brush)
        return SetStatus(InvalidParameter);
    std::u16string s = Text(text, length);
    if (s.empty())
        return SetStatus(Ok);
    auto guard = gdi::text::Lock();
    Laid laid;
    // The overloads taking a point pass a rectangle of zero size, which means an anchor and no
    // box. One positive side is enough to make it a box.
    bool hasBox = layoutRect.Width > 0 || layoutRect.Height > 0;
    TextRenderingHint hint = m_impl->state.textHint;
    // Only the two single bit hints turn smoothing off.
    bool antialias = hint != TextRenderingHintSingleBitPerPixel && hint != TextRenderingHintSingleBitPerPixelGridFit;
    Layout(laid, s, font->FamilyName(), font->EmPixels(), font->GetStyle(), layoutRect, hasBox, format, antialias);
    detail::GraphicsImpl& g = *m_impl;
    g.Begin(detail::Op::Text);
    cairo_t* cr = g.cr;
    bool noClip = format && (format->GetFormatFlags() & StringFormatFlagsNoClip);
    // Both sides must be positive, since clipping to an empty rectangle would hide all of the
    // text.
    if (hasBox && !noClip && layoutRect.Width > 0 && layoutRect.Height > 0) {
        cairo_rectangle(cr, layoutRect.X, layoutRect.Y, layoutRect.Width, layoutRect.Height);
        cairo_clip(cr);
    }
    cairo_pattern_t* p = brush->MakePattern();
    cairo_set_source(cr, p);
    // The context holds its own reference by now, so only the one from MakePattern is dropped.
    cairo_pattern_destroy(p);
    // Pango draws a layout with its top-left corner at the current point.
    cairo_move_to(cr, laid.x, laid.y);
    pango_cairo_show_layout(cr, laid.layout);
    g.End();
    return SetStatus(Ok);
}

Status Graphics::DrawString(const WCHAR* text, INT length, const Font* font, const PointF& origin,
    const StringFormat* format, const Brush* brush)
{
    return DrawString(text, length, font, RectF(origin.X, origin.Y, 0, 0), format, brush);
}

Status Graphics::DrawString(const WCHAR* text, INT length, const Font* font, const PointF& origin, const Brush* brush)
{
    return DrawString(text, length, font, RectF(origin.X, origin.Y, 0, 0), nullptr, brush);
}

Status Graphics::MeasureString(const WCHAR* text, INT length, const Font* font, const RectF& layoutRect,
    const StringFormat* format, RectF* box, INT* codepointsFitted, INT* linesFilled) const
{
    if (!text || !font || !box)
        return SetStatus(InvalidParameter);
    // Empty text is measured too, and gives a box of zero width and height.
    std::u16string s = Text(text, length);
    auto guard = gdi::text::Lock();
    Laid laid;
    bool hasBox = layoutRect.Width > 0 || layoutRect.Height > 0;
    Layout(laid, s, font->FamilyName(), font->EmPixels(), font->GetStyle(), layoutRect, hasBox, format);
    double x = layoutRect.X;
    // Without a width, X is an anchor, so the box moves just as Layout moved the text: 54 wide and
    // centred on 100, it starts at 73.
    if (!(hasBox && layoutRect.Width > 0)) {
        StringAlignment a = format ? format->GetAlignment() : StringAlignmentNear;
        if (a == StringAlignmentCenter)
            x -= laid.width / 2;
        else if (a == StringAlignmentFar)
            x -= laid.width;
    }
    *box = RectF(
        static_cast<REAL>(x), static_cast<REAL>(laid.y), static_cast<REAL>(laid.width), static_cast<REAL>(laid.height));
    if (codepointsFitted)
        *codepointsFitted = laid.fitted;
    if (linesFilled)
        *linesFilled = laid.lines;
    return SetStatus(Ok);
}

Status Graphics::MeasureString(
    const WCHAR* text, INT length, const Font* font, const PointF& origin, const StringFormat* format, RectF* box) const
{
    return MeasureString(text, length, font, RectF(origin.X, origin.Y, 0, 0), format, box);
}

Status Graphics::MeasureString(
    const WCHAR* text, INT length, const Font* font, const RectF& layoutRect, RectF* box) const
{
    return MeasureString(text, length, font, layoutRect, nullptr, box);
}

Status Graphics::MeasureString(const WCHAR* text, INT length, const Font* font, const PointF& origin, RectF* box) const
{
    return MeasureString(text, length, font, RectF(origin.X, origin.Y, 0, 0), nullptr, box);
}

Status Graphics::MeasureString(const WCHAR* text, INT length, const Font* font, const SizeF& area,
    const StringFormat* format, SizeF* size, INT* codepointsFitted, INT* linesFilled) const
{
    if (!size)
        return SetStatus(InvalidParameter);
    // Measured at the origin, as only the size is handed back. An area of zero by zero means no
    // limits.
    RectF box;
    Status s = MeasureString(
        text, length, font, RectF(0, 0, area.Width, area.Height), format, &box, codepointsFitted, linesFilled);
    *size = SizeF(box.Width, box.Height);
    return s;
}

// ---- text outlines -------------------------------------------------------------------------------

Status GraphicsPath::AddString(const WCHAR* text, INT length, const FontFamily* family, INT style, REAL emSize,
    const RectF& layoutRect, const StringFormat* format)
{
    if (!text || !family || emSize <= 0)
        return m_status = InvalidParameter;
    std::u16string s = Text(text, length);
    auto guard = gdi::text::Lock();
    Laid laid;
    bool hasBox = layoutRect.Width > 0 || layoutRect.Height > 0;
    // emSize goes in as it is, with no unit conversion, unlike Font, whose size passes through
    // EmPixels.
    Layout(laid, s, family->Name(), emSize, style, layoutRect, hasBox, format);
    // Cairo needs a target to build a path. One pixel is enough because nothing is painted and the
    // surface's size does not cut the path.
    cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    cairo_t* cr = cairo_create(scratch);
    cairo_move_to(cr, laid.x, laid.y);
    pango_cairo_layout_path(cr, laid.layout);
    cairo_path_t* path = cairo_copy_path(cr);
    // The length in each header counts the header itself plus its points, so a curve takes 4
    // entries and a close 1. The points therefore start at index 1.
    for (int i = 0; i < path->num_data; i += path->data[i].header.length) {
        const cairo_path_data_t* d = &path->data[i];
        auto pt = [&](int k) { return PointF(static_cast<REAL>(d[k].point.x), static_cast<REAL>(d[k].point.y)); };
        switch (d->header.type) {
        case CAIRO_PATH_MOVE_TO:
            StartFigure();
            AppendPoint(pt(1), PathPointTypeStart);
            break;
        case CAIRO_PATH_LINE_TO: AppendPoint(pt(1), PathPointTypeLine); break;
        case CAIRO_PATH_CURVE_TO:
            // Two control points and the end point; the curve starts at the point appended last.
            AppendPoint(pt(1), PathPointTypeBezier);
            AppendPoint(pt(2), PathPointTypeBezier);
            AppendPoint(pt(3), PathPointTypeBezier);
            break;
        case CAIRO_PATH_CLOSE_PATH: CloseFigure(); break;
        }
    }
    cairo_path_destroy(path);
    cairo_destroy(cr);
    cairo_surface_destroy(scratch);
    // Keeps whatever is added to the path next from joining the last glyph.
    StartFigure();
    return m_status = Ok;
}

Status GraphicsPath::AddString(const WCHAR* text, INT length, const FontFamily* family, INT style, REAL emSize,
    const PointF& origin, const StringFormat* format)
{
    return AddString(text, length, family, style, emSize, RectF(origin.X, origin.Y, 0, 0), format);
}

} // namespace Gdiplus
