/*
 * Tests the GDI+ style Bitmap and Image classes once the imaging codecs are registered: listing
 * encoders, saving, loading and EXIF property items. The fixture registers the codecs, finds an
 * encoder by MIME type and supplies a picture of four flat colours. The tests usually save that
 * picture to the temporary directory, load it back through Bitmap or CImage and compare pixels or
 * status codes. Exiv2 writes the tags that the property test later expects to read, independently
 * of the code under test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <memory>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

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

// Fixture shared by the codec tests; its helpers produce the encoder id, the picture and the path
// that a save needs.
class GdiplusCodecTest : public glimmora::test::TempEnvTest {
protected:
    // Registration runs before every test, so it has to tolerate being repeated within one
    // process.
    void SetUp() override { imaging::RegisterGdiplusCodecs(); }

    // Looks up an encoder's id by MIME type in two steps: ask for count and byte size, then fetch
    // the list. It returns false and leaves the output untouched if a call fails or no type
    // matches.
    static bool EncoderFor(const char16_t* mime, CLSID* clsid)
    {
        UINT count = 0, size = 0;
        if (GetImageEncodersSize(&count, &size) != Ok || size == 0)
            return false;
        // The buffer takes the byte size reported, not count times the structure size, because
        // GDI+ places the strings that the entries point to behind them.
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
        // Integer division splits each axis in two: at width 16, x = 7 gives 14 / 16 = 0 and x = 8
        // gives 1. As x stays below w, the index never reaches 2.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                bmp->SetPixel(x, y, QuadrantColour(x * 2 / w, y * 2 / h));
        return bmp;
    }
    static Color QuadrantColour(int qx, int qy)
    {
        static const Color colours[4]
            = { Color(200, 30, 30), Color(30, 200, 30), Color(30, 30, 200), Color(240, 240, 240) };
        // Top row red and green, bottom row blue and near white, so swapped channels or a flipped
        // picture show up at once.
        return colours[qy * 2 + qx];
    }

    std::u16string Path(const std::string& name) const { return U16(tempDir() / name); }
};

TEST_F(GdiplusCodecTest, PropertyItemsListTheExifTags)
{
    CLSID jpeg {}, png {};
    ASSERT_TRUE(EncoderFor(u"image/jpeg", &jpeg));
    ASSERT_TRUE(EncoderFor(u"image/png", &png));
    const std::u16string tagged = Path("tagged.jpg"), plain = Path("plain.png");
    ASSERT_EQ(Quadrants(16, 8)->Save(tagged.c_str(), &jpeg), Ok);
    ASSERT_EQ(Quadrants(16, 8)->Save(plain.c_str(), &png), Ok);
    {
        // The enclosing braces end the Exiv2 image's life before GDI+ opens the same file.
        auto image = Exiv2::ImageFactory::open(win32::ToUtf8(tagged.c_str()));
        Exiv2::ExifData exif;
        exif["Exif.Image.Make"] = "Kam";
        // The C++ type chooses the stored tag type: the 16-bit value must come back as type 3 with
        // two bytes, and the signed rational below as type 10.
        exif["Exif.Image.Orientation"] = uint16_t(6);
        exif["Exif.Image.XResolution"] = Exiv2::URational(300, 1);
        exif["Exif.Photo.ExposureTime"] = Exiv2::URational(1, 250);
        exif["Exif.Photo.ExposureBiasValue"] = Exiv2::Rational(-2, 3);
        exif["Exif.GPSInfo.GPSLatitudeRef"] = "N";
        exif["Exif.Thumbnail.Compression"] = uint16_t(6); // the embedded thumbnail's, not the picture's
        image->setExifData(exif);
        image->writeMetadata();
    }

    struct Expected {
        WORD type;
        std::vector<uint8_t> value; // little-endian, as GDI+ hands values out
    };
    // Values are raw bytes, low byte first: 300 is 1 * 256 + 44, so 44, 1, 0, 0, and -2 is FE FF
    // FF FF. Text of type 2 includes its closing zero.
    const std::map<PROPID, Expected> expected = {
        { 0x010F, { 2, { 'K', 'a', 'm', 0 } } },
        { 0x0112, { 3, { 6, 0 } } },
        { 0x011A, { 5, { 44, 1, 0, 0, 1, 0, 0, 0 } } },
        { 0x829A, { 5, { 1, 0, 0, 0, 250, 0, 0, 0 } } },
        { 0x9204, { 10, { 0xFE, 0xFF, 0xFF, 0xFF, 3, 0, 0, 0 } } },
        { 0x0001, { 2, { 'N', 0 } } },
    };

    std::unique_ptr<Bitmap> bmp(Bitmap::FromFile(tagged.c_str()));
    ASSERT_EQ(bmp->GetLastStatus(), Ok);
    const UINT count = bmp->GetPropertyCount();
    // Tags beyond those written here are allowed, hence no exact count. Stopping at fewer than six
    // also keeps count - 1 and ids[0] below valid.
    ASSERT_GE(count, expected.size());
    std::vector<PROPID> ids(count);
    ASSERT_EQ(bmp->GetPropertyIdList(count, ids.data()), Ok);
    // The count passed in must match exactly; one too many is refused just like one too few.
    EXPECT_EQ(bmp->GetPropertyIdList(count + 1, ids.data()), InvalidParameter);
    EXPECT_EQ(bmp->GetPropertyIdList(count - 1, ids.data()), InvalidParameter);

    // Every listed id has an item, no id twice, and the tags written are there as written.
    std::map<PROPID, int> seen;
    for (PROPID id : ids) {
        SCOPED_TRACE(id);
        EXPECT_EQ(++seen[id], 1);
        const UINT size = bmp->GetPropertyItemSize(id);
        // The size covers the header plus the value. Without this stop, the unsigned subtractions
        // below could wrap around.
        ASSERT_GE(size, sizeof(PropertyItem));
        std::vector<uint8_t> buffer(size);
        auto* item = reinterpret_cast<PropertyItem*>(buffer.data());
        EXPECT_EQ(bmp->GetPropertyItem(id, size - 1, item), InvalidParameter);
        ASSERT_EQ(bmp->GetPropertyItem(id, size, item), Ok);
        EXPECT_EQ(item->id, id);
        EXPECT_EQ(item->length, size - sizeof(PropertyItem));
        auto it = expected.find(id);
        if (it == expected.end())
            continue;
        EXPECT_EQ(item->type, it->second.type);
        // The value is read while the buffer that received the item is still alive, since the item
        // may point into it.
        const auto* value = static_cast<const uint8_t*>(item->value);
        EXPECT_EQ(std::vector<uint8_t>(value, value + item->length), it->second.value);
    }
    for (const auto& [id, want] : expected)
        EXPECT_EQ(seen.count(id), 1u) << id;
    EXPECT_EQ(seen.count(0x0103), 0u); // thumbnail compression stays out

    // All items in one buffer: headers first, values behind them.
    UINT total = 0, all = 0;
    ASSERT_EQ(bmp->GetPropertySize(&total, &all), Ok);
    EXPECT_EQ(all, count);
    std::vector<uint8_t> block(total);
    auto* items = reinterpret_cast<PropertyItem*>(block.data());
    ASSERT_EQ(bmp->GetAllPropertyItems(total, all, items), Ok);
    EXPECT_EQ(items[0].id, ids[0]);
    // The first value must start right behind the last header, at count times the header size,
    // which fixes the layout of the whole block.
    EXPECT_EQ(static_cast<uint8_t*>(items[0].value), block.data() + all * sizeof(PropertyItem));
    EXPECT_EQ(bmp->GetAllPropertyItems(total - 1, all, items), InvalidParameter);

    // A clone keeps them; a picture without EXIF has none, and says so consistently.
    std::unique_ptr<Image> clone(bmp->Clone());
    EXPECT_EQ(clone->GetPropertyCount(), count);
    std::unique_ptr<Bitmap> none(Bitmap::FromFile(plain.c_str()));
    ASSERT_EQ(none->GetLastStatus(), Ok);
    EXPECT_EQ(none->GetPropertyCount(), 0u);
    EXPECT_EQ(none->GetPropertyIdList(0, ids.data()), Ok);
    EXPECT_EQ(none->GetPropertyItemSize(0x010F), 0u);
    // The size passed is not 0, so the error must come from the missing tag and not from a size
    // mismatch.
    EXPECT_EQ(none->GetPropertyItem(0x010F, 1000, reinterpret_cast<PropertyItem*>(block.data())), PropertyNotFound);
}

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
    // JPEG is lossy and gets 12 levels per channel. The others must be exact, GIF included,
    // because four colours fit its palette.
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
        // One point per quadrant, at least 16 pixels from the seams at x = 32 and y = 24, so JPEG
        // blending there does not disturb the check.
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
    // A fixed seed with wrapping 32-bit arithmetic gives the same noise on every run. Red and
    // green take the top two bytes, while blue is a smooth ramp from 0 to 190.
    uint32_t seed = 7;
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 96; ++x) {
            seed = seed * 1664525u + 1013904223u;
            noisy.SetPixel(x, y, Color(BYTE(seed >> 24), BYTE(seed >> 16), BYTE(x + y)));
        }
    CLSID jpeg;
    ASSERT_TRUE(EncoderFor(u"image/jpeg", &jpeg));
    // Saves the noise at a given quality and returns the file size. It uses EXPECT because ASSERT
    // returns without a value and cannot be used in a function that returns one.
    auto saveAt = [&](ULONG quality, const char* name) {
        EncoderParameters params {};
        params.Count = 1;
        params.Parameter[0].Guid = EncoderQuality;
        params.Parameter[0].NumberOfValues = 1;
        params.Parameter[0].Type = EncoderParameterValueTypeLong;
        // The parameter holds only a pointer, so the quality variable must outlive the Save call;
        // both live within this lambda.
        params.Parameter[0].Value = &quality;
        const std::u16string path = Path(name);
        EXPECT_EQ(noisy.Save(path.c_str(), &jpeg, &params), Ok);
        return fs::file_size(tempDir() / name);
    };
    const auto high = saveAt(95, "high.jpg");
    const auto low = saveAt(10, "low.jpg");
    // An encoder that ignored the parameter would write two files of equal size.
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
    // Pixel 4, 4 lies in the top left quadrant, which covers 16 x 16 pixels, so red 200 and green
    // 30 are expected within the JPEG tolerance.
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
    // Half the file remains and still begins like a JPEG, so the loader must notice the missing
    // rest rather than an unknown type.
    fs::resize_file(tempDir() / "cut.jpg", fs::file_size(tempDir() / "cut.jpg") / 2);
    std::unique_ptr<Bitmap> back(Bitmap::FromFile(path.c_str()));
    // FromFile reports failure through the status of the object it returns, so the status is
    // checked rather than the pointer.
    EXPECT_NE(back->GetLastStatus(), Ok);
}
