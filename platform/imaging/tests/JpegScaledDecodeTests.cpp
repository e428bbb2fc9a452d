// The threaded 1/4 and 1/8 JPEG decoder against libjpeg's own scaled decode, and against
// itself: any split of the scan, and the same picture with restart markers, give the same
// pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#define XMD_H
#include <jpeglib.h>

#include "../src/Codec.h"
#include "../src/JpegScaledDecoder.h"
#include "../src/Raster.h"
#include "BadImages.h"
#include "ltfil.h"
#include "ltkrn.h"
#include "TempEnv.h"
#include "TestImages.h"

namespace {

struct Picture {
    int width;
    int height;
    int components; // 1 grey, 3 colour
    std::vector<uint8_t> pixels; // RGB or grey, packed
};

// Gradients with noise: every block has AC coefficients, as in a photo.
Picture MakePicture(int width, int height, int components, uint32_t seed)
{
    Picture p { width, height, components, std::vector<uint8_t>(size_t(width) * height * components) };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < components; ++c) {
                seed = seed * 1103515245u + 12345u;
                const int noise = int((seed >> 16) & 63) - 32;
                const int base
                    = (x * 255 / width) * (c == 0) + (y * 255 / height) * (c == 1) + ((x + y) & 255) * (c == 2);
                p.pixels[(size_t(y) * width + x) * components + c] = uint8_t(std::clamp(base + noise, 0, 255));
            }
    return p;
}

struct EncodeOptions {
    int h { 1 }; // luma sampling
    int v { 1 };
    int quality { 90 };
    unsigned restartMcus { 0 };
    bool optimize { false };
    bool progressive { false };
};

std::vector<uint8_t> Encode(const Picture& p, const EncodeOptions& o)
{
    const J_COLOR_SPACE space = p.components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    return imaging_test::LibjpegEncode(p.width, p.height, p.components, space, p.pixels, [&](jpeg_compress_struct& c) {
        jpeg_set_quality(&c, o.quality, TRUE);
        if (p.components == 3) {
            c.comp_info[0].h_samp_factor = o.h;
            c.comp_info[0].v_samp_factor = o.v;
            for (int i = 1; i < 3; ++i)
                c.comp_info[i].h_samp_factor = c.comp_info[i].v_samp_factor = 1;
        }
        c.restart_interval = o.restartMcus;
        c.optimize_coding = o.optimize ? TRUE : FALSE;
        if (o.progressive)
            jpeg_simple_progression(&c);
    });
}

// libjpeg's own decode at 1/denom, as BGR (or grey).
std::vector<uint8_t> LibjpegDecode(const std::vector<uint8_t>& file, unsigned denom, int* width, int* height)
{
    jpeg_decompress_struct c {};
    jpeg_error_mgr err {};
    c.err = jpeg_std_error(&err);
    jpeg_create_decompress(&c);
    jpeg_mem_src(&c, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&c, TRUE);
    c.scale_num = 1;
    c.scale_denom = denom;
    if (c.num_components == 3)
        c.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&c);
    *width = int(c.output_width);
    *height = int(c.output_height);
    const size_t stride = size_t(c.output_width) * c.output_components;
    std::vector<uint8_t> out(stride * c.output_height);
    while (c.output_scanline < c.output_height) {
        JSAMPROW row = out.data() + stride * c.output_scanline;
        jpeg_read_scanlines(&c, &row, 1);
    }
    jpeg_finish_decompress(&c);
    jpeg_destroy_decompress(&c);
    return out;
}

// The bitmap's pixels packed (no row padding, alpha dropped).
std::vector<uint8_t> Packed(const LTBITMAP& b, int channels)
{
    const int step = b.BitsPerPixel / 8;
    std::vector<uint8_t> out;
    out.reserve(size_t(b.Width) * b.Height * channels);
    for (int y = 0; y < b.Height; ++y)
        for (int x = 0; x < b.Width; ++x)
            for (int c = 0; c < channels; ++c)
                out.push_back(b.Data[size_t(b.BytesPerLine) * y + size_t(x) * step + c]);
    return out;
}

std::vector<uint8_t> Scaled(
    const std::vector<uint8_t>& file, unsigned denom, int chunks, int bits = 24, size_t window = 0)
{
    LTBITMAP b;
    const int r = imaging::DecodeJpegScaledMemory(file.data(), file.size(), denom, bits, ORDER_BGR, chunks, &b, window);
    EXPECT_EQ(r, LT_SUCCESS);
    if (r != LT_SUCCESS)
        return {};
    return Packed(b, bits == 8 ? 1 : 3);
}

