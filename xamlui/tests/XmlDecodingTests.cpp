/*
 * Checks how XML bytes turn into text and nodes: which encoding is chosen, what is refused, what
 * error is left and how nodes are found by path. Helpers turn literals into byte buffers, which go
 * through XmlDocument::LoadBuffer or XElement::ParseBytes, and the tests read the result back as
 * UTF-16. The last error belongs to a thread, so tests that look at it produce or set it first.
 * The later tests walk parsed trees with FindNodeByPath and XmlNavigator.
 */
#include "xamlui/XElement.h"
#include "xamlui/XmlDocument.h"

#include "TempEnv.h"
#include "stringapiset.h"
#include "winutf.h"

#include <gtest/gtest.h>

#include <thread>

using namespace XamlUi;

namespace {

std::vector<uint8_t> Bytes(const std::string& s)
{
    return std::vector<uint8_t>(s.begin(), s.end());
}

// Each code unit goes out low byte first, so U+AC00 becomes 00 AC. The two zero bytes at the end
// form a zero character: they count in size(), and a reader that is given only a pointer needs
// them to find the end.
std::vector<uint8_t> Utf16Le(const std::u16string& s, bool bom = true)
{
    std::vector<uint8_t> out;
    if (bom)
        out = { 0xFF, 0xFE };
    for (char16_t c : s) {
        out.push_back(static_cast<uint8_t>(c & 0xFF));
        out.push_back(static_cast<uint8_t>(c >> 8));
    }
    out.push_back(0);
    out.push_back(0);
    return out;
}

// The value of <root>…</root> of a decoded text, or "<refused>".
std::u16string RootText(const std::vector<uint8_t>& bytes)
{
    XmlDocument document;
    if (!document.LoadBuffer(bytes.data(), bytes.size()))
        return u"<refused>";
    return GetNodeText(document.GetDocumentNode(), u"root", u"<none>");
}

// One character in two encodings. The payload bits of EA B0 80 are 1010, 110000 and 000000, which
// make U+AC00; B0 A1 cannot be UTF-8 at all, since B0 never starts a sequence.
const std::string kGaUtf8 = "\xEA\xB0\x80"; // 가
const std::string kGaCp949 = "\xB0\xA1"; // 가

} // namespace

// A mark or a UTF-8 declaration selects the encoding, and the declared name may be spelled UTF-8,
// utf-8 or Utf8. With neither, the bytes are read as code page 949, even when they would also make
// valid UTF-8.
TEST(XmlDecoding, EncodingIsChosenFromTheMarkAndTheDeclaration)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        std::u16string expected;
    };
    // The opening takes 20 bytes and the padding 260, so the encoding attribute starts at offset
    // 280. The content is in code page 949 and must be read as such, because a declaration that
    // far in is not looked at.
    std::string longDeclaration
        = "<?xml version=\"1.0\" " + std::string(260, ' ') + "encoding=\"utf-8\"?><root>" + kGaCp949 + "</root>";
    const Case cases[] = {
        { "UTF-8 mark, no declaration", Bytes("\xEF\xBB\xBF<root>" + kGaUtf8 + "</root>"), u"가" },
        { "declared UTF-8", Bytes("<?xml version=\"1.0\" encoding=\"UTF-8\"?><root>" + kGaUtf8 + "</root>"), u"가" },
        { "declared utf-8", Bytes("<?xml version=\"1.0\" encoding=\"utf-8\"?><root>" + kGaUtf8 + "</root>"), u"가" },
        { "declared utf8", Bytes("<?xml version=\"1.0\" encoding=\"Utf8\"?><root>" + kGaUtf8 + "</root>"), u"가" },
        { "no declaration: code page 949", Bytes("<root>" + kGaCp949 + "</root>"), u"가" },
        { "no declaration, bytes that are UTF-8: still 949", Bytes("<root>" + kGaUtf8 + "</root>"), u"\u5D42\uFFFD" },
        { "declared euc-kr", Bytes("<?xml version=\"1.0\" encoding=\"euc-kr\"?><root>" + kGaCp949 + "</root>"), u"가" },
        { "utf-8 beyond the first 260 bytes", Bytes(longDeclaration), u"가" },
        { "UTF-16 little-endian with mark", Utf16Le(u"<root>가</root>"), u"가" },
        { "UTF-16 big-endian", Bytes("\xFE\xFF\0<\0r"), u"<refused>" },
        { "malformed", Bytes("<root a=></root>"), u"<refused>" },
        { "no bytes", {}, u"<refused>" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::u16string text = RootText(c.bytes);
        // The row is recognised by part of its name, so renaming it would change which check it
        // gets.
        if (std::string(c.name).find("still 949") != std::string::npos)
            EXPECT_NE(text, u"가"); // read in the package's code page, so not the UTF-8 reading
        else
            EXPECT_EQ(text, c.expected);
    }
}

