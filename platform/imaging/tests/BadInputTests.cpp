// Files whose headers claim more than their data holds, damaged strips, and the limit on
// pixels per picture, through every way the programs load a picture.

#include <gtest/gtest.h>

#include <filesystem>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include <sys/resource.h>
#include <sys/stat.h>

#include "../src/Raster.h"
#include "BadImages.h"
#include "PeakMemory.h"
#include "TempEnv.h"
#include "gdiplus.h"
#include "imaging/GdiplusCodecs.h"
#include "ltfil.h"

using namespace imaging_test;
namespace fs = std::filesystem;

namespace {

constexpr uint32_t kHuge = 16384;
// Loading a small lying file may cost a few buffers of its own size, never the picture.
constexpr int64_t kMaxPeakGrowth = int64_t(48) << 20;
// Nor the work of the picture: pixel memory taken and rows decoded before it is refused.
constexpr uint64_t kMaxPixelBytes = uint64_t(1) << 20;
constexpr uint64_t kMaxDecodedRows = 64;

// One way a program loads a picture: the answer is the kit's code (1 success, < 0 error).
struct LoadPath {
    const char* name;
    std::function<int(const Bytes& bytes, const fs::path& file)> load;
};

int RowSink(LTFILEINFO*, LTBITMAP*, uint8_t*, uint32_t, int32_t, int32_t, void*)
{
    return LT_SUCCESS;
}

const std::vector<LoadPath>& LoadPaths()
{
    static const std::vector<LoadPath> paths = {
        { "LtLoadFile",
            [](const Bytes&, const fs::path& f) {
                LTBITMAP b;
                return LtLoadFile(U16(f).c_str(), &b, 0, ORDER_BGR, nullptr, nullptr);
            } },
        { "LtLoadFile 32 bits",
            [](const Bytes&, const fs::path& f) {
                LTBITMAP b;
                return LtLoadFile(U16(f).c_str(), &b, 32, ORDER_BGR, nullptr, nullptr);
            } },
        { "LtLoadFileCallback",
            [](const Bytes&, const fs::path& f) {
                LTBITMAP b;
                return LtLoadFileCallback(U16(f).c_str(), &b, 24, ORDER_BGR, 0, RowSink, nullptr, nullptr, nullptr);
            } },
        { "LtLoadMemory",
            [](const Bytes& m, const fs::path&) {
                LTBITMAP b;
                return LtLoadMemory(m.data(), &b, 0, ORDER_BGR, 0, nullptr, nullptr, m.size(), nullptr, nullptr);
            } },
        { "LtLoadFile, partial pictures allowed",
            [](const Bytes&, const fs::path& f) {
                LTLOADOPTIONS options;
                LtGetDefaultLoadOptions(&options);
                options.Flags |= ELO_ALLOW_PARTIAL;
                LTBITMAP b;
                return LtLoadFile(U16(f).c_str(), &b, 24, ORDER_BGR, &options, nullptr);
            } },
        { "LtLoadMemoryAtLeast",
            [](const Bytes& m, const fs::path&) {
                LTBITMAP b;
                return LtLoadMemoryAtLeast(m.data(), m.size(), &b, 160, 120, 24, ORDER_BGR, nullptr, nullptr);
            } },
        { "thumbnail: one open, the embedded preview, else a resized decode",
            [](const Bytes&, const fs::path& f) {
                LTFILEREADER* reader = nullptr;
                LTFILEINFO info;
                int r = LtOpenFileReader(U16(f).c_str(), &reader, &info, FILEINFO_TOTALPAGES, nullptr);
                if (r != LT_SUCCESS)
                    return r;
                LTTHUMBOPTIONS thumb;
                thumb.Width = 160;
                thumb.Height = 120;
                LTBITMAP b;
                r = LtReaderLoadThumbnail(reader, &b, &thumb, nullptr, nullptr);
                if (r == LTERR_NO_THUMBNAIL)
                    r = LtReaderLoadResize(reader, &b, 160, 120, 24, SIZE_RESAMPLE, ORDER_BGR, nullptr, nullptr);
                LtCloseFileReader(reader);
                return r;
            } },
        { "LtLoadFileResize",
            [](const Bytes&, const fs::path& f) {
                LTBITMAP b;
                return LtLoadFileResize(U16(f).c_str(), &b, 160, 120, 24, SIZE_NORMAL, ORDER_BGR, nullptr, nullptr);
            } },
        { "LtLoadMemoryResize",
            [](const Bytes& m, const fs::path&) {
                LTBITMAP b;
                return LtLoadMemoryResize(
                    m.data(), m.size(), &b, 160, 120, 24, SIZE_NORMAL, ORDER_BGR, nullptr, nullptr);
            } },
        { "LtLoadFilePages",
            [](const Bytes&, const fs::path& f) {
                LTPAGELIST list;
                return LtLoadFilePages(U16(f).c_str(), &list, 0, ORDER_BGR);
            } },
        { "Gdiplus::Bitmap",
            [](const Bytes& m, const fs::path&) {
                std::unique_ptr<Gdiplus::Bitmap> b(Gdiplus::Bitmap::FromMemory(m.data(), m.size()));
                return b && b->GetLastStatus() == Gdiplus::Ok ? LT_SUCCESS : LTERR_FAILURE;
            } },
    };
    return paths;
}

struct Case {
    const char* name;
    Bytes bytes;
    const char* ext;
    int error; // what the kit's own paths answer
};

class BadInputTest : public glimmora::test::TempEnvTest {
protected:
    void SetUp() override { imaging::RegisterGdiplusCodecs(); }