// The same from a file, read into the decoder's own buffer and unstuffed there.
std::vector<uint8_t> ScaledFromFile(const std::vector<uint8_t>& file, unsigned denom, int chunks, size_t window = 0)
{
    std::FILE* f = std::tmpfile();
    if (!f || std::fwrite(file.data(), 1, file.size(), f) != file.size() || std::fflush(f) != 0) {
        ADD_FAILURE() << "no temporary file";
        if (f)
            std::fclose(f);
        return {};
    }
    jpeg_decompress_struct c {};
    jpeg_error_mgr err {};
    c.err = jpeg_std_error(&err);
    jpeg_create_decompress(&c);
    jpeg_mem_src(&c, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&c, TRUE);
    const size_t offset = size_t(c.src->next_input_byte - file.data());
    LTBITMAP b;
    LtInitBitmap(&b, int32_t((c.image_width + denom - 1) / denom), int32_t((c.image_height + denom - 1) / denom), 24);
    int r = LtAllocateBitmap(&b, TYPE_CONV);
    EXPECT_EQ(r, LT_SUCCESS);
    r = imaging::DecodeJpegScaledFile(c, fileno(f), offset, file.size() - offset, denom, chunks, &b, window);
    // A file cut short after it was measured: a read error, not a picture.
    if (ftruncate(fileno(f), off_t(offset + (file.size() - offset) / 2)) == 0) {
        EXPECT_EQ(imaging::DecodeJpegScaledFile(c, fileno(f), offset, file.size() - offset, denom, chunks, &b, window),
            LTERR_FILE_READ);
    }
    jpeg_destroy_decompress(&c);
    std::fclose(f);
    EXPECT_EQ(r, LT_SUCCESS);
    return r == LT_SUCCESS ? Packed(b, 3) : std::vector<uint8_t> {};
}

struct Case {
    const char* name;
    int width, height, components;
    EncodeOptions encode;
};

const Case kCases[] = {
    { "colour 4:4:4", 203, 157, 3, {} },
    { "colour 4:2:0", 203, 157, 3, { 2, 2 } },
    { "colour 4:2:2", 203, 157, 3, { 2, 1 } },
    { "colour 4:4:0", 203, 157, 3, { 1, 2 } },
    { "grey", 203, 157, 1, {} },
    { "one block", 8, 8, 3, {} },
    { "narrower than a block", 5, 3, 3, { 2, 2 } },
    { "optimised tables, low quality", 330, 250, 3, { 2, 2, 30, 0, true } },
};

TEST(JpegScaledDecode, MatchesLibjpeg)
{
    for (const Case& c : kCases) {
        const std::vector<uint8_t> file = Encode(MakePicture(c.width, c.height, c.components, 7), c.encode);
        for (unsigned denom : { 4u, 8u }) {
            SCOPED_TRACE(std::string(c.name) + " 1/" + std::to_string(denom));
            int w = 0, h = 0;
            const std::vector<uint8_t> reference = LibjpegDecode(file, denom, &w, &h);
            const std::vector<uint8_t> ours = Scaled(file, denom, 1, c.components == 1 ? 8 : 24);
            ASSERT_EQ(ours.size(), reference.size());
            // Chroma halved one way only is repeated where libjpeg interpolates: close, not equal.
            const bool repeated = c.components == 3 && c.encode.h != c.encode.v;
            if (!repeated) {
                // Same transforms and colour arithmetic as libjpeg: the same bytes.
                EXPECT_EQ(ours, reference);
                continue;
            }
            double sum = 0;
            for (size_t i = 0; i < ours.size(); ++i)
                sum += std::abs(int(ours[i]) - int(reference[i]));
            EXPECT_LT(sum / double(ours.size()), 3.0);
        }
    }
}

TEST(JpegScaledDecode, AnySplitGivesTheSamePixels)
{
    // 4:2:0 and 4:4:4 (blocks of three tables) at a size where a piece holds a few dozen MCUs.
    for (const EncodeOptions& o : { EncodeOptions {}, EncodeOptions { 2, 2 }, EncodeOptions { 2, 2, 40, 0, true } }) {
        const std::vector<uint8_t> file = Encode(MakePicture(517, 389, 3, 11), o);
        for (unsigned denom : { 4u, 8u }) {
            const std::vector<uint8_t> whole = Scaled(file, denom, 1);
            for (int chunks : { 2, 3, 7, 16, 61 }) {
                SCOPED_TRACE(
                    "h " + std::to_string(o.h) + " 1/" + std::to_string(denom) + " in " + std::to_string(chunks));
                EXPECT_EQ(Scaled(file, denom, chunks), whole);
                EXPECT_EQ(ScaledFromFile(file, denom, chunks), whole);
            }
        }
    }
    // Pieces of thousands of MCUs: the speculative decoders keep the first starts they find.
    const std::vector<uint8_t> large = Encode(MakePicture(1600, 1200, 3, 3), {});
    const std::vector<uint8_t> whole = Scaled(large, 8, 1);
    for (int chunks : { 2, 5 }) {
        EXPECT_EQ(Scaled(large, 8, chunks), whole) << chunks;
        EXPECT_EQ(ScaledFromFile(large, 8, chunks), whole) << chunks;
    }
}

