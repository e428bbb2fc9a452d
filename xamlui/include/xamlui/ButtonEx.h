/*
 * Declares a push button element that keeps its press, hover and look state and owns three
 * presenters, for the caption, the whole image and the nine-part frame. Mouse messages come in
 * through the message map, and those it does not take go on to FrameworkElement. The text, font,
 * colours and image paths are properties with cached values, held per look where they differ by
 * look.
 */
#pragma once

// The skinned push button: for each look (normal, mouse over, pressed, disabled) a whole
// image, a nine-part frame and a caption colour from the document; a left click raises Click.

#include "xamlui/FrameworkElement.h"

#include <array>

namespace XamlUiEx {

class ButtonEx : public XamlUi::FrameworkElement {
public:
    // The values run from 0 to 3 and match the size 4 of the per-look arrays below; a further look
    // needs those arrays enlarged.
    enum Look : int { Normal = 0, Overred = 1, Pressed = 2, Disabled = 3 };

    // The window goes while the members and overrides of this class still exist; in the base
    // destructor, virtual calls would no longer reach them.
    ~ButtonEx() override { DestroyElementWindow(); }
    std::u16string GetTypeName() const override { return u"XamlUiEx::ButtonEx"; }

    const std::u16string& GetText();
    const std::u16string& GetFontFamily();
    int GetFontWeight();
    int GetFontSize();
    // "Text_Foreground_<look>": 0xFF333333, or 0xFF999999 for Disabled, when absent.
    XamlUi::Color GetText_Foreground(Look look);
    // "Img_<look>".
    const std::u16string& GetImg(Look look);
    // "Img_<part>_<look>", part 1..9.
    const std::u16string& GetImgPart(int part, Look look);

    void SetText(const std::u16string& text);
    void SetFontFamily(const std::u16string& family);
    void SetFontWeight(int weight);
    void SetFontSize(int size);
    void SetText_Foreground(Look look, XamlUi::Color color);
    void SetImg(Look look, const std::u16string& path);
    void SetImgPart(int part, Look look, const std::u16string& path);

    // These four only fix the argument, so a change to how a look is applied belongs in ApplyLook.
    void ApplyNormalState() { ApplyLook(Normal); }
    void ApplyOverredState() { ApplyLook(Overred); }
    void ApplyPressedState() { ApplyLook(Pressed); }
    void ApplyDisabledState() { ApplyLook(Disabled); }
    // Disabling a pressed button ends the press and gives the capture back.
    void SetIsEnabled(int enabled) override;
    SIZE MeasureDesired() override;
    void DrawBackground(HDC dc) override;
    void ApplyProperties() override;

    bool IsPressed() const { return m_pressed; }
    bool IsOver() const { return m_over; }
    Look CurrentLook() const { return m_look; }
    XamlUi::TextPresenter& Caption() { return m_caption; }

    XamlUi::EventHandlerList Click;

    // Windows can send a double-click message in place of the second button-down, so both go to
    // OnLButtonDown and fast clicks each start a press. The chain stands last so that the button's
    // own handlers come first.
    BEGIN_MSG_MAP(ButtonEx)
    MESSAGE_HANDLER(WM_MOUSEMOVE, OnMouseMove)
    MESSAGE_HANDLER(WM_MOUSEHOVER, OnMouseHover)
    MESSAGE_HANDLER(WM_MOUSELEAVE, OnMouseLeave)
    MESSAGE_HANDLER(WM_LBUTTONDOWN, OnLButtonDown)
    MESSAGE_HANDLER(WM_LBUTTONDBLCLK, OnLButtonDown)
    MESSAGE_HANDLER(WM_LBUTTONUP, OnLButtonUp)
    CHAIN_MSG_MAP(FrameworkElement)
    END_MSG_MAP()

private:
    void ApplyLook(Look look);
    void Changed(bool layout);
    LRESULT OnMouseMove(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnMouseHover(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnMouseLeave(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnLButtonDown(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnLButtonUp(UINT, WPARAM, LPARAM, BOOL&);

    XamlUi::TextPresenter m_caption;
    XamlUi::Image1Presenter m_image;
    Image9Presenter m_frame;
    bool m_pressed { false };
    bool m_over { false };
    Look m_look { Normal };
    XamlUi::Cached<std::u16string> m_text;
    XamlUi::Cached<std::u16string> m_fontFamily;
    XamlUi::Cached<int> m_fontWeight;
    XamlUi::Cached<int> m_fontSize;
    std::array<XamlUi::Cached<XamlUi::Color>, 4> m_foregrounds;
    std::array<XamlUi::Cached<std::u16string>, 4> m_images;
    // Four looks of nine parts each. The accessors number the parts from 1 to 9, while the array
    // index runs from 0 to 8.
    std::array<std::array<XamlUi::Cached<std::u16string>, 9>, 4> m_frames;
};

} // namespace XamlUiEx
