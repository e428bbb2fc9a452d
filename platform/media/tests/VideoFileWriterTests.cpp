// Video files by their bytes: the header the muxer fills in after the frames, every PCM sample
// frame kept, and a write that fails.

#include "media/VideoFileWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class WriterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::path(::testing::TempDir()) / ("media-" + std::to_string(::getpid()));
        fs::create_directories(m_dir);
    }
    void TearDown() override
    {
        media::SetWriteLimitForTests(-1);
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }
    std::string File(const char* name) const { return (m_dir / name).string(); }

    fs::path m_dir;
};

uint32_t Le32(const std::vector<uint8_t>& bytes, size_t at)
{
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16
        | uint32_t(bytes[at + 3]) << 24;
}

std::vector<uint8_t> ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The sizes of the data chunks named `id` (e.g. "00wb") in the AVI's "movi" list, in order.
std::vector<uint32_t> MoviChunkSizes(const std::vector<uint8_t>& bytes, const std::string& id)
{
    std::vector<uint32_t> sizes;
    const std::string movi = "movi";
    auto it = std::search(bytes.begin(), bytes.end(), movi.begin(), movi.end());
    if (it == bytes.end() || it - bytes.begin() < 8)
        return sizes;
    const size_t listStart = size_t(it - bytes.begin());
    const size_t end = std::min(bytes.size(), listStart + Le32(bytes, listStart - 4));
    for (size_t at = listStart + 4; at + 8 <= end;) {
        const uint32_t size = Le32(bytes, at + 4);
        if (std::string(bytes.begin() + long(at), bytes.begin() + long(at) + 4) == id)
            sizes.push_back(size);
        at += 8 + size + (size & 1);
    }
    return sizes;
}

} // namespace

