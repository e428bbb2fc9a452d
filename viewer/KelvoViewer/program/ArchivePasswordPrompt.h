#pragma once

// The archive password asked with the viewer's password dialog, for the folder tree and the
// photo windows' page views. A typed password lives only in the asking loop's string, which
// is wiped after use; the accepted one is kept by the open archive and handed to the
// thumbnail loader, which is told the empty text again when the tree leaves the archive.

#include "content/folders/ContentManager.h"
#include "wintypes.h"

#include <string>

namespace viewer {

class CFolderTreeCtrl;

} // namespace viewer

namespace suitelists { class CZPCacheManager; }
namespace viewer {

class CZPVImagePageView;

// The password dialog over `owner` for `archive`; after a refused password `wrong` shows its
// line. False when the user cancels; `password` then stays empty.
bool AskArchivePassword(HWND owner, const std::u16string& archive, bool wrong, std::u16string& password);

// The tree asks with the dialog and hands the accepted password to `thumbnails` (may be null).
void JoinArchivePasswords(CFolderTreeCtrl& tree, suitelists::CZPCacheManager* thumbnails);
// The page view asks with the dialog.
void JoinArchivePasswords(CZPVImagePageView& page);
// Once the shown folder is no longer inside an archive, the thumbnail loader forgets the
// password it was given (the tree and the page views both hand it one). Answers the listener,
// which the caller removes before `thumbnails` goes.
content::ContentManager::ListenerId DropArchivePasswordOnLeaving(content::ContentManager& contents, suitelists::CZPCacheManager& thumbnails);

} // namespace viewer
