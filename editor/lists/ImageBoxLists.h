#pragma once

// Reads the edit set from its table and registers the photo lists with UIInterfaceMgr: the
// image box's photo strip (kind 0), the photo-basket screen, and the handler of the edit
// commands on the lists' selection. The collage's list (kind 1) is not built yet; the image box
// then has no list to show for it.

namespace editorlists {

void InstallImageBoxLists();

// The edit commands on the lists' selection (remove selected or all, edit the selection, show
// the basket, whole basket or edited photos only); 0 for an id that is not the lists'.
int HandleListCommand(int id, int argument);

} // namespace editorlists
