// The real player bundled by the exporter, and the show read back from the saved program.

#include "SlideshowTestSupport.h"

#include "slideshow/export/CZPEExportExeFile.h"
#include "slideshow/playerprogram/ShowData.h"
#include "slideshow/themes/IZPESlideTheme.h"

#include "winutf.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/wait.h>

namespace fs = std::filesystem;
namespace viewer {

using namespace slideshow;

namespace {

// These tests export a slideshow by appending a data block to the real player program, then read
// the block back through ReadShowData and ReadShowItem and by running the saved program itself.
// SaveShow writes its input files into a PlayerDir, fills the exporter's settings and runs Open,
// Begin and End in that order. The remaining tests hand the exporter an altered player, hand the
// reader hand-built blocks, and start the player with bad arguments. The tests that write files
// each use their own temporary directory, which is removed even when an ASSERT leaves the test
// early.
struct PlayerDir {
    fs::path path;
    PlayerDir()
    {
        // mkdtemp replaces the X's in place, so this has to be a writable array and not a pointer
        // to a literal.
        char pattern[] = "/tmp/glimmora-player-XXXXXX";
        path = mkdtemp(pattern);
    }
    ~PlayerDir() { fs::remove_all(path); }
    std::u16string File(const char* name) const { return win32::FromUtf8((path / name).string()); }
};

// In one read: the player is a program of some hundred megabytes, which a character at a time
// took the sanitizer build most of a minute.
std::string ReadBytes(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary | std::ios::ate);
    // The stream was opened at its end, so tellg gives the file size. A file that can't be opened
    // gives an empty string.
    std::string bytes(in ? size_t(in.tellg()) : 0, '\0');
    in.seekg(0);
    in.read(bytes.data(), std::streamsize(bytes.size()));
    // Keeps only what was really read, so a short read leaves no zero padding to be compared as
    // content.
    bytes.resize(size_t(in.gcount()));
    return bytes;
}

void WriteBytes(const fs::path& p, const std::string& bytes)
{
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // a caller reads or runs it.
    std::ofstream(p, std::ios::binary) << bytes;
}

// Saves a show with one music item, one theme artwork and the photos given, bundling `player`.
ExportError SaveShow(const PlayerDir& dir, const fs::path& player, slidetest::FakePhotoResource* photos)
{
    WriteBytes(dir.path / "music.mp3", "MUSIC-BYTES");
    WriteBytes(dir.path / "art7.png", "ART");
    CZPEExportExeFile exe;
    ExportSettings* s = exe.GetSettings();
    auto* source = static_cast<ExeSourceBlock*>(s->blocks.at(0).block);
    source->playerPath = win32::FromUtf8(player.string());
    // The order matters: the saved items come back as music, artwork, then photos, and the artwork
    // keeps its index 7.
    source->media = { { dir.File("music.mp3"), kMediaMusic, 0 }, { dir.File("art7.png"), kMediaThemeArt, 7 } };
    int32_t frames = 151;
    uint8_t flag = 1;
    // The parameters point at the locals above, which stay alive until the export calls have
    // finished.
    SlideThemeParam p1 { kParamFramesPerPhoto, 4, &frames };
    SlideThemeParam p2 { 9, 1, &flag };
    s->themeParams = { &p1, &p2 };
    s->themeId = 12;
    s->photoSource = photos;
    // The target has no extension; the tests look for the result as show.exe.
    s->targetPath = dir.File("show");
    exe.Open(s);
    exe.Begin();
    exe.End();
    return exe.GetError();
}

} // namespace

