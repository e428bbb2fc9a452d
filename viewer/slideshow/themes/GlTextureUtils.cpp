/*
 * Picture data passes through TextureImage records: the makers draw a GDI+ image or a line of text
 * into freshly allocated words, and the upload functions copy those words into a texture name the
 * caller already has. A record with no pixels makes every upload a no-op, so a failed picture
 * needs no special path. The caller frees each record after the last upload made from it. The
 * remaining functions compute centred fits and set up the view and quads that show these textures.
 */
#include "slideshow/themes/GlTextureUtils.h"

#include "slideshow/themes/ThemeRandom.h"

#include "gdiplus.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace viewer {

namespace slideshow {
namespace {

// Reads the bitmap's pixels straight into `pixels` bottom row first: a negative stride into
// the caller's buffer saves the lock's own copy and a second pass to turn the rows.
bool ReadBottomUp(Gdiplus::Bitmap& bitmap, int w, int h, uint32_t* pixels)
{
    Gdiplus::Rect all(0, 0, w, h);
    Gdiplus::BitmapData data {};
    data.Width = static_cast<UINT>(w);
    data.Height = static_cast<UINT>(h);
    data.Stride = -w * 4;
    data.PixelFormat = Gdiplus::PixelFormat32bppARGB;
    // Scan0 is the address of the picture's top row, and the negative stride steps back from
    // there. For a 4 x 3 picture the top row lands in words 8 to 11, the next in 4 to 7 and the
    // bottom row in 0 to 3.
    data.Scan0 = pixels + static_cast<size_t>(h - 1) * w;
    if (bitmap.LockBits(&all, Gdiplus::ImageLockModeRead | Gdiplus::ImageLockModeUserInputBuf,
            Gdiplus::PixelFormat32bppARGB, &data)
        != Gdiplus::Ok)
        return false;
    bitmap.UnlockBits(&data);
    return true;
}

// A picture drawn scaled into w x h 32-bit ARGB pixels, rows turned bottom first.
uint32_t* DrawnPixels(Gdiplus::Image* image, int w, int h)
{
    // The unique_ptr owns the words until release(), so the failing return below frees them. On
    // success they pass to the caller, who needs delete[].
    std::unique_ptr<uint32_t[]> pixels(new uint32_t[static_cast<size_t>(w) * h]);
    // A bitmap of the very size is read as it is: drawing it unscaled would only copy it.
    if (image->GetType() == Gdiplus::ImageTypeBitmap && static_cast<int>(image->GetWidth()) == w
        && static_cast<int>(image->GetHeight()) == h
        && ReadBottomUp(*static_cast<Gdiplus::Bitmap*>(image), w, h, pixels.get()))
        return pixels.release();
    // Reached for a metafile, for a size that differs, and when the direct read failed; the second
    // read then overwrites the whole buffer.
    Gdiplus::Bitmap bitmap(w, h, Gdiplus::PixelFormat32bppARGB);
    {
        // The inner scope ends the Graphics before the bitmap is locked, so drawing is complete
        // and nothing else holds the bitmap when its pixels are read.
        Gdiplus::Graphics g(&bitmap);
        g.DrawImage(image, 0, 0, w, h);
    }
    if (!ReadBottomUp(bitmap, w, h, pixels.get()))
        return nullptr;
    return pixels.release();
}

// Linear leaves the texture's wrap mode alone; the two clamped kinds also stop coordinates outside
// 0..1 from repeating the picture.
enum class Filter { Linear, SharpClamped, LinearClamped };

bool Upload(TextureParam* out, const TextureImage& image, GLuint name, Filter filter)
{
    if (!image.valid || !image.pixels)
        return false;
    if (!out) {
        std::fputs("NULL pointer for texture param\n", stderr);
        return false;
    }
    // The size recorded is that of the source picture, which callers use for its aspect ratio. It
    // stays untouched when the image is invalid.
    out->width = image.width;
    out->height = image.height;
    gl::GlCalls& gl = gl::Calls();
    // Filter and wrap modes belong to the texture object bound at the time, so binding must come
    // first.
    gl.BindTexture(GL_TEXTURE_2D, name);
    const GLint f = filter == Filter::SharpClamped ? GL_NEAREST : GL_LINEAR;
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, f);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, f);
    if (filter != Filter::Linear) {
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    }
    gl.Build2DMipmaps(image.width, image.height, image.pixels);
    return true;
}

