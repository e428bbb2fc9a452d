/*
 * Wraps the system's push button, check box, radio button and combo box as elements. Each element
 * window holds the real control as a child that fills it. ApplyProperties creates that child first
 * and then sends the markup's values through the setters, which update both the cached value and
 * the control. Notifications come back through OnCommand, which raises the element's own events.
 * Radio buttons also share one static table of groups, and a checked button uses it to uncheck the
 * others.
 */
#include "xamlui/Buttons.h"

#include "xamlui/Panels.h"
#include "xamlui/TextElements.h"
#include "xamlui/XElement.h"
#include "xamlui/XamlUi.h"

#include "winuser.h"

#include <algorithm>
#include <map>

namespace XamlUi {

namespace {

constexpr DWORD kInnerStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;

template <class W>
void CreateInner(W& inner, HWND parent, DWORD style, const std::u16string& text, int width, int height)
{
    RECT r { 0, 0, width, height };
    inner.Create(parent, r, text.c_str(), kInnerStyle | style, 0, static_cast<UINT>(NextControlId()));
}

// The inner window fills the element's client area.
void FitInner(HWND element, HWND inner)
{
    // A size message can arrive before ApplyProperties has created the inner control.
    if (!inner)
        return;
    RECT r {};
    ::GetClientRect(element, &r);
    ::MoveWindow(inner, 0, 0, r.right - r.left, r.bottom - r.top, TRUE);
}

bool IsClickFrom(HWND inner, WPARAM wParam, LPARAM lParam, WORD code)
{
    // In WM_COMMAND, lParam is the sending control and the high word of wParam its notification
    // code. Menu and accelerator commands carry a null lParam and so never match.
    return inner && reinterpret_cast<HWND>(lParam) == inner && HIWORD(wParam) == code;
}

// Members are only ever live buttons: a button leaves its group when it is renamed or goes.
std::map<std::u16string, std::vector<RadioButton*>>& RadioButtonGroups()
{
    // Keyed by name alone, so equal names in two documents form one group. The pointers own
    // nothing.
    static std::map<std::u16string, std::vector<RadioButton*>> groups;
    return groups;
}

void LeaveGroup(const std::u16string& name, RadioButton* button)
{
    auto& groups = RadioButtonGroups();
    auto it = groups.find(name);
    // Does nothing for a name or button that is not listed. A group left empty stays in the table.
    if (it != groups.end())
        it->second.erase(std::remove(it->second.begin(), it->second.end(), button), it->second.end());
}

// The Background of a Grid or StackPanel parent; empty under anything else.
std::u16string PanelBackground(FrameworkElement* parent)
{
    if (!parent)
        return {};
    // The type check must come first: the static_cast verifies nothing itself.
    if (parent->IsKindOf(u"XamlUi::Grid"))
        return static_cast<Grid*>(parent)->GetBackground();
    if (parent->IsKindOf(u"XamlUi::StackPanel"))
        return static_cast<StackPanel*>(parent)->GetBackground();
    return {};
}

// The state a click moves a check box to; `state` itself when the click changes nothing.
LRESULT NextCheckState(LRESULT state, bool threeState)
{
    if (threeState)
        return state == BST_UNCHECKED ? BST_CHECKED : state == BST_INDETERMINATE ? BST_UNCHECKED : BST_INDETERMINATE;
    if (state == BST_UNCHECKED)
        return BST_CHECKED;
    if (state == BST_CHECKED)
        return BST_UNCHECKED;
    return state;
}

} // namespace

// ---- Button ----

Button::~Button()
{
    // The window must go here, while m_button and m_font still exist; by the time a base
    // destructor runs, these members are gone.
    DestroyElementWindow();
}

const std::u16string& Button::GetContent()
{
    return LoadOnce(m_content, [&] { return GetAttribute(u"Content"); });
}

const std::u16string& Button::GetFontFamily()
{
    return LoadOnce(m_fontFamily, [&] { return FontFamilyOrDefault(GetAttribute(u"FontFamily")); });
}

int Button::GetFontWeight()
{
    return LoadOnce(m_fontWeight, [&] { return FontWeightCode(GetAttribute(u"FontWeight")); });
}

int Button::GetFontSize()
{
    return LoadOnce(m_fontSize, [&] { return FontSizeOrDefault(GetAttribute(u"FontSize")); });
}

void Button::SetContent(const std::u16string& content)
{
    // The getter's cached value is what ApplyProperties passes in, so it always compares equal;
    // m_applying is what carries it on to the control.
    if (!m_applying && content == m_content.value)
        return;
    m_content.value = content;
    if (m_button.m_hWnd)
        ::SetWindowTextW(m_button.m_hWnd, content.c_str());
    Invalidate(TRUE);
}

void Button::SetFontFamily(const std::u16string& family)
{
    if (!m_applying && family == m_fontFamily.value)
        return;
    m_fontFamily.value = family;
    UpdateFont();
    Invalidate(TRUE);
}

void Button::SetFontWeight(int weight)
{
    if (!m_applying && weight == m_fontWeight.value)
        return;
    m_fontWeight.value = weight;
    UpdateFont();
    Invalidate(TRUE);
}

void Button::SetFontSize(int size)
{
    if (!m_applying && size == m_fontSize.value)
        return;
    m_fontSize.value = size;
    UpdateFont();
    Invalidate(TRUE);
}

void Button::UpdateFont()
{
    // ApplyProperties sets family, weight and size one after another, and each setter comes here.
    // Without a family or a control there is nothing to do; the last call leaves the complete
    // font.
    if (m_fontFamily.value.empty() || !m_button.m_hWnd)
        return;
    // Weight code 1 becomes 700 (bold), any other code 400 (normal). WM_SETFONT passes only a
    // handle and the control makes no copy, so m_font must hold the font as long as the control
    // uses it.
    m_font.Take(m_fontSize.value, m_fontWeight.value == 1 ? 700 : 400, 0, m_fontFamily.value);
    ::SendMessageW(m_button.m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(m_font.Get()), FALSE);
}

BOOL Button::Invalidate(BOOL erase)
{
    BOOL result = FrameworkElement::Invalidate(erase);
    // The inner control has its own update region, and invalidating the element around it does not
    // repaint it.
    if (m_button.m_hWnd)
        ::InvalidateRect(m_button.m_hWnd, nullptr, erase);
    return result;
}

void Button::SetIsEnabled(int enabled)
{
    if (!m_applying && enabled == GetIsEnabled())
        return;
    FrameworkElement::SetIsEnabled(enabled);
    if (m_button.m_hWnd) {
        ::EnableWindow(m_button.m_hWnd, enabled == 1);
        Invalidate(TRUE);
    }
}

void Button::ApplyProperties()
{
    // Created before any setter runs: SetContent and UpdateFont skip a control that has no window
    // yet.
    CreateInner(m_button, m_hWnd, BS_PUSHBUTTON, GetContent(), GetWidth(), GetHeight());
    FrameworkElement::ApplyProperties();
    SetContent(GetContent());
    SetFontFamily(GetFontFamily());
    SetFontWeight(GetFontWeight());
    SetFontSize(GetFontSize());
}

LRESULT Button::OnCommand(UINT, WPARAM wParam, LPARAM lParam, BOOL&)
{
    if (IsClickFrom(m_button.m_hWnd, wParam, lParam, BN_CLICKED) && GetIsEnabled() == 1)
        RaiseOwn(Click);
    return 0;
}

LRESULT Button::OnSize(UINT, WPARAM, LPARAM, BOOL&)
{
    FitInner(m_hWnd, m_button.m_hWnd);
    return 0;
}

// ---- CheckBox ----

int CheckBox::GetIsThreeState()
{
    return LoadOnce(m_isThreeState, [&] { return BooleanOr(GetAttribute(u"IsThreeState"), 0); });
}

int CheckBox::GetIsChecked()
{
    return LoadOnce(m_isChecked, [&] { return BooleanOr(GetAttribute(u"IsChecked"), 0); });
}

void CheckBox::SetIsThreeState(int value)
{
    if (!m_applying && value == m_isThreeState.value)
        return;
    m_isThreeState.value = value;
    if (m_button.m_hWnd) {
        auto style = static_cast<DWORD>(::GetWindowLongPtrW(m_button.m_hWnd, GWL_STYLE));
        // Swaps only the button type bits, so other styles such as BS_FLAT survive. Neither type
        // toggles by itself, which is why OnCommand sets the mark after a click.
        style = (style & ~static_cast<DWORD>(BS_TYPEMASK)) | (value == 1 ? BS_3STATE : BS_CHECKBOX);
        ::SetWindowLongPtrW(m_button.m_hWnd, GWL_STYLE, static_cast<LONG_PTR>(style));
    }
    Invalidate(TRUE);
}

void CheckBox::SetIsChecked(int value)
{
    if (!m_applying && value == m_isChecked.value)
        return;
    m_isChecked.value = value;
    // Other values are stored but leave the control's mark as it was.
    if (m_button.m_hWnd && (value == 0 || value == 1))
        ::SendMessageW(m_button.m_hWnd, BM_SETCHECK, value == 1 ? BST_CHECKED : BST_UNCHECKED, 0);
    Invalidate(TRUE);
}

BOOL CheckBox::Invalidate(BOOL erase)
{
    BOOL result = FrameworkElement::Invalidate(erase);
    if (m_button.m_hWnd)
        ::InvalidateRect(m_button.m_hWnd, nullptr, erase);
    return result;
}

void CheckBox::SetIsEnabled(int enabled)
{
    if (!m_applying && enabled == GetIsEnabled())
        return;
    FrameworkElement::SetIsEnabled(enabled);
    if (m_button.m_hWnd) {
        ::EnableWindow(m_button.m_hWnd, enabled == 1);
        Invalidate(TRUE);
    }
}

void CheckBox::ApplyProperties()
{
    CreateInner(m_button, m_hWnd, BS_CHECKBOX | BS_FLAT, {}, GetWidth(), GetHeight());
    FrameworkElement::ApplyProperties();
    SetIsThreeState(GetIsThreeState());
    SetIsChecked(GetIsChecked());
}

LRESULT CheckBox::OnCommand(UINT, WPARAM wParam, LPARAM lParam, BOOL&)
{
    if (!IsClickFrom(m_button.m_hWnd, wParam, lParam, BN_CLICKED) || GetIsEnabled() != 1)
        return 0;
    LRESULT state = ::SendMessageW(m_button.m_hWnd, BM_GETCHECK, 0, 0);
    LRESULT next = NextCheckState(state, GetIsThreeState() == 1);
    if (next != state) {
        ::SendMessageW(m_button.m_hWnd, BM_SETCHECK, static_cast<WPARAM>(next), 0);
        // Indeterminate counts as 1, like checked. The value is stored directly because
        // SetIsChecked(1) would send BST_CHECKED and wipe out the indeterminate mark just set.
        m_isChecked.value = next == BST_UNCHECKED ? 0 : 1;
    }
    // Raised for each accepted click, even one that left the state unchanged.
    RaiseOwn(Click);
    return 0;
}

LRESULT CheckBox::OnSize(UINT, WPARAM, LPARAM, BOOL&)
{
    FitInner(m_hWnd, m_button.m_hWnd);
    return 0;
}

// ---- RadioButton ----

RadioButton::~RadioButton()
{
    // Leaves before anything else is torn down, so that no other button can reach this one through
    // the table.
    LeaveGroup(m_groupName.value, this);
    DestroyElementWindow();
}

std::vector<RadioButton*> RadioButton::GroupMembers(const std::u16string& name)
{
    auto& groups = RadioButtonGroups();
    auto it = groups.find(name);
    // Returns a copy, empty for an unknown name, so callers can loop over it while the table
    // changes.
    return it == groups.end() ? std::vector<RadioButton*> {} : it->second;
}

int RadioButton::GetIsChecked()
{
    return LoadOnce(m_isChecked, [&] { return BooleanOr(GetAttribute(u"IsChecked"), 0); });
}

const std::u16string& RadioButton::GetGroupName()
{
    return LoadOnce(m_groupName, [&] { return GetAttribute(u"GroupName"); });
}

void RadioButton::SetIsChecked(int value)
{
    if (!m_applying && value == m_isChecked.value)
        return;
    // Stored before the event, so a Checked handler already reads the new value. At that moment
    // the other members are not yet unchecked.
    m_isChecked.value = value;
    if (m_button.m_hWnd)
        ::SendMessageW(m_button.m_hWnd, BM_SETCHECK, value == 1 ? BST_CHECKED : BST_UNCHECKED, 0);
    if (value == 1)
        RaiseOwn(Checked);
    if (m_button.m_hWnd)
        InvalidateButton(TRUE);
    // GetGroupName also loads m_groupName, which the loop below reads directly. The calls with 0
    // end here in each other member, so the unchecking does not spread further.
    if (value != 1 || GetGroupName().empty())
        return;
    // Copy: an unchecked member's handlers may change the groups.
    for (RadioButton* other : GroupMembers(m_groupName.value))
        if (other != this)
            other->SetIsChecked(0);
}

void RadioButton::SetGroupName(const std::u16string& name)
{
    if (!m_applying && name == m_groupName.value)
        return;
    // Joined only once the name was applied: a forced first call leaves no earlier group.
    LeaveGroup(m_groupName.value, this);
    // Replaced only after LeaveGroup has used the old name. Leaving first also keeps a button from
    // being listed twice when the same name is applied again.
    m_groupName.value = name;
    // An empty name means no group. Joining unchecks nobody; only SetIsChecked(1) does that.
    if (!name.empty())
        RadioButtonGroups()[name].push_back(this);
    InvalidateButton(TRUE);
}

void RadioButton::InvalidateButton(BOOL erase)
{
    FrameworkElement::Invalidate(erase);
    if (m_button.m_hWnd)
        ::InvalidateRect(m_button.m_hWnd, nullptr, erase);
}

void RadioButton::EnableButton(int enabled)
{
    if (!m_applying && enabled == GetIsEnabled())
        return;
    FrameworkElement::SetIsEnabled(enabled);
    if (m_button.m_hWnd)
        ::EnableWindow(m_button.m_hWnd, enabled == 1);
}

void RadioButton::ApplyProperties()
{
    CreateInner(m_button, m_hWnd, BS_RADIOBUTTON, {}, GetWidth(), GetHeight());
    FrameworkElement::ApplyProperties();
    // Runs before the button has joined its group, yet still unchecks earlier members, because
    // SetIsChecked looks the group up by name. With several buttons checked in markup, the last
    // one applied stays checked.
    SetIsChecked(GetIsChecked());
    SetGroupName(GetGroupName());
}

LRESULT RadioButton::OnCommand(UINT, WPARAM wParam, LPARAM lParam, BOOL&)
{
    if (!IsClickFrom(m_button.m_hWnd, wParam, lParam, BN_CLICKED) || GetIsEnabled() != 1)
        return 0;
    LRESULT state = ::SendMessageW(m_button.m_hWnd, BM_GETCHECK, 0, 0);
    // BS_RADIOBUTTON does not change its mark by itself, so the click does it here. From
    // unchecked, Checked is raised first and Click after it; from checked, the mark is cleared and
    // only Click follows.
    SetIsChecked(state == BST_CHECKED ? 0 : 1);
    RaiseOwn(Click);
    return 0;
}

LRESULT RadioButton::OnSize(UINT, WPARAM, LPARAM, BOOL&)
{
    FitInner(m_hWnd, m_button.m_hWnd);
    return 0;
}

// ---- ComboBox ----

ComboBox::~ComboBox()
{
    // The window goes before the brush, because its list may still be painting with the brush that
    // OnCtlColorListBox handed out.
    DestroyElementWindow();
    if (m_listBrush)
        ::DeleteObject(m_listBrush);
}

int ComboBox::GetSelectedIndex()
{
    // The first read takes the markup's index, -1 if none is given. Asking the control at that
    // point would return -1 for a fresh combo and lose the markup's choice. Later reads ask the
    // control, which knows what the user picked.
    if (!m_selectedIndex.loaded) {
        return LoadOnce(m_selectedIndex, [&] {
            auto text = GetAttribute(u"SelectedIndex");
            return text.empty() ? -1 : ReadInt(text);
        });
    }
    if (m_combo.m_hWnd)
        return static_cast<int>(::SendMessageW(m_combo.m_hWnd, CB_GETCURSEL, 0, 0));
    return m_selectedIndex.value;
}

void ComboBox::SetSelectedIndex(int index)
{
    // Compares with the cached index, not with the control. After the user moves from item 0 to 2
    // the control already says 2 while the cache still says 0, so the change is noticed and the
    // event raised.
    if (!m_applying && index == m_selectedIndex.value)
        return;
    m_selectedIndex.value = index;
    // An index of -1 clears the selection.
    if (m_combo.m_hWnd)
        ::SendMessageW(m_combo.m_hWnd, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    RaiseOwn(SelectionChanged);
}

std::vector<std::u16string> ComboBox::GetItems()
{
    return LoadOnce(m_items, [&] {
        std::vector<std::u16string> items;
        if (XElement* node = GetNode()) {
            std::vector<XElement*> children;
            node->GetChildren(children);
            // Only String elements in the system-types namespace become items, in document order;
            // other children are skipped.
            for (XElement* c : children)
                if (c->GetName() == u"String" && c->GetNamespace() == SystemNamespace)
                    items.push_back(c->GetValue());
        }
        return items;
    });
}

void ComboBox::SetItems(const std::vector<std::u16string>& items)
{
    // Marked as loaded so that a later GetItems does not read the markup over this list. Without a
    // window the list waits in the cache until ApplyProperties sends it.
    m_items.loaded = true;
    m_items.value = items;
    if (!m_combo.m_hWnd)
        return;
    ::SendMessageW(m_combo.m_hWnd, CB_RESETCONTENT, 0, 0);
    for (auto& item : items)
        ::SendMessageW(m_combo.m_hWnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
}

void ComboBox::AddItem(const std::u16string& item)
{
    // Called for its loading: an item pushed onto an unloaded list would be lost when the markup
    // is read later.
    GetItems();
    m_items.value.push_back(item);
    if (m_combo.m_hWnd)
        ::SendMessageW(m_combo.m_hWnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
}

void ComboBox::RemoveItem(const std::u16string& item)
{
    GetItems();
    auto& items = m_items.value;
    auto it = std::find(items.begin(), items.end(), item);
    if (it == items.end())
        return;
    // Removes the first match only; later duplicates stay.
    RemoveItemAt(static_cast<int>(it - items.begin()));
}

void ComboBox::RemoveItemAt(int index)
{
    GetItems();
    auto& items = m_items.value;
    if (index < 0 || index >= static_cast<int>(items.size()))
        return;
    // One index serves both the cache and the control, so their order must match. It does because
    // the combo is created without CBS_SORT.
    items.erase(items.begin() + index);
    if (m_combo.m_hWnd)
        ::SendMessageW(m_combo.m_hWnd, CB_DELETESTRING, static_cast<WPARAM>(index), 0);
}

std::u16string ComboBox::GetSelectedItem()
{
    int index = GetSelectedIndex();
    auto items = GetItems();
    // No selection (-1) yields an empty string.
    if (index < 0 || index >= static_cast<int>(items.size()))
        return {};
    return items[static_cast<size_t>(index)];
}

void ComboBox::SetSelectedItem(const std::u16string& item)
{
    if (!m_applying && item == GetSelectedItem())
        return;
    auto items = GetItems();
    // Searches from the end, so the last duplicate wins: with A, B, A, selecting "A" picks index
    // 2. An unknown item leaves the selection alone.
    for (int i = static_cast<int>(items.size()) - 1; i >= 0; --i) {
        if (items[static_cast<size_t>(i)] == item) {
            SetSelectedIndex(i);
            return;
        }
    }
}

const std::u16string& ComboBox::GetFontFamily()
{
    return LoadOnce(m_fontFamily, [&] { return FontFamilyOrDefault(GetAttribute(u"FontFamily")); });
}

int ComboBox::GetFontSize()
{
    // Unlike the other font getters, the first read also builds the font and repaints.
    if (!m_fontSize.loaded) {
        LoadOnce(m_fontSize, [&] { return FontSizeOrDefault(GetAttribute(u"FontSize")); });
        UpdateFont();
        Invalidate(FALSE);
    }
    return m_fontSize.value;
}

int ComboBox::GetFontWeight()
{
    return LoadOnce(m_fontWeight, [&] { return FontWeightCode(GetAttribute(u"FontWeight")); });
}

int ComboBox::GetAllowDrop()
{
    // Only the exact text "True" counts; "true" gives 0.
    return LoadOnce(m_allowDrop, [&] { return GetAttribute(u"AllowDrop") == u"True" ? 1 : 0; });
}

const std::u16string& ComboBox::GetBackground()
{
    return LoadOnce(m_background, [&] { return GetAttribute(u"Background"); });
}

void ComboBox::SetFontFamily(const std::u16string& family)
{
    if (!m_applying && family == m_fontFamily.value)
        return;
    m_fontFamily.value = family;
    UpdateFont();
    Invalidate(TRUE);
}

void ComboBox::SetFontSize(int size)
{
    if (!m_applying && size == m_fontSize.value)
        return;
    m_fontSize.value = size;
    UpdateFont();
    Invalidate(TRUE);
}

void ComboBox::SetFontWeight(int weight)
{
    if (!m_applying && weight == m_fontWeight.value)
        return;
    m_fontWeight.value = weight;
    UpdateFont();
    Invalidate(TRUE);
}

void ComboBox::SetBrushColor(const std::u16string& color)
{
    if (!m_applying && color == m_background.value)
        return;
    // From now on the getter returns this colour instead of the Background attribute.
    m_background.loaded = true;
    m_background.value = color;
    m_brushPresenter.SetColor(color);
    Invalidate(TRUE);
}

void ComboBox::UpdateFont()
{
    if (m_fontFamily.value.empty() || !m_combo.m_hWnd)
        return;
    m_font.Take(m_fontSize.value, m_fontWeight.value == 1 ? 700 : 400, 0, m_fontFamily.value);
    ::SendMessageW(m_combo.m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(m_font.Get()), FALSE);
    Invalidate(FALSE);
}

BOOL ComboBox::Invalidate(BOOL erase)
{
    BOOL result = FrameworkElement::Invalidate(erase);
    if (m_combo.m_hWnd)
        ::InvalidateRect(m_combo.m_hWnd, nullptr, erase);
    return result;
}

void ComboBox::SetIsEnabled(int enabled)
{
    if (!m_applying && enabled == GetIsEnabled())
        return;
    FrameworkElement::SetIsEnabled(enabled);
    if (m_combo.m_hWnd) {
        ::EnableWindow(m_combo.m_hWnd, enabled == 1);
        Invalidate(TRUE);
    }
}

void ComboBox::DrawBackground(HDC dc)
{
    FrameworkElement::DrawBackground(dc);
    RECT r = ClientRect();
    m_brushPresenter.Draw(dc, r);
}

void ComboBox::ApplyProperties()
{
    // AllowDrop picks between a combo with an edit field and one that only offers its list. The
    // choice is made once, as the window is created.
    DWORD style = WS_VSCROLL | WS_HSCROLL | (GetAllowDrop() == 1 ? CBS_DROPDOWN : CBS_DROPDOWNLIST);
    CreateInner(m_combo, m_hWnd, style, {}, GetWidth(), GetHeight());
    FrameworkElement::ApplyProperties();
    SetItems(GetItems());
    // Must follow SetItems: the control refuses to select an index that it has no item for.
    SetSelectedIndex(GetSelectedIndex());
    SetFontFamily(GetFontFamily());
    SetFontSize(GetFontSize());
    SetFontWeight(GetFontWeight());
    // The combo lies on its panel's colour; under any other parent it paints white.
    std::u16string panel = PanelBackground(GetParent());
    // SetBrushColor may return early on an equal colour, before it marks the value as loaded; an
    // empty panel colour equals an empty cached one. Set here, the mark holds in that case too.
    m_background.loaded = true;
    SetBrushColor(panel);
}

LRESULT ComboBox::OnCommand(UINT, WPARAM wParam, LPARAM lParam, BOOL&)
{
    // Reads the new index from the control, since the notification does not carry it.
    if (IsClickFrom(m_combo.m_hWnd, wParam, lParam, CBN_SELCHANGE) && GetIsEnabled() == 1)
        SetSelectedIndex(static_cast<int>(::SendMessageW(m_combo.m_hWnd, CB_GETCURSEL, 0, 0)));
    return 0;
}

LRESULT ComboBox::OnSize(UINT, WPARAM, LPARAM, BOOL&)
{
    FitInner(m_hWnd, m_combo.m_hWnd);
    return 0;
}

LRESULT ComboBox::OnCtlColorListBox(UINT, WPARAM, LPARAM, BOOL& handled)
{
    // Created on first use and kept for later messages, as the system does not free a brush
    // returned here. If creation fails, the message is passed on and the list keeps its default
    // colours.
    if (!m_listBrush)
        m_listBrush = ::CreateSolidBrush(RGB(255, 255, 255));
    if (!m_listBrush) {
        handled = FALSE;
        return 0;
    }
    return reinterpret_cast<LRESULT>(m_listBrush);
}

} // namespace XamlUi
