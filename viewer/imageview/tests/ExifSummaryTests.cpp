/*
 * Tests how the EXIF summary turns a photo's tags into texts, and which files give a summary at
 * all. The tests save pictures through GDI+, add EXIF through WriteExif or a hand-built camera
 * block, and read the result back with ReadExifSummary or the shared ExifReader. The camera block
 * grows folder by folder: offsets not yet known are written as zero and patched once their
 * target's place is known. WriteCameraJpeg then splices the finished block into the JPEG on disk.
 */
#include "ExifFiles.h"
#include "OverlayFixture.h"

#include "common/photo/ExifSummary.h"
#include "gdiplus.h"
#include "imageview/info/ExifReader.h"
#include "imaging/GdiplusCodecs.h"

#include <fstream>
#include <iterator>
#include <map>
#include <regex>

namespace viewer {

using namespace common;

using namespace imageviewtest;
using namespace infoview;
using glimmora::test::WriteExif;

namespace {

// A camera's EXIF block as cameras write it, built byte by byte rather than by the metadata
// library: big- or little-endian, a maker note with its own TIFF header, and a second folder
// holding an embedded thumbnail.
class CameraBlock {
public:
    explicit CameraBlock(bool bigEndian)
        : m_big(bigEndian)
    {
    }
    // One folder entry before layout. Folder decides from the value's length whether it goes into
    // the entry's own slot or behind the folder.
    struct Entry {
        uint16_t tag;
        uint16_t type;
        std::vector<uint8_t> value; // already in the block's byte order
        uint32_t count { 0 }; // 0: from the value's length
    };
    std::vector<uint8_t> U16(uint32_t v) const
    {
        // Only the low 16 bits are kept: 400 becomes 01 90 in a big-endian block and 90 01 in a
        // little-endian one.
        return m_big ? std::vector<uint8_t> { uint8_t(v >> 8), uint8_t(v) }
                     : std::vector<uint8_t> { uint8_t(v), uint8_t(v >> 8) };
    }
    std::vector<uint8_t> U32(uint32_t v) const
    {
        // Both halves already have their bytes in block order, so only the order of the halves is
        // left to choose.
        auto hi = U16(v >> 16), lo = U16(v & 0xFFFF);
        std::vector<uint8_t> out = m_big ? hi : lo;
        const auto& second = m_big ? lo : hi;
        out.insert(out.end(), second.begin(), second.end());
        return out;
    }
    std::vector<uint8_t> Rational(uint32_t n, uint32_t d) const
    {
        // Numerator first in either byte order. A signed rational has the same layout, so a caller
        // casts a negative numerator to uint32_t.
        auto out = U32(n);
        const auto b = U32(d);
        out.insert(out.end(), b.begin(), b.end());
        return out;
    }
    static std::vector<uint8_t> Ascii(const std::string& text)
    {
        std::vector<uint8_t> out(text.begin(), text.end());
        // The closing zero belongs to the value and is counted: "K-7000" takes 7 bytes.
        out.push_back(0);
        return out;
    }
    // Writes a folder at the end of the block; its values follow it. Returns the folder's
    // offset and where the offsets of each entry and of the next folder were written.
    uint32_t Folder(const std::vector<Entry>& entries, std::map<uint16_t, size_t>* valueAt = nullptr,
        size_t* nextAt = nullptr)
    {
        // Bytes per element of each TIFF type used here. Without an explicit count, a type missing
        // from the table makes at() throw.
        static const std::map<uint16_t, uint32_t> kSize { { 1, 1 }, { 2, 1 }, { 3, 2 }, { 4, 4 }, { 5, 8 },
            { 7, 1 }, { 9, 4 }, { 10, 8 } };
        // The folder's start is not padded. It stays even because the last long value of each
        // folder that another one follows has an even length (20 and 44 bytes).
        const uint32_t at = uint32_t(m_tiff.size());
        Put(U16(uint32_t(entries.size())));
        std::vector<size_t> slots;
        for (const Entry& e : entries) {
            Put(U16(e.tag));
            Put(U16(e.type));
            // The count is in elements, not bytes: an 8-byte rational gives 1, a 25-byte text
            // gives 25.
            Put(U32(e.count ? e.count : uint32_t(e.value.size() / kSize.at(e.type))));
            slots.push_back(m_tiff.size());
            // The slot stays zero until the second pass, since long values can only be placed once
            // the whole folder has been written.
            Put({ 0, 0, 0, 0 });
        }
        if (nextAt)
            *nextAt = m_tiff.size();
        // Zero as the next folder's offset ends the chain, unless the caller patches it through
        // nextAt.
        Put({ 0, 0, 0, 0 });
        for (size_t i = 0; i < entries.size(); ++i) {
            const auto& value = entries[i].value;
            if (valueAt)
                (*valueAt)[entries[i].tag] = slots[i];
            // Up to four bytes sit in the slot itself, from its first byte on: a big-endian short
            // 1 reads 00 01 00 00.
            if (value.size() <= 4) {
                std::copy(value.begin(), value.end(), m_tiff.begin() + long(slots[i]));
                continue;
            }
            // TIFF wants even value offsets, so a padding byte follows the 25-byte make text
            // before the next long value.
            if (m_tiff.size() % 2)
                m_tiff.push_back(0);
            // Patch comes before Put, because the size before the value is added is the value's
            // offset.
            Patch(slots[i], uint32_t(m_tiff.size()));
            Put(value);
        }
        return at;
    }
    // Overwrites four bytes that are already in the block; it never grows the block, so the place
    // must have been written before.
    void Patch(size_t at, uint32_t value)
    {
        const auto bytes = U32(value);
        std::copy(bytes.begin(), bytes.end(), m_tiff.begin() + long(at));
    }
    void Put(const std::vector<uint8_t>& bytes) { m_tiff.insert(m_tiff.end(), bytes.begin(), bytes.end()); }
    std::vector<uint8_t>& Tiff() { return m_tiff; }

private:
    bool m_big;
    // Starts at the TIFF header, without the JPEG segment's Exif prefix, so an index into it is
    // also the offset to store in it.
    std::vector<uint8_t> m_tiff;
};

// A camera JPEG: the picture's JPEG with its own APP segments replaced by a camera's EXIF.
void WriteCameraJpeg(const std::filesystem::path& jpeg, bool bigEndian)
{
    CameraBlock b(bigEndian);
    b.Put(bigEndian ? std::vector<uint8_t> { 'M', 'M', 0, 42 } : std::vector<uint8_t> { 'I', 'I', 42, 0 });
    // The first folder starts at offset 8, right behind the four bytes above and these four.
    b.Put(b.U32(8));
    std::map<uint16_t, size_t> ifd0At;
    size_t nextAt = 0;
    // Entries are given in ascending tag order, as TIFF requires, because Folder does not sort.
    // Tag 34665 holds zero for now: the folder it points to is written after this one.
    b.Folder({ { 271, 2, CameraBlock::Ascii("KELVO OPTICS CORPORATION") }, { 272, 2, CameraBlock::Ascii("K-7000") },
                 { 274, 3, b.U16(1) }, { 282, 5, b.Rational(300, 1) }, { 283, 5, b.Rational(300, 1) },
                 { 296, 3, b.U16(2) }, { 306, 2, CameraBlock::Ascii("2021:06:12 14:03:22") }, { 531, 3, b.U16(2) },
                 { 34665, 4, b.U32(0) } },
        &ifd0At, &nextAt);
    // The maker note: a vendor header, then a TIFF header and folder of its own.
    std::vector<uint8_t> maker { 'K', 'e', 'l', 'v', 'o', 0, 2, 0x10, 0, 0, 'M', 'M', 0, 42, 0, 0, 0, 8, 0, 2 };
    // Two 12-byte entries with inline values, then a zero next offset. The note stays big-endian
    // in both blocks, so in the little-endian file its byte order differs from its surroundings.
    const uint8_t makerEntries[] = { 0, 1, 0, 7, 0, 0, 0, 4, '0', '2', '1', '0', 0, 4, 0, 2, 0, 0, 0, 4, 'F', 'I',
        'N', 'E', 0, 0, 0, 0 };
    maker.insert(maker.end(), std::begin(makerEntries), std::end(makerEntries));
    std::vector<uint8_t> comment { 'A', 'S', 'C', 'I', 'I', 0, 0, 0 };
    // Eight bytes of character code and 36 spaces: a comment that is present but blank.
    comment.resize(44, ' ');
    // The exposure 10/2500 is left unreduced and expected back as 1/250. The bias -2/6 is stored
    // in two's complement and expected as -0.3.
    const uint32_t exif = b.Folder({ { 33434, 5, b.Rational(10, 2500) }, { 33437, 5, b.Rational(56, 10) },
        { 34850, 3, b.U16(3) }, { 34855, 3, b.U16(400) }, { 36864, 7, { '0', '2', '3', '0' } },
        { 36867, 2, CameraBlock::Ascii("2021:06:12 14:03:22") }, { 37380, 10, b.Rational(uint32_t(-2), 6) },
        { 37383, 3, b.U16(5) }, { 37385, 3, b.U16(16) }, { 37386, 5, b.Rational(350, 10) }, { 37500, 7, maker },
        { 37510, 7, comment }, { 40960, 7, { '0', '1', '0', '0' } }, { 40961, 3, b.U16(1) },
        { 40962, 4, b.U32(4928) }, { 40963, 4, b.U32(3264) }, { 41986, 3, b.U16(0) } });
    b.Patch(ifd0At[34665], exif);
    // The second folder: an embedded JPEG thumbnail (an empty JPEG will do).
    std::map<uint16_t, size_t> ifd1At;
    const uint32_t ifd1 = b.Folder({ { 259, 3, b.U16(6) }, { 513, 4, b.U32(0) }, { 514, 4, b.U32(4) } }, &ifd1At);
    b.Patch(nextAt, ifd1);
    // The thumbnail goes to the end of the block, so its offset is the size before the Put below.
    b.Patch(ifd1At[513], uint32_t(b.Tiff().size()));
    b.Put({ 0xFF, 0xD8, 0xFF, 0xD9 });

    std::ifstream in(jpeg, std::ios::binary);
    std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The same path is truncated and rewritten below, so the whole file must be in memory and the
    // reading handle closed first.
    in.close();
    std::vector<uint8_t> out { 0xFF, 0xD8 };
    // The segment length counts its own two bytes and the six of the Exif prefix, but not the
    // marker. It is written big-endian whatever the block's order and has to fit in 16 bits.
    const size_t length = b.Tiff().size() + 8;
    const uint8_t head[] = { 0xFF, 0xE1, uint8_t(length >> 8), uint8_t(length), 'E', 'x', 'i', 'f', 0, 0 };
    out.insert(out.end(), std::begin(head), std::end(head));
    out.insert(out.end(), b.Tiff().begin(), b.Tiff().end());
    // Drop the encoder's own APP segments; keep the rest of the file as it is.
    size_t at = 2;
    // Each step skips the two marker bytes plus a length that includes itself, so a segment of
    // length 16 moves on by 18. The first marker outside E0 to EF ends the loop.
    while (at + 4 <= file.size() && file[at] == 0xFF && file[at + 1] >= 0xE0 && file[at + 1] <= 0xEF)
        at += 2 + (size_t(file[at + 2]) << 8 | file[at + 3]);
    out.insert(out.end(), file.begin() + long(at), file.end());
    std::ofstream(jpeg, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(out.data()), long(out.size()));
}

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
        // EXPECT rather than ASSERT, because ASSERT returns without a value and so cannot stand in
        // a function that returns a path.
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
    // Several values sit at type limits: ISO 40000 would turn negative in a signed 16-bit read,
    // and width 70000 would shrink to 4464 in 16 bits. The bytes 65 0 66 hold one whole UTF-16
    // unit, A, and a stray byte. The missing height has no tag written, so its 30 comes from the
    // 40 × 30 picture.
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
        // Each case gets a file of its own, so no tag of one case can reach the next.
        const auto path = Picture("case" + std::to_string(++serial) + ".jpg", u"image/jpeg");
        std::vector<std::pair<std::string, std::string>> write = c.write;
        write.push_back({ "Exif.Image.Software", "test" }); // every file has EXIF
        WriteExif(path, write);
        // False keeps the file's time out of the summary, so the date cases pass only when the
        // tags themselves are read.
        const std::optional<infoview::ExifSummary> summary = ReadExifSummary(path.u16string().c_str(), false);
        // The summary is dereferenced next, so a missing one must stop here; that ends the whole
        // test, later cases included.
        ASSERT_TRUE(summary.has_value());
        EXPECT_EQ(summary->TextByTag(c.tag), c.expected);
    }
}

