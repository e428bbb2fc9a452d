/*
 * Writes small JPEGs with chosen EXIF values, loads them through the bitmap classes and checks the
 * texts and shot dates that come out. A load from memory builds the texts when its last argument
 * is 1, and the bitmap keeps them for later queries by tag. The shot date takes another route: it
 * is read from the file when asked for, so it needs a path and a file that is still intact.
 * Further tests call the formatter, the tag table and the date parser directly, without a picture.
 */
#include "content/bitmap/CZPGdiplusBitmap.h"
#include "content/bitmap/CZPLeadBitmap.h"
#include "content/bitmap/ZPExifTexts.h"
#include "BitmapFiles.h"

#include "ExifFiles.h"
#include "TempEnv.h"

#include "imaging/GdiplusCodecs.h"
#include "ltfil.h"
#include "stringapiset.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

using namespace content;

using namespace bitmap_test;
using glimmora::test::WriteExif;
namespace fs = std::filesystem;

namespace {

// The text for a value that is absent or means nothing, such as an ISO speed of 0. It differs from
// an untouched buffer, which tells that no text was given at all.
constexpr const char16_t* kNoInfo = u"정보 없음";

// The decimal tag numbers of the TIFF and EXIF standards, passed as they are to GetExifText.
enum Tag : uint32_t {
    kMake = 271,
    kModel = 272,
    kDateTime = 306,
    kExposureTime = 33434,
    kFNumber = 33437,
    kIsoSpeed = 34855,
    kDateTimeOriginal = 36867,
    kDateTimeDigitized = 36868,
    kExposureBias = 37380,
    kFlash = 37385,
    kFocalLength = 37386,
    kPixelWidth = 40962,
    kPixelHeight = 40963,
};

// Thirteen tags for twelve texts: kDateTime and kDateTimeOriginal read the same entry.
constexpr uint32_t kAllTags[] = { kMake, kModel, kExposureTime, kFNumber, kExposureBias, kFocalLength, kIsoSpeed,
    kFlash, kDateTime, kDateTimeOriginal, kDateTimeDigitized, kPixelWidth, kPixelHeight };

std::u16string TextOf(IZPBitmap& b, uint32_t tag, int length = 260)
{
    // The buffer is filled with '#' and is 8 longer than the length passed on, so a call that
    // writes nothing can be told from one that writes an empty text.
    std::u16string buffer(size_t(length) + 8, u'#');
    b.GetExifText(&tag, buffer.data(), &length);
    // Without a terminator the whole buffer comes back: 268 '#' for the default length of 260.
    return buffer.substr(0, buffer.find(u'\0'));
}

std::vector<uint8_t> FileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

class ExifTextsTest : public glimmora::test::TempEnvTest {
protected:
    fs::path Dir() const { return root() / "pics"; }
    void SetUp() override
    {
        // The codecs have to be registered before a GDI+ bitmap can load a file, as the shot date
        // test does.
        imaging::RegisterGdiplusCodecs();
        fs::create_directories(Dir());
    }

    // A 40 x 30 JPEG with the given EXIF values.
    fs::path Photo(const std::string& name, const std::vector<std::pair<std::string, std::string>>& exif)
    {
        const fs::path path = Dir() / name;
        LTBITMAP b = Marked(40, 30);
        // The picture comes first, since WriteExif adds its values to an existing file.
        EXPECT_TRUE(Write(path, b, FILE_JPEG, 24));
        // An empty list leaves the JPEG with no EXIF values from the test, which the tests for
        // missing data use.
        if (!exif.empty())
            WriteExif(path, exif);
        return path;
    }

