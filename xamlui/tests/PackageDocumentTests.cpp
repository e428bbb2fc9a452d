/*
 * Loads the message layer from the built package into a real test window and checks what ends up
 * on screen. The fixture opens the package, builds the layer under the fixture's window and pumps
 * messages, so a test starts with a drawn layer. The test then changes the title, pumps again, and
 * compares window pixels with the package's own pictures. The loader must stay alive as long as
 * elements found through it are in use.
 */
#include "ElementFixture.h"

#include "xamlui/ButtonEx.h"
#include "xamlui/TextElements.h"

#include "userscreen.h"

using namespace XamlUi;
using namespace XamlUiEx;
using namespace xamltest;

namespace {

// The message layer of the built package, drawn on the null backend.
class PackageDocument : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        std::u16string bin = std::filesystem::path(GLIMMORA_PACKAGE_DIR).u16string();
        auto fonts = ProgramFontList(bin);
        // The package has to be open before the loader asks for a document by name. A failed
        // ASSERT here skips the test body, but TearDown still runs.
        ASSERT_EQ(InitXamlUiEx(&fonts, bin + u"/GlimmoraApp.zip"), 1);
        loader = std::make_unique<XamlLoader>();
        loader->SetParent(host);
        ASSERT_TRUE(loader->Load(u"OkLayer.xaml"));
        loader->Build();
        Pump();
    }
    void TearDown() override
    {
        // The window goes while the loader still exists, and the package is closed after both.
        DestroyWindow(host);
        loader.reset();
        UninitXamlUiEx();
        WindowTest::TearDown();
    }
    FrameworkElement* Find(const std::u16string& name)
    {
        // A missing name is recorded as a failure and still returned as null, so callers that cast
        // the result assert on it again.
        auto* e = static_cast<FrameworkElement*>(loader->FindElementByPath(name));
        EXPECT_NE(e, nullptr);
        return e;
    }
    // Pixels of the window's client area that pass the test.
    template <class F> int Count(HWND hwnd, F test) { return glimmora::test::CountShown(hwnd, test); }
    // What a package picture shows at (x, y) over white.
    static uint32_t OverWhite(const ATL::CImage* image, int x, int y)
    {
        // Row y is reached through the pitch, which also works for a bottom-up bitmap, where it is
        // negative.
        auto* p = static_cast<const uint8_t*>(image->GetBits()) + y * image->GetPitch() + x * 4;
        int a = image->HasAlphaChannel() ? p[3] : 255;
        // Colours are already multiplied by alpha, so white just adds what alpha leaves over:
        // alpha 128 with channel 64 gives 64 + 127 = 191. The cap keeps a channel larger than its
        // alpha from spilling into the next one.
        auto channel = [a](int premultiplied) { return static_cast<uint32_t>(std::min(255, premultiplied + 255 - a)); };
        return channel(p[2]) << 16 | channel(p[1]) << 8 | channel(p[0]);
    }
    static int Distance(uint32_t a, uint32_t b)
    {
        // The largest difference in a single channel, not a sum: 0x102030 against 0x112530 gives
        // 5.
        int d = 0;
        for (int shift = 0; shift < 24; shift += 8)
            d = std::max(d, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
        return d;
    }

    std::unique_ptr<XamlLoader> loader;
};

TEST_F(PackageDocument, MessageLayerDrawsKoreanTextAndIntactFrameCorners)
{
    auto* title = dynamic_cast<TextBlock*>(Find(u"TbTitle"));
    ASSERT_NE(title, nullptr);
    title->SetText(u"사진을 저장했습니다.");
    Pump();
    std::string shot = (root() / "OkLayer.png").string();
    ASSERT_TRUE(user::WriteWindowPng(host, shot));

    // The caption in the accent blue, the message in dark grey, on the white body.
    HWND caption = Find(u"TbCaption")->GetHwnd();
    // Counting pixels instead of probing fixed places keeps the check independent of the exact
    // glyph shapes.
    EXPECT_GT(Count(caption, [](uint32_t c) { return (c & 0xFF) > ((c >> 16) & 0xFF) + 60; }), 20);
    HWND message = title->GetHwnd();
    EXPECT_GT(Count(message, [](uint32_t c) { return ((c >> 8) & 0xFF) < 0x80; }), 40);
    EXPECT_EQ(Pixel(message, 0, 0), 0xFFFFFFu);

    // The confirm button: its corners are the package's corner pictures, pixel for pixel.
    auto* button = dynamic_cast<ButtonEx*>(Find(u"BtnConfirm"));
    ASSERT_NE(button, nullptr);
    RECT r {};
    GetClientRect(button->GetHwnd(), &r);
    EXPECT_EQ(r.right, 88);
    EXPECT_EQ(r.bottom, 28);
    struct Corner {
        const char16_t* path;
        int left, top;
    };
    // A -1 means the picture is aligned to the far edge: one 6 pixels wide would start at 88 - 6 =
    // 82.
    const Corner corners[] = {
        { u"/Assets/Images/Layer/btn_layer_1_normal.png", 0, 0 },
        { u"/Assets/Images/Layer/btn_layer_3_normal.png", -1, 0 },
        { u"/Assets/Images/Layer/btn_layer_7_normal.png", 0, -1 },
        { u"/Assets/Images/Layer/btn_layer_9_normal.png", -1, -1 },
    };
    for (auto& c : corners) {
        const ATL::CImage* part = ZipManager::GetInstance()->GetCImage(c.path);
        ASSERT_NE(part, nullptr);
        int left = c.left < 0 ? r.right - part->GetWidth() : 0;
        int top = c.top < 0 ? r.bottom - part->GetHeight() : 0;
        for (int y = 0; y < part->GetHeight(); ++y)
            for (int x = 0; x < part->GetWidth(); ++x)
                EXPECT_LE(Distance(Pixel(button->GetHwnd(), left + x, top + y), OverWhite(part, x, y)), 2)
                    << "corner " << c.left << "," << c.top << " at " << x << "," << y;
    }
    // The caption "확인" is drawn in the middle of the button.
    EXPECT_GT(Count(button->GetHwnd(), [](uint32_t c) { return ((c >> 8) & 0xFF) < 0x90; }), 10);
}

} // namespace
