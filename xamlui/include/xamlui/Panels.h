#pragma once

// The containers of a document: Grid (children placed by their own alignments within the
// whole area), StackPanel (visible children lined up) and LocalControl (a nested document
// named after the tag, built into the control's own window).

#include "xamlui/FrameworkElement.h"

#include <memory>

namespace XamlUi {

class Grid : public FrameworkElement {
public:
    ~Grid() override { DestroyElementWindow(); }
    std::u16string GetTypeName() const override { return u"XamlUi::Grid"; }
    const std::u16string& GetBackground();
    void SetBackground(const std::u16string& color);
    void ApplyProperties() override;
    void DrawBackground(HDC dc) override;

private:
    SolidBrushPresenter m_presenter;
    Cached<std::u16string> m_background;
};

class StackPanel : public FrameworkElement {
public:
    static constexpr int Horizontal = 0;
    static constexpr int Vertical = 1;

    ~StackPanel() override { DestroyElementWindow(); }
    std::u16string GetTypeName() const override { return u"XamlUi::StackPanel"; }
    // "Horizontal" → 0; absent or anything else → 1.
    int GetOrientation();
    void SetOrientation(int orientation);
    const std::u16string& GetBackground();
    void SetBackground(const std::u16string& color);
    void ApplyProperties() override;
    void DrawBackground(HDC dc) override;

private:
    SolidBrushPresenter m_presenter;
    Cached<int> m_orientation;
    Cached<std::u16string> m_background;
};

class LocalControl : public FrameworkElement {
public:
    LocalControl();
    // The nested tree goes first, then the control's own window.
    ~LocalControl() override;
    std::u16string GetTypeName() const override { return u"XamlUi::LocalControl"; }
    // Loads "<local name>.xaml" into its own loader and builds it into its window.
    void ApplyProperties() override;
    // The loader of the nested document (GetLoader names the one that built this control).
    XamlLoader* GetContentLoader() override { return m_nested.get(); }

private:
    std::unique_ptr<XamlLoader> m_nested;
};

} // namespace XamlUi