TEST(PlayerProgram, TheBuiltPlayerIsBundledAndReadsTheShowBack)
{
    PlayerDir dir;
    slidetest::FakePhotoResource photos({ { 8, 6, 0xFFC02020 } });
    ASSERT_EQ(SaveShow(dir, KELVOSHOW_PLAYER, &photos), ExportError::None);
    const fs::path show = dir.path / "show.exe";
    const std::string player = ReadBytes(KELVOSHOW_PLAYER);
    const std::string saved = ReadBytes(show);
    ASSERT_GT(saved.size(), player.size());
    EXPECT_EQ(saved.substr(0, player.size()), player);

    // The data block starts exactly where the player's bytes end.
    EXPECT_EQ(ElfImageEnd(show.string()), player.size());
    ShowData data;
    ASSERT_EQ(ReadShowData(show.string(), &data), ShowDataError::None);
    EXPECT_EQ(data.version, 1u);
    EXPECT_EQ(data.themeId, 12);
    ASSERT_EQ(data.params.size(), 2u);
    EXPECT_EQ(data.params[0].id, kParamFramesPerPhoto);
    // 151 as a 32-bit little-endian integer; 4 is the byte count given with the parameter.
    EXPECT_EQ(data.params[0].bytes, (std::vector<uint8_t> { 151, 0, 0, 0 }));
    EXPECT_EQ(data.params[1].id, 9);
    EXPECT_EQ(data.params[1].bytes, (std::vector<uint8_t> { 1 }));
    ASSERT_EQ(data.items.size(), 3u);
    EXPECT_EQ(data.items[0].type, kMediaMusic);
    EXPECT_EQ(data.items[0].size, 11u);
    // After the player come version, theme and parameter count (12), the first parameter's id,
    // size and 4 bytes (12), the second's with 1 byte (9), the item count (4) and the music item's
    // own header (12).
    EXPECT_EQ(data.items[0].offset, player.size() + 12 + 12 + 9 + 4 + 12);
    const std::vector<uint8_t> music = ReadShowItem(show.string(), data.items[0]);
    EXPECT_EQ(std::string(music.begin(), music.end()), "MUSIC-BYTES");
    EXPECT_EQ(data.items[1].type, kMediaThemeArt);
    EXPECT_EQ(data.items[1].index, 7);
    const std::vector<uint8_t> art = ReadShowItem(show.string(), data.items[1]);
    EXPECT_EQ(std::string(art.begin(), art.end()), "ART");
    EXPECT_EQ(data.items[2].type, CZPEExportExeFile::kPhotoItem);
    EXPECT_EQ(data.items[2].index, 1);
    // The last item runs to the end of the file, so nothing follows the photo.
    EXPECT_EQ(data.items[2].offset + data.items[2].size, saved.size());
    const std::vector<uint8_t> photo = ReadShowItem(show.string(), data.items[2]);
    ASSERT_GE(photo.size(), 4u);
    EXPECT_EQ(std::string(photo.begin(), photo.begin() + 4), "\x89PNG");

    // The saved program itself reads the same from its own file.
    FILE* pipe = ::popen(("'" + show.string() + "' --check").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string printed;
    char buffer[256];
    // Reads until the program closes its output, since pclose then waits for it to exit and gives
    // its status.
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        printed.append(buffer, n);
    EXPECT_EQ(::pclose(pipe), 0);
    const std::string photoLine = "item 3 1 " + std::to_string(data.items[2].size) + "\n";
    // A parameter line holds id and byte count; an item line holds type, index and size, so "item
    // 2 0 11" is the 11 bytes of music.
    EXPECT_EQ(printed, "version 1\ntheme 12\nparams 2\nparam 1 4\nparam 9 1\nitems 3\nitem 2 0 11\nitem 1 7 3\n"
            + photoLine);
}

TEST(PlayerProgram, AChangedPlayerIsRefused)
{
    PlayerDir dir;
    std::string player = ReadBytes(KELVOSHOW_PLAYER);
    ASSERT_GT(player.size(), 100u);
    // One flipped bit in the middle leaves the length and the ELF header as they were, so only a
    // check of the content can notice it.
    player[player.size() / 2] ^= 1;
    WriteBytes(dir.path / "kelvoshow-player", player);
    EXPECT_EQ(SaveShow(dir, dir.path / "kelvoshow-player", nullptr), ExportError::NoPlayer);
    // A refused export must leave no output file behind.
    EXPECT_FALSE(fs::exists(dir.path / "show.exe"));
    // One byte more is another player too.
    WriteBytes(dir.path / "kelvoshow-player", ReadBytes(KELVOSHOW_PLAYER) + "x");
    EXPECT_EQ(SaveShow(dir, dir.path / "kelvoshow-player", nullptr), ExportError::NoPlayer);
    EXPECT_FALSE(fs::exists(dir.path / "show.exe"));
}

TEST(PlayerProgram, DamagedOrMissingShowsAreRefused)
{
    PlayerDir dir;
    const std::string player = ReadBytes(KELVOSHOW_PLAYER);
    // Writes a number as four bytes, lowest first: 5 becomes 05 00 00 00.
    auto le = [](uint32_t v) {
        std::string s;
        for (int i = 0; i < 4; ++i)
            s.push_back(char(v >> (8 * i)));
        return s;
    };
    // version, theme, one parameter of 2 bytes, one item of 3 bytes.
    const std::string whole = le(1) + le(5) + le(1) + le(4) + le(2) + "ab" + le(1) + le(2) + le(3) + le(0) + "xyz";
    // Each case changes one thing in the 41-byte block above. Bytes 4 and 5 of an ELF file give
    // its class and byte order, hence the replaced 1 (32-bit) and 2 (big-endian). Cutting at 22
    // keeps 12 bytes of head, 8 of parameter header and "ab", so the item count is missing. The
    // length 0xFFFFFFF0 would wrap a 32-bit sum of position and length.
    struct Case {
        const char* name;
        std::string file;
        ShowDataError expected;
    } cases[] = {
        { "whole", player + whole, ShowDataError::None },
        { "no show", player, ShowDataError::NoData },
        { "not a program", "just text, no program", ShowDataError::NotElf },
        { "32-bit program", std::string(player).replace(4, 1, 1, '\x01') + whole, ShowDataError::NotElf },
        { "big-endian program", std::string(player).replace(5, 1, 1, '\x02') + whole, ShowDataError::NotElf },
        { "other version", player + le(2) + whole.substr(4), ShowDataError::BadVersion },
        { "item one byte short", player + whole.substr(0, whole.size() - 1), ShowDataError::Truncated },
        { "parameter longer than the file", player + le(1) + le(5) + le(1) + le(4) + le(0xFFFFFFF0u),
            ShowDataError::Truncated },
        { "count missing", player + whole.substr(0, 22), ShowDataError::Truncated },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(dir.path / "show", c.file);
        // A fresh record for each case, so values read from an earlier file can't satisfy a later
        // check.
        ShowData data;
        EXPECT_EQ(ReadShowData((dir.path / "show").string(), &data), c.expected);
        if (c.expected == ShowDataError::None) {
            EXPECT_EQ(data.themeId, 5);
            ASSERT_EQ(data.items.size(), 1u);
            // The item's 3 bytes end the block, so they start at 41 - 3 = 38 past the player.
            EXPECT_EQ(data.items[0].offset, player.size() + whole.size() - 3);
            EXPECT_EQ(data.items[0].size, 3u);
        }
    }
    ShowData data;
    // A file that can't be opened is told apart from one that opens but is no ELF program.
    EXPECT_EQ(ReadShowData((dir.path / "absent").string(), &data), ShowDataError::Unreadable);
}

// Wrong arguments are refused before the show is read, with status 2.
TEST(PlayerProgram, WrongArgumentsEndWithStatusTwo)
{
    for (const char* args : { "--size 0x10", "--size 10x", "--size 16385x10", "--bogus", "--size" }) {
        const std::string command = std::string("'") + KELVOSHOW_PLAYER + "' " + args + " > /dev/null 2>&1";
        const int status = std::system(command.c_str());
        // system returns a wait status, and WEXITSTATUS means something only after a normal exit.
        ASSERT_TRUE(WIFEXITED(status)) << args;
        EXPECT_EQ(WEXITSTATUS(status), 2) << args;
    }
}

} // namespace viewer
