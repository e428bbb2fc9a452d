/*
 * Runs the exporters against real files: a test feeds synthetic frames and PCM through Configure,
 * Begin, OnData and End, then reopens the result with the media prober and compares streams,
 * counts, durations and colours. Settings live inside the exporter and are edited in place before
 * Open, which also rewrites the target's extension. Frames go in bottom-up at the render size and
 * are probed top-down at the output size. The encoder filter and the write limit are process-wide
 * hooks, so tests set them through scope guards. Smaller tests cover the exporter registry and the
 * index arithmetic of frame scaling.
 */
#include "slideshow/export/CZPEExportAVIFile.h"
#include "slideshow/export/CZPEExportRegistry.h"
#include "slideshow/export/CZPEExportWMVFile.h"
#include "slideshow/export/FrameScale.h"
#include "slideshow/export/IZPEExport.h"

#include "media/VideoFileWriter.h"
#include "winutf.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
namespace viewer {

using namespace slideshow;

namespace {

// A directory of its own for each test, deleted with its contents at scope exit. The tests declare
// it before the exporter, so the exporter is destroyed first and the folder goes last.
struct TempDir {
    fs::path path;
    TempDir()
    {
        // mkdtemp writes the unique suffix over the six X characters, so the pattern has to be a
        // writable array and not a pointer to a literal.
        char pattern[] = "/tmp/glimmora-export-XXXXXX";
        path = mkdtemp(pattern);
    }
    ~TempDir() { fs::remove_all(path); }
    // Only builds the path and creates nothing, so a name may lack an extension or point into a
    // folder that does not exist. The result is UTF-16 because targetPath is; the probing calls
    // turn it back with ToUtf8.
    std::u16string File(const char* name) const { return win32::FromUtf8((path / name).string()); }
};

// A bottom-up BGRA frame: the top half one colour, the bottom half another.
std::vector<uint8_t> TwoBandFrame(int width, int height, uint32_t topRgb, uint32_t bottomRgb)
{
    // Rows are packed without padding, so 64 x 48 gives 12288 bytes. For an odd height the
    // division rounds down: 25 rows become 12 bottom rows and 13 top rows.
    std::vector<uint8_t> f(size_t(width) * size_t(height) * 4);
    for (int row = 0; row < height; ++row) {
        // Row 0 in memory is the picture's bottom row.
        const uint32_t rgb = row < height / 2 ? bottomRgb : topRgb;
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &f[(size_t(row) * size_t(width) + size_t(x)) * 4];
            // The colour is 0xRRGGBB, so its low byte is blue and goes first in memory.
            p[0] = uint8_t(rgb);
            p[1] = uint8_t(rgb >> 8);
            p[2] = uint8_t(rgb >> 16);
            p[3] = 0xFF;
        }
    }
    return f;
}

// One second of interleaved PCM: 22050 samples, 2 channels and 16 bits give 88200 bytes. The mask
// keeps each byte below 0x80, so 16-bit little-endian samples are never negative. Tests check how
// much sound arrives, not how it sounds.
std::vector<uint8_t> Tone(int samplesPerSec, int channels, int bits)
{
    std::vector<uint8_t> pcm(size_t(samplesPerSec) * size_t(channels) * size_t(bits / 8));
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = uint8_t((i * 37) & 0x7F);
    return pcm;
}

// The cast relies on the block's kind telling its type. The pointer leads into the exporter's own
// settings, so writing through it configures the exporter; null means there is no such block.
VideoFormatBlock* VideoBlock(ExportSettings* s)
{
    for (auto& b : s->blocks)
        if (b.kind == kBlockVideoFormat)
            return static_cast<VideoFormatBlock*>(b.block);
    return nullptr;
}
AudioFormatBlock* AudioBlock(ExportSettings* s)
{
    for (auto& b : s->blocks)
        if (b.kind == kBlockAudioFormat)
            return static_cast<AudioFormatBlock*>(b.block);
    return nullptr;
}

// Fills the exporter's settings and only then calls Open, which takes the same object back. The
// first size is that of the written video, the second that of the frames handed to OnData; 30 is
// the frame rate the duration checks rely on. With channels left at 0 the audio block keeps its
// default, which the tests expect to mean no audio stream.
void Configure(IZPEExport& e, const std::u16string& target, int w, int h, int rw, int rh, int channels = 0)
{
    ExportSettings* s = e.GetSettings();
    s->targetPath = target;
    *VideoBlock(s) = { w, h, rw, rh, 30 };
    if (channels)
        *AudioBlock(s) = { channels, 22050, 16, 1 };
    e.Open(s);
}

// Finds the first stream of the wanted kind. The pointer refers into f, so f must outlive it, and
// callers assert it is not null before reading.
const media::ProbedStream* Stream(const media::ProbedFile& f, bool video)
{
    for (auto& s : f.streams)
        if (s.video == video)
            return &s;
    return nullptr;
}

// Packs a pixel of the decoded first frame as 0xRRGGBB, with y counted from the top. Nothing is
// range-checked: in a frame 64 wide, (32, 8) reads at byte (8 * 64 + 32) * 4 = 2176.
uint32_t ProbedPixel(const media::ProbedFile& f, int x, int y)
{
    const uint8_t* p = &f.firstFrame[(size_t(y) * size_t(f.frameWidth) + size_t(x)) * 4];
    return (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
}

// Compares channel by channel because lossy coding shifts colours a little. With tolerance 24,
// 0xC02020 matches 0xB02830, whose channels differ by 16, 8 and 16. The top byte is ignored.
bool Near(uint32_t a, uint32_t b, int tolerance)
{
    for (int shift : { 0, 8, 16 })
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance)
            return false;
    return true;
}

// Makes the named encoders look absent while it is in scope. It has to exist before Begin, which
// is where a missing encoder shows up.
struct EncoderFilter {
    explicit EncoderFilter(std::vector<std::string> missing)
    {
        // The list is captured by value because the hook is called long after the constructor's
        // argument is gone.
        media::SetEncoderFilterForTests([missing](const std::string& name) {
            return std::find(missing.begin(), missing.end(), name) == missing.end();
        });
    }
    ~EncoderFilter() { media::SetEncoderFilterForTests(nullptr); }
};

// Caps what the media writer may write, in bytes; -1 lifts the cap. Declared after the exporter in
// a test, it is destroyed first, so the exporter's own destructor runs without a limit.
struct WriteLimit {
    explicit WriteLimit(int64_t bytes) { media::SetWriteLimitForTests(bytes); }
    ~WriteLimit() { media::SetWriteLimitForTests(-1); }
};

} // namespace

