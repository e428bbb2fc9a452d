/*
 * Wraps four system controls as elements, each with two windows: the element's own, which layout
 * moves, and the native control held as a member. The control reports to its parent, so its
 * notifications enter the element's message map, and what that map leaves over goes on to
 * FrameworkElement. Getters fill Cached fields on demand, which is why they are not const. Radio
 * buttons also share state across the process through their group names, and Button and ComboBox
 * borrow fonts from the shared cache.
 */
#pragma once

// Elements around a native control in an inner window: Button, CheckBox, RadioButton (with
// process-wide groups by GroupName) and ComboBox (items from the document's String children).

#include "xamlui/ElementFont.h"
#include "xamlui/FrameworkElement.h"

#include <vector>

namespace XamlUi {

// The inner windows: superclasses of the system controls that handle nothing themselves.
#define XAMLUI_INNER_WINDOW(Name, System)                                                                              \
    class _Wnd : public CWindowImpl<_Wnd> {                                                                            \
    public:                                                                                                            \
        DECLARE_WND_SUPERCLASS(Name, System)                                                                           \
        BEGIN_MSG_MAP(_Wnd)                                                                                            \
        END_MSG_MAP()                                                                                                  \
    };

class Button : public FrameworkElement {
public:
    // The empty message map leaves all messages to the system control's own procedure. The
    // registered name differs for each element, so the window classes do not collide.
    XAMLUI_INNER_WINDOW(u"XamlUi::Button::_Wnd", u"Button")

    ~Button() override;
    std::u16string GetTypeName() const override { return u"XamlUi::Button"; }

    const std::u16string& GetContent();
    const std::u16string& GetFontFamily();
    int GetFontWeight();
    int GetFontSize();
    void SetContent(const std::u16string& content);
    void SetFontFamily(const std::u16string& family);
    void SetFontWeight(int weight);
    void SetFontSize(int size);
    BOOL Invalidate(BOOL erase = FALSE) override;
    void SetIsEnabled(int enabled) override;
    void ApplyProperties() override;
    // The inner control, not the element's window that GetHwnd returns; null until the control is
    // created.
    HWND GetButtonHwnd() const { return m_button.m_hWnd; }
    // Borrowed from the shared font cache: callers must not delete it, and it may become invalid
    // once the element takes another font.
    HFONT GetFont() const { return m_font.Get(); }

    // Declared here and not in FrameworkElement, so RaiseRouted, which takes a pointer to a
    // FrameworkElement member, does not accept it.
    EventHandlerList Click;

    // Own entries are tested before the chained map. This matters for WM_COMMAND, which
    // REFLECT_NOTIFICATIONS in the base map would otherwise send back to the control.
    BEGIN_MSG_MAP(Button)
    MESSAGE_HANDLER(WM_COMMAND, OnCommand)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    CHAIN_MSG_MAP(FrameworkElement)
    END_MSG_MAP()

private:
    void UpdateFont();
    // The high word of WPARAM holds the notification code, so a click has to be told apart from
    // other notifications.
    LRESULT OnCommand(UINT, WPARAM, LPARAM, BOOL&);
    // Windows does not resize a child with its parent, so the inner control has to be fitted when
    // the element's window changes size.
    LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&);

    // Declared before m_button, so it is destroyed after it: the font's cache key is given back
    // only when the control object is gone.
    ElementFont m_font;
    _Wnd m_button;
    // The loaded flag keeps "not read yet" apart from an empty value, so an absent attribute is
    // not looked up again.
    Cached<std::u16string> m_content;
    Cached<std::u16string> m_fontFamily;
    Cached<int> m_fontWeight;
    Cached<int> m_fontSize;
};

// The destructor destroys the window first, while m_button and the message map are still intact;
// left to the base destructor, messages could reach members that no longer exist.
class CheckBox : public FrameworkElement {
public:
    // Push buttons, check boxes and radio buttons share the system class Button and differ by the
    // style given at creation.
    XAMLUI_INNER_WINDOW(u"XamlUi::CheckBox::_Wnd", u"Button")

    ~CheckBox() override { DestroyElementWindow(); }
    std::u16string GetTypeName() const override { return u"XamlUi::CheckBox"; }

    int GetIsThreeState();
    int GetIsChecked();
    void SetIsThreeState(int value);
    void SetIsChecked(int value);
    BOOL Invalidate(BOOL erase = FALSE) override;
    void SetIsEnabled(int enabled) override;
    void ApplyProperties() override;
    HWND GetButtonHwnd() const { return m_button.m_hWnd; }

    EventHandlerList Click;

    BEGIN_MSG_MAP(CheckBox)
    MESSAGE_HANDLER(WM_COMMAND, OnCommand)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    CHAIN_MSG_MAP(FrameworkElement)
    END_MSG_MAP()

private:
    LRESULT OnCommand(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&);

