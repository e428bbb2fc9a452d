#pragma once

// The base of every visual element built from markup: a framework object, backed by its
// markup node (attributes read once, on demand) and by a child window of its parent element's
// window (or of the loader's host window, for a document root). Layout moves these windows,
// asynchronously: setters post one layout request to the root's window.

#include "xamlui/EventHandlerList.h"
#include "xamlui/Presenters.h"
#include "xamlui/UIElement.h"

#include "atlwin.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace XamlUi {

class XElement;
class XamlLoader;
class EventArgs;

// Posted to a root element's window: run the layout pass.
inline constexpr UINT WM_XAMLUI_LAYOUT = 2024;
// Repaint an element once until its next Invalidate.
inline constexpr UINT WM_XAMLUI_REPAINT = 2025;

enum Alignment : int {
    AlignLeft = 0,
    AlignTop = 0,
    AlignCenter = 1,
    AlignRight = 2,
    AlignBottom = 2,
    AlignStretch = 3,
};

enum Visibility : int {
    Visible = 0,
    Collapsed = 1,
};

// The process-wide control identifiers: 1001, 1002, …
int NextControlId();

// A value read from the document once.
template <class T> struct Cached {
    bool loaded { false };
    T value {};
};

// The cached getter: the first call reads, later calls return what was read.
template <class T, class F> const T& LoadOnce(Cached<T>& c, F read)
{
    if (!c.loaded) {
        c.loaded = true;
        c.value = read();
    }
    return c.value;
}

class FrameworkElement : public UIElement, public CWindowImpl<FrameworkElement> {
public:
    DECLARE_WND_CLASS_EX(u"XamlUi::FrameworkElement", CS_DBLCLKS, COLOR_WINDOW)

    FrameworkElement();
    // Deletes the children, then destroys the window when it still exists.
    ~FrameworkElement() override;
    FrameworkElement(const FrameworkElement&) = delete;
    FrameworkElement& operator=(const FrameworkElement&) = delete;

    std::u16string GetTypeName() const override { return u"XamlUi::FrameworkElement"; }
    // The local name of the node ("Grid").
    std::u16string ToString() const override;

    // Attributes of the node (exact, case-sensitive names; empty when absent or no node).
    std::u16string GetAttribute(std::u16string_view name) const;
    void SetAttribute(std::u16string_view name, std::u16string_view value);
    void RemoveAttribute(std::u16string_view name);
    std::u16string GetSourcePath() const;

    // Common attributes, cached on first read.
    std::u16string GetName() override { return GetNameRef(); }
    const std::u16string& GetNameRef();
    int GetWidth();
    int GetHeight();
    RECT GetMargin();
    RECT GetPadding();
    int GetHorizontalAlignment();
    int GetVerticalAlignment();
    int GetVisibility();
    int GetIsEnabled();

    void SetWidth(int width, bool notify = true);
    void SetHeight(int height, bool notify = true);
    void SetSize(int width, int height, bool notify = true);
    void SetMargin(const RECT& margin, bool notify = true);
    void SetPadding(const RECT& padding, bool notify = true);
    void SetHorizontalAlignment(int code);
    void SetVerticalAlignment(int code);
    // Shows or hides the window; nothing while there is no window.
    void SetVisibility(int code, bool notify = true);
    virtual void SetIsEnabled(int enabled);

    // Tree and window.
    HWND GetHwnd() const { return m_hWnd; }
    XElement* GetNode() const { return m_node; }
    FrameworkElement* GetParent() const { return m_parent; }
    HWND GetParentHwnd() const;
    void SetParentElement(FrameworkElement* parent);
    void SetParentWindow(HWND parent) override;
    XamlLoader* GetLoader() const override { return m_loader; }
    void SetLoader(XamlLoader* loader) override { m_loader = loader; }
    Presenter* GetContentPresenter() const { return m_contentPresenter; }
    void SetContentPresenter(Presenter* presenter) { m_contentPresenter = presenter; }
    // Takes the child, makes this its parent and asks for a layout.
    FrameworkElement* AddChild(std::unique_ptr<FrameworkElement> child);
    // The child leaves the list (keeping its parent reference) and goes back to the caller.
    std::unique_ptr<FrameworkElement> RemoveChild(FrameworkElement* child);
    // E_INVALIDARG (as an exception of the list) outside the list.
    std::unique_ptr<FrameworkElement> RemoveChildAt(size_t index);
    void RemoveAllChildren();
    void GetChildren(std::vector<FrameworkElement*>& out) const;
    size_t ChildCount() const { return m_children.size(); }
    // Creates the window in the parent window and applies the properties.
    void Attach(XElement* node) override;
    // The loader's view of the tree: the child is a FrameworkElement, taken over.
    void AddChildElement(UIElement* child) override;
    void GetChildElements(std::vector<UIElement*>& out) const override;

