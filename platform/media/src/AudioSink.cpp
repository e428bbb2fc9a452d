/*
 * Chooses the sound output for a caller: a maker set from outside comes first, then SDL unless the
 * display is null, and last a sink that refuses to open. A caller thus gets a usable object
 * without sound too.
 */
#include "media/AudioSink.h"

#include "SdlAudioSink.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace media {
namespace {

// No device: nothing can be opened, so nothing is ever reported played.
class NullAudioSink : public AudioSink {
public:
    bool Open(const WAVEFORMATEX&, std::function<void(int)>) override { return false; }
    bool Write(int, const void*, size_t) override { return false; }
    void Pause() override { }
    void Restart() override { }
    void Reset() override { }
    void Close() override { }
};

// Guards the maker. It is held while the maker runs, so a maker must not call CreateAudioSink or
// SetAudioSinkMaker itself.
std::mutex& MakerLock()
{
    static std::mutex lock;
    return lock;
}

std::function<std::unique_ptr<AudioSink>()>& Maker()
{
    static std::function<std::unique_ptr<AudioSink>()> maker;
    return maker;
}

bool NullDisplay()
{
    const char* display = std::getenv("GLIMMORA_DISPLAY");
    if (display)
        return std::strcmp(display, "null") == 0;
    // Without the explicit setting, a session with neither an X11 nor a Wayland display counts as
    // null.
    return !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY");
}

} // namespace

std::unique_ptr<AudioSink> CreateAudioSink()
{
    {
        std::lock_guard<std::mutex> guard(MakerLock());
        if (Maker())
            return Maker()();
    }
    if (!NullDisplay())
        if (std::unique_ptr<AudioSink> sdl = CreateSdlAudioSink())
            return sdl;
    return std::make_unique<NullAudioSink>();
}

void SetAudioSinkMaker(std::function<std::unique_ptr<AudioSink>()> maker)
{
    std::lock_guard<std::mutex> guard(MakerLock());
    Maker() = std::move(maker);
}

} // namespace media
