#pragma once

// The browser menus' rules as functions of the state they look at: which menu a right click
// shows, which ids are grayed, which items are marked. The menu objects gather the state from
// the windows and apply the answers.

#include <vector>

#include "core/model/SelectionClass.h"

namespace viewer {

// What the thumbnail-list menus test besides the class.
struct ListMenuState {
    int viewStyle { 0 };
    bool selectedFolderHasPhotos { false }; // class 0: the one selected folder
    bool shownFolderHasPhotos { false }; // class 7
    bool clipboardHasFiles { false };
    bool infoPaneVisible { false };
    bool hasFirstSelected { false };
    bool firstCanMove { false };
    bool firstCanDelete { false };
    bool firstCanRename { false };
    // Some selected item has no important mark (false with nothing selected).
    bool anySelectedUnmarked { false };
    // The list's show-names flag and sort kind (-1 without a folder).
    bool showNames { false };
    int sortKind { -1 };
};

std::vector<int> ListDisabledIds(int selectionClass, const ListMenuState& state);
// The local rules, then the ids the cloud-drive list never offers.
std::vector<int> CloudListDisabledIds(int selectionClass, const ListMenuState& state);
// Popup of resource 202 for a right click: -1 shows no menu.
int ListPopupIndex(int selectionClass, int viewStyle, bool cloud);

// The one of the two importance items a list menu leaves out: the unmark item while some
// selected item is unmarked, else the mark item.
int ImportanceItemToRemove(const ListMenuState& state);

// One radio mark: `id` checked among the items first to last.
struct RadioCheck {
    int first;
    int last;
    int id;
};
// The marks of the no-selection menu (class 7 only): the view style, then the sort key.
std::vector<RadioCheck> ListMenuChecks(int selectionClass, const ListMenuState& state, bool cloud);

struct ProgramMenuState {
    bool shownFolderIsArchive { false };
    bool firstSelectedIsPhoto { false };
    // The image view has a photo with a file path: printing there prints that photo only.
    bool imageViewShowsPhoto { false };
};
std::vector<int> ProgramMenuDisabledIds(const ProgramMenuState& state);
std::vector<int> ImageViewProgramMenuDisabledIds(const ProgramMenuState& state);

struct FolderTreeMenuState {
    bool hasThumbWindow { true };
    bool infoPaneVisible { false };
    bool currentFolderHasPhotos { false };
    bool selectedIsRoot { false };
    bool bookmarkAddBlocked { false };
    bool clipboardHasFiles { false };
    bool hasSelected { false };
    bool canMove { false };
    bool canDelete { false };
    bool canRename { false };
};
std::vector<int> FolderTreeDisabledIds(const FolderTreeMenuState& state);

// 0 name, 1 type, 2 size, 3 date, 6 shooting date, 7 upload order; any other 32830.
int SortKindToMenuId(int kind);
// The sort kind of a list menu's sort item, -1 for other ids.
int LocalSortKindOfMenuId(int id);
int CloudSortKindOfMenuId(int id);
// Choosing the active key again reverses the order.
int NextSortAscending(bool hasFolder, int currentKind, int currentAscending, int kind);

bool Contains(const std::vector<int>& ids, int id);

} // namespace viewer
