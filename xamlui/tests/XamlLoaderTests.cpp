/*
 * Checks how a loader turns markup into a tree of elements and finds them again by name.
 * Registered fake elements stand behind the factories and log what is alive and what was attached,
 * which lets the tests observe ownership and order without real windows. A loader is given its
 * host, then the text or a package document, and creates elements only when Build is called. Local
 * controls bring in further documents from the package, with names of their own that a path has to
 * step into.
 */
#include "xamlui/XamlLoader.h"

#include "FakeElement.h"
#include "ZipFixture.h"

#include "xamlui/XamlUi.h"
#include "xamlui/ZipManager.h"

#include "winutf.h"

#include <gtest/gtest.h>

using namespace XamlUi;

namespace {

// An arbitrary handle value that is compared but stands for no real window.
const HWND kHost = reinterpret_cast<HWND>(0x4000);

// Wraps the body in a top node that no factory takes, so the body's elements become top-level
// ones. It also declares the prefixes the tests use, among them "o" for a namespace that is not
// the presentation one.
std::u16string Document(std::u16string_view body)
{
    return u"<Resources xmlns=\"http://schemas.microsoft.com/winfx/2006/xaml/presentation\" "
           u"xmlns:x=\"http://schemas.microsoft.com/winfx/2006/xaml\" xmlns:local=\"L\" xmlns:o=\"other\">"
        + std::u16string(body) + u"</Resources>";
}

fake::Element* AsFake(UIElement* e)
{
    // The cast is unchecked, so it holds just for elements made by the registered fake kinds.
    return static_cast<fake::Element*>(e);
}

class Loader : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The library has to be up before the kinds are registered, and clearing the log makes
        // each test count from zero.
        ASSERT_EQ(InitXamlUiEx(nullptr, u""), 1);
        fake::RegisterKinds();
        fake::Log() = {};
    }
    void TearDown() override
    {
        // Loaders are locals of the test bodies and are gone by now, so any element still alive
        // was leaked. The check runs before the library is shut down.
        EXPECT_EQ(fake::Log().alive, 0) << "every element the loaders made is deleted";
        UninitXamlUiEx();
        ClearElementKinds();
    }

    // Opens a package holding the documents.
    void Package(const std::vector<ziptest::Entry>& entries)
    {
        std::string archive = ziptest::Build(entries);
        // A failed assertion leaves this helper but not the calling test, which then goes on
        // without a package.
        ASSERT_TRUE(ZipManager::GetInstance()->OpenPackageFromMemory(archive.data(), static_cast<int>(archive.size())));
    }
};

} // namespace

TEST_F(Loader, ATopNodeNoFactoryTakesMakesItsChildTheRoot)
{
    XamlLoader loader;
    loader.SetParent(kHost);
    ASSERT_TRUE(loader.LoadText(Document(u"<Grid x:Name=\"Only\"/>")));
    loader.Build();
    ASSERT_NE(loader.GetRoot(), nullptr);
    EXPECT_EQ(loader.GetRoot()->GetName(), u"Only");
    EXPECT_EQ(AsFake(loader.GetRoot())->Host(), kHost);
    EXPECT_EQ(loader.GetRoot()->GetLoader(), &loader);
    EXPECT_EQ(loader.GetParent(), kHost);
    EXPECT_EQ(loader.ToString(), u"");
}

TEST_F(Loader, EveryParentlessElementIsDeletedWithTheLoader)
{
    {
        XamlLoader loader;
        loader.SetParent(kHost);
        loader.LoadText(
            Document(u"<Grid x:Name=\"First\"><Button x:Name=\"A\"/></Grid><StackPanel x:Name=\"Second\"/>"));
        loader.Build();
        // Each parentless element replaces the earlier one as root, so the last wins. Both still
        // belong to the loader: two top-level elements and the button make three alive.
        EXPECT_EQ(loader.GetRoot()->GetName(), u"Second");
        EXPECT_EQ(loader.GetTopLevelCount(), 2u);
        EXPECT_EQ(fake::Log().alive, 3);
    }
    EXPECT_EQ(fake::Log().alive, 0);
}

TEST_F(Loader, AnElementBelowAnUnknownNodeBecomesTheRoot)
{
    XamlLoader loader;
    loader.SetParent(kHost);
    // No element is made for the unknown node, so the button below it has no parent to join. It
    // counts as parentless and takes over as root from the grid.
    loader.LoadText(Document(u"<Grid x:Name=\"G\"><Unknown><Button x:Name=\"B\"/></Unknown></Grid>"));
    loader.Build();
    ASSERT_NE(loader.GetRoot(), nullptr);
    EXPECT_EQ(loader.GetRoot()->GetName(), u"B");
    EXPECT_EQ(AsFake(loader.GetRoot())->Host(), kHost);
    EXPECT_EQ(AsFake(loader.GetRoot())->Parent(), nullptr);
    // Parents are attached before their children, siblings in document order.
    EXPECT_EQ(fake::Log().attached, (std::vector<std::u16string> { u"G", u"B" }));
}

