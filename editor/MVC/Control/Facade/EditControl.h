#pragma once

// The editor's edit control: menus, toolbars and windows send an edit command id
// (UIInterfaceMgr::SendEditCommand) and the control runs the matching operation once. None of
// them is an undo step (photo edits are undone through the canvas's history).

#include "EditActionFacade.h"
#include "wintypes.h"

#include <functional>
#include <string>
#include <vector>

namespace editor {

class IImageEditWindow;

struct EditControlServices {
    // The dialogs, over their owner; the editor's dialogs when empty.
    std::function<void(const std::u16string& photo, HWND owner)> wallpaper;
    std::function<void(const std::vector<std::u16string>& photos, HWND owner)> print;
    std::function<void(HWND owner)> saveAsDialog;
    // Starts a program with an argument vector; the platform's start when empty.
    std::function<bool(const std::u16string& program, const std::vector<std::u16string>& arguments)> start;
    // MessageBoxW's contract; message boxes when empty.
    std::function<int(HWND owner, const std::u16string& text, const std::u16string& caption, UINT style)> ask;
};

class CEditControl {
public:
    CEditControl(CEditActionFacade& facade, IImageEditWindow* window, HWND owner, std::string suiteFolder,
        EditControlServices services = {});

    // Runs the command; 1 when the id is an edit command (whatever its operation did), 0 for
    // any other id.
    int Handle(int id, int argument);

    // A new file "zpblNNNN.<extension>" in a private folder of this process (made on first use,
    // removed with the control); empty when none can be made.
    std::u16string MakeTempImagePath(const std::u16string& extension);
    const std::string& TempFolder() const { return m_tempFolder; }
    ~CEditControl();
    CEditControl(const CEditControl&) = delete;
    CEditControl& operator=(const CEditControl&) = delete;

private:
    void CreateWallPaper();
    void Print();
    void ShowViewer();
    // The shown canvas flattened into a temporary JPEG; empty when it cannot be written.
    std::u16string WriteCanvasJpeg();

    CEditActionFacade& m_facade;
    IImageEditWindow* m_window;
    HWND m_owner;
    std::string m_suiteFolder;
    EditControlServices m_services;
    std::string m_tempFolder;
};

} // namespace editor
