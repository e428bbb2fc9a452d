#pragma once

// The cloud drive tree's companion: a drive folder that another pane makes current (the list,
// the address bar, the history) is listed from the drive and selected in the drive's tree.
// Folders outside the drive's mirror are the local tree's.

#include "browse/tree/CZPFolderTreeCtrlEvent.h"

namespace viewer {

class CStoviaTreeCtrlEvent : public CZPFolderTreeCtrlEvent {
public:
    using CZPFolderTreeCtrlEvent::CZPFolderTreeCtrlEvent;

    void OnCurrentFolderChanged(content::CZPFolder* folder, intptr_t value) override;

protected:
    bool Follows(const std::u16string& path) const override;
};

} // namespace viewer