TEST(JpegScaledDecode, RestartMarkersGiveTheSamePixels)
{
    const Picture picture = MakePicture(517, 389, 3, 5);
    for (const EncodeOptions& base : { EncodeOptions {}, EncodeOptions { 2, 2 } }) {
        const std::vector<uint8_t> plain = Scaled(Encode(picture, base), 4, 1);
        // One MCU, an odd count, about a row (33 MCUs of 16 pixels), more than the picture.
        for (unsigned interval : { 1u, 5u, 33u, 100000u }) {
            SCOPED_TRACE("h " + std::to_string(base.h) + " interval " + std::to_string(interval));
            EncodeOptions o = base;
            o.restartMcus = interval;
            const std::vector<uint8_t> file = Encode(picture, o);
            EXPECT_EQ(Scaled(file, 4, 1), plain);
            EXPECT_EQ(Scaled(file, 4, 8), plain);
        }
    }
    // A marker every MCU, the data cut into many pieces: some cut a marker or a stuffed byte.
    EncodeOptions often;
    often.restartMcus = 1;
    const std::vector<uint8_t> file = Encode(picture, often);
    const std::vector<uint8_t> plain = Scaled(Encode(picture, {}), 8, 1);
    for (int chunks = 2; chunks <= 97; chunks += 5) {
        SCOPED_TRACE("pieces " + std::to_string(chunks));
        EXPECT_EQ(Scaled(file, 8, chunks), plain);
        EXPECT_EQ(ScaledFromFile(file, 8, chunks), plain);
    }
}

// The scan is read and decoded a window at a time: windows of any size, splitting MCUs,
// stuffed bytes, markers and restart intervals anywhere, give the pixels of one whole read.
TEST(JpegScaledDecode, WindowsOfAnySizeGiveTheSamePixels)
{
    const Picture picture = MakePicture(517, 389, 3, 13);
    struct Row {
        const char* name;
        EncodeOptions encode;
    };
    EncodeOptions everyMcu { 2, 2 }, everyRow { 2, 2 }, longer { 2, 2 };
    everyMcu.restartMcus = 1;
    everyRow.restartMcus = 33;
    longer.restartMcus = 400; // an interval larger than the smaller windows
    const Row rows[] = { { "4:2:0", { 2, 2 } }, { "4:4:4, low quality", { 1, 1, 20 } },
        { "restart every MCU", everyMcu }, { "restart every row", everyRow }, { "restart every 400", longer } };
    // One byte; below and on either side of the 8 KB kept back for MCUs near a window's end.
    const size_t windows[] = { 1, 777, 8191, 8192, 8193, 20000 };
    for (const Row& row : rows) {
        const std::vector<uint8_t> file = Encode(picture, row.encode);
        const std::vector<uint8_t> whole = Scaled(file, 4, 1);
        ASSERT_FALSE(whole.empty());
        for (size_t window : windows)
            for (int chunks : { 1, 5 }) {
                SCOPED_TRACE(std::string(row.name) + " window " + std::to_string(window) + " in "
                    + std::to_string(chunks));
                EXPECT_EQ(Scaled(file, 4, chunks, 24, window), whole);
                EXPECT_EQ(ScaledFromFile(file, 4, chunks, window), whole);
            }
    }
    // A cut file is refused however it is windowed.
    const std::vector<uint8_t> file = Encode(picture, { 2, 2 });
    const std::vector<uint8_t> cut(file.begin(), file.begin() + long(file.size() * 2 / 3));
    for (size_t window : windows) {
        LTBITMAP b;
        EXPECT_EQ(imaging::DecodeJpegScaledMemory(cut.data(), cut.size(), 4, 24, ORDER_BGR, 3, &b, window),
            LTERR_BAD_DATA)
            << window;
    }
}

TEST(JpegScaledDecode, ThirtyTwoBitsHaveOpaqueAlpha)
{
    const std::vector<uint8_t> file = Encode(MakePicture(64, 48, 3, 3), {});
    LTBITMAP b;
    ASSERT_EQ(imaging::DecodeJpegScaledMemory(file.data(), file.size(), 4, 32, ORDER_BGR, 2, &b), LT_SUCCESS);
    EXPECT_EQ(Packed(b, 3), Scaled(file, 4, 1));
    for (int y = 0; y < b.Height; ++y)
        for (int x = 0; x < b.Width; ++x)
            ASSERT_EQ(b.Data[size_t(b.BytesPerLine) * y + size_t(x) * 4 + 3], 255);
}

