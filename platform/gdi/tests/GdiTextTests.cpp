/*
 * Checks how fonts are resolved, measured, drawn, registered and enumerated, largely with Korean
 * faces and text. A typical test selects a font into a Canvas DC, measures or draws, and compares
 * the numbers with each other or with the ink found in the canvas memory. Many expected sizes are
 * relations or measured values, because exact widths depend on the installed fonts. A font must
 * not be deleted while selected, so tests put the stock or previous font back before a font goes
 * that the DC would outlive. The private font tests register files for the process and remove them
 * again.
 */
#include "GdiTestSupport.h"
#include "TempEnv.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace gdi::test;

namespace {

// Bounding box of pixels that differ from the background.
RECT InkBox(const Canvas& c, uint32_t background)
{
    // The box starts inside out so that the first ink pixel sets all four sides. With no ink,
    // right 0 stays below left, which IsRectEmpty reports as empty.
    RECT box { c.width(), c.height(), 0, 0 };
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x)
            if (c.At(x, y) != background) {
                box.left = std::min<LONG>(box.left, x);
                box.top = std::min<LONG>(box.top, y);
                box.right = std::max<LONG>(box.right, x + 1);
                box.bottom = std::max<LONG>(box.bottom, y + 1);
            }
    return box;
}

// Owns one HFONT and deletes it on destruction; copying is off because two owners would delete the
// same handle. Where a Font is declared after its Canvas it is destroyed first, so the DC must
// already hold another font by then.
class Font {
public:
    Font(const char16_t* face, int height, int weight = FW_NORMAL)
        : m_font(CreateFontW(height, 0, 0, 0, weight, 0, 0, 0, DEFAULT_CHARSET, 0, 0, CLEARTYPE_QUALITY, 0, face))
    {
    }
    ~Font() { DeleteObject(m_font); }
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;
    HFONT get() const { return m_font; }

private:
    HFONT m_font;
};

} // namespace

TEST(GdiText, KoreanFaceNamesResolveToKoreanFonts)
{
    struct Case {
        const char16_t* face;
        const char* expectedFamilyPart;
    };
    const Case cases[] = {
        { u"돋움", "Nanum" },
        { u"굴림", "Nanum" },
        { u"Dotum", "Nanum" },
        { u"Gulim", "Nanum" },
        { u"맑은 고딕", "Nanum" },
        { u"Malgun Gothic", "Nanum" },
        { u"바탕", "Myeongjo" },
        { u"Batang", "Myeongjo" },
        { u"돋움체", "Nanum" },
    };
    for (const auto& t : cases) {
        // None of the requested names contains Nanum or Myeongjo, so a match shows that the face
        // was mapped to another family and not just echoed back.
        Font font(t.face, -12);
        std::string family = gdi::ResolvedFontFamily(font.get(), U'가');
        EXPECT_NE(family.find(t.expectedFamilyPart), std::string::npos) << family;
    }
    // An unknown face still gives a font that has Hangul.
    Font unknown(u"No Such Face", -12);
    std::string fallback = gdi::ResolvedFontFamily(unknown.get(), U'한');
    EXPECT_TRUE(fallback.find("Nanum") != std::string::npos || fallback.find("CJK") != std::string::npos) << fallback;
}

// Fonts made alike share their realisation; each still answers with its own weight, slant and
// underline, and one deleted leaves the others whole.
TEST(GdiText, FontsMadeAlikeShareMetricsButKeepTheirOwnStyle)
{
    Canvas c(10, 10);
    // Puts the previous font back after measuring, so none of the fonts made here is selected when
    // it is deleted.
    auto metrics = [&](HFONT font) {
        TEXTMETRICW tm {};
        HGDIOBJ old = SelectObject(c.dc(), font);
        EXPECT_TRUE(GetTextMetricsW(c.dc(), &tm));
        SelectObject(c.dc(), old);
        return tm;
    };
    auto make = [](int height, int weight, BYTE italic, BYTE underline) {
        return CreateFontW(
            height, 0, 0, 0, weight, italic, underline, 0, DEFAULT_CHARSET, 0, 0, CLEARTYPE_QUALITY, 0, u"돋움");
    };
    HFONT first = make(-15, FW_NORMAL, 0, 0);
    const TEXTMETRICW plain = metrics(first);
    HFONT same = make(-15, FW_NORMAL, 0, 0);
    HFONT underlined = make(-15, FW_NORMAL, 0, 1);
    HFONT bold = make(-15, FW_BOLD, 0, 0);
    HFONT italic = make(-15, FW_NORMAL, 1, 0);
    HFONT taller = make(-20, FW_NORMAL, 0, 0);
    // The first font goes before its siblings are measured, so metrics shared with it must survive
    // its deletion.
    DeleteObject(first);

    const TEXTMETRICW again = metrics(same);
    EXPECT_EQ(again.tmHeight, plain.tmHeight);
    EXPECT_EQ(again.tmAveCharWidth, plain.tmAveCharWidth);
    const TEXTMETRICW line = metrics(underlined);
    EXPECT_EQ(line.tmUnderlined, 1);
    EXPECT_EQ(line.tmHeight, plain.tmHeight);
    EXPECT_EQ(metrics(bold).tmWeight, FW_BOLD);
    EXPECT_EQ(metrics(italic).tmItalic, 1);
    EXPECT_EQ(metrics(italic).tmWeight, FW_NORMAL);
    EXPECT_GT(metrics(taller).tmHeight, plain.tmHeight);
    for (HFONT f : { same, underlined, bold, italic, taller })
        DeleteObject(f);
}

