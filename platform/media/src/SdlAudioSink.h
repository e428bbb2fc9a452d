#pragma once

#include "media/AudioSink.h"

namespace media {

// Null when SDL cannot be loaded or its audio does not start.
std::unique_ptr<AudioSink> CreateSdlAudioSink();

} // namespace media
