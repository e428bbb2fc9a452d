/*
 * Draws a progress bar as a nine-part track with a nine-part fill over it. In determinate mode the
 * fill's right edge is worked out from value, minimum and maximum at each paint. In indeterminate
 * mode a window timer moves a phase back and forth, and each tick stores the segment that the next
 * paint shows. Attributes are read through cached getters, and ApplyProperties feeds them to the
 * setters, whose equality checks do not apply during that time.
 */
#include "xamlui/ProgressBarEx.h"

#include "xamlui/ValueText.h"

#include "winuser.h"

namespace XamlUiEx {

using namespace XamlUi;

namespace {

// Absent or empty gives the default; a text without a number gives 0.
double NumberOr(const std::u16string& text, double fallback)
{
    return text.empty() ? fallback : ReadReal(text);
}

std::u16string PartAttribute(int part, std::u16string_view layer)
{
    // Part 3 with layer Fg gives Image_3_Fg; adding to the character 0 works for a single digit
    // only.
    return u"Image_" + std::u16string(1, char16_t(u'0' + part)) + u"_" + std::u16string(layer);
}

// The segment of the bar at `phase`, both as fractions of its width, cut at the right end.
RECT SegmentAt(double phase, double width, const RECT& r)
{
    int w = r.right - r.left;
    double left = phase * w;
    // With a bar 200 wide and width 0.5, phase 0.25 gives 50 to 150, and phase 0.8 gives 160 to
    // 200 because the right end is cut. A phase just below 0 counts as 0.
    int x0 = static_cast<int>(left < 0 ? 0 : left);
    double right = width * w + x0;
    int x1 = right <= w ? static_cast<int>(right) : w;
    return RECT { x0, r.top, x1, r.bottom };
}

} // namespace

ProgressBarEx::~ProgressBarEx()
{
    // The timer is killed while its window still exists.
    StopTimer();
    DestroyElementWindow();
}

double ProgressBarEx::GetValue()
{
    return LoadOnce(m_value, [&] { return NumberOr(GetAttribute(u"Value"), 0); });
}

double ProgressBarEx::GetMinimum()
{
    return LoadOnce(m_minimum, [&] { return NumberOr(GetAttribute(u"Minimum"), 0); });
}

double ProgressBarEx::GetMaximum()
{
    return LoadOnce(m_maximum, [&] { return NumberOr(GetAttribute(u"Maximum"), 100); });
}

const std::u16string& ProgressBarEx::GetImage_Fg(int part)
{
    return LoadOnce(m_fg.at(static_cast<size_t>(part - 1)), [&] { return GetAttribute(PartAttribute(part, u"Fg")); });
}

const std::u16string& ProgressBarEx::GetImage_Bg(int part)
{
    return LoadOnce(m_bg.at(static_cast<size_t>(part - 1)), [&] { return GetAttribute(PartAttribute(part, u"Bg")); });
}

int ProgressBarEx::GetIsIndeterminate()
{
    return LoadOnce(m_isIndeterminate, [&] { return GetAttribute(u"IsIndeterminate") == u"True" ? 1 : 0; });
}

double ProgressBarEx::GetIndeterminate_Duration()
{
    return LoadOnce(m_duration, [&] { return NumberOr(GetAttribute(u"Indeterminate_Duration"), 0.3); });
}

double ProgressBarEx::GetIndeterminate_Width()
{
    return LoadOnce(m_width, [&] { return NumberOr(GetAttribute(u"Indeterminate_Width"), 0.5); });
}

double ProgressBarEx::GetIndeterminate_Step()
{
    return LoadOnce(m_step, [&] { return NumberOr(GetAttribute(u"Indeterminate_Step"), 0.1); });
}

void ProgressBarEx::SetImage_Fg(int part, const std::u16string& path)
{
    auto& cached = m_fg.at(static_cast<size_t>(part - 1));
    if (!m_applying && path == cached.value)
        return;
    cached.value = path;
    m_fill.SetImage(part, path);
    Invalidate(FALSE);
}

void ProgressBarEx::SetImage_Bg(int part, const std::u16string& path)
{
    auto& cached = m_bg.at(static_cast<size_t>(part - 1));
    if (!m_applying && path == cached.value)
        return;
    cached.value = path;
    m_track.SetImage(part, path);
    Invalidate(FALSE);
}

void ProgressBarEx::StoreValue(Cached<double>& field, double value)
{
    if (!m_applying && value == field.value)
        return;
    field.value = value;
    // The same event is raised for minimum and maximum as for the value, since each of them moves
    // the fill.
    RaiseOwn(ValueChanged);
    Invalidate(FALSE);
}

void ProgressBarEx::SetValue(double value)
{
    StoreValue(m_value, value);
}

void ProgressBarEx::SetMinimum(double value)
{
    StoreValue(m_minimum, value);
}

void ProgressBarEx::SetMaximum(double value)
{
    StoreValue(m_maximum, value);
}

void ProgressBarEx::SetIndeterminate_Duration(double seconds)
{
    // A running timer keeps its period; this value is read when StartTimer next runs.
    m_duration.value = seconds;
}

void ProgressBarEx::SetIndeterminate_Width(double fraction)
{
    m_width.value = fraction;
}

void ProgressBarEx::SetIndeterminate_Step(double fraction)
{
    m_step.value = fraction;
}

void ProgressBarEx::SetIsIndeterminate(int value)
{
    if (!m_applying && value == GetIsIndeterminate())
        return;
    m_isIndeterminate.value = value;
    // A determinate bar has nothing to animate: its timer stops.
    if (value == 1)
        StartTimer();
    else
        StopTimer();
    Invalidate(FALSE);
}

void ProgressBarEx::StartTimer()
{
    if (!m_hWnd)
        return;
    ::KillTimer(m_hWnd, kTimerId);
    // The duration is the time between two steps, not that of a whole sweep, and is in seconds:
    // 0.3 gives a tick every 300 ms.
    auto period = static_cast<UINT>(GetIndeterminate_Duration() * 1000);
    m_timerRunning = ::SetTimer(m_hWnd, kTimerId, period, nullptr) != 0;
}

void ProgressBarEx::StopTimer()
{
    if (m_hWnd && m_timerRunning)
        ::KillTimer(m_hWnd, kTimerId);
    m_timerRunning = false;
}

void ProgressBarEx::ApplyProperties()
{
    FrameworkElement::ApplyProperties();
    for (int part = 1; part <= 9; ++part)
        SetImage_Fg(part, GetImage_Fg(part));
    for (int part = 1; part <= 9; ++part)
        SetImage_Bg(part, GetImage_Bg(part));
    SetMinimum(GetMinimum());
    SetMaximum(GetMaximum());
    SetValue(GetValue());
    if (GetIsIndeterminate() == 1)
        StartTimer();
}

LRESULT ProgressBarEx::OnTimer(UINT, WPARAM, LPARAM, BOOL&)
{
    // A tick already queued when the timer was killed can still arrive.
    if (GetIsIndeterminate() != 1)
        return 0;
    RECT r = ClientRect();
    double width = GetIndeterminate_Width();
    AdvancePhase(GetIndeterminate_Step(), width);
    m_segment = SegmentAt(m_phase, width, r);
    Invalidate(FALSE);
    return 0;
}

// The indeterminate segment runs to the end, turns, and runs back to the start.
void ProgressBarEx::AdvancePhase(double step, double width)
{
    double p = m_phase;
    if (p < 0.001)
        m_forward = true;
    // With width 0.5 and step 0.1 the phase climbs from 0 to 0.5, which is above 0.499, and turns
    // back to 0.4. It falls until it is under 0.001 and then climbs again. Both margins absorb the
    // rounding that repeated steps leave, as the phase may not land on exactly 0.
    if (0.999 - width < p) {
        m_forward = false;
        m_phase = p - step;
    } else {
        m_phase = m_forward ? p + step : p - step;
    }
}

RECT ProgressBarEx::FillRect()
{
    RECT r = ClientRect();
    if (GetIsIndeterminate() == 1)
        return m_segment;
    double min = GetMinimum(), max = GetMaximum();
    int w = r.right - r.left;
    // Value 25 in a range of 0 to 100 on a bar 200 wide gives 50. An empty or reversed range gives
    // no fill and avoids dividing by zero.
    if (max > min)
        r.right = static_cast<int>(w * (GetValue() - min) / (max - min));
    else
        r.right = r.left;
    return r;
}

void ProgressBarEx::DrawBackground(HDC dc)
{
    FrameworkElement::DrawBackground(dc);
    RECT r = ClientRect();
    m_track.Draw(dc, r);
    RECT fill = FillRect();
    m_fill.Draw(dc, fill);
}

} // namespace XamlUiEx
