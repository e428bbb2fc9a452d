/*
 * Sets up one process-wide fontconfig and Pango state on first use and answers which font families
 * exist and which one a piece of text will get. A table of aliases becomes fontconfig XML, which
 * is loaded before the font map and its two contexts are made. Adding or removing a private font
 * changes the fontconfig set, then drops Pango's caches and raises a generation number that
 * callers can compare to notice stale results. The shared state is guarded by a recursive lock, so
 * a caller may hold it across several calls here.
 */
#include "gdi/TextEngine.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <algorithm>
#include <atomic>
#include <set>
#include <vector>

namespace gdi::text {

namespace {

// Korean faces the programs name, and the Windows UI faces, mapped to what Debian has.
struct Alias {
    const char* faces;
    const char* prefer;
};
constexpr Alias kAliasTable[] = {
    { "돋움|Dotum|굴림|Gulim|새굴림|New Gulim|맑은 고딕|Malgun Gothic|나눔고딕", "NanumGothic|Noto Sans CJK KR" },
    { "돋움체|DotumChe|굴림체|GulimChe", "NanumGothicCoding|NanumGothic|Noto Sans Mono CJK KR" },
    { "바탕|Batang|바탕체|BatangChe|궁서|Gungsuh|궁서체|GungsuhChe", "NanumMyeongjo|Noto Serif CJK KR" },
    { "MS Shell Dlg|MS Shell Dlg 2|Tahoma|Segoe UI|Microsoft Sans Serif|MS Sans Serif|Arial|Verdana|System",
        "DejaVu Sans|NanumGothic" },
    { "Times New Roman|Georgia", "DejaVu Serif|NanumMyeongjo" },
    { "Courier New|Consolas|Lucida Console|Fixedsys", "DejaVu Sans Mono|NanumGothicCoding" },
};

std::vector<std::string> Split(const char* list)
{
    std::vector<std::string> out;
    std::string current;
    for (const char* p = list; *p; ++p) {
        if (*p == '|') {
            out.push_back(current);
            current.clear();
        } else {
            current += *p;
        }
    }
    // The last name has no '|' after it, so it is added here. An empty list therefore gives one
    // empty string, not an empty vector.
    out.push_back(current);
    return out;
}

// Writes one alias element per requested face, so "Times New Roman|Georgia" yields two elements
// with the same prefer list. Names go into the XML unescaped, so table entries must not contain
// characters such as & or <.
std::string BuildAliases()
{
    std::string xml
        = "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n<fontconfig>\n";
    for (const Alias& a : kAliasTable) {
        for (const auto& face : Split(a.faces)) {
            xml += "  <alias binding=\"strong\"><family>" + face + "</family><prefer>";
            for (const auto& p : Split(a.prefer))
                xml += "<family>" + p + "</family>";
            xml += "</prefer></alias>\n";
        }
    }
    // Text in a Latin face still finds Hangul in a Korean font first.
    xml += "  <alias><family>sans-serif</family><prefer><family>DejaVu Sans</family><family>NanumGothic</family>"
           "</prefer></alias>\n</fontconfig>\n";
    return xml;
}

struct Engine {
    std::recursive_mutex lock;
    FcConfig* config { nullptr };
    PangoFontMap* fontMap { nullptr };
    PangoContext* context { nullptr };
    PangoContext* aliased { nullptr }; // for text asked to be drawn without anti-aliasing
    std::set<std::string> privateFonts;
    std::set<std::string> hiddenFonts; // registered with FR_NOT_ENUM
    std::atomic<unsigned> generation { 1 };
};

Engine& engine()
{
    // Allocated and not deleted, so code that runs during static destruction can still use the
    // lock and the contexts.
    static Engine* e = new Engine; // used until the process ends
    return *e;
}

// The caller must hold the lock. The context pointer doubles as the "already created" mark, so it
// is set only after the config and font map are ready.
void EnsureCreated(Engine& e)
{
    if (e.context)
        return;
    FcInit();
    e.config = FcConfigGetCurrent();
    // FcConfigGetCurrent gives no reference of its own; this one keeps the config alive even if
    // another becomes current.
    FcConfigReference(e.config);
    FcConfigParseAndLoadFromMemory(e.config, reinterpret_cast<const FcChar8*>(AliasConfig()), FcTrue);
    // The FreeType type is asked for by name because the PANGO_FC_FONT_MAP casts need a
    // fontconfig-based map.
    e.fontMap = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
    pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(e.fontMap), e.config);
    auto make = [&](cairo_antialias_t antialias) {
        PangoContext* ctx = pango_font_map_create_context(e.fontMap);
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_antialias(options, antialias);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
        pango_cairo_context_set_font_options(ctx, options);
        cairo_font_options_destroy(options);
        // At 96 dots per inch a 9 point font is 9 * 96 / 72 = 12 pixels high.
        pango_cairo_context_set_resolution(ctx, 96);
        pango_context_set_language(ctx, pango_language_from_string("ko-kr"));
        return ctx;
    };
    e.context = make(CAIRO_ANTIALIAS_GRAY);
    e.aliased = make(CAIRO_ANTIALIAS_NONE);
}

// Call after any change to the application fonts. The font map drops its cached matches first,
// then both contexts are marked changed, and the generation rises last, so whoever sees the new
// number finds the caches already reset.
void ConfigChanged(Engine& e)
{
    pango_fc_font_map_config_changed(PANGO_FC_FONT_MAP(e.fontMap));
    pango_context_changed(e.context);
    pango_context_changed(e.aliased);
    ++e.generation;
}

} // namespace