TEST(ExportRegistry, ListsTheExportersInOrderAndEmptiesTheList)
{
    // The stale entry proves the list is cleared: if the registry only appended, the size would be
    // 4.
    std::vector<ExporterInfo> list { { u"stale", 9 } };
    CZPEExportRegistry::GetInstance().GetExporterList(&list);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].name, u"EXE File");
    EXPECT_EQ(list[0].id, 1);
    EXPECT_EQ(list[1].name, u"AVI FILE");
    EXPECT_EQ(list[1].id, 2);
    EXPECT_EQ(list[2].name, u"WMV FILE");
    EXPECT_EQ(list[2].id, 4);
}

// Exporters are destroyed in another order than they were created, so the registry has to pick the
// factory from the object itself. Name lookup ignores case but needs the whole name: "EXE FILE"
// finds "EXE File", while "avi" gives 0, an id for which CreateExporter returns null.
TEST(ExportRegistry, CreateByIdAndDestroyThroughTheMakersFactory)
{
    auto& r = CZPEExportRegistry::GetInstance();
    // The ids in use are 1, 2 and 4, so this tries the value below them, the gap between them and
    // the value above.
    for (int unknown : { 0, 3, 5 })
        EXPECT_EQ(r.CreateExporter(unknown), nullptr) << unknown;
    IZPEExport* avi = r.CreateExporter(2);
    IZPEExport* wmv = r.CreateExporter(4);
    IZPEExport* exe = r.CreateExporter(1);
    ASSERT_NE(exe, nullptr);
    EXPECT_EQ(exe->GetTypeId(), 1);
    EXPECT_EQ(r.FindExporter(u"EXE FILE"), 1);
    r.DestroyExporter(exe);
    ASSERT_NE(avi, nullptr);
    ASSERT_NE(wmv, nullptr);
    EXPECT_EQ(avi->GetTypeId(), 2);
    EXPECT_EQ(wmv->GetTypeId(), 4);
    EXPECT_EQ(r.FindExporter(u"wmv file"), 4);
    EXPECT_EQ(r.FindExporter(u"avi"), 0);
    // ASan's leak check sees an exporter the factory did not delete.
    r.DestroyExporter(wmv);
    r.DestroyExporter(avi);
    r.DestroyExporter(nullptr);
}