TEST(GdiText, HeightSignSelectsCellOrCharacterHeight)
{
    Canvas c(10, 10);
    TEXTMETRICW tm {};
    // A positive height is the whole cell, ascent plus descent, so tmHeight is exactly 20.
    Font cell(u"돋움", 20);
    SelectObject(c.dc(), cell.get());
    ASSERT_TRUE(GetTextMetricsW(c.dc(), &tm));
    EXPECT_EQ(tm.tmHeight, 20);
    EXPECT_EQ(tm.tmAscent + tm.tmDescent, 20);

    // A negative height is the character height, the cell without its internal leading. The cell
    // is therefore taller than 20, and tmHeight - tmInternalLeading gives back 20.
    Font character(u"돋움", -20);
    SelectObject(c.dc(), character.get());
    ASSERT_TRUE(GetTextMetricsW(c.dc(), &tm));
    EXPECT_GT(tm.tmHeight, 20);
    EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 20);
    EXPECT_GT(tm.tmAveCharWidth, 0);
    SIZE size;
    ASSERT_TRUE(GetTextExtentPoint32W(c.dc(), u"가나다", 3, &size));
    EXPECT_EQ(size.cy, tm.tmHeight);
    EXPECT_GT(size.cx, 3 * 12);

    WCHAR face[LF_FACESIZE];
    // The count covers the two characters of 돋움 and not the terminator, and the name is the one
    // requested, not the family it resolved to.
    EXPECT_EQ(GetTextFaceW(c.dc(), LF_FACESIZE, face), 2);
    EXPECT_EQ(std::u16string(face), u"돋움");
    SelectObject(c.dc(), GetStockObject(SYSTEM_FONT));
}

TEST(GdiText, KoreanTextLeavesInkInsideItsCalculatedRectangle)
{
    struct Case {
        const char16_t* text;
        UINT format;
    };
    const Case cases[] = {
        { u"안녕하세요 Glimmora", DT_SINGLELINE | DT_LEFT | DT_TOP },
        { u"사진 편집기", DT_SINGLELINE | DT_CENTER | DT_VCENTER },
        { u"줄 하나\n줄 둘\n세 번째 줄", DT_LEFT },
        { u"낱말 나누기가 되는 긴 문장을 좁은 상자에 그립니다", DT_WORDBREAK },
        { u"&File 파일", DT_SINGLELINE },
    };
    Font font(u"돋움", -13);
    for (const auto& t : cases) {
        Canvas c(240, 120);
        SelectObject(c.dc(), font.get());
        SetBkMode(c.dc(), TRANSPARENT);
        // Starts with no height and 110 pixels of width; DT_CALCRECT sets the bottom, and for
        // DT_WORDBREAK the width is the limit the lines must fit.
        RECT calc { 10, 10, 120, 10 };
        int height = DrawTextW(c.dc(), t.text, -1, &calc, t.format | DT_CALCRECT);
        EXPECT_GT(height, 0);
        EXPECT_EQ(calc.bottom - calc.top, height);
        EXPECT_EQ(c.CountDiffering(kWhite, { 0, 0, 240, 120 }, true), 0) << "DT_CALCRECT draws nothing";
        // Drawing uses the measured rectangle and the same format flags, so the ink check below
        // ties measuring and drawing together.
        RECT draw = calc;
        DrawTextW(c.dc(), t.text, -1, &draw, t.format);
        RECT ink = InkBox(c, kWhite);
        EXPECT_FALSE(IsRectEmpty(&ink));
        // Ink may reach one pixel beyond the advance box (anti-aliased edges), never more.
        RECT allowed = calc;
        InflateRect(&allowed, 1, 0);
        RECT both;
        // The intersection equals the ink box only when the ink lies wholly inside allowed, so one
        // comparison tests all four sides.
        IntersectRect(&both, &ink, &allowed);
        EXPECT_TRUE(EqualRect(&both, &ink))
            << t.format << " ink " << ink.left << "," << ink.top << "," << ink.right << "," << ink.bottom << " calc "
            << calc.left << "," << calc.top << "," << calc.right << "," << calc.bottom;
        SelectObject(c.dc(), GetStockObject(SYSTEM_FONT));
    }
}

