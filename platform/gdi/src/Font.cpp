/*
 * Stores fonts as LOGFONTW descriptions and turns them into pango descriptions with GDI-style
 * metrics when they are first needed. Creating a font only copies and registers the description;
 * Realize does the measuring later and shares the result between equal fonts through a map used
 * under the text lock. Each result carries the generation it was made in, so a new
 * text::Generation() makes the next Realize build it again. The other entry points register
 * private font files by path and list the known families through a callback.
 */
#include "FontData.h"

#include "gdi/TextEngine.h"
#include "winutf.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>

namespace gdi {

// The description belongs to this object alone, so FontData has to be shared by pointer; a copy
// would free it a second time.
FontData::~FontData()
{
    if (description)
        pango_font_description_free(description);
}

std::string FaceOf(const LOGFONTW& lf)
{
    // The search stops at LF_FACESIZE, so a name that fills the array without a terminator is
    // still read within bounds.
    std::u16string face(lf.lfFaceName, std::find(lf.lfFaceName, lf.lfFaceName + LF_FACESIZE, u'\0'));
    if (face.empty())
        return "굴림";
    return win32::ToUtf8(face);
}

namespace {

void Measure(PangoFontDescription* d, double& ascent, double& descent)
{
    PangoContext* ctx = text::Context();
    PangoFontMap* map = pango_context_get_font_map(ctx);
    PangoFont* font = pango_font_map_load_font(map, ctx, d);
    // Set before the early return: a font that cannot be loaded reports 0 and 0, which
    // MakeFontData tests before dividing by their sum.
    ascent = descent = 0;
    if (!font)
        return;
    PangoFontMetrics* m = pango_font_get_metrics(font, nullptr);
    ascent = pango_font_metrics_get_ascent(m) / static_cast<double>(PANGO_SCALE);
    descent = pango_font_metrics_get_descent(m) / static_cast<double>(PANGO_SCALE);
    pango_font_metrics_unref(m);
    // The loaded font is a reference of our own and is dropped here; the font map belongs to the
    // context and is not.
    g_object_unref(font);
}

// Lays the text out with data.description, so that field must be set before the first call. The
// result is the logical width in whole pixels.
int TextWidth(FontData& data, const char* utf8)
{
    PangoLayout* layout = pango_layout_new(text::Context());
    pango_layout_set_font_description(layout, data.description);
    pango_layout_set_text(layout, utf8, -1);
    PangoRectangle logical;
    pango_layout_get_pixel_extents(layout, nullptr, &logical);
    g_object_unref(layout);
    return logical.width;
}

// Fonts of the same face, weight, slant and height share one realisation: windows make their
// own copies of a few fonts, and realising one lays text out several times.
struct FontKey {
    std::string face;
    int weight;
    bool italic;
    int height;
    // Compares the members in order, which is what the map sorts by. A further attribute that
    // affects realisation has to become a member, or fonts that differ in it would share one
    // result.
    auto operator<=>(const FontKey&) const = default;
};

// Allocated once and not destroyed, so fonts can still be realised during shutdown. The map has no
// lock of its own; Realize reaches it under text::Lock().
std::map<FontKey, std::shared_ptr<FontData>>& Realized()
{
    static auto* realized = new std::map<FontKey, std::shared_ptr<FontData>>;
    return *realized;
}

std::shared_ptr<FontData> MakeFontData(const FontKey& key, unsigned generation)
{
    const int height = key.height;
    auto data = std::make_shared<FontData>();
    data->generation = generation;
    PangoFontDescription* d = pango_font_description_new();
    pango_font_description_set_family(d, key.face.c_str());
    pango_font_description_set_weight(d, static_cast<PangoWeight>(key.weight));
    pango_font_description_set_style(d, key.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    double em = std::abs(height);
    pango_font_description_set_absolute_size(d, em * PANGO_SCALE);
    double ascent = 0;
    double descent = 0;
    Measure(d, ascent, descent);
    // A positive height is the whole cell, so the em is scaled until ascent plus descent fill it.
    // With height 16 and a first measure of 20, em becomes 16 * 16 / 20 = 12.8.
    if (height > 0 && ascent + descent > 0) {
        em = height * em / (ascent + descent);
        pango_font_description_set_absolute_size(d, em * PANGO_SCALE);
        Measure(d, ascent, descent);
        data->ascent = static_cast<int>(std::lround(ascent));
        // Taken as the remainder, not rounded by itself, so the two parts add up to exactly the
        // requested height: ascent 12.6 rounds to 13 and leaves 3 of 16.
        data->descent = height - data->ascent;
    } else {
        // Rounds up so glyphs are not cut off, but forgives a hundredth of a pixel: 11.005 gives
        // 11, 11.2 gives 12.
        data->ascent = static_cast<int>(std::ceil(ascent - 0.01));
        data->descent = static_cast<int>(std::ceil(descent - 0.01));
    }
    data->emPixels = em;
    // From here TextWidth can use the description, and the destructor of data frees it.
    data->description = d;
    data->height = data->ascent + data->descent;
    data->internalLeading = std::max(0, data->height - static_cast<int>(std::lround(em)));
    data->aveCharWidth = std::max(1, TextWidth(*data, "x"));
    data->maxCharWidth = std::max({ TextWidth(*data, "W"), TextWidth(*data, "가"), data->aveCharWidth });
    data->weight = key.weight;
    return data;
}

} // namespace

// The reference stays valid while the font keeps this realisation; a later call under a new
// generation may replace it. The lock is taken here even when the caller holds it, as
// ResolvedFontFamily does, so text::Lock() must allow nesting.
FontData& Realize(Font& font)
{
    auto guard = text::Lock();
    const unsigned generation = text::Generation();
    if (font.realized && font.realized->generation == generation)
        return *font.realized;
    const LOGFONTW& lf = font.logfont;
    const int weight = lf.lfWeight == FW_DONTCARE ? FW_NORMAL : std::clamp<int>(lf.lfWeight, 100, 1000);
    // Negative heights give the character (em) height, positive ones the cell height.
    const int height = lf.lfHeight == 0 ? -12 : lf.lfHeight;
    FontKey key { FaceOf(lf), weight, lf.lfItalic != 0, height };
    // Indexing creates an empty entry for a new key, which the next test treats like an outdated
    // one. Fonts still holding the older data keep it alive through their own pointer.
    std::shared_ptr<FontData>& shared = Realized()[key];
    if (!shared || shared->generation != generation)
        shared = MakeFontData(key, generation);
    font.realized = shared;
    return *font.realized;
}

} // namespace gdi

using namespace gdi;

HFONT CreateFontIndirectW(const LOGFONTW* font)
{
    if (!font)
        return nullptr;
    auto f = std::make_shared<Font>();
    f->logfont = *font;
    // Forces a terminator, so a face name that fills the array loses its last character.
    f->logfont.lfFaceName[LF_FACESIZE - 1] = 0;
    return static_cast<HFONT>(Register(f));
}

HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
    DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily,
    LPCWSTR face)
{
    LOGFONTW lf {};
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = static_cast<BYTE>(italic);
    lf.lfUnderline = static_cast<BYTE>(underline);
    lf.lfStrikeOut = static_cast<BYTE>(strikeOut);
    lf.lfCharSet = static_cast<BYTE>(charSet);
    lf.lfOutPrecision = static_cast<BYTE>(outPrecision);
    lf.lfClipPrecision = static_cast<BYTE>(clipPrecision);
    lf.lfQuality = static_cast<BYTE>(quality);
    lf.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
    // Stops one short of the array; the zeroed structure supplies the terminator. A null face
    // leaves the name empty, and FaceOf then picks its default.
    for (int i = 0; face && face[i] && i < LF_FACESIZE - 1; ++i)
        lf.lfFaceName[i] = face[i];
    return CreateFontIndirectW(&lf);
}

