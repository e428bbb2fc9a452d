/*
 * Draws shadows and outlines around boxes, and bitmaps with softened corners. Closed shadows are
 * laid out by PlaceFrame and normally blended from a picture captured per style and size, with
 * drawing piece by piece as the fallback. DrawRounded composes in a buffer kept per style.
 * GetInstance loads the images when needed; a package close drops them along with the captured
 * frames made from them, while the buffers and the pen stay until destruction.
 */
#include "suitelists/CThumbShadowDrawer.h"

#include "atlimage.h"
#include "gdi/DibInfo.h"
#include "gdiplus.h"
#include "xamlui/ZipManager.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace suitelists {

namespace {

// The order of the paths must match Piece, since the loaded images are looked up by those values.
constexpr LPCWSTR kFrame0[8] = {
    u"/Assets/Images/Main/Shadow/img_body_shadow_top_l_01.png",
    u"/Assets/Images/Main/Shadow/img_body_shadow_top_m_01.png",
    u"/Assets/Images/Main/Shadow/img_body_shadow_top_r_01.png",
    u"/Assets/Images/Main/Shadow/img_body_shadow_mid_l_01.png",
    u"/Assets/Images/Main/Shadow/img_body_shadow_mid_r_01.png",
    u"/Assets/Images/Main/Shadow/img_body_shadow_btm_l_01.png",
    u"/Assets/Images/Main/Shadow/img_body_shadow_btm_m_01.png",
    u"/Assets/Images/Main/Shadow/img_body_shadow_btm_r_01.png",
};
// Differs from kFrame0 only in the four corners; the edges are the same pictures.
constexpr LPCWSTR kFrame1[8] = {
    u"/Assets/Images/Main/Shadow/img_body_shadow_top_l_02.png",
    u"/Assets/Images/Main/Shadow/img_body_shadow_top_m_01.png",
    u"/Assets/Images/Main/Shadow/img_body_shadow_top_r_02.png",
    u"/Assets/Images/Main/Shadow/img_body_shadow_mid_l_01.png",
    u"/Assets/Images/Main/Shadow/img_body_shadow_mid_r_01.png",
    u"/Assets/Images/Main/Shadow/img_body_shadow_btm_l_02.png",
    u"/Assets/Images/Main/Shadow/img_body_shadow_btm_m_01.png",
    u"/Assets/Images/Main/Shadow/img_body_shadow_btm_r_02.png",
};
constexpr LPCWSTR kFrame3[8] = {
    u"/Assets/Images/Main/Shadow/Edit/img_shadow_top_l_01.png",
    u"/Assets/Images/Main/Shadow/Edit/img_shadow_top_m_01.png",
    u"/Assets/Images/Main/Shadow/Edit/img_shadow_top_r_01.png",
    u"/Assets/Images/Main/Shadow/Edit/img_shadow_mid_l_01.png",
    u"/Assets/Images/Main/Shadow/Edit/img_shadow_mid_r_01.png",
    u"/Assets/Images/Main/Shadow/Edit/img_shadow_btm_l_01.png",
    u"/Assets/Images/Main/Shadow/Edit/img_shadow_btm_m_01.png",
    u"/Assets/Images/Main/Shadow/Edit/img_shadow_btm_r_01.png",
};
// Ordered as OpenPiece. Left and right share one picture, both for the top ends and for the sides.
constexpr LPCWSTR kOpenFrame2[7] = {
    u"/Assets/Images/Main/NaviView/img_btm_shadow_top_01.png",
    u"/Assets/Images/Main/NaviView/img_btm_shadow_top_01.png",
    u"/Assets/Images/Main/NaviView/img_btm_shadow_mid_01.png",
    u"/Assets/Images/Main/NaviView/img_btm_shadow_mid_01.png",
    u"/Assets/Images/Main/NaviView/img_btm_shadow_btm_l_01.png",
    u"/Assets/Images/Main/NaviView/img_btm_shadow_btm_m_01.png",
    u"/Assets/Images/Main/NaviView/img_btm_shadow_btm_r_01.png",
};
// Top left, top right, bottom left, bottom right: DrawStrokeFrame unpacks them in this order.
constexpr LPCWSTR kStrokeCorners[4] = {
    u"/Assets/Images/Main/Shadow/img_body_stroke_top_l_01.png",
    u"/Assets/Images/Main/Shadow/img_body_stroke_top_r_01.png",
    u"/Assets/Images/Main/Shadow/img_body_stroke_btm_l_01.png",
    u"/Assets/Images/Main/Shadow/img_body_stroke_btm_r_01.png",
};

enum Piece { kTopLeft, kTop, kTopRight, kLeft, kRight, kBottomLeft, kBottom, kBottomRight };
enum OpenPiece { kOpenLeftTop, kOpenRightTop, kOpenLeft, kOpenRight, kOpenBottomLeft, kOpenBottom, kOpenBottomRight };

// Each entry is x and y counted inwards from a corner, then the alpha for that pixel: { 1, 1, 120
// } sets the pixel one step in from both edges to 120. Pixels not listed keep their alpha.
constexpr CornerAlpha kStyle0Corner[12] = {
    { 0, 0, 0 },
    { 1, 0, 0 },
    { 2, 0, 63 },
    { 3, 0, 177 },
    { 4, 0, 228 },
    { 0, 1, 0 },
    { 1, 1, 120 },
    { 2, 1, 252 },
    { 0, 2, 63 },
    { 2, 2, 252 },
    { 0, 3, 195 },
    { 0, 4, 240 },
};

// Checked at compile time, because DrawRounded blends only the corner squares and copies the rest.
// A table entry outside them would lose its transparency without any error.
constexpr bool InsideCornerSquares()
{
    for (const CornerAlpha& c : kStyle0Corner)
        if (c.x >= CThumbShadowDrawer::kCornerSide || c.y >= CThumbShadowDrawer::kCornerSide)
            return false;
    return true;
}
static_assert(InsideCornerSquares(), "rounded drawing copies everything outside the corner squares");

// The first 12 entries serve the two top corners and the last 12 the two bottom ones. Unrounded,
// all 24 name pixel (0, 0) with alpha 0, so only the single outermost pixel of each corner
// disappears.
constexpr CornerAlphaTable MakeTable(bool rounded)
{
    CornerAlphaTable table {};
    for (int i = 0; i < 24; ++i)
        table[i] = rounded ? kStyle0Corner[i % 12] : CornerAlpha { 0, 0, 0 };
    return table;
}

constexpr CornerAlphaTable kCornerTables[2] = { MakeTable(true), MakeTable(false) };

int WidthOf(const ATL::CImage* image)
{
    return image ? image->GetWidth() : 0;
}
int HeightOf(const ATL::CImage* image)
{
    return image ? image->GetHeight() : 0;
}

// A missing image or an empty area is skipped, so callers need not test for either.
void DrawPiece(HDC dc, const ATL::CImage* image, int x, int y, int width, int height)
{
    if (image && width > 0 && height > 0)
        image->Draw(dc, x, y, width, height);
}

void DrawNatural(HDC dc, const ATL::CImage* image, int x, int y)
{
    DrawPiece(dc, image, x, y, WidthOf(image), HeightOf(image));
}

void Line(HDC dc, int x1, int y1, int x2, int y2)
{
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
}

void SetPixelAlpha(BYTE* pixel, BYTE alpha)
{
    // Premultiplied pixels: the colour shrinks with the alpha.
    const int old = pixel[3];
    // Going from alpha 255 to 120 turns a colour of 200 into 200 * 120 / 255 = 94. The test for 0
    // also matters for repeated entries: the unrounded table visits the same pixel 12 times, and
    // after the first its alpha is already 0.
    for (int c = 0; c < 3; ++c)
        pixel[c] = old ? static_cast<BYTE>(pixel[c] * alpha / old) : 0;
    pixel[3] = alpha;
}

} // namespace

