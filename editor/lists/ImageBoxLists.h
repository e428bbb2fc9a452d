#pragma once

// Reads the edit set from its table and registers the photo lists with UIInterfaceMgr: the
// image box's photo strip (kind 0) and collage list (kind 1), the photo-basket screen, and the
// handler of the edit commands on the lists' selection.

namespace editorlists {

class CThumbListSyncMgr;

void InstallImageBoxLists();

// The edit commands on the lists' selection (remove selected or all, edit the selection, show
// the basket, whole basket or edited photos only); 0 for an id that is not the lists'.
int HandleListCommand(int id, int argument);
// The same over a given edit set (the process's is CThumbListSyncMgr::GetInstance()).
int HandleListCommand(int id, int argument, CThumbListSyncMgr& sync);

} // namespace editorlists
