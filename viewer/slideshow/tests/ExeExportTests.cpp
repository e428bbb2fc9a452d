// The self-running show: the player's bytes, then the data block, read back field by field.

#include "SlideshowTestSupport.h"

#include "slideshow/export/CZPEExportExeFile.h"
#include "slideshow/themes/IZPESlideTheme.h"

#include "common/crypto/Sha2.h"
#include "winutf.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace viewer {

using namespace common;

namespace fs = std::filesystem;
using namespace slideshow;

namespace {

// Exports shows with CZPEExportExeFile into a fresh temporary folder and checks the bytes or the
// error that come out. A test writes a made-up player, registers its SHA-256, fills the source
// block found in the exporter's settings, and then calls Open, Begin and End in that order. Good
// exports are read back with Reader from the point where the player's bytes stop; failed ones are
// judged by GetError after End. The registered digest belongs to no single exporter, so it is
// cleared again when a test is done with it.
struct ExeTempDir {
    fs::path path;
    ExeTempDir()
    {
        // mkdtemp writes the chosen name over the six X's, so the pattern has to be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/glimmora-exe-XXXXXX";
        path = mkdtemp(pattern);
    }
    ~ExeTempDir() { fs::remove_all(path); }
    std::u16string File(const char* name) const { return win32::FromUtf8((path / name).string()); }
};

std::string ReadAll(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const fs::path& p, const std::string& bytes)
{
    // The stream is a temporary: it is closed at the end of this statement, so the bytes are in
    // the file when the function returns.
    std::ofstream(p, std::ios::binary) << bytes;
}

// Reads the data block as a player does.
struct Reader {
    // Only a reference is held, so the string read from the file must outlive the reader.
    const std::string& bytes;
    size_t at;
    // Reads four bytes, lowest first: 0C 00 00 00 gives 12. On a file that is too short the
    // expectation fails, the loop stays inside the string, and the position still moves on by 4.
    uint32_t U32()
    {
        EXPECT_LE(at + 4, bytes.size());
        uint32_t v = 0;
        for (int i = 0; i < 4 && at + size_t(i) < bytes.size(); ++i)
            v |= uint32_t(uint8_t(bytes[at + size_t(i)])) << (8 * i);
        at += 4;
        return v;
    }
    // substr cuts the result short at the end of the string, but the position moves by the full n.
    // A truncated last item therefore also shows up when the final position is compared with the
    // file size.
    std::string Take(size_t n)
    {
        std::string s = bytes.substr(at, n);
        at += n;
        return s;
    }
};

// Keeps the digest registered for one scope. Clearing it in the destructor also covers an ASSERT
// that leaves the test early.
struct PlayerDigest {
    explicit PlayerDigest(const std::string& player)
    {
        std::array<uint8_t, 32> d {};
        Sha256Digest(d.data(), reinterpret_cast<const uint8_t*>(player.data()), player.size());
        CZPEExportExeFile::SetPlayerDigestForTests(&d);
    }
    ~PlayerDigest() { CZPEExportExeFile::SetPlayerDigestForTests(nullptr); }
};

// The literal is split after \x7F because a hex escape would swallow the E as another digit. The
// length 17 is that byte plus 16 characters; with the 3000 p's the player is 3017 bytes long.
const std::string kPlayer = std::string("\x7F" "ELF-player-bytes", 17) + std::string(3000, 'p');

} // namespace