    // Every load path fails with the case's error, and none takes more than a little memory.
    void ExpectRefusedEverywhere(const Case& c)
    {
        SCOPED_TRACE(c.name);
        const fs::path file = root() / (std::string("bad.") + c.ext);
        glimmora::test::WriteFile(file, std::string(c.bytes.begin(), c.bytes.end()));
        for (const LoadPath& path : LoadPaths()) {
            SCOPED_TRACE(path.name);
            int result = 0;
            const imaging::DecodeWork before = imaging::DecodeWorkDone();
            const int64_t growth = glimmora::test::PeakGrowth([&] { result = path.load(c.bytes, file); });
            const imaging::DecodeWork after = imaging::DecodeWorkDone();
            EXPECT_LT(result, 0);
            if (std::string(path.name) != "Gdiplus::Bitmap") {
                EXPECT_EQ(result, c.error);
            }
            EXPECT_LT(growth, kMaxPeakGrowth);
            EXPECT_LE(after.pixelBytes - before.pixelBytes, kMaxPixelBytes);
            EXPECT_LE(after.rows - before.rows, kMaxDecodedRows);
        }
    }
};

Bytes Cut(Bytes v, size_t size)
{
    v.resize(size);
    return v;
}

TEST_F(BadInputTest, TiffStripTablesThatCannotHoldThePictureFail)
{
    const Bytes good = Tiff({ 64, 64, 8, 1, RawStrips(64, 64, 8) });
    LTBITMAP check;
    ASSERT_EQ(LtLoadMemory(good.data(), &check, 0, ORDER_BGR, 0, nullptr, nullptr, good.size(), nullptr, nullptr),
        LT_SUCCESS);

    TiffSpec tinyTable { kHuge, kHuge, 16, 1, RawStrips(64, 16, 16) }; // one strip of 1024
    TiffSpec shortStrip { kHuge, kHuge, kHuge, 1, { Bytes(300, 7) } }; // one strip, 300 bytes
    TiffSpec packedShort { kHuge, kHuge, kHuge, 32773, PackBitsStrips(64, 4, 4) };
    TiffSpec missingEntries { 64, 64, 8, 1, RawStrips(64, 32, 8), 8 }; // 4 of 8 strips stored
    const Bytes multi = Tiff({ 64, 64, 8, 1, RawStrips(64, 64, 8) });
    const Bytes packed = Tiff({ 64, 64, 8, 32773, PackBitsStrips(64, 64, 8) });
    Bytes pastEnd = multi;
    SetLe32(pastEnd, 8 + 2 + 124 + 6 + 4 * 5, uint32_t(multi.size()) + 100); // sixth strip's offset
    Case cases[] = {
        { "16384 x 16384 with a strip table for 16 rows", Tiff(tinyTable), "tif", LTERR_BAD_DATA },
        { "16384 x 16384 in one strip of 300 bytes", Tiff(shortStrip), "tif", LTERR_BAD_DATA },
        { "16384 x 16384 PackBits from a few bytes", Tiff(packedShort), "tif", LTERR_BAD_DATA },
        { "strip table with empty entries", Tiff(missingEntries), "tif", LTERR_BAD_DATA },
        { "multi-strip file cut in half", Cut(multi, multi.size() / 2), "tif", LTERR_BAD_DATA },
        { "multi-strip file one byte short", Cut(multi, multi.size() - 1), "tif", LTERR_BAD_DATA },
        { "PackBits file cut in half", Cut(packed, packed.size() / 2), "tif", LTERR_BAD_DATA },
        { "a strip past the end", pastEnd, "tif", LTERR_BAD_DATA },
    };
    for (const Case& c : cases)
        ExpectRefusedEverywhere(c);
}

TEST_F(BadInputTest, TiffWithAStripThatCannotBeDecodedFails)
{
    // The kit's own LZW file, one strip of it cut short inside the file: the strip's data is
    // there but does not decode to its rows.
    Bytes lzw = Encoded(FILE_TIF, 64, 64);
    LTBITMAP whole;
    ASSERT_EQ(
        LtLoadMemory(lzw.data(), &whole, 0, ORDER_BGR, 0, nullptr, nullptr, lzw.size(), nullptr, nullptr), LT_SUCCESS);
    const uint32_t ifd = uint32_t(lzw[4] | lzw[5] << 8 | lzw[6] << 16 | lzw[7] << 24);
    const uint16_t entries = uint16_t(lzw[ifd] | lzw[ifd + 1] << 8);
    bool patched = false;
    for (uint16_t i = 0; i < entries; ++i) {
        const size_t e = ifd + 2 + size_t(i) * 12;
        if ((lzw[e] | lzw[e + 1] << 8) != 279)
            continue;
        const uint32_t count = uint32_t(lzw[e + 4] | lzw[e + 5] << 8 | lzw[e + 6] << 16 | lzw[e + 7] << 24);
        const uint16_t type = uint16_t(lzw[e + 2] | lzw[e + 3] << 8);
        // The first strip's count sits in the entry when it fits, else in the array it points at.
        const size_t first = count * (type == 3 ? 2 : 4) <= 4
            ? e + 8
            : size_t(lzw[e + 8] | lzw[e + 9] << 8 | lzw[e + 10] << 16 | lzw[e + 11] << 24);
        if (type == 3)
            SetLe16(lzw, first, 40);
        else
            SetLe32(lzw, first, 40);
        patched = true;
    }
    ASSERT_TRUE(patched);
    ExpectRefusedEverywhere({ "LZW strip cut to 40 bytes", lzw, "tif", LTERR_BAD_DATA });
}

TEST_F(BadInputTest, HeadersClaimingMoreThanTheDataHoldsFail)
{
    const Bytes png = Encoded(FILE_PNG);
    Bytes bmp = Encoded(FILE_BMP);
    SetLe32(bmp, 18, kHuge);
    SetLe32(bmp, 22, kHuge);
    Bytes bmpTopDown = bmp;
    SetLe32(bmpTopDown, 22, uint32_t(-int32_t(kHuge)));
    Bytes gifFrame = Encoded(FILE_GIF, 16, 16, 8);
    const size_t frame = GifFirstFrame(gifFrame);
    ASSERT_EQ(gifFrame.at(frame), 0x2C);
    SetLe16(gifFrame, frame + 5, 16000);
    SetLe16(gifFrame, frame + 7, 16000);
    SetLe16(gifFrame, 6, 16000);
    SetLe16(gifFrame, 8, 16000);
    Bytes pcx = Encoded(FILE_PCX);
    SetLe16(pcx, 8, uint16_t(kHuge - 1));
    SetLe16(pcx, 10, uint16_t(kHuge - 1));
    SetLe16(pcx, 66, uint16_t(kHuge));
    Bytes psdShort = PsdRaw(kHuge, 4);
    SetBe32(psdShort, 14, kHuge);
    Bytes psdPacked = Psd(kHuge, kHuge, 1, Bytes(size_t(kHuge) * 3 * 2, 0)); // rows of 0 bytes
    Case cases[] = {
        { "PNG declaring 16384 x 16384", PngDeclaring(png, kHuge, kHuge), "png", LTERR_BAD_DATA },
        { "PNG declaring 16384 x 1", PngDeclaring(png, kHuge, 1), "png", LTERR_BAD_DATA },
        { "BMP declaring 16384 x 16384", bmp, "bmp", LTERR_BAD_DATA },
        { "top-down BMP declaring 16384 x 16384", bmpTopDown, "bmp", LTERR_BAD_DATA },
        { "RLE8 BMP of 16384 x 16384 with 4 rows", BmpRle8(int32_t(kHuge), int32_t(kHuge), 4), "bmp", LTERR_BAD_DATA },
        { "RLE8 BMP one row short", BmpRle8(300, 40, 38), "bmp", LTERR_BAD_DATA },
        { "PSD declaring 16384 x 16384 with 4 rows", psdShort, "psd", LTERR_BAD_DATA },
        { "PSD raw one byte short", Cut(PsdRaw(40, 30), 26 + 14 + 40 * 30 * 3 - 1), "psd", LTERR_BAD_DATA },
        { "PSD PackBits with empty rows", psdPacked, "psd", LTERR_BAD_DATA },
        { "PCX declaring 16384 x 16384", pcx, "pcx", LTERR_BAD_DATA },
        { "GIF frame of 16000 x 16000 from a few bytes", gifFrame, "gif", LTERR_BAD_DATA },
    };
    for (const Case& c : cases)
        ExpectRefusedEverywhere(c);
}

Bytes ProgressiveJpeg(int32_t w, int32_t h)
{
    LTBITMAP b = Gradient(w, h);
    LTSAVEOPTIONS options;
    LtGetDefaultSaveOptions(&options);
    options.Flags = (options.Flags & ~ESO_WRITE_COMMENTS) | ESO_INTERLACED;
    Bytes out;
    LtSaveMemory(&b, out, FILE_JPEG, 24, 0, &options);
    return out;
}

Bytes ProgressiveArithmeticJpeg(int32_t w, int32_t h, const Bytes& bgr)
{
    return LibjpegEncode(w, h, 3, JCS_EXT_BGR, bgr, [](jpeg_compress_struct& c) {
        c.arith_code = TRUE;
        jpeg_simple_progression(&c);
    });
}

TEST_F(BadInputTest, JpegsDeclaringMoreThanTheirScanHoldsStopAtOnce)
{
    const uint16_t huge = uint16_t(kHuge);
    Bytes grey = Encoded(FILE_JPEG, 64, 48, 8);
    Case cases[] = {
        { "arithmetic-coded 4:2:0 of 64 x 48 declaring 16384 x 16384",
            JpegDeclaring(ArithmeticJpeg(64, 48), huge, huge), "jpg", LTERR_BAD_DATA },
        { "4:2:0 of 64 x 48 declaring 16384 x 16384", JpegDeclaring(Encoded(FILE_JPEG_411, 64, 48), huge, huge), "jpg",
            LTERR_BAD_DATA },
        { "4:4:4 of 64 x 48 declaring 16384 x 16384", JpegDeclaring(Encoded(FILE_JPEG, 64, 48), huge, huge), "jpg",
            LTERR_BAD_DATA },
        { "grey of 64 x 48 declaring 16384 x 16384", JpegDeclaring(grey, huge, huge), "jpg", LTERR_BAD_DATA },
        { "progressive of 64 x 48 declaring 16384 x 16384", JpegDeclaring(ProgressiveJpeg(64, 48), huge, huge), "jpg",
            LTERR_BAD_DATA },
        { "progressive arithmetic-coded of 64 x 48 declaring 16384 x 16384",
            JpegDeclaring(ProgressiveArithmeticJpeg(64, 48, NoisyBgr(64, 48)), huge, huge), "jpg", LTERR_BAD_DATA },
        { "4:2:0 of 64 x 48 declaring 16384 x 48", JpegDeclaring(Encoded(FILE_JPEG_411, 64, 48), huge, 48), "jpg",
            LTERR_BAD_DATA },
    };
    for (const Case& c : cases) {
        ExpectRefusedEverywhere(c);
        // The information is the header's, read without decoding.
        const imaging::DecodeWork before = imaging::DecodeWorkDone();
        LTFILEINFO info;
        ASSERT_EQ(LtFileInfoMemory(c.bytes.data(), &info, c.bytes.size(), 0, nullptr), LT_SUCCESS) << c.name;
        EXPECT_GE(std::max(info.Width, info.Height), int32_t(kHuge)) << c.name;
        EXPECT_EQ(imaging::DecodeWorkDone().pixelBytes, before.pixelBytes);
    }
}

TEST_F(BadInputTest, AJpegTallerThanItsScanGivesItsRowsOnlyToThoseWhoShowPartialPictures)
{
    const Bytes small = Encoded(FILE_JPEG_411, 64, 48);
    const Bytes tall = JpegDeclaring(small, 64, uint16_t(kHuge));
    LTBITMAP original;
    ASSERT_EQ(LtLoadMemory(small.data(), &original, 24, ORDER_BGR, 0, nullptr, nullptr, small.size(), nullptr, nullptr),
        LT_SUCCESS);
    LTLOADOPTIONS options;
    LtGetDefaultLoadOptions(&options);
    LTBITMAP b;
    imaging::DecodeWork before = imaging::DecodeWorkDone();
    EXPECT_EQ(LtLoadMemory(tall.data(), &b, 24, ORDER_BGR, 0, nullptr, nullptr, tall.size(), &options, nullptr),
        LTERR_BAD_DATA);
    EXPECT_EQ(imaging::DecodeWorkDone().pixelBytes, before.pixelBytes);

    options.Flags |= ELO_ALLOW_PARTIAL;
    before = imaging::DecodeWorkDone();
    ASSERT_EQ(LtLoadMemory(tall.data(), &b, 24, ORDER_BGR, 0, nullptr, nullptr, tall.size(), &options, nullptr),
        LT_SUCCESS);
    // The three rows of MCUs decoded, the break's and the one after it; the rest is filled.
    EXPECT_LE(imaging::DecodeWorkDone().rows - before.rows, 48u + 2 * 16);
    EXPECT_TRUE(b.Flags & BITMAP_PARTIAL);
    ASSERT_EQ(b.Width, 64);
    ASSERT_EQ(b.Height, int32_t(kHuge));
    for (int32_t y = 0; y < 40; ++y)
        EXPECT_EQ(std::memcmp(b.Data + size_t(b.BytesPerLine) * y, original.Data + size_t(original.BytesPerLine) * y,
                      64 * 3),
            0)
            << "row " << y;
    const std::vector<uint8_t> grey(64 * 3, 128);
    for (int32_t y : { 80, 81, 5000, int32_t(kHuge) - 1 })
        EXPECT_EQ(std::memcmp(b.Data + size_t(b.BytesPerLine) * y, grey.data(), grey.size()), 0) << "row " << y;
}

// An arithmetic-coded scan decodes on from zeros after its data: rows without data are a
// picture's up to 4 MP, or 8 times the rows the data reached (40 of the 48 rows coded here, at
// the 1/8 decode that finds the end); beyond, the data ran out long before the declared size.
TEST_F(BadInputTest, ArithmeticJpegsDecodeWithoutDataOnlyWithinBounds)
{
    struct Row {
        int32_t width, height;
        int expected;
    } rows[] = {
        { 4096, 1064, LT_SUCCESS }, // 1024 rows of 4096 past the 40 reached
        { 4096, 1065, LTERR_BAD_DATA },
        { 16384, 360, LT_SUCCESS }, // 8 x 40 rows past them
        { 16384, 361, LTERR_BAD_DATA },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.width) + " x " + std::to_string(row.height));
        const Bytes coded = ArithmeticJpeg(row.width, 48);
        LTBITMAP original;
        ASSERT_EQ(LtLoadMemory(coded.data(), &original, 24, ORDER_BGR, 0, nullptr, nullptr, coded.size(), nullptr,
                      nullptr),
            LT_SUCCESS);
        const Bytes file = JpegDeclaring(coded, uint16_t(row.width), uint16_t(row.height));
        const fs::path path = root() / "arithmetic.jpg";
        glimmora::test::WriteFile(path, std::string(file.begin(), file.end()));
        for (bool fromFile : { false, true }) {
            SCOPED_TRACE(fromFile ? "file" : "memory");
            LTBITMAP b;
            const imaging::DecodeWork before = imaging::DecodeWorkDone();
            const int r = fromFile
                ? LtLoadFile(U16(path).c_str(), &b, 24, ORDER_BGR, nullptr, nullptr)
                : LtLoadMemory(file.data(), &b, 24, ORDER_BGR, 0, nullptr, nullptr, file.size(), nullptr, nullptr);
            ASSERT_EQ(r, row.expected);
            if (r != LT_SUCCESS) {
                EXPECT_EQ(imaging::DecodeWorkDone().pixelBytes, before.pixelBytes);
                EXPECT_LE(imaging::DecodeWorkDone().rows - before.rows, 5u);
                continue;
            }
            ASSERT_EQ(b.Height, row.height);
            EXPECT_FALSE(b.Flags & BITMAP_PARTIAL);
            for (int32_t y = 0; y < 40; ++y)
                ASSERT_EQ(std::memcmp(b.Data + size_t(b.BytesPerLine) * y,
                              original.Data + size_t(original.BytesPerLine) * y, size_t(row.width) * 3),
                    0)
                    << "row " << y;
        }

