#pragma once

// One cloud-drive item: the drive's own properties, then what the album listing adds.

#include <cstdint>
#include <string>

namespace cloud {

struct StoviaItemInfo {
    int32_t uploadStatus { 0 };
    int32_t ownership { 0 };
    int32_t sharedInfo { 0 };
    int32_t flags { 0 };
    int32_t extraValue { 0 };
    int32_t shareNo { 0 };
    int32_t subfolderCount { 0 };
    int64_t extraCount { 0 };
    int64_t contentLength { 0 };
    // Local time as 14 digits (yyyyMMddHHmmss), empty for an unknown time.
    std::u16string creationDate;
    std::u16string lastAccessDate;
    std::u16string lastModified;
    std::u16string extraDate;
    std::u16string path;
    std::u16string resourceType; // "collection" for a folder
    std::u16string extraText;
    std::u16string lastModifiedUser;

    int32_t isAlbumFolder { 0 };
    std::u16string name;
    std::string fileId;
    std::string fileKey;
    std::string workYN;
    std::string ownerId;
    int32_t ownerIdx { 0 };
    std::u16string uploadDate;
    std::u16string photoDate;
    int32_t hasCover { 0 };
    std::string coverFileId;
    std::string coverId;
    int32_t imageCount { 0 };
};

} // namespace cloud
