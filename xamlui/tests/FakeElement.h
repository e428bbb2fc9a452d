/*
 * Lets tests build documents with elements that store window handles without using them.
 * RegisterKinds puts one creator per kind into the element registry, each creator makes an Element
 * with a fixed type name, and the loader's calls on that element leave traces in its accessors and
 * in the shared Journal. The journal lives for the whole process and is not reset here, so a test
 * that compares its contents has to clear it or count from a known start.
 */
#pragma once

// A stand-in element for the core's tests: it records what the loader asks of it, owns its
// children, and as a LocalControl builds the document named after its node.

#include "xamlui/ElementTypes.h"
#include "xamlui/UIElement.h"
#include "xamlui/XElement.h"
#include "xamlui/XamlLoader.h"

#include <memory>
#include <string>
#include <vector>

namespace fake {

// The balance in alive is elements constructed minus elements destroyed, so a return to its
// earlier value shows that no Element leaked. Storyboards are not counted.
struct Journal {
    std::vector<std::u16string> attached; // x:Name or local name, in attach order
    int alive { 0 };
};

inline Journal& Log()
{
    // A static local of an inline function is one object for the whole program, so test files that
    // include this header share it.
    static Journal journal;
    return journal;
}

class Element : public XamlUi::UIElement {
public:
    explicit Element(std::u16string type)
        : m_type(std::move(type))
    {
        ++Log().alive;
    }
    ~Element() override { --Log().alive; }

    std::u16string GetTypeName() const override { return m_type; }
    void SetLoader(XamlUi::XamlLoader* loader) override { m_loader = loader; }
    XamlUi::XamlLoader* GetLoader() const override { return m_loader; }
    // A host and a parent element exclude each other here: an element given a host window has no
    // parent.
    void SetParentWindow(HWND host) override
    {
        m_host = host;
        m_parent = nullptr;
    }
    void AddChildElement(XamlUi::UIElement* child) override
    {
        // The cast is unchecked, so a child has to be a fake Element. The list takes ownership,
        // and the caller must not delete the child afterwards.
        static_cast<Element*>(child)->m_parent = this;
        m_children.emplace_back(static_cast<Element*>(child));
    }
    void GetChildElements(std::vector<XamlUi::UIElement*>& out) const override
    {
        out.clear();
        for (const auto& c : m_children)
            out.push_back(c.get());
    }
    void Attach(XamlUi::XElement* node) override
    {
        // Set before GetName is called, because GetName reads x:Name through this pointer and
        // returns an empty string while it is null. The node is not owned and has to outlive its
        // use here.
        m_node = node;
        std::u16string name = GetName();
        Log().attached.push_back(name.empty() ? node->GetName() : name);
        // A node local:Inner loads "Inner.xaml". The control's own name is already in the journal,
        // so it precedes whatever the inner build records.
        if (m_type == u"XamlUi::LocalControl") {
            m_inner = std::make_unique<XamlUi::XamlLoader>();
            m_inner->Load(node->GetName() + u".xaml");
            // The control's address serves as a marker for the host, not as a real window, so it
            // must not reach a window function.
            m_inner->SetParent(reinterpret_cast<HWND>(this));
            m_inner->Build();
        }
    }
    std::u16string GetName() override { return m_node ? m_node->GetAttribute(u"x:Name") : std::u16string(); }
    XamlUi::XamlLoader* GetContentLoader() override { return m_inner.get(); }

    HWND Host() const { return m_host; }
    Element* Parent() const { return m_parent; }
    XamlUi::XElement* Node() const { return m_node; }

private:
    std::u16string m_type;
    XamlUi::XamlLoader* m_loader { nullptr };
    HWND m_host { nullptr };
    Element* m_parent { nullptr };
    XamlUi::XElement* m_node { nullptr };
    std::vector<std::unique_ptr<Element>> m_children;
    // Null until a LocalControl is attached, so GetContentLoader returns null for the other types.
    std::unique_ptr<XamlUi::XamlLoader> m_inner;
};

class Storyboard : public XamlUi::StoryboardItem {
public:
    explicit Storyboard(std::u16string name)
        : m_name(std::move(name))
    {
    }
    std::u16string GetTypeName() const override { return u"XamlUiEx::Storyboard"; }
    std::u16string GetStoryboardName() const override { return m_name; }

private:
    std::u16string m_name;
};

// Carrying the type name as a template argument makes each creator a plain function without state,
// which can be registered by address. The caller owns the new element.
template <const char16_t* Type> XamlUi::UIElement* Make()
{
    return new Element(Type);
}

// Template arguments need objects with static storage, so the names are namespace arrays; a string
// literal could not be passed to Make directly.
inline constexpr char16_t kGrid[] = u"XamlUi::Grid";
inline constexpr char16_t kStackPanel[] = u"XamlUi::StackPanel";
inline constexpr char16_t kButton[] = u"XamlUi::Button";
inline constexpr char16_t kTextBlock[] = u"XamlUi::TextBlock";
inline constexpr char16_t kLocalControl[] = u"XamlUi::LocalControl";
inline constexpr char16_t kButtonEx[] = u"XamlUiEx::ButtonEx";
inline constexpr char16_t kTextBox[] = u"XamlUi::TextBox";

// Registers the kinds the tests use; the others stay without a creator.
inline void RegisterKinds()
{
    using XamlUi::ElementKind;
    // Without clearing first, creators registered earlier would stay for kinds not listed below,
    // and a test expecting no Image element would depend on what ran before.
    XamlUi::ClearElementKinds();
    XamlUi::RegisterElementKind(ElementKind::Grid, &Make<kGrid>);
    XamlUi::RegisterElementKind(ElementKind::StackPanel, &Make<kStackPanel>);
    XamlUi::RegisterElementKind(ElementKind::Button, &Make<kButton>);
    XamlUi::RegisterElementKind(ElementKind::TextBlock, &Make<kTextBlock>);
    XamlUi::RegisterElementKind(ElementKind::TextBox, &Make<kTextBox>);
    XamlUi::RegisterElementKind(ElementKind::LocalControl, &Make<kLocalControl>);
    XamlUi::RegisterElementKind(ElementKind::ButtonEx, &Make<kButtonEx>);
    XamlUi::RegisterStoryboardReader([](XamlUi::XamlLoader*, XamlUi::XElement* node) -> XamlUi::StoryboardItem* {
        return new Storyboard(node->GetAttribute(u"x:Name"));
    });
}

} // namespace fake
