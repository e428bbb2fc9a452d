/*
 * Checks pictures, nine-part images, hosted windows and nested documents by building small XAML
 * documents and reading back sizes, parents and pixels. SetUp opens an in-memory package of
 * solid-colour PNGs and one inner document, which the markup then names by path or by element
 * name. Tests pump messages after changing a source or a size, so that layout and painting are
 * done before they look.
 */
#include "ElementFixture.h"

#include "xamlui/ImageElements.h"
#include "xamlui/Panels.h"
#include "xamlui/TextElements.h"

using namespace XamlUi;
using namespace XamlUiEx;
using namespace xamltest;

namespace {

class ImageElements : public FrameworkTest {
protected:
    void SetUp() override
    {
        FrameworkTest::SetUp();
        std::vector<PackageEntry> entries { { "Assets/pic.png", Png(root(), 32, 16, 0xAA3300) },
            { "Assets/other.png", Png(root(), 8, 8, 0x0033AA) },
            { "Xamls/Inner.xaml",
                "<Grid xmlns=\"http://schemas.microsoft.com/winfx/2006/xaml/presentation\" "
                "xmlns:x=\"http://schemas.microsoft.com/winfx/2006/xaml\" x:Name=\"InnerRoot\" Width=\"80\" "
                "Height=\"40\" Background=\"#FF00AA00\">"
                "<TextBlock x:Name=\"Caption\" Text=\"안\"/></Grid>" } };
        // Part k gets the colour 0x111111 times k, so a pixel tells which part was drawn there:
        // 0x555555 is part 5.
        for (int k = 1; k <= 9; ++k)
            entries.push_back(
                { "Assets/n" + std::to_string(k) + ".png", Png(root(), 4, 4, 0x111111 * static_cast<uint32_t>(k)) });
        OpenPackage(entries);
    }
};

TEST_F(ImageElements, ImageMeasuresItsPictureAndStretchesIt)
{
    auto& loader = Build(Document(
        u"<Image x:Name=\"Natural\" Source=\"/Assets/pic.png\" HorizontalAlignment=\"Left\" VerticalAlignment=\"Top\"/>"
        u"<Image x:Name=\"Big\" Source=\"Assets/pic.png\" Width=\"64\" Height=\"64\" HorizontalAlignment=\"Right\" "
        u"VerticalAlignment=\"Top\"/>"
        u"<Image x:Name=\"None\" HorizontalAlignment=\"Left\" VerticalAlignment=\"Bottom\"/>",
        u"Width=\"200\" Height=\"100\" Background=\"#FF101010\""));
    auto* natural = Find<Image>(loader, u"Natural");
    // Without Width and Height the element takes the picture's own 32 by 16 pixels.
    EXPECT_EQ(natural->MeasureDesired().cx, 32);
    EXPECT_EQ(natural->MeasureDesired().cy, 16);
    RECT r {};
    GetClientRect(natural->GetHwnd(), &r);
    EXPECT_EQ(r.right, 32);
    auto* big = Find<Image>(loader, u"Big");
    // The last pixel of the 64 by 64 box. Scaling the 32 by 16 picture in proportion would cover
    // only 64 by 32, so its colour here shows that both axes are stretched to fill.
    EXPECT_EQ(Pixel(big->GetHwnd(), 63, 63), 0xAA3300u);
    EXPECT_EQ(Find<Image>(loader, u"None")->MeasureDesired().cx, 0);
    natural->SetSource(u"Assets/missing.png");
    Pump();
    EXPECT_EQ(Pixel(natural->GetHwnd(), 31, 15), 0xAA3300u); // the previous picture stays
    // The new picture is 8 pixels wide, and the window has to shrink from 32 to 8 with it.
    natural->SetSource(u"Assets/other.png");
    Pump();
    GetClientRect(natural->GetHwnd(), &r);
    EXPECT_EQ(r.right, 8);
}

TEST_F(ImageElements, ImageExNeedsAllNineParts)
{
    // The second string stops at Image_8, so the element using it lacks only the last part.
    std::u16string parts, eight;
    for (int k = 1; k <= 9; ++k) {
        std::u16string n(1, char16_t(u'0' + k));
        parts += u"Image_" + n + u"=\"Assets/n" + n + u".png\" ";
        if (k < 9)
            eight += u"Image_" + n + u"=\"Assets/n" + n + u".png\" ";
    }
    auto& loader = Build(Document(u"<ex:ImageEx x:Name=\"Full\" Width=\"40\" Height=\"30\" "
                                  u"HorizontalAlignment=\"Left\" VerticalAlignment=\"Top\" "
            + parts
            + u"/>"
              u"<ex:ImageEx x:Name=\"Eight\" Width=\"40\" Height=\"30\" HorizontalAlignment=\"Right\" "
              u"VerticalAlignment=\"Top\" "
            + eight
            + u"/>"
              u"<ex:ImageEx x:Name=\"Narrow\" Width=\"11\" Height=\"30\" HorizontalAlignment=\"Left\" "
              u"VerticalAlignment=\"Bottom\" "
            + parts + u"/>",
        u"Width=\"200\" Height=\"100\" Background=\"#FF101010\""));
    auto* full = Find<ImageEx>(loader, u"Full");
    // Three columns of 4 pixels make the desired width of 12. At 40 by 30 the corners keep 4
    // pixels, so (0, 0) falls in part 1, (39, 29) in part 9 and (20, 15) in the stretched centre,
    // part 5.
    EXPECT_EQ(full->MeasureDesired().cx, 12);
    EXPECT_EQ(Pixel(full->GetHwnd(), 0, 0), 0x111111u);
    EXPECT_EQ(Pixel(full->GetHwnd(), 39, 29), 0x999999u);
    EXPECT_EQ(Pixel(full->GetHwnd(), 20, 15), 0x555555u);
    auto* eightParts = Find<ImageEx>(loader, u"Eight");
    // One missing part makes the whole element measure as 0 and draw nothing, not just leave a
    // gap.
    EXPECT_EQ(eightParts->MeasureDesired().cx, 0);
    EXPECT_EQ(Pixel(eightParts->GetHwnd(), 0, 0), 0x101010u); // only the panel's colour
    // All nine parts are present, but a width of 11 is below the 12 they need, so nothing is
    // drawn.
    EXPECT_EQ(Pixel(Find<ImageEx>(loader, u"Narrow")->GetHwnd(), 0, 0), 0x101010u);
}

TEST_F(ImageElements, WindowAdapterHostsAWindowAtItsOwnSize)
{
    auto& loader = Build(Document(u"<ex:WindowAdapter x:Name=\"Adapter\" Width=\"100\" Height=\"100\" "
                                  u"HorizontalAlignment=\"Left\" VerticalAlignment=\"Top\"/>",
        u"Width=\"400\" Height=\"300\""));
    auto* adapter = Find<WindowAdapter>(loader, u"Adapter");
    // Starts as a child of the host at (50, 50), so the checks below can tell that both its parent
    // and its position change. The window class is the one registered by WindowTest.
    HWND hosted = CreateWindowExW(
        0, u"XamlUiTestHost", u"", WS_CHILD | WS_VISIBLE, 50, 50, 40, 30, host, nullptr, nullptr, nullptr);
    adapter->Attach(hosted);
    EXPECT_EQ(GetParent(hosted), adapter->GetHwnd());
    // Growing the adapter moves the hosted window to the adapter's origin but leaves its size at
    // 40 by 30.
    adapter->SetSize(300, 200);
    Pump();
    RECT r {};
    GetWindowRect(hosted, &r);
    // GetWindowRect gives screen coordinates; mapping both corners makes them relative to the
    // adapter.
    MapWindowPoints(nullptr, adapter->GetHwnd(), reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 40);
    EXPECT_EQ(r.bottom, 30);
    // Disabling the adapter has to reach the hosted window too, although that window is no
    // element.
    adapter->SetIsEnabled(0);
    EXPECT_FALSE(IsWindowEnabled(hosted));
}

TEST_F(ImageElements, LocalControlBuildsItsOwnCopyOfTheDocument)
{
    auto& loader = Build(Document(u"<local:Inner x:Name=\"First\" Width=\"80\" Height=\"40\" "
                                  u"HorizontalAlignment=\"Left\" VerticalAlignment=\"Top\"/>"
                                  u"<local:Inner x:Name=\"Second\" Width=\"80\" Height=\"40\" "
                                  u"HorizontalAlignment=\"Right\" VerticalAlignment=\"Top\"/>"));
    auto* first = Find<LocalControl>(loader, u"First");
    // A path goes through the control's name into its own document. A bare "Caption" finds nothing
    // from the outer document, so two copies can use the same names.
    auto* inFirst = Find<TextBlock>(loader, u"First.Caption");
    auto* inSecond = Find<TextBlock>(loader, u"Second.Caption");
    ASSERT_NE(inFirst, nullptr);
    ASSERT_NE(inSecond, nullptr);
    EXPECT_NE(inFirst, inSecond);
    EXPECT_EQ(loader.FindElementByPath(u"Caption"), nullptr);
    // The nested root is not a child element of the control; it is reached through the content
    // loader, and only its window sits inside the control's.
    EXPECT_EQ(first->ChildCount(), 0u);
    auto* innerRoot = static_cast<FrameworkElement*>(first->GetContentLoader()->GetRoot());
    EXPECT_EQ(GetParent(innerRoot->GetHwnd()), first->GetHwnd());
    EXPECT_EQ(Pixel(first->GetHwnd(), 40, 30), 0x00AA00u); // the nested root fills the control
    // Saved first, because clearing the loaders destroys the element that knows it. The host
    // window still exists at that point, so the nested window goes with its loader.
    HWND nested = inFirst->GetHwnd();
    loaders.clear();
    EXPECT_FALSE(IsWindow(nested));
}

} // namespace

// Attached before the adapter has its window, a window stays where it is.
TEST_F(ImageElements, AWindowAdapterWithoutItsWindowLeavesTheAttachedWindowWhereItIs)
{
    HWND hosted = CreateWindowExW(
        0, u"XamlUiTestHost", u"", WS_CHILD | WS_VISIBLE, 5, 5, 40, 30, host, nullptr, nullptr, nullptr);
    ASSERT_NE(hosted, nullptr);
    // Made directly and not by a loader, so it has no window of its own; Attach then just
    // remembers the handle.
    WindowAdapter adapter;
    adapter.Attach(hosted);
    EXPECT_EQ(adapter.GetHostedWindow(), hosted);
    EXPECT_EQ(GetParent(hosted), host);
    DestroyWindow(hosted);
}