// Only a dot in the last path component, and not at its start, begins an extension. So
// "/home/u.d/Show" keeps its folder name, ".show" becomes ".show.avi", and "my.show.WMV" loses
// only its last part, whatever the case.
TEST(ExportSettings, OpenSetsTheExportersExtension)
{
    struct Case {
        const char16_t* given;
        const char16_t* avi;
        const char16_t* wmv;
    } cases[] = {
        { u"/home/u/show.exe", u"/home/u/show.avi", u"/home/u/show.wmv" },
        { u"/home/u/show", u"/home/u/show.avi", u"/home/u/show.wmv" },
        { u"/home/u/my.show.WMV", u"/home/u/my.show.avi", u"/home/u/my.show.wmv" },
        { u"/home/u.d/Show", u"/home/u.d/Show.avi", u"/home/u.d/Show.wmv" },
        { u"/home/u/.show", u"/home/u/.show.avi", u"/home/u/.show.wmv" },
    };
    for (const Case& c : cases) {
        CZPEExportAVIFile avi;
        CZPEExportWMVFile wmv;
        // Each exporter owns its settings, so the same input is given to both and each Open
        // rewrites its own copy.
        avi.GetSettings()->targetPath = c.given;
        wmv.GetSettings()->targetPath = c.given;
        EXPECT_EQ(avi.Open(avi.GetSettings()), 1);
        EXPECT_EQ(wmv.Open(wmv.GetSettings()), 1);
        EXPECT_EQ(avi.GetSettings()->targetPath, c.avi);
        EXPECT_EQ(wmv.GetSettings()->targetPath, c.wmv);
    }
}

// The index is dst * src / dstCount rounded to the nearest whole number, an exact half going down,
// then limited to src - 1. For 719 of 720 over 1080 rows that is 1078.5, so 1078; without the
// limit the last case would read column 2 of a two-column source.
TEST(FrameScale, NearestSourceWithHalvesRoundingDown)
{
    struct Case {
        int dst, src, dstCount, expected;
    } cases[] = {
        { 1, 720, 360, 2 }, // exact
        { 359, 720, 360, 718 },
        { 1, 5, 2, 2 }, // 2.5 rounds down
        { 1, 7, 4, 2 }, // 1.75 rounds up
        { 3, 5, 4, 4 }, // 3.75
        { 1, 3, 4, 1 }, // 0.75
        { 2, 3, 4, 1 }, // 1.5 rounds down
        { 3, 3, 4, 2 }, // 2.25
        { 719, 1080, 720, 1078 }, // 1078.5 rounds down
        { 5, 2, 6, 1 }, // 1.666 rounds to 2, clamped to the last column
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScaleSourceIndex(c.dst, c.src, c.dstCount), c.expected) << c.dst << " " << c.src << " " << c.dstCount;
}

TEST(FrameScale, HalfSizeTakesEveryOtherPixelAndClearsTheFourthByte)
{
    const int sw = 8, sh = 4;
    std::vector<uint8_t> src(size_t(sw * sh * 4));
    // The source has 128 bytes, so the byte values do not wrap and each one identifies its
    // position. Fourth bytes are 3, 7, 11 and so on, never 0, which tells clearing from copying.
    for (size_t i = 0; i < src.size(); ++i)
        src[i] = uint8_t(i);
    // Filled with a value other than 0, so a fourth byte the scaler skipped would show up as 0xEE.
    std::vector<uint8_t> dst(4 * 2 * 4, 0xEE);
    ScaleFrame(src.data(), sw, sh, dst.data(), 4, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
            const uint8_t* d = &dst[size_t((y * 4 + x) * 4)];
            // Target (3, 1) comes from source (6, 2), that is byte (2 * 8 + 6) * 4 = 88.
            const size_t s = size_t((2 * y * sw + 2 * x) * 4);
            EXPECT_EQ(d[0], src[s]);
            EXPECT_EQ(d[1], src[s + 1]);
            EXPECT_EQ(d[2], src[s + 2]);
            EXPECT_EQ(d[3], 0);
        }
}

