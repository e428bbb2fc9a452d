/*
 * Pins down how text from markup becomes colours, rectangles, times, numbers and paths, and how
 * some of these are written back. The tests are mainly tables of input and expected value, since
 * the parsers share no state and need no order of calls. Malformed text gives a fixed fallback and
 * not an error, so the odd rows matter as much as the ordinary ones.
 */
#include "xamlui/ValueText.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace XamlUi;

namespace {

std::string Narrow(const std::u16string& s)
{
    // Cuts each UTF-16 unit to one byte, which is good enough for the ASCII texts used as trace
    // labels.
    return std::string(s.begin(), s.end());
}

TEST(ValueText, ColorTexts)
{
    struct Case {
        const char16_t* text;
        Color want;
    };
    // Length picks the form: seven characters get an alpha of FF, nine bring their own, and the
    // rest fall back to 0x00FFFFFF. In "abc#def" the pairs after the first character are "bc",
    // "#d" and "ef"; "#" counts 0, so the middle pair is 0x0D.
    const Case cases[] = {
        { u"#ff0000", 0xFFFF0000u }, { u"#80ff0000", 0x80FF0000u },
        { u"#FFF", 0x00FFFFFFu }, // neither 7 nor 9 characters
        { u"abc#def", 0xFFBC0DEFu }, // fixed positions wherever the "#" is
        { u"ff0000", 0x00FFFFFFu }, // no "#"
        { u"", 0x00FFFFFFu }, { u"#00000000", 0x00000000u }, { u"#zz1020", 0xFF001020u }, // non-hex digits count 0
        { u"#102030405", 0x00FFFFFFu }, // ten characters
    };
    for (auto& c : cases) {
        SCOPED_TRACE(Narrow(c.text));
        EXPECT_EQ(ParseColor(c.text), c.want);
    }
}

TEST(ValueText, FloatRectanglesBothWays)
{
    const Gdiplus::RectF f = RectToRectF({ 10, 20, 110, 70 });
    EXPECT_EQ(f.X, 10.0f);
    EXPECT_EQ(f.Y, 20.0f);
    EXPECT_EQ(f.Width, 100.0f);
    EXPECT_EQ(f.Height, 50.0f);
    // Right and bottom are added up before the cut: 1.7 + 2.6 = 4.3 gives 4, where cutting first
    // would give 1 + 2 = 3.
    struct Case {
        Gdiplus::RectF in;
        RECT want;
    } const cases[] = {
        { f, { 10, 20, 110, 70 } },
        { { 1.7f, 2.2f, 2.6f, 0.9f }, { 1, 2, 4, 3 } }, // each edge truncated
        { { -1.5f, -0.5f, 1.0f, 0.2f }, { -1, 0, 0, 0 } }, // toward zero, not down
    };
    for (const Case& c : cases) {
        const RECT r = RectFToRect(c.in);
        EXPECT_EQ(r.left, c.want.left);
        EXPECT_EQ(r.top, c.want.top);
        EXPECT_EQ(r.right, c.want.right);
        EXPECT_EQ(r.bottom, c.want.bottom);
    }
}

TEST(ValueText, RelativePathsLieBesideTheProgram)
{
    // The expected folder comes from the running test binary, so the test needs Linux's /proc.
    const std::string program = std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
    const std::u16string folder(program.begin(), program.end());
    EXPECT_EQ(ResolveProgramPath(u"Assets\\x.png"), folder + u"/Assets\\x.png");
    EXPECT_EQ(ResolveProgramPath(u"fonts/a.ttf"), folder + u"/fonts/a.ttf");
    EXPECT_EQ(ResolveProgramPath(u"/usr/share/a.png"), u"/usr/share/a.png");
    EXPECT_EQ(ResolveProgramPath(u"\\share\\a.png"), u"\\share\\a.png");
    EXPECT_EQ(ResolveProgramPath(u"C:\\a.png"), u"C:\\a.png");
    // Joined it would pass the path limit: it comes back as given, never the folder alone.
    const std::u16string deep = u"a/" + std::u16string(300, u'b') + u".png";
    EXPECT_EQ(ResolveProgramPath(deep), deep);
}

TEST(ValueText, FormatColorRoundTrips)
{
    EXPECT_EQ(FormatColor(0x80FF0000u), u"#80ff0000");
    EXPECT_EQ(ParseColor(FormatColor(0x80FF0000u)), 0x80FF0000u);
    // A zero alpha is still written out, which keeps the nine-character form.
    EXPECT_EQ(FormatColor(0xFF0000u), u"#00ff0000");
    // Red and blue change places and the alpha is dropped.
    EXPECT_EQ(ToColorRef(0x80112233u), 0x00332211u);
}

TEST(ValueText, HexDigitsCountZeroForEveryNonDigit)
{
    EXPECT_EQ(ParseHex(u"1f"), 0x1Fu);
    // The bad digit still takes up a place: 10 * 16 + 0 = 0xA0.
    EXPECT_EQ(ParseHex(u"Ag"), 0xA0u);
    EXPECT_EQ(HexDigitValue(u'0'), 0);
    EXPECT_EQ(HexDigitValue(u'9'), 9);
    EXPECT_EQ(HexDigitValue(u'f'), 15);
    EXPECT_EQ(HexDigitValue(u'G'), 0);
}

TEST(ValueText, Thickness)
{
    struct Case {
        const char16_t* text;
        RECT want;
    };
    // One number sets all sides, two set left and right, then top and bottom, and four set each
    // side. Three or five give zeros. Empty parts are skipped, so ",,7,,8" counts as two numbers.
    const Case cases[] = {
        { u"5", { 5, 5, 5, 5 } },
        { u"5,10", { 5, 10, 5, 10 } },
        { u"1, 2, 3, 4", { 1, 2, 3, 4 } },
        { u"1,2,3", { 0, 0, 0, 0 } },
        { u",,7,,8", { 7, 8, 7, 8 } },
        { u"1 2 3 4 5", { 0, 0, 0, 0 } },
        { u"", { 0, 0, 0, 0 } },
        { u"-3,4px", { -3, 4, -3, 4 } },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(Narrow(c.text));
        RECT r = ParseThickness(c.text);
        EXPECT_EQ(r.left, c.want.left);
        EXPECT_EQ(r.top, c.want.top);
        EXPECT_EQ(r.right, c.want.right);
        EXPECT_EQ(r.bottom, c.want.bottom);
    }
}

TEST(ValueText, KeyTimes)
{
    struct Case {
        const char16_t* text;
        uint32_t want;
    };
    // One part is seconds and three are hours, minutes and seconds; two are refused with 0.
    // Fractions of a millisecond are cut: 2.0625 seconds is 2062.5 and gives 2062.
    const Case cases[] = {
        { u"0:0:1", 1000 },
        { u"0:1:30", 90000 },
        { u"0:0:1.250", 1250 },
        { u"0:0:0.5", 500 }, // the part after the point is a fraction of a second
        { u"0:0:0.05", 50 },
        { u"0:0:2.0625", 2062 },
        { u"2", 2000 },
        { u"1:30", 0 },
        { u"", 0 },
        { u"1:0:0", 3600000 },
        { u"0:0:1.2.3", 0 },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(Narrow(c.text));
        EXPECT_EQ(ParseKeyTime(c.text), c.want);
    }
}

TEST(ValueText, LenientNumbers)
{
    EXPECT_EQ(ReadInt(u"120px"), 120);
    EXPECT_EQ(ReadInt(u"12.5"), 12);
    EXPECT_EQ(ReadInt(u"Auto"), 0);
    EXPECT_EQ(ReadInt(u"  -7"), -7);
    EXPECT_DOUBLE_EQ(ReadReal(u"12.9"), 12.9);
    EXPECT_DOUBLE_EQ(ReadReal(u"abc"), 0.0);
    // After C++ escaping, the searched text is two backslashes and an n, replaced by one newline.
    EXPECT_EQ(ReplaceAll(u"a\\\\nb\\\\nc", u"\\\\n", u"\n"), u"a\nb\nc");
}

} // namespace
