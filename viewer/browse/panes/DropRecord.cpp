/*
 * Reads the file names out of a data object; a null object or a failed GetData gives an empty
 * list.
 */
#include "browse/panes/DropRecord.h"

#include "ole2.h"
#include "userdropfiles.h"
#include "winuserclip.h"

namespace viewer {

std::vector<std::u16string> DroppedPaths(IDataObject* data)
{
    if (!data)
        return {};
    FORMATETC format { CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL };
    STGMEDIUM medium {};
    if (FAILED(data->GetData(&format, &medium)))
        return {};
    std::vector<std::u16string> paths = user::ReadDropFiles(medium.hGlobal);
    // GetData hands the medium to the caller, who must release it.
    ReleaseStgMedium(&medium);
    return paths;
}

} // namespace viewer