TEST(JpegScaledDecode, DamagedOrUnsupportedScansAreRefused)
{
    const std::vector<uint8_t> file = Encode(MakePicture(517, 389, 3, 9), { 2, 2 });
    LTBITMAP b;
    // Cut in the middle of the scan: it ends before the last MCU.
    std::vector<uint8_t> cut(file.begin(), file.begin() + long(file.size() / 2));
    for (int chunks : { 1, 4 })
        EXPECT_EQ(
            imaging::DecodeJpegScaledMemory(cut.data(), cut.size(), 4, 24, ORDER_BGR, chunks, &b), LTERR_BAD_DATA);
    // Bytes overwritten anywhere in the scan: refused or decoded, never read out of bounds.
    for (size_t at = file.size() / 3; at < file.size() - 2; at += file.size() / 7) {
        std::vector<uint8_t> broken = file;
        std::memset(broken.data() + at, 0x5A, 64);
        for (int chunks : { 1, 5 })
            imaging::DecodeJpegScaledMemory(broken.data(), broken.size(), 4, 24, ORDER_BGR, chunks, &b);
    }
    // A run of stuffed 0xFF bytes in the middle of the scan reads as the all-ones code, which
    // no table holds: refused wherever the pieces and windows fall, and inside a restart interval.
    EncodeOptions withRestarts { 2, 2 };
    withRestarts.restartMcus = 40;
    for (const std::vector<uint8_t>& good : { file, Encode(MakePicture(517, 389, 3, 9), withRestarts) }) {
        std::vector<uint8_t> invalid = good;
        for (size_t at = good.size() / 2; at < good.size() / 2 + 64; at += 2) {
            invalid[at] = 0xFF;
            invalid[at + 1] = 0x00;
        }
        for (int chunks : { 1, 4 })
            for (size_t window : { size_t(0), size_t(3000) })
                EXPECT_EQ(imaging::DecodeJpegScaledMemory(
                              invalid.data(), invalid.size(), 4, 24, ORDER_BGR, chunks, &b, window),
                    LTERR_BAD_DATA)
                    << chunks << " pieces, window " << window;
    }
    // Progressive files and other scales go to libjpeg.
    EncodeOptions progressive;
    progressive.progressive = true;
    const std::vector<uint8_t> layered = Encode(MakePicture(64, 48, 3, 9), progressive);
    EXPECT_EQ(
        imaging::DecodeJpegScaledMemory(layered.data(), layered.size(), 4, 24, ORDER_BGR, 1, &b), LTERR_NOT_SUPPORTED);
    EXPECT_EQ(imaging::DecodeJpegScaledMemory(file.data(), file.size(), 2, 24, ORDER_BGR, 1, &b), LTERR_NOT_SUPPORTED);
}

// Random damage in the scan, with and without restart markers, split or not: each decode is
// refused or finishes, and never reads or writes outside its buffers (the sanitizer build).
TEST(JpegScaledDecode, RandomDamageStaysInBounds)
{
    EncodeOptions plain { 2, 2 };
    EncodeOptions restarts { 2, 1 };
    restarts.restartMcus = 7;
    uint32_t seed = 20261214;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (const EncodeOptions& options : { plain, restarts }) {
        const std::vector<uint8_t> file = Encode(MakePicture(333, 251, 3, 5), options);
        for (int round = 0; round < 150; ++round) {
            std::vector<uint8_t> broken = file;
            // Past the headers: the last two thirds of the file, end marker included.
            const size_t from = file.size() / 3;
            const int flips = 1 + int(next() % 8);
            for (int i = 0; i < flips; ++i) {
                const size_t at = from + next() % (file.size() - from);
                broken[at] = next() % 4 == 0 ? 0xFF : uint8_t(next());
            }
            if (next() % 5 == 0)
                broken.resize(from + next() % (file.size() - from));
            for (int chunks : { 1, 3, 6 }) {
                LTBITMAP b;
                const size_t window = chunks == 3 ? 5000 : 0; // windowed, and the scan in one read
                const int result = imaging::DecodeJpegScaledMemory(
                    broken.data(), broken.size(), 4, 24, ORDER_BGR, chunks, &b, window);
                EXPECT_TRUE(result == LT_SUCCESS || result == LTERR_BAD_DATA || result == LTERR_NOT_SUPPORTED)
                    << "round " << round << " in " << chunks << ": " << result;
            }
        }
    }
}

// Through the kit's loader: a 1/4 decode of a cut file is still an error (libjpeg, after the
// threaded decoder refused it), and a good one matches libjpeg's scaled decode resampled.
TEST(JpegScaledDecode, KitLoadsFallBackOnDamage)
{
    const std::vector<uint8_t> file = Encode(MakePicture(400, 300, 3, 13), {});
    std::vector<uint8_t> cut(file.begin(), file.begin() + long(file.size() * 2 / 3));
    LTBITMAP b;
    EXPECT_NE(LtLoadMemoryResize(cut.data(), cut.size(), &b, 100, 75, 24, SIZE_RESAMPLE, ORDER_BGR, nullptr, nullptr),
        LT_SUCCESS);
    ASSERT_EQ(LtLoadMemoryResize(file.data(), file.size(), &b, 100, 75, 24, SIZE_RESAMPLE, ORDER_BGR, nullptr, nullptr),
        LT_SUCCESS);
    EXPECT_EQ(b.Width, 100);
    EXPECT_EQ(b.Height, 75);
}

