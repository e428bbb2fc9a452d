/*
 * Draws greyscale masks and colour textures by computation rather than loading them. Distance
 * profiles shape the masks, corner colours and added lights make the colour planes, and hashed
 * noise makes the paper; the noise keeps no state, so the order in which planes are first asked
 * for does not change them. Each finished plane sits in a function-local static, filled on the
 * first call and only read afterwards. Callers get either a pointer into that plane or a copy,
 * inverted or turned on the way, in a buffer they size themselves.
 */
#include "Assets.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace camfilter {

namespace {

using Plane = std::vector<uint8_t>;

// One knot of a curve: at distance r the mask has grey level v, on the 0 to 255 scale.
struct ProfilePoint {
    float r;
    float v;
};

// Reads the curve at r. The points must be in ascending r, because the first segment whose end
// reaches r is taken; outside the points the first or last level holds. With the VignettePlane
// points, r = 0.9 lies halfway between 0.8 (32) and 1.0 (110), so t stays 0.5 after smoothing and
// the result is 71.
template <size_t N> float Profile(const ProfilePoint (&points)[N], float r)
{
    if (r <= points[0].r)
        return points[0].v;
    for (size_t i = 0; i + 1 < N; ++i) {
        if (r <= points[i + 1].r) {
            float t = (r - points[i].r) / (points[i + 1].r - points[i].r);
            // Smooth steps between the points keep the masks free of visible rings.
            t = t * t * (3 - 2 * t);
            return points[i].v + (points[i + 1].v - points[i].v) * t;
        }
    }
    return points[N - 1].v;
}

// A small integer hash, so every asset is the same on every run.
uint32_t Hash(uint32_t x, uint32_t y, uint32_t seed)
{
    // The arithmetic is unsigned, so products wrap by definition and the result is the same on
    // every platform.
    uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return h;
}

float Unit(uint32_t h)
{
    // 24 bits are kept because a float holds every integer up to 0xffffff exactly. Both 0 and 1
    // can come out, so a position scaled by a plane's size may land one past its last pixel.
    return static_cast<float>(h & 0xffffff) / static_cast<float>(0xffffff);
}

// Smooth value noise in 0..1 with a lattice every `cell` pixels.
float ValueNoise(float x, float y, float cell, uint32_t seed)
{
    float fx = x / cell, fy = y / cell;
    // Floor, not a plain cast, picks the cell: a cast would round negative coordinates toward zero
    // and fold two cells together. MakeAgedPaperTexture passes x - y, which does go negative.
    int32_t ix = static_cast<int32_t>(std::floor(fx)), iy = static_cast<int32_t>(std::floor(fy));
    float tx = fx - ix, ty = fy - iy;
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    auto at
        = [&](int32_t a, int32_t b) { return Unit(Hash(static_cast<uint32_t>(a), static_cast<uint32_t>(b), seed)); };
    float top = at(ix, iy) + (at(ix + 1, iy) - at(ix, iy)) * tx;
    float bottom = at(ix, iy + 1) + (at(ix + 1, iy + 1) - at(ix, iy + 1)) * tx;
    return top + (bottom - top) * ty;
}

// Sums layers of ValueNoise, each with half the strength and half the cell of the one before; a
// cell of 24 with 3 octaves uses 24, 12 and 6. The changed seed gives each layer its own lattice.
float FractalNoise(float x, float y, float cell, int octaves, uint32_t seed)
{
    float sum = 0, weight = 0, amplitude = 1;
    for (int o = 0; o < octaves; ++o) {
        sum += amplitude * ValueNoise(x, y, cell, seed + o * 101);
        weight += amplitude;
        amplitude *= 0.5f;
        cell *= 0.5f;
    }
    // Dividing by the total weight (1.75 for three octaves) keeps the sum within 0..1, which the
    // callers' level ranges count on.
    return sum / weight;
}

uint8_t ToByte(float v)
{
    // Clamping comes before the conversion, since turning an out-of-range float into a byte is
    // undefined; the added half rounds to nearest.
    return static_cast<uint8_t>(std::min(255.0f, std::clamp(v, 0.0f, 255.0f) + 0.5f));
}

// A mask whose value follows one profile along the x axis and another along the
// y axis, mixed by direction; r is 1 at the middle of an edge.
template <size_t NX, size_t NY>
Plane DirectionalMask(int32_t w, int32_t h, float cx, float cy, const ProfilePoint (&alongX)[NX],
    const ProfilePoint (&alongY)[NY], float jitter, uint32_t seed)
{
    Plane plane(static_cast<size_t>(w) * h);
    const float halfW = w / 2.0f, halfH = h / 2.0f;
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            // Distances are taken from the pixel's middle and scaled by half the plane's size, so
            // with a central cx and cy a corner lies near r = 1.414. That is why many profiles end
            // at 1.415.
            float ex = (x + 0.5f - cx) / halfW;
            float ey = (y + 0.5f - cy) / halfH;
            float d2 = ex * ex + ey * ey;
            float r = std::sqrt(d2);
            // The share of the y profile is the squared sine of the direction: 0 straight
            // sideways, 1 straight up or down, 0.5 on a diagonal. The fallback avoids 0 / 0 when a
            // pixel's middle falls exactly on the centre.
            float wy = d2 > 0 ? ey * ey / d2 : 0.5f;
            float v = (1 - wy) * Profile(alongX, r) + wy * Profile(alongY, r);
            if (jitter > 0)
                v += (FractalNoise(x, y, 24, 3, seed) - 0.5f) * 2 * jitter;
            plane[static_cast<size_t>(y) * w + x] = ToByte(v);
        }
    }
    return plane;
}

