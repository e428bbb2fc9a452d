#pragma once

// The photo-edit window's interfaces for the side-bar panels, the side bar's buttons and the
// canvas tools: rotation, colour, sharpness, filters, history, frames, stickers, resize, red-eye,
// the tool layer and the crop panel. A panel previews (shown, not recorded), then applies (one
// undo step) or cancels (the picture before the preview comes back). Every operation acts on the
// shown canvas and does nothing without one. Taken from UIInterfaceMgr each time.

#include "Action/EditActions.h"
#include "wintypes.h"

#include <string>
#include <vector>

namespace editor {

class CCutProperty;

class IImageRotate {
public:
    virtual ~IImageRotate() = default;
    virtual void PreviewRotate(const std::vector<RotationStep>& steps) = 0;
    virtual void ApplyRotate() = 0;
    virtual void CancelRotate() = 0;
};

class IImageHue {
public:
    virtual ~IImageHue() = default;
    virtual void PreviewHue(const std::vector<HueStep>& steps) = 0;
    virtual void ApplyHue() = 0;
    virtual void CancelHue() = 0;
};

class IImageSharpness {
public:
    virtual ~IImageSharpness() = default;
    virtual void PreviewSharpen(int value) = 0;
    virtual void ApplySharpen() = 0;
    virtual void CancelSharpen() = 0;
};

// The effect-filter panel: twelve filters with a slider (sepia and invert without) and the
// camera presets 213 to 228.
class IImageEffectFilter {
public:
    virtual ~IImageEffectFilter() = default;
    virtual void PreviewPencilSketch(int value) = 0;
    virtual void PreviewMosaic(int value) = 0;
    virtual void PreviewNoise(int value) = 0;
    virtual void PreviewWarm(int value) = 0;
    virtual void PreviewSoftFocus(int value) = 0;
    virtual void PreviewEmphasis(int value) = 0;
    virtual void PreviewZoomBlur(int value) = 0;
    virtual void PreviewPoster(int value) = 0;
    virtual void PreviewLomo(int value) = 0;
    virtual void PreviewGreyScale(int value) = 0;
    virtual void PreviewSepia() = 0;
    virtual void PreviewInvert() = 0;
    virtual void ApplyFilter() = 0;
    virtual void CancelFilter() = 0;
    virtual void PreviewCameraPreset(int effectId) = 0;
};

// The side bar's undo, redo and revert buttons and the edit window's keys.
class IImageHistory {
public:
    virtual ~IImageHistory() = default;
    virtual void Undo() = 0;
    virtual void Redo() = 0;
    // Asks first; the listeners hear of it whatever the answer.
    virtual void RestoreOriginal() = 0;
    // The editor's save command.
    virtual void SaveCurrent() = 0;
};

// A frame of the frame panel: its number and the asset folder of its pieces ("" = no frame).
struct FrameItem {
    uint32_t frameId { 0 };
    std::u16string folderPath;
};

class IImageFrame {
public:
    virtual ~IImageFrame() = default;
    // An empty folder cancels.
    virtual void PreviewFrame(const FrameItem& item) = 0;
    virtual void ApplyFrame(const FrameItem& item) = 0;
    virtual void CancelFrame() = 0;
};

class ISticker {
public:
    virtual ~ISticker() = default;
    // A new sticker shape with the image of the file (or asset) path.
    virtual void AddSticker(const std::u16string& path) = 0;
    // The current sticker shape gets the image.
    virtual void ReplaceSticker(const std::u16string& path) = 0;
    virtual void ApplySticker() = 0;
    virtual void CancelSticker() = 0;
};

// The resize and crop panels.
class IImageResize {
public:
    virtual ~IImageResize() = default;
    virtual void ResizeTo(SIZE size, uint32_t preset) = 0;
    virtual void ResizeByPercent(int percent) = 0;
    // (0, 0) without a canvas.
    virtual SIZE GetImageSize() = 0;
    // The other side for the shown photo's ratio: the height from the width, or the width from
    // the height when widthFromHeight is set. Unchanged without a canvas.
    virtual SIZE KeepAspect(int width, int height, bool widthFromHeight) = 0;
};

// The red-eye panel and the red-eye marking tool.
class IRemoveRedEye {
public:
    virtual ~IRemoveRedEye() = default;
    virtual void StartRedEyeTool(int radius) = 0;
    virtual void StopRedEyeTool() = 0;
    virtual void SetRedEyeRadius(int radius) = 0;
    virtual void ApplyRedEye() = 0;
    // Called by the tool when the user marks an eye.
    virtual void PreviewRedEye() = 0;
    virtual void CancelRedEye() = 0;
};

class IToolLayerController {
public:
    virtual ~IToolLayerController() = default;
    // The canvas drops its tool shapes; the top toolbar hides the selection size.
    virtual void ClearTools() = 0;
};

// The crop panel's settings, carried by its controller with the crop property it keeps.
class ICutUiToWorkspaceEvent {
public:
    virtual ~ICutUiToWorkspaceEvent() = default;
    virtual void SetCropPercent(CCutProperty& property, int percent) = 0;
    virtual void SetCropRatio(CCutProperty& property) = 0;
    virtual void SetCropSize(CCutProperty& property) = 0;
    virtual void SetCropWidth(CCutProperty& property) = 0;
    virtual void SetCropHeight(CCutProperty& property) = 0;
    virtual void ApplyCrop(CCutProperty& property) = 0;
};

} // namespace editor