TEST_F(Loader, StoryboardsAreKeptOnlyInThePresentationNamespace)
{
    XamlLoader loader;
    loader.LoadText(
        Document(u"<Grid.Resources><Storyboard x:Name=\"Fade\"/><o:Storyboard x:Name=\"Other\"/></Grid.Resources>"
                 u"<Grid x:Name=\"G\"/>"));
    loader.Build();
    // Both storyboards share the local name; the "o" prefix puts the second one in a foreign
    // namespace, so it is not kept.
    ASSERT_NE(loader.FindStoryboard(u"Fade"), nullptr);
    EXPECT_EQ(loader.FindStoryboard(u"Fade")->GetStoryboardName(), u"Fade");
    EXPECT_EQ(loader.FindStoryboard(u"Other"), nullptr);
    EXPECT_EQ(loader.FindStoryboard(u"fade"), nullptr);
}

TEST_F(Loader, LookUpsFollowPathsIntoLocalControls)
{
    // The element local:Panel in the markup below is filled from this document, which is found by
    // the element's name.
    Package({ { "Xamls/Panel.xaml",
        "<Grid xmlns=\"http://schemas.microsoft.com/winfx/2006/xaml/presentation\" "
        "xmlns:x=\"http://schemas.microsoft.com/winfx/2006/xaml\" x:Name=\"PanelRoot\"><Button "
        "x:Name=\"Inner\"/></Grid>",
        true } });
    XamlLoader loader;
    loader.SetParent(kHost);
    loader.LoadText(Document(u"<Grid x:Name=\"LayoutRoot\">"
                             u"<StackPanel x:Name=\"Twin\"><Button x:Name=\"Deep\"/></StackPanel>"
                             u"<Button x:Name=\"Twin\"/>"
                             u"<local:Panel x:Name=\"Panel\"/>"
                             u"</Grid>"));
    loader.Build();
    struct Case {
        const char16_t* path;
        const char16_t* found; // x:Name, or null for none
    };
    // An empty path means the root, and surplus dots are ignored, so "..Twin..Deep." equals
    // "Twin.Deep". Steps may skip levels, as "Deep" shows, but the inside of a local control opens
    // up only after naming it.
    const Case cases[] = {
        { u"", u"LayoutRoot" },
        { u"LayoutRoot", u"LayoutRoot" },
        { u"Twin", u"Twin" },
        { u"Deep", u"Deep" },
        { u"Twin.Deep", u"Deep" },
        { u"..Twin..Deep.", u"Deep" },
        { u"Panel", u"Panel" },
        { u"Panel.Inner", u"Inner" },
        { u"Panel.PanelRoot", u"PanelRoot" },
        { u"Inner", nullptr }, // not reachable without naming the LocalControl
        { u"Panel.Missing", nullptr },
        { u"layoutroot", nullptr },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(win32::ToUtf8(c.path));
        UIElement* e = loader.FindElementByPath(c.path);
        if (!c.found) {
            EXPECT_EQ(e, nullptr);
            continue;
        }
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->GetName(), c.found);
    }
    // The first "Twin" in pre-order is the panel.
    EXPECT_EQ(loader.FindElementByPath(u"Twin")->GetTypeName(), u"XamlUi::StackPanel");
    EXPECT_NE(loader.FindElementByPathAs<fake::Element>(u"Panel.Inner"), nullptr);
    // The nested document lives in the LocalControl's window.
    UIElement* panelRoot = loader.FindElementByPath(u"Panel.PanelRoot");
    // In this setup the control's own address serves as its window handle, so the comparison
    // proves that the nested root is hosted by the control.
    EXPECT_EQ(AsFake(panelRoot)->Host(), reinterpret_cast<HWND>(loader.FindElementByPath(u"Panel")));
    EXPECT_EQ(FindElementByPath(loader.GetRoot(), u"Deep"), loader.FindElementByPath(u"Deep"));
}

TEST_F(Loader, MissingAndBrokenDocumentsBuildNothing)
{
    Package({ { "Xamls/Broken.xaml", "<Grid><Button></Grid", false } });
    for (const char16_t* name : { u"Missing.xaml", u"Broken.xaml" }) {
        SCOPED_TRACE(win32::ToUtf8(name));
        XamlLoader loader;
        loader.SetParent(kHost);
        // The path is set even if loading fails, with the folder put in front of the name.
        EXPECT_FALSE(loader.Load(name));
        EXPECT_EQ(loader.GetPath(), std::u16string(u"Xamls/") + name);
        // Building after a failed load must be harmless and leave every look-up empty.
        loader.Build();
        EXPECT_EQ(loader.GetRoot(), nullptr);
        EXPECT_EQ(loader.FindElementByPath(u""), nullptr);
        EXPECT_EQ(loader.FindElementByPath(u"LayoutRoot"), nullptr);
    }
}

TEST(EventArgsRecord, StartsUnhandled)
{
    EventArgs args(u"show");
    EXPECT_EQ(args.GetText(), u"show");
    EXPECT_EQ(args.GetHandled(), 0);
    args.SetHandled(1);
    args.SetText(u"hide");
    EXPECT_EQ(args.GetHandled(), 1);
    EXPECT_EQ(args.GetText(), u"hide");
    EXPECT_EQ(args.GetTypeName(), u"XamlUi::EventArgs");
    EXPECT_EQ(args.ToString(), u"XamlUi::EventArgs");
}
