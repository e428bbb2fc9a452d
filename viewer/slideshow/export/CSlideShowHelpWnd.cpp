/*
 * Runs one video export at a time on a worker thread. StartExport ends the previous job, stores
 * the new one with the exporter's frame size and starts Run, which creates the theme, renders
 * frame after frame and hands the exporter music in one-second pieces. The pictures do not pass
 * through Run's loop: the theme receives the exporter as its export sink in Init. Both threads
 * share the atomics for percent, failure, notify window and running flag, while the job itself is
 * replaced only after the old thread has been joined.
 */
#include "slideshow/export/CSlideShowHelpWnd.h"

#include "slideshow/music/CWaveOutPlayer.h"
#include "slideshow/page/SlideShowRunner.h"
#include "slideshow/photos/CZPEPhotoResouce.h"
#include "slideshow/themes/CZPESlideThemeRegistry.h"
#include "slideshow/themes/GdiFrameSurface.h"
#include "slideshow/themes/IZPESlideTheme.h"

#include "gl/OffscreenContext.h"
#include "winuser.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace viewer {

namespace slideshow {

CSlideShowHelpWnd& CSlideShowHelpWnd::GetInstance(HWND owner)
{
    static CSlideShowHelpWnd host;
    host.m_owner = owner;
    return host;
}

CSlideShowHelpWnd::~CSlideShowHelpWnd()
{
    StopExport();
}

void CSlideShowHelpWnd::StartExport(ExportJob job)
{
    // A thread whose Run has returned by itself is still joinable, and assigning to a joinable
    // std::thread would terminate the program, so finished jobs are joined here too.
    if (m_thread.joinable()) {
        m_running = false;
        m_thread.join();
    }
    m_percent = 0;
    // The window of the last job is dropped, so SetNotifyWindow has to follow StartExport for
    // messages to arrive.
    m_notify = nullptr;
    m_failed = false;
    m_job = std::move(job);
    m_frameSize = {};
    if (m_job.exporter)
        m_job.exporter->GetFrameSize(&m_frameSize);
    // Set before the thread exists, because Run leaves its loop as soon as it reads false.
    m_running = true;
    m_thread = std::thread([this] { Run(); });
}

void CSlideShowHelpWnd::StopExport()
{
    m_running = false;
    if (m_thread.joinable())
        m_thread.join();
    m_percent = 0;
    m_notify = nullptr;
}

// Posted, never sent: the UI thread may be waiting for this thread to end.
void CSlideShowHelpWnd::Notify(UINT message)
{
    if (const HWND window = m_notify)
        PostMessageW(window, message, 0, 0);
}

void CSlideShowHelpWnd::Run()
{
    IZPEExport* exporter = m_job.exporter;
    // Whatever stops the job early is told to the dialog, which then removes the target.
    auto fail = [this] {
        m_failed = true;
        Notify(kMsgExportFinished);
    };
    // The frame size stays 0 x 0 without an exporter, and an exporter that draws no frames reports
    // the same; neither can be rendered.
    if (!exporter || m_frameSize.cx <= 0 || m_frameSize.cy <= 0 || m_job.framePeriod <= 0)
        return fail();

    // An OpenGL theme draws in an off-screen context of the frame size on this thread; the
    // context outlives the theme, which frees its textures in it.
    gl::OffscreenContext context;
    if (SlideShowRunner::IsGlTheme(m_job.themeId) && !context.Create(m_frameSize.cx, m_frameSize.cy))
        return fail();
    CZPESlideThemeRegistry& registry = CZPESlideThemeRegistry::GetInstance();
    IZPESlideTheme* theme = registry.CreateTheme(m_job.themeId);
    if (!theme)
        return fail();
    // Release is safe before Init and safe to repeat.
    struct ThemeHolder {
        CZPESlideThemeRegistry& registry;
        IZPESlideTheme* theme;
        ~ThemeHolder()
        {
            theme->Release();
            registry.DestroyTheme(theme);
        }
    } holder { registry, theme };

    GdiFrameSurface output;
    if (!output.Create(m_frameSize.cx, m_frameSize.cy, false))
        return fail();

    std::unique_ptr<CZPEPhotoResouce> ownResource;
    IZPEPhotoResouce* resource = m_job.photoSource;
    if (!resource) {
        ownResource = std::make_unique<CZPEPhotoResouce>();
        resource = ownResource.get();
    }
    SlideThemeInit init;
    init.width = m_frameSize.cx;
    init.height = m_frameSize.cy;
    init.hdc = output.DC();
    init.exportSink = exporter;
    init.resource = resource;
    theme->Init(init);

    // Whole frames per second: the default period of 33 ms gives 1000 / 33 = 30.
    const int framesPerSecond = 1000 / m_job.framePeriod;
    for (ExportParam& p : m_job.params) {
        SlideThemeParam param { p.id, int32_t(p.bytes.size()), p.bytes.data() };
        theme->SetParam(&param);
    }

    CWaveOutPlayer music;
    std::vector<uint8_t> second;
    if (!m_job.musicPath.empty() && music.Open(m_job.musicPath, 1))
        second.resize(size_t(music.GetFormat()->nAvgBytesPerSec));

    if (!exporter->Begin())
        return fail();

    int frames = 0;
    size_t fill = 0;
    // Without a music path, or when the file does not open, the buffer stays empty and the audio
    // loop below is never entered.
    bool musicOk = !second.empty();
    while (m_running) {
        const int percent = theme->RenderFrame();
        // 100 only once the file is complete: the dialog closes on it.
        m_percent = std::min(percent, 99);
        ++frames;
        if (exporter->GetError() != ExportError::None) {
            exporter->End();
            return fail();
        }
        while (musicOk && frames >= framesPerSecond) {
            void* data = nullptr;
            int length = 0;
            const int rc = music.ReadBlock(&data, &length);
            if (rc < 0 || length < 0) {
                // Music that cannot be read further leaves the rest of the video silent.
                musicOk = false;
                break;
            }
            const auto* bytes = static_cast<const uint8_t*>(data);
            size_t left = size_t(length);
            while (left > 0) {
                // Blocks of any length are regrouped into whole seconds. With 176400 bytes per
                // second and blocks of 50000, the fourth block gives 26400 bytes to complete the
                // second, and its other 23600 start the next one.
                const size_t take = std::min(left, second.size() - fill);
                std::memcpy(second.data() + fill, bytes, take);
                fill += take;
                bytes += take;
                left -= take;
                if (fill == second.size()) {
                    exporter->OnData(second.data(), int(second.size()), IZPEDataCallBack::kAudio);
                    fill = 0;
                    // Subtracting keeps the surplus frames; a block longer than a second can take
                    // the count below zero, and reading then pauses until the video catches up.
                    frames -= framesPerSecond;
                }
            }
            if (exporter->GetError() != ExportError::None) {
                exporter->End();
                return fail();
            }
        }
        Notify(kMsgExportProgress);
        if (percent >= 100) {
            // End completes the file and can itself fail, so the error is read again before 100 is
            // reported.
            exporter->End();
            if (exporter->GetError() != ExportError::None)
                return fail();
            m_percent = 100;
            Notify(kMsgExportProgress);
            Notify(kMsgExportFinished);
            return;
        }
        std::this_thread::yield();
    }
    // Reached when m_running was cleared: the exporter is closed, but no finished message is
    // posted.
    exporter->End();
}

} // namespace slideshow

} // namespace viewer
