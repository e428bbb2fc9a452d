// A saved self-running show played: its items unpacked, its theme art served, its window and
// the whole program on the null display, its frames read back by their pixels.

#include "SlideshowTestSupport.h"

#include "slideshow/dialogs/CDlgOwnerDrawProgress.h"
#include "slideshow/dialogs/CDlgSlideShowSave.h"
#include "slideshow/export/SlideSaveFlow.h"
#include "slideshow/playerprogram/ShowPlayback.h"
#include "slideshow/photos/SlidePhotoList.h"
#include "slideshow/themes/IZPESlideTheme.h"

#include "TempEnv.h"
#include "gdiplus.h"
#include "winuser.h"
#include "winutf.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <thread>

namespace fs = std::filesystem;
namespace viewer {

using namespace slideshow;

namespace {

// In each colour the main channel is 0xC0 = 192 and the others are 0x20 = 32, clear of the limits
// of 150 and 80 in ShowColourAt.
constexpr uint32_t kShowRed = 0xFFC02020;
constexpr uint32_t kShowGreen = 0xFF20C020;
constexpr uint32_t kShowBlue = 0xFF2020C0;

// Writes the low `bytes` bytes of `v`, lowest first, the order WAV headers use: 300 in four bytes
// is 2C 01 00 00.
std::string ShowLe(uint32_t v, int bytes = 4)
{
    std::string s;
    for (int i = 0; i < bytes; ++i)
        s.push_back(char((v >> (8 * i)) & 0xFF));
    return s;
}

// A 16-bit mono WAV of `samples` samples at 8000 a second.
std::string ShowWav(uint32_t samples)
{
    std::string data;
    // A sawtooth that repeats every 40 samples, 200 times a second, from -16000 up to 15200. The
    // sum is unsigned and wraps below zero; the cast to int16_t brings the sign back, so the first
    // sample is -16000, stored as 80 C1.
    for (uint32_t i = 0; i < samples; ++i)
        data += ShowLe(uint32_t(int16_t((i % 40) * 800 - 16000)) & 0xFFFF, 2);
    const uint32_t bytes = uint32_t(data.size());
    // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
    // for the data header make 36, plus the samples. The rate of 16000 bytes a second is 8000
    // samples of 2 bytes.
    return "RIFF" + ShowLe(36 + bytes) + "WAVE" + "fmt " + ShowLe(16) + ShowLe(1, 2) + ShowLe(1, 2) + ShowLe(8000) + ShowLe(16000) + ShowLe(2, 2)
        + ShowLe(16, 2) + "data" + ShowLe(bytes) + data;
}

// Gives the bytes of a one-colour PNG. The bitmap is saved to a path, so the picture goes through
// a temporary file that is read back and removed.
std::string ShowPng(int width, int height, uint32_t argb)
{
    CLSID png {};
    EXPECT_TRUE(slidetest::EncoderFor(u"image/png", &png));
    Gdiplus::Bitmap b(width, height, Gdiplus::PixelFormat32bppARGB);
    {
        Gdiplus::Graphics g(&b);
        Gdiplus::SolidBrush brush { Gdiplus::Color(argb) };
        g.FillRectangle(&brush, 0, 0, width, height);
    }
    // An array and not a pointer to a literal, because mkstemp writes the chosen name over the
    // X's. It also creates the file, which reserves the name; the descriptor is closed at once, as
    // Save opens the path itself.
    char pattern[] = "/tmp/glimmora-png-XXXXXX";
    const int fd = ::mkstemp(pattern);
    ::close(fd);
    EXPECT_EQ(b.Save(win32::FromUtf8(pattern).c_str(), &png), Gdiplus::Ok);
    const std::string bytes = glimmora::test::ReadFile(pattern);
    fs::remove(pattern);
    return bytes;
}

// 'r', 'g', 'b' for a pixel plainly of one of the photos' colours, '.' for anything else.
char ShowColourAt(Gdiplus::Bitmap& b, int x, int y)
{
    Gdiplus::Color c;
    b.GetPixel(x, y, &c);
    const int r = c.GetR(), g = c.GetG(), bl = c.GetB();
    // Pure red of 192, 32, 32 gives 'r'. A half-way blend of red and green is 112, 112, 32 and
    // passes none of the tests, so frames in a transition come out as '.'.
    if (r > 150 && g < 80 && bl < 80)
        return 'r';
    if (g > 150 && r < 80 && bl < 80)
        return 'g';
    if (bl > 150 && r < 80 && g < 80)
        return 'b';
    return '.';
}

// The centre colour of each recorded frame, in order, runs of the same colour kept once.
std::string RecordedColours(const fs::path& folder, int* frames, std::string* each = nullptr)
{
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(folder))
        files.push_back(e.path());
    // Directory order is unspecified. Sorting by name gives playing order only as long as the
    // recorder's file names sort that way.
    std::sort(files.begin(), files.end());
    *frames = int(files.size());
    std::string seen;
    for (const fs::path& f : files) {
        Gdiplus::Bitmap b(win32::FromUtf8(f.string()).c_str());
        // A frame that cannot be read still counts in `frames` but adds no colour.
        if (b.GetWidth() == 0)
            continue;
        const char c = ShowColourAt(b, int(b.GetWidth()) / 2, int(b.GetHeight()) / 2);
        if (each)
            each->push_back(c);
        // Blends are skipped and do not break a run: "rr..r.gg.b" becomes "rgb". `each` keeps the
        // full row, dots included, for failure messages.
        if (c != '.' && (seen.empty() || seen.back() != c))
            seen.push_back(c);
    }
    return seen;
}

// Two ways to get a show: Build lays out a small data file by hand for UnpackShow and ShowPlayer,
// and SaveProgram runs the viewer's save flow to make a program that can be started.
class PlaybackTest : public glimmora::test::TempEnvTest {
protected:
    void SetUp() override { ClearSlidePhotos(); }
    void TearDown() override
    {
        ClearSlidePhotos();
        // Drops a fake sink maker that a test may have set, so the next test does not play into
        // it.
        media::SetAudioSinkMaker(nullptr);
    }

