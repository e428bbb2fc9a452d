#pragma once

// What the six 2D themes share: the frame surface, the frame cycle of hold, title card and
// transition, the percent step, the title card, drawing with an opacity and handing each
// frame to the export sink. Each theme gives its transition's drawing and length.

#include "slideshow/themes/CZPESlideTheme.h"
#include "slideshow/themes/GdiFrameSurface.h"

#include <memory>

namespace viewer {

namespace slideshow {

class GdiSlideTheme : public CZPESlideTheme {
public:
    static constexpr int kTitleFrames = 40;
    static constexpr char16_t kTitleText[] = u"Fade In Fade Out";
    static constexpr char16_t kTitleFace[] = u"Comic Sans MS";

    int Init(const SlideThemeInit& init) override;
    // Safe to repeat: the factory releases a theme again before it deletes it.
    int Release() override;
    int RenderFrame() override;

    // The title card's font cell height for an output height.
    static int TitleFontHeight(int outputHeight) { return outputHeight * 120 / 1080; }
    // The title text's green level in title frame c (0..39).
    static int TitleGreen(int c) { return c < 20 ? 255 : (40 - c) * 12; }

    bool HasTitleCard() const { return m_titleFlag; }
    int PercentDone() const { return m_percentDone; }
    int TransitionFrame() const { return m_transitionFrames; }
    bool Holding() const { return m_hold != 0; }
    int HoldFrames() const { return m_holdFrames; }
    bool FirstPhoto() const { return m_firstPhoto != 0; }
    const GdiFrameSurface& Frame() const { return m_frame; }
    static Gdiplus::ColorMatrix IdentityColorMatrix();

protected:
    // The index of the transition's last frame (frames are 0..last).
    virtual int LastTransitionFrame() const = 0;
    virtual void DrawTransitionFrame(int k) = 0;
    virtual void LoadNextPhotos() = 0;
    // Surfaces beyond the frame (made after it) and what Release frees before it.
    virtual bool CreateExtraSurfaces() { return true; }
    virtual void ReleaseContent() { }
    virtual void ReleaseExtraSurfaces() { }
    // After the end of a transition has loaded the next photos.
    virtual void AfterTransition() { }

    // Percent done = pending percent; pending = current index x 100 / count (0 without photos).
    void PercentStep();
    // After a change of photos (not the first): hold the new photo from frame 0.
    void StartHold();
    void DrawTitleCard(int c);
    // The image from the whole of itself into `dest` with alpha scaled by `opacity`.
    void DrawWithOpacity(Gdiplus::Image* image, const Gdiplus::Rect& dest, double opacity);
    void CopyFrameToOutput();
    void HandFrameToSink();
    // The decoded image of a resource call (the theme owns it); null without a resource.
    std::unique_ptr<Gdiplus::Image> LoadCurrentImage();
    std::unique_ptr<Gdiplus::Image> LoadNextImage();
    static bool IsDrawable(Gdiplus::Image* image);

    GdiFrameSurface m_frame;
    int m_titleFrames { 0 };
    bool m_titleFlag { false };
};

// The themes that show two photos at a time (Dissolve, Carousel, Stripe): the photo being
// left and the photo coming in. The photo being left is the one that came in last time, kept
// with its fitted copy while the walk still stands on it; only the incoming one is decoded.
class GdiPairTheme : public GdiSlideTheme {
protected:
    void LoadNextPhotos() override;
    void ReleaseContent() override;
    // The percent step, then the pair (the next photo only at the first).
    void LoadPair();
    // The photo drawn once at the size of `at`, so each frame of a transition only places and
    // mixes it rather than scaling the whole photo again; the photo itself when that fails.
    Gdiplus::Image* FittedNext(const Gdiplus::Rect& at) { return Fitted(m_next.get(), at, m_nextFitted); }
    Gdiplus::Image* FittedCurrent(const Gdiplus::Rect& at) { return Fitted(m_current.get(), at, m_currentFitted); }

    std::unique_ptr<Gdiplus::Image> m_current;
    std::unique_ptr<Gdiplus::Image> m_next;

private:
    static Gdiplus::Image* Fitted(Gdiplus::Image* photo, const Gdiplus::Rect& at, std::unique_ptr<Gdiplus::Bitmap>& copy);

    std::unique_ptr<Gdiplus::Bitmap> m_currentFitted;
    std::unique_ptr<Gdiplus::Bitmap> m_nextFitted;
    // Where the walk stood when `m_next` was decoded.
    int m_nextIndex { 0 };
};

} // namespace slideshow

} // namespace viewer
