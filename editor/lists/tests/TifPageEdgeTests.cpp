#include "suitelists/CThumbView.h"

#include "suitelists/CBaseNameView.h"
#include "content/bitmap/BitmapThumbnailOps.h"
#include "content/bitmap/CZPLeadBitmap.h"
#include "content/folders/CZPContentBase.h"
#include "content/folders/CZPFolder.h"
#include "content/folders/ContentId.h"
#include "content/folders/ContentRefPtr.h"
#include "gdi/DibInfo.h"
#include "wingdi.h"
#include "xamlui/ZipManager.h"

#include <gtest/gtest.h>

#include <memory>

using namespace content;

using namespace suitelists;

namespace {

constexpr COLORREF kPage = RGB(0, 128, 0);

// A page of `sourceW` × `sourceH` pixels with a solid `w` × `h` thumbnail.
ContentRefPtr<CZPPhotoContent> Page(int w, int h, int sourceW, int sourceH)
{
    int32_t id = NextContentId();
    auto page = ContentRefPtr<CZPPhotoContent>::Adopt(new CZPPhotoContent(id, nullptr, nullptr, u"3"));
    auto bitmap = std::make_shared<CZPLeadBitmap>();
    EXPECT_TRUE(bitmap->CreateBlank(w, h, 24));
    HDC dc = bitmap->GetImageDC();
    HBRUSH brush = CreateSolidBrush(kPage);
    const RECT all { 0, 0, w, h };
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    bitmap->ReleaseImageDC(dc);
    int32_t large = 0, ignored = 0, state = 1;
    page->SetThumbnail(bitmap, large, ignored, state);
    int32_t sw = sourceW, sh = sourceH, bits = 24, pages = 3;
    page->SetImageInfo(sw, sh, bits, pages);
    return page;
}

bool Green(COLORREF c)
{
    return GetRValue(c) < 40 && GetGValue(c) > 90 && GetBValue(c) < 40;
}

// A page is never enlarged past its file's size: a file smaller than the thumbnail both ways is
// drawn at its own size in the middle of the white box; one as wide as the thumbnail fills it.
TEST(TifPageEdgeTest, APageSmallerThanItsThumbnailBothWaysIsDrawnAtItsFileSize)
{
    InstallBitmapThumbnailOps();
    XamlUi::ZipManager::ReleaseInstance();
    ASSERT_TRUE(XamlUi::ZipManager::GetInstance()->OpenPackage(GLIMMORA_PACKAGE_DIR u"/GlimmoraApp.zip"));
    struct Case {
        int sourceW, sourceH;
        bool fills;
    };
    const Case cases[] = {
        { 30, 20, false },
        { 59, 79, false },
        { 60, 20, true }, // as wide as the thumbnail
        { 30, 80, true }, // as high
        { 600, 800, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sourceW << " x " << c.sourceH);
        auto page = Page(60, 80, c.sourceW, c.sourceH);
        auto cell = CThumbViewFactory::GetInstance().CreateView(kViewTifPage);
        cell->SetContent(page.Get());
        cell->SetRect({ 10, 10, 84, 113 });
        BITMAPINFO info = gdi::TopDownDibInfo(100, 130);
        void* bits = nullptr;
        HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        HDC dc = CreateCompatibleDC(nullptr);
        const HGDIOBJ old = SelectObject(dc, bitmap);
        cell->Draw(dc);
        GdiFlush();
        const RECT box = cell->GetPictureRect();
        ASSERT_FALSE(IsRectEmpty(&box));
        const int midX = (box.left + box.right) / 2, midY = (box.top + box.bottom) / 2;
        EXPECT_TRUE(Green(GetPixel(dc, midX, midY)));
        // Count the page's pixels along the box's middle row and column.
        int across = 0, down = 0;
        for (int x = box.left; x < box.right; ++x)
            across += Green(GetPixel(dc, x, midY)) ? 1 : 0;
        for (int y = box.top; y < box.bottom; ++y)
            down += Green(GetPixel(dc, midX, y)) ? 1 : 0;
        if (c.fills) {
            EXPECT_GE(across, box.right - box.left - 2);
            EXPECT_GE(down, (box.bottom - box.top) / 2); // the badge may cover the lower part
        } else {
            EXPECT_NEAR(across, c.sourceW, 1);
            EXPECT_NEAR(down, c.sourceH, 1);
        }
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
        cell.reset();
    }
    XamlUi::ZipManager::ReleaseInstance();
}

} // namespace
