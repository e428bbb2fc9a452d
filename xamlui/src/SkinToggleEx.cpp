/*
 * Implements check boxes and radio buttons that show one of eight images chosen by checked,
 * enabled and hover state. Mouse messages update hover and press state in the shared base, which
 * passes each release on to the derived control; that control changes its checked value, raises
 * its events and has the image chosen again. Another element's press can also drive the control
 * through a hook. Radio buttons find the others of their group through a static map of raw
 * pointers.
 */
#include "xamlui/SkinToggleEx.h"

#include "xamlui/TextElements.h"

#include "winuser.h"

#include <algorithm>
#include <map>

namespace XamlUiEx {

using namespace XamlUi;

namespace {

struct SlotName {
    bool checked;
    bool enabled;
    bool over;
    std::u16string_view attribute;
};

// The order must match ImageSlot, because a row's index is cast to a slot and a slot is used as an
// index. The eight rows cover each combination of the three flags, so a state always finds its
// row.
constexpr SlotName kSlots[SkinToggleEx::kImageSlots] = {
    { true, false, false, u"Img_Checked_Disabled_Normal" },
    { true, true, false, u"Img_Checked_Enabled_Normal" },
    { false, false, false, u"Img_Unchecked_Disabled_Normal" },
    { false, true, false, u"Img_Unchecked_Enabled_Normal" },
    { true, false, true, u"Img_Checked_Disabled_Overred" },
    { true, true, true, u"Img_Checked_Enabled_Overred" },
    { false, false, true, u"Img_Unchecked_Disabled_Overred" },
    { false, true, true, u"Img_Unchecked_Enabled_Overred" },
};

// Members are only ever live buttons: a button leaves its group when renamed or destroyed.
std::map<std::u16string, std::vector<RadioButtonEx*>>& RadioButtonExGroups()
{
    static std::map<std::u16string, std::vector<RadioButtonEx*>> groups;
    return groups;
}

void LeaveGroup(const std::u16string& name, RadioButtonEx* button)
{
    auto& groups = RadioButtonExGroups();
    auto it = groups.find(name);
    if (it != groups.end())
        it->second.erase(std::remove(it->second.begin(), it->second.end(), button), it->second.end());
}

bool InClient(HWND hwnd, LPARAM lParam)
{
    RECT r {};
    ::GetClientRect(hwnd, &r);
    // Coordinates are signed: under mouse capture a release left of or above the control gives
    // negative values, such as 0xFFFB for -5.
    POINT pt { static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)) };
    return ::PtInRect(&r, pt);
}

} // namespace

// ---- SkinToggleEx ----

std::u16string SkinToggleEx::ImageAttribute(ImageSlot slot)
{
    return std::u16string(kSlots[slot].attribute);
}

int SkinToggleEx::GetIsChecked()
{
    return LoadOnce(m_isChecked, [&] { return BooleanOr(GetAttribute(u"IsChecked"), 0); });
}

const std::u16string& SkinToggleEx::GetImg(ImageSlot slot)
{
    return LoadOnce(m_images[slot], [&] { return GetAttribute(kSlots[slot].attribute); });
}

void SkinToggleEx::SetImg(ImageSlot slot, const std::u16string& path)
{
    if (!m_applying && path == m_images[slot].value)
        return;
    m_images[slot].value = path;
    m_presenter.SetSource(path);
    RequestLayout();
    Invalidate(FALSE);
}

void SkinToggleEx::SetImg_Unchecked_Enabled_Normal(const std::u16string& path)
{
    SetImg(UncheckedEnabledNormal, path);
}

void SkinToggleEx::UpdateStateImage()
{
    bool checked = GetIsChecked() == 1;
    bool enabled = GetIsEnabled() == 1;
    for (size_t i = 0; i < kImageSlots; ++i) {
        auto& s = kSlots[i];
        if (s.checked == checked && s.enabled == enabled && s.over == m_over) {
            m_presenter.SetSource(GetImg(static_cast<ImageSlot>(i)));
            break;
        }
    }
    Invalidate(FALSE);
}