CThumbShadowDrawer& CThumbShadowDrawer::GetInstance()
{
    static CThumbShadowDrawer instance;
    // Runs on every access, so images dropped by a package close come back with the next drawing.
    // While they are loaded it returns at once.
    instance.LoadImages();
    return instance;
}

// Style 1 gets the table with single corner pixels, every other style the rounded one.
const CornerAlphaTable& CThumbShadowDrawer::CornerTable(int style)
{
    return kCornerTables[style == 1 ? 1 : 0];
}

CThumbShadowDrawer::CThumbShadowDrawer()
    : m_packageListener(XamlUi::ZipManager::AddPackageClosedListener([this] { Unload(); }))
{
}

CThumbShadowDrawer::~CThumbShadowDrawer()
{
    // Removed first, because the listener calls Unload on this object.
    XamlUi::ZipManager::RemovePackageClosedListener(m_packageListener);
    Unload();
    for (Buffer& buffer : m_buffers)
        buffer.Free();
    if (m_strokePen)
        DeleteObject(m_strokePen);
}

// Styles 0, 1 and 3 are closed frames and style 2 is an open one, kept in separate maps. Asking
// DrawShadowFrame for style 2, or DrawOpenShadowFrame for another style, therefore draws nothing.
void CThumbShadowDrawer::LoadImages()
{
    if (m_loaded)
        return;
    XamlUi::ZipManager* package = XamlUi::ZipManager::GetInstance();
    auto frame = [&](const LPCWSTR(&paths)[8]) {
        ShadowFrameImages set;
        for (int i = 0; i < 8; ++i)
            set.pieces[i] = package->GetCImage(paths[i]);
        return set;
    };
    m_frames[0] = frame(kFrame0);
    m_frames[1] = frame(kFrame1);
    for (int i = 0; i < 4; ++i)
        m_strokeCorners[i] = package->GetImage(kStrokeCorners[i]);
    OpenShadowImages open;
    for (int i = 0; i < 7; ++i)
        open.pieces[i] = package->GetCImage(kOpenFrame2[i]);
    m_openFrames[2] = open;
    m_frames[3] = frame(kFrame3);
    m_loaded = true;
}