std::unique_lock<std::recursive_mutex> Lock()
{
    return std::unique_lock(engine().lock);
}

// Takes no lock itself, so hold Lock() for the call and while using the result. The engine keeps
// ownership: no reference is added for the caller.
PangoContext* Context(bool antialias)
{
    Engine& e = engine();
    EnsureCreated(e);
    return antialias ? e.context : e.aliased;
}

// Needs no lock because the counter is atomic. It starts at 1, so a cache can use 0 to mean "never
// filled".
unsigned Generation()
{
    return engine().generation.load();
}

// The text is built once and the pointer stays valid until static destruction.
const char* AliasConfig()
{
    static const std::string xml = BuildAliases();
    return xml.c_str();
}

// Returns how many faces the file added, or 0 when it added none. With 3 application faces before
// and 5 after, the answer is 2. A failed add leaves the path sets and the generation as they were.
int AddPrivateFont(const std::string& path, bool enumerate)
{
    auto guard = Lock();
    Engine& e = engine();
    EnsureCreated(e);
    // fontconfig accepts files that are no fonts at all: the faces it added tell. Counting them
    // in the application set spares a second parse of the file (a large face takes milliseconds).
    auto applicationFaces = [&e] {
        const FcFontSet* set = FcConfigGetFonts(e.config, FcSetApplication);
        // The application set can be null before the first font is added, which counts as 0 faces.
        return set ? set->nfont : 0;
    };
    const int before = applicationFaces();
    if (!FcConfigAppFontAddFile(e.config, reinterpret_cast<const FcChar8*>(path.c_str())))
        return 0;
    const int faces = applicationFaces() - before;
    if (faces <= 0)
        return 0;
    e.privateFonts.insert(path);
    if (!enumerate)
        e.hiddenFonts.insert(path);
    ConfigChanged(e);
    return faces;
}

// Paths are kept in a set, so one removal forgets a path however often it was added. An unknown
// path returns false and changes nothing.
bool RemovePrivateFont(const std::string& path)
{
    auto guard = Lock();
    Engine& e = engine();
    EnsureCreated(e);
    if (!e.privateFonts.erase(path))
        return false;
    e.hiddenFonts.erase(path);
    // fontconfig forgets application fonts only all at once: put the others back.
    FcConfigAppFontClear(e.config);
    // The removed path has already left the set, so it is not loaded again. Hidden paths among the
    // rest stay in hiddenFonts and so remain out of the family list.
    for (const auto& p : e.privateFonts)
        FcConfigAppFontAddFile(e.config, reinterpret_cast<const FcChar8*>(p.c_str()));
    ConfigChanged(e);
    return true;
}

