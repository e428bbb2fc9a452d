#include "EditorMenus.h"

#include "EditCommandIds.h"

namespace editor {
namespace {

constexpr MenuItem kSaveAsMenu[] = {
    { kMenuSave, u"저장" },
    { kMenuSaveAs, u"다른 이름으로 저장" },
    { kMenuSaveCopy, u"사본으로 저장" },
};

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

} // namespace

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

UINT ShowEditorMenu(HWND owner, std::span<const MenuItem> items, const std::set<UINT>& greyed, POINT screen, UINT flags)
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
    const UINT chosen = UINT(TrackPopupMenu(menu, flags | TPM_RETURNCMD, screen.x, screen.y, 0, owner, nullptr));
    DestroyMenu(menu);
    return chosen;
}

} // namespace editor
