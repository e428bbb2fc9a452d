#pragma once

// The base of the viewer's dialogs whose whole content is one markup document of the asset
// package: an empty popup (template 262) that takes its size from the document's root, is
// moved by dragging its background element and ends with Escape on WM_SYSKEYUP. A derived
// dialog builds its document in WM_INITDIALOG (BuildDocument), looks up its elements and
// hooks their events to its own handlers.

#include "atlcrack.h"
#include "atldialog.h"
#include "atlwin.h"

#include "xamlui/XamlLoader.h"

#include <memory>
#include <string>

namespace XamlUi {
class FrameworkElement;
class EventArgs;
} // namespace XamlUi

namespace viewer {

// The dialog template of every markup dialog: an empty 10 x 10 popup.
inline constexpr WORD kXamlDialogTemplate = 262;
// Where a markup dialog lands relative to the centre it was given.
inline constexpr int kXamlDialogOffsetX = 22;
inline constexpr int kXamlDialogOffsetY = 40;
inline constexpr char16_t kLoadedState[] = u"Loaded";

// Registers template 262 once per process.
void RegisterXamlDialogTemplate();

class CXamlBaseDlg : public CDialogImpl<CXamlBaseDlg> {
public:
    enum { IDD = kXamlDialogTemplate };

    CXamlBaseDlg();
    ~CXamlBaseDlg() override;
    CXamlBaseDlg(const CXamlBaseDlg&) = delete;
    CXamlBaseDlg& operator=(const CXamlBaseDlg&) = delete;

    INT_PTR DoModal(HWND owner = ::GetActiveWindow(), LPARAM init = 0);

    // Sizes the window to width x height and centres it over `center` (or its owner, or the
    // work area), kept on the work area, then moved by (dx, dy). 0 without a monitor.
    static BOOL CenterDialog(HWND hwnd, int width, int height, HWND center, int dx, int dy);

    void OnDragMouseDown(XamlUi::FrameworkElement* sender, XamlUi::EventArgs* args);
    void OnDragMouseUp(XamlUi::FrameworkElement* sender, XamlUi::EventArgs* args);
    void OnDragMouseMove(XamlUi::FrameworkElement* sender, XamlUi::EventArgs* args);
    LRESULT OnSysKeyUp(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);

    BEGIN_MSG_MAP(CXamlBaseDlg)
    MESSAGE_HANDLER(WM_SYSKEYUP, OnSysKeyUp)
    END_MSG_MAP()

    // The loader owning the built document, for tests and the derived dialogs.
    XamlUi::XamlLoader& GetLoader() { return *m_loader; }
    bool IsLoaded() const { return m_loadState == kLoadedState; }

protected:
    // Drops the document built into an earlier showing's window, whose element windows went
    // with it, so that the next WM_INITDIALOG builds it again. False when the dialog cannot
    // be shown a second time: DoModal then returns -1 without showing anything.
    virtual bool ForgetDocument();
    // Sets the window icons (none are packaged on Linux: the window keeps the class icon).
    void SetDialogIcons();
    // Builds the document "Xamls/<name>" into the dialog window and finds LayoutRoot and
    // BgMain. False (nothing built) when the document is missing or lacks either element.
    bool BuildDocument(const std::u16string& name);
    // Sizes and centres the window from LayoutRoot and hooks the drag handlers to BgMain.
    void PlaceAndHookDrag();
    // An element of the document by x:Name, cast; null when missing or of another class.
    template <class T> T* Find(std::u16string_view name) { return m_loader->FindElementByPathAs<T>(name); }

    std::unique_ptr<XamlUi::XamlLoader> m_loader { std::make_unique<XamlUi::XamlLoader>() };
    std::u16string m_loadState;
    XamlUi::FrameworkElement* m_layoutRoot { nullptr };
    XamlUi::FrameworkElement* m_bgMain { nullptr };

private:
    RECT m_rcDragWindow {};
    POINT m_ptDragCursor {};
    int m_bDragging { 0 };
};

} // namespace viewer
