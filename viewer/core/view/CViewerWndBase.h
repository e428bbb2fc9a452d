#pragma once

// The common base of the four viewer windows (browser, image view, slideshow, full screen).
// A window object lives in the view's map until the view exits; its window may be destroyed
// and created again on the same object.

#include "atlwin.h"

namespace viewer {

class CViewerView;
class IImageViewContent;
class IBrowserWnd;

class CViewerWndBase : public CWindowImpl<CViewerWndBase, CWindow, CControlWinTraits> {
public:
    DECLARE_WND_CLASS_EX(u"ViewerWndBase", CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, COLOR_WINDOW)

    static constexpr int kMinTrackWidth = 740;

    CViewerWndBase(CViewerView* view, int type)
        : m_view(view)
        , m_type(type)
    {
    }
    ~CViewerWndBase() override;

    int GetType() const { return m_type; }
    CViewerView* GetView() const { return m_view; }

    // Creates the window as a child of `parent`; nonzero on success.
    virtual int CreateWnd(HWND parent, LPARAM argument) = 0;
    virtual int QueryState(int, int, int) = 0;
    // Told that the window became current (*shown 1) or stopped being current, and whether the
    // switch created it.
    virtual void OnShowChanged(int* shown, int* created) = 0;
    virtual int GetMinTrackWidth() { return kMinTrackWidth; }
    // Offers a message to the window's input handler; nonzero when consumed.
    virtual int TranslateInput(MSG* message) = 0;

    // What the control reaches through a window. The image view, full-screen and slideshow
    // windows answer their page-view content, the browser itself; others null.
    virtual IImageViewContent* GetImageViewContent() { return nullptr; }
    virtual IBrowserWnd* AsBrowser() { return nullptr; }
    // The thumbnail strip's index (image view, full-screen tool window), 0 without a strip.
    virtual int GetStripIndex() { return 0; }
    // The page of a multi-page TIFF the window's page strip shows, -1 while no strip is active.
    virtual int GetTiffStripPage() { return -1; }
    // Takes the TIFF page strip into this window and shows `page` in it.
    virtual void AttachTiffStrip(int /*page*/) { }
    // The "ShowThumbNail" setting changed: a window with a thumbnail strip shows or hides it.
    virtual void ApplyThumbStripSetting() { }
    // The menu a right click would show for what has the keyboard focus, at that item (Shift+F10
    // and the menu key); false for a window without one.
    virtual bool PopupContextMenu() { return false; }
    // The main frame is being sized by the user (the image view draws fast meanwhile).
    virtual void BeginSizing() { }
    virtual void EndSizing() { }
    // Where the keyboard goes when the window gets it and no inner window of its own had it
    // last (the photo windows' page); null keeps it on the window.
    virtual HWND DefaultFocus() const { return nullptr; }

    BEGIN_MSG_MAP(CViewerWndBase)
    MESSAGE_HANDLER(WM_SETFOCUS, OnSetFocus)
    END_MSG_MAP()

protected:
    HMENU m_menu { nullptr };

private:
    // Passes the focus on to the inner window that had it last, when it is one of ours, else to
    // the default one.
    LRESULT OnSetFocus(UINT, WPARAM, LPARAM, BOOL& handled);

    CViewerView* m_view;
    int m_type;
};

} // namespace viewer