// The AVI header's sizes and frame count are written after the frames, through a seek back to
// the start of the file: they must hold the real values, not the placeholders of the start.
TEST_F(WriterTest, TheAviHeaderHoldsTheFileSizeAndFrameCountAfterFinish)
{
    media::VideoFileWriter writer(media::Container::Avi);
    media::VideoStreamSettings video;
    video.width = 32;
    video.height = 16;
    video.framesPerSecond = 10;
    ASSERT_TRUE(writer.AddVideoStream(video)) << writer.LastError();
    const std::string path = File("header.avi");
    ASSERT_TRUE(writer.Begin(path)) << writer.LastError();
    std::vector<uint8_t> frame(32 * 16 * 4, 0x80);
    for (int i = 0; i < 7; ++i)
        ASSERT_TRUE(writer.WriteVideoFrame(frame.data(), int64_t(i) * 1'000'000)) << writer.LastError();
    ASSERT_TRUE(writer.Finish()) << writer.LastError();

    const std::vector<uint8_t> bytes = ReadAll(path);
    ASSERT_GT(bytes.size(), 64u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
    EXPECT_EQ(Le32(bytes, 4), bytes.size() - 8) << "the RIFF size";
    // "RIFF" size "AVI " "LIST" size "hdrl" "avih" size, then the main header, whose fifth word
    // is the total frame count.
    ASSERT_EQ(std::string(bytes.begin() + 24, bytes.begin() + 28), "avih");
    EXPECT_EQ(Le32(bytes, 32 + 16), 7u) << "the total frames";
    EXPECT_EQ(Le32(bytes, 32), 100000u) << "microseconds a frame at 10 a second";
    // The video stream's header follows: "LIST" size "strl" "strh" size, then its type, and its
    // rate as a rate over a scale.
    ASSERT_EQ(std::string(bytes.begin() + 100, bytes.begin() + 104), "strh");
    EXPECT_EQ(std::string(bytes.begin() + 108, bytes.begin() + 112), "vids");
    const uint32_t scale = Le32(bytes, 128), rate = Le32(bytes, 132);
    ASSERT_GT(scale, 0u);
    EXPECT_EQ(double(rate) / scale, 10.0) << rate << " / " << scale;
}

// Every PCM sample frame given reaches the file, those of a last partial encoder frame too.
TEST_F(WriterTest, EveryPcmSampleFrameReachesTheFile)
{
    for (int frames : { 4095, 4096, 4097, 8193 }) {
        SCOPED_TRACE(frames);
        media::VideoFileWriter writer(media::Container::Avi);
        media::AudioStreamSettings audio;
        audio.channels = 1;
        audio.samplesPerSec = 8000;
        audio.bitsPerSample = 16;
        ASSERT_TRUE(writer.AddAudioStream(audio)) << writer.LastError();
        const std::string path = File("pcm.avi");
        ASSERT_TRUE(writer.Begin(path)) << writer.LastError();
        std::vector<uint8_t> pcm(size_t(frames) * 2, 0x10);
        ASSERT_TRUE(writer.WriteAudio(pcm.data(), int(pcm.size()))) << writer.LastError();
        ASSERT_TRUE(writer.Finish()) << writer.LastError();
        uint64_t bytes = 0;
        for (uint32_t size : MoviChunkSizes(ReadAll(path), "00wb"))
            bytes += size;
        EXPECT_EQ(bytes, uint64_t(frames) * 2);
    }
}

// A write the file refuses ends the job at the call that met it, with its reason.
TEST_F(WriterTest, AWriteTheFileRefusesFailsTheCallThatMetIt)
{
    media::VideoFileWriter writer(media::Container::Avi);
    media::AudioStreamSettings audio;
    audio.channels = 2;
    audio.samplesPerSec = 44100;
    ASSERT_TRUE(writer.AddAudioStream(audio)) << writer.LastError();
    const std::string path = File("full.avi");
    ASSERT_TRUE(writer.Begin(path)) << writer.LastError();
    media::SetWriteLimitForTests(64 * 1024);
    std::vector<uint8_t> pcm(size_t(44100) * 4 * 4, 0x20);
    EXPECT_FALSE(writer.WriteAudio(pcm.data(), int(pcm.size())));
    EXPECT_NE(writer.LastError().find("writing failed"), std::string::npos) << writer.LastError();
    writer.Abort();
    EXPECT_FALSE(fs::exists(path)) << "the partial file is removed";
}

// An audio stream's rate is taken from 1000 to 192000 samples a second, both ends included.
TEST(WriterSettings, AudioRatesFrom1000To192000AreTaken)
{
    const struct {
        int rate;
        bool taken;
    } cases[] = { { 999, false }, { 1000, true }, { 44100, true }, { 192000, true }, { 192001, false } };
    for (const auto& c : cases) {
        media::VideoFileWriter writer(media::Container::Avi);
        media::AudioStreamSettings audio;
        audio.samplesPerSec = c.rate;
        EXPECT_EQ(writer.AddAudioStream(audio), c.taken) << c.rate;
        EXPECT_EQ(writer.HasAudio(), c.taken) << c.rate;
    }
}

// Encoded audio goes out in the encoder's frames as they fill, and the last, partial one at the
// finish: a thousand samples past three whole frames make at least one packet more.
TEST_F(WriterTest, AnEncodedStreamKeepsItsLastPartialFrame)
{
    auto packets = [this](int samples) -> int64_t {
        media::VideoFileWriter writer(media::Container::Asf);
        media::AudioStreamSettings audio;
        audio.codec = media::AudioCodec::Wma2;
        audio.channels = 2;
        audio.samplesPerSec = 44100;
        audio.bitRate = 128000;
        if (!writer.AddAudioStream(audio))
            return -1;
        const std::string path = File("tail.wma");
        if (!writer.Begin(path))
            return -1;
        std::vector<uint8_t> pcm(size_t(samples) * 4, 0);
        for (size_t i = 0; i < pcm.size(); i += 2)
            pcm[i + 1] = uint8_t((i / 4) % 64); // a slow ramp, not silence
        if (!writer.WriteAudio(pcm.data(), int(pcm.size())) || !writer.Finish())
            return -1;
        media::ProbedFile f;
        if (!media::ProbeMediaFile(path, &f) || f.streams.size() != 1)
            return -1;
        return f.streams[0].packets;
    };
    const int64_t whole = packets(3 * 2048);
    const int64_t more = packets(3 * 2048 + 1000);
    ASSERT_GT(whole, 0);
    EXPECT_GT(more, whole);
}
