/*
 * Fills the registry with a creator function for each element kind in the table, the storyboard
 * reader and the shutdown hook. RegisterFrameworkElements has to run before elements are looked
 * up, because GetElementCreator and GetStoryboardReader return null until something is registered.
 * The creators and the reader allocate with new and leave ownership to the caller.
 */
#include "xamlui/ElementTypes.h"

#include "xamlui/ButtonEx.h"
#include "xamlui/Buttons.h"
#include "xamlui/ImageElements.h"
#include "xamlui/Panels.h"
#include "xamlui/ProgressBarEx.h"
#include "xamlui/SkinToggleEx.h"
#include "xamlui/Storyboard.h"
#include "xamlui/TextElements.h"

namespace XamlUi {

namespace {

template <class T> UIElement* Create()
{
    return new T();
}

struct KindRow {
    ElementKind kind;
    ElementCreator create;
};

// A new element kind needs a row here, or RegisterFrameworkElements gives it no creator.
constexpr KindRow kKinds[] = {
    { ElementKind::Grid, &Create<Grid> },
    { ElementKind::Image, &Create<Image> },
    { ElementKind::TextBlock, &Create<TextBlock> },
    { ElementKind::TextBox, &Create<TextBox> },
    { ElementKind::Button, &Create<Button> },
    { ElementKind::CheckBox, &Create<CheckBox> },
    { ElementKind::RadioButton, &Create<RadioButton> },
    { ElementKind::ComboBox, &Create<ComboBox> },
    { ElementKind::LocalControl, &Create<LocalControl> },
    { ElementKind::StackPanel, &Create<StackPanel> },
    { ElementKind::ButtonEx, &Create<XamlUiEx::ButtonEx> },
    { ElementKind::CheckBoxEx, &Create<XamlUiEx::CheckBoxEx> },
    { ElementKind::RadioButtonEx, &Create<XamlUiEx::RadioButtonEx> },
    { ElementKind::ProgressBarEx, &Create<XamlUiEx::ProgressBarEx> },
    { ElementKind::WindowAdapter, &Create<XamlUiEx::WindowAdapter> },
    { ElementKind::ImageEx, &Create<XamlUiEx::ImageEx> },
};

StoryboardItem* ReadStoryboard(XamlLoader* loader, XElement* node)
{
    auto* storyboard = new Storyboard();
    // The loader is set before Load, so it is already in place while the node is read.
    storyboard->SetLoader(loader);
    storyboard->Load(node);
    return storyboard;
}

} // namespace

void RegisterFrameworkElements()
{
    for (auto& row : kKinds)
        RegisterElementKind(row.kind, row.create);
    RegisterStoryboardReader(&ReadStoryboard);
    RegisterElementShutdown(&XamlUiEx::RadioButtonEx::ClearGroups);
}

} // namespace XamlUi
