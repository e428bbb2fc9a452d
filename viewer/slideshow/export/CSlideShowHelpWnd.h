#pragma once

// Renders a video export: a thread of its own creates a second instance of the live theme with
// the exporter as its export sink, renders every frame as fast as it can, feeds the exporter
// one second of music per 30 frames and reports the theme's percent done. The frames are drawn
// off screen at the exporter's frame size; no window is involved.

#include "slideshow/export/IZPEExport.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace viewer {

namespace slideshow {

class IZPEPhotoResouce;

// A theme parameter copied by value: the live theme is gone while the export renders.
struct ExportParam {
    int32_t id { 0 };
    std::vector<uint8_t> bytes;
};

struct ExportJob {
    int themeId { 0 };
    // Empty: no music.
    std::u16string musicPath;
    // Null: the export thread walks the show's photo list with a resource of its own.
    IZPEPhotoResouce* photoSource { nullptr };
    IZPEExport* exporter { nullptr };
    int framePeriod { 33 };
    std::vector<ExportParam> params;
};

class CSlideShowHelpWnd final : public IZPEProgress {
public:
    static CSlideShowHelpWnd& GetInstance(HWND owner);

    int GetProgress() override { return m_percent; }
    void SetNotifyWindow(HWND window) override { m_notify = window; }
    int Finish() override { return 0; }
    bool Failed() override { return m_failed; }

    // Stops a running export, then starts the job on the export thread.
    void StartExport(ExportJob job);
    // Ends the export thread (it finishes its frame and closes the exporter) and waits for it.
    void StopExport();
    bool IsRunning() const { return m_thread.joinable(); }
    // The render size the last job asked of the exporter.
    SIZE FrameSize() const { return m_frameSize; }

    ~CSlideShowHelpWnd() override;

private:
    CSlideShowHelpWnd() = default;
    void Run();
    void Notify(UINT message);

    HWND m_owner { nullptr };
    std::atomic<int> m_percent { 0 };
    std::atomic<HWND> m_notify { nullptr };
    std::atomic<bool> m_running { false };
    std::atomic<bool> m_failed { false };
    std::thread m_thread;
    ExportJob m_job;
    SIZE m_frameSize {};
};

} // namespace slideshow

} // namespace viewer