void CThumbShadowDrawer::Unload()
{
    // The captured pictures were drawn from the images being dropped, so keeping them would show
    // the old package's shadows.
    ForgetCapturedFrames();
    m_frames.clear();
    m_openFrames.clear();
    m_strokeCorners = {};
    m_loaded = false;
}

// Draws around rect, not inside it: the box itself is mostly left untouched. Only the bands that
// hold pieces are blended, which spares the empty middle of a large box.
void CThumbShadowDrawer::DrawShadowFrame(HDC dc, const RECT& rect, int style)
{
    const auto found = m_frames.find(style);
    if (found == m_frames.end())
        return;
    const SIZE size { rect.right - rect.left, rect.bottom - rect.top };
    const CapturedFrame* captured = CapturedFrameFor(style, found->second, size);
    if (!captured) {
        DrawShadowFrameOneByOne(dc, rect, style);
        return;
    }
    // Takes the alpha of each pixel at full strength; the source colours have to be premultiplied.
    const BLENDFUNCTION blend { AC_SRC_OVER, 0, 255, AC_SRC_ALPHA };
    for (int i = 0; i < captured->bandCount; ++i) {
        const RECT& band = captured->bands[i];
        // Bands are relative to the box and the picture starts at origin. With origin (-6, -3), a
        // band at (-6, -3) is read from (0, 0) and lands 6 left of and 3 above the box.
        AlphaBlend(dc, rect.left + band.left, rect.top + band.top, band.right - band.left, band.bottom - band.top,
            captured->pixels.dc, band.left - captured->origin.x, band.top - captured->origin.y, band.right - band.left,
            band.bottom - band.top, blend);
    }
}

