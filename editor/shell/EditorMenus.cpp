/*
 * Describes the popup menus as constant tables and decides, from plain state passed in, which
 * items appear, which are greyed and which command or statistics index an id stands for. A window
 * takes a table and the matching set of greyed ids, passes both to ShowEditorMenu and maps the id
 * it gets back, for example with EditCommandOfMenu or MainMenuActionOf. Nothing is kept between
 * calls.
 */
#include "EditorMenus.h"

#include "EditCommandIds.h"
#include "account/AccountSettings.h"

namespace editor {
namespace {

constexpr MenuItem kSaveAsMenu[] = {
    { kMenuSave, u"저장" },
    { kMenuSaveAs, u"다른 이름으로 저장" },
    { kMenuSaveCopy, u"사본으로 저장" },
};

// `&` marks the access key; the text after a tab is shown as the shortcut and does not itself make
// that key work.
constexpr MenuItem kWorkspaceMenu[] = {
    { kMenuWorkspaceActualSize, u"원본크기로 보기(&Q)\t" },
    { kMenuWorkspaceFit, u"화면맞춤으로 보기(&U)\t" },
    { 0, nullptr },
    { kMenuWorkspaceCopy, u"복사하기(&C)\tCtrl+C" },
    { kMenuWorkspaceWallpaper, u"바탕화면으로 설정(&G)\tCtrl+G" },
    { kMenuSave, u"저장(&S)\tCtrl+S" },
    { kMenuWorkspaceSaveAs, u"다른 이름으로 저장(&A)\tCtrl+Shift+S" },
    { kMenuSaveCopy, u"사본으로 저장(&Y)" },
    { 0, nullptr },
    { kMenuWorkspaceRemove, u"사진 바구니에서 제외(&2)" },
    { 0, nullptr },
    { kMenuWorkspaceExplorer, u"탐색기로 보기(&C)\t" },
};

constexpr MenuItem kEditTypeMenu[] = {
    { kMenuListAll, u"사진 바구니" },
    { kMenuListEdited, u"편집 중 사진" },
};

// kMenuViewBoth and kMenuWorkspaceRemove are both 32819, so an id means something only together
// with the menu it was chosen from.
constexpr MenuItem kViewModeMenu[] = {
    { kMenuViewEdited, u"편집 사진" },
    { kMenuViewOriginal, u"원본 사진" },
    { kMenuViewBoth, u"원본 : 편집" },
};

constexpr MenuItem kZoomTypeMenu[] = {
    { kMenuFitWidth, u"화면너비에 맞춤(&W)" },
    { kMenuFitHeight, u"화면높이에 맞춤(&H)" },
    { kMenuFitLayout, u"레이아웃 화면에 맞춤(&L)" },
};

// Holds both the sign-in and the sign-out item; MainMenuItems leaves one of them out.
constexpr MenuItem kMainMenu[] = {
    { kMenuLogin, u"Velora 로그인(&O)" },
    { kMenuLogout, u"Velora 로그아웃(&O)" },
    { kMenuOpenViewer, u"Glimmora 열기(&O)" },
    { 0, nullptr },
    { kMenuWallpaper, u"바탕 화면으로 설정(&W)" },
    { kMenuSave, u"저장(&S)\tCtrl+S" },
    { kMenuSaveAs, u"다른 이름으로 저장(&A)\tCtrl+Shift+S" },
    { kMenuSaveCopy, u"사본으로 저장(&Y)" },
    { kMenuPrint, u"인쇄하기(&P)\tCtrl+P" },
    { 0, nullptr },
    { kMenuHelp, u"Glimmora 도움말(&H)\tF1" },
    { 0, nullptr },
    { kMenuExit, u"끝내기(&X)\tAlt+F4" },
};

constexpr MenuItem kLayoutBgMenu[] = {
    { kMenuLayoutActualSize, u"설정 크기로 보기(&S)" },
    { kMenuLayoutFit, u"화면 맞춤으로 보기(&U)" },
    { 0, nullptr },
    { kMenuLayoutSaveAs, u"다른 이름으로 저장(&A)\tCtrl+Shift+S" },
    { 0, nullptr },
    { kMenuLayoutFill, u"사진 채우기(&F)" },
    { kMenuLayoutEmpty, u"사진 비우기(&F)" },
};

constexpr MenuItem kLayoutCellMenu[] = {
    { kMenuCellRemove, u"레이아웃에서 제외(&D)" },
    { 0, nullptr },
    { kMenuCellRotateRight, u"오른쪽으로 회전(&R)\tCtrl+R" },
    { kMenuCellRotateLeft, u"왼쪽으로 회전(&L)\tCtrl+L" },
    { 0, nullptr },
    { kMenuCellRemoveFromBasket, u"사진 바구니에서 제외(&2)" },
};

} // namespace

// The span points at a constant table that lives as long as the program, so callers may keep it.
std::span<const MenuItem> LayoutBgMenuItems()
{
    return kLayoutBgMenu;
}

std::span<const MenuItem> LayoutCellMenuItems()
{
    return kLayoutCellMenu;
}

std::set<UINT> LayoutBgMenuGreyed(bool canSave)
{
    if (canSave)
        return {};
    return { kMenuLayoutSaveAs };
}

std::set<UINT> LayoutCellMenuGreyed(bool cellEmpty)
{
    if (!cellEmpty)
        return {};
    return { kMenuCellRemove, kMenuCellRotateRight, kMenuCellRotateLeft, kMenuCellRemoveFromBasket };
}

std::vector<MenuItem> MainMenuItems(bool signedIn)
{
    std::vector<MenuItem> items;
    for (const MenuItem& item : kMainMenu)
        if (item.id != (signedIn ? kMenuLogin : kMenuLogout))
            items.push_back(item);
    return items;
}

// Help and an unknown id both give edit command 0; only the click index, 19 against -1, tells them
// apart.
MainMenuAction MainMenuActionOf(UINT id)
{
    switch (id) {
    case kMenuOpenViewer: return { 13, kCmdShowViewer };
    case kMenuWallpaper: return { 14, kCmdCreateWallPaper };
    case kMenuSave: return { 15, kCmdSave };
    case kMenuSaveAs: return { 16, kCmdSaveAs };
    case kMenuSaveCopy: return { 17, kCmdCopyAndSaveImage };
    case kMenuPrint: return { 18, kCmdPrint };
    case kMenuHelp: return { 19, 0 };
    case kMenuExit: return { 20, 0 };
    case kMenuLogin: return { 21, 0 };
    case kMenuLogout: return { 22, 0 };
    default: return { -1, 0 };
    }
}

// In collage mode save as stays enabled. Over the basket, no marked photo or three grey save as
// and the copy; exactly one greys just the copy, while save, wallpaper and print stay enabled
// whatever the count.
std::set<UINT> MainMenuGreyed(const MainMenuState& state)
{
    if (state.editWindowCurrent) {
        if (!state.collageMode)
            return {};
        return { kMenuWallpaper, kMenuSave, kMenuSaveCopy, kMenuPrint };
    }
    std::set<UINT> greyed { kMenuSaveCopy };
    if (state.markedPhotos != 1)
        greyed.insert(kMenuSaveAs);
    return greyed;
}

std::span<const MenuItem> EditTypeMenuItems()
{
    return kEditTypeMenu;
}

std::span<const MenuItem> ViewModeMenuItems()
{
    return kViewModeMenu;
}

std::span<const MenuItem> ZoomTypeMenuItems()
{
    return kZoomTypeMenu;
}

// The text comes back as stored, with its `&` and tab part. Separators have no text, so id 0 gives
// an empty string.
std::u16string MenuItemText(std::span<const MenuItem> items, UINT id)
{
    for (const MenuItem& item : items)
        if (item.id == id && item.text)
            return item.text;
    return {};
}

std::set<UINT> EditTypeMenuGreyed(bool anyModified)
{
    if (anyModified)
        return {};
    return { kMenuListEdited };
}

std::span<const MenuItem> SaveAsMenuItems()
{
    return kSaveAsMenu;
}

std::span<const MenuItem> WorkspaceMenuItems()
{
    return kWorkspaceMenu;
}

std::set<UINT> SaveAsMenuGreyed(const MenuState& state)
{
    std::set<UINT> greyed;
    // None marked leaves save as enabled here, unlike in MainMenuGreyed over the basket, where 0
    // greys it.
    if (state.markedPhotos > 1)
        greyed.insert(kMenuSaveAs);
    if (!state.editWindowCurrent || state.cloudPhoto)
        greyed.insert(kMenuSaveCopy);
    return greyed;
}

std::set<UINT> WorkspaceMenuGreyed(const MenuState& state)
{
    if (!state.cloudPhoto)
        return {};
    return { kMenuSaveCopy, kMenuWorkspaceWallpaper, kMenuWorkspaceExplorer };
}

// The numbers follow the menu's order without its separators and go on where MainMenuActionOf ends
// at 22, so the two menus' clicks stay distinct under one kind.
int WorkspaceMenuClickIndex(UINT id)
{
    switch (id) {
    case kMenuWorkspaceActualSize: return 23;
    case kMenuWorkspaceFit: return 24;
    case kMenuWorkspaceCopy: return 25;
    case kMenuWorkspaceWallpaper: return 26;
    case kMenuSave: return 27;
    case kMenuWorkspaceSaveAs: return 28;
    case kMenuSaveCopy: return 29;
    case kMenuWorkspaceRemove: return 30;
    case kMenuWorkspaceExplorer: return 31;
    default: return -1;
    }
}

// Both save-as ids lead to one command. An id not listed, such as kMenuWorkspaceRemove, gives 0
// and so stands for no edit command.
int EditCommandOfMenu(UINT command)
{
    switch (command) {
    case kMenuSave: return kCmdSave;
    case kMenuSaveAs:
    case kMenuWorkspaceSaveAs: return kCmdSaveAs;
    case kMenuSaveCopy: return kCmdCopyAndSaveImage;
    case kMenuWorkspaceWallpaper: return kCmdCreateWallPaper;
    case kMenuWorkspaceExplorer: return kCmdOpenExplorer;
    default: return 0;
    }
}

// Returns only after the menu is closed. TPM_RETURNCMD makes the choice the return value instead
// of a WM_COMMAND to the owner; 0 covers both a dismissed menu and one that could not be made.
UINT ShowEditorMenu(HWND owner, std::span<const MenuItem> items, const std::set<UINT>& greyed, POINT screen, UINT flags,
    UINT radio)
{
    HMENU menu = CreatePopupMenu();
    if (!menu)
        return 0;
    for (const MenuItem& item : items) {
        if (item.id == 0)
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        else
            AppendMenuW(menu, MF_STRING | (greyed.count(item.id) ? MF_GRAYED : 0), item.id, item.text);
    }
    // First, last and checked item are the same id, so the mark is set on that one alone; the menu
    // is new, so no other item has a mark to clear.
    if (radio)
        CheckMenuRadioItem(menu, radio, radio, radio, MF_BYCOMMAND);
    const UINT chosen = UINT(TrackPopupMenu(menu, flags | TPM_RETURNCMD, screen.x, screen.y, 0, owner, nullptr));
    DestroyMenu(menu);
    return chosen;
}

std::u16string HelpPageAddress()
{
    return account::settings::HelpPageAddress();
}

} // namespace editor