        // Shown as far as its data goes, where partial pictures are shown.
        if (row.expected == LT_SUCCESS)
            continue;
        LTLOADOPTIONS options;
        LtGetDefaultLoadOptions(&options);
        options.Flags |= ELO_ALLOW_PARTIAL;
        LTBITMAP b;
        const imaging::DecodeWork before = imaging::DecodeWorkDone();
        ASSERT_EQ(LtLoadFile(U16(path).c_str(), &b, 24, ORDER_BGR, &options, nullptr), LT_SUCCESS);
        // 40 rows at 1/8 to find the end, then the rows to the end's MCU row and the one after it.
        EXPECT_LE(imaging::DecodeWorkDone().rows - before.rows, 5u + 80u);
        EXPECT_TRUE(b.Flags & BITMAP_PARTIAL);
        ASSERT_EQ(b.Height, row.height);
        for (int32_t y = 0; y < 40; ++y)
            ASSERT_EQ(std::memcmp(b.Data + size_t(b.BytesPerLine) * y, original.Data + size_t(original.BytesPerLine) * y,
                          size_t(row.width) * 3),
                0)
                << "row " << y;
        const Bytes grey(size_t(row.width) * 3, 128);
        for (int32_t y : { 80, row.height - 1 })
            EXPECT_EQ(std::memcmp(b.Data + size_t(b.BytesPerLine) * y, grey.data(), grey.size()), 0) << "row " << y;
    }
}