    // Layout and painting.
    void RequestLayout();
    void UpdateLayout();
    void InvalidateMeasure();
    virtual SIZE MeasureDesired();
    SIZE ComputeSize();
    void PlaceFree();
    void PlaceStack();
    virtual BOOL Invalidate(BOOL erase = FALSE);
    virtual void DrawBackground(HDC dc);
    virtual void ApplyProperties();

    // Routed: this element's handlers, then its ancestors' until one marks it handled.
    void RaiseRouted(EventHandlerList FrameworkElement::*event, EventArgs* args);
    bool IsApplying() const { return m_applying; }

    EventHandlerList MouseEnter;
    EventHandlerList MouseLeave;
    EventHandlerList LayoutUpdated;
    EventHandlerList MouseLeftButtonDown;
    EventHandlerList MouseLeftButtonDoubleClick;
    EventHandlerList MouseLeftButtonUp;
    EventHandlerList MouseMove;
    EventHandlerList IsVisibleChanged;

    BEGIN_MSG_MAP(FrameworkElement)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBackground)
    MESSAGE_HANDLER(WM_MOUSEMOVE, OnMouseMove)
    MESSAGE_HANDLER(WM_MOUSELEAVE, OnMouseLeave)
    MESSAGE_HANDLER(WM_MOUSEHOVER, OnMouseHover)
    MESSAGE_HANDLER(WM_LBUTTONDOWN, OnButton)
    MESSAGE_HANDLER(WM_LBUTTONDBLCLK, OnButton)
    MESSAGE_HANDLER(WM_LBUTTONUP, OnButton)
    MESSAGE_HANDLER(WM_SHOWWINDOW, OnShowWindow)
    MESSAGE_HANDLER(WM_XAMLUI_LAYOUT, OnLayout)
    MESSAGE_HANDLER(WM_XAMLUI_REPAINT, OnRepaint)
    REFLECT_NOTIFICATIONS()
    END_MSG_MAP()

protected:
    // Destroys the window (and every window below it) before the object goes; each class
    // with a message map of its own calls it first in its destructor, so no message reaches
    // a half-destroyed object.
    void DestroyElementWindow();
    // The client rectangle, empty without a window.
    RECT ClientRect() const;
    // Raises an element's own (not routed) event with null arguments.
    void RaiseOwn(EventHandlerList& event) { event.Raise(this, nullptr); }

    bool m_applying { false };

private:
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
    void PaintBuffered(HDC screen, const RECT& area);
    LRESULT OnEraseBackground(UINT, WPARAM, LPARAM, BOOL&) { return 1; }
    LRESULT OnMouseMove(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnMouseLeave(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnMouseHover(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnButton(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnShowWindow(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnLayout(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnRepaint(UINT, WPARAM, LPARAM, BOOL&);
    void RaiseRoutedNamed(EventHandlerList FrameworkElement::*event, std::u16string_view text = {});
    FrameworkElement* LayoutRoot() const;
    void MarkTearingDown();

    bool m_layoutDone { false };
    bool m_repaintDone { false };
    bool m_tearingDown { false };
    Cached<std::u16string> m_name;
    Cached<int> m_width;
    Cached<int> m_height;
    Cached<RECT> m_margin;
    Cached<RECT> m_padding;
    Cached<int> m_horizontalAlignment;
    Cached<int> m_verticalAlignment;
    Cached<int> m_visibility;
    Cached<int> m_isEnabled;
    bool m_desiredValid { false };
    SIZE m_desired {};
    bool m_computedValid { false };
    SIZE m_computed {};
    bool m_positionRemembered { false };
    POINT m_position {};
    XElement* m_node { nullptr };
    FrameworkElement* m_parent { nullptr };
    HWND m_parentWindow { nullptr };
    std::vector<std::unique_ptr<FrameworkElement>> m_children;
    bool m_mouseInside { false };
    XamlLoader* m_loader { nullptr };
    Presenter* m_contentPresenter { nullptr };
    SolidBrushPresenter m_backgroundPresenter;
};

} // namespace XamlUi