// Two seconds are sent as 30 frames followed by a second of sound, twice. For AVI, End returns the
// number of frames written, and the probe has to wait for it because closing still writes to the
// file.
TEST(AviExport, WritesMpeg4VideoAndPcmAudioThatReadBack)
{
    TempDir dir;
    CZPEExportAVIFile avi;
    Configure(avi, dir.File("show.exe"), 64, 48, 64, 48, 2);
    ASSERT_EQ(avi.GetSettings()->targetPath, dir.File("show.avi"));
    SIZE size {};
    avi.GetFrameSize(&size);
    EXPECT_EQ(size.cx, 64);
    EXPECT_EQ(size.cy, 48);
    ASSERT_EQ(avi.Begin(), 1);
    const auto frame = TwoBandFrame(64, 48, 0xC02020, 0x2020C0);
    const auto second = Tone(22050, 2, 16);
    for (int s = 0; s < 2; ++s) {
        for (int i = 0; i < 30; ++i)
            ASSERT_EQ(avi.OnData(frame.data(), int(frame.size()), IZPEDataCallBack::kVideoFrame), 1);
        ASSERT_EQ(avi.OnData(second.data(), int(second.size()), IZPEDataCallBack::kAudio), 1);
        // The position counts samples per channel, so a stereo second adds 22050 and not 44100.
        EXPECT_EQ(avi.AudioPosition(), 22050 * (s + 1));
    }
    // An unknown data kind is accepted and ignored: it returns 1, and neither the frame count nor
    // the error changes. The WMV exporter answers 0 to the same thing.
    EXPECT_EQ(avi.OnData(frame.data(), 7, 99), 1);
    EXPECT_EQ(avi.End(), 60);
    EXPECT_EQ(avi.GetError(), ExportError::None);

    media::ProbedFile f;
    ASSERT_TRUE(media::ProbeMediaFile(win32::ToUtf8(dir.File("show.avi")), &f));
    EXPECT_EQ(f.format, "avi");
    ASSERT_EQ(f.streams.size(), 2u);
    const auto* v = Stream(f, true);
    const auto* a = Stream(f, false);
    ASSERT_TRUE(v && a);
    EXPECT_EQ(v->codec, "msmpeg4v3");
    // Shifts bind tighter than the bitwise or, so this packs the four characters with 'M' in the
    // lowest byte.
    EXPECT_EQ(v->codecTag, uint32_t('M' | 'P' << 8 | '4' << 16 | '3' << 24));
    EXPECT_EQ(v->width, 64);
    EXPECT_EQ(v->height, 48);
    EXPECT_EQ(v->packets, 60);
    EXPECT_NEAR(v->duration, 2.0, 0.001);
    EXPECT_EQ(a->codec, "pcm_s16le");
    EXPECT_EQ(a->channels, 2);
    EXPECT_EQ(a->sampleRate, 22050);
    EXPECT_NEAR(a->duration, 2.0, 0.001);
    // Bottom-up in, top row first out: red above, blue below.
    ASSERT_EQ(f.frameWidth, 64);
    // The bands meet at row 24. Rows 8 and 40 lie well inside them, where the colours do not bleed
    // into each other.
    EXPECT_TRUE(Near(ProbedPixel(f, 32, 8), 0xC02020, 24)) << std::hex << ProbedPixel(f, 32, 8);
    EXPECT_TRUE(Near(ProbedPixel(f, 32, 40), 0x2020C0, 24)) << std::hex << ProbedPixel(f, 32, 40);
}