    // A file of the given items' bytes one after the other, and the items pointing into it.
    struct Built {
        // The items hold offsets into this file, so the two belong together.
        fs::path file;
        ShowData show;
    };
    // Each tuple is type, index and bytes. In these tests type 1 is theme art with its art id as
    // index, type 2 is music and type 3 is a photo.
    Built Build(const std::vector<std::tuple<int, int, std::string>>& items, int themeId = 10, int frames = 90)
    {
        Built b;
        b.file = tempDir() / "show.bin";
        // Four bytes in front make the first item start at 4, so offsets must be taken from the
        // start of the file.
        std::string bytes = "HEAD";
        b.show.themeId = themeId;
        // The count is stored in four bytes, lowest first, of which two are filled: 300 gives 2C
        // 01 00 00.
        b.show.params.push_back({ kParamFramesPerPhoto, { uint8_t(frames), uint8_t(frames >> 8), 0, 0 } });
        for (const auto& [type, index, data] : items) {
            ShowItem item;
            item.type = type;
            item.index = index;
            item.size = uint32_t(data.size());
            // Taken before the data is appended, so it marks the item's first byte. Items of 10
            // and 20 bytes start at 4 and 14.
            item.offset = bytes.size();
            bytes += data;
            b.show.items.push_back(item);
        }
        glimmora::test::WriteFile(b.file, bytes);
        return b;
    }