std::vector<FamilyInfo> Families()
{
    auto guard = Lock();
    Engine& e = engine();
    EnsureCreated(e);
    std::vector<FamilyInfo> out;
    std::set<std::string> seen;
    FcPattern* pattern = FcPatternCreate();
    // FC_FILE is requested because the hidden check below needs the path; fontconfig returns only
    // the properties named here.
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, FC_FILE, FC_LANG, FC_SPACING, nullptr);
    FcFontSet* set = FcFontList(e.config, pattern, objects);
    for (int i = 0; set && i < set->nfont; ++i) {
        FcPattern* font = set->fonts[i];
        FcChar8* file = nullptr;
        // Paths are compared as exact text. The check comes before the name is put in seen, so a
        // hidden file does not suppress a visible font of the same family.
        if (FcPatternGetString(font, FC_FILE, 0, &file) == FcResultMatch
            && e.hiddenFonts.count(reinterpret_cast<const char*>(file)))
            continue;
        // The Korean name when the font has one, else its first name.
        std::string name;
        FcChar8* family = nullptr;
        for (int k = 0; FcPatternGetString(font, FC_FAMILY, k, &family) == FcResultMatch; ++k) {
            FcChar8* lang = nullptr;
            if (k == 0)
                name = reinterpret_cast<const char*>(family);
            if (FcPatternGetString(font, FC_FAMILYLANG, k, &lang) == FcResultMatch
                && std::string(reinterpret_cast<const char*>(lang)) == "ko") {
                name = reinterpret_cast<const char*>(family);
                break;
            }
        }
        // Bold, italic and other faces share a family name; only the first is listed, and its
        // pattern supplies the flags below.
        if (name.empty() || !seen.insert(name).second)
            continue;
        FamilyInfo info;
        info.name = name;
        FcLangSet* langs = nullptr;
        // A territory variant such as ko-kr still counts as Korean; only a different language does
        // not.
        info.korean = FcPatternGetLangSet(font, FC_LANG, 0, &langs) == FcResultMatch
            && FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("ko")) != FcLangDifferentLang;
        int spacing = 0;
        // Spacing of FC_MONO or above, which includes character cell fonts, counts as fixed. A
        // font without the property counts as proportional.
        info.fixedPitch = FcPatternGetInteger(font, FC_SPACING, 0, &spacing) == FcResultMatch && spacing >= FC_MONO;
        out.push_back(info);
    }
    if (set)
        FcFontSetDestroy(set);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    // Adds the Korean alias names, whether or not a font of that name is installed, since text
    // asking for them resolves through the aliases.
    for (const Alias& a : kAliasTable) {
        for (const auto& face : Split(a.faces)) {
            // A Hangul name starts with a UTF-8 byte of 0x80 or more, so "돋움" passes and "Dotum"
            // is skipped. The cast matters where char is signed, as such bytes would be negative.
            if (static_cast<unsigned char>(face[0]) < 0x80 || !seen.insert(face).second)
                continue;
            // Fixed pitch is read from the name: "돋움체" contains "체" and gets true, "돋움" gets
            // false.
            out.push_back({ face, true, face.find("체") != std::string::npos });
        }
    }
    return out;
}

// Tells which family would draw the sample character, which may differ from the requested one when
// that font lacks the glyph. Returns an empty string when no fontset or font is found.
std::string ResolveFamily(const PangoFontDescription* description, char32_t sample)
{
    auto guard = Lock();
    // Must come before fontMap is read, because this call creates it on first use.
    PangoContext* ctx = Context();
    PangoFontset* fontset
        = pango_font_map_load_fontset(engine().fontMap, ctx, description, pango_context_get_language(ctx));
    if (!fontset)
        return {};
    std::string family;
    if (PangoFont* font = pango_fontset_get_font(fontset, static_cast<guint>(sample))) {
        PangoFontDescription* d = pango_font_describe(font);
        // The name belongs to the description, so it is copied before that is freed.
        if (const char* f = pango_font_description_get_family(d))
            family = f;
        pango_font_description_free(d);
        g_object_unref(font);
    }
    g_object_unref(fontset);
    return family;
}

} // namespace gdi::text