TEST(GdiText, AlignmentFlagsPlaceTheText)
{
    Font font(u"돋움", -12);
    Canvas c(200, 60);
    SelectObject(c.dc(), font.get());
    SetBkMode(c.dc(), TRANSPARENT);
    RECT r { 0, 0, 200, 60 };
    DrawTextW(c.dc(), u"가나", -1, &r, DT_SINGLELINE | DT_RIGHT | DT_BOTTOM);
    RECT ink = InkBox(c, kWhite);
    // Right-aligned ink may stop up to 4 pixels short of 200 for the space beside the last glyph;
    // the looser 50 of 60 at the bottom leaves room for the descent.
    EXPECT_GE(ink.right, 196);
    EXPECT_GE(ink.bottom, 50);
    Canvas d(200, 60);
    SelectObject(d.dc(), font.get());
    SetBkMode(d.dc(), TRANSPARENT);
    DrawTextW(d.dc(), u"가나", -1, &r, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    ink = InkBox(d, kWhite);
    EXPECT_NEAR((ink.left + ink.right) / 2, 100, 3);
    EXPECT_NEAR((ink.top + ink.bottom) / 2, 30, 4);
    SelectObject(c.dc(), GetStockObject(SYSTEM_FONT));
    SelectObject(d.dc(), GetStockObject(SYSTEM_FONT));
}

TEST(GdiText, EllipsesShortenTheTextToTheRectangle)
{
    Font font(u"돋움", -12);
    Canvas c(300, 40);
    SelectObject(c.dc(), font.get());
    std::u16string text = u"아주 긴 파일 이름을 가진 사진.jpg";
    std::u16string buffer = text + u"\0\0\0\0\0"; // room for the ellipsis
    RECT r { 0, 0, 80, 20 };
    DrawTextW(
        c.dc(), buffer.data(), static_cast<int>(text.size()), &r, DT_SINGLELINE | DT_END_ELLIPSIS | DT_MODIFYSTRING);
    // c_str() ends at the first terminator, so shown holds the shortened string that
    // DT_MODIFYSTRING wrote back.
    std::u16string shown(buffer.c_str());
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown.substr(shown.size() - 3), u"...");
    SIZE size;
    GetTextExtentPoint32W(c.dc(), shown.c_str(), static_cast<int>(shown.size()), &size);
    EXPECT_LE(size.cx, 80);

    std::u16string path = u"/home/user/Pictures/Holiday/very/deep/folder/photo.jpg";
    std::u16string pathBuffer = path + u"\0\0\0\0\0";
    RECT pr { 0, 0, 150, 20 };
    DrawTextW(c.dc(), pathBuffer.data(), -1, &pr, DT_SINGLELINE | DT_PATH_ELLIPSIS | DT_MODIFYSTRING);
    std::u16string shortPath(pathBuffer.c_str());
    EXPECT_NE(shortPath.find(u"..."), std::u16string::npos);
    // DT_PATH_ELLIPSIS keeps what follows the last separator, so the final 10 characters,
    // /photo.jpg with its slash, must survive.
    EXPECT_EQ(shortPath.substr(shortPath.size() - 10), u"/photo.jpg");
    GetTextExtentPoint32W(c.dc(), shortPath.c_str(), static_cast<int>(shortPath.size()), &size);
    EXPECT_LE(size.cx, 150);

    // Text that fits is left alone.
    std::u16string fits = u"짧음";
    RECT wide { 0, 0, 300, 20 };
    DrawTextW(c.dc(), fits.data(), -1, &wide, DT_SINGLELINE | DT_END_ELLIPSIS | DT_MODIFYSTRING);
    EXPECT_EQ(fits, u"짧음");
    SelectObject(c.dc(), GetStockObject(SYSTEM_FONT));
}

TEST(GdiText, PrefixesWordBreakAndTabs)
{
    Font font(u"돋움", -12);
    Canvas c(10, 10);
    SelectObject(c.dc(), font.get());
    // The box is 1000 wide, ample for these strings; DT_CALCRECT pulls the right edge in to the
    // text, and the difference is its width.
    auto calcWidth = [&](const char16_t* text, UINT format) {
        RECT r { 0, 0, 1000, 0 };
        DrawTextW(c.dc(), text, -1, &r, format | DT_CALCRECT);
        return r.right - r.left;
    };
    // A single ampersand marks the next letter and takes no width, && gives one visible ampersand,
    // and DT_NOPREFIX turns both rules off.
    EXPECT_EQ(calcWidth(u"&File", DT_SINGLELINE), calcWidth(u"File", DT_SINGLELINE | DT_NOPREFIX));
    EXPECT_GT(calcWidth(u"&File", DT_SINGLELINE | DT_NOPREFIX), calcWidth(u"File", DT_SINGLELINE));
    EXPECT_EQ(calcWidth(u"A&&B", DT_SINGLELINE), calcWidth(u"A&B", DT_SINGLELINE | DT_NOPREFIX));
    EXPECT_GT(calcWidth(u"a\tb", DT_SINGLELINE | DT_EXPANDTABS), calcWidth(u"a b", DT_SINGLELINE));

    TEXTMETRICW tm;
    GetTextMetricsW(c.dc(), &tm);
    int oneLine = calcWidth(u"aaa bbb", DT_SINGLELINE);
    // Two pixels more than "aaa bbb" needs, too few for the third word as well, so ccc wraps and
    // the height is two lines.
    RECT r { 0, 0, oneLine + 2, 0 };
    int h = DrawTextW(c.dc(), u"aaa bbb ccc", -1, &r, DT_WORDBREAK | DT_CALCRECT);
    EXPECT_EQ(h, 2 * tm.tmHeight);
    EXPECT_LE(r.right, oneLine + 2);
    // Line breaks count in multi-line mode only.
    RECT m { 0, 0, 1000, 0 };
    // The \r\n pair counts as one break, so the text has three lines: a, b and c.
    EXPECT_EQ(DrawTextW(c.dc(), u"a\r\nb\nc", -1, &m, DT_CALCRECT), 3 * tm.tmHeight);
    RECT s { 0, 0, 1000, 0 };
    EXPECT_EQ(DrawTextW(c.dc(), u"a\r\nb\nc", -1, &s, DT_CALCRECT | DT_SINGLELINE), tm.tmHeight);
    SelectObject(c.dc(), GetStockObject(SYSTEM_FONT));
}

