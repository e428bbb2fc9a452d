// Saving a show: the exporter chosen by the file type, the render host driving a real theme
// into it, music seconds, the progress it reports, and what a cancel or failure leaves behind.

#include "SlideshowTestSupport.h"

#include "slideshow/dialogs/CDlgOwnerDrawProgress.h"
#include "slideshow/dialogs/CDlgSlideShowMusic.h"
#include "slideshow/dialogs/CDlgSlideShowSave.h"
#include "slideshow/export/CSlideShowHelpWnd.h"
#include "slideshow/export/CZPEExportAVIFile.h"
#include "slideshow/export/CZPEExportExeFile.h"

#include "common/crypto/Sha2.h"
#include "slideshow/export/SlideSaveFlow.h"
#include "slideshow/photos/SlidePhotoList.h"
#include "slideshow/themes/IZPESlideTheme.h"

#include "media/VideoFileWriter.h"
#include "winutf.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace viewer {

using namespace common;

namespace fs = std::filesystem;
using namespace slideshow;

namespace {

// Runs whole saves through SlideSaveFlow with callbacks in place of the dialogs, then compares the
// outcome, the file on disk and the counts of stops, restarts and messages. FlowFixture builds the
// SaveFlowHost: askTarget answers with a fixed path and size, and WaitForJob plays the progress
// dialog. Other tests drive the render host directly or call a dialog's own helpers. The render
// host, the slide photo list and the registered player digest outlive a single test, so tests that
// depend on them set or clear them themselves.
constexpr uint32_t kFlowRed = 0xFFC02020;
constexpr uint32_t kFlowGreen = 0xFF20C020;
constexpr uint32_t kFlowBlue = 0xFF2020C0;

struct FlowTempDir {
    fs::path path;
    FlowTempDir()
    {
        // mkdtemp fills in the X's in place, which is why this is an array.
        char pattern[] = "/tmp/glimmora-saveflow-XXXXXX";
        path = mkdtemp(pattern);
    }
    ~FlowTempDir() { fs::remove_all(path); }
    std::u16string File(const char* name) const { return win32::FromUtf8((path / name).string()); }
};

// Writes the lowest byte first: Le(8000, 4) gives 40 1F 00 00. At most 4 bytes may be asked for,
// as the shift must stay below 32.
std::string Le(uint32_t v, int bytes)
{
    std::string s;
    for (int i = 0; i < bytes; ++i)
        s.push_back(char((v >> (8 * i)) & 0xFF));
    return s;
}

// A 16-bit mono WAV of the given seconds at 8000 samples a second.
void WriteWav(const fs::path& path, int seconds)
{
    // Two bytes for each sample: 2 seconds make 32000 bytes, or 16000 samples.
    const uint32_t rate = 8000, bytes = rate * 2 * uint32_t(seconds);
    std::string data;
    // A sawtooth that repeats every 40 samples, from -16000 up to 15200 in steps of 800. The
    // subtraction is unsigned and wraps for the lower half; the cast to int16_t turns the result
    // back into the negative value.
    for (uint32_t i = 0; i < bytes / 2; ++i)
        data += Le(uint32_t(int16_t((i % 40) * 800 - 16000)) & 0xFFFF, 2);
    std::ofstream out(path, std::ios::binary);
    // The RIFF size leaves out its own 8-byte head: 4 bytes of WAVE, 24 of the fmt chunk and 8 of
    // the data chunk's head make the 36.
    out << "RIFF" << Le(36 + bytes, 4) << "WAVE" << "fmt " << Le(16, 4) << Le(1, 2) << Le(1, 2) << Le(rate, 4)
        << Le(rate * 2, 4) << Le(2, 2) << Le(16, 2) << "data" << Le(bytes, 4) << data;
}

// Waits for the job like the progress dialog would: IDOK at 100, the failed result on failure.
INT_PTR WaitForJob(IZPEProgress* job)
{
    // The time limit turns a job that hangs into IDCANCEL, which a test sees as a wrong outcome
    // instead of never ending.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (std::chrono::steady_clock::now() < deadline) {
        // Failure is looked at before progress, so a job that reports both counts as failed.
        if (job->Failed())
            return CDlgOwnerDrawProgress::kResultFailed;
        if (job->GetProgress() >= 100)
            return IDOK;
        std::this_thread::yield();
    }
    return IDCANCEL;
}