// Real cameras write big-endian blocks as often as little-endian ones, with a maker note and a
// thumbnail folder; the summary reads the camera fields of both.
TEST_F(ExifSummaryTest, ACameraFileGivesItsCameraFields)
{
    for (const bool big : { true, false }) {
        SCOPED_TRACE(big ? "big-endian" : "little-endian");
        const auto path = Picture(big ? "camera-mm.jpg" : "camera-ii.jpg", u"image/jpeg");
        WriteCameraJpeg(path, big);
        const std::optional<infoview::ExifSummary> summary = ReadExifSummary(path.u16string().c_str(), false);
        ASSERT_TRUE(summary.has_value());
        EXPECT_EQ(summary->TextByTag(exiftag::kMake), u"KELVO OPTICS CORPORATION");
        EXPECT_EQ(summary->TextByTag(exiftag::kModel), u"K-7000");
        EXPECT_EQ(summary->TextByTag(exiftag::kExposureTime), u"1/250");
        EXPECT_EQ(summary->TextByTag(exiftag::kFNumber), u"5.6");
        EXPECT_EQ(summary->TextByTag(exiftag::kIsoSpeed), u"400");
        EXPECT_EQ(summary->TextByTag(exiftag::kFocalLength), u"35.00");
        EXPECT_EQ(summary->TextByTag(exiftag::kExposureBias), u"-0.3");
        // The first folder and the camera folder carry the same date, so this holds whichever of
        // the two is read.
        EXPECT_EQ(summary->TextByTag(exiftag::kDateTime), u"2021:06:12 14:03:22");
    }
}