TEST(GdiText, ExtentsAndFits)
{
    Font font(u"돋움", -12);
    Canvas c(10, 10);
    SelectObject(c.dc(), font.get());
    const char16_t* text = u"가나다라마";
    SIZE whole;
    GetTextExtentPoint32W(c.dc(), text, 5, &whole);
    int dx[5];
    int fit = 0;
    SIZE size;
    // The limit of half the width affects fit alone: size and dx still cover all five characters,
    // and dx[i] is the running width up to and including character i.
    ASSERT_TRUE(GetTextExtentExPointW(c.dc(), text, 5, whole.cx / 2, &fit, dx, &size));
    EXPECT_EQ(size.cx, whole.cx);
    EXPECT_EQ(dx[4], whole.cx);
    for (int i = 1; i < 5; ++i)
        EXPECT_GT(dx[i], dx[i - 1]);
    EXPECT_GE(fit, 1);
    EXPECT_LT(fit, 5);
    // fit is the largest count that stays within the limit: the last character counted ends at or
    // before it, the next one beyond it.
    EXPECT_LE(dx[fit - 1], whole.cx / 2);
    EXPECT_GT(dx[fit], whole.cx / 2);
    int widths[2];
    ASSERT_TRUE(GetCharWidth32W(c.dc(), u'가', u'가' + 1, widths));
    EXPECT_GT(widths[0], 6);
    SelectObject(c.dc(), GetStockObject(SYSTEM_FONT));
}

TEST(GdiText, OpaqueTextOutputFillsTheRectangle)
{
    // An empty opaque text run is how skinned controls fill a rectangle with a colour.
    Canvas c(10, 10);
    RECT r { 2, 2, 6, 6 };
    SetBkColor(c.dc(), RGB(0, 0, 255));
    // No characters are passed, so the fill comes from ETO_OPAQUE and the background colour alone;
    // the rectangle is half-open, columns and rows 2 to 5.
    ASSERT_TRUE(ExtTextOutW(c.dc(), 0, 0, ETO_OPAQUE, &r, u"", 0, nullptr));
    EXPECT_EQ(c.CountDiffering(kBlue, r, true), 0);
    EXPECT_EQ(c.CountDiffering(kWhite, r, false), 0);

    // ETO_CLIPPED keeps the glyphs inside the rectangle.
    Font font(u"돋움", -30);
    Canvas d(100, 50);
    SelectObject(d.dc(), font.get());
    SetBkMode(d.dc(), TRANSPARENT);
    RECT clip { 0, 0, 20, 50 };
    ExtTextOutW(d.dc(), 0, 0, ETO_CLIPPED, &clip, u"가나다", 3, nullptr);
    EXPECT_EQ(d.CountDiffering(kWhite, clip, false), 0);
    EXPECT_GT(d.CountDiffering(kWhite, clip, true), 0);
    SelectObject(d.dc(), GetStockObject(SYSTEM_FONT));
}

TEST(GdiText, TextOnATransparentBitmapIsPremultipliedInk)
{
    Font font(u"돋움", -16, FW_BOLD);
    // A fill of 0 is fully transparent black, so the text must write alpha as well as colour.
    Canvas c(80, 30, true, 0);
    SelectObject(c.dc(), font.get());
    SetBkMode(c.dc(), TRANSPARENT);
    SetTextColor(c.dc(), RGB(255, 255, 255));
    TextOutW(c.dc(), 2, 2, u"한글", 2);
    int opaque = 0;
    int partial = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 80; ++x) {
            uint32_t p = c.At(x, y);
            uint32_t a = p >> 24;
            // White ink premultiplied has each channel equal to its alpha, e.g. 0x80808080 for
            // half coverage; red above alpha would mean that the colour was stored unscaled.
            EXPECT_LE((p >> 16) & 0xFF, a); // valid premultiplied pixel
            opaque += a == 255;
            partial += a > 0 && a < 255;
        }
    EXPECT_GT(opaque, 10);
    EXPECT_GT(partial, 0); // grey anti-aliasing
    gdi::WriteBitmapPng(c.bitmap(), "/tmp/gdi-text-premultiplied.png");
    SelectObject(c.dc(), GetStockObject(SYSTEM_FONT));
}

class GdiPrivateFont : public glimmora::test::TempEnvTest { };

