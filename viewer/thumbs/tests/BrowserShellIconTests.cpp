/*
 * Checks that the three shell icon lists of the thumbnail cache really draw. The icon index comes
 * from a folder made for the test, and each list draws it over white into a memory bitmap whose
 * changed pixels are counted. Without an installed icon theme the drawing part is skipped.
 */
#include "ViewerTestSupport.h"
#include "shell/IconTheme.h"
#include "shlobj.h"
#include "suitelists/ShellIconLists.h"
#include "suitelists/CThumbImageCache.h"
#include "wingdi.h"

#include <gtest/gtest.h>

#include <vector>

namespace viewer {

using namespace suitelists;

namespace {

using namespace viewertest;

class BrowserShellIconTest : public ViewerTest { };

// Folder and file icons come from the installed icon theme at the three list sizes.
TEST_F(BrowserShellIconTest, SystemListsDrawThemeIcons)
{
    std::filesystem::create_directories(tempDir() / "folder");
    SHFILEINFOW info {};
    ASSERT_NE(SHGetFileInfoW(W(tempDir() / "folder").c_str(), 0, &info, sizeof info, SHGFI_SYSICONINDEX), 0u);
    const std::string name = shell::IconNameOfIndex(info.iIcon);
    // Checked before the skip below, so the index-to-name mapping is tested even without a theme.
    EXPECT_EQ(name, "folder");
    if (shell::FindThemedIcon(name, 32).empty())
        GTEST_SKIP() << "no icon theme installed";

    InstallShellIconLists();
    const CThumbImageCache& cache = CThumbImageCache::GetInstance();
    struct Case {
        const char* list;
        const CThumbImageCache::IconList& icons;
        int size;
    };
    const Case cases[] = {
        { "small", cache.GetSystemImageList(1), 16 },
        { "large", cache.GetSystemImageList(0), 32 },
        { "shell", cache.GetShellImageList(), 256 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        ASSERT_TRUE(static_cast<bool>(c.icons));
        EXPECT_EQ(c.icons.size, c.size);
        // Drawn over white: some pixels of the icon differ from the white around it.
        BITMAPINFO bmi {};
        bmi.bmiHeader.biSize = sizeof bmi.bmiHeader;
        bmi.bmiHeader.biWidth = c.size;
        // A negative height makes the rows run top-down. At 32 bits a pixel rows have no padding,
        // so the bits can be read as one array of size * size values.
        bmi.bmiHeader.biHeight = -c.size;
        bmi.bmiHeader.biPlanes = 1;
        bmi.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        HDC dc = CreateCompatibleDC(nullptr);
        HBITMAP bitmap = CreateDIBSection(dc, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
        HGDIOBJ old = SelectObject(dc, bitmap);
        const RECT all { 0, 0, c.size, c.size };
        HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
        FillRect(dc, &all, white);
        DeleteObject(white);
        EXPECT_TRUE(c.icons.draw(dc, info.iIcon, 0, 0, c.size));
        // GDI may batch drawing, so it is flushed before the bits are read directly.
        GdiFlush();
        const auto* pixels = static_cast<const uint32_t*>(bits);
        int coloured = 0;
        for (int i = 0; i < c.size * c.size; ++i)
            coloured += (pixels[i] & 0xFFFFFF) != 0xFFFFFF ? 1 : 0;
        // More than an eighth must change: over 32 of 256 pixels at size 16, over 128 of 1024 at
        // size 32.
        EXPECT_GT(coloured, c.size * c.size / 8);
        // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back
        // first.
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    // An index no list has draws nothing.
    EXPECT_FALSE(cache.GetSystemImageList(0).draw(nullptr, 9999, 0, 0, 32));
}

} // namespace

} // namespace viewer
