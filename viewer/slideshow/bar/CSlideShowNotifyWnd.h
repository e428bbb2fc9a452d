#pragma once

// The notice shown over the slideshow as it starts: the package's notice picture (with the
// notice text written on it) centred on the page, faded in, held and faded out with the alpha
// steps a layered window would take. It is a layer of the page's frame, above the photo, and
// takes no clicks.

#include "imageview/overlay/CZPBitmapWindow.h"

#include <string>

namespace viewer {

class CVirtualFrame;

namespace slideshow {

class CSlideShowNotifyWnd : public CZPBitmapWindow {
public:
    static constexpr char16_t kImage[] = u"/Assets/Images/SlideShowView/bg_slide_notice_01.png";
    static constexpr char16_t kTextKey[] = u"SLIDESHOW_NOTICE";
    static constexpr int kLayerId = 9001;
    static constexpr int kTickMs = 100;
    static constexpr int kAlphaStep = 30;
    static constexpr int kHoldAlpha = 250;
    // How long the page shows it, in milliseconds.
    static constexpr int kShowTime = 2000;

    CSlideShowNotifyWnd() = default;
    ~CSlideShowNotifyWnd() override;

    // Adds the notice as the newest layer of the page's frame, at alpha 0; false without the picture.
    bool Create(CVirtualFrame* hostFrame);
    void Destroy();
    // Keeps the time to show and repaints at the current alpha.
    void Show(int milliseconds);
    // One 100 ms tick: fades in by 30 up to 250 while time is left, holds at 250 while more than
    // 100 ms are left, then fades out by 30. True while the notice is still to be seen (or tick).
    bool Tick();
    // Centred on a page of cx × cy.
    void Place(int cx, int cy);
    // The alpha drawn (0..250); hidden once the fade has passed 0.
    int GetAlpha() const { return m_alpha < 0 ? 0 : m_alpha; }
    int GetTime() const { return m_time; }
    bool IsShown() const { return m_host != nullptr && m_alpha >= 0; }
    // The text written on the plate (the language entry), empty without one.
    void SetText(std::u16string text) { m_text = std::move(text); }

    void Draw(IDrawDecoration* source, HDC dc, int left, int top, int right, int bottom, int enable) override;
    int PtInLayer(int, int) override { return 0; }

private:
    CVirtualFrame* m_host { nullptr };
    int m_alpha { 0 };
    int m_time { 0 };
    std::u16string m_text;
    HFONT m_font { nullptr };
    DibSurface m_plate;
};

} // namespace slideshow

} // namespace viewer
