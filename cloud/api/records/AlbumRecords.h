/*
 * Plain value records that the readers in Responses.cpp fill key by key. A key missing from the
 * reply leaves the default given here, so a count of 0 can mean either "sent as 0" or "not sent".
 * The std::u16string fields are converted from the reply's UTF-8, while the std::string fields
 * keep it as it came.
 */
#pragma once

// Records nested in the photo-album replies.

#include "api/framework/DataObject.h"

#include <cstdint>
#include <string>

namespace cloud {

struct PALimitation : PhotoAlbumDataObject {
    std::u16string tag;
    std::u16string tagNameLength;
    std::u16string albumSend;
    std::u16string attachSend;
    std::u16string maxDisplayCount;
    int32_t emailPubLimit { 0 };
    int32_t rotateSizeLimit { 0 };
};

struct PAUserData {
    std::string userid;
    int32_t useridx { 0 };
    std::u16string nickname;
    std::string setidc;
    std::string cmsdomain;
    std::string apidomain;
    std::string reguserid;
    std::string thumbdomain;
    PALimitation limits;
};

// Made only from list entries whose catalogType is exactly "folder".
struct PAFolderInfo {
    std::u16string folderPath;
    int32_t imageCount { 0 };
    std::string catalogType;
    std::string shareType;
    std::u16string shareRootFolder;
    std::string urlShareType;
    std::u16string albumName;
    int32_t folderCount { 0 };
    std::string coverFileId;
    std::string coverId;
    std::string protect;
    int32_t idcNo { 0 };
    int32_t shareNo { 0 };
};

// Made from list entries with any other catalogType, or none.
struct PAFileInfo {
    std::string fileId;
    std::string fileKey; // fileId up to its first ':'
    std::string workYN;
    std::u16string fileName;
    int32_t viewWidth { 0 };
    int32_t viewHeight { 0 };
    std::string ownerId;
    int32_t ownerIdx { 0 };
    std::u16string uploadDate;
    std::u16string photoDate;
    std::string noCache;
    std::string protect;
};

struct PAImageIdToStoviaPath : PhotoAlbumDataObject {
    int64_t fileSize { 0 };
    // Decimal digits of a numeric id; stays empty when the id is 0 or absent.
    std::u16string imageId;
    std::u16string path;
};

struct PAEditImage {
    // Read as text here, not as a number, and used as the key of
    // ResponseMultiEditImageList::imageIndex.
    std::u16string imageId;
    std::u16string path;
    int64_t fileSize { 0 };
    std::u16string modifyDate;
};

} // namespace cloud
