/*
 * Checks the rich text model and its RTF reader and writer without a window. The model keeps text
 * as runs of equal style plus an alignment per paragraph; edits split runs, and runs that become
 * equal again merge. WriteRtf turns a model into 7-bit text, and ReadRtf turns RTF back into a
 * model or returns nothing. Ranges are half-open UTF-16 offsets, and ends beyond the text are cut
 * to its length.
 */
#include "tools/text/RichText.h"
#include "tools/text/RichTextRtf.h"
#include "winutf.h"

#include "wingdi.h"

#include <gtest/gtest.h>

namespace editor::tools::test {
namespace {

// Prints runs in a compact form, with the flags in the fixed order b, i, u, s and then the point
// size: "[lo wo b 10]". Face and colour are left out, so two runs that differ in those alone show
// as two brackets that look alike.
std::string RunsText(const RichText& text)
{
    std::string out;
    for (const TextRun& run : text.GetRuns()) {
        out += "[" + win32::ToUtf8(run.text);
        if (run.style.bold)
            out += " b";
        if (run.style.italic)
            out += " i";
        if (run.style.underline)
            out += " u";
        if (run.style.strikeOut)
            out += " s";
        out += " " + std::to_string(run.style.points) + "]";
    }
    return out;
}

TEST(RichTextTest, InsertDeleteAndStylesAcrossRuns)
{
    RichText text;
    text.SetText(u"hello world");
    // Characters 3 to 7, "lo wo", become bold, which cuts one run into three. The italic range
    // that follows ends at 5, inside the bold run, and cuts it again.
    text.SetBold(3, 8, true);
    EXPECT_EQ(RunsText(text), "[hel 10][lo wo b 10][rld 10]");
    text.SetItalic(0, 5, true);
    EXPECT_EQ(RunsText(text), "[hel i 10][lo b i 10][ wo b 10][rld 10]");
    // Typing takes the style of the character before the caret.
    text.Insert(5, u"!!");
    EXPECT_EQ(RunsText(text), "[hel i 10][lo!! b i 10][ wo b 10][rld 10]");
    // At the start, typing takes the first character's style.
    text.Insert(0, u"<");
    EXPECT_EQ(RunsText(text), "[<hel i 10][lo!! b i 10][ wo b 10][rld 10]");
    text.Delete(0, 1);
    // A style passed explicitly replaces the one that would be taken over from the neighbour.
    text.Insert(0, u">", CharStyle { u"Gulim", 20 });
    EXPECT_EQ(text.GetText(), u">hello!! world");
    // The second argument is an end, not a length: of 14 characters, 2 to 11 go, and ">h" and "ld"
    // remain.
    text.Delete(2, 12);
    EXPECT_EQ(RunsText(text), "[> 20][h i 10][ld 10]");
    // Undoing the styles merges the runs again.
    text.SetItalic(0, 100, false);
    text.SetFontSize(0, 1, 10);
    // The face must be the one the other runs have, or ">" would stay a run of its own.
    text.SetFontName(0, 1, u"MiruvoGothic");
    EXPECT_EQ(RunsText(text), "[>hld 10]");
    text.Delete(0, 100);
    EXPECT_EQ(text.GetLength(), 0u);
    EXPECT_TRUE(text.GetRuns().empty());
    // On an empty text, a reversed range beyond the end and an empty insertion change nothing.
    text.Delete(5, 2);
    text.Insert(9, u"");
    EXPECT_EQ(text.GetText(), u"");
}

TEST(RichTextTest, ParagraphsKeepTheirAlignment)
{
    RichText text;
    text.SetText(u"one\rtwo\rthree");
    ASSERT_EQ(text.GetParagraphCount(), 3u);
    // The paragraphs begin at 0, 4 and 8. The range 4 to 9 reaches just one character into the
    // third, yet that whole paragraph is centred.
    text.SetAlignment(4, 9, Alignment::Center);
    EXPECT_EQ(text.GetAlignment(0), Alignment::Left);
    EXPECT_EQ(text.GetAlignment(1), Alignment::Center);
    EXPECT_EQ(text.GetAlignment(2), Alignment::Center);
    // Splitting a paragraph copies its alignment; joining keeps the first one's.
    text.Insert(5, u"\r");
    EXPECT_EQ(text.GetParagraphCount(), 4u);
    EXPECT_EQ(text.GetAlignment(2), Alignment::Center);
    // Takes out the mark after "one", the "t" and the mark inserted above. Two marks fewer leave
    // two paragraphs, and "wo" joins the left-aligned first one.
    text.Delete(3, 6);
    EXPECT_EQ(text.GetText(), u"onewo\rthree");
    EXPECT_EQ(text.GetParagraphCount(), 2u);
    EXPECT_EQ(text.GetAlignment(0), Alignment::Left);
    // "onewo" is 0 to 4 and the mark 5, so offset 6 is the first letter of the second paragraph.
    EXPECT_EQ(text.ParagraphOf(6), 1u);
}

TEST(RichTextTest, WordsAndRanges)
{
    RichText text;
    text.SetText(u"안녕 하세요, world");
    struct Case {
        size_t at;
        size_t start, end;
    } cases[] = { { 0, 0, 2 }, { 1, 0, 2 }, { 2, 2, 3 }, { 4, 3, 6 }, { 6, 6, 7 }, { 9, 8, 13 }, { 99, 8, 13 } };
    // Spaces and the comma form ranges of their own: offset 2 gives 2 to 3 and offset 6 gives 6 to
    // 7. Offset 99 lies beyond the text and falls to the last word, 8 to 13.
    for (const Case& c : cases) {
        const auto word = text.WordAt(c.at);
        EXPECT_EQ(word.first, c.start) << c.at;
        EXPECT_EQ(word.second, c.end) << c.at;
    }
    const std::pair<size_t, size_t> selection { 2, 4 };
    // The pair (0, 0) stands for the selection, a negative end for the length, here 10, and an end
    // of 50 is cut to 10.
    EXPECT_EQ(RichText::ResolveRange(0, 0, selection, 10), selection);
    EXPECT_EQ(RichText::ResolveRange(3, -1, selection, 10), (std::pair<size_t, size_t> { 3, 10 }));
    EXPECT_EQ(RichText::ResolveRange(0, 5, selection, 10), (std::pair<size_t, size_t> { 0, 5 }));
    EXPECT_EQ(RichText::ResolveRange(8, 50, selection, 10), (std::pair<size_t, size_t> { 8, 10 }));
}

TEST(RichTextRtfTest, RoundTripKeepsTextStylesAndKoreanAsSevenBitText)
{
    RichText text;
    // The braces and the backslash are RTF syntax, so they survive the round trip only if the
    // writer escapes them.
    text.SetText(u"서명 Sign\r{둘째} 줄\\");
    text.SetBold(0, 2, true);
    text.SetTextColor(3, 7, RGB(200, 10, 20));
    text.SetUnderline(8, 12, true);
    text.SetStrikeOut(12, 13, true);
    // The text has 15 units, so this range runs past its end.
    text.SetFontName(8, 16, u"굴림");
    text.SetFontSize(0, 2, 24);
    // An empty range still aligns the paragraph it lies in, here the second.
    text.SetAlignment(9, 9, Alignment::Right);
    const std::string rtf = WriteRtf(text);
    EXPECT_TRUE(std::all_of(rtf.begin(), rtf.end(), [](char c) { return uint8_t(c) < 0x80; }));
    EXPECT_NE(rtf.find("\\u-16100?"), std::string::npos);
    const auto back = ReadRtf(rtf);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetText(), text.GetText());
    // Asserted before the loop, which uses one index for both lists.
    ASSERT_EQ(back->GetRuns().size(), text.GetRuns().size());
    for (size_t i = 0; i < text.GetRuns().size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(back->GetRuns()[i].style, text.GetRuns()[i].style);
        EXPECT_EQ(back->GetRuns()[i].text, text.GetRuns()[i].text);
    }
    EXPECT_EQ(back->GetAlignment(0), Alignment::Left);
    EXPECT_EQ(back->GetAlignment(1), Alignment::Right);
}

TEST(RichTextRtfTest, ReaderSkipsWhatIsNotTextAndKeepsToItsBounds)
{
    struct Case {
        const char* name;
        std::string rtf;
        const char16_t* text;
        bool read;
    } cases[] = {
        { "plain", "{\\rtf1 abc}", u"abc", true },
        { "unknown destination", "{\\rtf1 a{\\*\\mystuff hidden}b}", u"ab", true },
        { "picture and object", "{\\rtf1 a{\\pict\\pngblip 89504e47}{\\object{\\objdata 0102}}b}", u"ab", true },
        { "stylesheet and info", "{\\rtf1{\\stylesheet{\\s0 Normal;}}{\\info{\\title T}}x}", u"x", true },
        { "code-page bytes", "{\\rtf1\\ansi\\ansicpg949 \\'c7\\'d1}", u"한", true },
        { "fallback dropped", "{\\rtf1\\uc1 \\u54620?\\u44544\\'3f!}", u"한글!", true },
        { "escaped symbols", "{\\rtf1 \\{\\}\\\\}", u"{}\\", true },
        { "tab and line", "{\\rtf1 a\\tab b\\line c}", u"a\tb\nc", true },
        { "unbalanced end", "{\\rtf1 abc", u"abc", true },
        { "nothing after the last brace", "{\\rtf1 a}b{c}", u"a", true },
        { "not rtf", "hello", u"", false },
        { "too deep", "{\\rtf1 " + std::string(70, '{') + "x" + std::string(70, '}') + "}", u"", false },
        { "too large", "{\\rtf1 " + std::string(1048576 - 7, 'a') + "}", u"", false },
    };
    // 1 MiB exactly is still read.
    const std::string largest = "{\\rtf1 " + std::string(1048576 - 8, 'a') + "}";
    // The opening takes 7 characters and the closing brace 1, so 1048576 - 8 letters fill the
    // limit exactly. The "too large" case has one letter more.
    ASSERT_EQ(largest.size(), 1048576u);
    ASSERT_TRUE(ReadRtf(largest));
    EXPECT_EQ(ReadRtf(largest)->GetLength(), 1048576u - 8);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto text = ReadRtf(c.rtf);
        ASSERT_EQ(text.has_value(), c.read);
        if (text) {
            EXPECT_EQ(text->GetText(), c.text);
        }
    }
}

