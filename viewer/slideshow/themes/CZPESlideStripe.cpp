/*
 * Opens the new photo over the old one in vertical strips. LoadNextPhotos scales each photo once
 * into a surface, and DrawTransitionFrame then only copies pixels from them; a surface that does
 * not exist counts as a black photo.
 */
#include "slideshow/themes/CZPESlideStripe.h"

#include <algorithm>

namespace viewer {

namespace slideshow {

Gdiplus::Rect CZPESlideStripe::HeightFit(int w, int h, int width, int height)
{
    // h divides, so it must not be 0. A 1600 x 900 photo on 800 x 600 becomes 1066 x 600 at x =
    // -133; a 400 x 300 one keeps its size at (200, 150).
    const int dh = std::min(height, h);
    const int dw = static_cast<int>(static_cast<int64_t>(w) * dh / h);
    return Gdiplus::Rect((width - dw) / 2, (height - dh) / 2, dw, dh);
}

bool CZPESlideStripe::DrawOnSurface(Gdiplus::Image* image, GdiFrameSurface& surface)
{
    if (!IsDrawable(image))
        return true; // no surface: the photo shows as black
    if (!surface.Create(m_init.width, m_init.height, true))
        return false;
    const int w = static_cast<int>(image->GetWidth());
    const int h = static_cast<int>(image->GetHeight());
    surface.Graphics()->DrawImage(
        image, HeightFit(w, h, m_init.width, m_init.height), 0, 0, w, h, Gdiplus::UnitPixel, nullptr);
    return true;
}

void CZPESlideStripe::LoadNextPhotos()
{
    // Both are freed first, so that a photo that cannot be drawn does not leave the previous
    // picture showing.
    m_currentSurface.Free();
    m_nextSurface.Free();
    LoadPair();
    // A surface that cannot be made leaves the rest undone, the hold included.
    if (!m_firstPhoto && !DrawOnSurface(m_current.get(), m_currentSurface))
        return;
    if (!DrawOnSurface(m_next.get(), m_nextSurface))
        return;
    StartHold();
}

void CZPESlideStripe::ReleaseContent()
{
    m_currentSurface.Free();
    m_nextSurface.Free();
    GdiPairTheme::ReleaseContent();
}

void CZPESlideStripe::DrawTransitionFrame(int k)
{
    m_frame.FillBlack();
    HDC dc = m_frame.DC();
    if (!m_firstPhoto && m_currentSurface.Exists())
        BitBlt(dc, 0, 0, m_init.width, m_init.height, m_currentSurface.DC(), 0, 0, SRCCOPY);
    // The strips are 2 pixels wide at k = 0 and 30, the whole band, at k = 14, so the last frame
    // shows the new photo complete.
    if (m_nextSurface.Exists())
        for (int x = 0; x < m_init.width; x += kBand)
            BitBlt(dc, x, 0, 2 * k + 2, m_init.height, m_nextSurface.DC(), x, 0, SRCCOPY);
    CopyFrameToOutput();
}

} // namespace slideshow

} // namespace viewer
