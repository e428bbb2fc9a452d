#pragma once

// Animation playback of a page list (GIF frames): composes each frame onto a 32-bit canvas
// with its position, transparency and disposal, and says when the next frame is due. The
// caller owns the timing thread; the kit never sleeps.

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "ltfil.h"

// States answered by LtProcessPlayback.
constexpr int PLAYSTATE_RENDERED = 1; // a frame was drawn onto the canvas
constexpr int PLAYSTATE_POSTCLEAR = 4; // the previous frame was disposed and the next drawn
constexpr int PLAYSTATE_WAITDELAY = 5; // the frame's delay is running (cancel to go on)
constexpr int PLAYSTATE_END = 6; // all loops played
constexpr int PLAYSTATE_RESTART = 10; // the next frame starts the animation over

struct LTPLAYBACK;

// The canvas is made (32 bits, the list's size, transparent) and owned by the caller; the
// page list must outlive the playback.
int LtCreatePlayback(LTPLAYBACK** playback, LTBITMAP* canvas, const LTPAGELIST* pages);
int LtProcessPlayback(LTPLAYBACK* playback, int* state);
// Part of the canvas changed since the last call (cleared when asked).
int LtGetPlaybackUpdateRect(LTPLAYBACK* playback, RECT* rect, bool clear);
int LtGetPlaybackIndex(LTPLAYBACK* playback, int32_t* index);
int LtCancelPlaybackWait(LTPLAYBACK* playback);
int LtDestroyPlayback(LTPLAYBACK** playback);

// Clock of the playback's frame delays, in milliseconds of a monotonic clock. Null puts back
// the steady clock. Timing tests hand in a clock of their own.
using LTPLAYCLOCK = int64_t (*)(void* user);
int LtSetPlaybackClock(LTPLAYBACK* playback, LTPLAYCLOCK clock, void* user);