TEST_F(GdiPrivateFont, RegistersFontFilesAndRefusesOthers)
{
    namespace fs = std::filesystem;
    fs::path dir = m_env.tempDir();
    fs::create_directories(dir);
    fs::path notAFont = dir / "readme.ttf";
    std::ofstream(notAFont) << "not a font";
    // The result is the number of faces added, so 0 means refused.
    EXPECT_EQ(
        AddFontResourceExW(reinterpret_cast<LPCWSTR>(notAFont.u16string().c_str()), FR_PRIVATE | FR_NOT_ENUM, nullptr),
        0);
    fs::path source = "/usr/share/fonts/truetype/nanum/NanumGothic.ttf";
    if (!fs::exists(source))
        GTEST_SKIP() << "fonts-nanum not installed";
    // Registration goes by path, so copies of one font under two names are added and removed
    // separately.
    fs::path copy = dir / "MiruvoGothic.ttf";
    fs::copy_file(source, copy);
    std::u16string path = copy.u16string();
    EXPECT_EQ(AddFontResourceExW(path.c_str(), FR_PRIVATE | FR_NOT_ENUM, nullptr), 1);
    // Each file answers with its own faces, not with all the program's fonts so far; a file
    // that is no font still adds nothing after a real one.
    fs::path second = dir / "MiruvoGothicBold.ttf";
    fs::copy_file(source, second);
    EXPECT_EQ(AddFontResourceExW(reinterpret_cast<LPCWSTR>(second.u16string().c_str()), FR_PRIVATE, nullptr), 1);
    EXPECT_EQ(
        AddFontResourceExW(reinterpret_cast<LPCWSTR>(notAFont.u16string().c_str()), FR_PRIVATE | FR_NOT_ENUM, nullptr),
        0);
    EXPECT_TRUE(RemoveFontResourceExW(reinterpret_cast<LPCWSTR>(second.u16string().c_str()), FR_PRIVATE, nullptr));
    EXPECT_TRUE(RemoveFontResourceExW(path.c_str(), FR_PRIVATE | FR_NOT_ENUM, nullptr));
    // The line before already removed this path, so a second removal has nothing to take out and
    // fails.
    EXPECT_FALSE(RemoveFontResourceExW(path.c_str(), FR_PRIVATE | FR_NOT_ENUM, nullptr));
}

TEST(GdiText, NonAntialiasedQualityDrawsOnlyFullPixels)
{
    struct Case {
        BYTE quality;
        bool expectGrey;
    };
    const Case cases[] = { { NONANTIALIASED_QUALITY, false }, { ANTIALIASED_QUALITY, true } };
    for (const auto& t : cases) {
        HFONT font = CreateFontW(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, t.quality, 0, u"돋움");
        Canvas c(60, 24);
        HGDIOBJ old = SelectObject(c.dc(), font);
        SetBkMode(c.dc(), TRANSPARENT);
        TextOutW(c.dc(), 2, 2, u"가나", 2);
        int grey = 0;
        int ink = 0;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 60; ++x) {
                // The canvas is white and the default text colour black, so a pixel that is
                // neither is an anti-aliased edge. The comparison adds 1 or 0.
                grey += c.At(x, y) != kWhite && c.At(x, y) != kBlack;
                ink += c.At(x, y) != kWhite;
            }
        EXPECT_GT(ink, 20);
        EXPECT_EQ(grey > 0, t.expectGrey) << int(t.quality);
        SelectObject(c.dc(), old);
        DeleteObject(font);
    }
}

TEST(GdiText, FontFamiliesAreEnumeratedWithKoreanNames)
{
    struct Seen {
        std::vector<std::u16string> names;
        std::vector<BYTE> charsets;
        int stopAfter { -1 };
    };
    // A lambda without captures converts to the callback pointer; its state therefore travels
    // through the LPARAM as a Seen.
    auto proc = [](const LOGFONTW* lf, const TEXTMETRICW* tm, DWORD type, LPARAM data) -> int {
        auto* seen = reinterpret_cast<Seen*>(data);
        seen->names.emplace_back(lf->lfFaceName);
        seen->charsets.push_back(lf->lfCharSet);
        EXPECT_EQ(type, TRUETYPE_FONTTYPE);
        EXPECT_GT(tm->tmHeight, 0);
        // Nonzero continues. With stopAfter 2 the first family gives 1 < 2 and goes on, the second
        // gives 2 < 2, which is 0 and ends the enumeration.
        return seen->stopAfter < 0 || static_cast<int>(seen->names.size()) < seen->stopAfter;
    };
    Seen all;
    Canvas c(4, 4);
    // The enumeration answers with the last value the callback returned: 1 when it ran through, 0
    // when it was stopped.
    EXPECT_EQ(EnumFontFamiliesW(c.dc(), nullptr, proc, reinterpret_cast<LPARAM>(&all)), 1);
    auto has = [&](const std::u16string& name) {
        return std::find(all.names.begin(), all.names.end(), name) != all.names.end();
    };
    EXPECT_TRUE(has(u"나눔고딕"));
    EXPECT_TRUE(has(u"돋움"));
    EXPECT_TRUE(has(u"굴림"));
    EXPECT_FALSE(has(u"NanumGothic")); // listed once, under its Korean name
    size_t i = static_cast<size_t>(std::find(all.names.begin(), all.names.end(), u"나눔고딕") - all.names.begin());
    EXPECT_EQ(all.charsets[i], HANGUL_CHARSET);

    Seen one;
    EXPECT_EQ(EnumFontFamiliesW(c.dc(), u"돋움", proc, reinterpret_cast<LPARAM>(&one)), 1);
    EXPECT_EQ(one.names.size(), 1u);
    Seen stopped;
    stopped.stopAfter = 2;
    EXPECT_EQ(EnumFontFamiliesW(c.dc(), nullptr, proc, reinterpret_cast<LPARAM>(&stopped)), 0);
    EXPECT_EQ(stopped.names.size(), 2u);
}

