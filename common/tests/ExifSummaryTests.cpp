/*
 * Checks how EXIF tags are read from a picture, copied into a newly saved one and turned into
 * display texts. The fixture makes pictures with the imaging kit, adds tags through exiv2, lets
 * the store under test read or write them, and reads the result back through exiv2 as an
 * independent witness. A store must have read a source before WriteTags has anything to copy, and
 * must have built a summary before the summary writers know their file. Plain tests at the end
 * cover the tag table, the value formatter, the shared instance and the encoder lookup without the
 * fixture.
 */
#include "common/photo/ExifSummary.h"

#include "ExifFiles.h"
#include "TempEnv.h"

#include "imaging/GdiplusCodecs.h"
#include "ltfil.h"
#include "ltkrn.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <cstring>
#include <fstream>
#include <regex>
#include <set>

using namespace common;

using glimmora::test::ReadExif;
using glimmora::test::ReadExifBytes;
using glimmora::test::ReadExifType;
using glimmora::test::WriteExif;
namespace fs = std::filesystem;

namespace {

std::u16string U16(const fs::path& p)
{
    const std::string s = p.string();
    std::u16string out;
    // Test paths are ASCII.
    for (char c : s)
        out.push_back(char16_t(static_cast<unsigned char>(c)));
    return out;
}

// A file that cannot be opened gives an empty vector, not an error.
std::vector<uint8_t> FileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The entropy-coded part of a JPEG: everything from the start-of-scan marker on.
std::vector<uint8_t> ScanData(const fs::path& path)
{
    const std::vector<uint8_t> bytes = FileBytes(path);
    // Starting at 2 steps over the two-byte start-of-image marker, and the first FF DA pair found
    // ends the search.
    for (size_t i = 2; i + 1 < bytes.size(); ++i)
        if (bytes[i] == 0xFF && bytes[i + 1] == 0xDA)
            return std::vector<uint8_t>(bytes.begin() + std::ptrdiff_t(i), bytes.end());
    return {};
}

// XP tags are bytes of UTF-16 text; exiv2 reads them from a list of numbers.
std::string XpBytes(const std::u16string& text)
{
    // The low byte comes first: "A" becomes "65 0 ", and the closing "0 0" is the two-byte
    // terminator.
    std::string out;
    for (char16_t c : text)
        out += std::to_string(c & 0xFF) + " " + std::to_string(c >> 8) + " ";
    return out + "0 0";
}

class ExifSummaryTest : public glimmora::test::TempEnvTest {
protected:
    fs::path Dir() const { return root() / "pics"; }
    void SetUp() override
    {
        fs::create_directories(Dir());
        m_store.Clear();
    }

    // A picture written by the kit, optionally with EXIF values added by exiv2.
    fs::path Picture(const std::string& name, int format, int width = 48, int height = 32,
        const std::vector<std::pair<std::string, std::string>>& exif = {})
    {
        const fs::path path = Dir() / name;
        LTBITMAP b;
        // EXPECT is used because gtest's ASSERT macros return without a value, which does not
        // compile in a function that returns a path.
        EXPECT_EQ(LtCreateBitmap(&b, TYPE_CONV, width, height, 24, ORDER_BGR, nullptr, TOP_LEFT), LT_SUCCESS);
        // Here x counts bytes, three to a pixel, while rows are stepped by BytesPerLine because a
        // row may be padded beyond width * 3.
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width * 3; ++x)
                b.Data[size_t(b.BytesPerLine) * y + x] = uint8_t((x * 7 + y * 13) & 0xFF);
        EXPECT_EQ(LtSaveFile(U16(path).c_str(), &b, format, 24, 2, nullptr), LT_SUCCESS);
        if (!exif.empty())
            WriteExif(path, exif);
        return path;
    }

    ExifSummary m_store;
};

