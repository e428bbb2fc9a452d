#pragma once

// The browser menus' rules as functions of the state they look at: which menu a right click
// shows, which ids are grayed, which items are marked. The menu objects gather the state from
// the windows and apply the answers.

#include <vector>

// Content kinds the menus count.
namespace MenuContentKind {
constexpr int Folder = 0;
constexpr int Photo = 2;
constexpr int ArchiveFolder = 3;
constexpr int ArchivePhoto = 4;
} // namespace MenuContentKind

// What is selected in a thumbnail list, by kind.
struct SelectionCounts {
    int folders { 0 };
    int photos { 0 };
    int archiveFolders { 0 };
    int archivePhotos { 0 };
};

namespace SelectionClass {
constexpr int OneFolder = 0;
constexpr int Folders = 1;
constexpr int OnePhoto = 2;
constexpr int Photos = 3;
constexpr int Mixed = 4;
constexpr int ArchiveFolders = 5;
constexpr int ArchivePhotos = 6;
constexpr int Nothing = 7;
constexpr int NoList = 8;
} // namespace SelectionClass

SelectionCounts CountSelection(const std::vector<int>& kinds);
// 0 to 7 from the counts; the caller answers 8 without a list.
int ClassifySelection(const SelectionCounts& counts);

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
};

std::vector<int> ListDisabledIds(int selectionClass, const ListMenuState& state);
// The local rules, then the ids the cloud-drive list never offers.
std::vector<int> CloudListDisabledIds(int selectionClass, const ListMenuState& state);
// Popup of resource 202 for a right click: -1 shows no menu.
int ListPopupIndex(int selectionClass, int viewStyle, bool cloud);

struct ProgramMenuState {
    bool shownFolderIsArchive { false };
    bool firstSelectedIsPhoto { false };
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