// Computes where each piece goes without drawing, so that capturing and direct drawing share one
// layout. Missing images and empty areas yield no entry.
std::vector<CThumbShadowDrawer::FramePiece> CThumbShadowDrawer::PlaceFrame(
    const ShadowFrameImages& set, const RECT& rect)
{
    std::vector<FramePiece> pieces;
    auto place = [&](const ATL::CImage* image, int x, int y, int width, int height) {
        if (image && width > 0 && height > 0)
            pieces.push_back({ image, { x, y, x + width, y + height } });
    };
    auto natural = [&](const ATL::CImage* image, int x, int y) { place(image, x, y, WidthOf(image), HeightOf(image)); };
    const auto& p = set.pieces;
    const int L = rect.left, T = rect.top, R = rect.right, B = rect.bottom;
    // The thickness of the shadow above, beside and below the box comes from the edge images, with
    // fixed values when one is missing.
    const int t = p[kTop] ? HeightOf(p[kTop]) : 3;
    const int s = p[kLeft] ? WidthOf(p[kLeft]) : 6;
    const int b = p[kBottom] ? HeightOf(p[kBottom]) : 9;

    // x1 and x2 bound the stretch between the corners, y1 is where the sides begin. Without corner
    // images they remain the edges of the box.
    int x1 = L, y1 = T, x2 = R;
    if (p[kTopLeft]) {
        natural(p[kTopLeft], L - s, T - t);
        // With s 6 and a corner 10 wide, the corner starts at L - 6 and the edge strip at L + 4.
        x1 = L - s + WidthOf(p[kTopLeft]);
        y1 = T - t + HeightOf(p[kTopLeft]);
    }
    if (p[kTopRight]) {
        x2 = R + s - WidthOf(p[kTopRight]);
        natural(p[kTopRight], x2, T - t);
    }
    // On a narrow box the corners meet or overlap, and no room is left for a strip.
    if (x1 < x2)
        place(p[kTop], x1, T - t, x2 - x1, t);
    // Lines up the lower ends of corner and strip: with B 100, b 9 and a corner 12 high, yb is 96
    // and the corner ends at 108, as does the strip that starts at B - 1 = 99. The right corner
    // and both sides use the same yb, so the two bottom corners are expected to be equally high.
    const int yb = p[kBottomLeft] ? B + b - HeightOf(p[kBottomLeft]) - 1 : B;
    natural(p[kBottomLeft], L - s, yb);
    if (p[kBottomRight])
        natural(p[kBottomRight], R + s - WidthOf(p[kBottomRight]), yb);
    if (x1 < x2)
        place(p[kBottom], x1, B - 1, x2 - x1, b);
    if (y1 < yb) {
        place(p[kLeft], L - s, y1, s, yb - y1);
        place(p[kRight], R, y1, s, yb - y1);
    }
    return pieces;
}