TEST(GdiText, WordBreakWrapsKoreanAtSpacesAndLongWordsBetweenSyllables)
{
    Font font(u"돋움", -12);
    Canvas probe(10, 10);
    SelectObject(probe.dc(), font.get());
    // Widths come from the same font that draws the cases, so the wrap points do not depend on
    // fixed pixel values.
    auto extent = [&](const char16_t* s) {
        SIZE size;
        GetTextExtentPoint32W(probe.dc(), s, static_cast<int>(std::char_traits<char16_t>::length(s)), &size);
        return static_cast<int>(size.cx);
    };
    TEXTMETRICW tm;
    GetTextMetricsW(probe.dc(), &tm);
    struct Case {
        const char16_t* text;
        int width;
        UINT format;
        std::vector<std::u16string> lines;
    };
    // A word that does not fit moves whole to the next line: one pixel less than 사진 편집기 needs
    // sends 편집기 down. A Hangul or Han word wider than the box is split, so nine syllables in a box
    // of four give 4, 4 and 1. A long Latin word is left whole and overflows.
    const Case cases[] = {
        { u"사진 편집기 프로그램", extent(u"사진 편집기"), DT_WORDBREAK, { u"사진 편집기", u"프로그램" } },
        { u"사진 편집기 프로그램", extent(u"사진 편집기") - 1, DT_WORDBREAK, { u"사진", u"편집기", u"프로그램" } },
        { u"사진 편집기 프로그램", extent(u"사진 편집기 프") + 1, DT_WORDBREAK | DT_CENTER,
            { u"사진 편집기", u"프로그램" } },
        { u"사진편집기프로그램", extent(u"사진편집"), DT_WORDBREAK, { u"사진편집", u"기프로그", u"램" } },
        { u"큰 사진편집기프로그램", extent(u"사진편집") + 1, DT_WORDBREAK, { u"큰", u"사진편집", u"기프로그", u"램" } },
        { u"aaa bbb ccc", extent(u"aaa bbb"), DT_WORDBREAK, { u"aaa bbb", u"ccc" } },
        { u"aaa Glimmoraphotoeditor b", extent(u"aaa b"), DT_WORDBREAK, { u"aaa", u"Glimmoraphotoeditor", u"b" } },
        { u"寫眞編輯器", extent(u"寫眞"), DT_WORDBREAK, { u"寫眞", u"編輯", u"器" } },
    };
    for (const auto& t : cases) {
        RECT calc { 0, 0, t.width, 0 };
        Canvas wrapped(300, 100);
        SelectObject(wrapped.dc(), font.get());
        SetBkMode(wrapped.dc(), TRANSPARENT);
        int height = DrawTextW(wrapped.dc(), t.text, -1, &calc, t.format | DT_CALCRECT);
        EXPECT_EQ(height, static_cast<int>(t.lines.size()) * tm.tmHeight);
        RECT box { 0, 0, t.width, 100 };
        // DT_NOCLIP lets the overlong Latin word show past the box, as it does in the expected
        // canvas.
        EXPECT_EQ(DrawTextW(wrapped.dc(), t.text, -1, &box, t.format | DT_NOCLIP), height);
        // Drawn exactly as its lines drawn one by one.
        Canvas expected(300, 100);
        SelectObject(expected.dc(), font.get());
        SetBkMode(expected.dc(), TRANSPARENT);
        for (size_t i = 0; i < t.lines.size(); ++i) {
            RECT line { 0, static_cast<LONG>(i) * tm.tmHeight, t.width, 100 };
            // DT_CENTER is carried over because it moves the ink; DT_WORDBREAK is not, as each
            // piece is already a single line.
            DrawTextW(expected.dc(), t.lines[i].c_str(), -1, &line, (t.format & DT_CENTER) | DT_SINGLELINE | DT_NOCLIP);
        }
        int differing = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 300; ++x)
                differing += wrapped.At(x, y) != expected.At(x, y);
        EXPECT_EQ(differing, 0) << "width " << t.width << ", first line of " << t.lines.size();
        // Two equal canvases could both be blank, so ink must reach below the top of the last
        // line; for three lines, past 2 * tmHeight.
        EXPECT_GT(InkBox(wrapped, kWhite).bottom, (static_cast<LONG>(t.lines.size()) - 1) * tm.tmHeight)
            << "last line drawn";
        SelectObject(wrapped.dc(), GetStockObject(SYSTEM_FONT));
        SelectObject(expected.dc(), GetStockObject(SYSTEM_FONT));
    }
    SelectObject(probe.dc(), GetStockObject(SYSTEM_FONT));
}

