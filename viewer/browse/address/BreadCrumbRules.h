#pragma once

// The address bar's decisions that need no window: how a path becomes items, which items fit,
// what a click on an item means and where the drop-down list goes.

#include "wintypes.h"

#include <string>
#include <vector>

namespace viewer {

namespace breadcrumb {

enum ItemKind : int { kChevron = 0, kPathItem = 1, kDropdownArrow = 2 };

// The part of an item a point falls on.
enum HitPart : int { kHitNone = 0, kHitName = 1, kHitArrow = 2, kHitChevron = 3, kHitDropdown = 4 };

constexpr int kBarHeight = 25;
constexpr int kArrowWidth = 12;
constexpr int kTextPadding = 5;
constexpr int kChevronWidth = 39;
constexpr int kMaxItemWidth = 200;
constexpr int kListMinHeight = 25;
constexpr int kListMaxHeight = 300;
constexpr int kListWidth = 250;

struct Component {
    std::u16string name; // the text drawn
    std::u16string path; // what a click hands on, ending in a separator
};

// Splits a path at its separators ("/" and "\"); empty components never arise. A path that
// starts at the file-system root gives "/" as its first component.
std::vector<Component> SplitPath(const std::u16string& path);

// Removes trailing separators, keeping a lone root.
std::u16string TrimTrailingSeparators(std::u16string text);

// Which items stay visible in the client width, walking from the last item back: the deepest
// items and the drop-down arrow keep their places; the chevron is never hidden.
std::vector<bool> VisibleItems(const std::vector<int>& widths, const std::vector<int>& kinds, int clientWidth);

// A path item's width from its measured text width.
int PathItemWidth(int textWidth, bool hasArrow);

// The part of an item under a point.
HitPart HitTest(int kind, const RECT& rect, POINT p);

// The list's height for a row count: n rows of `rowHeight`, kept within 25..300.
int ListHeight(int rows, int rowHeight);

// A rectangle moved, keeping its size, into a work area.
RECT FitToWorkArea(RECT rect, const RECT& work);

// Whether a folder has a sub-folder the drop-down would list (not hidden, no leading dot).
bool HasVisibleSubfolder(const std::u16string& folder);
// The visible sub-folders of a folder, as (name, path) in the order found.
std::vector<Component> VisibleSubfolders(const std::u16string& folder);

// A file the viewer opens from the address bar: a photo of the format table, or an archive by
// its extension.
bool OpensAsPhotoOrArchive(const std::u16string& path);

// Why a typed path is not gone to.
enum class TypedPathFault { None, Missing, NotAFolder, NoAccess };

// The text the bar accepts from its edit: the typed path without trailing separators when it
// names an existing folder, or a photo or archive file the viewer opens, else empty (the edit
// then stays open with its text) and `fault` says why.
std::u16string ValidateTypedPath(const std::u16string& typed, TypedPathFault* fault = nullptr);

} // namespace breadcrumb

} // namespace viewer