// Returns the captured frame for this style and size, making it on first use, or null when the
// frame has to be drawn piece by piece. The pointer is good only until the captured frames are
// forgotten.
const CThumbShadowDrawer::CapturedFrame* CThumbShadowDrawer::CapturedFrameFor(
    int style, const ShadowFrameImages& set, SIZE size)
{
    const auto key = std::make_tuple(style, size.cx, size.cy);
    // An entry without bands records an earlier failure, so the same size is not tried again on
    // each drawing.
    if (const auto found = m_capturedFrames.find(key); found != m_capturedFrames.end())
        return found->second.bandCount > 0 ? &found->second : nullptr;
    // Drops the whole set at the limit rather than a single entry. This has to come before the new
    // entry is made, or that entry would be lost too.
    if (m_capturedFrames.size() >= kMaxCapturedFrames)
        ForgetCapturedFrames();
    // Inserted before the checks below: each early return leaves it with no bands, which marks
    // this size as one to draw piece by piece.
    CapturedFrame& frame = m_capturedFrames[key];
    // The pieces around a box at (0, 0). Each pixel of a frame is blended once, so the pieces
    // drawn once onto transparent pixels keep their own values and blend later as they would
    // have; pieces that overlap are drawn one by one.
    const std::vector<FramePiece> pieces = PlaceFrame(set, { 0, 0, size.cx, size.cy });
    if (pieces.empty())
        return nullptr;
    RECT all = pieces.front().at;
    for (const FramePiece& piece : pieces)
        UnionRect(&all, &all, &piece.at);
    for (size_t i = 0; i < pieces.size(); ++i)
        for (size_t j = i + 1; j < pieces.size(); ++j) {
            RECT both {};
            // Rectangles that merely touch do not intersect, so adjoining corners and strips pass.
            if (IntersectRect(&both, &pieces[i].at, &pieces[j].at))
                return nullptr;
        }
    // Bands round the box: the rows of the pieces along the top and the bottom, the columns of
    // the sides between them.
    int topEnd = all.top, bottomStart = all.bottom;
    // The tallest piece in each row decides: with a strip 3 high and corners 12 high starting at
    // -3, the top band runs from -3 to 9.
    for (const FramePiece& piece : pieces) {
        if (piece.at.top == all.top)
            topEnd = std::max<int>(topEnd, piece.at.bottom);
        if (piece.at.bottom == all.bottom)
            bottomStart = std::min<int>(bottomStart, piece.at.top);
    }
    // Top and bottom rows at full width, then the left side up to the box's edge at 0 and the
    // right side from size.cx on.
    const RECT bands[4] = {
        { all.left, all.top, all.right, topEnd },
        { all.left, bottomStart, all.right, all.bottom },
        { all.left, topEnd, 0, bottomStart },
        { size.cx, topEnd, all.right, bottomStart },
    };
    // A piece sticking out of the bands would be captured but only partly blended, so such a frame
    // is refused. The intersection equals the piece exactly when the band contains it.
    for (const FramePiece& piece : pieces) {
        bool inBand = false;
        for (const RECT& band : bands) {
            RECT inside {};
            inBand = inBand || (IntersectRect(&inside, &band, &piece.at) && EqualRect(&inside, &piece.at));
        }
        if (!inBand)
            return nullptr;
    }
    const SIZE area { all.right - all.left, all.bottom - all.top };
    BITMAPINFO info = gdi::TopDownDibInfo(area.cx, area.cy);
    void* bits = nullptr;
    frame.pixels.bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!frame.pixels.bitmap)
        return nullptr;
    frame.pixels.dc = CreateCompatibleDC(nullptr);
    frame.pixels.old = SelectObject(frame.pixels.dc, frame.pixels.bitmap);
    frame.pixels.bits = static_cast<BYTE*>(bits);
    frame.pixels.size = area;
    frame.origin = { all.left, all.top };
    // Shifted by the corner of the common rectangle, since pieces left of or above the box have
    // negative coordinates while the picture starts at 0.
    for (const FramePiece& piece : pieces)
        DrawPiece(frame.pixels.dc, piece.image, piece.at.left - all.left, piece.at.top - all.top,
            piece.at.right - piece.at.left, piece.at.bottom - piece.at.top);
    // GDI may hold calls back in a batch; this makes sure the pieces have reached the bitmap.
    GdiFlush();
    // bandCount becomes non-zero only here, after everything has succeeded, which is what makes
    // the entry count as usable.
    for (const RECT& band : bands)
        if (band.right > band.left && band.bottom > band.top)
            frame.bands[frame.bandCount++] = band;
    return &frame;
}

void CThumbShadowDrawer::ForgetCapturedFrames()
{
    for (auto& [key, frame] : m_capturedFrames)
        frame.pixels.Free();
    m_capturedFrames.clear();
}

// The fallback for overlapping or otherwise unsuitable pieces: the same layout as the capture,
// placed at the real position and blended straight onto dc.
void CThumbShadowDrawer::DrawShadowFrameOneByOne(HDC dc, const RECT& rect, int style)
{
    const auto found = m_frames.find(style);
    if (found == m_frames.end())
        return;
    for (const FramePiece& piece : PlaceFrame(found->second, rect))
        DrawPiece(dc, piece.image, piece.at.left, piece.at.top, piece.at.right - piece.at.left,
            piece.at.bottom - piece.at.top);
}

