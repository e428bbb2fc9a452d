/*
 * Puts the program's optional parts in place through process-wide setters and install functions,
 * and takes them back at the end. Installing builds one ViewerProgramHooks value step by step and
 * hands it over whole, while dialogs, import and send commands are joined by their own install
 * calls. Removal mostly passes null or empty values to the same setters.
 */
#include "ProgramServices.h"

#include "AccountServices.h"
#include "CViewerProgram.h"
#include "core/control/CViewerControl.h"
#include "DefaultViewerQuestion.h"
#include "PhotoRecords.h"
#include "core/app/ViewerStartup.h"
#include "common/settings/CZPRegData.h"
#include "dialogs/batch/ViewerBatchChange.h"
#include "core/formats/CImageFormatList.h"
#include "core/formats/DesktopAssociations.h"
#include "dialogs/print/CCmdPhotoPrint.h"
#include "core/util/UpdateCheck.h"
#include "dialogs/xaml/ViewerDialogCommands.h"
#include "importsend/dialogs/ViewerImport.h"
#include "importsend/send/SendSelection.h"

#include <memory>

namespace viewer {

using namespace common;

void InstallProgramServices()
{
    SetUpdateCheck(std::make_unique<ThrottledUpdateCheck>(MakeAccountUpdateService()));
    InstallAccountServices();
    InstallDesktopIntegration();
    ViewerProgramHooks hooks;
    hooks.registerAssociations = [] { CImageFormatList::GetInstance().ApplyAll(); };
    // Takes the hooks while they are still local. They are moved away by SetViewerProgramHooks
    // below, so a hook filled in after that call would never reach the viewer.
    JoinDefaultViewerQuestion(hooks);
    hooks.runImport = importsend::RunImportDialog;
    SetViewerProgramHooks(std::move(hooks));
    InstallViewerPhotoPrint();
    InstallViewerBatchChange();
    InstallViewerDialogCommands();
    InstallPhotoRecords();
    importsend::InstallImportCommand();
    importsend::InstallSendCommands();
}

void RemoveProgramServices()
{
    RemoveAccountServices();
    importsend::RemoveSendCommands();
    importsend::RemoveImportCommand();
    RemovePhotoRecords();
    CViewerControl::SetPhotoPrintHandler({});
    using Command = CViewerControl::DialogCommand;
    // Each command is cleared by its own call with an empty handler, so a dialog command missing
    // from this list is not cleared by the loop.
    for (auto command : { Command::Settings, Command::Wallpaper, Command::ChangeAll, Command::Rename, Command::SaveAs,
             Command::ChangeAllFormat, Command::ChangeAllSize })
        CViewerControl::SetDialogHandler(command, {});
    SetViewerProgramHooks({});
    CZPRegData::SetShellContextMirror(nullptr);
    SetUpdateCheck(nullptr);
}

} // namespace viewer
