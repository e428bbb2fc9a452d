/*
 * Tests reading and writing of picture files across the supported formats. Most samples show one
 * 16 x 8 picture, red on the left and blue on the right, made by the library's own writer, by byte
 * builders in this file or by command-line tools. FormatTest::Make picks the source by extension,
 * and the kFormats table says what must survive decoding. The tests walk that table with whole,
 * shortened and randomly damaged files, then cover round trips, page numbers, frame delays and
 * recognition by content. A failed load must leave the bitmap unallocated.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <random>

#include "TempEnv.h"
#include "TestImages.h"
#include "ltfil.h"

using namespace imaging_test;
namespace fs = std::filesystem;

namespace {

// The source picture of every format: 16 x 8, left half red, right half blue.
constexpr int32_t kW = 16, kH = 8;
const COLORREF kLeft = RGB(255, 0, 0), kRight = RGB(0, 0, 255);

LTBITMAP TwoColours()
{
    LTBITMAP b;
    LtCreateBitmap(&b, TYPE_CONV, kW, kH, 24, ORDER_BGR, nullptr, TOP_LEFT);
    for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 0; x < kW; ++x) {
            // Rows start BytesPerLine apart, which may be more than 16 * 3 bytes, so the offset
            // cannot be computed from the width alone.
            uint8_t* p = b.Data + size_t(b.BytesPerLine) * y + size_t(x) * 3;
            const COLORREF c = x < kW / 2 ? kLeft : kRight;
            p[0] = GetBValue(c);
            p[1] = GetGValue(c);
            p[2] = GetRValue(c);
        }
    return b;
}

using Bytes = std::vector<uint8_t>;

// Low byte first, as icon, RIFF and metafile fields are stored: 0x0300 becomes 00 03.
void Put16(Bytes& v, uint16_t x)
{
    v.push_back(uint8_t(x));
    v.push_back(uint8_t(x >> 8));
}
void Put32(Bytes& v, uint32_t x)
{
    for (int i = 0; i < 4; ++i)
        v.push_back(uint8_t(x >> (8 * i)));
}
// High byte first, which the PSD header needs: 3 becomes 00 03.
void PutB16(Bytes& v, uint16_t x)
{
    v.push_back(uint8_t(x >> 8));
    v.push_back(uint8_t(x));
}
void PutB32(Bytes& v, uint32_t x)
{
    for (int i = 3; i >= 0; --i)
        v.push_back(uint8_t(x >> (8 * i)));
}

// An icon (type 1) or cursor (type 2) with one 32-bit image of the source picture.
Bytes Icon(uint16_t type)
{
    // The header comes to 40 bytes: three 32-bit fields, two 16-bit fields and six 32-bit zeros.
    // With 512 bytes of pixels and 32 of mask the image takes 584 bytes.
    Bytes dib;
    Put32(dib, 40);
    Put32(dib, kW);
    // Icon images state twice the real height, because the colour rows and the AND mask rows are
    // counted together.
    Put32(dib, kH * 2);
    Put16(dib, 1);
    Put16(dib, 32);
    for (int i = 0; i < 6; ++i)
        Put32(dib, 0);
    // A DIB with positive height is stored bottom row first, hence the loop from the last row
    // down.
    for (int32_t y = kH - 1; y >= 0; --y)
        for (int32_t x = 0; x < kW; ++x) {
            const COLORREF c = x < kW / 2 ? kLeft : kRight;
            dib.insert(dib.end(), { GetBValue(c), GetGValue(c), GetRValue(c), 255 });
        }
    // A mask row of 16 pixels needs 2 bytes but is padded to 4, which gives 4 bytes for each of
    // the 8 rows.
    dib.insert(dib.end(), size_t(kH) * 4, 0); // AND mask: all shown
    Bytes ico;
    Put16(ico, 0);
    Put16(ico, type);
    Put16(ico, 1);
    ico.insert(ico.end(), { uint8_t(kW), uint8_t(kH), 0, 0 });
    // These two fields depend on the type: a cursor keeps its hot spot here, set to 0, 0, while an
    // icon keeps 1 plane and 32 bits per pixel.
    Put16(ico, type == 2 ? 0 : 1);
    Put16(ico, type == 2 ? 0 : 32);
    Put32(ico, uint32_t(dib.size()));
    // The image data starts at byte 22, after the 6-byte directory and its single 16-byte entry.
    Put32(ico, 22);
    ico.insert(ico.end(), dib.begin(), dib.end());
    return ico;
}

// Builds an animated cursor as a RIFF file, inside out: two identical icon frames, then the header
// chunk, then the outer wrapper. Every chunk states its size in front of its data, so inner parts
// must be finished before their size can be written.
Bytes Ani()
{
    const Bytes icon = Icon(1);
    Bytes frames { 'f', 'r', 'a', 'm' };
    for (int i = 0; i < 2; ++i) {
        frames.insert(frames.end(), { 'i', 'c', 'o', 'n' });
        // RIFF chunks of odd length need a padding byte. The icon is 22 + 584 = 606 bytes, so none
        // is written; a change that makes it odd would need one.
        Put32(frames, uint32_t(icon.size()));
        frames.insert(frames.end(), icon.begin(), icon.end());
    }
    // Nine 32-bit fields make the 36 bytes named in the first: two frames, two steps, four zeros,
    // a rate of 6 and a flag of 1 saying that the frames are icons.
    Bytes anih;
    Put32(anih, 36);
    Put32(anih, 2);
    Put32(anih, 2);
    Put32(anih, 0);
    Put32(anih, 0);
    Put32(anih, 0);
    Put32(anih, 0);
    Put32(anih, 6);
    Put32(anih, 1);
    Bytes body { 'A', 'C', 'O', 'N', 'a', 'n', 'i', 'h' };
    Put32(body, uint32_t(anih.size()));
    body.insert(body.end(), anih.begin(), anih.end());
    body.insert(body.end(), { 'L', 'I', 'S', 'T' });
    Put32(body, uint32_t(frames.size()));
    body.insert(body.end(), frames.begin(), frames.end());
    Bytes riff { 'R', 'I', 'F', 'F' };
    Put32(riff, uint32_t(body.size()));
    riff.insert(riff.end(), body.begin(), body.end());
    return riff;
}

// Layered-image file with a raw RGB composite.
Bytes Psd(bool packBits)
{
    Bytes v { '8', 'B', 'P', 'S' };
    // The header runs version 1, six reserved bytes, 3 channels, height before width, 8 bits per
    // channel and colour mode 3, which is RGB.
    PutB16(v, 1);
    v.insert(v.end(), 6, 0);
    PutB16(v, 3);
    PutB32(v, kH);
    PutB32(v, kW);
    PutB16(v, 8);
    PutB16(v, 3);
    // Three zero lengths leave the colour mode, resource and layer sections empty, so the
    // compression field and the composite follow at once.
    PutB32(v, 0);
    PutB32(v, 0);
    PutB32(v, 0);
    PutB16(v, packBits ? 1 : 0);
    const uint8_t left[3] = { GetRValue(kLeft), GetGValue(kLeft), GetBValue(kLeft) };
    const uint8_t right[3] = { GetRValue(kRight), GetGValue(kRight), GetBValue(kRight) };
    if (packBits) {
        // PackBits data is preceded by the packed length of every row, for all rows of all three
        // channels. Each row here packs to 4 bytes.
        for (int c = 0; c < 3; ++c)
            for (int y = 0; y < kH; ++y)
                PutB16(v, 4);
        // A count byte of -7 repeats the next byte 1 + 7 = 8 times, so two runs fill the 16 pixels
        // of a row. Channels are stored one after another, not interleaved.
        for (int c = 0; c < 3; ++c)
            for (int y = 0; y < kH; ++y)
                v.insert(v.end(), { uint8_t(-7), left[c], uint8_t(-7), right[c] });
    } else {
        for (int c = 0; c < 3; ++c)
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x)
                    v.push_back(x < kW / 2 ? left[c] : right[c]);
    }
    return v;
}

// MacPaint: 512-byte header, then 720 rows of 72 bytes in PackBits; left half black.
Bytes MacPaint()
{
    Bytes v(512, 0);
    // A count of -35 repeats a byte 36 times. Two runs give 72 bytes, or 576 pixels, with set bits
    // being black.
    for (int y = 0; y < 720; ++y)
        v.insert(v.end(), { uint8_t(-35), 0xFF, uint8_t(-35), 0x00 });
    return v;
}

// Placeable metafile drawing a filled red rectangle.
Bytes Wmf()
{
    Bytes records;
    auto record = [&](uint16_t fn, std::initializer_list<uint16_t> params) {
        // Record sizes count 16-bit words: two for the size itself, one for the function and one
        // per parameter. Rectangle therefore states 3 + 4 = 7.
        Put32(records, uint32_t(3 + params.size()));
        Put16(records, fn);
        for (uint16_t p : params)
            Put16(records, p);
    };
    // Metafile parameters are stored last argument first, so y comes before x, and Rectangle lists
    // bottom, right, top, left.
    record(0x020B, { 0, 0 }); // SetWindowOrg
    record(0x020C, { kH, kW }); // SetWindowExt
    record(0x02FC, { 0, 0x00FF, 0, 0 }); // CreateBrushIndirect: solid, red
    // Index 0 is the brush from the record before, the only object created; it must exist before
    // it is selected and be selected before the rectangle is drawn.
    record(0x012D, { 0 }); // SelectObject
    record(0x041B, { kH, kW, 0, 0 }); // Rectangle
    record(0x0000, {}); // EOF
    Bytes v;
    Put32(v, 0x9AC6CDD7);
    Put16(v, 0);
    Put16(v, 0);
    Put16(v, 0);
    Put16(v, kW);
    Put16(v, kH);
    Put16(v, 96);
    Put32(v, 0);
    uint16_t sum = 0;
    // The checksum is the XOR of the ten 16-bit words before it, so it can be computed only once
    // the key, handle, box and resolution are in place.
    for (size_t i = 0; i < 20; i += 2)
        sum ^= uint16_t(v[i] | (v[i + 1] << 8));
    Put16(v, sum);
    Put16(v, 1);
    Put16(v, 9);
    Put16(v, 0x0300);
    // The file size is given in words and leaves out the 22-byte placeable header: 18 header bytes
    // plus 62 bytes of records make 40 words.
    Put32(v, uint32_t((18 + records.size()) / 2));
    Put16(v, 1);
    Put32(v, 8);
    Put16(v, 0);
    v.insert(v.end(), records.begin(), records.end());
    return v;
}

// Fixture that writes sample files into the test's temporary directory, one name per extension, so
// a second call with the same extension reuses the path.
class FormatTest : public glimmora::test::TempEnvTest {
protected:
    // Writes the sample for an extension and returns its path. An extension that matches no branch
    // still yields a path, but no file is written. Failures in here are recorded without stopping
    // the test, so the caller's next read of the file may fail as well.
    fs::path Make(const std::string& ext)
    {
        const fs::path file = tempDir() / ("picture." + ext);
        LTBITMAP src = TwoColours();
        auto save = [&](int format, int32_t bits) {
            EXPECT_EQ(LtSaveFile(U16(file).c_str(), &src, format, bits, 2, nullptr), LT_SUCCESS);
        };
        auto write = [&](const Bytes& b) { glimmora::test::WriteFile(file, std::string(b.begin(), b.end())); };
        auto viaTool = [&](const std::string& tool) {
            const fs::path ppm = tempDir() / "source.bmp";
            // The converters read this BMP, so it has to be on disk before the command runs.
            EXPECT_EQ(LtSaveFile(U16(ppm).c_str(), &src, FILE_BMP, 24, 0, nullptr), LT_SUCCESS);
            // The tool prefix on the output name fixes the format whatever the extension, as with
            // CALS for cal. The converters must be installed on the machine, or the exit status is
            // not 0 and the test fails.
            const std::string cmd = tool == "jxr"
                ? "JxrEncApp -i '" + ppm.string() + "' -o '" + file.string() + "' -q 1 >/dev/null 2>&1"
                : "gm convert '" + ppm.string() + "' '" + tool + ":" + file.string() + "' 2>/dev/null";
            EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
        };
        if (ext == "jpg" || ext == "jpeg" || ext == "jpe")
            save(FILE_JPEG, 24);
        else if (ext == "png")
            save(FILE_PNG, 24);
        else if (ext == "gif")
            save(FILE_GIF, 8);
        else if (ext == "bmp")
            save(FILE_BMP, 24);
        else if (ext == "tif" || ext == "tiff")
            save(FILE_TIF, 24);
        else if (ext == "psd")
            write(Psd(true));
        else if (ext == "ico")
            write(Icon(1));
        else if (ext == "cur")
            write(Icon(2));
        else if (ext == "ani")
            write(Ani());
        else if (ext == "mac")
            write(MacPaint());
        else if (ext == "wmf")
            write(Wmf());
        else if (ext == "psp")
            write(Bytes { 'P', 'a', 'i', 'n', 't', ' ', 'S', 'h', 'o', 'p', ' ', 'P', 'r', 'o', ' ', 'I', 'm', 'a', 'g',
                'e', ' ', 'F', 'i', 'l', 'e', '\n', 0x1A, 0, 0, 0, 0, 0 });
        else if (ext == "hdp")
            viaTool("jxr");
        else if (ext == "tga")
            viaTool("TGA");
        else if (ext == "pcx")
            viaTool("PCX");
        else if (ext == "cal")
            viaTool("CALS");
        else if (ext == "fax")
            viaTool("FAX");
        else if (ext == "pbm")
            viaTool("PBM");
        else if (ext == "pgm")
            viaTool("PGM");
        else if (ext == "ppm")
            viaTool("PPM");
        else if (ext == "pcd")
            viaTool("PCD");
        else if (ext == "pct")
            viaTool("PICT");
        else if (ext == "ras")
            viaTool("SUN");
        return file;
    }
};

// One row of expectations per extension. A row with colour set needs sized as well, because the
// colour check reads pixels at positions taken from the source's width and height.
struct FormatCase {
    const char* ext;
    int format;
    bool colour; // both colours survive
    bool sized; // decoded at the source's size
    // Largest difference allowed in each of red, green and blue; 0 demands the exact colour.
    int tolerance;
};

// The default table of supported extensions.
constexpr FormatCase kFormats[] = {
    { "jpg", FILE_JPEG, true, true, 40 },
    { "jpeg", FILE_JPEG, true, true, 40 },
    { "jpe", FILE_JPEG, true, true, 40 },
    { "png", FILE_PNG, true, true, 0 },
    { "gif", FILE_GIF, true, true, 0 },
    { "bmp", FILE_BMP, true, true, 0 },
    { "tga", FILE_TGA, true, true, 0 },
    { "tif", FILE_TIF, true, true, 0 },
    { "tiff", FILE_TIF, true, true, 0 },
    { "psd", FILE_PSD, true, true, 0 },
    { "pcx", FILE_PCX, true, true, 0 },
    { "cur", FILE_CUR, true, true, 0 },
    { "ico", FILE_ICO, true, true, 0 },
    { "ani", FILE_ANI, true, true, 0 },
    { "cal", FILE_CALS, false, true, 0 },
    { "fax", FILE_FAX, false, false, 0 },
    { "hdp", FILE_HDP, true, true, 24 },
    { "mac", FILE_MAC, false, false, 0 },
    { "pbm", FILE_PBM, false, true, 0 },
    { "pcd", FILE_PCD, false, false, 0 },
    { "pct", FILE_PCT, true, true, 0 },
    { "pgm", FILE_PGM, false, true, 0 },
    { "ppm", FILE_PPM, true, true, 0 },
    { "ras", FILE_RAS, true, true, 0 },
    { "wmf", FILE_WMF, false, false, 0 },
};

} // namespace

TEST_F(FormatTest, DecodesEveryFormatOfTheDefaultTable)
{
    for (const FormatCase& c : kFormats) {
        SCOPED_TRACE(c.ext);
        const fs::path file = Make(c.ext);
        LTFILEINFO info;
        ASSERT_EQ(LtFileInfo(U16(file).c_str(), &info, FILEINFO_TOTALPAGES, nullptr), LT_SUCCESS);
        EXPECT_EQ(info.Format, c.format);
        EXPECT_GE(info.TotalPages, 1);
        LTBITMAP b;
        // 24 bits are requested whatever depth the file has, so bilevel, grey and palette pictures
        // must be expanded on loading.
        ASSERT_EQ(LtLoadFile(U16(file).c_str(), &b, 24, ORDER_BGR, nullptr, nullptr), LT_SUCCESS);
        EXPECT_EQ(b.BitsPerPixel, 24);
        EXPECT_EQ(b.Width, info.Width);
        EXPECT_EQ(b.Height, info.Height);
        if (c.sized) {
            EXPECT_EQ(b.Width, kW);
            EXPECT_EQ(b.Height, kH);
        }
        if (c.colour) {
            auto near = [&](COLORREF a, COLORREF e) {
                return std::abs(GetRValue(a) - GetRValue(e)) <= c.tolerance
                    && std::abs(GetGValue(a) - GetGValue(e)) <= c.tolerance
                    && std::abs(GetBValue(a) - GetBValue(e)) <= c.tolerance;
            };
            // Columns 1 and 14 lie well away from the seam at column 8, where lossy formats blend
            // the two colours.
            EXPECT_TRUE(near(LtGetPixelColor(&b, kH / 2, 1), kLeft)) << std::hex << LtGetPixelColor(&b, kH / 2, 1);
            EXPECT_TRUE(near(LtGetPixelColor(&b, kH / 2, kW - 2), kRight))
                << std::hex << LtGetPixelColor(&b, kH / 2, kW - 2);
        } else if (c.format == FILE_PGM) {
            EXPECT_NE(LtGetPixelColor(&b, kH / 2, 1), LtGetPixelColor(&b, kH / 2, kW - 2)); // two greys
        }
    }
}

TEST_F(FormatTest, PaintShopProFilesAreRecognisedButNotRead)
{
    const fs::path file = Make("psp");
    LTBITMAP b;
    // The sample holds little more than a signature, so the load must end in an error code and
    // leave no bitmap behind.
    EXPECT_LT(LtLoadFile(U16(file).c_str(), &b, 24, ORDER_BGR, nullptr, nullptr), 0);
    EXPECT_FALSE(LtIsAllocated(&b));
}

TEST_F(FormatTest, TruncatedFilesAreErrors)
{
    for (const FormatCase& c : kFormats) {
        if (c.format == FILE_FAX || c.format == FILE_MAC || c.format == FILE_WMF || c.format == FILE_PCD)
            continue; // headerless or fixed-size formats: a cut file is not recognisably damaged
        SCOPED_TRACE(c.ext);
        const std::string whole = glimmora::test::ReadFile(Make(c.ext));
        // The lengths cut at different depths: half the file, 140 bytes, 12 bytes and 3 bytes, the
        // last too short even for many signatures.
        for (size_t keep : { whole.size() / 2, size_t(140), size_t(12), size_t(3) }) {
            SCOPED_TRACE(keep);
            // A true-colour PCX ends in an unused 256-colour palette: cutting that loses nothing.
            if (c.format == FILE_PCX && keep == whole.size() / 2)
                continue;
            // Some samples are shorter than 140 bytes, so the length is capped at one byte below
            // the full size; otherwise nothing would be cut off.
            Bytes cut(whole.begin(), whole.begin() + std::min(keep, whole.size() - 1));
            LTBITMAP b;
            LTFILEINFO info;
            const int r = LtLoadMemory(cut.data(), &b, 24, ORDER_BGR, 0, nullptr, nullptr, cut.size(), nullptr, &info);
            EXPECT_LT(r, 0);
            EXPECT_FALSE(LtIsAllocated(&b));
        }
    }
}

TEST_F(FormatTest, DamagedFilesNeverCrash)
{
    // The fixed seed makes the damage repeatable. All rows draw from this one generator, so adding
    // or moving a table row changes the damage done to the rows after it.
    std::mt19937 random(1234);
    for (const FormatCase& c : kFormats) {
        SCOPED_TRACE(c.ext);
        const std::string whole = glimmora::test::ReadFile(Make(c.ext));
        if (whole.size() > 100000)
            continue;
        for (int round = 0; round < 40; ++round) {
            Bytes bad(whole.begin(), whole.end());
            // Four random positions get random values. A position may repeat or receive its old
            // value, so a round can change fewer than four bytes.
            for (int i = 0; i < 4; ++i)
                bad[random() % bad.size()] = uint8_t(random());
            LTBITMAP b;
            LTFILEINFO info;
            const int r = LtLoadMemory(bad.data(), &b, 0, ORDER_BGR, 0, nullptr, nullptr, bad.size(), nullptr, &info);
            // Damage may hit bytes that do not matter, so both outcomes are accepted. What counts
            // is that they are consistent: success comes with an allocated, non-empty bitmap,
            // failure with none.
            if (r == LT_SUCCESS) {
                EXPECT_TRUE(LtIsAllocated(&b));
                EXPECT_GT(b.Width, 0);
            } else {
                EXPECT_FALSE(LtIsAllocated(&b));
            }
        }
    }
}

TEST_F(FormatTest, PsdRawAndPackBitsGiveTheSamePicture)
{
    const Bytes raw = Psd(false), packed = Psd(true);
    LTBITMAP a, b;
    ASSERT_EQ(
        LtLoadMemory(raw.data(), &a, 24, ORDER_BGR, 0, nullptr, nullptr, raw.size(), nullptr, nullptr), LT_SUCCESS);
    ASSERT_EQ(LtLoadMemory(packed.data(), &b, 24, ORDER_BGR, 0, nullptr, nullptr, packed.size(), nullptr, nullptr),
        LT_SUCCESS);
    EXPECT_EQ(MaxDifference(a, b), 0);
    LTBITMAP source = TwoColours();
    // Comparing with the source as well catches an error that both decoding paths share.
    EXPECT_EQ(MaxDifference(a, source), 0);
}

TEST_F(FormatTest, AnimatedCursorFramesCarryTheirRate)
{
    const Bytes ani = Ani();
    LTPAGELIST list;
    ASSERT_EQ(LtLoadMemoryPages(ani.data(), ani.size(), &list, 32, ORDER_BGR), LT_SUCCESS);
    ASSERT_EQ(list.Pages.size(), 2u);
    // A jiffy is 1/60 second, so the rate of 6 in the header gives 6 * 1000 / 60 = 100 ms.
    EXPECT_EQ(list.Pages[0].DelayMs, 100); // 6 jiffies
}

TEST_F(FormatTest, WritableFormatsRoundTrip)
{
    struct Case {
        int format;
        bool colour;
    };
    for (Case c : { Case { FILE_TGA, true }, Case { FILE_PCX, true }, Case { FILE_PPM, true }, Case { FILE_RAS, true },
             Case { FILE_PGM, false }, Case { FILE_PBM, false }, Case { FILE_TIF, true } }) {
        SCOPED_TRACE(c.format);
        LTBITMAP src = TwoColours();
        if (!c.colour) {
            // Grey and bilevel formats: left half white, right half black.
            LtFillBitmap(&src, RGB(0, 0, 0));
            // The first 8 * 3 = 24 bytes of each row become 0xFF, which is white in any channel
            // order.
            for (int32_t y = 0; y < kH; ++y)
                std::memset(src.Data + size_t(src.BytesPerLine) * y, 0xFF, size_t(kW / 2) * 3);
        }
        Bytes bytes;
        ASSERT_EQ(LtSaveMemory(&src, bytes, c.format, 24, 0, nullptr), LT_SUCCESS);
        LTFILEINFO info;
        ASSERT_EQ(LtFileInfoMemory(bytes.data(), &info, bytes.size(), 0, nullptr), LT_SUCCESS);
        LTBITMAP back;
        ASSERT_EQ(LtLoadMemory(bytes.data(), &back, 24, ORDER_BGR, 0, nullptr, nullptr, bytes.size(), nullptr, nullptr),
            LT_SUCCESS);
        if (c.colour)
            EXPECT_EQ(MaxDifference(src, back), 0);
        else
            EXPECT_NE(LtGetPixelColor(&back, 0, 0), LtGetPixelColor(&back, 0, kW - 1));
    }
    // Read-only formats refuse to be written.
    LTBITMAP src = TwoColours();
    Bytes bytes;
    EXPECT_LT(LtSaveMemory(&src, bytes, FILE_PSD, 24, 0, nullptr), 0);
    EXPECT_LT(LtSaveMemory(&src, bytes, FILE_WMF, 24, 0, nullptr), 0);
}

TEST_F(FormatTest, PlaceableMetafilesAreKnownByTheirKeyWhateverTheirHandle)
{
    // In memory there is no name to go by: the four key bytes alone tell the type.
    for (uint16_t handle : { uint16_t(0), uint16_t(0x1234) }) {
        SCOPED_TRACE(handle);
        Bytes wmf = Wmf();
        // The handle sits in bytes 4 and 5, right behind the key, and is covered by the checksum.
        // With handle 0 the sum is 0x5769; with 0x1234 it becomes 0x455D, so bytes 20 and 21 must
        // be rewritten.
        wmf[4] = uint8_t(handle);
        wmf[5] = uint8_t(handle >> 8);
        uint16_t sum = 0;
        for (size_t i = 0; i < 20; i += 2)
            sum ^= uint16_t(wmf[i] | (wmf[i + 1] << 8));
        wmf[20] = uint8_t(sum);
        wmf[21] = uint8_t(sum >> 8);
        LTFILEINFO info;
        ASSERT_EQ(LtFileInfoMemory(wmf.data(), &info, wmf.size(), 0, nullptr), LT_SUCCESS);
        EXPECT_EQ(info.Format, FILE_WMF);
    }
}

TEST_F(FormatTest, APagePastTheLastOfASinglePictureIconIsNotFound)
{
    const Bytes icon = Icon(1);
    // Page numbers start at 1, so page 1 is the icon's only picture and page 2 is the first one
    // past the end.
    for (int32_t page : { 1, 2 }) {
        SCOPED_TRACE(page);
        LTLOADOPTIONS options;
        options.PageNumber = page;
        LTBITMAP b;
        EXPECT_EQ(LtLoadMemory(icon.data(), &b, 24, ORDER_BGR, 0, nullptr, nullptr, icon.size(), &options, nullptr),
            page == 1 ? LT_SUCCESS : LTERR_PAGE_NOT_FOUND);
        EXPECT_EQ(LtIsAllocated(&b), page == 1);
    }
}