// A shadow with no top edge: the upper pieces start level with the box at T, and only the sides
// and the bottom reach beyond it. The spans are worked out as in PlaceFrame, but nothing is
// captured.
void CThumbShadowDrawer::DrawOpenShadowFrame(HDC dc, const RECT& rect, int style)
{
    const auto found = m_openFrames.find(style);
    if (found == m_openFrames.end())
        return;
    const auto& p = found->second.pieces;
    const int L = rect.left, T = rect.top, R = rect.right, B = rect.bottom;
    const int s = p[kOpenLeftTop] ? WidthOf(p[kOpenLeftTop]) : 1;
    const int b = p[kOpenBottom] ? HeightOf(p[kOpenBottom]) : 3;

    int x1 = L, y1 = T, x2 = R;
    if (p[kOpenLeftTop]) {
        DrawNatural(dc, p[kOpenLeftTop], L - s, T);
        x1 = L - s + WidthOf(p[kOpenLeftTop]);
        y1 = T + HeightOf(p[kOpenLeftTop]);
    }
    if (p[kOpenRightTop]) {
        x2 = R + s - WidthOf(p[kOpenRightTop]);
        DrawNatural(dc, p[kOpenRightTop], x2, T);
    }
    // Ends the corner at B + b - 1, level with the bottom strip, which starts at B - 1.
    const int yb = p[kOpenBottomLeft] ? B + b - HeightOf(p[kOpenBottomLeft]) - 1 : B;
    DrawNatural(dc, p[kOpenBottomLeft], L - s, yb);
    if (p[kOpenBottomRight])
        DrawNatural(dc, p[kOpenBottomRight], R + s - WidthOf(p[kOpenBottomRight]), yb);
    if (x1 < x2)
        DrawPiece(dc, p[kOpenBottom], x1, B - 1, x2 - x1, b);
    if (y1 < yb) {
        DrawPiece(dc, p[kOpenLeft], L - s, y1, s, yb - y1);
        DrawPiece(dc, p[kOpenRight], R, y1, s, yb - y1);
    }
}

void CThumbShadowDrawer::DrawStrokeFrame(HDC dc, const RECT& rect, bool withCorners)
{
    // Made on first use and kept until the destructor; it does not depend on the package, so
    // Unload leaves it.
    if (!m_strokePen) {
        LOGBRUSH brush { BS_SOLID, kStrokeColour, 0 };
        m_strokePen = ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_SQUARE, kStrokeWidth, &brush, 0, nullptr);
    }
    const HGDIOBJ oldPen = SelectObject(dc, m_strokePen);
    const int L = rect.left, T = rect.top, R = rect.right, B = rect.bottom;
    // A box of 10 or less either way has no room for corner images, so it gets four plain lines.
    if (R - L <= 10 || B - T <= 10 || !withCorners) {
        Line(dc, L - 3, T - 2, R + 2, T - 2);
        Line(dc, R + 2, T - 3, R + 2, B + 2);
        Line(dc, R + 2, B + 2, L - 3, B + 2);
        Line(dc, L - 2, B + 2, L - 3, T - 3);
        // The pen must be out of the dc on both exits, because it is shared and deleted later.
        SelectObject(dc, oldPen);
        return;
    }
    Gdiplus::Graphics graphics(dc);
    auto width = [](Gdiplus::Image* image) { return static_cast<int>(image->GetWidth()); };
    auto height = [](Gdiplus::Image* image) { return static_cast<int>(image->GetHeight()); };
    auto [topLeft, topRight, bottomLeft, bottomRight] = m_strokeCorners;
    int x1 = L, y1 = T, x2 = R, yb = B;
    if (topLeft) {
        graphics.DrawImage(topLeft, L - 4, T - 4, width(topLeft), height(topLeft));
        // The image starts 4 outside the box, so one 12 wide ends at L + 8, where the top line
        // takes over.
        x1 = L + width(topLeft) - 4;
        y1 = T + height(topLeft) - 4;
    }
    if (topRight) {
        x2 = R - width(topRight) + 4;
        graphics.DrawImage(topRight, x2, T - 4, width(topRight), height(topRight));
    }
    Line(dc, x1 - 1, T - 2, x2, T - 2);
    if (bottomLeft) {
        // Puts the lower end of the image at B + 3. Without a bottom left image yb stays B, and
        // the right image and both side lines follow that value.
        yb = B + 3 - height(bottomLeft);
        graphics.DrawImage(bottomLeft, L - 4, yb, width(bottomLeft), height(bottomLeft));
    }
    if (bottomRight)
        graphics.DrawImage(bottomRight, R - width(bottomRight) + 4, yb, width(bottomRight), height(bottomRight));
    Line(dc, x1 - 1, B + 1, x2, B + 1);
    Line(dc, L - 2, y1 - 1, L - 2, yb);
    Line(dc, R + 2, y1 - 1, R + 2, yb);
    SelectObject(dc, oldPen);
}