    // Loads the file's bytes from memory with the EXIF texts.
    static void LoadWithTexts(CZPLeadBitmap& b, const fs::path& path)
    {
        const std::vector<uint8_t> bytes = FileBytes(path);
        // The last 1 asks for the EXIF texts. A failed ASSERT leaves just this helper, so the
        // calling test goes on with an empty bitmap.
        ASSERT_TRUE(b.LoadFromMemory(bytes.data(), int(bytes.size()), 1, 1));
    }
};

TEST_F(ExifTextsTest, CameraExposureAndDatesBecomeTheTwelveTexts)
{
    const fs::path path = Photo("camera.jpg",
        {
            { "Exif.Image.Make", "Canon" },
            { "Exif.Image.Model", "갤럭시 카메라 K1" },
            { "Exif.Photo.ExposureTime", "10/1000" },
            { "Exif.Photo.FNumber", "28/10" },
            { "Exif.Photo.ExposureBiasValue", "-2/3" },
            { "Exif.Photo.FocalLength", "501/10" },
            { "Exif.Photo.ISOSpeedRatings", "400" },
            { "Exif.Photo.Flash", "1" },
            { "Exif.Photo.DateTimeOriginal", "2012:05:06 07:08:09" },
            { "Exif.Photo.DateTimeDigitized", "2012:05:07 10:11:12" },
            { "Exif.GPSInfo.GPSLatitudeRef", "N" },
            { "Exif.GPSInfo.GPSLatitude", "37/1 33/1 0/1" },
        });
    CZPLeadBitmap b;
    LoadWithTexts(b, path);
    // Each kind of number has its own form: 28/10 gives one decimal (2.8), -2/3 is rounded to
    // -0.7, and 501/10 gives two decimals (50.10). No pixel size was written, so 40 and 30 come
    // from the picture itself, and kDateTime shows the original date.
    const std::map<uint32_t, std::u16string> expected {
        { kMake, u"Canon" },
        { kModel, u"갤럭시 카메라 K1" },
        { kExposureTime, u"1/100" },
        { kFNumber, u"2.8" },
        { kExposureBias, u"-0.7" },
        { kFocalLength, u"50.10" },
        { kIsoSpeed, u"400" },
        { kFlash, u"사용됨" },
        { kDateTime, u"2012:05:06 07:08:09" },
        { kDateTimeOriginal, u"2012:05:06 07:08:09" },
        { kDateTimeDigitized, u"2012:05:07 10:11:12" },
        { kPixelWidth, u"40" },
        { kPixelHeight, u"30" },
    };
    for (const auto& [tag, text] : expected) {
        SCOPED_TRACE(tag);
        EXPECT_EQ(TextOf(b, tag), text);
    }
}

TEST_F(ExifTextsTest, ExposureTimeIsReducedByTensOnly)
{
    // Both parts lose a factor of ten for as long as both can: 100/1000 goes to 10/100 and then
    // 1/10. 25/10 stays, although 5 divides both.
    const struct {
        const char* value;
        const char16_t* text;
    } cases[] = {
        { "10/1000", u"1/100" }, { "1/60", u"1/60" }, { "30/10", u"3/1" }, { "100/1000", u"1/10" },
        { "25/10", u"25/10" }, { "0/1", u"0/1" }, { "1/0", kNoInfo }, // a zero denominator means nothing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const fs::path path = Photo("exposure.jpg", { { "Exif.Photo.ExposureTime", c.value } });
        CZPLeadBitmap b;
        LoadWithTexts(b, path);
        EXPECT_EQ(TextOf(b, kExposureTime), c.text);
    }
}

TEST_F(ExifTextsTest, FlashAndIsoTexts)
{
    // The lowest bit says whether the flash fired and the other bits are ignored: 25 is 11001 in
    // binary and counts as used, 16 is 10000 and doesn't. An empty value counts as absent.
    const struct {
        const char* flash;
        const char16_t* text;
    } flashes[] = {
        { "", kNoInfo }, { "0", u"사용되지 않음" }, { "1", u"사용됨" }, { "25", u"사용됨" },
        { "16", u"사용되지 않음" }, // not fired, flash forced off
    };
    for (const auto& c : flashes) {
        SCOPED_TRACE(c.flash);
        const fs::path path = Photo("flash.jpg", { { "Exif.Photo.Flash", c.flash } });
        CZPLeadBitmap b;
        LoadWithTexts(b, path);
        EXPECT_EQ(TextOf(b, kFlash), c.text);
    }
    // An ISO speed of 0 is treated like a missing one and not shown as "0".
    const fs::path zeroIso = Photo("iso.jpg", { { "Exif.Photo.ISOSpeedRatings", "0" } });
    CZPLeadBitmap b;
    LoadWithTexts(b, zeroIso);
    EXPECT_EQ(TextOf(b, kIsoSpeed), kNoInfo);
}

TEST_F(ExifTextsTest, PhotoWithoutExifShowsNoInfoButItsSize)
{
    const fs::path path = Photo("plain.jpg", {});
    CZPLeadBitmap b;
    LoadWithTexts(b, path);
    for (uint32_t tag : kAllTags) {
        SCOPED_TRACE(tag);
        // The two size texts don't depend on EXIF, so they are there for every JPEG loaded with
        // texts.
        if (tag == kPixelWidth || tag == kPixelHeight)
            EXPECT_EQ(TextOf(b, tag), tag == kPixelWidth ? u"40" : u"30");
        else
            EXPECT_EQ(TextOf(b, tag), kNoInfo);
    }
}

TEST_F(ExifTextsTest, WithoutTheBlockOrForOtherTagsTheBufferStaysAsItIs)
{
    const fs::path path = Photo("make.jpg", { { "Exif.Image.Make", "Maker" } });
    const std::vector<uint8_t> bytes = FileBytes(path);

    CZPLeadBitmap without;
    // The last argument is 0, so no texts are built and a query has nothing to write.
    ASSERT_TRUE(without.LoadFromMemory(bytes.data(), int(bytes.size()), 1, 0));
    // Loading by path doesn't build them either, so the buffer below must still be untouched.
    ASSERT_TRUE(without.LoadFile(bitmap_test::U16(path).c_str(), 1));
    EXPECT_EQ(TextOf(without, kMake), std::u16string(268, u'#'));

    CZPLeadBitmap with;
    ASSERT_TRUE(with.LoadFromMemory(bytes.data(), int(bytes.size()), 1, 1));
    // An unknown tag leaves the buffer alone even when texts exist; the no-info text is kept for
    // known tags.
    EXPECT_EQ(TextOf(with, 999), std::u16string(268, u'#'));
    EXPECT_EQ(TextOf(with, kMake), u"Maker");
    // A later load without the flag keeps the texts made before.
    ASSERT_TRUE(with.LoadFromMemory(bytes.data(), int(bytes.size()), 1, 0));
    // The texts therefore belong to the last load that asked for them, which need not be the
    // picture now in the bitmap.
    EXPECT_EQ(TextOf(with, kMake), u"Maker");
    // Null arguments answer the buffer and touch nothing.
    uint32_t tag = kMake;
    int length = 10;
    // The buffer pointer is the return value in each case, so a null buffer gives null.
    EXPECT_EQ(with.GetExifText(nullptr, nullptr, &length), nullptr);
    char16_t one[4] = u"abc";
    EXPECT_EQ(with.GetExifText(&tag, one, nullptr), one);
    EXPECT_EQ(std::u16string(one), u"abc");
}

TEST_F(ExifTextsTest, ShortBuffersGetATerminatedCut)
{
    const fs::path path = Photo("cut.jpg", { { "Exif.Image.Make", "Maker" } });
    CZPLeadBitmap b;
    LoadWithTexts(b, path);
    // The length counts the terminator: 3 leaves room for "Ma", 5 for "Make", and 6 is the first
    // to hold all of "Maker".
    const struct {
        int length;
        const char16_t* text;
    } cases[] = { { 1, u"" }, { 3, u"Ma" }, { 5, u"Make" }, { 6, u"Maker" } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        EXPECT_EQ(TextOf(b, kMake, c.length), c.text);
    }
}

TEST_F(ExifTextsTest, LongAndKoreanTextsAreCutAtACharacter)
{
    const std::string longAscii(300, 'x');
    std::string longKorean;
    for (int i = 0; i < 200; ++i)
        longKorean += "한"; // two bytes each in code page 949
    const fs::path path
        = Photo("long.jpg", { { "Exif.Image.Make", longAscii }, { "Exif.Image.Model", "x" + longKorean } });
    CZPLeadBitmap b;
    LoadWithTexts(b, path);
    // 300 characters are cut to 259, which leaves one place for the terminator.
    EXPECT_EQ(TextOf(b, kMake), std::u16string(259, u'x'));
    // "x" and 129 double-byte characters fill 259 bytes exactly.
    EXPECT_EQ(TextOf(b, kModel), u"x" + std::u16string(129, u'한'));

    // A make in code page 949 (an older Korean writer) is kept as it is.
    char korean949[16] {};
    // The -1 makes the call convert and count the terminator too, so a result of 1 would mean an
    // empty text.
    const int n = WideCharToMultiByte(949, 0, u"삼성", -1, korean949, int(sizeof(korean949)), nullptr, nullptr);
    ASSERT_GT(n, 1);
    const fs::path ansi = Photo("ansi.jpg", { { "Exif.Image.Make", korean949 } });
    CZPLeadBitmap a;
    LoadWithTexts(a, ansi);
    EXPECT_EQ(TextOf(a, kMake), u"삼성");
}

TEST_F(ExifTextsTest, DamagedExifGivesNoInfoWithoutACrash)
{
    const fs::path path = Photo("damaged.jpg",
        { { "Exif.Image.Make", "Maker" }, { "Exif.Photo.FNumber", "28/10" }, { "Exif.Photo.Flash", "1" } });
    std::vector<uint8_t> bytes = FileBytes(path);
    // Find the EXIF header and wreck the IFD that follows it: huge counts and offsets.
    const char header[] = "Exif\0\0";
    // Searches for six bytes, "Exif" and two zeros; the array's own terminator is a seventh and
    // must stay out of the search.
    auto at = std::search(bytes.begin(), bytes.end(), header, header + 6);
    ASSERT_NE(at, bytes.end());
    const size_t tiff = size_t(at - bytes.begin()) + 6;
    // The first 8 bytes, the TIFF header with the offset of the first directory, stay intact. The
    // reader is thus led into the damaged directory and doesn't stop at the header.
    for (size_t i = tiff + 8; i < tiff + 60 && i < bytes.size(); ++i)
        bytes[i] = 0xFF;
    CZPLeadBitmap b;
    // Either outcome is accepted. If the picture still loads, the damaged values must read as
    // missing.
    if (b.LoadFromMemory(bytes.data(), int(bytes.size()), 1, 1)) {
        EXPECT_EQ(TextOf(b, kFNumber), kNoInfo);
        EXPECT_EQ(TextOf(b, kFlash), kNoInfo);
    }
    // A buffer cut inside the EXIF block.
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + std::ptrdiff_t(tiff + 20));
    CZPLeadBitmap c;
    EXPECT_FALSE(c.LoadFromMemory(cut.data(), int(cut.size()), 1, 1));
}