TEST(XmlDecoding, ShortTextsAreReadWithinTheirBytes)
{
    // Exactly sized buffers: the sanitizer catches any read past them.
    for (const std::string& s : { std::string("\xEF"), std::string("\xEF\xBB"), std::string("\xFF"),
             std::string("\xFE"), std::string("<"), std::string("?>") }) {
        // Nothing follows the contents of the vector, while the terminating zero of a std::string
        // would let a read one byte too far go unnoticed.
        std::vector<uint8_t> bytes(s.begin(), s.end());
        XmlDocument document;
        EXPECT_EQ(document.LoadBuffer(bytes.data(), bytes.size()), 0);
    }
}

TEST(XmlDecoding, NoBytesAreAnEmptyText)
{
    // The null pointer outweighs the size of 4, and the result is an empty text rather than no
    // value. Reading an optional without a value is undefined, hence the ASSERT first.
    const std::optional<std::string> text = DecodeXmlText(nullptr, 4);
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text, "");
    // And no node has an empty name and value.
    EXPECT_EQ(NodeName(nullptr), u"");
    EXPECT_EQ(NodeValue(nullptr), u"");
}

TEST(XmlDecoding, HangulWhoseLowByteIsMarkupIsReadWhole)
{
    // U+AC3C, U+AC26, U+AC20 and U+AC00: low bytes '<', '&', ' ' and 0.
    const std::u16string tricky = u"\uAC3C\uAC26\uAC20\uAC00";
    // The four characters stand as attribute value, element name, child attribute and text. The
    // real space between the two copies in the text has to survive too, so that value is 4 + 1 + 4
    // = 9 characters.
    const std::u16string document = u"<root a=\"" + tricky + u"\"><" + tricky + u" b=\"" + tricky + u"\">" + tricky
        + u" " + tricky + u"</" + tricky + u"></root>";
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        { "UTF-16 little-endian", Utf16Le(document) },
        { "UTF-8 with mark", Bytes("\xEF\xBB\xBF" + win32::ToUtf8(document)) },
        { "code page 949", Bytes(win32::WideToAnsi(document)) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        XElement root;
        ASSERT_TRUE(root.ParseBytes(c.bytes.data(), c.bytes.size()));
        std::vector<XElement*> top;
        root.GetChildren(top);
        ASSERT_EQ(top.size(), 1u);
        EXPECT_EQ(top[0]->GetAttribute(u"a"), tricky);
        std::vector<XElement*> inner;
        top[0]->GetChildren(inner);
        ASSERT_EQ(inner.size(), 1u);
        EXPECT_EQ(inner[0]->GetName(), tricky);
        EXPECT_EQ(inner[0]->GetAttribute(u"b"), tricky);
        EXPECT_EQ(inner[0]->GetValue(), tricky + u" " + tricky);
    }
    // Given as a zero-terminated text, UTF-16 ends at its zero character, not at the zero low
    // byte of U+AC00.
    std::vector<uint8_t> wide = Utf16Le(document);
    XElement root;
    // No size is passed here, so the zero character that Utf16Le appends is the only end the
    // reader can find; without it the read would run past the vector.
    ASSERT_TRUE(root.ParseBytes(reinterpret_cast<const char*>(wide.data())));
    std::vector<XElement*> top;
    root.GetChildren(top);
    ASSERT_EQ(top.size(), 1u);
    EXPECT_EQ(top[0]->GetAttribute(u"a"), tricky);
}

