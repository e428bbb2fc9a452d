/*
 * Ties a document node to a native child window and gives it cached properties, layout, buffered
 * painting and routed events. Attach creates the window and sends the common properties through
 * their setters, and a setter that affects size or place posts a layout message to the root. The
 * layout pass walks down the tree, sizing an element from its content and placing its window
 * before those of its children. Parents own their children, while the node and the parent are
 * plain pointers that have to stay valid. Input events start at one element and climb its parents
 * until handled.
 */
#include "xamlui/FrameworkElement.h"

#include "xamlui/Panels.h"
#include "xamlui/ValueText.h"
#include "xamlui/XElement.h"
#include "xamlui/XamlLoader.h"

#include "winerror.h"

#include <algorithm>
#include <stdexcept>

namespace XamlUi {

namespace {

int g_lastControlId = 1000;

struct Keyword {
    std::u16string_view text;
    int code;
};

constexpr Keyword kHorizontalAlignments[] = {
    { u"Left", AlignLeft },
    { u"Center", AlignCenter },
    { u"Right", AlignRight },
    { u"Stretch", AlignStretch },
};
constexpr Keyword kVerticalAlignments[] = {
    { u"Top", AlignTop },
    { u"Center", AlignCenter },
    { u"Bottom", AlignBottom },
    { u"Stretch", AlignStretch },
};
constexpr Keyword kVisibilities[] = {
    { u"Visible", Visible },
    { u"Collapsed", Collapsed },
};
constexpr Keyword kBooleans[] = {
    { u"True", 1 },
    { u"False", 0 },
};

// Compares the whole word including case: "Center" gives AlignCenter, while "center", an empty
// text or an unknown word gives the fallback.
template <size_t N> int FromKeyword(const Keyword (&table)[N], std::u16string_view text, int fallback)
{
    for (auto& k : table)
        if (k.text == text)
            return k.code;
    return fallback;
}

SIZE ClientSizeOf(HWND hwnd)
{
    RECT r {};
    if (hwnd && ::IsWindow(hwnd))
        ::GetClientRect(hwnd, &r);
    return SIZE { r.right - r.left, r.bottom - r.top };
}

} // namespace

int NextControlId()
{
    return ++g_lastControlId;
}

FrameworkElement::FrameworkElement() = default;

FrameworkElement::~FrameworkElement()
{
    // Windows destroys the child windows together with this one, so the child objects have to
    // exist until that is done and are deleted afterwards.
    DestroyElementWindow();
    m_children.clear();
}

void FrameworkElement::MarkTearingDown()
{
    // The whole subtree is marked because destroying this window also sends messages to the
    // windows below it. RaiseRouted and OnShowWindow raise nothing once the flag is set.
    m_tearingDown = true;
    for (auto& child : m_children)
        child->MarkTearingDown();
}

void FrameworkElement::DestroyElementWindow()
{
    // Handlers of the subtree may belong to objects already gone: no events from here on.
    MarkTearingDown();
    if (m_hWnd && ::IsWindow(m_hWnd))
        ::DestroyWindow(m_hWnd);
    m_hWnd = nullptr;
}

std::u16string FrameworkElement::ToString() const
{
    return m_node ? m_node->ToString() : std::u16string();
}

std::u16string FrameworkElement::GetAttribute(std::u16string_view name) const
{
    return m_node ? m_node->GetAttribute(std::u16string(name)) : std::u16string();
}

void FrameworkElement::SetAttribute(std::u16string_view name, std::u16string_view value)
{
    if (m_node)
        m_node->SetAttribute(std::u16string(name), std::u16string(value));
}

void FrameworkElement::RemoveAttribute(std::u16string_view name)
{
    if (m_node)
        m_node->RemoveAttribute(std::u16string(name));
}

std::u16string FrameworkElement::GetSourcePath() const
{
    return m_node ? m_node->GetSourcePath() : std::u16string();
}

// ---- Common attributes ----

const std::u16string& FrameworkElement::GetNameRef()
{
    return LoadOnce(m_name, [&] { return GetAttribute(u"x:Name"); });
}

int FrameworkElement::GetWidth()
{
    return LoadOnce(m_width, [&] { return ReadInt(GetAttribute(u"Width")); });
}

int FrameworkElement::GetHeight()
{
    return LoadOnce(m_height, [&] { return ReadInt(GetAttribute(u"Height")); });
}

RECT FrameworkElement::GetMargin()
{
    return LoadOnce(m_margin, [&] { return ParseThickness(GetAttribute(u"Margin")); });
}

RECT FrameworkElement::GetPadding()
{
    return LoadOnce(m_padding, [&] { return ParseThickness(GetAttribute(u"Padding")); });
}

int FrameworkElement::GetHorizontalAlignment()
{
    return LoadOnce(m_horizontalAlignment,
        [&] { return FromKeyword(kHorizontalAlignments, GetAttribute(u"HorizontalAlignment"), AlignStretch); });
}

int FrameworkElement::GetVerticalAlignment()
{
    return LoadOnce(m_verticalAlignment,
        [&] { return FromKeyword(kVerticalAlignments, GetAttribute(u"VerticalAlignment"), AlignStretch); });
}

int FrameworkElement::GetVisibility()
{
    return LoadOnce(m_visibility, [&] { return FromKeyword(kVisibilities, GetAttribute(u"Visibility"), Visible); });
}

int FrameworkElement::GetIsEnabled()
{
    return LoadOnce(m_isEnabled, [&] { return FromKeyword(kBooleans, GetAttribute(u"IsEnabled"), 1); });
}

// ---- Setters ----

void FrameworkElement::SetWidth(int width, bool notify)
{
    // During Attach an equal value still has to pass: GetWidth has just loaded it into this same
    // field, and the check would end the call before layout is requested. At other times an equal
    // value costs no layout. The other setters with this check work the same way.
    if (!m_applying && width == m_width.value)
        return;
    m_width.value = width;
    if (notify) {
        RequestLayout();
        Invalidate(FALSE);
    }
}

void FrameworkElement::SetHeight(int height, bool notify)
{
    if (!m_applying && height == m_height.value)
        return;
    m_height.value = height;
    if (notify) {
        RequestLayout();
        Invalidate(FALSE);
    }
}

void FrameworkElement::SetSize(int width, int height, bool notify)
{
    bool changed = width != m_width.value || height != m_height.value;
    m_width.value = width;
    m_height.value = height;
    if (changed && notify) {
        RequestLayout();
        Invalidate(FALSE);
    }
}

void FrameworkElement::SetMargin(const RECT& margin, bool notify)
{
    if (!m_applying && ::EqualRect(&margin, &m_margin.value))
        return;
    m_margin.value = margin;
    if (notify) {
        RequestLayout();
        Invalidate(FALSE);
    }
}

void FrameworkElement::SetPadding(const RECT& padding, bool notify)
{
    if (!m_applying && ::EqualRect(&padding, &m_padding.value))
        return;
    m_padding.value = padding;
    if (notify) {
        RequestLayout();
        Invalidate(FALSE);
    }
}

void FrameworkElement::SetHorizontalAlignment(int code)
{
    if (!m_applying && code == m_horizontalAlignment.value)
        return;
    m_horizontalAlignment.value = code;
    RequestLayout();
    Invalidate(FALSE);
}

void FrameworkElement::SetVerticalAlignment(int code)
{
    if (!m_applying && code == m_verticalAlignment.value)
        return;
    m_verticalAlignment.value = code;
    RequestLayout();
    Invalidate(FALSE);
}

void FrameworkElement::SetVisibility(int code, bool notify)
{
    // Needs the window: without one, the code is neither stored nor shown.
    if (!m_hWnd)
        return;
    if (!m_applying && code == m_visibility.value)
        return;
    m_visibility.value = code;
    ::ShowWindow(m_hWnd, code == Collapsed ? SW_HIDE : SW_SHOW);
    if (notify) {
        RequestLayout();
        Invalidate(FALSE);
    }
}

void FrameworkElement::SetIsEnabled(int enabled)
{
    if (!m_applying && enabled == m_isEnabled.value)
        return;
    m_isEnabled.value = enabled;
    Invalidate(FALSE);
}

// ---- Tree and window ----

HWND FrameworkElement::GetParentHwnd() const
{
    // A parent element takes precedence over a plain parent window. Its handle is null until it
    // has a window, so parents have to be attached before their children.
    if (m_parent)
        return m_parent->m_hWnd;
    if (m_parentWindow && ::IsWindow(m_parentWindow))
        return m_parentWindow;
    return nullptr;
}

void FrameworkElement::SetParentElement(FrameworkElement* parent)
{
    m_parent = parent;
    m_parentWindow = parent ? parent->m_hWnd : nullptr;
    if (m_hWnd)
        ::SetParent(m_hWnd, m_parentWindow);
    Invalidate(FALSE);
}

void FrameworkElement::SetParentWindow(HWND parent)
{
    m_parentWindow = parent;
    // A plain parent window and a parent element exclude each other, so routed events stop
    // climbing at this element.
    m_parent = nullptr;
    if (m_hWnd)
        ::SetParent(m_hWnd, parent);
    Invalidate(FALSE);
}

FrameworkElement* FrameworkElement::AddChild(std::unique_ptr<FrameworkElement> child)
{
    FrameworkElement* raw = child.get();
    raw->SetParentElement(this);
    m_children.push_back(std::move(child));
    RequestLayout();
    Invalidate(FALSE);
    return raw;
}

std::unique_ptr<FrameworkElement> FrameworkElement::RemoveChild(FrameworkElement* child)
{
    std::unique_ptr<FrameworkElement> out;
    for (auto it = m_children.rbegin(); it != m_children.rend(); ++it) {
        if (it->get() == child) {
            out = std::move(*it);
            // The base of a reverse iterator is one element further on, so the iterator is
            // advanced first. With children A, B, C and a match at B, it.base() is at C and
            // std::next(it).base() is at B.
            m_children.erase(std::next(it).base());
            break;
        }
    }
    RequestLayout();
    Invalidate(FALSE);
    return out;
}

std::unique_ptr<FrameworkElement> FrameworkElement::RemoveChildAt(size_t index)
{
    if (index >= m_children.size())
        throw std::out_of_range("E_INVALIDARG");
    auto out = std::move(m_children[index]);
    m_children.erase(m_children.begin() + static_cast<ptrdiff_t>(index));
    RequestLayout();
    Invalidate(FALSE);
    return out;
}

void FrameworkElement::RemoveAllChildren()
{
    m_children.clear();
    RequestLayout();
    Invalidate(FALSE);
}

void FrameworkElement::GetChildren(std::vector<FrameworkElement*>& out) const
{
    out.clear();
    for (auto& c : m_children)
        out.push_back(c.get());
}

void FrameworkElement::AddChildElement(UIElement* child)
{
    // Takes ownership of the pointer, which has to come from new and point to a FrameworkElement,
    // since static_cast does not check that.
    AddChild(std::unique_ptr<FrameworkElement>(static_cast<FrameworkElement*>(child)));
}

void FrameworkElement::GetChildElements(std::vector<UIElement*>& out) const
{
    out.clear();
    for (auto& c : m_children)
        out.push_back(c.get());
}

// The parent has to be set before this call, because the window is created as its child. It starts
// with an empty rectangle and gets its size and place from a later layout pass.
void FrameworkElement::Attach(XElement* node)
{
    m_node = node;
    m_applying = true;
    RECT zero {};
    std::u16string text = ToString();
    Create(GetParentHwnd(), zero, text.c_str(), WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0,
        static_cast<UINT>(NextControlId()));
    // The newest window goes in front of its siblings, so where elements overlap, the one attached
    // later covers the earlier one.
    if (m_hWnd)
        ::BringWindowToTop(m_hWnd);
    ApplyProperties();
    m_applying = false;
}

void FrameworkElement::ApplyProperties()
{
    // Loads the name before SetVisibility shows or hides the window: OnShowWindow reads
    // m_name.value directly and reports nothing while it is empty.
    GetNameRef();
    // The getters read the document; with the applying flag set each setter stores and notifies.
    SetWidth(GetWidth());
    SetHeight(GetHeight());
    SetMargin(GetMargin());
    SetHorizontalAlignment(GetHorizontalAlignment());
    SetVerticalAlignment(GetVerticalAlignment());
    SetVisibility(GetVisibility());
    SetIsEnabled(GetIsEnabled());
}

// ---- Layout ----

FrameworkElement* FrameworkElement::LayoutRoot() const
{
    return m_loader ? static_cast<FrameworkElement*>(m_loader->GetRoot()) : nullptr;
}

void FrameworkElement::RequestLayout()
{
    FrameworkElement* root = LayoutRoot();
    if (!m_hWnd || !root || !root->m_hWnd)
        return;
    // A burst of setters may post several messages, but the first one handled sets the flag again
    // and the others then return at once, so the burst costs a single pass.
    root->m_layoutDone = false;
    ::PostMessageW(root->m_hWnd, WM_XAMLUI_LAYOUT, 0, 0);
}

void FrameworkElement::InvalidateMeasure()
{
    // Clears this element and its descendants but not its parents, so a pass has to start at the
    // root for a change further down to reach the sizes above it.
    m_desiredValid = false;
    m_computedValid = false;
    for (auto& c : m_children)
        c->InvalidateMeasure();
}

void FrameworkElement::UpdateLayout()
{
    InvalidateMeasure();
    if (m_parent && m_parent->IsKindOf(u"XamlUi::StackPanel"))
        PlaceStack();
    else
        PlaceFree();
    std::vector<FrameworkElement*> children;
    GetChildren(children);
    // Children come after this window has its new size, because ComputeSize reads the parent's
    // client area for a stretched child.
    for (auto* c : children)
        c->UpdateLayout();
    RaiseRoutedNamed(&FrameworkElement::LayoutUpdated);
    if (m_hWnd)
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

SIZE FrameworkElement::MeasureDesired()
{
    if (m_desiredValid)
        return m_desired;
    int w = std::max(GetWidth(), 0);
    int h = std::max(GetHeight(), 0);
    if (IsKindOf(u"XamlUi::StackPanel")) {
        bool horizontal = static_cast<StackPanel*>(this)->GetOrientation() == StackPanel::Horizontal;
        int along = 0, across = 0;
        // Visible children add up along the stack, and the largest one counts across it.
        // Horizontal children of 30 by 10 and 40 by 20 without margins give 70 by 20. A larger
        // Width or Height on the panel itself wins in the max below.
        for (auto& c : m_children) {
            if (c->GetVisibility() != Visible)
                continue;
            SIZE d = c->MeasureDesired();
            RECT m = c->GetMargin();
            if (horizontal) {
                along += d.cx + m.left + m.right;
                across = std::max<int>(across, d.cy + m.top + m.bottom);
            } else {
                across = std::max<int>(across, d.cx + m.left + m.right);
                along += d.cy + m.top + m.bottom;
            }
        }
        w = std::max(w, horizontal ? along : across);
        h = std::max(h, horizontal ? across : along);
    } else if (GetHorizontalAlignment() == AlignStretch || GetVerticalAlignment() == AlignStretch) {
        // An element that stretches in at least one direction grows to its largest child with
        // margins, not to the sum, since children here do not follow one another. An element
        // aligned in both directions uses only its own Width and Height.
        for (auto& c : m_children) {
            SIZE d = c->MeasureDesired();
            RECT m = c->GetMargin();
            w = std::max<int>(w, d.cx + m.left + m.right);
            h = std::max<int>(h, d.cy + m.top + m.bottom);
        }
    }
    m_desired = SIZE { w, h };
    m_desiredValid = true;
    return m_desired;
}

// Gives the size the window gets. A positive Width or Height is taken as it stands; otherwise the
// desired size counts, and it is measured only if one of the two is needed.
SIZE FrameworkElement::ComputeSize()
{
    if (m_computedValid)
        return m_computed;
    SIZE desired {};
    bool measured = false;
    auto desire = [&] {
        if (!measured) {
            desired = MeasureDesired();
            measured = true;
        }
        return desired;
    };
    int w = GetWidth() > 0 ? GetWidth() : desire().cx;
    int h = GetHeight() > 0 ? GetHeight() : desire().cy;
    RECT m = GetMargin();
    // Stretching only enlarges. With a parent client width of 300 and margins of 10 on both sides,
    // 280 is available: a desired width of 120 becomes 280, while 400 stays 400.
    if (m_parent) {
        SIZE area = ClientSizeOf(GetParentHwnd());
        if (GetHorizontalAlignment() == AlignStretch && GetWidth() == 0)
            w = std::max<int>(w, area.cx - m.left - m.right);
        if (GetVerticalAlignment() == AlignStretch && GetHeight() == 0)
            h = std::max<int>(h, area.cy - m.top - m.bottom);
    }
    m_computed = SIZE { w, h };
    m_computedValid = true;
    return m_computed;
}

void FrameworkElement::PlaceFree()
{
    SIZE area {};
    if (m_parent)
        area = m_parent->ComputeSize();
    else if (m_parentWindow && ::IsWindow(m_parentWindow))
        area = ClientSizeOf(m_parentWindow);
    if (!m_hWnd)
        return;
    SIZE size = ComputeSize();
    RECT m = GetMargin();
    int x, y;
    if (m_positionRemembered) {
        x = m_position.x;
        y = m_position.y;
    } else {
        int ha = GetHorizontalAlignment(), va = GetVerticalAlignment();
        // Centres within the space the margins leave. For an area of 200, margins of 10 and 20 and
        // a width of 50, x is 10 + (200 - 20 - 50 - 10) / 2 = 70, with 60 free on each side.
        int centreX = m.left + (area.cx - m.right - size.cx - m.left) / 2;
        int centreY = m.top + (area.cy - m.bottom - size.cy - m.top) / 2;
        switch (ha) {
        case AlignLeft: x = m.left; break;
        case AlignCenter: x = centreX; break;
        case AlignRight: x = area.cx - m.right - size.cx; break;
        // A stretched element with a fixed Width does not fill the area, so it is centred; without
        // one it starts at the margin and ComputeSize has widened it.
        default: x = GetWidth() != 0 ? centreX : m.left; break;
        }
        switch (va) {
        case AlignTop: y = m.top; break;
        case AlignCenter: y = centreY; break;
        case AlignBottom: y = area.cy - m.bottom - size.cy; break;
        default: y = GetHeight() != 0 ? centreY : m.top; break;
        }
        if (ha == AlignLeft && va == AlignTop) {
            m_position = POINT { x, y };
            m_positionRemembered = true;
        }
    }
    // The window rectangle arrives in screen coordinates and is converted as two points to those
    // of the parent, so it can be compared with x and y. A window already in place is not moved.
    RECT now {};
    ::GetWindowRect(m_hWnd, &now);
    HWND parent = ::GetParent(m_hWnd);
    ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&now), 2);
    if (now.left != x || now.top != y || now.right - now.left != size.cx || now.bottom - now.top != size.cy)
        ::MoveWindow(m_hWnd, x, y, size.cx, size.cy, TRUE);
}

