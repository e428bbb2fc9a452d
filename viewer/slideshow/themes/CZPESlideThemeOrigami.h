#pragma once

// The "Origami" theme (id 8): the screen is always cut into halves and quarters of photos, and
// the photos change by folding like paper. Seven scenes in a fixed order, each starting where the
// previous one ended: the photos still on screen keep their textures, and the photo zooming at the
// end of one scene zooms on from the same texture window in the next.

#include "slideshow/themes/GlSlideTheme.h"
#include "slideshow/themes/PanelGroup.h"
#include "slideshow/themes/PhotoPrefetch.h"

#include <vector>

namespace viewer {

namespace slideshow {

class CZPESlideThemeOrigami : public GlSlideTheme {
public:
    static constexpr int kThemeId = 8;
    static constexpr int kSlotCount = 10;
    static constexpr int kSceneCount = 7;
    static constexpr int kSceneFrames = 100;
    static constexpr int kLastSceneFrames = 10;
    // Shows of more photos than this report the photo number, smaller ones the scene.
    static constexpr int kFewPhotos = 12;
    static constexpr float kAspect = 1.2f;

    int Init(const SlideThemeInit& init) override;
    int Release() override;
    int RenderFrame() override;
    int GetThemeId() override { return kThemeId; }

    int Scene() const { return m_scene; }
    int Frame() const { return m_transitionFrames; }
    int SlotsInUse() const { return m_loaded; }
    GLuint SlotTexture(int slot) const { return m_textures[slot]; }
    const std::vector<PanelGroup>& Groups() const { return m_groups; }
    // The 1.2 : 1 viewport inside an output.
    static IntRect Viewport(int width, int height);

private:
    void SetUpScene();
    void ArrangeSlots(int kept, int total);
    void BuildGroups(const TexRect* zoom);
    Panel MakePanel(int slot, float aspect, float x0, float x1, float y0, float y1, float left = 0, float right = 1,
        float bottom = 0, float top = 1) const;
    PanelGroup& Group(std::initializer_list<Panel> panels);
    void SetFold(PanelGroup& g, float ax, float ay, float az, float x0, float x1, float y3, float y2) const;
    void DrawScene();

    float m_unit { 0 };
    GLuint m_textures[kSlotCount] {};
    TextureParam m_sizes[kSlotCount];
    int m_scene { 1 };
    int m_loaded { 0 };
    std::vector<PanelGroup> m_groups;
    int m_lastPhotoNumber { 0 };
    bool m_anyPhotoTaken { false };
    // With a resource that decodes on any thread, a scene's new photos are decoded side by side.
    PhotoPrefetch m_prefetch;
};

} // namespace slideshow

} // namespace viewer