TEST(RichTextRtfTest, StylesFromAnOutsideRtf)
{
    const auto text = ReadRtf("{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset129 \\u44404?\\u47548?;}}"
                              "{\\colortbl ;\\red255\\green0\\blue0;}\\pard\\qc\\f1\\fs40\\cf1\\b bold\\b0\\i  it\\plain  n\\par}");
    ASSERT_TRUE(text);
    ASSERT_EQ(text->GetRuns().size(), 3u);
    const CharStyle& first = text->GetRuns()[0].style;
    EXPECT_EQ(first.face, u"굴림");
    EXPECT_EQ(first.points, 20);
    EXPECT_TRUE(first.bold);
    EXPECT_EQ(first.colour, RGB(255, 0, 0));
    EXPECT_TRUE(text->GetRuns()[1].style.italic);
    EXPECT_FALSE(text->GetRuns()[1].style.bold);
    // \plain brings back the first font and the reader's default of 10 points.
    EXPECT_EQ(text->GetRuns()[2].style.face, u"Arial");
    EXPECT_EQ(text->GetRuns()[2].style.points, 10);
    // The closing \par adds no paragraph break to the text.
    EXPECT_EQ(text->GetText(), u"bold it n");
    EXPECT_EQ(text->GetAlignment(0), Alignment::Center);
}

} // namespace
} // namespace editor::tools::test