struct FlowFixture {
    // Declared first and so destroyed last: the folder stays until the other members are gone.
    FlowTempDir dir;
    slidetest::FakePhotoResource photos { { { 40, 30, kFlowRed }, { 40, 30, kFlowGreen }, { 40, 30, kFlowBlue } } };
    int stops { 0 };
    int restarts { 0 };
    std::vector<std::u16string> told;

    // Gives a host that saves at once without any window. Its callbacks keep a pointer to this
    // fixture, so the fixture must outlive the flow. Two frames per photo keep the exports short,
    // and the program folder is the temporary one, so a test can place its own player there.
    SaveFlowHost Host(const std::u16string& target, int width = 720, int height = 576)
    {
        SaveFlowHost host;
        host.themeId = 10;
        host.framesPerPhoto = 2;
        host.photoSource = &photos;
        host.programFolder = win32::FromUtf8(dir.path.string());
        // Captured by value because the flow calls this after Host has returned and its parameters
        // are gone.
        host.askTarget = [target, width, height](SlideSaveRequest* r) {
            r->path = target;
            r->width = width;
            r->height = height;
            return INT_PTR(IDOK);
        };
        host.showProgress = WaitForJob;
        host.tellFailure = [this](const std::u16string& text) { told.push_back(text); };
        host.stopShow = [this] { ++stops; };
        host.restartShow = [this] { ++restarts; };
        return host;
    }
};

// Gives the first stream of the wanted kind, or null when there is none. The pointer leads into f,
// which must stay alive while it is used.
const media::ProbedStream* FlowStream(const media::ProbedFile& f, bool video)
{
    for (auto& s : f.streams)
        if (s.video == video)
            return &s;
    return nullptr;
}

} // namespace