TEST(AviExport, ScalesRenderFramesToTheOutputAndIgnoresAudioWhenOff)
{
    TempDir dir;
    CZPEExportAVIFile avi;
    Configure(avi, dir.File("half"), 32, 24, 64, 48);
    ASSERT_EQ(avi.Begin(), 1);
    const auto frame = TwoBandFrame(64, 48, 0x20C020, 0xC0C020);
    const auto second = Tone(22050, 2, 16);
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(avi.OnData(frame.data(), int(frame.size()), IZPEDataCallBack::kVideoFrame), 1);
    // Audio sent while the stream is off counts as success but is dropped, so the position stays
    // at 0.
    EXPECT_EQ(avi.OnData(second.data(), int(second.size()), IZPEDataCallBack::kAudio), 1);
    // A frame of the output size is not what the theme renders.
    const auto small = TwoBandFrame(32, 24, 0, 0);
    // The refused frame has 3072 bytes where the 64 x 48 render size needs 12288. The refusal does
    // not end the job: End still reports the three good frames.
    EXPECT_EQ(avi.OnData(small.data(), int(small.size()), IZPEDataCallBack::kVideoFrame), 0);
    EXPECT_EQ(avi.AudioPosition(), 0);
    EXPECT_EQ(avi.End(), 3);

    media::ProbedFile f;
    ASSERT_TRUE(media::ProbeMediaFile(win32::ToUtf8(dir.File("half.avi")), &f));
    ASSERT_EQ(f.streams.size(), 1u);
    EXPECT_EQ(f.streams[0].width, 32);
    EXPECT_EQ(f.streams[0].height, 24);
    EXPECT_EQ(f.streams[0].packets, 3);
    EXPECT_TRUE(Near(ProbedPixel(f, 16, 4), 0x20C020, 24));
    EXPECT_TRUE(Near(ProbedPixel(f, 16, 20), 0xC0C020, 24));
}

TEST(AviExport, EndWithoutBeginAndBeginFailures)
{
    TempDir dir;
    {
        CZPEExportAVIFile avi;
        // Ending a job that was never begun is harmless: zero frames and no error.
        EXPECT_EQ(avi.End(), 0);
        EXPECT_EQ(avi.GetError(), ExportError::None);
    }
    {
        // A folder that does not exist: nothing is created, the job says why.
        CZPEExportAVIFile avi;
        Configure(avi, dir.File("missing/show"), 32, 24, 32, 24);
        EXPECT_EQ(avi.Begin(), 0);
        EXPECT_EQ(avi.GetError(), ExportError::CannotCreate);
        const auto frame = TwoBandFrame(32, 24, 0, 0);
        // After a failed Begin, OnData and End have to stay callable and report 0, so a caller may
        // run its normal sequence through.
        EXPECT_EQ(avi.OnData(frame.data(), int(frame.size()), IZPEDataCallBack::kVideoFrame), 0);
        EXPECT_EQ(avi.End(), 0);
    }
    {
        // The filter goes by encoder name, here "msmpeg4", which differs from the codec name
        // "msmpeg4v3" that the probe reports.
        EncoderFilter noMpeg4({ "msmpeg4" });
        CZPEExportAVIFile avi;
        Configure(avi, dir.File("nocodec"), 32, 24, 32, 24);
        EXPECT_EQ(avi.Begin(), 0);
        EXPECT_EQ(avi.GetError(), ExportError::NoStream);
        EXPECT_FALSE(fs::exists(dir.path / "nocodec.avi"));
    }
}

