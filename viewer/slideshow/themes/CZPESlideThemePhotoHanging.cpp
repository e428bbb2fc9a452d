/*
 * Shows photos as small framed prints clamped to two lines on a wall, then brings the prints of
 * the upper line, and after them those of the lower line, up large in turn. Init sets up the GL
 * state and the art and hangs a first group; after that RenderFrame draws the scene, presents it
 * and reports progress. One frame counter, m_transitionFrames, drives the slide-in, the swing and
 * the turns; DrawScene advances it, and RenderFrame hangs a new group and resets it at
 * kGroupFrames. HangGroup picks photos without decoding them here, and DecodePrint fills a print's
 * texture and size when it first comes into view.
 */
#include "slideshow/themes/CZPESlideThemePhotoHanging.h"

#include "slideshow/photos/IZPEPhotoResouce.h"
#include "slideshow/themes/ThemeRandom.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>

namespace viewer {

namespace slideshow {
namespace {

constexpr float kHangingPi = 3.1415927f;
// World units per art pixel: 1080 pixels span the ten units of the output's height.
constexpr float kArtScale = 10.0f / 1080.0f;
// Upper edges of the small prints, 3.5 and -1.5; the drawn lines rise from these heights.
constexpr float kUpperLine = 5 * 0.7f;
constexpr float kLowerLine = -5 * 0.3f;
// Left edges of a line's prints. Even places are 2 wide and odd ones 3, so neighbours overlap by
// 0.2 (-5.6 + 2 = -3.6, past -3.8) and the row runs from -5.6 to 5.6.
constexpr float kPlaceLeft[] = { -5.6f, -3.8f, -1.0f, 0.8f, 3.6f };
// Beyond the output's edge, in units, a print still counts as in view (a pixel is under 0.02).
constexpr float kViewMargin = 0.1f;
// The order matters: a value indexes m_art and m_artSize and is also the offset from kFirstArt in
// LoadArt.
enum Art { kWall, kLine, kClamp, kBigLandscape, kBigPortrait, kSmallLandscape, kSmallPortrait };

// The upper line's turns, then the lower line's, with 20 frames of bare wall between. DrawScene
// repeats the bounds 50, 360 and 380, so change them together.
bool InTurns(int f)
{
    return (f >= 50 && f <= 359) || (f >= 380 && f <= 689);
}

} // namespace

// A swing dying away around 1. DrawSmallPrint turns a print by (1 - entry) times its swing: at
// frame 0 a swing of 100 gives about -4.4 degrees. The last entry is 1, so the print does not jump
// when the swing ends.
const float CZPESlideThemePhotoHanging::kSwingTable[kSwingFrames] = { 1.04402f, 1.04633f, 1.04033f, 1.02904f,
    1.01562f, 1.00284f, 0.992682f, 0.986204f, 0.983603f, 0.984375f, 0.987574f, 0.992076f, 0.996814f, 1.00094f,
    1.00391f, 1.0055f, 1.00579f, 1.00504f, 1.00363f, 1.00195f, 1.00036f, 0.999085f, 0.998276f, 0.99795f, 0.998047f,
    0.998447f, 0.99901f, 0.999602f, 1.00012f, 1.0f };

int CZPESlideThemePhotoHanging::Init(const SlideThemeInit& init)
{
    BeginInit(init);
    SetViewportPerspective(init.width, init.height, init.width, init.height, 30.0);
    m_screenHeight = 10.0f;
    // The world is ten units high whatever the output; at 1920 x 1080 it is about 17.78 wide.
    m_screenWidth = init.height > 0 ? 10.0f * static_cast<float>(init.width) / static_cast<float>(init.height) : 0.0f;
    m_unit = ViewUnit();
    gl::GlCalls& gl = gl::Calls();
    gl.Enable(GL_TEXTURE_2D);
    gl.Enable(GL_CULL_FACE);
    gl.CullFace(GL_BACK);
    gl.ClearColor(0.5f, 0.5f, 0.4f, 0.5f);
    gl.ClearDepth(1.0);
    gl.Enable(GL_DEPTH_TEST);
    // GL_LEQUAL lets a quad cover an earlier one at equal depth, which the default GL_LESS would
    // reject; frames over photos rely on drawing order.
    gl.DepthFunc(GL_LEQUAL);
    gl.Hint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    const float position[] = { 0.0f, 0.0f, 20.0f, 1.0f };
    const float grey[] = { 0.5f, 0.5f, 0.5f, 1.0f };
    gl.Lightfv(GL_LIGHT1, GL_POSITION, position);
    gl.Lightfv(GL_LIGHT1, GL_AMBIENT, grey);
    gl.Lightfv(GL_LIGHT1, GL_DIFFUSE, grey);
    // The light has no effect until DrawScene enables GL_LIGHTING for the turns.
    gl.Enable(GL_LIGHT1);
    gl.GenTextures(kPrints, m_photos);
    m_perLine = kPrintsPerLine;
    IZPEPhotoResouce* r = m_init.resource;
    m_smallBorder = r ? r->GetArtMetric(32) : 0;
    m_bigBorder = r ? r->GetArtMetric(30) : 0;
    m_holdCounter = 0;
    gl.GenTextures(kArtCount, m_art);
    // The large frames wait for the first large print, 50 frames in.
    for (int k : { kWall, kLine, kClamp, kSmallLandscape, kSmallPortrait })
        LoadArt(k);
    m_largeFramesLoaded = false;
    // Must be set before HangGroup, so that the first print takes the walk's current photo instead
    // of stepping past it.
    m_firstGroup = 1;
    HangGroup();
    return 1;
}

int CZPESlideThemePhotoHanging::Release()
{
    m_prefetch.Clear();
    gl::GlCalls& gl = gl::Calls();
    if (m_photos[0] != 0)
        gl.DeleteTextures(kPrints, m_photos);
    if (m_art[0] != 0)
        gl.DeleteTextures(kArtCount, m_art);
    // With the names zeroed, a second call skips both deletes.
    std::fill(std::begin(m_photos), std::end(m_photos), 0u);
    std::fill(std::begin(m_art), std::end(m_art), 0u);
    FreePixels();
    return 1;
}

void CZPESlideThemePhotoHanging::LoadArt(int k)
{
    IZPEPhotoResouce* r = m_init.resource;
    if (!r)
        return;
    TextureImage t = ArtTextureImage(r->GetThemeArt(kFirstArt + k, 1));
    if (t.valid) {
        // The hanging line has its own upload; the other art shares the plain clamped one.
        if (k == kLine)
            UploadTextureSharpClamped(&m_artSize[k], t, m_art[k]);
        else
            UploadTextureClamped(&m_artSize[k], t, m_art[k]);
    }
    FreeTextureImage(t);
}

bool CZPESlideThemePhotoHanging::MayShow(float clampX, float left, float right, float height, float halfWidth)
{
    // Turned about the clamp, no corner gets further from it than the farthest one.
    const float reach = std::hypot(std::max(clampX - left, right - clampX), height);
    return clampX - reach < halfWidth && clampX + reach > -halfWidth;
}

void CZPESlideThemePhotoHanging::DecodePrint(int i)
{
    // Set before trying, so a photo that fails is not decoded again on later frames; its size then
    // stays 0 x 0.
    m_decoded[i] = true;
    IZPEPhotoResouce* r = m_init.resource;
    // A resource served by the prefetch is not decoded here a second time: when the prepared photo
    // failed, the print goes without.
    if (PhotoPrefetch::Serves(r)) {
        PreparedPhoto ready = m_prefetch.Take(i);
        if (ready.decoded) {
            m_sizes[i] = TextureParam { ready.words.width, ready.words.height };
            UploadPictureWords(ready.words, m_photos[i]);
        }
        FreeTextureImage(ready.words);
        return;
    }
    std::unique_ptr<Gdiplus::Image> image(r ? r->DecodePhoto(m_items[i]) : nullptr);
    if (image)
        ImageToTexture(image.get(), m_photos[i], &m_sizes[i], PrintCap());
}

int CZPESlideThemePhotoHanging::PrintCap() const
{
    // A print never covers more than the output: texels beyond its size are never seen.
    return std::max(m_init.width, m_init.height);
}

void CZPESlideThemePhotoHanging::HangGroup()
{
    // Frees the last group's pictures; m_photos keeps its numbers, which the uploads and binds go
    // on using.
    gl::Calls().DeleteTextures(kPrints, m_photos);
    // Two draws a print: the first sets the swing, the second both the tilt and the clamp's place,
    // so those two go together.
    const std::vector<int> draws = SeededRandoms(2 * kPrints);
    IZPEPhotoResouce* r = m_init.resource;
    for (int n = 0; n < kPrints; ++n) {
        m_items[n] = PhotoItem {};
        // Cleared so that a failed decode cannot be cropped with the last group's size.
        m_sizes[n] = TextureParam {};
        // Without photos the print stays empty: nothing to decode.
        m_decoded[n] = !(r && r->GetPhotoCount() > 0);
        if (!m_decoded[n]) {
            PhotoItem* item;
            if (m_firstGroup) {
                item = r->GetCurrentPhoto();
                m_firstGroup = 0;
            } else {
                item = r->GetNextPhoto();
            }
            if (item) {
                m_items[n] = *item;
                // The copy is kept for later frames, so it drops the image pointers; DecodePrint
                // obtains its own picture from the item.
                m_items[n].image = nullptr;
                m_items[n].artImage = nullptr;
            }
        }
        const int r1 = draws[static_cast<size_t>(2 * n)], r2 = draws[static_cast<size_t>(2 * n + 1)];
        m_swing[n] = SwingFor(r1);
        m_tilt[n] = TiltFor(r2);
        m_clamp[n] = ClampPlaceFor(r2);
    }
    // Slots are numbered alike in each group, so old results must go before new ones start, or
    // Take could hand over a photo of the last group.
    m_prefetch.Clear();
    if (PhotoPrefetch::Serves(r))
        for (int n : kReadyOrder)
            if (!m_decoded[n])
                m_prefetch.Start(r, n, m_items[n], PhotoPrefetch::Fit::Image, PrintCap());
}

int CZPESlideThemePhotoHanging::RenderFrame()
{
    gl::GlCalls& gl = gl::Calls();
    gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gl.LoadIdentity();
    gl.Translatef(0.0f, 0.0f, -4.0f);
    DrawScene();
    Present();
    IZPEPhotoResouce* r = m_init.resource;
    const int p = r ? r->GetCurrentIndex() : 0;
    const int c = r ? r->GetPhotoCount() : 0;
    int percent = 0;
    if (c > 0) {
        // Photos of earlier groups, counting ten to a group. With 40 photos, index 20 and the
        // group half done, 1000 / 2 / 40 gives 12 and 10 * 100 / 40 gives 25, together 37. The
        // 64-bit products keep long shows from overflowing.
        const int before = p >= 11 ? p - 10 : 0;
        const int64_t raised = std::max(c, 10);
        percent = static_cast<int>(m_transitionFrames * int64_t { 1000 } / (raised * kGroupFrames)
            + before * int64_t { 100 } / raised);
    }
    // A value below the last one, as when the photo index starts over, is reported as 100, and
    // later small values then stay at 100 too.
    m_percentDone = percent < m_percentDone ? 100 : percent;
    // Comes after the percentage, which needs the group's full frame count and its photo index.
    if (m_transitionFrames >= kGroupFrames) {
        HangGroup();
        m_transitionFrames = 0;
    }
    return m_percentDone;
}

void CZPESlideThemePhotoHanging::DrawWall()
{
    gl::GlCalls& gl = gl::Calls();
    const float u = m_unit;
    const float hw = m_screenWidth / 2 * u;
    gl.BindTexture(GL_TEXTURE_2D, m_art[kWall]);
    DrawTexturedQuad(0.0f, 1.0f, 0.0f, 1.0f, -hw, hw, -5 * u, 5 * u, 0.0f, 0.0f);
    gl.Enable(GL_BLEND);
    gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl.BindTexture(GL_TEXTURE_2D, m_art[kLine]);
    const TextureParam& line = m_artSize[kLine];
    const float repeat = line.width > 0 ? static_cast<float>(m_init.width) / static_cast<float>(line.width) : 0.0f;
    const float lineHeight = static_cast<float>(line.height) * kArtScale;
    for (float y : { kUpperLine, kLowerLine })
        DrawTexturedQuad(0.0f, repeat, 0.0f, 1.0f, -hw, hw, y * u, (y + lineHeight) * u, 0.0f, 0.0f);
}

void CZPESlideThemePhotoHanging::DrawSmallPrint(int i)
{
    const int j = i % kPrintsPerLine;
    // Places alternate portrait and landscape, beginning with portrait, whatever the photo's own
    // shape; the crop fits the photo to the frame.
    const bool portrait = j % 2 == 0;
    const TextureParam& frame = m_artSize[portrait ? kSmallPortrait : kSmallLandscape];
    // Without the frame's art there is no shape to hang the print in.
    if (frame.width <= 0 || frame.height <= 0)
        return;
    const int f = m_transitionFrames;
    const float u = m_unit;
    const float side = i < kPrintsPerLine ? 1.0f : -1.0f;
    const float L = i < kPrintsPerLine ? kUpperLine : kLowerLine;
    const float X = kPlaceLeft[j];
    const float W = portrait ? 2.0f : 3.0f;
    const float H = W * static_cast<float>(frame.height) / static_cast<float>(frame.width);
    const float b = static_cast<float>(m_smallBorder);
    const float bx = b * W / static_cast<float>(frame.width), by = b * H / static_cast<float>(frame.height);
    // Slides in over the first ten frames, one unit a frame: the upper line from the right, the
    // lower from the left.
    const float d = side * static_cast<float>(std::max(10 - f, 0));
    // The opening inside the frame's border, where the photo goes; the border is scaled from art
    // pixels to units.
    const float winL = X + d + bx, winR = X + W + d - bx, winB = L - H + by, winT = L - by;
    const float aspect = static_cast<float>(frame.width - 2 * m_smallBorder)
        / static_cast<float>(std::max(frame.height - 2 * m_smallBorder, 1));
    // The clamp sits at a fraction of the opening's width, on its upper edge, and is the point the
    // print turns about.
    const float clampX = winL + m_clamp[i] * (winR - winL);
    const float cx = clampX * u, cy = winT * u;
    // Decoded once it can be seen; until then it hangs outside the output, drawn unseen.
    if (!m_decoded[i] && MayShow(clampX, X + d, X + W + d, H, m_screenWidth / 2 + kViewMargin))
        DecodePrint(i);
    // Must follow the decode, which fills in the size used here.
    const TexRect crop = FitAspectTexCoords(aspect, m_sizes[i].width, m_sizes[i].height);
    gl::GlCalls& gl = gl::Calls();
    gl.PushMatrix();
    gl.PushMatrix();
    // GL applies these in reverse: the pivot moves to the origin, the print turns by swing and
    // tilt, then moves back. The tilt stays after the swing has ended.
    gl.Translatef(cx, cy, 0.0f);
    gl.Rotatef(static_cast<float>(m_tilt[i]), 0.0f, 0.0f, 1.0f);
    if (f < kSwingFrames)
        gl.Rotatef((1.0f - kSwingTable[f]) * static_cast<float>(m_swing[i]), 0.0f, 0.0f, 1.0f);
    gl.Translatef(-cx, -cy, 0.0f);
    gl.BindTexture(GL_TEXTURE_2D, m_photos[i]);
    DrawTexturedQuad(crop.s0, crop.s1, crop.t0, crop.t1, winL * u, winR * u, winB * u, winT * u, 0.0f, 0.0f);
    // The frame is blended over the photo, so its transparent parts let the photo show.
    gl.Enable(GL_BLEND);
    gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl.BindTexture(GL_TEXTURE_2D, m_art[portrait ? kSmallPortrait : kSmallLandscape]);
    DrawTexturedQuad(0.0f, 1.0f, 0.0f, 1.0f, (X + d) * u, (X + W + d) * u, (L - H) * u, L * u, 0.0f, 0.0f);
    // Drops the turn, so the clamp is drawn upright, its lower left corner on the pivot.
    gl.PopMatrix();
    const TextureParam& clamp = m_artSize[kClamp];
    gl.BindTexture(GL_TEXTURE_2D, m_art[kClamp]);
    DrawTexturedQuad(0.0f, 1.0f, 0.0f, 1.0f, cx, cx + static_cast<float>(clamp.width) * kArtScale * u, cy,
        cy + static_cast<float>(clamp.height) * kArtScale * u, 0.0f, 0.0f);
    gl.Disable(GL_BLEND);
    gl.PopMatrix();
}

void CZPESlideThemePhotoHanging::DrawLargePrint(int i, float scale, float offsetX)
{
    const bool portrait = (i % kPrintsPerLine) % 2 == 0;
    const TextureParam& frame = m_artSize[portrait ? kBigPortrait : kBigLandscape];
    if (frame.width <= 0 || frame.height <= 0 || scale <= 0.0f)
        return;
    const float u = m_unit;
    const float H = portrait ? 8.0f : 5.0f;
    // The height is fixed and the width follows the art: a portrait frame of 800 x 1000 pixels
    // becomes 6.4 x 8, and a border of 50 pixels 0.4 on both axes.
    const float W = H * static_cast<float>(frame.width) / static_cast<float>(frame.height);
    const float b = static_cast<float>(m_bigBorder);
    const float bx = b * W / static_cast<float>(frame.width), by = b * H / static_cast<float>(frame.height);
    const float aspect = static_cast<float>(frame.width - 2 * m_bigBorder)
        / static_cast<float>(std::max(frame.height - 2 * m_bigBorder, 1));
    // Still needed here: a small print that stayed out of view, or had no frame art, has not been
    // decoded.
    if (!m_decoded[i])
        DecodePrint(i);
    const TexRect crop = FitAspectTexCoords(aspect, m_sizes[i].width, m_sizes[i].height);
    gl::GlCalls& gl = gl::Calls();
    gl.PushMatrix();
    // Moved before being scaled, so the offset stays in full units and the print shrinks about its
    // own centre.
    gl.Translatef(offsetX * u, 0.0f, 0.0f);
    gl.Scalef(scale, scale, 1.0f);
    gl.BindTexture(GL_TEXTURE_2D, m_photos[i]);
    DrawTexturedQuad(crop.s0, crop.s1, crop.t0, crop.t1, (-W / 2 + bx) * u, (W / 2 - bx) * u, (-H / 2 + by) * u,
        (H / 2 - by) * u, 0.0f, 0.0f);
    gl.Enable(GL_BLEND);
    gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl.BindTexture(GL_TEXTURE_2D, m_art[portrait ? kBigPortrait : kBigLandscape]);
    DrawTexturedQuad(0.0f, 1.0f, 0.0f, 1.0f, -W / 2 * u, W / 2 * u, -H / 2 * u, H / 2 * u, 0.0f, 0.0f);
    gl.Disable(GL_BLEND);
    gl.PopMatrix();
}

void CZPESlideThemePhotoHanging::DrawLarge(bool upper, int e, int k)
{
    if (!m_largeFramesLoaded) {
        // Raised before loading, so art that fails is not requested again on later frames.
        m_largeFramesLoaded = true;
        LoadArt(kBigLandscape);
        LoadArt(kBigPortrait);
    }
    const int base = upper ? 0 : kPrintsPerLine;
    // The first ten frames of a turn are the change; after them the print stands still. The step
    // past the last print has just the change, then draws nothing.
    if (k >= 10) {
        if (e < kPrintsPerLine)
            DrawLargePrint(base + e, 1.0f, 0.0f);
        return;
    }
    // Over the change a runs a quarter turn, for sizes and slides, and b a half turn, for a shift
    // that goes out and comes back.
    const float a = static_cast<float>(k) * kHangingPi / 20, b = static_cast<float>(k) * kHangingPi / 10;
    auto width = [&](int i) {
        const bool portrait = (i % kPrintsPerLine) % 2 == 0;
        const TextureParam& frame = m_artSize[portrait ? kBigPortrait : kBigLandscape];
        const float H = portrait ? 8.0f : 5.0f;
        return frame.height > 0 ? H * static_cast<float>(frame.width) / static_cast<float>(frame.height) : 0.0f;
    };
    if (e == 0) {
        DrawLargePrint(base, std::sin(a), 0.0f);
    } else if (e >= kPrintsPerLine) {
        DrawLargePrint(base + kPrintsPerLine - 1, std::cos(a), 0.0f);
    } else if (upper) {
        // The old print leaves to the left as the new one enters from the right: at k = 5 they
        // stand at -7.07 and 7.07.
        DrawLargePrint(base + e - 1, 1.0f, -10.0f * std::sin(a));
        DrawLargePrint(base + e, 1.0f, 10.0f * std::cos(a));
    } else {
        // The old print shrinks as the new one grows, swerving apart so they can pass: at k = 5
        // both are at 0.707, and a print 6.4 wide is shifted by about 4.53.
        const float shrink = std::cos(a), grow = std::sin(a);
        DrawLargePrint(base + e - 1, shrink, -std::sin(b) * width(base + e - 1) * shrink);
        DrawLargePrint(base + e, grow, std::sin(b) * width(base + e) * grow);
    }
}

void CZPESlideThemePhotoHanging::DrawScene()
{
    gl::GlCalls& gl = gl::Calls();
    const int f = m_transitionFrames;
    const bool turns = InTurns(f);
    if (turns)
        gl.Enable(GL_LIGHTING);
    DrawWall();
    for (int i = 0; i < kPrints; ++i)
        DrawSmallPrint(i);
    bool lastOfTurn = false;
    if (turns) {
        // The wall and small prints are drawn lit during the turns, the large print unlit.
        gl.Disable(GL_LIGHTING);
        const bool upper = f < 360;
        const int start = upper ? 50 : 380;
        // Which print's turn it is and the frame within it: if a turn had 60 frames, frame 175
        // would give e = 2 and k = 5.
        const int e = (f - start) / kTurnFrames, k = (f - start) % kTurnFrames;
        DrawLarge(upper, e, k);
        lastOfTurn = e < kPrintsPerLine && k == kTurnFrames - 1;
    }
    // A longer photo time holds the last frame of each turn.
    if (lastOfTurn && m_framesPerPhoto > kTurnFrames && ++m_holdCounter < m_framesPerPhoto - kTurnFrames)
        return;
    m_holdCounter = 0;
    ++m_transitionFrames;
}

} // namespace slideshow

} // namespace viewer