// A flat picture codes in a few bytes; its restart markers do not end its data.
TEST_F(BadInputTest, AFlatArithmeticJpegIsCutOnlyPastTheBound)
{
    const Bytes flat(size_t(4096) * 2048 * 3, 90);
    struct Row {
        const char* name;
        Bytes file;
        int expected;
        uint64_t rows; // decoded, the 1/8 rows that look for the data's end included
    } rows[] = {
        { "4096 x 2048 in one interval", ArithmeticJpeg(4096, 2048, flat), LTERR_BAD_DATA, 1 },
        // Found to hold its picture once 232 of its rows (29 at 1/8) leave 8 times as many.
        { "4096 x 2048, a restart each row of MCUs", ArithmeticJpeg(4096, 2048, flat, 1), LT_SUCCESS, 29 + 2048 },
        // Its first scan is read as far as it decides: a flat one ends as soon.
        { "4096 x 2048 progressive", ProgressiveArithmeticJpeg(4096, 2048, flat), LTERR_BAD_DATA, 1 },
        // 4 MP past the 8 rows reached.
        { "4096 x 1032 in one interval", ArithmeticJpeg(4096, 1032, flat), LT_SUCCESS, 1 + 1032 },
        { "4096 x 1033 in one interval", ArithmeticJpeg(4096, 1033, flat), LTERR_BAD_DATA, 1 },
        // No more than 4 MP: not looked into.
        { "4096 x 1024 in one interval", ArithmeticJpeg(4096, 1024, flat), LT_SUCCESS, 1024 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LTBITMAP b;
        const imaging::DecodeWork before = imaging::DecodeWorkDone();
        ASSERT_EQ(LtLoadMemory(row.file.data(), &b, 24, ORDER_BGR, 0, nullptr, nullptr, row.file.size(), nullptr,
                      nullptr),
            row.expected);
        EXPECT_EQ(imaging::DecodeWorkDone().rows - before.rows, row.rows);
        if (row.expected != LT_SUCCESS)
            continue;
        for (int32_t y : { 0, b.Height - 1 })
            for (int32_t x : { 0, 4095 }) {
                const uint8_t* p = b.Data + size_t(b.BytesPerLine) * size_t(y) + size_t(x) * 3;
                EXPECT_NEAR(p[0], 90, 1);
                EXPECT_NEAR(p[1], 90, 1);
                EXPECT_NEAR(p[2], 90, 1);
            }
    }
}

// A progressive picture's first scan holds something of every block: its data must reach a ninth
// of the picture (228 of 2048 rows, read in rows of 16), or 4 MP must be all that is left.
TEST_F(BadInputTest, AProgressiveArithmeticJpegIsCutWhereItsFirstScanEndsTooEarly)
{
    struct Row {
        int32_t width, height, noisyRows;
        int expected;
        uint64_t rows; // decoded, the first scan's rows of MCUs that look for the data's end included
    } rows[] = {
        { 4096, 2048, 192, LTERR_BAD_DATA, 13 },
        { 4096, 2048, 208, LTERR_BAD_DATA, 14 },
        { 4096, 2048, 224, LT_SUCCESS, 15 + 2048 },
        { 2048, 2048, 16, LT_SUCCESS, 2048 }, // 4 MP at most: not looked into
        // The data ends in the second row of MCUs: 2048 rows of 2048 (4 MP) may follow it.
        { 2048, 2080, 16, LT_SUCCESS, 2 + 2080 },
        { 2048, 2081, 16, LTERR_BAD_DATA, 2 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.width) + " x " + std::to_string(row.height) + ", noisy rows "
            + std::to_string(row.noisyRows));
        Bytes pixels(size_t(row.width) * size_t(row.height) * 3, 90);
        const Bytes noise = NoisyBgr(row.width, row.noisyRows);
        std::copy(noise.begin(), noise.end(), pixels.begin());
        const Bytes file = ProgressiveArithmeticJpeg(row.width, row.height, pixels);
        LTBITMAP b;
        const imaging::DecodeWork before = imaging::DecodeWorkDone();
        ASSERT_EQ(LtLoadMemory(file.data(), &b, 24, ORDER_BGR, 0, nullptr, nullptr, file.size(), nullptr, nullptr),
            row.expected);
        EXPECT_EQ(imaging::DecodeWorkDone().rows - before.rows, row.rows);
        if (row.expected != LT_SUCCESS)
            continue;
        ASSERT_EQ(b.Height, row.height);
        const uint8_t* bottom = b.Data + size_t(b.BytesPerLine) * size_t(b.Height - 1);
        EXPECT_NEAR(bottom[0], 90, 1);
    }
}