void SkinToggleEx::EndPress()
{
    m_pressed = false;
    if (m_hWnd && ::GetCapture() == m_hWnd)
        ::ReleaseCapture();
}

void SkinToggleEx::SetIsEnabled(int enabled)
{
    if (!m_applying && enabled == GetIsEnabled())
        return;
    // Stored without the generic setter, which would only invalidate.
    FrameworkElement::SetIsEnabled(enabled);
    // OnLButtonUp returns early on a disabled control, so the press and the mouse capture must be
    // ended here.
    if (enabled != 1 && m_pressed)
        EndPress();
    UpdateStateImage();
}

SIZE SkinToggleEx::MeasureDesired()
{
    return m_presenter.GetSize();
}

void SkinToggleEx::DrawBackground(HDC dc)
{
    FrameworkElement::DrawBackground(dc);
    RECT r = ClientRect();
    m_presenter.Draw(dc, r);
}

void SkinToggleEx::HookMouseLeftButtonDown(FrameworkElement* source)
{
    m_hookSource = source;
    m_hook = {};
    if (!source)
        return;
    // The handler captures this, so the subscription must not outlive the control. It acts on the
    // press, not the release, and raises no Click.
    m_hook = source->MouseLeftButtonDown.Add([this](FrameworkElement*, EventArgs*) {
        if (GetIsEnabled() != 1)
            return;
        OnHookedPress();
        if (m_hWnd)
            ::SetFocus(m_hWnd);
    });
}

LRESULT SkinToggleEx::OnMouseMove(UINT, WPARAM, LPARAM, BOOL& handled)
{
    handled = FALSE;
    if (GetIsEnabled() == 1 && !m_over) {
        // The hover state waits until the mouse has rested for 10 ms; further moves repeat the
        // request until OnMouseHover sets m_over.
        TRACKMOUSEEVENT tme { sizeof(TRACKMOUSEEVENT), TME_HOVER, m_hWnd, 10 };
        ::TrackMouseEvent(&tme);
    }
    return 0;
}

LRESULT SkinToggleEx::OnMouseHover(UINT, WPARAM, LPARAM, BOOL& handled)
{
    handled = FALSE;
    if (GetIsEnabled() != 1)
        return 0;
    m_over = true;
    TRACKMOUSEEVENT tme { sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hWnd, 0 };
    ::TrackMouseEvent(&tme);
    UpdateStateImage();
    return 0;
}

LRESULT SkinToggleEx::OnMouseLeave(UINT, WPARAM, LPARAM, BOOL& handled)
{
    handled = FALSE;
    if (GetIsEnabled() != 1)
        return 0;
    m_over = false;
    UpdateStateImage();
    return 0;
}

LRESULT SkinToggleEx::OnLButtonDown(UINT, WPARAM, LPARAM, BOOL& handled)
{
    handled = FALSE;
    if (GetIsEnabled() != 1)
        return 0;
    // Capture brings the release here even if the mouse has left the control by then.
    m_pressed = true;
    ::SetCapture(m_hWnd);
    UpdateStateImage();
    return 0;
}

LRESULT SkinToggleEx::OnLButtonUp(UINT, WPARAM, LPARAM lParam, BOOL& handled)
{
    handled = FALSE;
    if (GetIsEnabled() != 1)
        return 0;
    // Only a press that began on the control makes its release a click.
    const bool pressedHere = m_pressed;
    OnRelease(pressedHere && InClient(m_hWnd, lParam));
    return 0;
}

// ---- CheckBoxEx ----

void CheckBoxEx::SetIsChecked(int value)
{
    if (!m_applying && value == GetIsChecked())
        return;
    m_isChecked.value = value;
    // Raised for unchecking as well as checking, unlike in RadioButtonEx, and before the image is
    // updated.
    RaiseOwn(Checked);
    UpdateStateImage();
}

