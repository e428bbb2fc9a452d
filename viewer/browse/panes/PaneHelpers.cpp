#include "browse/panes/PaneHelpers.h"

#include "UiTextTable.h"
#include "atlimage.h"
#include "xamlui/ZipManager.h"

std::u16string PaneText(const char16_t* key, const char16_t* fallback)
{
    std::u16string text = UiTextTable::GetInstance()->GetText(key);
    return text.empty() ? std::u16string(fallback) : text;
}

void FillSolid(HDC dc, const RECT& r, COLORREF colour)
{
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

void DrawTriangle(HDC dc, const RECT& r, COLORREF colour, bool down)
{
    const int cx = (r.left + r.right) / 2;
    const int cy = (r.top + r.bottom) / 2;
    HPEN pen = CreatePen(PS_SOLID, 1, colour);
    HGDIOBJ old = SelectObject(dc, pen);
    for (int i = 0; i < 4; ++i) {
        if (down) {
            MoveToEx(dc, cx - 3 + i, cy - 1 + i, nullptr);
            LineTo(dc, cx + 4 - i, cy - 1 + i);
        } else {
            MoveToEx(dc, cx - 1 + i, cy - 3 + i, nullptr);
            LineTo(dc, cx - 1 + i, cy + 4 - i);
        }
    }
    SelectObject(dc, old);
    DeleteObject(pen);
}

void DrawFolderMark(HDC dc, int x, int y)
{
    if (ATL::CImage* picture
        = XamlUi::ZipManager::GetInstance()->GetCImage(u"/Assets/Images/Main/Tree/icon_layer_folder_01.png")) {
        picture->Draw(dc, x, y);
        return;
    }
    constexpr COLORREF kFill = RGB(240, 196, 92);
    constexpr COLORREF kEdge = RGB(196, 150, 52);
    FillSolid(dc, { x, y, x + 6, y + 2 }, kEdge);
    FillSolid(dc, { x, y + 2, x + 15, y + 13 }, kEdge);
    FillSolid(dc, { x + 1, y + 3, x + 14, y + 12 }, kFill);
}

std::u16string WithoutTrailingSeparators(std::u16string path)
{
    while (path.size() > 1 && IsPathSeparator(path.back()))
        path.pop_back();
    return path;
}

std::u16string ParentFolder(const std::u16string& path)
{
    const size_t cut = path.find_last_of(u"/\\");
    if (cut == std::u16string::npos)
        return {};
    return cut == 0 ? u"/" : path.substr(0, cut);
}

std::u16string LastComponent(const std::u16string& path)
{
    const size_t cut = path.find_last_of(u"/\\");
    return cut == std::u16string::npos ? path : path.substr(cut + 1);
}

std::u16string JoinPath(const std::u16string& folder, const std::u16string& name)
{
    if (!folder.empty() && IsPathSeparator(folder.back()))
        return folder + name;
    return folder + u"/" + name;
}

bool IsSameOrUnder(const std::u16string& path, const std::u16string& folder)
{
    if (folder.empty() || path.compare(0, folder.size(), folder) != 0)
        return false;
    return path.size() == folder.size() || IsPathSeparator(folder.back()) || IsPathSeparator(path[folder.size()]);
}