// A multi-scan picture is decoded whole before its first row: one whose first scan stops early is
// refused even where partial pictures are shown, as its break would cost the whole picture's
// memory; a single-scan one gives its rows.
TEST_F(BadInputTest, AProgressiveJpegCutInItsFirstScanIsRefusedEvenAsAPartialPicture)
{
    const uint16_t huge = uint16_t(kHuge); // 16 M pixels past the data: looked into
    LTLOADOPTIONS options;
    LtGetDefaultLoadOptions(&options);
    options.Flags |= ELO_ALLOW_PARTIAL;
    struct Case {
        const char* name;
        Bytes file;
        int expected;
    } cases[] = {
        { "progressive", JpegDeclaring(ProgressiveArithmeticJpeg(1024, 48, NoisyBgr(1024, 48)), 1024, huge),
            LTERR_BAD_DATA },
        { "single scan", JpegDeclaring(ArithmeticJpeg(1024, 48), 1024, huge), LT_SUCCESS },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LTBITMAP b;
        int result = 0;
        const int64_t growth = glimmora::test::PeakGrowth([&] {
            result = LtLoadMemory(c.file.data(), &b, 24, ORDER_BGR, 0, nullptr, nullptr, c.file.size(), &options, nullptr);
        });
        ASSERT_EQ(result, c.expected);
        if (result == LT_SUCCESS) {
            EXPECT_TRUE(b.Flags & BITMAP_PARTIAL);
            EXPECT_EQ(b.Height, int32_t(kHuge));
        } else {
            EXPECT_LT(growth, kMaxPeakGrowth);
        }
    }
}

TEST_F(BadInputTest, FoldersAndPipesAreNoPictures)
{
    fs::create_directories(root() / "folder.png");
    ASSERT_EQ(mkfifo((root() / "pipe.png").c_str(), 0600), 0); // opening it must not wait for a writer
    for (const char* name : { "folder.png", "pipe.png" }) {
        SCOPED_TRACE(name);
        const std::u16string path = U16(root() / name);
        LTFILEINFO info;
        EXPECT_EQ(LtFileInfo(path.c_str(), &info, 0, nullptr), LTERR_FILE_OPEN);
        for (const LoadPath& load : LoadPaths()) {
            if (std::string(load.name).rfind("LtLoadFile", 0) == 0) {
                EXPECT_EQ(load.load({}, root() / name), LTERR_FILE_OPEN) << load.name;
            }
        }
    }
}

