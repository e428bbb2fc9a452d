#include "importsend/dialogs/ViewerImport.h"

#include "core/control/CViewerControl.h"
#include "core/view/CViewerView.h"
#include "core/app/CViewerApplication.h"
#include "core/model/CViewerModel.h"
#include "core/view/IMainFrame.h"
#include "content/folders/CZPFolder.h"
#include "content/folders/ContentManager.h"
#include "importsend/dialogs/CImportMainDlg.h"
#include "importsend/engine/CImportEngine.h"
#include "importsend/engine/ImportFolders.h"

namespace viewer {

using namespace content;

namespace importsend {

namespace {

// The folder shown in the browser, at most 519 characters as the dialog's buffer holds.
std::u16string ShownFolder()
{
    constexpr size_t kMaxChars = 519;
    CViewerApplication* app = CViewerApplication::GetInstance();
    CViewerModel* model = app ? app->GetViewerModel() : nullptr;
    ContentManager::FolderHolder folder = model ? model->GetContentManager().GetCurrentFolder() : nullptr;
    if (!folder || !folder->GetPath())
        return {};
    const std::u16string path = NativeSeparators(folder->GetPath());
    return path.size() > kMaxChars ? std::u16string() : path;
}

} // namespace

int RunImportDialog(const std::u16string& source, HWND owner, std::u16string& target)
{
    CImportMainDlg dialog(CImportEngine::GetInstance());
    dialog.SetSourceFolder(source);
    dialog.DoModal(owner);
    target = dialog.GetTargetFolder();
    return dialog.GetResult();
}

void InstallImportCommand()
{
    CViewerControl::SetDialogHandler(CViewerControl::DialogCommand::ImportPhoto, [](CViewerView& view) {
        std::u16string target;
        if (RunImportDialog(ShownFolder(), GetActiveWindow(), target) != 1)
            return;
        if (IMainFrame* frame = view.GetMainFrame())
            frame->OpenImportedFolder(target);
    });
}

void RemoveImportCommand()
{
    CViewerControl::SetDialogHandler(CViewerControl::DialogCommand::ImportPhoto, {});
}

} // namespace importsend

} // namespace viewer
