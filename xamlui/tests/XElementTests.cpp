/*
 * Checks the element tree built from markup: names, namespaces, attributes, ownership and writing
 * back to XML. The element that parses a text acts as a nameless container, and the markup's top
 * element becomes its child. Namespace bindings flow from parent to child, both while parsing and
 * when a child is added later. Parsed elements belong to their container, so the container has to
 * outlive the pointers the tests take from it.
 */
#include "xamlui/XElement.h"

#include "winutf.h"

#include <gtest/gtest.h>

#include <stdexcept>

using XamlUi::XAttribute;
using XamlUi::XElement;

namespace {

std::vector<XElement*> Children(const XElement& e)
{
    std::vector<XElement*> out;
    e.GetChildren(out);
    return out;
}

// Returns the markup's top element, or null if there is none. A failed parse is recorded without
// stopping the test, so callers check the pointer.
XElement* Parse(XElement& document, std::u16string_view text)
{
    EXPECT_TRUE(document.ParseText(text));
    auto top = Children(document);
    return top.empty() ? nullptr : top[0];
}

} // namespace

TEST(XElementTree, DefaultNamespaceReachesEveryDescendant)
{
    XElement document;
    XElement* grid = Parse(document, u"<Grid xmlns=\"P\"><Button/></Grid>");
    EXPECT_EQ(document.GetName(), u"");
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetName(), u"Grid");
    EXPECT_EQ(grid->GetNamespace(), u"P");
    EXPECT_EQ(grid->GetPrefix(), u"");
    EXPECT_EQ(grid->GetParent(), &document);
    auto buttons = Children(*grid);
    ASSERT_EQ(buttons.size(), 1u);
    EXPECT_EQ(buttons[0]->GetNamespace(), u"P");
    EXPECT_EQ(grid->GetAttribute(u"xmlns"), u""); // a declaration, not an attribute
}

TEST(XElementTree, PrefixesResolveThroughDeclarations)
{
    struct Case {
        const char16_t* text;
        const char16_t* prefix;
        const char16_t* name;
        const char16_t* ns;
    };
    // A name splits at its colons and anything after the second part is dropped, so "a:b:c" is b
    // with prefix a. An undeclared prefix gives an empty namespace and does not fall back to the
    // default one.
    const Case cases[] = {
        { u"<local:Panel xmlns:local=\"L\"/>", u"local", u"Panel", u"L" },
        { u"<a:b:c xmlns:a=\"A\"/>", u"a", u"b", u"A" },
        { u"<q:Item xmlns=\"P\"/>", u"q", u"Item", u"" },
        { u"<Item myxmlns=\"M\"/>", u"", u"Item", u"" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(win32::ToUtf8(c.text));
        XElement document;
        XElement* e = Parse(document, c.text);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->GetPrefix(), c.prefix);
        EXPECT_EQ(e->GetName(), c.name);
        EXPECT_EQ(e->GetNamespace(), c.ns);
    }
    // A name merely containing xmlns declares the prefix "my".
    XElement document;
    XElement* e = Parse(document, u"<Item myxmlns=\"M\"/>");
    EXPECT_EQ(e->FindAttribute(u"myxmlns"), nullptr);
    EXPECT_EQ(e->GetNamespaces().at(u"my"), u"M");
}

