/*
 * Cross-fades two centred photos over black, the new one drawn first and the old one on top.
 */
#include "slideshow/themes/CZPESlideDissolve.h"

namespace viewer {

namespace slideshow {

void CZPESlideDissolve::DrawTransitionFrame(int k)
{
    m_frame.FillBlack();
    // The weights add up to 1: frame 0 has 0.05 and 0.95, and frame 19 has 1 and 0, leaving only
    // the new photo.
    const double in = (k + 1) / static_cast<double>(kTransitionLength);
    const double out = (kTransitionLength - 1 - k) / static_cast<double>(kTransitionLength);
    if (IsDrawable(m_next.get())) {
        const Gdiplus::Rect at = FitRect(m_next->GetWidth(), m_next->GetHeight());
        DrawWithOpacity(FittedNext(at), at, in);
    }
    if (!m_firstPhoto && IsDrawable(m_current.get())) {
        const Gdiplus::Rect at = FitRect(m_current->GetWidth(), m_current->GetHeight());
        DrawWithOpacity(FittedCurrent(at), at, out);
    }
    CopyFrameToOutput();
}

} // namespace slideshow

} // namespace viewer
