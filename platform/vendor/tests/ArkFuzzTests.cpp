// Seeded mutation loops over small archives of each kind: a damaged archive opens, lists and
// extracts, or fails with a code; it never crashes, and never writes outside the folder.

#include "ArkLib.h"
#include "ArkTestArchives.h"
#include "Mutator.h"
#include "TempEnv.h"
#include "winutf.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Rounds for each kind of archive. Rounds divisible by 3, which is 54 of the 160, also extract to
// disk.
constexpr int kIterations = 160;
// Bounds the work when a damaged archive lists a great many items.
constexpr int kMaxItemsTried = 6;

// Takes what an extraction hands over, up to a bound.
class CountingStream final : public IArkSimpleOutStream {
public:
    BOOL Open(LPCWSTR) override { return TRUE; }
    BOOL SetSize(INT64) override { return TRUE; }
    BOOL Write(const void*, UINT32 size, UINT32* written) override
    {
        total += size;
        *written = size;
        // Refuses once 64 MiB have arrived in total, so damaged data that inflates without end
        // still stops. The count is reported as written even then.
        return total < (uint64_t(64) << 20);
    }
    BOOL Close() override { return TRUE; }
    BOOL CreateFolder(LPCWSTR) override { return TRUE; }
    uint64_t total { 0 };
};

struct Kind {
    const char* name;
    arktest::Format format;
};

// The names become test name suffixes, so they may hold only letters, digits and underscores. A
// passphrase here also makes the loop set the password before extracting.
const Kind kKinds[] = {
    { "zip", { "zip" } },
    { "zip_encrypted", { "zip", nullptr, { { "zip:encryption", "zipcrypt" } }, "secret" } },
    { "7z", { "7zip" } },
    { "tar_gz", { "paxr", "gzip" } },
};

class ArchiveFuzz : public glimmora::test::TempEnvTest, public ::testing::WithParamInterface<Kind> { };

TEST_P(ArchiveFuzz, DamagedArchivesFailCleanlyAndStayInTheirFolder)
{
    vendor::RegisterArkLibrary();
    CArkLib ark;
    ASSERT_TRUE(ark.Create(u"Ark32.dll"));
    const Kind& kind = GetParam();
    std::string text;
    // The numbers repeat after 97 steps, so the text, 869 bytes long, compresses well.
    for (int i = 0; i < 300; ++i)
        text += std::to_string(i * 31 % 97) + " ";
    std::vector<std::vector<uint8_t>> corpus;
    // The second archive asks for 1200 bytes of b.jpg but substr stops at the text's end, so the
    // two hold 500 and 869 bytes.
    for (int variant = 0; variant < 2; ++variant) {
        const fs::path good = root() / ("good" + std::to_string(variant));
        arktest::Write(good, kind.format,
            { { "a.txt", text }, { "sub", "", AE_IFDIR }, { "sub/b.jpg", text.substr(0, 500 + variant * 700) },
                { "sub/link", "", AE_IFLNK, "b.jpg" }, { "empty.txt", "" } });
        const std::string bytes = glimmora::test::ReadFile(good);
        corpus.emplace_back(bytes.begin(), bytes.end());
    }
    const fs::path work = root() / "work";
    fs::create_directories(work);
    const fs::path file = work / "input.bin";
    const fs::path dest = work / "dest";
    // Seeding from the name gives each kind its own damage, the same again on every run while
    // std::hash returns the same value.
    glimmora::test::Mutator mutator(static_cast<uint32_t>(std::hash<std::string>()(kind.name)));
    for (int i = 0; i < kIterations; ++i) {
        SCOPED_TRACE(i);
        const std::vector<uint8_t> input = mutator.Mutate(corpus);
        glimmora::test::WriteFile(file, std::string(input.begin(), input.end()));
        const std::u16string path = win32::FromUtf8(file.string());
        // Any answer will do; the call only has to return on damaged input.
        ark.CheckFormat(path.c_str());
        if (!ark.Open(path.c_str(), nullptr)) {
            EXPECT_NE(ark.GetLastError(), kArkOk);
            continue;
        }
        if (kind.format.passphrase)
            ark.SetPassword(u"secret");
        const int count = ark.GetItemCount();
        for (int item = 0; item < count && item < kMaxItemsTried; ++item) {
            ASSERT_NE(ark.GetItem(item), nullptr);
            CountingStream sink;
            if (!ark.ExtractItem(item, &sink)) {
                EXPECT_NE(ark.GetLastError(), kArkOk);
            }
            // The folder is tested only after the stream, and its failure too must leave a code.
            if (i % 3 == 0 && !ark.ExtractItem(item, win32::FromUtf8(dest.string()).c_str())) {
                EXPECT_NE(ark.GetLastError(), kArkOk);
            }
        }
        // Closed before the next round writes new bytes to the same input file.
        ark.Close();
        // Only the input and the folder are in the work folder.
        for (const auto& entry : fs::directory_iterator(work))
            EXPECT_TRUE(entry.path() == file || entry.path() == dest) << entry.path();
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, ArchiveFuzz, ::testing::ValuesIn(kKinds),
    [](const ::testing::TestParamInfo<Kind>& info) { return std::string(info.param.name); });

} // namespace
