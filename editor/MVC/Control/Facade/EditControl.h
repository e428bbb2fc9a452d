#pragma once

// The editor's edit control: menus, toolbars and windows send an edit command id
// (UIInterfaceMgr::SendEditCommand) and the control runs the matching operation once. None of
// them is an undo step (photo edits are undone through the canvas's history).

#include "EditActionFacade.h"
#include "common/controls/CZPControlBase.h"
#include "common/controls/ICommandHandler.h"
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
    // Commits the side bar's open panel (its OK) before a save, so that the save holds it.
    std::function<void()> commitPanel;
    // Opens the file manager at a file, selected (xdg-open of its folder when empty).
    std::function<void(const std::u16string& path)> showInFolder;
    // The folder browser; the chosen folder or empty (the platform's browser when empty).
    std::function<std::u16string(HWND owner)> chooseFolder;
    // MessageBoxW's contract; message boxes when empty.
    std::function<int(HWND owner, const std::u16string& text, const std::u16string& caption, UINT style)> ask;
};

class CEditControl;

// The control's one handler: a broadcast id (with its argument word for id 15) runs once.
class CEditCommandHandler : public common::ICommandHandler {
public:
    explicit CEditCommandHandler(CEditControl& control) : m_control(control) { }
    BOOL Handle(int commandId, const common::CommandArgs& args) override;

private:
    CEditControl& m_control;
};

class CEditControl : public common::CZPControlBase {
public:
    static const common::CRTTI s_class;

    CEditControl(CEditActionFacade& facade, IImageEditWindow* window, HWND owner, std::string suiteFolder,
        EditControlServices services = {});

    const common::CRTTI* GetClass() const override { return &s_class; }
    // Registers the handler with the control's command center (the main window does at creation).
    void Init() override;
    void Exit() override { }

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
    // The photo basket's selection copied into a chosen folder.
    void CopyTarget();
    // The photo basket's selection on the clipboard, to be pasted as a copy.
    void CopyFiles();
    // The file manager at the current list's first selected photo.
    void OpenExplorer();
    // The shown canvas flattened into a temporary JPEG; empty when it cannot be written.
    std::u16string WriteCanvasJpeg();

    CEditActionFacade& m_facade;
    IImageEditWindow* m_window;
    HWND m_owner;
    std::string m_suiteFolder;
    EditControlServices m_services;
    std::string m_tempFolder;
    CEditCommandHandler m_handler { *this };
};

} // namespace editor
