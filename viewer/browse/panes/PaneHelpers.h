#pragma once

// Small helpers every pane uses: language texts with a fallback, solid fills, and the parts
// of a path (either separator counts, since the content model joins with "\").

#include "wingdi.h"

#include "scroll/SkinScrollImages.h"

namespace skin { class CSkinScrollWnd; }

#include <string>

namespace viewer {

// The language text of a key, or `fallback` while the asset package has none.
std::u16string PaneText(const char16_t* key, const char16_t* fallback);

void FillSolid(HDC dc, const RECT& r, COLORREF colour);
// A small triangle centred in `r`, pointing down or right (expand marks, list arrows).
void DrawTriangle(HDC dc, const RECT& r, COLORREF colour, bool down);
// A picture of the asset package, or null while the package has none.
ATL::CImage* PanePicture(const char16_t* entry);
// Draws a picture stretched over `r` (its alpha kept); false without the picture.
bool DrawPicture(HDC dc, const char16_t* entry, const RECT& r);
// Frame `index` of `count` side-by-side frames of a picture, stretched over `r`.
bool DrawPictureFrame(HDC dc, const char16_t* entry, int index, int count, const RECT& r);
// A left cap, stretched middle and right cap across `r`, each cap at its own width.
bool DrawThreePart(HDC dc, const char16_t* left, const char16_t* middle, const char16_t* right, const RECT& r);

// The skin scroll pictures of the folder trees on the light pane background; `vertical
// only` leaves the horizontal bar and the track without pictures (the bookmark list).
skin::SkinScrollImages TreeScrollImages(bool verticalOnly = false);
// Puts `wnd` into `host`, shown, with its bars matching the window's scroll state.
bool WrapInSkinScroll(skin::CSkinScrollWnd& host, HWND wnd, const skin::SkinScrollImages& images);

// A 16 × 13 folder mark with its top-left corner at (x, y).
void DrawFolderMark(HDC dc, int x, int y);
// The plain mark of a drive across `r`: a rounded box, darker while selected.
void DrawDriveMark(HDC dc, const RECT& r, bool selected);
inline constexpr COLORREF kDriveMark = RGB(68, 149, 230);
inline constexpr COLORREF kDriveMarkSelected = RGB(28, 88, 168);

inline bool IsPathSeparator(char16_t c)
{
    return c == u'/' || c == u'\\';
}

// The path without separators at its end (a lone "/" stays).
std::u16string WithoutTrailingSeparators(std::u16string path);
// The folder that holds a path ("/" for a top-level name), empty without a separator.
std::u16string ParentFolder(const std::u16string& path);
// The last component of a path.
std::u16string LastComponent(const std::u16string& path);
// `folder` and `name` with one separator between them.
std::u16string JoinPath(const std::u16string& folder, const std::u16string& name);
// `path` is `folder` or lies under it, compared by whole components.
bool IsSameOrUnder(const std::u16string& path, const std::u16string& folder);

} // namespace viewer
