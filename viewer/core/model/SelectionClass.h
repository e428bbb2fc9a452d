#pragma once

// What is selected in a thumbnail list, by kind of content, and the class the menus and the
// browser's buttons go by.

#include <vector>

namespace viewer {

// Content kinds counted.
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

} // namespace viewer
