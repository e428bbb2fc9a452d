#include "ExifFiles.h"
#include "OverlayFixture.h"

#include "common/photo/ExifSummary.h"
#include "gdiplus.h"
#include "imageview/info/ExifReader.h"
#include "imaging/GdiplusCodecs.h"

#include <regex>

using namespace imageviewtest;
using namespace infoview;
using glimmora::test::WriteExif;

namespace {

class ExifSummaryTest : public WidgetTest {
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        imaging::RegisterGdiplusCodecs();
    }
    // A 40 × 30 picture saved through GDI+ in the format of the MIME type.
    std::filesystem::path Picture(const std::string& name, const WCHAR* mime)
    {
        const auto path = tempDir() / name;
        Gdiplus::Bitmap bitmap(40, 30, Gdiplus::PixelFormat24bppRGB);
        CLSID encoder {};
        EXPECT_GE(GetEncoderClsid(mime, &encoder), 0);
        EXPECT_EQ(bitmap.Save(path.u16string().c_str(), &encoder), Gdiplus::Ok);
        return path;
    }
};

TEST_F(ExifSummaryTest, TagTextsFollowTheirTypesAndCounts)
{
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> write;
        uint32_t tag;
        std::u16string expected;
    };
    const Case cases[] = {
        { "make", { { "Exif.Image.Make", "Kelvo Optics" } }, exiftag::kMake, u"Kelvo Optics" },
        { "model", { { "Exif.Image.Model", "K-7" } }, exiftag::kModel, u"K-7" },
        { "short exposure: 1/d", { { "Exif.Photo.ExposureTime", "10/2500" } }, exiftag::kExposureTime, u"1/250" },
        { "a third of a second", { { "Exif.Photo.ExposureTime", "1/3" } }, exiftag::kExposureTime, u"1/3" },
        { "long exposure: whole seconds", { { "Exif.Photo.ExposureTime", "5/2" } }, exiftag::kExposureTime, u"2" },
        { "zero over zero counts as 1/1", { { "Exif.Photo.ExposureTime", "0/0" } }, exiftag::kExposureTime, u"1" },
        { "f-number", { { "Exif.Photo.FNumber", "28/10" } }, exiftag::kFNumber, u"2.8" },
        { "focal length", { { "Exif.Photo.FocalLength", "350/10" } }, exiftag::kFocalLength, u"35.00" },
        { "negative bias is signed", { { "Exif.Photo.ExposureBiasValue", "-2/3" } }, exiftag::kExposureBias, u"-0.7" },
        { "a zero denominator gives no text", { { "Exif.Photo.FNumber", "28/0" } }, exiftag::kFNumber, u"" },
        { "ISO above 32767", { { "Exif.Photo.ISOSpeedRatings", "40000" } }, exiftag::kIsoSpeed, u"40000" },
        { "ISO at the 16-bit top", { { "Exif.Photo.ISOSpeedRatings", "65535" } }, exiftag::kIsoSpeed, u"65535" },
        { "width as a long above 32767", { { "Exif.Photo.PixelXDimension", "70000" } }, exiftag::kPixelXDimension,
            u"70000" },
        { "missing height falls back to the picture's", {}, exiftag::kPixelYDimension, u"30" },
        { "rating", { { "Exif.Image.Rating", "5" } }, exiftag::kRating, u"5" },
        { "flash fired", { { "Exif.Photo.Flash", "1" } }, exiftag::kFlash, u"플래시 사용" },
        { "flash off", { { "Exif.Photo.Flash", "16" } }, exiftag::kFlash, u"플래시 사용 안 함" },
        { "XP comment", { { "Exif.Image.XPComment", XpBytes(u"여행 메모") } }, exiftag::kXPComment, u"여행 메모" },
        { "XP keywords without a final zero stop at their length",
            { { "Exif.Image.XPKeywords", XpBytes(u"바다", false) } }, exiftag::kXPKeywords, u"바다" },
        { "an odd byte at the end is dropped", { { "Exif.Image.XPKeywords", "65 0 66" } }, exiftag::kXPKeywords, u"A" },
        { "date from the original date", { { "Exif.Photo.DateTimeOriginal", "2024:01:02 03:04:05" } },
            exiftag::kDateTime, u"2024:01:02 03:04:05" },
        { "date from the digitized date", { { "Exif.Photo.DateTimeDigitized", "2023:12:31 23:59:59" } },
            exiftag::kDateTime, u"2023:12:31 23:59:59" },
        { "a tag the summary does not keep", { { "Exif.Photo.MeteringMode", "2" } }, exiftag::kMeteringMode, u"" },
    };
    int serial = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = Picture("case" + std::to_string(++serial) + ".jpg", u"image/jpeg");
        std::vector<std::pair<std::string, std::string>> write = c.write;
        write.push_back({ "Exif.Image.Software", "test" }); // every file has EXIF
        WriteExif(path, write);
        const std::optional<infoview::ExifSummary> summary = ReadExifSummary(path.u16string().c_str(), false);
        ASSERT_TRUE(summary.has_value());
        EXPECT_EQ(summary->TextByTag(c.tag), c.expected);
    }
}

