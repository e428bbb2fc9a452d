/*
 * Shows each photo through a slowly shrinking texture window and blends it over the one before.
 * RenderFrame draws and presents a frame, then loads the next photo once the cycle is over. Slot 0
 * of m_textures is the current photo and slot 1 the previous one, each with its own size and zoom
 * direction.
 */
#include "slideshow/themes/CZPESlideThemeKenBurns.h"

#include "slideshow/photos/IZPEPhotoResouce.h"
#include "slideshow/themes/ThemeRandom.h"

#include <algorithm>

namespace viewer {

namespace slideshow {

CZPESlideThemeKenBurns::CZPESlideThemeKenBurns()
{
    // With 0 here and SetParam ignoring its argument, the cycle in RenderFrame is exactly
    // kCycleFrames long.
    m_framesPerPhoto = 0;
}

int CZPESlideThemeKenBurns::Init(const SlideThemeInit& init)
{
    BeginInit(init);
    SetViewportPerspective(init.width, init.height, init.width, init.height, 30.0);
    m_viewHeight = 10.0f;
    m_unit = ViewUnit();
    m_viewWidth = init.height > 0 ? static_cast<float>(10.0 * init.width / init.height) : 0.0f;
    gl::GlCalls& gl = gl::Calls();
    gl.Enable(GL_TEXTURE_2D);
    gl.Enable(GL_CULL_FACE);
    gl.CullFace(GL_BACK);
    gl.ClearColor(0.0f, 0.0f, 0.0f, 0.5f);
    gl.ClearDepth(1.0);
    gl.Enable(GL_DEPTH_TEST);
    gl.DepthFunc(GL_LEQUAL);
    gl.Hint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    gl.GenTextures(2, m_textures);
    LoadPhotos();
    return 1;
}

int CZPESlideThemeKenBurns::Release()
{
    if (m_textures[0] != 0)
        gl::Calls().DeleteTextures(2, m_textures);
    m_textures[0] = m_textures[1] = 0;
    FreePixels();
    return 1;
}

void CZPESlideThemeKenBurns::LoadPhotos()
{
    IZPEPhotoResouce* r = m_init.resource;
    // Progress is reported one photo late: the value worked out here is returned only after the
    // next load.
    m_percentDone = m_pendingPercent;
    const int count = r ? r->GetPhotoCount() : 0;
    m_pendingPercent = count > 0 ? r->GetCurrentIndex() * 100 / count : 0;
    gl::Calls().DeleteTextures(2, m_textures);
    if (r) {
        if (m_firstPhoto) {
            PhotoToTexture(r->LoadCurrentPhoto(), m_textures[0], &m_currentSize);
        } else {
            // The photo on screen is still the resource's current one, so it is fetched for slot 1
            // before LoadNextPhoto is called. Its direction is saved too, before a new one is
            // drawn below.
            PhotoToTexture(r->LoadCurrentPhoto(), m_textures[1], &m_previousSize);
            PhotoToTexture(r->LoadNextPhoto(), m_textures[0], &m_currentSize);
            m_previousDirection = m_direction;
        }
    }
    m_direction = SeededRandom() % 4;
}

int CZPESlideThemeKenBurns::RenderFrame()
{
    DrawFrame();
    Present();
    if (m_transitionFrames >= m_framesPerPhoto + kCycleFrames) {
        m_firstPhoto = 0;
        m_transitionFrames = 0;
        LoadPhotos();
    }
    return m_percentDone;
}

void CZPESlideThemeKenBurns::DrawFrame()
{
    gl::GlCalls& gl = gl::Calls();
    gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gl.LoadIdentity();
    gl.Translatef(0.0f, 0.0f, -4.0f);
    // The previous photo goes first so that the current one blends over it. Both lie at the same
    // depth, which GL_LEQUAL lets through.
    if (!m_firstPhoto && m_transitionFrames < kFadeFrames)
        DrawPhoto(false);
    DrawPhoto(true);
    ++m_transitionFrames;
}

TexRect CZPESlideThemeKenBurns::ZoomWindow(int direction, int p, int outputHeight, float L)
{
    constexpr double K = 0.00024999998277053237;
    const float q = outputHeight != 0 ? static_cast<float>(p * K / outputHeight) : 0.0f;
    // The window loses 2 * ds in width and 2 * dt in height, and the direction decides which edge
    // stays put. For p = 900, height 600 and L = 40, ds is 0.015 and dt 0.01, so direction 0 gives
    // s 0.03 to 1 and t 0.01 to 0.99.
    const float ds = L * q;
    const float dt = static_cast<float>(L * K);
    switch (direction) {
    case 0: return { 2 * ds, 1.0f, dt, 1.0f - dt };
    case 1: return { 0.0f, 1.0f - 2 * ds, dt, 1.0f - dt };
    case 2: return { ds, 1.0f - ds, 0.0f, 1.0f - 2 * dt };
    default: return { ds, 1.0f - ds, 2 * dt, 1.0f };
    }
}

void CZPESlideThemeKenBurns::DrawPhoto(bool current)
{
    const TextureParam& size = current ? m_currentSize : m_previousSize;
    // A photo never decoded (or without rows) has no width at full height: it is not drawn.
    if (size.width <= 0 || size.height <= 0 || m_init.width <= 0)
        return;
    const int a = std::min(m_transitionFrames, kCycleFrames - 1);
    // The previous photo goes on at 60, after its last step of 59 as the current one, so its zoom
    // does not jump.
    const float L = static_cast<float>(current ? a : a + kCycleFrames);
    const int p = static_cast<int>(static_cast<int64_t>(m_init.height) * size.width / size.height);
    const TexRect w = ZoomWindow(current ? m_direction : m_previousDirection, p, m_init.height, L);
    // On 800 x 600 a 3000 x 2000 photo has p = 900, making X 7.5 units against a Y of 5. The view
    // is only 6.67 units to each side, so wide photos are cut there.
    const float X = static_cast<float>(p) * m_viewWidth * 0.5f * m_unit / static_cast<float>(m_init.width);
    const float Y = m_viewHeight * 0.5f * m_unit;
    gl::GlCalls& gl = gl::Calls();
    gl.Enable(GL_BLEND);
    gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // The current photo starts invisible and is opaque from frame 20 on, where GL clamps values
    // above 1. The previous one falls from 1 to 0.05.
    const float alpha = current ? static_cast<float>(a * static_cast<double>(0.05f))
                                : static_cast<float>(kFadeFrames - a) / kFadeFrames;
    gl.Color4f(1.0f, 1.0f, 1.0f, alpha);
    gl.BindTexture(GL_TEXTURE_2D, m_textures[current ? 0 : 1]);
    DrawTexturedQuad(w.s0, w.s1, w.t0, w.t1, -X, X, -Y, Y, 0.0f, 0.0f);
}

} // namespace slideshow

} // namespace viewer
