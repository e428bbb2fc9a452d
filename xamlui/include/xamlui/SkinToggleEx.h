#pragma once

// What the skinned check box and radio button share: one image chosen among eight by checked,
// enabled and mouse over; presses captured until the release; Click and Checked events.

#include "xamlui/FrameworkElement.h"

#include <array>

namespace XamlUiEx {

class SkinToggleEx : public XamlUi::FrameworkElement {
public:
    // The image attributes in declaration order.
    enum ImageSlot : int {
        CheckedDisabledNormal,
        CheckedEnabledNormal,
        UncheckedDisabledNormal,
        UncheckedEnabledNormal,
        CheckedDisabledOverred,
        CheckedEnabledOverred,
        UncheckedDisabledOverred,
        UncheckedEnabledOverred,
    };
    static constexpr size_t kImageSlots = 8;
    // "Img_Checked_Enabled_Normal" and its sisters.
    static std::u16string ImageAttribute(ImageSlot slot);

    int GetIsChecked();
    const std::u16string& GetImg(ImageSlot slot);
    void SetImg_Unchecked_Enabled_Normal(const std::u16string& path);
    // The setters nothing calls: each hands its path to the presenter at once.
    void SetImg(ImageSlot slot, const std::u16string& path);
    // The image of the moment (IsChecked, enabled, over) to the presenter.
    void UpdateStateImage();
    // Disabling a pressed control ends the press and gives the capture back.
    void SetIsEnabled(int enabled) override;
    SIZE MeasureDesired() override;
    void DrawBackground(HDC dc) override;
    // Handles MouseLeftButtonDown of another element as a click on this control.
    void HookMouseLeftButtonDown(XamlUi::FrameworkElement* source);
    XamlUi::FrameworkElement* GetHookSource() const { return m_hookSource; }
    bool IsPressed() const { return m_pressed; }
    bool IsOver() const { return m_over; }
    const std::u16string& ShownImage() const { return m_presenter.GetSource(); }

    XamlUi::EventHandlerList Click;
    XamlUi::EventHandlerList Checked;

    BEGIN_MSG_MAP(SkinToggleEx)
    MESSAGE_HANDLER(WM_MOUSEMOVE, OnMouseMove)
    MESSAGE_HANDLER(WM_MOUSEHOVER, OnMouseHover)
    MESSAGE_HANDLER(WM_MOUSELEAVE, OnMouseLeave)
    MESSAGE_HANDLER(WM_LBUTTONDOWN, OnLButtonDown)
    MESSAGE_HANDLER(WM_LBUTTONDBLCLK, OnLButtonDown)
    MESSAGE_HANDLER(WM_LBUTTONUP, OnLButtonUp)
    CHAIN_MSG_MAP(FrameworkElement)
    END_MSG_MAP()

protected:
    virtual void OnRelease(bool inside) = 0;
    virtual void OnHookedPress() = 0;
    void EndPress();

    XamlUi::Image1Presenter m_presenter;
    bool m_pressed { false };
    bool m_over { false };
    XamlUi::FrameworkElement* m_hookSource { nullptr };
    XamlUi::EventHandlerList::ScopedConnection m_hook;
    XamlUi::Cached<int> m_isChecked;
    std::array<XamlUi::Cached<std::u16string>, kImageSlots> m_images;

private:
    LRESULT OnMouseMove(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnMouseHover(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnMouseLeave(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnLButtonDown(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnLButtonUp(UINT, WPARAM, LPARAM, BOOL&);
};

class CheckBoxEx : public SkinToggleEx {
public:
    ~CheckBoxEx() override { DestroyElementWindow(); }
    std::u16string GetTypeName() const override { return u"XamlUiEx::CheckBoxEx"; }
    // Raises Checked on every change, to checked and to unchecked.
    void SetIsChecked(int value);
    void ApplyProperties() override;

private:
    void OnRelease(bool inside) override;
    void OnHookedPress() override;
};

class RadioButtonEx : public SkinToggleEx {
public:
    // Leaves its group.
    ~RadioButtonEx() override;
    std::u16string GetTypeName() const override { return u"XamlUiEx::RadioButtonEx"; }
    const std::u16string& GetGroupName();
    // 1 unchecks the other members, writes IsChecked="True" and raises Checked; 0 writes
    // "False" and raises nothing.
    void SetIsChecked(int value);
    // Moves the button from its former group to the new one.
    void SetGroupName(const std::u16string& name);
    void ApplyProperties() override;

    static std::vector<RadioButtonEx*> GroupMembers(const std::u16string& name);
    // Empties every group (framework shutdown).
    static void ClearGroups();

private:
    void OnRelease(bool inside) override;
    void OnHookedPress() override;

    XamlUi::Cached<std::u16string> m_groupName;
};

} // namespace XamlUiEx