// Runs for each child of the panel and positions all visible siblings every time, because each
// position builds on the one before.
void FrameworkElement::PlaceStack()
{
    if (!m_hWnd)
        return;
    auto* panel = static_cast<StackPanel*>(m_parent);
    bool horizontal = panel->GetOrientation() == StackPanel::Horizontal;
    SIZE area = panel->ComputeSize();
    int prevX = 0, prevY = 0, prevW = 0, prevH = 0, prevR = 0, prevB = 0;
    bool first = true;
    std::vector<FrameworkElement*> children;
    panel->GetChildren(children);
    for (auto* c : children) {
        if (c->GetVisibility() != Visible)
            continue;
        SIZE d = c->MeasureDesired();
        SIZE s = c->ComputeSize();
        RECT m = c->GetMargin();
        int x, y;
        if (horizontal) {
            // Margins of neighbours add up and do not overlap. A previous child at x 5 with width
            // 20 and right margin 3, then a left margin of 4, gives 5 + 20 + 3 + 4 = 32.
            x = first ? m.left : prevX + prevW + prevR + m.left;
            int va = c->GetVerticalAlignment();
            bool centre = va == AlignCenter || (va == AlignStretch && c->GetHeight() > 0);
            y = centre ? m.top + (area.cy - m.bottom - d.cy - m.top) / 2 : m.top;
        } else {
            y = first ? m.top : prevY + prevH + prevB + m.top;
            int ha = c->GetHorizontalAlignment();
            bool centre = ha == AlignCenter || (ha == AlignStretch && c->GetWidth() > 0);
            x = centre ? m.left + (area.cx - m.right - d.cx - m.left) / 2 : m.left;
        }
        if (c->m_hWnd)
            ::MoveWindow(c->m_hWnd, x, y, s.cx, s.cy, TRUE);
        prevX = x;
        prevY = y;
        prevW = s.cx;
        prevH = s.cy;
        prevR = m.right;
        prevB = m.bottom;
        first = false;
    }
}

