#pragma once

// What the menus and accelerators ask of the viewer: its state (gathered from the thumbnail
// window, the folder tree, the clipboard and the login) and the actions they start. The
// program's implementation reaches the windows through the application object; tests use a
// recording one.

#include "core/menus/MenuRules.h"

#include "common/controls/CommandArgs.h"
#include "wintypes.h"

#include <vector>

namespace viewer {

class IViewerMenuHost {
public:
    virtual ~IViewerMenuHost() = default;

    // False when there is no viewer control: nothing is raised.
    virtual bool HasControl() = 0;
    virtual void Raise(int commandId, const common::CommandArgs& args) = 0;
    // Click statistics (area, code).
    virtual void SendClick(int area, int code) = 0;

    virtual bool IsLoggedIn() = 0;
    virtual void Login() = 0;
    virtual void Logout() = 0;
    virtual void OpenHelp() = 0;
    virtual void ShowAbout(HWND owner) = 0;

    // Browser state; 8 from SelectionClassOf means no thumbnail window or list.
    virtual ProgramMenuState GetProgramMenuState() = 0;
    virtual int GetSelectionClass(bool cloud) = 0;
    virtual ListMenuState GetListMenuState(bool cloud) = 0;
    virtual FolderTreeMenuState GetFolderTreeMenuState() = 0;
    // The thumbnail list window, handed to the commands that act on it.
    virtual HWND GetListWindow() = 0;
    // The list's current folder's sort kind and direction; false without a folder.
    virtual bool GetListSort(bool cloud, int& kind, int& ascending) = 0;
    // The actions done in place on the windows rather than by a command: showing the
    // selection in a photo window from the list (32776, 32818, 32819, 32950 to 32952) and
    // showing a folder in the file manager (32968, from the list or the tree).
    virtual void RunInPlace(int menuId, bool fromTree) = 0;
    // Ids whose action belongs to a part the program does not have: they are grayed and
    // never run, whatever the other rules say.
    virtual std::vector<int> UnavailableIds() { return {}; }
};

} // namespace viewer