TEST(GdiText, CallerAdvancesPlaceEachCharacterAndSurrogatePairsTakeBoth)
{
    Font font(u"돋움", -12);
    const std::u16string text = u"l\U0001F600l";
    // One advance per UTF-16 unit: the first l takes 20, the two surrogate halves take 7 and 5,
    // the last l takes 20. From x 2 the emoji stands at 22 and the last l at 22 + 7 + 5 = 34.
    const INT dx[] = { 20, 7, 5, 20 };
    Canvas drawn(80, 20);
    Canvas expected(80, 20);
    for (Canvas* c : { &drawn, &expected }) {
        SelectObject(c->dc(), font.get());
        SetBkMode(c->dc(), TRANSPARENT);
    }
    ASSERT_TRUE(ExtTextOutW(drawn.dc(), 2, 0, 0, nullptr, text.c_str(), 4, dx));
    TextOutW(expected.dc(), 2, 0, u"l", 1);
    TextOutW(expected.dc(), 22, 0, text.c_str() + 1, 2);
    TextOutW(expected.dc(), 34, 0, u"l", 1);
    int differing = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 80; ++x)
            differing += drawn.At(x, y) != expected.At(x, y);
    EXPECT_EQ(differing, 0);
    // Guards against two blank canvases passing as equal: there must be ink left of the emoji and
    // right of x 34.
    EXPECT_LT(InkBox(drawn, kWhite).left, 22);
    EXPECT_GT(InkBox(drawn, kWhite).right, 34);
    for (Canvas* c : { &drawn, &expected })
        SelectObject(c->dc(), GetStockObject(SYSTEM_FONT));
}

TEST(GdiText, CharWidthsMatchTheExtentOfEachCharacter)
{
    Font font(u"돋움", -12);
    Canvas c(10, 10);
    SelectObject(c.dc(), font.get());
    INT widths[3] = { -1, -1, -1 };
    ASSERT_TRUE(GetCharWidthW(c.dc(), u'i', u'k', widths));
    for (int i = 0; i < 3; ++i) {
        char16_t ch = static_cast<char16_t>(u'i' + i);
        SIZE size;
        GetTextExtentPoint32W(c.dc(), &ch, 1, &size);
        EXPECT_EQ(widths[i], size.cx) << static_cast<char>(ch);
        EXPECT_GT(widths[i], 0);
    }
    SelectObject(c.dc(), GetStockObject(SYSTEM_FONT));
}

TEST(GdiText, EveryHangulBlockWrapsBetweenLettersAndItsNeighboursDoNot)
{
    Font font(u"돋움", -12);
    Canvas c(10, 10);
    SelectObject(c.dc(), font.get());
    TEXTMETRICW tm;
    GetTextMetricsW(c.dc(), &tm);
    // One letter and three Latin ones as one word, in a box two characters wide: a word that
    // holds Hangul breaks between letters, any other overflows on one line.
    const struct {
        // The values sit on both sides of the range edges: 0x10FF and 0x1200 lie just outside
        // 0x1100 to 0x11FF, and must not break.
        char16_t letter;
        bool breaks;
    } cases[] = {
        { 0x10FF, false }, { 0x1100, true }, { 0x1112, true }, { 0x11FF, true }, { 0x1200, false }, // Jamo
        { 0x3131, true }, { 0x318E, true }, { 0x318F, true }, // compatibility Jamo
        { 0xA95F, false }, { 0xA960, true }, { 0xA97F, true }, { 0xA980, false }, // Jamo extended A
        { 0xABFF, false }, { 0xAC00, true }, { 0xD7A3, true }, { 0xD7FF, true }, // syllables, extended B
        { 0xFF9F, true }, { 0xFFA0, true }, { 0xFFDC, true }, { 0xFFDD, true }, // halfwidth forms
    };
    for (const auto& t : cases) {
        std::u16string word = std::u16string(1, t.letter) + u"aaa";
        SIZE two;
        // The box is as wide as the letter and the first a, so the remaining two letters need a
        // second line if breaking is allowed.
        GetTextExtentPoint32W(c.dc(), word.c_str(), 2, &two);
        ASSERT_GT(two.cx, 0) << std::hex << static_cast<int>(t.letter);
        RECT calc { 0, 0, two.cx, 0 };
        int height = DrawTextW(c.dc(), word.c_str(), 4, &calc, DT_WORDBREAK | DT_CALCRECT);
        EXPECT_EQ(height > tm.tmHeight, t.breaks) << std::hex << static_cast<int>(t.letter);
    }
    SelectObject(c.dc(), GetStockObject(SYSTEM_FONT));
}