void UploadWords(GLuint name, int w, int h, const uint32_t* words)
{
    gl::GlCalls& gl = gl::Calls();
    gl.BindTexture(GL_TEXTURE_2D, name);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl.Build2DMipmaps(w, h, words);
}

// Five layers of the picture, each pixel in the layer `pick` names, the rest `fill`.
template <typename Pick>
bool UploadLayers(TextureParam* out, const TextureImage& image, const GLuint names[kLayeredSetSize], uint32_t fill,
    bool andWhole, Pick pick)
{
    if (!image.valid || !image.pixels)
        return false;
    if (!out) {
        std::fputs("NULL pointer for texture param\n", stderr);
        return false;
    }
    out->width = image.width;
    out->height = image.height;
    // The product is formed in size_t, so it cannot overflow int before the allocation.
    const size_t n = static_cast<size_t>(image.width) * image.height;
    // Each pixel's layer picked once; one layer's words at a time, so a photo change does not
    // fault in five layers' worth of fresh memory.
    // Both are written whole before they are read: zeroing them first only cost a photo change
    // another pass over fresh memory.
    const auto picks = std::make_unique_for_overwrite<uint8_t[]>(n);
    // Calling pick once per pixel matters for the random layers: asking again for each layer could
    // put a pixel in two layers or in none. Results must lie in 0..4, since other values match no
    // layer.
    for (size_t i = 0; i < n; ++i)
        picks[i] = static_cast<uint8_t>(pick(image.pixels[i]));
    const auto layer = std::make_unique_for_overwrite<uint32_t[]>(n);
    for (int k = 0; k < kLayerCount; ++k) {
        for (size_t i = 0; i < n; ++i)
            layer[i] = picks[i] == k ? image.pixels[i] : fill;
        UploadWords(names[k], image.width, image.height, layer.get());
    }
    if (andWhole)
        UploadWords(names[kLayerCount], image.width, image.height, image.pixels);
    return true;
}

} // namespace

// The shorter side is computed while the longer one still has its old value. With a cap of 1000,
// 4000 x 3000 becomes 1000 x 750. The 64-bit product avoids overflow, and the division truncates,
// so a very thin picture can end with a side of 0.
void CapSides(int& width, int& height, int cap)
{
    if (width <= cap && height <= cap)
        return;
    if (width > height) {
        height = static_cast<int>(static_cast<int64_t>(height) * cap / width);
        width = cap;
    } else {
        width = static_cast<int>(static_cast<int64_t>(width) * cap / height);
        height = cap;
    }
}

int BrightnessLayer(uint32_t bgra)
{
    const int b = static_cast<int>(bgra & 0xFF);
    const int g = static_cast<int>((bgra >> 8) & 0xFF);
    const int r = static_cast<int>((bgra >> 16) & 0xFF);
    // The weights add up to 1, so y stays within 0..255 and the alpha byte plays no part. The word
    // 0xFF804020 has r 128, g 64 and b 32, which gives 74.24, cut to 74: band 3.
    const int y = static_cast<int>(0.33 * r + 0.33 * g + 0.34 * b);
    if (y > 200)
        return 0;
    if (y > 150)
        return 1;
    if (y > 100)
        return 2;
    if (y > 50)
        return 3;
    return 4;
}

TextureImage LoadTextureImage(Gdiplus::Image* image)
{
    TextureImage t;
    if (!image)
        return t;
    int w = static_cast<int>(image->GetWidth());
    int h = static_cast<int>(image->GetHeight());
    // A picture without rows is as empty as one without columns.
    if (w <= 0 || h <= 0)
        return t;
    CapSides(w, h, kTextureSideCap);
    // Capping 3000 x 2 at 1000 gives 1000 x 0; raising the side to 1 keeps such a picture
    // drawable.
    w = std::max(w, 1);
    h = std::max(h, 1);
    t.pixels = DrawnPixels(image, w, h);
    if (!t.pixels)
        return t;
    t.valid = 1;
    t.width = w;
    t.height = h;
    return t;
}

