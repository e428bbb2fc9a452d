/*
 * Runs a loop of entry and hold, a pixel of upward scroll per frame. After any title, each frame
 * draws the pile, then card A, then card B on top, rising or held. When the hold runs out, the
 * cards move on from B to A to C, and C is printed into the pile. m_scroll restarts at every
 * change, so totals kept from earlier changes are added to put A and C where they were last seen.
 */
#include "slideshow/themes/CZPESlideSnapShot.h"

#include "slideshow/themes/CZPESlideCarousel.h"
#include "slideshow/themes/ThemeRandom.h"

namespace viewer {

namespace slideshow {
namespace {

// Adds c to red, green and blue: the entering card is washed out.
Gdiplus::ColorMatrix Whitening(float c)
{
    Gdiplus::ColorMatrix m = GdiSlideTheme::IdentityColorMatrix();
    m.m[4][0] = m.m[4][1] = m.m[4][2] = c;
    return m;
}

// Grey from the weights 0.299, 0.587 and 0.11 (not 0.114), alpha as it is plus one.
Gdiplus::ColorMatrix Grey()
{
    Gdiplus::ColorMatrix m {};
    const float weights[3] = { 0.299f, 0.587f, 0.11f };
    // GDI+ reads rows as inputs and columns as outputs, so three equal columns give red, green and
    // blue the same sum. The weights total 0.996, so a white border prints a shade under white.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            m.m[row][col] = weights[row];
    m.m[3][3] = 1.0f;
    m.m[3][4] = 1.0f;
    m.m[4][4] = 1.0f;
    return m;
}

} // namespace

// k must stay below entryLength: k = 19 of 20 reads table entry 38, k = 39 of 40 reads entry 39.
double CZPESlideSnapShot::EntryEase(int entryLength, int k)
{
    // E20[k] equals E40[2k].
    return entryLength == kSmallEntry ? CZPESlideCarousel::kEase[2 * k] : CZPESlideCarousel::kEase[k];
}

CZPESlideSnapShot::CardLayout CZPESlideSnapShot::LayoutCard(int w, int h, int W, int H)
{
    if (w <= 0)
        w = 1;
    if (h <= 0)
        h = 1;
    // The margin is a twelfth of the width on all four sides, top and bottom included. For a 3000
    // x 2000 photo on 1200 x 800 it is 100, leaving 1000 x 600; the scales are 0.333 and 0.3, the
    // smaller wins, and the picture becomes 900 x 600. Small photos are enlarged by the same rule.
    const int m = W / 12;
    const int aw = W - 2 * m;
    const int ah = H - 2 * m;
    const float sx = static_cast<float>(static_cast<double>(aw) / w);
    const float sy = static_cast<float>(static_cast<double>(ah) / h);
    int cw, ch;
    if (sy < sx) {
        ch = ah;
        cw = static_cast<int>(static_cast<double>(w) * sy);
    } else {
        cw = aw;
        ch = static_cast<int>(static_cast<double>(h) * sx);
    }
    cw = std::max(cw, 1);
    ch = std::max(ch, 1);
    // In the same example the border is 10 and the play at each side (1200 - 20 - 900) / 2 = 140;
    // 80 % of it gives an offset range of 112, so an unturned card stays inside the output.
    const int b = W / 120;
    const int r = (W - 2 * b - cw) / 2;
    const int range = static_cast<int>(r * static_cast<double>(0.8f));
    return { cw, ch, b, cw + 2 * b, ch + 2 * b, range };
}

int CZPESlideSnapShot::Init(const SlideThemeInit& init)
{
    m_small = init.height < kSmallOutputBelow;
    m_entryLength = m_small ? kSmallEntry : kLargeEntry;
    m_framesPerPhoto = m_small ? kSmallEntry : kLargeEntry;
    m_titleLength = kTitleFrames;
    // Comes last so that whatever it calls already sees the lengths set above.
    return GdiSlideTheme::Init(init);
}

bool CZPESlideSnapShot::CreateExtraSurfaces()
{
    return m_pile.Create(m_init.width, m_init.height, false);
}

void CZPESlideSnapShot::ReleaseContent()
{
    m_cardC.bitmap.reset();
    m_cardA.bitmap.reset();
    m_cardB.bitmap.reset();
}

void CZPESlideSnapShot::ReleaseExtraSurfaces()
{
    m_pile.Free();
}

// The card is a copy that the caller owns, so the photo can be dropped at once. When null is
// returned, offset is left untouched.
std::unique_ptr<Gdiplus::Bitmap> CZPESlideSnapShot::MakeSnapshotCard(Gdiplus::Image* photo, int& offset)
{
    // A photo the resource could not give makes no card: that change shows no new card.
    if (!IsDrawable(photo))
        return nullptr;
    const int w = static_cast<int>(photo->GetWidth());
    const int h = static_cast<int>(photo->GetHeight());
    const CardLayout c = LayoutCard(w, h, m_init.width, m_init.height);
    // An output too narrow for any play keeps the card centred instead of dividing by 0.
    offset = c.offsetRange > 0 ? SeededRandom() % (2 * c.offsetRange) - c.offsetRange : 0;
    auto card = std::make_unique<Gdiplus::Bitmap>(c.cardWidth, c.cardHeight, Gdiplus::PixelFormat32bppARGB);
    Gdiplus::Graphics g(card.get());
    Gdiplus::SolidBrush white(Gdiplus::Color(255, 255, 255, 255));
    g.FillRectangle(&white, 0, 0, c.cardWidth, c.cardHeight);
    g.DrawImage(photo, Gdiplus::Rect(c.border, c.border, c.pictureWidth, c.pictureHeight), 0, 0, w, h,
        Gdiplus::UnitPixel, nullptr);
    return card;
}

void CZPESlideSnapShot::DrawSnapshotCard(
    Gdiplus::Graphics& g, const Card& card, int dy, const Gdiplus::ImageAttributes* attributes)
{
    if (!card.bitmap)
        return;
    const int cw = static_cast<int>(card.bitmap->GetWidth());
    const int ch = static_cast<int>(card.bitmap->GetHeight());
    g.SetInterpolationMode(Gdiplus::InterpolationModeDefault);
    g.SetCompositingMode(Gdiplus::CompositingModeSourceOver);
    g.SetCompositingQuality(Gdiplus::CompositingQualityHighSpeed);
    g.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHighSpeed);
    g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    const Gdiplus::Rect dest((m_init.width - cw) / 2 + card.offset, (m_init.height - ch) / 2 + dy, cw, ch);
    // Turns about the output's top left corner, not the card's centre, so a tilt also shifts the
    // card, and dy moves it along the tilted vertical.
    g.RotateTransform(card.angle, Gdiplus::MatrixOrderPrepend);
    g.DrawImage(card.bitmap.get(), dest, -1, -1, cw + 1, ch + 1, Gdiplus::UnitPixel, attributes);
    // The same Graphics draws the next card, whose angle would otherwise be added to this one.
    g.ResetTransform();
}

void CZPESlideSnapShot::LoadNextPhotos()
{
    PercentStep();
    m_cardC.bitmap.reset();
    if (!m_init.resource)
        return;
    if (m_firstPhoto) {
        std::unique_ptr<Gdiplus::Image> photo = LoadCurrentImage();
        m_cardB.bitmap = MakeSnapshotCard(photo.get(), m_cardB.offset);
    } else {
        // The moves run from oldest to newest; starting with B would overwrite A before it reached
        // C.
        m_cardC = std::move(m_cardA);
        m_cardA = std::move(m_cardB);
        m_cardB = Card {};
        std::unique_ptr<Gdiplus::Image> photo = LoadNextImage();
        m_cardB.bitmap = MakeSnapshotCard(photo.get(), m_cardB.offset);
    }
    m_cardB.angle = static_cast<float>(SeededRandom() % 10 - 5);
}

void CZPESlideSnapShot::DrawBackdrop()
{
    // The only place where the scroll advances, so this must run exactly once per drawn frame.
    ++m_scroll;
    m_frame.FillBlack();
    if (m_pile.Exists())
        BitBlt(m_frame.DC(), 0, 0, m_init.width, m_init.height, m_pile.DC(), 0, m_scroll, SRCCOPY);
    // Entry plus hold of the last change is what A had already drifted as card B. With 40 and 40
    // frames it was last held at -80, and its first frame as A, with m_scroll at 1, is at -81.
    if (m_frame.Graphics())
        DrawSnapshotCard(*m_frame.Graphics(), m_cardA, -(m_entryLength + m_previousHold + m_scroll), nullptr);
}

void CZPESlideSnapShot::DrawTransitionFrame(int k)
{
    DrawBackdrop();
    if (m_cardB.bitmap && m_frame.Graphics()) {
        const double t = EntryEase(m_entryLength, k);
        const int H = m_init.height;
        // DrawBackdrop has already advanced m_scroll. An ease of 1 gives -m_scroll, the height
        // DrawHoldFrame uses, so entry and hold join without a jump; an ease of 0.5 with height
        // 800 and m_scroll 10 gives 390.
        const int dy = static_cast<int>(H - t * H - m_scroll);
        const float c = (m_entryLength - k) * 0.5f / m_entryLength;
        Gdiplus::ColorMatrix whitening = Whitening(c);
        Gdiplus::ImageAttributes attributes;
        attributes.SetColorMatrix(&whitening, Gdiplus::ColorMatrixFlagsDefault, Gdiplus::ColorAdjustTypeBitmap);
        DrawSnapshotCard(*m_frame.Graphics(), m_cardB, dy, &attributes);
    }
    CopyFrameToOutput();
}

void CZPESlideSnapShot::DrawHoldFrame()
{
    DrawBackdrop();
    if (m_frame.Graphics())
        DrawSnapshotCard(*m_frame.Graphics(), m_cardB, -m_scroll, nullptr);
    CopyFrameToOutput();
}

void CZPESlideSnapShot::Settle()
{
    // The count was raised just before this call, so even a frames-per-photo of 0 holds for one
    // frame.
    if (m_holdFrames < m_framesPerPhoto)
        return;
    m_previousHold = m_holdFrames;
    // Saved before m_scroll returns to 0. m_scrollBeforeLast now holds the drift that the card
    // about to become C collected as card B; m_scroll is what it added as card A.
    m_scrollBeforeLast = m_scrollOfLast;
    m_scrollOfLast = m_scroll;
    LoadNextPhotos();
    if (m_cardC.bitmap && m_pile.Exists()) {
        const int W = m_init.width, H = m_init.height;
        GdiFrameSurface moved;
        if (moved.Create(W, H, false)) {
            // Moves the scroll into the pile's own pixels, so that setting m_scroll to 0 below
            // leaves the pile where it was shown.
            BitBlt(moved.DC(), 0, 0, W, H - m_scroll, m_pile.DC(), 0, m_scroll, SRCCOPY);
            moved.CopyTo(m_pile.DC());
        }
        Gdiplus::Graphics pile(m_pile.DC());
        Gdiplus::ColorMatrix grey = Grey();
        Gdiplus::ImageAttributes attributes;
        attributes.SetColorMatrix(&grey, Gdiplus::ColorMatrixFlagsDefault, Gdiplus::ColorAdjustTypeBitmap);
        // With 80 frames per change C lands at -160, the height at which it was last drawn as card
        // A.
        DrawSnapshotCard(pile, m_cardC, -(m_scroll + m_scrollBeforeLast), &attributes);
    }
    m_scroll = 0;
    m_holdFrames = 0;
    m_hold = 0;
}

int CZPESlideSnapShot::RenderFrame()
{
    if (m_hold) {
        DrawHoldFrame();
        ++m_holdFrames;
        // Settle draws only into the pile, so the sink below still gets the held frame just drawn.
        Settle();
    } else if (m_titleFlag && m_titleFrames < m_titleLength) {
        DrawTitleCard(m_titleFrames++);
        if (m_titleFrames == m_titleLength)
            LoadNextPhotos();
    } else {
        DrawTransitionFrame(m_transitionFrames++);
        if (m_transitionFrames == m_entryLength) {
            m_transitionFrames = 0;
            m_firstPhoto = 0;
            m_hold = 1;
            m_holdFrames = 0;
        }
    }
    HandFrameToSink();
    return m_percentDone;
}

const CZPESlideSnapShot::Card& CZPESlideSnapShot::CardOf(char which) const
{
    return which == 'A' ? m_cardA : which == 'B' ? m_cardB : m_cardC;
}

bool CZPESlideSnapShot::HasCard(char which) const
{
    return CardOf(which).bitmap != nullptr;
}

float CZPESlideSnapShot::CardAngle(char which) const
{
    return CardOf(which).angle;
}

int CZPESlideSnapShot::CardOffset(char which) const
{
    return CardOf(which).offset;
}

} // namespace slideshow

} // namespace viewer