TEST(ExifTexts, FormatsWithoutExifTextsGetNoInfoEverywhere)
{
    int reads = 0;
    // Stands in for the file's comments and counts the requests. It would deliver "x" for each, so
    // a text built from it would show up in the entries.
    const ZPCommentReader reader = [&reads](int) {
        ++reads;
        return std::vector<uint8_t> { 'x', 0 };
    };
    for (int format : { 91, 92, 321 }) {
        SCOPED_TRACE(format);
        ZPExifTexts texts;
        FillExifTexts(texts, format, reader, 10, 20);
        // The entries hold code page 949 bytes, so the expected text is converted before it is
        // compared.
        char noInfo[32] {};
        WideCharToMultiByte(949, 0, kNoInfo, -1, noInfo, int(sizeof(noInfo)), nullptr, nullptr);
        // This covers the size entries too: 10 and 20 were passed in, yet they don't appear for
        // these formats.
        for (const auto& entry : texts.entries)
            EXPECT_STREQ(entry, noInfo);
    }
    // The format alone settles the result, so the reader must not be called even once.
    EXPECT_EQ(reads, 0);
}

TEST(ExifTexts, TagTable)
{
    // 306 and 36867 share index 8, so thirteen tags fill the indexes 0 to 11. A tag outside the
    // table, 0 included, gives -1.
    const std::pair<uint32_t, int> rows[]
        = { { 271, 0 }, { 272, 1 }, { 33434, 2 }, { 33437, 3 }, { 37380, 4 }, { 37386, 5 }, { 34855, 6 }, { 37385, 7 },
              { 306, 8 }, { 36867, 8 }, { 36868, 9 }, { 40962, 10 }, { 40963, 11 }, { 999, -1 }, { 0, -1 } };
    for (const auto& [tag, index] : rows)
        EXPECT_EQ(ExifTextIndexForTag(tag), index) << tag;
}

