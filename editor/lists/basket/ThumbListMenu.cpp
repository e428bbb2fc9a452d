/*
 * Builds the context menu from one static table and turns a chosen id into an edit command.
 * BuildThumbListMenu walks the table in order and disables the ids that ThumbListMenuGreyed
 * derives from the state, so the order on screen is the table's. ThumbListMenuCommand keeps its
 * own mapping, so a new item needs an entry in both.
 */
#include "lists/basket/ThumbListMenu.h"

#include "EditCommandIds.h"
#include "winuser.h"

namespace editorlists {

namespace {

constexpr ThumbMenuItem kItems[] = {
    { 32776, u"개별사진 편집하기(&I)" },
    { 0, nullptr },
    { 32785, u"복사하기(&C)\tCtrl+C" },
    { 32786, u"지정경로로 복사(&O)\tAlt+C" },
    { 32820, u"저장(&S)\tCtrl+S" },
    { 32787, u"다른 이름으로 저장(&A)\tCtrl+Shift+S" },
    { 32940, u"사본으로 저장(&Y)" },
    { 32788, u"바탕 화면으로 설정(&G)\tCtrl+G" },
    { 0, nullptr },
    { 32815, u"사진 바구니에서 제외(&2)" },
    { 0, nullptr },
    { 32791, u"탐색기로 보기(&Z)" },
};

} // namespace

std::span<const ThumbMenuItem> ThumbListMenuItems()
{
    return kItems;
}

std::set<UINT> ThumbListMenuGreyed(const ThumbMenuState& state)
{
    // The rules add up: two marked photos, none in the cloud, with the basket current grey 32787
    // and 32940 and leave the rest enabled.
    std::set<UINT> greyed;
    // A cloud photo is no file of this computer to copy, show or put on the desktop.
    if (state.anyCloud)
        greyed.insert({ 32788, 32791, 32785, 32786 });
    if (state.marked > 1)
        greyed.insert(32787);
    if (state.basketCurrent)
        greyed.insert(32940);
    return greyed;
}

int ThumbListMenuCommand(UINT id)
{
    switch (id) {
    case 32776: return editor::kCmdShowEdit;
    case 32785: return editor::kCmdCopyFiles;
    case 32786: return editor::kCmdCopyTarget;
    case 32820: return editor::kCmdSave;
    case 32787: return editor::kCmdSaveAs;
    case 32940: return editor::kCmdCopyAndSaveImage;
    case 32788: return editor::kCmdCreateWallPaper;
    case 32815: return editor::kCmdRemoveSelectedThumb;
    case 32791: return editor::kCmdOpenExplorer;
    // A separator's id 0 and an id without a command both end here, so callers can treat 0 as
    // nothing to run.
    default: return 0;
    }
}

HMENU BuildThumbListMenu(const ThumbMenuState& state)
{
    HMENU menu = CreatePopupMenu();
    const std::set<UINT> greyed = ThumbListMenuGreyed(state);
    for (const ThumbMenuItem& item : ThumbListMenuItems()) {
        if (item.id == 0)
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        else
            AppendMenuW(menu, MF_STRING | (greyed.count(item.id) ? MF_GRAYED : 0), item.id, item.text);
    }
    return menu;
}

} // namespace editorlists