int AddFontResourceExW(LPCWSTR path, DWORD flags, void*)
{
    if (!path || !*path)
        return 0;
    std::string p = win32::ToUtf8(path);
    // Paths are brought to forward slashes here and in RemoveFontResourceExW alike, so that both
    // hand the text engine the same spelling.
    std::replace(p.begin(), p.end(), '\\', '/');
    return text::AddPrivateFont(p, !(flags & FR_NOT_ENUM));
}

int EnumFontFamiliesExW(HDC hdc, LOGFONTW* filter, FONTENUMPROCW proc, LPARAM data, DWORD)
{
    if (!proc)
        return 0;
    std::u16string wanted;
    if (filter)
        wanted.assign(filter->lfFaceName, std::find(filter->lfFaceName, filter->lfFaceName + LF_FACESIZE, u'\0'));
    // Returned unchanged when no family matches; otherwise the result is that of the last
    // callback.
    int result = 1;
    for (const auto& family : text::Families()) {
        std::u16string name = win32::FromUtf8(family.name);
        // The comparison is exact, including case. An empty name in the filter lists all families.
        if (!wanted.empty() && name != wanted)
            continue;
        ENUMLOGFONTEXW elf {};
        LOGFONTW& lf = elf.elfLogFont;
        lf.lfHeight = -16;
        lf.lfWeight = FW_NORMAL;
        lf.lfCharSet = family.korean ? HANGUL_CHARSET : ANSI_CHARSET;
        lf.lfOutPrecision = OUT_TT_PRECIS;
        lf.lfQuality = DEFAULT_QUALITY;
        lf.lfPitchAndFamily = family.fixedPitch ? (FIXED_PITCH | FF_MODERN) : (VARIABLE_PITCH | FF_SWISS);
        size_t n = std::min<size_t>(name.size(), LF_FACESIZE - 1);
        std::copy_n(name.begin(), n, lf.lfFaceName);
        std::copy_n(name.begin(), std::min<size_t>(name.size(), LF_FULLFACESIZE - 1), elf.elfFullName);
        std::copy_n(u"Regular", 7, elf.elfStyle);
        NEWTEXTMETRICW ntm {};
        HFONT font = CreateFontIndirectW(&lf);
        HDC dc = hdc ? hdc : CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, font);
        GetTextMetricsW(dc, &ntm.tm);
        // The old font goes back before the temporary one is deleted, or the caller's DC would go
        // on holding it.
        SelectObject(dc, old);
        if (!hdc)
            DeleteDC(dc);
        DeleteObject(font);
        ntm.ntmSizeEM = 2048;
        ntm.ntmCellHeight = static_cast<UINT>(ntm.tm.tmHeight);
        ntm.ntmAvgWidth = static_cast<UINT>(ntm.tm.tmAveCharWidth);
        // The callback gets pointers to locals of this round, so it must copy what it wants to
        // keep. Returning 0 ends the enumeration.
        result = proc(&elf.elfLogFont, &ntm.tm, TRUETYPE_FONTTYPE, data);
        if (result == 0)
            break;
    }
    return result;
}