TEST_F(BadInputTest, GifCanvasHoldsWhatItsFramesCover)
{
    // A valid file: a logical screen of 16384 x 16384 with one frame of 16 x 16 at 40, 30.
    Bytes gif = Encoded(FILE_GIF, 16, 16, 8);
    const size_t frame = GifFirstFrame(gif);
    SetLe16(gif, 6, uint16_t(kHuge));
    SetLe16(gif, 8, uint16_t(kHuge));
    SetLe16(gif, frame + 1, 40);
    SetLe16(gif, frame + 3, 30);
    const fs::path file = root() / "screen.gif";
    glimmora::test::WriteFile(file, std::string(gif.begin(), gif.end()));
    LTFILEINFO info;
    ASSERT_EQ(LtFileInfo(U16(file).c_str(), &info, 0, nullptr), LT_SUCCESS);
    EXPECT_EQ(info.Width, 16);
    EXPECT_EQ(info.Height, 16);
    LTBITMAP b;
    const int64_t growth = glimmora::test::PeakGrowth(
        [&] { ASSERT_EQ(LtLoadFile(U16(file).c_str(), &b, 24, ORDER_BGR, nullptr, nullptr), LT_SUCCESS); });
    EXPECT_LT(growth, kMaxPeakGrowth);
    EXPECT_EQ(b.Width, 16);
    EXPECT_EQ(b.Height, 16);
    LTBITMAP original = Gradient(16, 16);
    EXPECT_LT(MaxDifference(b, original), 64); // a palette of the gradient
    LTPAGELIST pages;
    ASSERT_EQ(LtLoadFilePages(U16(file).c_str(), &pages, 0, ORDER_BGR), LT_SUCCESS);
    EXPECT_EQ(pages.Width, 16);
    EXPECT_EQ(pages.Height, 16);
    ASSERT_EQ(pages.Pages.size(), 1u);
    EXPECT_EQ(pages.Pages[0].Left, 0);
    EXPECT_EQ(pages.Pages[0].Top, 0);

    // A frame reaching past the screen is cut at its edge.
    SetLe16(gif, 6, 50);
    SetLe16(gif, 8, 40);
    ASSERT_EQ(LtFileInfoMemory(gif.data(), &info, gif.size(), 0, nullptr), LT_SUCCESS);
    EXPECT_EQ(info.Width, 10);
    EXPECT_EQ(info.Height, 10);
    // A screen that no frame reaches holds nothing.
    SetLe16(gif, 6, 40);
    EXPECT_EQ(LtFileInfoMemory(gif.data(), &info, gif.size(), 0, nullptr), LTERR_BAD_DATA);
}

class PixelLimitTest : public BadInputTest {
protected:
    void TearDown() override { LtSetMaxPixels(0); }
};

TEST_F(PixelLimitTest, LargerPicturesAreRefusedAtOnceWithTheirOwnError)
{
    EXPECT_EQ(LtGetMaxPixels(), kDefaultMaxPixels);
    const int32_t w = 40, h = 30;
    struct Format {
        const char* ext;
        Bytes bytes;
    } formats[] = {
        { "png", Encoded(FILE_PNG, w, h) },
        { "bmp", Encoded(FILE_BMP, w, h) },
        { "gif", Encoded(FILE_GIF, w, h, 8) },
        { "tif", Encoded(FILE_TIF, w, h) },
        { "psd", PsdRaw(w, h) },
        { "pcx", Encoded(FILE_PCX, w, h) },
    };
    for (const Format& f : formats) {
        SCOPED_TRACE(f.ext);
        ASSERT_FALSE(f.bytes.empty());
        // At the limit a picture loads; one pixel less and every path refuses it.
        EXPECT_EQ(LtSetMaxPixels(w * h), kDefaultMaxPixels);
        LTBITMAP b;
        EXPECT_EQ(LtLoadMemory(f.bytes.data(), &b, 0, ORDER_BGR, 0, nullptr, nullptr, f.bytes.size(), nullptr, nullptr),
            LT_SUCCESS);
        LtSetMaxPixels(w * h - 1);
        ExpectRefusedEverywhere({ f.ext, f.bytes, f.ext, LTERR_IMAGE_TOO_LARGE });
        // The file's information is still told.
        LTFILEINFO info;
        EXPECT_EQ(LtFileInfoMemory(f.bytes.data(), &info, f.bytes.size(), 0, nullptr), LT_SUCCESS);
        EXPECT_EQ(info.Width, w);
        LtSetMaxPixels(0);
        EXPECT_EQ(LtGetMaxPixels(), kDefaultMaxPixels);
    }
    // New bitmaps obey the limit too.
    LtSetMaxPixels(100);
    LTBITMAP b;
    EXPECT_EQ(LtCreateBitmap(&b, TYPE_CONV, 10, 11, 24, ORDER_BGR, nullptr, TOP_LEFT), LTERR_IMAGE_TOO_LARGE);
    EXPECT_EQ(LtCreateBitmap(&b, TYPE_CONV, 10, 10, 24, ORDER_BGR, nullptr, TOP_LEFT), LT_SUCCESS);
}

TEST_F(PixelLimitTest, AScaledJpegIsJudgedByWhatItDecodesTo)
{
    // A JPEG shrinks while decoding: a preview of a picture above the limit is still made when
    // the reduced picture is within it.
    const Bytes jpeg = Encoded(FILE_JPEG, 256, 256);
    LtSetMaxPixels(256 * 256 - 1);
    LTBITMAP b;
    EXPECT_EQ(LtLoadMemory(jpeg.data(), &b, 0, ORDER_BGR, 0, nullptr, nullptr, jpeg.size(), nullptr, nullptr),
        LTERR_IMAGE_TOO_LARGE);
    EXPECT_EQ(LtLoadMemoryResize(jpeg.data(), jpeg.size(), &b, 32, 32, 24, SIZE_NORMAL, ORDER_BGR, nullptr, nullptr),
        LT_SUCCESS);
    EXPECT_EQ(b.Width, 32);
}

} // namespace

