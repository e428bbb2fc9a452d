/*
 * Answers what a browser menu should look like from plain state structs, without touching a
 * window. The caller fills the state, asks which popup to show, then which ids to gray, remove or
 * mark. The disabled lists are built by adding up independent tests, so an id can occur more than
 * once and order carries no meaning; Contains is enough to read them. Further functions translate
 * between sort kinds and menu ids.
 */
#include "core/menus/MenuRules.h"

#include "core/menus/MenuIds.h"

#include <algorithm>
#include <array>
#include <initializer_list>

namespace viewer {

namespace {

using namespace MenuId;

// Ids grayed for a selection class, before the item tests.
struct ClassRule {
    int selectionClass;
    // An initializer_list does not own its elements; the tables here are at namespace scope, which
    // keeps the backing arrays alive for the whole run.
    std::initializer_list<int> ids;
};

// Class 0 adds the photo-view ids only when its folder holds no photo; class 7 only its own.
constexpr std::initializer_list<int> kOneFolderIds { Wallpaper, RotateLeft, RotateRight, SendBlog, SendVeloraMail,
    MarkImportant, UnmarkImportant, SaveAs };
constexpr std::initializer_list<int> kEmptyFolderIds { ImageView, ChangeAll, ChangeAllFormat, ChangeAllSize, FullScreen,
    SlideShow };
// The view items of the popup shown with nothing selected; they have their own ids, so they follow
// the shown folder and not a selected one.
constexpr std::initializer_list<int> kNoPhotosIds { EmptyImageView, EmptyFullScreen, EmptySlideShow };

// OneFolder and Nothing have no row because ListDisabledIds handles them before it searches here.
// A class without a row adds no class ids.
const ClassRule kClassRules[] = {
    { SelectionClass::Folders,
        { ImageView, Rename, Wallpaper, RotateLeft, RotateRight, ChangeAll, ChangeAllFormat, ChangeAllSize, SendBlog,
            SendVeloraMail, Information, FullScreen, SlideShow, MarkImportant, UnmarkImportant, SaveAs } },
    { SelectionClass::Photos, { Rename, SaveAs } },
    { SelectionClass::Mixed,
        { ImageView, Rename, Wallpaper, RotateLeft, RotateRight, ChangeAll, ChangeAllFormat, ChangeAllSize, SendBlog,
            SendVeloraMail, Information, FullScreen, SlideShow, MarkImportant, UnmarkImportant, SaveAs } },
    { SelectionClass::ArchiveFolders,
        { ImageView, Wallpaper, RotateLeft, RotateRight, ChangeAll, ChangeAllFormat, ChangeAllSize, SendBlog,
            SendVeloraMail, FullScreen, SlideShow, MarkImportant, UnmarkImportant, SaveAs } },
    { SelectionClass::ArchivePhotos,
        { Rename, Delete, Wallpaper, Cut, Copy, CopyTarget, RotateLeft, RotateRight, ChangeAll, ChangeAllFormat,
            ChangeAllSize, SendBlog, SendVeloraMail, Information, MarkImportant, UnmarkImportant, SaveAs,
            ShowInExplorer } },
};

constexpr std::initializer_list<int> kCloudNeverIds { NewFolder, Rename, Delete, Wallpaper, Cut, Copy, CopyTarget,
    RotateLeft, RotateRight, ChangeAll, SlideShow, SaveAs };

void Append(std::vector<int>& ids, std::initializer_list<int> more)
{
    ids.insert(ids.end(), more.begin(), more.end());
}

struct SortRow {
    int kind;
    int id;
};
// Kinds 4 and 5 have no row.
constexpr std::array<SortRow, 6> kSortRows { { { 0, SortName }, { 1, SortType }, { 2, SortSize }, { 3, SortDate },
    { 6, SortShotDate }, { 7, SortUpload } } };

} // namespace

bool Contains(const std::vector<int>& ids, int id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Starts with the ids ruled out by the class, then adds those ruled out by the clipboard, the info
// pane and the first selected item. The later tests run for every class: with nothing selected,
// Cut, Delete and Rename are listed as well. Photos whose first item cannot be renamed list Rename
// twice.
std::vector<int> ListDisabledIds(int selectionClass, const ListMenuState& state)
{
    std::vector<int> ids;
    if (selectionClass == SelectionClass::OneFolder) {
        Append(ids, kOneFolderIds);
        if (!state.selectedFolderHasPhotos)
            Append(ids, kEmptyFolderIds);
    } else if (selectionClass == SelectionClass::Nothing) {
        if (!state.shownFolderHasPhotos)
            Append(ids, kNoPhotosIds);
    } else {
        for (const ClassRule& rule : kClassRules) {
            if (rule.selectionClass == selectionClass)
                Append(ids, rule.ids);
        }
    }
    if (!state.clipboardHasFiles)
        ids.push_back(Paste);
    if (state.infoPaneVisible)
        ids.push_back(Information);
    // No selected item counts as lacking every attribute.
    if (!state.hasFirstSelected || !state.firstCanMove)
        ids.push_back(Cut);
    if (!state.hasFirstSelected || !state.firstCanDelete)
        ids.push_back(Delete);
    if (!state.hasFirstSelected || !state.firstCanRename)
        ids.push_back(Rename);
    return ids;
}

// The extra ids only widen the local answer, so the clipboard still decides Paste and the info
// pane Information.
std::vector<int> CloudListDisabledIds(int selectionClass, const ListMenuState& state)
{
    std::vector<int> ids = ListDisabledIds(selectionClass, state);
    Append(ids, kCloudNeverIds);
    return ids;
}

// The answers are positions in the thumbnail list resource, so its four popups must keep their
// order: local selection, local background, cloud selection, cloud background.
int ListPopupIndex(int selectionClass, int viewStyle, bool cloud)
{
    if (cloud)
        return selectionClass == SelectionClass::Nothing ? 3 : 2;
    // A local background click has a popup in the StyleThumbs view only; any other style gives -1,
    // while the cloud branch above ignores the style.
    if (selectionClass == SelectionClass::Nothing)
        return viewStyle == StyleThumbs ? 1 : -1;
    return 0;
}

// A selection of one marked and one unmarked photo loses the unmark item, so it can only be
// marked.
int ImportanceItemToRemove(const ListMenuState& state)
{
    return state.anySelectedUnmarked ? UnmarkImportant : MarkImportant;
}

std::vector<RadioCheck> ListMenuChecks(int selectionClass, const ListMenuState& state, bool cloud)
{
    std::vector<RadioCheck> checks;
    if (selectionClass != SelectionClass::Nothing)
        return checks;
    const int ownStyle = cloud ? StyleCloudThumbs : StyleThumbs;
    // Thumbnails with and without names are one view style, so the show-names flag picks the item:
    // 32936 with names, 32935 without.
    if (state.viewStyle == ownStyle)
        checks.push_back({ StyleThumbs, Style32942, state.showNames ? StyleThumbsNames : StyleThumbs });
    else if (!cloud && (state.viewStyle == Style32940 || state.viewStyle == Style32941 || state.viewStyle == Style32942))
        checks.push_back({ StyleThumbs, Style32942, state.viewStyle });
    const int kind = state.sortKind;
    // Only kinds that the popup has an item for get a mark. Kind 6 marks 32833 in the cloud list
    // and nothing in the local one; -1, no folder, marks nothing in either.
    const bool listed = cloud ? kind == 0 || kind == 6 || kind == 7 : kind >= 0 && kind <= 3;
    if (listed)
        checks.push_back({ SortName, SortSize, SortKindToMenuId(kind) });
    return checks;
}

std::vector<int> ProgramMenuDisabledIds(const ProgramMenuState& state)
{
    std::vector<int> ids;
    if (state.shownFolderIsArchive)
        Append(ids, { NewFolder, Print });
    if (!state.firstSelectedIsPhoto)
        Append(ids, { Wallpaper, SaveAs });
    return ids;
}

// Wallpaper and SaveAs are not tested here, unlike in ProgramMenuDisabledIds.
std::vector<int> ImageViewProgramMenuDisabledIds(const ProgramMenuState& state)
{
    std::vector<int> ids { NewFolder };
    if (state.shownFolderIsArchive || !state.imageViewShowsPhoto)
        ids.push_back(Print);
    return ids;
}

std::vector<int> FolderTreeDisabledIds(const FolderTreeMenuState& state)
{
    std::vector<int> ids;
    // Without a thumbnail window no further test is made and nothing is grayed.
    if (!state.hasThumbWindow)
        return ids;
    if (state.infoPaneVisible)
        ids.push_back(Information);
    // These have no row in the tree's popup; FullScreen and SlideShow come from the folder tree's
    // key table.
    if (!state.currentFolderHasPhotos)
        Append(ids, { ImageView, FullScreen, SlideShow, SendBlog, SendVeloraMail });
    if (state.selectedIsRoot)
        Append(ids, { Rename, MoveTarget, Delete });
    if (state.bookmarkAddBlocked)
        ids.push_back(AddBookmark);
    if (!state.clipboardHasFiles)
        ids.push_back(Paste);
    if (!state.hasSelected || !state.canMove)
        ids.push_back(MoveTarget);
    if (!state.hasSelected || !state.canDelete)
        ids.push_back(Delete);
    if (!state.hasSelected || !state.canRename)
        ids.push_back(Rename);
    return ids;
}

// Unknown kinds fall back to the name item, which is why ListMenuChecks filters the kind before
// asking.
int SortKindToMenuId(int kind)
{
    for (const SortRow& row : kSortRows) {
        if (row.kind == kind)
            return row.id;
    }
    return SortName;
}

// Covers the local popup's four sort items; SortShotDate and SortUpload give -1 here although they
// are sort ids too.
int LocalSortKindOfMenuId(int id)
{
    switch (id) {
    case SortName: return 0;
    case SortType: return 1;
    case SortDate: return 3;
    case SortSize: return 2;
    default: return -1;
    }
}

int CloudSortKindOfMenuId(int id)
{
    switch (id) {
    case SortName: return 0;
    case SortShotDate: return 6;
    case SortUpload: return 7;
    default: return -1;
    }
}

int NextSortAscending(bool hasFolder, int currentKind, int currentAscending, int kind)
{
    if (!hasFolder)
        return 1;
    // With kind 3 ascending, choosing 3 again gives 0, while choosing 0 keeps 1. Any nonzero order
    // flips to 0.
    return kind == currentKind ? !currentAscending : currentAscending;
}

} // namespace viewer