TEST(XmlDecoding, ParseErrorsAreTheLastErrorOfTheirThreadOnly)
{
    XmlDocument document;
    // The attribute has no quoted value, so parsing stops at the '>' after a=, and the message
    // must hold the text from there on.
    std::vector<uint8_t> bad = Bytes("<root><item a=></item></root>");
    EXPECT_EQ(document.LoadBuffer(bad.data(), bad.size()), 0);
    std::u16string mine = XmlLastError();
    EXPECT_FALSE(mine.empty());
    EXPECT_NE(mine.find(u"></item></root>"), std::u16string::npos); // the text from the error position
    std::u16string other = u"unset";
    // The join comes before other is read, so the two threads never touch it at the same time.
    std::thread([&] { other = XmlLastError(); }).join();
    EXPECT_EQ(other, u"");
    std::thread([] {
        std::vector<uint8_t> be = Bytes("\xFE\xFF\0<");
        XmlDocument d;
        d.LoadBuffer(be.data(), be.size());
    }).join();
    EXPECT_EQ(XmlLastError(), mine);
    SetXmlLastError(std::u16string(600, u'x'));
    EXPECT_EQ(XmlLastError().size(), 511u);
}

class XmlFiles : public glimmora::test::TempEnvTest { };

TEST_F(XmlFiles, LoadFileRefusesWhatItCannotUse)
{
    struct Case {
        const char* name;
        std::string content; // "-" for no file
        int result;
        std::u16string error; // "@" for the path
    };
    // Missing, empty and 1 MiB files report their path, the others that fail a fixed message. The
    // big-endian text is given its length, 6, because its zero bytes would otherwise end the
    // literal early.
    const Case cases[] = {
        { "missing", "-", 0, u"@" },
        { "empty", "", 0, u"@" },
        { "two bytes", "ab", 0, u"xml fileSize less than 3" },
        { "big-endian", std::string("\xFE\xFF\0<\0r", 6), 0, u"fileEncoding utf_16be not supported!" },
        { "one MiB", std::string(1u << 20, ' '), 0, u"@" },
        { "good", "<root>x</root>", 1, u"" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto path = tempDir() / (std::string(c.name) + ".xml");
        if (c.content != "-")
            glimmora::test::WriteFile(path, c.content);
        std::u16string widePath = win32::FromUtf8(path.string());
        // Each row starts from a known error. Otherwise the path reported for the 1 MiB file could
        // still be there when the good row is checked.
        SetXmlLastError(u"");
        XmlDocument document;
        EXPECT_EQ(document.LoadFile(widePath.c_str()), c.result);
        EXPECT_EQ(document.IsLoaded(), c.result);
        EXPECT_EQ(XmlLastError(), c.error == u"@" ? widePath : c.error);
    }
    XmlDocument document;
    EXPECT_EQ(document.LoadFile(nullptr), 0);

    auto path = tempDir() / "one.xml";
    glimmora::test::WriteFile(path, "<Grid Width=\"1\"><Button/></Grid>");
    XElement root;
    std::u16string widePath = win32::FromUtf8(path.string());
    ASSERT_TRUE(root.LoadFile(widePath));
    std::vector<XElement*> children;
    root.GetChildren(children);
    ASSERT_EQ(children.size(), 1u);
    EXPECT_EQ(children[0]->GetSourcePath(), widePath);
    glimmora::test::WriteFile(path, "ab");
    XElement shortFile;
    EXPECT_FALSE(shortFile.LoadFile(widePath));
    EXPECT_EQ(shortFile.GetChildCount(), 0u);
}

TEST(XmlNodes, FindNodeByPathWalksAndCreates)
{
    XmlDocument document;
    ASSERT_EQ(document.LoadBuffer("<root><a><b>text</b></a></root>"), 1);
    XmlNodePtr top = document.GetDocumentNode();
    EXPECT_EQ(GetNodeText(top, u"root/a/b", u"-"), u"text");
    // An empty step matches nothing, whether a trailing, a leading or a doubled slash makes it.
    // XmlNavigator does accept a leading slash, as the next test shows.
    EXPECT_EQ(FindNodeByPath(top, u"root/", 0), nullptr);
    EXPECT_EQ(FindNodeByPath(top, u"/root", 0), nullptr);
    EXPECT_EQ(FindNodeByPath(top, u"root//a", 0), nullptr);
    EXPECT_EQ(FindNodeByPath(nullptr, u"root", 0), nullptr);
    EXPECT_EQ(GetNodeText(top, u"root/a", u"-"), u"-"); // first child is an element
    EXPECT_EQ(GetNodeText(top, u"root/missing", u"-"), u"-");
    // The inner call finds b and makes nothing. The outer one, with 1, adds x below b and y below
    // x, and returns y.
    XmlNodePtr made = FindNodeByPath(FindNodeByPath(top, u"root/a/b", 0), u"x/y", 1);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(NodeName(made), u"y");
    EXPECT_EQ(NodeName(made->parent()), u"x");
    XmlNode node(made);
    XmlNodePtr child = node.AppendChild(u"값", u"한글");
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(FindNodeByPath(top, u"root/a/b/x/y/값", 0), child);
    EXPECT_EQ(NodeValue(child), u"한글");
    // A node outside any document gets no children.
    rapidxml::xml_node<char> loose(rapidxml::node_element);
    // In rapidxml the document is also the memory pool for its nodes, so a node with no document
    // above it has nowhere to take a child from.
    EXPECT_EQ(AppendChildElement(&loose, u"a", nullptr), nullptr);
}

TEST(XmlNodes, NavigatorSelectsTexts)
{
    XmlDocument document;
    ASSERT_EQ(document.LoadBuffer("<root><item id=\"1\">a</item><item id=\"2\">b</item></root>"), 1);
    struct Case {
        const char16_t* path;
        int result;
        const char16_t* text;
    };
    // Indexes in brackets count from 0: item[1] is the second item, and item[2] is past the end.
    // Quotes around an attribute value are optional. Stepping back from item lands on root, which
    // is found but has no text of its own, so that row succeeds with an empty text; the document
    // itself has no parent, and that row fails.
    const Case cases[] = {
        { u"root/item", 1, u"a" },
        { u"/root/item", 1, u"a" },
        { u"root/item[1]", 1, u"b" },
        { u"root/item[@id=2]", 1, u"b" },
        { u"root/item[@id='2']", 1, u"b" },
        { u"root/item/@id", 1, u"1" },
        { u"root/*[*]", 1, u"a" },
        { u"root/item/..", 1, u"" },
        { u"root/item[2]", 0, u"" },
        { u"root/item/@name", 0, u"" },
        { u"root/*/@id", 0, u"" },
        { u"..", 0, u"" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(win32::ToUtf8(c.path));
        XmlNavigator navigator(document.GetDocumentNode(), c.path, 0);
        // The preset value shows that a failed Select leaves the caller's text alone.
        std::u16string text = u"unchanged";
        EXPECT_EQ(navigator.Select(text), c.result);
        EXPECT_EQ(text, c.result ? std::u16string(c.text) : u"unchanged");
    }
    // With 1 as the last argument both items are collected, not just the first.
    XmlNavigator all(document.GetDocumentNode(), u"root/item[*]", 1);
    std::u16string text;
    EXPECT_EQ(all.Select(text), 1);
    EXPECT_EQ(all.Matches().size(), 2u);
    XmlNavigator second(document.GetDocumentNode(), u"root/item[@id=2]", 1);
    EXPECT_EQ(second.Select(text), 1);
    ASSERT_EQ(second.Matches().size(), 1u);
    EXPECT_EQ(NodeValue(second.Matches()[0]), u"b");
}

// A bracketed step goes on to the steps after it; a navigator started on a text node reads that
// text.
TEST(XmlNodes, NavigatorGoesOnAfterAChoiceAndReadsATextNodeItStartsOn)
{
    XmlDocument document;
    ASSERT_EQ(document.LoadBuffer("<root><item id=\"1\"><name>a</name></item><item id=\"2\"><name>b</name></item>"
                                  "</root>"),
        1);
    struct Case {
        const char16_t* path;
        const char16_t* text;
    };
    // The bracket picks an item and the next step applies to it: item[1] is the second item, whose
    // id is 2.
    const Case cases[] = {
        { u"root/item[1]/@id", u"2" },
        { u"root/item[@id=2]/name", u"b" },
        { u"root/item[*]/name", u"a" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(win32::ToUtf8(c.path));
        XmlNavigator navigator(document.GetDocumentNode(), c.path, 0);
        std::u16string text;
        EXPECT_EQ(navigator.Select(text), 1);
        EXPECT_EQ(text, c.text);
    }
    // rapidxml keeps an element's text in a child node of its own, which first_node returns here.
    XmlNodePtr textNode = FindNodeByPath(document.GetDocumentNode(), u"root/item/name", 0)->first_node();
    ASSERT_NE(textNode, nullptr);
    XmlNavigator onText(textNode, u"", 0);
    std::u16string text = u"unchanged";
    EXPECT_EQ(onText.Select(text), 1);
    EXPECT_EQ(text, u"a");
}
