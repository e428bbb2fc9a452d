/*
 * Holds what the OpenGL themes share: the pixel buffer for export, showing a finished frame, and
 * turning photos and theme art into textures. Present reads the frame back only when a sink wants
 * it. Photo and art loading differ mainly in who owns the decoded image afterwards. The calls that
 * reach OpenGL need the theme's context current.
 */
#include "slideshow/themes/GlSlideTheme.h"

#include "slideshow/export/IZPEDataCallBack.h"
#include "slideshow/photos/IZPEPhotoResouce.h"

#include "gdiplus.h"
#include "gl/GlPresent.h"

#include <algorithm>

namespace viewer {

namespace slideshow {
namespace {

// Photos the resource decoded belong to the theme; art and caller-held images do not.
void DeleteIfOwned(PhotoItem* item, Gdiplus::Image* image)
{
    if (item && item->kind == PhotoItem::kImage && image == item->image) {
        delete image;
        // The item outlives this call, so its pointer is cleared to keep it from naming a deleted
        // image.
        item->image = nullptr;
    } else if (item && item->kind != PhotoItem::kImage) {
        delete image;
    }
}

} // namespace

void GlSlideTheme::BeginInit(const SlideThemeInit& init)
{
    m_init = init;
    FreePixels();
    const int w = std::max(init.width, 0), h = std::max(init.height, 0);
    // The cast makes the product a size_t, so large outputs do not overflow int. Negative sizes
    // count as 0, which still leaves 4 bytes allocated.
    m_pixels = new BYTE[static_cast<size_t>(w) * h * 4 + 4];
    m_ownsPixels = true;
}

void GlSlideTheme::FreePixels()
{
    // Only a buffer made by BeginInit is deleted. Clearing both members makes a repeated call
    // harmless.
    if (m_ownsPixels)
        delete[] m_pixels;
    m_pixels = nullptr;
    m_ownsPixels = false;
}

void GlSlideTheme::Present()
{
    gl::SwapBuffers(m_init.hdc);
    if (m_init.exportSink && m_pixels && m_init.width > 0 && m_init.height > 0) {
        // OpenGL returns the bottom row first, the same row order as the 2D themes' surfaces.
        gl::Calls().ReadPixels(0, 0, m_init.width, m_init.height, m_pixels);
        m_init.exportSink->OnData(m_pixels, m_init.width * m_init.height * 4, IZPEDataCallBack::kVideoFrame);
    }
}

TextureImage GlSlideTheme::PhotoTextureImage(PhotoItem* item)
{
    Gdiplus::Image* image = LoadImageFromItem(item);
    TextureImage t = LoadTextureImage(image);
    DeleteIfOwned(item, image);
    return t;
}

TextureImage GlSlideTheme::ArtTextureImage(PhotoItem* item)
{
    Gdiplus::Image* image = LoadImageFromItem(item);
    TextureImage t = LoadTextureImage(image);
    // Art of the package's cache stays; a file or bytes item made its own image.
    if (item && item->kind != PhotoItem::kImage)
        delete image;
    return t;
}

bool GlSlideTheme::PhotoToTexture(PhotoItem* item, GLuint name, TextureParam* size, int cap)
{
    Gdiplus::Image* image = LoadImageFromItem(item);
    // Without an image, neither the texture nor the size is touched.
    if (!image)
        return false;
    ImageToTexture(image, name, size, cap);
    DeleteIfOwned(item, image);
    return true;
}

int GlSlideTheme::LoadThemeArt()
{
    gl::GlCalls& gl = gl::Calls();
    gl.GenTextures(kArtTextureCount, m_artTextures);
    for (int i = 0; i < kArtTextureCount; ++i) {
        PhotoItem* item = m_init.resource ? m_init.resource->GetThemeArt(kFirstEdgeArt + i, 1) : nullptr;
        TextureImage t = ArtTextureImage(item);
        // Art that fails to load is skipped, and the remaining pieces still get their textures.
        if (t.valid)
            UploadTextureSharpClamped(&m_artSizes[i], t, m_artTextures[i]);
        FreeTextureImage(t);
    }
    return CZPESlideTheme::LoadThemeArt();
}

void GlSlideTheme::FreeThemeArt()
{
    // OpenGL never hands out the name 0, so a zero here means no names were generated.
    if (m_artTextures[0] != 0)
        gl::Calls().DeleteTextures(kArtTextureCount, m_artTextures);
    CZPESlideTheme::FreeThemeArt();
}

} // namespace slideshow

} // namespace viewer
