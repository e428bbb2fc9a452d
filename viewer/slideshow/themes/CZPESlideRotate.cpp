/*
 * Spins and grows the incoming photo from the centre over the picture left by the previous change.
 * LoadNextPhotos keeps a single image, DrawTransitionFrame paints it over m_background, and
 * AfterTransition saves the finished frame there for the next change.
 */
#include "slideshow/themes/CZPESlideRotate.h"

#include <algorithm>

namespace viewer {

namespace slideshow {

bool CZPESlideRotate::CreateExtraSurfaces()
{
    return m_background.Create(m_init.width, m_init.height, false);
}

void CZPESlideRotate::ReleaseContent()
{
    m_image.reset();
}

void CZPESlideRotate::ReleaseExtraSurfaces()
{
    m_background.Free();
}

void CZPESlideRotate::LoadNextPhotos()
{
    PercentStep();
    // Frees the old picture before the next is decoded, so both are never held together.
    m_image.reset();
    m_image = m_firstPhoto ? LoadCurrentImage() : LoadNextImage();
    StartHold();
}

void CZPESlideRotate::AfterTransition()
{
    if (m_background.Exists())
        m_frame.CopyTo(m_background.DC());
}

void CZPESlideRotate::DrawTransitionFrame(int k)
{
    const int W = m_init.width, H = m_init.height;
    // Restores the backdrop each frame, or the smaller, turned photo of the last step would remain
    // visible.
    if (m_background.Exists())
        m_background.CopyTo(m_frame.DC());
    Gdiplus::Graphics* g = m_frame.Graphics();
    if (g && IsDrawable(m_image.get())) {
        const int w = static_cast<int>(m_image->GetWidth());
        const int h = static_cast<int>(m_image->GetHeight());
        const int dh = std::min(h, H);
        // Only the height is limited; the width follows in proportion, with a 64-bit product
        // against overflow. 1440x1152 on a height of 576 gives 720x576.
        const int dw = static_cast<int>(static_cast<int64_t>(w) * dh / h);
        g->SetInterpolationMode(Gdiplus::InterpolationModeDefault);
        g->SetCompositingMode(Gdiplus::CompositingModeSourceOver);
        g->SetCompositingQuality(Gdiplus::CompositingQualityHighSpeed);
        g->SetPixelOffsetMode(Gdiplus::PixelOffsetModeHighSpeed);
        g->SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
        const float scale = static_cast<float>((k + 1) * static_cast<double>(0.05f));
        // Prepended steps act on points in reverse order: centre to origin, rotate, scale, move
        // back. At k = 19 the scale is 1 and the angle 360 degrees, so the photo stands upright at
        // full size.
        g->TranslateTransform(W * 0.5f, H * 0.5f, Gdiplus::MatrixOrderPrepend);
        g->ScaleTransform(scale, scale, Gdiplus::MatrixOrderPrepend);
        g->RotateTransform(static_cast<float>((k + 1) * 18), Gdiplus::MatrixOrderPrepend);
        g->TranslateTransform(-W * 0.5f, -H * 0.5f, Gdiplus::MatrixOrderPrepend);
        g->DrawImage(m_image.get(), Gdiplus::Rect((W - dw) / 2, (H - dh) / 2, dw, dh), -1, -1, w + 1, h + 1,
            Gdiplus::UnitPixel, nullptr);
        g->ResetTransform();
    }
    CopyFrameToOutput();
}

} // namespace slideshow

} // namespace viewer
