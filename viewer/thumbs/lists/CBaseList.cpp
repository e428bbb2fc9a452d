/*
 * Holds the parts of a thumbnail list that do not depend on its kind: walking the selection,
 * announcing it, and renaming an entry on disk and in the shown folder. They are built on the
 * virtual selection and lookup methods that the concrete lists provide.
 */
#include "thumbs/lists/CBaseList.h"

#include "content/folders/CZPFolder.h"
#include "content/folders/IZPContentBase.h"
#include "core/control/PhotoRecordStore.h"
#include "thumbs/lists/ListPaths.h"
#include "common/files/FileNameRules.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>

namespace viewer {

using namespace common;

using namespace content;

ContentRef CBaseList::GetNextSelectedContent(int* cursor)
{
    if (!cursor)
        return {};
    for (;;) {
        *cursor = GetNextSelected(*cursor);
        if (*cursor < 0)
            return {};
        // The up-folder cell has no content to return. With it and item 3 selected, a cursor of -1
        // moves to 0, is skipped here, and stops at 3.
        if (m_upItem && *cursor == 0)
            continue;
        return GetContentAt(*cursor);
    }
}

void CBaseList::FireSelectContentChanged()
{
    FolderRef folder = GetShownFolder();
    if (!folder)
        return;
    const int index = GetFirstSelected();
    ContentRef first = index >= 0 ? GetContentAt(index) : ContentRef {};
    // The event carries raw pointers; the two local refs stay in scope until every receiver has
    // returned. Without a selection, the content is null and the index -1.
    OnSelectContentChanged.Raise(
        folder.Get(), first.Get(), index, GetSelectedCount(), 0, GetItemCount(), GetSelectedBytes());
}

int CBaseList::RenameContent(IZPContentBase* content, const std::u16string& newName)
{
    FolderRef shown = GetShownFolder();
    if (!content || !shown)
        return 0;
    const common::RenameCheck check = common::CheckRenameComponent(newName);
    if (check.verdict != common::RenameVerdict::Ok)
        return 0;
    const std::string from = ContentPathUtf8(content);
    if (from.empty())
        return 0;
    const std::string to = ParentOfUtf8(from) + "/" + win32::ToUtf8(check.name);
    // An unchanged name counts as success and leaves disk, records and selection alone.
    if (to == from)
        return 1;
    // Never over another file: the name must be free.
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0)
        return 0;
    // The important mark, tag, memo and recent-list row belong to the photo, not its old name.
    if (IPhotoRecordStore* store = GetPhotoRecordStore())
        store->RenameRecords(win32::FromUtf8(from), win32::FromUtf8(to));
    int32_t useOperator = 0;
    if (shown->RenameContent(content->GetId(), check.name.c_str(), useOperator) != TRUE)
        return 0;
    Sort(m_sortKey, m_sortAscending);
    // Looked up after the sort, since the new name may have moved the entry to another index.
    const int index = FindItemByPath(check.name.c_str());
    SelectContentIndex(shown.Get(), index, 1);
    if (index != -1) {
        EnsureVisible(index);
        Relayout();
    }
    return 1;
}

} // namespace viewer
