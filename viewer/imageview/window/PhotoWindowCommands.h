#pragma once

// What the docked and the full-screen image windows do alike with their buttons, popup-menu
// commands and settings changes, and how they count the photos for their counters. Each window
// keeps only what differs (its information pane, the list or Escape button, its item states).

#include "core/app/CViewerApplication.h"
#include "common/controls/CZPControlBase.h"
#include "core/control/CViewerControl.h"
#include "wintypes.h"

#include <functional>
#include <string>

namespace viewer {

class CItemInfoView;
class IMenuStatus;
class CViewToolbar;
class CViewToolWnd;
class CZPVImageObj;
class CVirtualViewLayer;
class CVirtualImageViewLayer;

} // namespace viewer

namespace content { class CZPFolder; }
namespace common { class CZPRegData; }
namespace viewer {

class CZPVImagePageView;
class CZPVPageView;
class ITiffPageStrip;

namespace photowindow {

template <class... Args> void SendToControl(int command, Args... args)
{
    if (CViewerControl* control = GetAppViewerControl())
        ControlBaseBroadcast(control, command, args...);
}

constexpr int kFirstMenuCommand = 32774;
constexpr int kLastMenuCommand = 33000;
constexpr int kInfoMenu = 32855;
constexpr int kSizeLockMenu = 32845;
constexpr int kShowFitLocked = 5; // neither fit nor actual size checked

// The page and settings the shared commands act on. The selection commands work on
// `selectionLayer` (the docked window's selected layer, the full-screen window's main layer).
struct Target {
    CZPVImagePageView* page { nullptr };
    CVirtualImageViewLayer* selectionLayer { nullptr };
    common::CZPRegData* settings { nullptr };
    CViewToolWnd* toolWnd { nullptr };
};

// Items whose part of the viewer is not in this program: greyed, and their commands, buttons
// and keys do nothing.
bool IsUnavailable(int id);
// A popup-menu command (32774–33000) other than the information pane's.
void RunMenuCommand(int id, const Target& target);
// The menu command a button runs (the window checks the item's state first), else 0.
int MenuOfButton(int id);
// Another button both windows share; false for the ones each window does itself (346, 349, 367).
bool RunButton(int id, const Target& target);
// The fit item the menus check (32891), and the fit kind's state for the tool window.
UINT CheckedFitItem(const common::CZPRegData* settings);
int FitStateOf(const common::CZPRegData& settings);
// The settings store's change code carried to the page and the bars. The full-screen window
// leaves quality and details to the docked one and tells its tool window about two photos.
void OnRegDataChanged(int code, const Target& target, bool fullScreen);

// The position of the selected photo among the photos (files and archive entries) of the
// folder, and their count.
struct PhotoCounter {
    int position { 0 };
    int count { 0 };
};
PhotoCounter CountPhotos(content::CZPFolder& folder, int selected);
// The counter texts ("1", "/ 2"), the toolbar's count and the buttons that a cloud file turns off.
void ShowCounter(CViewToolbar* toolbar, CViewToolWnd* toolWnd, PhotoCounter counter, int cloudFile);
// The information pane shows the photo of the page image object.
void ShowInInfoPane(CItemInfoView& pane, CZPVImageObj& image);
// The zoom slider and the ratio balloon follow the page's zoom.
void ShowZoom(CViewToolWnd* toolWnd, int percent);
// A popup-menu command of a window whose items `status` answers: nothing when the item is greyed
// (from a button or key either); the information pane's item runs `toggleInfo`.
void RunWindowMenuCommand(int id, const Target& target, IMenuStatus& status, const std::function<void()>& toggleInfo);
// A WM_COMMAND of either window: popup-menu ids and the buttons that run a menu item go to
// RunWindowMenuCommand; the shared buttons run here; `ownButton` gets the others and answers
// whether it knew them. False when the message is not the window's.
bool RouteCommand(WPARAM wParam, const Target& target, IMenuStatus& status, const std::function<void()>& toggleInfo,
    const std::function<bool(int)>& ownButton);

// Shows page `pageIndex` of the TIFF in the strip: the page view takes the strip's pages and
// loader as its second source. `tiffFileIndex` keeps the folder index of the TIFF (the photo the
// next/previous steps start from). False when the strip has no pages yet.
bool ShowStripPage(ITiffPageStrip& strip, CZPVImagePageView& page, int pageIndex, int& tiffFileIndex);
// Puts the strip into `host` (shown with the TIFF's pages, or hidden there). The one strip moves
// between the docked and the full-screen window; the window it was put into last is its host.
void PutStrip(ITiffPageStrip& strip, HWND host, const RECT& rect, bool show, const std::u16string& path, int pages);
HWND StripHost(const ITiffPageStrip& strip);
// Moves the strip of the TIFF the page shows (its folder's photo, source 0) into `host` at
// `rect` and shows page `pageIndex` there: how the other photo window hands over its strip.
// False when the strip has no pages or the page shows no file.
bool AttachStripAt(ITiffPageStrip& strip, CZPVImagePageView& page, HWND host, const RECT& rect, int pageIndex,
    int& tiffFileIndex);
// A window about to be destroyed hands the strip it hosts to `parking`, hidden, so the strip's
// window is not destroyed with it.
void ReleaseStrip(ITiffPageStrip& strip, HWND host, HWND parking);
// What a shown window follows: the page's zoom and shown photo, and the settings store.
class Hooks {
public:
    ~Hooks() { Unhook(); }
    void Hook(CZPVPageView& page, common::CZPRegData* settings, std::function<void(int)> onZoom,
        std::function<void(CVirtualViewLayer*)> onLayer, std::function<void(int)> onSettings);
    void Unhook();

private:
    CZPVPageView* m_page { nullptr };
    common::CZPRegData* m_settings { nullptr };
    int m_zoomToken { 0 };
    int m_layerToken { 0 };
    int m_settingsCookie { 0 };
};

} // namespace photowindow

} // namespace viewer