// The 6000 x 4000 size matches no picture made here, so a size copied blindly from the source
// shows up at once. Orientation 6 likewise differs from the normal value 1.
const std::vector<std::pair<std::string, std::string>> kCameraExif = {
    { "Exif.Image.Make", "Canon" },
    { "Exif.Image.Model", "EOS 5D" },
    { "Exif.Image.Artist", "김철수" },
    { "Exif.Image.Orientation", "6" },
    { "Exif.Image.DateTime", "2013:01:02 03:04:05" },
    { "Exif.Photo.ExposureTime", "1/250" },
    { "Exif.Photo.FNumber", "56/10" },
    { "Exif.Photo.ISOSpeedRatings", "800" },
    { "Exif.Photo.Flash", "16" },
    { "Exif.Photo.DateTimeOriginal", "2012:11:12 13:14:15" },
    { "Exif.Photo.UserComment", "charset=Unicode 제주도 여행 사진" },
    { "Exif.Photo.PixelXDimension", "6000" },
    { "Exif.Photo.PixelYDimension", "4000" },
    { "Exif.GPSInfo.GPSLatitudeRef", "N" },
    { "Exif.GPSInfo.GPSLatitude", "33/1 29/1 1234/100" },
    { "Exif.GPSInfo.GPSLongitudeRef", "E" },
    { "Exif.GPSInfo.GPSLongitude", "126/1 31/1 5/1" },
};

TEST(ExifKnownTags, TableHasTheFixedOrder)
{
    const auto& table = ExifKnownTags();
    // The table is four runs: positions 0 to 59, 60 to 116, 117 to 147 for GPS and 148 to 187,
    // which is 60 + 57 + 31 + 40 = 188. The checks pin the ends of each run, so an inserted or
    // dropped entry shifts at least one of them.
    ASSERT_EQ(table.size(), 188u);
    EXPECT_EQ(table[0].id, 254u);
    EXPECT_EQ(table[38].id, 306u);
    EXPECT_EQ(table[59].id, 342u);
    EXPECT_EQ(table[60].id, 33434u);
    EXPECT_EQ(table[67].id, 36867u);
    EXPECT_EQ(table[116].id, 42016u);
    EXPECT_EQ(table[117].id, 0u);
    EXPECT_EQ(table[117].group, ExifTagGroup::Gps);
    EXPECT_EQ(table[147].id, 30u);
    EXPECT_EQ(table[148].id, 20488u);
    EXPECT_EQ(table[187].id, 20539u);
    // Uniqueness is tested on id and group together, because GPS ids start at 0 and are numbered
    // separately from the other groups.
    std::set<std::pair<uint32_t, int>> seen;
    for (const auto& t : table)
        EXPECT_TRUE(seen.insert({ t.id, int(t.group) }).second) << t.id;
    EXPECT_EQ(ExifKnownTagPosition(274), 16);
    // 18246 is the rating tag, which the summary can show and write although it has no place in
    // this table.
    EXPECT_EQ(ExifKnownTagPosition(18246), -1);
}

TEST_F(ExifSummaryTest, TagsCarryIntoTheSavedFile)
{
    const fs::path source = Picture("source.jpg", FILE_JPEG, 48, 32, kCameraExif);
    ASSERT_TRUE(m_store.Read(U16(source).c_str()));
    ASSERT_NE(m_store.FindTag(271), nullptr);
    EXPECT_EQ(m_store.FindTag(271)->type, 2);
    EXPECT_EQ(m_store.FindTag(271)->length, 6u); // "Canon" and its zero
    EXPECT_EQ(m_store.FindTag(9999), nullptr);

    // The editor saves a new file without metadata, then copies the tags into it.
    const fs::path saved = Picture("saved.jpg", FILE_JPEG, 20, 10);
    ASSERT_EQ(ReadExif(saved, "Exif.Image.Make"), "<none>");
    // Taken before WriteTags, so the later comparison proves that only the metadata around the
    // compressed data changed.
    const std::vector<uint8_t> scan = ScanData(saved);
    ASSERT_TRUE(m_store.WriteTags(U16(saved).c_str()));

    for (const char* key : { "Exif.Image.Make", "Exif.Image.Model", "Exif.Image.Artist", "Exif.Image.Orientation",
             "Exif.Image.DateTime", "Exif.Photo.ExposureTime", "Exif.Photo.FNumber", "Exif.Photo.ISOSpeedRatings",
             "Exif.Photo.Flash", "Exif.Photo.DateTimeOriginal", "Exif.Photo.UserComment", "Exif.GPSInfo.GPSLatitudeRef",
             "Exif.GPSInfo.GPSLatitude", "Exif.GPSInfo.GPSLongitudeRef", "Exif.GPSInfo.GPSLongitude" }) {
        SCOPED_TRACE(key);
        // Without this check a tag missing from both files would compare equal and pass.
        EXPECT_NE(ReadExif(source, key), "<none>");
        EXPECT_EQ(ReadExif(saved, key), ReadExif(source, key));
        EXPECT_EQ(ReadExifType(saved, key), ReadExifType(source, key));
    }
    EXPECT_EQ(ReadExif(saved, "Exif.Image.Artist"), "김철수");
    // The size tags tell the saved picture's size, not the source's.
    EXPECT_EQ(ReadExif(saved, "Exif.Photo.PixelXDimension"), "20");
    EXPECT_EQ(ReadExif(saved, "Exif.Photo.PixelYDimension"), "10");
    // The compressed picture itself is not touched.
    EXPECT_EQ(ScanData(saved), scan);
    LTBITMAP check;
    EXPECT_EQ(LtLoadFile(U16(saved).c_str(), &check, 24, ORDER_BGR, nullptr, nullptr), LT_SUCCESS);
}

