/*
 * Tests the ATL and WTL style wrappers by drawing through them and reading pixels, sizes and
 * handle types back. The CImage tests cover memory layout, alpha blending and PNG files, using a
 * temporary directory from their fixture. The others check when a memory DC copies to its target
 * and who owns a GDI handle before and after Detach.
 */
#include "GdiTestSupport.h"
#include "TempEnv.h"
#include "atlgdi.h"
#include "atlimage.h"

#include <filesystem>

using namespace gdi::test;

class CImageTest : public glimmora::test::TempEnvTest { };

TEST_F(CImageTest, CreateGivesABottomUpSectionWithItsOwnDC)
{
    CImage image;
    EXPECT_TRUE(image.IsNull());
    ASSERT_TRUE(image.Create(4, 3, 32, CImage::createAlphaChannel));
    EXPECT_EQ(image.GetWidth(), 4);
    EXPECT_EQ(image.GetHeight(), 3);
    EXPECT_EQ(image.GetBPP(), 32);
    // Four pixels of 4 bytes make 16 bytes a row. The sign is negative because rows run upwards in
    // memory, so adding the pitch to the top row's address reaches the row below it.
    EXPECT_EQ(image.GetPitch(), -16);
    // Row 0 of GetBits is the picture's top row.
    auto* top = static_cast<uint32_t*>(image.GetBits());
    top[1] = 0x80800000; // premultiplied half red
    HDC dc = image.GetDC();
    EXPECT_EQ(GetPixel(dc, 1, 0), RGB(128, 0, 0));
    EXPECT_EQ(image.GetDC(), dc); // nested uses share the DC
    // One release for each of the two GetDC calls above.
    image.ReleaseDC();
    image.ReleaseDC();

    Canvas c(4, 3);
    ASSERT_TRUE(image.Draw(c.dc(), 0, 0));
    // Red is 0x80 plus 127/255 of white's 255, so 128 + 127 = 255. Green and blue have only the
    // white part, 127 or 0x7F.
    EXPECT_EQ(c.At(1, 0), 0xFFFF7F7Fu); // blended, not copied
    EXPECT_EQ(c.At(0, 0), kWhite); // transparent pixels leave the background
}

TEST_F(CImageTest, LoadsPngWithPremultipliedAlphaAndRefusesJunk)
{
    std::filesystem::create_directories(m_env.tempDir());
    auto path = m_env.tempDir() / "pic.png";
    // Opaque blue, then red at alpha 0x40 already multiplied by that alpha. The view below gives 8
    // bytes a row, for 2 pixels in 1 row.
    uint32_t pixels[2] = { 0xFF0000FF, 0x40400000 };
    gdi::SurfaceView view { reinterpret_cast<uint8_t*>(pixels), 8, 2, 1 };
    ASSERT_TRUE(gdi::WriteSurfacePng(view, path.string()));
    CImage image;
    ASSERT_EQ(image.Load(path.u16string().c_str()), S_OK);
    EXPECT_EQ(image.GetWidth(), 2);
    EXPECT_TRUE(image.HasAlphaChannel());
    auto* top = static_cast<uint32_t*>(image.GetBits());
    EXPECT_EQ(top[0], 0xFF0000FFu);
    EXPECT_EQ(top[1] >> 24, 0x40u);
    // PNG stores colour not multiplied by alpha, so red is divided on saving and multiplied again
    // on loading; one step of rounding is allowed.
    EXPECT_NEAR(static_cast<int>((top[1] >> 16) & 0xFF), 0x40, 1);

    // Stretching through AlphaBlend.
    Canvas c(4, 2, true, 0xFF000000);
    // The 2 by 1 picture doubles both ways, so x 0 and 1 show the blue pixel and x 2 and 3 the red
    // one. Over opaque black the red stays 0x40, and alpha becomes 0x40 + 0xBF = 0xFF.
    ASSERT_TRUE(image.Draw(c.dc(), 0, 0, 4, 2));
    EXPECT_EQ(c.At(0, 1), 0xFF0000FFu);
    EXPECT_EQ(c.At(3, 0), 0xFF400000u);

    auto junk = m_env.tempDir() / "junk.png";
    FILE* f = fopen(junk.c_str(), "wb");
    fputs("junk", f);
    fclose(f);
    // The image still holds pic.png here, so this also shows that a failed load drops the earlier
    // picture.
    EXPECT_EQ(image.Load(junk.u16string().c_str()), E_FAIL);
    EXPECT_TRUE(image.IsNull());
    EXPECT_EQ(image.Load(u"/nonexistent/file.png"), E_FAIL);

    // Round trip through Save.
    CImage opaque;
    // 24 bits leave no room for alpha, and the reloaded file must report none either.
    opaque.Create(2, 2, 24);
    opaque.SetPixel(1, 1, RGB(10, 200, 30));
    auto saved = m_env.tempDir() / "saved.png";
    ASSERT_EQ(opaque.Save(saved.u16string().c_str()), S_OK);
    CImage again;
    ASSERT_EQ(again.Load(saved.u16string().c_str()), S_OK);
    EXPECT_FALSE(again.HasAlphaChannel());
    EXPECT_EQ(again.GetPixel(1, 1), RGB(10, 200, 30));
}