// Passing one profile for both axes makes the direction weights cancel out, so the level depends
// on distance alone.
template <size_t N>
Plane RadialMask(int32_t size, float cx, float cy, const ProfilePoint (&profile)[N], float jitter, uint32_t seed)
{
    return DirectionalMask(size, size, cx, cy, profile, profile, jitter, seed);
}

// The code walks the channels from the address of r, so the three floats must stay adjacent and in
// this order, which is also the byte order of the colour planes.
struct Rgb {
    float r, g, b;
};

// Colours at the four corners mixed bilinearly, pulled toward a centre colour.
Plane CornerGradient(int32_t size, Rgb tl, Rgb tr, Rgb bl, Rgb br, Rgb centre, float centreReach)
{
    Plane plane(static_cast<size_t>(size) * size * 3);
    for (int32_t y = 0; y < size; ++y) {
        for (int32_t x = 0; x < size; ++x) {
            // Dividing by size - 1 makes the last row and column reach 1 exactly, so size must be
            // at least 2.
            float u = x / float(size - 1), v = y / float(size - 1);
            float ex = 2 * u - 1, ey = 2 * v - 1;
            // The pull is 1 in the middle and fades to 0 at centreReach. The corners have ex² +
            // ey² = 2, so with the reaches used here, at most 1.2 (squared 1.44), they keep their
            // own colours.
            float pull = std::max(0.0f, 1 - (ex * ex + ey * ey) / (centreReach * centreReach));
            pull = pull * pull * (3 - 2 * pull);
            const float* corners[4] = { &tl.r, &tr.r, &bl.r, &br.r };
            const float* mid = &centre.r;
            for (int c = 0; c < 3; ++c) {
                float top = corners[0][c] + (corners[1][c] - corners[0][c]) * u;
                float bottom = corners[2][c] + (corners[3][c] - corners[2][c]) * u;
                float value = top + (bottom - top) * v;
                value += (mid[c] - value) * pull;
                plane[(static_cast<size_t>(y) * size + x) * 3 + c] = ToByte(value);
            }
        }
    }
    return plane;
}

