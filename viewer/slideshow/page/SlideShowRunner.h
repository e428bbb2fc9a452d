#pragma once

// The live show's render thread and what it shares with the UI thread. The thread owns the
// theme, the photo resource and the output surface; the UI thread hands it a snapshot of the
// photos at the start, pause and stop flags and the frames per photo as atomics, and takes the
// finished frames as a copy under a lock. Starting again stops and joins a running show first.

#include "slideshow/photos/CZPEPhotoResouce.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace slideshow {

class SlideShowRunner {
public:
    static constexpr int kFrameMilliseconds = 33;
    static constexpr int kDefaultThemeId = 10;

    struct StartInfo {
        std::vector<std::u16string> photos; // the show's photos, in order
        int startIndex { 1 }; // 1-based; outside 1..count starts at 1
        int themeId { kDefaultThemeId };
        int framesPerPhoto { 90 };
        int width { 0 };
        int height { 0 };
        // Ends the show before the frame that turns back to the first photo (or, for the OpenGL
        // themes, that reports 100 percent); the live show runs round the list until stopped.
        bool playOnce { false };
        // Makes the show's photo resource on the render thread (the package's art when empty).
        std::function<std::unique_ptr<CZPEPhotoResouce>()> makeResource;
    };

    // `onFrame` is called on the render thread after each finished frame.
    explicit SlideShowRunner(std::function<void()> onFrame);
    ~SlideShowRunner();
    SlideShowRunner(const SlideShowRunner&) = delete;
    SlideShowRunner& operator=(const SlideShowRunner&) = delete;

    // False, with no thread, when no listed path is a photo or the output is empty.
    bool Start(StartInfo info);
    // Ends the show and waits for its thread; the photo position stays for the next start.
    void Stop();
    void SetPaused(bool paused);
    bool IsPaused() const { return m_paused; }
    bool IsRunning() const { return m_thread.joinable(); }
    // Applied by the thread before its next frame.
    void SetFramesPerPhoto(int frames) { m_framesPerPhoto = frames; }
    // The latest frame, 32-bit BGRA rows bottom first; false before the first.
    bool CopyFrame(std::vector<uint8_t>& pixels, int& width, int& height) const;
    int FramesRendered() const { return m_framesRendered; }
    // A show started with `playOnce` has reached its end (its thread has stopped drawing).
    bool Finished() const { return m_finished; }
    // The theme the show runs (10 when the chosen one cannot run: unknown, or no GL context).
    int RunningThemeId() const { return m_runningTheme; }

    // Seconds per photo as frames at the live pace: 1 -> 30, 3 -> 90, 30 -> 909.
    static int FramesPerPhotoFor(int seconds) { return seconds * 1000 / kFrameMilliseconds; }
    // The themes drawn with OpenGL (ids 2, 6, 7, 8, 9).
    static bool IsGlTheme(int themeId);
    // The theme dialog's index (and the "SlideshowTheme" value) to the theme id.
    static int ThemeIdForIndex(int index);

private:
    void Run(StartInfo info);
    // Waits out `ms` milliseconds or a stop; true when stopped.
    bool WaitOrStop(int ms);

    std::function<void()> m_onFrame;
    std::thread m_thread;
    std::atomic<bool> m_stop { false };
    std::atomic<bool> m_paused { false };
    std::atomic<int> m_framesPerPhoto { 90 };
    std::atomic<int> m_framesRendered { 0 };
    std::atomic<int> m_runningTheme { 0 };
    std::atomic<bool> m_finished { false };
    std::mutex m_wakeLock;
    std::condition_variable m_wake;
    mutable std::mutex m_frameLock;
    std::vector<uint8_t> m_frame;
    int m_frameWidth { 0 };
    int m_frameHeight { 0 };
};

} // namespace slideshow
