#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>

#include "TempEnv.h"
#include "TestImages.h"
#include "atlimage.h"
#include "gdiplus.h"
#include "imaging/GdiplusCodecs.h"
#include "ltfil.h"
#include "winutf.h"

using namespace Gdiplus;
using namespace imaging_test;
namespace fs = std::filesystem;

namespace {

class GdiplusCodecTest : public glimmora::test::TempEnvTest {
protected:
  void SetUp() override { imaging::RegisterGdiplusCodecs(); }

  static bool EncoderFor(const char16_t* mime, CLSID* clsid)
  {
    UINT count = 0, size = 0;
    if (GetImageEncodersSize(&count, &size) != Ok || size == 0)
      return false;
    std::vector<uint8_t> buffer(size);
    auto* list = reinterpret_cast<ImageCodecInfo*>(buffer.data());
    if (GetImageEncoders(count, size, list) != Ok)
      return false;
    for (UINT i = 0; i < count; ++i)
      if (std::u16string(list[i].MimeType) == mime) {
        *clsid = list[i].Clsid;
        return true;
      }
    return false;
  }

  // Four flat quadrants, so every codec keeps the colours closely.
  static std::unique_ptr<Bitmap> Quadrants(int w, int h)
  {
    auto bmp = std::make_unique<Bitmap>(w, h, PixelFormat24bppRGB);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        bmp->SetPixel(x, y, QuadrantColour(x * 2 / w, y * 2 / h));
    return bmp;
  }
  static Color QuadrantColour(int qx, int qy)
  {
    static const Color colours[4] = { Color(200, 30, 30), Color(30, 200, 30), Color(30, 30, 200),
                                      Color(240, 240, 240) };
    return colours[qy * 2 + qx];
  }

  std::u16string Path(const std::string& name) const { return U16(tempDir() / name); }
};

} // namespace

TEST_F(GdiplusCodecTest, EncodersAreListedByMimeType)
{
  CLSID clsid;
  for (const char16_t* mime : { u"image/jpeg", u"image/gif", u"image/tiff", u"image/bmp", u"image/png" })
    EXPECT_TRUE(EncoderFor(mime, &clsid)) << win32::ToUtf8(mime);
}

TEST_F(GdiplusCodecTest, FormatsRoundTripThroughSaveAndFromFile)
{
  struct Case {
    const char* file;
    const char16_t* mime;
    GUID format;
    int tolerance;
  };
  const Case cases[] = {
    { "a.jpg", u"image/jpeg", ImageFormatJPEG, 12 },
    { "a.gif", u"image/gif", ImageFormatGIF, 0 },
    { "a.tif", u"image/tiff", ImageFormatTIFF, 0 },
    { "a.bmp", u"image/bmp", ImageFormatBMP, 0 },
  };
  auto source = Quadrants(64, 48);
  for (const Case& c : cases) {
    CLSID clsid;
    ASSERT_TRUE(EncoderFor(c.mime, &clsid)) << c.file;
    const std::u16string path = Path(c.file);
    ASSERT_EQ(source->Save(path.c_str(), &clsid), Ok) << c.file;
    std::unique_ptr<Bitmap> back(Bitmap::FromFile(path.c_str()));
    ASSERT_EQ(back->GetLastStatus(), Ok) << c.file;
    ASSERT_EQ(back->GetWidth(), 64u);
    ASSERT_EQ(back->GetHeight(), 48u);
    GUID raw {};
    back->GetRawFormat(&raw);
    EXPECT_TRUE(raw == c.format) << c.file;
    for (auto [x, y] : { std::pair { 8, 8 }, { 56, 8 }, { 8, 40 }, { 56, 40 } }) {
      Color got, want = QuadrantColour(x * 2 / 64, y * 2 / 48);
      back->GetPixel(x, y, &got);
      EXPECT_NEAR(got.GetR(), want.GetR(), c.tolerance) << c.file << " " << x << "," << y;
      EXPECT_NEAR(got.GetG(), want.GetG(), c.tolerance) << c.file;
      EXPECT_NEAR(got.GetB(), want.GetB(), c.tolerance) << c.file;
      EXPECT_EQ(got.GetA(), 255) << c.file;
    }
    // The kit reads what GDI+ wrote as the format asked for.
    LTFILEINFO info;
    ASSERT_EQ(LtFileInfo(path.c_str(), &info, 0, nullptr), LT_SUCCESS) << c.file;
  }
}

TEST_F(GdiplusCodecTest, JpegQualityParameterReachesTheEncoder)
{
  // Detail that compresses differently at different qualities.
  Bitmap noisy(96, 96, PixelFormat24bppRGB);
  uint32_t seed = 7;
  for (int y = 0; y < 96; ++y)
    for (int x = 0; x < 96; ++x) {
      seed = seed * 1664525u + 1013904223u;
      noisy.SetPixel(x, y, Color(BYTE(seed >> 24), BYTE(seed >> 16), BYTE(x + y)));
    }
  CLSID jpeg;
  ASSERT_TRUE(EncoderFor(u"image/jpeg", &jpeg));
  auto saveAt = [&](ULONG quality, const char* name) {
    EncoderParameters params {};
    params.Count = 1;
    params.Parameter[0].Guid = EncoderQuality;
    params.Parameter[0].NumberOfValues = 1;
    params.Parameter[0].Type = EncoderParameterValueTypeLong;
    params.Parameter[0].Value = &quality;
    const std::u16string path = Path(name);
    EXPECT_EQ(noisy.Save(path.c_str(), &jpeg, &params), Ok);
    return fs::file_size(tempDir() / name);
  };
  const auto high = saveAt(95, "high.jpg");
  const auto low = saveAt(10, "low.jpg");
  EXPECT_GT(high, low * 2);
}

TEST_F(GdiplusCodecTest, CImageLoadsJpeg)
{
  CLSID jpeg;
  ASSERT_TRUE(EncoderFor(u"image/jpeg", &jpeg));
  auto source = Quadrants(32, 32);
  const std::u16string path = Path("c.jpg");
  ASSERT_EQ(source->Save(path.c_str(), &jpeg), Ok);
  ATL::CImage image;
  ASSERT_EQ(image.Load(path.c_str()), S_OK);
  EXPECT_EQ(image.GetWidth(), 32);
  const COLORREF c = image.GetPixel(4, 4);
  EXPECT_NEAR(GetRValue(c), 200, 12);
  EXPECT_NEAR(GetGValue(c), 30, 12);
}

TEST_F(GdiplusCodecTest, DamagedFilesFailToLoad)
{
  CLSID jpeg;
  ASSERT_TRUE(EncoderFor(u"image/jpeg", &jpeg));
  auto source = Quadrants(64, 64);
  const std::u16string path = Path("cut.jpg");
  ASSERT_EQ(source->Save(path.c_str(), &jpeg), Ok);
  fs::resize_file(tempDir() / "cut.jpg", fs::file_size(tempDir() / "cut.jpg") / 2);
  std::unique_ptr<Bitmap> back(Bitmap::FromFile(path.c_str()));
  EXPECT_NE(back->GetLastStatus(), Ok);
}