// Covers one complete export: what Open accepts and changes, the progress around the job, and then
// every field of the file in the order written.
TEST(ExeExport, PlayerThenHeaderItemsAndPhotosCountedAfterTheItems)
{
    ExeTempDir dir;
    WriteAll(dir.path / "player", kPlayer);
    WriteAll(dir.path / "music.mp3", "MUSIC-BYTES");
    WriteAll(dir.path / "art7.png", "ART");
    PlayerDigest digest(kPlayer);
    // The middle photo cannot be decoded: left out and not counted.
    slidetest::FakePhotoResource photos({ { 8, 6, 0xFFC02020 }, { 8, 6, 0 }, { 8, 6, 0xFF2020C0 } });

    CZPEExportExeFile exe;
    ExportSettings* s = exe.GetSettings();
    auto* source = static_cast<ExeSourceBlock*>(s->blocks.at(0).block);
    ASSERT_EQ(s->blocks.at(0).kind, kBlockExeSource);
    source->playerPath = dir.File("player");
    // gone.png is never written to disk, so Open keeps two of these three items.
    source->media = { { dir.File("music.mp3"), kMediaMusic, 0 }, { dir.File("gone.png"), kMediaThemeArt, 3 },
        { dir.File("art7.png"), kMediaThemeArt, 7 } };
    int32_t frames = 151;
    SlideThemeParam param { kParamFramesPerPhoto, 4, &frames };
    s->themeParams = { &param };
    s->themeId = 12;
    s->photoSource = &photos;
    // The wrong extension is deliberate: Open replaces .avi with .exe.
    s->targetPath = dir.File("show.avi");
    EXPECT_EQ(exe.Open(s), 1);
    EXPECT_EQ(s->targetPath, dir.File("show.exe"));
    ASSERT_EQ(exe.Items().size(), 2u);
    // Starts at 5 so that a 0 afterwards must have been stored by GetFrameSize.
    SIZE size { 5, 5 };
    exe.GetFrameSize(&size);
    EXPECT_EQ(size.cx, 0);
    EXPECT_EQ(exe.OnData("x", 1, 2), 0);
    // The parameter is copied: the live theme may change it or go away.
    frames = 3;

    EXPECT_EQ(exe.GetProgress(), 0);
    ASSERT_EQ(exe.Begin(), 1);
    EXPECT_EQ(exe.End(), 1);
    EXPECT_EQ(exe.GetError(), ExportError::None);
    EXPECT_FALSE(exe.Failed());
    EXPECT_EQ(exe.GetProgress(), 100);

    const std::string out = ReadAll(dir.path / "show.exe");
    ASSERT_GT(out.size(), kPlayer.size());
    EXPECT_EQ(out.substr(0, kPlayer.size()), kPlayer);
    // The data block follows the player directly, so reading starts at offset 3017.
    Reader r { out, kPlayer.size() };
    EXPECT_EQ(r.U32(), 1u); // version
    EXPECT_EQ(r.U32(), 12u); // theme
    EXPECT_EQ(r.U32(), 1u); // parameters
    EXPECT_EQ(r.U32(), 1u);
    EXPECT_EQ(r.U32(), 4u);
    EXPECT_EQ(r.U32(), 151u);
    EXPECT_EQ(r.U32(), 4u); // two media items and two photos
    // An item starts with its type, byte count and index, followed by its bytes. The music is type
    // 2 with 11 bytes and index 0.
    EXPECT_EQ(r.U32(), 2u);
    EXPECT_EQ(r.U32(), 11u);
    EXPECT_EQ(r.U32(), 0u);
    EXPECT_EQ(r.Take(11), "MUSIC-BYTES");
    EXPECT_EQ(r.U32(), 1u);
    EXPECT_EQ(r.U32(), 3u);
    EXPECT_EQ(r.U32(), 7u);
    EXPECT_EQ(r.Take(3), "ART");
    // The undecodable photo is absent from the count but still uses up number 2, so the last photo
    // carries 3.
    for (uint32_t index : { 1u, 3u }) {
        EXPECT_EQ(r.U32(), 3u);
        const uint32_t bytes = r.U32();
        EXPECT_EQ(r.U32(), index);
        // The fake photos have no file name: they go in as PNG.
        EXPECT_EQ(r.Take(bytes).substr(0, 4), "\x89PNG");
    }
    // Nothing may follow the last photo.
    EXPECT_EQ(r.at, out.size());
}

