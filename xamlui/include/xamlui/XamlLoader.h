#pragma once

// Builds one XAML document of the asset package into a tree of element windows under a host
// window, and finds its elements by x:Name. The loader owns everything it built: the document
// tree, every element it made (a root deletes its subtree) and the storyboards.

#include "xamlui/Object.h"
#include "xamlui/XElement.h"

#include "wintypes.h"

#include <memory>
#include <string>
#include <vector>

namespace XamlUi {

class UIElement;
class StoryboardItem;

// The argument record element events pass to their handlers.
class EventArgs : public Object {
public:
    explicit EventArgs(std::u16string text = {})
        : m_text(std::move(text))
    {
    }
    std::u16string GetTypeName() const override { return u"XamlUi::EventArgs"; }
    const std::u16string& GetText() const { return m_text; }
    void SetText(std::u16string text) { m_text = std::move(text); }
    int GetHandled() const { return m_handled; }
    void SetHandled(int handled) { m_handled = handled; }

private:
    std::u16string m_text;
    int m_handled { 0 };
};

class XamlLoader : public Object {
public:
    XamlLoader();
    ~XamlLoader() override;
    XamlLoader(const XamlLoader&) = delete;
    XamlLoader& operator=(const XamlLoader&) = delete;

    std::u16string GetTypeName() const override { return u"XamlUi::XamlLoader"; }
    std::u16string ToString() const override { return m_document.ToString(); }

    void SetParent(HWND parent) { m_parent = parent; }
    HWND GetParent() const { return m_parent; }

    // Reads "Xamls/" + name from the asset package and parses it; false (and an empty
    // document) when the entry is missing or does not parse.
    bool Load(const std::u16string& name);
    // Parses a document given as text.
    bool LoadText(std::u16string_view text);
    // Creates the elements under the parent window, parents before children.
    void Build();

    // Steps separated by "." from the root; a step after a LocalControl searches the document
    // it embeds. Empty path: the root. Null when a step finds nothing.
    UIElement* FindElementByPath(std::u16string_view path);
    template <class T> T* FindElementByPathAs(std::u16string_view path)
    {
        return dynamic_cast<T*>(FindElementByPath(path));
    }
    // Pre-order search of the subtree from `start` (included) for the x:Name.
    static UIElement* FindElementByName(std::u16string_view name, UIElement* start);
    StoryboardItem* FindStoryboard(std::u16string_view name) const;

    UIElement* GetRoot() const { return m_root; }
    XElement& GetDocument() { return m_document; }
    const std::u16string& GetPath() const { return m_path; }
    // Every element built without a parent element, in creation order (the root is the last).
    size_t GetTopLevelCount() const { return m_topLevel.size(); }

private:
    void BuildNode(XElement* node, UIElement* parent);
    UIElement* MakeElement(XElement* node);

    std::u16string m_path;
    XElement m_document;
    HWND m_parent { nullptr };
    UIElement* m_root { nullptr };
    // Elements without a parent element; each deletes its own subtree.
    std::vector<std::unique_ptr<UIElement>> m_topLevel;
    std::vector<std::unique_ptr<StoryboardItem>> m_storyboards;
};

// The free form of the look-up, from any root element.
UIElement* FindElementByPath(UIElement* root, std::u16string_view path);

} // namespace XamlUi
