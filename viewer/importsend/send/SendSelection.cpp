#include "importsend/send/SendSelection.h"

#include "CViewerControl.h"
#include "CViewerView.h"
#include "CViewerWndBase.h"
#include "ContentPath.h"
#include "IBrowserWnd.h"
#include "IImageViewContent.h"
#include "IMainFrame.h"
#include "ViewerWindowTypes.h"
#include "content/folders/CZPFolder.h"
#include "dialogs/xaml/DialogMessages.h"
#include "importsend/dialogs/ImportDialogKit.h"
#include "importsend/engine/ImportFolders.h"
#include "importsend/send/CMAPIExport.h"

#include "shlwapi.h"

namespace importsend {

namespace {

void AddExistingPhoto(PathList& paths, IZPContentBase* content)
{
    if (!content || content->GetKind() != kKindPhoto)
        return;
    const std::u16string path = NativeSeparators(ContentFullPath(content));
    if (!path.empty() && PathFileExistsW(path.c_str()))
        paths.push_back(path);
}

} // namespace

int CollectListPhotos(IBaseList& list, HWND owner, PathList& paths)
{
    for (const auto& content : list.GetSelectedContents())
        AddExistingPhoto(paths, content.Get());
    if (!paths.empty() || list.GetSelectedCount() > 0)
        return paths.empty() ? 0 : 1;
    // Nothing selected: the whole folder only when the user says so.
    ContentRefPtr<CZPFolder> folder = list.GetCurrentFolder();
    if (!folder)
        return 0;
    PathList all;
    for (int32_t i = 0; i < folder->GetCount(); ++i)
        AddExistingPhoto(all, folder->GetAt(i).Get());
    if (all.empty())
        return 0;
    const int count = static_cast<int>(all.size());
    if (AskDialogQuestion(owner, FormatImportText(u"SEND_ALL_PHOTOS", {}, { count }), ImportText(u"DLG_TITLE"),
            MB_YESNO)
        != IDYES)
        return 0;
    paths = std::move(all);
    return 1;
}

int CollectSelectedPhotos(CViewerView& view, HWND owner, PathList& paths)
{
    const int type = view.GetCurrentWndType();
    CViewerWndBase* window = type >= 0 ? view.GetViewerWnd(type, 0) : nullptr;
    if (!window)
        return 0;
    if (type == kWndBrowser) {
        IBrowserWnd* browser = window->AsBrowser();
        IBaseList* list = browser ? browser->GetListObject() : nullptr;
        return list ? CollectListPhotos(*list, owner, paths) : 0;
    }
    IImageViewContent* content = window->GetImageViewContent();
    const std::u16string shown = content ? NativeSeparators(content->GetCurrentFilePath()) : std::u16string();
    if (shown.empty() || !PathFileExistsW(shown.c_str()))
        return 0;
    paths.push_back(shown);
    return 1;
}

void InstallSendCommands()
{
    CViewerControl::SetDialogHandler(CViewerControl::DialogCommand::SendDefaultMail, [](CViewerView& view) {
        HWND owner = view.GetMainFrameHwnd();
        PathList paths;
        if (!CollectSelectedPhotos(view, owner, paths))
            return;
        CMAPIExport exporter;
        SendPhotos(exporter, owner, paths);
    });
}

void RemoveSendCommands()
{
    CViewerControl::SetDialogHandler(CViewerControl::DialogCommand::SendDefaultMail, {});
}

} // namespace importsend
