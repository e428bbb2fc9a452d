/*
 * Checks the menu rules as plain functions, with tables of inputs and expected results and no
 * desktop services. Most tests loop over a local Case array and name the current row with
 * SCOPED_TRACE, so a failure tells which row broke. Offsets and wallpaper styles are written as
 * numbers, so renumbering a constant shows up here. The mode test fills its own format table from
 * kDefaultFormats and does not depend on the user's settings.
 */
#include "shellext/ContextMenuRules.h"

#include "content/folders/CSupportFileFormat.h"

#include <gtest/gtest.h>

using namespace content;

using namespace shellext;

namespace {

TEST(FitRectKeepAspect, FitsIntoOneHundredFiftySquare)
{
    struct Case {
        const char* name;
        int width, height;
        RECT expected;
    };
    // Sizes are cut, not rounded: 151x150 gives 150 / 151 * 150 = 149.006, so a height of 149, and
    // the one spare row halves to a top of 0. The sliver 3000x1 computes to 0.05, is raised to 1
    // and lands at (150 - 1) / 2 = 74.
    const Case cases[] = {
        { "4000x3000 becomes 150x112", 4000, 3000, { 0, 19, 150, 131 } },
        { "3000x4000 becomes 112x150", 3000, 4000, { 19, 0, 131, 150 } },
        { "100x80 keeps its size, centred", 100, 80, { 25, 35, 125, 115 } },
        { "150x150 exactly fits", 150, 150, { 0, 0, 150, 150 } },
        { "151x150 is scaled", 151, 150, { 0, 0, 150, 149 } },
        { "150x151 is scaled", 150, 151, { 0, 0, 149, 150 } },
        { "equal ratios take the whole rectangle", 300, 300, { 0, 0, 150, 150 } },
        { "a sliver keeps one pixel", 3000, 1, { 0, 74, 150, 75 } },
        { "an odd margin moves both sides by the integer half", 101, 81, { 24, 34, 126, 116 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RECT r = FitRectKeepAspect(RECT { 0, 0, 150, 150 }, c.width, c.height);
        EXPECT_EQ(r.left, c.expected.left);
        EXPECT_EQ(r.top, c.expected.top);
        EXPECT_EQ(r.right, c.expected.right);
        EXPECT_EQ(r.bottom, c.expected.bottom);
    }
}

TEST(MenuMode, ImagesByTheFormatTableArchivesByTheirExtension)
{
    // The table is filled by hand because DecideMenuMode recognises images only through it,
    // whereas the archive extensions need no setup.
    CSupportFileFormat table;
    for (const DefaultFormat& f : kDefaultFormats)
        table.AddFormat(f.extension, f.value);
    struct Case {
        const char16_t* path;
        MenuMode mode;
    };
    // The upper-case rows cover both lookups, and the two double extensions show that only the
    // last one decides.
    const Case cases[] = {
        { u"/p/a.jpg", MenuMode::Image },
        { u"/p/a.JPG", MenuMode::Image },
        { u"/p/a.TIF", MenuMode::Image },
        { u"/p/a.zip", MenuMode::Archive },
        { u"/p/a.ZIP", MenuMode::Archive },
        { u"/p/a.7z", MenuMode::Archive },
        { u"/p/a.txt", MenuMode::None },
        { u"/p/noext", MenuMode::None },
        { u"/p/a.jpg.zip", MenuMode::Archive },
        { u"/p/a.zip.jpg", MenuMode::Image },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path, c.path + std::char_traits<char16_t>::length(c.path)));
        EXPECT_EQ(DecideMenuMode(table, c.path), c.mode);
    }
}

TEST(Invocation, EachOffsetOfEachMode)
{
    struct Case {
        MenuMode mode;
        int offset;
        Action action;
        int style;
    };
    // The offsets 7 and -1 lie just outside the range on either side. They are Invalid for an
    // image, while an archive answers Nothing to whatever is not the preview.
    const Case cases[] = {
        { MenuMode::Image, 0, Action::StartViewer, 0 },
        { MenuMode::Image, 1, Action::StartViewer, 0 },
        { MenuMode::Image, 2, Action::StartEditor, 0 },
        { MenuMode::Image, 3, Action::SetWallpaper, 2 },
        { MenuMode::Image, 4, Action::SetWallpaper, 0 },
        { MenuMode::Image, 5, Action::SetWallpaper, 1 },
        { MenuMode::Image, 6, Action::ClearWallpaper, 0 },
        { MenuMode::Image, 7, Action::Invalid, 0 },
        { MenuMode::Image, -1, Action::Invalid, 0 },
        { MenuMode::Archive, 0, Action::StartViewer, 0 },
        { MenuMode::Archive, 1, Action::Nothing, 0 },
        { MenuMode::Archive, 2, Action::Nothing, 0 },
        { MenuMode::Archive, 7, Action::Nothing, 0 },
        { MenuMode::None, 0, Action::Nothing, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.mode) << "/" << c.offset);
        const Invocation i = DecideInvocation(c.mode, c.offset);
        EXPECT_EQ(i.action, c.action);
        // The style is compared only where it is used, so the 0 in the other rows makes no demand
        // on DecideInvocation.
        if (c.action == Action::SetWallpaper) {
            EXPECT_EQ(i.wallpaperStyle, c.style);
        }
    }
}