TEST_F(ExifSummaryTest, TiffSourceAndTarget)
{
    const fs::path source = Picture(
        "source.tif", FILE_TIF, 30, 20, { { "Exif.Image.Make", "Nikon" }, { "Exif.Image.Software", "편집기 1.0" } });
    ASSERT_TRUE(m_store.Read(U16(source).c_str()));
    const fs::path saved = Picture("saved.tif", FILE_TIF, 40, 25);
    ASSERT_TRUE(m_store.WriteTags(U16(saved).c_str()));
    EXPECT_EQ(ReadExif(saved, "Exif.Image.Make"), "Nikon");
    EXPECT_EQ(ReadExif(saved, "Exif.Image.Software"), "편집기 1.0");
    // The saved file keeps its own layout: it still decodes at its own size.
    LTBITMAP check;
    ASSERT_EQ(LtLoadFile(U16(saved).c_str(), &check, 24, ORDER_BGR, nullptr, nullptr), LT_SUCCESS);
    EXPECT_EQ(check.Width, 40);
    EXPECT_EQ(check.Height, 25);
}

TEST_F(ExifSummaryTest, DateTimeAloneAlsoBecomesDateTimeOriginal)
{
    const fs::path source
        = Picture("dated.jpg", FILE_JPEG, 16, 16, { { "Exif.Image.DateTime", "2010:09:08 07:06:05" } });
    ASSERT_TRUE(m_store.Read(U16(source).c_str()));
    const ExifTagItem* original = m_store.FindTag(36867);
    ASSERT_NE(original, nullptr);
    // The request for 36867 is answered with the DateTime item, which keeps its own id 306.
    // Callers therefore cannot assume that the returned id is the one they asked for.
    EXPECT_EQ(original->id, 306u);
    const fs::path saved = Picture("saved.jpg", FILE_JPEG);
    ASSERT_TRUE(m_store.WriteTags(U16(saved).c_str()));
    EXPECT_EQ(ReadExif(saved, "Exif.Image.DateTime"), "2010:09:08 07:06:05");
    EXPECT_EQ(ReadExif(saved, "Exif.Photo.DateTimeOriginal"), "2010:09:08 07:06:05");
}

TEST_F(ExifSummaryTest, OnlyJpegAndTiffTakePart)
{
    const fs::path png = Picture("source.png", FILE_PNG, 16, 16, { { "Exif.Image.Make", "Canon" } });
    EXPECT_FALSE(m_store.Read(U16(png).c_str()));
    EXPECT_TRUE(m_store.Items().empty());

    const fs::path plain = Picture("plain.jpg", FILE_JPEG);
    EXPECT_FALSE(m_store.Read(U16(plain).c_str())); // no tag at all
    EXPECT_FALSE(m_store.Read(U16(Dir() / "missing.jpg").c_str()));
    EXPECT_FALSE(m_store.Read(nullptr));

    // A JPEG source saved as BMP: the BMP stays as it was, and the caller learns it.
    const fs::path source = Picture("source.jpg", FILE_JPEG, 16, 16, kCameraExif);
    // The store has to hold tags here, otherwise the refusal below could come from an empty store
    // instead of from the BMP format.
    ASSERT_TRUE(m_store.Read(U16(source).c_str()));
    const fs::path bmp = Picture("saved.bmp", FILE_BMP);
    const std::vector<uint8_t> before = FileBytes(bmp);
    EXPECT_FALSE(m_store.WriteTags(U16(bmp).c_str()));
    EXPECT_EQ(FileBytes(bmp), before);
    EXPECT_FALSE(m_store.WriteTags(U16(Dir() / "missing.jpg").c_str()));
}

