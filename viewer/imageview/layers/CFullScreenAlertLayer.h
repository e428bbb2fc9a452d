#pragma once

// The notice over the full-screen page when it comes up ("Esc" and the mouse at the bottom
// edge, as the notice picture tells): shown at nearly full opacity, then faded out in steps
// of 20 every 60 ms by a timer of the page window. It never takes the mouse.

#include "core/layers/CVirtualBaseLayer.h"

#include <memory>

namespace Gdiplus {
class Bitmap;
class Image;
} // namespace Gdiplus

namespace viewer {

class CFullScreenAlertLayer : public CVirtualBaseLayer {
public:
    // The two lines written on the notice's plate.
    static constexpr char16_t kCloseText[] = u"Esc 키를 누르면 전체 화면을 닫습니다.";
    static constexpr char16_t kBarText[] = u"마우스를 화면 맨 아래로 옮기면 도구 모음이 나타납니다.";

    static constexpr UINT_PTR kFadeTimer = 5203;
    static constexpr UINT kFadeStepMs = 60;
    static constexpr int kFadeStep = 20;
    static constexpr int kShownAlpha = 250;

    CFullScreenAlertLayer(IVirtualBaseLayer* owner, HWND page);
    ~CFullScreenAlertLayer() override;

    void ShowNotice();
    void StartFade();
    // One step of the fade (what its timer does); false once the notice is gone.
    bool OnFadeTimer();
    void StopFade();
    int GetAlpha() const { return m_alpha; }
    // Where the notice was drawn last (page client coordinates).
    RECT GetNoticeRect() const { return m_notice; }
    void SetPageWindow(HWND page) { m_page = page; }

    void OnDraw(HDC dc) override;
    int OnLButtonDown(UINT, int, int) override { return 0; }
    int OnLButtonUp(UINT, int, int) override { return 0; }
    int OnMouseMove(UINT, int, int) override { return 0; }
    int PtInLayer(int, int) override { return 0; }
    int HitTest(int, int) override { return 0; }
    int OnHostWindowLost() override;

private:
    // The plate with its text, made once and faded as one picture.
    Gdiplus::Bitmap* Composed();

    Gdiplus::Image* m_image { nullptr };
    std::unique_ptr<Gdiplus::Bitmap> m_composed;
    HWND m_page;
    int m_alpha { 0 };
    bool m_fading { false };
    RECT m_notice {};
};

} // namespace viewer