// A camera file cut inside its pixels (a copy that broke off, a card pulled too soon) still
// has its camera fields: they sit before the pixels. Cut after the header, before any row, it
// gives no summary.
TEST_F(ExifSummaryTest, ACameraFileCutInsideItsPixelsStillGivesItsCameraFields)
{
    const auto path = tempDir() / "cut.jpg";
    {
        // Busy pixels, so that the rows take room in the file and a cut leaves some of them.
        Gdiplus::Bitmap bitmap(320, 240, Gdiplus::PixelFormat24bppRGB);
        // The fixed seed gives the same pixels on every run. The multiplication overflows on
        // purpose: uint32_t wraps.
        uint32_t seed = 12345;
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 320; ++x) {
                seed = seed * 1103515245u + 12345u;
                bitmap.SetPixel(x, y, Gdiplus::Color(255, seed >> 24, seed >> 16, seed >> 8));
            }
        CLSID encoder {};
        ASSERT_GE(GetEncoderClsid(u"image/jpeg", &encoder), 0);
        ASSERT_EQ(bitmap.Save(path.u16string().c_str(), &encoder), Gdiplus::Ok);
    }
    WriteCameraJpeg(path, false);
    const auto whole = std::filesystem::file_size(path);
    // The EXIF segment stands right behind the start marker, so losing the last third costs pixel
    // data and not the camera fields.
    std::filesystem::resize_file(path, whole * 2 / 3);
    {
        // First shows that the cut file still opens at its full size. The scope destroys the image
        // before the file is read and shortened again.
        std::unique_ptr<Gdiplus::Image> image(Gdiplus::Image::FromFile(path.u16string().c_str()));
        ASSERT_EQ(image->GetLastStatus(), Gdiplus::Ok);
        EXPECT_EQ(image->GetWidth(), 320u);
        EXPECT_EQ(image->GetHeight(), 240u);
    }
    const std::optional<infoview::ExifSummary> summary = ReadExifSummary(path.u16string().c_str(), false);
    ASSERT_TRUE(summary.has_value());
    EXPECT_EQ(summary->TextByTag(exiftag::kMake), u"KELVO OPTICS CORPORATION");
    EXPECT_EQ(summary->TextByTag(exiftag::kModel), u"K-7000");
    EXPECT_EQ(summary->TextByTag(exiftag::kExposureTime), u"1/250");
    EXPECT_EQ(summary->TextByTag(exiftag::kDateTime), u"2021:06:12 14:03:22");

    // Only the header and the EXIF block left: no row decodes, there is no picture.
    std::vector<uint8_t> bytes(std::filesystem::file_size(path));
    // The temporary stream closes at the end of this statement, before the file is resized below.
    std::ifstream(path, std::ios::binary).read(reinterpret_cast<char*>(bytes.data()), long(bytes.size()));
    size_t scan = 0;
    // Finds the first FF DA, the marker that starts the pixel scan. Zero can mean "not found"
    // because the search begins at 2, behind the start marker.
    for (size_t i = 2; i + 1 < bytes.size() && !scan; ++i)
        if (bytes[i] == 0xFF && bytes[i + 1] == 0xDA)
            scan = i;
    ASSERT_GT(scan, 0u);
    // Keeps the marker and the scan header, whose length includes its own two bytes: a length of
    // 12 leaves scan + 14 bytes and no pixel data.
    std::filesystem::resize_file(path, scan + 2 + (size_t(bytes[scan + 2]) << 8 | bytes[scan + 3]));
    EXPECT_FALSE(ReadExifSummary(path.u16string().c_str(), false).has_value());
}