namespace {

// Copies a font file under new family names: every `from` inside its name table becomes `to`
// (same byte length), so the copy is a family the system does not already have.
bool CopyFontRenamed(const std::filesystem::path& source, const std::filesystem::path& target,
    const std::vector<std::pair<std::string, std::string>>& renames)
{
    std::ifstream in(source, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Font files store numbers big-endian; the casts to uint8_t keep a byte above 0x7F from being
    // sign-extended.
    auto be16 = [&](size_t at) { return (static_cast<uint8_t>(bytes[at]) << 8) | static_cast<uint8_t>(bytes[at + 1]); };
    auto be32 = [&](size_t at) { return (static_cast<uint32_t>(be16(at)) << 16) | static_cast<uint32_t>(be16(at + 2)); };
    if (bytes.size() < 12)
        return false;
    size_t tables = be16(4);
    // Directory records of 16 bytes follow the 12-byte header; the second condition stops at a
    // record that would run past the end of the file.
    for (size_t i = 0; i < tables && 12 + 16 * (i + 1) <= bytes.size(); ++i) {
        size_t entry = 12 + 16 * i;
        if (bytes.compare(entry, 4, "name") != 0)
            continue;
        // A record holds the tag, a checksum, the offset at +8 and the length at +12. The end is
        // clamped to the file size.
        size_t begin = be32(entry + 8);
        size_t end = std::min<size_t>(bytes.size(), begin + be32(entry + 12));
        // Replacements are bounded by the table and keep its length, so begin, end and the offsets
        // inside the font stay valid; that is why from and to must have equal sizes.
        for (const auto& [from, to] : renames)
            for (size_t at = bytes.find(from, begin); at != std::string::npos && at + from.size() <= end;
                 at = bytes.find(from, at + 1))
                bytes.replace(at, from.size(), to);
        std::ofstream(target, std::ios::binary) << bytes;
        return true;
    }
    return false;
}

std::vector<std::u16string> FamilyNames()
{
    std::vector<std::u16string> names;
    auto proc = [](const LOGFONTW* lf, const TEXTMETRICW*, DWORD, LPARAM data) -> int {
        reinterpret_cast<std::vector<std::u16string>*>(data)->emplace_back(lf->lfFaceName);
        return 1;
    };
    Canvas c(4, 4);
    EnumFontFamiliesW(c.dc(), nullptr, proc, reinterpret_cast<LPARAM>(&names));
    return names;
}

} // namespace

TEST_F(GdiPrivateFont, FontsAddedNotToBeEnumeratedStayOutOfTheFamilyList)
{
    namespace fs = std::filesystem;
    fs::path source = "/usr/share/fonts/truetype/nanum/NanumGothic.ttf";
    if (!fs::exists(source))
        GTEST_SKIP() << "fonts-nanum not installed";
    fs::path dir = m_env.tempDir();
    fs::create_directories(dir);
    // "나눔" in UTF-16BE and in the Korean Mac encoding, and the Latin name in both forms.
    auto renamed = [](const char* latin, const char* utf16, const char* mac) {
        // The two Korean forms take 4 bytes each, and the lengths are given explicitly so that a
        // zero byte would not cut the string short.
        std::vector<std::pair<std::string, std::string>> r {
            { "Nanum", latin },
            { std::string("\xB0\x98\xB2\x14", 4), std::string(utf16, 4) },
            { std::string("\xB3\xAA\xB4\xAE", 4), std::string(mac, 4) },
        };
        std::string wide;
        // Puts a zero byte before each letter, which is UTF-16BE for ASCII; a five-letter name
        // gives 10 bytes, the size of the wide Nanum it replaces.
        for (const char* p = latin; *p; ++p)
            wide += std::string(1, '\0') + *p;
        r.push_back({ std::string("\0N\0a\0n\0u\0m", 10), wide });
        return r;
    };
    fs::path hidden = dir / "hidden.ttf";
    fs::path listed = dir / "listed.ttf";
    ASSERT_TRUE(CopyFontRenamed(source, hidden, renamed("Miruv", "\xBB\xF8\xB8\xE8", "\xB9\xCC\xB7\xE7"))); // 미루
    ASSERT_TRUE(CopyFontRenamed(source, listed, renamed("Mirae", "\xBB\xF8\xB7\x98", "\xB9\xCC\xB7\xA1"))); // 미래
    auto has = [](const std::vector<std::u16string>& names, const std::u16string& name) {
        return std::find(names.begin(), names.end(), name) != names.end();
    };
    // The names must be absent beforehand, or finding or missing them later would prove nothing
    // about the two files.
    auto before = FamilyNames();
    ASSERT_FALSE(has(before, u"미루고딕"));
    ASSERT_FALSE(has(before, u"미래고딕"));
    ASSERT_EQ(AddFontResourceExW(reinterpret_cast<LPCWSTR>(hidden.u16string().c_str()), FR_PRIVATE | FR_NOT_ENUM,
                  nullptr),
        1);
    // Apart from its names this is the same font as the hidden one, so leaving out FR_NOT_ENUM
    // accounts for the different outcome.
    ASSERT_EQ(AddFontResourceExW(reinterpret_cast<LPCWSTR>(listed.u16string().c_str()), FR_PRIVATE, nullptr), 1);
    auto after = FamilyNames();
    EXPECT_FALSE(has(after, u"미루고딕"));
    EXPECT_FALSE(has(after, u"MiruvGothic"));
    EXPECT_TRUE(has(after, u"미래고딕"));
    // The hidden face still draws when asked for by name.
    Font font(u"미루고딕", -12);
    // The font is asked for by its Korean name and reports the Latin one, in which the rename
    // turned NanumGothic into MiruvGothic.
    EXPECT_EQ(gdi::ResolvedFontFamily(font.get(), U'가'), "MiruvGothic");
    EXPECT_TRUE(RemoveFontResourceExW(reinterpret_cast<LPCWSTR>(hidden.u16string().c_str()), FR_PRIVATE | FR_NOT_ENUM,
        nullptr));
    EXPECT_TRUE(RemoveFontResourceExW(reinterpret_cast<LPCWSTR>(listed.u16string().c_str()), FR_PRIVATE, nullptr));
    EXPECT_FALSE(has(FamilyNames(), u"미래고딕"));
}
