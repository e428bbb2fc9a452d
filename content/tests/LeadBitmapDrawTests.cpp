#include "CZPLeadBitmap.h"
#include "BitmapFiles.h"

#include "TempEnv.h"

#include "wingdi.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace bitmap_test;
namespace fs = std::filesystem;

namespace {

// A memory DC over a white 32-bit bitmap.
class Canvas {
public:
    Canvas(int w, int h)
    {
        m_dc = CreateCompatibleDC(nullptr);
        m_bitmap = CreateCompatibleBitmap(m_dc, w, h);
        m_old = SelectObject(m_dc, m_bitmap);
        const RECT all { 0, 0, w, h };
        HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
        FillRect(m_dc, &all, white);
        DeleteObject(white);
    }
    ~Canvas()
    {
        SelectObject(m_dc, m_old);
        DeleteObject(m_bitmap);
        DeleteDC(m_dc);
    }
    HDC dc() const { return m_dc; }

private:
    HDC m_dc { nullptr };
    HBITMAP m_bitmap { nullptr };
    HGDIOBJ m_old { nullptr };
};

class LeadBitmapDrawTest : public glimmora::test::TempEnvTest { };

TEST_F(LeadBitmapDrawTest, PaintsThePictureAsShown)
{
    const fs::path path = root() / "o.jpg";
    ASSERT_TRUE(Write(path, Marked(48, 24), FILE_JPEG, 24));
    ASSERT_EQ(LtWriteFileOrientation(U16(path).c_str(), 6), LT_SUCCESS);
    BitmapPtr b = CreateBitmapObject(1);
    ASSERT_TRUE(b->LoadFile(U16(path).c_str(), 1));
    ASSERT_EQ(b->GetWidth(), 24);

    Canvas canvas(24, 48);
    const RECT dest { 0, 0, 24, 48 };
    ASSERT_TRUE(b->Draw(canvas.dc(), nullptr, nullptr, &dest, nullptr, 0));
    EXPECT_TRUE(Near(GetPixel(canvas.dc(), 21, 3), kRed));    // top right, as orientation 6 shows it
    EXPECT_TRUE(Near(GetPixel(canvas.dc(), 21, 44), kGreen)); // bottom right
    EXPECT_TRUE(Near(GetPixel(canvas.dc(), 3, 3), kGrey));

    // A source rectangle is in shown coordinates; the destination clip limits the paint.
    Canvas part(8, 8);
    const RECT source { 16, 0, 24, 8 };
    const RECT small { 0, 0, 8, 8 };
    const RECT clip { 0, 0, 4, 8 };
    ASSERT_TRUE(b->Draw(part.dc(), &source, nullptr, &small, &clip, kZPDrawHighQuality));
    EXPECT_TRUE(Near(GetPixel(part.dc(), 2, 2), kRed));
    EXPECT_EQ(GetPixel(part.dc(), 6, 2), RGB(255, 255, 255));

    const RECT outside { 20, 0, 30, 8 };
    EXPECT_FALSE(b->Draw(part.dc(), &outside, nullptr, &small, nullptr, 0));
    BitmapPtr empty = CreateBitmapObject(1);
    EXPECT_FALSE(empty->Draw(part.dc(), nullptr, nullptr, &small, nullptr, 0));
}

TEST_F(LeadBitmapDrawTest, TransparencyIsComposited)
{
    LTBITMAP picture = Marked(16, 16, 32);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            picture.Data[size_t(picture.BytesPerLine) * y + x * 4 + 3] = x < 8 ? 0 : 255;
    const fs::path path = root() / "a.png";
    ASSERT_TRUE(Write(path, picture, FILE_PNG, 32, 6));
    BitmapPtr b = CreateBitmapObject(1);
    ASSERT_TRUE(b->LoadFile(U16(path).c_str(), 1));
    ASSERT_TRUE(b->HasAlphaContent());
    Canvas canvas(16, 16);
    const RECT dest { 0, 0, 16, 16 };
    ASSERT_TRUE(b->Draw(canvas.dc(), nullptr, nullptr, &dest, nullptr, 0));
    EXPECT_EQ(GetPixel(canvas.dc(), 3, 3), RGB(255, 255, 255)); // see-through red block
    EXPECT_EQ(GetPixel(canvas.dc(), 12, 3), kGreen);
    EXPECT_EQ(GetPixel(canvas.dc(), 12, 12), kGrey);
}

} // namespace
