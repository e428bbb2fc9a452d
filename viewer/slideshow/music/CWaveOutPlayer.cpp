/*
 * Keeps eight buffers moving between a music item and an audio sink. Play opens the sink and
 * starts a thread in Run, which fills and queues all the buffers once and then sleeps. When the
 * sink reports a buffer done, its callback marks that buffer and wakes the thread, which refills
 * it and queues it again. Stop ends the thread before it lets go of the sink and the item, as the
 * thread uses both. In pull mode the caller takes blocks from the item through ReadBlock instead.
 */
#include "slideshow/music/CWaveOutPlayer.h"

#include "media/AudioSink.h"

#include <cstring>

namespace viewer {

namespace slideshow {

CWaveOutPlayer::CWaveOutPlayer() = default;

CWaveOutPlayer::~CWaveOutPlayer()
{
    Stop();
}

int CWaveOutPlayer::Open(const std::u16string& path, int pullMode)
{
    Stop();
    m_source = CMediaItemFactory::GetInstance().Create(path);
    if (!m_source)
        return 0;
    m_format = *m_source->GetFormat();
    if (pullMode)
        m_state = kPullMode;
    return 1;
}

int CWaveOutPlayer::Play(ISequenceCallBack* listener, int loop)
{
    if (!m_source)
        return 0;
    if (m_thread.joinable())
        Stop();
    m_device = media::CreateAudioSink();
    if (!m_device->Open(m_format, [this](int index) {
            if (index >= 0 && index < kBufferCount) {
                m_buffers[index].done = true;
                Signal();
            }
        })) {
        Stop();
        return 0;
    }
    m_loop = loop;
    m_listener = listener;
    // The flag and the state are set before the thread exists; in another state Run would leave
    // its loop at once. The thread may call OnBlock before the listener hears kStarted.
    m_woken = false;
    m_state = kPlaying;
    m_thread = std::thread([this] { Run(); });
    Notify(ISequenceCallBack::kStarted);
    return 1;
}

int CWaveOutPlayer::Pause()
{
    if (!m_device)
        return 0;
    m_device->Pause();
    Notify(ISequenceCallBack::kPaused);
    m_state = kPausedState;
    return 1;
}

int CWaveOutPlayer::Resume()
{
    if (!m_device)
        return 0;
    m_device->Restart();
    m_state = kPlaying;
    Notify(ISequenceCallBack::kResumed);
    return 1;
}

// Not to be called from OnBlock: that runs on the player thread, which would then wait for itself
// in join.
int CWaveOutPlayer::Stop()
{
    if (m_thread.joinable()) {
        // The state is set before the wake-up, so the thread sees it when it wakes.
        m_state = kStoppedState;
        Signal();
        m_thread.join();
    }
    if (m_device) {
        m_device->Close();
        m_device.reset();
    }
    m_state = kStoppedState;
    m_source.reset();
    Notify(ISequenceCallBack::kStopped);
    // The listener was given for one play; a later Stop (the destructor's) does not call it.
    m_listener = nullptr;
    return 1;
}

int CWaveOutPlayer::ReadBlock(void** data, int* length)
{
    if (!m_source)
        return -2;
    if (m_state != kPullMode)
        return -1;
    return m_source->ReadBlock(data, length);
}

void CWaveOutPlayer::Signal()
{
    {
        std::lock_guard<std::mutex> guard(m_wakeLock);
        // Set under the lock, so a wake-up cannot slip in between the thread's test and its sleep.
        // Several signals may merge into one, which is why Run looks at every buffer.
        m_woken = true;
    }
    m_wake.notify_one();
}

void CWaveOutPlayer::Notify(int kind)
{
    if (m_listener)
        m_listener->OnState(kind, this, 0);
}

int CWaveOutPlayer::Fill(Buffer& buffer)
{
    // Both start empty because an MP3 item that wraps returns without setting them.
    void* data = nullptr;
    int length = 0;
    const int r = m_source->ReadBlock(&data, &length);
    if (r < 0)
        return r;
    if (m_listener)
        m_listener->OnBlock(data, length);
    if (length > static_cast<int>(buffer.block.size()))
        buffer.block.resize(static_cast<size_t>(length));
    if (length > 0)
        std::memcpy(buffer.block.data(), data, static_cast<size_t>(length));
    buffer.length = length;
    return r;
}

void CWaveOutPlayer::Queue(int index)
{
    Buffer& b = m_buffers[index];
    b.done = false;
    m_device->Write(index, b.block.data(), static_cast<size_t>(b.length));
}

void CWaveOutPlayer::Run()
{
    for (int i = 0; i < kBufferCount; ++i) {
        // A first read that fails then queues an empty buffer, not the length left from an earlier
        // play.
        m_buffers[i].length = 0;
        Fill(m_buffers[i]);
        Queue(i);
    }
    bool ended = false;
    while (m_state == kPlaying || m_state == kPausedState) {
        {
            std::unique_lock<std::mutex> lock(m_wakeLock);
            m_wake.wait(lock, [this] { return m_woken; });
            m_woken = false;
        }
        // After the music has ended the thread goes on waiting, so the Reset below is not reached
        // until Stop changes the state.
        if (m_state == kStoppedState || ended)
            continue;
        for (int i = 0; i < kBufferCount; ++i) {
            Buffer& b = m_buffers[i];
            if (!b.done)
                continue;
            const int r = Fill(b);
            // The buffer keeps its done mark, so the next wake-up tries it again.
            if (r < 0)
                break;
            if (r == 0 && !m_loop) {
                // Without repeat the music ends with the file.
                ended = true;
                break;
            }
            Queue(i);
        }
    }
    m_device->Reset();
}

} // namespace slideshow

} // namespace viewer
