/*
 * Table-driven tests for the pure rules of the batch change: new names, name checks, target sizes,
 * quality factors, bit depths and paths. They touch no files and share no state, so they can run
 * in any order. Name tests go from NamePatternAt, which picks a pattern by row count and combo
 * index, into ComposeName. Size tests work out the result while the table is being built, and the
 * loop then compares width and height. The expected values pin down rounding and clamping, so a
 * changed rule shows up as a changed number.
 */
#include "suite/batch/ChangeAllRules.h"

#include <gtest/gtest.h>

using namespace suite;

using namespace changeall;

TEST(ChangeAllNames, PatternsPadNumbersAndDates)
{
    struct Case {
        const char* name;
        int rows;
        int index;
        std::u16string base;
        int row;
        int digits;
        std::u16string current;
        std::u16string expected;
    };
    // The same index means a different pattern for one photo and for several: index 1 is base and
    // date for one row, but base and current name for three. Rows count from zero and the number
    // shown is row + 1, so row 8 with one digit gives "9", and with the date "920120305". Digits
    // is a minimum width: row 119 with two digits still gives "120". The extension comes from the
    // current name with its case kept, and without one the result is empty.
    const Case cases[] {
        { "one photo, base and date", 1, 1, u"trip", 0, 2, u"IMG_1.JPG", u"trip20120305.JPG" },
        { "one photo, month and day", 1, 2, u"trip", 0, 2, u"IMG_1.JPG", u"trip0305.JPG" },
        { "one photo, number then month-day", 1, 3, u"t", 0, 2, u"IMG_1.JPG", u"t010305.JPG" },
        { "one photo, month-day then number", 1, 4, u"t", 0, 3, u"IMG_1.JPG", u"t0305001.JPG" },
        { "several, number", 3, 0, u"a", 2, 2, u"x.png", u"a03.png" },
        { "several, base and current name", 3, 1, u"x_", 0, 2, u"봄.사진.jpg", u"x_봄.사진.jpg" },
        { "several, number then date", 3, 2, u"", 8, 1, u"p.gif", u"920120305.gif" },
        { "several, number then month-day", 3, 3, u"b", 0, 4, u"p.gif", u"b00010305.gif" },
        { "several, date then number", 3, 4, u"여행_", 0, 2, u"p.tif", u"여행_2012030501.tif" },
        { "several, month-day then number", 3, 5, u"", 0, 1, u"p.bmp", u"03051.bmp" },
        { "number wider than digits is not cut", 120, 0, u"a", 119, 2, u"p.jpg", u"a120.jpg" },
        { "last padded number", 120, 0, u"a", 98, 2, u"p.jpg", u"a99.jpg" },
        { "no extension gives no name", 3, 0, u"a", 0, 2, u"README", u"" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(
            ComposeName(NamePatternAt(c.rows, c.index), c.base, c.row, c.digits, c.current, 2012, 3, 5), c.expected);
    }
}

TEST(ChangeAllNames, ComboSetsDependOnTheRowCount)
{
    EXPECT_EQ(NameTypes(1).size(), 5u);
    EXPECT_EQ(NameTypes(2).size(), 6u);
    EXPECT_EQ(std::u16string(NameTypes(1)[4].key), u"CHANGE_NAME_NAMETYPE7");
    EXPECT_EQ(std::u16string(NameTypes(2)[1].key), u"CHANGE_NAME_NAMETYPE8");
}

TEST(ChangeAllNames, UsableNamesAreOneComponentWithAnExtension)
{
    struct Case {
        std::u16string name;
        bool usable;
    };
    // A dot needs text on both sides, so ".jpg" and "a." fail, and both slash directions are
    // refused. The embedded NUL case passes its length of 7, since a plain literal would end at
    // "a" and fail merely for lacking an extension.
    const Case cases[] {
        { u"a.jpg", true },
        { u"사진 01.JPG", true },
        { u"x_it's; fine.png", true },
        { u"", false },
        { u".", false },
        { u"..", false },
        { u"noext", false },
        { u".jpg", false },
        { u"a.", false },
        { u"../a.jpg", false },
        { u"a/b.jpg", false },
        { u"a\\b.jpg", false },
        { std::u16string(u"a\0b.jpg", 7), false },
        { u"a\nb.jpg", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsUsableNewName(c.name), c.usable) << std::string(c.name.begin(), c.name.end());
}

TEST(ChangeAllSizes, RulesOnTheirBoundaries)
{
    struct Case {
        const char* name;
        PixelSize result;
        PixelSize expected;
    };
    // A single given side is capped at 9999 before the other is derived, and the derived side may
    // exceed the cap: height 12000 on 200x100 becomes 9999 and the width 19998. That side is
    // rounded, as 4000 * 800 / 3000 = 1066.7 gives 1067. Percentages truncate first, so 50 % of
    // 4001 is 2000, and are then scaled back under the cap on both sides: 15000x6000 becomes
    // 9999x4000. At 9999 % of 60000x30000 the rescaling product is about 3.0e10, beyond 32 bits.
    const Case cases[] {
        { "width 800 on landscape", TargetByWidth({ 4000, 3000 }, 800), { 800, 600 } },
        { "width 800 on portrait", TargetByWidth({ 3000, 4000 }, 800), { 800, 1067 } },
        { "height 600 on landscape", TargetByHeight({ 4000, 3000 }, 600), { 800, 600 } },
        { "height 600 on portrait", TargetByHeight({ 3000, 4000 }, 600), { 450, 600 } },
        { "width 9998 kept", TargetByWidth({ 100, 100 }, 9998), { 9998, 9998 } },
        { "width 9999 kept", TargetByWidth({ 100, 100 }, 9999), { 9999, 9999 } },
        { "width 10000 capped", TargetByWidth({ 100, 100 }, 10000), { 9999, 9999 } },
        { "height capped", TargetByHeight({ 200, 100 }, 12000), { 19998, 9999 } },
        { "half of odd sizes truncates", TargetByPercent({ 4001, 3001 }, 50), { 2000, 1500 } },
        { "300 % caps width keeping the ratio", TargetByPercent({ 5000, 2000 }, 300), { 9999, 4000 } },
        { "300 % caps height keeping the ratio", TargetByPercent({ 2000, 5000 }, 300), { 4000, 9999 } },
        { "exactly 9999 not capped", TargetByPercent({ 9999, 10 }, 100), { 9999, 10 } },
        { "1 % of a tiny photo", TargetByPercent({ 50, 50 }, 1), { 0, 0 } },
        { "9999 % does not overflow", TargetByPercent({ 60000, 30000 }, 9999), { 9999, 5000 } },
        { "no size, no target", TargetByWidth({ 0, 0 }, 800), { 0, 0 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.result.width, c.expected.width);
        EXPECT_EQ(c.result.height, c.expected.height);
    }
}

TEST(ChangeAllFormats, QualityFactorAndDepths)
{
    struct Case {
        int quality;
        int factor;
    };
    // The factor runs against the quality. The values fit 255 * (100 - quality) / 100 rounded up,
    // never below 2: quality 90 gives 25.5, so 26, and quality 100 gives 0, raised to 2. Quality
    // above 100 counts as 100.
    const Case cases[] { { 100, 2 }, { 99, 3 }, { 90, 26 }, { 50, 128 }, { 1, 253 }, { 0, 255 }, { 250, 2 } };
    for (const Case& c : cases)
        EXPECT_EQ(QualityFactor(10, c.quality), c.factor) << c.quality;
    // A format that is not JPEG gets factor 0 whatever the quality.
    EXPECT_EQ(QualityFactor(75, 90), 0);
    EXPECT_EQ(BitsPerPixelChoices(2).size(), 2u);
    EXPECT_EQ(BitsPerPixelChoices(3).size(), 4u);
    EXPECT_EQ(BitsPerPixelChoices(4).front(), 8);
    EXPECT_EQ(BitsPerPixelChoices(4).back(), 1);
    EXPECT_EQ(BitsPerPixelChoices(6).size(), 3u);
    // Two format numbers count as JPEG, so callers should ask this function instead of comparing
    // with 10.
    EXPECT_TRUE(IsJpegFormat(10));
    EXPECT_TRUE(IsJpegFormat(101));
    EXPECT_FALSE(IsJpegFormat(75));
}

TEST(ChangeAllPaths, TargetsAndFolders)
{
    // Just the last extension is replaced, so "a.b.png" keeps "a.b". The folder passed in already
    // ends with a slash.
    EXPECT_EQ(ComposeTargetPath(u"/out/", u"/in/a.b.png", u".jpg"), u"/out/a.b.jpg");
    EXPECT_EQ(ComposeTargetPath(u"/out/", u"/in/noext", u".jpg"), u"/out/noext.jpg");
    EXPECT_EQ(ComposeTargetPath(u"/out/", u"/in/a.png", kKeepExtension), u"/out/a.png");
    // The result ends in exactly one slash whether or not the input did, and an absolute second
    // part replaces the first instead of being appended.
    EXPECT_EQ(AppendFolder(u"/p", u""), u"/p/");
    EXPECT_EQ(AppendFolder(u"/p/", u"작업/하나"), u"/p/작업/하나/");
    EXPECT_EQ(AppendFolder(u"/p", u"/elsewhere"), u"/elsewhere/");
    EXPECT_EQ(FileNameOf(u"/a/b.jpg"), u"b.jpg");
    // The folder comes back without its trailing slash, except for the root, which would otherwise
    // be empty.
    EXPECT_EQ(FolderOf(u"/a/b.jpg"), u"/a");
    EXPECT_EQ(FolderOf(u"/b.jpg"), u"/");
}