// ---- Painting ----

BOOL FrameworkElement::Invalidate(BOOL /*erase*/)
{
    if (!m_hWnd)
        return FALSE;
    m_repaintDone = false;
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
    return TRUE;
}

RECT FrameworkElement::ClientRect() const
{
    RECT r {};
    if (m_hWnd)
        ::GetClientRect(m_hWnd, &r);
    return r;
}

void FrameworkElement::DrawBackground(HDC dc)
{
    // The element's window covers its parent, so the parent's colour is painted here rather than
    // one of its own. Without a parent element nothing is drawn.
    if (!m_parent)
        return;
    std::u16string color;
    if (m_parent->IsKindOf(u"XamlUi::Grid"))
        color = static_cast<Grid*>(m_parent)->GetBackground();
    else if (m_parent->IsKindOf(u"XamlUi::StackPanel"))
        color = static_cast<StackPanel*>(m_parent)->GetBackground();
    m_backgroundPresenter.SetColor(color);
    RECT r = ClientRect();
    m_backgroundPresenter.Draw(dc, r);
}

LRESULT FrameworkElement::OnPaint(UINT, WPARAM, LPARAM, BOOL&)
{
    PAINTSTRUCT ps;
    // BeginPaint and EndPaint stay paired even when there is nothing to draw; otherwise the region
    // stays invalid and Windows keeps sending WM_PAINT.
    HDC screen = ::BeginPaint(m_hWnd, &ps);
    RECT r = ClientRect();
    if (screen && r.right > r.left && r.bottom > r.top)
        PaintBuffered(screen, r);
    ::EndPaint(m_hWnd, &ps);
    return 0;
}

