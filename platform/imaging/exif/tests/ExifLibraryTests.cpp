// exiv2 is reached only through our module, opened the first time metadata is read or written.
// This test program does not link exiv2, so what a fresh process of it maps is what a program
// of the suite maps.

#include "MappedLibraries.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "TempEnv.h"
#include "exif/ExifLibrary.h"
#include "exif/ExifPresence.h"
#include "gdiplus.h"
#include "imaging/GdiplusCodecs.h"
#include "ltfil.h"
#include "ltkrn.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// The EXIF block below stores this tag little-endian, as 0x0F, 0x01.
constexpr Gdiplus::PROPID kMakeTag = 0x010F;
constexpr const char* kExiv2 = "/libexiv2.so";
constexpr const char* kModule = "/libglimmora_exif.so";

using glimmora::test::IsMapped;

// A 16 x 8 picture in the given format, or no bytes when the save fails. WithoutTheModule compares
// two results byte for byte, so equal calls must give equal files.
Bytes Encoded(int format)
{
    LTBITMAP bitmap;
    LtCreateBitmap(&bitmap, TYPE_CONV, 16, 8, 24, ORDER_BGR, nullptr, TOP_LEFT);
    Bytes bytes;
    const int saved = LtSaveMemory(&bitmap, bytes, format, 24, 2, nullptr);
    LtFreeBitmap(&bitmap);
    return saved == LT_SUCCESS ? bytes : Bytes {};
}

// An EXIF block (TIFF structure) with one tag: Make "Kam".
const Bytes kExifBlock = {
    'I', 'I', 42, 0, 8, 0, 0, 0, // little-endian TIFF header, first folder at 8
    1, 0, 0x0F, 0x01, 2, 0, 4, 0, 0, 0, 'K', 'a', 'm', 0, // one tag: Make, ASCII, 4 bytes inside
    0, 0, 0, 0, // no next folder
};

// Stops at the first zero byte, so callers that need a zero inside join it in as a part of its
// own.
Bytes Text(const char* text)
{
    return Bytes(text, text + std::strlen(text));
}

