/*
 * Gives panes their shared drawing and path functions. Pictures come from the zip manager by entry
 * name; the draw functions report a missing one with false, so a caller can draw something plain
 * instead, while the folder mark does that itself. The path functions work on strings alone and
 * never ask the file system, so links, "..", and letter case are left as they are. A brush or pen
 * made here is deleted before its function returns.
 */
#include "browse/panes/PaneHelpers.h"

#include "core/app/UiTextTable.h"
#include "atlimage.h"
#include "scroll/CSkinScrollWnd.h"
#include "xamlui/ZipManager.h"

#include <algorithm>

namespace viewer {

using namespace skin;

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
    // The centre is rounded by integer division, so a rectangle of even size puts the tip on the
    // pixel right of or below its true middle.
    const int cx = (r.left + r.right) / 2;
    const int cy = (r.top + r.bottom) / 2;
    HPEN pen = CreatePen(PS_SOLID, 1, colour);
    HGDIOBJ old = SelectObject(dc, pen);
    // LineTo leaves out its end point, so the four lines are 7, 5, 3 and 1 pixels long: for i = 0
    // from cx - 3 up to cx + 3, for i = 3 the pixel cx alone.
    for (int i = 0; i < 4; ++i) {
        if (down) {
            MoveToEx(dc, cx - 3 + i, cy - 1 + i, nullptr);
            LineTo(dc, cx + 4 - i, cy - 1 + i);
        } else {
            MoveToEx(dc, cx - 1 + i, cy - 3 + i, nullptr);
            LineTo(dc, cx - 1 + i, cy + 4 - i);
        }
    }
    // The old pen goes back first, because GDI does not delete a pen that is still selected into a
    // device context.
    SelectObject(dc, old);
    DeleteObject(pen);
}

ATL::CImage* PanePicture(const char16_t* entry)
{
    return XamlUi::ZipManager::GetInstance()->GetCImage(entry);
}

bool DrawPicture(HDC dc, const char16_t* entry, const RECT& r)
{
    ATL::CImage* picture = PanePicture(entry);
    // An empty rectangle draws nothing but still returns true when the picture exists, so a caller
    // does not take it for a missing picture.
    if (!picture || r.right <= r.left || r.bottom <= r.top)
        return picture != nullptr;
    picture->Draw(dc, r);
    return true;
}

bool DrawPictureFrame(HDC dc, const char16_t* entry, int index, int count, const RECT& r)
{
    ATL::CImage* picture = PanePicture(entry);
    if (!picture || count < 1)
        return false;
    // Frames are equal shares of the picture's width; a remainder is left unused at the right. A
    // picture narrower than count gives width 0 and is refused.
    const int width = picture->GetWidth() / count;
    if (width <= 0)
        return false;
    // An index out of range takes the nearest frame: with a picture 96 wide and count 4, index 9
    // becomes 3 and columns 72 to 96 are drawn.
    index = std::clamp(index, 0, count - 1);
    picture->Draw(dc, r, RECT { index * width, 0, (index + 1) * width, picture->GetHeight() });
    return true;
}

bool DrawThreePart(HDC dc, const char16_t* left, const char16_t* middle, const char16_t* right, const RECT& r)
{
    ATL::CImage* l = PanePicture(left);
    ATL::CImage* m = PanePicture(middle);
    ATL::CImage* rr = PanePicture(right);
    // The three pictures are looked up before anything is drawn, so a false return leaves the
    // target untouched for the caller's own drawing.
    if (!l || !m || !rr)
        return false;
    // When there is too little room, the left cap takes at most half and the right cap at most the
    // rest, so they never overlap. Two caps of 8 pixels in a width of 10 become 5 and 5, and the
    // middle is skipped.
    const int leftWidth = std::min<int>(l->GetWidth(), (r.right - r.left) / 2);
    const int rightWidth = std::min<int>(rr->GetWidth(), r.right - r.left - leftWidth);
    l->Draw(dc, RECT { r.left, r.top, r.left + leftWidth, r.bottom });
    if (r.right - rightWidth > r.left + leftWidth)
        m->Draw(dc, RECT { r.left + leftWidth, r.top, r.right - rightWidth, r.bottom });
    rr->Draw(dc, RECT { r.right - rightWidth, r.top, r.right, r.bottom });
    return true;
}

SkinScrollImages TreeScrollImages(bool verticalOnly)
{
    using S = SkinScrollImages;
    struct Row {
        S::Slot slot;
        const char16_t* entry;
        bool vertical;
        bool inBookmarks;
    };
    static constexpr Row kRows[] = {
        { S::VUp, u"/Assets/Images/Main/SkinScroll/tree/Vertical/Up_Btn.png", true, true },
        { S::VDown, u"/Assets/Images/Main/SkinScroll/tree/Vertical/Down_Btn.png", true, true },
        { S::VTrack, u"/Assets/Images/Main/SkinScroll/tree/Vertical/back.png", true, false },
        { S::VThumbTop, u"/Assets/Images/Main/SkinScroll/tree/Vertical/Thumb_Top.png", true, true },
        { S::VThumbMiddle, u"/Assets/Images/Main/SkinScroll/tree/Vertical/Thumb_Middle.png", true, true },
        { S::VThumbBottom, u"/Assets/Images/Main/SkinScroll/tree/Vertical/Thumb_Bottom.png", true, true },
        { S::VGrip, u"/Assets/Images/Main/SkinScroll/tree/Vertical/Thumb_Line.png", true, false },
        { S::HLeft, u"/Assets/Images/Main/SkinScroll/tree/Horizontal/Left_Btn.png", false, false },
        { S::HRight, u"/Assets/Images/Main/SkinScroll/tree/Horizontal/Right_Btn.png", false, false },
        { S::HTrack, u"/Assets/Images/Main/SkinScroll/tree/Horizontal/back.png", false, false },
        { S::HThumbLeft, u"/Assets/Images/Main/SkinScroll/tree/Horizontal/Thumb_Top.png", false, false },
        { S::HThumbMiddle, u"/Assets/Images/Main/SkinScroll/tree/Horizontal/Thumb_Middle.png", false, false },
        { S::HThumbRight, u"/Assets/Images/Main/SkinScroll/tree/Horizontal/Thumb_Bottom.png", false, false },
        { S::HGrip, u"/Assets/Images/Main/SkinScroll/tree/Horizontal/Thumb_Line.png", false, false },
    };
    S images;
    images.background = RGB(245, 246, 247);
    // A slot that verticalOnly leaves out is not assigned at all and keeps the default of
    // SkinScrollImages. The pictures are those PanePicture returns, so a slot may also be null.
    for (const Row& row : kRows)
        if (!verticalOnly || row.inBookmarks)
            images.images[row.slot] = PanePicture(row.entry);
    return images;
}

