#pragma once

// The page image object: the photo an image layer shows. It holds the content and the
// decoded bitmap (shared with the cache manager), the fit kind and scale the layer lays the
// photo out with, the photo's full size as shown, and an animated photo's player.
//
// Bitmaps come decoded to fit the view first; when a zoom shows the photo larger than the
// bitmap holds, the full resolution is decoded (EnsureResolution).

#include "content/bitmap/BitmapPtr.h"
#include "content/folders/ContentRefPtr.h"
#include "content/folders/IZPContentBase.h"
#include "imageview/page/CZPVAnimation.h"
#include "wintypes.h"

#include <functional>
#include <memory>
#include <string>

namespace content { class CLTImageProcessor; }
namespace viewer {

class CVirtualViewLayer;

} // namespace viewer

namespace suitelists { class CZPCacheManager; }
namespace content { class IZPContentBase; }

namespace viewer {

class CZPVImageObj {
public:
    // Timer ids of the animation of the main and second layer of a page.
    static constexpr UINT_PTR kAnimationTimerBase = 3369;
    static constexpr int kRotateLeft = 1;

    CZPVImageObj(CVirtualViewLayer* layer, suitelists::CZPCacheManager* loader)
        : m_layer(layer)
        , m_loader(loader)
    {
    }
    ~CZPVImageObj();
    CZPVImageObj(const CZPVImageObj&) = delete;
    CZPVImageObj& operator=(const CZPVImageObj&) = delete;

    // Back to no photo (keeps colours and the loader).
    void Reset();
    // The cache manager of the source the next content comes from (the folder's or the TIFF
    // page strip's).
    void SetLoader(suitelists::CZPCacheManager* loader) { m_loader = loader; }
    // Shows a content; takes its bitmap at once when the cache manager holds it (answer 1).
    int SetContent(int index, content::IZPContentBase* content, int fitKind, double scale);
    // A bitmap the cache manager delivered for the index; a null bitmap changes nothing.
    void SetBitmap(int index, const content::BitmapPtr& bitmap);
    // Lets go of the bitmap (both holders).
    void DropBitmap();

    int GetIndex() const { return m_index; }
    content::IZPContentBase* GetContent() const { return m_content.Get(); }
    const content::BitmapPtr& GetBitmap() const { return m_bitmap; }
    bool HasPhoto() const { return m_bitmap != nullptr; }
    // The shown file cannot be written (or is not a plain file, as a photo in an archive).
    bool IsReadOnly() const;
    // The content's own read-only flag, as told to the control when the bitmap came.
    int GetContentReadOnly() const { return m_contentReadOnly; }
    const std::u16string& GetFilePath() const { return m_path; }
    // The shown file was renamed.
    void SetFilePath(const std::u16string& path) { m_path = path; }
    int GetFitKind() const { return m_fitKind; }
    void SetFitKind(int kind) { m_fitKind = kind; }
    double GetScale() const { return m_scale; }
    void SetScale(double scale) { m_scale = scale; }
    // The photo's size as shown (orientation applied) at full resolution; 0 without one.
    int PhotoWidth() const { return m_photoWidth; }
    int PhotoHeight() const { return m_photoHeight; }
    // True while the bitmap holds fewer pixels than the full photo.
    bool IsReduced() const;
    // Decodes the full resolution when the scale shows more pixels than the bitmap holds.
    bool EnsureResolution();

    // Paints the photo stretched onto dest, clipped to clip (layer coordinates of the DC).
    void Draw(HDC dc, const RECT& dest, const RECT& clip, int quality) const;
    // The whole photo scaled into dest, unclipped and in the best quality whatever the state (an
    // animation at its current frame): the minimap's thumbnail is made this way.
    void DrawWhole(HDC dc, const RECT& dest) const;

    int RotateFile(int direction);
    int FlipFile(int direction);
    int TakeRotated() { return std::exchange(m_rotated, 0); }

    bool IsAnimated() const { return m_animation != nullptr; }
    void StartAnimation(HWND host, UINT_PTR timerId);
    void StopAnimation();
    // A timer tick of the animation; true when a new frame is to be shown.
    bool OnAnimationTimer();
    const CZPVAnimation* GetAnimation() const { return m_animation.get(); }
    // A selection is being drawn (on) or ended (off). With `mayPause` an animation stops at
    // its frame while the selection is drawn, and goes on when it ends with `mayPause`; ended
    // without it (a selection was made), the frame stays.
    void SetSelecting(int on, int mayPause);
    int IsSelecting() const { return m_selecting; }
    int IsPausedForSelection() const { return m_paused; }

    // The colour transparent parts of a still photo are flattened onto (0xB1B1B1 until set).
    void SetBackgroundColour(COLORREF colour);
    COLORREF GetBackgroundColour() const { return m_background; }
    static constexpr COLORREF kDefaultBackground = 0xB1B1B1;
    void SetAutoRotate(int value) { m_autoRotate = value; }
    // While the photo is panned or its window resized an animation waits at its frame (the
    // first tick stops it) and goes on when that ends; a still photo is then drawn again in
    // full quality. Nothing happens without a bitmap.
    void SetPanning(int on);
    int IsPanning() const { return m_panning; }
    void SetResizing(int on);
    int IsResizing() const { return m_resizing; }
    // A zoom laid the photo out anew: the layer's scroll ranges follow the photo's size at once,
    // and an animation skips the frame that was due for the old size. Zooming to a selection
    // ends it.
    void SetZoomLayout(int on);
    int IsZoomLayout() const { return m_zoomLayout; }
    // A second layout of the same photo: the scroll ranges follow its size at once and an
    // animation skips the frame that was due, as after a zoom, without a full redraw.
    void SetSecondLayout(int on);
    int IsSecondLayout() const { return m_secondLayout; }
    int IsBusy() const { return m_busy; }
    // Pages of the shown file (a multi-page TIFF has several, a plain photo 1); 0 for a page
    // of such a file, an archive entry, or before a content is shown.
    int GetPageCount() const { return m_pageCount; }

private:
    void TakeBitmap(int index, const content::BitmapPtr& bitmap);
    int TransformFile(const std::function<int(content::CLTImageProcessor&)>& transform);
    void MeasurePhoto();
    // Has the bitmap keep an opaque copy over the background colour (transparent photos only).
    void FlattenTransparency();
    void ReadPageCount();
    // Tells the control whether the shown file is read-only (command 86).
    void ReportReadOnly();
    // The animation's timer stops or runs again (not while paused for a selection).
    void HaltAnimation();
    void ResumeAnimation();

    CVirtualViewLayer* m_layer;
    suitelists::CZPCacheManager* m_loader;
    int m_index { -1 };
    content::ContentRefPtr<content::IZPContentBase> m_content;
    content::BitmapPtr m_bitmap;
    std::u16string m_path;
    int m_fitKind { -1 };
    double m_scale { 0.0 };
    int m_photoWidth { 0 };
    int m_photoHeight { 0 };
    int m_rotated { 0 };
    int m_busy { 0 };
    int m_panning { 0 };
    int m_selecting { 0 };
    int m_paused { 0 };
    int m_resizing { 0 };
    int m_zoomLayout { 0 };
    int m_secondLayout { 0 };
    int m_contentReadOnly { 0 };
    // The animation was stopped for a state and waits for it to end.
    int m_restart { 1 };
    int m_pageCount { 0 };
    int m_autoRotate { 1 };
    COLORREF m_background { kDefaultBackground };
    std::unique_ptr<CZPVAnimation> m_animation;
    HWND m_animationHost { nullptr };
    UINT_PTR m_animationTimer { 0 };
};

} // namespace viewer
