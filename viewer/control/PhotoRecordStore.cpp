/*
 * Keeps the one photo record store that callers install and fetch, and tells from a path's
 * extension whether the photo may be edited.
 */
#include "PhotoRecordStore.h"

#include "content/folders/CSupportFileFormat.h"
#include "winstring.h"

namespace {

std::shared_ptr<IPhotoRecordStore>& Installed()
{
    static std::shared_ptr<IPhotoRecordStore> store;
    return store;
}

} // namespace

bool IsEditablePhotoPath(const std::u16string& path)
{
    const std::u16string extension = CSupportFileFormat::GetExtension(path.c_str());
    for (const char16_t* layered : { u"psd", u"tiff", u"tif" })
        if (!lstrcmpiW(extension.c_str(), layered))
            return false;
    return true;
}

IPhotoRecordStore* GetPhotoRecordStore()
{
    // A borrowed pointer: null until a store is installed, usable only while that store lives.
    return Installed().get();
}

void SetPhotoRecordStore(std::shared_ptr<IPhotoRecordStore> store)
{
    Installed() = std::move(store);
}