    // The viewer's save of three photos as a program with the real player beside it, with or
    // without its music; the saved file, or an empty path when the save failed.
    fs::path SaveProgram(const char* name, bool musicOn)
    {
        const fs::path program = tempDir() / "program";
        // Done once per temporary folder, since create_symlink throws when the link is already
        // there.
        if (!fs::exists(program / "kelvoshow-player")) {
            fs::create_directories(program);
            fs::create_symlink(KELVOSHOW_PLAYER, program / "kelvoshow-player");
            glimmora::test::WriteFile(program / "music.wav", ShowWav(8000));
        }
        // The order red, green, blue is the one the played frames are checked for later.
        slidetest::FakePhotoResource photos({ { 40, 30, kShowRed }, { 40, 30, kShowGreen }, { 40, 30, kShowBlue } });
        SaveFlowHost host;
        host.themeId = 10;
        // Long enough a hold that a busy machine still shows each photo whole.
        host.framesPerPhoto = 20;
        host.musicOn = musicOn;
        host.musicPath = win32::FromUtf8((program / "music.wav").string());
        host.photoSource = &photos;
        host.programFolder = win32::FromUtf8(program.string());
        // Asked for as ".EXE" while the path returned below ends in ".exe": the save flow settles
        // the extension, and on a case-sensitive file system the two are different files.
        const std::u16string target = win32::FromUtf8((tempDir() / (std::string(name) + ".EXE")).string());
        // Stands in for the save dialog by filling in the request and answering OK. The target is
        // captured by value, so the callback does not depend on the local string.
        host.askTarget = [target](SlideSaveRequest* r) {
            r->path = target;
            r->width = 720;
            r->height = 576;
            return INT_PTR(IDOK);
        };
        // Stands in for the progress dialog: looks every 5 ms until the job reaches 100, fails or
        // has taken 120 seconds. Anything short of 100 is answered as a cancel, so a stuck save
        // fails the test instead of hanging it.
        host.showProgress = [](IZPEProgress* job) {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
            while (std::chrono::steady_clock::now() < deadline && job->GetProgress() < 100 && !job->Failed())
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return job->GetProgress() >= 100 ? INT_PTR(IDOK) : INT_PTR(IDCANCEL);
        };
        // The flow works from the host, which points at `photos`, so both are declared before it
        // and outlive it.
        SlideSaveFlow flow(host);
        if (flow.Run() != SaveOutcome::Saved)
            return {};
        return tempDir() / (std::string(name) + ".exe");
    }
};

} // namespace

TEST_F(PlaybackTest, ItemsBecomeFilesOfTheirFormatInAPrivateFolder)
{
    const std::string png = ShowPng(6, 4, kShowRed);
    const std::string art = ShowPng(12, 8, kShowBlue);
    // Of eight items, two photos, one piece of art and one piece of music survive. The ones left
    // out do not make unpacking fail. The second photo is kept on its first bytes alone, though it
    // holds no real picture.
    Built b = Build({
        { 3, 1, png },
        { 3, 2, "\xFF\xD8\xFF\xE0 not decoded here" },
        { 3, 3, "no picture format" }, // left out
        { 1, 7, art },
        { 1, 33, art }, // no such art id
        { 9, 1, png }, // no such item type
        { 2, 0, ShowWav(80) },
        { 2, 0, "ID3 a second music item is ignored" },
    });
    UnpackedShow out;
    ASSERT_EQ(UnpackShow(b.file.string(), b.show, tempDir().string(), &out), UnpackError::None);
    // The show gets a folder of its own directly under the one passed in, so that removing it
    // cannot touch the neighbours.
    EXPECT_EQ(fs::path(out.folder).parent_path(), tempDir());
    EXPECT_EQ(out.themeId, 10);
    EXPECT_EQ(out.framesPerPhoto, 90);
    ASSERT_EQ(out.photos.size(), 2u);
    EXPECT_EQ(fs::path(win32::ToUtf8(out.photos[0])).extension(), ".png");
    EXPECT_EQ(fs::path(win32::ToUtf8(out.photos[1])).extension(), ".jpg");
    EXPECT_EQ(glimmora::test::ReadFile(win32::ToUtf8(out.photos[0])), png);
    ASSERT_EQ(out.art.size(), 1u);
    EXPECT_EQ(glimmora::test::ReadFile(win32::ToUtf8(out.art.at(7))), art);
    // The first music item wins; the second would have given ".mp3".
    EXPECT_EQ(fs::path(win32::ToUtf8(out.music)).extension(), ".wav");
    // Copied first, because RemoveUnpacked also empties out.folder.
    const std::string folder = out.folder;
    RemoveUnpacked(out);
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_TRUE(out.folder.empty());
}