// Adds a soft light of the given shape to a colour plane; inside(u, v) gives
// how deep (u, v) in -1..1 lies inside the shape, negative outside.
template <typename Shape>
void AddLight(Plane& plane, int32_t size, float cx, float cy, float radius, Rgb colour, float strength, Shape inside)
{
    // The box extends past the radius because the soft rim does: a disc still gives light out to
    // 1.15 radii. Clipping to the plane lets lights hang over the border.
    int32_t x0 = std::max(0, static_cast<int32_t>(cx - radius * 1.3f));
    int32_t x1 = std::min(size - 1, static_cast<int32_t>(cx + radius * 1.3f));
    int32_t y0 = std::max(0, static_cast<int32_t>(cy - radius * 1.3f));
    int32_t y1 = std::min(size - 1, static_cast<int32_t>(cy + radius * 1.3f));
    for (int32_t y = y0; y <= y1; ++y) {
        for (int32_t x = x0; x <= x1; ++x) {
            // The vertical term is flipped so that v grows upward, which puts the heart's point at
            // the bottom.
            float depth = inside((x - cx) / radius, (cy - y) / radius);
            if (depth <= -0.15f)
                continue;
            // A soft rim and a slightly brighter edge, as out-of-focus lights have.
            float a = std::clamp((depth + 0.15f) / 0.3f, 0.0f, 1.0f);
            a = a * a * (3 - 2 * a);
            // On the outline (depth 0) a is 0.5 and rim is 1, so k is half the strength; from
            // depth 0.35 inward a is 1 and rim settles at 0.78. Overlapping lights add up and
            // ToByte stops them at 255.
            float rim = 0.78f + 0.22f * std::clamp(1 - depth / 0.35f, 0.0f, 1.0f);
            float k = a * rim * strength;
            uint8_t* p = &plane[(static_cast<size_t>(y) * size + x) * 3];
            const float* c = &colour.r;
            for (int i = 0; i < 3; ++i)
                p[i] = ToByte(p[i] + c[i] * k);
        }
    }
}

// Gives a positive depth inside, because the implicit value f is negative there. At the middle (0,
// 0) the shifted v is 0.2, so a is -0.96 and the depth comes to about 0.77.
float HeartDepth(float u, float v)
{
    // The classic implicit heart, scaled to fill -1..1.
    u *= 1.25f;
    // The shift centres the heart in the box, as the curve reaches further above its origin than
    // below.
    v = v * 1.25f + 0.2f;
    float a = u * u + v * v - 1;
    float f = a * a * a - u * u * v * v * v;
    // The implicit value grows slowly near the outline; its cube root is closer to a distance.
    return -std::cbrt(f) * 0.8f;
}

// Falls linearly from 1 at the centre to 0 on the circle, then goes negative, as AddLight expects.
float DiscDepth(float u, float v)
{
    return 1 - std::sqrt(u * u + v * v);
}

// Taking absolute values folds the shape into one quadrant, where only a flat edge and a slanted
// one remain; the nearer edge sets the depth. The corners lie at u = ±1 and the flat edges at v =
// ±0.866.
float HexagonDepth(float u, float v)
{
    float au = std::fabs(u), av = std::fabs(v);
    return 1 - std::max(av * 1.1547f, au * 0.866f * 1.1547f + av * 0.5f * 1.1547f);
}

const Rgb kLightColours[] = {
    { 255, 120, 170 },
    { 255, 190, 120 },
    { 170, 140, 255 },
    { 120, 220, 255 },
    { 255, 240, 160 },
    { 255, 150, 210 },
    { 140, 255, 200 },
    { 255, 255, 255 },
};

// Draws count lights on black, with radii from 6 to 36 pixels and strengths from 0.35 to 0.9. Each
// property hashes its own second number, so altering one leaves the others in place; without
// hearts, about one light in three is a hexagon.
Plane LightPattern(uint32_t seed, int count, bool hearts)
{
    Plane plane(static_cast<size_t>(kAssetSize) * kAssetSize * 3, 0);
    for (int i = 0; i < count; ++i) {
        float cx = Unit(Hash(i, 1, seed)) * kAssetSize;
        float cy = Unit(Hash(i, 2, seed)) * kAssetSize;
        float radius = 6 + Unit(Hash(i, 3, seed)) * 30;
        Rgb colour = kLightColours[Hash(i, 4, seed) % std::size(kLightColours)];
        float strength = 0.35f + 0.55f * Unit(Hash(i, 5, seed));
        if (hearts)
            AddLight(plane, kAssetSize, cx, cy, radius, colour, strength, HeartDepth);
        else if (Hash(i, 6, seed) % 3 == 0)
            AddLight(plane, kAssetSize, cx, cy, radius, colour, strength, HexagonDepth);
        else
            AddLight(plane, kAssetSize, cx, cy, radius, colour, strength, DiscDepth);
    }
    return plane;
}

