/*
 * Pins down the naming rules with tables of input and expected answer: which characters are
 * forbidden, how blanks are trimmed, and which names are accepted. The rules build on each other,
 * since a rename check trims first and then judges what is left. Several cases sit right at a
 * limit or differ from a neighbour in one character, so a failure points at a single rule.
 */
#include "common/files/FileNameRules.h"

#include <gtest/gtest.h>

#include <string>

using namespace common;

namespace {

using common::Blanks;
using common::RenameVerdict;

// The two answers are separate because a control character is forbidden in a name, yet must pass
// when typed: swallowing 0x08 or 0x0D would disable Backspace and Enter in the edit. Space and dot
// pass here although IsValidFileName refuses them at the end of a name, as that depends on
// position.
TEST(FileNameRules, ForbiddenAndTypedRefusedCharacters)
{
    struct Case {
        char16_t c;
        bool forbidden;
        bool refusedTyped; // swallowed when typed into an edit
    };
    const Case cases[] = {
        { u'"', true, true },
        { u'*', true, true },
        { u'/', true, true },
        { u':', true, true },
        { u'<', true, true },
        { u'>', true, true },
        { u'?', true, true },
        { u'\\', true, true },
        { u'|', true, true },
        // Control characters are never in a name, but reach an edit as keys.
        { 0x00, true, false },
        { 0x08, true, false }, // Backspace
        { 0x0D, true, false }, // Enter
        { 0x1B, true, false }, // Escape
        { 0x1F, true, false },
        { 0x7F, true, false },
        { u' ', false, false },
        { u'.', false, false },
        { u'a', false, false },
        { 0x80, false, false },
        { u'가', false, false },
        { 0x3000, false, false },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(common::IsForbiddenNameChar(c.c), c.forbidden) << int(c.c);
        EXPECT_EQ(common::IsRefusedTypedChar(c.c), c.refusedTyped) << int(c.c);
    }
}

// The same input "name\r\n" appears under both modes: SpacesAndTabs returns it unchanged,
// AllWhiteSpace cuts it to "name". The ideographic space U+3000 counts as a blank in both, and
// text made of blanks alone becomes empty.
TEST(FileNameRules, TheTwoTrimsDifferOnlyInLineBreaks)
{
    struct Case {
        std::u16string text;
        Blanks blanks;
        std::u16string trimmed;
    };
    const Case cases[] = {
        { u"  a b \t", Blanks::SpacesAndTabs, u"a b" },
        { u"\u3000이름\u3000", Blanks::SpacesAndTabs, u"이름" },
        { u"name\r\n", Blanks::SpacesAndTabs, u"name\r\n" },
        { u"\nname", Blanks::SpacesAndTabs, u"\nname" },
        { u"name\r\n", Blanks::AllWhiteSpace, u"name" },
        { u"\v\f name \t", Blanks::AllWhiteSpace, u"name" },
        { u" \t\u3000", Blanks::AllWhiteSpace, u"" },
        { u"", Blanks::SpacesAndTabs, u"" },
        { u"x", Blanks::SpacesAndTabs, u"x" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(common::TrimBlanks(c.text, c.blanks), c.trimmed);
}

TEST(FileNameRules, AnInlineEditKeepsAPastedLineBreakAndRefusesIt)
{
    // The leading space is trimmed but the line break is not, so it is still there to be judged as
    // a control character. A refused check hands back an empty name, so the verdict has to be
    // looked at before the name is used.
    const common::RenameCheck pasted = common::CheckRenameComponent(u" photo\n");
    EXPECT_EQ(pasted.verdict, RenameVerdict::ForbiddenChar);
    EXPECT_TRUE(pasted.name.empty());
    // The rename dialog drops it with the blanks.
    EXPECT_EQ(common::JudgeNewName(common::TrimBlanks(u" photo.jpg\n", Blanks::AllWhiteSpace)), RenameVerdict::Ok);
}

// The limit counts UTF-8 bytes, not characters: 85 Korean syllables take 85 * 3 = 255 bytes and
// fit, 86 take 258 and do not, though both are far shorter than 255 characters. Trimming comes
// before counting, so 255 letters with two spaces on either side pass despite a typed length of
// 259. Likewise " .. " becomes ".." and is refused as a dot name, while three dots are an ordinary
// name here.
TEST(FileNameRules, AnInlineEditTakesAtMost255BytesOfUtf8AndNoDotName)
{
    struct Case {
        std::u16string typed;
        RenameVerdict verdict;
    };
    const Case cases[] = {
        { std::u16string(255, u'a'), RenameVerdict::Ok },
        { std::u16string(256, u'a'), RenameVerdict::TooLong },
        { std::u16string(85, u'가'), RenameVerdict::Ok }, // 3 bytes each: 255
        { std::u16string(86, u'가'), RenameVerdict::TooLong },
        { u"  " + std::u16string(255, u'a') + u"  ", RenameVerdict::Ok }, // the blanks are trimmed first
        { u".", RenameVerdict::DotName },
        { u" .. ", RenameVerdict::DotName },
        { u"...", RenameVerdict::Ok },
    };
    for (const Case& c : cases)
        EXPECT_EQ(common::CheckRenameComponent(c.typed).verdict, c.verdict) << c.typed.size();
}

// Nothing is trimmed before this check: a trailing space or dot makes the name invalid instead of
// being dropped. A leading dot is fine, so hidden files can be named.
TEST(FileNameRules, ValidFileNames)
{
    struct Case {
        std::u16string name;
        bool valid;
    };
    const Case cases[] = {
        { u"a", true },
        { u"사진.jpg", true },
        { u".hidden", true },
        { u"", false },
        { u".", false },
        { u"..", false },
        { u"name.", false },
        { u"name ", false },
        { u"a:b", false },
        { u"tab\there", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(common::IsValidFileName(c.name), c.valid) << std::string(c.name.begin(), c.name.end());
}

} // namespace
