// Which sink plays a show's music: the desktop's sound when there is a display, else a silent
// one. SDL's dummy driver stands in for the machine's sound, so the choice is the only variable.

#include "media/AudioSink.h"

#include "ScopedEnv.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace {

using glimmora::test::ScopedEnv;

WAVEFORMATEX Pcm16Stereo()
{
    WAVEFORMATEX f {};
    f.wFormatTag = WAVE_FORMAT_PCM;
    f.nChannels = 2;
    f.nSamplesPerSec = 44100;
    f.wBitsPerSample = 16;
    f.nBlockAlign = 4;
    f.nAvgBytesPerSec = 44100 * 4;
    return f;
}

} // namespace

// The null display: the show runs silent.
TEST(AudioSink, WithoutADisplayTheSinkIsSilentWhateverSoundThereIs)
{
    ScopedEnv chosen("GLIMMORA_DISPLAY", "null"), driver("SDL_AUDIODRIVER", "dummy");
    auto sink = media::CreateAudioSink();
    ASSERT_NE(sink, nullptr);
    EXPECT_FALSE(sink->Open(Pcm16Stereo(), [](int) { }));
    const std::vector<uint8_t> block(4096, 0);
    EXPECT_FALSE(sink->Write(1, block.data(), block.size()));
}

TEST(AudioSink, WithADisplayTheDesktopsSoundPlaysEveryBlockWritten)
{
    ScopedEnv chosen("GLIMMORA_DISPLAY", "sdl"), driver("SDL_AUDIODRIVER", "dummy");
    auto sink = media::CreateAudioSink();
    ASSERT_NE(sink, nullptr);
    std::mutex lock;
    std::condition_variable changed;
    std::vector<int> done;
    ASSERT_TRUE(sink->Open(Pcm16Stereo(), [&](int block) {
        std::lock_guard guard(lock);
        done.push_back(block);
        changed.notify_all();
    }));
    const std::vector<uint8_t> block(4096, 0);
    EXPECT_TRUE(sink->Write(1, block.data(), block.size()));
    EXPECT_TRUE(sink->Write(2, block.data(), block.size()));
    {
        std::unique_lock guard(lock);
        changed.wait_for(guard, std::chrono::seconds(10), [&] { return done.size() >= 2; });
    }
    sink->Close();
    std::lock_guard guard(lock);
    EXPECT_EQ(done, (std::vector<int> { 1, 2 }));
}
