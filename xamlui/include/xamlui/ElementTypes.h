#pragma once

// How element classes plug into the framework. The built-in factory knows which node makes
// which kind of element (the rule order is fixed); it creates the element through the creator
// registered for that kind. A kind without a creator builds nothing, like an unknown node.
//
// The element classes register in RegisterFrameworkElements (ElementRegistration.cpp), which
// start-up calls before it installs the factories.

#include <string>

namespace XamlUi {

class UIElement;
class StoryboardItem;
class XamlLoader;
class XElement;

enum class ElementKind {
    // Built-in elements, presentation namespace (LocalControl: any node with the prefix local).
    Grid,
    Image,
    TextBlock,
    TextBox,
    Button,
    CheckBox,
    RadioButton,
    ComboBox,
    LocalControl,
    StackPanel,
    // Extended controls, extended namespace.
    ButtonEx,
    CheckBoxEx,
    RadioButtonEx,
    ProgressBarEx,
    WindowAdapter,
    ImageEx,
    Count,
};

using ElementCreator = UIElement* (*)();
// Reads a Storyboard node into a new storyboard of the loader; null when it cannot.
using StoryboardReader = StoryboardItem* (*)(XamlLoader* loader, XElement* node);
// Frees what the element classes keep process-wide (radio groups and the like).
using ElementShutdown = void (*)();

void RegisterElementKind(ElementKind kind, ElementCreator creator);
ElementCreator GetElementCreator(ElementKind kind);
void RegisterStoryboardReader(StoryboardReader reader);
StoryboardReader GetStoryboardReader();
void RegisterElementShutdown(ElementShutdown shutdown);
void RunElementShutdown();
// Forgets every creator, reader and shutdown (tests).
void ClearElementKinds();

// Registers the element classes; defined with them.
void RegisterFrameworkElements();

} // namespace XamlUi