// Dark crumpled paper: ridges of folded noise make the creases.
Plane CrumpledPaper(uint32_t seed, bool tornStrip)
{
    Plane plane(static_cast<size_t>(kPaperSize) * kPaperSize);
    for (int32_t y = 0; y < kPaperSize; ++y) {
        for (int32_t x = 0; x < kPaperSize; ++x) {
            float n = FractalNoise(x, y, 96, 5, seed);
            // Folding turns the noise's middle value into a ridge: 0.5 gives 1, while 0 and 1 give
            // 0. The sixth power below thins the ridge, so a crease of 0.9 adds only about 14 of
            // the possible 26 levels.
            float crease = 1 - std::fabs(2 * FractalNoise(x, y, 64, 4, seed + 7) - 1);
            float v = 12 + 30 * n + 26 * std::pow(crease, 6.0f);
            if (tornStrip && y > 120 && y < 520) {
                // With x held at 0 the noise varies by row only, giving the strip one ragged
                // border between 18 and 32 pixels from the left.
                float edge = 18 + 14 * FractalNoise(0, y, 20, 3, seed + 9);
                if (x < edge)
                    v = 215 + 25 * FractalNoise(x, y, 8, 2, seed + 11);
            }
            plane[static_cast<size_t>(y) * kPaperSize + x] = ToByte(v);
        }
    }
    return plane;
}

Plane MakeTornEdgeMask()
{
    Plane plane(static_cast<size_t>(kPaperSize) * kPaperSize);
    const ProfilePoint topLevel[] = { { 0, 17 }, { 0.5f, 43 }, { 0.8f, 120 }, { 1, 208 } };
    const ProfilePoint bottomLevel[] = { { 0, 158 }, { 0.5f, 233 }, { 1, 255 } };
    for (int32_t y = 0; y < kPaperSize; ++y) {
        for (int32_t x = 0; x < kPaperSize; ++x) {
            float u = x / float(kPaperSize - 1);
            float inner = 1 + 19 * FractalNoise(x, y, 16, 3, 41);
            // Both borders sample the noise by column only, so each column tears at one height:
            // between rows 26 and 44 at the top, and between 590 and 610 at the bottom.
            float topEdge = 26 + 18 * FractalNoise(x, 0, 14, 4, 43);
            float bottomEdge = kPaperSize - 30 - 20 * FractalNoise(x, 0, 14, 4, 47);
            float v = inner;
            if (y < topEdge)
                v = Profile(topLevel, u) * (0.85f + 0.15f * FractalNoise(x, y, 6, 2, 53));
            else if (y > bottomEdge)
                v = Profile(bottomLevel, u) * (0.9f + 0.1f * FractalNoise(x, y, 6, 2, 59));
            // The four corner pixels take the bare profile levels, 17 and 208 above, 158 and 255
            // below, free of the noise factor.
            if ((x == 0 || x == kPaperSize - 1) && (y == 0 || y == kPaperSize - 1))
                v = y == 0 ? Profile(topLevel, u) : Profile(bottomLevel, u);
            plane[static_cast<size_t>(y) * kPaperSize + x] = ToByte(v);
        }
    }
    return plane;
}

// A worn light surface: hair-line scratches, specks and dark blotches along the
// right and bottom edges and the lower-left corner.
Plane MakeScratchTexture()
{
    Plane plane(static_cast<size_t>(kPaperSize) * kPaperSize);
    for (int32_t y = 0; y < kPaperSize; ++y)
        for (int32_t x = 0; x < kPaperSize; ++x) {
            float v = 226 + 20 * (FractalNoise(x, y, 80, 4, 61) - 0.5f);
            float fromRight = (kPaperSize - 1 - x) / 40.0f, fromBottom = (kPaperSize - 1 - y) / 40.0f;
            // Multiplying by 40 undoes the scaling of fromBottom, so this is a plain distance from
            // the lower-left corner in units of 90 pixels.
            float corner = std::hypot(x / 90.0f, fromBottom * 40 / 90.0f);
            float blotch = std::max({ 1 - fromRight, 1 - fromBottom, 1 - corner, 0.0f });
            blotch *= FractalNoise(x, y, 18, 3, 67) > 0.45f ? 1.0f : 0.4f;
            v -= 150 * blotch;
            if (Hash(x, y, 71) % 900 == 0)
                v -= 90;
            plane[static_cast<size_t>(y) * kPaperSize + x] = ToByte(v);
        }
    // Scratches go on after the surface is complete, since they darken what is already there.
    for (int i = 0; i < 60; ++i) {
        float x = Unit(Hash(i, 1, 73)) * kPaperSize, y = Unit(Hash(i, 2, 73)) * kPaperSize;
        float angle = Unit(Hash(i, 3, 73)) * 3.14159f, length = 40 + Unit(Hash(i, 4, 73)) * 300;
        float dx = std::cos(angle), dy = std::sin(angle);
        // Steps shorter than a pixel leave no gaps in the line. Two steps may hit the same pixel
        // and darken it twice, hence the floor at 0.
        for (float t = 0; t < length; t += 0.7f) {
            int32_t px = static_cast<int32_t>(x + dx * t), py = static_cast<int32_t>(y + dy * t);
            // The line is straight, so once it has left the plane it cannot come back.
            if (px < 0 || py < 0 || px >= kPaperSize || py >= kPaperSize)
                break;
            uint8_t& p = plane[static_cast<size_t>(py) * kPaperSize + px];
            p = static_cast<uint8_t>(std::max(0, p - 60));
        }
    }
    return plane;
}

