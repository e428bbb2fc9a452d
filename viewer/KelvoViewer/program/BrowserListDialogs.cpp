/*
 * Hands the thumbnail lists two modal dialogs as static callbacks, so the list code needs no
 * dialog classes; removal sets both back to null.
 */
#include "BrowserListDialogs.h"

#include "dialogs/xaml/CDlgRename.h"
#include "dialogs/xaml/CZPDlgLoss.h"
#include "thumbs/browser/BatchTransform.h"
#include "thumbs/lists/CThumbList.h"

namespace viewer {

void InstallBrowserListDialogs()
{
    BatchTransform::SetLossConfirm([](HWND owner, int& dontShowAgain) {
        CZPDlgLoss dialog;
        const INT_PTR answer = dialog.DoModal(owner);
        // Read whatever the answer, so the choice counts even when the warning is declined.
        dontShowAgain = dialog.GetCheck();
        return answer == IDOK ? 1 : 2;
    });
    CThumbList::SetRenameDialog([](HWND owner, const std::u16string& oldName, std::u16string& newName) {
        suite::CDlgRename dialog;
        dialog.SetName(oldName);
        if (dialog.DoModal(owner) != IDOK)
            return false;
        // On cancel newName is left untouched.
        newName = dialog.GetName();
        return true;
    });
}

void RemoveBrowserListDialogs()
{
    BatchTransform::SetLossConfirm(nullptr);
    CThumbList::SetRenameDialog(nullptr);
}

} // namespace viewer
