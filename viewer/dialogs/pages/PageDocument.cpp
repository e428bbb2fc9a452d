/*
 * Builds a settings page from its markup and gives the pages null-tolerant helpers for their
 * controls. Find and Root return null until Build has succeeded, and the helpers accept that null,
 * so callers need no checks of their own.
 */
#include "dialogs/pages/PageDocument.h"

#include "xamlui/FrameworkElement.h"
#include "xamlui/SkinToggleEx.h"

#include <vector>

namespace viewer {

bool PageDocument::Build(HWND area, const std::u16string& name)
{
    m_loader->SetParent(area);
    if (!m_loader->Load(name))
        return false;
    m_loader->Build();
    if (!m_loader->GetRoot())
        return false;
    // Set last, so a first Build that fails at any step leaves IsLoaded false.
    m_loadState = u"Loaded";
    return true;
}

XamlUi::FrameworkElement* PageDocument::Root()
{
    return IsLoaded() ? dynamic_cast<XamlUi::FrameworkElement*>(m_loader->GetRoot()) : nullptr;
}

int IsBoxChecked(XamlUiEx::CheckBoxEx* box)
{
    // Any state other than 1 counts as unchecked, so ToggleBox turns it into checked.
    return box && box->GetIsChecked() == 1 ? 1 : 0;
}

void SetBox(XamlUiEx::CheckBoxEx* box, int checked)
{
    if (box)
        box->SetIsChecked(checked ? 1 : 0);
}

void ToggleBox(XamlUiEx::CheckBoxEx* box)
{
    if (box)
        box->SetIsChecked(IsBoxChecked(box) ? 0 : 1);
}

void CheckRadio(XamlUiEx::RadioButtonEx* radio, int checked)
{
    if (radio)
        radio->SetIsChecked(checked ? 1 : 0);
}

namespace {

// Sets the element first, then descends through its children.
void EnableTree(XamlUi::FrameworkElement* element, int enabled)
{
    element->SetIsEnabled(enabled);
    std::vector<XamlUi::FrameworkElement*> children;
    element->GetChildren(children);
    for (auto* child : children)
        EnableTree(child, enabled);
}

} // namespace

void EnablePage(PageDocument& page, int enabled)
{
    if (auto* root = page.Root())
        EnableTree(root, enabled);
}

} // namespace viewer
