#include "PhotoRecordStore.h"

namespace {

std::shared_ptr<IPhotoRecordStore>& Installed()
{
    static std::shared_ptr<IPhotoRecordStore> store;
    return store;
}

} // namespace

IPhotoRecordStore* GetPhotoRecordStore()
{
    return Installed().get();
}

void SetPhotoRecordStore(std::shared_ptr<IPhotoRecordStore> store)
{
    Installed() = std::move(store);
}