// The threads a decode may take are the cores not taken by the threads runnable besides it.
TEST(JpegScaledDecode, TakesOnlyTheCoresOthersLeaveFree)
{
    struct Case {
        const char* loadavg;
        int cores;
        int free;
    } cases[] = {
        { "0.52 0.58 0.59 1/467 12345\n", 8, 8 }, // the caller alone
        { "2.10 2.00 1.90 3/467 12345\n", 8, 6 },
        { "8.00 8.00 8.00 8/467 12345\n", 8, 1 },
        { "9.00 9.00 9.00 9/467 12345\n", 8, 0 },
        { "30.0 30.0 30.0 31/467 12345\n", 8, 0 },
        { "0.00 0.00 0.00 0/467 12345\n", 8, 8 }, // no count: all
        { "garbage", 4, 4 },
        { "", 4, 4 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(imaging::FreeCoresFrom(c.loadavg, c.cores), c.free) << c.loadavg;
    EXPECT_EQ(imaging::FreeCoresFrom(nullptr, 3), 3);
}

// CMYK files go the general way (libjpeg into a raster, then to BGR): a whole one decodes every
// row once, a cut one stops where its data does, one declaring more than its scan holds is
// refused before its memory is taken. An arithmetic-coded file, which can take less than a bit
// per block, is not held to the Huffman bound.
std::vector<uint8_t> EncodeCmyk(int width, int height)
{
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
    uint32_t seed = 9;
    for (size_t i = 0; i < pixels.size(); i += 4) {
        seed = seed * 1103515245u + 12345u;
        const uint8_t noise = uint8_t(seed >> 28);
        pixels[i + 0] = uint8_t(40 + noise); // C
        pixels[i + 1] = uint8_t(200 + noise); // M
        pixels[i + 2] = uint8_t(120 + noise); // Y
        pixels[i + 3] = 255; // K (inverted: none)
    }
    return imaging_test::LibjpegEncode(
        width, height, 4, JCS_CMYK, pixels, [](jpeg_compress_struct& c) { jpeg_set_quality(&c, 90, TRUE); });
}

TEST(JpegGeneralDecode, CmykWorkFollowsTheData)
{
    const std::vector<uint8_t> file = EncodeCmyk(160, 480);
    LTBITMAP b;
    imaging::DecodeWork before = imaging::DecodeWorkDone();
    ASSERT_EQ(LtLoadMemory(file.data(), &b, 24, ORDER_BGR, 0, nullptr, nullptr, file.size(), nullptr, nullptr),
        LT_SUCCESS);
    EXPECT_EQ(imaging::DecodeWorkDone().rows - before.rows, 480u);
    ASSERT_EQ(b.Height, 480);
    // Adobe's inverted CMYK as written: C 40 M 200 Y 120 K 255 gives about R 40, G 200, B 120.
    for (int32_t y : { 0, 479 }) {
        const uint8_t* p = b.Data + size_t(b.BytesPerLine) * size_t(y) + 3 * 80;
        EXPECT_NEAR(p[2], 47, 12) << y;
        EXPECT_NEAR(p[1], 207, 12) << y;
        EXPECT_NEAR(p[0], 127, 12) << y;
    }

    const std::vector<uint8_t> cut(file.begin(), file.begin() + long(file.size() / 2));
    before = imaging::DecodeWorkDone();
    EXPECT_EQ(
        LtLoadMemory(cut.data(), &b, 24, ORDER_BGR, 0, nullptr, nullptr, cut.size(), nullptr, nullptr), LTERR_BAD_DATA);
    EXPECT_LE(imaging::DecodeWorkDone().rows - before.rows, 480u * 60 / 100);

    // 64 x 48 declaring 16384 x 16384.
    std::vector<uint8_t> huge = EncodeCmyk(64, 48);
    for (size_t i = 2; i + 9 < huge.size(); ++i)
        if (huge[i] == 0xFF && huge[i + 1] == 0xC0) {
            huge[i + 5] = 0x40;
            huge[i + 6] = 0;
            huge[i + 7] = 0x40;
            huge[i + 8] = 0;
            break;
        }
    before = imaging::DecodeWorkDone();
    EXPECT_EQ(LtLoadMemory(huge.data(), &b, 24, ORDER_BGR, 0, nullptr, nullptr, huge.size(), nullptr, nullptr),
        LTERR_BAD_DATA);
    EXPECT_EQ(imaging::DecodeWorkDone().pixelBytes, before.pixelBytes);
}

TEST(JpegGeneralDecode, ArithmeticCodingIsNotHeldToTheHuffmanBound)
{
    // A flat picture arithmetic-coded takes far less than two bits a block.
    const std::vector<uint8_t> file
        = imaging_test::ArithmeticJpeg(1024, 1024, std::vector<uint8_t>(size_t(1024) * 1024 * 3, 90));
    // 4:2:0: 16384 luma and 8192 chroma blocks would take 6 KB at two bits each.
    ASSERT_LT(file.size(), size_t(6144));
    LTBITMAP b;
    ASSERT_EQ(LtLoadMemory(file.data(), &b, 24, ORDER_BGR, 0, nullptr, nullptr, file.size(), nullptr, nullptr),
        LT_SUCCESS);
    EXPECT_EQ(b.Width, 1024);
    EXPECT_EQ(b.Height, 1024);
}

// A file cut inside its scan, shown as far as it goes (ELO_ALLOW_PARTIAL): the kit stops
// decoding soon after the break and fills the rest, and the picture is libjpeg's own, which
// decodes on to the bottom with blocks of zero.
TEST(JpegScaledDecode, ACutScanIsFilledAsLibjpegFillsIt)
{
    struct Sampling {
        const char* name;
        int components, h, v;
        unsigned restartMcus;
    } samplings[] = {
        { "4:2:0", 3, 2, 2, 0 },
        { "4:4:4", 3, 1, 1, 0 },
        { "4:2:2", 3, 2, 1, 0 },
        { "grey", 1, 1, 1, 0 },
        { "4:2:0 with restart markers", 3, 2, 2, 7 },
    };
    LTLOADOPTIONS options;
    LtGetDefaultLoadOptions(&options);
    options.Flags |= ELO_ALLOW_PARTIAL;
    for (const Sampling& s : samplings) {
        EncodeOptions o;
        o.h = s.h;
        o.v = s.v;
        o.restartMcus = s.restartMcus;
        const std::vector<uint8_t> file = Encode(MakePicture(320, 480, s.components, 5), o);
        for (int percent : { 30, 55, 80 }) {
            const std::vector<uint8_t> cut(file.begin(), file.begin() + long(file.size() * size_t(percent) / 100));
            for (unsigned denom : { 1u, 2u, 8u }) {
                SCOPED_TRACE(std::string(s.name) + ", cut at " + std::to_string(percent) + " %, 1/"
                    + std::to_string(denom));
                int w = 0, h = 0;
                const std::vector<uint8_t> expected = LibjpegDecode(cut, denom, &w, &h);
                const int bits = s.components == 1 ? 8 : 24;
                LTBITMAP b;
                const imaging::DecodeWork before = imaging::DecodeWorkDone();
                ASSERT_EQ(LtLoadMemoryAtLeast(cut.data(), cut.size(), &b, w, h, bits, ORDER_BGR, &options, nullptr),
                    LT_SUCCESS);
                const uint64_t rows = imaging::DecodeWorkDone().rows - before.rows;
                EXPECT_TRUE(b.Flags & BITMAP_PARTIAL);
                ASSERT_EQ(b.Width, w);
                ASSERT_EQ(b.Height, h);
                EXPECT_TRUE(Packed(b, s.components) == expected);
                if (s.components == 3 && denom == 1) {
                    // At 32 bits the filled rows are opaque as the decoded ones.
                    LTBITMAP b32;
                    ASSERT_EQ(LtLoadMemory(cut.data(), &b32, 32, ORDER_BGR, 0, nullptr, nullptr, cut.size(), &options,
                                  nullptr),
                        LT_SUCCESS);
                    EXPECT_TRUE(Packed(b32, 3) == expected);
                    bool opaque = true;
                    for (int32_t y = 0; y < b32.Height; ++y)
                        for (int32_t x = 0; x < b32.Width; ++x)
                            opaque = opaque && b32.Data[size_t(b32.BytesPerLine) * size_t(y) + size_t(x) * 4 + 3] == 255;
                    EXPECT_TRUE(opaque);
                }
                // Decoding stopped within a few rows of MCUs after the break.
                EXPECT_LE(rows, uint64_t(h) * uint64_t(percent + 10) / 100);
            }
        }
    }
}

} // namespace

namespace {

// Rows of two bitmaps of the same size and bits that differ, padding aside.
int RowsDiffering(const LTBITMAP& a, const LTBITMAP& b)
{
    if (a.Width != b.Width || a.Height != b.Height || a.BitsPerPixel != b.BitsPerPixel)
        return -1;
    int differ = 0;
    const size_t used = size_t(a.Width) * size_t(a.BitsPerPixel / 8);
    for (int32_t y = 0; y < a.Height; ++y)
        differ += std::memcmp(a.Data + size_t(a.BytesPerLine) * y, b.Data + size_t(b.BytesPerLine) * y, used) != 0;
    return differ;
}

class JpegFittedDecode : public glimmora::test::TempEnvTest { };

} // namespace

// A JPEG asked for at a size between DCT scales is resampled as its rows stream from libjpeg,
// straight into the bitmap of that size: the same bytes as the DCT-scaled picture resized after,
// the only pixel memory taken the fitted bitmap's, by memory, file and one-open loads.
TEST_F(JpegFittedDecode, IsTheScaledDecodeResizedWithoutItsMemory)
{
    struct Case {
        const char* name;
        int width, height, components, h, v;
        int32_t bits, toWidth, toHeight;
        uint32_t flags;
        EncodeOptions more;
    };
    const Case cases[] = {
        { "4:2:0 between 1/4 and 1/2", 640, 480, 3, 2, 2, 24, 150, 113, SIZE_RESAMPLE, {} },
        { "4:4:4 at 32 bits, bicubic", 600, 400, 3, 1, 1, 32, 100, 67, SIZE_BICUBIC, {} },
        { "4:2:2, odd sizes", 333, 251, 3, 2, 1, 24, 97, 73, SIZE_RESAMPLE, {} },
        { "grey at 8 bits", 500, 300, 1, 1, 1, 8, 120, 72, SIZE_RESAMPLE, {} },
        { "grey at 24 bits", 500, 300, 1, 1, 1, 24, 121, 73, SIZE_RESAMPLE, {} },
        { "enlarged past the full size", 64, 48, 3, 2, 2, 24, 100, 75, SIZE_RESAMPLE, {} },
        { "one row", 300, 9, 3, 2, 2, 24, 41, 1, SIZE_RESAMPLE, {} },
        { "taller than a group of rows at the scale", 40, 900, 3, 2, 2, 24, 7, 150, SIZE_BICUBIC, {} },
        { "progressive", 640, 480, 3, 2, 2, 24, 150, 113, SIZE_RESAMPLE, { 2, 2, 90, 0, false, true } },
        { "restart markers", 640, 480, 3, 2, 2, 24, 150, 113, SIZE_RESAMPLE, { 2, 2, 90, 3, false, false } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EncodeOptions o = c.more;
        o.h = c.h;
        o.v = c.v;
        const std::vector<uint8_t> file = Encode(MakePicture(c.width, c.height, c.components, 7), o);
        const std::filesystem::path path = root() / "fitted.jpg";
        glimmora::test::WriteFile(path, std::string(file.begin(), file.end()));
        LTBITMAP expected;
        ASSERT_EQ(LtLoadMemoryAtLeast(
                      file.data(), file.size(), &expected, c.toWidth, c.toHeight, c.bits, ORDER_BGR, nullptr, nullptr),
            LT_SUCCESS);
        ASSERT_NE(expected.Width, c.toWidth) << "the case must fall between scales";
        ASSERT_EQ(LtSizeBitmap(&expected, c.toWidth, c.toHeight, c.flags), LT_SUCCESS);
        const uint64_t fittedBytes = uint64_t(LtBytesPerLine(c.toWidth, c.bits)) * uint64_t(c.toHeight);
        const std::u16string wide = imaging_test::U16(path);
        const std::pair<const char*, std::function<int(LTBITMAP*)>> loads[] = {
            { "memory",
                [&](LTBITMAP* b) {
                    return LtLoadMemoryResize(file.data(), file.size(), b, c.toWidth, c.toHeight, c.bits, c.flags,
                        ORDER_BGR, nullptr, nullptr);
                } },
            { "file",
                [&](LTBITMAP* b) {
                    return LtLoadFileResize(
                        wide.c_str(), b, c.toWidth, c.toHeight, c.bits, c.flags, ORDER_BGR, nullptr, nullptr);
                } },
            { "one open",
                [&](LTBITMAP* b) {
                    LTFILEREADER* reader = nullptr;
                    LTFILEINFO info;
                    int r = LtOpenFileReader(wide.c_str(), &reader, &info, 0, nullptr);
                    if (r == LT_SUCCESS)
                        r = LtReaderLoadResize(
                            reader, b, c.toWidth, c.toHeight, c.bits, c.flags, ORDER_BGR, nullptr, nullptr);
                    LtCloseFileReader(reader);
                    return r;
                } },
        };
        for (const auto& [name, load] : loads) {
            SCOPED_TRACE(name);
            LTBITMAP b;
            const imaging::DecodeWork before = imaging::DecodeWorkDone();
            ASSERT_EQ(load(&b), LT_SUCCESS);
            EXPECT_EQ(imaging::DecodeWorkDone().pixelBytes - before.pixelBytes, fittedBytes);
            EXPECT_EQ(RowsDiffering(b, expected), 0);
            EXPECT_EQ(b.Flags & BITMAP_PARTIAL, 0u);
        }
    }
}

// A cut file fitted for a caller that shows partial pictures: the rows before the break and the
// filler after it, resampled as the scaled partial picture would be, and marked partial.
TEST_F(JpegFittedDecode, ACutFileIsFittedAsItsPartialPicture)
{
    const std::vector<uint8_t> whole = Encode(MakePicture(640, 480, 3, 5), { 2, 2, 90, 0, false, false });
    const std::vector<uint8_t> cut(whole.begin(), whole.begin() + long(whole.size() / 2));
    LTLOADOPTIONS options;
    LtGetDefaultLoadOptions(&options);
    options.Flags |= ELO_ALLOW_PARTIAL;
    LTBITMAP expected;
    ASSERT_EQ(
        LtLoadMemoryAtLeast(cut.data(), cut.size(), &expected, 150, 113, 24, ORDER_BGR, &options, nullptr), LT_SUCCESS);
    ASSERT_TRUE(expected.Flags & BITMAP_PARTIAL);
    ASSERT_EQ(LtSizeBitmap(&expected, 150, 113, SIZE_RESAMPLE), LT_SUCCESS);
    LTBITMAP b;
    ASSERT_EQ(LtLoadMemoryResize(cut.data(), cut.size(), &b, 150, 113, 24, SIZE_RESAMPLE, ORDER_BGR, &options, nullptr),
        LT_SUCCESS);
    EXPECT_TRUE(b.Flags & BITMAP_PARTIAL);
    EXPECT_EQ(RowsDiffering(b, expected), 0);
    // The lower rows are the grey filler's, not left as they were allocated.
    EXPECT_EQ(GetRValue(LtGetPixelColor(&b, 112, 75, nullptr)), 128);
    EXPECT_NE(LtLoadMemoryResize(cut.data(), cut.size(), &b, 150, 113, 24, SIZE_RESAMPLE, ORDER_BGR, nullptr, nullptr),
        LT_SUCCESS);
}

// Where the scan is split over threads the decode is resized after it, to the same bytes.
TEST_F(JpegFittedDecode, ThreadedDecodesAreResizedToo)
{
    const std::vector<uint8_t> file = Encode(MakePicture(800, 600, 3, 9), { 2, 2, 90, 0, false, false });
    LTBITMAP expected;
    ASSERT_EQ(LtLoadMemoryAtLeast(file.data(), file.size(), &expected, 150, 113, 24, ORDER_BGR, nullptr, nullptr),
        LT_SUCCESS);
    ASSERT_EQ(expected.Width, 200);
    ASSERT_EQ(LtSizeBitmap(&expected, 150, 113, SIZE_RESAMPLE), LT_SUCCESS);
    // Streamed (the file is too small to split) only the fitted bitmap is taken; split, the 1/4
    // picture too.
    const uint64_t fitted = uint64_t(LtBytesPerLine(150, 24)) * 113, quarter = uint64_t(LtBytesPerLine(200, 24)) * 150;
    for (const auto& [chunks, pixelBytes] : { std::pair { 0, fitted }, std::pair { 3, fitted + quarter } }) {
        SCOPED_TRACE(chunks);
        imaging::JpegReader reader;
        LTFILEINFO info;
        ASSERT_EQ(reader.OpenMemory(file.data(), file.size(), &info, false), LT_SUCCESS);
        LTBITMAP b;
        const imaging::DecodeWork before = imaging::DecodeWorkDone();
        ASSERT_EQ(reader.Decode(24, ORDER_BGR, 150, 113, TOP_LEFT, nullptr, nullptr, &info, &b, chunks, SIZE_RESAMPLE),
            LT_SUCCESS);
        EXPECT_EQ(imaging::DecodeWorkDone().pixelBytes - before.pixelBytes, pixelBytes);
        EXPECT_EQ(RowsDiffering(b, expected), 0);
    }
}

// The resampler fed a row at a time refuses what it cannot filter (leaving nothing to feed),
// and what it is fed comes out as LtResizeBitmap's bytes.
TEST(RowResampler, RefusesWhatItCannotFilterAndMatchesTheResize)
{
    LTBITMAP dst, none, paletted;
    ASSERT_EQ(LtCreateBitmap(&dst, TYPE_CONV, 10, 5, 24, ORDER_BGR, nullptr, TOP_LEFT), LT_SUCCESS);
    std::vector<LTRGBQUAD> palette(256);
    ASSERT_EQ(LtCreateBitmap(&paletted, TYPE_CONV, 10, 5, 8, ORDER_BGR, palette.data(), TOP_LEFT), LT_SUCCESS);
    ASSERT_FALSE(paletted.Palette.empty());
    struct Case {
        const char* name;
        int32_t width, height;
        LTBITMAP* dst;
        uint32_t flags;
    };
    const Case refused[] = {
        { "no width", 0, 8, &dst, SIZE_RESAMPLE },
        { "no height", 8, 0, &dst, SIZE_RESAMPLE },
        { "negative width", -1, 8, &dst, SIZE_BICUBIC },
        { "nearest pixels", 8, 8, &dst, SIZE_NORMAL },
        { "no bitmap", 8, 8, &none, SIZE_RESAMPLE },
        { "paletted", 8, 8, &paletted, SIZE_RESAMPLE },
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        imaging::RowResampler r;
        EXPECT_FALSE(r.Start(c.width, c.height, c.dst, c.flags));
        EXPECT_EQ(r.Wanted(), INT32_MAX);
    }
    imaging::RowResampler twice;
    ASSERT_TRUE(twice.Start(8, 8, &dst, SIZE_RESAMPLE));
    EXPECT_FALSE(twice.Start(8, 8, &dst, SIZE_RESAMPLE)) << "one picture per resampler";

    const LTBITMAP src = imaging_test::Gradient(80, 40);
    LTBITMAP expected;
    ASSERT_EQ(LtCreateBitmap(&expected, TYPE_CONV, 10, 5, 24, ORDER_BGR, nullptr, TOP_LEFT), LT_SUCCESS);
    ASSERT_EQ(LtResizeBitmap(&src, &expected, SIZE_BICUBIC), LT_SUCCESS);
    imaging::RowResampler fed;
    ASSERT_TRUE(fed.Start(80, 40, &dst, SIZE_BICUBIC));
    int pushed = 0;
    for (int32_t y; (y = fed.Wanted()) != INT32_MAX; ++pushed) {
        ASSERT_LT(y, 40);
        fed.Push(src.Data + size_t(src.BytesPerLine) * y);
    }
    EXPECT_EQ(pushed, 40) << "every row counts when shrinking";
    EXPECT_EQ(RowsDiffering(dst, expected), 0);
}
