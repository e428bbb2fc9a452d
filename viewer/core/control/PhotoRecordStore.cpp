/*
 * Holds the one photo record store of the process, and refuses layered images as editable.
 */
#include "core/control/PhotoRecordStore.h"

#include "content/folders/CSupportFileFormat.h"

namespace viewer {

using namespace content;

namespace {

std::shared_ptr<IPhotoRecordStore>& Installed()
{
    // Created on first use and shared by getter and setter; it starts null, so callers must test
    // the pointer.
    static std::shared_ptr<IPhotoRecordStore> store;
    return store;
}

} // namespace

bool IsEditablePhotoPath(const std::u16string& path)
{
    return !IsLayeredImagePath(path);
}

IPhotoRecordStore* GetPhotoRecordStore()
{
    return Installed().get();
}

void SetPhotoRecordStore(std::shared_ptr<IPhotoRecordStore> store)
{
    Installed() = std::move(store);
}

} // namespace viewer
