#pragma once

// The editor's edit commands: menus, toolbars and windows send an id (never stored or sent to
// other programs) and the edit control runs the matching operation of the edit facade.

namespace editor {

enum EditCommandId : int {
    kCmdRemoveSelectedThumb = 1,
    kCmdRemoveAllThumb = 2,
    kCmdCreateWallPaper = 3,
    kCmdPrint = 4,
    kCmdShowViewer = 5,
    kCmdShowEdit = 6,
    kCmdCopyTarget = 7,
    kCmdCopyAndSaveImage = 8,
    kCmdSave = 9,
    kCmdSaveAs = 10,
    kCmdRemoveSelectedImage = 11,
    kCmdOpenExplorer = 12,
    kCmdShowEditList = 13,
    kCmdCopyFiles = 14,
    // One argument: 0 the photo basket, 1 the photos being edited.
    kCmdShowEditedImage = 15,
};

} // namespace editor
