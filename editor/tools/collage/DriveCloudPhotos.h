#pragma once

// The editor's cloud photos over the suite's cloud drive (online::ICloudDrive). The drive gives
// its mirror's thumbnail tree; its client has no full-size files or downloads, so a mirror
// thumbnail in a cell stays the photo and nothing is asked for (never a download reported that
// did not happen). Without a drive (the editor does not sign in yet) it answers signed out.

#include "tools/collage/CloudPhotos.h"

#include <functional>

namespace online {
class ICloudDrive;
}

namespace editor::tools {

class DriveCloudPhotos : public ICloudPhotoSource {
public:
    // Asked at every call: the drive may come and go while the editor runs.
    using DriveGetter = std::function<online::ICloudDrive*()>;
    explicit DriveCloudPhotos(DriveGetter drive) : m_drive(std::move(drive)) { }

    bool IsSignedIn() override;
    bool IsThumbnail(const std::u16string& path) override;
    bool IsFullSize(const std::u16string&) override { return false; }
    std::u16string FullSizeOf(const std::u16string&) override { return {}; }
    std::u16string ThumbnailOf(const std::u16string&) override { return {}; }
    bool RequestFullSize(const std::u16string&, IFileTransferSendListener*) override { return false; }
    void Forget(IFileTransferSendListener*) override { }

private:
    online::ICloudDrive* Drive() const { return m_drive ? m_drive() : nullptr; }

    DriveGetter m_drive;
};

// The drive the editor's collage cells use (null until the editor signs in to the drive).
void SetEditorCloudDrive(DriveCloudPhotos::DriveGetter drive);
online::ICloudDrive* GetEditorCloudDrive();

} // namespace editor::tools
