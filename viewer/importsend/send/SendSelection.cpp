/*
 * Turns the viewer's current state into a list of photo paths and ties the send commands to
 * exporters. A command's handler first collects the paths from the browser list, its folder or the
 * shown image, and stops there when the collecting returns 0, since the user has by then been told
 * or has declined. Otherwise it makes a fresh exporter and hands both to SendPhotos.
 * InstallSendCommands registers the handlers and RemoveSendCommands clears them.
 */
#include "importsend/send/SendSelection.h"

#include "core/app/CViewerApplication.h"
#include "core/control/CViewerControl.h"
#include "core/model/CViewerModel.h"
#include "core/view/CViewerView.h"
#include "core/view/CViewerWndBase.h"
#include "suitelists/ContentPath.h"
#include "core/view/IBrowsePanes.h"
#include "core/view/IBrowserWnd.h"
#include "core/view/IImageViewContent.h"
#include "core/view/IMainFrame.h"
#include "core/view/ViewerWindowTypes.h"
#include "content/folders/CZPFolder.h"
#include "dialogs/xaml/DialogMessages.h"
#include "importsend/dialogs/ImportDialogKit.h"
#include "importsend/engine/ImportFolders.h"
#include "importsend/send/CBlogExport.h"
#include "importsend/send/CMAPIExport.h"

#include "shlwapi.h"

namespace viewer {

using namespace common;

using namespace content;

using namespace suitelists;

namespace importsend {

namespace {

// Adds the content's path only if it is a photo whose file exists; anything else, null included,
// is passed over without a message, so callers judge by whether the list stayed empty.
void AddExistingPhoto(PathList& paths, IZPContentBase* content)
{
    if (!content || content->GetKind() != kKindPhoto)
        return;
    const std::u16string path = NativeSeparators(ContentFullPath(content));
    if (!path.empty() && PathFileExistsW(path.c_str()))
        paths.push_back(path);
}

// Nothing the command could send: the user is told rather than left with no answer.
int NothingToSend(HWND owner)
{
    AskDialogQuestion(owner, ImportText(u"DAYVO_NO_SELECTED"), ImportText(u"DLG_TITLE"), MB_OK);
    return 0;
}

} // namespace

int CollectListPhotos(IBaseList& list, HWND owner, PathList& paths, bool wholeFolder)
{
    if (!wholeFolder) {
        for (const auto& content : list.GetSelectedContents())
            AddExistingPhoto(paths, content.Get());
        // A selection, once there is one, is final. One photo and two folders send the one photo;
        // two folders alone have a count of 2 and no paths, so the user is told and the whole
        // folder is not offered.
        if (!paths.empty() || list.GetSelectedCount() > 0)
            return paths.empty() ? NothingToSend(owner) : 1;
    }
    // Nothing selected: the whole folder only when the user says so.
    ContentRefPtr<CZPFolder> folder = list.GetCurrentFolder();
    if (!folder)
        return NothingToSend(owner);
    // Gathered apart from `paths`, so the question can give the number of photos that would really
    // go, and a refusal leaves the caller's list as it was.
    PathList all;
    for (int32_t i = 0; i < folder->GetCount(); ++i)
        AddExistingPhoto(all, folder->GetAt(i).Get());
    if (all.empty())
        return NothingToSend(owner);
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
    // A negative type means no current window and must not be used for the lookup.
    CViewerWndBase* window = type >= 0 ? view.GetViewerWnd(type, 0) : nullptr;
    if (!window)
        return NothingToSend(owner);
    if (type == kWndBrowser) {
        IBrowserWnd* browser = window->AsBrowser();
        IBaseList* list = browser ? browser->GetListObject() : nullptr;
        // With the keyboard in the folder tree the folder is what the user means.
        const IBrowsePanes* panes = GetBrowsePanes();
        const HWND tree = panes ? panes->GetCurrentTreeWindow() : nullptr;
        // The test for a null `tree` comes first because GetFocus can return null too, and two
        // nulls would otherwise count as the keyboard being in the tree.
        return list ? CollectListPhotos(*list, owner, paths, tree && GetFocus() == tree) : NothingToSend(owner);
    }
    IImageViewContent* content = window->GetImageViewContent();
    const std::u16string shown = content ? NativeSeparators(content->GetCurrentFilePath()) : std::u16string();
    if (shown.empty() || !PathFileExistsW(shown.c_str()))
        return NothingToSend(owner);
    paths.push_back(shown);
    return 1;
}

namespace {

// Collects the photos and runs the exporter the command makes over them.
template <typename MakeExporter>
CViewerControl::DialogHandler SendWith(MakeExporter make)
{
    // `make` is captured by value because the handler outlives this call. The exporter is made
    // only once there are photos to send and ends with the handler, which is also when the blog
    // exporter removes its temporary copies.
    return [make](CViewerView& view) {
        HWND owner = view.GetMainFrameHwnd();
        PathList paths;
        if (!CollectSelectedPhotos(view, owner, paths))
            return;
        auto exporter = make();
        SendPhotos(*exporter, owner, paths);
    };
}

// The settings belong to the model and are only borrowed here. The result is null without an
// application or a model, which CBlogExport accepts.
CZPRegData* ViewerSettings()
{
    CViewerApplication* app = CViewerApplication::GetInstance();
    CViewerModel* model = app ? app->GetViewerModel() : nullptr;
    return model ? &model->GetSettings() : nullptr;
}

// The commands RemoveSendCommands clears. The web mail is among them although InstallSendCommands
// sets no handler for it.
constexpr CViewerControl::DialogCommand kSendCommands[]
    = { CViewerControl::DialogCommand::SendBlog, CViewerControl::DialogCommand::SendVeloraMail,
          CViewerControl::DialogCommand::SendDefaultMail };

} // namespace

void InstallSendCommands()
{
    CViewerControl::SetDialogHandler(CViewerControl::DialogCommand::SendBlog, SendWith([] {
        // The settings are looked up each time the command runs, not when it is installed.
        return std::make_unique<CBlogExport>(ViewerSettings(), std::make_unique<CDayvoExport>());
    }));
    // The web mail is not offered: the portal takes no compose hand-off from the viewer, so it
    // could only log the user in and then send nothing.
    CViewerControl::SetDialogHandler(
        CViewerControl::DialogCommand::SendDefaultMail, SendWith([] { return std::make_unique<CMAPIExport>(); }));
}

void RemoveSendCommands()
{
    for (CViewerControl::DialogCommand command : kSendCommands)
        CViewerControl::SetDialogHandler(command, {});
}

} // namespace importsend

} // namespace viewer