TEST_F(PlaybackTest, FormatsAreToldByTheirFirstBytes)
{
    // A picture needs its full signature, so seven of PNG's eight bytes give "". Music is ".wav"
    // only for RIFF with WAVE at byte 8, and everything else falls back to ".mp3", even no bytes
    // at all. Strings that contain a zero byte are given their length, or they would end at it.
    const struct {
        std::string bytes;
        const char* picture;
        const char* music;
    } cases[] = {
        { "\xFF\xD8\xFF\xDB", ".jpg", ".mp3" },
        { "\xFF\xD8", "", ".mp3" }, // too short for JPEG
        { "\x89PNG\r\n\x1A\n", ".png", ".mp3" },
        { "\x89PNG\r\n\x1A", "", ".mp3" },
        { "GIF89a", ".gif", ".mp3" },
        { std::string("II*\0", 4), ".tif", ".mp3" },
        { std::string("MM\0*", 4), ".tif", ".mp3" },
        { "BM", ".bmp", ".mp3" },
        { std::string("RIFF\x10\0\0\0WAVE", 12), "", ".wav" },
        { std::string("RIFF\x10\0\0\0AVI ", 12), "", ".mp3" },
        { "", "", ".mp3" },
    };
    for (const auto& c : cases) {
        const std::vector<uint8_t> bytes(c.bytes.begin(), c.bytes.end());
        // The bytes are listed as numbers for the failure message, since many of them do not
        // print.
        std::string shown;
        for (uint8_t b : bytes)
            shown += std::to_string(b) + " ";
        EXPECT_EQ(PictureExtensionFor(bytes), c.picture) << shown;
        EXPECT_EQ(MusicExtensionFor(bytes), c.music) << shown;
    }
}

TEST_F(PlaybackTest, TheFramesParameterAndFailuresLeaveNothingBehind)
{
    const std::string png = ShowPng(6, 4, kShowGreen);
    {
        // 300 does not fit one byte, so reading only the low byte would give 44.
        Built b = Build({ { 3, 1, png } }, 9, 300);
        UnpackedShow out;
        ASSERT_EQ(UnpackShow(b.file.string(), b.show, tempDir().string(), &out), UnpackError::None);
        EXPECT_EQ(out.themeId, 9);
        EXPECT_EQ(out.framesPerPhoto, 300);
        RemoveUnpacked(out);
    }
    {
        // A parameter of another length or a count of 0 keeps the live show's default.
        Built b = Build({ { 3, 1, png } });
        // The first parameter has the right id but two bytes, the second the right length but
        // another id. Both replace what Build stored, so the 90 below can only be the default.
        b.show.params = { { kParamFramesPerPhoto, { 5, 0 } }, { 2, { 7, 0, 0, 0 } } };
        UnpackedShow out;
        ASSERT_EQ(UnpackShow(b.file.string(), b.show, tempDir().string(), &out), UnpackError::None);
        EXPECT_EQ(out.framesPerPhoto, 90);
        RemoveUnpacked(out);
        b.show.params = { { kParamFramesPerPhoto, { 0, 0, 0, 0 } } };
        ASSERT_EQ(UnpackShow(b.file.string(), b.show, tempDir().string(), &out), UnpackError::None);
        EXPECT_EQ(out.framesPerPhoto, 90);
        RemoveUnpacked(out);
    }
    // Counts names that start with the prefix, directly in the temporary folder and not below it.
    // Each match adds 1.
    auto leftovers = [this] {
        int n = 0;
        for (const auto& e : fs::directory_iterator(tempDir()))
            n += e.path().filename().string().rfind("kelvoshow-", 0) == 0;
        return n;
    };
    {
        Built b = Build({ { 3, 1, png }, { 2, 0, ShowWav(10) } });
        // The music is the last item, so its end is the end of the file and one byte more cannot
        // be read. The photo before it is sound, yet the whole unpacking must fail and take its
        // folder along.
        b.show.items[1].size += 1; // past the end of the file
        UnpackedShow out;
        EXPECT_EQ(UnpackShow(b.file.string(), b.show, tempDir().string(), &out), UnpackError::Unreadable);
        EXPECT_TRUE(out.folder.empty());
    }
    {
        // The only photo has no known format and is left out. Art alone does not make a show.
        Built b = Build({ { 3, 1, "nothing to show" }, { 1, 7, png } });
        UnpackedShow out;
        EXPECT_EQ(UnpackShow(b.file.string(), b.show, tempDir().string(), &out), UnpackError::NoPhoto);
    }
    {
        UnpackedShow out;
        // Neither the show file nor the parent folder exists and there are no photos either, so
        // the answer shows that the folder is made before anything else is looked at.
        EXPECT_EQ(UnpackShow((tempDir() / "none").string(), ShowData {}, (tempDir() / "absent").string(), &out), UnpackError::NoFolder);
    }
    // The successful cases were removed by hand above, and the failed ones have to clean up by
    // themselves.
    EXPECT_EQ(leftovers(), 0);
}

