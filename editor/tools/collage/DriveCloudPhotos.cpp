#include "tools/collage/DriveCloudPhotos.h"

#include "online/OnlineModule.h"

namespace editor::tools {

namespace {

DriveCloudPhotos::DriveGetter& EditorDrive()
{
    static DriveCloudPhotos::DriveGetter drive;
    return drive;
}

} // namespace

bool DriveCloudPhotos::IsSignedIn()
{
    online::ICloudDrive* drive = Drive();
    return drive && drive->IsOpen();
}

bool DriveCloudPhotos::IsThumbnail(const std::u16string& path)
{
    online::ICloudDrive* drive = Drive();
    return drive && !path.empty() && drive->IsInCacheFolder(path);
}

void SetEditorCloudDrive(DriveCloudPhotos::DriveGetter drive) { EditorDrive() = std::move(drive); }

online::ICloudDrive* GetEditorCloudDrive() { return EditorDrive() ? EditorDrive()() : nullptr; }

} // namespace editor::tools
