#pragma once

// What the image display's widget tests share: a fresh environment, an asset package made of
// plain coloured pictures, a shown top-level window, pixel probes and screenshots.

#include "../../../xamlui/tests/ZipFixture.h"
#include "core/frame/CVirtualFrame.h"
#include "TempEnv.h"
#include "atlimage.h"
#include "userscreen.h"
#include "usertest.h"
#include "usertest_paint.h"
#include "winreg.h"
#include "winuser.h"
#include "xamlui/ZipManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace viewer {

namespace imageviewtest {

// A picture for the package: `frames` states side by side, each `w` × `h`, state k filled
// with colours[k] (0xAARRGGBB).
struct Picture {
    std::string entry;
    int w;
    int h;
    std::vector<uint32_t> colours;
};

inline std::string PngBytes(const std::filesystem::path& dir, const Picture& p)
{
    const int frames = int(p.colours.size());
    ATL::CImage image;
    image.Create(p.w * frames, p.h, 32, ATL::CImage::createAlphaChannel);
    for (int y = 0; y < p.h; ++y) {
        auto* row = static_cast<uint8_t*>(image.GetBits()) + y * image.GetPitch();
        for (int x = 0; x < p.w * frames; ++x) {
            const uint32_t c = p.colours[size_t(x / p.w)];
            row[x * 4 + 0] = uint8_t(c);
            row[x * 4 + 1] = uint8_t(c >> 8);
            row[x * 4 + 2] = uint8_t(c >> 16);
            row[x * 4 + 3] = uint8_t(c >> 24);
        }
    }
    static int serial = 0;
    const auto file = dir / ("pic" + std::to_string(++serial) + ".png");
    image.Save(file.u16string().c_str());
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// An XP tag's value as exiv2 takes it: the UTF-16LE bytes as numbers, with a final zero
// character when asked.
inline std::string XpBytes(const std::u16string& text, bool terminate = true)
{
    std::string out;
    for (char16_t c : text)
        out += std::to_string(c & 0xFF) + " " + std::to_string(c >> 8) + " ";
    if (terminate)
        out += "0 0";
    else if (!out.empty())
        out.pop_back(); // a trailing space makes the library refuse the list
    return out;
}

class WidgetTest : public glimmora::test::TempEnvTest {
protected:
    void SetUp() override
    {
        win32::ResetRegistryForTests();
        user::test::ResetInputState();
    }
    void TearDown() override
    {
        XamlUi::ZipManager::ReleaseInstance();
        win32::ResetRegistryForTests();
    }

    void OpenPackage(
        const std::vector<Picture>& pictures, const std::vector<std::pair<std::string, std::string>>& texts = {})
    {
        std::vector<ziptest::Entry> entries;
        for (const Picture& p : pictures) {
            std::string name = p.entry;
            if (!name.empty() && name[0] == '/')
                name.erase(0, 1);
            entries.push_back({ name, PngBytes(tempDir(), p), true });
        }
        std::string language = "\xEF\xBB\xBF<root>";
        for (const auto& [id, value] : texts)
            language += "<item><id>" + id + "</id><value>" + value + "</value></item>";
        language += "</root>";
        entries.push_back({ "Xamls/language.xaml", language, true });
        m_package = ziptest::Build(entries);
        ASSERT_TRUE(XamlUi::ZipManager::GetInstance()->OpenPackageFromMemory(m_package.data(), int(m_package.size())));
    }

    // Writes the window to a PNG under GLIMMORA_TEST_PNG_DIR (when set) for a person to look at.
    static void Screenshot(HWND window, const std::string& name)
    {
        if (const char* dir = std::getenv("GLIMMORA_TEST_PNG_DIR"))
            user::WriteWindowPng(window, std::string(dir) + "/" + name + ".png");
    }

    static uint32_t Rgb(uint32_t argb) { return argb & 0xFFFFFFu; }

    std::string m_package;
};

// A plain top-level popup window of its own class at (x, y), shown. Every window gets a class
// never registered before: a name used again would keep the first registration's procedure.
inline HWND MakeHostWindow(int x, int y, int w, int h, WNDPROC proc = DefWindowProcW)
{
    static int serial = 0;
    const std::string number = std::to_string(serial++);
    const std::u16string name = u"ImageViewTestHost" + std::u16string(number.begin(), number.end());
    WNDCLASSEXW wc {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = proc;
    wc.lpszClassName = name.c_str();
    RegisterClassExW(&wc);
    HWND window = CreateWindowExW(0, name.c_str(), u"", WS_POPUP, x, y, w, h, nullptr, nullptr, nullptr, nullptr);
    ShowWindow(window, SW_SHOW);
    return window;
}

// Messages waiting for a window, taken off its queue.
inline std::vector<MSG> Drain(HWND window, UINT first = 0, UINT last = 0)
{
    std::vector<MSG> out;
    MSG msg {};
    while (PeekMessageW(&msg, window, first, last, PM_REMOVE))
        out.push_back(msg);
    return out;
}

// A shown page window at (originX, originY) whose paint composes the frame, as the page views
// do; the overlay controls live on its frame.
class PageTest : public WidgetTest {
protected:
    void OpenPage(int x, int y, int w, int h)
    {
        m_origin = { x, y };
        m_window = MakeHostWindow(x, y, w, h, PageProc);
        Frame() = &m_frame;
        m_frame.AttachWindow(m_window);
    }
    void TearDown() override
    {
        m_frame.AttachWindow(nullptr);
        Frame() = nullptr;
        DestroyWindow(m_window);
        WidgetTest::TearDown();
    }
    void PaintNow()
    {
        InvalidateRect(m_window, nullptr, FALSE);
        user::test::PaintPending();
    }
    uint32_t At(int x, int y) { return Rgb(user::test::SurfacePixel(m_window, x, y)); }
    // Puts the cursor at a client point of the page.
    void Cursor(int x, int y) { user::test::MouseMove(m_origin.x + x, m_origin.y + y); }

    HWND m_window { nullptr };
    CVirtualFrame m_frame;
    POINT m_origin {};

private:
    static CVirtualFrame*& Frame()
    {
        static CVirtualFrame* frame = nullptr;
        return frame;
    }
    static LRESULT CALLBACK PageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == WM_PAINT && Frame()) {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(window, &ps);
            Frame()->Paint(dc, nullptr);
            EndPaint(window, &ps);
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }
};

} // namespace imageviewtest

} // namespace viewer
