#pragma once

// The browsing panes' side of the history and bookmark commands: the folder history, the
// folder trees and the bookmark list live with the panes, which install this once they exist.
// Without it those commands do nothing.

#include "wintypes.h"

#include <string>

namespace viewer {

class IBrowsePanes {
public:
    virtual ~IBrowsePanes() = default;
    virtual void PrevAddresPath() = 0;
    virtual void NextAddresPath() = 0;
    // The history drop-downs at a point of `owner`'s client area.
    virtual void PrevAddresMenu(HWND owner, int x, int y) = 0;
    virtual void NextAddresMenu(HWND owner, int x, int y) = 0;
    virtual void BookmarkAdd() = 0;

    // The current folder tree (local or cloud drive) for the frame's whole-viewer keys; panes
    // without trees answer as if there were none.
    // Its window, or null without one; the tree has the focus when GetFocus() answers it.
    virtual HWND GetCurrentTreeWindow() const { return nullptr; }
    // The refresh command: the current tree reads its selected folder again while the list
    // shows the local or cloud-drive list and its folder is no archive.
    virtual void RefreshCurrentTree() { }
    // Whether the frame may act on a key for `target`: a current tree exists, it is not
    // editing a folder's name, and `target` is not the bookmark list (its keys stay its own).
    virtual bool TakesViewerKey(HWND /*target*/) const { return false; }
    // Escape: the folder marked for a cut loses its look.
    virtual void ClearCurrentTreeCutMark() { }
    // Backspace with the focus on the tree: its parent folder is selected and opened; false
    // without a tree or on a root.
    virtual bool CurrentTreeToParent() { return false; }
    // Rename with the focus on the tree: its caret folder's name goes into editing, refused as
    // the tree's own F2 refuses it (roots, drives, the cloud drive's mirror, a holding folder
    // without write rights); true when the edit started.
    virtual bool RenameCurrentTreeItem() { return false; }
    // The address bar above the list, null without one; EditAddress turns it into its edit
    // field with the path selected and the keyboard focus (Tab into the bar).
    virtual HWND GetAddressBarWindow() const { return nullptr; }
    virtual void EditAddress() { }
    // Open with the focus on the current tree: its caret folder is expanded and the first photo
    // of the folder shown opens. False, nothing done, when the tree does not have the focus.
    virtual bool OpenFromCurrentTree() { return false; }
    // A path typed or chosen for the browser: the cloud drive's tree becomes the current one
    // for a path in its mirror, the local tree for any other.
    virtual void MakeTreeCurrentFor(const std::u16string& /*path*/) { }
    // The path lies in the cloud drive's local mirror; false without a drive.
    virtual bool IsCloudDrivePath(const std::u16string& /*path*/) const { return false; }
    // The path of the current tree's caret folder, "" without a tree, a caret or a path.
    virtual std::u16string GetCurrentTreeCaretPath() const { return {}; }
};

IBrowsePanes* GetBrowsePanes();
// Not owned; null uninstalls.
void SetBrowsePanes(IBrowsePanes* panes);

} // namespace viewer