TEST_F(ExifSummaryTest, DamagedFilesAreReportedAndLeftAlone)
{
    const fs::path source = Picture("source.jpg", FILE_JPEG, 16, 16, kCameraExif);
    std::vector<uint8_t> bytes = FileBytes(source);
    const char header[] = "Exif\0\0";
    // The literal is seven bytes long with its own terminator, and header + 6 leaves that last
    // zero out of the search.
    auto at = std::search(bytes.begin(), bytes.end(), header, header + 6);
    ASSERT_NE(at, bytes.end());
    // The TIFF data starts right after the six-byte marker. Its own header takes eight bytes, so
    // overwriting 32 bytes from there spoils directory data while the file is still recognised as
    // having EXIF.
    const size_t tiff = size_t(at - bytes.begin()) + 6;
    for (size_t i = tiff + 8; i < tiff + 40; ++i)
        bytes[i] = 0xFF;
    const fs::path damaged = Dir() / "damaged.jpg";
    std::ofstream(damaged, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    m_store.Read(U16(damaged).c_str()); // either answer, but no crash

    // A saved file cut short is not rewritten.
    ASSERT_TRUE(m_store.Read(U16(source).c_str()));
    const fs::path saved = Dir() / "cut.jpg";
    // Forty bytes end long before any picture data, so the file begins like a JPEG but cannot be
    // walked to its scan.
    std::ofstream(saved, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), 40);
    const std::vector<uint8_t> before = FileBytes(saved);
    EXPECT_FALSE(m_store.WriteTags(U16(saved).c_str()));
    EXPECT_EQ(FileBytes(saved), before);
}

TEST_F(ExifSummaryTest, OrientationIsMarkedNormal)
{
    const fs::path source = Picture("turned.jpg", FILE_JPEG, 16, 16, kCameraExif);
    ASSERT_TRUE(m_store.Read(U16(source).c_str()));
    const fs::path saved = Picture("saved.jpg", FILE_JPEG);
    ASSERT_TRUE(m_store.WriteTags(U16(saved).c_str()));
    ASSERT_EQ(ReadExif(saved, "Exif.Image.Orientation"), "6");

    const ExifTagItem* found = m_store.FindTag(274);
    ASSERT_NE(found, nullptr);
    // Working on a copy keeps the type and length of the item read, so just the value has to be
    // replaced. The bytes { 1, 0 } are the short 1, low byte first.
    ExifTagItem upright = *found;
    upright.value = { 1, 0 };
    EXPECT_TRUE(m_store.WriteTag(274, &upright, U16(saved).c_str()));
    EXPECT_EQ(ReadExif(saved, "Exif.Image.Orientation"), "1");
    // Writing one tag must leave the tags copied earlier in place.
    EXPECT_EQ(ReadExif(saved, "Exif.Image.Make"), "Canon");

    EXPECT_FALSE(m_store.WriteTag(274, nullptr, U16(saved).c_str()));
    // The item itself is valid, so this refusal is due to the tag number alone.
    EXPECT_FALSE(m_store.WriteTag(4242, &upright, U16(saved).c_str()));
    const fs::path bmp = Picture("saved.bmp", FILE_BMP);
    EXPECT_FALSE(m_store.WriteTag(274, &upright, U16(bmp).c_str()));
}