Bytes Joined(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// A JPEG with the given segments (marker, payload) put in after its start.
Bytes JpegWith(std::initializer_list<std::pair<uint8_t, Bytes>> segments)
{
    Bytes jpeg = Encoded(FILE_JPEG);
    Bytes added;
    for (const auto& [marker, payload] : segments) {
        // A JPEG segment length includes its own two bytes: the 32 bytes of "Exif", two zeros and
        // kExifBlock are written as 34 (0x00, 0x22). A payload may have at most 65533 bytes to
        // fit.
        const size_t length = payload.size() + 2;
        added.insert(added.end(), { 0xFF, marker, uint8_t(length >> 8), uint8_t(length) });
        added.insert(added.end(), payload.begin(), payload.end());
    }
    // Offset 2 is just behind the start marker. The minimum keeps the iterator in range when
    // encoding failed and there are no bytes.
    jpeg.insert(jpeg.begin() + std::min<size_t>(2, jpeg.size()), added.begin(), added.end());
    return jpeg;
}

// The CRC-32 that PNG uses, bit by bit: it starts from all ones, takes the low bit first and is
// inverted at the end.
uint32_t Crc(const uint8_t* p, size_t n)
{
    uint32_t crc = 0xFFFFFFFF;
    for (size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        for (int k = 0; k < 8; ++k)
            crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320 : crc >> 1;
    }
    return ~crc;
}

// A PNG with a chunk put in before its end.
Bytes PngWith(const char* type, const Bytes& body)
{
    Bytes png = Encoded(FILE_PNG);
    // The end chunk has no body, so it is 4 bytes of length, 4 of type and 4 of CRC.
    constexpr size_t kEndChunk = 12;
    Bytes chunk
        = { uint8_t(body.size() >> 24), uint8_t(body.size() >> 16), uint8_t(body.size() >> 8), uint8_t(body.size()) };
    chunk.insert(chunk.end(), type, type + 4);
    chunk.insert(chunk.end(), body.begin(), body.end());
    // The CRC covers the type and the body but not the length, hence the 4 bytes left out in
    // front.
    const uint32_t crc = Crc(chunk.data() + 4, chunk.size() - 4);
    chunk.insert(chunk.end(), { uint8_t(crc >> 24), uint8_t(crc >> 16), uint8_t(crc >> 8), uint8_t(crc) });
    png.insert(png.end() - std::min(kEndChunk, png.size()), chunk.begin(), chunk.end());
    return png;
}

// A JPEG whose EXIF make ("Kam") and comment ("hello") are put in by hand, not by the module.
Bytes TaggedJpeg()
{
    return JpegWith({ { 0xE1, Joined({ { 'E', 'x', 'i', 'f', 0, 0 }, kExifBlock }) }, { 0xFE, Text("hello") } });
}

// A negative result is turned into an empty vector, so a failed read and a missing comment look
// alike to the callers.
Bytes Comment(const Bytes& file, int id)
{
    Bytes out(64);
    const int n = LtReadMemoryComment(file.data(), id, out.data(), uint32_t(out.size()), file.size());
    out.resize(size_t(std::max(n, 0)));
    return out;
}

Bytes Property(const Bytes& file, Gdiplus::PROPID id)
{
    // The codecs must be in place before FromMemory; registering them on each call is harmless.
    imaging::RegisterGdiplusCodecs();
    std::unique_ptr<Gdiplus::Bitmap> bitmap(Gdiplus::Bitmap::FromMemory(file.data(), file.size()));
    const UINT size = bitmap->GetLastStatus() == Gdiplus::Ok ? bitmap->GetPropertyItemSize(id) : 0;
    // A size too small for the item's header means there is no such property, and the cast below
    // needs at least that much room.
    if (size < sizeof(Gdiplus::PropertyItem))
        return {};
    Bytes buffer(size);
    auto* item = reinterpret_cast<Gdiplus::PropertyItem*>(buffer.data());
    if (bitmap->GetPropertyItem(id, size, item) != Gdiplus::Ok)
        return {};
    // The value is copied out while the buffer and the bitmap still live.
    const auto* value = static_cast<const uint8_t*>(item->value);
    return Bytes(value, value + item->length);
}

// What the kit and GDI+ read from the tagged JPEG, with the module and without it.
struct Read {
    const char* name;
    std::function<Bytes(const Bytes&)> read;
    Bytes withModule;
};

// Three separate ways to the metadata. The expected bytes include the closing zero, and the name
// is what a failing process prints.
const Read kReads[] = {
    { "make comment", [](const Bytes& f) { return Comment(f, CMNT_SZMAKE); }, { 'K', 'a', 'm', 0 } },
    { "JPEG comment", [](const Bytes& f) { return Comment(f, CMNT_JPEG_COMMENT); }, { 'h', 'e', 'l', 'l', 'o', 0 } },
    { "make property", [](const Bytes& f) { return Property(f, kMakeTag); }, { 'K', 'a', 'm', 0 } },
};

// Death-test bodies run in a fresh process of this program; they report by exit code and say
// what went wrong on stderr.
int Fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    return 1;
}

// Follows the order of a program's life: nothing mapped at start, still no module after pictures
// without EXIF, both libraries mapped after the first tagged one. The checks cannot be reordered,
// since a library once opened may stay mapped.
int ReadsThroughTheModule()
{
    if (IsMapped(kExiv2) || IsMapped(kModule))
        return Fail("mapped at start");
    // As the skin's images are at start.
    for (int format : { FILE_PNG, FILE_JPEG })
        if (!Property(Encoded(format), kMakeTag).empty() || IsMapped(kModule))
            return Fail("mapped for a picture without EXIF");
    // Built without the module, so whatever gets mapped from here on comes from the reads.
    const Bytes jpeg = TaggedJpeg();
    for (const Read& r : kReads)
        if (r.read(jpeg) != r.withModule)
            return Fail(r.name);
    if (!IsMapped(kExiv2) || !IsMapped(kModule))
        return Fail("not mapped after reading");
    return 0;
}

