#pragma once

// What the element tests share: a skin package of plain PNGs built in memory, a host window
// on the null backend with the manual clock, and pixel probes.

#include "ZipFixture.h"

#include "xamlui/FrameworkElement.h"
#include "xamlui/TypeManager.h"
#include "xamlui/XamlLoader.h"
#include "xamlui/XamlUi.h"
#include "xamlui/ZipManager.h"

#include "TempEnv.h"
#include "WindowPump.h"
#include "atlimage.h"
#include "usertest_paint.h"
#include "winuser.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace xamltest {

// A PNG of w × h in one opaque colour (0xRRGGBB), the left `split` columns in `left`.
inline std::string Png(const std::filesystem::path& dir, int w, int h, uint32_t rgb, int split = 0, uint32_t left = 0)
{
    ATL::CImage image;
    image.Create(w, h, 32, ATL::CImage::createAlphaChannel);
    auto ref = [](uint32_t c) { return RGB((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF); };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            image.SetPixel(x, y, ref(x < split ? left : rgb));
            auto* row = static_cast<uint8_t*>(image.GetBits()) + y * image.GetPitch();
            row[x * 4 + 3] = 0xFF;
        }
    auto file = dir / ("p" + std::to_string(w) + "x" + std::to_string(h) + "_" + std::to_string(rgb) + ".png");
    image.Save(file.u16string().c_str());
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct PackageEntry {
    std::string name;
    std::string data;
};

// Opens the entries as the asset package.
inline void OpenPackage(const std::vector<PackageEntry>& entries)
{
    std::vector<ziptest::Entry> zipped;
    for (auto& e : entries)
        zipped.push_back({ e.name, e.data, true });
    static std::string bytes;
    bytes = ziptest::Build(zipped);
    ASSERT_TRUE(XamlUi::ZipManager::GetInstance()->OpenPackageFromMemory(bytes.data(), static_cast<int>(bytes.size())));
}

inline uint32_t Rgb(uint32_t argb)
{
    return argb & 0xFFFFFFu;
}

class WindowTest : public glimmora::test::TempEnvTest {
protected:
    void SetUp() override
    {
        user::test::UseManualClock();
        user::test::ResetInputState();
        static bool registered = false;
        if (!registered) {
            WNDCLASSEXW wc {};
            wc.cbSize = sizeof wc;
            wc.lpfnWndProc = DefWindowProcW;
            wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
            wc.lpszClassName = u"XamlUiTestHost";
            RegisterClassExW(&wc);
            registered = true;
        }
        host = CreateWindowExW(
            0, u"XamlUiTestHost", u"host", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(host, nullptr);
        Pump();
    }
    void TearDown() override
    {
        if (IsWindow(host))
            DestroyWindow(host);
        Pump();
        user::test::ResetInputState();
        user::test::UseSystemClock();
    }
    void Pump() { glimmora::test::PumpAndPaint(); }
    // The colour (0xRRGGBB) the window shows at a client point.
    uint32_t Pixel(HWND hwnd, int x, int y) { return Rgb(user::test::SurfacePixel(hwnd, x, y)); }
    void MouseTo(HWND hwnd, int x, int y)
    {
        POINT pt { x, y };
        ClientToScreen(hwnd, &pt);
        user::test::MouseMove(pt.x, pt.y);
        Pump();
    }
    void Press(bool down)
    {
        user::test::MouseButton(VK_LBUTTON, down);
        Pump();
    }
    void ClickAt(HWND hwnd, int x, int y)
    {
        user::test::AdvanceClock(1000); // never a double click
        MouseTo(hwnd, x, y);
        Press(true);
        Press(false);
    }
    // Lets the hover time pass so WM_MOUSEHOVER arrives.
    void Hover()
    {
        user::test::AdvanceClock(50);
        Pump();
    }

    HWND host {};
};

// A document whose root is a Grid of the given size and attributes, holding `body`.
inline std::u16string Document(
    const std::u16string& body, const std::u16string& rootAttributes = u"Width=\"200\" Height=\"100\"")
{
    return u"<Grid xmlns=\"http://schemas.microsoft.com/winfx/2006/xaml/presentation\" "
           u"xmlns:x=\"http://schemas.microsoft.com/winfx/2006/xaml\" "
           u"xmlns:ex=\"clr-namespace:XamlUiEx;assembly=XamlUiEx\" "
           u"xmlns:sys=\"clr-namespace:System;assembly=mscorlib\" "
           u"xmlns:local=\"clr-namespace:Glimmora.Pages\" x:Name=\"Root\" "
        + rootAttributes + u">" + body + u"</Grid>";
}

// The framework started without a package file, the test's package opened from memory, and
// documents built into the host window.
class FrameworkTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        ASSERT_EQ(XamlUi::InitXamlUiEx(nullptr, u""), 1);
    }
    void TearDown() override
    {
        if (IsWindow(host))
            DestroyWindow(host);
        loaders.clear();
        XamlUi::UninitXamlUiEx();
        WindowTest::TearDown();
    }
    // Builds the document (its root placed in `parent`, the host by default) and lays it out.
    XamlUi::XamlLoader& Build(const std::u16string& text, HWND parent = nullptr)
    {
        auto loader = std::make_unique<XamlUi::XamlLoader>();
        loader->SetParent(parent ? parent : host);
        EXPECT_TRUE(loader->LoadText(text));
        loader->Build();
        loaders.push_back(std::move(loader));
        Pump();
        return *loaders.back();
    }
    template <class T = XamlUi::FrameworkElement> T* Find(XamlUi::XamlLoader& loader, const std::u16string& path)
    {
        auto* e = dynamic_cast<T*>(loader.FindElementByPath(path));
        EXPECT_NE(e, nullptr) << std::string(path.begin(), path.end());
        return e;
    }
    // The element's window rectangle in its parent's client coordinates.
    static RECT Placement(XamlUi::FrameworkElement* e)
    {
        RECT r {};
        GetWindowRect(e->GetHwnd(), &r);
        MapWindowPoints(nullptr, GetParent(e->GetHwnd()), reinterpret_cast<POINT*>(&r), 2);
        return r;
    }

    std::vector<std::unique_ptr<XamlUi::XamlLoader>> loaders;
};

} // namespace xamltest
