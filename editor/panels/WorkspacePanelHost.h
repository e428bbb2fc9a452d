#pragma once

// The panels' interfaces over the editor's canvas, for the photo-edit window to register with
// PanelHub: previews run as unrecorded steps of the current canvas, OK records the last
// preview, cancel drops it. Previews run synchronously on the caller's (UI) thread.
//
// What needs the canvas tools (crop frame, stickers, red-eye marker, figures) is answered with
// null: those panels then do nothing.

#include "PanelInterfaces.h"

#include <functional>
#include <vector>

namespace editor {
class CWorkspace;
class IWorkspaceAction;
} // namespace editor

namespace editor::panels {

class WorkspacePanelHost : public IPanelHost,
                           public IImageEditWindow,
                           public IImageResize,
                           public IImageRotate,
                           public IImageHue,
                           public IImageSharpness,
                           public IImageEffectFilter,
                           public IImageFrame {
public:
    // `current` answers the canvas now shown, or null.
    explicit WorkspacePanelHost(std::function<CWorkspace*()> current) : m_current(std::move(current)) { }

    IImageEditWindow* GetImageEditWindow() override { return this; }
    IImageResize* GetImageResize() override { return this; }
    IImageRotate* GetImageRotate() override { return this; }
    IImageHue* GetImageHue() override { return this; }
    IImageSharpness* GetImageSharpness() override { return this; }
    IImageEffectFilter* GetImageEffectFilter() override { return this; }
    IImageFrame* GetImageFrame() override { return this; }

    // What the window tells its listeners.
    void NotifyImageLoading();
    void NotifyImageLoaded(const ImageFileInfo& info);
    void NotifyUndo();
    void NotifyRedo();
    void NotifyOriginalRestored();
    size_t ListenerCount() const { return m_listeners.size(); }

    void AddListener(IImageEditWindowListener* listener) override;
    void RemoveListener(IImageEditWindowListener* listener) override;
    void FitToWindow() override;

    bool ResizeByPercent(int percent) override;
    bool ResizeTo(SIZE size, int preset) override;
    SIZE GetImageSize() override;
    SIZE GetProportionalSize(int width, int height, bool byHeight) override;

    void Rotate(const std::vector<RotateStep>& steps) override;
    void ApplyRotate() override { Apply(); }
    void CancelRotate() override { Cancel(); }

    void ChangeHue(const std::vector<HueAdjustment>& adjustments) override;
    void ApplyHue() override { Apply(); }
    void CancelHue() override { Cancel(); }

    void Sharpen(int level) override { PreviewLevel(107, level); }
    void ApplySharpness() override { Apply(); }
    void CancelSharpness() override { Cancel(); }

    void ApplyPencilSketch(int level) override { PreviewLevel(201, level); }
    void ApplyMosaic(int level) override { PreviewLevel(202, level); }
    void ApplyNoise(int level) override { PreviewLevel(203, level); }
    void ApplyWarm(int level) override { PreviewLevel(204, level); }
    void ApplySoftFocus(int level) override { PreviewLevel(205, level); }
    void ApplyEmphasis(int level) override { PreviewLevel(206, level); }
    void ApplyZoomBlur(int level) override { PreviewLevel(207, level); }
    void ApplyPoster(int level) override { PreviewLevel(208, level); }
    void ApplyLomo(int level) override { PreviewLevel(209, level); }
    void ApplyGreyScale(int level) override { PreviewLevel(210, level); }
    void ApplySepia() override { PreviewLevel(211, 0); }
    void ApplyInvert() override { PreviewLevel(212, 0); }
    void ApplyCameraFilter(int effectId) override { PreviewLevel(effectId, 0); }
    void ApplyFilter() override { Apply(); }
    void CancelFilter() override { Cancel(); }

    void PreviewFrame(const ImageItemInfo& item) override;
    void ApplyFrame(const ImageItemInfo& item) override;
    void CancelFrame() override { Cancel(); }

private:
    // Drops any preview, then shows the effect of `id` at `level` unrecorded; a level its
    // property refuses shows nothing.
    void PreviewLevel(int id, int level);
    void Run(IWorkspaceAction& action, bool record);
    void Apply();
    void Cancel();
    template <typename Notify>
    void Tell(Notify notify);

    std::function<CWorkspace*()> m_current;
    std::vector<IImageEditWindowListener*> m_listeners;
};

} // namespace editor::panels
