/*
 * Plays keyframe animations loaded from markup on the elements they name. A timer built on a
 * hidden window sums up running time and tells its listeners; the storyboard turns that time into
 * a position, finds the keyframes around it and sets visibility, margin, width or height from
 * them. Load fills the tracks and the total duration, so it has to come before Begin starts the
 * clock. Paused time does not count, because Resume takes a new starting tick.
 */
#include "xamlui/Storyboard.h"

#include "xamlui/FrameworkElement.h"
#include "xamlui/XElement.h"
#include "xamlui/XamlLoader.h"

#include "synchapi.h"
#include "winuser.h"

#include <algorithm>

namespace XamlUi {

// ---- CWin32Timer ----

CWin32Timer::CWin32Timer() = default;

CWin32Timer::~CWin32Timer()
{
    if (m_hWnd && ::IsWindow(m_hWnd))
        ::DestroyWindow(m_hWnd);
}

DWORD CWin32Timer::Now() const
{
    return m_clock ? m_clock() : ::GetTickCount();
}

void CWin32Timer::AddListener(IWin32Timer_Listener* listener)
{
    // Listeners are not owned, so each must remove itself before it is destroyed.
    m_listeners.push_back(listener);
}

void CWin32Timer::RemoveListener(IWin32Timer_Listener* listener)
{
    auto it = std::find(m_listeners.begin(), m_listeners.end(), listener);
    if (it != m_listeners.end())
        m_listeners.erase(it);
}

void CWin32Timer::Start(UINT interval)
{
    m_interval = interval;
    // The popup window is created without being shown; it receives the timer messages and is kept
    // for later starts.
    if (!m_hWnd) {
        RECT empty {};
        Create(nullptr, empty, nullptr, WS_POPUP, 0);
    }
    if (m_hWnd) {
        ::KillTimer(m_hWnd, kTimerId);
        ::SetTimer(m_hWnd, kTimerId, m_interval, nullptr);
    }
    m_elapsed = 0;
    m_startTick = Now();
}

void CWin32Timer::Pause()
{
    if (m_hWnd)
        ::KillTimer(m_hWnd, kTimerId);
    DWORD now = Now();
    m_elapsed += now - m_startTick;
    m_startTick = now;
}

void CWin32Timer::Resume()
{
    if (m_hWnd) {
        ::KillTimer(m_hWnd, kTimerId);
        ::SetTimer(m_hWnd, kTimerId, m_interval, nullptr);
    }
    m_startTick = Now();
}

void CWin32Timer::Tick()
{
    DWORD now = Now();
    // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 32
    // ms.
    m_elapsed += now - m_startTick;
    m_startTick = now;
    // A listener may remove itself while being told.
    auto listeners = m_listeners;
    // Walking a copy keeps the iteration valid, and the lookup skips a listener that an earlier
    // one removed in the same tick.
    for (auto* l : listeners)
        if (std::find(m_listeners.begin(), m_listeners.end(), l) != m_listeners.end())
            l->OnTimer(this);
}

LRESULT CWin32Timer::OnTimerMessage(UINT, WPARAM, LPARAM, BOOL&)
{
    Tick();
    return 0;
}

// ---- Storyboard ----

namespace {

// The frames (a, b) around t: before the first frame and at or after the last the segment
// is one frame.
std::pair<const Storyboard::KeyFrame*, const Storyboard::KeyFrame*> SegmentAt(
    const std::vector<Storyboard::KeyFrame>& frames, uint32_t t)
{
    // Frames must come in rising time order, as nothing here sorts them. With frames at 0, 500 and
    // 1000, time 250 gives the first two, 500 gives the second twice and 1200 the last twice. An
    // empty list gives two nulls.
    for (size_t i = 0; i < frames.size(); ++i) {
        if (t < frames[i].keyTime) {
            if (i == 0)
                return { &frames[0], &frames[0] };
            return { &frames[i - 1], &frames[i] };
        }
        if (t == frames[i].keyTime || i + 1 == frames.size())
            return { &frames[i], &frames[i] };
    }
    return { nullptr, nullptr };
}

double Fraction(uint32_t t, uint32_t t0, uint32_t t1)
{
    // SegmentAt returns two different frames only when t lies strictly between their times, so the
    // divisor is never zero. Converting first keeps the differences from wrapping as unsigned
    // numbers.
    return (static_cast<double>(t) - t0) / (static_cast<double>(t1) - t0);
}

} // namespace

Storyboard::Storyboard()
{
    m_timer.AddListener(this);
}

Storyboard::~Storyboard()
{
    m_timer.RemoveListener(this);
}

void Storyboard::Load(XElement* node)
{
    if (!node)
        return;
    if (node->FindAttribute(u"x:Name"))
        m_name = node->GetAttribute(u"x:Name");
    if (node->FindAttribute(u"RepeatBehavior"))
        m_repeatBehavior = node->GetAttribute(u"RepeatBehavior");
    if (node->FindAttribute(u"SpeedRatio"))
        m_speedRatio = ReadReal(node->GetAttribute(u"SpeedRatio"));
    std::vector<XElement*> animations;
    node->GetChildren(animations);
    for (XElement* animation : animations) {
        auto track = std::make_unique<Track>();
        track->targetName = animation->GetAttribute(u"Storyboard.TargetName");
        track->targetProperty = animation->GetAttribute(u"Storyboard.TargetProperty");
        std::vector<XElement*> frames;
        animation->GetChildren(frames);
        for (XElement* frame : frames) {
            KeyFrame k;
            k.keyTime = ParseKeyTime(frame->GetAttribute(u"KeyTime"));
            // The duration is the latest key time over all tracks, so shorter tracks hold their
            // last frame until the longest ends.
            m_duration = std::max(m_duration, k.keyTime);
            const std::u16string kind = frame->GetName();
            if (kind == u"DiscreteObjectKeyFrame") {
                // The value sits two levels down: the frame holds a property element, whose first
                // child holds the text. If either is missing the value stays empty.
                std::vector<XElement*> property;
                frame->GetChildren(property);
                if (!property.empty()) {
                    std::vector<XElement*> values;
                    property[0]->GetChildren(values);
                    if (!values.empty())
                        k.value = values[0]->GetValue();
                }
            } else if (kind == u"EasingDoubleKeyFrame" || kind == u"EasingColorKeyFrame") {
                k.value = frame->GetAttribute(u"Value");
            }
            track->keyFrames.push_back(std::move(k));
        }
        m_tracks.push_back(std::move(track));
    }
}

void Storyboard::Begin()
{
    m_timer.Start(kFrameInterval);
}

void Storyboard::Stop()
{
    // Works just like Pause: the targets keep the values of the last tick, and Begin starts again
    // from 0.
    m_timer.Pause();
}

void Storyboard::Pause()
{
    m_timer.Pause();
}

void Storyboard::Resume()
{
    m_timer.Resume();
}

void Storyboard::OnTimer(CWin32Timer* timer)
{
    if (timer != &m_timer)
        return;
    // Elapsed time is scaled by the speed, so 400 ms at ratio 2 is position 800. Going through
    // int64 keeps the conversion defined when the product is too large for 32 bits.
    auto t = static_cast<uint32_t>(static_cast<int64_t>(m_timer.GetElapsed() * m_speedRatio));
    // Past the end t is not reset, so this tick still puts each track on its last frame, even if
    // the clock restarts.
    if (t > m_duration) {
        m_timer.Pause();
        if (m_repeatBehavior == u"ForEver")
            m_timer.Start(kFrameInterval);
    }
    for (auto& track : m_tracks) {
        // The lookup is repeated each tick until it succeeds and the pointer is then kept, so the
        // element must outlive the playback. The cast is unchecked: the name must belong to a
        // FrameworkElement.
        if (!track->target && m_loader)
            track->target = static_cast<FrameworkElement*>(m_loader->FindElementByPath(track->targetName));
        FrameworkElement* target = track->target;
        if (!target || track->keyFrames.empty())
            continue;
        const auto& name = track->targetName;
        const auto& property = track->targetProperty;
        if (property.find(u".Visibility") != std::u16string::npos) {
            target->SetVisibility(GetVisibilityAt(name, property, t), true);
        } else if (property.find(u".Color") != std::u16string::npos) {
            GetColorAt(name, property, t);
        } else if (property.find(u".Margin") != std::u16string::npos) {
            target->SetMargin(GetThicknessAt(name, property, t, target->GetMargin()), true);
        } else if (property.find(u".Width") != std::u16string::npos) {
            target->SetWidth(static_cast<int>(GetDoubleAt(name, property, t)), true);
        } else if (property.find(u".Height") != std::u16string::npos) {
            target->SetHeight(static_cast<int>(GetDoubleAt(name, property, t)), true);
        }
    }
}

int Storyboard::GetVisibilityAt(const std::u16string& name, const std::u16string& property, uint32_t t) const
{
    for (auto& track : m_tracks) {
        if (track->targetName != name || track->targetProperty.find(property) == std::u16string::npos)
            continue;
        // Visibility does not blend: the earlier frame holds until the next is reached. The first
        // matching track decides.
        auto [a, b] = SegmentAt(track->keyFrames, t);
        (void)b;
        return a && a->value == u"Collapsed" ? 1 : 0;
    }
    return 0;
}

double Storyboard::GetDoubleAt(const std::u16string& name, const std::u16string& property, uint32_t t) const
{
    double result = 0;
    for (auto& track : m_tracks) {
        if (track->targetName != name || track->targetProperty.find(property) == std::u16string::npos)
            continue;
        auto [a, b] = SegmentAt(track->keyFrames, t);
        if (!a)
            continue;
        double va = ReadReal(a->value);
        if (a == b) {
            result = va;
            continue;
        }
        double vb = ReadReal(b->value);
        // From 100 to 200 over frames at 0 and 500, time 250 gives 150. When several tracks match,
        // the last one with frames wins.
        result = va + Fraction(t, a->keyTime, b->keyTime) * (vb - va);
    }
    return result;
}

RECT Storyboard::GetThicknessAt(
    const std::u16string& name, const std::u16string& property, uint32_t t, RECT current) const
{
    for (auto& track : m_tracks) {
        if (track->targetName != name || track->targetProperty.find(property) == std::u16string::npos)
            continue;
        auto [a, b] = SegmentAt(track->keyFrames, t);
        if (!a)
            continue;
        RECT s0 = ParseThickness(a->value);
        if (a == b) {
            current = s0;
            continue;
        }
        RECT s1 = ParseThickness(b->value);
        double f = Fraction(t, a->keyTime, b->keyTime);
        // Cut toward zero: halfway from 10 to 15 gives 12.
        auto side = [f](LONG x0, LONG x1) { return static_cast<LONG>(f * (x1 - x0) + x0); };
        current = RECT { side(s0.left, s1.left), side(s0.top, s1.top), side(s0.right, s1.right),
            side(s0.bottom, s1.bottom) };
    }
    return current;
}

Color Storyboard::GetColorAt(const std::u16string& name, const std::u16string& property, uint32_t t) const
{
    Color result = 0xFFFFFFFFu;
    for (auto& track : m_tracks) {
        if (track->targetName != name || track->targetProperty.find(property) == std::u16string::npos)
            continue;
        auto [a, b] = SegmentAt(track->keyFrames, t);
        if (!a)
            continue;
        Color c0 = ParseColor(a->value);
        if (a == b) {
            result = c0;
            continue;
        }
        Color c1 = ParseColor(b->value);
        double f = Fraction(t, a->keyTime, b->keyTime);
        result = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            double x0 = (c0 >> shift) & 0xFFu, x1 = (c1 >> shift) & 0xFFu;
            // Each 8-bit channel is blended on its own and cut to a whole number: halfway from 0
            // to 255 gives 127.
            auto channel = static_cast<uint32_t>(static_cast<int>(f * (x1 - x0) + x0)) & 0xFFu;
            result |= channel << shift;
        }
    }
    return result;
}

} // namespace XamlUi