void CheckBoxEx::ApplyProperties()
{
    FrameworkElement::ApplyProperties();
    // This setter shows its path whatever the state is, so UpdateStateImage has to run after it to
    // pick the image for the real state.
    SetImg_Unchecked_Enabled_Normal(GetImg(UncheckedEnabledNormal));
    SetIsChecked(GetIsChecked());
    UpdateStateImage();
}

void CheckBoxEx::OnRelease(bool inside)
{
    EndPress();
    if (inside && GetIsEnabled() == 1) {
        SetIsChecked(GetIsChecked() == 0 ? 1 : 0);
        RaiseOwn(Click);
        if (m_hWnd)
            ::SetFocus(m_hWnd);
    }
    UpdateStateImage();
}

void CheckBoxEx::OnHookedPress()
{
    SetIsChecked(GetIsChecked() == 0 ? 1 : 0);
}

// ---- RadioButtonEx ----

RadioButtonEx::~RadioButtonEx()
{
    LeaveGroup(m_groupName.value, this);
    DestroyElementWindow();
}

std::vector<RadioButtonEx*> RadioButtonEx::GroupMembers(const std::u16string& name)
{
    auto& groups = RadioButtonExGroups();
    auto it = groups.find(name);
    // Returns a copy, so a group that changes during the caller's loop does not upset the
    // iteration.
    return it == groups.end() ? std::vector<RadioButtonEx*> {} : it->second;
}

void RadioButtonEx::ClearGroups()
{
    RadioButtonExGroups().clear();
}

const std::u16string& RadioButtonEx::GetGroupName()
{
    return LoadOnce(m_groupName, [&] { return GetAttribute(u"GroupName"); });
}

void RadioButtonEx::SetIsChecked(int value)
{
    if (!m_applying && value == GetIsChecked())
        return;
    m_isChecked.value = value;
    if (value == 1) {
        // The others are set to 0, which takes the other branch and does not walk the group again,
        // so the calls end. Checked is raised last, once the rest of the group is cleared and the
        // attribute and image are up to date.
        if (!GetGroupName().empty())
            for (RadioButtonEx* other : GroupMembers(m_groupName.value))
                if (other != this)
                    other->SetIsChecked(0);
        SetAttribute(u"IsChecked", u"True");
        UpdateStateImage();
        RaiseOwn(Checked);
    } else if (value == 0) {
        SetAttribute(u"IsChecked", u"False");
        UpdateStateImage();
    }
}

void RadioButtonEx::SetGroupName(const std::u16string& name)
{
    if (!m_applying && name == m_groupName.value)
        return;
    // While properties are applied the cached name is already the new one, so this also takes the
    // button out of the group it is about to join and keeps it from being listed twice.
    LeaveGroup(m_groupName.value, this);
    m_groupName.value = name;
    if (!name.empty())
        RadioButtonExGroups()[name].push_back(this);
}

void RadioButtonEx::ApplyProperties()
{
    FrameworkElement::ApplyProperties();
    SetImg_Unchecked_Enabled_Normal(GetImg(UncheckedEnabledNormal));
    // The group is joined before the checked value is set, so if two buttons of one group are
    // marked checked, the one applied later clears the earlier.
    SetGroupName(GetGroupName());
    SetIsChecked(GetIsChecked());
    UpdateStateImage();
}

void RadioButtonEx::OnRelease(bool inside)
{
    UpdateStateImage();
    EndPress();
    Invalidate(FALSE);
    if (inside && GetIsEnabled() == 1) {
        // A click never unchecks a radio button, but Click is raised even when it was already
        // checked.
        if (GetIsChecked() == 0)
            SetIsChecked(1);
        RaiseOwn(Click);
        if (m_hWnd)
            ::SetFocus(m_hWnd);
    }
}

void RadioButtonEx::OnHookedPress()
{
    if (GetIsChecked() == 0)
        SetIsChecked(1);
}

} // namespace XamlUiEx
