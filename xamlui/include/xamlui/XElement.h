#pragma once

// A parsed XAML document as a tree of elements with their attributes. Namespace prefixes are
// resolved while the tree is built: every element knows the namespace its prefix stands for.

#include "xamlui/Object.h"
#include "xamlui/XmlDocument.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace XamlUi {

class XAttribute : public Object {
public:
    XAttribute() = default;
    XAttribute(std::u16string name, std::u16string value)
        : m_name(std::move(name))
        , m_value(std::move(value))
    {
    }
    std::u16string GetTypeName() const override { return u"XamlUi::XAttribute"; }
    // name = "value"
    std::u16string ToString() const override;

    const std::u16string& GetName() const { return m_name; }
    const std::u16string& GetValue() const { return m_value; }
    void SetName(std::u16string name) { m_name = std::move(name); }
    void SetValue(std::u16string value) { m_value = std::move(value); }
    void CopyFrom(const XAttribute& other);

private:
    std::u16string m_name; // as written, prefix included ("x:Name")
    std::u16string m_value;
};

class XElement : public Object {
public:
    XElement() = default;
    ~XElement() override;
    XElement(const XElement&) = delete;
    XElement& operator=(const XElement&) = delete;

    std::u16string GetTypeName() const override { return u"XamlUi::XElement"; }
    // The local name.
    std::u16string ToString() const override { return m_name; }

    const std::u16string& GetName() const { return m_name; }
    const std::u16string& GetPrefix() const { return m_prefix; }
    const std::u16string& GetNamespace() const { return m_namespace; }
    const std::u16string& GetValue() const { return m_value; }
    const std::u16string& GetSourcePath() const { return m_sourcePath; }
    XElement* GetParent() const { return m_parent; }
    // Prefix to namespace; the empty prefix holds the default namespace.
    const std::map<std::u16string, std::u16string>& GetNamespaces() const { return m_namespaces; }
    void GetChildren(std::vector<XElement*>& out) const;
    void GetAttributes(std::vector<XAttribute*>& out) const;
    size_t GetChildCount() const { return m_children.size(); }

    // Attribute names are compared exactly, prefix included.
    XAttribute* FindAttribute(std::u16string_view name) const;
    std::u16string GetAttribute(std::u16string_view name) const;
    void SetAttribute(std::u16string_view name, std::u16string_view value);
    void RemoveAttribute(std::u16string_view name);
    void AddAttribute(std::unique_ptr<XAttribute> attribute);
    // Deletes that object when it is one of this element's attributes.
    void DeleteAttribute(XAttribute* attribute);
    void RemoveAllAttributes();

    // Takes the child over, becomes its parent and hands it this element's namespace bindings.
    void AddChild(std::unique_ptr<XElement> child);
    void RemoveChild(XElement* child);
    // Throws std::out_of_range for an index outside the children.
    void RemoveChildAt(size_t index);
    void RemoveAllChildren();

    void SetName(std::u16string name) { m_name = std::move(name); }
    void SetPrefix(std::u16string prefix) { m_prefix = std::move(prefix); }
    void SetNamespace(std::u16string ns) { m_namespace = std::move(ns); }
    void SetValue(std::u16string value) { m_value = std::move(value); }
    void SetParent(XElement* parent) { m_parent = parent; }

    // Build the tree below this element (the document node): its one child is the document's
    // root element. Bytes are decoded as XmlDocument does; a refused encoding, a syntax error or
    // no bytes build nothing. Each returns whether a tree was built.
    bool ParseBytes(const uint8_t* bytes, size_t length);
    bool ParseBytes(const char* zeroTerminated);
    bool ParseText(std::u16string_view text);
    // Files of 3 bytes up to 1 MiB; the path becomes the source path of every element.
    bool LoadFile(const std::u16string& path);

    // Appends this element, its attributes and children under `parent` (a node of a document).
    void WriteToNode(XmlNodePtr parent) const;

private:
    bool BuildFrom(XmlDocument& document);
    static void BuildFromNode(const rapidxml::xml_node<char>* node, XElement& target);

    std::u16string m_namespace;
    std::u16string m_prefix;
    std::u16string m_name;
    std::u16string m_value;
    std::map<std::u16string, std::u16string> m_namespaces;
    std::vector<std::unique_ptr<XElement>> m_children;
    std::vector<std::unique_ptr<XAttribute>> m_attributes;
    XElement* m_parent { nullptr };
    std::u16string m_sourcePath;
};

} // namespace XamlUi
