/*
 * Makes the drive's tree select a folder that became current elsewhere. The folder's path is
 * converted to the UTF-16 form the tree's items use, then checked against the tree's first root
 * and its present selection before anything is selected.
 */
#include "browse/cloud/CStoviaTreeCtrlEvent.h"

#include "browse/cloud/StoviaCache.h"
#include "browse/tree/CFolderTreeCtrl.h"

#include "content/folders/IZPContentBase.h"
#include "fileapi.h"
#include "winutf.h"

namespace viewer {

using namespace content;

bool CStoviaTreeCtrlEvent::Follows(const std::u16string& path) const
{
    const auto& roots = m_tree->Roots();
    // A tree without a root follows nothing.
    return !roots.empty() && stovia::IsInCacheFolder(roots.front()->path, path);
}

void CStoviaTreeCtrlEvent::OnCurrentFolderChanged(CZPFolder* folder, intptr_t value)
{
    if (!m_tree || !folder || !folder->GetPath() || folder->GetKind() != kKindFolder)
        return;
    const std::u16string path = win32::FromUtf8(win32::NativePath(folder->GetPath()));
    if (!Follows(path))
        return;
    const FolderTreeItem* selected = m_tree->GetSelectedItem();
    if (selected && selected->path == path)
        return; // the tree's own choice, or nothing moved
    // The value is set before the selection, so it is already in place when the selection is made.
    m_tree->SetValueToHandOn(reinterpret_cast<void*>(value));
    m_tree->SelectListedPath(path);
}

} // namespace viewer