TEST_F(ExifSummaryTest, OnlyJpegAndTiffWithExifQualifyAndTheReaderKeepsTheLastSummary)
{
    const auto jpeg = Picture("shot.jpg", u"image/jpeg");
    WriteExif(jpeg, { { "Exif.Image.Make", "Kelvo" }, { "Exif.Photo.ISOSpeedRatings", "100" } });
    const auto tiff = Picture("scan.tif", u"image/tiff");
    WriteExif(tiff, { { "Exif.Image.Model", "Scanner" } });
    const auto png = Picture("plain.png", u"image/png");
    const auto bare = Picture("bare.jpg", u"image/jpeg");

    ExifReader* reader = ExifReader::GetInstance();
    EXPECT_EQ(reader->Read(jpeg.u16string().c_str(), 0), 1);
    const infoview::ExifSummary kept = reader->GetSummary();
    EXPECT_EQ(reader->Read(tiff.u16string().c_str(), 0), 1);
    EXPECT_EQ(ExifTextByTag(exiftag::kModel), u"Scanner");
    EXPECT_EQ(ExifTextByTag(exiftag::kMake), u"");
    // What a caller took before stays as it was.
    EXPECT_EQ(kept.TextByTag(exiftag::kMake), u"Kelvo");
    EXPECT_EQ(kept.path, jpeg.u16string());

    EXPECT_EQ(reader->Read(png.u16string().c_str(), 1), 0);
    EXPECT_EQ(ExifTextByTag(exiftag::kModel), u"");
    EXPECT_EQ(reader->Read(bare.u16string().c_str(), 1), 0);
    EXPECT_EQ(reader->Read((tempDir() / "missing.jpg").u16string().c_str(), 1), 0);
}

TEST_F(ExifSummaryTest, WithoutDateTagsTheFileTimeIsTheDateOnlyWhenAsked)
{
    const auto path = Picture("nodate.jpg", u"image/jpeg");
    WriteExif(path, { { "Exif.Image.Make", "Kelvo" } });
    const auto without = ReadExifSummary(path.u16string().c_str(), false);
    ASSERT_TRUE(without);
    EXPECT_EQ(without->TextByTag(exiftag::kDateTime), u"");
    const auto with = ReadExifSummary(path.u16string().c_str(), true);
    ASSERT_TRUE(with);
    const std::u16string date = with->TextByTag(exiftag::kDateTime);
    const std::string narrow(date.begin(), date.end());
    EXPECT_TRUE(std::regex_match(narrow, std::regex(R"(\d{4}\.\d{2}\.\d{2} \d{2}:\d{2}:\d{2})"))) << narrow;
}

} // namespace
