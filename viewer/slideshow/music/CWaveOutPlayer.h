#pragma once

// Background music: plays a music item's blocks through the audio output with a thread of its
// own (the live show), or hands them out on request (pull mode, the video export).

#include "slideshow/music/CMediaItem.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace media {
class AudioSink;
}

namespace viewer {

namespace slideshow {

class CWaveOutPlayer;

class ISequenceCallBack {
public:
    static constexpr int kStarted = 3;
    static constexpr int kPaused = 2;
    static constexpr int kResumed = 5;
    static constexpr int kStopped = 4;

    virtual ~ISequenceCallBack() = default;
    // Every block the player thread reads, on that thread.
    virtual int OnBlock(const void* data, int length) = 0;
    virtual int OnState(int kind, CWaveOutPlayer* player, int) = 0;
};

class CWaveOutPlayer {
public:
    static constexpr int kBufferCount = 8;
    static constexpr int kInitialBlock = 5120;
    enum State { kPlaying = 0, kPausedState = 2, kStoppedState = 3, kPullMode = 4 };

    CWaveOutPlayer();
    ~CWaveOutPlayer();
    CWaveOutPlayer(const CWaveOutPlayer&) = delete;
    CWaveOutPlayer& operator=(const CWaveOutPlayer&) = delete;

    // Stops, then opens the music; FALSE (format unchanged) when it is missing or unreadable.
    int Open(const std::u16string& path, int pullMode);
    int HasSource() const { return m_source != nullptr; }
    const WAVEFORMATEX* GetFormat() const { return &m_format; }
    int Play(ISequenceCallBack* listener, int loop);
    int Pause();
    int Resume();
    int Stop();
    // Pull mode only: -2 without a source, -1 when not opened for pulling.
    int ReadBlock(void** data, int* length);
    int GetState() const { return m_state; }

private:
    struct Buffer {
        std::vector<uint8_t> block = std::vector<uint8_t>(kInitialBlock);
        int length { 0 };
        std::atomic<bool> done { false };
    };

    void Run();
    // Reads the next block into the buffer; the source's answer.
    int Fill(Buffer& buffer);
    void Queue(int index);
    void Signal();
    void Notify(int kind);

    std::unique_ptr<media::AudioSink> m_device;
    ISequenceCallBack* m_listener { nullptr };
    WAVEFORMATEX m_format {};
    std::unique_ptr<CMediaItem> m_source;
    int m_loop { 0 };
    std::thread m_thread;
    std::mutex m_wakeLock;
    std::condition_variable m_wake;
    bool m_woken { false };
    std::array<Buffer, kBufferCount> m_buffers;
    std::atomic<int> m_state { kStoppedState };
};

} // namespace slideshow

} // namespace viewer
