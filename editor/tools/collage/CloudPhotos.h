#pragma once

// Photos of the cloud drive in collage cells. The drive's local mirror keeps a thumbnail of every
// photo and, once downloaded, its full-size file. A cell shows the thumbnail at once and asks for
// the full-size file without waiting; it puts the full-size file in when the download completes.
// The program registers the drive's source; without one (no drive client, or signed out) a
// cloud thumbnail is only a local picture: it is shown as the photo and nothing is downloaded.

#include "api/transfer/IFileTransferSendListener.h"

#include <string>

namespace editor::tools {

class ICloudPhotoSource {
public:
    virtual ~ICloudPhotoSource() = default;
    virtual bool IsSignedIn() = 0;
    // Whether a path lies in the mirror's thumbnail tree, or in its full-size tree.
    virtual bool IsThumbnail(const std::u16string& path) = 0;
    virtual bool IsFullSize(const std::u16string& path) = 0;
    // The other file of the same photo; empty when there is none.
    virtual std::u16string FullSizeOf(const std::u16string& thumbnail) = 0;
    virtual std::u16string ThumbnailOf(const std::u16string& fullSize) = 0;
    // Asks for the full-size file of a thumbnail and returns at once; the progress (state 2 with
    // every byte done: complete, state 1: stopped) reaches the listener on the user-interface
    // thread until the listener is forgotten. False when nothing was asked for.
    virtual bool RequestFullSize(const std::u16string& thumbnail, cloud::IFileTransferSendListener* listener) = 0;
    virtual void Forget(cloud::IFileTransferSendListener* listener) = 0;
};

// The program's drive, or null (the default): user-interface thread only.
void SetCloudPhotoSource(ICloudPhotoSource* source);
ICloudPhotoSource* GetCloudPhotoSource();

} // namespace editor::tools
