/*
 * Storyboard reads tracks of key frames from a markup node and turns an elapsed time into property
 * values. It owns its CWin32Timer by value and implements the listener interface through which
 * that timer calls back. A tick updates the timer's elapsed time, which is what the frame time
 * comes from. The Get...At functions take the time as an argument and are const, so a track can be
 * evaluated without a running timer.
 */
#pragma once

// Key-frame animations of element properties (Visibility, Margin, Width, Height; colour
// tracks are evaluated only), driven by a hidden "CWin32Timer" window. The timer's clock can
// be replaced, so an animation can be stepped by hand.

#include "xamlui/Object.h"
#include "xamlui/UIElement.h"
#include "xamlui/ValueText.h"

#include "atlwin.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace XamlUi {

class XElement;
class XamlLoader;
class FrameworkElement;
class CWin32Timer;

class IWin32Timer_Listener {
public:
    virtual ~IWin32Timer_Listener() = default;
    virtual void OnTimer(CWin32Timer* timer) = 0;
};

class CWin32Timer : public CWindowImpl<CWin32Timer, CWindow, CNullTraits>, public Object {
public:
    // Timer ids are scoped to their window, so ProgressBarEx can use 1000 too without a clash.
    static constexpr UINT_PTR kTimerId = 1000;
    using Clock = std::function<DWORD()>;

    DECLARE_WND_CLASS_EX(u"CWin32Timer", CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, COLOR_WINDOW)

    CWin32Timer();
    ~CWin32Timer() override;
    // ATL ties the window procedure to this object's address, so a copy would share a handle whose
    // messages still reach the original.
    CWin32Timer(const CWin32Timer&) = delete;
    CWin32Timer& operator=(const CWin32Timer&) = delete;

    std::u16string GetTypeName() const override { return u"XamlUi::CWin32Timer"; }

    void AddListener(IWin32Timer_Listener* listener);
    void RemoveListener(IWin32Timer_Listener* listener);
    // Creates the window on first use; restarts the elapsed time at 0.
    void Start(UINT interval);
    void Pause();
    void Resume();
    DWORD GetElapsed() const { return m_elapsed; }
    UINT GetInterval() const { return m_interval; }
    // GetTickCount unless replaced.
    void SetClock(Clock clock) { m_clock = std::move(clock); }
    // One tick, as WM_TIMER gives it: wall-clock time since the last tick is added.
    void Tick();

    BEGIN_MSG_MAP(CWin32Timer)
    MESSAGE_HANDLER(WM_TIMER, OnTimerMessage)
    END_MSG_MAP()

private:
    LRESULT OnTimerMessage(UINT, WPARAM, LPARAM, BOOL&);
    DWORD Now() const;

    // Plain pointers, not owned: a listener must be removed before it dies, or its entry dangles.
    std::vector<IWin32Timer_Listener*> m_listeners;
    // DWORD subtraction wraps, so a difference survives the tick count's rollover: 0x00000010 -
    // 0xFFFFFFF0 is 0x20, 32 ms.
    DWORD m_startTick { 0 };
    DWORD m_elapsed { 0 };
    UINT m_interval { 100 };
    Clock m_clock;
};

class Storyboard : public StoryboardItem, public IWin32Timer_Listener {
public:
    struct KeyFrame {
        uint32_t keyTime { 0 };
        // Kept as text because one track type serves visibility, thickness, number and colour; the
        // Get...At function called decides the reading.
        std::u16string value;
    };
    struct Track {
        std::u16string targetName;
        std::u16string targetProperty;
        // Not owned; elements belong to their parent element.
        FrameworkElement* target { nullptr };
        std::vector<KeyFrame> keyFrames;
    };

    // WM_TIMER is low priority and merges when late, so ticks can come further apart than this.
    static constexpr UINT kFrameInterval = 30;

    Storyboard();
    ~Storyboard() override;

    // IsKindOf matches this exact text, so the registered name needs the XamlUiEx prefix although
    // the class lives in XamlUi.
    std::u16string GetTypeName() const override { return u"XamlUiEx::Storyboard"; }
    std::u16string ToString() const override { return u"XamlUiEx::Storyboard"; }

    void SetLoader(XamlLoader* loader) { m_loader = loader; }
    const std::u16string& GetName() const { return m_name; }
    std::u16string GetStoryboardName() const override { return m_name; }
    void Load(XElement* node);
    void Begin();
    void Stop();
    void Pause();
    void Resume();
    void OnTimer(CWin32Timer* timer) override;

    int GetVisibilityAt(const std::u16string& name, const std::u16string& property, uint32_t t) const;
    RECT GetThicknessAt(const std::u16string& name, const std::u16string& property, uint32_t t, RECT current) const;
    double GetDoubleAt(const std::u16string& name, const std::u16string& property, uint32_t t) const;
    Color GetColorAt(const std::u16string& name, const std::u16string& property, uint32_t t) const;

    const std::vector<std::unique_ptr<Track>>& Tracks() const { return m_tracks; }
    const std::u16string& GetRepeatBehavior() const { return m_repeatBehavior; }
    double GetSpeedRatio() const { return m_speedRatio; }
    uint32_t GetDuration() const { return m_duration; }
    CWin32Timer& Timer() { return m_timer; }

private:
    std::vector<std::unique_ptr<Track>> m_tracks;
    std::u16string m_name;
    XamlLoader* m_loader { nullptr };
    std::u16string m_repeatBehavior { u"ForEver" };
    double m_speedRatio { 1.0 };
    // Declared after the tracks, so it is destroyed before them.
    CWin32Timer m_timer;
    uint32_t m_duration { 0 };
};

} // namespace XamlUi
