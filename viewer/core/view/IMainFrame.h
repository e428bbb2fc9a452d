#pragma once

// What the view and the control ask of the main frame. The frame window itself (caption,
// hit testing, placement) is made by the program and handed to the view through
// SetMainFrameFactory; the view owns it.

#include "wintypes.h"

#include <functional>
#include <memory>
#include <string>

namespace viewer {

class CViewerView;
class CViewerWndBase;

class IMainFrame {
public:
    virtual ~IMainFrame() = default;

    // Creates the frame's window: no parent, (0, 0, 1000, 729), the given title. Null on failure.
    virtual HWND CreateFrame(LPCWSTR title) = 0;
    virtual HWND GetHwnd() const = 0;
    // The window now in front: stored, and laid out for the browser and the image view.
    virtual void SetCurrentWindow(CViewerWndBase* window) = 0;
    // Caption text: the file name shown (empty for the program title alone).
    virtual void SetTitle(LPCWSTR fileName, const int* hide) = 0;
    virtual void Layout() = 0;
    virtual void SetThumbMaximize(int on) = 0;
    virtual void EnterThumbMaximizeLayout() = 0;
    virtual void LeaveThumbMaximizeLayout() = 0;
    // Posts the automatic-login request to itself.
    virtual void PostAutoLogin() = 0;

    // Start-up, once the frame is shown: always-on-top from the settings and the first folder.
    virtual void ApplySettingsAndOpenStartContent() = 0;
    // The saved placement, brought onto a monitor's work area.
    virtual void RestorePlacement() = 0;
    // The folder an import chose, shown in the browser.
    virtual void OpenImportedFolder(const std::u16string& path) = 0;
};

using MainFrameFactory = std::function<std::unique_ptr<IMainFrame>(CViewerView& view)>;
// The program installs the factory of its frame before the application is initialised.
void SetMainFrameFactory(MainFrameFactory factory);

// Makes the object (not the window) of a viewer window type; null for a type without one.
using ViewerWndFactory = std::function<std::unique_ptr<CViewerWndBase>(int type, CViewerView& view)>;
void SetViewerWndFactory(ViewerWndFactory factory);

} // namespace viewer
