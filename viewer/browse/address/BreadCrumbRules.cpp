/*
 * Turns paths into clickable parts, decides which parts fit and what a click means, places the
 * drop-down list and checks typed paths, all without a window. The functions share no state and
 * work from their arguments; only the sub-folder, file format and typed path checks go beyond
 * them, to the disk or the format table. Both sub-folder queries run through one directory walk,
 * so they agree on which folders count.
 */
#include "browse/address/BreadCrumbRules.h"
#include "browse/panes/PaneHelpers.h"

#include "content/folders/CSupportFileFormat.h"
#include "fileapi.h"
#include "handleapi.h"
#include "shlwapi.h"

#include <algorithm>

namespace viewer {

using namespace content;

namespace breadcrumb {

namespace {

bool Inside(const RECT& r, POINT p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

std::u16string WithSeparator(std::u16string folder)
{
    if (folder.empty() || !IsPathSeparator(folder.back()))
        folder += u'/';
    return folder;
}

// `f` returns true to go on and false to stop; either way the find handle is closed after the
// loop.
template <class F> void ForEachVisibleSubfolder(const std::u16string& folder, F f)
{
    const std::u16string base = WithSeparator(folder);
    WIN32_FIND_DATAW data {};
    HANDLE find
        = FindFirstFileExW((base + u"*").c_str(), FindExInfoBasic, &data, FindExSearchLimitToDirectories, nullptr, 0);
    if (find == INVALID_HANDLE_VALUE)
        return;
    do {
        const std::u16string name = data.cFileName;
        // The directory limit given to FindFirstFileExW is only a hint to the file system, so
        // plain files can still turn up and are dropped here.
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || (data.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN))
            continue;
        if (name.empty() || name[0] == u'.')
            continue;
        if (!f(Component { name, base + name }))
            break;
    } while (FindNextFileW(find, &data));
    FindClose(find);
}

} // namespace

std::vector<Component> SplitPath(const std::u16string& path)
{
    std::vector<Component> parts;
    std::u16string running;
    size_t i = 0;
    // "/home/a" gives ("/", "/"), ("home", "/home/") and ("a", "/home/a/").
    if (!path.empty() && path[0] == u'/') {
        parts.push_back({ u"/", u"/" });
        running = u"/";
    }
    while (i < path.size()) {
        while (i < path.size() && IsPathSeparator(path[i]))
            ++i;
        const size_t start = i;
        while (i < path.size() && !IsPathSeparator(path[i]))
            ++i;
        // Only separators were left, as at the end of "a//", so no empty part is added.
        if (i == start)
            break;
        const std::u16string name = path.substr(start, i - start);
        running += name;
        running += u'/';
        parts.push_back({ name, running });
    }
    return parts;
}

std::u16string TrimTrailingSeparators(std::u16string text)
{
    return WithoutTrailingSeparators(std::move(text));
}

std::vector<bool> VisibleItems(const std::vector<int>& widths, const std::vector<int>& kinds, int clientWidth)
{
    std::vector<bool> visible(widths.size(), true);
    int available = clientWidth;
    // Chevrons are paid for first because they always stay. With a client width of 200 and widths
    // 39 (chevron), 100, 80 and 20, 161 is left; walking back it falls to 141, 61 and -39, so only
    // the item of 100 is hidden.
    for (size_t i = 0; i < widths.size(); ++i)
        if (kinds[i] == kChevron)
            available -= widths[i];
    for (size_t i = widths.size(); i-- > 0;) {
        if (kinds[i] == kChevron)
            continue;
        available -= widths[i];
        visible[i] = available >= 0;
    }
    return visible;
}

int PathItemWidth(int textWidth, bool hasArrow)
{
    return textWidth + 2 * kTextPadding + (hasArrow ? kArrowWidth : 0);
}

HitPart HitTest(int kind, const RECT& rect, POINT p)
{
    if (!Inside(rect, p))
        return kHitNone;
    switch (kind) {
    case kPathItem:
        // The rightmost 12 pixels open the sub-folder list even without a drawn arrow.
        return p.x >= rect.right - kArrowWidth ? kHitArrow : kHitName;
    case kChevron: return kHitChevron;
    case kDropdownArrow: return kHitDropdown;
    default: return kHitNone;
    }
}

int ListHeight(int rows, int rowHeight)
{
    // Widened before multiplying, so a huge row count cannot overflow int. 12 rows of 25 give
    // exactly 300, and no rows give 25.
    const long long height = static_cast<long long>(rows) * rowHeight;
    if (height >= kListMaxHeight)
        return kListMaxHeight;
    if (height < kListMinHeight)
        return kListMinHeight;
    return static_cast<int>(height);
}

RECT FitToWorkArea(RECT rect, const RECT& work)
{
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    // The outer max lets the left and top edges win when the rectangle is larger than the work
    // area. A list 250 wide at 900 in a work area of 0..1000 moves to 750.
    rect.left = std::max<LONG>(work.left, std::min<LONG>(work.right - width, rect.left));
    rect.top = std::max<LONG>(work.top, std::min<LONG>(work.bottom - height, rect.top));
    rect.right = rect.left + width;
    rect.bottom = rect.top + height;
    return rect;
}

bool HasVisibleSubfolder(const std::u16string& folder)
{
    bool found = false;
    ForEachVisibleSubfolder(folder, [&](const Component&) {
        // One hit answers the question, so the walk ends here instead of reading the whole folder.
        found = true;
        return false;
    });
    return found;
}

std::vector<Component> VisibleSubfolders(const std::u16string& folder)
{
    std::vector<Component> entries;
    ForEachVisibleSubfolder(folder, [&](const Component& c) {
        entries.push_back(c);
        return true;
    });
    return entries;
}

bool OpensAsPhotoOrArchive(const std::u16string& path)
{
    CSupportFileFormat& formats = GetSupportFileFormat();
    return formats.IsSupportedImage(path.c_str()) || formats.IsArchiveFile(path.c_str(), FALSE);
}

std::u16string ValidateTypedPath(const std::u16string& typed, TypedPathFault* fault)
{
    const std::u16string path = TrimTrailingSeparators(typed);
    const DWORD attributes = path.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(path.c_str());
    TypedPathFault found = TypedPathFault::None;
    if (attributes == INVALID_FILE_ATTRIBUTES)
        found = GetLastError() == ERROR_ACCESS_DENIED ? TypedPathFault::NoAccess : TypedPathFault::Missing;
    else if (!(attributes & FILE_ATTRIBUTE_DIRECTORY) && !OpensAsPhotoOrArchive(path))
        found = TypedPathFault::NotAFolder;
    // Written on success too, as None, so a caller's earlier value does not linger.
    if (fault)
        *fault = found;
    return found == TypedPathFault::None ? path : std::u16string();
}

} // namespace breadcrumb

} // namespace viewer