int EnumFontFamiliesW(HDC hdc, LPCWSTR family, FONTENUMPROCW proc, LPARAM data)
{
    LOGFONTW filter {};
    filter.lfCharSet = DEFAULT_CHARSET;
    for (int i = 0; family && family[i] && i < LF_FACESIZE - 1; ++i)
        filter.lfFaceName[i] = family[i];
    return EnumFontFamiliesExW(hdc, &filter, proc, data, 0);
}

BOOL RemoveFontResourceExW(LPCWSTR path, DWORD, void*)
{
    if (!path)
        return FALSE;
    std::string p = win32::ToUtf8(path);
    std::replace(p.begin(), p.end(), '\\', '/');
    return text::RemovePrivateFont(p) ? TRUE : FALSE;
}

int AddFontResourceW(LPCWSTR path)
{
    return AddFontResourceExW(path, FR_PRIVATE, nullptr);
}

BOOL RemoveFontResourceW(LPCWSTR path)
{
    return RemoveFontResourceExW(path, FR_PRIVATE, nullptr);
}

namespace gdi {

std::string ResolvedFontFamily(HFONT font, char32_t sample)
{
    auto f = LookupAs<Font>(font, Kind::Font);
    if (!f)
        return {};
    // Held across both calls, so the description cannot be re-realised by another thread between
    // Realize and ResolveFamily.
    auto guard = text::Lock();
    FontData& data = Realize(*f);
    return text::ResolveFamily(data.description, sample);
}

} // namespace gdi