TEST_F(ExifSummaryTest, OnlyJpegAndTiffWithExifQualifyAndTheReaderKeepsTheLastSummary)
{
    const auto jpeg = Picture("shot.jpg", u"image/jpeg");
    WriteExif(jpeg, { { "Exif.Image.Make", "Kelvo" }, { "Exif.Photo.ISOSpeedRatings", "100" } });
    const auto tiff = Picture("scan.tif", u"image/tiff");
    WriteExif(tiff, { { "Exif.Image.Model", "Scanner" } });
    const auto png = Picture("plain.png", u"image/png");
    const auto bare = Picture("bare.jpg", u"image/jpeg");

    // The reader is one shared instance, so each Read below starts from what the one before it
    // left.
    ExifReader* reader = ExifReader::GetInstance();
    EXPECT_EQ(reader->Read(jpeg.u16string().c_str(), 0), 1);
    const infoview::ExifSummary kept = reader->GetSummary();
    EXPECT_EQ(reader->Read(tiff.u16string().c_str(), 0), 1);
    EXPECT_EQ(ExifTextByTag(exiftag::kModel), u"Scanner");
    // The TIFF has no make, so an empty text shows that the JPEG's summary was replaced, not
    // merged.
    EXPECT_EQ(ExifTextByTag(exiftag::kMake), u"");
    // What a caller took before stays as it was.
    EXPECT_EQ(kept.TextByTag(exiftag::kMake), u"Kelvo");
    EXPECT_EQ(kept.path, jpeg.u16string());

    EXPECT_EQ(reader->Read(png.u16string().c_str(), 1), 0);
    // A refused file also clears the last summary: the TIFF's model is gone.
    EXPECT_EQ(ExifTextByTag(exiftag::kModel), u"");
    // A JPEG without EXIF and a missing file both answer 0, just as the PNG does.
    EXPECT_EQ(reader->Read(bare.u16string().c_str(), 1), 0);
    EXPECT_EQ(reader->Read((tempDir() / "missing.jpg").u16string().c_str(), 1), 0);
}