// The bitmap has to leave the dc before it can be deleted, so the old object is selected back
// first. Resetting the fields makes a second call harmless.
void CThumbShadowDrawer::Buffer::Free()
{
    if (dc) {
        SelectObject(dc, old);
        DeleteDC(dc);
    }
    if (bitmap)
        DeleteObject(bitmap);
    *this = {};
}

// Keeps one buffer per style and replaces it when another size is asked for, so drawing many
// bitmaps of one size allocates once. The contents are left over from the last use. Returns null
// if the bitmap cannot be made, with the buffer left empty for a later try.
CThumbShadowDrawer::Buffer* CThumbShadowDrawer::BufferFor(int style, SIZE size)
{
    Buffer& buffer = m_buffers[style];
    if (buffer.dc && buffer.size.cx == size.cx && buffer.size.cy == size.cy)
        return &buffer;
    buffer.Free();
    BITMAPINFO info = gdi::TopDownDibInfo(size.cx, size.cy);
    void* bits = nullptr;
    buffer.bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!buffer.bitmap)
        return nullptr;
    buffer.dc = CreateCompatibleDC(nullptr);
    buffer.old = SelectObject(buffer.dc, buffer.bitmap);
    buffer.bits = static_cast<BYTE*>(bits);
    buffer.size = size;
    ++m_buffersMade;
    return &buffer;
}

// bits points at the top left pixel of the area to round, which may lie inside a larger buffer;
// pitch is therefore the buffer's row length in bytes, not width * 4. Areas at or below
// kMinRoundedSide keep square corners.
void CThumbShadowDrawer::RoundCorners(BYTE* bits, int pitch, int width, int height, int style)
{
    if (width <= kMinRoundedSide || height <= kMinRoundedSide)
        return;
    const CornerAlphaTable& table = CornerTable(style);
    auto pixel = [&](int x, int y) { return bits + y * pitch + x * 4; };
    // Each entry is mirrored for the right side: in an area 100 wide, x 2 also sets x 97.
    for (int i = 0; i < 12; ++i) {
        const CornerAlpha& c = table[i];
        SetPixelAlpha(pixel(c.x, c.y), c.alpha);
        SetPixelAlpha(pixel(width - 1 - c.x, c.y), c.alpha);
    }
    // The second half of the table, with y counted up from the bottom row.
    for (int i = 12; i < 24; ++i) {
        const CornerAlpha& c = table[i];
        SetPixelAlpha(pixel(c.x, height - 1 - c.y), c.alpha);
        SetPixelAlpha(pixel(width - 1 - c.x, height - 1 - c.y), c.alpha);
    }
}