namespace {

Bytes Text(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}

// An icon of one BMP entry whose header declares w x h and whose data is `pixels` bytes.
Bytes IcoDeclaring(uint32_t w, uint32_t h, size_t pixels)
{
    Bytes ico(6 + 16 + 40 + 4 * 256 + pixels, 0);
    SetLe16(ico, 2, 1);
    SetLe16(ico, 4, 1);
    SetLe32(ico, 6 + 8, uint32_t(ico.size() - 22));
    SetLe32(ico, 6 + 12, 22);
    SetLe32(ico, 22, 40);
    SetLe32(ico, 26, w);
    SetLe32(ico, 30, 2 * h); // colour rows and mask rows
    SetLe16(ico, 34, 1);
    SetLe16(ico, 36, 8);
    return ico;
}

// A Sun raster of w x h at 24 bits, standard or run-length, with `data` bytes after its header.
Bytes SunDeclaring(uint32_t w, uint32_t h, uint32_t type, size_t data)
{
    Bytes ras(32 + data, 0);
    SetBe32(ras, 0, 0x59A66A95);
    SetBe32(ras, 4, w);
    SetBe32(ras, 8, h);
    SetBe32(ras, 12, 24);
    SetBe32(ras, 16, uint32_t(data));
    SetBe32(ras, 20, type);
    return ras;
}

// An animated cursor of one frame, the icon given.
Bytes AniOf(const Bytes& icon)
{
    Bytes ani = Text("RIFF....ACONLIST....framicon....");
    SetLe32(ani, 16, uint32_t(4 + 8 + icon.size()));
    SetLe32(ani, 28, uint32_t(icon.size()));
    ani.insert(ani.end(), icon.begin(), icon.end());
    SetLe32(ani, 4, uint32_t(ani.size() - 8));
    return ani;
}

// An icon whose one entry is the PNG given.
Bytes IcoOfPng(const Bytes& png)
{
    Bytes ico(22, 0);
    SetLe16(ico, 2, 1);
    SetLe16(ico, 4, 1);
    SetLe32(ico, 6 + 8, uint32_t(png.size()));
    SetLe32(ico, 6 + 12, 22);
    ico.insert(ico.end(), png.begin(), png.end());
    return ico;
}

Bytes WithTail(Bytes head, size_t tail, uint8_t fill)
{
    head.insert(head.end(), tail, fill);
    return head;
}

} // namespace

TEST_F(BadInputTest, IconsAndLibraryFormatsDeclaringMoreThanTheDataHoldsFail)
{
    Case cases[] = {
        { "ICO entry declaring 16384 x 16384 with 4 rows", IcoDeclaring(kHuge, kHuge, 4 * kHuge), "ico",
            LTERR_BAD_DATA },
        { "ICO PNG entry declaring 16384 x 16384", IcoOfPng(PngDeclaring(Encoded(FILE_PNG), kHuge, kHuge)), "ico",
            LTERR_BAD_DATA },
        { "ANI frame declaring 16384 x 16384", AniOf(IcoDeclaring(kHuge, kHuge, 4 * kHuge)), "ani", LTERR_BAD_DATA },
        { "PPM declaring 16384 x 16384", WithTail(Text("P6\n16384 16384\n255\n"), 1024, 7), "ppm", LTERR_BAD_DATA },
        { "PGM declaring 16384 x 16384", WithTail(Text("P5\n16384 16384\n255\n"), 1024, 7), "pgm", LTERR_BAD_DATA },
        { "PBM declaring 16384 x 16384", WithTail(Text("P4\n16384 16384\n"), 1024, 7), "pbm", LTERR_BAD_DATA },
        { "Sun raster declaring 16384 x 16384", SunDeclaring(kHuge, kHuge, 1, 1024), "ras", LTERR_BAD_DATA },
        { "run-length Sun raster declaring 16384 x 16384", SunDeclaring(kHuge, kHuge, 2, 1024), "ras",
            LTERR_BAD_DATA },
    };
    for (const Case& c : cases)
        ExpectRefusedEverywhere(c);
    // The same files with the data their size needs are pictures: the refusals above are the
    // size's, not the builders'.
    const struct {
        const char* name;
        Bytes bytes;
        int32_t w, h;
    } whole[] = {
        { "ICO", IcoDeclaring(4, 3, 3 * 4 + 3 * 4), 4, 3 },
        { "ANI", AniOf(IcoDeclaring(4, 3, 3 * 4 + 3 * 4)), 4, 3 },
        { "PPM", WithTail(Text("P6\n16 8\n255\n"), 16 * 8 * 3, 7), 16, 8 },
        { "Sun raster", SunDeclaring(16, 8, 1, 16 * 8 * 3), 16, 8 },
    };
    for (const auto& w : whole) {
        LTBITMAP b;
        EXPECT_EQ(LtLoadMemory(w.bytes.data(), &b, 24, ORDER_BGR, 0, nullptr, nullptr, w.bytes.size(), nullptr, nullptr),
            LT_SUCCESS)
            << w.name;
        EXPECT_EQ(b.Width, w.w) << w.name;
        EXPECT_EQ(b.Height, w.h) << w.name;
    }
}

namespace {

// The system encoder's HD Photo of a gradient (lossless), or nothing when the tools are missing.
Bytes HdPhoto(const fs::path& folder, int32_t w, int32_t h)
{
    const fs::path bmp = folder / "source.bmp", hdp = folder / "source.hdp";
    const Bytes source = Encoded(FILE_BMP, w, h);
    glimmora::test::WriteFile(bmp, std::string(source.begin(), source.end()));
    const std::string cmd = "JxrEncApp -i '" + bmp.string() + "' -o '" + hdp.string() + "' -q 1 >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0)
        return {};
    const std::string data = glimmora::test::ReadFile(hdp);
    return Bytes(data.begin(), data.end());
}

// The same file claiming another size: in its directory (image width and height) and in the
// codestream's short header.
Bytes HdPhotoDeclaring(Bytes v, uint32_t w, uint32_t h)
{
    const uint32_t directory = uint32_t(v[4]) | uint32_t(v[5]) << 8 | uint32_t(v[6]) << 16 | uint32_t(v[7]) << 24;
    const uint16_t entries = uint16_t(v[directory] | v[directory + 1] << 8);
    for (uint16_t i = 0; i < entries; ++i) {
        const size_t at = directory + 2 + size_t(i) * 12;
        const uint16_t tag = uint16_t(v[at] | v[at + 1] << 8);
        if (tag == 0xBC80)
            SetLe32(v, at + 8, w);
        if (tag == 0xBC81)
            SetLe32(v, at + 8, h);
    }
    const std::string text(v.begin(), v.end());
    const size_t stream = text.find(std::string("WMPHOTO\0", 8));
    EXPECT_NE(stream, std::string::npos);
    EXPECT_TRUE(v[stream + 10] & 0x80) << "the encoder wrote a short header";
    v[stream + 12] = uint8_t((w - 1) >> 8);
    v[stream + 13] = uint8_t(w - 1);
    v[stream + 14] = uint8_t((h - 1) >> 8);
    v[stream + 15] = uint8_t(h - 1);
    return v;
}

// The resident high-water mark of the largest child process waited for so far, in bytes.
int64_t LargestChild()
{
    rusage usage {};
    getrusage(RUSAGE_CHILDREN, &usage);
    return int64_t(usage.ru_maxrss) << 10;
}

int64_t Resident()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return int64_t(usage.ru_maxrss) << 10;
}

} // namespace