// The type is matched without regard to case. A type that has no exporter name comes back as the
// extension itself, dot included, and a path without one gives an empty name.
TEST(SaveFlow, TheFileTypeNamesTheExporter)
{
    struct Case {
        const char16_t* path;
        const char16_t* name;
    } cases[] = {
        { u"/v/show.WMV", u"WMV FILE" },
        { u"/v/show.wmv", u"WMV FILE" },
        { u"/v/show.EXE", u"EXE FILE" },
        { u"/v/show.exe", u"EXE FILE" },
        { u"/v/show.avi", u".avi" },
        { u"/v/show", u"" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(SlideSaveFlow::ExporterNameFor(c.path), c.name) << win32::ToUtf8(c.path);
}

TEST(SaveFlow, AVideoOfThePhoneSizeIsRenderedAtFullSizeAndSaved)
{
    FlowFixture f;
    ClearSlidePhotos();
    SetSlidePhotoIndex(1);
    // 360 x 288 is only the size of the video; the frames are still drawn at 720 x 576, twice that
    // each way, as the checks on FrameSize show.
    SlideSaveFlow flow(f.Host(f.dir.File("show.WMV"), 360, 288));
    EXPECT_EQ(flow.Run(), SaveOutcome::Saved);
    EXPECT_EQ(f.stops, 1);
    EXPECT_EQ(f.restarts, 1);
    EXPECT_TRUE(f.told.empty());
    // The file is written with the exporter's lower-case extension, not the .WMV that was asked
    // for.
    EXPECT_EQ(flow.WrittenPath(), f.dir.File("show.wmv"));
    EXPECT_EQ(CSlideShowHelpWnd::GetInstance(nullptr).FrameSize().cx, 720);
    EXPECT_EQ(CSlideShowHelpWnd::GetInstance(nullptr).FrameSize().cy, 576);

    media::ProbedFile probed;
    ASSERT_TRUE(media::ProbeMediaFile((f.dir.path / "show.wmv").string(), &probed));
    // The host asks for no music, so the video is the only stream.
    ASSERT_EQ(probed.streams.size(), 1u);
    const auto* v = FlowStream(probed, true);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->codec, "wmv2");
    EXPECT_EQ(v->width, 360);
    EXPECT_EQ(v->height, 288);
    // Every frame the theme rendered up to 100 percent is in the file.
    EXPECT_GT(v->packets, 6);
}

TEST(SaveFlow, MusicGivesOneSecondOfAudioPerThirtyFrames)
{
    FlowFixture f;
    WriteWav(f.dir.path / "music.wav", 2);
    // Video straight into an AVI, which keeps the PCM as it came.
    CZPEExportAVIFile avi;
    ExportSettings* s = avi.GetSettings();
    s->targetPath = f.dir.File("music");
    // The settings offer their format blocks as untyped pointers, so the kind has to be checked
    // before each cast.
    for (auto& b : s->blocks) {
        if (b.kind == kBlockVideoFormat)
            *static_cast<VideoFormatBlock*>(b.block) = { 64, 48, 64, 48, 30 };
        if (b.kind == kBlockAudioFormat)
            *static_cast<AudioFormatBlock*>(b.block) = { 1, 8000, 16, 1 };
    }
    avi.Open(s);
    ExportJob job;
    job.themeId = 10;
    job.musicPath = f.dir.File("music.wav");
    job.photoSource = &f.photos;
    job.exporter = &avi;
    // The value is given as four bytes, lowest first: 30, 0, 0, 0 is 30.
    job.params.push_back({ kParamFramesPerPhoto, { 30, 0, 0, 0 } });
    CSlideShowHelpWnd& host = CSlideShowHelpWnd::GetInstance(nullptr);
    host.StartExport(job);
    ASSERT_EQ(WaitForJob(&host), IDOK);
    host.StopExport();
    // Counted after StopExport, when the export is over and the number no longer changes.
    const int frames = avi.FramesWritten();
    EXPECT_GT(frames, 60);
    // The division comes first, so only whole seconds count: 95 frames give 3 seconds, or 24000
    // samples. That is more than the 16000 in the WAV, so the audio has to follow the frames and
    // not the length of the music.
    EXPECT_EQ(avi.AudioPosition(), frames / 30 * 8000);

    media::ProbedFile probed;
    ASSERT_TRUE(media::ProbeMediaFile((f.dir.path / "music.avi").string(), &probed));
    const auto* a = FlowStream(probed, false);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->sampleRate, 8000);
    // The tolerance of 0.001 seconds is 8 samples at this rate.
    EXPECT_NEAR(a->duration, double(frames / 30), 0.001);
    EXPECT_EQ(FlowStream(probed, true)->packets, frames);
}

