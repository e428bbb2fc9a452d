#pragma once

// The viewer's names for the small shared helpers it calls. There is one implementation, in
// common/; these only give it the names the viewer's code uses.

#include "common/files/FolderTree.h"
#include "common/shell/AppShell.h"
#include "common/shell/ExploreFolderItem.h"
#include "common/text/AppText.h"
#include "common/web/WebUtil.h"
#include "common/windows/SuiteWindows.h"
#include "common/windows/WindowGeometry.h"

#include <string>

namespace viewer {

// Creates the folder and every missing parent.
inline void CreateDirectoryTree(LPCWSTR path)
{
    common::CreateFolderTree(path);
}
// TRUE when `folder` is exactly the folder holding `path` (never for two equal paths).
inline BOOL IsDirectParentFolder(LPCWSTR folder, LPCWSTR path)
{
    return common::IsDirectChild(folder, path);
}
// TRUE when both paths are non-empty and start with the same letter, ignoring case.
inline BOOL ComparePathPartsNoCase(LPCWSTR a, LPCWSTR b)
{
    return common::IsSameDriveLetter(a, b);
}
// The file manager on a folder, or on a file's folder with the file selected.
inline BOOL ShowInExplorer(LPCWSTR path, BOOL select)
{
    return common::OpenInExplorer(path, select);
}
inline BOOL ExploreFolderIdList(const ITEMIDLIST* list)
{
    return common::ExploreFolderItem(list);
}
// "yyyy.MM.dd HH:mm:ss" in local time.
inline BOOL FormatLocalFileTime(const FILETIME& time, LPWSTR buffer, DWORD capacity)
{
    return common::FormatFileTime(time, buffer, capacity);
}
// TRUE when more than one main window of the suite is open.
inline BOOL CountSuiteWindows()
{
    return common::HasOtherSuiteWindows();
}
inline BOOL HasEditorWindow()
{
    return common::IsEditorWindowPresent();
}
// A size that fits is centred as it is; a larger one is scaled down keeping its shape.
inline void FitSizeIntoRectNoUpscale(const SIZE* size, const RECT* rect, RECT* out)
{
    common::FitSizeInRectMulDiv(size, rect, out);
}
inline RECT NormalizeRectFromPoints(POINT a, POINT b)
{
    return common::RectFromPoints(a, b);
}
inline void TrimWhitespaceInPlace(LPWSTR text)
{
    common::TrimSpaces(text);
}
inline std::string BytesToLowerHex(const BYTE* bytes, int count)
{
    return common::BytesToHexString(bytes, count);
}
// The first "&"- or ";"-separated item holding `name` before its "=", leading blanks removed.
inline BOOL FindCookieItem(LPCWSTR name, LPCWSTR cookies, LPWSTR buffer, int capacity)
{
    return common::FindCookieField(name, cookies, buffer, capacity);
}
// The straight line of EaseOutQuint's shape: start + (start - end) * time / duration.
inline float EaseLinearAway(float time, float start, float end, float duration)
{
    return common::EaseLinear(time, start, end, duration);
}

} // namespace viewer
