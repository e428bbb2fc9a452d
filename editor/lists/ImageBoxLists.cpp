/*
 * Connects the photo lists to the rest of the editor: it installs the factories for the lists and
 * the basket window, and the handler that carries out list commands. They all work on the one
 * shared photo set, fetched at the time of the call.
 */
#include "lists/ImageBoxLists.h"

#include "lists/basket/CImageListEditWnd.h"
#include "lists/edit/CEditToolThumbList.h"
#include "lists/edit/CLayoutThumbList.h"

#include "UIInterfaceMgr.h"

namespace editorlists {

int HandleListCommand(int id, int argument)
{
    return HandleListCommand(id, argument, *CThumbListSyncMgr::GetInstance());
}

// Takes the set as a parameter, so a caller can run commands on one other than the shared set.
// Returns 0 when a command is unknown or has nothing to act on.
int HandleListCommand(int id, int argument, CThumbListSyncMgr& set)
{
    CThumbListSyncMgr* sync = &set;
    editor::IBaseThumbList* list = editor::UIInterfaceMgr::GetBaseThumbList();
    switch (id) {
    case editor::kCmdRemoveSelectedThumb: {
        std::vector<std::u16string> paths;
        // There may be no current list; the paths then stay empty and the command returns 0.
        if (list)
            list->GetSelectedPaths(paths);
        return paths.empty() ? 0 : sync->RemoveFiles(paths);
    }
    case editor::kCmdRemoveAllThumb: sync->RemoveAll(); return 1;
    case editor::kCmdShowEditList:
        if (!CImageListEditWnd::Current())
            return 0;
        CImageListEditWnd::Current()->ShowArea(editor::UIInterfaceMgr::kBasketWindowId);
        return 1;
    case editor::kCmdShowEdit:
        if (!CImageListEditWnd::Current())
            return 0;
        CImageListEditWnd::Current()->RunCommand(CEditThumbList::kEditEachCommand);
        return 1;
    // Only argument 1 limits the list to edited photos; any other value shows all of them.
    case editor::kCmdShowEditedImage: sync->SetMode(argument == 1 ? kModeEditedOnly : kModeAllPhotos); return 1;
    default: return 0;
    }
}

void InstallImageBoxLists()
{
    // Each start of the program reads the set afresh (tests start it many times in one process).
    CThumbListSyncMgr::DestroyInstance();
    // The first GetInstance after the destruction yields the new set, which is loaded before any
    // factory can hand it to a list.
    CThumbListSyncMgr::GetInstance()->Reload();
    editor::UIInterfaceMgr::SetImageBoxListFactory([](int kind) -> std::unique_ptr<editor::IImageBoxList> {
        if (kind == editor::IImageBoxList::kEditToolList)
            return std::make_unique<CEditToolThumbList>(*CThumbListSyncMgr::GetInstance());
        if (kind == editor::IImageBoxList::kLayoutList)
            return std::make_unique<CLayoutThumbList>(*CThumbListSyncMgr::GetInstance());
        // Other kinds have no list here, so the caller must expect null.
        return nullptr;
    });
    editor::UIInterfaceMgr::SetBasketWindowFactory([]() -> std::unique_ptr<editor::IBasketWindow> {
        return std::make_unique<CImageListEditWnd>(*CThumbListSyncMgr::GetInstance());
    });
    // HandleListCommand is overloaded; the lambda picks the two-argument form, which looks up the
    // shared set for each command.
    editor::UIInterfaceMgr::SetListCommandHandler([](int id, int argument) { return HandleListCommand(id, argument); });
}

} // namespace editorlists