TEST(AviExport, AWriteFailureStopsTheJobAndRemovesThePartialFile)
{
    TempDir dir;
    CZPEExportAVIFile avi;
    Configure(avi, dir.File("full"), 64, 48, 64, 48, 2);
    ASSERT_EQ(avi.Begin(), 1);
    const auto frame = TwoBandFrame(64, 48, 0x808080, 0x101010);
    const auto second = Tone(22050, 2, 16);
    // Set after Begin, so creating the file succeeds and the failure comes in mid-stream. One
    // second of PCM is 88200 bytes, so the sound alone passes 102400 bytes in the second round and
    // the ten-round bound is ample.
    WriteLimit limit(100 * 1024);
    bool failed = false;
    for (int s = 0; s < 10 && !failed; ++s) {
        for (int i = 0; i < 30 && !failed; ++i)
            failed = avi.OnData(frame.data(), int(frame.size()), IZPEDataCallBack::kVideoFrame) == 0;
        // The short circuit keeps audio from being sent after a failed frame, so the loop stops at
        // the first refusal.
        failed = failed || avi.OnData(second.data(), int(second.size()), IZPEDataCallBack::kAudio) == 0;
    }
    ASSERT_TRUE(failed);
    EXPECT_EQ(avi.GetError(), ExportError::WriteFailed);
    // Checked before End: the file is removed as soon as the write fails, not when the job is
    // closed.
    EXPECT_FALSE(fs::exists(dir.path / "full.avi"));
    // Nothing more is written once the job has failed.
    EXPECT_EQ(avi.OnData(frame.data(), int(frame.size()), IZPEDataCallBack::kVideoFrame), 0);
    EXPECT_EQ(avi.End(), 0);
    EXPECT_EQ(avi.GetError(), ExportError::WriteFailed);
}

TEST(AviExport, AFailureWhileClosingRemovesTheFile)
{
    TempDir dir;
    CZPEExportAVIFile avi;
    Configure(avi, dir.File("close"), 32, 24, 32, 24);
    ASSERT_EQ(avi.Begin(), 1);
    const auto frame = TwoBandFrame(32, 24, 0x808080, 0x101010);
    ASSERT_EQ(avi.OnData(frame.data(), int(frame.size()), IZPEDataCallBack::kVideoFrame), 1);
    // The header and frame are still in the writer's buffer; the index cannot be written.
    WriteLimit limit(0);
    // A good End would return 1 for the single frame. Returning 0 is how the caller learns that
    // closing failed.
    EXPECT_EQ(avi.End(), 0);
    EXPECT_EQ(avi.GetError(), ExportError::WriteFailed);
    EXPECT_FALSE(fs::exists(dir.path / "close.avi"));
}

// Times are in units of 100 ns and are computed from the running count, not by adding up a rounded
// step. Frame 3 is 3 * 10000000 / 30 = 1000000, where three steps of 333333 would give 999999 and
// drift. Fractions are cut off: frame 2 is 666666 and frame 31 is 10333333.
TEST(WmvExport, SampleTimesFollowTheFrameAndSampleCounts)
{
    TempDir dir;
    CZPEExportWMVFile wmv;
    Configure(wmv, dir.File("times"), 32, 24, 32, 24, 2);
    ASSERT_EQ(wmv.Begin(), 1);
    const auto frame = TwoBandFrame(32, 24, 0x808080, 0x101010);
    const auto second = Tone(22050, 2, 16);
    const CWMVBufferEncode* enc = wmv.Encoder();
    const int64_t expected[] = { 0, 333333, 666666, 1000000, 1333333 };
    for (int n = 0; n < 31; ++n) {
        if (n < 5) {
            EXPECT_EQ(enc->NextVideoTime(), expected[n]) << n;
        }
        ASSERT_EQ(wmv.OnData(frame.data(), int(frame.size()), IZPEDataCallBack::kVideoFrame), 1);
    }
    EXPECT_EQ(enc->VideoFrames(), 31);
    EXPECT_EQ(enc->NextVideoTime(), 10333333);
    // Video and audio keep separate clocks; 31 frames leave the audio time at 0.
    EXPECT_EQ(enc->NextAudioTime(), 0);
    ASSERT_EQ(wmv.OnData(second.data(), int(second.size()), IZPEDataCallBack::kAudio), 1);
    EXPECT_EQ(enc->AudioSamples(), 22050);
    EXPECT_EQ(enc->NextAudioTime(), 10000000);
    EXPECT_EQ(wmv.End(), 1);
}

