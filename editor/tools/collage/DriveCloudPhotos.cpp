/*
 * Answers the cells' questions about cloud photos through whatever drive the getter returns at
 * that moment. Path checks compare against the two roots that Roots derives from the drive.
 * Downloads go through one Relay per listener, because the drive reports to a different interface
 * from the one a cell implements. A cell must call Forget before it is destroyed, or its relay
 * would keep a dangling pointer.
 */
#include "tools/collage/DriveCloudPhotos.h"

#include "account/CloudDriveLogin.h"
#include "online/OnlineModule.h"

using namespace cloud;

namespace editor::tools {

// Hands the drive's progress to a cell until the cell is forgotten.
class DriveCloudPhotos::Relay final : public online::IDriveDownloadListener {
public:
    explicit Relay(IFileTransferSendListener* target) : m_target(target) { }
    void OnDownloadProgress(int state, const std::u16string& path, int64_t total, int64_t done) override
    {
        if (m_target)
            m_target->OnTransferProgress(state, path, total, done);
    }
    void Forget() { m_target = nullptr; }

private:
    IFileTransferSendListener* m_target;
};

namespace {

DriveCloudPhotos::DriveGetter& EditorDrive()
{
    static DriveCloudPhotos::DriveGetter drive;
    return drive;
}

bool StartsWith(const std::u16string& path, const std::u16string& root)
{
    // The path must go on beyond the root: with root "/m/t/", "/m/t/a" matches and "/m/t/" itself
    // does not.
    return !root.empty() && path.size() > root.size() && path.compare(0, root.size(), root) == 0;
}

} // namespace

DriveCloudPhotos::DriveCloudPhotos(DriveGetter drive) : m_drive(std::move(drive)) { }

DriveCloudPhotos::~DriveCloudPhotos()
{
    // The drive holds raw relay pointers, so it is told to drop them before the map frees the
    // relays.
    if (online::ICloudDrive* drive = Drive())
        for (auto& [listener, relay] : m_relays)
            drive->ForgetDownloadListener(relay.get());
}

bool DriveCloudPhotos::IsSignedIn()
{
    online::ICloudDrive* drive = Drive();
    return drive && drive->IsOpen();
}

bool DriveCloudPhotos::Roots(std::u16string& thumbs, std::u16string& fullSizes)
{
    online::ICloudDrive* drive = Drive();
    if (!drive)
        return false;
    thumbs = drive->DriveRoot();
    if (thumbs.empty())
        return false;
    if (thumbs.back() != u'/')
        thumbs += u'/';
    // The drive maps files, not folders: the other branch's root is where a probe name lands.
    static const std::u16string kProbe = u"x";
    // If the thumbnail root is "/m/t/" and the drive answers "/m/f/x", cutting the probe leaves
    // "/m/f/". An empty answer fails the check below.
    fullSizes = drive->FullSizePath(thumbs + kProbe);
    if (!fullSizes.ends_with(u"/" + kProbe))
        return false;
    fullSizes.resize(fullSizes.size() - kProbe.size());
    return true;
}

bool DriveCloudPhotos::IsFullSize(const std::u16string& path)
{
    std::u16string thumbs, fullSizes;
    return Roots(thumbs, fullSizes) && StartsWith(path, fullSizes);
}

bool DriveCloudPhotos::IsThumbnail(const std::u16string& path)
{
    online::ICloudDrive* drive = Drive();
    // The mirror stays the mirror while the drive is closed.
    return drive && !path.empty() && drive->IsInCacheFolder(path) && !IsFullSize(path);
}

std::u16string DriveCloudPhotos::FullSizeOf(const std::u16string& thumbnail)
{
    online::ICloudDrive* drive = Drive();
    return drive && !thumbnail.empty() ? drive->FullSizePath(thumbnail) : std::u16string();
}

std::u16string DriveCloudPhotos::ThumbnailOf(const std::u16string& fullSize)
{
    std::u16string thumbs, fullSizes;
    if (!Roots(thumbs, fullSizes) || !StartsWith(fullSize, fullSizes))
        return {};
    // Both branches use the same relative path: "/m/f/a/b.jpg" becomes "/m/t/a/b.jpg". Whether
    // that file exists is not checked.
    return thumbs + fullSize.substr(fullSizes.size());
}

bool DriveCloudPhotos::RequestFullSize(const std::u16string& thumbnail, IFileTransferSendListener* listener)
{
    online::ICloudDrive* drive = Drive();
    if (!drive || !listener || thumbnail.empty())
        return false;
    // A repeated request reuses the listener's relay, so Forget has a single one to find.
    std::unique_ptr<Relay>& relay = m_relays[listener];
    if (!relay)
        relay = std::make_unique<Relay>(listener);
    return drive->DownloadFullSize(thumbnail, relay.get());
}

void DriveCloudPhotos::Forget(IFileTransferSendListener* listener)
{
    auto found = m_relays.find(listener);
    if (found == m_relays.end())
        return;
    // Silenced first, so progress that still arrives is dropped whichever branch follows.
    found->second->Forget();
    if (online::ICloudDrive* drive = Drive())
        drive->ForgetDownloadListener(found->second.get());
    else
        m_orphans.push_back(std::move(found->second));
    m_relays.erase(found);
}

void SetEditorCloudDrive(DriveCloudPhotos::DriveGetter drive) { EditorDrive() = std::move(drive); }

online::ICloudDrive* GetEditorCloudDrive()
{
    // A getter that is set decides alone, even when it returns null; setting an empty one brings
    // back the process's drive.
    return EditorDrive() ? EditorDrive()() : account::OpenedCloudDrive();
}

} // namespace editor::tools