TEST_F(PlaybackTest, ThemeArtComesFromTheShowsFiles)
{
    Built b = Build({ { 3, 1, ShowPng(6, 4, kShowRed) }, { 1, 7, ShowPng(12, 8, kShowBlue) } });
    UnpackedShow out;
    ASSERT_EQ(UnpackShow(b.file.string(), b.show, tempDir().string(), &out), UnpackError::None);
    CShowPhotoResource resource(out.art);
    // The second argument picks the form of the picture: 1 fills `image`, 0 fills `artImage`.
    PhotoItem* item = resource.GetThemeArt(7, 1);
    ASSERT_NE(item, nullptr);
    ASSERT_NE(item->image, nullptr);
    EXPECT_EQ(item->image->GetWidth(), 12u);
    EXPECT_EQ(item->image->GetHeight(), 8u);
    // Decoded once and kept.
    Gdiplus::Image* first = item->image;
    EXPECT_EQ(resource.GetThemeArt(7, 1)->image, first);
    item = resource.GetThemeArt(7, 0);
    ASSERT_NE(item->artImage, nullptr);
    EXPECT_EQ(item->artImage->GetWidth(), 12);
    // Art the show did not carry: an item without a picture; an id outside the table: none.
    item = resource.GetThemeArt(8, 1);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->image, nullptr);
    EXPECT_EQ(resource.GetThemeArt(999, 1), nullptr);
    RemoveUnpacked(out);
}

TEST_F(PlaybackTest, AShowWithoutPhotosOpensNoWindow)
{
    UnpackedShow none;
    // The options are the window's width and height and the folder to record frames into, where an
    // empty one records nothing.
    ShowPlayer player(none, PlayerOptions { 48, 32, {} });
    EXPECT_FALSE(player.Open());
    EXPECT_EQ(player.Window(), nullptr);
}

TEST_F(PlaybackTest, EscapeEndsTheShowAndItsMusic)
{
    auto shared = std::make_shared<slidetest::FakeSink::Shared>();
    // The lambda holds its own reference to the shared state, so a sink made later on the player's
    // side reports to the same place the test watches.
    media::SetAudioSinkMaker([shared] { return std::make_unique<slidetest::FakeSink>(shared); });
    // At 5000 frames per photo the show cannot finish by itself before Escape arrives. The music
    // lasts two seconds.
    Built b = Build({ { 3, 1, ShowPng(8, 6, kShowRed) }, { 3, 2, ShowPng(8, 6, kShowGreen) }, { 2, 0, ShowWav(16000) } }, 10, 5000);
    UnpackedShow out;
    ASSERT_EQ(UnpackShow(b.file.string(), b.show, tempDir().string(), &out), UnpackError::None);
    {
        ShowPlayer player(out, PlayerOptions { 48, 32, {} });
        ASSERT_TRUE(player.Open());
        {
            std::unique_lock<std::mutex> g(shared->lock);
            // Waits until the music has written something, so that Escape stops a player that is
            // really running. The time limit turns a silent player into a failure instead of a
            // hang, and the lock is released with this scope before the show runs.
            ASSERT_TRUE(shared->changed.wait_for(g, std::chrono::seconds(20), [&] { return !shared->writes.empty(); }));
        }
        // Kept so the handle can still be checked once Run has closed the window. The key is
        // posted, not sent, so it waits in the queue until Run takes it.
        const HWND window = player.Window();
        ::PostMessageW(window, WM_KEYDOWN, VK_ESCAPE, 0);
        EXPECT_EQ(player.Run(), 0);
        EXPECT_FALSE(::IsWindow(window));
        // Run returns 0 for a show that was broken off as well; only Ended tells that from one
        // played to its end.
        EXPECT_FALSE(player.Ended());
        EXPECT_EQ(player.Music().GetState(), CWaveOutPlayer::kStoppedState);
    }
    RemoveUnpacked(out);
}