// HD Photo is decoded a band of rows at a time: a picture of several bands and a short last one
// gives the decoder's own whole-picture result to the byte.
TEST_F(BadInputTest, AnHdPhotoDecodedInBandsIsTheWholePicture)
{
    const Bytes hdp = HdPhoto(root(), 200, 150);
    ASSERT_FALSE(hdp.empty()) << "JxrEncApp (libjxr-tools) is needed";
    glimmora::test::WriteFile(root() / "whole.hdp", std::string(hdp.begin(), hdp.end()));
    const std::string cmd = "JxrDecApp -i '" + (root() / "whole.hdp").string() + "' -o '"
        + (root() / "whole.bmp").string() + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    LTBITMAP ours, theirs;
    ASSERT_EQ(LtLoadMemory(hdp.data(), &ours, 24, ORDER_BGR, 0, nullptr, nullptr, hdp.size(), nullptr, nullptr),
        LT_SUCCESS);
    ASSERT_EQ(LtLoadFile(U16(root() / "whole.bmp").c_str(), &theirs, 24, ORDER_BGR, nullptr, nullptr), LT_SUCCESS);
    ASSERT_EQ(ours.Width, 200);
    ASSERT_EQ(ours.Height, 150);
    EXPECT_EQ(MaxDifference(ours, theirs), 0);
    // Lossless: the bands are the gradient itself, last rows included.
    LTBITMAP source = Gradient(200, 150);
    EXPECT_EQ(MaxDifference(ours, source), 0);
}

// A 64 x 48 HD Photo whose header says 16384 x 16384 fails on every path at the first band past
// its data: neither this process nor the decoder's own takes the declared picture's 1 GiB.
TEST_F(BadInputTest, AnHdPhotoDeclaringMoreThanItsDataHoldsFailsWithoutThePicturesMemory)
{
    const Bytes small = HdPhoto(root(), 64, 48);
    ASSERT_FALSE(small.empty()) << "JxrEncApp (libjxr-tools) is needed";
    const int64_t limit = Resident() + (int64_t(256) << 20);
    ASSERT_LT(LargestChild(), limit) << "an earlier child was already this large";
    ExpectRefusedEverywhere({ "HD Photo of 64 x 48 declaring 16384 x 16384", HdPhotoDeclaring(small, kHuge, kHuge),
        "hdp", LTERR_BAD_DATA });
    EXPECT_LT(LargestChild(), limit);
}

// A PackBits pair repeats a byte up to 128 times: a row of 128 bytes may be two bytes long,
// one of 129 needs four.
TEST_F(BadInputTest, PsdPackBitsRowsAsShortAsTheirRunsAllowAreRead)
{
    for (uint32_t width : { 128u, 129u }) {
        SCOPED_TRACE(width);
        Bytes table, rows;
        const uint8_t levels[3] = { 10, 20, 30 };
        for (uint8_t level : levels) {
            Bytes row { 0x81, level }; // 128 times the level
            if (width == 129)
                row.insert(row.end(), { 0x00, level }); // and once more
            Be16(table, uint16_t(row.size()));
            rows.insert(rows.end(), row.begin(), row.end());
        }
        table.insert(table.end(), rows.begin(), rows.end());
        const Bytes psd = Psd(width, 1, 1, table);
        LTBITMAP b;
        ASSERT_EQ(LtLoadMemory(psd.data(), &b, 24, ORDER_BGR, 0, nullptr, nullptr, psd.size(), nullptr, nullptr),
            LT_SUCCESS);
        EXPECT_EQ(b.Width, int32_t(width));
        for (int32_t x : { 0, 127, int32_t(width) - 1 })
            EXPECT_EQ(LtGetPixelColor(&b, 0, x), RGB(10, 20, 30)) << x;
    }
}

// Deflate gives at most 1032 bytes for each byte of data: a PNG declaring one byte more than
// its data can hold is refused before its pixels are taken; one declaring exactly that much is
// left for the decoder to judge.
TEST_F(BadInputTest, PngDeclaringJustMoreThanItsDataCanHoldIsRefusedBeforeItsPixels)
{
    const Bytes png = Encoded(FILE_PNG, 32, 24, 8); // one byte a pixel
    uint64_t idat = 0;
    for (size_t at = 8; at + 8 <= png.size();) {
        const uint32_t length = uint32_t(png[at] << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3]);
        if (std::memcmp(png.data() + at + 4, "IDAT", 4) == 0)
            idat += length;
        at += 12 + size_t(length);
    }
    ASSERT_GT(idat, 0u);
    for (uint64_t extra : { 1u, 0u }) {
        SCOPED_TRACE(extra);
        const Bytes lying = PngDeclaring(png, uint32_t(idat * 1032 + extra), 1);
        const imaging::DecodeWork before = imaging::DecodeWorkDone();
        LTBITMAP b;
        const int r = LtLoadMemory(lying.data(), &b, 0, ORDER_BGR, 0, nullptr, nullptr, lying.size(), nullptr, nullptr);
        const imaging::DecodeWork after = imaging::DecodeWorkDone();
        EXPECT_LT(r, 0);
        if (extra)
            EXPECT_EQ(after.pixelBytes - before.pixelBytes, 0u);
        else
            EXPECT_GE(after.pixelBytes - before.pixelBytes, idat * 1032);
    }
}