TEST(HelpText, OnlyTheCommandsThatHaveOne)
{
    struct Case {
        MenuMode mode;
        int offset;
        const char16_t* text; // null: none
    };
    // Offset 2, the editor, has no text although it is a valid image command, and an archive has a
    // text for offset 0 alone.
    const Case cases[] = {
        { MenuMode::Image, 0, u"Glimmora로 이미지를 봅니다." },
        { MenuMode::Image, 1, u"Glimmora로 이미지를 봅니다." },
        { MenuMode::Image, 2, nullptr },
        { MenuMode::Image, 3, u"선택된 이미지를 바탕화면으로 지정합니다." },
        { MenuMode::Image, 5, u"선택된 이미지를 바탕화면으로 지정합니다." },
        { MenuMode::Image, 6, u"설정된 바탕화면 이미지를 지웁니다." },
        { MenuMode::Image, 7, nullptr },
        { MenuMode::Archive, 0, u"Glimmora로 이미지를 봅니다." },
        { MenuMode::Archive, 3, nullptr },
        { MenuMode::None, 0, nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.mode) << "/" << c.offset);
        const auto text = HelpText(c.mode, c.offset);
        // Comparing the optional itself is safe when it is empty: it is then unequal to the string
        // and the row fails without reading a missing value.
        if (c.text)
            EXPECT_EQ(text, std::u16string(c.text));
        else
            EXPECT_FALSE(text.has_value());
    }
}

TEST(Verbs, WordsAndOffsetsBothWays)
{
    struct Case {
        const char* verb;
        int offset;
    };
    const Case cases[] = { { "view", 0 }, { "edit", 2 }, { "center", 3 }, { "stretch", 4 }, { "tile", 5 },
        { "clear", 6 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.verb);
        EXPECT_EQ(OffsetOfVerb(c.verb), c.offset);
        // VerbOfOffset returns a C string, so the characters have to be compared; EXPECT_EQ would
        // compare addresses.
        EXPECT_STREQ(VerbOfOffset(c.offset), c.verb);
    }
    // Verbs match exactly, with no folding of case. Offset 1 is the second image offset that
    // starts the viewer and has no word of its own, so the way back gives null.
    EXPECT_FALSE(OffsetOfVerb("View").has_value());
    EXPECT_FALSE(OffsetOfVerb("").has_value());
    EXPECT_EQ(VerbOfOffset(1), nullptr);
}

TEST(ProgramCalls, TheFileIsOneArgument)
{
    // Spaces, quotes and a part that looks like an option must all reach the program as one
    // unchanged argument. The calls do no quoting, so the expected value is the path itself.
    const std::u16string path = u"/p/my \"trip\" -import.jpg";
    const ProgramCall viewer = ViewerCall(u"/opt/g", path);
    EXPECT_EQ(viewer.program, u"/opt/g/KelvoViewer");
    // The size is asserted before indexing, since a wrong count would otherwise read past the
    // vector.
    ASSERT_EQ(viewer.arguments.size(), 1u);
    EXPECT_EQ(viewer.arguments[0], path);
    const ProgramCall editor = EditorCall(u"/opt/g", path);
    EXPECT_EQ(editor.program, u"/opt/g/KelvoEditor");
    ASSERT_EQ(editor.arguments.size(), 2u);
    EXPECT_EQ(editor.arguments[0], u"-add");
    EXPECT_EQ(editor.arguments[1], path);
}

} // namespace