// Draws a buffer-sized picture at dest with the bitmap placed at offset inside it. A negative
// offset crops the bitmap on the left or top, and parts of the buffer it does not cover stay
// transparent. Only styles 0 and 1 are drawn.
void CThumbShadowDrawer::DrawRounded(
    HDC dc, HBITMAP bitmap, POINT dest, SIZE bufferSize, SIZE sourceSize, POINT offset, int style)
{
    if (style < 0 || style > 1 || !bitmap || bufferSize.cx < 1 || bufferSize.cy < 1)
        return;
    Buffer* buffer = BufferFor(style, bufferSize);
    if (!buffer)
        return;
    // The buffer is reused, so pending GDI work on it must finish before its memory is written
    // directly.
    GdiFlush();
    const int pitch = bufferSize.cx * 4;
    std::memset(buffer->bits, 0, static_cast<size_t>(pitch) * bufferSize.cy);

    // The source region, clipped to the buffer, copied opaque.
    const int left = std::max<int>(0, offset.x), top = std::max<int>(0, offset.y);
    // With a buffer 100 wide, offset -10 and a source 150 wide, left is 0 and right is 100, and
    // the copy reads the source from x 10.
    const int right = std::min<int>(bufferSize.cx, offset.x + sourceSize.cx);
    const int bottom = std::min<int>(bufferSize.cy, offset.y + sourceSize.cy);
    if (right > left && bottom > top) {
        HDC source = CreateCompatibleDC(nullptr);
        // A bitmap can be selected into only one dc at a time, so the caller must not have it
        // selected elsewhere.
        const HGDIOBJ old = SelectObject(source, bitmap);
        BitBlt(buffer->dc, left, top, right - left, bottom - top, source, left - offset.x, top - offset.y, SRCCOPY);
        SelectObject(source, old);
        DeleteDC(source);
        // The copy has to be complete before the loop below changes the same pixels.
        GdiFlush();
        // The alpha byte copied along with the colours cannot be relied on, so it is set to 255
        // before the corners are thinned out.
        for (int y = top; y < bottom; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(buffer->bits + y * pitch);
            for (int x = left; x < right; ++x)
                row[x] |= 0xFF000000u;
        }
        // Rounds the visible part, so a cropped bitmap gets its corners at the crop and not at its
        // own edges.
        RoundCorners(buffer->bits + top * pitch + left * 4, pitch, right - left, bottom - top, style);
    }
    BLENDFUNCTION blend { AC_SRC_OVER, 0, 255, AC_SRC_ALPHA };
    const int w = bufferSize.cx, h = bufferSize.cy;
    // Uncovered pixels are transparent, and a plain copy would paint them black over the
    // background.
    const bool covered = left == 0 && top == 0 && right == w && bottom == h;
    // At twice the corner side or less the strips between the corners vanish, so the whole buffer
    // is blended at once.
    if (!covered || w <= 2 * kCornerSide || h <= 2 * kCornerSide) {
        AlphaBlend(dc, dest.x, dest.y, w, h, buffer->dc, 0, 0, w, h, blend);
        return;
    }
    // Only the corner squares carry alpha below 255: the rest is copied as it is.
    const int c = kCornerSide;
    // Three opaque strips: top and bottom without their corners, and the full-width middle. With
    // the four squares they cover each pixel exactly once.
    BitBlt(dc, dest.x + c, dest.y, w - 2 * c, c, buffer->dc, c, 0, SRCCOPY);
    BitBlt(dc, dest.x, dest.y + c, w, h - 2 * c, buffer->dc, 0, c, SRCCOPY);
    BitBlt(dc, dest.x + c, dest.y + h - c, w - 2 * c, c, buffer->dc, c, h - c, SRCCOPY);
    for (POINT corner : { POINT { 0, 0 }, POINT { w - c, 0 }, POINT { 0, h - c }, POINT { w - c, h - c } })
        AlphaBlend(dc, dest.x + corner.x, dest.y + corner.y, c, c, buffer->dc, corner.x, corner.y, c, c, blend);
}

} // namespace suitelists