bool WrapInSkinScroll(CSkinScrollWnd& host, HWND wnd, const SkinScrollImages& images)
{
    // A failed Attach returns before the host is shown or sent a message.
    if (!host.Attach(wnd, images))
        return false;
    // The host copies the window's visibility, which reads hidden while its parent is made.
    host.ShowWindow(SW_SHOWNA);
    // From the vertical bar, so the host copies the window's state into that bar.
    const LPARAM bar = reinterpret_cast<LPARAM>(host.VerticalBar().m_hWnd);
    host.SendMessage(WM_VSCROLL, SB_THUMBPOSITION, bar);
    host.SendMessage(WM_VSCROLL, SB_ENDSCROLL, bar);
    return true;
}

void DrawFolderMark(HDC dc, int x, int y)
{
    if (ATL::CImage* picture
        = XamlUi::ZipManager::GetInstance()->GetCImage(u"/Assets/Images/Main/Tree/icon_layer_folder_01.png")) {
        picture->Draw(dc, x, y);
        return;
    }
    // Without the picture, a mark is built from fills: a tab 6 by 2, a body 15 by 11 in the edge
    // colour, and the lighter face one pixel inside it.
    constexpr COLORREF kFill = RGB(240, 196, 92);
    constexpr COLORREF kEdge = RGB(196, 150, 52);
    FillSolid(dc, { x, y, x + 6, y + 2 }, kEdge);
    FillSolid(dc, { x, y + 2, x + 15, y + 13 }, kEdge);
    FillSolid(dc, { x + 1, y + 3, x + 14, y + 12 }, kFill);
}

void DrawDriveMark(HDC dc, const RECT& r, bool selected)
{
    const COLORREF fill = selected ? kDriveMarkSelected : kDriveMark;
    const int w = r.right - r.left, h = r.bottom - r.top;
    // A box with its corners cut, and a light slot across its lower part.
    FillSolid(dc, { r.left + 1, r.top + h / 4, r.right - 1, r.bottom - h / 4 }, fill);
    // One pixel narrower on each side but one taller above and below than the first fill, which
    // leaves the corners cut. At height 16 the first fill spans rows 4 to 12 and this one 3 to 13.
    FillSolid(dc, { r.left + 2, r.top + h / 4 - 1, r.right - 2, r.bottom - h / 4 + 1 }, fill);
    FillSolid(dc, { r.left + 3, r.bottom - h / 4 - 4, r.left + w / 2, r.bottom - h / 4 - 3 }, RGB(255, 255, 255));
}

std::u16string WithoutTrailingSeparators(std::u16string path)
{
    // Stops at one character, so "/" stays and "//" becomes "/", while "/a/b//" becomes "/a/b". An
    // empty path stays empty.
    while (path.size() > 1 && IsPathSeparator(path.back()))
        path.pop_back();
    return path;
}

std::u16string ParentFolder(const std::u16string& path)
{
    // A separator at the end counts as the cut: "/a/b/" gives "/a/b", not "/a". Call
    // WithoutTrailingSeparators first when the real parent is wanted.
    const size_t cut = path.find_last_of(u"/\\");
    if (cut == std::u16string::npos)
        return {};
    return cut == 0 ? u"/" : path.substr(0, cut);
}

std::u16string LastComponent(const std::u16string& path)
{
    // A path that ends in a separator gives an empty name; one without a separator is returned
    // whole.
    const size_t cut = path.find_last_of(u"/\\");
    return cut == std::u16string::npos ? path : path.substr(cut + 1);
}

std::u16string JoinPath(const std::u16string& folder, const std::u16string& name)
{
    // Only the end of folder is looked at. An empty folder gives "/" and the name, and a name that
    // starts with a separator keeps it.
    if (!folder.empty() && IsPathSeparator(folder.back()))
        return folder + name;
    return folder + u"/" + name;
}

bool IsSameOrUnder(const std::u16string& path, const std::u16string& folder)
{
    // An empty folder holds nothing, though it would match as a prefix of any path. The comparison
    // is exact, so letter case and the kind of separator count.
    if (folder.empty() || path.compare(0, folder.size(), folder) != 0)
        return false;
    // The prefix must end at a component: "/a/bc" is not under "/a/b", because the character at
    // index 4 is "c". The size test comes first, so that index is read only when the path is
    // longer.
    return path.size() == folder.size() || IsPathSeparator(folder.back()) || IsPathSeparator(path[folder.size()]);
}

} // namespace viewer
