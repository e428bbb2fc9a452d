/*
 * Checks the viewer's small helper functions against results worked out by hand: easing curves,
 * paths and rectangles, texts, cookies and bytes, and folder creation. The plain tests share no
 * state; the one that touches the disk runs on the ViewerTest fixture for its temporary folder.
 */
#include "core/app/ViewerHelpers.h"

#include "ViewerTestSupport.h"
#include "winutf.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>

using namespace viewer;
using common::EaseOutQuint;

namespace {

using viewertest::ViewerTest;

TEST(ViewerHelpers, TheEasingCurvesOfThePanelSlide)
{
    // The in-view panel slides 95 pixels: c = b - 95 over 500 ms, and back over 300 ms.
    EXPECT_FLOAT_EQ(EaseOutQuint(0, 100, 5, 500), 100);
    // Halfway, the remaining part is 0.5^5 = 0.03125, so the value is 100 + 95 * 0.96875 =
    // 192.03125.
    EXPECT_FLOAT_EQ(EaseOutQuint(250, 100, 5, 500), 192.03125f);
    EXPECT_FLOAT_EQ(EaseOutQuint(500, 100, 5, 500), 195);
    EXPECT_FLOAT_EQ(EaseLinearAway(0, 100, 5, 300), 100);
    EXPECT_FLOAT_EQ(EaseLinearAway(150, 100, 5, 300), 147.5f);
    // The curve ends at 195, not at 5: it moves away from the third argument by the distance
    // between the two, 100 + (100 - 5).
    EXPECT_FLOAT_EQ(EaseLinearAway(300, 100, 5, 300), 195);
}

TEST(ViewerHelpers, PathsAndRectangles)
{
    // The differing folders do not matter here, only the drive, compared without case; an empty
    // path matches nothing.
    EXPECT_TRUE(ComparePathPartsNoCase(u"c:\\a", u"C:\\b"));
    EXPECT_FALSE(ComparePathPartsNoCase(u"", u"C:\\b"));
    EXPECT_FALSE(ComparePathPartsNoCase(u"D:\\a", u"C:\\a"));
    // Only the immediate folder counts: a grandparent and the path itself are both rejected.
    EXPECT_TRUE(IsDirectParentFolder(u"/p/photos", u"/p/photos/a.jpg"));
    EXPECT_FALSE(IsDirectParentFolder(u"/p", u"/p/photos/a.jpg"));
    EXPECT_FALSE(IsDirectParentFolder(u"/p/photos", u"/p/photos"));

    const RECT spanned = NormalizeRectFromPoints({ 30, 5 }, { 10, 25 });
    EXPECT_EQ(spanned.left, 10);
    EXPECT_EQ(spanned.top, 5);
    EXPECT_EQ(spanned.right, 30);
    EXPECT_EQ(spanned.bottom, 25);

    struct Case {
        const char* name;
        SIZE size;
        RECT expected;
    };
    const RECT box { 0, 0, 100, 50 };
    // At half scale, 200 x 50 becomes 100 x 25, with exact edges at 12.5 and 37.5. The expected
    // edges are 12 and 38, so the result is 26 high, one more than the scaled size. The tall case
    // does the same sideways with 37 and 63.
    const Case cases[] = {
        { "a size that fits is centred as it is", { 40, 20 }, { 30, 15, 70, 35 } },
        { "a size as large as the box fills it", { 100, 50 }, { 0, 0, 100, 50 } },
        { "a wide size is scaled down to the width", { 200, 50 }, { 0, 12, 100, 38 } },
        { "a tall size is scaled down to the height", { 50, 100 }, { 37, 0, 63, 50 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RECT out {};
        FitSizeIntoRectNoUpscale(&c.size, &box, &out);
        EXPECT_EQ(out.left, c.expected.left);
        EXPECT_EQ(out.top, c.expected.top);
        EXPECT_EQ(out.right, c.expected.right);
        EXPECT_EQ(out.bottom, c.expected.bottom);
    }
}

TEST(ViewerHelpers, TextsCookiesAndBytes)
{
    // 2020-01-02 03:04:05 UTC, shown in local time.
    const ULONGLONG ticks = (1577934245ULL + 11644473600ULL) * 10000000ULL;
    // FILETIME counts 100 ns units from 1601, so the Unix seconds are shifted by the gap between
    // the epochs and multiplied by ten million, then split into low and high halves.
    const FILETIME time { static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32) };
    const time_t seconds = 1577934245;
    std::tm local {};
    // The expected text goes through the same local time zone, so the test holds wherever it runs.
    localtime_r(&seconds, &local);
    char expected[32] {};
    std::strftime(expected, sizeof(expected), "%Y.%m.%d %H:%M:%S", &local);
    WCHAR shown[32] {};
    EXPECT_TRUE(FormatLocalFileTime(time, shown, 32));
    EXPECT_EQ(win32::ToUtf8(shown), expected);

    WCHAR text[32] = u"  \t가족 사진 \n ";
    TrimWhitespaceInPlace(text);
    EXPECT_EQ(std::u16string(text), u"가족 사진");

    WCHAR found[64] = u"untouched";
    // Both ";" and "&" end an item, and the space before the name is dropped. The result includes
    // the name, not just the value.
    EXPECT_TRUE(FindCookieItem(u"sid", u"a=1; sid=42&b=2", found, 64));
    EXPECT_EQ(std::u16string(found), u"sid=42");
    // Prefilled to show that a failed search leaves the caller's buffer alone.
    WCHAR kept[64] = u"untouched";
    // The name must come before the "=".
    EXPECT_FALSE(FindCookieItem(u"sid", u"a=sid;b=2", kept, 64));
    EXPECT_EQ(std::u16string(kept), u"untouched");

    // The bytes 0x00 and 0x0F show that leading zeros are kept, two digits per byte. A null
    // pointer gives an empty text even with a count of 3.
    const BYTE bytes[] = { 0x00, 0xAB, 0x0F };
    EXPECT_EQ(BytesToLowerHex(bytes, 3), "00ab0f");
    EXPECT_EQ(BytesToLowerHex(bytes, 0), "");
    EXPECT_EQ(BytesToLowerHex(nullptr, 3), "");
}

// A separate suite name is needed because GoogleTest does not allow TEST and TEST_F in the same
// suite.
class ViewerHelpersFiles : public ViewerTest { };

TEST_F(ViewerHelpersFiles, FoldersAreMadeWithTheirParents)
{
    // None of the three levels exists yet, so one call has to create them from the top down.
    const std::filesystem::path deep = tempDir() / "가" / "나" / "다";
    CreateDirectoryTree(deep.u16string().c_str());
    EXPECT_TRUE(std::filesystem::is_directory(deep));
    // No other suite window is open in the tests.
    EXPECT_FALSE(HasEditorWindow());
    EXPECT_FALSE(CountSuiteWindows());
}

} // namespace
