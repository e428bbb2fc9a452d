#pragma once

// The dark bar under the photo: fit and original-size buttons, the fit-kind menu button, the
// zoom group (out, slider, in) with its ratio balloon, rotate, previous and next, batch
// conversion, photo basket and delete, and the photo counter in the middle. Every button posts
// its id to the owner as WM_COMMAND; the bar decides nothing.

#include "Grafolo.h"
#include "SkinFont.h"
#include "atlwin.h"
#include "buttons/CImageButton.h"
#include "imageview/toolwnd/CImageRatioBalloon.h"
#include "imageview/toolwnd/ToolWndLayout.h"
#include "slider/CSkinSlider.h"

#include <map>
#include <memory>
#include <string>

namespace common { class CZPRegData; }

namespace viewer {

// Both builds; CImageViewToolWnd and CFullScreenImageViewToolWnd choose theirs.
class CViewToolWnd : public CWindowImpl<CViewToolWnd> {
public:
    DECLARE_WND_CLASS_EX(u"GlimmoraViewToolWnd", 0, COLOR_WINDOW)

    static constexpr UINT kMsgBasketTip = 32870;
    static constexpr UINT_PTR kBasketTipTimer = 5551;
    static constexpr UINT kBasketTipMs = 2000;
    // The fit-kind menu's items, in menu order, with the "LastHowToFitShowingPhoto" value each stands for.
    static constexpr int kFitMenuIds[4] = { 32841, 32840, 32842, 32843 };

    BEGIN_MSG_MAP(CViewToolWnd)
    MESSAGE_HANDLER(WM_CREATE, OnCreate)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBkgnd)
    MESSAGE_HANDLER(WM_NCHITTEST, OnNcHitTest)
    MESSAGE_HANDLER(WM_COMMAND, OnCommand)
    MESSAGE_HANDLER(WM_SETCURSOR, OnSetCursor)
    MESSAGE_HANDLER(WM_TIMER, OnTimer)
    MESSAGE_HANDLER(kMsgBasketTip, OnBasketTip)
    END_MSG_MAP()

    ~CViewToolWnd() override;

    // The page view window: it takes the keyboard focus before each forwarded command.
    void SetPageView(HWND pageView) { m_pageView = pageView; }
    void SetOwner(HWND owner);
    void SetSettings(common::CZPRegData* settings) { m_settings = settings; }
    void SetFrameWindow(HWND frame) { m_frameWindow = frame; }
    void SetSliderRange(int minimum, int maximum);
    void SetSliderPos(int position);
    void ShowFitState(int fitKind);
    void ShowRatio(int position, int percent);
    void SetCounterText(int part, const std::u16string& text);
    void UpdateButtonStates(int cloudFile);
    void SetContentKind(int kind);

    // The fit-kind menu with the item of the last fit kind checked; the caller destroys it.
    HMENU BuildFitMenu() const;
    skin::CImageButton* Button(int id) const;
    skin::CSkinSlider& Slider() { return m_slider; }
    CImageRatioBalloon& Balloon() { return m_balloon; }
    const ToolWndLayout& LastLayout() const { return m_layout; }
    RECT CounterTextRect() const { return m_counterText; }
    const std::u16string& CounterText(int part) const { return part == 1 ? m_counter1 : m_counter2; }
    int IsBasketTipShowing() const { return m_basketTipShowing; }

protected:
    struct Variant {
        bool fullScreen;
    };
    explicit CViewToolWnd(Variant variant);
    int m_balloonEnabled { 0 };

private:
    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEraseBkgnd(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnNcHitTest(UINT, WPARAM, LPARAM, BOOL&) { return HTTRANSPARENT; }
    LRESULT OnCommand(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSetCursor(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnTimer(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnBasketTip(UINT, WPARAM, LPARAM, BOOL&);

    void CreateButton(int id, const char16_t* image, const std::u16string& tip);
    void Layout();
    void DrawBackground(HDC dc, int width, int height);
    void ShowFitMenu();
    void Enable(int id, bool enabled);

    Variant m_variant;
    HWND m_owner { nullptr };
    HWND m_frameWindow { nullptr };
    HWND m_pageView { nullptr };
    skin::CSkinFont m_normalFont;
    skin::CSkinFont m_boldFont;
    std::u16string m_counter1;
    std::u16string m_counter2;
    RECT m_counterText {};
    common::CZPRegData* m_settings { nullptr };
    CGDIPImage m_background;
    CGDIPImage m_separator;
    std::map<int, std::unique_ptr<skin::CImageButton>> m_buttons;
    skin::CSkinSlider m_slider;
    CImageRatioBalloon m_balloon;
    RECT m_hoverScreen {};
    int m_basketTipShowing { 0 };
    int m_contentKind { 0 };
    ToolWndLayout m_layout;
};

class CImageViewToolWnd : public CViewToolWnd {
public:
    CImageViewToolWnd()
        : CViewToolWnd(Variant { false })
    {
    }
};

class CFullScreenImageViewToolWnd : public CViewToolWnd {
public:
    CFullScreenImageViewToolWnd()
        : CViewToolWnd(Variant { true })
    {
    }
    void EnableRatioBalloon(int flag) { m_balloonEnabled = flag; }
    // The full-screen bar shows one photo however the window compares.
    void SetDualViewFlag(int) { }
};

} // namespace viewer
