/*
 * Checks that CTextConverter carries text between UTF-8 and UTF-16 in both directions whatever its
 * length, with a null pointer giving an empty string. The second test holds results of one kind of
 * conversion while calls of another kind run.
 */
#include "CTextConverter.h"

#include <gtest/gtest.h>

#include <string>

namespace editor::test {
namespace {

TEST(TextConverterTest, TextsOfAnyLengthGoBothWaysAndEmptyStaysEmpty)
{
    CTextConverter converter;
    const struct {
        std::string utf8;
        std::u16string wide;
    } cases[] = {
        { "", u"" },
        { "a", u"a" },
        { "편집 중인 사진", u"편집 중인 사진" },
        // Past the 1024 units of a fixed buffer: kept whole.
        { std::string(3000, 'x') + "끝", std::u16string(3000, u'x') + u"끝" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(std::u16string(converter.FromUtf8(c.utf8.c_str())), c.wide) << c.utf8.size();
        EXPECT_EQ(std::string(converter.ToUtf8(c.wide.c_str())), c.utf8) << c.utf8.size();
    }
    EXPECT_EQ(std::u16string(converter.FromUtf8(nullptr)), u"");
    EXPECT_EQ(std::string(converter.ToUtf8(nullptr)), "");
}

TEST(TextConverterTest, EachOperationKeepsItsOwnResult)
{
    CTextConverter converter;
    // These raw pointers stay in use across two more conversions, so storage shared by the
    // different conversions would let "third" overwrite "first".
    const char16_t* fromUtf8 = converter.FromUtf8("first");
    const char* toAnsi = converter.ToAnsi(u"second");
    converter.FromAnsi("third");
    EXPECT_EQ(std::u16string(fromUtf8), u"first");
    EXPECT_EQ(std::string(toAnsi), "second");
    EXPECT_EQ(std::u16string(converter.FromAnsi("plain")), u"plain");
}

} // namespace
} // namespace editor::test