TEST(ShotDate, DateRule)
{
    // Fields are stored and checked from the year on, and parsing stops at the first bad one. The
    // bad number stays and the later fields remain 0: month 13 leaves { day 0, month 13, year 2012
    // }. Years 1970 to 3000 pass. Positions are fixed, so in "2012:5:06" the month reads as "5:"
    // and is no number.
    const struct {
        const char16_t* text;
        BOOL result;
        ZPDateTime fields; // second, minute, hour, day, month, year
    } cases[] = {
        { u"2012:05:06 07:08:09", 1, { 9, 8, 7, 6, 5, 2012 } },
        { u"1970:01:01 00:00:00", 1, { 0, 0, 0, 1, 1, 1970 } },
        { u"3000:12:31 99:99:99", 1, { 99, 99, 99, 31, 12, 3000 } }, // time is not range-checked
        { u"2012:13:01 10:00:00", 0, { 0, 0, 0, 0, 13, 2012 } },
        // Each limit and one step past it.
        { u"2012:00:01 10:00:00", 0, { 0, 0, 0, 0, 0, 2012 } },
        { u"2012:12:00 10:00:00", 0, { 0, 0, 0, 0, 12, 2012 } },
        { u"3001:01:01 00:00:00", 0, { 0, 0, 0, 0, 0, 3001 } },
        { u"2012:01:31 00:00:00", 1, { 0, 0, 0, 31, 1, 2012 } },
        { u"1969:01:01 00:00:00", 0, { 0, 0, 0, 0, 0, 1969 } },
        { u"2012:05:32 10:00:00", 0, { 0, 0, 0, 32, 5, 2012 } },
        { u"2012:5:06 07:08:09", 0, { 0, 0, 0, 0, 0, 2012 } },
        { u"2012:05:06 07:08", 0, { 0, 8, 7, 6, 5, 2012 } },
        { u"20a2:05:06 07:08:09", 0, {} },
        { u"", 0, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
        // Starts out zeroed, which the expected zeros for fields never reached depend on.
        ZPDateTime d;
        EXPECT_EQ(ParseShotDate(c.text, &d), c.result);
        EXPECT_EQ(d.year, c.fields.year);
        EXPECT_EQ(d.month, c.fields.month);
        EXPECT_EQ(d.day, c.fields.day);
        EXPECT_EQ(d.hour, c.fields.hour);
        EXPECT_EQ(d.minute, c.fields.minute);
        EXPECT_EQ(d.second, c.fields.second);
    }
}

TEST_F(ExifTextsTest, ShotDateFallsBackThroughTheDateComments)
{
    // A later date is tried when the original is all zeros or too short. A full-length date with
    // month 13 is different: it ends the search, so 2012 and 13 are reported with result 0
    // although a good DateTime follows.
    const struct {
        const char* name;
        std::vector<std::pair<std::string, std::string>> exif;
        BOOL result;
        int32_t year, month, day;
    } cases[] = {
        { "original.jpg",
            { { "Exif.Photo.DateTimeOriginal", "2011:02:03 04:05:06" },
                { "Exif.Photo.DateTimeDigitized", "2012:01:01 00:00:00" } },
            1, 2011, 2, 3 },
        { "zeros.jpg",
            { { "Exif.Photo.DateTimeOriginal", "0000:00:00 00:00:00" },
                { "Exif.Photo.DateTimeDigitized", "2012:07:08 09:10:11" } },
            1, 2012, 7, 8 },
        { "short.jpg",
            { { "Exif.Photo.DateTimeOriginal", "2011:02:03" }, { "Exif.Image.DateTime", "2013:04:05 06:07:08" } }, 1,
            2013, 4, 5 },
        { "null.jpg", { { "Exif.Photo.DateTimeOriginal", "(null)" } }, 0, 0, 0, 0 },
        { "month.jpg",
            { { "Exif.Photo.DateTimeOriginal", "2012:13:01 10:00:00" },
                { "Exif.Image.DateTime", "2013:04:05 06:07:08" } },
            0, 2012, 13, 0 },
        { "none.jpg", {}, 0, 0, 0, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = Photo(c.name, c.exif);
        ZPDateTime f;
        EXPECT_EQ(ShotDateOfFile(U16(path).c_str(), &f), c.result); // the file alone, no bitmap
        EXPECT_EQ(f.year, c.year);
        EXPECT_EQ(f.month, c.month);
        CZPLeadBitmap b;
        ZPDateTime d;
        // An empty bitmap answers 0 before any file is looked at.
        EXPECT_EQ(b.GetShotDateTime(&d), 0); // no pixels yet
        ASSERT_TRUE(b.LoadFile(U16(path).c_str(), 1));
        EXPECT_EQ(b.GetShotDateTime(&d), c.result);
        EXPECT_EQ(d.year, c.year);
        EXPECT_EQ(d.month, c.month);
        EXPECT_EQ(d.day, c.day);

        // The GDI+ bitmap has to give the same answer for the same file.
        CZPGdiplusBitmap g;
        ZPDateTime gd;
        ASSERT_TRUE(g.LoadFile(U16(path).c_str(), 0));
        EXPECT_EQ(g.GetShotDateTime(&gd), c.result);
        EXPECT_EQ(gd.year, c.year);
    }
}

TEST_F(ExifTextsTest, ShotDateNeedsAPath)
{
    const fs::path path = Photo("memory.jpg", { { "Exif.Photo.DateTimeOriginal", "2011:02:03 04:05:06" } });
    const std::vector<uint8_t> bytes = FileBytes(path);
    CZPLeadBitmap b;
    // A load from memory leaves no path, so there is no shot date even though the EXIF texts were
    // built with the original date among them.
    ASSERT_TRUE(b.LoadFromMemory(bytes.data(), int(bytes.size()), 1, 1));
    ZPDateTime d;
    EXPECT_EQ(b.GetShotDateTime(&d), 0);
    EXPECT_EQ(b.GetShotDateTime(nullptr), 0);
    // Null or empty paths, a null result pointer and a missing file all answer 0.
    EXPECT_EQ(ShotDateOfFile(nullptr, &d), 0);
    EXPECT_EQ(ShotDateOfFile(u"", &d), 0);
    EXPECT_EQ(ShotDateOfFile(U16(path).c_str(), nullptr), 0);
    EXPECT_EQ(ShotDateOfFile(U16(path.parent_path() / "missing.jpg").c_str(), &d), 0);
    // The file was replaced by one without metadata after loading.
    ASSERT_TRUE(b.LoadFile(U16(path).c_str(), 1));
    // The stream is a temporary, so the file is written and closed by the end of this statement.
    // The bitmap still has its pixels and path; the 0 that follows shows that the date is read
    // from the disk on each call and not kept from the load.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << "not a picture";
    EXPECT_EQ(b.GetShotDateTime(&d), 0);
}

} // namespace
