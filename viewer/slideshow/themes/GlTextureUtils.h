#pragma once

// What every OpenGL theme shares: pictures turned into 32-bit words for GL (bottom row first),
// their uploads into mipmapped textures (one, or five brightness/scatter layers plus the whole),
// the viewport with its perspective, textured quads and centred crops of an aspect ratio.
// Everything works on the context current on the calling thread, through gl::Calls().

#include "gl/GlCalls.h"

#include "wingdi.h"

#include <cstdint>
#include <string>

namespace Gdiplus {
class Image;
}

namespace viewer {

namespace slideshow {

// Pixel words in memory order blue, green, red, alpha; rows bottom first. Owned by the record
// and freed with FreeTextureImage.
struct TextureImage {
    int valid { 0 };
    uint32_t* pixels { nullptr };
    int width { 0 };
    int height { 0 };
};

// The size of the picture that went into a texture.
struct TextureParam {
    int width { 0 };
    int height { 0 };
};

struct TexRect {
    float s0 { 0 }, s1 { 0 }, t0 { 0 }, t1 { 0 };
};

struct IntRect {
    int x { 0 }, y { 0 }, cx { 0 }, cy { 0 };
};

constexpr int kTextureSideCap = 1000;
constexpr int kImageTextureSideCap = 2000;
constexpr int kLayerCount = 5;
// Five layers, then the whole picture.
constexpr int kLayeredSetSize = 6;

// The side lengths after capping the longer side at `cap` (square pictures: height is the cap).
void CapSides(int& width, int& height, int cap);
// The brightness band of a pixel word: 0 (brightest, Y > 200) .. 4 (Y <= 50).
int BrightnessLayer(uint32_t bgra);

TextureImage LoadTextureImage(Gdiplus::Image* image);
TextureImage MakeTextTextureImage(const std::u16string& text, int width, int height, COLORREF back, COLORREF ink);
void FreeTextureImage(TextureImage& image);

bool UploadTexture(TextureParam* out, const TextureImage& image, GLuint name);
bool UploadTextureSharpClamped(TextureParam* out, const TextureImage& image, GLuint name);
bool UploadTextureClamped(TextureParam* out, const TextureImage& image, GLuint name);
// `andWhole` false leaves the last name (the whole picture) for UploadWholePicture later.
bool UploadBrightnessLayers(
    TextureParam* out, const TextureImage& image, const GLuint names[kLayeredSetSize], bool andWhole = true);
bool UploadWholePicture(const TextureImage& image, GLuint name);
bool UploadScatterLayers(TextureParam* out, const TextureImage& image, const GLuint names[kLayeredSetSize]);
void ImageToTexture(Gdiplus::Image* image, GLuint name, TextureParam* out, int cap = kImageTextureSideCap);
// ImageToTexture in two steps: the words it uploads (its sides in `width` and `height` even when
// there are no pixels: 0 for a picture that did not decode), made on any thread; then the upload,
// on the thread whose context is current (nothing for a record without pixels).
TextureImage PictureWords(Gdiplus::Image* image, int cap = kImageTextureSideCap);
void UploadPictureWords(const TextureImage& words, GLuint name);

void SetViewportPerspective(int windowWidth, int windowHeight, int viewWidth, int viewHeight, double fovDegrees);
void DrawTexturedQuad(float s0, float s1, float t0, float t1, float x0, float x1, float y0, float y1, float z0, float z1);

void FitAspectSize(float aspect, int width, int height, int& fitWidth, int& fitHeight);
IntRect FitAspectRect(float aspect, int width, int height);
TexRect FitAspectTexCoords(float aspect, int width, int height);

// tan(15 degrees) x 8 / 10 in single precision: a picture 10 units high at distance 4 fills
// the height of a 30-degree view.
float ViewUnit();

} // namespace slideshow

} // namespace viewer
