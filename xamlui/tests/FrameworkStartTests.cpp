/*
 * Checks what starting the framework sets up and what stopping it removes: element factories, the
 * type table, the package, cached fonts and shutdown callbacks. Many tests go through Start and
 * then use Made to ask the factory manager which type a piece of markup selects. The managers are
 * process-wide, so TearDown stops the framework after each test, and a test that starts it again
 * from scratch has to stop it first.
 */
#include "xamlui/XamlUi.h"

#include "FakeElement.h"
#include "ZipFixture.h"

#include "xamlui/TypeManager.h"
#include "xamlui/ZipManager.h"

#include "TempEnv.h"
#include "winutf.h"

#include <gtest/gtest.h>

using namespace XamlUi;

namespace {

// An object with nothing but a type name, so IsKindOf can be asked about a type without building
// an element of it.
class Named : public Object {
public:
    explicit Named(std::u16string type)
        : m_type(std::move(type))
    {
    }
    std::u16string GetTypeName() const override { return m_type; }

private:
    std::u16string m_type;
};

int g_shutdowns = 0;

class FrameworkStart : public glimmora::test::TempEnvTest {
protected:
    void TearDown() override
    {
        // Several tests have already stopped the framework when this runs, so stopping it twice
        // has to be harmless.
        UninitXamlUiEx();
        ClearElementKinds();
    }

    // Starts with an empty package path and the fake element kinds.
    void Start()
    {
        ASSERT_EQ(InitXamlUiEx(nullptr, u""), 1);
        // Comes after the start because it clears the element registry: the fakes then replace any
        // creators present at that point.
        fake::RegisterKinds();
    }

    // The parsed document owns its nodes and dies on return, so the caller gets a separate node.
    // The text must contain a top-level element, since top[0] is read directly.
    std::unique_ptr<XElement> Node(std::u16string_view text)
    {
        XElement document;
        EXPECT_TRUE(document.ParseText(text));
        std::vector<XElement*> top;
        document.GetChildren(top);
        auto node = std::make_unique<XElement>();
        // Copy what the factories look at.
        node->SetName(top[0]->GetName());
        // Attributes and children are not copied; a factory that began to look at them would need
        // them added here.
        node->SetPrefix(top[0]->GetPrefix());
        node->SetNamespace(top[0]->GetNamespace());
        return node;
    }

    // Creates the element but never attaches it, so local:Anything gives a LocalControl without
    // needing a document of that name. A null result becomes "none".
    std::u16string Made(std::u16string_view text)
    {
        auto node = Node(text);
        std::unique_ptr<UIElement> element(FeFactoriesManager::GetInstance()->CreateElement(*node));
        return element ? element->GetTypeName() : u"none";
    }
};

constexpr char16_t kP[] = u"xmlns=\"http://schemas.microsoft.com/winfx/2006/xaml/presentation\"";
constexpr char16_t kEx[] = u"xmlns:ex=\"clr-namespace:XamlUiEx;assembly=XamlUiEx\"";

// Doc(u"ex:Grid") gives an empty ex:Grid element with all three namespaces declared. The prefix
// local is bound to "L", which is not the presentation namespace.
std::u16string Doc(std::u16string_view element)
{
    return u"<" + std::u16string(element) + u" " + kP + u" " + kEx + u" xmlns:local=\"L\"/>";
}

} // namespace

