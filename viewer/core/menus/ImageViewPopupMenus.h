#pragma once

// The right-click menus of the photo windows (image view, full screen, slideshow) and the
// command ids those windows and their toolbars send. Item states come from the window in
// front (its menu status) and from the photo shown.

#include "core/menus/CBaseMenu.h"

#include "common/controls/CommandArgs.h"

#include <string>
#include <vector>

namespace common { class CZPRegData; }

namespace viewer {

// What the photo menus ask of the viewer; the program implements it over its windows.
class IPhotoMenuHost {
public:
    struct Photo {
        bool inCloudCache { false }; // the selected layer's file
        bool hasCurrentItem { false }; // the folder's child at the content's index
        std::u16string itemPath;
        bool itemImportant { false };
        bool itemInCloudCache { false };
        std::u16string layerPath;
    };
    struct Zoom {
        int leftMode { 0 };
        double leftFactor { 1 };
        int rightMode { 0 };
        double rightFactor { 1 };
    };

    virtual ~IPhotoMenuHost() = default;
    virtual bool HasControl() = 0;
    virtual void Raise(int commandId, const common::CommandArgs& args) = 0;
    virtual void SendClick(int area, int code) = 0;
    // 1 image view, 2 slideshow, 3 full screen; others: no photo menu.
    virtual int GetCurrentWndType() = 0;
    virtual bool HasMenuStatus() = 0;
    // The window in front's answer: an MF_ state, or an item id for 32890 and 32891.
    virtual UINT QueryMenuStatus(int id) = 0;
    virtual common::CZPRegData* GetSettings() = 0;
    // False when the window of that type shows no photo content.
    virtual bool GetPhoto(int wndType, Photo& photo) = 0;
    virtual bool GetZoom(int wndType, Zoom& zoom) = 0;
    virtual void SetZoom(int wndType, double factor) = 0;
    // WM_COMMAND 32855 (the photo information) to the window of that type.
    virtual void SendInfoCommand(int wndType) = 0;
    virtual void ShowInFileManager(const std::u16string& path) = 0;
    virtual void FocusWindow(HWND window) = 0;
    // Ids whose state the menus cannot see (a part the program does not have, or what the
    // window in front grays): grayed in the menu and never run.
    virtual std::vector<int> UnavailableIds() { return {}; }
};

class CBaseImageViewPopupMenu : public CBaseGlimmoraMenu {
public:
    CBaseImageViewPopupMenu(IPhotoMenuHost* host, int wndType);
    void Popup(HWND owner, int x, int y) override;
    void DispatchCommand(int id) override;
    // The states of a shown menu; public so that a toolbar's menu can use it too.
    virtual void Prepare(HMENU menu);

protected:
    bool IsUnavailable(int id) const;
    // Handled by one kind of menu only; false when not handled.
    virtual bool DispatchOwn(int id) = 0;
    bool DispatchShared(int id);
    void SetFitRule(int rule);
    void ToggleZoomLock();

    IPhotoMenuHost* m_photoHost;
    int m_wndType;
};

class CImageViewPopupMenu : public CBaseImageViewPopupMenu {
public:
    explicit CImageViewPopupMenu(IPhotoMenuHost* host)
        : CBaseImageViewPopupMenu(host, 1)
    {
    }

protected:
    bool DispatchOwn(int id) override;
};

class CFullscreenImageViewPopupMenu : public CBaseImageViewPopupMenu {
public:
    explicit CFullscreenImageViewPopupMenu(IPhotoMenuHost* host)
        : CBaseImageViewPopupMenu(host, 3)
    {
    }

protected:
    bool DispatchOwn(int id) override;
};

class CSlideViewPopupMenu : public CBaseImageViewPopupMenu {
public:
    explicit CSlideViewPopupMenu(IPhotoMenuHost* host)
        : CBaseImageViewPopupMenu(host, 2)
    {
    }
    void Popup(HWND owner, int x, int y) override;
    void DispatchCommand(int id) override;
    void Prepare(HMENU menu) override;

protected:
    bool DispatchOwn(int) override { return false; }
};

class CImageViewPopupMenuSet {
public:
    explicit CImageViewPopupMenuSet(IPhotoMenuHost* host);
    // By the window type in front: 1 image view, 2 slideshow, 3 full screen; else null.
    CBaseImageViewPopupMenu* GetCurrentMenu();
    void Popup(HWND owner, int x, int y);
    void DispatchCommand(int id);

private:
    IPhotoMenuHost* m_host;
    CFullscreenImageViewPopupMenu m_fullScreen;
    CImageViewPopupMenu m_imageView;
    CSlideViewPopupMenu m_slideShow;
};

} // namespace viewer
