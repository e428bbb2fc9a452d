/*
 * Draws a notice picture with two lines of text in the middle of the page window and fades it out.
 * ShowNotice makes it visible at full strength, StartFade sets a timer on the page window, and
 * whoever handles that timer must call OnFadeTimer for each tick until it returns false. OnDraw
 * applies the current alpha to a picture composed once and records where it went, which is the
 * area the next tick invalidates.
 */
#include "imageview/layers/CFullScreenAlertLayer.h"

#include "gdiplus.h"
#include "winuser.h"
#include "xamlui/ZipManager.h"

#include <iterator>

namespace viewer {

namespace {
constexpr char16_t kNoticeImage[] = u"/Assets/Images/Main/Background/bg_full_notice_01.png";
constexpr char16_t kNoticeFont[] = u"돋움";
constexpr float kNoticeFontPoints = 11.0f;
} // namespace

// The picture comes from ZipManager and is held as a plain pointer that this class never deletes.
CFullScreenAlertLayer::CFullScreenAlertLayer(IVirtualBaseLayer* owner, HWND page)
    : CVirtualBaseLayer(owner)
    , m_image(XamlUi::ZipManager::GetInstance()->GetImage(kNoticeImage))
    , m_page(page)
{
}

CFullScreenAlertLayer::~CFullScreenAlertLayer()
{
    // The timer belongs to the page window, not to this object, so it has to be ended here or it
    // would go on ticking after the layer is gone.
    StopFade();
}

void CFullScreenAlertLayer::ShowNotice()
{
    SetVisible(1);
    m_alpha = kShownAlpha;
}

void CFullScreenAlertLayer::StartFade()
{
    if (!m_page || !IsWindow(m_page))
        return;
    m_fading = true;
    // Setting a timer with the same id on the same window replaces it, so a second call does not
    // add another. The alpha is left alone; ShowNotice sets it.
    SetTimer(m_page, kFadeTimer, kFadeStepMs, nullptr);
}

void CFullScreenAlertLayer::StopFade()
{
    if (m_fading && m_page && IsWindow(m_page))
        KillTimer(m_page, kFadeTimer);
    m_fading = false;
}

bool CFullScreenAlertLayer::OnFadeTimer()
{
    // KillTimer does not remove a WM_TIMER already in the queue, so a late tick can still arrive
    // and must change nothing.
    if (!m_fading)
        return false;
    m_alpha -= kFadeStep;
    if (m_page && IsWindow(m_page))
        InvalidateRect(m_page, &m_notice, TRUE);
    // From 250 in steps of 20, the twelfth tick leaves 10 and the thirteenth goes below 1, so the
    // fade takes about 13 * 60 = 780 ms.
    if (m_alpha >= 1)
        return true;
    m_alpha = 0;
    StopFade();
    SetVisible(0);
    return false;
}

int CFullScreenAlertLayer::OnHostWindowLost()
{
    StopFade();
    return 1;
}

Gdiplus::Bitmap* CFullScreenAlertLayer::Composed()
{
    if (m_composed || !m_image)
        return m_composed.get();
    const int w = static_cast<int>(m_image->GetWidth());
    const int h = static_cast<int>(m_image->GetHeight());
    auto composed = std::make_unique<Gdiplus::Bitmap>(w, h, Gdiplus::PixelFormat32bppARGB);
    Gdiplus::Graphics graphics(composed.get());
    graphics.DrawImage(m_image, 0, 0, w, h);
    graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAlias);
    Gdiplus::Font bold(kNoticeFont, kNoticeFontPoints, Gdiplus::FontStyleBold);
    Gdiplus::Font plain(kNoticeFont, kNoticeFontPoints - 1.0f);
    Gdiplus::StringFormat centred;
    centred.SetAlignment(Gdiplus::StringAlignmentCenter);
    centred.SetLineAlignment(Gdiplus::StringAlignmentCenter);
    const Gdiplus::SolidBrush white(Gdiplus::Color(255, 255, 255, 255));
    const Gdiplus::SolidBrush grey(Gdiplus::Color(255, 0xC8, 0xCC, 0xD4));
    const auto fw = static_cast<Gdiplus::REAL>(w);
    const auto half = static_cast<Gdiplus::REAL>(h) / 2.0f;
    // The two boxes overlap by 12 pixels around the middle, which draws the lines together: at a
    // height of 100 they span 0 to 56 and 44 to 100, so the text centres lie at 28 and 72 instead
    // of 25 and 75. The `- 1` leaves out the terminating zero.
    graphics.DrawString(kCloseText, static_cast<INT>(std::size(kCloseText) - 1), &bold,
        Gdiplus::RectF(0, 0, fw, half + 6.0f), &centred, &white);
    graphics.DrawString(kBarText, static_cast<INT>(std::size(kBarText) - 1), &plain,
        Gdiplus::RectF(0, half - 6.0f, fw, half + 6.0f), &centred, &grey);
    m_composed = std::move(composed);
    return m_composed.get();
}

void CFullScreenAlertLayer::OnDraw(HDC dc)
{
    Gdiplus::Bitmap* picture = Composed();
    if (!picture || !m_page)
        return;
    RECT client {};
    GetClientRect(m_page, &client);
    const int w = static_cast<int>(m_image->GetWidth());
    const int h = static_cast<int>(m_image->GetHeight());
    const int left = (client.left + client.right) / 2 - w / 2;
    const int top = (client.top + client.bottom) / 2 - h / 2;
    // Kept for OnFadeTimer, which invalidates just this area.
    m_notice = { left, top, left + w, top + h };
    Gdiplus::ColorMatrix matrix {};
    for (int i = 0; i < 5; ++i)
        matrix.m[i][i] = 1.0f;
    // The matrix is the identity except for the alpha factor, so colours stay as they are: 250
    // gives about 0.98, 10 about 0.04.
    matrix.m[3][3] = static_cast<Gdiplus::REAL>(m_alpha) / 255.0f;
    Gdiplus::ImageAttributes attributes;
    attributes.SetColorMatrix(&matrix);
    Gdiplus::Graphics graphics(dc);
    graphics.DrawImage(picture, Gdiplus::Rect(left, top, w, h), 0, 0, w, h, Gdiplus::UnitPixel, &attributes);
}

} // namespace viewer
