#pragma once

// Start-up and shut-down of the markup UI framework, its element factories and the namespaces
// that documents must carry.

#include "xamlui/FontManager.h"
#include "xamlui/Object.h"

#include "wintypes.h"

#include <memory>
#include <string>
#include <vector>

namespace XamlUi {

class UIElement;
class XElement;

// Built-in elements carry the presentation namespace, extended controls the extended one;
// ComboBox items the system-types namespace.
extern const std::u16string PresentationNamespace;
extern const std::u16string XamlNamespace;
extern const std::u16string SystemNamespace;
extern const std::u16string ExtendedNamespace;

class FrameworkElementFactory : public Object {
public:
    std::u16string GetTypeName() const override { return u"XamlUi::IFrameworkElementFactory"; }
    std::u16string ToString() const override { return GetTypeName(); }
    // A new, unattached element for the node (the caller owns it), or null.
    virtual UIElement* CreateElement(const XElement& node) = 0;
};

// Grid, Image, TextBlock, TextBox, Button, CheckBox, RadioButton, ComboBox, LocalControl
// (prefix local), StackPanel.
class XamlFeFactory : public FrameworkElementFactory {
public:
    std::u16string GetTypeName() const override { return u"XamlUi::XamlFeFactory"; }
    UIElement* CreateElement(const XElement& node) override;
};

class FeFactoriesManager : public Object {
public:
    static FeFactoriesManager* GetInstance();
    static void ReleaseInstance();

    // The registered type name keeps its old spelling: markup and the type registry know it so.
    std::u16string GetTypeName() const override { return u"XamlUi::FeFatoriesManager"; }
    std::u16string ToString() const override { return GetTypeName(); }

    // Takes the factory over; factories are asked in the order they were added.
    void AddFactory(std::unique_ptr<FrameworkElementFactory> factory);
    void GetFactories(std::vector<FrameworkElementFactory*>& out) const;
    // The first element a factory makes for the node, or null.
    UIElement* CreateElement(const XElement& node) const;

private:
    FeFactoriesManager() = default;
    std::vector<std::unique_ptr<FrameworkElementFactory>> m_factories;
};

using FactoryList = std::vector<std::unique_ptr<FrameworkElementFactory>>;
using FontList = std::vector<FontRecord>;

// Registers the types, installs the built-in factory and then `extraFactories`, registers the
// fonts and opens the package (an empty path opens none). 0 when the package cannot be opened.
int InitXamlUi(FactoryList* extraFactories, const FontList* fonts, const std::u16string& packagePath);
void UninitXamlUi();
// The package given as a memory block; 0 when it is no zip archive.
int InitXamlUiFromMemory(FactoryList* factories, const FontList* fonts, const void* data, int size);

// The two font files the programs ship beside themselves, as start-up takes them.
FontList ProgramFontList(const std::u16string& programFolder);

} // namespace XamlUi

namespace XamlUiEx {

// ButtonEx, CheckBoxEx, RadioButtonEx, ProgressBarEx, WindowAdapter, ImageEx.
class XamlExFeFactory : public XamlUi::FrameworkElementFactory {
public:
    std::u16string GetTypeName() const override { return u"XamlUiEx::XamlExFeFactory"; }
    XamlUi::UIElement* CreateElement(const XamlUi::XElement& node) override;
};

class TypeExManager {
public:
    static TypeExManager* GetInstance();
    static void ReleaseInstance();
    virtual ~TypeExManager() = default;
    // The extended types: (type, type) then (base, type), 16 pairs.
    void RegisterTypes();

private:
    TypeExManager() = default;
};

} // namespace XamlUiEx

namespace XamlUi {

// Start-up with the extended controls: 1 when the framework started and the package is open. 1 when the framework started and the package is open.
int InitXamlUiEx(const FontList* fonts, const std::u16string& packagePath);
int InitXamlUiExFromMemory(FactoryList* factories, const FontList* fonts, const void* data, int size);
void UninitXamlUiEx();

// Start-up for the programs: InitXamlUiEx, and when the package is missing, is no readable zip
// or lacks its language document, the user is told (a message box, or `report` when given) and
// the result is FALSE: the program must then stop.
using PackageFailureReport = void (*)(const std::u16string& message);
BOOL InitXamlUiExOrReport(
    const FontList* fonts, const std::u16string& packagePath, PackageFailureReport report = nullptr);
// The text shown for a package that cannot be used.
std::u16string BrokenPackageMessage(const std::u16string& packagePath);

} // namespace XamlUi
