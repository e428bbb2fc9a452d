#pragma once

// The live show's render thread and what it shares with the UI thread. The thread owns the
// theme, the photo resource and the output surface; the UI thread hands it a snapshot of the
// photos at the start, pause and stop flags and the frames per photo as atomics, and takes the
// finished frames as a copy under a lock. Starting again stops and joins a running show first.
// An OpenGL theme's context can be made and warmed ahead of the show on a thread of the runner's
// own (`Prepare`); the show takes it, and leaves its context for the next show of the same size.

#include "slideshow/photos/CZPEPhotoResouce.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace gl {
class OffscreenContext;
}

namespace viewer {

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

    // Makes an OpenGL context of width x height on a thread of its own and draws the theme's
    // first frame in it on made pictures, so that the next show of that size starts with its
    // draws compiled. Nothing for a 2D theme, an empty size, while a show runs, or when that
    // theme and size were prepared last.
    void Prepare(int themeId, int width, int height);
    // Frees the context kept for the next show (the window goes away).
    void DropWarmContext();
    // The running show took a context made ahead (by Prepare, or left by the show before).
    bool StartedWarm() const { return m_startedWarm; }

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
    // The kept context when it has that size, made current on the calling thread; null (and
    // any kept context of another size freed) otherwise.
    std::unique_ptr<gl::OffscreenContext> TakeWarmContext(int width, int height);
    // Lets the context go from the calling thread and keeps it for the next show.
    void KeepWarmContext(std::unique_ptr<gl::OffscreenContext> context);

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
    // The warm-up thread: the UI thread's until a start hands it to the render thread, which
    // joins it before drawing.
    std::thread m_warming;
    struct Prepared {
        int themeId { 0 };
        int width { 0 };
        int height { 0 };
        bool operator==(const Prepared&) const = default;
    };
    Prepared m_prepared;
    std::mutex m_warmLock;
    std::unique_ptr<gl::OffscreenContext> m_warm; // guarded by m_warmLock
    std::atomic<bool> m_startedWarm { false };
};

} // namespace slideshow

} // namespace viewer