TEST(XElementTree, AttributesKeepTheirWrittenNamesAndOrder)
{
    XElement document;
    XElement* e
        = Parse(document, u"<Grid x:Name=\"Root\" Width=\"10\" Height=\"20\">first<!-- c -->second<A/>tail<B/></Grid>");
    ASSERT_NE(e, nullptr);
    // Attributes are keyed by their full written name, prefix included, so plain "Name" does not
    // find this one.
    EXPECT_EQ(e->GetAttribute(u"x:Name"), u"Root");
    EXPECT_EQ(e->GetAttribute(u"Name"), u"");
    // The value is the text up to the first comment or child; the later pieces are not joined to
    // it.
    EXPECT_EQ(e->GetValue(), u"first");
    EXPECT_EQ(Children(*e).size(), 2u);

    std::vector<XAttribute*> attributes;
    // Setting an existing name changes it in place: the count stays 3 and the index stays 1. A new
    // name goes to the end.
    e->SetAttribute(u"Width", u"11");
    e->GetAttributes(attributes);
    ASSERT_EQ(attributes.size(), 3u);
    EXPECT_EQ(attributes[1]->GetValue(), u"11");
    e->SetAttribute(u"Margin", u"1");
    // The vector still holds three entries from before. Four now, not seven, shows that the call
    // replaces its content.
    e->GetAttributes(attributes);
    ASSERT_EQ(attributes.size(), 4u);
    EXPECT_EQ(attributes[3]->GetName(), u"Margin");
    EXPECT_EQ(attributes[0]->ToString(), u"x:Name = \"Root\"");
    e->RemoveAttribute(u"Width");
    EXPECT_EQ(e->FindAttribute(u"Width"), nullptr);
    XAttribute stranger(u"Height", u"20");
    // The name and value equal those of an attribute the element has, so this shows that
    // attributes are matched by identity.
    e->DeleteAttribute(&stranger); // not one of its own: nothing happens
    EXPECT_NE(e->FindAttribute(u"Height"), nullptr);
    e->RemoveAllAttributes();
    e->GetAttributes(attributes);
    EXPECT_TRUE(attributes.empty());
}

TEST(XElementTree, ChildrenAreOwnedAndInheritBindings)
{
    XElement parent;
    parent.ParseText(u"<Root xmlns:x=\"X\"/>");
    XElement* root = Children(parent)[0];
    auto child = std::make_unique<XElement>();
    XElement* raw = child.get();
    root->AddChild(std::move(child));
    EXPECT_EQ(raw->GetParent(), root);
    // The child was created without any binding and received this one from its new parent.
    EXPECT_EQ(raw->GetNamespaces().at(u"x"), u"X");
    // A bad index throws, whereas removing an element that is no child is quietly ignored.
    EXPECT_THROW(root->RemoveChildAt(1), std::out_of_range);
    XElement stranger;
    root->RemoveChild(&stranger);
    EXPECT_EQ(root->GetChildCount(), 1u);
    root->RemoveChildAt(0);
    EXPECT_EQ(root->GetChildCount(), 0u);
}

TEST(XElementTree, SyntaxErrorsAndNoBytesBuildNothing)
{
    XElement a;
    // The tags do not match, and the part that was readable must not remain as a half-built tree.
    EXPECT_FALSE(a.ParseText(u"<Grid><Button></Grid>"));
    EXPECT_EQ(a.GetChildCount(), 0u);
    XElement b;
    EXPECT_FALSE(b.ParseBytes(nullptr, 0));
    // The cast selects the overload that takes a lone pointer.
    EXPECT_FALSE(b.ParseBytes(static_cast<const char*>(nullptr)));
    EXPECT_EQ(b.GetChildCount(), 0u);
}

TEST(XElementTree, WritesBackWithPrefixesAndAttributes)
{
    XElement document;
    XElement* root
        = Parse(document, u"<Grid xmlns=\"P\" xmlns:ex=\"E\" x:Name=\"R\"><ex:ButtonEx Text=\"확인\"/></Grid>");
    XamlUi::XmlDocument out;
    ASSERT_EQ(out.LoadBuffer("<doc/>"), 1);
    XamlUi::XmlNodePtr doc = XamlUi::FindNodeByPath(out.GetDocumentNode(), u"doc", 0);
    // The element is written as a child of the given node, so the paths below start at doc.
    root->WriteToNode(doc);
    EXPECT_NE(XamlUi::FindNodeByPath(doc, u"Grid", 0), nullptr);
    XamlUi::XmlNodePtr button = XamlUi::FindNodeByPath(doc, u"Grid/ex:ButtonEx", 0);
    ASSERT_NE(button, nullptr);
    // Reads the attribute back through a query. Its Korean text shows that characters outside
    // ASCII survive the way out.
    XamlUi::XmlNavigator text(button, u"@Text", 0);
    std::u16string value;
    EXPECT_EQ(text.Select(value), 1);
    EXPECT_EQ(value, u"확인");
}