TEST_F(ExifSummaryTest, SummaryTexts)
{
    // The values are chosen to need work. The empty original date gives way to the digitized date,
    // 10/1000 is reduced to 1/100, -1/3 is cut to one decimal and 43/10 is shown with two. No
    // pixel size is given, so 48 and 32 have to come from the picture.
    const fs::path path = Picture("summary.jpg", FILE_JPEG, 48, 32,
        {
            { "Exif.Image.Make", "Samsung" },
            { "Exif.Image.Model", "갤럭시" },
            { "Exif.Photo.DateTimeOriginal", "" },
            { "Exif.Photo.DateTimeDigitized", "2014:03:04 05:06:07" },
            { "Exif.Photo.ExposureTime", "10/1000" },
            { "Exif.Photo.FNumber", "18/10" },
            { "Exif.Photo.ExposureBiasValue", "-1/3" },
            { "Exif.Photo.FocalLength", "43/10" },
            { "Exif.Photo.ISOSpeedRatings", "100" },
            { "Exif.Photo.Flash", "24" },
            { "Exif.Image.Rating", "3" },
            { "Exif.Image.XPComment", XpBytes(u"한라산 정상에서") },
            { "Exif.Image.XPKeywords", XpBytes(u"여행;산") },
        });
    ASSERT_TRUE(m_store.BuildSummary(U16(path).c_str(), 0));
    const std::pair<uint32_t, std::u16string> expected[] = {
        { 271, u"Samsung" },
        { 272, u"갤럭시" },
        { 36867, u"2014:03:04 05:06:07" },
        { 33434, u"1/100" },
        { 33437, u"1.8" },
        { 37380, u"-0.3" },
        { 37386, u"4.30" },
        { 34855, u"100" },
        { 40962, u"48" },
        { 40963, u"32" },
        { 37385, u"사용됨" },
        { 18246, u"3" },
        { 40092, u"한라산 정상에서" },
        { 40094, u"여행;산" },
        { 9999, u"" },
    };
    for (const auto& [tag, text] : expected)
        EXPECT_EQ(m_store.GetSummaryText(tag), text) << tag;
    EXPECT_EQ(m_store.GetSummarySlot(kExifSlotPath), U16(path));

    // The two writers change the summary's file.
    EXPECT_TRUE(m_store.WriteSummaryShort(18246, 5));
    EXPECT_EQ(ReadExif(path, "Exif.Image.Rating"), "5");
    EXPECT_TRUE(m_store.WriteSummaryText(40092, u"새 설명"));
    const std::vector<uint8_t> comment = ReadExifBytes(path, "Exif.Image.XPComment");
    // Three syllables and a blank as UTF-16, low byte first: C8 C0 is U+C0C8, and the final two
    // zeros are the terminator the writer adds.
    const std::vector<uint8_t> utf16 = { 0xC8, 0xC0, 0x20, 0x00, 0x24, 0xC1, 0x85, 0xBA, 0, 0 };
    EXPECT_EQ(comment, utf16);
    EXPECT_EQ(ReadExifType(path, "Exif.Image.XPComment"), 1);
}

TEST_F(ExifSummaryTest, SummaryDateFallsBackToTheFileTimeOnlyWhenAsked)
{
    const fs::path path = Picture("nodate.jpg", FILE_JPEG, 10, 10);
    // With 0 a missing date stays empty, and with 1 the file time fills it in. That fallback has
    // dots in the date part, unlike the colons of an EXIF date.
    ASSERT_TRUE(m_store.BuildSummary(U16(path).c_str(), 0));
    EXPECT_EQ(m_store.GetSummaryText(36867), u"");
    EXPECT_EQ(m_store.GetSummaryText(37385), u"정보 없음");
    EXPECT_EQ(m_store.GetSummaryText(40962), u"10");
    ASSERT_TRUE(m_store.BuildSummary(U16(path).c_str(), 1));
    const std::u16string date = m_store.GetSummaryText(36867);
    // std::regex works on char here, and narrowing loses nothing as long as the date is plain
    // digits and punctuation.
    const std::string narrow(date.begin(), date.end());
    EXPECT_TRUE(std::regex_match(narrow, std::regex(R"(\d{4}\.\d\d\.\d\d \d\d:\d\d:\d\d)"))) << narrow;
    EXPECT_FALSE(m_store.BuildSummary(U16(Dir() / "missing.jpg").c_str(), 1));
}

