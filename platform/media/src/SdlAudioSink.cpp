/*
 * Plays queued PCM blocks through an SDL2 audio device, with SDL loaded at run time. Write copies
 * blocks into a queue under a lock; SDL's audio thread calls Fill, which drains the queue into the
 * device buffer, pads with silence and then reports the finished blocks. The done callback runs
 * outside the lock, so it may queue the next block straight away.
 */
#include "SdlAudioSink.h"

#include <SDL.h>

#include <dlfcn.h>

#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

namespace media {
namespace {

// SDL is opened at run time, as the sdl display opens it: programs that never play sound
// never load it.
struct SdlAudio {
    int (*InitSubSystem)(Uint32) = nullptr;
    SDL_AudioDeviceID (*OpenAudioDevice)(const char*, int, const SDL_AudioSpec*, SDL_AudioSpec*, int) = nullptr;
    void (*PauseAudioDevice)(SDL_AudioDeviceID, int) = nullptr;
    void (*CloseAudioDevice)(SDL_AudioDeviceID) = nullptr;
    bool ok { false };
};

const SdlAudio& Sdl()
{
    // Loaded and started once, on first use; a failure is remembered too, with ok left false. The
    // library is never unloaded, because the pointers stay in use.
    static const SdlAudio sdl = [] {
        SdlAudio s;
        void* lib = dlopen(GLIMMORA_SDL_LIBRARY, RTLD_NOW | RTLD_GLOBAL);
        if (!lib)
            return s;
        s.InitSubSystem = reinterpret_cast<decltype(s.InitSubSystem)>(dlsym(lib, "SDL_InitSubSystem"));
        s.OpenAudioDevice = reinterpret_cast<decltype(s.OpenAudioDevice)>(dlsym(lib, "SDL_OpenAudioDevice"));
        s.PauseAudioDevice = reinterpret_cast<decltype(s.PauseAudioDevice)>(dlsym(lib, "SDL_PauseAudioDevice"));
        s.CloseAudioDevice = reinterpret_cast<decltype(s.CloseAudioDevice)>(dlsym(lib, "SDL_CloseAudioDevice"));
        // The order matters: SDL_InitSubSystem is called only after all four functions were found.
        s.ok = s.InitSubSystem && s.OpenAudioDevice && s.PauseAudioDevice && s.CloseAudioDevice
            && s.InitSubSystem(SDL_INIT_AUDIO) == 0;
        return s;
    }();
    return sdl;
}

class SdlAudioSink : public AudioSink {
public:
    ~SdlAudioSink() override { Close(); }

    bool Open(const WAVEFORMATEX& format, std::function<void(int)> done) override
    {
        Close();
        if (format.wFormatTag != WAVE_FORMAT_PCM || (format.wBitsPerSample != 8 && format.wBitsPerSample != 16))
            return false;
        SDL_AudioSpec want {};
        want.freq = static_cast<int>(format.nSamplesPerSec);
        want.format = format.wBitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16LSB;
        want.channels = static_cast<Uint8>(format.nChannels);
        want.samples = 1024;
        want.callback = &SdlAudioSink::Fill;
        want.userdata = this;
        // Set before the device opens, because the audio thread reads it without the lock.
        m_done = std::move(done);
        // With no allowed changes, SDL converts to the hardware's format itself, so Fill can rely
        // on the format asked for.
        m_device = Sdl().OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
        if (m_device == 0)
            return false;
        // Unsigned 8-bit samples rest at 0x80, signed ones at 0. SDL opens devices paused, so this
        // is in place before the first Fill.
        m_silence = want.format == AUDIO_U8 ? 0x80 : 0;
        Sdl().PauseAudioDevice(m_device, 0);
        return true;
    }

    bool Write(int block, const void* data, size_t length) override
    {
        if (m_device == 0)
            return false;
        std::lock_guard<std::mutex> guard(m_lock);
        const auto* bytes = static_cast<const uint8_t*>(data);
        m_queue.push_back(Block { block, std::vector<uint8_t>(bytes, bytes + length), 0 });
        return true;
    }

    void Pause() override
    {
        if (m_device)
            Sdl().PauseAudioDevice(m_device, 1);
    }
    void Restart() override
    {
        if (m_device)
            Sdl().PauseAudioDevice(m_device, 0);
    }

    void Reset() override
    {
        // The queue is swapped out so that the callbacks run without the lock and see an empty
        // queue.
        std::deque<Block> dropped;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            dropped.swap(m_queue);
        }
        if (m_done)
            for (const Block& b : dropped)
                m_done(b.id);
    }

    void Close() override
    {
        if (m_device) {
            // Closing waits for a running callback, so none runs after this.
            Sdl().CloseAudioDevice(m_device);
            m_device = 0;
        }
        // Unlike Reset, closing drops the blocks without reporting them.
        std::lock_guard<std::mutex> guard(m_lock);
        m_queue.clear();
    }

private:
    struct Block {
        int id;
        std::vector<uint8_t> bytes;
        size_t offset;
    };

    static void Fill(void* self, Uint8* stream, int length)
    {
        static_cast<SdlAudioSink*>(self)->FillStream(stream, static_cast<size_t>(length));
    }

    void FillStream(Uint8* stream, size_t length)
    {
        std::vector<int> finished;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            // One call can span several blocks. For a 4096-byte request with 1000 bytes left in
            // the front block, those 1000 are copied, the block is finished and the next supplies
            // the rest. An empty block finishes as soon as it reaches the front.
            while (length > 0 && !m_queue.empty()) {
                Block& b = m_queue.front();
                const size_t n = std::min(length, b.bytes.size() - b.offset);
                std::memcpy(stream, b.bytes.data() + b.offset, n);
                stream += n;
                length -= n;
                b.offset += n;
                if (b.offset == b.bytes.size()) {
                    finished.push_back(b.id);
                    m_queue.pop_front();
                }
            }
        }
        // Whatever the queue could not fill becomes silence; length is 0 here when it filled
        // everything.
        std::memset(stream, m_silence, length);
        if (m_done)
            for (int id : finished)
                m_done(id);
    }

    SDL_AudioDeviceID m_device { 0 };
    std::function<void(int)> m_done;
    std::mutex m_lock;
    std::deque<Block> m_queue;
    Uint8 m_silence { 0 };
};

} // namespace

std::unique_ptr<AudioSink> CreateSdlAudioSink()
{
    if (!Sdl().ok)
        return nullptr;
    return std::make_unique<SdlAudioSink>();
}

} // namespace media