// The player on disk is the same in the first two cases and only the registered digest differs. In
// the last the digest fits but the path leads nowhere. All three must end in the same error.
TEST(ExeExport, APlayerThatIsNotTheBuiltOneIsNotBundled)
{
    ExeTempDir dir;
    WriteAll(dir.path / "player", kPlayer);
    struct Case {
        const char* name;
        std::string digestOf; // empty: no player built with the suite
        bool playerThere;
    } cases[] = {
        { "changed", kPlayer + "!", true },
        { "none built", "", true },
        { "missing", kPlayer, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::array<uint8_t, 32> d {};
        if (!c.digestOf.empty())
            Sha256Digest(d.data(), reinterpret_cast<const uint8_t*>(c.digestOf.data()), c.digestOf.size());
        CZPEExportExeFile::SetPlayerDigestForTests(&d);
        CZPEExportExeFile exe;
        auto* source = static_cast<ExeSourceBlock*>(exe.GetSettings()->blocks.at(0).block);
        source->playerPath = c.playerThere ? dir.File("player") : dir.File("nowhere");
        exe.GetSettings()->targetPath = dir.File("out");
        exe.Open(exe.GetSettings());
        // Begin still reports a started job; the missing or wrong player shows only in the state
        // read after End.
        ASSERT_EQ(exe.Begin(), 1);
        exe.End();
        EXPECT_TRUE(exe.Failed());
        EXPECT_EQ(exe.GetError(), ExportError::NoPlayer);
        EXPECT_NE(exe.GetProgress(), 100);
        EXPECT_FALSE(fs::exists(dir.path / "out.exe"));
    }
    CZPEExportExeFile::SetPlayerDigestForTests(nullptr);
}

TEST(ExeExport, AnUncreatableTargetOrAVanishedItemFailsAndLeavesNothing)
{
    ExeTempDir dir;
    WriteAll(dir.path / "player", kPlayer);
    PlayerDigest digest(kPlayer);
    {
        CZPEExportExeFile exe;
        auto* source = static_cast<ExeSourceBlock*>(exe.GetSettings()->blocks.at(0).block);
        source->playerPath = dir.File("player");
        // The parent folders do not exist and the exporter is not expected to make them.
        exe.GetSettings()->targetPath = dir.File("no/such/folder/show");
        exe.Open(exe.GetSettings());
        ASSERT_EQ(exe.Begin(), 1);
        exe.End();
        EXPECT_EQ(exe.GetError(), ExportError::CannotCreate);
    }
    {
        // The music was there at Open and is gone when the worker copies it.
        WriteAll(dir.path / "music.wav", "RIFF....");
        CZPEExportExeFile exe;
        auto* source = static_cast<ExeSourceBlock*>(exe.GetSettings()->blocks.at(0).block);
        source->playerPath = dir.File("player");
        source->media = { { dir.File("music.wav"), kMediaMusic, 0 } };
        exe.GetSettings()->targetPath = dir.File("show");
        exe.Open(exe.GetSettings());
        // Open has already listed the music, so its removal can only be noticed by the copy that
        // Begin starts.
        fs::remove(dir.path / "music.wav");
        ASSERT_EQ(exe.Begin(), 1);
        // End has not been called yet, so this must give 0 even if the worker has already stopped
        // on the missing file.
        EXPECT_EQ(exe.Begin(), 0) << "a second job while one runs";
        exe.End();
        EXPECT_EQ(exe.GetError(), ExportError::ItemUnreadable);
        EXPECT_FALSE(fs::exists(dir.path / "show.exe"));
    }
}

// Pins the size limit from both sides: 0xFFFFFFFF, the largest 32-bit value, is already refused,
// while 0xFFFFFFFE is still listed with its exact size.
TEST(ExeExport, AnItemOfFourGibibytesIsRefused)
{
    ExeTempDir dir;
    WriteAll(dir.path / "player", kPlayer);
    PlayerDigest digest(kPlayer);
    struct Case {
        uint64_t size;
        ExportError error;
    } cases[] = { { 0xFFFFFFFFull, ExportError::ItemTooLarge }, { 0xFFFFFFFEull, ExportError::ItemUnreadable } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        // Sparse: no disk is used.
        WriteAll(dir.path / "huge.wav", "");
        fs::resize_file(dir.path / "huge.wav", c.size);
        CZPEExportExeFile exe;
        auto* source = static_cast<ExeSourceBlock*>(exe.GetSettings()->blocks.at(0).block);
        source->playerPath = dir.File("player");
        source->media = { { dir.File("huge.wav"), kMediaMusic, 0 } };
        exe.GetSettings()->targetPath = dir.File("huge");
        exe.Open(exe.GetSettings());
        if (c.error == ExportError::ItemUnreadable) {
            // Just below the limit it is taken; shrinking it before the copy shows the size check.
            ASSERT_EQ(exe.Items().size(), 1u);
            EXPECT_EQ(exe.Items()[0].size, 0xFFFFFFFEu);
            // The item was listed with 0xFFFFFFFE bytes and the file now has 10, so the copy comes
            // up short and the job ends as unreadable. This also spares the test from copying four
            // gibibytes.
            fs::resize_file(dir.path / "huge.wav", 10);
        }
        ASSERT_EQ(exe.Begin(), 1);
        exe.End();
        EXPECT_EQ(exe.GetError(), c.error);
        EXPECT_FALSE(fs::exists(dir.path / "huge.exe"));
    }
}

// The photos start at the show's current one and wrap: from the third of five they go in as
// 3, 4, 5, 1, 2, numbered 1 to 5 in the order written.
TEST(ExeExport, PhotosStartAtTheCurrentOneAndWrap)
{
    ExeTempDir dir;
    WriteAll(dir.path / "player", kPlayer);
    PlayerDigest digest(kPlayer);
    // Each photo is as wide as its place in the list, so the PNG header tells which one it is.
    slidetest::FakePhotoResource photos({ { 1, 2, 0xFF102030 }, { 2, 2, 0xFF102030 }, { 3, 2, 0xFF102030 },
        { 4, 2, 0xFF102030 }, { 5, 2, 0xFF102030 } });
    // Two steps on from the first photo make the third one current.
    photos.MovePhoto(2);
    ASSERT_EQ(photos.GetCurrentIndex(), 3);

    CZPEExportExeFile exe;
    ExportSettings* s = exe.GetSettings();
    static_cast<ExeSourceBlock*>(s->blocks.at(0).block)->playerPath = dir.File("player");
    s->themeId = 10;
    s->photoSource = &photos;
    s->targetPath = dir.File("order");
    ASSERT_EQ(exe.Open(s), 1);
    ASSERT_EQ(exe.Begin(), 1);
    EXPECT_EQ(exe.End(), 1);
    ASSERT_EQ(exe.GetError(), ExportError::None);

    const std::string out = ReadAll(dir.path / "order.exe");
    Reader r { out, kPlayer.size() };
    EXPECT_EQ(r.U32(), 1u);
    EXPECT_EQ(r.U32(), 10u);
    EXPECT_EQ(r.U32(), 0u) << "no parameters";
    EXPECT_EQ(r.U32(), 5u);
    // Since a photo's width is its place in the list, these are the places expected in file order.
    const uint32_t widths[] = { 3, 4, 5, 1, 2 };
    for (uint32_t index = 1; index <= 5; ++index) {
        SCOPED_TRACE(index);
        EXPECT_EQ(r.U32(), 3u);
        const uint32_t bytes = r.U32();
        EXPECT_EQ(r.U32(), index);
        const std::string png = r.Take(bytes);
        // A PNG has 8 signature bytes, 8 of chunk length and type, then 4 each for width and
        // height. 24 bytes make the reads below valid.
        ASSERT_GE(png.size(), 24u);
        // IHDR: the width, big-endian, at byte 16.
        const uint32_t width = uint32_t(uint8_t(png[16])) << 24 | uint32_t(uint8_t(png[17])) << 16
            | uint32_t(uint8_t(png[18])) << 8 | uint32_t(uint8_t(png[19]));
        // The fourth photo written is where the wrap shows: index 4 must have width 1.
        EXPECT_EQ(width, widths[index - 1]);
    }
    EXPECT_EQ(r.at, out.size());
}

} // namespace viewer