TEST_F(PlaybackTest, AnOpenGlShowPlaysToItsEndInTheWindow)
{
    Built b = Build({ { 3, 1, ShowPng(40, 30, kShowRed) }, { 3, 2, ShowPng(40, 30, kShowGreen) } }, 9, 6);
    UnpackedShow out;
    ASSERT_EQ(UnpackShow(b.file.string(), b.show, tempDir().string(), &out), UnpackError::None);
    const fs::path frames = tempDir() / "frames";
    fs::create_directories(frames);
    {
        // The player lives in a scope of its own, so it is gone before its frames are read and its
        // files removed.
        ShowPlayer player(out, PlayerOptions { 64, 48, frames.string() });
        ASSERT_TRUE(player.Open());
        EXPECT_EQ(player.Run(), 0);
        EXPECT_TRUE(player.Ended());
        EXPECT_GT(player.FramesShown(), 0);
    }
    int count = 0;
    const std::string colours = RecordedColours(frames, &count);
    EXPECT_GT(count, 0);
    // KenBurns moves and zooms the photos: their colours fill the middle of the frames in order.
    EXPECT_EQ(colours.substr(0, 1), "r") << colours;
    // Looser than an exact match: the first plain colour has to be red and green has to turn up
    // after it, but what comes between is left open.
    EXPECT_NE(colours.find('g'), std::string::npos) << colours;
    RemoveUnpacked(out);
}

// The viewer's save writes the real player with the show; the saved file, started on the null
// display, plays the photos in order and ends by itself.
TEST_F(PlaybackTest, ASavedShowPlaysItsPhotosInOrderAndEnds)
{
    const fs::path show = SaveProgram("trip", true);
    ASSERT_FALSE(show.empty());
    ASSERT_TRUE(fs::exists(show));
    // The shell can only start a file with the execute bit. The add option leaves the other
    // permissions as they are.
    fs::permissions(show, fs::perms::owner_exec, fs::perm_options::add);
    // The show carries the theme, the frames per photo and the music before the photos.
    ShowData data;
    // The data is read out of the saved program file itself, the same file that is started below.
    ASSERT_EQ(ReadShowData(show.string(), &data), ShowDataError::None);
    EXPECT_EQ(data.themeId, 10);
    ASSERT_EQ(data.params.size(), 1u);
    EXPECT_EQ(data.params[0].id, kParamFramesPerPhoto);
    // The 20 that SaveProgram set as its hold, in four bytes with the lowest first.
    EXPECT_EQ(data.params[0].bytes, (std::vector<uint8_t> { 20, 0, 0, 0 }));
    // One music item and three photos.
    ASSERT_EQ(data.items.size(), 4u);
    EXPECT_EQ(data.items[0].type, 2);

    const fs::path frames = tempDir() / "frames";
    fs::create_directories(frames);
    // The variable is set for this one command only. The quotes keep paths with spaces whole, and
    // error output is joined to the normal output so it shows in the test log.
    const std::string command = "GLIMMORA_DISPLAY=null '" + show.string() + "' --size 64x48 --record '"
        + frames.string() + "' 2>&1";
    const int status = std::system(command.c_str());
    // std::system gives a wait status, not an exit code, and WEXITSTATUS means something only
    // after a normal exit.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    int count = 0;
    std::string each;
    const std::string colours = RecordedColours(frames, &count, &each);
    EXPECT_GT(count, 3);
    // Each colour appears as one run in the saved order, so no photo is missing, repeated or out
    // of turn. The full row of frames is printed on a mismatch.
    EXPECT_EQ(colours, "rgb") << each;
    // Nothing of the unpacked show is left behind.
    for (const auto& e : fs::directory_iterator(tempDir()))
        EXPECT_NE(e.path().filename().string().rfind("kelvoshow-", 0), 0u) << e.path();
}

// Music off: the saved program carries the photos and no music, though a music file is chosen.
TEST_F(PlaybackTest, ASavedShowWithoutMusicCarriesNone)
{
    const fs::path show = SaveProgram("quiet", false);
    ASSERT_FALSE(show.empty());
    ShowData data;
    ASSERT_EQ(ReadShowData(show.string(), &data), ShowDataError::None);
    // Just the three photos, one item fewer than the save with music.
    ASSERT_EQ(data.items.size(), 3u);
    for (const ShowItem& item : data.items)
        EXPECT_NE(item.type, kMediaMusic);
}

} // namespace viewer
