/*
 * Checks how font faces are sorted into a Hangul group and a group of others, and how the two are
 * joined. Faces are put in with Add, and the groups are read after Finish. The first test feeds a
 * made-up list, the second probes the Hangul check at its limits, and the third holds the shared
 * catalogue of installed fonts to the same rules.
 */
#include "lists/font/FontCatalogue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace editorlists;

namespace {

// The copy writes no terminator, so the font starts zeroed and at most LF_FACESIZE - 1 characters
// are copied, which leaves the last one zero.
LOGFONTW Face(const std::u16string& name)
{
    LOGFONTW font {};
    name.copy(font.lfFaceName, LF_FACESIZE - 1);
    return font;
}

std::vector<std::u16string> FaceNames(const std::vector<LOGFONTW>& fonts)
{
    std::vector<std::u16string> names;
    for (const LOGFONTW& font : fonts)
        names.push_back(FaceName(font));
    return names;
}

TEST(FontCatalogueTest, HangulFacesFirstInSystemOrderThenOthersByNameWithoutCase)
{
    FontCatalogue fonts;
    // The two names beginning with @ must vanish from both groups. "arial" comes before "Batang"
    // only when case is ignored, since a plain code comparison puts capitals first.
    for (const std::u16string& name : { std::u16string(u"돋움"), std::u16string(u"Verdana"), std::u16string(u"@굴림"),
             std::u16string(u"굴림"), std::u16string(u"arial"), std::u16string(u"@Dotum"), std::u16string(u"Batang"),
             std::u16string(u"\uD7FF last"), std::u16string(u"가 first"),
             std::u16string(u"Courier") })
        fonts.Add(Face(name));
    fonts.Finish();

    EXPECT_EQ(FaceNames(fonts.KoreanFaces()), (std::vector<std::u16string> { u"돋움", u"굴림", u"\uD7FF last", u"가 first" }));
    EXPECT_EQ(FaceNames(fonts.OtherFaces()),
        (std::vector<std::u16string> { u"arial", u"Batang", u"Courier", u"Verdana" }));
    EXPECT_EQ(FaceNames(fonts.Combined()),
        (std::vector<std::u16string> {
            u"돋움", u"굴림", u"\uD7FF last", u"가 first", u"arial", u"Batang", u"Courier", u"Verdana" }));
}

TEST(FontCatalogueTest, HangulFacesBeginWithASyllableFromU_AC00ToU_D7FF)
{
    struct Case {
        const char16_t* name;
        bool hangul;
    };
    const Case cases[] = {
        { u"\uABFF", false },
        { u"\uAC00", true },
        { u"\uD7FF", true },
        { u"\uE000", false },
        { u"\u3131 jamo", false },
        { u"Gulim", false },
        { u"a굴림", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(FontCatalogue::IsHangulFace(c.name), c.hangul) << std::u16string(c.name).size();
}

TEST(FontCatalogueTest, TheInstalledFamiliesListNoVerticalFaceAndKeepHangulFirst)
{
    const FontCatalogue& fonts = FontCatalogue::GetInstance();
    // Without this the loops below would pass on an empty catalogue without checking anything.
    ASSERT_FALSE(fonts.Combined().empty());
    for (const LOGFONTW& font : fonts.Combined())
        EXPECT_NE(font.lfFaceName[0], u'@');
    for (const LOGFONTW& font : fonts.KoreanFaces())
        EXPECT_TRUE(FontCatalogue::IsHangulFace(font.lfFaceName));
    for (const LOGFONTW& font : fonts.OtherFaces())
        EXPECT_FALSE(FontCatalogue::IsHangulFace(font.lfFaceName));
}

} // namespace
