#include "slideshow/themes/CZPESlideDissolve.h"

namespace slideshow {

void CZPESlideDissolve::DrawTransitionFrame(int k)
{
    m_frame.FillBlack();
    const double in = (k + 1) / static_cast<double>(kTransitionLength);
    const double out = (kTransitionLength - 1 - k) / static_cast<double>(kTransitionLength);
    if (IsDrawable(m_next.get()))
        DrawWithOpacity(m_next.get(), FitRect(m_next->GetWidth(), m_next->GetHeight()), in);
    if (!m_firstPhoto && IsDrawable(m_current.get()))
        DrawWithOpacity(m_current.get(), FitRect(m_current->GetWidth(), m_current->GetHeight()), out);
    CopyFrameToOutput();
}

} // namespace slideshow
