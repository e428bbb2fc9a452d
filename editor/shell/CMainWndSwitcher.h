#pragma once

// Which of the main window's two big windows fills its content area: the photo basket (id 0)
// or the photo-edit window (id 1). A window is made the first time it is asked for and then
// only hidden and shown, so each keeps its photo, page and list while the other is in front.
// The main window owns the switcher and registers it with UIInterfaceMgr while it exists, so
// the lists' and toolbars' requests to show an area come here. UI thread only.

#include "PlugInWindows.h"
#include "wintypes.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace editor {

class CEditToolWnd;
class CImageBoxWnd;
class CImageEditWnd;
class IBaseThumbList;
class IImageEditWindow;

class CMainWndSwitcher {
public:
    static constexpr int kBasketId = 0;
    static constexpr int kEditId = 1;
    // Child, clip children, not visible: shown by the walk of ShowWindowById.
    static constexpr DWORD kAreaStyle = 0x42000000;

    CMainWndSwitcher() = default;
    ~CMainWndSwitcher();
    CMainWndSwitcher(const CMainWndSwitcher&) = delete;
    CMainWndSwitcher& operator=(const CMainWndSwitcher&) = delete;

    // The switcher of the running main window, or null.
    static CMainWndSwitcher* GetInstance();

    void SetMainWnd(HWND main) { m_main = main; }
    HWND GetMainWnd() const { return m_main; }
    // What id 1 and id 0 make on first demand; the edit window's object is the caller's.
    void SetEditWindow(CImageEditWnd* edit) { m_edit = edit; }
    void SetBasketFactory(BasketWindowFactory factory) { m_basketFactory = std::move(factory); }
    // Registers this switcher as the one UIInterfaceMgr's area requests reach (and GetInstance
    // answers); Unregister before it goes.
    void Register();
    void Unregister();

    HWND FindWindow(int id) const;
    int GetCurrentId() const { return m_current; }
    // Makes id current: made when missing, shown where the window before it was, the others
    // hidden. An id without a window hides them all.
    void ShowWindowById(int id);
    // Shows the photo-edit window with `path` opened; false (and nothing changed) without a path.
    bool OpenInEditWindow(const std::u16string& path);
    // Shows the photo-edit window with the viewer's checked photos as a collage.
    void StartLayout();
    // Main-window client coordinates.
    void MoveCurrentWindow(const RECT& rect);
    RECT GetCurrentRect() const;

    IImageEditWindow* GetImageEditWnd() const;
    IBaseThumbList* GetPhotoBasketList() const;
    CImageBoxWnd* GetImageBoxWnd() const;
    // The side bar of a main-area window: the photo-edit window's for id 1; the basket has none.
    CEditToolWnd* GetSideBar(int id) const;
    // The list the selection commands act on: the basket's, or the image box's list of the
    // side bar's mode while the photo-edit window is current.
    IBaseThumbList* GetCurrentList() const;
    IBasketWindow* GetBasket() const { return m_basket.get(); }

    // Destroys every window made and forgets them.
    void DestroyWindows();

private:
    // Makes the window of id once; null when the id has none or it could not be made.
    HWND Make(int id);
    void Walk(int id, const std::function<void()>& beforeMove = {});

    HWND m_main { nullptr };
    CImageEditWnd* m_edit { nullptr };
    BasketWindowFactory m_basketFactory;
    std::unique_ptr<IBasketWindow> m_basket;
    // Every id asked for, with its window (null when it has none).
    std::map<int, HWND> m_windows;
    int m_current { kBasketId };
    HWND m_currentWindow { nullptr };
    bool m_registered { false };
    bool m_closing { false };
};

} // namespace editor
