#pragma once

// Where PCM blocks are played: the stand-in for the waveform-audio output device. A caller
// writes numbered blocks; the sink plays them in order and reports each one finished through
// the callback (on the sink's own thread). Pause, Restart and Reset act as the device's calls.

#include "mmreg.h"

#include <cstddef>
#include <functional>
#include <memory>

namespace media {

class AudioSink {
public:
    virtual ~AudioSink() = default;
    // False when the format cannot be played or there is no device.
    virtual bool Open(const WAVEFORMATEX& format, std::function<void(int block)> done) = 0;
    // Queues a copy of the block; the callback names `block` when it has been played.
    virtual bool Write(int block, const void* data, size_t length) = 0;
    virtual void Pause() = 0;
    virtual void Restart() = 0;
    // Drops what is queued, reporting every dropped block finished.
    virtual void Reset() = 0;
    virtual void Close() = 0;
};

// The desktop's sound through SDL2 when the display is not "null" and SDL's audio starts;
// otherwise a sink whose Open fails (the show then runs silent).
std::unique_ptr<AudioSink> CreateAudioSink();

// Tests and programs may replace what CreateAudioSink makes; an empty maker restores it.
void SetAudioSinkMaker(std::function<std::unique_ptr<AudioSink>()> maker);

} // namespace media
