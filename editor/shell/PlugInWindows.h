#pragma once

// The windows other parts of the editor put into the program's frame: the side bar's four tab
// pages and its pop-up windows (the tool panels), the collage side bar (the collage tools), the
// image box's two thumbnail lists and the photo-basket window (the photo lists). Each part
// registers a factory with UIInterfaceMgr at start-up; without one its place stays empty.

#include "wintypes.h"
#include "winuser.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace editor {

class IBaseThumbList;
class IEditThumbList;
class IEidtThumbListListener;
class IToolThumbList;

// The collage's photo list: which photos a collage cell shows.
class ILayoutThumbList {
public:
    virtual ~ILayoutThumbList() = default;
    virtual void SetPhotoUsed(const std::u16string& path, bool used) = 0;
};

// Between the side bar and its panels. 6274: wParam 1 shown, 0 hidden; lParam 1 when the panel
// group expanded the panel on the user's click, 0 when the side bar changed pages.
constexpr UINT kPanelShownMessage = 6274;
// WM_COMMAND ids sent to a panel's window: its OK and its cancel.
constexpr int kPanelOkCommand = 10701;
constexpr int kPanelCancelCommand = 10702;

// A child window the program creates and lays out.
class IPlugInWindow {
public:
    virtual ~IPlugInWindow() = default;
    // Created hidden or visible as the style says; null when it could not be made.
    virtual HWND Create(HWND parent, const RECT& rect, DWORD style) = 0;
    virtual HWND GetHwnd() const = 0;
};

// One tab page of the side bar (a panel group): 0 composition (size, cut, rotate), 1 revise
// (colour, sharpness, red-eye), 2 effect (filters), 3 decorate (sticker, frame, text and shape,
// signature).
class ISideBarPage : public IPlugInWindow {
public:
    // 1 in the photo-edit window, 0 in the photo basket (nothing that needs a photo opens).
    virtual void SetEditFlag(int editFlag) = 0;
    // The expanded panel's window and item id; null and -1 when none is expanded. On the
    // composition page item 1 is the crop panel.
    virtual HWND GetExpandedItemWindow() const = 0;
    virtual int GetExpandedItemId() const = 0;
};

// The side bar's pop-up windows.
class ISideBarPopup {
public:
    static constexpr int kQuickEdit = 0;
    static constexpr int kHistory = 1;
    static constexpr int kQuickEditMaker = 2;

    virtual ~ISideBarPopup() = default;
    // `anchor` is the button under which it opens; `notify` gets command 500 (make a quick edit
    // from the history) and 503 (closed).
    virtual bool Create(HWND anchor, HWND notify) = 0;
    virtual HWND GetHwnd() const = 0;
    virtual void Show(bool show) = 0;
};

// A thumbnail list of the image box: kind 0 the photos being edited, 1 the collage's photos.
class IImageBoxList : public IPlugInWindow {
public:
    static constexpr int kEditToolList = 0;
    static constexpr int kLayoutList = 1;

    // Lays the items out again for the list's size.
    virtual void Relayout() = 0;
    // The paths the list shows, in order.
    virtual std::vector<std::u16string> GetPaths() const = 0;
    virtual IBaseThumbList* GetBaseThumbList() = 0;
    virtual IToolThumbList* GetToolThumbList() = 0;
    virtual ILayoutThumbList* GetLayoutThumbList() { return nullptr; }
};

// The photo-basket window, shown by the main-area switcher under id 0.
class IBasketWindow : public IPlugInWindow {
public:
    virtual IBaseThumbList* GetBaseThumbList() = 0;
    virtual IEditThumbList* GetEditThumbList() = 0;
};

// The side bar of the photo basket (edit flag 0): nothing that needs a photo being edited opens,
// and its save buttons follow the selection of the basket's list, which it listens to.
class IBasketSideBar : public IPlugInWindow {
public:
    virtual IEidtThumbListListener* GetSelectionListener() = 0;
    // Its tab page is made once it can be seen: the screen says when it is being shown.
    virtual void ShowCurrentPage() = 0;
};

using SideBarPageFactory = std::function<std::unique_ptr<ISideBarPage>(int tab)>;
using SideBarPopupFactory = std::function<std::unique_ptr<ISideBarPopup>(int kind)>;
using CollageSideBarFactory = std::function<std::unique_ptr<IPlugInWindow>()>;
using ImageBoxListFactory = std::function<std::unique_ptr<IImageBoxList>(int kind)>;
using BasketWindowFactory = std::function<std::unique_ptr<IBasketWindow>()>;
using BasketSideBarFactory = std::function<std::unique_ptr<IBasketSideBar>()>;

} // namespace editor
