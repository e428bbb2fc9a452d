/*
 * Turns markup attributes into the look and content of panels. Getters read an attribute once and
 * cache it; ApplyProperties pushes the cached value through the setter, which hands it to the
 * presenter that DrawBackground later paints with. One control here instead loads a second XAML
 * tree and builds it inside its own window.
 */
#include "xamlui/Panels.h"

#include "xamlui/XElement.h"
#include "xamlui/XamlLoader.h"

namespace XamlUi {

// ---- Grid ----

const std::u16string& Grid::GetBackground()
{
    if (!m_background.loaded) {
        m_background.loaded = true;
        m_background.value = GetAttribute(u"Background");
    }
    return m_background.value;
}

void Grid::SetBackground(const std::u16string& color)
{
    // While properties are applied the getter has already cached this same value, so an equality
    // test alone would return here and the presenter would never get its colour.
    if (!m_applying && color == m_background.value)
        return;
    m_background.value = color;
    m_presenter.SetColor(color);
    Invalidate(FALSE);
}

void Grid::ApplyProperties()
{
    FrameworkElement::ApplyProperties();
    SetBackground(GetBackground());
}

void Grid::DrawBackground(HDC dc)
{
    FrameworkElement::DrawBackground(dc);
    RECT r = ClientRect();
    m_presenter.Draw(dc, r);
}

// ---- StackPanel ----

int StackPanel::GetOrientation()
{
    if (!m_orientation.loaded) {
        m_orientation.loaded = true;
        // Any text but exactly Horizontal gives Vertical, so an absent attribute does too.
        m_orientation.value = GetAttribute(u"Orientation") == u"Horizontal" ? Horizontal : Vertical;
    }
    return m_orientation.value;
}

void StackPanel::SetOrientation(int orientation)
{
    if (!m_applying && orientation == m_orientation.value)
        return;
    m_orientation.value = orientation;
    RequestLayout();
}

const std::u16string& StackPanel::GetBackground()
{
    if (!m_background.loaded) {
        m_background.loaded = true;
        m_background.value = GetAttribute(u"Background");
    }
    return m_background.value;
}

void StackPanel::SetBackground(const std::u16string& color)
{
    if (!m_applying && color == m_background.value)
        return;
    m_background.value = color;
    m_presenter.SetColor(color);
    Invalidate(FALSE);
}

void StackPanel::ApplyProperties()
{
    FrameworkElement::ApplyProperties();
    SetBackground(GetBackground());
}

void StackPanel::DrawBackground(HDC dc)
{
    FrameworkElement::DrawBackground(dc);
    RECT r = ClientRect();
    m_presenter.Draw(dc, r);
}

// ---- LocalControl ----

LocalControl::LocalControl()
    : m_nested(std::make_unique<XamlLoader>())
{
}

LocalControl::~LocalControl()
{
    // The nested root's window lives in ours: the nested tree goes first, windows included.
    m_nested.reset();
    DestroyElementWindow();
}

void LocalControl::ApplyProperties()
{
    FrameworkElement::ApplyProperties();
    XElement* node = GetNode();
    if (!node)
        return;
    // The element's own name picks the file: a node named Foo loads Foo.xaml. The parent window is
    // set before Build so that the nested windows end up inside this one.
    m_nested->Load(node->GetName() + u".xaml");
    m_nested->SetParent(m_hWnd);
    m_nested->Build();
}

} // namespace XamlUi
