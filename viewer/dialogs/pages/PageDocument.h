#pragma once

// The markup document of one settings page, built once into its page area, and the small
// control helpers the four pages share.

#include "xamlui/XamlLoader.h"

#include "wintypes.h"

#include <memory>
#include <string>
#include <string_view>

namespace XamlUi {
class FrameworkElement;
class EventArgs;
} // namespace XamlUi
namespace XamlUiEx {
class CheckBoxEx;
class RadioButtonEx;
} // namespace XamlUiEx

namespace viewer {

class PageDocument {
public:
    // Builds "Xamls/<name>" into the area window; false when the document is missing.
    bool Build(HWND area, const std::u16string& name);
    bool IsLoaded() const { return m_loadState == u"Loaded"; }
    XamlUi::XamlLoader& Loader() { return *m_loader; }

    // An element by x:Name, cast; null when missing or of another class.
    template <class T> T* Find(std::u16string_view name)
    {
        return IsLoaded() ? m_loader->FindElementByPathAs<T>(name) : nullptr;
    }
    // The root element (its window lies over the whole area).
    XamlUi::FrameworkElement* Root();

private:
    std::unique_ptr<XamlUi::XamlLoader> m_loader { std::make_unique<XamlUi::XamlLoader>() };
    std::u16string m_loadState;
};

// 1 when the box exists and is checked.
int IsBoxChecked(XamlUiEx::CheckBoxEx* box);
// Sets the box when it exists (its Checked handlers run on a change).
void SetBox(XamlUiEx::CheckBoxEx* box, int checked);
void ToggleBox(XamlUiEx::CheckBoxEx* box);
void CheckRadio(XamlUiEx::RadioButtonEx* radio, int checked);
// Enables or disables every element of the page.
void EnablePage(PageDocument& page, int enabled);

} // namespace viewer
