/*
 * Runs one send in a fixed order: the target's own check, the login if it needs one, then the
 * export on the same path list, which the check may have changed.
 */
#include "importsend/send/IExporterBase.h"

#include "core/login/LoginSharing.h"
#include "dialogs/xaml/DialogMessages.h"
#include "importsend/dialogs/ImportDialogKit.h"

namespace viewer {

namespace importsend {

int SendPhotos(IExporterBase& exporter, HWND owner, PathList& paths)
{
    if (!exporter.CanExport(owner, paths))
        return 0;
    if (exporter.NeedsLogin()) {
        ILoginManager& login = GetLoginManager();
        if (!login.IsSignedIn())
            login.Login(owner);
        // Asked again because nothing is taken from the Login call itself: a cancelled login shows
        // here as still signed out.
        if (!login.IsSignedIn()) {
            AskDialogQuestion(owner, ImportText(u"NEED_LOGIN_TO_SEND"), ImportText(u"DLG_TITLE"), MB_OK);
            return 0;
        }
    }
    return exporter.Export(owner, paths);
}

} // namespace importsend

} // namespace viewer
