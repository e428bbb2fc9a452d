#pragma once

// What the loader and the element factories need of an element. Every element class derives
// from XamlUi::FrameworkElement, which implements these operations; the core of the framework
// (factories, loader, look-ups) sees elements only through them.

#include "xamlui/Object.h"

#include "wintypes.h"

#include <string>
#include <vector>

namespace XamlUi {

class XElement;
class XamlLoader;

class UIElement : public Object {
public:
    // The loader that built the element (not owned).
    virtual void SetLoader(XamlLoader* loader) = 0;
    virtual XamlLoader* GetLoader() const = 0;
    // A root element: its window lives in `host`.
    virtual void SetParentWindow(HWND host) = 0;
    // Makes `child` this element's child (its window lives in this element's window); the
    // element owns its children and deletes them with itself.
    virtual void AddChildElement(UIElement* child) = 0;
    virtual void GetChildElements(std::vector<UIElement*>& out) const = 0;
    // Keeps the node, creates the element's window and applies its attributes.
    virtual void Attach(XElement* node) = 0;
    // The "x:Name" attribute.
    virtual std::u16string GetName() = 0;
    // The loader of the document a LocalControl embeds; null for every other element.
    virtual XamlLoader* GetContentLoader() { return nullptr; }
};

// What the loader keeps of a Storyboard node it met.
class StoryboardItem : public Object {
public:
    // The storyboard's "x:Name".
    virtual std::u16string GetStoryboardName() const = 0;
};

} // namespace XamlUi
