/*
 * Plays a photo list through a theme at a steady pace, one show at a time. Start checks its input
 * and spawns a thread for Run, which fills the shared photo list, picks a theme, then loops over
 * pausing, pacing, rendering and publishing a frame. Separate locks cover the wake-ups, the
 * published frame and the kept GL context, and no two are held together. Start, Stop and Prepare
 * use the thread handles without a lock, so one controlling thread has to make those calls.
 */
#include "slideshow/page/SlideShowRunner.h"

#include "slideshow/photos/SlidePhotoList.h"
#include "slideshow/themes/CZPESlideThemeRegistry.h"
#include "slideshow/themes/GdiFrameSurface.h"
#include "slideshow/themes/IZPESlideTheme.h"
#include "slideshow/themes/ThemeWarmUp.h"

#include "gl/OffscreenContext.h"

#include <chrono>
#include <cstring>

namespace viewer {

namespace slideshow {

int SlideShowRunner::ThemeIdForIndex(int index)
{
    // Slot 0 is never read, as index 0 falls to the default. Index 3 gives 14 and index 4 gives
    // 13, so the ids do not follow the index order.
    static constexpr int kIds[] = { 10, 11, 12, 14, 13, 15, 8, 9, 7, 6, 2 };
    return index >= 1 && index <= 10 ? kIds[index] : kDefaultThemeId;
}

bool SlideShowRunner::IsGlTheme(int themeId)
{
    return IsOpenGlTheme(themeId);
}

SlideShowRunner::SlideShowRunner(std::function<void()> onFrame)
    : m_onFrame(std::move(onFrame))
{
}

SlideShowRunner::~SlideShowRunner()
{
    // The render thread may hold the warm-up thread's handle, so it ends first; m_warming is
    // joinable here only when no start took it over. Both threads can store a context, hence the
    // drop comes last.
    Stop();
    if (m_warming.joinable())
        m_warming.join();
    DropWarmContext();
}

void SlideShowRunner::Prepare(int themeId, int width, int height)
{
    const Prepared wanted { themeId, width, height };
    if (!IsGlTheme(themeId) || width <= 0 || height <= 0 || m_thread.joinable() || wanted == m_prepared)
        return;
    // A warm-up is short (a first frame on made pictures): the one before ends first.
    if (m_warming.joinable())
        m_warming.join();
    m_prepared = wanted;
    m_warming = std::thread([this, themeId, width, height] {
        std::unique_ptr<gl::OffscreenContext> context = TakeWarmContext(width, height);
        if (!context) {
            context = std::make_unique<gl::OffscreenContext>();
            if (!context->Create(width, height))
                return;
        }
        WarmUpTheme(themeId, width, height);
        KeepWarmContext(std::move(context));
    });
}

void SlideShowRunner::DropWarmContext()
{
    std::lock_guard guard(m_warmLock);
    m_warm.reset();
}

std::unique_ptr<gl::OffscreenContext> SlideShowRunner::TakeWarmContext(int width, int height)
{
    // Moved out under the lock, so just one thread can get it. Whatever does not fit, or cannot be
    // made current, is freed here rather than put back.
    std::unique_ptr<gl::OffscreenContext> context;
    {
        std::lock_guard guard(m_warmLock);
        context = std::move(m_warm);
    }
    if (context && (context->Width() != width || context->Height() != height || !context->MakeCurrent()))
        context.reset();
    return context;
}

void SlideShowRunner::KeepWarmContext(std::unique_ptr<gl::OffscreenContext> context)
{
    // A GL context can be current on only one thread at a time, so it is let go here before
    // another thread can take it.
    context->ReleaseCurrent();
    std::lock_guard guard(m_warmLock);
    m_warm = std::move(context);
}

bool SlideShowRunner::Start(StartInfo info)
{
    // A show already running is ended first: two threads never draw at once.
    Stop();
    // Checked after Stop: a start that fails has still ended the previous show.
    if (info.width <= 0 || info.height <= 0)
        return false;
    bool anyPhoto = false;
    for (const std::u16string& p : info.photos)
        anyPhoto = anyPhoto || IsSlidePhotoFile(p);
    if (!anyPhoto)
        return false;
    // Cleared before the thread exists, or Run would leave its loop at once. The pause flag is not
    // reset, so a show started while paused waits before its first frame.
    m_stop = false;
    m_finished = false;
    m_framesPerPhoto = info.framesPerPhoto;
    m_startedWarm = false;
    m_prepared = {};
    // Moving the warm-up handle into the thread lets Start return without waiting for it.
    m_thread = std::thread([this, info = std::move(info), warming = std::move(m_warming)]() mutable {
        if (warming.joinable())
            warming.join();
        Run(std::move(info));
    });
    return true;
}

void SlideShowRunner::Stop()
{
    // The handle stays joinable after a play-once show ends by itself, so this call is still
    // needed then. It must not come from the frame callback, where the thread would join itself.
    if (!m_thread.joinable())
        return;
    {
        // The flag is atomic, yet set under the lock: otherwise it could change between a waiter's
        // check and its sleep, and the untimed pause wait would miss the notify.
        std::lock_guard<std::mutex> guard(m_wakeLock);
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void SlideShowRunner::SetPaused(bool paused)
{
    {
        std::lock_guard<std::mutex> guard(m_wakeLock);
        m_paused = paused;
    }
    m_wake.notify_all();
}

bool SlideShowRunner::CopyFrame(std::vector<uint8_t>& pixels, int& width, int& height) const
{
    std::lock_guard<std::mutex> guard(m_frameLock);
    if (m_frame.empty())
        return false;
    pixels = m_frame;
    width = m_frameWidth;
    height = m_frameHeight;
    return true;
}

bool SlideShowRunner::WaitOrStop(int ms)
{
    std::unique_lock<std::mutex> lock(m_wakeLock);
    m_wake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_stop.load(); });
    return m_stop;
}

void SlideShowRunner::Run(StartInfo info)
{
    ClearSlidePhotos();
    for (const std::u16string& p : info.photos)
        AddSlidePhoto(p);
    const int count = GetSlidePhotoCount();
    SetSlidePhotoIndex(info.startIndex < 1 || info.startIndex > count ? 1 : info.startIndex);

    CZPESlideThemeRegistry& registry = CZPESlideThemeRegistry::GetInstance();
    IZPESlideTheme* theme = registry.CreateTheme(info.themeId);
    // An OpenGL theme draws in an off-screen context of the output's size on this thread (the one
    // made ahead when there is one); its frames land in the output surface. Without a context
    // the show plays Dissolve.
    std::unique_ptr<gl::OffscreenContext> context;
    if (theme && IsGlTheme(theme->GetThemeId())) {
        context = TakeWarmContext(info.width, info.height);
        m_startedWarm = context != nullptr;
        if (!context) {
            context = std::make_unique<gl::OffscreenContext>();
            if (!context->Create(info.width, info.height)) {
                context.reset();
                registry.DestroyTheme(theme);
                theme = nullptr;
            }
        }
    }
    if (!theme)
        theme = registry.CreateTheme(kDefaultThemeId);
    m_runningTheme = theme ? theme->GetThemeId() : 0;
    if (!theme)
        return;

    std::unique_ptr<CZPEPhotoResouce> resource = info.makeResource ? info.makeResource() : nullptr;
    if (!resource)
        resource = std::make_unique<CZPEPhotoResouce>();
    GdiFrameSurface output;
    output.Create(info.width, info.height, false);
    SlideThemeInit init;
    init.width = info.width;
    init.height = info.height;
    init.hdc = output.DC();
    init.resource = resource.get();
    theme->Init(init);
    int appliedFrames = -1;
    // Set one period back so the first frame is due at once.
    auto last = std::chrono::steady_clock::now() - std::chrono::milliseconds(kFrameMilliseconds);
    while (!m_stop) {
        if (m_paused) {
            std::unique_lock<std::mutex> lock(m_wakeLock);
            m_wake.wait(lock, [this] { return m_stop || !m_paused; });
            continue;
        }
        // Counted from the previous frame's start: after 20 ms of drawing about 13 ms are left to
        // wait, after 50 ms none, and lost time is not caught up.
        const auto due = last + std::chrono::milliseconds(kFrameMilliseconds);
        const auto now = std::chrono::steady_clock::now();
        if (now < due
            && WaitOrStop(static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(due - now).count())))
            break;
        last = std::chrono::steady_clock::now();
        if (const int frames = m_framesPerPhoto; frames != appliedFrames) {
            int32_t value = frames;
            SlideThemeParam p { kParamFramesPerPhoto, sizeof value, &value };
            theme->SetParam(&p);
            appliedFrames = frames;
        }
        const int before = resource->GetCurrentIndex();
        const int percent = theme->RenderFrame();
        // Played once, the show ends before the frame that turns back to its first photo: the 2D
        // themes walk one photo at a time, so a walk going back marks it; the others report it
        // through their percent.
        const bool wrapped = !IsGlTheme(m_runningTheme) && resource->GetCurrentIndex() < before;
        if (info.playOnce && (percent >= 100 || wrapped)) {
            // Set before the callback, so that it can see the end. The frame just rendered is not
            // published; CopyFrame keeps giving the one before.
            m_finished = true;
            if (m_onFrame)
                m_onFrame();
            break;
        }
        {
            // The lock ends with this block, before the callback, which may therefore call
            // CopyFrame itself.
            std::lock_guard<std::mutex> guard(m_frameLock);
            const size_t bytes = static_cast<size_t>(info.width) * info.height * 4;
            m_frame.assign(output.Bits(), output.Bits() + bytes);
            m_frameWidth = info.width;
            m_frameHeight = info.height;
        }
        ++m_framesRendered;
        if (m_onFrame)
            m_onFrame();
    }
    // Released while the GL context is still current on this thread and the resource and surface
    // given to Init still exist.
    theme->Release();
    registry.DestroyTheme(theme);
    // Kept with what it compiled: a restart (another theme, after a save) starts warm.
    if (context)
        KeepWarmContext(std::move(context));
}

} // namespace slideshow

} // namespace viewer
