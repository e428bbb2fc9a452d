/*
 * Computes where and how strongly the old and new photos are drawn in each frame of a sliding
 * change. LoadNextPhotos loads the pair and sets m_direction, which DrawTransitionFrame then turns
 * into offsets through FrameOffsets and kEase. The random variant differs only in how it chooses
 * the direction.
 */
#include "slideshow/themes/CZPESlideCarousel.h"

#include "slideshow/themes/ThemeRandom.h"

namespace viewer {

namespace slideshow {

// The last entries are exactly 1.0, so frame 39 moves the old photo by the full W; a value just
// below 1 would truncate to W - 1.
const double CZPESlideCarousel::kEase[kTransitionLength] = { 0.0, 0.118904, 0.226219, 0.322813, 0.40951, 0.487091, 0.556295, 0.617818, 0.67232, 0.720418, 0.762695,
    0.799696, 0.83193, 0.859874, 0.883971, 0.904633, 0.92224, 0.937145, 0.949672, 0.960116, 0.96875, 0.975819,
    0.981547, 0.986134, 0.98976, 0.992584, 0.994748, 0.996374, 0.99757, 0.998427, 0.999023, 0.999423, 0.99968,
    0.999836, 0.999924, 0.999969, 0.99999, 0.999998, 1.0, 1.0 };

Gdiplus::Rect CZPESlideCarousel::FitRect(int32_t w, int32_t h)
{
    Gdiplus::Rect fit = CZPESlideTheme::FitRect(w, h);
    int cw = fit.Width, ch = fit.Height;
    if (cw > kShrinkAbove || ch > kShrinkAbove) {
        // 0.8f lies slightly above 0.8, so whole products such as 200 * 0.8 do not truncate to one
        // less.
        const double factor = static_cast<double>(0.8f);
        cw = static_cast<int>(cw * factor);
        ch = static_cast<int>(ch * factor);
    }
    return Gdiplus::Rect((m_init.width - cw) / 2, (m_init.height - ch) / 2, cw, ch);
}

CZPESlideCarousel::Offsets CZPESlideCarousel::FrameOffsets(int direction, int k, int W, int H)
{
    // k must be within 0..39. For kLeft, k = 1 and W = 720, e * W is 85.6, so the new photo is at
    // 634 and the old one at -85.
    const double e = kEase[k];
    switch (direction) {
    case kRight: return { static_cast<int>(e * W - W), 0, static_cast<int>(e * W), 0 };
    case kUp: return { 0, static_cast<int>(H - e * H), 0, static_cast<int>(-e * H) };
    case kDown: return { 0, static_cast<int>(e * H - H), 0, static_cast<int>(e * H) };
    default: return { static_cast<int>(W - e * W), 0, static_cast<int>(-e * W), 0 };
    }
}

void CZPESlideCarousel::DrawTransitionFrame(int k)
{
    m_frame.FillBlack();
    const Offsets o = FrameOffsets(m_direction, k, m_init.width, m_init.height);
    if (IsDrawable(m_next.get())) {
        Gdiplus::Rect r = FitRect(m_next->GetWidth(), m_next->GetHeight());
        r.Offset(o.nextX, o.nextY);
        // The two opacities add up to 1: 0.025 and 0.975 in frame 0, 1 and 0 in frame 39.
        DrawWithOpacity(FittedNext(r), r, (k + 1) / static_cast<double>(kTransitionLength));
    }
    if (!m_firstPhoto && IsDrawable(m_current.get())) {
        Gdiplus::Rect r = FitRect(m_current->GetWidth(), m_current->GetHeight());
        r.Offset(o.currentX, o.currentY);
        DrawWithOpacity(FittedCurrent(r), r, (kTransitionLength - 1 - k) / static_cast<double>(kTransitionLength));
    }
    CopyFrameToOutput();
}

void CZPESlideCarousel::LoadNextPhotos()
{
    LoadPair();
    StartHold();
    m_direction = kLeft;
}

void CZPESlideCarouselRandom::LoadNextPhotos()
{
    LoadPair();
    StartHold();
    // Remainders 0 to 3 map to kLeft to kDown; a random value of 6 gives 3, kUp.
    m_direction = SeededRandom() % 4 + 1;
}

} // namespace slideshow

} // namespace viewer