// Draws into an off-screen bitmap first so the screen never shows a half-drawn element.
void FrameworkElement::PaintBuffered(HDC screen, const RECT& r)
{
    int w = r.right - r.left, h = r.bottom - r.top;
    HDC memory = ::CreateCompatibleDC(screen);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, w, h);
    // The bitmap the DC came with is kept and selected back at the end, because GDI does not
    // delete a bitmap that is still selected into a DC.
    HGDIOBJ old = ::SelectObject(memory, bitmap);
    ::SetViewportOrgEx(memory, -r.left, -r.top, nullptr);
    // Magenta shows where nothing painted: a root without a background of its own.
    COLORREF oldBk = ::SetBkColor(memory, RGB(255, 0, 255));
    ::ExtTextOutW(memory, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
    ::SetBkColor(memory, oldBk);
    DrawBackground(memory);
    if (m_contentPresenter)
        m_contentPresenter->Draw(memory, r);
    ::SetViewportOrgEx(memory, 0, 0, nullptr);
    ::BitBlt(screen, r.left, r.top, w, h, memory, 0, 0, SRCCOPY);
    ::SelectObject(memory, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(memory);
}

// ---- Input and events ----

void FrameworkElement::RaiseRouted(EventHandlerList FrameworkElement::*event, EventArgs* args)
{
    if (m_tearingDown)
        return;
    (this->*event).Raise(this, args);
    // Handlers on one element all run even if one of them marks the event handled; the flag is
    // checked only before each step up. The sender stays the original element, and null args
    // cannot stop the climb.
    for (FrameworkElement* p = m_parent; p && !(args && args->GetHandled()); p = p->m_parent)
        (p->*event).Raise(this, args);
}

void FrameworkElement::RaiseRoutedNamed(EventHandlerList FrameworkElement::*event, std::u16string_view text)
{
    EventArgs args { std::u16string(text) };
    RaiseRouted(event, &args);
}

LRESULT FrameworkElement::OnMouseMove(UINT, WPARAM, LPARAM, BOOL&)
{
    RaiseRoutedNamed(&FrameworkElement::MouseMove);
    // MouseEnter does not come from here. A hover after 10 ms is requested, and OnMouseHover
    // raises the event and asks for the leave message. Windows ends a tracking request once it has
    // reported, so moves ask again until the mouse counts as inside.
    if (!m_mouseInside && m_hWnd) {
        TRACKMOUSEEVENT tme { sizeof(TRACKMOUSEEVENT), TME_HOVER, m_hWnd, 10 };
        ::TrackMouseEvent(&tme);
    }
    return 0;
}

LRESULT FrameworkElement::OnMouseLeave(UINT, WPARAM, LPARAM, BOOL&)
{
    if (m_mouseInside) {
        RaiseRoutedNamed(&FrameworkElement::MouseLeave);
        m_mouseInside = false;
    }
    return 0;
}

LRESULT FrameworkElement::OnMouseHover(UINT, WPARAM, LPARAM lParam, BOOL&)
{
    TRACKMOUSEEVENT tme { sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hWnd, 0 };
    ::TrackMouseEvent(&tme);
    // Coordinates are signed 16-bit values; without the casts a position of -1 would read as
    // 65535.
    POINT pt { static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)) };
    RECT r = ClientRect();
    if (!m_mouseInside && ::PtInRect(&r, pt)) {
        RaiseRoutedNamed(&FrameworkElement::MouseEnter);
        m_mouseInside = true;
    }
    return 0;
}