// Here rendering is larger than the output, 96 x 72 down to 64 x 48. The sound goes in at 22050 Hz
// and is reported at 44100 Hz with its length still two seconds, so it is resampled and not merely
// relabelled.
TEST(WmvExport, WritesWmv2AndWma2InAsfScaledToTheOutput)
{
    TempDir dir;
    CZPEExportWMVFile wmv;
    Configure(wmv, dir.File("show.exe"), 64, 48, 96, 72, 2);
    ASSERT_EQ(wmv.GetSettings()->targetPath, dir.File("show.wmv"));
    ASSERT_EQ(wmv.Begin(), 1);
    const auto frame = TwoBandFrame(96, 72, 0xC02020, 0x2020C0);
    const auto second = Tone(22050, 2, 16);
    for (int s = 0; s < 2; ++s) {
        for (int i = 0; i < 30; ++i)
            ASSERT_EQ(wmv.OnData(frame.data(), int(frame.size()), IZPEDataCallBack::kVideoFrame), 1);
        ASSERT_EQ(wmv.OnData(second.data(), int(second.size()), IZPEDataCallBack::kAudio), 1);
    }
    // An unknown data kind is refused with 0, yet the job goes on and finishes without an error.
    EXPECT_EQ(wmv.OnData(second.data(), 4, 7), 0);
    EXPECT_EQ(wmv.Finish(), 1);
    EXPECT_EQ(wmv.GetError(), ExportError::None);

    media::ProbedFile f;
    ASSERT_TRUE(media::ProbeMediaFile(win32::ToUtf8(dir.File("show.wmv")), &f));
    EXPECT_EQ(f.format, "asf");
    ASSERT_EQ(f.streams.size(), 2u);
    const auto* v = Stream(f, true);
    const auto* a = Stream(f, false);
    ASSERT_TRUE(v && a);
    EXPECT_EQ(v->codec, "wmv2");
    EXPECT_EQ(v->width, 64);
    EXPECT_EQ(v->height, 48);
    EXPECT_EQ(v->packets, 60);
    EXPECT_NEAR(v->duration, 2.0, 0.04);
    EXPECT_EQ(a->codec, "wmav2");
    EXPECT_EQ(a->channels, 2);
    EXPECT_EQ(a->sampleRate, 44100);
    EXPECT_NEAR(a->duration, 2.0, 0.1);
    EXPECT_TRUE(Near(ProbedPixel(f, 32, 8), 0xC02020, 24)) << std::hex << ProbedPixel(f, 32, 8);
    EXPECT_TRUE(Near(ProbedPixel(f, 32, 40), 0x2020C0, 24)) << std::hex << ProbedPixel(f, 32, 40);
}

TEST(WmvExport, WithoutAVideoEncoderTheVideoStreamIsLeftOut)
{
    TempDir dir;
    EncoderFilter noWmv({ "wmv2" });
    {
        // Music on: the file carries the audio alone and the frames are dropped.
        CZPEExportWMVFile wmv;
        Configure(wmv, dir.File("audio"), 32, 24, 32, 24, 1);
        ASSERT_EQ(wmv.Begin(), 1);
        const auto frame = TwoBandFrame(32, 24, 0, 0);
        // A 0 here means only that this frame was not taken. The job is still alive, as the
        // accepted audio below shows.
        EXPECT_EQ(wmv.OnData(frame.data(), int(frame.size()), IZPEDataCallBack::kVideoFrame), 0);
        const auto second = Tone(22050, 1, 16);
        EXPECT_EQ(wmv.OnData(second.data(), int(second.size()), IZPEDataCallBack::kAudio), 1);
        EXPECT_EQ(wmv.End(), 1);
        media::ProbedFile f;
        ASSERT_TRUE(media::ProbeMediaFile(win32::ToUtf8(dir.File("audio.wmv")), &f));
        ASSERT_EQ(f.streams.size(), 1u);
        EXPECT_FALSE(f.streams[0].video);
        EXPECT_EQ(f.streams[0].channels, 1);
    }
    {
        // No music either: nothing to write, nothing created.
        CZPEExportWMVFile wmv;
        Configure(wmv, dir.File("nothing"), 32, 24, 32, 24);
        EXPECT_EQ(wmv.Begin(), 0);
        EXPECT_EQ(wmv.GetError(), ExportError::NoStream);
        EXPECT_FALSE(fs::exists(dir.path / "nothing.wmv"));
    }
}

