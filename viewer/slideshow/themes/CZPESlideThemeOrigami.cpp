/*
 * Draws photos cut into halves and quarters as a round of seven scenes made of OpenGL panels.
 * RenderFrame draws a frame and sets up the next scene once the current one has used up its
 * frames. Set-up has a fixed order: ArrangeSlots moves the textures that stay and loads new
 * photos, the zooming photo's texture window is read from the old panel groups, and BuildGroups
 * then replaces those groups. DrawScene picks groups by scene and frame number, so its indexes,
 * the panels in BuildGroups, the table in ZoomSource and the slot counts in SetUpScene have to be
 * changed together.
 */
#include "slideshow/themes/CZPESlideThemeOrigami.h"

#include "slideshow/photos/IZPEPhotoResouce.h"

#include <algorithm>
#include <iterator>

namespace viewer {

namespace slideshow {
namespace {

// Which group of the previous scene holds the zooming photo, by the scene being set up.
int ZoomSource(int scene)
{
    // Index 0 is a filler, as scenes count from 1. An entry is a group of the scene before: scene
    // 3 reads group 8, which scene 2 ends on zooming, and scene 1 reads group 1 of scene 7, the
    // sliding photo.
    static constexpr int kGroups[] = { 0, 1, 1, 8, 2, 3, 3, 6 };
    return kGroups[scene];
}

// Cutting the current window, not the full photo, keeps a zoomed photo unbroken when it is split
// over two panels: a window of 0.2 to 0.8 gives 0.2 to 0.5 here and 0.5 to 0.8 in RightHalf.
TexRect LeftHalf(const TexRect& r)
{
    return { r.s0, (r.s0 + r.s1) / 2, r.t0, r.t1 };
}

TexRect RightHalf(const TexRect& r)
{
    return { (r.s0 + r.s1) / 2, r.s1, r.t0, r.t1 };
}

} // namespace

IntRect CZPESlideThemeOrigami::Viewport(int width, int height)
{
    IntRect r;
    if (height <= 0)
        return r;
    constexpr double kPictureAspect = 1.2;
    const double ratio = static_cast<double>(width) / height;
    // The width limits an output narrower than 1.2 : 1, the height a wider one. 1920 x 1080 gives
    // 1296 x 1080 at x 312; 600 x 1000 gives 600 x 500 at y 250.
    r.cy = ratio < kPictureAspect ? static_cast<int>(width / kPictureAspect) : height;
    r.cx = static_cast<int>(r.cy * kPictureAspect);
    r.x = (width - r.cx) / 2;
    r.y = (height - r.cy) / 2;
    return r;
}

int CZPESlideThemeOrigami::Init(const SlideThemeInit& init)
{
    BeginInit(init);
    const IntRect view = Viewport(init.width, init.height);
    SetViewportPerspective(init.width, init.height, view.cx, view.cy, 30.0);
    // Panels are measured in this unit, so it is set before SetUpScene builds the first groups.
    m_unit = ViewUnit();
    gl::GlCalls& gl = gl::Calls();
    gl.Enable(GL_TEXTURE_2D);
    gl.Enable(GL_CULL_FACE);
    gl.CullFace(GL_BACK);
    gl.ClearColor(0.0f, 0.0f, 0.0f, 0.5f);
    gl.ClearDepth(1.0);
    gl.Enable(GL_DEPTH_TEST);
    // Less-or-equal lets a panel drawn later in the same plane replace an earlier one. Scene 2
    // needs this, as it lays the halves of slot 1 over the quarters of slots 2 and 3.
    gl.DepthFunc(GL_LEQUAL);
    gl.Hint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    const float ambient[] = { 0.5f, 0.5f, 0.5f, 1.0f };
    const float diffuse[] = { 1.0f, 1.0f, 1.0f, 1.0f };
    const float behind[] = { 0.0f, 0.0f, -20.0f, 1.0f };
    const float front[] = { 0.0f, 0.0f, 20.0f, 1.0f };
    gl.Lightfv(GL_LIGHT1, GL_POSITION, behind);
    gl.Lightfv(GL_LIGHT1, GL_AMBIENT, ambient);
    gl.Lightfv(GL_LIGHT1, GL_DIFFUSE, diffuse);
    gl.Lightfv(GL_LIGHT2, GL_POSITION, front);
    gl.Lightfv(GL_LIGHT2, GL_AMBIENT, ambient);
    gl.Lightfv(GL_LIGHT2, GL_DIFFUSE, diffuse);
    gl.Enable(GL_LIGHT1);
    gl.Enable(GL_LIGHT2);
    gl.Enable(GL_LIGHTING);
    // The ten names are made once and afterwards change places between slots. SetUpScene uploads
    // into them, so this comes first.
    gl.GenTextures(kSlotCount, m_textures);
    SetUpScene();
    return 1;
}

int CZPESlideThemeOrigami::Release()
{
    m_prefetch.Clear();
    // The names are made together and ArrangeSlots just reorders them, so a zero in slot 0 means
    // there is nothing to delete.
    if (m_textures[0] != 0)
        gl::Calls().DeleteTextures(kSlotCount, m_textures);
    std::fill(std::begin(m_textures), std::end(m_textures), 0u);
    FreePixels();
    return 1;
}

// The next scene is set up after Present, so its photos load while the finished frame is on show.
// The percentage changes at set-up, not from frame to frame.
int CZPESlideThemeOrigami::RenderFrame()
{
    DrawScene();
    Present();
    if (m_transitionFrames >= kSceneFrames) {
        m_scene = m_scene % kSceneCount + 1;
        m_transitionFrames = 0;
        SetUpScene();
    }
    return m_percentDone;
}

// Brings the last kept textures to the front and fills slots kept to total - 1 with new photos.
// From scene 4 to 5, seven are loaded and four stay: slots 3 to 6 become 0 to 3, the old 0 to 2
// move behind them to 4 to 6, and one photo is loaded into slot 4. The table remains a reordering
// of the same ten names.
void CZPESlideThemeOrigami::ArrangeSlots(int kept, int total)
{
    GLuint textures[kSlotCount];
    TextureParam sizes[kSlotCount];
    const int n = m_loaded;
    kept = std::min(kept, n);
    int next = 0;
    if (m_scene == 1 && !m_firstPhoto) {
        // The show starts over: the photo on the right becomes the left one, the zooming one
        // (slot 0 of the last scene) the right one, and the third goes.
        const int order[] = { 2, 0, 1 };
        for (int i : order) {
            textures[next] = m_textures[i];
            sizes[next++] = m_sizes[i];
        }
        gl::Calls().DeleteTextures(1, &m_textures[1]);
        for (int i = 3; i < kSlotCount; ++i) {
            textures[next] = m_textures[i];
            sizes[next++] = m_sizes[i];
        }
        std::copy(std::begin(textures), std::end(textures), m_textures);
        std::copy(std::begin(sizes), std::end(sizes), m_sizes);
        // Both photos that scene 1 needs are carried over, so this path loads nothing.
        m_loaded = total;
        return;
    }
    for (int i = n - kept; i < n; ++i) {
        textures[next] = m_textures[i];
        sizes[next++] = m_sizes[i];
    }
    for (int i = 0; i < n - kept; ++i) {
        // The image goes but its name stays in the table, to be filled again when its new slot is
        // loaded.
        gl::Calls().DeleteTextures(1, &m_textures[i]);
        textures[next] = m_textures[i];
        sizes[next++] = TextureParam {};
    }
    for (int i = n; i < kSlotCount; ++i) {
        textures[next] = m_textures[i];
        sizes[next++] = m_sizes[i];
    }
    std::copy(std::begin(textures), std::end(textures), m_textures);
    std::copy(std::begin(sizes), std::end(sizes), m_sizes);
    IZPEPhotoResouce* r = m_init.resource;
    // The decodes are started in one loop and collected in a second, so that they can overlap. The
    // slot number is the key that matches Take to Start.
    if (PhotoPrefetch::Serves(r)) {
        for (int slot = kept; slot < total; ++slot) {
            // Step 0 takes the photo the resource already stands on, for the first photo of the
            // show; later calls move on by one.
            if (PhotoItem* item = r->MovePhoto(m_anyPhotoTaken ? 1 : 0))
                m_prefetch.Start(r, slot, *item, PhotoPrefetch::Fit::Image);
            m_anyPhotoTaken = true;
        }
        for (int slot = kept; slot < total; ++slot) {
            PreparedPhoto ready = m_prefetch.Take(slot);
            if (ready.decoded) {
                m_sizes[slot] = TextureParam { ready.words.width, ready.words.height };
                UploadPictureWords(ready.words, m_textures[slot]);
            }
            FreeTextureImage(ready.words);
        }
        m_loaded = total;
        return;
    }
    for (int slot = kept; slot < total && r; ++slot) {
        PhotoItem* item = r->LoadMovedPhoto(m_anyPhotoTaken ? 1 : 0);
        m_anyPhotoTaken = true;
        PhotoToTexture(item, m_textures[slot], &m_sizes[slot]);
    }
    m_loaded = total;
}

void CZPESlideThemeOrigami::SetUpScene()
{
    IZPEPhotoResouce* r = m_init.resource;
    const int p = r ? r->GetCurrentIndex() : 0;
    const int c = r ? r->GetPhotoCount() : 0;
    // Read before ArrangeSlots moves the resource on. In a long show an index below the last one
    // means the walk has wrapped; otherwise 30 of 40 gives 75. In a short show scene 3 gives 42
    // and scene 7 gives 100.
    if (c > kFewPhotos) {
        m_percentDone = p < m_lastPhotoNumber ? 100 : p * 100 / c;
        m_lastPhotoNumber = p;
    } else {
        m_percentDone = m_scene * 100 / kSceneCount;
    }
    struct Slots {
        int kept, total;
    };
    // Indexed by scene, with a filler at 0. The slot numbers in BuildGroups rest on these counts:
    // scene 3 keeps the last three of scene 2's five photos, so the former slot 4 is slot 2 there.
    static constexpr Slots kSlots[] = { {}, { 0, 2 }, { 2, 5 }, { 3, 4 }, { 4, 7 }, { 4, 5 }, { 4, 5 }, { 2, 3 } };
    ArrangeSlots(kSlots[m_scene].kept, kSlots[m_scene].total);
    TexRect zoom;
    bool haveZoom = false;
    const size_t source = static_cast<size_t>(ZoomSource(m_scene));
    // The window is copied out because BuildGroups clears the groups. At the first set-up there
    // are none, and the zoom starts from the plain crop.
    if (source < m_groups.size() && !m_groups[source].panels.empty()) {
        GetPanelTexRect(m_groups[source], 0, zoom);
        haveZoom = true;
    }
    BuildGroups(haveZoom ? &zoom : nullptr);
    // Cleared after ArrangeSlots has read it, so the next scene 1 carries photos over instead of
    // loading two.
    if (m_scene == 1)
        m_firstPhoto = 0;
}

// The picture spans -6 to 6 across and -5 to 5 up, so a half has aspect 0.6 and a quarter 1.2. The
// last four arguments are fractions of the fitted crop: a crop of 0.2 to 0.8 with left 0.5 and
// right 1 gives 0.5 to 0.8. Swapping x0 and x1, or y0 and y1, mirrors the panel and turns its face
// the other way. The texture name is copied, so the slots must be arranged first.
Panel CZPESlideThemeOrigami::MakePanel(int slot, float aspect, float x0, float x1, float y0, float y1, float left,
    float right, float bottom, float top) const
{
    const TexRect crop = FitAspectTexCoords(aspect, m_sizes[slot].width, m_sizes[slot].height);
    Panel p;
    const float u = m_unit;
    p.x0 = x0 * u;
    p.x1 = x1 * u;
    p.y0 = y0 * u;
    p.y1 = y1 * u;
    p.s0 = crop.s0 + left * (crop.s1 - crop.s0);
    p.s1 = crop.s0 + right * (crop.s1 - crop.s0);
    p.t0 = crop.t0 + bottom * (crop.t1 - crop.t0);
    p.t1 = crop.t0 + top * (crop.t1 - crop.t0);
    p.texture = m_textures[slot];
    return p;
}

// The reference is meant for use at once, before another group is added. The reserve in
// BuildGroups covers nine groups, as many as scene 2, the largest, has.
PanelGroup& CZPESlideThemeOrigami::Group(std::initializer_list<Panel> panels)
{
    m_groups.emplace_back();
    m_groups.back().panels.assign(panels.begin(), panels.end());
    return m_groups.back();
}

void CZPESlideThemeOrigami::SetFold(
    PanelGroup& g, float ax, float ay, float az, float x0, float x1, float y3, float y2) const
{
    g.axisX = ax;
    g.axisY = ay;
    g.axisZ = az;
    g.pivotX0 = x0 * m_unit;
    g.pivotX1 = x1 * m_unit;
    g.pivotY3 = y3 * m_unit;
    g.pivotY2 = y2 * m_unit;
}

void CZPESlideThemeOrigami::BuildGroups(const TexRect* zoom)
{
    m_groups.clear();
    m_groups.reserve(9);
    const float u = m_unit;
    switch (m_scene) {
    case 1:
        Group({ MakePanel(0, 0.6f, -6, 0, -5, 5) });
        Group({ MakePanel(1, 0.6f, 0, 6, -5, 5) });
        if (zoom)
            SetPanelTexRect(m_groups[1], 0, *zoom);
        break;
    // The right half of slot 1 walks left as a folded strip. It starts at 3 to 6 (group 3); turned
    // over about x = 3 it lies mirrored at 0 to 3 (group 5); turned about x = 0 it faces front
    // again at -3 to 0 (group 7). Group 7 carries the left half of slot 4 as its back, which lands
    // beside group 6 and completes that photo.
    case 2: {
        Group({ MakePanel(0, 0.6f, -6, 0, -5, 5) });
        Group({ MakePanel(2, 1.2f, 0, 6, 0, 5) });
        Group({ MakePanel(3, 1.2f, 0, 6, -5, 0) });
        SetFold(Group({ MakePanel(1, 0.6f, 3, 6, -5, 5, 0.5f, 1) }), 0, -1, 0, 3, 6, -5, 5);
        Group({ MakePanel(1, 0.6f, 0, 3, -5, 5, 0, 0.5f) });
        SetFold(Group({ MakePanel(1, 0.6f, 3, 0, -5, 5, 0.5f, 1) }), 0, -1, 0, 0, 3, -5, 5);
        Group({ MakePanel(4, 0.6f, -3, 0, -5, 5, 0.5f, 1) });
        SetFold(Group({ MakePanel(1, 0.6f, -3, 0, -5, 5, 0.5f, 1), MakePanel(4, 0.6f, 0, -3, -5, 5, 0, 0.5f) }), 0,
            -1, 0, -3, 0, -5, 5);
        Group({ MakePanel(4, 0.6f, -6, 0, -5, 5) });
        if (zoom) {
            SetPanelTexRect(m_groups[3], 0, RightHalf(*zoom));
            SetPanelTexRect(m_groups[4], 0, LeftHalf(*zoom));
            SetPanelTexRect(m_groups[5], 0, RightHalf(*zoom));
            SetPanelTexRect(m_groups[7], 0, RightHalf(*zoom));
        }
        break;
    }
    case 3: {
        PanelGroup& g0 = Group({ MakePanel(0, 1.2f, 0, 6, 0, 5), MakePanel(1, 1.2f, 0, 6, -5, 0) });
        // Ten steps of 0.6 cover the 6 units from the right half to the left, where group 3 holds
        // the same panels at rest.
        g0.slideX = -0.6f * u;
        Group({ MakePanel(2, 0.6f, -6, 0, -5, 5) });
        Group({ MakePanel(3, 0.6f, 0, 6, -5, 5) });
        Group({ MakePanel(0, 1.2f, -6, 0, 0, 5), MakePanel(1, 1.2f, -6, 0, -5, 0) });
        if (zoom)
            SetPanelTexRect(m_groups[1], 0, *zoom);
        break;
    }
    case 4:
        Group({ MakePanel(4, 1.2f, -6, 0, 0, 5) });
        // Slots 5 and 6 are upside down because they are the back of the sheet: turned down about
        // y = 0 they stand upright at -5 to 0, where scene 5 shows them as slots 2 and 3.
        SetFold(Group({ MakePanel(0, 1.2f, -6, 0, 0, 5), MakePanel(5, 0.6f, -6, -3, 5, 0),
                    MakePanel(6, 0.6f, -3, 0, 5, 0) }),
            1, 0, 0, -6, 0, 0, 5);
        Group({ MakePanel(1, 1.2f, -6, 0, -5, 0) });
        Group({ MakePanel(3, 0.6f, 0, 6, -5, 5) });
        if (zoom)
            SetPanelTexRect(m_groups[3], 0, *zoom);
        break;
    case 5:
        SetFold(Group({ MakePanel(0, 0.6f, 3, 6, -5, 5, 0.5f, 1) }), 0, -1, 0, 3, 6, 0, 5);
        SetFold(Group({ MakePanel(0, 0.6f, 0, 3, -5, 5, 0, 0.5f) }), 0, 1, 0, 0, 3, 0, 5);
        // The new photo waits outside the view at -12 to -6 and comes in with the rest of the left
        // side; group 3 is the same photo at its final place.
        SetFold(Group({ MakePanel(2, 0.6f, -6, -3, -5, 0), MakePanel(3, 0.6f, -3, 0, -5, 0),
                    MakePanel(1, 1.2f, -6, 0, 0, 5), MakePanel(4, 0.6f, -12, -6, -5, 5) }),
            0, -1, 0, -12, 0, -5, 5);
        Group({ MakePanel(4, 0.6f, -6, 0, -5, 5) });
        if (zoom) {
            SetPanelTexRect(m_groups[0], 0, RightHalf(*zoom));
            SetPanelTexRect(m_groups[1], 0, LeftHalf(*zoom));
        }
        break;
    case 6:
        // Slot 1 folds right, up and left: group 0 turned about x = 3 gives group 1, and that
        // turned about y = 0 gives group 2. The back of group 2 is the upper left quarter of slot
        // 4, which lands on its own place in group 5.
        SetFold(Group({ MakePanel(1, 0.6f, 0, 3, -5, 0) }), 0, 1, 0, 0, 3, -5, 0);
        SetFold(Group({ MakePanel(1, 0.6f, 6, 3, -5, 0) }), -1, 0, 0, 3, 6, -5, 0);
        SetFold(Group({ MakePanel(1, 0.6f, 6, 3, 5, 0), MakePanel(4, 0.6f, 6, 3, 0, 5, 0, 0.5f, 0.5f, 1) }), 0, -1,
            0, 3, 6, 0, 5);
        Group({ MakePanel(0, 1.2f, 0, 3, 0, 5, 0, 0.5f) });
        Group({ MakePanel(0, 1.2f, 3, 6, 0, 5, 0.5f, 1) });
        Group({ MakePanel(4, 0.6f, 0, 6, -5, 5) });
        Group({ MakePanel(3, 0.6f, -6, 0, -5, 5) });
        Group({ MakePanel(2, 0.6f, 3, 6, -5, 0) });
        if (zoom)
            SetPanelTexRect(m_groups[6], 0, *zoom);
        break;
    default: {
        Group({ MakePanel(1, 0.6f, 0, 6, -5, 5) });
        PanelGroup& g1 = Group({ MakePanel(0, 0.6f, -6, 0, -5, 5) });
        g1.slideX = 0.6f * u;
        Group({ MakePanel(2, 0.6f, -6, 0, -5, 5) });
        if (zoom)
            SetPanelTexRect(m_groups[1], 0, *zoom);
        break;
    }
    }
}

void CZPESlideThemeOrigami::DrawScene()
{
    gl::GlCalls& gl = gl::Calls();
    gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gl.LoadIdentity();
    gl.Translatef(0.0f, 0.0f, -4.0f);
    const int f = m_transitionFrames;
    std::vector<PanelGroup>& g = m_groups;
    // The matrix is restored so a fold does not move what is drawn next. Groups with a single
    // panel turn culling off to stay visible from behind; two-sided ones keep it on, so that just
    // the side facing the viewer shows.
    auto folded = [&](bool cullOff, auto fold) {
        if (cullOff)
            gl.Disable(GL_CULL_FACE);
        gl.PushMatrix();
        fold();
        if (cullOff)
            gl.Enable(GL_CULL_FACE);
        gl.PopMatrix();
    };
    switch (m_scene) {
    case 1:
        DrawPanels(g[0]);
        DrawPanelsZooming(g[1]);
        break;
    case 2:
        DrawPanels(g[0]);
        DrawPanels(g[1]);
        DrawPanels(g[2]);
        if (f < 14) {
            DrawPanels(g[4]);
            folded(true, [&] { FoldStepLinear(0, g[3]); });
        }
        if (f >= 14 && f <= 28)
            folded(true, [&] { FoldStepLinear(0, g[5]); });
        if (f >= 28 && f < 42) {
            DrawPanels(g[6]);
            folded(false, [&] { FoldStepLinear(0, g[7]); });
        }
        if (f >= 42)
            DrawPanelsZooming(g[8]);
        break;
    case 3:
        DrawPanels(g[1]);
        DrawPanelsZooming(g[2]);
        if (f <= 9)
            SlidePanels(g[0]);
        else
            DrawPanels(g[3]);
        break;
    case 4:
        DrawPanels(g[0]);
        folded(false, [&] { FoldStepBounce(g[1]); });
        if (f < 10)
            DrawPanels(g[2]);
        DrawPanelsZooming(g[3]);
        break;
    case 5: {
        // The parts hang on one another, so their transforms pile up in one matrix. Group 0 turns
        // by -t about x = 6 and group 1 by 2t about x = 3, which leaves it at +t. At t = 60 the
        // two strips span 3 units instead of 6, and group 2 is pulled 3 units to the right with
        // them.
        gl.PushMatrix();
        PanelGroup& a = g[0];
        gl.Translatef(a.pivotX1, 0.0f, 0.0f);
        gl.Rotatef(EasedAngle(a.step), a.axisX, a.axisY, a.axisZ);
        gl.Translatef(-a.pivotX1, 0.0f, 0.0f);
        DrawPanels(a);
        ++a.step;
        PanelGroup& b = g[1];
        gl.Translatef(b.pivotX1, 0.0f, 0.0f);
        gl.Rotatef(2 * EasedAngle(b.step), b.axisX, b.axisY, b.axisZ);
        gl.Translatef(-b.pivotX1, 0.0f, 0.0f);
        DrawPanels(b);
        ++b.step;
        FoldStepEased(g[2]);
        gl.PopMatrix();
        // The depth test stays off from here on: later folds show over what lies under them.
        if (f >= 40) {
            gl.Disable(GL_DEPTH_TEST);
            DrawPanelsZooming(g[3]);
        }
        break;
    }
    case 6:
        // Slot 4 lies whole at the bottom, and the still panels over it drop out as the fold
        // passes: group 7 at frame 14, group 4 at 28, group 3 at 42. With the depth test off since
        // scene 5, the draw order alone decides what is on top.
        DrawPanels(g[5]);
        DrawPanelsZooming(g[6]);
        if (f < 14)
            DrawPanels(g[7]);
        if (f < 28)
            DrawPanels(g[4]);
        if (f < 42)
            DrawPanels(g[3]);
        if (f < 14)
            folded(true, [&] { FoldStepLinear(1, g[0]); });
        if (f >= 14 && f < 28)
            folded(true, [&] { FoldStepLinear(2, g[1]); });
        if (f >= 28 && f < 42)
            folded(false, [&] { FoldStepLinear(0, g[2]); });
        break;
    default:
        DrawPanels(g[0]);
        DrawPanels(g[2]);
        SlidePanels(g[1]);
        break;
    }
    ++m_transitionFrames;
    // Scene 7 is over after ten frames; jumping to kSceneFrames makes RenderFrame go on to scene
    // 1, so a round takes 610 frames.
    if (m_scene == kSceneCount && m_transitionFrames >= kLastSceneFrames)
        m_transitionFrames = kSceneFrames;
}

} // namespace slideshow

} // namespace viewer