// Light crumpled paper with dark torn edges, a dark patch at the bottom right and
// a speckled band above it.
Plane MakeAgedPaperTexture()
{
    Plane plane(static_cast<size_t>(kPaperSize) * kPaperSize);
    for (int32_t y = 0; y < kPaperSize; ++y)
        for (int32_t x = 0; x < kPaperSize; ++x) {
            float crease = 1 - std::fabs(2 * FractalNoise(x, y, 70, 4, 83) - 1);
            float v = 178 + 30 * (FractalNoise(x, y, 110, 4, 89) - 0.5f) + 40 * (std::pow(crease, 8.0f) - 0.1f);
            // The distance to the nearest of the four borders; adding 0.0f turns the integer into
            // a float.
            float edge = std::min({ x, y, kPaperSize - 1 - x, kPaperSize - 1 - y }) + 0.0f;
            float torn = 10 + 12 * FractalNoise(x + y, x - y, 12, 3, 97);
            if (edge < torn)
                v = 40 + 30 * FractalNoise(x, y, 5, 2, 101);
            // The patch deepens over 60 columns and 50 rows: at x = 500, y = 525 both ramps are at
            // a half, so 22.5 of the 90 levels come off. It follows the torn edge so that it
            // darkens that too.
            if (x > 470 && y > 500)
                v -= 90 * std::min(1.0f, (x - 470) / 60.0f) * std::min(1.0f, (y - 500) / 50.0f);
            if (x > 380 && y > 420 && y < 490 && Hash(x, y, 103) % 7 == 0)
                v -= 70;
            plane[static_cast<size_t>(y) * kPaperSize + x] = ToByte(v);
        }
    return plane;
}

// Dark in the middle and light at the corners. As with the other planes, the static is built once
// even if several threads make the first call together.
const Plane& RadialMaskPlane()
{
    static const ProfilePoint profile[] = { { 0, 5 }, { 0.125f, 8 }, { 0.25f, 18 }, { 0.375f, 33 }, { 0.5f, 55 },
        { 0.625f, 88 }, { 0.75f, 128 }, { 0.875f, 163 }, { 1.0f, 194 }, { 1.2f, 222 }, { 1.415f, 240 } };
    static const Plane plane = RadialMask(kMaskSize, 160, 160, profile, 0, 0);
    return plane;
}

// Stays black to r = 0.3 and then rises steeply; the jitter moves levels by up to 2 either way.
const Plane& VignettePlane()
{
    static const ProfilePoint profile[]
        = { { 0, 0 }, { 0.3f, 0 }, { 0.6f, 5 }, { 0.8f, 32 }, { 1.0f, 110 }, { 1.2f, 195 }, { 1.415f, 247 } };
    static const Plane plane = RadialMask(kMaskSize, 160, 160, profile, 2, 5);
    return plane;
}

// Falls off faster vertically: about 112 is left at the middle of the side edges, but about 25 at
// the middle of the top and bottom.
const Plane& SpotPlane()
{
    static const ProfilePoint alongX[] = { { 0, 255 }, { 0.5f, 220 }, { 1.0f, 112 }, { 1.415f, 50 } };
    static const ProfilePoint alongY[] = { { 0, 255 }, { 0.5f, 187 }, { 1.0f, 25 }, { 1.415f, 10 } };
    static const Plane plane = DirectionalMask(kSpotMaskWidth, kSpotMaskHeight, 150, 200, alongX, alongY, 0, 0);
    return plane;
}

