// Seeded mutation loops over a small corpus per decoder family: every damaged variant must
// load or fail with an error, never crash, overrun or leak (the tests run under ASan/UBSan).

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "BadImages.h"
#include "Mutator.h"
#include "ltfil.h"

using namespace imaging_test;

namespace {

// Number of damaged inputs tried for each family.
constexpr int kIterations = 600;
// Mutated headers may ask for anything: keep each picture small so the loop stays quick.
constexpr int64_t kFuzzMaxPixels = int64_t(1) << 20;

// One decoder family. corpus is a function, so the samples are encoded when the test runs and not
// during static initialisation; pages marks formats that are also read through the page-list
// loader.
struct Family {
    const char* name;
    std::vector<Bytes> (*corpus)();
    bool pages;
};

// The names become part of the test names, so they must be unique and made of letters, digits or
// underscores.
const Family kFamilies[] = {
    { "PNG",
        [] {
            return std::vector<Bytes> { Encoded(FILE_PNG, 32, 24, 24), Encoded(FILE_PNG, 20, 9, 32),
                Encoded(FILE_PNG, 17, 5, 8) };
        },
        false },
    { "GIF",
        [] {
            return std::vector<Bytes> { Encoded(FILE_GIF, 32, 24, 8), Encoded(FILE_GIF, 7, 13, 8) };
        },
        true },
    { "TIFF",
        [] {
            return std::vector<Bytes> { Encoded(FILE_TIF, 32, 24, 24), Encoded(FILE_TIF, 9, 9, 8),
                Tiff({ 24, 16, 4, 1, RawStrips(24, 16, 4) }), Tiff({ 24, 16, 4, 32773, PackBitsStrips(24, 16, 4) }) };
        },
        true },
    { "BMP",
        [] {
            return std::vector<Bytes> { Encoded(FILE_BMP, 32, 24, 24), Encoded(FILE_BMP, 13, 7, 8),
                Encoded(FILE_BMP, 9, 4, 32), BmpRle8(300, 6, 6) };
        },
        false },
    { "PSD",
        [] {
            return std::vector<Bytes> { PsdRaw(24, 16), PsdPacked(150, 6) };
        },
        false },
    { "PCX",
        [] {
            return std::vector<Bytes> { Encoded(FILE_PCX, 32, 24, 24), Encoded(FILE_PCX, 11, 5, 8) };
        },
        false },
    { "JPEG",
        [] {
            return std::vector<Bytes> { Encoded(FILE_JPEG, 32, 24, 24), Encoded(FILE_JPEG_411, 40, 17, 24) };
        },
        false },
};

class DecoderFuzz : public ::testing::TestWithParam<Family> {
protected:
    // The pixel limit belongs to the library, not to one load, so the old value is kept and put
    // back for the tests that follow.
    void SetUp() override { m_previous = LtSetMaxPixels(kFuzzMaxPixels); }
    void TearDown() override { LtSetMaxPixels(m_previous); }
    int64_t m_previous { 0 };
};

TEST_P(DecoderFuzz, DamagedFilesLoadOrFailCleanly)
{
    const Family& family = GetParam();
    const std::vector<Bytes> corpus = family.corpus();
    // The undamaged samples must load first; otherwise the loop below might do no more than
    // exercise early rejections.
    for (const Bytes& good : corpus) {
        ASSERT_FALSE(good.empty());
        LTBITMAP b;
        ASSERT_EQ(LtLoadMemory(good.data(), &b, 0, ORDER_BGR, 0, nullptr, nullptr, good.size(), nullptr, nullptr),
            LT_SUCCESS);
    }
    // The seed comes from the family's name, so families get different sequences, and a failing
    // iteration can be repeated as long as std::hash gives the same value.
    glimmora::test::Mutator mutator(uint32_t(std::hash<std::string>()(family.name)) ^ 0x5EED);
    for (int i = 0; i < kIterations; ++i) {
        const Bytes input = mutator.Mutate(corpus);
        SCOPED_TRACE(i);
        // An empty vector may have a null data pointer, so such inputs are skipped.
        if (input.empty())
            continue;
        LTFILEINFO info;
        const int infoResult = LtFileInfoMemory(input.data(), &info, input.size(), FILEINFO_TOTALPAGES, nullptr);
        // Zero and positive values other than LT_SUCCESS are not valid results.
        EXPECT_TRUE(infoResult == LT_SUCCESS || infoResult < 0) << infoResult;
        LTBITMAP b;
        // Rounds 0, 3, 6 and so on ask for 32 bits, which brings the depth conversion in; the
        // others keep the file's depth.
        const int r = LtLoadMemory(
            input.data(), &b, i % 3 == 0 ? 32 : 0, ORDER_BGR, 0, nullptr, nullptr, input.size(), nullptr, nullptr);
        if (r == LT_SUCCESS) {
            EXPECT_GT(b.Width, 0);
            EXPECT_GT(b.Height, 0);
            // Widened before multiplying, so that huge dimensions cannot overflow 32 bits and slip
            // under the limit.
            EXPECT_LE(int64_t(b.Width) * b.Height, kFuzzMaxPixels);
            EXPECT_TRUE(LtIsAllocated(&b));
        } else {
            EXPECT_LT(r, 0);
        }
        // Reading the pages as well is kept to one round in four to save time.
        if (family.pages && i % 4 == 0) {
            LTPAGELIST pages;
            const int p = LtLoadMemoryPages(input.data(), input.size(), &pages, 0, ORDER_BGR);
            EXPECT_TRUE(p == LT_SUCCESS || p < 0) << p;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Families, DecoderFuzz, ::testing::ValuesIn(kFamilies),
    [](const ::testing::TestParamInfo<Family>& info) { return std::string(info.param.name); });

} // namespace
