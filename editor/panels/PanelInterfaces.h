#pragma once

// What the side-bar panels ask of the photo-edit window. The window implements these; the
// panels reach them through PanelHub at the moment of use and do nothing when one is missing.

#include "wingdi.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace editor::panels {

// Posted to a content panel: wParam 1 it became the open item of the shown tab, 0 it stopped
// being so; lParam 1 the user clicked an item title.
constexpr UINT WM_PANEL_ACTIVATE = 6274;

struct ImageFileInfo {
    std::u16string path;
    int width { 0 };
    int height { 0 };
};

class IImageEditWindowListener {
public:
    virtual ~IImageEditWindowListener() = default;
    virtual void OnImageLoading() { }
    virtual void OnImageLoaded(const ImageFileInfo&) { }
    virtual void OnEditModeChanged(int) { }
    virtual void OnRedo() { }
    virtual void OnUndo() { }
    virtual void OnOriginalRestored() { }
};

class IImageEditWindow {
public:
    virtual ~IImageEditWindow() = default;
    virtual void AddListener(IImageEditWindowListener* listener) = 0;
    virtual void RemoveListener(IImageEditWindowListener* listener) = 0;
    virtual void FitToWindow() = 0;
};

class IImageResize {
public:
    virtual ~IImageResize() = default;
    virtual bool ResizeByPercent(int percent) = 0;
    // `preset` is the resize panel's preset id, kept by the recorded step.
    virtual bool ResizeTo(SIZE size, int preset) = 0;
    virtual SIZE GetImageSize() = 0;
    // (height × W ÷ H, height) by height, else (width, width × H ÷ W); truncated.
    virtual SIZE GetProportionalSize(int width, int height, bool byHeight) = 0;
};

// One step of the rotate panel; only kind 5 uses angle, colour and fill.
struct RotateStep {
    double angle { 0 };
    COLORREF colour { RGB(255, 255, 255) };
    int fill { 0 };
    int kind { 0 };
    bool operator==(const RotateStep&) const = default;
};

class IImageRotate {
public:
    virtual ~IImageRotate() = default;
    virtual void Rotate(const std::vector<RotateStep>& steps) = 0;
    virtual void ApplyRotate() = 0;
    virtual void CancelRotate() = 0;
};

// (value, kind): 1 brightness, 2 level, 3 contrast, 4 saturation, 5 colour temperature.
using HueAdjustment = std::pair<int, int>;

class IImageHue {
public:
    virtual ~IImageHue() = default;
    virtual void ChangeHue(const std::vector<HueAdjustment>& adjustments) = 0;
    virtual void ApplyHue() = 0;
    virtual void CancelHue() = 0;
};

class IImageSharpness {
public:
    virtual ~IImageSharpness() = default;
    virtual void Sharpen(int level) = 0;
    virtual void ApplySharpness() = 0;
    virtual void CancelSharpness() = 0;
};

class IImageEffectFilter {
public:
    virtual ~IImageEffectFilter() = default;
    // Effects 201 to 212; the ten with a level take it, sepia and invert none.
    virtual void ApplyPencilSketch(int level) = 0;
    virtual void ApplyMosaic(int level) = 0;
    virtual void ApplyNoise(int level) = 0;
    virtual void ApplyWarm(int level) = 0;
    virtual void ApplySoftFocus(int level) = 0;
    virtual void ApplyEmphasis(int level) = 0;
    virtual void ApplyZoomBlur(int level) = 0;
    virtual void ApplyPoster(int level) = 0;
    virtual void ApplyLomo(int level) = 0;
    virtual void ApplyGreyScale(int level) = 0;
    virtual void ApplySepia() = 0;
    virtual void ApplyInvert() = 0;
    virtual void ApplyCameraFilter(int effectId) = 0;
    virtual void ApplyFilter() = 0;
    virtual void CancelFilter() = 0;
};

// A grid cell's description as the panels hand it over.
struct ImageItemInfo {
    int kind { 0 };
    int value { 0 };
    int id { 0 };
    std::u16string picture;
    std::u16string label;
    std::u16string text;
};

class IImageFrame {
public:
    virtual ~IImageFrame() = default;
    // An item with an empty `text` (the frame folder) cancels the preview.
    virtual void PreviewFrame(const ImageItemInfo& item) = 0;
    virtual void ApplyFrame(const ImageItemInfo& item) = 0;
    virtual void CancelFrame() = 0;
};

class ISticker {
public:
    virtual ~ISticker() = default;
    virtual void AddSticker(const std::u16string& path) = 0;
    virtual void ApplySticker() = 0;
    virtual void CancelSticker() = 0;
};

class IRemoveRedEye {
public:
    virtual ~IRemoveRedEye() = default;
    virtual void StartRedEye(int radius) = 0;
    virtual void StopRedEye() = 0;
    virtual void SetRedEyeSize(int radius) = 0;
    virtual void ApplyRedEye() = 0;
    virtual void PreviewRedEye() = 0;
    virtual void CancelRedEye() = 0;
};

class IToolLayerController {
public:
    virtual ~IToolLayerController() = default;
    virtual void ClearToolLayer() = 0;
};

// The crop frame's size as the canvas changes it, told to the crop panel.
class IWorkspaceToCutUi {
public:
    virtual ~IWorkspaceToCutUi() = default;
    virtual void OnCutSizeChanged(int width, int height) = 0;
};

class IWorkspaceToCutUiInterface {
public:
    virtual ~IWorkspaceToCutUiInterface() = default;
    virtual void SetCutUi(IWorkspaceToCutUi* panel) = 0;
};

class ICutUiToWorkspaceInterface {
public:
    virtual ~ICutUiToWorkspaceInterface() = default;
    virtual void StartCut(int percent) = 0;
    virtual void SetCutRatio(int presetId) = 0;
    virtual void SetCutSize(int width, int height) = 0;
    virtual void SetCutWidth(int width) = 0;
    virtual void SetCutHeight(int height) = 0;
    virtual void ApplyCut() = 0;
};

// The photo-edit window as the panels see it: each getter answers the live interface or null.
class IPanelHost {
public:
    virtual ~IPanelHost() = default;
    virtual IImageEditWindow* GetImageEditWindow() { return nullptr; }
    virtual IImageResize* GetImageResize() { return nullptr; }
    virtual IImageRotate* GetImageRotate() { return nullptr; }
    virtual IImageHue* GetImageHue() { return nullptr; }
    virtual IImageSharpness* GetImageSharpness() { return nullptr; }
    virtual IImageEffectFilter* GetImageEffectFilter() { return nullptr; }
    virtual IImageFrame* GetImageFrame() { return nullptr; }
    virtual ISticker* GetSticker() { return nullptr; }
    virtual IRemoveRedEye* GetRemoveRedEye() { return nullptr; }
    virtual IToolLayerController* GetToolLayerController() { return nullptr; }
    virtual ICutUiToWorkspaceInterface* GetCutUiToWorkspace() { return nullptr; }
    virtual IWorkspaceToCutUiInterface* GetWorkspaceToCutUi() { return nullptr; }
};

// Where the click statistics of the panels go (kind, entry index).
class IClickStatistics {
public:
    virtual ~IClickStatistics() = default;
    virtual void Send(int kind, int index) = 0;
};

} // namespace editor::panels