TEST_F(FrameworkStart, FactoriesChooseByNameNamespaceAndPrefix)
{
    Start();
    struct Case {
        const char16_t* element;
        const char16_t* made;
    };
    // Names are case-sensitive and belong to one namespace: ButtonEx needs the ex namespace, and
    // Grid is unknown there. The prefix local makes a LocalControl even for a name like StackPanel
    // that is known elsewhere.
    const Case cases[] = {
        { u"Grid", u"XamlUi::Grid" },
        { u"grid", u"none" },
        { u"StackPanel", u"XamlUi::StackPanel" },
        { u"local:StackPanel", u"XamlUi::LocalControl" },
        { u"local:Anything", u"XamlUi::LocalControl" },
        { u"ButtonEx", u"none" },
        { u"ex:ButtonEx", u"XamlUiEx::ButtonEx" },
        { u"ex:Grid", u"none" },
        { u"Image", u"none" }, // a kind without a creator builds nothing
        { u"ex:ImageEx", u"none" },
        { u"Unknown", u"none" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(win32::ToUtf8(c.element));
        EXPECT_EQ(Made(Doc(c.element)), c.made);
    }
    // Grid in another namespace, and the prefix local bound to the presentation namespace.
    EXPECT_EQ(Made(u"<Grid xmlns=\"other\"/>"), u"none");
    // The presentation namespace outranks the prefix: this is a real Grid, whereas
    // local:StackPanel bound to "L" above gave a LocalControl.
    EXPECT_EQ(Made(u"<local:Grid xmlns:local=\"http://schemas.microsoft.com/winfx/2006/xaml/presentation\"/>"),
        u"XamlUi::Grid");

    std::vector<FrameworkElementFactory*> factories;
    FeFactoriesManager::GetInstance()->GetFactories(factories);
    // Factories are listed in the order they were added, so the indexes below depend on it.
    ASSERT_EQ(factories.size(), 2u);
    EXPECT_EQ(factories[0]->GetTypeName(), u"XamlUi::XamlFeFactory");
    EXPECT_EQ(factories[1]->GetTypeName(), u"XamlUiEx::XamlExFeFactory");
    EXPECT_EQ(factories[1]->ToString(), u"XamlUiEx::XamlExFeFactory");
    EXPECT_EQ(FeFactoriesManager::GetInstance()->ToString(), u"XamlUi::FeFatoriesManager");
}

TEST_F(FrameworkStart, ExtendedTypesAreRegisteredAfterThePackageOpened)
{
    Start();
    EXPECT_TRUE(Named(u"XamlUiEx::ButtonEx").IsKindOf(u"XamlUi::FrameworkElement"));
    EXPECT_TRUE(Named(u"XamlUiEx::XamlExFeFactory").IsKindOf(u"XamlUi::FrameworkElementFactory"));
    std::vector<const TypePair*> pairs;
    TypeManager::GetInstance()->GetTypePairs(pairs);
    // An exact total of 68 pairs, so registering or dropping a type means changing one of these
    // terms.
    EXPECT_EQ(pairs.size(), 52u + 16u);
    // Empties the type table; otherwise the extended types from the first start would still be
    // found after the failed one.
    UninitXamlUiEx();

    // A package that cannot be opened: built-in types and both factories stay, extended types
    // are missing.
    EXPECT_EQ(InitXamlUiEx(nullptr, win32::FromUtf8((tempDir() / "missing.zip").string())), 0);
    fake::RegisterKinds();
    EXPECT_FALSE(Named(u"XamlUiEx::ButtonEx").IsKindOf(u"XamlUi::FrameworkElement"));
    EXPECT_TRUE(Named(u"XamlUi::Grid").IsKindOf(u"XamlUi::FrameworkElement"));
    // The extended element is still created although its type relations are missing, so creation
    // does not depend on the type table.
    EXPECT_EQ(Made(Doc(u"ex:ButtonEx")), u"XamlUiEx::ButtonEx");
    EXPECT_EQ(Made(Doc(u"Grid")), u"XamlUi::Grid");
}

TEST_F(FrameworkStart, StartingTwiceDoublesTheFactoriesWithoutChangingChoices)
{
    Start();
    // A second start without a stop in between succeeds and appends both factories again: 2 + 2 =
    // 4, with index 2 repeating the first one.
    ASSERT_EQ(InitXamlUiEx(nullptr, u""), 1);
    fake::RegisterKinds();
    std::vector<FrameworkElementFactory*> factories;
    FeFactoriesManager::GetInstance()->GetFactories(factories);
    ASSERT_EQ(factories.size(), 4u);
    EXPECT_EQ(factories[2]->GetTypeName(), u"XamlUi::XamlFeFactory");
    EXPECT_EQ(Made(Doc(u"ex:ButtonEx")), u"XamlUiEx::ButtonEx");
}

TEST_F(FrameworkStart, ShutdownReleasesEverything)
{
    Start();
    // The counter is a global, because the callback below captures nothing, and so it has to be
    // reset before use.
    g_shutdowns = 0;
    RegisterElementShutdown([] { ++g_shutdowns; });
    std::string archive = ziptest::Build({ { "Xamls/language.xaml", "<root/>", false } });
    ASSERT_TRUE(ZipManager::GetInstance()->OpenPackageFromMemory(archive.data(), static_cast<int>(archive.size())));
    ASSERT_NE(CreateCachedFont(-12, 400, 0, u"돋움", u"-12_400_0_돋움"), nullptr);
    UninitXamlUiEx();
    EXPECT_EQ(g_shutdowns, 1);
    EXPECT_EQ(CachedFontCount(), 0u);
    EXPECT_FALSE(ZipManager::GetInstance()->IsOpen());
    std::vector<FrameworkElementFactory*> factories;
    // The manager can still be asked for after shutdown; it just has no factories left.
    FeFactoriesManager::GetInstance()->GetFactories(factories);
    EXPECT_TRUE(factories.empty());
    // Even a type compared with itself fails now, since IsKindOf relies on the type table rather
    // than on comparing the two names.
    EXPECT_FALSE(Named(u"XamlUi::Grid").IsKindOf(u"XamlUi::Grid"));
}

TEST_F(FrameworkStart, FromMemoryOpensTheBlock)
{
    std::string archive = ziptest::Build({ { "Xamls/a.xaml", "<Grid/>", true } });
    FactoryList mine;
    EXPECT_EQ(InitXamlUiExFromMemory(&mine, nullptr, archive.data(), static_cast<int>(archive.size())), 1);
    EXPECT_TRUE(mine.empty()); // handed over to the factory manager
    std::vector<FrameworkElementFactory*> factories;
    FeFactoriesManager::GetInstance()->GetFactories(factories);
    EXPECT_EQ(factories.size(), 2u);
    EXPECT_NE(ZipManager::GetInstance()->GetEntryText(u"Xamls/a.xaml"), nullptr);
    UninitXamlUiEx();
    // Four bytes that are no zip archive give 0, the same result as a package file that is
    // missing.
    EXPECT_EQ(InitXamlUiExFromMemory(nullptr, nullptr, "nope", 4), 0);
}

TEST_F(FrameworkStart, ProgramsAreToldWhenThePackageCannotBeUsed)
{
    // Static so that the lambda can reach it without a capture. It outlives the test body, hence
    // the clear.
    static std::vector<std::u16string> reports;
    reports.clear();
    auto report = [](const std::u16string& message) { reports.push_back(message); };

    std::u16string missing = win32::FromUtf8((tempDir() / "GlimmoraApp.zip").string());
    EXPECT_FALSE(InitXamlUiExOrReport(nullptr, missing, report));
    // A failed start still leaves factories and built-in types behind, so each attempt is stopped
    // before the next.
    UninitXamlUiEx();
    glimmora::test::WriteFile(tempDir() / "broken.zip", "PK\x03\x04 damaged");
    std::u16string broken = win32::FromUtf8((tempDir() / "broken.zip").string());
    EXPECT_FALSE(InitXamlUiExOrReport(nullptr, broken, report));
    UninitXamlUiEx();
    // A well-formed archive with only Xamls/other.xaml is refused as well, so being able to open
    // the package is not enough here.
    glimmora::test::WriteFile(
        tempDir() / "nolanguage.zip", ziptest::Build({ { "Xamls/other.xaml", "<Grid/>", false } }));
    EXPECT_FALSE(InitXamlUiExOrReport(nullptr, win32::FromUtf8((tempDir() / "nolanguage.zip").string()), report));
    UninitXamlUiEx();
    ASSERT_EQ(reports.size(), 3u);
    // The message has to contain the package path and the Korean words for installing again.
    EXPECT_EQ(reports[0], BrokenPackageMessage(missing));
    EXPECT_NE(reports[0].find(missing), std::u16string::npos);
    EXPECT_NE(reports[0].find(u"다시 설치"), std::u16string::npos);

    // The build has to define GLIMMORA_PACKAGE_DIR as a directory holding the real package and its
    // fonts. Success is silent: the report count stays at 3.
    std::u16string real = win32::FromUtf8(std::string(GLIMMORA_PACKAGE_DIR) + "/GlimmoraApp.zip");
    auto fonts = ProgramFontList(win32::FromUtf8(GLIMMORA_PACKAGE_DIR));
    EXPECT_TRUE(InitXamlUiExOrReport(&fonts, real, report));
    EXPECT_EQ(reports.size(), 3u);
    EXPECT_EQ(FontManager::GetInstance()->Fonts().size(), 2u);
    EXPECT_EQ(FontManager::GetInstance()->ResolveFamily(u"Assets/Fonts/Fonts.zip#MiruvoGothic"), u"나눔바른고딕");
}
