/*
 * Places two pictures side by side in one client-sized back buffer and paints them there.
 * SetImages stores the pictures and Relayout turns the client size into a centred rectangle for
 * each. Compose paints from what Relayout left behind, so it gives null until a layout with a
 * non-empty client area has been made.
 */
#include "workspace/CWorkspaceCompare.h"

#include "workspace/CScaleFactor.h"

namespace editor {

namespace {

constexpr int kMargin = 11;
constexpr int kTop = 33;
constexpr int kGapLeft = 10;
constexpr int kGapRight = 12;
constexpr uint32_t kBackground = 0xFFBABABAu;
constexpr uint32_t kDivider = 0xFF707070u;
constexpr uint32_t kFrame = 0xFF000000u;

// Centres the image in its half, at 1:1 at most. A 1000 by 600 client has the left half {11, 33,
// 490, 589}, so a 100 by 50 picture lands at {200, 286, 300, 336}.
RECT Fit(const RECT& half, const CSurface* image)
{
    if (!image)
        return {};
    const int hw = half.right - half.left, hh = half.bottom - half.top;
    const CScaleFactor ratio = CScaleFactor::Min(
        MakeFitScaleFactor(hw - 1, image->GetWidth(), hh - 1, image->GetHeight(), CScaleFactor(1, 100)),
        CScaleFactor());
    const SIZE scaled = ratio.ScaleSize(image->GetSize());
    const LONG left = half.left + (hw - scaled.cx) / 2, top = half.top + (hh - scaled.cy) / 2;
    return { left, top, left + scaled.cx, top + scaled.cy };
}

// Right and bottom are exclusive, so r.right and r.bottom are already the first column and row
// outside the picture, and the frame covers none of its pixels.
void FrameAround(CSurface& s, const RECT& r)
{
    auto put = [&](LONG x, LONG y) {
        if (y >= 0 && y < s.GetHeight())
            if (uint32_t* p = s.GetPixelChecked(x, y))
                *p = kFrame;
    };
    for (LONG x = r.left - 1; x <= r.right; ++x) {
        put(x, r.top - 1);
        put(x, r.bottom);
    }
    for (LONG y = r.top - 1; y <= r.bottom; ++y) {
        put(r.left - 1, y);
        put(r.right, y);
    }
}

} // namespace

void CWorkspaceCompare::SetImages(std::unique_ptr<CSurface> edited, const CSurface* original)
{
    m_edited = std::move(edited);
    m_original = original;
    Relayout(m_client);
}

void CWorkspaceCompare::Relayout(SIZE client)
{
    m_client = client;
    // Pictures may be set before a size is known; SetImages then stops here and the first real
    // size does the layout.
    if (client.cx <= 0 || client.cy <= 0)
        return;
    if (!m_backBuffer || m_backBuffer->GetWidth() != client.cx || m_backBuffer->GetHeight() != client.cy)
        m_backBuffer = std::make_unique<CSurface>(client.cx, client.cy);
    const LONG cx = client.cx / 2;
    const RECT leftHalf { kMargin, kTop, cx - kGapLeft, client.cy - kMargin };
    const RECT rightHalf { cx + kGapRight, kTop, client.cx - kMargin, client.cy - kMargin };
    if (m_original)
        m_left = Fit(leftHalf, m_original);
    if (m_edited)
        m_right = Fit(rightHalf, m_edited.get());
}

CSurface* CWorkspaceCompare::Compose()
{
    if (!m_backBuffer || m_backBuffer->IsEmpty())
        return nullptr;
    CSurface& s = *m_backBuffer;
    s.Fill(kBackground);
    if (m_original)
        s.StretchBlendRegion(*m_original, m_original->GetRect(), m_left);
    if (m_edited)
        s.StretchBlendRegion(*m_edited, m_edited->GetRect(), m_right);
    const int cx = m_client.cx / 2;
    for (int y = 0; y < s.GetHeight(); ++y)
        *s.GetPixel(cx, y) = kDivider;
    FrameAround(s, m_left);
    FrameAround(s, m_right);
    return &s;
}

} // namespace editor
