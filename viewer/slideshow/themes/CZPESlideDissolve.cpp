#include "slideshow/themes/CZPESlideDissolve.h"

#include "gdiplus.h"

namespace slideshow {

Gdiplus::Image* CZPESlideDissolve::Fitted(
    Gdiplus::Image* photo, const Gdiplus::Rect& at, std::unique_ptr<Gdiplus::Bitmap>& copy)
{
    if (at.Width <= 0 || at.Height <= 0)
        return photo;
    if (!copy) {
        copy = std::make_unique<Gdiplus::Bitmap>(at.Width, at.Height, Gdiplus::PixelFormat32bppARGB);
        Gdiplus::Graphics g(copy.get());
        if (g.DrawImage(photo, Gdiplus::Rect(0, 0, at.Width, at.Height), 0, 0, static_cast<INT>(photo->GetWidth()),
                static_cast<INT>(photo->GetHeight()), Gdiplus::UnitPixel)
            != Gdiplus::Ok)
            copy.reset();
    }
    return copy ? copy.get() : photo;
}

void CZPESlideDissolve::DrawTransitionFrame(int k)
{
    m_frame.FillBlack();
    const double in = (k + 1) / static_cast<double>(kTransitionLength);
    const double out = (kTransitionLength - 1 - k) / static_cast<double>(kTransitionLength);
    if (IsDrawable(m_next.get())) {
        const Gdiplus::Rect at = FitRect(m_next->GetWidth(), m_next->GetHeight());
        DrawWithOpacity(Fitted(m_next.get(), at, m_nextFitted), at, in);
    }
    if (!m_firstPhoto && IsDrawable(m_current.get())) {
        const Gdiplus::Rect at = FitRect(m_current->GetWidth(), m_current->GetHeight());
        DrawWithOpacity(Fitted(m_current.get(), at, m_currentFitted), at, out);
    }
    CopyFrameToOutput();
}

void CZPESlideDissolve::LoadNextPhotos()
{
    m_nextFitted.reset();
    m_currentFitted.reset();
    GdiPairTheme::LoadNextPhotos();
}

void CZPESlideDissolve::ReleaseContent()
{
    m_nextFitted.reset();
    m_currentFitted.reset();
    GdiPairTheme::ReleaseContent();
}

} // namespace slideshow