TEST_F(ExifSummaryTest, WithoutDateTagsTheFileTimeIsTheDateOnlyWhenAsked)
{
    const auto path = Picture("nodate.jpg", u"image/jpeg");
    // The make gives the file an EXIF block; the test needs a summary that exists but has no date
    // tag.
    WriteExif(path, { { "Exif.Image.Make", "Kelvo" } });
    const auto without = ReadExifSummary(path.u16string().c_str(), false);
    ASSERT_TRUE(without);
    EXPECT_EQ(without->TextByTag(exiftag::kDateTime), u"");
    const auto with = ReadExifSummary(path.u16string().c_str(), true);
    ASSERT_TRUE(with);
    const std::u16string date = with->TextByTag(exiftag::kDateTime);
    // Narrowing unit by unit is enough, because the expected text has only ASCII digits and
    // punctuation.
    const std::string narrow(date.begin(), date.end());
    // Only the shape is checked, as the file's time differs from run to run. The dots set it apart
    // from a date read from a tag, which keeps its colons, as in 2024:01:02.
    EXPECT_TRUE(std::regex_match(narrow, std::regex(R"(\d{4}\.\d{2}\.\d{2} \d{2}:\d{2}:\d{2})"))) << narrow;
}

} // namespace

} // namespace viewer
