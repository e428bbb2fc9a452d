#pragma once

// The "Memento" theme (id 2): each change of photo is a 30-frame 3D transition in which the
// outgoing photo comes apart into five brightness sheets while the incoming photo's sheets
// arrive; six styles chosen at random, and a caption intro (style 0) when there is a caption.

#include "slideshow/themes/GlSlideTheme.h"
#include "slideshow/themes/PhotoPrefetch.h"

namespace viewer {

namespace slideshow {

class CZPESlideThemeMemento : public GlSlideTheme {
public:
    static constexpr int kThemeId = 2;
    static constexpr int kTransitionFrames = 30;
    static constexpr int kCaptionFrames = 60;
    static constexpr int kMinFramesPerPhoto = 10;

    int Init(const SlideThemeInit& init) override;
    int Release() override;
    int RenderFrame() override;
    int GetThemeId() override { return kThemeId; }

    int Mode() const { return m_mode; }
    int Frame() const { return m_transitionFrames; }
    bool FirstPhoto() const { return m_firstPhoto != 0; }
    // Frames of the running cycle (raises frames per photo to its minimum first).
    int CycleLength();
    // The fan's opening angle of sheet k at frame c.
    static float FanAngle(int c, int k);
    // The sheets drawn for the outgoing photo: the incoming set itself while the first photo
    // turns into itself (one upload, not two identical ones).
    const GLuint* Outgoing() const { return m_outIsIn ? m_in : m_out; }
    const GLuint* Incoming() const { return m_in; }
    const TextureParam& OutgoingSize() const { return m_outIsIn ? m_inSize : m_outSize; }
    const TextureParam& IncomingSize() const { return m_inSize; }

private:
    void ChooseMode();
    void LoadPhotos();
    void LoadSet(PhotoItem* item, GLuint* set, TextureParam* size);
    void UploadSet(TextureImage picture, GLuint* set, TextureParam* size);
    void UploadPendingWhole();
    void DrawFrame();
    void DrawDrift(bool still);
    void DrawFlip(bool still);
    void DrawFan(bool still);
    void DrawStillTurned();
    void FrontQuad(const TextureParam& size);
    void MirroredQuad(const TextureParam& size);

    float m_unit { 0 };
    GLuint m_out[kLayeredSetSize] {};
    TextureParam m_outSize;
    GLuint m_in[kLayeredSetSize] {};
    TextureParam m_inSize;
    bool m_outIsIn { false };
    // The first photo's picture until its whole sheet is first drawn (the still after the
    // transition): the first frame shows only the five sheets.
    TextureImage m_pendingWhole;
    int m_mode { 0 };
    // With a resource that decodes on any thread, a change's two photos are decoded side by side.
    PhotoPrefetch m_prefetch;
};

} // namespace slideshow

} // namespace viewer
