/*
 * Starts and stops the UI framework and turns markup nodes into elements. Start-up registers
 * types, fills an ordered factory list, adds fonts and only then opens the package. A node is
 * offered to the factories in the order they were added until one returns an element; both
 * factories here look the node up in a rule table and run the creator found for the matching kind.
 * The managers are singletons made on first use, so shutdown has to release them in order.
 */
#include "xamlui/XamlUi.h"

#include "xamlui/ElementTypes.h"
#include "xamlui/TypeManager.h"
#include "xamlui/XElement.h"
#include "xamlui/ZipManager.h"

#include "winuser.h"
#include "winuserdlg.h"

namespace XamlUi {

// Nodes are matched by comparing the whole namespace string, so a difference of one character
// leaves an element unmatched.
const std::u16string PresentationNamespace = u"http://schemas.microsoft.com/winfx/2006/xaml/presentation";
const std::u16string XamlNamespace = u"http://schemas.microsoft.com/winfx/2006/xaml";
const std::u16string SystemNamespace = u"clr-namespace:System;assembly=mscorlib";
const std::u16string ExtendedNamespace = u"clr-namespace:XamlUiEx;assembly=XamlUiEx";

namespace {

FeFactoriesManager* g_factories = nullptr;

constexpr char16_t kLocalPrefix[] = u"local";

// One row of a factory's table. A null name is understood only by the loop over kBuiltinRules.
struct ElementRule {
    const char16_t* name; // null: any name with the prefix local
    ElementKind kind;
};

// Tested in this order; the first match decides, even when its kind has no creator.
constexpr ElementRule kBuiltinRules[] = {
    { u"Grid", ElementKind::Grid },
    { u"Image", ElementKind::Image },
    { u"TextBlock", ElementKind::TextBlock },
    { u"TextBox", ElementKind::TextBox },
    { u"Button", ElementKind::Button },
    { u"CheckBox", ElementKind::CheckBox },
    { u"RadioButton", ElementKind::RadioButton },
    { u"ComboBox", ElementKind::ComboBox },
    { nullptr, ElementKind::LocalControl },
    { u"StackPanel", ElementKind::StackPanel },
};

// These rows need a real name: XamlExFeFactory compares it directly, with no test for null.
constexpr ElementRule kExtendedRules[] = {
    { u"ButtonEx", ElementKind::ButtonEx },
    { u"CheckBoxEx", ElementKind::CheckBoxEx },
    { u"RadioButtonEx", ElementKind::RadioButtonEx },
    { u"ProgressBarEx", ElementKind::ProgressBarEx },
    { u"WindowAdapter", ElementKind::WindowAdapter },
    { u"ImageEx", ElementKind::ImageEx },
};

// A kind without a creator gives null, which FeFactoriesManager takes as "not mine" and moves on
// to the next factory.
UIElement* Create(ElementKind kind)
{
    ElementCreator creator = GetElementCreator(kind);
    return creator ? creator() : nullptr;
}

void AddFonts(const FontList* fonts)
{
    if (!fonts)
        return;
    for (const auto& record : *fonts)
        FontManager::GetInstance()->AddFont(record);
}

// Steps 1 to 4 of start-up: types, factories, fonts.
void StartFramework(FactoryList* extraFactories, const FontList* fonts)
{
    TypeManager::GetInstance()->RegisterBuiltinTypes();
    RegisterFrameworkElements();
    auto* manager = FeFactoriesManager::GetInstance();
    // The built-in factory goes in first, so extra factories see only the nodes it declines.
    manager->AddFactory(std::make_unique<XamlFeFactory>());
    if (extraFactories) {
        for (auto& factory : *extraFactories)
            manager->AddFactory(std::move(factory));
        // The pointers have been moved out and are null by now; clearing hands the caller back an
        // empty list instead of a list of nulls.
        extraFactories->clear();
    }
    AddFonts(fonts);
}

} // namespace

UIElement* XamlFeFactory::CreateElement(const XElement& node)
{
    const bool presentation = node.GetNamespace() == PresentationNamespace;
    for (const auto& rule : kBuiltinRules) {
        // The prefix row ignores the namespace. As it stands before StackPanel, a node named
        // StackPanel with the prefix local becomes a LocalControl, while one named Grid in the
        // presentation namespace has already matched its own row.
        if (!rule.name) {
            if (node.GetPrefix() == kLocalPrefix)
                return Create(rule.kind);
            continue;
        }
        if (presentation && node.GetName() == rule.name)
            return Create(rule.kind);
    }
    return nullptr;
}

FeFactoriesManager* FeFactoriesManager::GetInstance()
{
    if (!g_factories)
        g_factories = new FeFactoriesManager();
    return g_factories;
}

void FeFactoriesManager::ReleaseInstance()
{
    // Destroys the factories too, so pointers obtained from GetFactories end here. Deleting null
    // is harmless, and the reset lets GetInstance start afresh.
    delete g_factories;
    g_factories = nullptr;
}

void FeFactoriesManager::AddFactory(std::unique_ptr<FrameworkElementFactory> factory)
{
    if (factory)
        m_factories.push_back(std::move(factory));
}

void FeFactoriesManager::GetFactories(std::vector<FrameworkElementFactory*>& out) const
{
    // The caller receives borrowed pointers in search order; ownership stays with m_factories.
    out.clear();
    for (const auto& factory : m_factories)
        out.push_back(factory.get());
}

UIElement* FeFactoriesManager::CreateElement(const XElement& node) const
{
    for (const auto& factory : m_factories) {
        if (UIElement* element = factory->CreateElement(node))
            return element;
    }
    return nullptr;
}

int InitXamlUi(FactoryList* extraFactories, const FontList* fonts, const std::u16string& packagePath)
{
    StartFramework(extraFactories, fonts);
    // An empty path means running without a package and counts as success. When opening fails, the
    // types, factories and fonts registered above stay in place.
    if (!packagePath.empty() && !ZipManager::GetInstance()->OpenPackage(packagePath))
        return 0;
    return 1;
}

int InitXamlUiFromMemory(FactoryList* factories, const FontList* fonts, const void* data, int size)
{
    StartFramework(factories, fonts);
    // A package is required here: null data or a size of zero or less makes the open fail, and the
    // result is 0.
    return ZipManager::GetInstance()->OpenPackageFromMemory(data, size) ? 1 : 0;
}

void UninitXamlUi()
{
    ClearFontCache();
    FontManager::ReleaseInstance();
    // Package-closed listeners run inside this call, while the type and factory managers still
    // exist.
    ZipManager::ReleaseInstance();
    TypeManager::ReleaseInstance();
    FeFactoriesManager::ReleaseInstance();
}

FontList ProgramFontList(const std::u16string& programFolder)
{
    // The files are the Nanum Barun Gothic faces under the programs' own names.
    std::u16string folder = programFolder;
    if (!folder.empty() && folder.back() != u'/' && folder.back() != u'\\')
        folder += u'/';
    return {
        { u"나눔바른고딕", u"MiruvoGothic", folder + u"MiruvoGothic.ttf" },
        { u"나눔바른고딕", u"MiruvoGothicBold", folder + u"MiruvoGothicBold.ttf" },
    };
}

} // namespace XamlUi

