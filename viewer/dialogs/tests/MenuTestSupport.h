/*
 * Stands in for the viewer when menus are tested: queries are answered from public fields and
 * actions are written as lines of text to a log. A test sets the fields, runs a menu and compares
 * the log, whose order is the order of the calls. One host serves the program, tree and list
 * menus, the other the photo menus, and each keeps its own log.
 */
#pragma once

#include "core/menus/IViewerMenuHost.h"
#include "core/menus/ImageViewPopupMenus.h"

#include "common/settings/CZPRegData.h"
#include "winuser.h"

#include <string>
#include <vector>

namespace viewer {

// What a menu asked the viewer to do, in order: "raise 34", "raise 45 1", "click 10 6", ...
class RecordingMenuHost : public IViewerMenuHost {
public:
    bool HasControl() override { return control; }
    void Raise(int commandId, const common::CommandArgs& args) override
    {
        // Arguments are appended in their order after the command id. A window is logged by its
        // role and not by its number, so the list window becomes "list" and another handle
        // "window"; an argument of a third type shows as "?" and keeps its place visible.
        std::string line = "raise " + std::to_string(commandId);
        for (size_t i = 0; i < args.Count(); ++i) {
            if (const int* word = args.Find<int>(i))
                line += " " + std::to_string(*word);
            else if (const HWND* window = args.Find<HWND>(i))
                line += *window == listWindow ? " list" : " window";
            else
                line += " ?";
        }
        log.push_back(line);
    }
    void SendClick(int area, int code) override
    {
        log.push_back("click " + std::to_string(area) + " " + std::to_string(code));
    }
    bool IsLoggedIn() override { return loggedIn; }
    void Login() override { log.push_back("login"); }
    void Logout() override { log.push_back("logout"); }
    void OpenHelp() override { log.push_back("help"); }
    void ShowAbout(HWND) override { log.push_back("about"); }
    ProgramMenuState GetProgramMenuState() override { return program; }
    int GetSelectionClass(bool) override { return selectionClass; }
    ListMenuState GetListMenuState(bool) override { return list; }
    FolderTreeMenuState GetFolderTreeMenuState() override { return tree; }
    HWND GetListWindow() override { return listWindow; }
    bool GetListSort(bool, int& kind, int& ascending) override
    {
        // Both outputs are filled even when hasFolder is false, so a caller has to go by the
        // return value.
        kind = sortKind;
        ascending = sortAscending;
        return hasFolder;
    }
    void RunInPlace(int menuId, bool fromTree) override
    {
        // The prefix records where the command came from: 32775 is logged as "tree 32775" from the
        // tree and as "in place 32775" otherwise.
        log.push_back(std::string(fromTree ? "tree " : "in place ") + std::to_string(menuId));
    }

    // Every state under which nothing of the program, tree and list menus is grayed.
    void AllowEverything()
    {
        // Only switches flags on. A blocking flag such as tree.selectedIsRoot keeps the value it
        // had, so call this on a fresh host and set the blocking flags afterwards.
        program.firstSelectedIsPhoto = true;
        tree.currentFolderHasPhotos = true;
        tree.clipboardHasFiles = tree.hasSelected = true;
        tree.canMove = tree.canDelete = tree.canRename = true;
        list.clipboardHasFiles = list.hasFirstSelected = true;
        list.firstCanMove = list.firstCanDelete = list.firstCanRename = true;
    }

    bool control { true };
    bool loggedIn { false };
    ProgramMenuState program;
    int selectionClass { 2 };
    ListMenuState list;
    FolderTreeMenuState tree;
    // A made-up handle, not a created window: it serves as a mark that Raise can compare with.
    HWND listWindow { reinterpret_cast<HWND>(0x1234) };
    bool hasFolder { true };
    int sortKind { 0 };
    int sortAscending { 1 };
    std::vector<std::string> log;
};

class RecordingPhotoHost : public IPhotoMenuHost {
public:
    bool HasControl() override { return true; }
    void Raise(int commandId, const common::CommandArgs& args) override
    {
        std::string line = "raise " + std::to_string(commandId);
        for (size_t i = 0; i < args.Count(); ++i) {
            // Int and text arguments are logged, the text in quotes; an argument of another type
            // adds nothing to the line. Each UTF-16 unit is narrowed to one char, so only ASCII
            // text can be compared reliably.
            if (const int* word = args.Find<int>(i))
                line += " " + std::to_string(*word);
            else if (const std::u16string* text = args.Find<std::u16string>(i))
                line += " '" + std::string(text->begin(), text->end()) + "'";
        }
        log.push_back(line);
    }
    void SendClick(int area, int code) override
    {
        log.push_back("click " + std::to_string(area) + " " + std::to_string(code));
    }
    int GetCurrentWndType() override { return wndType; }
    bool HasMenuStatus() override { return true; }
    UINT QueryMenuStatus(int id) override
    {
        // For 32890 and 32891 the answer is the id of another menu item and not a set of flags.
        // For the remaining ids it is a state, where 0 means enabled and only 32789 is grayed.
        if (id == 32890)
            return wndType == 2 ? 32872u : 32871u;
        if (id == 32891)
            return fitItem;
        return id == 32789 ? MF_GRAYED : 0u;
    }
    common::CZPRegData* GetSettings() override { return settings; }
    bool GetPhoto(int, Photo& out) override
    {
        // The photo is copied out even when hasPhoto is false, so the return value alone tells
        // whether there is one.
        out = photo;
        return hasPhoto;
    }
    bool GetZoom(int, Zoom& out) override
    {
        out = zoom;
        return true;
    }
    void SetZoom(int, double factor) override
    {
        // The factor is logged as a whole percentage with the fraction cut off: 1.5 gives "zoom
        // 150" and 0.125 gives "zoom 12".
        log.push_back("zoom " + std::to_string(static_cast<int>(factor * 100)));
    }
    void SendInfoCommand(int type) override { log.push_back("info " + std::to_string(type)); }
    void ShowInFileManager(const std::u16string& path) override
    {
        log.push_back("show " + std::string(path.begin(), path.end()));
    }
    void FocusWindow(HWND) override { log.push_back("focus"); }

    int wndType { 1 };
    UINT fitItem { 32841 };
    // Borrowed and null until a test sets it; the test keeps the object alive for as long as the
    // host is used.
    common::CZPRegData* settings { nullptr };
    bool hasPhoto { true };
    Photo photo;
    Zoom zoom;
    std::vector<std::string> log;
};

} // namespace viewer