const Plane& CentreGlowPlane()
{
    static const ProfilePoint profile[] = { { 0, 251 }, { 0.2f, 243 }, { 0.4f, 219 }, { 0.6f, 176 }, { 0.8f, 121 },
        { 1.0f, 64 }, { 1.2f, 37 }, { 1.4f, 14 } };
    static const Plane plane = RadialMask(kMaskSize, 160, 160, profile, 0, 0);
    return plane;
}

// The centre is slightly right of and below the middle, so the top-left corner reaches r of about
// 1.44. The point at 1.6 covers that stretch.
const Plane& PlateauPlane()
{
    static const ProfilePoint profile[] = { { 0, 255 }, { 0.55f, 255 }, { 1.0f, 198 }, { 1.42f, 58 }, { 1.6f, 45 } };
    static const Plane plane = RadialMask(kMaskSize, 162, 165, profile, 0, 0);
    return plane;
}

// Black at a point right of and below the middle, rising to full white from r = 1.3 outward.
const Plane& DarkSpotPlane()
{
    static const ProfilePoint profile[] = { { 0, 1 }, { 0.5f, 120 }, { 1.0f, 228 }, { 1.3f, 255 } };
    static const Plane plane = RadialMask(kMaskSize, 166, 181, profile, 0, 0);
    return plane;
}

// The destination must hold the whole plane: 102400 bytes for the 320-pixel squares, 120000 for
// the spot mask. Only the low byte of invert counts, so 256 means a straight copy.
void CopyMaybeInverted(const Plane& plane, uint8_t* destination, int32_t invert)
{
    if ((invert & 0xff) == 0) {
        std::memcpy(destination, plane.data(), plane.size());
        return;
    }
    for (size_t i = 0; i < plane.size(); ++i)
        destination[i] = static_cast<uint8_t>(255 - plane[i]);
}

} // namespace

void CopyRadialMask(uint8_t* destination, int32_t invert)
{
    CopyMaybeInverted(RadialMaskPlane(), destination, invert);
}

void CopyVignetteMask(uint8_t* destination)
{
    CopyMaybeInverted(VignettePlane(), destination, 0);
}

void CopySpotMask(uint8_t* destination)
{
    CopyMaybeInverted(SpotPlane(), destination, 0);
}

void CopyCentreGlowMask(uint8_t* destination, int32_t invert)
{
    CopyMaybeInverted(CentreGlowPlane(), destination, invert);
}

// Uses a plane of its own, not VignettePlane turned over: with invert 0 the middle is 255 and the
// corners are dark.
void CopyVignetteMaskInverted(uint8_t* destination, int32_t invert)
{
    CopyMaybeInverted(PlateauPlane(), destination, invert);
}

// This plane is a 320-pixel square, unlike the 300 × 400 one behind CopySpotMask.
void CopySpotMaskInverted(uint8_t* destination, int32_t invert)
{
    CopyMaybeInverted(DarkSpotPlane(), destination, invert);
}

// Walks the destination and looks up where each pixel comes from, so the two buffers must not
// overlap. In orientation 3 the top-left pixel is taken from row n, column 0, the source's
// bottom-left.
void CopyOriented(const uint8_t* source, int32_t size, int32_t channels, int32_t orientation, uint8_t* destination)
{
    const int32_t n = size - 1;
    for (int32_t r = 0; r < size; ++r) {
        for (int32_t c = 0; c < size; ++c) {
            int32_t sr = r, sc = c;
            // Masking to three bits brings any number into the eight cases; 9 acts as 1.
            switch (orientation & 7) {
            case 0:
                sr = r;
                sc = c;
                break;
            case 1:
                sr = r;
                sc = n - c;
                break;
            case 2:
                sr = c;
                sc = r;
                break;
            case 3:
                sr = n - c;
                sc = r;
                break;
            case 4:
                sr = n - r;
                sc = c;
                break;
            case 5:
                sr = c;
                sc = n - r;
                break;
            case 6:
                sr = n - r;
                sc = n - c;
                break;
            case 7:
                sr = n - c;
                sc = n - r;
                break;
            }
            std::memcpy(destination + (static_cast<size_t>(r) * size + c) * channels,
                source + (static_cast<size_t>(sr) * size + sc) * channels, channels);
        }
    }
}

const uint8_t* PastelGradientTexture()
{
    static const Plane plane = CornerGradient(kAssetSize, { 163, 131, 171 }, { 153, 202, 214 }, { 128, 134, 184 },
        { 235, 248, 251 }, { 223, 228, 237 }, 1.1f);
    return plane.data();
}

