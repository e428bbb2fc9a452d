#pragma once

// Saving the running show: the target from the save dialog, the exporter by the file's
// extension (".WMV" a video, ".EXE" a self-running program), its settings from the show, the
// export under the progress dialog, and the clean-up. Failures are told to the user and leave
// no partial file behind.

#include "slideshow/export/IZPEExport.h"
#include "slideshow/themes/IZPESlideTheme.h"

#include <functional>
#include <string>

namespace viewer {

namespace slideshow {

struct SlideSaveRequest;

// What the flow needs from the live show and the user; the page fills it, tests fake it.
struct SaveFlowHost {
    int themeId { 10 };
    int framesPerPhoto { 90 };
    bool musicOn { false };
    std::u16string musicPath;
    // The folder of the program (where the player program lies).
    std::u16string programFolder;
    // The show's photo source, also asked for the theme art.
    IZPEPhotoResouce* photoSource { nullptr };
    std::function<INT_PTR(SlideSaveRequest*)> askTarget;
    std::function<INT_PTR(IZPEProgress*)> showProgress;
    std::function<void(const std::u16string&)> tellFailure;
    // Stops the live show (and pauses its music) before the export; restarts it after.
    std::function<void()> stopShow;
    std::function<void()> restartShow;
};

enum class SaveOutcome {
    NotSaved, // cancelled, or no exporter for the type: the live show was not touched
    Saved,
    Cancelled, // the progress dialog was closed: the target is gone
    Failed, // told to the user: the target is gone
};

class SlideSaveFlow {
public:
    // The player program bundled into a self-running show, beside the viewer.
    static constexpr char16_t kPlayerName[] = u"kelvoshow-player";
    static constexpr int kVideoRenderWidth = 720;
    static constexpr int kVideoRenderHeight = 576;
    static constexpr int kPhotoFlyTheme = 6;
    static constexpr int kFramePeriod = 33;

    explicit SlideSaveFlow(SaveFlowHost host);
    SaveOutcome Run();

    // The registry name for a target path's extension ("WMV FILE", "EXE FILE", or the
    // extension itself, which names no exporter).
    static std::u16string ExporterNameFor(const std::u16string& path);
    // What the user is told for a job that stopped.
    static std::u16string FailureText(ExportError error);

    // The target as the exporter wrote it (after its extension was set).
    const std::u16string& WrittenPath() const { return m_written; }

private:
    void FillBlocks(ExportSettings& settings, const SlideSaveRequest& request, bool& video);
    void RemoveArtFiles();

    SaveFlowHost m_host;
    // The theme's parameter 1 as the self-running show carries it; kept for the whole job.
    int32_t m_framesPerPhoto { 0 };
    SlideThemeParam m_framesParam {};
    std::u16string m_written;
    std::string m_artFolder;
    std::vector<std::u16string> m_artFiles;
};

} // namespace slideshow

} // namespace viewer
