/*
 * Runs the password dialog for archives and plugs it into the folder tree and the page views as
 * callbacks. The tree's accepted password flows on to the thumbnail loader, and a folder listener
 * clears it there.
 */
#include "ArchivePasswordPrompt.h"

#include "suitelists/CZPCacheManager.h"
#include "browse/tree/CFolderTreeCtrl.h"
#include "content/folders/CZPFolder.h"
#include "content/folders/ContentManager.h"
#include "dialogs/xaml/CZPZipPasswordDlg.h"
#include "imageview/page/CZPVImagePageView.h"
#include "winuser.h"

#include <algorithm>

namespace viewer {

using namespace content;

using namespace suitelists;

namespace {

// clear() by itself only resets the length, so the characters are overwritten first.
void Wipe(std::u16string& text)
{
    std::fill(text.begin(), text.end(), u'\0');
    text.clear();
}

} // namespace

bool AskArchivePassword(HWND owner, const std::u16string& archive, bool wrong, std::u16string& password)
{
    Wipe(password);
    CZPZipPasswordDlg dialog;
    dialog.m_archive = archive;
    dialog.m_wrong = wrong ? 1 : 0;
    const bool accepted = dialog.DoModal(owner) == IDOK;
    if (accepted)
        password = dialog.m_password;
    // Wiped after the copy, and on cancel too, when something may have been typed.
    Wipe(dialog.m_password);
    return accepted;
}

void JoinArchivePasswords(CFolderTreeCtrl& tree, CZPCacheManager* thumbnails)
{
    tree.SetPasswordPrompt([](const std::u16string& archive, bool wrong, std::u16string& password) {
        return AskArchivePassword(::GetActiveWindow(), archive, wrong, password);
    });
    // The sink keeps this bare pointer, so the loader must outlive the tree's use of it.
    if (thumbnails)
        tree.SetArchivePasswordSink(
            [thumbnails](const std::u16string& password) { thumbnails->SetArchivePassword(password.c_str()); });
}

void JoinArchivePasswords(CZPVImagePageView& page)
{
    page.SetPasswordPrompt([](const std::u16string& archive, bool retry, std::u16string* password) {
        return password && AskArchivePassword(::GetActiveWindow(), archive, retry, *password);
    });
}

ContentManager::ListenerId DropArchivePasswordOnLeaving(ContentManager& contents, CZPCacheManager& thumbnails)
{
    return contents.AddListener([&thumbnails](const ContentManager::FolderHolder& folder, int32_t) {
        // Moving between folders of kind archive keeps the password; a null folder counts as
        // leaving.
        if (!folder || folder->GetKind() != kKindArchive)
            thumbnails.SetArchivePassword(u"");
    });
}

} // namespace viewer
