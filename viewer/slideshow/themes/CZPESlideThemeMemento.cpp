/*
 * Turns one picture into the next as a stack of textured sheets that spread apart and close again.
 * A set holds the sheets in its first kLayerCount slots and the whole picture in slot kLayerCount,
 * which is drawn once the movement is over. m_mode picks the movement: 0 for the caption, 2 and 5
 * drift, 1 and 4 flip, 3 and 6 fan. RenderFrame counts the frames and calls LoadPhotos at the end
 * of a cycle, which also picks the next mode.
 */
#include "slideshow/themes/CZPESlideThemeMemento.h"

#include "slideshow/photos/IZPEPhotoResouce.h"
#include "slideshow/themes/ThemeRandom.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace viewer {

namespace slideshow {
namespace {

// Pi rounded to single precision, held as a double.
constexpr double kMementoPi = 3.1415927410125732;

double Radians(float degrees)
{
    return static_cast<double>(degrees) * kMementoPi / 180.0;
}

float Sin(float degrees)
{
    return static_cast<float>(std::sin(Radians(degrees)));
}

float Cos(float degrees)
{
    return static_cast<float>(std::cos(Radians(degrees)));
}

} // namespace

int CZPESlideThemeMemento::Init(const SlideThemeInit& init)
{
    BeginInit(init);
    SetViewportPerspective(init.width, init.height, init.width, init.height, 30.0);
    m_unit = ViewUnit();
    gl::GlCalls& gl = gl::Calls();
    gl.Enable(GL_TEXTURE_2D);
    gl.Enable(GL_CULL_FACE);
    gl.CullFace(GL_BACK);
    gl.ClearColor(1.0f, 1.0f, 1.0f, 0.5f);
    gl.ClearDepth(1.0);
    gl.Enable(GL_DEPTH_TEST);
    gl.DepthFunc(GL_LEQUAL);
    gl.Hint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    gl.GenTextures(kLayeredSetSize, m_out);
    gl.GenTextures(kLayeredSetSize, m_in);
    if (!m_init.caption.empty()) {
        m_mode = 0;
        TextureImage text = MakeTextTextureImage(m_init.caption, 640, 400, 0xFFFFFF, 0x00FF00);
        // Both sets get the same text, so the caption drifts into itself; the picture can be freed
        // only after the second upload.
        UploadScatterLayers(&m_outSize, text, m_out);
        UploadScatterLayers(&m_inSize, text, m_in);
        FreeTextureImage(text);
    } else {
        // LoadPhotos picks again when there is a resource. Without one it returns early, and this
        // pick keeps the mode off 0, which is the caption's.
        ChooseMode();
        LoadPhotos();
    }
    return 1;
}

int CZPESlideThemeMemento::Release()
{
    m_prefetch.Clear();
    gl::GlCalls& gl = gl::Calls();
    if (m_out[0] != 0)
        gl.DeleteTextures(kLayeredSetSize, m_out);
    if (m_in[0] != 0)
        gl.DeleteTextures(kLayeredSetSize, m_in);
    // Cleared so that a repeated Release finds 0 and deletes nothing.
    std::fill(std::begin(m_out), std::end(m_out), 0u);
    std::fill(std::begin(m_in), std::end(m_in), 0u);
    m_outIsIn = false;
    FreeTextureImage(m_pendingWhole);
    FreePixels();
    return 1;
}

void CZPESlideThemeMemento::ChooseMode()
{
    m_mode = SeededRandom() % 6 + 1;
}

int CZPESlideThemeMemento::CycleLength()
{
    // The parameter is written straight into this field, so the lower limit is applied here, where
    // the value is used.
    if (m_framesPerPhoto < kMinFramesPerPhoto)
        m_framesPerPhoto = kMinFramesPerPhoto;
    return m_mode == 0 ? kCaptionFrames : m_framesPerPhoto + kTransitionFrames;
}

float CZPESlideThemeMemento::FanAngle(int c, int k)
{
    // Sheet k opens by 2 degrees times k per frame up to 18 * k at c = 9, stays there until c =
    // 18, then closes. The pieces meet, since (180 - 108) / 4 is 18; c = 24 gives 9 * k and c = 30
    // gives 0.
    if (c <= 9)
        return static_cast<float>(2 * c * k);
    if (c <= 18)
        return static_cast<float>(18 * k);
    return static_cast<float>(180 - 6 * c) * static_cast<float>(k) / 4.0f;
}

void CZPESlideThemeMemento::LoadSet(PhotoItem* item, GLuint* set, TextureParam* size)
{
    TextureImage t = PhotoTextureImage(item);
    UploadSet(t, set, size);
}

void CZPESlideThemeMemento::UploadSet(TextureImage picture, GLuint* set, TextureParam* size)
{
    // Takes over the picture and frees it in either case. An invalid one uploads nothing and
    // leaves the size as it was.
    if (picture.valid)
        UploadBrightnessLayers(size, picture, set);
    FreeTextureImage(picture);
}

void CZPESlideThemeMemento::LoadPhotos()
{
    IZPEPhotoResouce* r = m_init.resource;
    const int count = r ? r->GetPhotoCount() : 0;
    m_percentDone = count > 0 ? r->GetCurrentIndex() * 100 / count : 0;
    if (!r)
        return;
    gl::GlCalls& gl = gl::Calls();
    if (m_firstPhoto) {
        if (!m_init.caption.empty()) {
            // Reached with a caption only after its cycle has ended, when both sets still hold the
            // text.
            gl.DeleteTextures(kLayeredSetSize, m_out);
            gl.DeleteTextures(kLayeredSetSize, m_in);
        }
        // The photo turns into itself: one decode and one set of sheets, drawn as both.
        FreeTextureImage(m_pendingWhole);
        m_pendingWhole = PhotoTextureImage(r->LoadCurrentPhoto());
        // The whole picture is left out of this upload and kept in m_pendingWhole until
        // UploadPendingWhole needs it.
        if (m_pendingWhole.valid)
            UploadBrightnessLayers(&m_inSize, m_pendingWhole, m_in, false);
        m_outIsIn = true;
        ChooseMode();
    } else {
        ChooseMode();
        // While one set served as both, m_out held no pictures of its own, so there is nothing to
        // delete.
        if (!m_outIsIn)
            gl.DeleteTextures(kLayeredSetSize, m_out);
        gl.DeleteTextures(kLayeredSetSize, m_in);
        m_outIsIn = false;
        FreeTextureImage(m_pendingWhole);
        if (PhotoPrefetch::Serves(r)) {
            // Both decodes are started before either result is taken, so the second need not wait
            // for the first to be uploaded.
            if (PhotoItem* outgoing = r->GetCurrentPhoto())
                m_prefetch.Start(r, 0, *outgoing, PhotoPrefetch::Fit::Texture);
            if (PhotoItem* incoming = r->GetNextPhoto())
                m_prefetch.Start(r, 1, *incoming, PhotoPrefetch::Fit::Texture);
            UploadSet(m_prefetch.Take(0).words, m_out, &m_outSize);
            UploadSet(m_prefetch.Take(1).words, m_in, &m_inSize);
            return;
        }
        LoadSet(r->LoadCurrentPhoto(), m_out, &m_outSize);
        LoadSet(r->LoadNextPhoto(), m_in, &m_inSize);
    }
}

int CZPESlideThemeMemento::RenderFrame()
{
    DrawFrame();
    Present();
    if (m_transitionFrames >= CycleLength()) {
        m_transitionFrames = 0;
        // Tested before LoadPhotos changes the mode. After the caption the flag stays set, so the
        // first photo is still loaded as the first.
        if (m_mode != 0)
            m_firstPhoto = 0;
        LoadPhotos();
    }
    return m_percentDone;
}

void CZPESlideThemeMemento::FrontQuad(const TextureParam& size)
{
    // A picture without rows has no aspect: nothing to draw.
    if (size.height <= 0)
        return;
    // Half the width when the picture is 10 units high: 1500 x 1000 gives 7.5.
    const float a = static_cast<float>(size.width * 5.0 / size.height);
    const float g = m_unit;
    DrawTexturedQuad(0.0f, 0.999f, 0.0f, 0.999f, -a * g, a * g, -5 * g, 5 * g, 0.0f, 0.0f);
}

void CZPESlideThemeMemento::MirroredQuad(const TextureParam& size)
{
    if (size.height <= 0)
        return;
    const float a = static_cast<float>(size.width * 5.0 / size.height);
    const float g = m_unit;
    // Left and right are swapped, which also reverses the winding. Back-face culling therefore
    // hides this quad until the sheet has turned past edge-on, and then it reads the right way
    // round.
    DrawTexturedQuad(0.0f, 0.999f, 0.0f, 0.999f, a * g, -a * g, -5 * g, 5 * g, 0.0f, 0.0f);
}

void CZPESlideThemeMemento::DrawFrame()
{
    // Must come before the drawing below, as the first still frame already uses this texture.
    if (m_transitionFrames >= kTransitionFrames)
        UploadPendingWhole();
    gl::GlCalls& gl = gl::Calls();
    gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gl.LoadIdentity();
    gl.Translatef(0.0f, 0.0f, -4.0f);
    gl.Enable(GL_BLEND);
    gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl.Disable(GL_LIGHTING);
    if (m_mode != 3 && m_mode != 6)
        gl.Disable(GL_DEPTH_TEST);
    if (m_mode == 0)
        gl.Disable(GL_BLEND);
    const bool still = m_transitionFrames >= kTransitionFrames;
    switch (m_mode) {
    case 0:
    case 2:
    case 5: DrawDrift(still); break;
    case 1:
    case 4: DrawFlip(still); break;
    default: DrawFan(still); break;
    }
    ++m_transitionFrames;
}

void CZPESlideThemeMemento::UploadPendingWhole()
{
    // Once: the upload refuses the freed picture of later frames.
    UploadWholePicture(m_pendingWhole, m_in[kLayerCount]);
    FreeTextureImage(m_pendingWhole);
}

void CZPESlideThemeMemento::DrawDrift(bool still)
{
    gl::GlCalls& gl = gl::Calls();
    if (still) {
        gl.BindTexture(GL_TEXTURE_2D, m_in[kLayerCount]);
        FrontQuad(m_inSize);
        return;
    }
    const int c = m_transitionFrames;
    const float theta = static_cast<float>(3 * c);
    const float s = Sin(theta), co = Cos(theta);
    const bool toward = m_mode == 5;
    const float g = m_unit;
    // The outgoing stack moves along z by the sine of 3 degrees per frame, toward the viewer in
    // mode 5 and away otherwise. Its sheets coincide at c = 0 and spread with s.
    gl.Translatef(0.0f, 0.0f, toward ? 30 * s : -30 * s);
    for (int k = 0; k < kLayerCount; ++k) {
        gl.PushMatrix();
        gl.Translatef(0.0f, 0.0f, toward ? 3 * k * s : -3 * k * s);
        gl.BindTexture(GL_TEXTURE_2D, Outgoing()[k]);
        FrontQuad(OutgoingSize());
        gl.PopMatrix();
        gl.PushMatrix();
        // The incoming sheets start 30 units off and tilted by 60 degrees about their bottom edge,
        // which the shifts by 5 * g make the hinge. At c = 30 the sine is 1 and the cosine 0, so
        // the -30 or 30 cancels the stack's own shift and all sheets lie flat together.
        gl.Translatef(0.0f, -5 * g, toward ? 3 * k * co - 30 : 30 - 3 * k * co);
        gl.Rotatef(60 * co, 1.0f, 0.0f, 0.0f);
        gl.Translatef(0.0f, 5 * g, 0.0f);
        gl.BindTexture(GL_TEXTURE_2D, m_in[k]);
        FrontQuad(m_inSize);
        gl.PopMatrix();
    }
}

void CZPESlideThemeMemento::DrawStillTurned()
{
    gl::GlCalls& gl = gl::Calls();
    gl.BindTexture(GL_TEXTURE_2D, Outgoing()[kLayerCount]);
    // Repeats the end position of a half turn. The outgoing front now faces away and is culled,
    // while the mirrored incoming quad faces the viewer.
    gl.Rotatef(180.0f, 0.0f, 1.0f, 0.0f);
    FrontQuad(OutgoingSize());
    gl.BindTexture(GL_TEXTURE_2D, m_in[kLayerCount]);
    MirroredQuad(m_inSize);
}

void CZPESlideThemeMemento::DrawFlip(bool still)
{
    if (still) {
        DrawStillTurned();
        return;
    }
    gl::GlCalls& gl = gl::Calls();
    const int c = m_transitionFrames;
    const float theta = static_cast<float>(6 * c);
    const float s = Sin(theta);
    // Mode 1 recedes by an angle taken with a shorter pi and not rounded to a float.
    const float recede = m_mode == 1 ? static_cast<float>(std::sin(6.0 * c * 3.14159 / 180.0)) : s;
    // The stack moves back 10 units by c = 15, when it is edge-on, and returns by c = 30, when it
    // has turned 180 degrees.
    gl.Translatef(0.0f, 0.0f, -10 * recede);
    gl.Rotatef(static_cast<float>(6 * c), 0.0f, m_mode == 1 ? 1.0f : -1.0f, 0.0f);
    for (int k = 0; k < kLayerCount; ++k) {
        // Each sheet starts from the stack's matrix; without the push and pop the spacing would
        // add up from sheet to sheet.
        gl.PushMatrix();
        gl.Translatef(0.0f, 0.0f, -3 * k * s);
        gl.BindTexture(GL_TEXTURE_2D, Outgoing()[k]);
        FrontQuad(OutgoingSize());
        // The incoming picture is the back of the same sheet, and culling shows one side at a
        // time.
        gl.BindTexture(GL_TEXTURE_2D, m_in[k]);
        MirroredQuad(m_inSize);
        gl.PopMatrix();
    }
}

void CZPESlideThemeMemento::DrawFan(bool still)
{
    if (still) {
        DrawStillTurned();
        return;
    }
    gl::GlCalls& gl = gl::Calls();
    const int c = m_transitionFrames;
    const float theta = static_cast<float>(6 * c);
    const float s = Sin(theta);
    const float g = m_unit;
    // Retreat and tilt follow the same sine, so both are greatest at c = 15 and gone at c = 30,
    // while the turn about y goes on to 180 degrees.
    gl.Translatef(0.0f, 0.0f, -10 * s);
    gl.Rotatef(60 * s, 1.0f, 0.0f, 0.0f);
    gl.Rotatef(static_cast<float>(6 * c), 0.0f, m_mode == 3 ? 1.0f : -1.0f, 0.0f);
    for (int k = 0; k < kLayerCount; ++k) {
        gl.BindTexture(GL_TEXTURE_2D, Outgoing()[k]);
        gl.PushMatrix();
        // The hinge is 8 units left of the centre, just outside a 3:2 picture, whose edge is at
        // 7.5, so the sheets open like pages.
        gl.Translatef(-8 * g, 0.0f, 0.0f);
        gl.Rotatef(FanAngle(c, k), 0.0f, 1.0f, 0.0f);
        gl.Translatef(8 * g, 0.0f, 0.0f);
        FrontQuad(OutgoingSize());
        gl.BindTexture(GL_TEXTURE_2D, m_in[k]);
        MirroredQuad(m_inSize);
        gl.PopMatrix();
    }
}

} // namespace slideshow

} // namespace viewer
