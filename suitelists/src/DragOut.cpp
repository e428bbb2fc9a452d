/*
 * Carries files out of a folder view by OLE drag and drop, and reads the files of a dropped data
 * object. ComposeDragImage draws the first selected items as a small stack and has DrawCountBadge
 * put the size of the selection on it. DragFilesOut wraps paths in a CF_HDROP data object,
 * attaches an image if it is given one, and returns when the drag has ended. DroppedFiles goes the
 * other way, from data object to paths. Data that cannot be built or read gives DROPEFFECT_NONE or
 * an empty list.
 */
#include "suitelists/DragOut.h"

#include "suitelists/CFolderView.h"
#include "suitelists/CThumbView.h"

#include "common/dragdrop/CDragSourceHelper.h"
#include "common/dragdrop/CIDataObject.h"
#include "common/dragdrop/CIDropSource.h"
#include "gdiplus.h"
#include "ole2.h"
#include "userdropfiles.h"
#include "win32/ComPtr.h"
#include "winmem.h"
#include "wingdi.h"
#include "winuser.h"
#include "xamlui/ZipManager.h"

#include <string>

using namespace common;

namespace suitelists {

namespace {

constexpr LPCWSTR kBadgeLeft = u"/Assets/Images/Main/DragAndDrop/bg_number_l_01.png";
constexpr LPCWSTR kBadgeMiddle = u"/Assets/Images/Main/DragAndDrop/bg_number_m_01.png";
constexpr LPCWSTR kBadgeRight = u"/Assets/Images/Main/DragAndDrop/bg_number_r_01.png";

// While the stored loop is empty, DragFilesOut uses DoDragDrop.
DragLoop& InstalledLoop()
{
    static DragLoop loop;
    return loop;
}

} // namespace

// Centres the badge on `around`; its width grows by 11 px for each digit. With end pieces of 8 px
// and a count of 12 it is 8 + 8 + 6 + 22 = 44 px wide, so in a rectangle from 0 to 100 it runs
// from 28 to 72. A badge larger than `around` sticks out on both sides.
RECT CountBadgeRect(const RECT& around, int count, int leftWidth, int rightWidth)
{
    const int digits = static_cast<int>(std::to_string(count).size());
    const int width = leftWidth + rightWidth + 3 + 3 + 11 * digits;
    const int x = around.left + ((around.right - around.left) - width) / 2;
    const int y = around.top + ((around.bottom - around.top) - kCountBadgeHeight) / 2;
    return { x, y, x + width, y + kCountBadgeHeight };
}

// Needs all three images: if one is missing, the number is left out as well.
void DrawCountBadge(HDC dc, const RECT& around, int count)
{
    XamlUi::ZipManager* zip = XamlUi::ZipManager::GetInstance();
    Gdiplus::Image* left = zip ? zip->GetImage(kBadgeLeft) : nullptr;
    Gdiplus::Image* middle = zip ? zip->GetImage(kBadgeMiddle) : nullptr;
    Gdiplus::Image* right = zip ? zip->GetImage(kBadgeRight) : nullptr;
    if (!left || !middle || !right)
        return;
    const int leftWidth = static_cast<int>(left->GetWidth());
    const int rightWidth = static_cast<int>(right->GetWidth());
    RECT badge = CountBadgeRect(around, count, leftWidth, rightWidth);
    const int height = badge.bottom - badge.top;
    Gdiplus::Graphics graphics(dc);
    graphics.DrawImage(left, static_cast<int>(badge.left), static_cast<int>(badge.top), leftWidth, height);
    // The end pieces keep their width and the middle is stretched over the rest, 28 px in the case
    // of 44 px with two ends of 8.
    graphics.DrawImage(middle, static_cast<int>(badge.left) + leftWidth, static_cast<int>(badge.top),
        static_cast<int>(badge.right - badge.left) - leftWidth - rightWidth, height);
    graphics.DrawImage(right, static_cast<int>(badge.right) - rightWidth, static_cast<int>(badge.top), rightWidth, height);
    const std::string digits = std::to_string(count);
    const std::u16string text(digits.begin(), digits.end());
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF oldColour = SetTextColor(dc, RGB(255, 255, 255));
    DrawTextW(dc, text.c_str(), -1, &badge, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    SetTextColor(dc, oldColour);
    SetBkMode(dc, oldMode);
}

// The up-folder entry is never drawn or counted. `drawnCount` is set even when nothing qualifies
// and the result is empty; otherwise the caller owns the returned bitmap.
GdiObject<HBITMAP> ComposeDragImage(HWND window, const CFolderView& view, int* drawnCount)
{
    std::vector<CBaseLocalView*> items;
    int selected = 0;
    for (int i = view.GetFirstSelected(); i >= 0; i = view.GetNextSelected(i)) {
        CBaseLocalView* item = view.GetItem(i);
        if (!item || item->GetViewType() == kViewUpFolder)
            continue;
        // Counted past kMaxDragPictures too, because the badge shows the whole selection and not
        // just the pictures drawn.
        ++selected;
        if (static_cast<int>(items.size()) < kMaxDragPictures)
            items.push_back(item);
    }
    if (drawnCount)
        *drawnCount = static_cast<int>(items.size());
    if (items.empty())
        return {};
    HDC screen = ::GetDC(window);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, kDragImageRect.right, kDragImageRect.bottom);
    ::ReleaseDC(window, screen);
    const HGDIOBJ old = SelectObject(memory, bitmap);
    HBRUSH key = CreateSolidBrush(kDragImageKey);
    FillRect(memory, &kDragImageRect, key);
    DeleteObject(key);
    // Last to first, each one 3 px further right and higher, so the first lies on top.
    const int n = static_cast<int>(items.size());
    // Ends up as the rectangle of the first item, which is drawn last and carries the badge. With
    // three items the offsets are (3, 6), (6, 3) and (9, 0).
    RECT last {};
    for (int k = 0; k < n; ++k) {
        CBaseLocalView* item = items[static_cast<size_t>(n - 1 - k)];
        last = item->DrawDragImage(memory, kDragThumbRect, 3 + 3 * k, 3 * (n - 1) - 3 * k);
    }
    if (n > 1)
        DrawCountBadge(memory, last, selected);
    // The bitmap has to leave the memory DC before it is handed out: GDI does not let a bitmap be
    // selected into two DCs at once.
    SelectObject(memory, old);
    DeleteDC(memory);
    return GdiObject<HBITMAP>(bitmap);
}

void SetDragLoopForTests(DragLoop loop)
{
    InstalledLoop() = std::move(loop);
}

// Blocks until the drag ends and returns the effect of the drop. Empty paths are dropped first; if
// none remain, no drag starts and the result is DROPEFFECT_NONE.
DWORD DragFilesOut(
    const std::vector<std::u16string>& paths, DWORD okEffects, HBITMAP image, POINT hotSpot, COLORREF imageKey)
{
    std::vector<std::u16string> files;
    for (const std::u16string& path : paths)
        if (!path.empty())
            files.push_back(path);
    if (files.empty())
        return DROPEFFECT_NONE;
    HGLOBAL block = user::MakeDropFiles(files);
    if (!block)
        return DROPEFFECT_NONE;
    ComPtr<CIDropSource> source(new CIDropSource);
    ComPtr<CIDataObject> data(new CIDataObject(source.Get()));
    FORMATETC format { CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL };
    STGMEDIUM medium {};
    medium.tymed = TYMED_HGLOBAL;
    medium.hGlobal = block;
    // Taken over by the data object only when it accepts it.
    if (FAILED(data->SetData(&format, &medium, TRUE))) {
        GlobalFree(block);
        return DROPEFFECT_NONE;
    }
    DWORD effect = DROPEFFECT_NONE;
    CDragSourceHelper helper;
    if (image)
        helper.InitializeFromBitmap(image, hotSpot, data.Get(), imageKey);
    // An installed loop replaces the system's and its result is returned as it is. With DoDragDrop
    // the effect counts only after a real drop; a cancelled drag is reset to DROPEFFECT_NONE,
    // whatever was written to `effect` on the way.
    if (const DragLoop& loop = InstalledLoop())
        effect = loop(data.Get(), okEffects);
    else if (DoDragDrop(data.Get(), source.Get(), okEffects, &effect) != DRAGDROP_S_DROP)
        effect = DROPEFFECT_NONE;
    return effect;
}

std::vector<std::u16string> DroppedFiles(IDataObject* data)
{
    if (!data)
        return {};
    FORMATETC format { CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL };
    STGMEDIUM medium {};
    if (data->GetData(&format, &medium) != S_OK)
        return {};
    // The names are copied out before the medium is released, as the block may be gone afterwards.
    std::vector<std::u16string> files = user::ReadDropFiles(medium.hGlobal);
    ReleaseStgMedium(&medium);
    return files;
}

} // namespace suitelists
