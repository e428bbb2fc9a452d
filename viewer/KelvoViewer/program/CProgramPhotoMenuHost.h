#pragma once

// The photo windows' menus over the program: on the photo windows' own host (control, page
// view, settings and menu status), the program counts the menus' clicks, hands folders to the
// file manager, names the current item of the folder, and grays what this build cannot do.

#include "core/menus/ImageViewPopupMenus.h"

namespace viewer {

class CProgramPhotoMenuHost final : public IPhotoMenuHost {
public:
    explicit CProgramPhotoMenuHost(IPhotoMenuHost& windows)
        : m_windows(windows)
    {
    }

    bool HasControl() override { return m_windows.HasControl(); }
    void Raise(int commandId, const common::CommandArgs& args) override { m_windows.Raise(commandId, args); }
    void SendClick(int area, int code) override;
    int GetCurrentWndType() override { return m_windows.GetCurrentWndType(); }
    bool HasMenuStatus() override { return m_windows.HasMenuStatus(); }
    UINT QueryMenuStatus(int id) override { return m_windows.QueryMenuStatus(id); }
    common::CZPRegData* GetSettings() override { return m_windows.GetSettings(); }
    bool GetPhoto(int wndType, Photo& photo) override;
    bool GetZoom(int wndType, Zoom& zoom) override { return m_windows.GetZoom(wndType, zoom); }
    void SetZoom(int wndType, double factor) override { m_windows.SetZoom(wndType, factor); }
    void SendInfoCommand(int wndType) override { m_windows.SendInfoCommand(wndType); }
    void ShowInFileManager(const std::u16string& path) override;
    void FocusWindow(HWND window) override { m_windows.FocusWindow(window); }
    std::vector<int> UnavailableIds() override;

private:
    IPhotoMenuHost& m_windows;
};

} // namespace viewer