// The requested size is in the record even when no pixels could be made, so callers must test
// valid and not the width.
TextureImage MakeTextTextureImage(const std::u16string& text, int width, int height, COLORREF back, COLORREF ink)
{
    TextureImage t;
    t.width = width;
    t.height = height;
    if (width < 1 || height < 1)
        return t;
    HDC dc = CreateCompatibleDC(nullptr);
    BITMAPINFO info {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // A positive height makes a bottom-up DIB, so its rows are already in the order GL expects and
    // can be copied without turning. At 32 bits a row has no padding either.
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP dib = dc ? CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
    if (!dib || !bits) {
        if (dib)
            DeleteObject(dib);
        if (dc)
            DeleteDC(dc);
        return t;
    }
    HGDIOBJ oldBitmap = SelectObject(dc, dib);
    RECT all { 0, 0, width, height };
    HBRUSH brush = CreateSolidBrush(back);
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    LOGFONTW lf {};
    lf.lfHeight = 120;
    const std::u16string face = u"Comic Sans MS";
    // The structure was zeroed, so the 13 copied characters of the 32 available stay
    // null-terminated.
    std::copy(face.begin(), face.end(), lf.lfFaceName);
    HFONT font = CreateFontIndirectW(&lf);
    HGDIOBJ oldFont = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, ink);
    DrawTextW(dc, text.c_str(), -1, &all, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    // The bits belong to the DIB section and vanish with it, so the words are copied out before
    // the cleanup below.
    t.pixels = new uint32_t[static_cast<size_t>(width) * height];
    std::memcpy(t.pixels, bits, static_cast<size_t>(width) * height * 4);
    t.valid = 1;
    // GDI objects must be deselected before they are deleted, hence the old font and bitmap go
    // back into the DC first.
    SelectObject(dc, oldFont);
    DeleteObject(font);
    SelectObject(dc, oldBitmap);
    DeleteObject(dib);
    DeleteDC(dc);
    return t;
}

// Copies of a record share one pixel pointer, so only one of them may be freed. Clearing the
// pointer makes a second call on the same record harmless; width and height keep their values.
void FreeTextureImage(TextureImage& image)
{
    delete[] image.pixels;
    image.pixels = nullptr;
    image.valid = 0;
}

bool UploadTexture(TextureParam* out, const TextureImage& image, GLuint name)
{
    return Upload(out, image, name, Filter::Linear);
}

bool UploadTextureSharpClamped(TextureParam* out, const TextureImage& image, GLuint name)
{
    return Upload(out, image, name, Filter::SharpClamped);
}

bool UploadTextureClamped(TextureParam* out, const TextureImage& image, GLuint name)
{
    return Upload(out, image, name, Filter::LinearClamped);
}

bool UploadBrightnessLayers(
    TextureParam* out, const TextureImage& image, const GLuint names[kLayeredSetSize], bool andWhole)
{
    // Pixels outside a layer become zero words, fully transparent black, so a theme that blends
    // the layers sees only the pixels of each band.
    return UploadLayers(out, image, names, 0u, andWhole, BrightnessLayer);
}

bool UploadScatterLayers(TextureParam* out, const TextureImage& image, const GLuint names[kLayeredSetSize])
{
    // Pixels outside a layer are opaque white here. Each pixel draws one number, so a call
    // advances the random sequence by width x height steps.
    return UploadLayers(out, image, names, 0xFFFFFFFFu, true, [](uint32_t) { return NextRandom() % kLayerCount; });
}

bool UploadWholePicture(const TextureImage& image, GLuint name)
{
    if (!image.valid || !image.pixels)
        return false;
    UploadWords(name, image.width, image.height, image.pixels);
    return true;
}

void ImageToTexture(Gdiplus::Image* image, GLuint name, TextureParam* out, int cap)
{
    if (!image || !out)
        return;
    // The size goes to the caller even when nothing was drawn, and the words can be freed at once
    // because the upload has copied them.
    TextureImage words = PictureWords(image, cap);
    out->width = words.width;
    out->height = words.height;
    UploadPictureWords(words, name);
    FreeTextureImage(words);
}

TextureImage PictureWords(Gdiplus::Image* image, int cap)
{
    TextureImage t;
    if (!image)
        return t;
    int w = static_cast<int>(image->GetWidth());
    int h = static_cast<int>(image->GetHeight());
    // The clamp keeps the cap within 1..2000 whatever the caller passes. Unlike LoadTextureImage,
    // a side that truncates to 0 is not raised to 1, and such a picture yields no pixels.
    CapSides(w, h, std::clamp(cap, 1, kImageTextureSideCap));
    t.width = w;
    t.height = h;
    // An undecodable picture reads 0 x 0: the texture stays without one.
    if (w <= 0 || h <= 0)
        return t;
    t.pixels = DrawnPixels(image, w, h);
    t.valid = t.pixels ? 1 : 0;
    return t;
}

void UploadPictureWords(const TextureImage& words, GLuint name)
{
    if (words.valid && words.pixels)
        UploadWords(name, words.width, words.height, words.pixels);
}

void SetViewportPerspective(int windowWidth, int windowHeight, int viewWidth, int viewHeight, double fovDegrees)
{
    if (windowHeight == 0)
        windowHeight = 1;
    gl::GlCalls& gl = gl::Calls();
    // The view is centred in the window. One larger than the window gets a negative origin and is
    // cropped evenly: 1000 wide in 800 starts at -100.
    gl.Viewport((windowWidth - viewWidth) / 2, (windowHeight - viewHeight) / 2, viewWidth, viewHeight);
    gl.MatrixMode(GL_PROJECTION);
    gl.LoadIdentity();
    const double aspect = viewHeight != 0 ? static_cast<double>(viewWidth) / viewHeight : 1.0;
    gl.Perspective(fovDegrees, aspect, static_cast<double>(0.1f), 100.0);
    // The model-view matrix is left selected and reset, so the caller's transforms start from the
    // identity and do not touch the projection.
    gl.MatrixMode(GL_MODELVIEW);
    gl.LoadIdentity();
}

// z0 goes with the edge at x0 and z1 with the edge at x1, so unequal values swing the quad in
// depth about a vertical line. The texture must be bound before the call, as binding is not
// allowed between Begin and End.
void DrawTexturedQuad(float s0, float s1, float t0, float t1, float x0, float x1, float y0, float y1, float z0, float z1)
{
    gl::GlCalls& gl = gl::Calls();
    gl.Begin(GL_QUADS);
    gl.Normal3f(0.0f, 0.0f, 1.0f);
    gl.TexCoord2f(s0, t0);
    gl.Vertex3f(x0, y0, z0);
    gl.TexCoord2f(s1, t0);
    gl.Vertex3f(x1, y0, z1);
    gl.TexCoord2f(s1, t1);
    gl.Vertex3f(x1, y1, z1);
    gl.TexCoord2f(s0, t1);
    gl.Vertex3f(x0, y1, z0);
    gl.End();
}

// The aspect is width over height, and the result is the largest such box that fits. An aspect of
// 1.5 in 1600 x 800 is narrower than 2, so the full height is kept and the width becomes 1200.
void FitAspectSize(float aspect, int width, int height, int& fitWidth, int& fitHeight)
{
    const float r = height != 0 ? static_cast<float>(width) / static_cast<float>(height) : 0.0f;
    if (aspect < r) {
        fitHeight = height;
        fitWidth = static_cast<int>(aspect * static_cast<float>(height));
    } else {
        fitWidth = width;
        // A zero aspect would divide by zero: nothing of it fits.
        fitHeight = aspect > 0.0f ? static_cast<int>(static_cast<float>(width) / aspect) : 0;
    }
}

IntRect FitAspectRect(float aspect, int width, int height)
{
    IntRect r;
    FitAspectSize(aspect, width, height, r.cx, r.cy);
    r.x = (width - r.cx) / 2;
    r.y = (height - r.cy) / 2;
    return r;
}

// This turns the centred box into the part of a texture to show. An aspect of 1.5 in 1600 x 800
// gives s from 0.125 to 0.875 and t from 0 to 1.
TexRect FitAspectTexCoords(float aspect, int width, int height)
{
    TexRect t;
    if (width <= 0 || height <= 0)
        return t;
    const IntRect r = FitAspectRect(aspect, width, height);
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    t.s0 = static_cast<float>(r.x) / w;
    t.s1 = static_cast<float>(r.x + r.cx) / w;
    // The box's y counts from the top but t counts from the bottom, so its lower edge becomes t0.
    t.t0 = static_cast<float>(height - r.cy - r.y) / h;
    t.t1 = static_cast<float>(height - r.y) / h;
    return t;
}

float ViewUnit()
{
    const float tangent = static_cast<float>(std::tan(0.2617993950843811));
    return static_cast<float>(static_cast<double>(tangent) * 8.0 / 10.0);
}

} // namespace slideshow

} // namespace viewer
