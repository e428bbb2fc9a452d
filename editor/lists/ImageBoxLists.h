#pragma once

// Reads the edit set from its table and registers the photo lists' image-box factory with
// UIInterfaceMgr: the photo strip for kind 0.
// The collage's list (kind 1) is not built yet; the image box then has no list to show for it.

namespace editorlists {

void InstallImageBoxLists();

} // namespace editorlists
