/*
 * Builds small WAV and MP3 files in memory, writes them to a temp directory and opens them as
 * media items, then compares blocks, wraps and formats with values worked out from the input. The
 * player tests put such files through CWaveOutPlayer with a fake sink, where the test plays the
 * device's part by reporting buffers as done. The sink maker lives outside the fixture, so
 * PlayerTest installs the fake before its tests' bodies run and takes it out again afterwards.
 */
#include "SlideshowTestSupport.h"

#include "slideshow/music/CMediaItem.h"
#include "slideshow/music/CMp3FileItem.h"
#include "slideshow/music/CWaveFileItem.h"
#include "slideshow/music/CWaveOutPlayer.h"

#include "TempEnv.h"
#include "media/AudioSink.h"
#include "winutf.h"

#include <lame/lame.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>

namespace viewer {

using namespace slideshow;
namespace fs = std::filesystem;

namespace {

// Shifts put the low byte first whatever the host's byte order: 85 becomes 0x55 0x00.
std::string Le16(int v)
{
    return { char(v & 0xFF), char((v >> 8) & 0xFF) };
}
std::string Le32(uint32_t v)
{
    return { char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char((v >> 24) & 0xFF) };
}
// The size field counts the body without its pad byte, as RIFF asks: "abc" is stored with size 3
// but takes 8 + 3 + 1 = 12 bytes, and a reader must skip the extra byte to find the next chunk.
std::string Chunk(const std::string& id, const std::string& body, bool pad = true)
{
    std::string c = id + Le32(static_cast<uint32_t>(body.size())) + body;
    if (pad && body.size() % 2)
        c += '\0';
    return c;
}
// A PCM "fmt " body: 16 bytes, plus `extra` bytes of a longer record.
std::string Fmt(int channels, int rate, int bits, int extra = 0, int tag = 1)
{
    // Bytes in one sample frame: 2 * 16 / 8 = 4 for 16-bit stereo.
    const int align = channels * bits / 8;
    std::string f = Le16(tag) + Le16(channels) + Le32(rate) + Le32(rate * align) + Le16(align) + Le16(bits);
    // `extra` includes the two-byte length field itself, so it must be 0 or at least 2: 2 writes a
    // length of 0 and no filler, 22 writes a length of 20 and twenty filler bytes.
    if (extra > 0)
        f += Le16(extra - 2) + std::string(static_cast<size_t>(extra - 2), 'x');
    return f;
}
// Audio bytes 0, 1, 2, ... so a block shows where it came from.
std::string Ramp(size_t n)
{
    // 251 shares no factor with the 5120-byte block, so successive blocks begin with 0, 100, 200
    // and a block read from a wrong offset shows. With 256 the blocks would look alike.
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i)
        s[i] = char(i % 251);
    return s;
}
std::string Riff(const std::string& chunks)
{
    // The RIFF size covers "WAVE" and the chunks, but not the 8 bytes up to and including the size
    // field.
    return "RIFF" + Le32(static_cast<uint32_t>(4 + chunks.size())) + "WAVE" + chunks;
}

// A sine tone encoded with LAME's encoder.
std::string Mp3(int channels, int rate, double seconds)
{
    lame_global_flags* lame = lame_init();
    // The settings must be made before lame_init_params, which puts them into effect for the
    // encoding calls.
    lame_set_num_channels(lame, channels);
    lame_set_in_samplerate(lame, rate);
    lame_set_out_samplerate(lame, rate);
    lame_set_mode(lame, channels == 1 ? MONO : JOINT_STEREO);
    lame_set_brate(lame, 64);
    lame_init_params(lame);
    const int n = static_cast<int>(rate * seconds);
    std::vector<short> pcm(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        pcm[i] = static_cast<short>(8000 * std::sin(i * 0.05));
    // LAME's worst case for n samples is 1.25 * n + 7200 bytes; half a second at 44100 has n =
    // 22050 and reserves 34762.
    std::vector<unsigned char> out(static_cast<size_t>(n + 7200 + n / 4));
    int len = lame_encode_buffer(lame, pcm.data(), pcm.data(), n, out.data(), static_cast<int>(out.size()));
    // The encoder holds samples back until it can fill a frame, so without the flush the end of
    // the tone would be lost. The flushed bytes go behind the `len` bytes already written.
    len += lame_encode_flush(lame, out.data() + len, static_cast<int>(out.size()) - len);
    lame_close(lame);
    return std::string(reinterpret_cast<char*>(out.data()), static_cast<size_t>(len));
}

class MusicTest : public glimmora::test::TempEnvTest {
protected:
    std::u16string Write(const std::string& name, const std::string& bytes)
    {
        const fs::path p = tempDir() / name;
        glimmora::test::WriteFile(p, bytes);
        return win32::FromUtf8(p.string());
    }
};

// In a plain file the audio starts at 12 (RIFF header) + 8 + 16 (fmt chunk) + 8 (data header) =
// 44. Whatever else comes before the audio moves it: two more fmt bytes give 46, the padded "abc"
// chunk adds 12 for 56, and an empty chunk adds its 8-byte header for 52.
TEST_F(MusicTest, WavFilesOpenOnlyWithAPlayableFormatBeforeTheirData)
{
    const std::string audio = Ramp(100);
    struct Case {
        const char* name;
        std::string bytes;
        bool opens;
        int64_t dataStart;
    };
    const Case cases[] = {
        { "plain", Riff(Chunk("fmt ", Fmt(2, 44100, 16)) + Chunk("data", audio)), true, 44 },
        { "18-byte fmt", Riff(Chunk("fmt ", Fmt(1, 8000, 8, 2)) + Chunk("data", audio)), true, 46 },
        { "long fmt is cut to its record", Riff(Chunk("fmt ", Fmt(2, 22050, 16, 22)) + Chunk("data", audio)), true,
            66 },
        { "odd junk chunk with its pad byte",
            Riff(Chunk("fmt ", Fmt(2, 44100, 16)) + Chunk("LIST", "abc") + Chunk("data", audio)), true, 56 },
        { "empty chunk passed over",
            Riff(Chunk("fmt ", Fmt(2, 44100, 16)) + Chunk("junk", "") + Chunk("data", audio)), true, 52 },
        { "data before fmt", Riff(Chunk("data", audio) + Chunk("fmt ", Fmt(2, 44100, 16))), false, 0 },
        { "no data", Riff(Chunk("fmt ", Fmt(2, 44100, 16))), false, 0 },
        { "empty data", Riff(Chunk("fmt ", Fmt(2, 44100, 16)) + Chunk("data", "")), false, 0 },
        { "not PCM", Riff(Chunk("fmt ", Fmt(2, 44100, 16, 0, 85)) + Chunk("data", audio)), false, 0 },
        { "no channels", Riff(Chunk("fmt ", Fmt(0, 44100, 16)) + Chunk("data", audio)), false, 0 },
        { "nine channels", Riff(Chunk("fmt ", Fmt(9, 44100, 16)) + Chunk("data", audio)), false, 0 },
        { "12 bits", Riff(Chunk("fmt ", Fmt(2, 44100, 12)) + Chunk("data", audio)), false, 0 },
        { "rate 0", Riff(Chunk("fmt ", Fmt(2, 0, 16)) + Chunk("data", audio)), false, 0 },
        { "short fmt", Riff(Chunk("fmt ", Fmt(2, 44100, 16).substr(0, 10)) + Chunk("data", audio)), false, 0 },
        { "not RIFF", "RIFX" + Riff("").substr(4), false, 0 },
        { "not WAVE", "RIFF" + Le32(4) + "AVI ", false, 0 },
        { "empty file", "", false, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The item is destroyed at the end of each pass, before the next Write replaces m.wav.
        CWaveFileItem item(Write("m.wav", c.bytes));
        EXPECT_EQ(item.IsOpen() != 0, c.opens);
        // The 0 in the rows that must not open is not compared with anything.
        if (c.opens) {
            EXPECT_EQ(item.DataStart(), c.dataStart);
        }
    }
}

// A block is 5120 bytes, so 12000 bytes give two whole blocks and leave 1760. The third takes 5120
// - 1760 = 3360 bytes from the start of the audio, and the fourth must therefore go on at offset
// 3360. A result of 0 marks the block that wrapped; it is not an error.
TEST_F(MusicTest, WavBlocksWrapToTheStartOfTheAudioWithoutReadingPastIt)
{
    // 12000 bytes of stereo 16-bit audio followed by a trailing chunk that is not audio.
    const std::string audio = Ramp(12000);
    CWaveFileItem item(Write("m.wav", Riff(Chunk("fmt ", Fmt(2, 44100, 16)) + Chunk("data", audio)
        + Chunk("LIST", std::string(6000, 'Z')))));
    ASSERT_TRUE(item.IsOpen());
    EXPECT_EQ(item.DataSize(), 12000);
    EXPECT_EQ(item.GetFormat()->nChannels, 2);
    void* data = nullptr;
    int length = 0;
    EXPECT_EQ(item.ReadBlock(&data, &length), 1);
    EXPECT_EQ(length, 5120);
    EXPECT_EQ(item.ReadBlock(&data, &length), 1);
    // 1760 bytes are left: the block is completed from the start of the audio and reported 0.
    EXPECT_EQ(item.ReadBlock(&data, &length), 0);
    // A failed length has to stop the test here, since the checks below index up to byte 1761.
    ASSERT_EQ(length, 5120);
    const auto* bytes = static_cast<const uint8_t*>(data);
    EXPECT_EQ(bytes[0], uint8_t(10240 % 251));
    EXPECT_EQ(bytes[1759], uint8_t(11999 % 251));
    EXPECT_EQ(bytes[1760], 0);
    EXPECT_EQ(bytes[1761], 1);
    EXPECT_EQ(item.ReadBlock(&data, &length), 1);
    EXPECT_EQ(static_cast<const uint8_t*>(data)[0], uint8_t(3360 % 251)) << "seamless after the wrap";

    // Audio shorter than one block: the wrap takes only the audio, never the trailing chunk.
    CWaveFileItem small(Write("s.wav", Riff(Chunk("fmt ", Fmt(1, 8000, 8)) + Chunk("data", Ramp(100))
        + Chunk("LIST", std::string(6000, 'Z')))));
    ASSERT_TRUE(small.IsOpen());
    EXPECT_EQ(small.ReadBlock(&data, &length), 0);
    // One block wraps at most once: 100 bytes to the end and 100 from the start make 200, and the
    // block is not filled up to 5120.
    EXPECT_EQ(length, 200);
    EXPECT_EQ(std::string(static_cast<char*>(data), 200), Ramp(100) + Ramp(100));
    // Rewind takes the room available in `length` and gives back the bytes read, so the 200 left
    // by ReadBlock is replaced first.
    length = 5120;
    EXPECT_EQ(small.Rewind(&data, &length), 1);
    EXPECT_EQ(length, 100);
}

TEST_F(MusicTest, ADataSizeLargerThanTheFileIsCutToTheFile)
{
    // The data chunk is put together by hand because Chunk() would store the true size. Of the
    // 4002 bytes present, 1000 frames of 4 bytes are usable and the last 2 are dropped.
    std::string bytes = Riff(Chunk("fmt ", Fmt(2, 44100, 16)) + "data" + Le32(0xFFFFFFF0u) + Ramp(4002));
    CWaveFileItem item(Write("m.wav", bytes));
    ASSERT_TRUE(item.IsOpen());
    EXPECT_EQ(item.DataSize(), 4000) << "whole sample frames of what the file holds";
}

// The extension, in upper or lower case, picks the item type, and the content must then open as
// that type. Good WAV bytes named a.wma give null, and so does b.wav with bytes that are no WAV.
TEST_F(MusicTest, TheFactoryChoosesByExtension)
{
    const std::string wav = Riff(Chunk("fmt ", Fmt(2, 44100, 16)) + Chunk("data", Ramp(100)));
    const std::string mp3 = Mp3(1, 22050, 0.3);
    struct Case {
        const char* name;
        std::string bytes;
        int kind; // 0 none, 1 wav, 2 mp3
    };
    const Case cases[] = { { "a.wav", wav, 1 }, { "a.WAV", wav, 1 }, { "a.mp3", mp3, 2 }, { "a.Mp3", mp3, 2 },
        { "a.wma", wav, 0 }, { "a.wav.txt", wav, 0 }, { "b.wav", "not a wave file", 0 }, { "b.mp3", "", 0 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CMediaItem> item = CMediaItemFactory::GetInstance().Create(Write(c.name, c.bytes));
        ASSERT_EQ(item != nullptr, c.kind != 0);
        if (item) {
            EXPECT_EQ(item->IsCompressed(), c.kind == 2 ? 1 : 0);
        }
    }
    EXPECT_EQ(CMediaItemFactory::GetInstance().Create(u"/no/such/file.wav"), nullptr);
}

TEST_F(MusicTest, Mp3FramesDecodeToSixteenBitBlocksAndWrap)
{
    struct Case {
        int channels, rate;
    };
    for (Case c : { Case { 1, 22050 }, Case { 2, 44100 } }) {
        SCOPED_TRACE(c.channels);
        // Tag data in front: the first real frame header is where the audio starts.
        const std::string tag = "ID3junk\xFF\xE0zz";
        // The FF E0 inside the tag has the sync bits set but a layer of 0, so the scan must step
        // over it and report offset 11, the tag's full length.
        CMp3FileItem item(Write("m.mp3", tag + Mp3(c.channels, c.rate, 0.5)));
        ASSERT_TRUE(item.IsOpen());
        EXPECT_EQ(item.DataStart(), static_cast<int64_t>(tag.size()));
        const WAVEFORMATEX* f = item.GetFormat();
        EXPECT_EQ(f->nChannels, c.channels);
        EXPECT_EQ(static_cast<int>(f->nSamplesPerSec), c.rate);
        EXPECT_EQ(f->wBitsPerSample, 16);
        EXPECT_EQ(f->nBlockAlign, c.channels * 2);
        EXPECT_EQ(static_cast<int>(f->nAvgBytesPerSec), c.channels * 2 * c.rate);
        void* data = nullptr;
        int length = 0;
        int blocks = 0, bytes = 0, r = 1;
        // The limit of 1000 blocks keeps a decoder that never wraps from hanging the test; r is
        // then still 1 and the check after the loop fails.
        while ((r = item.ReadBlock(&data, &length)) == 1 && blocks < 1000) {
            ++blocks;
            bytes += length;
            EXPECT_EQ(length % (c.channels * 2), 0);
        }
        EXPECT_EQ(r, 0) << "the end of the file wraps";
        // Half a second of audio and the encoder's padding frames.
        EXPECT_GE(bytes / (c.channels * 2), c.rate / 2 - 1152);
        // Counted in sample frames: at 22050 Hz the half second is 11025, so 9873 to 15633 pass.
        // The block that returns 0 ends the loop before its bytes are added, which the lower bound
        // leaves room for.
        EXPECT_LE(bytes / (c.channels * 2), c.rate / 2 + 4 * 1152);
        EXPECT_EQ(item.ReadBlock(&data, &length), 1) << "and plays again from the start";
    }
}

// The two bits after the bitrate choose among three rates, and the version scales them: 0x90, 0x94
// and 0x98 in the third byte mean 44100, 48000 and 32000 for MPEG-1, half of that for MPEG-2 and a
// quarter for MPEG-2.5.
TEST_F(MusicTest, FrameHeaderScanRules)
{
    struct Case {
        uint32_t h;
        bool header;
        int rate;
    };
    const Case cases[] = {
        { 0xFFFB9064, true, 44100 }, // MPEG-1 layer III 128 kbit/s
        { 0xFFF39064, true, 22050 }, // MPEG-2
        { 0xFFE39064, true, 11025 }, // MPEG-2.5
        { 0xFFE39464, true, 12000 },
        { 0xFFE39864, true, 8000 },
        { 0xFFF39464, true, 24000 },
        { 0xFFF39864, true, 16000 },
        { 0xFFFB9464, true, 48000 },
        { 0xFFFB9864, true, 32000 },
        { 0xFFEB9064, false, 0 }, // reserved version
        { 0xFFF99064, false, 44100 }, // layer 0
        { 0xFFFB0064, false, 44100 }, // free bitrate
        { 0xFFFBF064, false, 44100 }, // bad bitrate
        { 0xFFFB9C64, false, 0 }, // reserved sample rate
        { 0xFFFE9064, false, 44100 }, // the excluded pattern
        { 0xFFDB9064, false, 0 }, // sync short by one bit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.h);
        EXPECT_EQ(CMp3FileItem::IsFrameHeader(c.h), c.header);
        // Rates are compared for accepted headers only; the numbers in the rejected rows have no
        // effect.
        if (c.header) {
            EXPECT_EQ(CMp3FileItem::HeaderSampleRate(c.h), c.rate);
        }
    }
}

TEST_F(MusicTest, AnMp3TheDecoderNeverAcceptsEndsWithAnError)
{
    // A lone header followed by noise: the scan opens it, the decoder finds no frame in it.
    std::string junk = "\xFF\xFB\x90\x64";
    // The noise bytes stay below 200, so 0xFF never occurs again and no second sync can turn up.
    for (int i = 0; i < 20000; ++i)
        junk += char((i * 7919) % 200);
    CMp3FileItem item(Write("junk.mp3", junk));
    ASSERT_TRUE(item.IsOpen());
    void* data = nullptr;
    int length = 0;
    int r = 1, calls = 0;
    // ReadBlock may take several calls to give up, but it must do so with a negative result in
    // fewer than 100.
    while (r >= 0 && calls < 100) {
        r = item.ReadBlock(&data, &length);
        ++calls;
    }
    EXPECT_LT(r, 0);
    EXPECT_LT(calls, 100);
}

// Keeps block lengths and state codes in order of arrival. The lock is there because callbacks may
// come from a thread other than the test's.
class Recorder : public ISequenceCallBack {
public:
    int OnBlock(const void*, int length) override
    {
        std::lock_guard<std::mutex> g(lock);
        blocks.push_back(length);
        return 0;
    }
    int OnState(int kind, CWaveOutPlayer*, int) override
    {
        std::lock_guard<std::mutex> g(lock);
        states.push_back(kind);
        return 0;
    }
    std::mutex lock;
    std::vector<int> blocks;
    std::vector<int> states;
};

// The maker's lambda holds its own reference to `shared`, so a sink the player creates writes into
// the same record that the test reads, and the record outlives the sink.
class PlayerTest : public MusicTest {
protected:
    void SetUp() override
    {
        shared = std::make_shared<slidetest::FakeSink::Shared>();
        auto s = shared;
        media::SetAudioSinkMaker([s] { return std::make_unique<slidetest::FakeSink>(s); });
    }
    void TearDown() override { media::SetAudioSinkMaker(nullptr); }
    // The predicate is checked under the lock before waiting, so writes made earlier count too.
    // After 10 seconds without enough writes it returns false instead of hanging.
    bool WaitWrites(size_t n)
    {
        std::unique_lock<std::mutex> g(shared->lock);
        return shared->changed.wait_for(g, std::chrono::seconds(10), [&] { return shared->writes.size() >= n; });
    }
    std::u16string Wav(size_t bytes)
    {
        return Write("m.wav", Riff(Chunk("fmt ", Fmt(2, 44100, 16)) + Chunk("data", Ramp(bytes))));
    }
    std::shared_ptr<slidetest::FakeSink::Shared> shared;
};

// 60000 bytes hold more than the nine blocks used here (46080), so no wrap takes part. Finishing
// buffer 3 must bring a ninth write into that same buffer, carrying the next block of the file.
TEST_F(PlayerTest, QueuesEightBlocksAndRefillsEachFinishedOne)
{
    Recorder recorder;
    CWaveOutPlayer player;
    ASSERT_EQ(player.Open(Wav(60000), 0), 1);
    ASSERT_EQ(player.Play(&recorder, 1), 1);
    ASSERT_TRUE(WaitWrites(8));
    {
        // The lock is held only for this scope: WaitWrites below locks the same mutex, which
        // cannot be taken twice by one thread.
        std::lock_guard<std::mutex> g(shared->lock);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(shared->writes[i].first, i);
    }
    shared->done(3);
    ASSERT_TRUE(WaitWrites(9));
    {
        std::lock_guard<std::mutex> g(shared->lock);
        EXPECT_EQ(shared->writes[8].first, 3);
        EXPECT_EQ(shared->writes[8].second[0], uint8_t((8 * 5120) % 251)) << "the ninth block of the file";
    }
    EXPECT_EQ(player.Pause(), 1);
    EXPECT_EQ(player.Resume(), 1);
    player.Stop();
    // Read without the recorder's lock, which relies on Stop having ended the callbacks.
    EXPECT_EQ(recorder.states, (std::vector<int> { 3, 2, 5, 4 }));
    // Eight first blocks and one refill: pausing, resuming and stopping must not fetch more.
    EXPECT_EQ(recorder.blocks.size(), 9u);
    EXPECT_EQ(shared->resets, 1);
    EXPECT_FALSE(player.HasSource());
}

// The file is nine whole blocks and 100 bytes, so the tenth read is the one that wraps. Without
// repeat that block must be dropped, and the count stays at 9.
TEST_F(PlayerTest, WithoutRepeatTheMusicEndsWithTheFile)
{
    CWaveOutPlayer player;
    ASSERT_EQ(player.Open(Wav(5120 * 9 + 100), 0), 1);
    ASSERT_EQ(player.Play(nullptr, 0), 1);
    ASSERT_TRUE(WaitWrites(8));
    shared->done(0); // block 9 of the file
    ASSERT_TRUE(WaitWrites(9));
    shared->done(1); // the wrapped end: not queued
    shared->done(2);
    player.Stop();
    // The count is taken after Stop, because waiting for a write that should not come could prove
    // nothing.
    std::lock_guard<std::mutex> g(shared->lock);
    EXPECT_EQ(shared->writes.size(), 9u);
}

// ReadBlock tells two failures apart: -2 without a source, -1 with a source that was opened for
// playing. A failed Open or Play also drops the source, even one that an earlier Open had set.
TEST_F(PlayerTest, ControlsAnswerZeroWithoutADevice)
{
    CWaveOutPlayer player;
    EXPECT_EQ(player.Pause(), 0);
    EXPECT_EQ(player.Resume(), 0);
    EXPECT_EQ(player.Play(nullptr, 1), 0) << "no source";
    void* data = nullptr;
    int length = 0;
    EXPECT_EQ(player.ReadBlock(&data, &length), -2);
    ASSERT_EQ(player.Open(Wav(20000), 0), 1);
    EXPECT_EQ(player.ReadBlock(&data, &length), -1) << "not opened for pulling";
    EXPECT_EQ(player.Open(u"/no/such.wav", 0), 0);
    EXPECT_FALSE(player.HasSource());

    shared->openResult = false;
    ASSERT_EQ(player.Open(Wav(20000), 0), 1);
    EXPECT_EQ(player.Play(nullptr, 1), 0) << "the device does not open";
    EXPECT_FALSE(player.HasSource());
}

// With 1 as its second argument, Open lets the caller fetch blocks itself. 12000 bytes give
// results 1, 1, 0 for the wrapped block, then 1 again.
TEST_F(PlayerTest, PullModeHandsOutTheBlocksAndKeepsTheFormat)
{
    CWaveOutPlayer player;
    ASSERT_EQ(player.Open(Wav(12000), 1), 1);
    EXPECT_EQ(player.GetState(), CWaveOutPlayer::kPullMode);
    EXPECT_EQ(player.GetFormat()->nAvgBytesPerSec, 44100u * 4);
    void* data = nullptr;
    int length = 0;
    EXPECT_EQ(player.ReadBlock(&data, &length), 1);
    EXPECT_EQ(player.ReadBlock(&data, &length), 1);
    EXPECT_EQ(player.ReadBlock(&data, &length), 0);
    EXPECT_EQ(player.ReadBlock(&data, &length), 1) << "the music repeats";
}

// Runs without the fixture, so it clears the maker itself. A sink object is still created; the
// missing device shows only when Open returns false.
TEST(AudioSink, TheNullDisplayHasNoSoundDevice)
{
    media::SetAudioSinkMaker(nullptr);
    WAVEFORMATEX f { 1, 2, 44100, 44100 * 4, 4, 16, 0 };
    std::unique_ptr<media::AudioSink> sink = media::CreateAudioSink();
    ASSERT_NE(sink, nullptr);
    EXPECT_FALSE(sink->Open(f, [](int) { }));
}

} // namespace

} // namespace viewer
