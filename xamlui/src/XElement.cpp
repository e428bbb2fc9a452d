/*
 * Keeps an XML document as a tree of elements that own their attributes and children. Bytes, text
 * or a file are parsed into a temporary XmlDocument, and BuildFromNode copies it into the tree,
 * resolving prefixes and namespaces on the way down. WriteToNode goes the other way and appends
 * the tree to a parser node. Children point back to their parent without owning it, and each
 * element carries its own copy of the namespace bindings in force.
 */
#include "xamlui/XElement.h"

#include "winutf.h"

#include <algorithm>
#include <stdexcept>

namespace XamlUi {

// Quotes within the value are not escaped.
std::u16string XAttribute::ToString() const
{
    return m_name + u" = \"" + m_value + u"\"";
}

void XAttribute::CopyFrom(const XAttribute& other)
{
    m_name = other.m_name;
    m_value = other.m_value;
}

XElement::~XElement()
{
    // Attributes first, then the subtrees, as the tree was made.
    m_attributes.clear();
    m_children.clear();
}

// The pointers are borrowed: removing a child, or building this element again, ends their life.
void XElement::GetChildren(std::vector<XElement*>& out) const
{
    out.clear();
    for (const auto& child : m_children)
        out.push_back(child.get());
}

void XElement::GetAttributes(std::vector<XAttribute*>& out) const
{
    out.clear();
    for (const auto& attribute : m_attributes)
        out.push_back(attribute.get());
}

// Names are compared as written in the document, prefix included. With duplicates the first one
// wins.
XAttribute* XElement::FindAttribute(std::u16string_view name) const
{
    for (const auto& attribute : m_attributes) {
        if (attribute->GetName() == name)
            return attribute.get();
    }
    return nullptr;
}

// An absent attribute and an empty one both give an empty string. Use FindAttribute to tell them
// apart.
std::u16string XElement::GetAttribute(std::u16string_view name) const
{
    const XAttribute* attribute = FindAttribute(name);
    return attribute ? attribute->GetValue() : std::u16string();
}

// An existing attribute keeps its place and object, and just its value changes. A new name goes to
// the end.
void XElement::SetAttribute(std::u16string_view name, std::u16string_view value)
{
    if (XAttribute* attribute = FindAttribute(name)) {
        attribute->SetValue(std::u16string(value));
        return;
    }
    m_attributes.push_back(std::make_unique<XAttribute>(std::u16string(name), std::u16string(value)));
}

void XElement::RemoveAttribute(std::u16string_view name)
{
    // A name that is not found arrives as null, which DeleteAttribute ignores.
    DeleteAttribute(FindAttribute(name));
}

// Takes ownership and does not check the name, so unlike SetAttribute it can add a second
// attribute of the same name.
void XElement::AddAttribute(std::unique_ptr<XAttribute> attribute)
{
    if (attribute)
        m_attributes.push_back(std::move(attribute));
}

// Finds the attribute by address, not by name, and destroys it; the caller's pointer is dead
// afterwards. A pointer from another element is ignored.
void XElement::DeleteAttribute(XAttribute* attribute)
{
    auto it
        = std::find_if(m_attributes.begin(), m_attributes.end(), [&](const auto& a) { return a.get() == attribute; });
    if (attribute && it != m_attributes.end())
        m_attributes.erase(it);
}

void XElement::RemoveAllAttributes()
{
    m_attributes.clear();
}

void XElement::AddChild(std::unique_ptr<XElement> child)
{
    if (!child)
        return;
    child->m_parent = this;
    // This element's bindings replace the child's own for the same prefix. They are given to the
    // child itself, not to the elements already below it.
    for (const auto& [prefix, ns] : m_namespaces)
        child->m_namespaces[prefix] = ns;
    m_children.push_back(std::move(child));
}

// Destroys the child with its whole subtree. A pointer that is not a direct child is ignored,
// whereas RemoveChildAt throws on a bad index.
void XElement::RemoveChild(XElement* child)
{
    auto it = std::find_if(m_children.begin(), m_children.end(), [&](const auto& c) { return c.get() == child; });
    if (child && it != m_children.end())
        m_children.erase(it);
}

void XElement::RemoveChildAt(size_t index)
{
    if (index >= m_children.size())
        throw std::out_of_range("XElement::RemoveChildAt");
    m_children.erase(m_children.begin() + static_cast<std::ptrdiff_t>(index));
}

void XElement::RemoveAllChildren()
{
    m_children.clear();
}

bool XElement::BuildFrom(XmlDocument& document)
{
    XmlNodePtr node = document.GetDocumentNode();
    if (!node)
        return false;
    BuildFromNode(node, *this);
    return true;
}

bool XElement::ParseBytes(const uint8_t* bytes, size_t length)
{
    if (!bytes || length == 0)
        return false;
    // The parser document is needed only while the tree is built, as BuildFromNode keeps its own
    // UTF-16 strings.
    auto document = std::make_unique<XmlDocument>();
    return document->LoadBuffer(bytes, length) && BuildFrom(*document);
}

bool XElement::ParseBytes(const char* zeroTerminated)
{
    if (!zeroTerminated)
        return false;
    auto document = std::make_unique<XmlDocument>();
    return document->LoadBuffer(zeroTerminated) && BuildFrom(*document);
}

bool XElement::ParseText(std::u16string_view text)
{
    auto document = std::make_unique<XmlDocument>();
    return document->LoadUtf8(win32::ToUtf8(text)) && BuildFrom(*document);
}

bool XElement::LoadFile(const std::u16string& path)
{
    // Set before parsing, because BuildFromNode copies the path to each child. It stays set when
    // loading fails.
    m_sourcePath = path;
    std::vector<uint8_t> bytes;
    ReadWholeFile(path, bytes);
    // Four bytes or fewer count as a failed load, which covers an empty file as well.
    if (bytes.size() < 3 + 2)
        return false;
    return ParseBytes(bytes.data(), bytes.size());
}

// Fills the target from one parser node and then recurses into its child elements. Existing
// attributes and children are dropped, but namespace bindings are added to those already there.
void XElement::BuildFromNode(const rapidxml::xml_node<char>* node, XElement& target)
{
    std::u16string written = NodeName(node);
    target.m_value = NodeValue(node);
    // Inherited bindings come first, so that the element's own declarations below can override
    // them.
    if (target.m_parent) {
        for (const auto& [prefix, ns] : target.m_parent->m_namespaces)
            target.m_namespaces[prefix] = ns;
    }
    target.m_attributes.clear();
    for (auto* attribute = node->first_attribute(); attribute; attribute = attribute->next_attribute()) {
        std::u16string name = win32::FromUtf8(std::string_view(attribute->name(), attribute->name_size()));
        std::u16string value = NodeValue(attribute);
        // Namespace declarations go into the binding map and not into the attribute list, so
        // FindAttribute does not see them.
        if (name.find(u"xmlns") == std::u16string::npos) {
            target.m_attributes.push_back(std::make_unique<XAttribute>(std::move(name), std::move(value)));
            continue;
        }
        // What is left after removing "xmlns" and the colons is the prefix: "xmlns:x" gives "x",
        // and plain "xmlns" gives the empty prefix of the default namespace.
        std::u16string prefix = name;
        for (size_t at; (at = prefix.find(u"xmlns")) != std::u16string::npos;)
            prefix.erase(at, 5);
        prefix.erase(std::remove(prefix.begin(), prefix.end(), u':'), prefix.end());
        target.m_namespaces[prefix] = std::move(value);
    }
    // The name is split after the attributes are read, because an element may declare the very
    // prefix it uses.
    size_t colon = written.find(u':');
    if (colon == std::u16string::npos) {
        target.m_prefix.clear();
        target.m_name = written;
    } else {
        // A second colon ends the name: "a:b:c" gives prefix "a" and name "b".
        size_t next = written.find(u':', colon + 1);
        target.m_prefix = written.substr(0, colon);
        target.m_name
            = written.substr(colon + 1, next == std::u16string::npos ? std::u16string::npos : next - colon - 1);
    }
    // An unprefixed name looks up the empty prefix and so gets the default namespace. An unbound
    // prefix leaves the namespace empty.
    auto bound = target.m_namespaces.find(target.m_prefix);
    target.m_namespace = bound == target.m_namespaces.end() ? std::u16string() : bound->second;

    target.m_children.clear();
    for (auto* child = node->first_node(); child; child = child->next_sibling()) {
        // Text, comments and other node types do not become children.
        if (child->type() != rapidxml::node_element)
            continue;
        auto element = std::make_unique<XElement>();
        // The parent must be set before the recursion, which reads the inherited bindings through
        // it.
        element->m_parent = &target;
        element->m_sourcePath = target.m_sourcePath;
        BuildFromNode(child, *element);
        target.m_children.push_back(std::move(element));
    }
}

void XElement::WriteToNode(XmlNodePtr parent) const
{
    if (!parent)
        return;
    std::u16string prefix;
    bool prefixed = false;
    // The prefix is looked up again from the namespace, and m_prefix is not used. The first
    // binding with the same namespace wins; if its prefix is empty, the name is written bare.
    for (const auto& [p, ns] : m_namespaces) {
        if (ns == m_namespace) {
            prefix = p;
            prefixed = !p.empty();
            break;
        }
    }
    XmlNodePtr node = AppendChildElement(parent, prefixed ? prefix + u":" + m_name : m_name, nullptr);
    if (!node)
        return;
    auto* document = node->document();
    for (const auto& attribute : m_attributes) {
        std::string name = win32::ToUtf8(attribute->GetName());
        std::string value = win32::ToUtf8(attribute->GetValue());
        if (auto* existing = node->first_attribute(name.c_str(), name.size())) {
            // The parser keeps pointers and does not copy, so the text must live in the document's
            // own pool; the local strings are gone after this turn. The extra byte copies the
            // terminator.
            existing->value(document->allocate_string(value.c_str(), value.size() + 1), value.size());
            continue;
        }
        node->append_attribute(document->allocate_attribute(document->allocate_string(name.c_str(), name.size() + 1),
            document->allocate_string(value.c_str(), value.size() + 1), name.size(), value.size()));
    }
    for (const auto& child : m_children)
        child->WriteToNode(node);
}

} // namespace XamlUi