// Audio without an audio stream is refused with 0, unlike the AVI exporter, which answers 1 and
// drops it. The refusal does no damage: the frame after it is written and End succeeds.
TEST(WmvExport, NoMusicMeansOneStreamAndAudioDataRefused)
{
    TempDir dir;
    CZPEExportWMVFile wmv;
    Configure(wmv, dir.File("quiet"), 32, 24, 32, 24);
    ASSERT_EQ(wmv.Begin(), 1);
    const auto second = Tone(22050, 2, 16);
    EXPECT_EQ(wmv.OnData(second.data(), int(second.size()), IZPEDataCallBack::kAudio), 0);
    const auto frame = TwoBandFrame(32, 24, 0, 0);
    EXPECT_EQ(wmv.OnData(frame.data(), int(frame.size()), IZPEDataCallBack::kVideoFrame), 1);
    EXPECT_EQ(wmv.End(), 1);
    media::ProbedFile f;
    ASSERT_TRUE(media::ProbeMediaFile(win32::ToUtf8(dir.File("quiet.wmv")), &f));
    ASSERT_EQ(f.streams.size(), 1u);
    EXPECT_TRUE(f.streams[0].video);
    EXPECT_EQ(f.streams[0].packets, 1);
}

TEST(WmvExport, WriteFailureOrUncreatableTargetLeavesNoFile)
{
    TempDir dir;
    {
        CZPEExportWMVFile wmv;
        Configure(wmv, dir.File("no/such/dir/x"), 32, 24, 32, 24);
        EXPECT_EQ(wmv.Begin(), 0);
        EXPECT_EQ(wmv.GetError(), ExportError::CannotCreate);
    }
    CZPEExportWMVFile wmv;
    Configure(wmv, dir.File("full"), 64, 48, 64, 48);
    ASSERT_EQ(wmv.Begin(), 1);
    WriteLimit limit(20 * 1024);
    std::vector<uint8_t> noise(64 * 48 * 4);
    int failed = 0;
    for (int i = 0; i < 60 && !failed; ++i) {
        // The pattern depends on both the byte position and the frame number, so it compresses
        // poorly and successive frames differ. A still picture might stay under the 20 KB limit
        // for all 60 frames.
        for (size_t k = 0; k < noise.size(); ++k)
            noise[k] = uint8_t((k * 7919 + size_t(i) * 104729) >> 3);
        failed = wmv.OnData(noise.data(), int(noise.size()), IZPEDataCallBack::kVideoFrame) == 0;
    }
    ASSERT_TRUE(failed);
    EXPECT_EQ(wmv.GetError(), ExportError::WriteFailed);
    EXPECT_FALSE(fs::exists(dir.path / "full.wmv"));
    // End returns 1 even after a failed write, unlike the AVI exporter's 0, so only GetError tells
    // a WMV caller that the job failed.
    EXPECT_EQ(wmv.End(), 1);
    EXPECT_EQ(wmv.GetError(), ExportError::WriteFailed);
}

// Frames still have to arrive at the full 33 x 25 size, 3300 bytes; the cut to 32 x 24 happens
// inside the exporter. Rows 3 and 22 lie on either side of the band border near row 13.
TEST(AviExport, AnOddOutputSizeLosesItsLastRowAndColumn)
{
    TempDir dir;
    CZPEExportAVIFile avi;
    Configure(avi, dir.File("odd"), 33, 25, 33, 25);
    ASSERT_EQ(avi.Begin(), 1);
    const auto frame = TwoBandFrame(33, 25, 0xC02020, 0x2020C0);
    ASSERT_EQ(avi.OnData(frame.data(), int(frame.size()), IZPEDataCallBack::kVideoFrame), 1);
    EXPECT_EQ(avi.End(), 1);
    media::ProbedFile f;
    ASSERT_TRUE(media::ProbeMediaFile(win32::ToUtf8(dir.File("odd.avi")), &f));
    ASSERT_EQ(f.streams.size(), 1u);
    EXPECT_EQ(f.streams[0].width, 32);
    EXPECT_EQ(f.streams[0].height, 24);
    EXPECT_TRUE(Near(ProbedPixel(f, 16, 3), 0xC02020, 24));
    EXPECT_TRUE(Near(ProbedPixel(f, 16, 22), 0x2020C0, 24));
}

} // namespace viewer
