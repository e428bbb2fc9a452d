#include "slideshow/themes/ThemeWarmUp.h"

#include "slideshow/photos/CZPEPhotoResouce.h"
#include "slideshow/themes/CZPESlideThemePhotoFly.h"
#include "slideshow/themes/CZPESlideThemeRegistry.h"
#include "slideshow/themes/GdiFrameSurface.h"
#include "slideshow/themes/IZPESlideTheme.h"

#include "gdiplus.h"

namespace viewer {

namespace slideshow {
namespace {

// Sides that are not powers of two, as a photo's are: llvmpipe compiles its samplers apart for
// textures of power-of-two sides.
constexpr int kPictureWidth = 12;
constexpr int kPictureHeight = 9;
constexpr int kPictureCount = 3;

// A walk over made pictures; each decode is a new picture of one colour, owned by the theme as a
// decoded photo is. The art is the package's, as the show's.
class MadePictures : public IZPEPhotoResouce {
public:
    PhotoItem* GetCurrentPhoto() override { return Walked(); }
    PhotoItem* GetNextPhoto() override
    {
        m_position = m_position % kPictureCount + 1;
        return Walked();
    }
    PhotoItem* MovePhoto(int delta) override
    {
        m_position = ((m_position - 1 + delta) % kPictureCount + kPictureCount) % kPictureCount + 1;
        return Walked();
    }
    PhotoItem* GetRandomPhoto() override { return GetNextPhoto(); }
    int GetCurrentIndex() override { return m_position; }
    int GetPhotoCount() override { return kPictureCount; }
    PhotoItem* GetThemeArt(int artId, int asImage) override { return m_art.GetThemeArt(artId, asImage); }
    int GetArtMetric(int artId) override { return m_art.GetArtMetric(artId); }
    void GetArtFrameSize(int artId, int* width, int* height) override { m_art.GetArtFrameSize(artId, width, height); }
    PhotoItem* LoadCurrentPhoto() override { return Decoded(); }
    PhotoItem* LoadNextPhoto() override
    {
        GetNextPhoto();
        return Decoded();
    }
    PhotoItem* LoadMovedPhoto(int delta) override
    {
        MovePhoto(delta);
        return Decoded();
    }
    Gdiplus::Image* DecodePhoto(const PhotoItem& item) override
    {
        return item.kind == PhotoItem::kPath && !item.path.empty() ? Picture() : nullptr;
    }
    int Decodes() const { return m_decodes; }
    bool GetPhotoSize(const PhotoItem& item, int* width, int* height) override
    {
        if (item.kind != PhotoItem::kPath || item.path.empty())
            return false;
        *width = kPictureWidth;
        *height = kPictureHeight;
        return true;
    }

private:
    PhotoItem* Walked()
    {
        m_item = PhotoItem {};
        m_item.path = u"made-" + std::u16string(1, static_cast<char16_t>(u'0' + m_position));
        return &m_item;
    }
    PhotoItem* Decoded()
    {
        m_item = PhotoItem {};
        m_item.kind = PhotoItem::kImage;
        m_item.image = Picture();
        return &m_item;
    }
    Gdiplus::Image* Picture()
    {
        ++m_decodes;
        auto* picture = new Gdiplus::Bitmap(kPictureWidth, kPictureHeight, Gdiplus::PixelFormat32bppARGB);
        Gdiplus::Graphics g(picture);
        Gdiplus::SolidBrush brush(Gdiplus::Color(255, static_cast<BYTE>(60 * m_position), 120, 200));
        g.FillRectangle(&brush, 0, 0, kPictureWidth, kPictureHeight);
        return picture;
    }

    int m_position { 1 };
    int m_decodes { 0 };
    PhotoItem m_item;
    CZPEPhotoResouce m_art;
};

// A theme that decodes its photos as they come into view has drawn one by the end of its
// fly-in (PhotoFly's frame 0 shows the background alone).
constexpr int kMostWarmFrames = CZPESlideThemePhotoFly::kFlyFrames;

} // namespace

bool WarmUpTheme(int themeId, int width, int height)
{
    if (!IsOpenGlTheme(themeId) || width <= 0 || height <= 0)
        return false;
    CZPESlideThemeRegistry& registry = CZPESlideThemeRegistry::GetInstance();
    IZPESlideTheme* theme = registry.CreateTheme(themeId);
    if (!theme)
        return false;
    MadePictures pictures;
    GdiFrameSurface output;
    output.Create(width, height, false);
    SlideThemeInit init;
    init.width = width;
    init.height = height;
    init.hdc = output.DC();
    init.resource = &pictures;
    theme->Init(init);
    // Up to the first frame that draws a photo: the first for a theme that decodes at Init.
    for (int frame = 0; frame < kMostWarmFrames; ++frame) {
        theme->RenderFrame();
        if (pictures.Decodes() > 0)
            break;
    }
    theme->Release();
    registry.DestroyTheme(theme);
    return true;
}

} // namespace slideshow

} // namespace viewer
