/*
 * Saves bitmaps of known colours through the codec library, reads them back, and checks size,
 * depth, format id, pixels and error codes. Pictures travel either through files in the fixture's
 * temporary folder or through byte vectors, and what comes back is compared with the source
 * exactly or within a tolerance. BMP layouts that need special headers are built byte by byte, and
 * JPEGs are cut short to see how loading treats a missing end. Callback tests keep their state in
 * a local struct passed as the user pointer; there a return of 0 stops the work and LT_SUCCESS
 * carries on.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "TempEnv.h"
#include "TestImages.h"
#include "ltfil.h"

using namespace imaging_test;
namespace fs = std::filesystem;

namespace {

// Fixture that supplies a temporary folder; PathOf joins a plain file name to it and gives the
// UTF-16 form that the library's file calls take.
class CodecTest : public glimmora::test::TempEnvTest {
protected:
    std::u16string PathOf(const std::string& name) const { return U16(tempDir() / name); }
};

// One save-and-load case. sourceBits is the depth of the generated picture, saveBits the depth
// asked of the encoder, and expectFileBits the depth the file must then report. A tolerance of 0
// demands an exact match; a larger one is the greatest difference accepted after both pictures are
// brought to 24 bits.
struct RoundTrip {
    const char* name;
    int format;
    int32_t sourceBits;
    int32_t saveBits;
    int32_t quality;
    int32_t expectFileBits;
    int tolerance;
};

// The 8-bit BMP and PNG cases start from 24 bits, so colours are lost on the way and need a
// tolerance. For JPEG, quality is a factor where 2 is best, which is why factor 2 is held to 8 but
// factor 200 is allowed 80.
constexpr RoundTrip kRoundTrips[] = {
    { "bmp24", FILE_BMP, 24, 24, 0, 24, 0 },
    { "bmp32", FILE_BMP, 32, 32, 0, 32, 0 },
    { "bmp8", FILE_BMP, 24, 8, 0, 8, 40 },
    { "png24", FILE_PNG, 24, 24, 9, 24, 0 },
    { "png32", FILE_PNG, 32, 32, 1, 32, 0 },
    { "png8", FILE_PNG, 24, 8, 6, 8, 40 },
    { "jpeg-best", FILE_JPEG, 24, 24, 2, 24, 8 },
    { "jpeg411", FILE_JPEG_411, 24, 24, 2, 24, 40 },
    { "jpeg422", FILE_JPEG_422, 24, 24, 2, 24, 40 },
    { "jpeg-small", FILE_JPEG, 24, 24, 200, 24, 80 },
    { "jpeg-grey", FILE_JPEG, 24, 8, 2, 8, 60 },
};

} // namespace

// Runs each table row through save, information and load. The width of 37 is odd on purpose for
// the row layout: at 24 bits a BMP row has 111 bytes of pixels and is padded to 112, so a mistake
// in the padding would shift the rows.
TEST_F(CodecTest, SaveAndLoadKeepThePicture)
{
    for (const RoundTrip& c : kRoundTrips) {
        SCOPED_TRACE(c.name);
        LTBITMAP source = Gradient(37, 23, c.sourceBits);
        // The extension says nothing about the format, so the format id checked below has to come
        // from the file's content.
        const std::u16string path = PathOf(std::string(c.name) + ".img");
        ASSERT_EQ(LtSaveFile(path.c_str(), &source, c.format, c.saveBits, c.quality, nullptr), LT_SUCCESS);

        LTFILEINFO info;
        ASSERT_EQ(LtFileInfo(path.c_str(), &info, FILEINFO_TOTALPAGES, nullptr), LT_SUCCESS);
        EXPECT_EQ(info.Format, c.format);
        EXPECT_EQ(info.Width, 37);
        EXPECT_EQ(info.Height, 23);
        EXPECT_EQ(info.BitsPerPixel, c.expectFileBits);
        EXPECT_EQ(info.TotalPages, 1);

        LTBITMAP loaded;
        // Asking for 0 bits keeps the depth of the file; the check for an 8-bit grey JPEG below
        // depends on that.
        ASSERT_EQ(LtLoadFile(path.c_str(), &loaded, 0, ORDER_BGR, nullptr, &info), LT_SUCCESS);
        EXPECT_EQ(loaded.Width, 37);
        EXPECT_EQ(loaded.Height, 23);
        if (c.tolerance == 0) {
            EXPECT_EQ(MaxDifference(source, loaded), 0);
        } else {
            // Source and result may differ in depth, for example 24 bits against 8 with a palette,
            // so both are converted to 24 bits in separate bitmaps before they are compared.
            LTBITMAP flat;
            LtCopyBitmap(&flat, &source);
            LtColorResBitmap(&flat, 24, ORDER_BGR);
            LTBITMAP flatLoaded;
            LtCopyBitmap(&flatLoaded, &loaded);
            LtColorResBitmap(&flatLoaded, 24, ORDER_BGR);
            // A grey JPEG has lost the hue of the source, so a colour comparison would tell
            // nothing; the depth is checked instead.
            if (c.saveBits == 8 && LtIsJpegFormat(c.format))
                EXPECT_EQ(loaded.BitsPerPixel, 8);
            else
                EXPECT_LE(MaxDifference(flat, flatLoaded), c.tolerance);
        }
    }
}

// Loads one 32-bit PNG at several depths and in the other channel order. A load that drops alpha
// must blend the pixel over white, not just discard the fourth byte.
TEST_F(CodecTest, LoadsAtTheBitsAskedFor)
{
    LTBITMAP source = Gradient(20, 10, 32);
    const std::u16string path = PathOf("alpha.png");
    ASSERT_EQ(LtSaveFile(path.c_str(), &source, FILE_PNG, 32, 6, nullptr), LT_SUCCESS);
    for (int32_t bits : { 8, 24, 32 }) {
        SCOPED_TRACE(bits);
        LTBITMAP b;
        ASSERT_EQ(LtLoadFile(path.c_str(), &b, bits, ORDER_BGR, nullptr, nullptr), LT_SUCCESS);
        EXPECT_EQ(b.BitsPerPixel, bits);
    }
    LTBITMAP rgb;
    ASSERT_EQ(LtLoadFile(path.c_str(), &rgb, 24, ORDER_RGB, nullptr, nullptr), LT_SUCCESS);
    // Order describes the bytes in memory. LtGetPixelColor takes it into account, so the same
    // pixel gives the same COLORREF from the RGB copy and the BGR source.
    EXPECT_EQ(rgb.Order, ORDER_RGB);
    EXPECT_EQ(LtGetPixelColor(&rgb, 3, 4), LtGetPixelColor(&source, 3, 4));
    // Without alpha, a half-transparent pixel is what it shows over white.
    const COLORREF half = LtGetPixelColor(&source, 3, 5);
    // Blends with alpha 128 of 255 over white, where the added 127 rounds to the nearest value.
    // For v = 0 this gives (0 + 32385 + 127) / 255 = 127, and v = 255 stays 255.
    auto over = [](int v) { return (v * 128 + 255 * 127 + 127) / 255; };
    EXPECT_EQ(LtGetPixelColor(&rgb, 3, 5), RGB(over(GetRValue(half)), over(GetGValue(half)), over(GetBValue(half))));
}

// Saves the same picture under three JPEG ids and expects the id back from the bytes alone, so the
// reader must tell the three kinds of subsampling apart.
TEST_F(CodecTest, JpegFormatIdFollowsSubsampling)
{
    LTBITMAP source = Gradient(32, 32);
    for (int format : { FILE_JPEG, FILE_JPEG_411, FILE_JPEG_422 }) {
        std::vector<uint8_t> bytes;
        ASSERT_EQ(LtSaveMemory(&source, bytes, format, 24, 20, nullptr), LT_SUCCESS);
        LTFILEINFO info;
        ASSERT_EQ(LtFileInfoMemory(bytes.data(), &info, bytes.size(), 0, nullptr), LT_SUCCESS);
        EXPECT_EQ(info.Format, format);
    }
}

// Pins both ends of the factor scale, 2 for quality 100 and 255 for quality 1, and its falling
// direction. The two saves then confirm that a higher factor really gives a smaller file.
TEST_F(CodecTest, JpegQualityFactorRunsFromBestToSmallest)
{
    EXPECT_EQ(LtJpegQualityFromFactor(2), 100);
    EXPECT_EQ(LtJpegQualityFromFactor(255), 1);
    EXPECT_GT(LtJpegQualityFromFactor(30), LtJpegQualityFromFactor(100));
    LTBITMAP source = Gradient(64, 64);
    std::vector<uint8_t> best, small;
    ASSERT_EQ(LtSaveMemory(&source, best, FILE_JPEG, 24, 2, nullptr), LT_SUCCESS);
    ASSERT_EQ(LtSaveMemory(&source, small, FILE_JPEG, 24, 200, nullptr), LT_SUCCESS);
    EXPECT_GT(best.size(), small.size());
}

// Reduces to a fifth of the size while loading. The bitmap has the reduced size, but the
// information still describes the file, hence the width of 800.
TEST_F(CodecTest, ScaledDecodeGivesTheSizeAskedFor)
{
    LTBITMAP source = Gradient(800, 600);
    const std::u16string path = PathOf("big.jpg");
    ASSERT_EQ(LtSaveFile(path.c_str(), &source, FILE_JPEG, 24, 20, nullptr), LT_SUCCESS);
    LTBITMAP small;
    LTFILEINFO info;
    ASSERT_EQ(
        LtLoadFileResize(path.c_str(), &small, 160, 120, 24, SIZE_RESAMPLE, ORDER_BGR, nullptr, &info), LT_SUCCESS);
    EXPECT_EQ(small.Width, 160);
    EXPECT_EQ(small.Height, 120);
    EXPECT_EQ(info.Width, 800);
    // The corner colours survive the reduction.
    EXPECT_LE(std::abs(int(GetBValue(LtGetPixelColor(&small, 60, 159))) - 255), 12);
}

TEST_F(CodecTest, BmpReadsTopDownSixteenBitAndRle)
{
    // Top-down 2 x 2, 24 bits.
    auto header = [](int32_t w, int32_t h, uint16_t bits, uint32_t compression, uint32_t colours, size_t dataBytes) {
        // The pixel data starts after 14 bytes of file header, 40 of information header and 4 per
        // palette colour. Zero filling covers the fields not set below, and with two colours the
        // data begins at 62, where the RLE case writes it.
        std::vector<uint8_t> v(54 + colours * 4 + dataBytes, 0);
        // Copies bytes instead of storing through a pointer, because offsets such as 2, 10 and 14
        // are not multiples of 4.
        auto p32 = [&](size_t at, uint32_t x) { std::memcpy(v.data() + at, &x, 4); };
        v[0] = 'B';
        v[1] = 'M';
        p32(2, uint32_t(v.size()));
        p32(10, uint32_t(54 + colours * 4));
        p32(14, 40);
        p32(18, uint32_t(w));
        // A negative height marks a top-down picture. The cast keeps its bits, so -2 is stored as
        // 0xFFFFFFFE and reads back as -2.
        p32(22, uint32_t(h));
        v[26] = 1;
        v[28] = uint8_t(bits);
        p32(30, compression);
        p32(46, colours);
        return v;
    };
    {
        // Two 24-bit pixels take 6 bytes, padded to 8, so two rows need 16.
        auto v = header(2, -2, 24, 0, 0, 16);
        // Bytes run blue, green, red: the first row is red, green and two padding bytes, the
        // second blue, cyan and padding.
        const uint8_t rows[16] = { 0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 255, 255, 0, 0, 0 };
        std::memcpy(v.data() + 54, rows, 16);
        LTBITMAP b;
        ASSERT_EQ(
            LtLoadMemory(v.data(), &b, 24, ORDER_BGR, 0, nullptr, nullptr, v.size(), nullptr, nullptr), LT_SUCCESS);
        EXPECT_EQ(LtGetPixelColor(&b, 0, 0), RGB(255, 0, 0)); // first row in the file is the top
        EXPECT_EQ(LtGetPixelColor(&b, 1, 1), RGB(0, 255, 255));
    }
    {
        auto v = header(2, 1, 16, 0, 0, 4);
        // Words are stored low byte first: 0x7C00 has the five red bits set, 0x001F the five blue
        // ones.
        const uint8_t px[4] = { 0x00, 0x7C, 0x1F, 0x00 }; // red, blue in 5-5-5
        std::memcpy(v.data() + 54, px, 4);
        LTBITMAP b;
        ASSERT_EQ(
            LtLoadMemory(v.data(), &b, 24, ORDER_BGR, 0, nullptr, nullptr, v.size(), nullptr, nullptr), LT_SUCCESS);
        // The full 5-bit value 31 must widen to 255; a plain shift by three would give 248.
        EXPECT_EQ(LtGetPixelColor(&b, 0, 0), RGB(255, 0, 0));
        EXPECT_EQ(LtGetPixelColor(&b, 0, 1), RGB(0, 0, 255));
    }
    {
        // RLE8 4 x 2: bottom row "3 x index 1, 1 x index 0", top row absolute run 0,1,0,1.
        const uint8_t rle[] = { 3, 1, 1, 0, 0, 0, 0, 4, 0, 1, 0, 1, 0, 1 };
        // Compression 1 is RLE8, and the palette has two entries. In the data, 0, 0 ends the line
        // and 0, 1 ends the picture; the absolute run has an even length of 4 and so needs no
        // padding byte.
        auto v = header(4, 2, 8, 1, 2, sizeof rle);
        // Palette entries are blue, green, red, reserved, so offset 60 is the red byte of entry 1.
        // Entry 0 stays black from the zero filling.
        v[54 + 4 + 2] = 255; // palette 1 = red
        std::memcpy(v.data() + 62, rle, sizeof rle);
        LTBITMAP b;
        ASSERT_EQ(
            LtLoadMemory(v.data(), &b, 24, ORDER_BGR, 0, nullptr, nullptr, v.size(), nullptr, nullptr), LT_SUCCESS);
        // RLE data starts at the bottom, so the run of three lands in row 1. Column 0 is inside it
        // and column 3 is the single black pixel after it.
        EXPECT_EQ(LtGetPixelColor(&b, 1, 0), RGB(255, 0, 0));
        EXPECT_EQ(LtGetPixelColor(&b, 1, 3), RGB(0, 0, 0));
        EXPECT_EQ(LtGetPixelColor(&b, 0, 1), RGB(255, 0, 0));
        EXPECT_EQ(LtGetPixelColor(&b, 0, 2), RGB(0, 0, 0));
    }
}

// Nine columns do not fill whole bytes: a row takes 9 bits at depth 1 and four and a half bytes at
// depth 4, so the last pixel tests the handling of a partly used byte.
TEST_F(CodecTest, BmpWritesOneAndFourBitsWhenColoursFit)
{
    LTBITMAP b;
    ASSERT_EQ(LtCreateBitmap(&b, TYPE_CONV, 9, 3, 24, ORDER_BGR, nullptr, TOP_LEFT), LT_SUCCESS);
    LtFillBitmap(&b, RGB(0, 0, 0));
    // Turns the first pixel white. With the black fill that makes two colours, which fit even one
    // bit, so the comparison below can demand no difference.
    b.Data[0] = b.Data[1] = b.Data[2] = 255;
    for (int32_t bits : { 1, 4 }) {
        std::vector<uint8_t> bytes;
        ASSERT_EQ(LtSaveMemory(&b, bytes, FILE_BMP, bits, 0, nullptr), LT_SUCCESS);
        LTFILEINFO info;
        ASSERT_EQ(LtFileInfoMemory(bytes.data(), &info, bytes.size(), 0, nullptr), LT_SUCCESS);
        EXPECT_EQ(info.BitsPerPixel, bits);
        LTBITMAP back;
        ASSERT_EQ(LtLoadMemory(bytes.data(), &back, 24, ORDER_BGR, 0, nullptr, nullptr, bytes.size(), nullptr, nullptr),
            LT_SUCCESS);
        EXPECT_EQ(MaxDifference(b, back), 0);
    }
}

// Aims three failing saves at a file that already exists: an unallocated bitmap, a format the
// encoder refuses and an unknown format id. The old bytes must survive each of them, so a save
// must not truncate the target before it knows it can succeed.
TEST_F(CodecTest, FailedSaveLeavesTheOldFileWhole)
{
    const fs::path target = tempDir() / "keep.png";
    LTBITMAP source = Gradient(10, 10);
    ASSERT_EQ(LtSaveFile(U16(target).c_str(), &source, FILE_PNG, 24, 6, nullptr), LT_SUCCESS);
    const std::string before = glimmora::test::ReadFile(target);

    LTBITMAP empty;
    EXPECT_LT(LtSaveFile(U16(target).c_str(), &empty, FILE_PNG, 24, 6, nullptr), 0);
    EXPECT_LT(LtSaveFile(U16(target).c_str(), &source, FILE_PSP, 24, 0, nullptr), 0);
    EXPECT_LT(LtSaveFile(U16(target).c_str(), &source, 9999, 24, 0, nullptr), 0);
    EXPECT_EQ(glimmora::test::ReadFile(target), before);
    // No temporary files are left behind.
    size_t files = 0;
    // Counts the regular files directly in the folder; keep.png has to be the one that remains.
    for (const auto& e : fs::directory_iterator(tempDir()))
        files += e.is_regular_file();
    EXPECT_EQ(files, 1u);
}

// Saving does not create folders: a missing parent is reported as a write error.
TEST_F(CodecTest, SaveIntoMissingFolderFails)
{
    LTBITMAP source = Gradient(4, 4);
    const std::u16string path = U16(tempDir() / "no" / "such" / "x.bmp");
    EXPECT_EQ(LtSaveFile(path.c_str(), &source, FILE_BMP, 24, 0, nullptr), LTERR_FILE_WRITE);
}

// Loads a PNG with a callback that adds up the rows it is given, then again with one that stops at
// its first call.
TEST_F(CodecTest, RowCallbackSeesEveryRowAndCanStop)
{
    LTBITMAP source = Gradient(10, 40);
    std::vector<uint8_t> bytes;
    ASSERT_EQ(LtSaveMemory(&source, bytes, FILE_PNG, 24, 6, nullptr), LT_SUCCESS);
    struct Seen {
        int rows = 0;
        uint32_t lastFlags = 0;
        int stopAfter = 1000;
        int calls = 0;
    } seen;
    // The lambda captures nothing, so it can serve as a plain function pointer; its state comes in
    // through user.
    auto cb = [](LTFILEINFO*, LTBITMAP*, uint8_t*, uint32_t flags, int32_t, int32_t count, void* user) {
        auto* s = static_cast<Seen*>(user);
        s->rows += count;
        s->lastFlags = flags;
        // The call is counted before the comparison, so stopAfter = 1 stops at the first call. The
        // default of 1000 is out of reach for 40 rows.
        return ++s->calls >= s->stopAfter ? 0 : LT_SUCCESS;
    };
    LTBITMAP b;
    ASSERT_EQ(LtLoadMemory(bytes.data(), &b, 24, ORDER_BGR, 0, cb, &seen, bytes.size(), nullptr, nullptr), LT_SUCCESS);
    EXPECT_EQ(seen.rows, 40);
    EXPECT_EQ(seen.lastFlags, 11u);
    seen = Seen {};
    seen.stopAfter = 1;
    EXPECT_EQ(
        LtLoadMemory(bytes.data(), &b, 24, ORDER_BGR, 0, cb, &seen, bytes.size(), nullptr, nullptr), LTERR_USER_ABORT);
    // The first load left a picture in b, so this also shows that a stopped load does not leave
    // the former picture there.
    EXPECT_FALSE(LtIsAllocated(&b));
}

// Separates a file that cannot be opened from one that opens but holds no picture. The .jpg name
// does not help the text file, since the content decides.
TEST_F(CodecTest, MissingAndUnknownFilesAreErrors)
{
    LTFILEINFO info;
    LTBITMAP b;
    EXPECT_EQ(LtFileInfo(PathOf("none.jpg").c_str(), &info, 0, nullptr), LTERR_FILE_OPEN);
    EXPECT_EQ(LtLoadFile(PathOf("none.jpg").c_str(), &b, 24, ORDER_BGR, nullptr, nullptr), LTERR_FILE_OPEN);
    glimmora::test::WriteFile(tempDir() / "text.jpg", "just some text, not a picture");
    EXPECT_EQ(LtFileInfo(PathOf("text.jpg").c_str(), &info, 0, nullptr), LTERR_FILE_FORMAT);
}

// Feeds a picture to the JPEG compressor in strips and collects the output through a callback. The
// order is start, strips from top to bottom, end; the end call decides whether the JPEG is
// complete.
TEST_F(CodecTest, CompressionByStripsGivesAJpeg)
{
    LTBITMAP source = Gradient(40, 37);
    struct Sink {
        std::vector<uint8_t> bytes;
        bool refuse = false;
    } sink;
    auto take = [](const uint8_t* data, size_t size, void* user) {
        auto* s = static_cast<Sink*>(user);
        s->bytes.insert(s->bytes.end(), data, data + size);
        // The bytes are kept even when refusing; it is the return of 0 that tells the compressor
        // to give up.
        return s->refuse ? 0 : LT_SUCCESS;
    };
    LTCOMPRESSOR* c = nullptr;
    ASSERT_EQ(LtStartCompressBuffer(&c, &source, 30, take, &sink), LT_SUCCESS);
    // The 37 rows go in as strips of 16, 16 and 5; std::min keeps the last strip from reading past
    // the bitmap.
    for (int32_t row = 0; row < source.Height; row += 16)
        ASSERT_EQ(
            LtCompressBuffer(c, source.Data + size_t(source.BytesPerLine) * row, std::min(16, source.Height - row)),
            LT_SUCCESS);
    ASSERT_EQ(LtEndCompressBuffer(&c), LT_SUCCESS);
    // The end call takes the address of the pointer and clears it, so the variable can be used for
    // the next start.
    EXPECT_EQ(c, nullptr);
    LTBITMAP back;
    ASSERT_EQ(
        LtLoadMemory(sink.bytes.data(), &back, 24, ORDER_BGR, 0, nullptr, nullptr, sink.bytes.size(), nullptr, nullptr),
        LT_SUCCESS);
    EXPECT_EQ(back.Width, 40);
    EXPECT_EQ(back.Height, 37);
    EXPECT_LE(MaxDifference(source, back), 40);

    // Too few rows, or an output that refuses the bytes, is a failure.
    ASSERT_EQ(LtStartCompressBuffer(&c, &source, 30, take, &sink), LT_SUCCESS);
    ASSERT_EQ(LtCompressBuffer(c, source.Data, 16), LT_SUCCESS);
    // 16 of the 37 announced rows were given, so ending here must fail.
    EXPECT_LT(LtEndCompressBuffer(&c), 0);
    sink.refuse = true;
    ASSERT_EQ(LtStartCompressBuffer(&c, &source, 30, take, &sink), LT_SUCCESS);
    // The result is not checked, because the refusal is required to show at the end call, whenever
    // the output is first handed over.
    LtCompressBuffer(c, source.Data, source.Height);
    EXPECT_EQ(LtEndCompressBuffer(&c), LTERR_USER_ABORT);
}

// Here the callback supplies the rows: it overwrites the gradient's rows with one value, and the
// saved file must hold that value. A callback that stops the save must leave no file behind.
TEST_F(CodecTest, SaveWithRowCallbackWritesWhatTheCallbackGives)
{
    LTBITMAP source = Gradient(10, 20);
    struct State {
        int calls = 0;
        int stopAt = 1000;
    } state;
    auto fill = [](const LTBITMAP* b, uint8_t* rows, int32_t, int32_t count, void* user) {
        auto* s = static_cast<State*>(user);
        std::memset(rows, 0x40, size_t(b->BytesPerLine) * count);
        return ++s->calls >= s->stopAt ? 0 : LT_SUCCESS;
    };
    const std::u16string path = PathOf("rows.png");
    ASSERT_EQ(LtSaveFileCallback(path.c_str(), &source, FILE_PNG, 24, 6, 0, fill, &state, nullptr), LT_SUCCESS);
    // The 20 rows are expected in two groups, so the callback has to honour count rather than
    // assume the whole picture.
    EXPECT_EQ(state.calls, 2);
    LTBITMAP back;
    ASSERT_EQ(LtLoadFile(path.c_str(), &back, 24, ORDER_BGR, nullptr, nullptr), LT_SUCCESS);
    // The last pixel of the last row belongs to the second group, which shows that later groups
    // are written too.
    EXPECT_EQ(LtGetPixelColor(&back, 19, 9), RGB(0x40, 0x40, 0x40));
    state = State {};
    state.stopAt = 1;
    const std::u16string other = PathOf("stopped.png");
    EXPECT_EQ(LtSaveFileCallback(other.c_str(), &source, FILE_PNG, 24, 6, 0, fill, &state, nullptr), LTERR_USER_ABORT);
    EXPECT_FALSE(fs::exists(tempDir() / "stopped.png"));
}

// Makes a JPEG too big to need reading whole just for its information, cuts off its end, and
// expects the information to work while decoding fails.
TEST_F(CodecTest, InformationOfALargeJpegComesFromItsHead)
{
    LTBITMAP noise;
    ASSERT_EQ(LtCreateBitmap(&noise, TYPE_CONV, 700, 700, 24, ORDER_BGR, nullptr, TOP_LEFT), LT_SUCCESS);
    uint32_t seed = 1;
    for (size_t i = 0; i < noise.Size; ++i) {
        // The unsigned product wraps modulo 2^32, so the noise is the same in each run. Bits 16 to
        // 23 are taken because the low bits of such a generator repeat after short periods.
        seed = seed * 1103515245u + 12345u;
        noise.Data[i] = uint8_t(seed >> 16);
    }
    const fs::path p = tempDir() / "large.jpg";
    ASSERT_EQ(LtSaveFile(U16(p).c_str(), &noise, FILE_JPEG, 24, 2, nullptr), LT_SUCCESS);
    const auto size = fs::file_size(p);
    // Guards the set-up: if the noise compressed too well, the file would no longer count as
    // large.
    ASSERT_GT(size, 600u * 1024u);
    // Cut in the middle: the header still answers, decoding does not.
    fs::resize_file(p, size - 1000);
    LTFILEINFO info;
    ASSERT_EQ(LtFileInfo(U16(p).c_str(), &info, FILEINFO_TOTALPAGES, nullptr), LT_SUCCESS);
    EXPECT_EQ(info.Width, 700);
    // The size on disk is that of the shortened file, not something derived from the picture.
    EXPECT_EQ(info.SizeDisk, int64_t(size - 1000));
    EXPECT_EQ(info.TotalPages, 1);
    LTBITMAP b;
    // No load options are passed, so a partial picture is not accepted and the missing end is an
    // error.
    EXPECT_EQ(LtLoadFile(U16(p).c_str(), &b, 24, ORDER_BGR, nullptr, nullptr), LTERR_BAD_DATA);
}

// Shows that rows are handed over during decoding and not after it. The callback spoils the last
// row while the first group arrives; if decoding had already finished, the damage would remain.
TEST_F(CodecTest, JpegRowsArriveWhileDecoding)
{
    LTBITMAP source = Gradient(16, 64);
    LtFillBitmap(&source, RGB(200, 200, 200));
    std::vector<uint8_t> bytes;
    ASSERT_EQ(LtSaveMemory(&source, bytes, FILE_JPEG, 24, 2, nullptr), LT_SUCCESS);
    struct Seen {
        std::vector<int32_t> firsts;
        uint32_t lastFlags = 0;
    } seen;
    auto cb
        = [](LTFILEINFO* info, LTBITMAP* b, uint8_t* rows, uint32_t flags, int32_t first, int32_t count, void* user) {
              auto* s = static_cast<Seen*>(user);
              s->firsts.push_back(first);
              s->lastFlags = flags;
              // The rows are not a separate copy but point into the bitmap at row first.
              EXPECT_EQ(rows, b->Data + size_t(b->BytesPerLine) * first);
              EXPECT_EQ(info->Width, 16);
              EXPECT_NEAR(rows[size_t(b->BytesPerLine) * (count - 1)], 200, 3);
              // Mark the last row while the first group arrives: it must still be decoded after this.
              if (first == 0)
                  std::memset(b->Data + size_t(b->BytesPerLine) * (b->Height - 1), 0x55, size_t(b->BytesPerLine));
              return LT_SUCCESS;
          };
    LTBITMAP b;
    LTFILEINFO info;
    ASSERT_EQ(LtLoadMemory(bytes.data(), &b, 24, ORDER_BGR, 0, cb, &seen, bytes.size(), nullptr, &info), LT_SUCCESS);
    // Four groups of 16 cover the 64 rows from the top down, with no gap or repeat.
    EXPECT_EQ(seen.firsts, (std::vector<int32_t> { 0, 16, 32, 48 }));
    // A value of 0x55, which is 85, would mean that nothing was decoded into this row after the
    // mark was made.
    EXPECT_NEAR(b.Data[size_t(b.BytesPerLine) * (b.Height - 1)], 200, 3);
    EXPECT_EQ(seen.lastFlags, 11u);
}

// A JPEG cut short: callers that show pictures (ELO_ALLOW_PARTIAL) get the rows before the
// break, marked partial; everyone else an error; where no row decodes, an error for all.
TEST_F(CodecTest, AJpegCutShortGivesTheRowsItHasOnlyToThoseWhoAskForThem)
{
    // Red rows over blue rows, with noise so that the data runs evenly down the picture.
    LTBITMAP source;
    ASSERT_EQ(LtCreateBitmap(&source, TYPE_CONV, 256, 512, 24, ORDER_BGR, nullptr, TOP_LEFT), LT_SUCCESS);
    uint32_t seed = 7;
    for (int32_t y = 0; y < source.Height; ++y) {
        uint8_t* row = source.Data + size_t(source.BytesPerLine) * size_t(y);
        for (int32_t x = 0; x < source.Width; ++x) {
            seed = seed * 1103515245u + 12345u;
            // The top four bits give noise of 0 to 15, so strong channels lie between 210 and 225
            // and weak ones between 30 and 45.
            const int noise = int(seed >> 28);
            row[x * 3 + 0] = uint8_t(y < 256 ? 30 + noise : 210 + noise);
            row[x * 3 + 1] = uint8_t(30 + noise);
            row[x * 3 + 2] = uint8_t(y < 256 ? 210 + noise : 30 + noise);
        }
    }
    std::vector<uint8_t> whole;
    ASSERT_EQ(LtSaveMemory(&source, whole, FILE_JPEG, 24, 2, nullptr), LT_SUCCESS);
    // Finds the first FF DA pair, the marker that starts the scan. Zero can stand for "not found"
    // because a JPEG begins with FF D8, and the i + 1 bound keeps the second byte in range.
    size_t scan = 0;
    for (size_t i = 0; i + 1 < whole.size() && !scan; ++i)
        if (whole[i] == 0xFF && whole[i + 1] == 0xDA)
            scan = i;
    ASSERT_GT(scan, 0u);

    struct Case {
        const char* name;
        size_t keep;
        bool allow;
        int result;
        bool partial;
    };
    // With data spread evenly, 40 % reaches about row 204 of 512, inside the red half. The scan
    // header of a three-component picture takes 14 bytes, so keeping 40 leaves 26 bytes of picture
    // data, too few for a row.
    const Case cases[] = {
        { "whole file, asked", whole.size(), true, LT_SUCCESS, false },
        { "cut at 40 %, not asked", whole.size() * 2 / 5, false, LTERR_BAD_DATA, false },
        { "cut at 40 %, asked", whole.size() * 2 / 5, true, LT_SUCCESS, true },
        { "cut inside the first rows, asked", scan + 40, true, LTERR_BAD_DATA, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = tempDir() / "cut.jpg";
        glimmora::test::WriteFile(file, std::string(whole.begin(), whole.begin() + long(c.keep)));
        LTLOADOPTIONS options;
        // The defaults come first; filling them in after setting the flag would lose it.
        LtGetDefaultLoadOptions(&options);
        if (c.allow)
            options.Flags |= ELO_ALLOW_PARTIAL;
        for (const char* way : { "memory", "file", "file at half size" }) {
            SCOPED_TRACE(way);
            LTBITMAP b;
            int r;
            const std::string w = way;
            // The buffer still holds the whole JPEG and just the size is cut, so a loader that
            // read past c.keep would return a full picture and fail the partial check.
            if (w == "memory")
                r = LtLoadMemory(whole.data(), &b, 24, ORDER_BGR, 0, nullptr, nullptr, c.keep, &options, nullptr);
            else if (w == "file")
                r = LtLoadFile(U16(file).c_str(), &b, 24, ORDER_BGR, &options, nullptr);
            else
                r = LtLoadFileResize(U16(file).c_str(), &b, 128, 256, 24, SIZE_RESAMPLE, ORDER_BGR, &options, nullptr);
            ASSERT_EQ(r, c.result);
            if (r != LT_SUCCESS) {
                EXPECT_FALSE(LtIsAllocated(&b));
                continue;
            }
            ASSERT_TRUE(LtIsAllocated(&b));
            EXPECT_EQ((b.Flags & BITMAP_PARTIAL) != 0, c.partial);
            // Taken from the loaded height, so the same check serves 512 rows and the 256 of the
            // reduced load.
            const int32_t bottom = b.Height - 2;
            const COLORREF top = LtGetPixelColor(&b, 4, 8);
            const COLORREF low = LtGetPixelColor(&b, bottom, 8);
            EXPECT_GT(GetRValue(top), 180);
            EXPECT_LT(GetBValue(top), 80);
            // The bottom is blue only when the file reached it.
            EXPECT_EQ(GetBValue(low) > 180 && GetRValue(low) < 80, !c.partial);
        }
    }
}

// Several factors share one quality, and the largest of them is wanted because it gives the
// smallest file. Quality 99 comes from 5, 6 and 7, so the answer is 7.
TEST_F(CodecTest, JpegFactorForAQualityIsTheSmallestFileReachingIt)
{
    // Factors 2 to 4 give 100, 5 to 7 give 99; qualities beyond 0..100 count as their bound.
    const struct {
        int quality;
        int32_t factor;
    } cases[] = { { 101, 4 }, { 250, 4 }, { 100, 4 }, { 99, 7 }, { 1, 255 }, { 0, 255 }, { -5, 255 } };
    for (const auto& c : cases)
        EXPECT_EQ(LtJpegFactorFromQuality(c.quality), c.factor) << c.quality;
    // Pins the edges of the steps, 4 to 5 and 7 to 8, on which the expected factors above rest.
    EXPECT_EQ(LtJpegQualityFromFactor(4), 100);
    EXPECT_EQ(LtJpegQualityFromFactor(5), 99);
    EXPECT_EQ(LtJpegQualityFromFactor(7), 99);
    EXPECT_EQ(LtJpegQualityFromFactor(8), 98);
}
