#pragma once

// The page-view content of the image view, full-screen and slideshow windows, as the control
// drives it. The windows that host page views implement it.

#include "wintypes.h"

#include <string>

namespace content { class CZPFolder; }
namespace content { class IZPContentBase; }

namespace viewer {

// A page layer's view state, carried between the image view and full screen: its fit kind and
// zoom, and its two scroll records (minimum, maximum, page, position), horizontal first.
struct LayerViewState {
    int fitKind { 0 };
    double zoom { 0 };
    int scroll[2][4] {};
};

class IImageViewContent {
public:
    virtual ~IImageViewContent() = default;

    virtual content::CZPFolder* GetFirstFolder() = 0;
    virtual void SetFolder(content::CZPFolder* folder, int source) = 0;
    virtual void SetCurrentSource(int source) = 0;
    virtual void ShowContent(int index, int redraw, int notify) = 0;
    virtual void ShowNext(int redraw) = 0;
    virtual void ShowPrev(int redraw) = 0;
    virtual void ShowFirst() = 0;
    virtual void ShowLast() = 0;
    virtual int GetSelectedIndex() = 0;
    virtual int GetLeftIndex() = 0;
    virtual int GetMode() = 0;
    virtual void SetMode(int mode) = 0;
    virtual void SetCancelFlag(int flag) = 0;
    virtual void DropSelectedBitmap() = 0;
    virtual void SetLoadWhileHidden(int flag, int index) = 0;
    virtual void SetZoom(int fitKind, double zoom, int allLayers) = 0;
    virtual void ApplyQualitySetting() = 0;
    virtual void* GetSelectedLayer() = 0;
    virtual void SelectLayer(void* layer, int notify) = 0;
    virtual void OnLayerPannable(void* layer, int pannable) = 0;
    virtual int IsLargerThanView() = 0;
    virtual void Rotate(int direction) = 0;
    virtual void Flip(int direction) = 0;
    virtual void SetSelectionMode(int sizeMode) = 0;
    // The photo shown, with a reference the caller releases; null when none.
    virtual content::IZPContentBase* GetCurrentContent() = 0;
    // The selected layer's file path, empty without one.
    virtual std::u16string GetCurrentFilePath() = 0;
    // The selected layer's selection in the photo's pixels (upright, full size), empty
    // without one.
    virtual RECT GetPhotoSelection() = 0;
    // The scale the selected layer shows its photo at (1 is full size), 0 without a photo.
    virtual double GetShownScale() = 0;
    // Scrolls a photo larger than the view by the distance in pixels.
    virtual void ScrollBy(int dx, int dy) = 0;
    // One zoom step in (direction 1) or out (-1) of the page view; `fine` steps by 2 points.
    virtual void ZoomStep(int direction, int fine) = 0;
    // Asks the cache manager again for the photos around the one shown (-1), or for every
    // photo of the folder at once (another index). Contents that load nothing ignore it.
    virtual void Prefetch(int /*index*/) { }
    // The view state of the main layer (0) or the second layer (1); false without that layer or
    // its photo. Setting it puts the fit kind and zoom back and, for the kept zoom (-6), the
    // scroll position (clamped to the layer's range).
    virtual bool GetLayerViewState(int /*layer*/, LayerViewState& /*state*/) { return false; }
    virtual void SetLayerViewState(int /*layer*/, const LayerViewState& /*state*/) { }
    virtual void RaiseZoomChanged() = 0;
    virtual void RaiseLayerChanged() = 0;
    // The selected layer's tools: the kind of the current tool (1 normal, 2 select, 3 panning),
    // 0 without a layer that has tools. Setting one answers false without such a layer.
    virtual int GetCurrentToolKind() { return 0; }
    virtual bool SetCurrentTool(int /*kind*/) { return false; }
    // The selected layer's selection becomes the whole photo (all) or none; false without tools.
    virtual bool SelectWholePhoto(int /*all*/) { return false; }
};

} // namespace viewer