LRESULT FrameworkElement::OnButton(UINT message, WPARAM, LPARAM, BOOL&)
{
    // A disabled element ends the event here, so its parents do not receive it either.
    if (GetIsEnabled() != 1)
        return 0;
    if (message == WM_LBUTTONDOWN)
        RaiseRoutedNamed(&FrameworkElement::MouseLeftButtonDown);
    else if (message == WM_LBUTTONDBLCLK)
        RaiseRoutedNamed(&FrameworkElement::MouseLeftButtonDoubleClick);
    else
        RaiseRoutedNamed(&FrameworkElement::MouseLeftButtonUp);
    return 0;
}

LRESULT FrameworkElement::OnShowWindow(UINT, WPARAM wParam, LPARAM, BOOL& handled)
{
    handled = FALSE;
    // Elements without a name report nothing. Raise is called directly, so the event reaches this
    // element's own handlers and does not climb to the parents.
    if (!m_tearingDown && !m_name.value.empty()) {
        EventArgs args { std::u16string(wParam == 1 ? u"show" : u"hide") };
        IsVisibleChanged.Raise(this, &args);
    }
    return 0;
}

LRESULT FrameworkElement::OnLayout(UINT, WPARAM, LPARAM, BOOL&)
{
    if (m_layoutDone)
        return 0;
    // Set before the pass, so a RequestLayout from a LayoutUpdated handler clears it again and
    // gets a pass of its own.
    m_layoutDone = true;
    if (FrameworkElement* root = LayoutRoot())
        root->UpdateLayout();
    return 0;
}

LRESULT FrameworkElement::OnRepaint(UINT, WPARAM, LPARAM, BOOL&)
{
    if (!m_repaintDone) {
        m_repaintDone = true;
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
    }
    return 0;
}

} // namespace XamlUi
