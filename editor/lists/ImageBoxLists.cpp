#include "lists/ImageBoxLists.h"

#include "lists/edit/CEditToolThumbList.h"

#include "UIInterfaceMgr.h"

namespace editorlists {

void InstallImageBoxLists()
{
    // Each start of the program reads the set afresh (tests start it many times in one process).
    CThumbListSyncMgr::DestroyInstance();
    CThumbListSyncMgr::GetInstance()->Reload();
    editor::UIInterfaceMgr::SetImageBoxListFactory([](int kind) -> std::unique_ptr<editor::IImageBoxList> {
        if (kind != editor::IImageBoxList::kEditToolList)
            return nullptr;
        return std::make_unique<CEditToolThumbList>(*CThumbListSyncMgr::GetInstance());
    });
}

} // namespace editorlists
