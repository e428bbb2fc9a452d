#pragma once

// What the docked and the full-screen image windows do alike with their buttons, popup-menu
// commands and settings changes, and how they count the photos for their counters. Each window
// keeps only what differs (its information pane, the list or Escape button, its item states).

#include "app/CViewerApplication.h"
#include "common/controls/CZPControlBase.h"
#include "control/CViewerControl.h"
#include "wintypes.h"

class CViewToolWnd;
class CVirtualImageViewLayer;
class CZPFolder;
class CZPRegData;
class CZPVImagePageView;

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
    CZPRegData* settings { nullptr };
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
UINT CheckedFitItem(const CZPRegData* settings);
int FitStateOf(const CZPRegData& settings);
// The settings store's change code carried to the page and the bars. The full-screen window
// leaves quality and details to the docked one and tells its tool window about two photos.
void OnRegDataChanged(int code, const Target& target, bool fullScreen);

// The position of the selected photo among the photos (files and archive entries) of the
// folder, and their count.
struct PhotoCounter {
    int position { 0 };
    int count { 0 };
};
PhotoCounter CountPhotos(CZPFolder& folder, int selected);

} // namespace photowindow