namespace XamlUiEx {

namespace {

TypeExManager* g_typeExManager = nullptr;

struct ExtendedType {
    const char16_t* type;
    const char16_t* base;
};

constexpr ExtendedType kExtendedTypes[] = {
    { u"XamlUiEx::TypeExManager", u"XamlUi::Object" },
    { u"XamlUiEx::ButtonEx", u"XamlUi::FrameworkElement" },
    { u"XamlUiEx::XamlExFeFactory", u"XamlUi::FrameworkElementFactory" },
    { u"XamlUiEx::CheckBoxEx", u"XamlUi::FrameworkElement" },
    { u"XamlUiEx::RadioButtonEx", u"XamlUi::FrameworkElement" },
    { u"XamlUiEx::ProgressBarEx", u"XamlUi::FrameworkElement" },
    { u"XamlUiEx::WindowAdapter", u"XamlUi::FrameworkElement" },
    { u"XamlUiEx::ImageEx", u"XamlUi::FrameworkElement" },
};

} // namespace

XamlUi::UIElement* XamlExFeFactory::CreateElement(const XamlUi::XElement& node)
{
    // One test covers the whole table, since its rows share this namespace.
    if (node.GetNamespace() != XamlUi::ExtendedNamespace)
        return nullptr;
    for (const auto& rule : XamlUi::kExtendedRules) {
        if (node.GetName() == rule.name)
            return XamlUi::Create(rule.kind);
    }
    return nullptr;
}

TypeExManager* TypeExManager::GetInstance()
{
    if (!g_typeExManager)
        g_typeExManager = new TypeExManager();
    return g_typeExManager;
}

void TypeExManager::ReleaseInstance()
{
    delete g_typeExManager;
    g_typeExManager = nullptr;
}

void TypeExManager::RegisterTypes()
{
    auto* registry = XamlUi::TypeManager::GetInstance();
    // Each row is registered under its own name and under its base. ButtonEx, for example, becomes
    // reachable both as XamlUiEx::ButtonEx and as XamlUi::FrameworkElement.
    for (const auto& row : kExtendedTypes) {
        registry->Register(row.type, row.type);
        registry->Register(row.base, row.type);
    }
}

} // namespace XamlUiEx

