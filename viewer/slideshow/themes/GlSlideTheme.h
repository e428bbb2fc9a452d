#pragma once

// What the OpenGL themes share beyond the theme base: the init copy with a pixel buffer for the
// export, presenting a finished frame (and handing it to the export sink), and photos and art
// turned into textures.

#include "slideshow/themes/CZPESlideTheme.h"
#include "slideshow/themes/GlTextureUtils.h"

namespace viewer {

namespace slideshow {

class GlSlideTheme : public CZPESlideTheme {
public:
    int LoadThemeArt() override;
    void FreeThemeArt() override;
    const TextureParam& ArtTextureSize(int i) const { return m_artSizes[i]; }
    GLuint ArtTexture(int i) const { return m_artTextures[i]; }

protected:
    // Copies the record and makes the pixel buffer of width x height x 4 bytes.
    void BeginInit(const SlideThemeInit& init);
    void FreePixels();
    // Shows the frame on the init record's DC; with an export sink, reads it back and hands it over.
    void Present();
    // The photo an item names as a texture image (at most 1000 pixels a side); the decoded
    // image is deleted, art from the package is not. Invalid when there is none.
    static TextureImage PhotoTextureImage(PhotoItem* item);
    static TextureImage ArtTextureImage(PhotoItem* item);
    // The photo into one texture through ImageToTexture (at most `cap`, and 2000, a side); false
    // without one.
    static bool PhotoToTexture(PhotoItem* item, GLuint name, TextureParam* size, int cap = kImageTextureSideCap);

    TextureParam m_artSizes[kArtTextureCount];
};

} // namespace slideshow

} // namespace viewer