TEST(ExifSummaryTexts, ValuesByTag)
{
    // Builds the eight bytes of a rational, numerator first and each half low byte first: 1/250
    // gives 01 00 00 00 FA 00 00 00. The cast to uint32_t makes the shifts of a negative numerator
    // well defined, so -2 becomes FE FF FF FF.
    auto rational = [](int32_t n, int32_t d) {
        std::vector<uint8_t> v(8);
        for (int i = 0; i < 4; ++i) {
            v[size_t(i)] = uint8_t(uint32_t(n) >> (8 * i));
            v[size_t(4 + i)] = uint8_t(uint32_t(d) >> (8 * i));
        }
        return v;
    };
    auto shortValue = [](uint16_t v) { return std::vector<uint8_t> { uint8_t(v), uint8_t(v >> 8) }; };
    // Each row is tag, EXIF type, raw bytes and expected text. Exposure time keeps fractions below
    // one second but drops them above, so 15/10 reads "1", and 0/0 also reads "1". For the
    // f-number a zero denominator gives no text. The bytes 40 42 0F 00 are 0x000F4240, or 1000000.
    // Tag 305 holds valid text but has no summary entry, so it yields an empty string.
    const struct {
        uint32_t tag;
        uint16_t type;
        std::vector<uint8_t> value;
        std::u16string text;
    } cases[] = {
        { 33434, 5, rational(1, 250), u"1/250" },
        { 33434, 5, rational(2, 1), u"2" },
        { 33434, 5, rational(0, 0), u"1" },
        { 33434, 5, rational(15, 10), u"1" },
        { 33437, 5, rational(28, 10), u"2.8" },
        { 33437, 5, rational(28, 0), u"" },
        { 37380, 10, rational(-2, 3), u"-0.7" },
        { 37386, 5, rational(35, 1), u"35.00" },
        { 34855, 3, shortValue(64), u"64" },
        { 40962, 4, { 0x40, 0x42, 0x0F, 0x00 }, u"1000000" },
        { 37385, 3, shortValue(0), u"사용되지 않음" },
        { 37385, 3, shortValue(16), u"사용되지 않음" },
        { 37385, 3, shortValue(1), u"사용됨" },
        { 37385, 3, shortValue(95), u"사용됨" },
        { 37385, 3, shortValue(2), u"정보 없음" },
        { 34850, 3, shortValue(5), u"Creative program" },
        { 34850, 3, shortValue(1), u"수동" },
        { 34850, 3, shortValue(9), u"" },
        { 271, 2, { 'A', 'B', 0 }, u"AB" },
        { 271, 2, { 0xB1, 0xE8 }, u"김" }, // code page 949
        { 33437, 5, { 1, 2, 3 }, u"" }, // too short to be a rational
        { 305, 2, { 'x', 0 }, u"" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        EXPECT_EQ(ExifSummary::ValueText(c.tag, c.type, c.value), c.text);
    }
    // The lookup replaces the built-in texts by key, and the exposure program number becomes the
    // end of its key, as in EXIFINFO_EXPPROG_3. It is static state shared by all stores, so it
    // must be reset below or later tests would get bracketed keys.
    ExifSummary::SetTextLookup([](const char16_t* key) { return u"[" + std::u16string(key) + u"]"; });
    EXPECT_EQ(ExifSummary::ValueText(37385, 3, shortValue(1)), u"[EXIFINFO_USE]");
    EXPECT_EQ(ExifSummary::ValueText(34850, 3, shortValue(3)), u"[EXIFINFO_EXPPROG_3]");
    ExifSummary::SetTextLookup(nullptr);
}

TEST(ExifSummaryInstance, MadeOnceAndReleased)
{
    ExifSummary* first = GetExifSummary();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GetExifSummary(), first);
    ReleaseExifSummary();
    // The new pointer is not compared with the old one, since the allocator may hand out the same
    // address again.
    EXPECT_NE(GetExifSummary(), nullptr);
    ReleaseExifSummary();
}

TEST(EncoderClsid, ExactMimeTypeOnly)
{
    // Registration comes first because the lookup searches the registered encoders. It returns an
    // index from 0 up, or -1 when nothing matches.
    imaging::RegisterGdiplusCodecs();
    CLSID jpeg {}, png {};
    const int j = GetEncoderClsid(u"image/jpeg", &jpeg);
    const int p = GetEncoderClsid(u"image/png", &png);
    EXPECT_GE(j, 0);
    EXPECT_GE(p, 0);
    EXPECT_NE(j, p);
    EXPECT_NE(std::memcmp(&jpeg, &png, sizeof(CLSID)), 0);
    // Neither a difference in case nor a mere prefix counts as a match.
    EXPECT_EQ(GetEncoderClsid(u"image/JPEG", nullptr), -1);
    EXPECT_EQ(GetEncoderClsid(u"image/jp", nullptr), -1);
    EXPECT_EQ(GetEncoderClsid(nullptr, nullptr), -1);
}

} // namespace