// Needs a process that has not used the module yet, because the table is bound only once and a
// path set later would be ignored.
int WithoutTheModule(const fs::path& folder)
{
    // Nothing creates the "missing" folder, so loading from this path has to fail.
    exif::UseModuleFileForTests((folder / "missing" / "libglimmora_exif.so").c_str());
    const Bytes jpeg = TaggedJpeg();
    for (const Read& r : kReads)
        if (!r.read(jpeg).empty())
            return Fail(r.name);

    const fs::path file = folder / "tagged.jpg";
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(jpeg.data()), std::streamsize(jpeg.size()));
    // Each byte becomes one UTF-16 unit, which is right for an ASCII path only.
    const std::string name = file.string();
    const std::u16string path(name.begin(), name.end());
    std::vector<LTEXIFTAG> tags;
    if (LtReadExifTags(path.c_str(), tags) != LTERR_FILE_FORMAT || !tags.empty())
        return Fail("tags read");
    // An unchanged size is taken as the sign that the refused write left the file alone.
    if (LtWriteFileOrientation(path.c_str(), 6) != LTERR_FILE_FORMAT || fs::file_size(file) != jpeg.size())
        return Fail("orientation written");

    // A save still writes the picture, without the comments it cannot add.
    const uint8_t make[] = "Ny";
    // The comment stays set for later saves until it is cleared, so the clearing must come before
    // the plain picture is encoded for comparison. Equal bytes then show that the comment was
    // dropped and the picture kept.
    LtSetComment(CMNT_SZMAKE, make, sizeof make);
    const Bytes saved = Encoded(FILE_JPEG);
    LtClearComments();
    if (saved.empty() || saved != Encoded(FILE_JPEG))
        return Fail("save");
    // Comes last so that it covers the reads, the writes and the save above.
    if (IsMapped(kExiv2))
        return Fail("exiv2 mapped");
    return 0;
}