TEST(AtlGdi, MemoryDCCopiesToTheOriginalWhenDone)
{
    Canvas target(10, 10);
    RECT paint { 2, 2, 6, 6 };
    {
        // The copy happens in the destructor, so the inner scope decides when the target changes.
        WTL::CMemoryDC mem(target.dc(), paint);
        RECT all { 0, 0, 10, 10 };
        mem.FillSolidRect(&all, RGB(255, 0, 0));
        EXPECT_EQ(target.At(3, 3), kWhite); // nothing shows until the end
    }
    // Only the paint rectangle is copied although the fill was larger. Its right and bottom edges
    // are exclusive: (5, 5) is red, (6, 6) stays white.
    EXPECT_EQ(target.At(2, 2), kRed);
    EXPECT_EQ(target.At(5, 5), kRed);
    EXPECT_EQ(target.At(6, 6), kWhite);
    EXPECT_EQ(target.At(1, 1), kWhite);
}

TEST(AtlGdi, WrappersOwnTheirObjects)
{
    WTL::CFont font;
    font.CreatePointFont(90, u"돋움");
    LOGFONTW lf {};
    ASSERT_TRUE(font.GetLogFont(lf));
    // The size is in tenths of a point: 90 is 9 points, or 12 pixels at 96 dots per inch. The
    // negative sign means character height rather than cell height.
    EXPECT_EQ(lf.lfHeight, -12);
    HFONT handle = font;
    {
        WTL::CPen pen;
        pen.CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
        EXPECT_EQ(GetObjectType(pen), OBJ_PEN);
        HPEN raw = pen;
        // A handle view does not own the pen; the CPen deletes it when the scope ends.
        WTL::CPenHandle view(raw);
        EXPECT_FALSE(view.IsNull());
    }
    EXPECT_EQ(GetObjectType(handle), OBJ_FONT);
    WTL::CRgn a;
    a.CreateRectRgn(0, 0, 10, 10);
    WTL::CRgn b;
    b.CreateRectRgn(5, 0, 15, 10);
    a.CombineRgn(b, RGN_OR);
    RECT box;
    a.GetRgnBox(&box);
    // Joining x 0 to 10 with x 5 to 15 gives a box that ends at 15.
    EXPECT_EQ(box.right, 15);
    WTL::CDC dc;
    dc.CreateCompatibleDC();
    WTL::CBitmap bm;
    bm.CreateCompatibleBitmap(dc, 4, 4);
    SIZE size;
    ASSERT_TRUE(bm.GetSize(size));
    EXPECT_EQ(size.cx, 4);
    HBITMAP old = dc.SelectBitmap(bm);
    dc.FillSolidRect(0, 0, 4, 4, RGB(0, 0, 255));
    EXPECT_EQ(dc.GetPixel(3, 3), RGB(0, 0, 255));
    // The bitmap wrapper is destroyed before the DC, so the bitmap must be selected out first or
    // it would be deleted while in use.
    dc.SelectBitmap(old);
}

TEST_F(CImageTest, SaveRefusesAnEmptyImageOrNoName)
{
    // The directory exists, so the failure below comes from the empty image and not from a missing
    // folder.
    std::filesystem::create_directories(m_env.tempDir());
    auto path = m_env.tempDir() / "empty.png";
    CImage empty;
    EXPECT_EQ(empty.Save(path.u16string().c_str()), E_FAIL);
    EXPECT_FALSE(std::filesystem::exists(path));
    CImage image;
    ASSERT_TRUE(image.Create(1, 1, 24));
    // The image is valid here, leaving the null name as the only reason to fail.
    EXPECT_EQ(image.Save(nullptr), E_FAIL);
}

TEST(AtlGdi, DetachHandsTheHandleOver)
{
    // The wrapper lets go of the handle it made and answers with it.
    auto check = [](auto& wrapper, DWORD type) {
        // The call inside decltype is not executed; it only names the handle type, and the cast
        // reads the handle while the wrapper still owns it.
        auto attached = static_cast<decltype(wrapper.Detach())>(wrapper);
        ASSERT_NE(attached, nullptr);
        auto handle = wrapper.Detach();
        EXPECT_EQ(handle, attached);
        EXPECT_TRUE(wrapper.IsNull());
        // The object must outlive the wrapper's claim on it. After Detach the test is the owner
        // and has to delete it.
        EXPECT_EQ(GetObjectType(handle), type);
        DeleteObject(handle);
    };
    WTL::CFont font;
    font.CreatePointFont(90, u"돋움");
    check(font, OBJ_FONT);
    WTL::CDC dc;
    dc.CreateCompatibleDC();
    WTL::CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(dc, 2, 2);
    check(bitmap, OBJ_BITMAP);
}
