#pragma once

// Plays an animated photo on the user-interface thread: its page view's timer calls Tick,
// which composes the frames that are due onto a canvas. No thread is involved, so stopping
// never waits and a frame never arrives after its photo was replaced.

#include "ltfil.h"
#include "ltkrn.h"
#include "wintypes.h"

#include <cstdint>
#include <memory>
#include <string>

struct LTPLAYBACK;

namespace viewer {

class CZPVAnimation {
public:
    // The smallest gap between two frames shown.
    static constexpr int kFrameSpacingMs = 100;

    // The playback's clock (milliseconds of a monotonic clock); null keeps the steady clock.
    using Clock = int64_t (*)(void* user);
    static void SetClockForTests(Clock clock, void* user);

    CZPVAnimation() = default;
    ~CZPVAnimation();
    CZPVAnimation(const CZPVAnimation&) = delete;
    CZPVAnimation& operator=(const CZPVAnimation&) = delete;

    // Loads the frames of the file; false when it has fewer than two.
    bool Open(const std::u16string& path);
    // Composes the frames that are due; true when the canvas changed. Ends at the last loop.
    bool Tick();
    bool HasEnded() const { return m_ended; }
    int FrameIndex() const;
    int Width() const { return m_canvas.Width; }
    int Height() const { return m_canvas.Height; }
    // Paints the canvas stretched onto dest, clipped to clip.
    void Draw(HDC dc, const RECT& dest, const RECT* clip) const;

private:
    void Close();

    LTPAGELIST m_pages;
    LTBITMAP m_canvas {};
    LTPLAYBACK* m_playback { nullptr };
    bool m_ended { false };
};

} // namespace viewer