namespace XamlUi {

int InitXamlUiEx(const FontList* fonts, const std::u16string& packagePath)
{
    FactoryList factories;
    factories.push_back(std::make_unique<XamlUiEx::XamlExFeFactory>());
    // The list may be local because start-up moves the factories out of it. The extended types are
    // registered only once this call succeeds.
    if (InitXamlUi(&factories, fonts, packagePath) != 1)
        return 0;
    XamlUiEx::TypeExManager::GetInstance()->RegisterTypes();
    return 1;
}

int InitXamlUiExFromMemory(FactoryList* factories, const FontList* fonts, const void* data, int size)
{
    FactoryList own;
    FactoryList* list = factories ? factories : &own;
    // Appended last, so factories supplied by the caller are asked before this one. The caller's
    // list comes back empty.
    list->push_back(std::make_unique<XamlUiEx::XamlExFeFactory>());
    int result = InitXamlUiFromMemory(list, fonts, data, size);
    // Runs whatever the package result was, so the extended types are registered even when 0 is
    // returned.
    XamlUiEx::TypeExManager::GetInstance()->RegisterTypes();
    return result;
}

void UninitXamlUiEx()
{
    XamlUiEx::TypeExManager::ReleaseInstance();
    // Element shutdown runs before UninitXamlUi, while the font, package, type and factory
    // managers have not yet been released.
    RunElementShutdown();
    UninitXamlUi();
}

std::u16string BrokenPackageMessage(const std::u16string& packagePath)
{
    return u"프로그램 자료 파일이 없거나 손상되어 프로그램을 시작할 수 없습니다.\r\n프로그램을 다시 설치해 "
           u"주세요.\r\n\r\n"
        + packagePath;
}

BOOL InitXamlUiExOrReport(const FontList* fonts, const std::u16string& packagePath, PackageFailureReport report)
{
    // Stricter than InitXamlUi: an empty path is refused, and the language entry must actually
    // unpack, which catches an archive that opens but lacks readable content.
    bool usable = !packagePath.empty() && InitXamlUiEx(fonts, packagePath) == 1
        && ZipManager::GetInstance()->GetEntryText(ZipManager::kLanguageEntry) != nullptr;
    if (usable)
        return TRUE;
    std::u16string message = BrokenPackageMessage(packagePath);
    // A supplied callback replaces the message box, so the user is not told twice.
    if (report)
        report(message);
    else
        MessageBoxW(nullptr, message.c_str(), u"글리모라", MB_OK | MB_ICONERROR);
    return FALSE;
}

} // namespace XamlUi
