#pragma once

// The skinned progress bar: a nine-part track over the whole client area and a nine-part
// fill, covering Value's share between Minimum and Maximum, or, indeterminate, a segment
// that a window timer moves back and forth. Each bar keeps its own phase.

#include "xamlui/FrameworkElement.h"

#include <array>

namespace XamlUiEx {

class ProgressBarEx : public XamlUi::FrameworkElement {
public:
    static constexpr UINT_PTR kTimerId = 1000;

    ~ProgressBarEx() override;
    std::u16string GetTypeName() const override { return u"XamlUiEx::ProgressBarEx"; }

    double GetValue();
    double GetMinimum();
    double GetMaximum();
    // part 1..9 of the fill ("Image_k_Fg") or the track ("Image_k_Bg").
    const std::u16string& GetImage_Fg(int part);
    const std::u16string& GetImage_Bg(int part);
    int GetIsIndeterminate();
    double GetIndeterminate_Duration();
    double GetIndeterminate_Width();
    double GetIndeterminate_Step();

    void SetImage_Fg(int part, const std::u16string& path);
    void SetImage_Bg(int part, const std::u16string& path);
    void SetValue(double value);
    void SetMinimum(double value);
    void SetMaximum(double value);
    void SetIndeterminate_Duration(double seconds);
    void SetIndeterminate_Width(double fraction);
    void SetIndeterminate_Step(double fraction);
    // 1 starts the animation timer, 0 stops it.
    void SetIsIndeterminate(int value);

    void ApplyProperties() override;
    void DrawBackground(HDC dc) override;
    // The rectangle the fill is drawn into.
    RECT FillRect();
    const RECT& Segment() const { return m_segment; }
    double Phase() const { return m_phase; }
    bool TimerRunning() const { return m_timerRunning; }

    XamlUi::EventHandlerList ValueChanged;

    BEGIN_MSG_MAP(ProgressBarEx)
    MESSAGE_HANDLER(WM_TIMER, OnTimer)
    CHAIN_MSG_MAP(FrameworkElement)
    END_MSG_MAP()

private:
    void StoreValue(XamlUi::Cached<double>& field, double value);
    void StartTimer();
    void StopTimer();
    LRESULT OnTimer(UINT, WPARAM, LPARAM, BOOL&);
    void AdvancePhase(double step, double width);

    Image9Presenter m_fill;
    Image9Presenter m_track;
    RECT m_segment {};
    XamlUi::Cached<double> m_value;
    XamlUi::Cached<double> m_minimum;
    XamlUi::Cached<double> m_maximum;
    std::array<XamlUi::Cached<std::u16string>, 9> m_fg;
    std::array<XamlUi::Cached<std::u16string>, 9> m_bg;
    XamlUi::Cached<int> m_isIndeterminate;
    XamlUi::Cached<double> m_duration;
    XamlUi::Cached<double> m_width;
    XamlUi::Cached<double> m_step;
    double m_phase { 0.0 };
    bool m_forward { true };
    bool m_timerRunning { false };
};

} // namespace XamlUiEx
