#pragma once

// The control bar over a running slideshow: pin, shorter and longer interval with the seconds
// between them, play/pause, theme, music, music on/off, save and close. The bar is a drawn
// control in the page's layer frame; `CZPBitmapSlideShowBarWnd` hosts it as the bar "window":
// it places it at the bottom of the page and fades it as a whole with its own alpha (0..179),
// composed over what the page shows. Notifications of the controls reach the page window.

#include "imageview/overlay/CZPBitmapWindow.h"

#include <array>

namespace viewer {

class CVirtualFrame;

} // namespace viewer

namespace common { class CZPRegData; }
namespace viewer {

class CZPBitmapButton;
class CZPBitmapCheckBox;

namespace slideshow {

// A bar of drawn controls: child notifications go to `OnChildNotify`.
class CZPBitmapWindowToolbar : public CZPBitmapWindow {
public:
    using CZPBitmapWindow::CZPBitmapWindow;
    virtual void OnChildNotify(UINT, WPARAM, LPARAM) { }
    void HandleChildEvent(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        OnChildNotify(message, wParam, lParam);
    }
};

class CZPBitmapSlideShowBar : public CZPBitmapWindowToolbar {
public:
    enum ControlId : int {
        kPinId = 1000,
        kPinCheckedId = 1001,
        kDecreaseId = 1002,
        kIncreaseId = 1003,
        kPlayId = 1006,
        kPlayCheckedId = 1007,
        kTitleId = 1008,
        kTitleCheckedId = 1009,
        kMusicId = 1010,
        kMusicOnId = 1011,
        kMusicOnCheckedId = 1012,
        kCloseId = 1013,
        kThemeId = 1014,
        kSaveId = 1015,
        kSecondsId = 10015,
    };
    static constexpr int kBarAlpha = 179;
    static constexpr int kMinInterval = 1;
    static constexpr int kMaxInterval = 30;
    // Where the seconds are drawn, in bar coordinates.
    static constexpr RECT kSecondsRect { 112, 0, 148, 34 };

    explicit CZPBitmapSlideShowBar(common::CZPRegData* settings);
    ~CZPBitmapSlideShowBar() override;

    // Creates the ten controls from the asset package.
    int Attach(
        CVirtualFrame* frame, CZPBitmapWindow* parent, int id, int left, int top, int right, int bottom) override;
    void OnDetach() override;
    void Draw(IDrawDecoration* source, HDC dc, int left, int top, int right, int bottom, int enable) override;
    void SetVisible(int value) override;
    void SetOpacity(int value) override;
    void Move(int x, int y, int width, int height, int redraw) override;
    void OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam) override;
    // A bar faded out to nothing takes no clicks.
    int PtInLayer(int x, int y) override { return m_hostAlpha > 0 ? CZPBitmapWindow::PtInLayer(x, y) : 0; }

    void LoadSettings();
    void IncreaseInterval();
    void DecreaseInterval();
    int GetInterval() const { return m_interval; }
    int GetThemeIndex() const { return m_themeIndex; }
    void SetThemeIndex(int index);
    void SetPlayBox(bool paused);
    void SetMusicBox(bool on);
    // The host's alpha the whole bar is composed with (0..179). A bar faded out to nothing
    // carries no tooltips, as it takes no clicks.
    void SetHostAlpha(int alpha);
    int GetHostAlpha() const { return m_hostAlpha; }

    // Controls in creation order: pin, decrease, seconds, increase, play/pause, theme, music,
    // music on/off, save, close.
    static constexpr size_t kControlCount = 10;
    CZPBitmapWindow* Control(size_t index) const { return index < kControlCount ? m_controls[index] : nullptr; }
    CZPBitmapCheckBox* PinBox() const;
    CZPBitmapCheckBox* PlayBox() const;
    CZPBitmapCheckBox* MusicBox() const;
    // The text drawn between the interval buttons.
    std::u16string SecondsText() const;

private:
    void InstallToolTips();
    void RemoveToolTips();
    void UpdateToolTipRects();

    common::CZPRegData* m_settings { nullptr };
    std::array<CZPBitmapWindow*, kControlCount> m_controls {};
    HFONT m_font { nullptr };
    DibSurface m_buffer;
    int m_interval { 0 };
    int m_themeIndex { 0 };
    int m_hostAlpha { kBarAlpha };
};

// The bar's host inside the page: its size is that of the background image; alpha 0 hides it.
class CZPBitmapSlideShowBarWnd {
public:
    static constexpr int kBarLayerId = 9000;
    static constexpr int kBottomGap = 20;

    explicit CZPBitmapSlideShowBarWnd(common::CZPRegData* settings);
    ~CZPBitmapSlideShowBarWnd();
    CZPBitmapSlideShowBarWnd(const CZPBitmapSlideShowBarWnd&) = delete;
    CZPBitmapSlideShowBarWnd& operator=(const CZPBitmapSlideShowBarWnd&) = delete;

    // Adds the bar as the newest layer of the page's frame; false without the background image.
    bool Create(CVirtualFrame* hostFrame);
    void Destroy();
    bool IsCreated() const { return m_host != nullptr; }

    // Settings reloaded, then alpha 179 when the bar is pinned, else 0.
    void Refresh();
    void SetWindowAlpha(int alpha, bool redraw);
    int GetWindowAlpha() const { return m_alpha; }
    int GetBarWidth() const { return m_width; }
    int GetBarHeight() const { return m_height; }
    void IncreaseInterval() { m_bar.IncreaseInterval(); }
    void DecreaseInterval() { m_bar.DecreaseInterval(); }
    // Centred at the bottom of a page of cx × cy.
    void Place(int cx, int cy);
    // In the page's client coordinates.
    RECT GetWindowRect() const;
    // Blends the bar over a 32-bit surface of the page (the live show's frame).
    void PaintOver(HDC dc);

    CZPBitmapSlideShowBar& Bar() { return m_bar; }
    const CZPBitmapSlideShowBar& Bar() const { return m_bar; }

private:
    CZPBitmapSlideShowBar m_bar;
    CVirtualFrame* m_host { nullptr };
    int m_width { 0 };
    int m_height { 0 };
    int m_alpha { 0 };
};

} // namespace slideshow

} // namespace viewer