class ExifLibraryTest : public glimmora::test::TempEnvTest {
protected:
    // This style starts the program anew for the death test instead of only forking. A forked
    // child would inherit libraries already mapped and a table already bound by earlier tests in
    // this process.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(ExifLibraryTest, Exiv2IsMappedOnlyOnceMetadataIsRead)
{
    // The returned number becomes the exit code of the child process, so 0 means that all its
    // checks held.
    EXPECT_EXIT(std::exit(ReadsThroughTheModule()), testing::ExitedWithCode(0), "");
}

TEST_F(ExifLibraryTest, WithoutTheModuleFilesReadAsHavingNoMetadata)
{
    const fs::path folder = tempDir();
    EXPECT_EXIT(std::exit(WithoutTheModule(folder)), testing::ExitedWithCode(0), "");
}

// The quick look says "none" only where exiv2 indeed finds no EXIF tags.
TEST(ExifPresence, NoneOnlyWhereExiv2FindsNone)
{
    // XMP shares the APP1 marker 0xE1 with EXIF, so this checks that the payload's prefix decides
    // and not the marker alone.
    const Bytes xmp = Joined({ Text("http://ns.adobe.com/xap/1.0/"), { 0 }, Text("<x:xmpmeta/>") });
    Bytes cut = TaggedJpeg();
    // The EXIF segment's length field is at offset 4 and says 34, so the segment would end at 38.
    // Cutting at 30 makes it run past the data.
    cut.resize(30);
    const Bytes software = Joined({ Text("Software"), { 0 }, Text("kit") });
    Bytes longChunk = PngWith("tEXt", software);
    // Counted from the end: 12 bytes of end chunk, 4 of CRC, the 12 of the body, then 4 of type
    // and 4 of length. That is 36 back, the highest byte of the length.
    longChunk[longChunk.size() - 24 - software.size()] = 0x7F; // its length now runs past the file
    const struct Case {
        const char* name;
        Bytes file;
        bool mayHold;
    } cases[] = {
        { "JPEG with EXIF", TaggedJpeg(), true },
        { "plain JPEG", Encoded(FILE_JPEG), false },
        { "JPEG with XMP and a comment", JpegWith({ { 0xE1, xmp }, { 0xFE, Text("Exif") } }), false },
        { "JPEG cut before its scan", cut, true },
        { "PNG with an eXIf chunk", PngWith("eXIf", kExifBlock), true },
        { "PNG with a raw profile", PngWith("zTXt", Text("Raw profile type exif")), true },
        { "PNG with other text", PngWith("tEXt", software), false },
        { "plain PNG", Encoded(FILE_PNG), false },
        { "PNG chunk past the end", longChunk, true },
        { "GIF", Encoded(FILE_GIF), false },
        { "BMP", Encoded(FILE_BMP), false },
        { "TIFF", Encoded(FILE_TIF), true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, a failed encoding could pass the false cases, as null data also answers
        // false.
        ASSERT_FALSE(c.file.empty());
        EXPECT_EQ(exif::MayHoldExifTags(c.file.data(), c.file.size()), c.mayHold);
        // True only means that a closer look is needed, so just the false answers are held against
        // exiv2.
        if (c.mayHold)
            continue;
        const exif::Image image = exif::Open(c.file.data(), c.file.size());
        // Stays 0 when exiv2 cannot open the format at all, which also counts as no tags.
        int tags = 0;
        if (image)
            exif::Module().GlimmoraExifTags(
                image.get(),
                [](void* count, const char*, uint16_t, uint16_t, const uint8_t*, size_t) {
                    // The module hands the last argument back as the first one here, and each tag
                    // reported adds one.
                    ++*static_cast<int*>(count);
                },
                &tags);
        EXPECT_EQ(tags, 0);
    }
    // exiv2 reads the tag of the eXIf chunk: the chunks are well made.
    const Bytes png = PngWith("eXIf", kExifBlock);
    // It also shows that the module loaded; otherwise each Open above would have given null and
    // the counts would prove nothing.
    EXPECT_EQ(Property(png, kMakeTag), Bytes({ 'K', 'a', 'm', 0 }));
}

// Whatever exiv2 throws comes back as a result; nothing unwinds into the caller.
TEST(ExifModule, FailuresComeBackAsResults)
{
    const exif::Calls& module = exif::Module();
    // The cases call through the table directly, so there is no point in going on without the
    // module.
    ASSERT_TRUE(module.loaded);
    EXPECT_EQ(exif::Open(nullptr, 0), nullptr);
    const Bytes garbage(100, 0xAB);
    EXPECT_EQ(exif::Open(garbage.data(), garbage.size()), nullptr);

    const Bytes jpeg = TaggedJpeg(), plain = Encoded(FILE_JPEG), tiff = Encoded(FILE_TIF);
    // Stands for a caller that cannot provide memory. A picture with a comment must then fail,
    // while one without must still answer that there is none.
    const auto refuse = [](void*, size_t) -> uint8_t* { return nullptr; };
    const uint8_t one[] = { 1, 0 };
    struct Case {
        const char* name;
        // Refers to the pictures above, and the calls capture by reference too, so those locals
        // must outlive the cases.
        const Bytes& file;
        std::function<int(GlimmoraExifImage*)> call;
        int expected;
    };
    const Case cases[] = {
        { "tag of an unknown group", jpeg,
            [&](GlimmoraExifImage* i) { return module.GlimmoraExifSetTag(i, "Nowhere", 1, 3, one, sizeof one); },
            GLIMMORA_EXIF_FAILED },
        { "comment in a TIFF", tiff, [&](GlimmoraExifImage* i) { return module.GlimmoraExifSetComment(i, "a", 1); },
            GLIMMORA_EXIF_FAILED },
        { "rewrite into no buffer", jpeg,
            [&](GlimmoraExifImage* i) { return module.GlimmoraExifWrite(i, refuse, nullptr); }, GLIMMORA_EXIF_FAILED },
        { "comment into no buffer", jpeg,
            [&](GlimmoraExifImage* i) { return module.GlimmoraExifComment(i, refuse, nullptr); },
            GLIMMORA_EXIF_FAILED },
        { "no comment", plain, [&](GlimmoraExifImage* i) { return module.GlimmoraExifComment(i, refuse, nullptr); },
            GLIMMORA_EXIF_NONE },
        { "no EXIF block", plain, [&](GlimmoraExifImage* i) { return module.GlimmoraExifBlock(i, refuse, nullptr); },
            GLIMMORA_EXIF_NONE },
        { "nothing to make upright", plain, [&](GlimmoraExifImage* i) { return module.GlimmoraExifMakeUpright(i); },
            GLIMMORA_EXIF_NONE },
        { "no image", jpeg,
            [&](GlimmoraExifImage*) { return module.GlimmoraExifSetTag(nullptr, "Image", 1, 3, one, sizeof one); },
            GLIMMORA_EXIF_FAILED },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Opened afresh for each case, so that a change made by one call cannot affect the next.
        const exif::Image image = exif::Open(c.file.data(), c.file.size());
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(c.call(image.get()), c.expected);
    }
}

} // namespace
