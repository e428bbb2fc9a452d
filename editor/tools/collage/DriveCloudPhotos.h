#pragma once

// The editor's cloud photos over the suite's cloud drive (online::ICloudDrive). A thumbnail is a
// file of the drive's mirror; its full-size file lies in the mirror's other branch, which the
// drive names (FullSizePath) while it is open. The full-size file is downloaded by the drive,
// whose progress comes back on the user-interface thread; a cell's listener is forgotten with
// the drive when the cell goes. Without a drive (or signed out) nothing is downloaded.

#include "tools/collage/CloudPhotos.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace online {
class ICloudDrive;
}

namespace editor::tools {

class DriveCloudPhotos : public ICloudPhotoSource {
public:
    // Asked at every call: the drive may come and go while the editor runs.
    using DriveGetter = std::function<online::ICloudDrive*()>;
    explicit DriveCloudPhotos(DriveGetter drive);
    ~DriveCloudPhotos() override;

    bool IsSignedIn() override;
    bool IsThumbnail(const std::u16string& path) override;
    bool IsFullSize(const std::u16string& path) override;
    std::u16string FullSizeOf(const std::u16string& thumbnail) override;
    std::u16string ThumbnailOf(const std::u16string& fullSize) override;
    bool RequestFullSize(const std::u16string& thumbnail, cloud::IFileTransferSendListener* listener) override;
    void Forget(cloud::IFileTransferSendListener* listener) override;

private:
    class Relay;
    online::ICloudDrive* Drive() const { return m_drive ? m_drive() : nullptr; }
    // The roots of the mirror's two branches while the drive is open, each ending in '/'.
    bool Roots(std::u16string& thumbs, std::u16string& fullSizes);

    DriveGetter m_drive;
    std::map<cloud::IFileTransferSendListener*, std::unique_ptr<Relay>> m_relays;
    // Relays forgotten while no drive could be told: kept, as the drive may still call them.
    std::vector<std::unique_ptr<Relay>> m_orphans;
};

// The drive the editor's collage cells use: the one set here, else the process's drive once it
// was opened (null before).
void SetEditorCloudDrive(DriveCloudPhotos::DriveGetter drive);
online::ICloudDrive* GetEditorCloudDrive();

} // namespace editor::tools