const uint8_t* WarmGreyTexture()
{
    static const Plane plane = CornerGradient(
        kAssetSize, { 175, 158, 140 }, { 107, 91, 77 }, { 206, 192, 177 }, { 96, 90, 86 }, { 129, 129, 129 }, 1.2f);
    return plane.data();
}

// The first call draws all three patterns, whichever is asked for. An image number outside the
// range goes to the nearest end, so 5 gives pattern 2.
const uint8_t* HeartBokehPattern(int32_t image)
{
    static const std::array<Plane, 3> patterns { LightPattern(11, 14, true), LightPattern(12, 22, true),
        LightPattern(13, 9, true) };
    return patterns[std::clamp(image, 0, 2)].data();
}

const uint8_t* LightLeakTexture()
{
    static const Plane plane = [] {
        Plane p = CornerGradient(kAssetSize, { 173, 132, 153 }, { 147, 167, 213 }, { 248, 247, 250 }, { 239, 250, 251 },
            { 240, 234, 242 }, 0.9f);
        // Soft pink and pale blue diagonal streaks.
        for (int32_t y = 0; y < kAssetSize; ++y)
            for (int32_t x = 0; x < kAssetSize; ++x) {
                // Pixels with equal x + y share a value, which makes the streaks diagonal. Taking
                // green away leaves pink, and taking mostly red away leaves pale blue.
                float d = (x + y) / 40.0f;
                float pink = std::max(0.0f, std::sin(d)) * 10, blue = std::max(0.0f, -std::sin(d * 0.7f)) * 8;
                uint8_t* px = &p[(static_cast<size_t>(y) * kAssetSize + x) * 3];
                px[1] = ToByte(px[1] - pink - blue * 0.3f);
                px[0] = ToByte(px[0] - blue);
            }
        return p;
    }();
    return plane.data();
}

// The short reach of 0.8 keeps the pull clear of the corners, so the blue tint at the top right
// survives.
const uint8_t* NightBlueTexture()
{
    static const Plane plane
        = CornerGradient(kAssetSize, { 2, 3, 3 }, { 1, 36, 54 }, { 2, 3, 3 }, { 2, 6, 8 }, { 2, 3, 3 }, 0.8f);
    return plane.data();
}

const uint8_t* BokehPattern(int32_t image)
{
    static const std::array<Plane, 3> patterns { LightPattern(21, 18, false), LightPattern(22, 30, false),
        LightPattern(23, 12, false) };
    return patterns[std::clamp(image, 0, 2)].data();
}

const uint8_t* CentreMask()
{
    static const ProfilePoint profile[] = { { 0, 251 }, { 0.5f, 198 }, { 1.0f, 60 }, { 1.415f, 14 } };
    static const Plane plane = RadialMask(kAssetSize, 160, 160, profile, 0, 0);
    return plane.data();
}

const uint8_t* EdgeMask()
{
    // Centred a little left of the middle, so the right side comes out stronger.
    static const ProfilePoint profile[] = { { 0, 0 }, { 0.5f, 29 }, { 1.0f, 176 }, { 1.415f, 243 } };
    static const Plane plane = RadialMask(kAssetSize, 157, 160, profile, 2, 17);
    return plane.data();
}

// Image 1 is the one with the pale torn strip at the left.
const uint8_t* CrumpledPaperTexture(int32_t image)
{
    static const std::array<Plane, 2> textures { CrumpledPaper(31, false), CrumpledPaper(37, true) };
    return textures[std::clamp(image, 0, 1)].data();
}

const uint8_t* TornEdgeMask()
{
    static const Plane plane = MakeTornEdgeMask();
    return plane.data();
}

// The destination needs 409600 bytes. The stored plane stays unturned, so every call starts from
// the same picture.
void CopyScratchTexture(uint8_t* destination, int32_t orientation)
{
    static const Plane plane = MakeScratchTexture();
    CopyOriented(plane.data(), kPaperSize, 1, orientation, destination);
}

void CopyPaperTexture(uint8_t* destination, int32_t orientation)
{
    static const Plane plane = MakeAgedPaperTexture();
    CopyOriented(plane.data(), kPaperSize, 1, orientation, destination);
}

} // namespace camfilter
