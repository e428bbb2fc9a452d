// A seeded mutation loop over small zip files for the content model's own zip reader and for
// the Ark adapter: a damaged zip lists and extracts, or fails with a code; it never crashes,
// and nothing lands outside the folder it is extracted to.

#include "content/archive/CZPArkLib.h"
#include "content/archive/CZPUnzipper.h"
#include "Mutator.h"
#include "TempEnv.h"
#include "ZipWriter.h"

#include "winutf.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace content;

namespace fs = std::filesystem;

namespace {

constexpr int kIterations = 220;

// The readers take UTF-16 paths, while the file system library here works with UTF-8 strings.
std::u16string W(const fs::path& p)
{
    return win32::FromUtf8(p.string());
}

// Every file item below the folder item, depth first.
void Files(CZPZIPBaseItem* item, std::vector<CZPZIPBaseItem*>& out)
{
    // Whatever is not a folder item counts as a file, and an empty folder adds nothing to the
    // list.
    auto* folder = dynamic_cast<CZPZIPFolderItem*>(item);
    if (!folder) {
        out.push_back(item);
        return;
    }
    for (int i = 0; i < folder->GetChildCount(); ++i)
        Files(folder->GetChild(i), out);
}

struct Reader {
    const char* name;
    std::function<std::unique_ptr<IZPUnzipper>()> make;
    bool extractsToFolder; // the Ark adapter extracts into a folder, the zip reader to a file
};

class ZipReaderFuzz : public glimmora::test::TempEnvTest, public ::testing::WithParamInterface<Reader> { };

// Runs once per reader. Each round writes one mutated zip, opens it, extracts what it lists and
// then looks at what is left on disk.
TEST_P(ZipReaderFuzz, DamagedZipsFailCleanly)
{
    const Reader& reader = GetParam();
    std::vector<std::vector<uint8_t>> corpus;
    // The first source mixes a deflated entry, a folder and a stored entry (method 0). The second
    // holds an encrypted entry, which WriteZip stores uncompressed whatever its method says, and a
    // plain one.
    const std::vector<std::vector<ziptest::ZipEntry>> sources = {
        { { "a.jpg", ziptest::Payload(3000) }, { "dir/", "" }, { "dir/b.jpg", ziptest::Payload(500), false, 0 } },
        { { "c.png", ziptest::Payload(1200), false, Z_DEFLATED, 0x3C8F'6000, "pw" }, { "d.txt", "text" } },
    };
    for (size_t i = 0; i < sources.size(); ++i) {
        const fs::path good = root() / ("good" + std::to_string(i) + ".zip");
        ziptest::WriteZip(good, sources[i]);
        const std::string bytes = glimmora::test::ReadFile(good);
        corpus.emplace_back(bytes.begin(), bytes.end());
    }
    const fs::path work = root() / "work";
    fs::create_directories(work);
    const fs::path file = work / "input.zip", dest = work / "dest", out = work / "out.bin";
    // The seed comes from the reader's name, so a run repeats with the same standard library,
    // while renaming a reader changes its inputs.
    glimmora::test::Mutator mutator(static_cast<uint32_t>(std::hash<std::string>()(reader.name)));
    // One object serves all rounds, so state left by a failed Open or an earlier archive is tested
    // too.
    std::unique_ptr<IZPUnzipper> unzipper = reader.make();
    std::vector<BYTE> buffer(1 << 16);
    for (int i = 0; i < kIterations; ++i) {
        SCOPED_TRACE(i);
        const std::vector<uint8_t> input = mutator.Mutate(corpus);
        glimmora::test::WriteFile(file, std::string(input.begin(), input.end()));
        if (!unzipper->Open(nullptr, W(file).c_str(), FALSE)) {
            EXPECT_NE(unzipper->GetLastError(), kUnzipOk);
            continue;
        }
        // Odd rounds give the right password and even rounds a wrong one, which exercises both
        // outcomes of decryption.
        if (unzipper->HasEncryptedEntries())
            unzipper->SetPassword(i % 2 ? u"pw" : u"wrong");
        std::vector<CZPZIPBaseItem*> items;
        if (unzipper->GetRootItem())
            Files(unzipper->GetRootItem(), items);
        for (CZPZIPBaseItem* item : items) {
            const BOOL ok = reader.extractsToFolder ? unzipper->ExtractToFile(item->GetKey(), W(dest).c_str())
                                                    : unzipper->ExtractToFile(item->GetKey(), W(out).c_str());
            if (!ok) {
                EXPECT_NE(unzipper->GetLastError(), kUnzipOk);
                if (!reader.extractsToFolder && unzipper->GetLastError() != kUnzipCancelled) {
                    EXPECT_FALSE(fs::exists(out)) << "a failed entry left its file";
                }
            }
            // The result is ignored on purpose: a damaged entry may fail or exceed the 65536
            // bytes, and the call just has to return.
            if (!reader.extractsToFolder)
                unzipper->ExtractToBuffer(item->GetKey(), buffer.data(), static_cast<DWORD>(buffer.size()));
            // Without this, a file left by one entry would make the existence check fail for the
            // next one.
            fs::remove(out);
        }
        // Closed before the folder is listed. An entry named ../x extracted into dest would land
        // next to it in work and be reported here.
        unzipper->Close();
        for (const auto& entry : fs::directory_iterator(work))
            EXPECT_TRUE(entry.path() == file || entry.path() == dest) << entry.path();
    }
}

const Reader kReaders[] = {
    { "ZipReader", [] { return std::unique_ptr<IZPUnzipper>(new CZPUnzipper); }, false },
    { "ArkAdapter", [] { return std::unique_ptr<IZPUnzipper>(new CZPArkLib); }, true },
};

// GoogleTest accepts just letters, digits and underscores in these suffixes, so reader names have
// to keep to them.
INSTANTIATE_TEST_SUITE_P(Readers, ZipReaderFuzz, ::testing::ValuesIn(kReaders),
    [](const ::testing::TestParamInfo<Reader>& info) { return std::string(info.param.name); });

} // namespace