TEST(SaveFlow, CancellingRemovesTheTargetAndRestartsTheShow)
{
    FlowFixture f;
    SaveFlowHost host = f.Host(f.dir.File("cancel.WMV"));
    // Many frames per photo keep the export going long enough to be cancelled in the middle.
    host.framesPerPhoto = 400;
    const fs::path target = f.dir.path / "cancel.wmv";
    host.showProgress = [target](IZPEProgress* job) {
        // Cancelled once the export has created its file.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // Also stops on a failed job or after 60 seconds; the check after the loop then reports
        // that no file appeared.
        while (!fs::exists(target) && !job->Failed() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        EXPECT_TRUE(fs::exists(target));
        return INT_PTR(CDlgOwnerDrawProgress::kCancelId);
    };
    SlideSaveFlow flow(std::move(host));
    EXPECT_EQ(flow.Run(), SaveOutcome::Cancelled);
    // The file was seen to exist during the export, so its absence here shows that the cancel
    // removed it.
    EXPECT_FALSE(fs::exists(f.dir.path / "cancel.wmv"));
    EXPECT_EQ(f.restarts, 1);
    // A cancel is the user's own choice and must not bring up a failure message.
    EXPECT_TRUE(f.told.empty());
}

// PhotoFly renders at 1080 x 864, the others at 720 x 576; two exports in a row each render at
// their own size, and a video is rendered from the first photo with the place kept after.
TEST(SaveFlow, EachVideoRendersAtItsThemesSize)
{
    FlowFixture f;
    ClearSlidePhotos();
    // These files are never created. The list only needs entries to have a position in, while the
    // pictures come from the fixture's photos.
    for (const char* name : { "a.png", "b.png", "c.png" })
        AddSlidePhoto(f.dir.File(name));
    // Starts on the last photo so that both the move to the first one and the return afterwards
    // can be seen.
    SetSlidePhotoIndex(3);
    const struct {
        int theme;
        long width, height;
    } cases[] = { { 6, 1080, 864 }, { 10, 720, 576 }, { 9, 720, 576 } };
    // The larger size comes first, so a frame size left over from one export would show up in the
    // next.
    for (const auto& c : cases) {
        SaveFlowHost host = f.Host(f.dir.File("size.WMV"), 360, 288);
        host.themeId = c.theme;
        int startedAt = 0;
        // Capturing by reference is fine here because Run calls this before startedAt goes out of
        // scope. It notes the photo position while the export is under way and then cancels, so no
        // video has to be finished.
        host.showProgress = [&](IZPEProgress*) {
            startedAt = GetSlidePhotoIndex();
            return INT_PTR(CDlgOwnerDrawProgress::kCancelId);
        };
        SlideSaveFlow flow(std::move(host));
        EXPECT_EQ(flow.Run(), SaveOutcome::Cancelled) << c.theme;
        EXPECT_EQ(CSlideShowHelpWnd::GetInstance(nullptr).FrameSize().cx, c.width) << c.theme;
        EXPECT_EQ(CSlideShowHelpWnd::GetInstance(nullptr).FrameSize().cy, c.height) << c.theme;
        // startedAt begins at 0, so this also fails if the progress callback was never called.
        EXPECT_EQ(startedAt, 1) << c.theme;
        EXPECT_EQ(GetSlidePhotoIndex(), 3) << c.theme;
        EXPECT_FALSE(fs::exists(f.dir.path / "size.wmv")) << c.theme;
    }
    // The list is shared beyond this test, so the names must not stay in it.
    ClearSlidePhotos();
}

TEST(SaveFlow, AFailedExportIsToldAndLeavesNoFile)
{
    FlowFixture f;
    {
        // The folder went away after the dialog checked it.
        SlideSaveFlow flow(f.Host(f.dir.File("gone/show.WMV")));
        EXPECT_EQ(flow.Run(), SaveOutcome::Failed);
        ASSERT_EQ(f.told.size(), 1u);
        EXPECT_NE(f.told[0].find(u"파일을 만들 수 없습니다."), std::u16string::npos);
        // The show comes back after a failure just as it does after a save.
        EXPECT_EQ(f.restarts, 1);
    }
    {
        // A theme the registry does not know: the job ends at once.
        SaveFlowHost host = f.Host(f.dir.File("theme.WMV"));
        host.themeId = 3;
        SlideSaveFlow flow(std::move(host));
        EXPECT_EQ(flow.Run(), SaveOutcome::Failed);
        EXPECT_FALSE(fs::exists(f.dir.path / "theme.wmv"));
        // The messages add up over both blocks, so 2 means exactly one for this failure.
        EXPECT_EQ(f.told.size(), 2u);
    }
}

// Both ways out come before the show is stopped, so there is nothing to restart and no file has
// been started.
TEST(SaveFlow, AnUnknownTypeOrACancelledDialogLeavesTheShowAlone)
{
    FlowFixture f;
    {
        SlideSaveFlow flow(f.Host(f.dir.File("show.avi")));
        EXPECT_EQ(flow.Run(), SaveOutcome::NotSaved);
    }
    {
        SaveFlowHost host = f.Host(f.dir.File("show.WMV"));
        host.askTarget = [](SlideSaveRequest*) { return INT_PTR(IDCANCEL); };
        SlideSaveFlow flow(std::move(host));
        EXPECT_EQ(flow.Run(), SaveOutcome::NotSaved);
    }
    EXPECT_EQ(f.stops, 0);
    EXPECT_EQ(f.restarts, 0);
    EXPECT_TRUE(fs::is_empty(f.dir.path));
}

TEST(SaveFlow, UnreadableMusicLeavesTheVideoSilent)
{
    FlowFixture f;
    {
        std::ofstream junk(f.dir.path / "junk.wav", std::ios::binary);
        junk << "RIFF\x10\0\0\0WAVEjunkjunk";
    }
    SaveFlowHost host = f.Host(f.dir.File("quiet.WMV"), 360, 288);
    // Music is switched on and has a path, so the single stream found below is due to the file's
    // content and not to a missing request.
    host.musicOn = true;
    host.musicPath = f.dir.File("junk.wav");
    SlideSaveFlow flow(std::move(host));
    // Bad music does not fail the save; it only costs the audio stream.
    EXPECT_EQ(flow.Run(), SaveOutcome::Saved);
    media::ProbedFile probed;
    ASSERT_TRUE(media::ProbeMediaFile((f.dir.path / "quiet.wmv").string(), &probed));
    EXPECT_EQ(probed.streams.size(), 1u);
    EXPECT_EQ(FlowStream(probed, false), nullptr);
}

TEST(SaveDialog, AFreeNameCountsPastTheDateNamesTaken)
{
    FlowTempDir dir;
    const std::u16string folder = win32::FromUtf8(dir.path.string());
    const std::u16string date = u"2026-12-15";
    // With nothing typed, the name is built from the date and carries no number while it is free.
    EXPECT_EQ(CDlgSlideShowSave::MakeFreeName(folder, u"", u".WMV", date), u"슬라이드쇼 2026-12-15");
    std::ofstream(dir.path / "슬라이드쇼 2026-12-15.WMV") << "x";
    std::ofstream(dir.path / "슬라이드쇼 2026-12-15(2).WMV") << "x";
    std::ofstream(dir.path / "mine.WMV") << "x";
    // The plain name counts as the first, so numbering starts at (2); with that taken too, the
    // next is (3).
    EXPECT_EQ(CDlgSlideShowSave::MakeFreeName(folder, u"", u".WMV", date), u"슬라이드쇼 2026-12-15(3)");
    // Another type: the date name is free again.
    EXPECT_EQ(CDlgSlideShowSave::MakeFreeName(folder, u"", u".EXE", date), u"슬라이드쇼 2026-12-15");
    // A free typed name stays; a taken one is replaced.
    EXPECT_EQ(CDlgSlideShowSave::MakeFreeName(folder, u"trip", u".WMV", date), u"trip");
    // A taken name is not numbered itself: the result is the next free date name, not mine(2).
    EXPECT_EQ(CDlgSlideShowSave::MakeFreeName(folder, u"mine", u".WMV", date), u"슬라이드쇼 2026-12-15(3)");
    EXPECT_EQ(CDlgSlideShowSave::MakeFreeName(folder, u"mine", u".EXE", date), u"mine");
}

TEST(ProgressDialog, StepsOnePercentATickAndFillsAtLeastBothCaps)
{
    // A job that is finished from the start, so only the dialog's own stepping decides how fast
    // the bar moves.
    struct Job : IZPEProgress {
        int GetProgress() override { return 100; }
        void SetNotifyWindow(HWND) override { }
        int Finish() override { return 0; }
    } job;
    CDlgOwnerDrawProgress dialog(&job);
    // Poll takes over the job's progress as the target; Step then moves the shown value towards
    // it.
    dialog.Poll();
    EXPECT_EQ(dialog.Target(), 100u);
    for (unsigned i = 1; i <= 100; ++i) {
        EXPECT_FALSE(dialog.Step());
        EXPECT_EQ(dialog.Shown(), i);
    }
    // The step that reaches 100 still returns false and only the one after it returns true, so the
    // full bar is shown before the dialog counts as done.
    EXPECT_TRUE(dialog.Step());

    // A full bar is 188 wide here and the caps need 3 + 3 = 6. 4 percent is 7.52, cut to 7, which
    // needs no raising. Zero percent stays 0 and is not raised to the caps.
    struct Case {
        unsigned percent;
        int width, left, right, expected;
    } cases[] = {
        { 0, 230, 3, 3, 0 },
        { 1, 230, 3, 3, 6 }, // 1 raised to both caps
        { 50, 230, 3, 3, 94 },
        { 100, 230, 3, 3, 188 },
        { 3, 230, 3, 3, 6 }, // 5.64 -> 5, raised
        { 4, 230, 3, 3, 7 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(CDlgOwnerDrawProgress::FillWidth(c.percent, c.width, c.left, c.right), c.expected) << c.percent;
}

TEST(SaveFlow, ASelfRunningShowBundlesTheCheckedPlayer)
{
    FlowFixture f;
    // The content does not matter to this test: these bytes are accepted because their digest is
    // the one registered below.
    const std::string player(2048, 'P');
    {
        // The inner block closes the stream, so the player is complete on disk before a save reads
        // it.
        std::ofstream out(f.dir.path / "kelvoshow-player", std::ios::binary);
        out << player;
    }
    std::array<uint8_t, 32> digest {};
    Sha256Digest(digest.data(), reinterpret_cast<const uint8_t*>(player.data()), player.size());
    CZPEExportExeFile::SetPlayerDigestForTests(&digest);
    {
        SlideSaveFlow flow(f.Host(f.dir.File("trip.EXE")));
        EXPECT_EQ(flow.Run(), SaveOutcome::Saved);
        EXPECT_EQ(flow.WrittenPath(), f.dir.File("trip.exe"));
        std::ifstream in(f.dir.path / "trip.exe", std::ios::binary);
        // Only as many bytes as the player has are read, because the show's data follows them.
        std::string head(player.size(), '\0');
        in.read(head.data(), std::streamsize(head.size()));
        EXPECT_EQ(head, player);
    }
    // Not the player the suite was built with: told, nothing left.
    digest[0] ^= 1;
    // A single flipped bit in the digest is enough for the unchanged player to be refused.
    CZPEExportExeFile::SetPlayerDigestForTests(&digest);
    {
        SlideSaveFlow flow(f.Host(f.dir.File("bad.EXE")));
        EXPECT_EQ(flow.Run(), SaveOutcome::Failed);
        EXPECT_FALSE(fs::exists(f.dir.path / "bad.exe"));
        // A count of 1 also shows that the successful save before gave no message.
        ASSERT_EQ(f.told.size(), 1u);
        EXPECT_NE(f.told[0].find(u"재생 프로그램"), std::u16string::npos);
    }
    CZPEExportExeFile::SetPlayerDigestForTests(nullptr);
}

TEST(MusicDialog, HangulNamesFirstThenCodeUnitOrderAndEmptyFilesLeftOut)
{
    FlowTempDir dir;
    // Three entries must be missing from the result: the mp3 with no bytes, the wav, and the
    // folder made below whose name ends in .mp3.
    for (const char* name : { "beta.mp3", "Zulu.MP3", "가을.mp3", "alpha.mp3", "empty.mp3", "notes.wav", "나무.mp3" })
        std::ofstream(dir.path / name) << (std::string(name) == "empty.mp3" ? "" : "x");
    fs::create_directory(dir.path / "folder.mp3");
    // Hangul comes first although its code units are higher than the Latin ones. Among the rest, Z
    // (0x5A) sorts before a (0x61), so Zulu precedes alpha. It is listed at all because .MP3
    // matches in either case.
    const std::vector<std::u16string> expected { u"가을", u"나무", u"Zulu", u"alpha", u"beta" };
    EXPECT_EQ(slideshow::CDlgSlideShowMusic::ListMusic(win32::FromUtf8(dir.path.string())), expected);
    // A folder that does not exist gives an empty list.
    EXPECT_TRUE(slideshow::CDlgSlideShowMusic::ListMusic(u"/nonexistent/folder").empty());
}

TEST(MusicDialog, TheDefaultPathJoinsFolderNameAndExtension)
{
    slideshow::CDlgSlideShowMusic dialog;
    dialog.SetMusicFolder(u"/opt/glimmora/BGM");
    dialog.SetDefaultName(u"봄");
    // The path is only put together from its parts; none of these files has to exist.
    EXPECT_EQ(dialog.GetDefaultMusicPath(), u"/opt/glimmora/BGM/봄.mp3");
    dialog.SetMusicType(0);
    EXPECT_EQ(dialog.GetMusicType(), 0);
}

// Where the render host cannot make its OpenGL context, an OpenGL theme's export fails: told once,
// no file left, the show restarted. A 2D theme still saves.
TEST(SaveFlow, AnOpenGlThemeWithoutAContextFailsTheExport)
{
    FlowFixture f;
    ClearSlidePhotos();
    SetSlidePhotoIndex(1);
    // Stays in force to the end of the test, so the plain theme further down is also saved without
    // a context.
    slidetest::NoGlContexts noGl;
    SaveFlowHost host = f.Host(f.dir.File("gl.WMV"), 360, 288);
    host.themeId = 9; // KenBurns
    SlideSaveFlow flow(host);
    EXPECT_EQ(flow.Run(), SaveOutcome::Failed);
    ASSERT_EQ(f.told.size(), 1u);
    EXPECT_FALSE(fs::exists(f.dir.path / "gl.wmv"));
    EXPECT_EQ(f.restarts, 1);

    SlideSaveFlow plain(f.Host(f.dir.File("plain.WMV"), 360, 288));
    EXPECT_EQ(plain.Run(), SaveOutcome::Saved);
    EXPECT_TRUE(fs::exists(f.dir.path / "plain.wmv"));
    // Still the one message of the failed export: the second save added none.
    EXPECT_EQ(f.told.size(), 1u);
}

// The render host gives an OpenGL theme its own context: the video holds the photos' colours.
TEST(SaveFlow, AnOpenGlThemeIsRenderedIntoTheVideo)
{
    FlowFixture f;
    ClearSlidePhotos();
    SetSlidePhotoIndex(1);
    SaveFlowHost host = f.Host(f.dir.File("gl.WMV"), 360, 288);
    host.themeId = 9; // KenBurns
    SlideSaveFlow flow(host);
    ASSERT_EQ(flow.Run(), SaveOutcome::Saved);
    EXPECT_TRUE(f.told.empty());
    media::ProbedFile probed;
    // The frame after the fade in from black.
    ASSERT_TRUE(media::ProbeMediaFile((f.dir.path / "gl.wmv").string(), &probed, nullptr, 40));
    // The pixel check below relies on a decoded frame, so its width and content are asserted
    // first.
    ASSERT_EQ(probed.frameWidth, 360);
    ASSERT_FALSE(probed.firstFrame.empty());
    // Mostly the red photo, not an undrawn black frame.
    size_t red = 0;
    // Four bytes a pixel with blue first and red third. The photo's red is C0, or 192, and its
    // green and blue are 20, or 32; the limits of 140 and 90 leave room for what the video coding
    // changes.
    for (size_t i = 0; i + 3 < probed.firstFrame.size(); i += 4)
        red += probed.firstFrame[i + 2] > 140 && probed.firstFrame[i + 1] < 90 && probed.firstFrame[i] < 90;
    // Bytes divided by 4 are pixels, and more than a quarter of them must be red: over 25920 of
    // the 103680 in a 360 x 288 frame.
    EXPECT_GT(red, probed.firstFrame.size() / 4 / 4);
}

} // namespace viewer
