/*
 * Tests how the imaging kit reads, writes and carries over the metadata of picture files, mainly
 * EXIF in JPEGs. A test makes a JPEG in the temporary directory, usually edits its tags through
 * exiv2 or the kit, runs the kit on it and checks the outcome by reading the file again. Using
 * exiv2 on one side keeps a mistake shared by the kit's reader and writer from cancelling out.
 * Comments waiting for the next save are state outside any file or bitmap, so the fixture clears
 * them after each test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

#include "TempEnv.h"
#include "TestImages.h"
#include "ltfil.h"

using namespace imaging_test;
namespace fs = std::filesystem;

namespace {

class MetadataTest : public glimmora::test::TempEnvTest {
protected:
    // LtSetComment takes neither a file nor a bitmap, so what it sets outlives the test that set
    // it. googletest calls TearDown after a failed assertion too, so the values can't leak into a
    // later test's save.
    void TearDown() override { LtClearComments(); }

    // Saves a gradient of the given size as a 24-bit JPEG. A failed save is only recorded, since a
    // function returning a path can't use a fatal assertion; the test then goes on with a path
    // that may not exist.
    fs::path Jpeg(const std::string& name, int32_t w = 64, int32_t h = 48)
    {
        const fs::path p = tempDir() / name;
        LTBITMAP b = Gradient(w, h);
        EXPECT_EQ(LtSaveFile(U16(p).c_str(), &b, FILE_JPEG, 24, 2, nullptr), LT_SUCCESS);
        return p;
    }

    // Metadata written by exiv2 itself, so the kit's reading is checked against another writer.
    static void Tag(const fs::path& p, std::function<void(Exiv2::ExifData&)> edit)
    {
        auto image = Exiv2::ImageFactory::open(p.string());
        // The metadata must be read before the edit, because writeMetadata stores the whole set
        // held in memory: without this step the tags already in the file would be lost.
        image->readMetadata();
        edit(image->exifData());
        image->writeMetadata();
    }

    static Exiv2::ExifData Exif(const fs::path& p)
    {
        auto image = Exiv2::ImageFactory::open(p.string());
        image->readMetadata();
        // Returned by value, as the image that owns the data is destroyed when this function ends.
        return image->exifData();
    }
};

// The zero in the middle and the bytes above 0x7F make sure the note is carried as 11 raw bytes;
// code that treated it as text would stop after five.
const uint8_t kMakerNote[] = { 'M', 'a', 'k', 'e', 'r', 0, 1, 2, 3, 0xFE, 0xFF };

} // namespace

TEST_F(MetadataTest, TagsWrittenAreReadBackAndOthersKept)
{
    const fs::path p = Jpeg("tags.jpg");
    Tag(p, [](Exiv2::ExifData& exif) {
        Exiv2::DataValue note(kMakerNote, sizeof kMakerNote);
        exif["Exif.Photo.MakerNote"] = note;
        exif["Exif.Image.Software"] = "first";
    });
    // Values are raw bytes in little-endian order, and the type is the TIFF number: 2 for text
    // with its ending zero, 3 for a 16-bit number, 5 for pairs of 32-bit numbers.
    auto tag = [](uint16_t id, int group, uint16_t type, std::vector<uint8_t> value) {
        LTEXIFTAG t;
        t.Id = id;
        t.Group = group;
        t.Type = type;
        t.Value = std::move(value);
        return t;
    };
    // In the exposure time 0xE8, 3 is 0x03E8 = 1000. The latitude is three fractions, 37/1, 30/1
    // and 0/1, for degrees, minutes and seconds.
    const std::vector<LTEXIFTAG> tags = {
        tag(271, EXIF_GROUP_IMAGE, 2, { 'K', 'a', 'm', 0 }),
        tag(33434, EXIF_GROUP_PHOTO, 5, { 10, 0, 0, 0, 0xE8, 3, 0, 0 }), // 10/1000
        tag(34855, EXIF_GROUP_PHOTO, 3, { 200, 0 }),
        tag(1, EXIF_GROUP_GPS, 2, { 'N', 0 }),
        tag(2, EXIF_GROUP_GPS, 5, { 37, 0, 0, 0, 1, 0, 0, 0, 30, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0 }),
    };
    ASSERT_EQ(LtWriteExifTags(U16(p).c_str(), tags), LT_SUCCESS);

    const Exiv2::ExifData exif = Exif(p);
    EXPECT_EQ(exif.findKey(Exiv2::ExifKey("Exif.Image.Make"))->toString(), "Kam");
    EXPECT_EQ(exif.findKey(Exiv2::ExifKey("Exif.Photo.ExposureTime"))->toRational().second, 1000);
    // Index 1 picks the second fraction, the minutes, so this also proves that all parts were
    // written in order.
    EXPECT_EQ(exif.findKey(Exiv2::ExifKey("Exif.GPSInfo.GPSLatitude"))->toRational(1).first, 30);
    // Software and the maker note were not in the list passed to LtWriteExifTags, so they must
    // come through the rewrite unchanged.
    EXPECT_EQ(exif.findKey(Exiv2::ExifKey("Exif.Image.Software"))->toString(), "first");
    auto note = exif.findKey(Exiv2::ExifKey("Exif.Photo.MakerNote"));
    ASSERT_NE(note, exif.end());
    std::vector<uint8_t> noteBytes(size_t(note->size()));
    note->copy(noteBytes.data(), Exiv2::littleEndian);
    EXPECT_EQ(noteBytes, std::vector<uint8_t>(std::begin(kMakerNote), std::end(kMakerNote)));

    std::vector<LTEXIFTAG> read;
    ASSERT_EQ(LtReadExifTags(U16(p).c_str(), read), LT_SUCCESS);
    // Looks up by number and group together, because a number such as 1 or 2 has its meaning only
    // within its group. The pointer leads into read, so read must not change while it is in use.
    auto find = [&](uint16_t id, int group) -> const LTEXIFTAG* {
        for (const LTEXIFTAG& t : read)
            if (t.Id == id && t.Group == group)
                return &t;
        return nullptr;
    };
    for (const LTEXIFTAG& t : tags) {
        SCOPED_TRACE(t.Id);
        const LTEXIFTAG* back = find(t.Id, t.Group);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->Type, t.Type);
        // An exact match of bytes means the fraction 10/1000 is neither reduced nor reordered on
        // its way through the file.
        EXPECT_EQ(back->Value, t.Value);
    }
    // The picture is still a readable JPEG of the same size.
    LTFILEINFO info;
    ASSERT_EQ(LtFileInfo(U16(p).c_str(), &info, 0, nullptr), LT_SUCCESS);
    EXPECT_EQ(info.Width, 64);
}

TEST_F(MetadataTest, OrientationDecidesTheShownSize)
{
    const fs::path p = Jpeg("turned.jpg", 40, 30);
    // The same file is rewritten on each pass, so an existing orientation has to be replaced, not
    // just added.
    for (int o = 1; o <= 8; ++o) {
        SCOPED_TRACE(o);
        ASSERT_EQ(LtWriteFileOrientation(U16(p).c_str(), o), LT_SUCCESS);
        EXPECT_EQ(LtReadFileOrientation(U16(p).c_str()), o);
        LTBITMAP b;
        LTFILEINFO info;
        ASSERT_EQ(LtLoadFile(U16(p).c_str(), &b, 24, ORDER_BGR, nullptr, &info), LT_SUCCESS);
        // The file information gives the stored width, 40 throughout; only the display width
        // changes to 30 from orientation 5 up.
        EXPECT_EQ(info.Width, 40);
        EXPECT_EQ(b.ViewPerspective, o);
        EXPECT_EQ(LtDisplayWidth(&b), o >= 5 ? 30 : 40);
        // Cleared orientation in the record passed in: the pixels as stored.
        LTFILEINFO upright;
        // The record is input here as well as output: with the format and orientation filled in,
        // the load takes TOP_LEFT from it instead of the tag in the file.
        upright.Format = FILE_JPEG;
        upright.ViewPerspective = TOP_LEFT;
        ASSERT_EQ(LtLoadFile(U16(p).c_str(), &b, 24, ORDER_BGR, nullptr, &upright), LT_SUCCESS);
        EXPECT_EQ(b.ViewPerspective, TOP_LEFT);
    }
    const fs::path png = tempDir() / "x.png";
    LTBITMAP b = Gradient(4, 4);
    ASSERT_EQ(LtSaveFile(U16(png).c_str(), &b, FILE_PNG, 24, 6, nullptr), LT_SUCCESS);
    // A file without an orientation tag counts as upright, so callers need no special case for it.
    EXPECT_EQ(LtReadFileOrientation(U16(png).c_str()), TOP_LEFT);
    const fs::path bmp = tempDir() / "x.bmp";
    ASSERT_EQ(LtSaveFile(U16(bmp).c_str(), &b, FILE_BMP, 24, 0, nullptr), LT_SUCCESS);
    // BMP has no place for the tag, and the caller is told so instead of getting a success that
    // stored nothing.
    EXPECT_EQ(LtWriteFileOrientation(U16(bmp).c_str(), 6), LTERR_NOT_SUPPORTED);
}

TEST_F(MetadataTest, CommentsAreReadByNumber)
{
    const fs::path p = Jpeg("comments.jpg");
    Tag(p, [](Exiv2::ExifData& exif) {
        exif["Exif.Image.Make"] = "Maker";
        exif["Exif.Photo.ExposureTime"] = Exiv2::URational(10, 1000);
        exif["Exif.Photo.Flash"] = uint16_t(1);
    });
    // A null buffer asks only for the size, 6 here: five letters and the ending zero.
    EXPECT_EQ(LtReadFileComment(U16(p).c_str(), CMNT_SZMAKE, nullptr, 0), 6);
    uint8_t buffer[16] {};
    ASSERT_EQ(LtReadFileComment(U16(p).c_str(), CMNT_SZMAKE, buffer, sizeof buffer), 6);
    EXPECT_STREQ(reinterpret_cast<char*>(buffer), "Maker");
    ASSERT_EQ(LtReadFileComment(U16(p).c_str(), CMNT_EXPOSURETIME, buffer, sizeof buffer), 8);
    // The value arrives as two 32-bit numbers in the machine's own byte order. Copying them out
    // avoids reading a byte buffer through a pointer of another type.
    uint32_t rational[2];
    std::memcpy(rational, buffer, 8);
    EXPECT_EQ(rational[0], 10u);
    EXPECT_EQ(rational[1], 1000u);
    EXPECT_EQ(LtReadFileComment(U16(p).c_str(), CMNT_FLASH, buffer, sizeof buffer), 2);
    // A comment the file lacks gives 0, not an error, which lets a caller walk through all the
    // numbers and skip the absent ones.
    EXPECT_EQ(LtReadFileComment(U16(p).c_str(), CMNT_FNUMBER, nullptr, 0), 0);
}

TEST_F(MetadataTest, PendingCommentsGoIntoTheNextSave)
{
    const fs::path source = Jpeg("source.jpg");
    Tag(source, [](Exiv2::ExifData& exif) {
        exif["Exif.Image.Make"] = "Maker";
        exif["Exif.Image.Orientation"] = uint16_t(6);
        exif["Exif.GPSInfo.GPSLatitudeRef"] = "S";
        Exiv2::DataValue note(kMakerNote, sizeof kMakerNote);
        exif["Exif.Photo.MakerNote"] = note;
    });
    // As a save does: every comment of the file about to be replaced becomes pending.
    for (int id = 0; id < CMNT_LAST; ++id) {
        // Each number is cleared first, so one that this file lacks can't keep a value set
        // earlier.
        LtSetComment(id, nullptr, 0);
        // The size is asked for first, then the bytes are fetched into a buffer of just that
        // length. All of it has to happen before the save, which overwrites this very file.
        const int size = LtReadFileComment(U16(source).c_str(), id, nullptr, 0);
        if (size > 0) {
            std::vector<uint8_t> bytes(static_cast<size_t>(size));
            ASSERT_EQ(LtReadFileComment(U16(source).c_str(), id, bytes.data(), uint32_t(size)), size);
            ASSERT_EQ(LtSetComment(id, bytes.data(), uint32_t(size)), size);
        }
    }
    LTBITMAP edited = Gradient(20, 10);
    ASSERT_EQ(LtSaveFile(U16(source).c_str(), &edited, FILE_JPEG, 24, 20, nullptr), LT_SUCCESS);
    const Exiv2::ExifData exif = Exif(source);
    EXPECT_EQ(exif.findKey(Exiv2::ExifKey("Exif.Image.Make"))->toString(), "Maker");
    EXPECT_EQ(exif.findKey(Exiv2::ExifKey("Exif.GPSInfo.GPSLatitudeRef"))->toString(), "S");
    EXPECT_NE(exif.findKey(Exiv2::ExifKey("Exif.Photo.MakerNote")), exif.end());
    // The saved pixels are upright.
    EXPECT_EQ(exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"))->toLong(), 1);
    LTFILEINFO info;
    ASSERT_EQ(LtFileInfo(U16(source).c_str(), &info, 0, nullptr), LT_SUCCESS);
    EXPECT_EQ(info.Width, 20);
    EXPECT_EQ(info.Format, FILE_JPEG); // 4:4:4 even with EXIF

    // Formats without metadata still save.
    const fs::path bmp = tempDir() / "plain.bmp";
    EXPECT_EQ(LtSaveFile(U16(bmp).c_str(), &edited, FILE_BMP, 24, 0, nullptr), LT_SUCCESS);
    // Without pending comments nothing is added.
    LtClearComments();
    const fs::path fresh = tempDir() / "fresh.jpg";
    ASSERT_EQ(LtSaveFile(U16(fresh).c_str(), &edited, FILE_JPEG, 24, 20, nullptr), LT_SUCCESS);
    // No EXIF entry at all may appear, not even an orientation or a software name.
    EXPECT_TRUE(Exif(fresh).empty());
}

TEST_F(MetadataTest, ThumbnailFallsBackFromEmbeddedToScaled)
{
    // Two files of the same size, of which only the first gets an embedded preview, so the results
    // below differ for that reason alone.
    const fs::path withStamp = Jpeg("stamp.jpg", 640, 480);
    const fs::path without = Jpeg("nostamp.jpg", 640, 480);
    std::vector<uint8_t> stampBytes;
    LTBITMAP stamp = Gradient(160, 120);
    ASSERT_EQ(LtSaveMemory(&stamp, stampBytes, FILE_JPEG, 24, 20, nullptr), LT_SUCCESS);
    Tag(withStamp, [&](Exiv2::ExifData& exif) {
        exif["Exif.Image.Orientation"] = uint16_t(6);
        Exiv2::ExifThumb(exif).setJpegThumbnail(stampBytes.data(), long(stampBytes.size()));
    });

    LTTHUMBOPTIONS options;
    // The options give a box to fit into: the 160 x 120 preview is halved to 80 x 60 and keeps its
    // proportions.
    options.Width = 80;
    options.Height = 80;
    LTBITMAP b;
    LTFILEINFO info;
    ASSERT_EQ(LtLoadFileThumbnail(U16(withStamp).c_str(), &b, &options, nullptr, &info), LT_SUCCESS);
    EXPECT_EQ(b.Width, 80);
    EXPECT_EQ(b.Height, 60);
    // The preview comes back as stored, with the picture's orientation attached, so turning it is
    // left to the caller.
    EXPECT_EQ(b.ViewPerspective, RIGHT_TOP);
    // The file information describes the full picture, not the preview that was loaded.
    EXPECT_EQ(info.Width, 640);
    EXPECT_TRUE(info.Flags & FILEINFO_HAS_STAMP);

    // Without a preview, or with LoadStamp off, the call gives this code and does not decode the
    // picture by itself.
    EXPECT_EQ(LtLoadFileThumbnail(U16(without).c_str(), &b, &options, nullptr, &info), LTERR_NO_THUMBNAIL);
    options.LoadStamp = 0;
    EXPECT_EQ(LtLoadFileThumbnail(U16(withStamp).c_str(), &b, &options, nullptr, &info), LTERR_NO_THUMBNAIL);
    // The caller's fallback: decode at the reduced size.
    ASSERT_EQ(
        LtLoadFileResize(U16(without).c_str(), &b, 80, 60, 24, SIZE_RESAMPLE, ORDER_BGR, nullptr, &info), LT_SUCCESS);
    EXPECT_EQ(b.Width, 80);
    EXPECT_EQ(b.Height, 60);
}

TEST_F(MetadataTest, AnEmbeddedThumbnailReadsNoFurtherThanTheHeader)
{
    const fs::path p = Jpeg("cut.jpg", 640, 480);
    std::vector<uint8_t> stampBytes;
    LTBITMAP stamp = Gradient(160, 120);
    ASSERT_EQ(LtSaveMemory(&stamp, stampBytes, FILE_JPEG, 24, 20, nullptr), LT_SUCCESS);
    Tag(p, [&](Exiv2::ExifData& exif) {
        Exiv2::ExifThumb(exif).setJpegThumbnail(stampBytes.data(), long(stampBytes.size()));
    });
    // Cut the file a few bytes into its first scan: the header is whole, the picture is not.
    std::vector<uint8_t> bytes;
    {
        std::ifstream in(p, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // The picture's scan is the last one: the preview's own lies inside the EXIF block.
    size_t scan = 0;
    // The search runs backwards for the bytes FF DA, which start a scan. It begins at size - 2 so
    // that i + 1 stays inside the buffer. Compressed data can't imitate the marker, since JPEG
    // puts a zero after each FF value there.
    for (size_t i = bytes.size() - 2; i > 2 && !scan; --i)
        if (bytes[i] == 0xFF && bytes[i + 1] == 0xDA)
            scan = i;
    ASSERT_GT(scan, 0u);
    // For three components the scan header takes 14 bytes with its marker, so only two bytes of
    // picture data are left.
    bytes.resize(scan + 16);
    // The stream is a temporary that closes at the end of this statement, so the cut file is
    // complete on disk before the reader opens it.
    std::ofstream(p, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));

    LTTHUMBOPTIONS options;
    options.Width = 80;
    options.Height = 80;
    LTFILEREADER* reader = nullptr;
    LTFILEINFO info;
    // One reader serves both loads below. The checks up to LtCloseFileReader are not fatal, so the
    // reader is closed even when one of them fails.
    ASSERT_EQ(LtOpenFileReader(U16(p).c_str(), &reader, &info, FILEINFO_TOTALPAGES, nullptr), LT_SUCCESS);
    EXPECT_EQ(info.Width, 640);
    EXPECT_TRUE(info.Flags & FILEINFO_HAS_STAMP);
    LTBITMAP b;
    EXPECT_EQ(LtReaderLoadThumbnail(reader, &b, &options, nullptr, nullptr), LT_SUCCESS);
    EXPECT_EQ(b.Width, 80);
    // Decoding the picture itself needs the rest, which is not there.
    EXPECT_EQ(LtReaderLoadResize(reader, &b, 80, 60, 24, SIZE_RESAMPLE, ORDER_BGR, nullptr, nullptr), LTERR_BAD_DATA);
    LtCloseFileReader(reader);
    // The calls that take a file name must behave as the reader does: the preview loads, the full
    // picture fails.
    EXPECT_EQ(LtLoadFileThumbnail(U16(p).c_str(), &b, &options, nullptr, nullptr), LT_SUCCESS);
    EXPECT_EQ(LtLoadFile(U16(p).c_str(), &b, 24, ORDER_BGR, nullptr, nullptr), LTERR_BAD_DATA);
}

TEST_F(MetadataTest, LosslessTransformsTurnPixelsAndResetOrientation)
{
    const fs::path p = Jpeg("lossless.jpg", 64, 48);
    // The input gets an orientation other than 1, so that the check on the output shows the
    // transform resets it.
    ASSERT_EQ(LtWriteFileOrientation(U16(p).c_str(), 6), LT_SUCCESS);
    LTBITMAP before;
    // Loads the pixels as stored, since the lossless transforms work on those and take no account
    // of the tag.
    LTFILEINFO upright;
    upright.Format = FILE_JPEG;
    upright.ViewPerspective = TOP_LEFT;
    ASSERT_EQ(LtLoadFile(U16(p).c_str(), &before, 24, ORDER_BGR, nullptr, &upright), LT_SUCCESS);

    struct Case {
        uint32_t transform;
        int orientation;
    };
    // Each transform is paired with the orientation that shows untouched pixels in the same way.
    // FLIP swaps top and bottom, REVERSE left and right.
    for (Case c : { Case { FILE_TRANSFORM_ROTATE90, RIGHT_TOP }, Case { FILE_TRANSFORM_ROTATE180, BOTTOM_RIGHT },
             Case { FILE_TRANSFORM_ROTATE270, LEFT_BOTTOM }, Case { FILE_TRANSFORM_FLIP, BOTTOM_LEFT },
             Case { FILE_TRANSFORM_REVERSE, TOP_RIGHT } }) {
        SCOPED_TRACE(c.transform);
        const fs::path out = tempDir() / "out.jpg";
        ASSERT_EQ(LtTransformJpeg(U16(p).c_str(), U16(out).c_str(), c.transform), LT_SUCCESS);
        EXPECT_EQ(LtReadFileOrientation(U16(out).c_str()), TOP_LEFT);
        LTBITMAP after;
        ASSERT_EQ(LtLoadFile(U16(out).c_str(), &after, 24, ORDER_BGR, nullptr, nullptr), LT_SUCCESS);
        LTBITMAP expected;
        LtCopyBitmap(&expected, &before);
        // Only the orientation is changed, not the pixels, so MaxDifference has to compare the two
        // pictures as shown.
        expected.ViewPerspective = c.orientation;
        // Turned blocks can round differently when decoded, hence the small tolerance.
        EXPECT_LE(MaxDifference(after, expected), 2);
    }
    // Partial blocks on the edge a turn would move: refused rather than cut.
    const fs::path odd = Jpeg("odd.jpg", 65, 48);
    // 65 leaves one column beyond the last full 8-pixel block. This turn would bring the right
    // edge to the top, where JPEG can't hold a partial block.
    EXPECT_EQ(LtTransformJpeg(U16(odd).c_str(), U16(tempDir() / "odd2.jpg").c_str(), FILE_TRANSFORM_ROTATE270),
        LTERR_TRANSFORM);
    // A refused transform must not leave an output file behind.
    EXPECT_FALSE(fs::exists(tempDir() / "odd2.jpg"));
}

#pragma GCC diagnostic pop