    _Wnd m_button;
    Cached<int> m_isThreeState;
    Cached<int> m_isChecked;
};

// Groups go by name alone, not by parent. If A and then B join "g", GroupMembers("g") gives A, B,
// and checking B unchecks A. The groups hand out plain pointers, so a button must leave its group
// before it is gone.
class RadioButton : public FrameworkElement {
public:
    XAMLUI_INNER_WINDOW(u"XamlUi::RadioButton::_Wnd", u"Button")

    // Leaves its group.
    ~RadioButton() override;
    std::u16string GetTypeName() const override { return u"XamlUi::RadioButton"; }

    int GetIsChecked();
    const std::u16string& GetGroupName();
    // Checking unchecks every other member of the group; Checked is raised for a check.
    void SetIsChecked(int value);
    // Moves the button from its former group (if any) to the new one.
    void SetGroupName(const std::u16string& name);
    // Not an override, unlike Invalidate in the other three elements: a call to Invalidate through
    // a FrameworkElement pointer runs the base version. The same holds for EnableButton and
    // SetIsEnabled.
    void InvalidateButton(BOOL erase);
    void EnableButton(int enabled);
    void ApplyProperties() override;
    HWND GetButtonHwnd() const { return m_button.m_hWnd; }

    // The members of a group, in joining order (tests and diagnostics).
    static std::vector<RadioButton*> GroupMembers(const std::u16string& name);

    EventHandlerList Click;
    EventHandlerList Checked;

    BEGIN_MSG_MAP(RadioButton)
    MESSAGE_HANDLER(WM_COMMAND, OnCommand)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    CHAIN_MSG_MAP(FrameworkElement)
    END_MSG_MAP()

private:
    LRESULT OnCommand(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&);

    _Wnd m_button;
    Cached<int> m_isChecked;
    Cached<std::u16string> m_groupName;
};

class ComboBox : public FrameworkElement {
public:
    XAMLUI_INNER_WINDOW(u"XamlUi::ComboBox::_Wnd", u"ComboBox")

    ~ComboBox() override;
    std::u16string GetTypeName() const override { return u"XamlUi::ComboBox"; }

    // The attribute first; then the combo's current selection.
    int GetSelectedIndex();
    void SetSelectedIndex(int index);
    // The first call collects the document's String children.
    std::vector<std::u16string> GetItems();
    void SetItems(const std::vector<std::u16string>& items);
    void ClearItems() { SetItems({}); }
    void AddItem(const std::u16string& item);
    void RemoveItem(const std::u16string& item);
    void RemoveItemAt(int index);
    std::u16string GetSelectedItem();
    // Items are plain strings, so the selected item is already its own text.
    std::u16string GetSelectedText() { return GetSelectedItem(); }
    void SetSelectedItem(const std::u16string& item);
    const std::u16string& GetFontFamily();
    int GetFontSize();
    int GetFontWeight();
    int GetAllowDrop();
    const std::u16string& GetBackground();
    void SetFontFamily(const std::u16string& family);
    void SetFontSize(int size);
    void SetFontWeight(int weight);
    void SetBrushColor(const std::u16string& color);
    BOOL Invalidate(BOOL erase = FALSE) override;
    void SetIsEnabled(int enabled) override;
    void DrawBackground(HDC dc) override;
    void ApplyProperties() override;
    HWND GetComboHwnd() const { return m_combo.m_hWnd; }

    EventHandlerList SelectionChanged;

    BEGIN_MSG_MAP(ComboBox)
    MESSAGE_HANDLER(WM_COMMAND, OnCommand)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    MESSAGE_HANDLER(WM_CTLCOLORLISTBOX, OnCtlColorListBox)
    CHAIN_MSG_MAP(FrameworkElement)
    END_MSG_MAP()

private:
    void UpdateFont();
    LRESULT OnCommand(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&);
    // Windows does not delete the brush this message returns, so the brush must stay alive after
    // the handler ends.
    LRESULT OnCtlColorListBox(UINT, WPARAM, LPARAM, BOOL&);

    ElementFont m_font;
    SolidBrushPresenter m_brushPresenter;
    _Wnd m_combo;
    // Once loaded, an empty list counts as read, and the document is not searched again.
    Cached<std::vector<std::u16string>> m_items;
    Cached<int> m_selectedIndex;
    Cached<std::u16string> m_fontFamily;
    Cached<int> m_fontSize;
    Cached<int> m_fontWeight;
    Cached<std::u16string> m_background;
    Cached<int> m_allowDrop;
    // A bare GDI handle: unlike m_font, it has no holder that gives it back on destruction.
    HBRUSH m_listBrush { nullptr };
};

#undef XAMLUI_INNER_WINDOW

} // namespace XamlUi
